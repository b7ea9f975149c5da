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

#include "dispatch/CHmDispatch.h"
#include "dispatch/HmResult.h"

#include <functional>
#include <map>
#include <memory>

class CHmUIGroupImpl;
class CHmUIImpl;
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

CHmRefPtr<GroupPart> CreatePopupMenus(CHmDispatch* groupObject, GroupFinder finder);
CHmRefPtr<GroupPart> CreateToolbars(CHmDispatch* groupObject, GroupFinder finder);
// Called as a cached object goes, to take it out of its parent's cache.
using LeaveCache = std::function<void(const CHmDispatch*)>;
// A PopupMenu object of the menu, its Parent being parent (may be null).
CHmDispatchPtr CreatePopupMenu(const std::shared_ptr<CHmUIMenuItemImpl>& menu, const CHmDispatchPtr& parent,
                               LeaveCache leave = nullptr);

} // namespace HmMenuParts
