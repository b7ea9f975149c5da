#pragma once

// Right-click shortcut menus and the other ways customization items run
// outside the menu bar: the mouse buttons of the drawing views, the menu a
// menu macro pops up ("$P0=*") and the menu-command strings of add-ons.
// The manager's operations for them (CHmUIImpl::ShowShortcutMenu,
// CollectContextMenuItems, BuildKeywordMenu, PopUpReferencedMenu,
// ExecuteButtonAction, ExecuteMiddleButtonDoubleClick, ExecuteMenuCommand)
// are defined in CHmContextMenus.cpp beside these helpers.

#include <QString>

#include <memory>
#include <vector>

class CHmMenuImpl;
class CHmUIMenuItemImpl;
class OdDbDatabase;
class OdDbObjectId;
class QWidget;

namespace HmLiveUI {

// Pops a live menu of the item up at the cursor, parented to the main
// window; it deletes itself (and, when it owns it, the item) once it has
// closed. Null without main window or item.
CHmMenuImpl* PopUpMenu(const std::shared_ptr<CHmUIMenuItemImpl>& item, bool ownsItem);

// The name under which the selected objects find their object menu: the
// DXF name of their common class, with the special names of block
// references ("VNOTE", "ATTBLOCKREF", "XREF", "CLOUD"), constrained
// dimensions and paper-space viewports. Empty when the objects have no
// common class.
QString ObjectTypeName(const std::vector<OdDbObjectId>& ids, OdDbDatabase* database);

// Hands the right and middle buttons of a drawing view to the manager:
// a plain right click shows the shortcut menu (or runs the button's
// action), the other clicks run the button actions.
void AttachViewButtons(QWidget* view);

} // namespace HmLiveUI
