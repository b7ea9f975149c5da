#pragma once

// Where a tool bar is and how it looks, as the Toolbar and Toolbars objects
// give and take it: docked at a side of the main window or floating at a
// place of the screen, its size, its rows, its help string and the size of
// every tool bar's buttons.
//
// The customization item keeps the placement, so a tool bar placed before it
// is first shown appears where it was put; a tool bar on screen moves at
// once. Sizes and places are read from the tool bar on screen.

#include "dispatch/CHmDispatch.h"

namespace HmMenuParts {

// AcToolbarDockStatus.
enum HmToolbarDockStatus : int32_t
{
    acToolbarDockTop = 0,
    acToolbarDockBottom = 1,
    acToolbarDockLeft = 2,
    acToolbarDockRight = 3,
    acToolbarFloating = 4
};

// The side of the main window of a dock status, as the customization keeps
// it (1 left, 2 right, 4 top, 8 bottom, 16 floating); 0 for none.
int HmOrientationOfDockStatus(int32_t status);
// The dock status of a kept orientation; anything but a side floats.
int32_t HmDockStatusOfOrientation(int orientation);

// DockStatus, LargeButtons, left, top, Width, Height, FloatingRows,
// HelpString, Dock and Float of a Toolbar object.
void AddToolbarPlacement(CHmMemberTable& table);
// AttachToolbarToFlyout of a ToolbarItem object: the entry opens the named
// tool bar of the named group.
void AddFlyoutAttachment(CHmMemberTable& table);
// LargeButtons of the Toolbars collection: every tool bar's button size.
void AddToolbarsButtonSize(CHmMemberTable& table);

} // namespace HmMenuParts
