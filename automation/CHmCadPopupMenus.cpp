// The PopupMenus collection of a menu group, the PopupMenu object of one
// menu and the PopupMenuItem object of one entry. Each is a view over the
// live customization model: a change goes straight into the model, and the
// menus on screen follow (an open menu is filled anew each time it shows;
// the menu bar itself is rebuilt when its list or a title changes).
//
// Entries added here keep the macro and help string they are given: they
// get a run-time command definition of their own, which the customization
// file never holds.

#include "automation/CHmCadMenuParts.h"

#include "automation/CHmCadPreferencesStores.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmDieselHook.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIItems.h"
#include "ui/live/CHmLiveUI.h"

namespace HmMenuParts {

// Looked up afresh on each call and never kept. Null means there is no menu model to work on, and
// callers answer that with NoManager or with an empty result.
CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

// Sets the error text and gives the failing code in one go, so callers can simply return it.
HRESULT NoManager()
{
    HmSetErrorText(QStringLiteral("The menus are not there."));
    return E_FAIL;
}

// Like NoManager, for an object whose model part is missing. The text is read as Latin-1, so it
// must hold no characters outside that set.
HRESULT Gone(const char* what)
{
    HmSetErrorText(QString::fromLatin1(what));
    return E_FAIL;
}

// Reading through an unsigned 16-bit value keeps a successful position within 0 to 65535, so
// callers need no test for negatives. On failure the position is left as it was.
HRESULT Position(const CHmDispVariant& index, int& position)
{
    uint16_t value = 0;
    const HRESULT hr = HmFromVariant(index, value);
    if (HmSucceeded(hr))
        position = value;
    return hr;
}

void RebuildLiveInterface()
{
    HmLiveUI::ScheduleRebuild();
}

// A null object becomes an empty variant, which lets the add methods set their result even when
// the adding failed.
CHmDispVariant ObjectOf(const CHmDispatchPtr& object)
{
    return object ? CHmDispVariant::Object(object.get()) : CHmDispVariant();
}

// Leaves the result untouched when there is no parent.
HRESULT ParentOf(CHmDispatch* parent, CHmDispVariant& result)
{
    if (!parent)
        return Gone("The object has no parent.");
    result = CHmDispVariant::Object(parent);
    return S_OK;
}

// Writes the macro, the help string or both; a null pointer leaves that text alone. An entry that
// already has a definition keeps it and has it edited in place.
void SetEntryText(CHmUIImpl& manager, CHmUIItemBase& item, const QString* macro, const QString* help)
{
    if (!item.GetDefinition()) {
        // The new definition takes its name from the entry, so the entry must be named before this
        // is called, as NewEntry does. The fresh id keeps the definition apart from the others.
        CHmUIDefinitionPtr definition = CHmUIImpl::ImplOf<CHmUIItemDefinitionImpl>(manager.CreateTransientDefinition(manager.CreateUid()));
        definition->SetName(item.GetName());
        item.SetDefinition(definition);
    }
    // A macro's trailing space is its Enter.
    if (macro)
        item.GetDefinition()->SetCommandUntrimmed(*macro);
    if (help)
        item.GetDefinition()->SetDescription(*help);
}

// Finds the manager and the group anew for each call, so a wrapper that outlives its group gets an
// error, not a dangling pointer. The two references are meant for the body only and should not be
// kept after it returns.
HRESULT GroupPart::WithGroup(const std::function<HRESULT(CHmUIImpl&, CHmUIGroupImpl&)>& body) const
{
    return HmPreferencesStores::Guarded([&] {
        CHmUIImpl* manager = Manager();
        if (!manager)
            return NoManager();
        // An object without a finder is treated like one whose group was unloaded.
        CHmUIGroupImpl* group = m_finder ? m_finder() : nullptr;
        if (!group)
            return Gone("The menu group is no longer loaded.");
        return body(*manager, *group);
    });
}

} // namespace HmMenuParts

