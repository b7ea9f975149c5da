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



QString ZebInput::PreparePrompt(const CHmUserIOImpl& io, const QString& given)
{
    return io.PrepareGivenPrompt(given);
}

namespace {

using ZebSystem::Text;

constexpr int kNormal = ZEB_RTNORM;
constexpr int kNone = ZEB_RTNONE;
constexpr int kError = ZEB_RTERROR;
constexpr int kKeyword = ZEB_RTKWORD;

// The user-input object of the bound drawing's document; null while no
// drawing is bound.
CHmUserIOImpl* InputOf(CZEBWrapper& wrapper)
{
    // The database test comes first, so a document without a bound drawing counts as having no
    // input object. Slot_GetInputA and Slot_TrackInputW ask the document directly and skip this
    // test.
    return wrapper.GetDatabase() ? CHmUserIOImpl::Of(wrapper.GetDocument()) : nullptr;
}


// Runs a request for a module: -5001 and nothing touched without a drawing.
template <class Work> int Ask(ZebApi api, Work work)
{
    // Tests the input object once for the slots that go through here, so work gets it by reference
    // and need not test for null.
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        CHmUserIOImpl* io = InputOf(wrapper);
        return io ? work(*io, wrapper) : kError;
    });
}

// Enter on a request for a value ends it as a keyword with no text: to the
// module that is "no value".
int EmptyKeywordIsNone(const CHmUserIOImpl& io, int code)
{
    // Reads the text left by the request just made, so it must be called straight after AskOf. A
    // keyword with text keeps its code, and the module can fetch the word with Slot_GetInputW or
    // its ANSI form.
    return code == kKeyword && io.GetLastInputText().qstring().isEmpty() ? kNone : code;
}

using Kind = CHmUserIO::AskKind;

// The request the user-input object runs for the module: its answer and
// value as the request gives them.
int AskOf(CHmUserIOImpl& io, Kind kind, const QString& prompt, const OdGePoint3d* base,
          CHmUserIO::AskedValue& value)
{
    return io.AskValue(kind, CHmString(prompt), base, value);
}

// Serves both angle requests; orientation only chooses the kind. The base is handed over as it
// stands, without the change of system that PointOf makes.
int AngleOf(ZebApi api, bool orientation, const double base[3], const QString& prompt, double* angle)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        const OdGePoint3d from = base ? ZebCoords::PointOf(base) : OdGePoint3d();
        CHmUserIO::AskedValue value;
        const int code =
            AskOf(io, orientation ? Kind::Orientation : Kind::Angle, prompt, base ? &from : nullptr, value);
        // Written whatever the code, so after "no value" the module's variable holds what the
        // request left in value.real, unlike in RealOf.
        if (angle)
            *angle = value.real;
        return EmptyKeywordIsNone(io, code);
    });
}

// Works like AngleOf: the base goes in as given, the distance is written for each code and an
// empty keyword becomes "no value".
int DistanceOf(ZebApi api, const double base[3], const QString& prompt, double* distance)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        const OdGePoint3d from = base ? ZebCoords::PointOf(base) : OdGePoint3d();
        CHmUserIO::AskedValue value;
        const int code = AskOf(io, Kind::Distance, prompt, base ? &from : nullptr, value);
        if (distance)
            *distance = value.real;
        return EmptyKeywordIsNone(io, code);
    });
}

int CornerOf(ZebApi api, const double base[3], const QString& prompt, double point[3])
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        // The base is required here: without one the request is not made and point stays as it
        // was.
        if (!base)
            return kError;
        const OdGePoint3d from = ZebCoords::PointOf(base);
        CHmUserIO::AskedValue value;
        const int code = AskOf(io, Kind::Corner, prompt, &from, value);
        if (point)
            ZebCoords::Store(value.point, point);
        // The code goes back unchanged: an empty keyword stays a keyword answer here, where
        // PointOf would turn it into "no value".
        return code;
    });
}

// Points cross in the user system; the request works in the world.
int PointOf(ZebApi api, const double base[3], const QString& prompt, double point[3])
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        // One Ucs object serves both ways: the base goes from user to world before the request and
        // the answer from world to user after it.
        const ZebCoords::Ucs ucs = ZebCoords::Ucs::Of(io.Database());
        const OdGePoint3d from = base ? ucs.ToWorld(ZebCoords::PointOf(base)) : OdGePoint3d();
        CHmUserIO::AskedValue value;
        const int code = EmptyKeywordIsNone(io, AskOf(io, Kind::Point, prompt, base ? &from : nullptr, value));
        // On "no value" the module's point is left alone, so a default put there beforehand
        // survives Enter. Other codes, failures included, do write it.
        if (code != kNone && point)
            ZebCoords::Store(ucs.FromWorld(value.point), point);
        return code;
    });
}

