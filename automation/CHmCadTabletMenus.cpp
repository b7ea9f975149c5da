// The TabletMenus collection of a menu group and the TabletMenu object of one
// tablet menu: views over the group's tablet menus, reached through the
// kernel's interfaces (CHmUIGroup::GetTabletMenus) as add-on code reaches
// them. A change goes straight into the group: a menu added here is one of
// the group's like those read from its file, and a saved group writes it.
// What the model refuses (a grid past 32766 cells, a cell outside the grid,
// a command the group does not have) is refused here with words.

#include "automation/CHmCadMenuParts.h"

#include "automation/CHmCadPreferencesStores.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <algorithm>

namespace {

using namespace HmMenuParts;
using HmPreferencesStores::AddApplication;
using TabletMenuPtr = std::shared_ptr<CHmUITabletMenu>;

// Refusals of bad arguments go through here, so the words are set and the code is E_INVALIDARG in
// one step. An object that has left its group is answered through Gone instead, so a caller can
// tell a wrong argument from a lost menu.
HRESULT TabletRefused(const QString& words)
{
    HmSetErrorText(words);
    return E_INVALIDARG;
}

// The group's tablet menus in order.
std::vector<TabletMenuPtr> TabletMenusOf(CHmUITabletMenusCollection& menus)
{
    // The list is a copy of shared pointers. It keeps the order of GetAt, so a position counted in
    // it is the position in the group, and each menu in it stays alive while the list does, even
    // if a handler changes the collection meanwhile.
    std::vector<TabletMenuPtr> list;
    for (int i = 0; i < menus.GetCount(); ++i)
        list.push_back(menus.GetAt(i));
    return list;
}

// The collection object holds no menus itself. Each call finds the group again and works on its
// live collection, and the only state kept here is the cache that gives the same menu the same
// object.
class CHmCadTabletMenus : public GroupPart
{
public:
    using GroupPart::GroupPart;
    const CHmMemberTable& Members() const override;

    // The group's tablet menus, or E_FAIL with words once it is gone.
    HRESULT WithMenus(const std::function<HRESULT(CHmUI&, CHmUIGroup&, CHmUITabletMenusCollection&)>& body) const
    {
        // The three references are good only while body runs. A handler must not store them, since
        // the next call may find the group gone.
        return WithGroup([&](CHmUIImpl& manager, CHmUIGroupImpl& group) {
            // Binding to the interface type limits the handlers to what add-on code can call. The
            // manager is narrowed the same way when it is passed to body.
            CHmUIGroup& kernelGroup = group;
            return body(manager, kernelGroup, kernelGroup.GetTabletMenus());
        });
    }
    // The menu's one object while anyone holds it.
    CHmDispatchPtr WrapperOf(const TabletMenuPtr& menu);
    // The cache is left by object address, because the menu itself may already be gone when its
    // object dies.
    void Forget(const CHmDispatch* object) { m_objects.Leave(object); }

private:
    // Entries are bare pointers and keep no object alive. That works because each object entered
    // here holds a counted reference to this collection and leaves the cache in its destructor, so
    // the cache outlives its entries.
    WrapperCache<CHmUITabletMenu, CHmDispatch> m_objects;
};

// One tablet menu as seen from outside. The object owns its collection object but not the menu: a
// caller may hold it longer than the menu lives, and each member then answers with words through
// WithMenu. The collection knows it only by a bare pointer, so the two do not keep each other
// alive.
class CHmCadTabletMenu : public CHmDispatch
{
public:
    CHmCadTabletMenu(const TabletMenuPtr& menu, CHmRefPtr<CHmCadTabletMenus> parent)
        : m_menu(menu), m_parent(std::move(parent))
    {
    }
    // Members are destroyed after this body has run, so m_parent is still valid here. Without the
    // call the cache would hand out a dead pointer the next time the same menu is asked for.
    ~CHmCadTabletMenu() override { m_parent->Forget(this); }
    const CHmMemberTable& Members() const override;