namespace {

using namespace HmMenuParts;
using HmPreferencesStores::AddApplication;
using MenuPtr = std::shared_ptr<CHmUIMenuItemImpl>;
using WeakMenu = std::weak_ptr<CHmUIMenuItemImpl>;
using Menu = HolderView<CHmUIMenuItemImpl>;

// The menus on the bar now, in their order; null without a bar.
std::vector<WeakMenu>* BarList()
{
    // This is the manager's own list, not a copy, so writing through the pointer changes the bar.
    // It holds weak pointers, and an entry may have expired.
    CHmUIImpl* manager = Manager();
    return manager ? manager->GetRootMenuItems() : nullptr;
}

// Compares ids, where InsertInBar and RemoveFromBar compare the objects themselves. Expired
// entries are passed over.
bool OnBar(const CHmUIMenuItemImpl& menu)
{
    if (auto* roots = BarList())
        for (const WeakMenu& weak : *roots)
            if (const MenuPtr shown = weak.lock(); shown && shown->GetUid() == menu.GetUid())
                return true;
    return false;
}

// Puts the menu on the bar right after the menu at the position, or first
// when the position holds none; a menu already there stays where it is.
HRESULT InsertInBar(const MenuPtr& menu, const CHmDispVariant& index)
{
    // The position is read first, so a bad index fails before the bar is touched.
    int position = 0;
    const HRESULT hr = Position(index, position);
    if (HmFailed(hr))
        return hr;
    auto* roots = BarList();
    if (!roots)
        return NoManager();
    const bool listed = std::any_of(roots->begin(), roots->end(), [&menu](const WeakMenu& weak) {
        return weak.lock() == menu;
    });
    if (!listed) {
        // Expired entries are dropped before counting, so the position refers to menus that still
        // exist.
        std::vector<WeakMenu> live;
        for (const WeakMenu& weak : *roots)
            if (!weak.expired())
                live.push_back(weak);
        // With File, Edit and View on the bar, position 1 gives 2 and the menu lands between Edit
        // and View. Position 0 puts it after File, and position 3 is past the end, gives 0 and
        // puts it first. The test also keeps the insertion point within the list.
        const size_t at = size_t(position) < live.size() ? size_t(position) + 1 : 0;
        live.insert(live.begin() + std::ptrdiff_t(at), menu);
        *roots = live;
    }
    RebuildLiveInterface();
    return S_OK;
}

// Takes the menu off the bar only; the menu group's own list is not touched. A menu that is not on
// the bar changes nothing in the list and is no error. The pointer must not be null, since expired
// entries lock to null and would match it.
void RemoveFromBar(const CHmUIMenuItemImpl* menu)
{
    if (auto* roots = BarList())
        roots->erase(std::remove_if(roots->begin(), roots->end(),
                                    [menu](const WeakMenu& weak) { return weak.lock().get() == menu; }),
                     roots->end());
    RebuildLiveInterface();
}

// A new entry made at run time (never written to the customization file).
MenuPtr NewEntry(CHmUIImpl& manager, const QString& label)
{
    // The entry belongs to no menu yet. The caller has to put it into a group's or a menu's list,
    // because the bar's weak pointers would not keep it alive.
    MenuPtr item = CHmUIImpl::ImplOf<CHmUIMenuItemImpl>(manager.CreateTransientMenuItem(0, QString(), QString(), QString()));
    item->SetName(label);
    return item;
}

// The automation object for one menu. It adds no state to the base view; what it does is in its
// member table, whose handlers reach the live menu through WithHolder.
class CHmCadPopupMenu : public Menu
{
public:
    using Menu::Menu;
    const CHmMemberTable& Members() const override;
};

// The automation object for one entry of a menu. Beyond the base view it keeps the object of the
// entry's submenu, so that AddSubMenu and the SubMenu property hand out the same one.
class CHmCadPopupMenuItem : public EntryView<CHmUIMenuItemImpl>
{
public:
    using EntryView::EntryView;
    const CHmMemberTable& Members() const override;
    CHmDispatchPtr& SubMenuObject() { return m_subMenu; }

private:
    // Null until the submenu is first asked for or added, then kept as long as this entry object
    // lives.
    CHmDispatchPtr m_subMenu;
};

// Tells the shared group collection where a group keeps its menus and how to wrap one. Items gives
// the group's live list, so what is appended there is in the model at once.
struct MenuRoots
{
    static CHmUIMenuItemCollectionImpl& Items(CHmUIGroupImpl& group) { return group.GetMenus(); }
    static CHmDispatchPtr Make(const MenuPtr& menu, const CHmDispatchPtr& parent, LeaveCache leave)
    {
        return CreatePopupMenu(menu, parent, std::move(leave));
    }
};

// The collection of a group's menus. The shared base supplies the common members, and the table
// below adds making a menu and putting menus on the bar or taking them off.
class CHmCadPopupMenus : public GroupCollection<CHmUIMenuItemImpl, MenuRoots>
{
public:
    using GroupCollection::GroupCollection;
    const CHmMemberTable& Members() const override;
};

// These casts are unchecked. They hold because the handlers using them sit in the table of the
// class they cast to; AddSubMenu also uses Entry on the object AddEntry has just given it.
CHmCadPopupMenus& Menus(CHmDispatch& self) { return static_cast<CHmCadPopupMenus&>(self); }
CHmCadPopupMenuItem& Entry(CHmDispatch& self) { return static_cast<CHmCadPopupMenuItem&>(self); }

const CHmMemberTable& CHmCadPopupMenus::Members() const
{
    // The builder works on the plain dispatch base, not on this class, so each handler first casts
    // self back.
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadPopupMenus"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        CHmCadPopupMenus::AddMembers(t);
        b.Method("Add", 1610743813, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString name;
            const HRESULT hr = HmFromVariant(args[0], name);
            if (HmFailed(hr))
                return hr;
            return Menus(self).WithGroup([&](CHmUIImpl& manager, CHmUIGroupImpl& group) {
                const MenuPtr menu = NewEntry(manager, name);
                // A new menu joins the group but not the bar; one of the insert methods has to put
                // it there. Names are not compared, so a second menu of the same name is possible.
                group.GetMenus().Append(menu);
                result = ObjectOf(Menus(self).WrapperOf(menu));
                return S_OK;
            });
        });
        b.Method("InsertMenuInMenuBar", 1610743814, 2, 2,
                 [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
                     QString name;
                     const HRESULT hr = HmFromVariant(args[0], name);
                     if (HmFailed(hr))
                         return hr;
                     return Menus(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
                         // The name must match exactly, with case and "&" included: "Tools" does
                         // not find "&Tools". Of several menus with the same name the first in the
                         // group is taken.
                         for (const MenuPtr& menu : group.GetMenus().Items())
                             if (menu->GetName() == name)
                                 return InsertInBar(menu, args[1]);
                         HmSetErrorText(QStringLiteral("The menu group has no menu \"%1\".").arg(name));
                         return E_INVALIDARG;
                     });
                 });
        b.Method("RemoveMenuFromMenuBar", 1610743815, 1, 1,
                 [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
                     return Menus(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl&) {
                         // The choice is among the menus on the bar now, whichever group they come
                         // from; this group only has to be loaded. Expired entries are left out,
                         // and the shared pointers keep the candidates alive while one is picked.
                         std::vector<MenuPtr> shown;
                         if (auto* roots = BarList())
                             for (const WeakMenu& weak : *roots)
                                 if (const MenuPtr menu = weak.lock())
                                     shown.push_back(menu);
                         MenuPtr found;
                         const HRESULT hr = HmPreferencesStores::PickItem(
                             args[0], shown, [](const CHmUIMenuItemImpl& m) { return m.GetName(); }, found);
                         if (HmFailed(hr))
                             return hr;
                         RemoveFromBar(found.get());
                         return S_OK;
                     });
                 });
        return t;
    }();
    return table;
}

