// The Toolbars collection of a menu group, the Toolbar object of one tool
// bar and the ToolbarItem object of one entry, as views over the live
// customization model. Tool bars and buttons added here keep their macro
// and help string in a run-time command definition of their own, which the
// customization file never holds. Placing, docking and floating tool bars
// from here is not offered (those members answer E_NOTIMPL).

#include "automation/CHmCadMenuParts.h"

#include "automation/CHmCadPreferencesStores.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIItems.h"

namespace {

using namespace HmMenuParts;
using HmPreferencesStores::AddApplication;
using HmPreferencesStores::Guarded;
using BarPtr = std::shared_ptr<CHmUIToolbarItemImpl>;
using WeakBar = std::weak_ptr<CHmUIToolbarItemImpl>;

// AcToolbarItemType.
constexpr int32_t acToolbarButton = 0;
constexpr int32_t acToolbarSeparator = 1;
constexpr int32_t acToolbarControl = 2;
constexpr int32_t acToolbarFlyout = 3;

class CHmCadToolbarItem;

CHmDispVariant ObjectOf(const CHmDispatchPtr& object)
{
    return object ? CHmDispVariant::Object(object.get()) : CHmDispVariant();
}

HRESULT ParentOf(CHmDispatch* parent, CHmDispVariant& result)
{
    if (!parent)
        return Gone("The object has no parent.");
    result = CHmDispVariant::Object(parent);
    return S_OK;
}

// Gives the entry its macro and help string in its own run-time definition.
void SetEntryText(CHmUIImpl& manager, CHmUIToolbarItemImpl& item, const QString* macro, const QString* help)
{
    if (!item.GetDefinition()) {
        CHmUIDefinitionPtr definition = manager.CreateTransientDefinition(CHmUIImpl::CreateUid());
        definition->SetName(item.GetName());
        item.SetDefinition(definition);
    }
    // A macro's trailing space is its Enter.
    if (macro)
        item.GetDefinition()->SetCommandUntrimmed(*macro);
    if (help)
        item.GetDefinition()->SetDescription(*help);
}

class CHmCadToolbar : public CHmDispatch
{
public:
    CHmCadToolbar(const BarPtr& toolbar, const CHmDispatchPtr& parent, LeaveCache leave)
        : m_toolbar(toolbar), m_parent(parent), m_leave(std::move(leave))
    {
    }
    ~CHmCadToolbar() override
    {
        if (m_leave)
            m_leave(this);
    }
    const CHmMemberTable& Members() const override;

    HRESULT WithToolbar(const std::function<HRESULT(CHmUIImpl&, const BarPtr&)>& body) const
    {
        return Guarded([&] {
            CHmUIImpl* manager = Manager();
            if (!manager)
                return NoManager();
            const BarPtr toolbar = m_toolbar.lock();
            if (!toolbar)
                return Gone("The tool bar is no longer there.");
            return body(*manager, toolbar);
        });
    }
    const CHmDispatchPtr& Parent() const { return m_parent; }
    CHmDispatchPtr WrapperOf(const BarPtr& item);
    void Forget(const CHmCadToolbarItem* item) { m_items.Leave(item); }

private:
    WeakBar m_toolbar;
    CHmDispatchPtr m_parent;
    LeaveCache m_leave;
    WrapperCache<CHmUIToolbarItemImpl, CHmCadToolbarItem> m_items;
};

class CHmCadToolbarItem : public CHmDispatch
{
public:
    CHmCadToolbarItem(const BarPtr& item, CHmRefPtr<CHmCadToolbar> parent, const BarPtr& toolbar)
        : m_item(item), m_parent(std::move(parent)), m_toolbar(toolbar)
    {
    }
    ~CHmCadToolbarItem() override { m_parent->Forget(this); }
    const CHmMemberTable& Members() const override;

