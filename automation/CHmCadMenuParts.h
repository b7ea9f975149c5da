#pragma once

// What the menu and tool-bar objects share: the user-interface manager, the
// positions clients give, the cache of one object per customization item,
// and the objects of a group's menus and tool bars.
//
// The objects hold their items weakly: once an item is gone (its group
// unloaded or reloaded) its object answers E_FAIL with words and never
// reaches freed memory. A child object holds its parent; a parent's cache
// holds its children plainly and a child takes itself out when it goes, so
// neither side can outlive the other's pointer.

#include "automation/CHmCadPreferencesStores.h"
#include "dispatch/CHmDispatch.h"
#include "dispatch/HmResult.h"

#include <functional>
#include <map>
#include <memory>

class CHmUIGroupImpl;
class CHmUIImpl;
class CHmUIItemBase;
class CHmUIMenuItemImpl;
class CHmUIToolbarItemImpl;

namespace HmMenuParts {

// The manager the system services hold; null before the customization is read.
CHmUIImpl* Manager();
// E_FAIL with words for a call made while there is no manager.
HRESULT NoManager();
// E_FAIL with the words given: the item an object showed is gone.
HRESULT Gone(const char* what);
// A position from 0 as clients give it: a number that fits 16 bits unsigned.
HRESULT Position(const CHmDispVariant& index, int& position);
// The live menus and tool bars follow the model from the event loop: a
// change may come from a pick in a menu about to be replaced.
void RebuildLiveInterface();

// The one object of each item, while anyone holds it.
template <class Item, class Wrapper>
class WrapperCache
{
public:
    Wrapper* Find(const std::shared_ptr<Item>& item)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->first.expired() ? m_entries.erase(it) : std::next(it);
        const auto found = m_entries.find(item);
        return found == m_entries.end() ? nullptr : found->second;
    }
    void Enter(const std::shared_ptr<Item>& item, Wrapper* wrapper) { m_entries[item] = wrapper; }
    void Leave(const Wrapper* wrapper)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->second == wrapper ? m_entries.erase(it) : std::next(it);
    }

private:
    std::map<std::weak_ptr<Item>, Wrapper*, std::owner_less<std::weak_ptr<Item>>> m_entries;
};

// Finds a group anew on every call: null once it is no longer loaded.
using GroupFinder = std::function<CHmUIGroupImpl*()>;

// The PopupMenus and Toolbars objects of one MenuGroup. The group's object
// owns them and tells them when it goes, so their Parent never dangles.
class GroupPart : public CHmDispatch
{
public:
    GroupPart(CHmDispatch* groupObject, GroupFinder finder) : m_groupObject(groupObject), m_finder(std::move(finder))
    {
    }
    void ForgetGroupObject() { m_groupObject = nullptr; }
    CHmDispatch* GroupObject() const { return m_groupObject; }
    // The group, or E_FAIL with words once it is no longer loaded.
    HRESULT WithGroup(const std::function<HRESULT(CHmUIImpl&, CHmUIGroupImpl&)>& body) const;

private:
    CHmDispatch* m_groupObject;
    GroupFinder m_finder;
};

// A group's PopupMenus or Toolbars collection: Roots gives the group's root
// items (static Items(group)) and makes the object of one (static Make(item,
// parent, leave)); each item has its one object while anyone holds it.
template <class Item, class Roots>
class GroupCollection : public GroupPart
{
public:
    using GroupPart::GroupPart;

    CHmDispatchPtr WrapperOf(const std::shared_ptr<Item>& item)
    {
        if (CHmDispatch* found = m_objects.Find(item))
            return CHmDispatchPtr(found);
        CHmDispatchPtr wrapper =
            Roots::Make(item, CHmDispatchPtr(this), [this](const CHmDispatch* gone) { m_objects.Leave(gone); });
        m_objects.Enter(item, wrapper.get());
        return wrapper;
    }
    // Item (by position or exact name), _NewEnum, Count, Application and Parent.
    static void AddMembers(CHmMemberTable& table);

private:
    WrapperCache<Item, CHmDispatch> m_objects;
};

CHmRefPtr<GroupPart> CreatePopupMenus(CHmDispatch* groupObject, GroupFinder finder);
CHmRefPtr<GroupPart> CreateToolbars(CHmDispatch* groupObject, GroupFinder finder);
CHmRefPtr<GroupPart> CreateTabletMenus(CHmDispatch* groupObject, GroupFinder finder);
// Called as a cached object goes, to take it out of its parent's cache.
using LeaveCache = std::function<void(const CHmDispatch*)>;
// A PopupMenu object of the menu, its Parent being parent (may be null).
CHmDispatchPtr CreatePopupMenu(const std::shared_ptr<CHmUIMenuItemImpl>& menu, const CHmDispatchPtr& parent,
                               LeaveCache leave = nullptr);