// The menu's name without its first "&".
QString WithoutMnemonic(QString name)
{
    // "Save &As" gives "Save As". Only one "&" goes, so "R&&D" gives "R&D", and a name without one
    // comes back unchanged.
    const int mnemonic = name.indexOf(QLatin1Char('&'));
    if (mnemonic >= 0)
        name.remove(mnemonic, 1);
    return name;
}

// Fixes the model and wrapper types for the shared AddEntry. The callback makes the bare entry,
// and the wrapper comes back in added, which AddSubMenu relies on being set whenever the call
// succeeds.
HRESULT AddMenuEntry(CHmDispatch& self, const CHmDispVariant& index, const std::function<MenuPtr(CHmUIImpl&)>& make,
                     CHmDispatchPtr& added)
{
    return AddEntry<CHmUIMenuItemImpl, CHmCadPopupMenuItem>(self, index, make, added);
}

const CHmMemberTable& CHmCadPopupMenu::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadPopupMenu"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        // Adapts a function of the menu alone to the form HolderValue wants. The function is
        // copied into the inner lambda because the table outlives this helper.
        const auto read = [&t](const char* name, int32_t dispid,
                               std::function<CHmDispVariant(const CHmUIMenuItemImpl&)> value) {
            HolderValue<CHmUIMenuItemImpl>(t, name, dispid,
                                           [value](CHmUIImpl&, const CHmUIMenuItemImpl& m) { return value(m); });
        };
        HolderEntries<CHmUIMenuItemImpl, CHmCadPopupMenuItem>(t);
        AddApplication(t, 1610743811);
        read("Name", 1610743813, [](const CHmUIMenuItemImpl& m) { return CHmDispVariant::String(m.GetName()); });
        // The setter goes under the same name and id as the getter just added, so the two must be
        // changed together.
        t.Add(QStringLiteral("Name"), 1610743813).put = [](CHmDispatch& self, const CHmDispVariant& value) {
            QString name;
            const HRESULT hr = HmFromVariant(value, name);
            if (HmFailed(hr))
                return hr;
            return static_cast<Menu&>(self).WithHolder([&](CHmUIImpl&, const MenuPtr& menu) {
                menu->SetName(name);
                // OnBar goes by the id, so it still finds the menu after the name has changed.
                if (OnBar(*menu))
                    RebuildLiveInterface();
                return S_OK;
            });
        };
        read("NameNoMnemonic", 1610743815,
             [](const CHmUIMenuItemImpl& m) { return CHmDispVariant::String(WithoutMnemonic(m.GetName())); });
        read("ShortcutMenu", 1610743816, [](const CHmUIMenuItemImpl& m) {
            bool shortcut = false;
            // The menu counts as a shortcut menu when one of the listed groups has a context menu
            // with its id. Once one is found the remaining groups are no longer searched, and
            // without a manager the answer is false.
            if (CHmUIImpl* manager = Manager())
                for (CHmUIGroupImpl* group : manager->GroupList(true))
                    shortcut = shortcut || group->GetContextMenus().FindByUid(m.GetUid()) != nullptr;
            return CHmDispVariant::Bool(shortcut);
        });
        read("OnMenuBar", 1610743817, [](const CHmUIMenuItemImpl& m) { return CHmDispVariant::Bool(OnBar(m)); });
        b.Method("AddMenuItem", 1610743818, 3, 3, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString label;
            QString macro;
            // Both texts are converted before the entry is made, so a bad argument leaves the menu
            // unchanged.
            HRESULT hr = HmFromVariant(args[1], label);
            if (HmSucceeded(hr))
                hr = HmFromVariant(args[2], macro);
            if (HmFailed(hr))
                return hr;
            CHmDispatchPtr added;
            hr = AddMenuEntry(self, args[0], [&](CHmUIImpl& manager) {
                const MenuPtr item = NewEntry(manager, label);
                // The label is already on the item at this point, and a new definition takes its
                // name from it. No help string is given here.
                SetEntryText(manager, *item, &macro, nullptr);
                return item;
            }, added);
            result = ObjectOf(added);
            return hr;
        });
        // Unlike AddMenuItem, this returns the PopupMenu object over the new entry, not the
        // entry's own object.
        b.Method("AddSubMenu", 1610743819, 2, 2, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString label;
            HRESULT hr = HmFromVariant(args[1], label);
            if (HmFailed(hr))
                return hr;
            CHmDispatchPtr added;
            MenuPtr made;
            // The model entry is kept in made as well, because the submenu object is built over
            // that entry while added holds only its wrapper.
            hr = AddMenuEntry(self, args[0], [&](CHmUIImpl& manager) { return made = NewEntry(manager, label); }, added);
            if (HmFailed(hr))
                return hr;
            // Storing the object in the entry's wrapper lets a later read of SubMenu on that
            // wrapper return this same one. This menu becomes its parent.
            CHmDispatchPtr& sub = Entry(*added).SubMenuObject();
            if (!sub)
                sub = CreatePopupMenu(made, CHmDispatchPtr(&self));
            result = ObjectOf(sub);
            return S_OK;
        });
        b.Method("AddSeparator", 1610743820, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            CHmDispatchPtr added;
            const HRESULT hr = AddMenuEntry(self, args[0], [](CHmUIImpl& manager) {
                // A separator needs no label, so it does not go through NewEntry.
                const MenuPtr item = CHmUIImpl::ImplOf<CHmUIMenuItemImpl>(manager.CreateTransientMenuItem(0, QString(), QString(), QString()));
                item->MakeSeparator();
                return item;
            }, added);
            result = ObjectOf(added);
            return hr;
        });
        b.Method("InsertInMenuBar", 1610743821, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
            return static_cast<Menu&>(self).WithHolder(
                [&](CHmUIImpl&, const MenuPtr& menu) { return InsertInBar(menu, args[0]); });
        });
        b.Method("RemoveFromMenuBar", 1610743822, 0, 0, [](CHmDispatch& self, const CHmDispArgs&, CHmDispVariant&) {
            return static_cast<Menu&>(self).WithHolder([&](CHmUIImpl&, const MenuPtr& menu) {
                RemoveFromBar(menu.get());
                return S_OK;
            });
        });
        read("TagString", 1610743823, [](const CHmUIMenuItemImpl& m) { return CHmDispVariant::String(m.GetUid()); });
        return t;
    }();
    return table;
}

