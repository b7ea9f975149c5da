#pragma once

// The main window's first showing: the layout the profile remembers, then
// start-up mode (no drawing open) or drawing mode.

class CHmMainWindowImpl;

namespace HmStartupMode {

// Before the window first shows: its tool bars are made and the layout and
// geometry the profile remembers are applied. False when no geometry is
// remembered (a first start with the profile).
bool RestoreMainWindow(CHmMainWindowImpl& window);
// Once the window is shown: start-up or drawing mode as the open drawings say.
void EnterFirstMode();

} // namespace HmStartupMode
