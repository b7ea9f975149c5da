/*
 * Keeps menu and toolbar items bound to command definitions that belong to their own group. A
 * group's definitions sit in a list sorted by id, which insertion maintains and lookup by id
 * relies on. When an item is added to a group, the base class handles it first, then the sub-items
 * are given the item's group, and last the item swaps a foreign definition for the group's own or
 * a copy. Removing a toolbar item can also drop it from the root lists of the manager's
 * workspaces.
 */
#include "CHmUIItems.h"

#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIWorkspaceImpl.h"

#include <algorithm>

void CHmUIItemDefinitionImpl::SetCommand(const QString& command)
{
    // Only trailing whitespace goes: " LINE  " becomes " LINE", and a command of nothing but
    // spaces becomes empty.
    int end = command.size();
    while (end > 0 && command.at(end - 1).isSpace())
        --end;
    m_command = command.left(end);
}

void CHmUIItemDefinitionImpl::SetIcon(const QString& name, const QString& resource)
{
    m_iconName = name;
    m_iconResource = resource;
    m_largeIconCache = QIcon();
}

void CHmUIItemDefinitionImpl::SetSmallIcon(const QString& name, const QString& resource)
{
    m_smallIconName = name;
    m_iconResource = resource;
    m_smallIconCache = QIcon();
}

bool CHmUIItemDefinitionCollectionImpl::Add(const CHmUIDefinitionPtr& definition)
{
    if (!definition || definition->GetId().isEmpty())
        return false;
    // The binary search gives both the duplicate check and the insertion point that keeps the list
    // sorted, so an id must not change while its definition is listed.
    const auto at = std::lower_bound(m_items.begin(), m_items.end(), definition->GetId(),
                                     [](const CHmUIDefinitionPtr& item, const QString& id) { return item->GetId() < id; });
    if (at != m_items.end() && (*at)->GetId() == definition->GetId())
        return false;
    // A definition that already has a group keeps it, even if that is not this collection's group.
    if (!definition->GetGroup())
        definition->SetGroup(m_group);
    m_items.insert(at, definition);
    return true;
}

bool CHmUIItemDefinitionCollectionImpl::Remove(const CHmUIItemDefinitionImpl* definition)
{
    // Matches by address, so another definition with the same id is not removed.
    const auto at = std::find_if(m_items.begin(), m_items.end(),
                                 [definition](const CHmUIDefinitionPtr& item) { return item.get() == definition; });
    if (at == m_items.end())
        return false;
    m_items.erase(at);
    return true;
}

CHmUIDefinitionPtr CHmUIItemDefinitionCollectionImpl::Find(const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    const auto at = std::lower_bound(m_items.begin(), m_items.end(), id,
                                     [](const CHmUIDefinitionPtr& item, const QString& key) { return item->GetId() < key; });
    return at != m_items.end() && (*at)->GetId() == id ? *at : nullptr;
}

CHmUIDefinitionPtr CHmUIItemDefinitionCollectionImpl::FindByCommand(const QString& command) const
{
    // Commands are not sorted on, hence the linear scan; if several definitions share a command,
    // the one with the lowest id wins.
    for (const CHmUIDefinitionPtr& item : m_items)
        if (item->GetCommand() == command)
            return item;
    return nullptr;
}

void CHmUIMenuItemImpl::AddAlias(const QString& alias)
{
    if (alias.isEmpty())
        return;
    m_aliases.append(alias);
    // "OBJECT_LINE" sets the object type to "LINE", while "OBJECTS_LINE" is only stored as an
    // alias. A later match replaces the earlier type.
    const int underscore = alias.indexOf(QLatin1Char('_'));
    if (underscore > 0 && alias.left(underscore) == QLatin1String("OBJECT"))
        m_objectType = alias.mid(underscore + 1);
}

namespace {

// The definition an item of `group` binds in place of `definition`: the
// group's own of that id, else a copy added to the group; null when the
// item may keep what it holds.
CHmUIDefinitionPtr DefinitionInGroup(CHmUIGroupImpl* group, const CHmUIDefinitionRef& bound)
{
    CHmUIItemDefinitionImpl* definition = bound.get();
    if (!definition || !group)
        return nullptr;
    // A definition without a group is claimed in place, without being added to the group's list.
    if (!definition->GetGroup()) {
        definition->SetGroup(group);
        return nullptr;
    }
    if (definition->GetGroup() == group)
        return nullptr;
    if (CHmUIDefinitionPtr own = group->GetDefinitions().Find(definition->GetId()))
        return own;
    CHmUIDefinitionPtr copy = CHmUINewDefinition(group, definition->GetId());
    copy->SetName(definition->GetName());
    // SetCommand would strip trailing whitespace, and the copy must carry the same command as its
    // source.
    copy->SetCommandUntrimmed(definition->GetCommand());
    copy->SetDescription(definition->GetDescription());
    copy->SetIcon(definition->GetIconName(), definition->GetIconResource());
    copy->SetSmallIcon(definition->GetSmallIconName(), definition->GetIconResource());
    // Add refuses an empty id; the null result then leaves the item with its present definition.
    return group->GetDefinitions().Add(copy) ? copy : nullptr;
}

} // namespace

void CHmUIItemBase::AdoptDefinition()
{
    if (!KeepsDefinitionInGroup())
        return;
    if (CHmUIDefinitionPtr own = DefinitionInGroup(m_group, m_definition))
        SetDefinition(own);
}

void CHmUIMenuItemImpl::OnAddedTo(CHmUIGroupImpl* group)
{
    CHmUIItemBase::OnAddedTo(group);
    if (m_subItems.GetGroup() != m_group)
        m_subItems.SetGroup(m_group, true);
    AdoptDefinition();
}

void CHmUIToolbarItemImpl::SetLinkedToolbar(const QString& name)
{
    m_linkedToolbar = name;
    if (!name.isEmpty())
        m_type = 2;
}

void CHmUIToolbarItemImpl::OnAddedTo(CHmUIGroupImpl* group)
{
    CHmUIItemBase::OnAddedTo(group);
    if (m_subItems.GetGroup() != m_group)
        m_subItems.SetGroup(m_group, true);
    AdoptDefinition();
}

void CHmUIToolbarItemImpl::OnRemoved(bool groupOwned)
{
    CHmUIItemBase::OnRemoved(groupOwned);
    const CHmUIImpl* manager = groupOwned && m_group ? m_group->GetManager() : nullptr;
    if (!manager)
        return;
    for (CHmUIWorkspaceImpl* workspace : manager->WorkspaceList(true)) {
        auto& roots = workspace->GetRootToolbarItems();
        // Entries whose item is already gone lock to null, never equal this, and so stay in the
        // list.
        roots.erase(std::remove_if(roots.begin(), roots.end(),
                                   [this](const auto& weak) { return weak.lock().get() == this; }),
                    roots.end());
    }
}
