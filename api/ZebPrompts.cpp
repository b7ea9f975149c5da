// Modules write to the command window, show alerts and match wildcards.
// Everything they print is shown as written: text from a drawing or a LISP
// string may hold "<" or "&", and the command window would read it as markup.

#include "api/ZebInputSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebSystemCalls.h"
#include "kernel/CHmString.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmSelectionFilter.h"

#include <QCoreApplication>

namespace {

// Null and empty text differ here: null answers ZEB_RTERROR, while an empty string is printed and
// answers ZEB_RTNORM. When there are no system services the text is dropped and the answer is
// still ZEB_RTNORM.
int Show(ZebApi api, const QString* text)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!text)
            return int(ZEB_RTERROR);
        // Escaping is the last step before Print, after any formatting, so the arguments of a
        // printf call are covered as well as its format.
        if (CHmSystemServices* services = GetHmSystemServices())
            services->Print(CHmString(text->toHtmlEscaped()));
        return int(ZEB_RTNORM);
    });
}

// Looks the text up in the "CHmAPIImpl" context; Qt hands back the source text when it finds no
// translation, so the captions then stay English.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAPIImpl", text);
}

// Uses up args: the caller still owns the va_list, must end it and must not read from it again.
template <class Char> QString Formatted(const Char* format, va_list args)
{
    CHmString text;
    text.vformat(format, args);
    return text.qstring();
}

} // namespace

int Slot_PromptW(ZebApi api, const zeb_wchar* text)
{
    // The pointer handed on depends on text, not on shown, so a null from the module is still
    // refused by Show.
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
    // The null test must come before the formatting, which reads the format.
    if (!format)
        return Show(api, nullptr);
    const QString shown = Formatted(reinterpret_cast<const OdChar*>(format), args);
    return Show(api, &shown);
}
int Slot_PrintfW(ZebApi api, const zeb_wchar* format, ...)
{
    va_list args;
    va_start(args, format);
    // The result is held in a local so that va_end runs before the return.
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

// A modal box with a stop sign and one button (task-modal, 8208).
int Slot_AlertW(ZebApi api, const zeb_wchar* text)
{
    // Answers ZEB_RTNORM even when no box could be shown, and ignores what MessageBox returns.
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (CHmSystemServices* services = GetHmSystemServices())
            services->MessageBox(CHmString(ZebSystem::Text(text)), CHmString(Tr("WARNING")), 8208);
        return int(ZEB_RTNORM);
    });
}
int Slot_AlertA(ZebApi api, const char* text)
{
    const std::u16string wide = ZebSlot::FromNarrow(text);
    return Slot_AlertW(api, ZebSlot::AsZeb(wide));
}

void Slot_FailW(ZebApi api, const zeb_wchar* text)
{
    // "disk full" prints as "***** ERROR: disk full *****" and null as "***** ERROR *****". Both
    // values go into one arg call, so a "%1" inside the module's text is not replaced in turn.
    const QString shown = text ? QStringLiteral("***** %1: %2 *****\n").arg(Tr("ERROR"), ZebSystem::Text(text))
                               : QStringLiteral("***** %1 *****\n").arg(Tr("ERROR"));
    Show(api, &shown);
}
void Slot_FailA(ZebApi api, const char* text)
{
    const std::u16string wide = ZebSlot::FromNarrow(text);
    Slot_FailW(api, text ? ZebSlot::AsZeb(wide) : nullptr);
}

int Slot_WcMatchW(ZebApi api, const zeb_wchar* text, const zeb_wchar* pattern)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        // A null argument gives the same ZEB_RTERROR as text that does not match, so the caller
        // cannot tell the two apart.
        if (!text || !pattern)
            return int(ZEB_RTERROR);
        return CHmSelectionFilter::MatchWildcard(ZebSystem::Text(text), ZebSystem::Text(pattern)) ? int(ZEB_RTNORM)
                                                                                                  : int(ZEB_RTERROR);
    });
}
int Slot_WcMatchA(ZebApi api, const char* text, const char* pattern)
{
    const std::u16string wideText = ZebSlot::FromNarrow(text);
    const std::u16string widePattern = ZebSlot::FromNarrow(pattern);
    // Null is passed on as null, so that the wide slot refuses it instead of matching a converted
    // string.
    return Slot_WcMatchW(api, text ? ZebSlot::AsZeb(wideText) : nullptr,
                         pattern ? ZebSlot::AsZeb(widePattern) : nullptr);
}
