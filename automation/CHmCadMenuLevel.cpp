/*
 * Works out how many submenus close at a menu entry and offers that number to clients as a
 * property. Both reading and writing go through the entry's WithItem, then EndLevel, which has
 * PathTo find the chain of menus above the entry and climbs it. Nothing is stored: the level is
 * computed from the current menus each time, and a write only checks the wanted number against it.
 */
#include "automation/CHmCadMenuLevel.h"

#include "automation/CHmCadMenuParts.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIItems.h"

namespace HmMenuParts {

namespace {

using MenuPtr = std::shared_ptr<CHmUIMenuItemImpl>;

// The menus from a root menu down to the one holding item, root first;
// false when item is not below root.
bool PathTo(const MenuPtr& root, const CHmUIMenuItemImpl* item, std::vector<MenuPtr>& path)
{
    // Pushed before the search and popped when it fails, so a failed call leaves path as it was,
    // and a successful one ends with the menu that holds item.
    path.push_back(root);
    for (const MenuPtr& entry : root->GetSubItems().Items()) {
        if (entry.get() == item)
            return true;
        if (entry && entry->GetSubItems().GetCount() > 0 && PathTo(entry, item, path))
            return true;
    }
    path.pop_back();
    return false;
}

// Say root holds A, A holds B and B holds the entry, giving the path root, A, B. If the entry is
// last in B and B is last in A, the level is 2; if something follows B in A, the climb stops at 1.
int EndLevel(CHmUIImpl& manager, const CHmUIMenuItemImpl& item)
{
    std::vector<MenuPtr> path;
    for (CHmUIGroupImpl* group : manager.GetGroups(true))
        for (const MenuPtr& root : group->GetMenus().Items())
            if (root && path.empty())
                PathTo(root, &item, path);
    int level = 0;
    const CHmUIMenuItemImpl* node = &item;
    // path[0] is the root menu, which ends no submenu.
    for (size_t i = path.size(); i-- > 1;) {
        const auto& entries = path[i]->GetSubItems().Items();
        if (entries.empty() || entries.back().get() != node)
            break;
        ++level;
        node = path[i].get();
    }
    return level;
}

} // namespace

void AddEndSubMenuLevel(CHmMemberTable& table)
{
    using Entry = EntryView<CHmUIMenuItemImpl>;
    CHmMember& member = table.Add(QStringLiteral("EndSubMenuLevel"), 1610743827);
    member.get = [](CHmDispatch& self, CHmDispVariant& result) {
        return static_cast<Entry&>(self).WithItem([&](CHmUIImpl& manager, const MenuPtr& item, const MenuPtr& holder) {
            if (!holder)
                return Gone(ItemWords<CHmUIMenuItemImpl>::kNoHolder);
            result = CHmDispVariant::I4(EndLevel(manager, *item));
            return S_OK;
        });
    };
    member.put = [](CHmDispatch& self, const CHmDispVariant& value) {
        int32_t wanted = 0;
        const HRESULT hr = HmFromVariant(value, wanted);
        if (HmFailed(hr))
            return hr;
        return static_cast<Entry&>(self).WithItem([&](CHmUIImpl& manager, const MenuPtr& item, const MenuPtr& holder) {
            if (!holder)
                return Gone(ItemWords<CHmUIMenuItemImpl>::kNoHolder);
            const int level = EndLevel(manager, *item);
            // Writing back the value just read succeeds and changes nothing, so clients that copy
            // properties across do not fail.
            if (wanted == level)
                return S_OK;
            HmSetErrorText(QStringLiteral("The entry ends %1 submenu levels where it is, not %2: move the entries "
                                          "after it instead.")
                               .arg(level)
                               .arg(wanted));
            return E_INVALIDARG;
        });
    };
}

} // namespace HmMenuParts