    // The entry and the tool bar that holds it (null once taken out).
    HRESULT WithItem(const std::function<HRESULT(CHmUIImpl&, const BarPtr&, const BarPtr&)>& body) const
    {
        return Guarded([&] {
            CHmUIImpl* manager = Manager();
            if (!manager)
                return NoManager();
            const BarPtr item = m_detached ? m_detached : m_item.lock();
            if (!item)
                return Gone("The tool-bar entry is no longer there.");
            BarPtr holder = m_detached ? nullptr : m_toolbar.lock();
            if (holder && !holder->GetSubItems().Contains(item.get()))
                holder = nullptr;
            return body(*manager, item, holder);
        });
    }
    const CHmRefPtr<CHmCadToolbar>& Parent() const { return m_parent; }
    void Detach(const BarPtr& item) { m_detached = item; }

private:
    WeakBar m_item;
    BarPtr m_detached;
    CHmRefPtr<CHmCadToolbar> m_parent;
    WeakBar m_toolbar;
};

CHmDispatchPtr CHmCadToolbar::WrapperOf(const BarPtr& item)
{
    if (CHmCadToolbarItem* found = m_items.Find(item))
        return CHmDispatchPtr(found);
    auto* wrapper = new CHmCadToolbarItem(item, CHmRefPtr<CHmCadToolbar>(this), m_toolbar.lock());
    m_items.Enter(item, wrapper);
    return CHmDispatchPtr(wrapper);
}

class CHmCadToolbars : public GroupPart
{
public:
    using GroupPart::GroupPart;
    const CHmMemberTable& Members() const override;

    CHmDispatchPtr WrapperOf(const BarPtr& toolbar)
    {
        if (CHmDispatch* found = m_toolbars.Find(toolbar))
            return CHmDispatchPtr(found);
        CHmDispatchPtr wrapper(new CHmCadToolbar(toolbar, CHmDispatchPtr(this),
                                                 [this](const CHmDispatch* gone) { m_toolbars.Leave(gone); }));
        m_toolbars.Enter(toolbar, wrapper.get());
        return wrapper;
    }

private:
    WrapperCache<CHmUIToolbarItemImpl, CHmDispatch> m_toolbars;
};

CHmCadToolbars& Bars(CHmDispatch& self) { return static_cast<CHmCadToolbars&>(self); }
CHmCadToolbar& Bar(CHmDispatch& self) { return static_cast<CHmCadToolbar&>(self); }
CHmCadToolbarItem& Entry(CHmDispatch& self) { return static_cast<CHmCadToolbarItem&>(self); }

const CHmMemberTable& CHmCadToolbars::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadToolbars"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        b.Method("Item", 0, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            return Bars(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
                BarPtr found;
                const HRESULT hr = HmPreferencesStores::PickItem(
                    args[0], group.GetToolbars().Items(), [](const CHmUIToolbarItemImpl& m) { return m.GetName(); },
                    found);
                if (HmFailed(hr))
                    return hr;
                result = ObjectOf(Bars(self).WrapperOf(found));
                return S_OK;
            });
        });
        t.Add(QStringLiteral("Count"), 1610743810).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return Bars(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
                result = CHmDispVariant::I4(group.GetToolbars().GetCount());
                return S_OK;
            });
        };
        AddApplication(t, 1610743811);
        t.Add(QStringLiteral("Parent"), 1610743812).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return ParentOf(Bars(self).GroupObject(), result);
        };
        b.NotImplemented("LargeButtons", 1610743813, kHmInvokeGet | kHmInvokePut);
        // A new tool bar is on no workspace: it shows once Visible is set.
        b.Method("Add", 1610743815, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString name;
            const HRESULT hr = HmFromVariant(args[0], name);
            if (HmFailed(hr))
                return hr;
            return Bars(self).WithGroup([&](CHmUIImpl& manager, CHmUIGroupImpl& group) {
                const BarPtr toolbar = manager.CreateTransientToolbarItem();
                toolbar->SetName(name);
                group.GetToolbars().Append(toolbar);
                result = ObjectOf(Bars(self).WrapperOf(toolbar));
                return S_OK;
            });
        });
        return t;
    }();
    return table;
}

