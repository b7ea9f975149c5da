/*
 * Holds the process's one mouse hook, setting callback and button mask together so that both are
 * in force or both are empty.
 */
#include "kernel/HmMouseHook.h"

#include <utility>

namespace {

struct MouseHook
{
    HmMouseHookCallback callback;
    int buttons = 0;
};

MouseHook& Hook()
{
    static MouseHook hook;
    return hook;
}

} // namespace

void HmSetMouseHook(HmMouseHookCallback callback, int buttons)
{
    MouseHook& hook = Hook();
    // Only the low three bits count: 12 keeps 4, while 8 keeps nothing and removes the hook.
    const bool on = callback && (buttons & 7) != 0;
    hook.callback = on ? std::move(callback) : HmMouseHookCallback();
    hook.buttons = on ? buttons & 7 : 0;
}

const HmMouseHookCallback& GetMouseHookCallback()
{
    return Hook().callback;
}

int GetMouseHookFlags()
{
    return Hook().buttons;
}