    // The menu while its group holds it, with the group's name; E_FAIL with
    // words once it is gone.
    HRESULT WithMenu(const std::function<HRESULT(CHmUI&, const QString&, CHmUITabletMenu&)>& body) const
    {
        return m_parent->WithMenus([&](CHmUI& ui, CHmUIGroup& group, CHmUITabletMenusCollection& menus) {
            // The lock keeps the menu alive until body returns, even when body drops it from the
            // group.
            const TabletMenuPtr menu = m_menu.lock();
            const std::vector<TabletMenuPtr> held = TabletMenusOf(menus);
            // The lock alone is not enough, as a menu taken out of the group can still be owned by
            // some other shared pointer. The search compares addresses, so only this very menu
            // counts and not another of the same uid.
            if (!menu || std::find(held.begin(), held.end(), menu) == held.end())
                return Gone("The tablet menu is no longer in its menu group.");
            // The group's name goes along for SetItem, which looks commands up by it.
            return body(ui, group.GetName(), *menu);
        });
    }
    const CHmRefPtr<CHmCadTabletMenus>& Parent() const { return m_parent; }

private:
    // Weak, so that an object kept by a caller does not keep a removed menu alive.
    std::weak_ptr<CHmUITabletMenu> m_menu;
    CHmRefPtr<CHmCadTabletMenus> m_parent;
};

// The cache is asked first, so two calls for one menu give equal objects as long as the first is
// held. Once the last holder lets go, the destructor clears the entry and the next call makes a
// new object.
CHmDispatchPtr CHmCadTabletMenus::WrapperOf(const TabletMenuPtr& menu)
{
    if (CHmDispatch* found = m_objects.Find(menu))
        return CHmDispatchPtr(found);
    CHmDispatchPtr wrapper(new CHmCadTabletMenu(menu, CHmRefPtr<CHmCadTabletMenus>(this)));
    // Entered by bare pointer; the returned pointer is what keeps the new object alive.
    m_objects.Enter(menu, wrapper.get());
    return wrapper;
}

// The cast is unchecked. It holds because this is called only from handlers in the collection's
// own member table, which are given an object of that class.
CHmCadTabletMenus& TabletMenusObject(CHmDispatch& self)
{
    return static_cast<CHmCadTabletMenus&>(self);
}

CHmCadTabletMenu& TabletMenuObject(CHmDispatch& self)
{
    return static_cast<CHmCadTabletMenu&>(self);
}

// The menu an index names: a position from 0, or a uid.
HRESULT PickTabletMenu(CHmUITabletMenusCollection& menus, const CHmDispVariant& index, TabletMenuPtr& found)
{
    // Positions and uids are both looked up in a fresh list, so an index is judged by the group as
    // it is now. The callers use found only after a success.
    return HmPreferencesStores::PickItem(index, TabletMenusOf(menus), [](const CHmUITabletMenu& menu) { return menu.GetUid(); },
                                         found);
}

// The first two arguments: a row and a column, or two counts.
HRESULT TabletNumbers(const CHmDispArgs& args, int32_t& first, int32_t& second)
{
    // The first failure wins and the second argument is then not read. The methods that call this
    // demand at least two arguments, so both places exist.
    const HRESULT hr = HmFromVariant(args[0], first);
    return HmSucceeded(hr) ? HmFromVariant(args[1], second) : hr;
}

// Both counts are named because the limit is on their product: 181 by 181 is 32761 cells and fits,
// while 182 by 182 is 33124 and does not, though each count alone looks harmless.
HRESULT TabletCountRefused(int rows, int columns)
{
    return TabletRefused(QStringLiteral("A tablet menu of %1 rows and %2 columns cannot be: a tablet menu holds at most "
                                  "32766 cells, and no count is below 0.")
                       .arg(rows)
                       .arg(columns));
}

const CHmMemberTable& CHmCadTabletMenus::Members() const
{
    // Built at the first call and shared by all objects of the class from then on. For that reason
    // the handlers take their object as self and capture none.
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadTabletMenus"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        // Id 0 is Automation's default member, so the collection can be indexed without naming
        // Item.
        b.Method("Item", 0, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            return TabletMenusObject(self).WithMenus([&](CHmUI&, CHmUIGroup&, CHmUITabletMenusCollection& menus) {
                TabletMenuPtr found;
                const HRESULT hr = PickTabletMenu(menus, args[0], found);
                if (HmSucceeded(hr))
                    result = ObjectOf(TabletMenusObject(self).WrapperOf(found));
                return hr;
            });
        });
        t.Add(QStringLiteral("_NewEnum"), -4).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return TabletMenusObject(self).WithMenus([&](CHmUI&, CHmUIGroup&, CHmUITabletMenusCollection& menus) {
                // The objects come from WrapperOf, so a menu met in a loop is the same object that
                // Item gives while it is held.
                return Enumerate(TabletMenusOf(menus), [&](const TabletMenuPtr& menu) { return TabletMenusObject(self).WrapperOf(menu); },
                                 result);
            });
        };
        t.Add(QStringLiteral("Count"), 1610743810).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return TabletMenusObject(self).WithMenus([&](CHmUI&, CHmUIGroup&, CHmUITabletMenusCollection& menus) {
                result = CHmDispVariant::I4(menus.GetCount());
                return S_OK;
            });
        };
        AddApplication(t, 1610743811);
        t.Add(QStringLiteral("Parent"), 1610743812).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return ParentOf(TabletMenusObject(self).GroupObject(), result);
        };
        // A new grid of empty cells, last among the group's tablet menus.
        b.Method("Add", 1610743813, 2, 2, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            int32_t rows = 0;
            int32_t columns = 0;
            // The numbers are converted before the group is looked for, so an unreadable argument
            // makes no menu.
            const HRESULT hr = TabletNumbers(args, rows, columns);
            if (HmFailed(hr))
                return hr;
            return TabletMenusObject(self).WithMenus([&](CHmUI& ui, CHmUIGroup&, CHmUITabletMenusCollection& menus) {
                // The new menu belongs to no group until Add below succeeds. Each way out before
                // that has to delete it through the manager.
                TabletMenuPtr menu = ui.CreateTabletMenu();
                // Columns are set first, then rows, and either setter can refuse. Add(-1, 2)
                // passes the 2 columns and fails at the rows; the half-sized menu is then deleted
                // and the group has not changed.
                if (!menu->SetColumnCount(columns) || !menu->SetRowCount(rows)) {
                    ui.DeleteTabletMenu(menu);
                    return TabletCountRefused(rows, columns);
                }
                if (!menus.Add(menu)) {
                    ui.DeleteTabletMenu(menu);
                    return Gone("The tablet menu was not added.");
                }
                // The object is made only now that the group lists the menu, since its members
                // refuse a menu the group does not hold.
                result = ObjectOf(TabletMenusObject(self).WrapperOf(menu));
                return S_OK;
            });
        });
        // Takes the menu out of the group; its cells are emptied.
        b.Method("Remove", 1610743814, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
            return TabletMenusObject(self).WithMenus([&](CHmUI&, CHmUIGroup&, CHmUITabletMenusCollection& menus) {
                TabletMenuPtr found;
                const HRESULT hr = PickTabletMenu(menus, args[0], found);
                // found keeps the menu alive through the call. An object already handed out for it
                // stays valid as an object, but its members answer from now on that the menu is
                // gone.
                if (HmSucceeded(hr))
                    menus.Remove(found.get());
                return hr;
            });
        });
        return t;
    }();
    return table;
}