// Adds an entry after the position given first (checked before anything is
// made), or last when the position holds none.
HRESULT AddEntry(CHmDispatch& self, const CHmDispVariant& index, const std::function<BarPtr(CHmUIImpl&)>& make,
                 CHmDispVariant& result)
{
    int position = 0;
    const HRESULT hr = Position(index, position);
    if (HmFailed(hr))
        return hr;
    return Bar(self).WithToolbar([&](CHmUIImpl& manager, const BarPtr& toolbar) {
        const BarPtr item = make(manager);
        auto& items = toolbar->GetSubItems();
        items.Insert(position < items.GetCount() ? position + 1 : items.GetCount(), item);
        result = ObjectOf(Bar(self).WrapperOf(item));
        return S_OK;
    });
}

const CHmMemberTable& CHmCadToolbar::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadToolbar"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        const auto read = [&t](const char* name, int32_t dispid,
                               std::function<CHmDispVariant(CHmUIImpl&, const BarPtr&)> value) {
            t.Add(QString::fromLatin1(name), dispid).get = [value](CHmDispatch& self, CHmDispVariant& result) {
                return Bar(self).WithToolbar([&](CHmUIImpl& manager, const BarPtr& toolbar) {
                    result = value(manager, toolbar);
                    return S_OK;
                });
            };
        };
        b.Method("Item", 0, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            int position = 0;
            const HRESULT hr = Position(args[0], position);
            if (HmFailed(hr))
                return hr;
            return Bar(self).WithToolbar([&](CHmUIImpl&, const BarPtr& toolbar) {
                const auto& items = toolbar->GetSubItems();
                result = position < items.GetCount() ? ObjectOf(Bar(self).WrapperOf(items.GetAt(position)))
                                                     : CHmDispVariant();
                return S_OK;
            });
        });
        read("Count", 1610743810,
             [](CHmUIImpl&, const BarPtr& bar) { return CHmDispVariant::I4(bar->GetSubItems().GetCount()); });
        AddApplication(t, 1610743811);
        t.Add(QStringLiteral("Parent"), 1610743812).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return ParentOf(Bar(self).Parent().get(), result);
        };
        read("Name", 1610743813, [](CHmUIImpl&, const BarPtr& bar) { return CHmDispVariant::String(bar->GetName()); });
        t.Add(QStringLiteral("Name"), 1610743813).put = [](CHmDispatch& self, const CHmDispVariant& value) {
            QString name;
            const HRESULT hr = HmFromVariant(value, name);
            if (HmFailed(hr))
                return hr;
            return Bar(self).WithToolbar([&](CHmUIImpl&, const BarPtr& toolbar) {
                toolbar->SetName(name);
                return S_OK;
            });
        };
        read("Visible", 1610743815,
             [](CHmUIImpl& manager, const BarPtr& bar) { return CHmDispVariant::Bool(manager.IsToolbarShown(*bar)); });
        t.Add(QStringLiteral("Visible"), 1610743815).put = [](CHmDispatch& self, const CHmDispVariant& value) {
            VARIANT_BOOL shown = VARIANT_FALSE;
            const HRESULT hr = HmFromVariant(value, shown);
            if (HmFailed(hr))
                return hr;
            return Bar(self).WithToolbar([&](CHmUIImpl& manager, const BarPtr& toolbar) {
                manager.SetToolbarShown(toolbar, shown != VARIANT_FALSE);
                if (manager.IsToolbarShown(*toolbar) != (shown != VARIANT_FALSE))
                    return Gone("Only a tool bar of its own can be shown or hidden, not one inside another.");
                RebuildLiveInterface();
                return S_OK;
            });
        };
        b.NotImplemented("DockStatus", 1610743817, kHmInvokeGet)
            .NotImplemented("LargeButtons", 1610743818, kHmInvokeGet)
            .NotImplemented("left", 1610743819, kHmInvokeGet | kHmInvokePut)
            .NotImplemented("top", 1610743821, kHmInvokeGet | kHmInvokePut)
            .NotImplemented("Width", 1610743823, kHmInvokeGet)
            .NotImplemented("Height", 1610743824, kHmInvokeGet)
            .NotImplemented("FloatingRows", 1610743825, kHmInvokeGet | kHmInvokePut)
            .NotImplemented("HelpString", 1610743827, kHmInvokeGet | kHmInvokePut)
            .NotImplemented("Dock", 1610743831, kHmInvokeMethod, 1)
            .NotImplemented("Float", 1610743832, kHmInvokeMethod, 3);
        b.Method("AddToolbarButton", 1610743829, 4, 5,
                 [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
                     QString name;
                     QString help;
                     QString macro;
                     HRESULT hr = HmFromVariant(args[1], name);
                     if (HmSucceeded(hr))
                         hr = HmFromVariant(args[2], help);
                     if (HmSucceeded(hr))
                         hr = HmFromVariant(args[3], macro);
                     if (HmFailed(hr))
                         return hr;
                     return AddEntry(self, args[0], [&](CHmUIImpl& manager) {
                         const BarPtr item = manager.CreateTransientToolbarItem();
                         item->SetName(name);
                         SetEntryText(manager, *item, &macro, &help);
                         return item;
                     }, result);
                 });
        b.Method("AddSeparator", 1610743830, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            return AddEntry(self, args[0], [](CHmUIImpl& manager) {
                const BarPtr item = manager.CreateTransientToolbarItem();
                item->MakeSeparator();
                return item;
            }, result);
        });
        // A tool bar of the group leaves it (and the window); it was made
        // by its group, so it has no tool bar above it to leave.
        b.Method("Delete", 1610743833, 0, 0, [](CHmDispatch& self, const CHmDispArgs&, CHmDispVariant&) {
            return Bar(self).WithToolbar([&](CHmUIImpl& manager, const BarPtr& toolbar) {
                CHmUIGroupImpl* group = toolbar->GetGroup();
                if (!group || !group->GetToolbars().Contains(toolbar.get()))
                    return Gone("The tool bar is in no menu group.");
                manager.DestroyToolbar(toolbar);
                RebuildLiveInterface();
                return S_OK;
            });
        });
        read("TagString", 1610743834, [](CHmUIImpl&, const BarPtr& bar) { return CHmDispVariant::String(bar->GetUid()); });
        return t;
    }();
    return table;
}