// An object as a result; empty for none.
CHmDispVariant ObjectOf(const CHmDispatchPtr& object);
// The Parent member's answer: E_FAIL with words when there is none.
HRESULT ParentOf(CHmDispatch* parent, CHmDispVariant& result);
// Gives an entry its macro and help string (either may be null): a run-time
// command definition of its own, made the first time one is needed, which
// the customization file never holds.
void SetEntryText(CHmUIImpl& manager, CHmUIItemBase& item, const QString* macro, const QString* help);

// _NewEnum: the objects of the items in their order, the ones Item gives.
template <class Items, class ObjectOfItem>
HRESULT Enumerate(const Items& items, ObjectOfItem objectOf, CHmDispVariant& result)
{
    auto snapshot = std::make_shared<std::vector<CHmDispVariant>>();
    for (const auto& item : items)
        snapshot->push_back(ObjectOf(objectOf(item)));
    result = CHmDispVariant::Object(new CHmEnumVariant(snapshot));
    return S_OK;
}

// What the objects of one kind of item say once it is gone.
template <class Item> struct ItemWords;
template <> struct ItemWords<CHmUIMenuItemImpl>
{
    static constexpr const char* kHolderGone = "The menu is no longer there.";
    static constexpr const char* kEntryGone = "The menu entry is no longer there.";
    static constexpr const char* kNoHolder = "The menu entry is in no menu.";
};
template <> struct ItemWords<CHmUIToolbarItemImpl>
{
    static constexpr const char* kHolderGone = "The tool bar is no longer there.";
    static constexpr const char* kEntryGone = "The tool-bar entry is no longer there.";
    static constexpr const char* kNoHolder = "The tool-bar entry is in no tool bar.";
};

// The object of a menu or a tool bar: its entries are the item's sub-items.
template <class Item>
class HolderView : public CHmDispatch
{
public:
    using Ptr = std::shared_ptr<Item>;

    HolderView(const Ptr& item, const CHmDispatchPtr& parent, LeaveCache leave)
        : m_item(item), m_parent(parent), m_leave(std::move(leave))
    {
    }
    ~HolderView() override
    {
        if (m_leave)
            m_leave(this);
    }
    // The item, or E_FAIL with words once it is gone.
    HRESULT WithHolder(const std::function<HRESULT(CHmUIImpl&, const Ptr&)>& body) const
    {
        return HmPreferencesStores::Guarded([&] {
            CHmUIImpl* manager = Manager();
            if (!manager)
                return NoManager();
            const Ptr item = m_item.lock();
            if (!item)
                return Gone(ItemWords<Item>::kHolderGone);
            return body(*manager, item);
        });
    }
    const CHmDispatchPtr& Parent() const { return m_parent; }
    void Forget(const CHmDispatch* entry) { m_entries.Leave(entry); }
    // The entry's one object while anyone holds it.
    template <class Entry>
    CHmDispatchPtr EntryOf(const Ptr& entry)
    {
        if (CHmDispatch* found = m_entries.Find(entry))
            return CHmDispatchPtr(found);
        CHmDispatchPtr wrapper(new Entry(entry, CHmRefPtr<HolderView>(this), m_item.lock()));
        m_entries.Enter(entry, wrapper.get());
        return wrapper;
    }

private:
    std::weak_ptr<Item> m_item;
    CHmDispatchPtr m_parent;
    LeaveCache m_leave;
    WrapperCache<Item, CHmDispatch> m_entries;
};

// The object of one entry of a menu or a tool bar.
template <class Item>
class EntryView : public CHmDispatch
{
public:
    using Ptr = std::shared_ptr<Item>;

    EntryView(const Ptr& item, CHmRefPtr<HolderView<Item>> parent, const Ptr& holder)
        : m_item(item), m_parent(std::move(parent)), m_holder(holder)
    {
    }
    ~EntryView() override { m_parent->Forget(this); }
    // The entry and the item that holds it (null once it was taken out).
    HRESULT WithItem(const std::function<HRESULT(CHmUIImpl&, const Ptr&, const Ptr&)>& body) const
    {
        return HmPreferencesStores::Guarded([&] {
            CHmUIImpl* manager = Manager();
            if (!manager)
                return NoManager();
            const Ptr item = m_detached ? m_detached : m_item.lock();
            if (!item)
                return Gone(ItemWords<Item>::kEntryGone);
            Ptr holder = m_detached ? nullptr : m_holder.lock();
            if (holder && !holder->GetSubItems().Contains(item.get()))
                holder = nullptr;
            return body(*manager, item, holder);
        });
    }
    const CHmRefPtr<HolderView<Item>>& Parent() const { return m_parent; }
    // Taken out of its holder: the object keeps the entry, so it still reads.
    void Detach(const Ptr& item) { m_detached = item; }

private:
    std::weak_ptr<Item> m_item;
    Ptr m_detached;
    CHmRefPtr<HolderView<Item>> m_parent;
    std::weak_ptr<Item> m_holder;
};

