// Modules write to the command window. Everything they print is shown as
// written: text from a drawing or a LISP string may hold "<" or "&", and the
// command window would read it as markup.

#include "api/ZebInputSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebSystemCalls.h"
#include "kernel/CHmString.h"
#include "kernel/CHmSystemServices.h"

namespace {

int Show(ZebApi api, const QString* text)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!text)
            return int(ZEB_RTERROR);
        if (CHmSystemServices* services = GetHmSystemServices())
            services->Print(CHmString(text->toHtmlEscaped()));
        return int(ZEB_RTNORM);
    });
}

template <class Char> QString Formatted(const Char* format, va_list args)
{
    CHmString text;
    text.vformat(format, args);
    return text.qstring();
}

} // namespace

int Slot_PromptW(ZebApi api, const zeb_wchar* text)
{
    const QString shown = ZebSystem::Text(text);
    return Show(api, text ? &shown : nullptr);
}
int Slot_PromptA(ZebApi api, const char* text)
{
    const QString shown = ZebSystem::Text(text);
    return Show(api, text ? &shown : nullptr);
}

int Slot_PrintfVW(ZebApi api, const zeb_wchar* format, va_list args)
{
    if (!format)
        return Show(api, nullptr);
    const QString shown = Formatted(reinterpret_cast<const OdChar*>(format), args);
    return Show(api, &shown);
}
int Slot_PrintfW(ZebApi api, const zeb_wchar* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Slot_PrintfVW(api, format, args);
    va_end(args);
    return result;
}
int Slot_PrintfVA(ZebApi api, const char* format, va_list args)
{
    if (!format)
        return Show(api, nullptr);
    const QString shown = Formatted(format, args);
    return Show(api, &shown);
}
int Slot_PrintfA(ZebApi api, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Slot_PrintfVA(api, format, args);
    va_end(args);
    return result;
}