const CHmMemberTable& CHmCadToolbarItem::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadToolbarItem"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        const auto read = [&t](const char* name, int32_t dispid,
                               std::function<CHmDispVariant(const CHmUIToolbarItemImpl&)> value) {
            t.Add(QString::fromLatin1(name), dispid).get = [value](CHmDispatch& self, CHmDispVariant& result) {
                return Entry(self).WithItem([&](CHmUIImpl&, const BarPtr& item, const BarPtr&) {
                    result = value(*item);
                    return S_OK;
                });
            };
        };
        AddApplication(t, 1610743808);
        for (const auto& [name, dispid] : {std::pair("Parent", 1610743809), std::pair("Flyout", 1610743815)})
            t.Add(QString::fromLatin1(name), dispid).get = [](CHmDispatch& self, CHmDispVariant& result) {
                return ParentOf(Entry(self).Parent().get(), result);
            };
        read("Name", 1610743810, [](const CHmUIToolbarItemImpl& m) { return CHmDispVariant::String(m.GetName()); });
        read("TagString", 1610743812, [](const CHmUIToolbarItemImpl& m) { return CHmDispVariant::String(m.GetUid()); });
        read("Type", 1610743814, [](const CHmUIToolbarItemImpl& m) {
            return CHmDispVariant::I4(m.IsSeparator()                  ? acToolbarSeparator
                                      : m.GetType() == 1               ? acToolbarControl
                                      : m.GetSubItems().GetCount() > 0 ? acToolbarFlyout
                                                                       : acToolbarButton);
        });
        read("Macro", 1610743816, [](const CHmUIToolbarItemImpl& m) {
            return CHmDispVariant::String(m.GetDefinition() ? m.GetDefinition()->GetCommand() : QString());
        });
        read("HelpString", 1610743819, [](const CHmUIToolbarItemImpl& m) {
            return CHmDispVariant::String(m.GetDefinition() ? m.GetDefinition()->GetDescription() : QString());
        });
        const struct
        {
            const char* name;
            int32_t dispid;
            void (*change)(CHmUIImpl&, CHmUIToolbarItemImpl&, const QString&);
        } texts[] = {
            {"Name", 1610743810, [](CHmUIImpl&, CHmUIToolbarItemImpl& m, const QString& v) { m.SetName(v); }},
            {"TagString", 1610743812, [](CHmUIImpl&, CHmUIToolbarItemImpl& m, const QString& v) { m.SetUid(v); }},
            {"Macro", 1610743816,
             [](CHmUIImpl& manager, CHmUIToolbarItemImpl& m, const QString& v) { SetEntryText(manager, m, &v, nullptr); }},
            {"HelpString", 1610743819,
             [](CHmUIImpl& manager, CHmUIToolbarItemImpl& m, const QString& v) { SetEntryText(manager, m, nullptr, &v); }},
        };
        for (const auto& row : texts) {
            const auto change = row.change;
            t.Add(QString::fromLatin1(row.name), row.dispid).put = [change](CHmDispatch& self,
                                                                           const CHmDispVariant& value) {
                QString converted;
                const HRESULT hr = HmFromVariant(value, converted);
                if (HmFailed(hr))
                    return hr;
                return Entry(self).WithItem([&](CHmUIImpl& manager, const BarPtr& item, const BarPtr&) {
                    if (item->IsSeparator())
                        return Gone("A separator has no text.");
                    change(manager, *item, converted);
                    return S_OK;
                });
            };
        }
        t.Add(QStringLiteral("Index"), 1610743818).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return Entry(self).WithItem([&](CHmUIImpl&, const BarPtr& item, const BarPtr& holder) {
                if (!holder)
                    return Gone("The tool-bar entry is in no tool bar.");
                result = CHmDispVariant::I4(holder->GetSubItems().IndexOf(item.get()));
                return S_OK;
            });
        };
        // The small and the large icon's names, in that order.
        b.Method("GetBitmaps", 1610743821, 0, 0, [](CHmDispatch& self, const CHmDispArgs&, CHmDispVariant& result) {
            return Entry(self).WithItem([&](CHmUIImpl&, const BarPtr& item, const BarPtr&) {
                const CHmUIItemDefinitionImpl* definition = item->GetDefinition().get();
                result = CHmDispVariant::Strings({definition ? definition->GetSmallIconName() : QString(),
                                                  definition ? definition->GetIconName() : QString()});
                return S_OK;
            });
        });
        b.Method("SetBitmaps", 1610743822, 2, 2, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
            QString small;
            QString large;
            HRESULT hr = HmFromVariant(args[0], small);
            if (HmSucceeded(hr))
                hr = HmFromVariant(args[1], large);
            if (HmFailed(hr))
                return hr;
            return Entry(self).WithItem([&](CHmUIImpl& manager, const BarPtr& item, const BarPtr&) {
                if (item->IsSeparator())
                    return Gone("A separator has no icons.");
                SetEntryText(manager, *item, nullptr, nullptr);
                item->GetDefinition()->SetSmallIcon(small, QString());
                item->GetDefinition()->SetIcon(large, QString());
                return S_OK;
            });
        });
        b.NotImplemented("AttachToolbarToFlyout", 1610743823, kHmInvokeMethod, 2);
        b.Method("Delete", 1610743824, 0, 0, [](CHmDispatch& self, const CHmDispArgs&, CHmDispVariant&) {
            return Entry(self).WithItem([&](CHmUIImpl&, const BarPtr& item, const BarPtr& holder) {
                if (!holder)
                    return Gone("The tool-bar entry is in no tool bar.");
                Entry(self).Detach(item);
                holder->GetSubItems().Remove(item.get());
                return S_OK;
            });
        });
        return t;
    }();
    return table;
}

} // namespace

namespace HmMenuParts {

CHmRefPtr<GroupPart> CreateToolbars(CHmDispatch* groupObject, GroupFinder finder)
{
    return CHmRefPtr<GroupPart>(new CHmCadToolbars(groupObject, std::move(finder)));
}

} // namespace HmMenuParts