// A count of the grid, read and written.
void TabletGridCount(CHmMemberTable& table, const char* name, int32_t dispid, bool rows)
{
    // rows is captured by value because the handlers stay in the table long after this function
    // has returned.
    table.Add(QString::fromLatin1(name), dispid).get = [rows](CHmDispatch& self, CHmDispVariant& result) {
        return TabletMenuObject(self).WithMenu([&](CHmUI&, const QString&, CHmUITabletMenu& menu) {
            result = CHmDispVariant::I4(rows ? menu.GetRowCount() : menu.GetColumnCount());
            return S_OK;
        });
    };
    table.Add(QString::fromLatin1(name), dispid).put = [rows](CHmDispatch& self, const CHmDispVariant& value) {
        int32_t count = 0;
        const HRESULT hr = HmFromVariant(value, count);
        if (HmFailed(hr))
            return hr;
        return TabletMenuObject(self).WithMenu([&](CHmUI&, const QString&, CHmUITabletMenu& menu) {
            // A new count is judged against the other count as it stands, so the order of two
            // changes matters. Turning 300 by 100 into 100 by 300 works when RowCount is set
            // first; with ColumnCount first the grid would pass through 300 by 300, which is 90000
            // cells, and be refused.
            if (rows ? menu.SetRowCount(count) : menu.SetColumnCount(count))
                return S_OK;
            // The words pair the refused count with the other one in force: RowCount = 110 on a
            // grid of 300 columns reports 110 rows and 300 columns.
            return rows ? TabletCountRefused(count, menu.GetColumnCount()) : TabletCountRefused(menu.GetRowCount(), count);
        });
    };
}

HRESULT TabletCellOutside(const CHmUITabletMenu& menu, int row, int column)
{
    return TabletRefused(QStringLiteral("The cell %1, %2 is outside the tablet menu's %3 rows and %4 columns.")
                       .arg(row)
                       .arg(column)
                       .arg(menu.GetRowCount())
                       .arg(menu.GetColumnCount()));
}

