// Modules switch between the drawing and the text window, clear the history
// it shows and drive the status bar's progress display.

#include "api/ZebScreen.h"
#include "api/ZebScreenSlots.h"

#include "api/CZEBModules.h"
#include "api/ZebSystemCalls.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

CHmMainFrame* MainFrame()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

CHmCommandWindowImpl* CommandWindow()
{
    CHmMainFrame* frame = MainFrame();
    return frame ? dynamic_cast<CHmCommandWindowImpl*>(frame->GetCommandWindow()) : nullptr;
}

CHmStatusBarImpl* StatusBar()
{
    CHmMainFrame* frame = MainFrame();
    return frame ? dynamic_cast<CHmStatusBarImpl*>(frame->GetStatusBar()) : nullptr;
}

// Who started the progress display shown now: the status bar it is in, and
// the module whose call started it (null for LISP and the program).
struct Progress
{
    QPointer<CHmStatusBarImpl> bar;
    const CZEBModule* owner = nullptr;
    bool shown = false;
};
Progress& Shown()
{
    static Progress progress;
    return progress;
}

void StopProgress()
{
    Progress& progress = Shown();
    if (progress.shown && progress.bar)
        progress.bar->StopProgress();
    progress = Progress();
}

// Works on the main window's part that find gives; -5001 before it exists.
template <class Find, class Work> int WithPart(ZebApi api, Find find, Work work)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        auto* part = find();
        if (!part)
            return int(ZEB_RTERROR);
        work(*part);
        return int(ZEB_RTNORM);
    });
}

// Works on the main frame while it has a command window.
template <class Work> int WithCommandWindow(ZebApi api, Work work)
{
    return WithPart(api, [] { return CommandWindow() ? MainFrame() : nullptr; }, work);
}

template <class Work> int WithStatusBar(ZebApi api, Work work)
{
    return WithPart(api, StatusBar, work);
}

int ShowStatusText(ZebApi api, const QString& text)
{
    return WithStatusBar(api, [&](CHmStatusBarImpl& bar) {
        bar.StartProgress(CHmString(text));
        Shown().bar = &bar;
        Shown().owner = CZEBModules::Running();
        Shown().shown = true;
    });
}

bool TextWindowShown(CHmMainFrame& frame)
{
    CHmCommandWindowState state;
    return frame.GetCommandWindowState(state) == int(ZEB_RTNORM) && state.textWindowVisible;
}

} // namespace

namespace ZebScreen {

void ModuleUnloaded(const CZEBModule* module)
{
    if (module && Shown().shown && Shown().owner == module)
        StopProgress();
}

} // namespace ZebScreen

// The drawing comes back in front of a text window that covers it, focused
// or not; success whether there was one to hide or not.
int Slot_GraphScr(ZebApi api)
{
    return WithCommandWindow(api, [](CHmMainFrame& frame) {
        if (TextWindowShown(frame))
            frame.ShowTextWindow(false);
    });
}

int Slot_TextScr(ZebApi api)
{
    return WithCommandWindow(api, [](CHmMainFrame& frame) {
        if (!frame.IsCommandWindowFocused())
            frame.ShowTextWindow(true);
    });
}

int Slot_TextPage(ZebApi api)
{
    return Slot_TextScr(api);
}

int Slot_ClearTextScreen(ZebApi api)
{
    return WithCommandWindow(api, [](CHmMainFrame& frame) { frame.ClearCommandHistory(); });
}

int Slot_SetStatusTextW(ZebApi api, const zeb_wchar* text)
{
    return ShowStatusText(api, ZebSystem::Text(text));
}
int Slot_SetStatusTextA(ZebApi api, const char* text)
{
    return ShowStatusText(api, ZebSystem::Text(text));
}

int Slot_ClearStatusText(ZebApi api)
{
    return WithStatusBar(api, [](CHmStatusBarImpl& bar) {
        bar.StopProgress();
        Shown() = Progress();
    });
}

// A value outside 0..100 shows as the nearest end: the bar would otherwise
// keep showing the last value, as if the module had stopped moving.
int Slot_SetStatusProgress(ZebApi api, int value)
{
    return WithStatusBar(api, [&](CHmStatusBarImpl& bar) { bar.SetProgress(double(std::clamp(value, 0, 100))); });
}

// ---- reserved slots: they answer -5001 and leave ERRNO at 0 -------------------------------------

namespace {

int Reserved(ZebApi api)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [](CZEBWrapper&) { return int(ZEB_RTERROR); });
}

} // namespace

int Slot_ReservedSlot279(ZebApi api)
{
    return Reserved(api);
}
int Slot_ReservedSlot280(ZebApi api)
{
    return Reserved(api);
}
int Slot_ReservedSlot286(ZebApi api)
{
    return Reserved(api);
}
int Slot_ReservedSlot292(ZebApi api, const void*, const void*, const void*)
{
    return Reserved(api);
}
int Slot_ReservedSlot301(ZebApi api, const void*)
{
    return Reserved(api);
}
int Slot_ReservedSlot302(ZebApi api, const void*)
{
    return Reserved(api);
}
int Slot_ReservedSlot353(ZebApi api, const void*, const void*, const void*, const void*)
{
    return Reserved(api);
}
int Slot_ReservedSlot355(ZebApi api, const zeb_wchar*, int, const void*, const void*, const void*, const void*,
                         const void*, const void*)
{
    return Reserved(api);
}
int Slot_ReservedSlot354A(ZebApi api, const char*, int, const void*, const void*, const void*, const void*,
                          const void*, const void*)
{
    return Reserved(api);
}
