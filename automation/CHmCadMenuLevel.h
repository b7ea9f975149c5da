#pragma once

// EndSubMenuLevel of a PopupMenuItem: how many submenus end with the entry.

#include "dispatch/CHmDispatch.h"

namespace HmMenuParts {

// The entry's count of submenus it is the last entry of, going up from its
// own menu while that menu is a submenu (a menu of the group or of the bar
// is not one). The level follows from where the entry is: a write of
// another level is refused, since it would move the entries after it.
void AddEndSubMenuLevel(CHmMemberTable& table);

} // namespace HmMenuParts
