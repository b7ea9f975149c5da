#pragma once

// The customization items (command definitions, menu items, tool-bar items,
// shortcut keys, button actions, double-click actions, temporary override
// keys, tablet menus) and their collections.
//
// Ownership: a collection owns its items through shared pointers; anyone
// else (a workspace's root lists) holds weak pointers. Items bind their
// command definition through CHmUIDefinitionRef, a counted reference that
// raises the definition's use count for as long as it is held, so no item
// ever points at a definition that was deleted.

#include "kernel/CHmUIItems.h"

#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CHmUIGroupImpl;

class CHmUIItemDefinitionImpl : public CHmUIItemDefinition
{
public:
    explicit CHmUIItemDefinitionImpl(const QString& id = QString()) : m_id(id) {}

    const QString& GetId() const override { return m_id; }
    void SetId(const QString& id) { m_id = id; }
    const QString& GetName() const override { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const QString& GetCommand() const override { return m_command; }
    // Trailing white space is no part of a macro.
    void SetCommand(const QString& command);
    void SetCommandUntrimmed(const QString& command) { m_command = command; }
    const QString& GetIconResource() const { return m_iconResource; }
    const QString& GetIconName() const { return m_iconName; }
    const QString& GetSmallIconName() const { return m_smallIconName; }
    void SetIcon(const QString& name, const QString& resource);
    void SetSmallIcon(const QString& name, const QString& resource);
    void SetIconResource(const QString& resource) { m_iconResource = resource; }
    const QString& GetDescription() const { return m_description; }
    void SetDescription(const QString& description) { m_description = description; }
    bool IsObsolete() const { return m_obsolete; }
    void SetObsolete(bool value) { m_obsolete = value; }
    bool IsTransient() const override { return m_transient; }
    void SetTransient(bool value) { m_transient = value; }
    int GetUseCount() const override { return m_useCount; }
    // The group that holds the definition (it outlives the definition's use).
    CHmUIGroupImpl* GetGroup() const { return m_group; }
    void SetGroup(CHmUIGroupImpl* group) { m_group = group; }

    // The icons, found by name at the first request and kept until the name
    // changes; an icon not found is looked for again at the next request.
    // The small one falls back to the large one in whatever state it is,
    // and the other way round.
    QIcon GetSmallIcon();
    QIcon GetLargeIcon();
    // For the menus and tool bars: the preferred icon, else the other one,
    // else, for a definition that names an icon that cannot be found, the
    // shipped stand-in icon; empty for a definition that names none.
    QIcon GetDisplayIcon(bool large);

    // Whether running the definition needs an open drawing: not for the
    // commands that open, make or leave drawings, help and the like, nor for
    // any definition of the start-up group.
    bool RequiresDocument() const;

private:
    friend class CHmUIDefinitionRef;
    bool LoadIcon(QIcon& cache, QString& name);
    QString m_id;
    QString m_name;
    QString m_command;
    QString m_iconResource;
    QString m_iconName;
    QString m_smallIconName;
    QString m_description;
    bool m_obsolete = false;
    bool m_transient = false;
    int m_useCount = 0;
    CHmUIGroupImpl* m_group = nullptr;
    QIcon m_smallIconCache;
    QIcon m_largeIconCache;
};

using CHmUIDefinitionPtr = std::shared_ptr<CHmUIItemDefinitionImpl>;

// A counted reference to a definition (see the file comment).
class CHmUIDefinitionRef
{
public:
    CHmUIDefinitionRef() = default;
    CHmUIDefinitionRef(CHmUIDefinitionPtr definition) : m_definition(std::move(definition)) { Acquire(); }
    CHmUIDefinitionRef(const CHmUIDefinitionRef& other) : m_definition(other.m_definition) { Acquire(); }
    CHmUIDefinitionRef& operator=(const CHmUIDefinitionRef& other)
    {
        if (this != &other) {
            Release();
            m_definition = other.m_definition;
            Acquire();
        }
        return *this;
    }
    ~CHmUIDefinitionRef() { Release(); }

