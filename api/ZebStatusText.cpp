// Modules write short texts where the user reads the program's state: the
// status bar's message area, directly or through MODEMACRO (which the
// status bar shows evaluated).

#include "api/ZebInteractiveSlots.h"

#include "api/ZebSystemCalls.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

namespace {

constexpr int kModeMacroBox = -1;
constexpr int kStatusBox = -2;

void SetStatusText(const QString& text)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (auto* bar = dynamic_cast<CHmStatusBarImpl*>(frame ? frame->GetStatusBar() : nullptr))
        bar->SetProgramText(CHmString(text));
}

void SetModeMacro(const QString& text)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr)
        variables->SetString(OdString(u"MODEMACRO"), CHmString(text));
}

int StatusText(ZebApi api, const QString& text, const int* box)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        // No box: both places are cleared, and the answer is "nothing".
        if (!box) {
            SetStatusText(QString());
            SetModeMacro(QString());
            return int(ZEB_RTNIL);
        }
        switch (*box) {
        case kModeMacroBox: SetModeMacro(text); return int(ZEB_RTNORM);
        case kStatusBox: SetStatusText(text); return int(ZEB_RTNORM);
        default: return int(ZEB_RTNIL);
        }
    });
}

} // namespace

int Slot_GrTextW(ZebApi api, const zeb_wchar* text, int* box, int)
{
    return StatusText(api, ZebSystem::Text(text), box);
}
int Slot_GrTextA(ZebApi api, const char* text, int* box, int)
{
    return StatusText(api, ZebSystem::Text(text), box);
}
