// Modules ask the user for points, distances, angles, numbers, keywords and
// texts through the document's user-input object: it runs the wait, typed
// input, object snap and keywords; these slots prepare the prompt and turn
// the request's answer into the interface's codes and out-arguments.

#include "api/ZebInputSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebCoords.h"
#include "api/ZebLists.h"
#include "api/ZebResBufs.h"
#include "api/ZebSystemCalls.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmSystemServices.h"

#include <QStringList>

#include <cmath>

// The module's text is shown as written: escaped before the prompt's own
// markup (bold, the options line) is put around its last line.
QString ZebInput::PreparePrompt(const CHmUserIOImpl& io, const QString& given)
{
    QString text = (given.isEmpty() ? QStringLiteral("\n") : given).toHtmlEscaped();
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const int cut = text.lastIndexOf(QLatin1Char('\n'));
    const QString head = cut < 0 ? QString() : text.left(cut);
    const QString last = cut < 0 ? text : text.mid(cut + 1);
    return last.isEmpty() ? head : head + io.FormatPlainPrompt(last);
}

namespace {

using ZebInput::PreparePrompt;
using ZebSystem::Text;

constexpr int kNormal = ZEB_RTNORM;
constexpr int kNone = ZEB_RTNONE;
constexpr int kError = ZEB_RTERROR;
constexpr int kKeyword = ZEB_RTKWORD;

// The user-input object of the bound drawing's document; null while no
// drawing is bound.
CHmUserIOImpl* InputOf(CZEBWrapper& wrapper)
{
    return wrapper.GetDatabase() ? CHmUserIOImpl::Of(wrapper.GetDocument()) : nullptr;
}


// Runs a request for a module: -5001 and nothing touched without a drawing.
template <class Work> int Ask(ZebApi api, Work work)
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        CHmUserIOImpl* io = InputOf(wrapper);
        return io ? work(*io, wrapper) : kError;
    });
}

// Enter on a request for a value ends it as a keyword with no text: to the
// module that is "no value".
int EmptyKeywordIsNone(const CHmUserIOImpl& io, int code)
{
    return code == kKeyword && io.GetLastInputText().qstring().isEmpty() ? kNone : code;
}

int AngleOf(ZebApi api, bool orientation, const double base[3], const QString& prompt, double* angle)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        const OdGePoint3d from = base ? ZebCoords::PointOf(base) : OdGePoint3d();
        double value = 0.0;
        const QString shown = PreparePrompt(io, prompt);
        const int code = orientation
                             ? io.GetOrientationInput(shown, nullptr, base ? &from : nullptr, value, nullptr,
                                                      QString(), nullptr)
                             : io.GetAngleInput(shown, nullptr, base ? &from : nullptr, value, nullptr, QString(),
                                                nullptr);
        if (value < 0.0)
            value += 2.0 * M_PI;
        if (angle)
            *angle = value;
        return EmptyKeywordIsNone(io, code);
    });
}

int DistanceOf(ZebApi api, const double base[3], const QString& prompt, double* distance)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        const OdGePoint3d from = base ? ZebCoords::PointOf(base) : OdGePoint3d();
        double value = 0.0;
        const int code = io.GetDistanceInput(PreparePrompt(io, prompt), nullptr, base ? &from : nullptr, value,
                                             nullptr, nullptr, QString(), nullptr);
        if (distance)
            *distance = value;
        return EmptyKeywordIsNone(io, code);
    });
}

int CornerOf(ZebApi api, const double base[3], const QString& prompt, double point[3])
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        if (!base)
            return kError;
        OdGePoint3d value;
        const int code = io.GetPointInput(PreparePrompt(io, prompt), nullptr, ZebCoords::PointOf(base), value,
                                          nullptr, QString(), nullptr);
        if (point)
            ZebCoords::Store(value, point);
        return code;
    });
}

// Points cross in the user system; the request works in the world.
int PointOf(ZebApi api, const double base[3], const QString& prompt, double point[3])
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper& wrapper) {
        const ZebCoords::Ucs ucs = ZebCoords::Ucs::Of(io.Database());
        const OdGePoint3d from = base ? ucs.ToWorld(ZebCoords::PointOf(base)) : OdGePoint3d();
        OdGePoint3d value;
        const int code = EmptyKeywordIsNone(
            io, io.GetPointRequest(PreparePrompt(io, prompt), nullptr, base ? &from : nullptr, value, nullptr,
                                   QString(), nullptr));
        if (code != kNone && point)
            ZebCoords::Store(ucs.FromWorld(value), point);
        (void)wrapper;
        return code;
    });
}

int IntOf(ZebApi api, const QString& prompt, int* value)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        int own = value ? *value : 0;
        const int code =
            io.GetIntegerInput(PreparePrompt(io, prompt), nullptr, own, nullptr, nullptr, QString(), nullptr);
        if (value)
            *value = own;
        return EmptyKeywordIsNone(io, code);
    });
}

