#pragma once

// The add-on mouse hook: a function an add-on installs to be handed the
// clicks of the drawing views that it asks for, by a mask of buttons
// (1 left, 2 right, 4 middle). The idle view sends such a click as the
// request "._MOUSEHOOK " with the button, the world point and the same
// point in the view's eye coordinates; the command calls the hook.

#include "drawing/OdGe.h"

#include <functional>

using HmMouseHookCallback = std::function<void(int button, const OdGePoint3d& world, const OdGePoint3d& eye)>;

// An empty callback or a mask of 0 removes the hook.
void HmSetMouseHook(HmMouseHookCallback callback, int buttons);
const HmMouseHookCallback& GetMouseHookCallback();
int GetMouseHookFlags();