// A getter of the holder's item.
template <class Item>
void HolderValue(CHmMemberTable& table, const char* name, int32_t dispid,
                 std::function<CHmDispVariant(CHmUIImpl&, const Item&)> value)
{
    table.Add(QString::fromLatin1(name), dispid).get = [value](CHmDispatch& self, CHmDispVariant& result) {
        return static_cast<HolderView<Item>&>(self).WithHolder([&](CHmUIImpl& manager, const std::shared_ptr<Item>& item) {
            result = value(manager, *item);
            return S_OK;
        });
    };
}

// Item (an entry by position, nothing past the end), _NewEnum, Count and
// Parent of a holder.
template <class Item, class Entry>
void HolderEntries(CHmMemberTable& table)
{
    CHmMemberTableBuilder<CHmDispatch>(table).Method(
        "Item", 0, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            int position = 0;
            const HRESULT hr = Position(args[0], position);
            if (HmFailed(hr))
                return hr;
            auto& holder = static_cast<HolderView<Item>&>(self);
            return holder.WithHolder([&](CHmUIImpl&, const std::shared_ptr<Item>& item) {
                const auto& entries = item->GetSubItems();
                result = position < entries.GetCount() ? ObjectOf(holder.template EntryOf<Entry>(entries.GetAt(position)))
                                                       : CHmDispVariant();
                return S_OK;
            });
        });
    table.Add(QStringLiteral("_NewEnum"), -4).get = [](CHmDispatch& self, CHmDispVariant& result) {
        auto& holder = static_cast<HolderView<Item>&>(self);
        return holder.WithHolder([&](CHmUIImpl&, const std::shared_ptr<Item>& item) {
            return Enumerate(item->GetSubItems().Items(),
                             [&](const std::shared_ptr<Item>& entry) { return holder.template EntryOf<Entry>(entry); },
                             result);
        });
    };
    HolderValue<Item>(table, "Count", 1610743810,
                      [](CHmUIImpl&, const Item& item) { return CHmDispVariant::I4(item.GetSubItems().GetCount()); });
    table.Add(QStringLiteral("Parent"), 1610743812).get = [](CHmDispatch& self, CHmDispVariant& result) {
        return ParentOf(static_cast<HolderView<Item>&>(self).Parent().get(), result);
    };
}

// Adds an entry that make gives after the position (checked before anything
// is made), or last when the position holds none; answers its object.
template <class Item, class Entry>
HRESULT AddEntry(CHmDispatch& self, const CHmDispVariant& index,
                 const std::function<std::shared_ptr<Item>(CHmUIImpl&)>& make, CHmDispatchPtr& added)
{
    int position = 0;
    const HRESULT hr = Position(index, position);
    if (HmFailed(hr))
        return hr;
    auto& holder = static_cast<HolderView<Item>&>(self);
    return holder.WithHolder([&](CHmUIImpl& manager, const std::shared_ptr<Item>& item) {
        const std::shared_ptr<Item> entry = make(manager);
        auto& entries = item->GetSubItems();
        entries.Insert(position < entries.GetCount() ? position + 1 : entries.GetCount(), entry);
        added = holder.template EntryOf<Entry>(entry);
        return S_OK;
    });
}

// A getter of the entry.
template <class Item>
void EntryValue(CHmMemberTable& table, const char* name, int32_t dispid,
                std::function<CHmDispVariant(const Item&)> value)
{
    table.Add(QString::fromLatin1(name), dispid).get = [value](CHmDispatch& self, CHmDispVariant& result) {
        return static_cast<EntryView<Item>&>(self).WithItem(
            [&](CHmUIImpl&, const std::shared_ptr<Item>& item, const std::shared_ptr<Item>&) {
                result = value(*item);
                return S_OK;
            });
    };
}