const CHmMemberTable& CHmCadTabletMenu::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadTabletMenu"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        AddApplication(t, 1610743808);
        t.Add(QStringLiteral("Parent"), 1610743809).get = [](CHmDispatch& self, CHmDispVariant& result) {
            // The collection is given without asking for the menu, so Parent does not depend on
            // the menu still being in its group.
            return ParentOf(TabletMenuObject(self).Parent().get(), result);
        };
        t.Add(QStringLiteral("Uid"), 1610743810).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return TabletMenuObject(self).WithMenu([&](CHmUI&, const QString&, CHmUITabletMenu& menu) {
                result = CHmDispVariant::String(menu.GetUid());
                return S_OK;
            });
        };
        // The first cell's command; a grid without cells has none to name.
        t.Add(QStringLiteral("Name"), 1610743811).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return TabletMenuObject(self).WithMenu([&](CHmUI&, const QString&, CHmUITabletMenu& menu) {
                result = CHmDispVariant::String(menu.GetName());
                return S_OK;
            });
        };
        TabletGridCount(t, "RowCount", 1610743812, true);
        TabletGridCount(t, "ColumnCount", 1610743813, false);
        t.Add(QStringLiteral("Obsolete"), 1610743814).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return TabletMenuObject(self).WithMenu([&](CHmUI&, const QString&, CHmUITabletMenu& menu) {
                result = CHmDispVariant::Bool(menu.IsObsolete());
                return S_OK;
            });
        };
        t.Add(QStringLiteral("Obsolete"), 1610743814).put = [](CHmDispatch& self, const CHmDispVariant& value) {
            VARIANT_BOOL obsolete = VARIANT_FALSE;
            const HRESULT hr = HmFromVariant(value, obsolete);
            if (HmFailed(hr))
                return hr;
            return TabletMenuObject(self).WithMenu([&](CHmUI&, const QString&, CHmUITabletMenu& menu) {
                // Automation's true is -1, but callers also pass 1. Comparing with VARIANT_FALSE
                // takes both as true.
                menu.SetObsolete(obsolete != VARIANT_FALSE);
                return S_OK;
            });
        };
        // The id of the cell's command; empty for an empty cell and outside
        // the grid.
        b.Method("GetItem", 1610743815, 2, 2, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            int32_t row = 0;
            int32_t column = 0;
            const HRESULT hr = TabletNumbers(args, row, column);
            if (HmFailed(hr))
                return hr;
            return TabletMenuObject(self).WithMenu([&](CHmUI&, const QString&, CHmUITabletMenu& menu) {
                const std::shared_ptr<CHmUIItemDefinition> definition = menu.GetItem(row, column);
                // Reading never refuses a cell, whereas SetItem refuses one outside the grid.
                result = CHmDispVariant::String(definition ? definition->GetId() : QString());
                return S_OK;
            });
        });
        // Puts the group's command of that id in the cell; an empty id
        // empties it.
        b.Method("SetItem", 1610743816, 3, 3, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
            int32_t row = 0;
            int32_t column = 0;
            QString id;
            HRESULT hr = TabletNumbers(args, row, column);
            if (HmSucceeded(hr))
                hr = HmFromVariant(args[2], id);
            if (HmFailed(hr))
                return hr;
            return TabletMenuObject(self).WithMenu([&](CHmUI& ui, const QString& groupName, CHmUITabletMenu& menu) {
                std::shared_ptr<CHmUIItemDefinition> definition;
                // For an empty id the definition stays null, and that null is what empties the
                // cell below.
                if (!id.isEmpty()) {
                    // The search is given this group's name along with the id. It comes before the
                    // cell is tried, so when both the command and the cell are wrong the words are
                    // about the command.
                    definition = ui.FindDefinition(groupName, id);
                    if (!definition)
                        return TabletRefused(QStringLiteral("The menu group has no command \"%1\".").arg(id));
                }
                return menu.SetItem(row, column, definition) ? S_OK : TabletCellOutside(menu, row, column);
            });
        });
        return t;
    }();
    return table;
}

} // namespace

namespace HmMenuParts {

// The class stays private to this file; the caller gets it as a GroupPart and uses it through its
// member table.
CHmRefPtr<GroupPart> CreateTabletMenus(CHmDispatch* groupObject, GroupFinder finder)
{
    return CHmRefPtr<GroupPart>(new CHmCadTabletMenus(groupObject, std::move(finder)));
}

} // namespace HmMenuParts
