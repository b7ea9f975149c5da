// LISP functions under two names, LISP files loaded for a module, the list of
// the functions modules defined in the drawing, and single records converted
// between the ANSI and wide forms.
//
// A function defined with a global and a local name answers to both, with
// one code (0 when none is given). A converted record is a copy: the caller
// keeps its own record as it was, and the string or chunk of the record it
// had filled is new, its to free (FreeStringW or FreeStringA).

#include "api/ZebLispSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebSlotSupport.h"

#include <QString>

#include <cstring>
#include <string>

namespace {

using ZebSlot::AsZeb;
using ZebSlot::FromNarrow;
using ZebSlot::Guarded;
using ZebSlot::Wide;

bool Named(const char16_t* name)
{
    return name && !QString::fromUtf16(name).trimmed().isEmpty();
}

// Moves the value of a converted record into the caller's record and frees
// the converted one; the caller's link stays.
template <class Target> void TakeValue(Target* converted, Target* target)
{
    target->restype = converted->restype;
    std::memcpy(&target->resval, &converted->resval, sizeof(target->resval));
    std::memset(&converted->resval, 0, sizeof(converted->resval));
}

} // namespace

QStringList CZEBWrapper::ExternalFunctionNames() const
{
    QStringList names;
    for (const Function& function : m_functions)
        names << function.name;
    return names;
}

namespace ZebLispDefs {

int DefunCodeW(CZEBWrapper& w, const char16_t* global, const char16_t* local, int code)
{
    w.ResetCallState();
    if (!Named(global))
        return ZEB_RTERROR;
    if (w.DefunW(global, code) != ZEB_RTNORM)
        return ZEB_RTERROR;
    if (!Named(local) || QString::fromUtf16(local).compare(QString::fromUtf16(global), Qt::CaseInsensitive) == 0)
        return ZEB_RTNORM;
    if (w.DefunW(local, code) == ZEB_RTNORM)
        return ZEB_RTNORM;
    // Both names or neither.
    w.UndefW(global);
    return ZEB_RTERROR;
}

int LoadLispW(CZEBWrapper& w, const char16_t* file)
{
    w.ResetCallState();
    if (!w.GetDatabase() || !Named(file))
        return ZEB_RTERROR;
    QString path = QString::fromUtf16(file);
    path.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    const std::u16string text = QStringLiteral("(load \"%1\")").arg(path).toStdU16String();
    zeb_resbufW* result = nullptr;
    const int answer = w.EvalLispW(text.c_str(), &result);
    ZebLists::RelRbW(result);
    return answer == ZEB_RTNORM ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
}

zeb_resbufW* EngineListW(CZEBWrapper& w)
{
    w.ResetCallState();
    zeb_resbufW* list = nullptr;
    for (const QString& name : w.ExternalFunctionNames()) {
        const std::u16string text = name.toStdU16String();
        if (!ZebLists::AppendW(list, ZEB_RTSTR, text.c_str())) {
            ZebLists::RelRbW(list);
            return nullptr;
        }
    }
    return list;
}

} // namespace ZebLispDefs

int Slot_DefunCodeW(ZebApi api, const zeb_wchar* global, const zeb_wchar* local, int code)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebLispDefs::DefunCodeW(w, Wide(global), Wide(local), code); });
}
int Slot_DefunCodeA(ZebApi api, const char* global, const char* local, int code)
{
    return Slot_DefunCodeW(api, AsZeb(FromNarrow(global)), AsZeb(FromNarrow(local)), code);
}
int Slot_DefunExW(ZebApi api, const zeb_wchar* global, const zeb_wchar* local)
{
    return Slot_DefunCodeW(api, global, local, 0);
}
int Slot_DefunExA(ZebApi api, const char* global, const char* local)
{
    return Slot_DefunCodeA(api, global, local, 0);
}
int Slot_LoadLispW(ZebApi api, const zeb_wchar* file)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebLispDefs::LoadLispW(w, Wide(file)); });
}
int Slot_LoadLispA(ZebApi api, const char* file)
{
    return Slot_LoadLispW(api, AsZeb(FromNarrow(file)));
}
zeb_resbufW* Slot_EngineListW(ZebApi api)
{
    return Guarded(api, static_cast<zeb_resbufW*>(nullptr), [](CZEBWrapper& w) { return ZebLispDefs::EngineListW(w); });
}
zeb_resbufA* Slot_EngineListA(ZebApi api)
{
    zeb_resbufA* narrow = nullptr;
    ZebSlot::HandOutAsA(Slot_EngineListW(api), &narrow);
    return narrow;
}

// One record converted by convert (a whole-list conversion) into the caller's record.
template <class From, class To, class Convert, class Release>
int ConvertRecord(ZebApi api, const From* source, To* target, Convert convert, Release release)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        if (!source || !target)
            return int(ZEB_RTERROR);
        From one = *source;
        one.rbnext = nullptr;
        To* converted = convert(&one);
        if (!converted)
            return int(ZEB_RTNOMEM);
        TakeValue(converted, target);
        release(converted);
        return int(ZEB_RTNORM);
    });
}

int Slot_ConvertToW(ZebApi api, const zeb_resbufA* source, zeb_resbufW* target)
{
    return ConvertRecord(api, source, target, &ZebLists::ConvertToW, &ZebLists::RelRbW);
}
int Slot_ConvertToA(ZebApi api, const zeb_resbufW* source, zeb_resbufA* target)
{
    return ConvertRecord(api, source, target, &ZebLists::ConvertToA, &ZebLists::RelRbA);
}