    CHmUIItemDefinitionImpl* get() const { return m_definition.get(); }
    const CHmUIDefinitionPtr& ptr() const { return m_definition; }
    explicit operator bool() const { return static_cast<bool>(m_definition); }
    CHmUIItemDefinitionImpl* operator->() const { return m_definition.get(); }
    QString Id() const { return m_definition ? m_definition->GetId() : QString(); }

private:
    void Acquire()
    {
        if (m_definition)
            ++m_definition->m_useCount;
    }
    void Release()
    {
        if (m_definition)
            --m_definition->m_useCount;
        m_definition.reset();
    }
    CHmUIDefinitionPtr m_definition;
};

// The command definitions of a group, ordered and keyed by id.
class CHmUIItemDefinitionCollectionImpl
{
public:
    // The owner, given to added definitions that have no group.
    void SetGroup(CHmUIGroupImpl* group) { m_group = group; }
    // Refuses null, an empty id and an id already held (the first one wins).
    bool Add(const CHmUIDefinitionPtr& definition);
    bool Remove(const CHmUIItemDefinitionImpl* definition);
    CHmUIDefinitionPtr Find(const QString& id) const;
    CHmUIDefinitionPtr FindByCommand(const QString& command) const;
    // In id order.
    const std::vector<CHmUIDefinitionPtr>& Items() const { return m_items; }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::vector<CHmUIDefinitionPtr> m_items;
    CHmUIGroupImpl* m_group = nullptr;
};

// Kinds of generated item ids, in the order of the group's counters.
enum class CHmUIUidKind { MenuItem, ToolbarItem, Button, TempOverrideKey, Accelerator, TabletMenu, DoubleClick };

// An ordered list of items of one kind. A collection that belongs to a group
// gives an item without id (separators excepted) a generated one when the
// item is added.
template <class Item>
class CHmUIItemList
{
public:
    using Ptr = std::shared_ptr<Item>;

    void SetGroup(CHmUIGroupImpl* group, bool generatesUids)
    {
        m_group = group;
        m_generatesUids = generatesUids;
        for (const Ptr& item : m_items) {
            GiveUid(*item);
            item->OnAddedTo(m_group);
        }
    }
    // An item without id (separators excepted) gets a generated one when the
    // collection belongs to a group.
    void GiveUid(Item& item)
    {
        if (m_generatesUids && m_group && item.GetUid().isEmpty() && !item.IsSeparator())
            item.SetUid(CHmUINextGeneratedUid(m_group, Item::kUidKind,
                                              [this](const QString& uid) { return FindByUid(uid) != nullptr; }));
    }
    CHmUIGroupImpl* GetGroup() const { return m_group; }
    // An item already in the list is refused.
    bool Insert(int index, const Ptr& item);
    bool Append(const Ptr& item) { return Insert(GetCount(), item); }
    // Takes the item out for good: it lets go of what it is bound to.
    bool Remove(const Item* item);
    // Takes the item out to put it back elsewhere: it stays bound.
    Ptr Take(const Item* item);
    int IndexOf(const Item* item) const;
    bool Contains(const Item* item) const { return IndexOf(item) >= 0; }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const Ptr& GetAt(int index) const { return m_items.at(static_cast<size_t>(index)); }
    Ptr FindByUid(const QString& uid) const
    {
        for (const Ptr& item : m_items)
            if (item->GetUid() == uid)
                return item;
        return nullptr;
    }
    const std::vector<Ptr>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    std::vector<Ptr> m_items;
    CHmUIGroupImpl* m_group = nullptr;
    bool m_generatesUids = false;
};

// The next free generated uid of a kind in a group: prefix, "_" and the
// group's counter, skipping candidates the predicate reports as used.
QString CHmUINextGeneratedUid(CHmUIGroupImpl* group, CHmUIUidKind kind,
                              const std::function<bool(const QString&)>& used);

class CHmUIMenuItemImpl;
class CHmUIToolbarItemImpl;
using CHmUIMenuItemCollectionImpl = CHmUIItemList<CHmUIMenuItemImpl>;
using CHmUIToolbarItemCollectionImpl = CHmUIItemList<CHmUIToolbarItemImpl>;

// Fields every item kind shares.
class CHmUIItemBase
{
public:
    const QString& GetUid() const { return m_uid; }
    void SetUid(const QString& uid) { m_uid = uid; }
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    bool IsObsolete() const { return m_obsolete; }
    void SetObsolete(bool value) { m_obsolete = value; }
    bool IsTransient() const { return m_transient; }
    void SetTransient(bool value) { m_transient = value; }
    CHmUIGroupImpl* GetGroup() const { return m_group; }
    void SetGroup(CHmUIGroupImpl* group) { m_group = group; }
    const CHmUIDefinitionRef& GetDefinition() const { return m_definition; }
    void SetDefinition(const CHmUIDefinitionPtr& definition)
    {
        m_definition = CHmUIDefinitionRef(definition);
        m_unresolvedReference.clear();
        AdoptDefinition();
    }
    // Binds the definition a file names; an id that names none is kept and
    // written back, so a reference into a file not loaded is not lost.
    void SetDefinitionReference(const QString& id, const CHmUIDefinitionPtr& definition)
    {
        SetDefinition(definition);
        if (!definition)
            m_unresolvedReference = id;
    }
    QString GetDefinitionReference() const { return m_definition ? m_definition.Id() : m_unresolvedReference; }
    virtual bool IsSeparator() const { return false; }
    virtual void OnAddedTo(CHmUIGroupImpl* group)
    {
        if (!m_group)
            m_group = group;
    }
    // Menu entries and tool-bar buttons keep their definition inside their
    // own group, so a group never refers to another group's definitions:
    // they bind their group's definition of the id, or a copy added to it.
    void AdoptDefinition();
    virtual bool KeepsDefinitionInGroup() const { return false; }
    // Removed from a collection (groupOwned: one of a group): the item lets
    // go of its definition, so the definition counts only what still uses it.
    virtual void OnRemoved(bool /*groupOwned*/) { SetDefinition(nullptr); }
    static constexpr CHmUIUidKind kUidKind = CHmUIUidKind::Button;

protected:
    CHmUIItemBase() = default;
    CHmUIItemBase(const CHmUIItemBase&) = default;
    CHmUIItemBase& operator=(const CHmUIItemBase&) = default;
    virtual ~CHmUIItemBase() = default;

