#pragma once

// Tablets reach the program as Qt's tablet events on every platform, so
// nothing has to be installed for them to work. DEBUGMODE bit 21 asks for
// tablet support: the main window then also gets the pen's movements while
// it hovers over the tablet (tablet tracking), as the tablet commands need.

#include <cstdint>

class QWidget;

bool IsTabletSupportRequested(int32_t debugMode);

// Turns tablet tracking of the window on or off as DEBUGMODE asks; returns
// whether it is on. A null window is left alone (false).
bool ApplyTabletSupport(QWidget* window, int32_t debugMode);