int RealOf(ZebApi api, const QString& prompt, double* value)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        double own = 0.0;
        const int code = EmptyKeywordIsNone(
            io, io.GetRealInput(PreparePrompt(io, prompt), nullptr, own, nullptr, nullptr, QString(), nullptr));
        if (code != kNone && value)
            *value = own;
        return code;
    });
}

// wideForm: an answer of 5100 with no text is "no value" as well; the ANSI
// form has always reported only the keyword answer so.
template <class Char> int KeywordOf(ZebApi api, const QString& prompt, Char* buffer, int size, bool wideForm)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        QString text;
        int code = io.GetKeywordInput(PreparePrompt(io, prompt), QString(), text, nullptr, nullptr);
        if (code == kKeyword || (wideForm && code == kNormal))
            code = text.isEmpty() ? kNone : kNormal;
        ZebSystem::CopyOut(text, buffer, size);
        return code;
    });
}

template <class Char> int StringOf(ZebApi api, int blanks, const QString& prompt, Char* buffer, int size)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        QString text;
        int code = io.GetStringInput(blanks != 0, PreparePrompt(io, prompt), QString(), text, nullptr, nullptr);
        if (code == kKeyword && text.isEmpty())
            code = kNormal;
        ZebSystem::CopyOut(text, buffer, size);
        return code;
    });
}

} // namespace

// Keywords after an underscore are the global (language-independent) ones;
// without one, each keyword is its own global name.
int Slot_InitGetW(ZebApi api, int flags, const zeb_wchar* keywords)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        QString text = Text(keywords);
        text.replace(QLatin1Char(','), QLatin1Char(' '));
        const int underscore = text.indexOf(QLatin1Char('_'));
        const QString leading = underscore < 0 ? text : text.left(underscore);
        const QString trailing = underscore < 0 ? text : text.mid(underscore + 1);
        io.SetKeywordLists(uint32_t(flags), trailing.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                           leading.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        io.SetLastInputText(QString());
        return kNormal;
    });
}
int Slot_InitGetA(ZebApi api, int flags, const char* keywords)
{
    const std::u16string wide = ZebSlot::FromNarrow(keywords);
    return Slot_InitGetW(api, flags, ZebSlot::AsZeb(wide));
}

int Slot_GetAngleW(ZebApi api, const double base[3], const zeb_wchar* prompt, double* angle)
{
    return AngleOf(api, false, base, Text(prompt), angle);
}
int Slot_GetAngleA(ZebApi api, const double base[3], const char* prompt, double* angle)
{
    return AngleOf(api, false, base, Text(prompt), angle);
}
int Slot_GetOrientW(ZebApi api, const double base[3], const zeb_wchar* prompt, double* angle)
{
    return AngleOf(api, true, base, Text(prompt), angle);
}
int Slot_GetOrientA(ZebApi api, const double base[3], const char* prompt, double* angle)
{
    return AngleOf(api, true, base, Text(prompt), angle);
}
int Slot_GetDistW(ZebApi api, const double base[3], const zeb_wchar* prompt, double* distance)
{
    return DistanceOf(api, base, Text(prompt), distance);
}
int Slot_GetDistA(ZebApi api, const double base[3], const char* prompt, double* distance)
{
    return DistanceOf(api, base, Text(prompt), distance);
}
int Slot_GetCornerW(ZebApi api, const double base[3], const zeb_wchar* prompt, double point[3])
{
    return CornerOf(api, base, Text(prompt), point);
}
int Slot_GetCornerA(ZebApi api, const double base[3], const char* prompt, double point[3])
{
    return CornerOf(api, base, Text(prompt), point);
}
int Slot_GetPointW(ZebApi api, const double base[3], const zeb_wchar* prompt, double point[3])
{
    return PointOf(api, base, Text(prompt), point);
}
int Slot_GetPointA(ZebApi api, const double base[3], const char* prompt, double point[3])
{
    return PointOf(api, base, Text(prompt), point);
}
int Slot_GetIntW(ZebApi api, const zeb_wchar* prompt, int* value)
{
    return IntOf(api, Text(prompt), value);
}
int Slot_GetIntA(ZebApi api, const char* prompt, int* value)
{
    return IntOf(api, Text(prompt), value);
}
int Slot_GetRealW(ZebApi api, const zeb_wchar* prompt, double* value)
{
    return RealOf(api, Text(prompt), value);
}
int Slot_GetRealA(ZebApi api, const char* prompt, double* value)
{
    return RealOf(api, Text(prompt), value);
}
int Slot_GetKwordW(ZebApi api, const zeb_wchar* prompt, zeb_wchar* buffer, int size)
{
    return KeywordOf(api, Text(prompt), buffer, size, true);
}
int Slot_GetKwordA(ZebApi api, const char* prompt, char* buffer, int size)
{
    return KeywordOf(api, Text(prompt), buffer, size, false);
}
int Slot_GetStringW(ZebApi api, int blanks, const zeb_wchar* prompt, zeb_wchar* buffer, int size)
{
    return StringOf(api, blanks, Text(prompt), buffer, size);
}
int Slot_GetStringA(ZebApi api, int blanks, const char* prompt, char* buffer, int size)
{
    return StringOf(api, blanks, Text(prompt), buffer, size);
}