// The texts of an entry, read and written: its label, its tag, and the
// macro and help string of its definition (empty without one).
template <class Item>
void EntryTexts(CHmMemberTable& table, const char* labelName, int32_t labelId, int32_t tagId, int32_t macroId,
                int32_t helpId)
{
    const struct
    {
        const char* name;
        int32_t dispid;
        QString (*read)(const Item&);
        void (*write)(CHmUIImpl&, Item&, const QString&);
    } rows[] = {
        {labelName, labelId, [](const Item& m) { return m.GetName(); },
         [](CHmUIImpl&, Item& m, const QString& v) { m.SetName(v); }},
        {"TagString", tagId, [](const Item& m) { return m.GetUid(); },
         [](CHmUIImpl&, Item& m, const QString& v) { m.SetUid(v); }},
        {"Macro", macroId, [](const Item& m) { return m.GetDefinition() ? m.GetDefinition()->GetCommand() : QString(); },
         [](CHmUIImpl& manager, Item& m, const QString& v) { SetEntryText(manager, m, &v, nullptr); }},
        {"HelpString", helpId,
         [](const Item& m) { return m.GetDefinition() ? m.GetDefinition()->GetDescription() : QString(); },
         [](CHmUIImpl& manager, Item& m, const QString& v) { SetEntryText(manager, m, nullptr, &v); }},
    };
    for (const auto& row : rows) {
        const auto read = row.read;
        const auto write = row.write;
        EntryValue<Item>(table, row.name, row.dispid, [read](const Item& m) { return CHmDispVariant::String(read(m)); });
        table.Add(QString::fromLatin1(row.name), row.dispid).put = [write](CHmDispatch& self,
                                                                           const CHmDispVariant& value) {
            QString converted;
            const HRESULT hr = HmFromVariant(value, converted);
            if (HmFailed(hr))
                return hr;
            return static_cast<EntryView<Item>&>(self).WithItem(
                [&](CHmUIImpl& manager, const std::shared_ptr<Item>& item, const std::shared_ptr<Item>&) {
                    if (item->IsSeparator())
                        return Gone("A separator has no text.");
                    write(manager, *item, converted);
                    return S_OK;
                });
        };
    }
}

// Parent, Index (the entry's position in its holder) and Delete (takes it
// out; its object still reads it; changed hears of the holder) of an entry.
template <class Item>
void EntryPlace(CHmMemberTable& table, int32_t parentId, int32_t indexId, int32_t deleteId,
                void (*changed)(const Item& holder) = nullptr)
{
    table.Add(QStringLiteral("Parent"), parentId).get = [](CHmDispatch& self, CHmDispVariant& result) {
        return ParentOf(static_cast<EntryView<Item>&>(self).Parent().get(), result);
    };
    table.Add(QStringLiteral("Index"), indexId).get = [](CHmDispatch& self, CHmDispVariant& result) {
        return static_cast<EntryView<Item>&>(self).WithItem(
            [&](CHmUIImpl&, const std::shared_ptr<Item>& item, const std::shared_ptr<Item>& holder) {
                if (!holder)
                    return Gone(ItemWords<Item>::kNoHolder);
                result = CHmDispVariant::I4(holder->GetSubItems().IndexOf(item.get()));
                return S_OK;
            });
    };
    CHmMemberTableBuilder<CHmDispatch>(table).Method(
        "Delete", deleteId, 0, 0, [changed](CHmDispatch& self, const CHmDispArgs&, CHmDispVariant&) {
            auto& entry = static_cast<EntryView<Item>&>(self);
            return entry.WithItem([&](CHmUIImpl&, const std::shared_ptr<Item>& item, const std::shared_ptr<Item>& holder) {
                if (!holder)
                    return Gone(ItemWords<Item>::kNoHolder);
                entry.Detach(item);
                holder->GetSubItems().Remove(item.get());
                if (changed)
                    changed(*holder);
                return S_OK;
            });
        });
}

template <class Item, class Roots>
void GroupCollection<Item, Roots>::AddMembers(CHmMemberTable& table)
{
    using Self = GroupCollection<Item, Roots>;
    CHmMemberTableBuilder<CHmDispatch>(table).Method(
        "Item", 0, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            return static_cast<Self&>(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
                std::shared_ptr<Item> found;
                const HRESULT hr = HmPreferencesStores::PickItem(
                    args[0], Roots::Items(group).Items(), [](const Item& item) { return item.GetName(); }, found);
                if (HmFailed(hr))
                    return hr;
                result = ObjectOf(static_cast<Self&>(self).WrapperOf(found));
                return S_OK;
            });
        });
    table.Add(QStringLiteral("_NewEnum"), -4).get = [](CHmDispatch& self, CHmDispVariant& result) {
        return static_cast<Self&>(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
            return Enumerate(Roots::Items(group).Items(),
                             [&](const std::shared_ptr<Item>& item) { return static_cast<Self&>(self).WrapperOf(item); },
                             result);
        });
    };
    table.Add(QStringLiteral("Count"), 1610743810).get = [](CHmDispatch& self, CHmDispVariant& result) {
        return static_cast<Self&>(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
            result = CHmDispVariant::I4(Roots::Items(group).GetCount());
            return S_OK;
        });
    };
    HmPreferencesStores::AddApplication(table, 1610743811);
    table.Add(QStringLiteral("Parent"), 1610743812).get = [](CHmDispatch& self, CHmDispVariant& result) {
        return ParentOf(static_cast<Self&>(self).GroupObject(), result);
    };
}

} // namespace HmMenuParts