// The label with its state marks ("~" grayed, "!." ticked) as asked.
QString Marked(const QString& name, bool grayed, bool ticked)
{
    // The old marks are cut off before the new ones go on, so they never pile up: "~!.Grid" asked
    // for as ticked but not grayed gives "!.Grid". With both states the "~" comes first.
    const QString label = HmSplitMenuLabel(name, nullptr, nullptr);
    return (grayed ? QStringLiteral("~") : QString()) + (ticked ? QStringLiteral("!.") : QString()) + label;
}

// AcMenuItemType.
constexpr int32_t acMenuItem = 0;
constexpr int32_t acMenuSeparator = 1;
constexpr int32_t acMenuSubMenu = 2;

const CHmMemberTable& CHmCadPopupMenuItem::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadPopupMenuItem"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        using Value = std::function<CHmDispVariant(const CHmUIMenuItemImpl&)>;
        AddApplication(t, 1610743808);
        EntryTexts<CHmUIMenuItemImpl>(t, "Label", 1610743810, 1610743812, 1610743820, 1610743824);
        EntryPlace<CHmUIMenuItemImpl>(t, 1610743809, 1610743822, 1610743826);
        // The state has no field of its own; it is read out of the marks in the name. An entry
        // named "~Paste" therefore reads as not enabled.
        EntryValue<CHmUIMenuItemImpl>(t, "Enable", 1610743814, Value([](const CHmUIMenuItemImpl& m) {
            bool grayed = false;
            HmSplitMenuLabel(m.GetName(), &grayed, nullptr);
            return CHmDispVariant::Bool(!grayed);
        }));
        EntryValue<CHmUIMenuItemImpl>(t, "Check", 1610743816, Value([](const CHmUIMenuItemImpl& m) {
            bool ticked = false;
            HmSplitMenuLabel(m.GetName(), nullptr, &ticked);
            return CHmDispVariant::Bool(ticked);
        }));
        EntryValue<CHmUIMenuItemImpl>(t, "Type", 1610743818, Value([](const CHmUIMenuItemImpl& m) {
            // The separator test comes first. A submenu is known only by its entries, so one that
            // is still empty reads as a plain item.
            return CHmDispVariant::I4(m.IsSeparator() ? acMenuSeparator
                                      : m.GetSubItems().GetCount() > 0 ? acMenuSubMenu : acMenuItem);
        }));
        // What the menu shows: DIESEL in the label evaluated in the active
        // drawing (as written when it does not evaluate), the marks cut off.
        EntryValue<CHmUIMenuItemImpl>(t, "Caption", 1610743823, Value([](const CHmUIMenuItemImpl& m) {
            // Labels without "$(" skip the evaluator. The marks are cut after evaluation, so marks
            // that an expression yields go too, whereas Enable and Check read the name as written.
            QString label = m.GetName();
            CHmString evaluated;
            if (label.contains(QLatin1String("$(")) && HmEvaluateDiesel(HmActiveDocument(), CHmString(label), evaluated))
                label = evaluated.qstring();
            return CHmDispVariant::String(HmSplitMenuLabel(label, nullptr, nullptr));
        }));
        // Makes the setters of Enable and Check from one body. The flag is copied into the setter,
        // which lives on in the table.
        const auto flag = [&t](const char* name, int32_t dispid, bool grayedFlag) {
            t.Add(QString::fromLatin1(name), dispid).put = [grayedFlag](CHmDispatch& self, const CHmDispVariant& value) {
                VARIANT_BOOL on = VARIANT_FALSE;
                const HRESULT hr = HmFromVariant(value, on);
                if (HmFailed(hr))
                    return hr;
                return Entry(self).WithItem([&](CHmUIImpl&, const MenuPtr& item, const MenuPtr&) {
                    // Both states are read before one is changed, since the name is then written
                    // anew from the two. Ticking "~Grid" gives "~!.Grid", and enabling it after
                    // that gives "!.Grid", still ticked.
                    bool grayed = false;
                    bool ticked = false;
                    HmSplitMenuLabel(item->GetName(), &grayed, &ticked);
                    // Enable is the reverse of the gray mark: setting it to true takes the "~"
                    // away. Check maps straight to its mark.
                    if (grayedFlag)
                        grayed = on == VARIANT_FALSE;
                    else
                        ticked = on != VARIANT_FALSE;
                    item->SetName(Marked(item->GetName(), grayed, ticked));
                    return S_OK;
                });
            };
        };
        flag("Enable", 1610743814, true);
        flag("Check", 1610743816, false);
        t.Add(QStringLiteral("SubMenu"), 1610743819).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return Entry(self).WithItem([&](CHmUIImpl&, const MenuPtr& item, const MenuPtr&) {
                // An entry without subentries is refused, so a submenu made by AddSubMenu can be
                // read here only once something has been added to it.
                if (item->IsSeparator() || item->GetSubItems().GetCount() == 0)
                    return Gone("The menu entry has no submenu.");
                CHmDispatchPtr& sub = Entry(self).SubMenuObject();
                // The object is made on the first read and then kept. Its parent is the menu that
                // holds this entry, not the entry itself, which matches what AddSubMenu sets.
                if (!sub)
                    sub = CreatePopupMenu(item, CHmDispatchPtr(Entry(self).Parent().get()));
                result = ObjectOf(sub);
                return S_OK;
            });
        };
        b.NotImplemented("EndSubMenuLevel", 1610743827, kHmInvokeGet | kHmInvokePut);
        return t;
    }();
    return table;
}

} // namespace

namespace HmMenuParts {

// Menus of a group pass a leave callback from their collection. Submenus are made without one,
// since their object is held by the entry's wrapper.
CHmDispatchPtr CreatePopupMenu(const std::shared_ptr<CHmUIMenuItemImpl>& menu, const CHmDispatchPtr& parent,
                               LeaveCache leave)
{
    return CHmDispatchPtr(new CHmCadPopupMenu(menu, parent, std::move(leave)));
}

// Hands the collection out under its base type because the class itself is local to this source.
// It takes a finder, not a group pointer, so the group may be unloaded while the collection is
// still held.
CHmRefPtr<GroupPart> CreatePopupMenus(CHmDispatch* groupObject, GroupFinder finder)
{
    return CHmRefPtr<GroupPart>(new CHmCadPopupMenus(groupObject, std::move(finder)));
}

} // namespace HmMenuParts