int Slot_GetInputW(ZebApi api, zeb_wchar* buffer, int size)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        const QString text = io.GetLastInputText().qstring();
        if (text.isEmpty())
            return kError;
        ZebSystem::CopyOut(text, buffer, size);
        return kNormal;
    });
}
// Needs only the document, and copies an empty text as well.
int Slot_GetInputA(ZebApi api, char* buffer, int size)
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        CHmUserIOImpl* io = CHmUserIOImpl::Of(wrapper.GetDocument());
        if (!io)
            return kError;
        ZebSystem::CopyOut(io->GetLastInputText().qstring(), buffer, size);
        return kNormal;
    });
}

// Asking consumes the break.
int Slot_UsrBrk(ZebApi api)
{
    return ZebSystem::Call(api, 0, [](CZEBWrapper&) {
        CHmSystemServices* services = GetHmSystemServices();
        return services && services->UserBreak() ? 1 : 0;
    });
}

int Slot_GetCurrentPoint(ZebApi api, double point[3])
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        if (!point)
            return kError;
        ZebCoords::Store(ZebCoords::Ucs::Of(io.Database()).FromWorld(io.GetPrimaryPoint()), point);
        return kNormal;
    });
}

// A list the module frees: what the user gave, as the user-input object
// describes it; null without a document.
zeb_resbufW* Slot_TrackInputW(ZebApi api, const zeb_wchar* prompt, int value)
{
    return ZebSystem::Call(api, static_cast<zeb_resbufW*>(nullptr), [&](CZEBWrapper& wrapper) {
        CHmUserIOImpl* io = CHmUserIOImpl::Of(wrapper.GetDocument());
        if (!io)
            return static_cast<zeb_resbufW*>(nullptr);
        const OdResBufPtr answer = io->ZebGetInputWithTracker(Text(prompt), value);
        return ZebResBufs::FromOdResBuf(answer.get());
    });
}
zeb_resbufA* Slot_TrackInputA(ZebApi api, const char* prompt, int value)
{
    const std::u16string wide = ZebSlot::FromNarrow(prompt);
    zeb_resbufW* list = Slot_TrackInputW(api, ZebSlot::AsZeb(wide), value);
    zeb_resbufA* narrow = ZebLists::ConvertToA(list);
    ZebLists::RelRbW(list);
    return narrow;
}

// One event: the module's record takes its value, a point in the user system.
int Slot_GrReadW(ZebApi api, int flags, int32_t* kind, zeb_resbufW* result, int)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper& wrapper) {
        if (!result) {
            wrapper.SetErrno(52);
            return kError;
        }
        int32_t event = 0;
        const OdResBufPtr answer = OdResBuf::newRb(OdResBuf::kRtNone);
        const int code = io.ZebGrRead(flags, event, answer.get());
        if (kind)
            *kind = event;
        zeb_resbufW* value = ZebResBufs::FromOdResBuf(answer.get());
        if (value) {
            result->restype = value->restype;
            result->resval = value->resval;
            if (value->restype == ZEB_RT3DPOINT || value->restype == ZEB_RTPOINT)
                ZebCoords::Store(ZebCoords::Ucs::Of(io.Database()).FromWorld(ZebCoords::PointOf(value->resval.rpoint)),
                                 result->resval.rpoint);
            // The text now belongs to the module's record.
            value->restype = ZEB_RTNONE;
            ZebLists::RelRbW(value);
        }
        return code;
    });
}
int Slot_GrReadA(ZebApi api, int flags, int32_t* kind, zeb_resbufA* result, int reserved)
{
    zeb_resbufW* wide = ZebLists::NewRbW(ZEB_RTNONE);
    const int code = Slot_GrReadW(api, flags, kind, result ? wide : nullptr, reserved);
    if (result && code == ZEB_RTNORM) {
        wide->rbnext = nullptr;
        if (zeb_resbufA* narrow = ZebLists::ConvertToA(wide)) {
            result->restype = narrow->restype;
            result->resval = narrow->resval;
            narrow->restype = ZEB_RTNONE;
            ZebLists::RelRbA(narrow);
        }
    }
    ZebLists::RelRbW(wide);
    return code;
}