    QString m_uid;
    QString m_name;
    CHmUIDefinitionRef m_definition;
    QString m_unresolvedReference;
    CHmUIGroupImpl* m_group = nullptr; // the owner: the group outlives its items
    bool m_obsolete = false;
    bool m_transient = false;
};

class CHmUIMenuItemImpl : public CHmUIItemBase, public CHmUIMenuItem
{
public:
    const QString& GetUid() const override { return m_uid; }
    const QString& GetName() const override { return m_name; }
    bool IsTransient() const override { return m_transient; }
    static constexpr CHmUIUidKind kUidKind = CHmUIUidKind::MenuItem;
    CHmUIMenuItemImpl() = default;
    ~CHmUIMenuItemImpl() override = default;

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    const QStringList& GetAliases() const { return m_aliases; }
    void AddAlias(const QString& alias);
    void SetAliases(const QStringList& aliases) { m_aliases = aliases; }
    // The object type an "OBJECT_<type>" alias makes this item the context menu of.
    const QString& GetObjectType() const { return m_objectType; }
    void SetObjectType(const QString& type) { m_objectType = type; }
    // The command whose context menu the item is, as it was made.
    const QString& GetCommandName() const { return m_commandName; }
    void SetCommandName(const QString& name) { m_commandName = name; }
    CHmUIMenuItemCollectionImpl& GetSubItems() { return m_subItems; }
    const CHmUIMenuItemCollectionImpl& GetSubItems() const { return m_subItems; }
    void MakeSeparator()
    {
        SetDefinition(nullptr);
        m_name.clear();
    }
    bool IsSeparator() const override { return !m_definition && m_name.isEmpty() && m_unresolvedReference.isEmpty(); }
    const QString& GetPopupReference() const { return m_popupReference; }
    void SetPopupReference(const QString& reference) { m_popupReference = reference; }
    void OnAddedTo(CHmUIGroupImpl* group) override;
    bool KeepsDefinitionInGroup() const override { return true; }

private:
    int m_type = 0;
    QStringList m_aliases;
    QString m_objectType;
    QString m_commandName;
    QString m_popupReference;
    CHmUIMenuItemCollectionImpl m_subItems;
};

class CHmUIToolbarItemImpl : public CHmUIItemBase, public CHmUIToolbarItem
{
public:
    const QString& GetUid() const override { return m_uid; }
    const QString& GetName() const override { return m_name; }
    bool IsTransient() const override { return m_transient; }
    static constexpr CHmUIUidKind kUidKind = CHmUIUidKind::ToolbarItem;
    CHmUIToolbarItemImpl() = default;
    ~CHmUIToolbarItemImpl() override = default;

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    const QString& GetLinkedToolbar() const { return m_linkedToolbar; }
    // A linked tool bar makes the button one that opens it (type 2).
    void SetLinkedToolbar(const QString& name);
    void MakeSeparator()
    {
        SetDefinition(nullptr);
        m_name.clear();
        m_linkedToolbar.clear();
    }
    bool IsSeparator() const override { return !m_definition && m_name.isEmpty() && m_linkedToolbar.isEmpty(); }
    CHmUIToolbarItemCollectionImpl& GetSubItems() { return m_subItems; }
    const CHmUIToolbarItemCollectionImpl& GetSubItems() const { return m_subItems; }
    // The tool-bar widget's object name: group id, "_" and the uid.
    const QString& GetObjectName() const { return m_objectName; }
    void SetObjectName(const QString& name) { m_objectName = name; }
    void OnAddedTo(CHmUIGroupImpl* group) override;
    bool KeepsDefinitionInGroup() const override { return true; }
    // A tool bar its group lets go of leaves every workspace too.
    void OnRemoved(bool groupOwned) override;