int IntOf(ZebApi api, const QString& prompt, int* value)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        CHmUserIO::AskedValue own;
        // The request starts with the caller's number, so where it leaves integer alone the write
        // below puts the same number back: 7 in, 7 out.
        own.integer = value ? *value : 0;
        const int code = AskOf(io, Kind::Integer, prompt, nullptr, own);
        if (value)
            *value = own.integer;
        return EmptyKeywordIsNone(io, code);
    });
}

int RealOf(ZebApi api, const QString& prompt, double* value)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        CHmUserIO::AskedValue own;
        const int code = EmptyKeywordIsNone(io, AskOf(io, Kind::Real, prompt, nullptr, own));
        // own is not seeded from the caller as in IntOf, so writing on "no value" would replace
        // the module's default.
        if (code != kNone && value)
            *value = own.real;
        return code;
    });
}

// wideForm: an answer of 5100 with no text is "no value" as well; the ANSI
// form has always reported only the keyword answer so.
template <class Char> int KeywordOf(ZebApi api, const QString& prompt, Char* buffer, int size, bool wideForm)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        CHmUserIO::AskedValue answer;
        int code = AskOf(io, Kind::Keyword, prompt, nullptr, answer);
        const QString& text = answer.text.qstring();
        // A keyword answer with text becomes 5100, so the module sees a chosen word as success.
        // For 5100 with an empty text the wide form gives ZEB_RTNONE and the ANSI form 5100. Other
        // codes pass unchanged.
        if (code == kKeyword || (wideForm && code == kNormal))
            code = text.isEmpty() ? kNone : kNormal;
        ZebSystem::CopyOut(text, buffer, size);
        return code;
    });
}

template <class Char> int StringOf(ZebApi api, int blanks, const QString& prompt, Char* buffer, int size)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        CHmUserIO::AskedValue answer;
        int code = AskOf(io, blanks != 0 ? Kind::Text : Kind::String, prompt, nullptr, answer);
        const QString& text = answer.text.qstring();
        // An empty string is a valid answer here, so Enter gives 5100 with an empty text, not the
        // "no value" of the number and point requests.
        if (code == kKeyword && text.isEmpty())
            code = kNormal;
        ZebSystem::CopyOut(text, buffer, size);
        return code;
    });
}

} // namespace

int Slot_InitGetW(ZebApi api, int flags, const zeb_wchar* keywords)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper&) {
        return io.InitGet(uint32_t(flags), CHmString(Text(keywords)));
    });
}
int Slot_InitGetA(ZebApi api, int flags, const char* keywords)
{
    const std::u16string wide = ZebSlot::FromNarrow(keywords);
    return Slot_InitGetW(api, flags, ZebSlot::AsZeb(wide));
}

// From here to Slot_GetRealA the W and A slots of a pair differ only in the character type given
// to Text; a change of behaviour belongs in the shared helper, where it reaches both.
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

// Gives the text of the last input, such as the word behind a keyword answer. An empty text is an
// error here and leaves the buffer alone, while the ANSI form answers 5100 to it.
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
    // The fallback is 0, not -5001, because the answer is a yes or no: a non-zero error code would
    // read as a break.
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
    // The casts give the fallback and the returns one pointer type; a bare nullptr has a type of
    // its own, and the lambda's return type could not be deduced.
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
    // The wide list stays this slot's own and is released after the conversion; only the narrow
    // one goes to the module, which frees it.
    zeb_resbufA* narrow = ZebLists::ConvertToA(list);
    ZebLists::RelRbW(list);
    return narrow;
}

// One event: the module's record takes its value, a point in the user system.
int Slot_GrReadW(ZebApi api, int flags, int32_t* kind, zeb_resbufW* result, int)
{
    return Ask(api, [&](CHmUserIOImpl& io, CZEBWrapper& wrapper) {
        // Refused before the request runs, so no event is taken when there is no record to hold
        // it. The errno is set besides the code.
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
            // Type and value are copied one by one, not the whole record, so the rbnext link of
            // the module's record stays as it was.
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
    // A record of its own receives the wide answer, since the module's narrow one cannot hold wide
    // text.
    zeb_resbufW* wide = ZebLists::NewRbW(ZEB_RTNONE);
    // Null is passed on for a null result, so the wide form refuses the call and sets the errno.
    const int code = Slot_GrReadW(api, flags, kind, result ? wide : nullptr, reserved);
    // Only a 5100 answer reaches the module's record; the wide form fills its record for other
    // codes too.
    if (result && code == ZEB_RTNORM) {
        wide->rbnext = nullptr;
        if (zeb_resbufA* narrow = ZebLists::ConvertToA(wide)) {
            result->restype = narrow->restype;
            result->resval = narrow->resval;
            // The same hand-over as in the wide form: the text now belongs to result, and the type
            // is set to none so that the release leaves it alone.
            narrow->restype = ZEB_RTNONE;
            ZebLists::RelRbA(narrow);
        }
    }
    // Done on each path, since wide owns whatever text the wide form handed it, whatever the code.
    ZebLists::RelRbW(wide);
    return code;
}