    // Other names of the tool bar (a .cui file's "Alias" children).
    const QStringList& GetAliases() const { return m_aliases; }
    void AddAlias(const QString& alias)
    {
        if (!alias.isEmpty() && !m_aliases.contains(alias))
            m_aliases.append(alias);
    }

    bool onByDefault = true;
    bool movable = true;
    int orientation = 16;
    int defX = 200;
    int defY = 200;
    int rows = 1;
    int dockRow = 0;
    int dockColumn = 0;
    bool toolMatrix = false;
    bool expanded = true;
    int toolMatrixIndex = -1;

private:
    int m_type = 0;
    QString m_linkedToolbar;
    QString m_objectName;
    QStringList m_aliases;
    CHmUIToolbarItemCollectionImpl m_subItems;
};

class CHmUIAcceleratorImpl : public CHmUIItemBase, public CHmUIAccelerator
{
public:
    const QString& GetUid() const override { return m_uid; }
    static constexpr CHmUIUidKind kUidKind = CHmUIUidKind::Accelerator;
    QKeySequence key;
};

class CHmUIButtonImpl : public CHmUIItemBase, public CHmUIButton
{
public:
    const QString& GetUid() const override { return m_uid; }
    static constexpr CHmUIUidKind kUidKind = CHmUIUidKind::Button;
    int buttonNumber = 0;
};

class CHmUIDoubleClickActionImpl : public CHmUIItemBase, public CHmUIDoubleClickAction
{
public:
    const QString& GetUid() const override { return m_uid; }
    static constexpr CHmUIUidKind kUidKind = CHmUIUidKind::DoubleClick;
    QString className;
};

class CHmUITempOverrideKeyImpl : public CHmUIItemBase, public CHmUITempOverrideKey
{
public:
    const QString& GetUid() const override { return m_uid; }
    static constexpr CHmUIUidKind kUidKind = CHmUIUidKind::TempOverrideKey;
    QString description;
    QString accelerator; // portable text of the key sequence
    QString macroDown;
    QString macroUp;
};

// Tablet menus and their collection: CHmUITabletMenus.h.
class CHmUITabletMenuImpl;
class CHmUITabletMenusCollectionImpl;

using CHmUIAcceleratorsCollectionImpl = CHmUIItemList<CHmUIAcceleratorImpl>;
using CHmUIButtonsCollectionImpl = CHmUIItemList<CHmUIButtonImpl>;
using CHmUIDoubleClickActionsCollectionImpl = CHmUIItemList<CHmUIDoubleClickActionImpl>;
using CHmUITempOverrideKeysCollectionImpl = CHmUIItemList<CHmUITempOverrideKeyImpl>;

// Hands an item a group's collection let go of back to the group's manager
// (its Delete operation of the kind); a group without one, and the kinds the
// manager has no such operation for here, just let go.
template <class Item>
void CHmUIDeleteItem(CHmUIGroupImpl* /*group*/, std::shared_ptr<Item>& item)
{
    item.reset();
}
template <>
void CHmUIDeleteItem<CHmUIAcceleratorImpl>(CHmUIGroupImpl* group, std::shared_ptr<CHmUIAcceleratorImpl>& item);
template <>
void CHmUIDeleteItem<CHmUIButtonImpl>(CHmUIGroupImpl* group, std::shared_ptr<CHmUIButtonImpl>& item);
template <>
void CHmUIDeleteItem<CHmUIDoubleClickActionImpl>(CHmUIGroupImpl* group,
                                                 std::shared_ptr<CHmUIDoubleClickActionImpl>& item);
template <>
void CHmUIDeleteItem<CHmUITabletMenuImpl>(CHmUIGroupImpl* group, std::shared_ptr<CHmUITabletMenuImpl>& item);
template <>
void CHmUIDeleteItem<CHmUITempOverrideKeyImpl>(CHmUIGroupImpl* group, std::shared_ptr<CHmUITempOverrideKeyImpl>& item);

template <class Item>
bool CHmUIItemList<Item>::Insert(int index, const Ptr& item)
{
    if (!item || Contains(item.get()))
        return false;
    GiveUid(*item);
    if (m_group)
        item->OnAddedTo(m_group);
    index = std::max(0, std::min(index, GetCount()));
    m_items.insert(m_items.begin() + index, item);
    return true;
}

template <class Item>
bool CHmUIItemList<Item>::Remove(const Item* item)
{
    Ptr taken = Take(item);
    if (!taken)
        return false;
    taken->OnRemoved(m_generatesUids);
    CHmUIDeleteItem<Item>(m_group, taken);
    return true;
}

template <class Item>
typename CHmUIItemList<Item>::Ptr CHmUIItemList<Item>::Take(const Item* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    Ptr taken = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return taken;
}

template <class Item>
int CHmUIItemList<Item>::IndexOf(const Item* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}
