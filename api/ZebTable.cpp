// The table handed to modules: one C function per slot of ZebSlots.list.
// Each resolves the handle, runs the operation and lets no exception out:
// a failure inside is -5001 (or null) with ERRNO set. The slots this program
// does not provide yet answer -5001 with ZEB_ERRNO_NOT_PROVIDED.

#include "api/CZEBWrapper.h"
#include "api/ZebCoordSlots.h"
#include "api/ZebInputSlots.h"
#include "api/ZebInteractiveSlots.h"
#include "api/ZebDialogSlots.h"
#include "api/ZebLispSlots.h"
#include "api/ZebDocumentSlots.h"
#include "api/ZebLists.h"
#include "api/ZebMemory.h"
#include "api/ZebObjectSlots.h"
#include "api/ZebPickSlots.h"
#include "api/ZebQuerySlots.h"
#include "api/ZebProfileValues.h"
#include "api/ZebScreenSlots.h"
#include "api/ZebSelectSlots.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSlotsMore.h"
#include "api/ZebBitmaps.h"
#include "api/ZebDrawings.h"
#include "api/ZebImageTrackers.h"
#include "api/ZebStdDialogs.h"
#include "api/ZebSystemCalls.h"
#include "api/ZebSystemSlots.h"

#include <QCoreApplication>
#include <QString>

#include <cstring>
#include <type_traits>
#include <cwctype>

namespace {

using ZebSlot::FromNarrow;
using ZebSlot::Guarded;
using ZebSlot::Wide;
using ZebSlot::WithWideList;

// The variable parameter list lets this one function fill members that are called with different
// arguments: just the handle is read, the rest are ignored. A dead handle also answers
// ZEB_RTERROR, through the fallback of Guarded.
int Slot_Unprovided(ZebApi api, ...)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) {
        w.SetErrno(ZEB_ERRNO_NOT_PROVIDED);
        return int(ZEB_RTERROR);
    });
}

// Takes no handle, as this is how a module gets one, so it neither goes through Guarded nor fits
// the loop-check wrapper; MakeTable sets it by hand. Null when no wrapper is active.
ZebApi Slot_HMAPI()
{
    CZEBWrapper* active = CZEBWrapper::Active();
    return active ? active->Handle() : nullptr;
}

// ---- LISP functions, modules, arguments and results ----

int Slot_DefunW(ZebApi api, const zeb_wchar* name, int code)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.DefunW(Wide(name), code); });
}
// The temporary from FromNarrow lives until the whole return expression has been evaluated, so the
// wide pointer is valid during the W call and no longer. The other narrow slots that pass c_str()
// on depend on the same rule; keeping the pointer in a variable first would leave it dangling.
int Slot_DefunA(ZebApi api, const char* name, int code)
{
    return Slot_DefunW(api, reinterpret_cast<const zeb_wchar*>(FromNarrow(name).c_str()), code);
}
int Slot_UndefW(ZebApi api, const zeb_wchar* name)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.UndefW(Wide(name)); });
}
int Slot_UndefA(ZebApi api, const char* name)
{
    return Slot_UndefW(api, reinterpret_cast<const zeb_wchar*>(FromNarrow(name).c_str()));
}
int Slot_XLoadW(ZebApi api, const zeb_wchar* file)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.XLoadW(Wide(file)); });
}
int Slot_XLoadA(ZebApi api, const char* file)
{
    return Slot_XLoadW(api, reinterpret_cast<const zeb_wchar*>(FromNarrow(file).c_str()));
}
int Slot_XUnloadW(ZebApi api, const zeb_wchar* file)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.XUnloadW(Wide(file)); });
}
int Slot_XUnloadA(ZebApi api, const char* file)
{
    return Slot_XUnloadW(api, reinterpret_cast<const zeb_wchar*>(FromNarrow(file).c_str()));
}
zeb_resbufW* Slot_GetArgsW(ZebApi api)
{
    return Guarded(api, static_cast<zeb_resbufW*>(nullptr), [](CZEBWrapper& w) { return w.GetArgsW(); });
}
// The order is fixed: the narrow copy is made while the wide list still exists, and the wide one
// is freed after that.
zeb_resbufA* Slot_GetArgsA(ZebApi api)
{
    zeb_resbufW* wide = Slot_GetArgsW(api);
    zeb_resbufA* narrow = ZebLists::ConvertToA(wide);
    ZebLists::RelRbW(wide);
    return narrow;
}

// One result record of a type, its value set by fill.
template <class Fill> int Ret(ZebApi api, int type, Fill fill)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        zeb_resbufW* rb = nullptr;
        // fill gets rb by reference, starting from null, so the record it appends becomes the
        // head. Its false is answered as ZEB_RTNOMEM; on success rb passes to SetCallResult and is
        // not freed here.
        if (!fill(rb, type))
            return int(ZEB_RTNOMEM);
        return w.SetCallResult(rb);
    });
}
// AppendW is told the type by code and the value by address, so the two must agree: ZEB_RTSHORT
// with a short here, ZEB_RTREAL with a double in Slot_RetReal. The parameter is 16 bits wide, so
// an int of 70000 arrives as 4464.
int Slot_RetInt(ZebApi api, short value)
{
    return Ret(api, ZEB_RTSHORT, [&](zeb_resbufW*& rb, int type) { return ZebLists::AppendW(rb, type, &value); });
}
int Slot_RetReal(ZebApi api, double value)
{
    return Ret(api, ZEB_RTREAL, [&](zeb_resbufW*& rb, int type) { return ZebLists::AppendW(rb, type, &value); });
}
int Slot_RetPoint(ZebApi api, const double point[3])
{
    // A null point returns the origin instead of failing, unlike a null name in Slot_RetName.
    const double zero[3] = {0, 0, 0};
    return Ret(api, ZEB_RT3DPOINT,
               [&](zeb_resbufW*& rb, int type) { return ZebLists::AppendW(rb, type, point ? point : zero); });
}
int Slot_RetNil(ZebApi api)
{
    return Ret(api, ZEB_RTNIL, [](zeb_resbufW*& rb, int type) { return ZebLists::AppendW(rb, type, nullptr); });
}
int Slot_RetT(ZebApi api)
{
    return Ret(api, ZEB_RTT, [](zeb_resbufW*& rb, int type) { return ZebLists::AppendW(rb, type, nullptr); });
}
int Slot_RetVoid(ZebApi api)
{
    return Ret(api, ZEB_RTVOID, [](zeb_resbufW*& rb, int type) { return ZebLists::AppendW(rb, type, nullptr); });
}
int Slot_RetStrW(ZebApi api, const zeb_wchar* text)
{
    return Ret(api, ZEB_RTSTR, [&](zeb_resbufW*& rb, int type) { return ZebLists::AppendW(rb, type, text); });
}
int Slot_RetStrA(ZebApi api, const char* text)
{
    return Slot_RetStrW(api, reinterpret_cast<const zeb_wchar*>(FromNarrow(text).c_str()));
}
int Slot_RetName(ZebApi api, const ZebName* name)
{
    // A null name must not reach AppendW, so it ends here: the call state is cleared as in Ret,
    // but no result is set.
    if (!name)
        return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) {
            w.ResetCallState();
            return int(ZEB_RTERROR);
        });
    return Ret(api, ZEB_RTENAME, [&](zeb_resbufW*& rb, int type) { return ZebLists::AppendW(rb, type, name); });
}
int Slot_RetListW(ZebApi api, const zeb_resbufW* list)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.RetListW(list); });
}
int Slot_RetListA(ZebApi api, const zeb_resbufA* list)
{
    return WithWideList(list, [api](const zeb_resbufW* wide) { return Slot_RetListW(api, wide); });
}
int Slot_RetValW(ZebApi api, const zeb_resbufW* list)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.RetValW(list); });
}
int Slot_RetValA(ZebApi api, const zeb_resbufA* list)
{
    return WithWideList(list, [api](const zeb_resbufW* wide) { return Slot_RetValW(api, wide); });
}

int Slot_EvalLispW(ZebApi api, const zeb_wchar* text, zeb_resbufW** result)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.EvalLispW(Wide(text), result); });
}
int Slot_EvalLispA(ZebApi api, const char* text, zeb_resbufA** result)
{
    // A null result is passed on as null, so the wide form can tell that no answer list is wanted.
    // Otherwise *result is written whatever the answer is, and before the wide list is freed.
    zeb_resbufW* wide = nullptr;
    const int answer = Slot_EvalLispW(api, reinterpret_cast<const zeb_wchar*>(FromNarrow(text).c_str()),
                                      result ? &wide : nullptr);
    if (result)
        *result = ZebLists::ConvertToA(wide);
    ZebLists::RelRbW(wide);
    return answer;
}

// ---- result-buffer lists ----

// List operations need no drawing: they clear ERRNO and work while unbound.
template <class Result, class Work> Result ListOperation(ZebApi api, Result fallback, Work work)
{
    return Guarded(api, fallback, [&](CZEBWrapper& w) {
        // Cleared before work runs, so an ERRNO that work sets is still there when the call
        // returns.
        w.ResetCallState();
        return work(w);
    });
}

// build is ZebLists::BuildListVW or BuildListVA; an unknown type code sets ERRNO.
template <class Rb> Rb* BuildList(ZebApi api, int first, va_list values,
                                  Rb* (*build)(int, va_list, double, bool*))
{
    return ListOperation(api, static_cast<Rb*>(nullptr), [&](CZEBWrapper& w) {
        bool badType = false;
        Rb* list = build(first, values, w.Elevation(), &badType);
        // badType travels beside the list: an unknown code sets ERRNO, yet whatever build returned
        // is still handed to the caller.
        if (badType)
            w.SetErrno(ZEB_ERRNO_BAD_TYPE);
        return list;
    });
}
zeb_resbufW* Slot_BuildListVW(ZebApi api, int first, va_list values)
{
    return BuildList(api, first, values, &ZebLists::BuildListVW);
}
zeb_resbufA* Slot_BuildListVA(ZebApi api, int first, va_list values)
{
    return BuildList(api, first, values, &ZebLists::BuildListVA);
}
zeb_resbufW* Slot_BuildListW(ZebApi api, int first, ...)
{
    va_list values;
    va_start(values, first);
    // Arguments after first cannot be forwarded as they are, so they go on as a va_list. That call
    // uses the list up; afterwards values is good for va_end alone.
    zeb_resbufW* list = Slot_BuildListVW(api, first, values);
    va_end(values);
    return list;
}
zeb_resbufA* Slot_BuildListA(ZebApi api, int first, ...)
{
    va_list values;
    va_start(values, first);
    zeb_resbufA* list = Slot_BuildListVA(api, first, values);
    va_end(values);
    return list;
}
zeb_resbufW* Slot_NewRbW(ZebApi api, int type)
{
    return ListOperation(api, static_cast<zeb_resbufW*>(nullptr), [&](CZEBWrapper&) { return ZebLists::NewRbW(type); });
}
zeb_resbufA* Slot_NewRbA(ZebApi api, int type)
{
    return ListOperation(api, static_cast<zeb_resbufA*>(nullptr), [&](CZEBWrapper&) { return ZebLists::NewRbA(type); });
}
int Slot_CopyListW(ZebApi api, const zeb_resbufW* source, zeb_resbufW** copy)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ZebLists::CopyListW(source, copy); });
}
int Slot_CopyListA(ZebApi api, const zeb_resbufA* source, zeb_resbufA** copy)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ZebLists::CopyListA(source, copy); });
}
// Freeing a record the interface did not make (or freed already) is refused.
int Slot_RelRbW(ZebApi api, zeb_resbufW* list)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        if (ZebLists::RelRbW(list))
            return int(ZEB_RTNORM);
        w.SetErrno(ZEB_ERRNO_FOREIGN_BLOCK);
        return int(ZEB_RTERROR);
    });
}
int Slot_RelRbA(ZebApi api, zeb_resbufA* list)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        if (ZebLists::RelRbA(list))
            return int(ZEB_RTNORM);
        w.SetErrno(ZEB_ERRNO_FOREIGN_BLOCK);
        return int(ZEB_RTERROR);
    });
}
int Slot_GetResType(ZebApi api, int code)
{
    // The code itself is the fallback, so a dead handle or an exception gives it back unchanged
    // rather than an error value.
    return ListOperation(api, code, [&](CZEBWrapper&) { return ZebLists::GetResType(code); });
}

int Slot_XdSizeW(ZebApi api, const zeb_resbufW* list, int32_t* size)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        // size is tested first because *size is formed for the call; a null size gives ZEB_RTERROR
        // without setting ERRNO.
        return size && ZebLists::XdSizeW(list, *size) ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
    });
}
int Slot_XdSizeA(ZebApi api, const zeb_resbufA* list, int32_t* size)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return size && ZebLists::XdSizeA(list, *size) ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
    });
}

// ---- commands ----

int Slot_CommandVW(ZebApi api, int first, va_list values)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.CommandVW(first, values); });
}
int Slot_CommandW(ZebApi api, int first, ...)
{
    va_list values;
    va_start(values, first);
    const int result = Slot_CommandVW(api, first, values);
    va_end(values);
    return result;
}
int Slot_CmdW(ZebApi api, const zeb_resbufW* request)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.CmdW(request); });
}
int Slot_CmdA(ZebApi api, const zeb_resbufA* request)
{
    return WithWideList(request, [api](const zeb_resbufW* wide) { return Slot_CmdW(api, wide); });
}
// A va_list of char texts cannot be turned into a wide one beforehand, so this form has its own
// operation in the wrapper, while Slot_CmdA converts its record list and shares the wide body.
int Slot_CommandVA(ZebApi api, int first, va_list values)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.CommandVA(first, values); });
}
int Slot_CommandA(ZebApi api, int first, ...)
{
    va_list values;
    va_start(values, first);
    const int result = Slot_CommandVA(api, first, values);
    va_end(values);
    return result;
}

// ---- memory and character classes ----

char* Slot_AllocStringA(ZebApi api, int length)
{
    return ListOperation(api, static_cast<char*>(nullptr), [&](CZEBWrapper&) {
        // A negative length is refused before the cast, as size_t would turn -1 into the largest
        // value it can hold. The null text has its type spelled out to pick the char overload of
        // NewString.
        return length < 0 ? nullptr : ZebMemory::NewString(static_cast<const char*>(nullptr), std::size_t(length));
    });
}
zeb_wchar* Slot_AllocStringW(ZebApi api, int length)
{
    return ListOperation(api, static_cast<zeb_wchar*>(nullptr), [&](CZEBWrapper&) {
        return length < 0 ? nullptr
                          : reinterpret_cast<zeb_wchar*>(
                                ZebMemory::NewString(static_cast<const char16_t*>(nullptr), std::size_t(length)));
    });
}
// Shared by the three free slots. A null block counts as freed and gives ZEB_RTNORM; a block that
// Release turns down sets ZEB_ERRNO_FOREIGN_BLOCK. The kind goes with the allocation: Slot_Alloc
// and Slot_Free both use Kind::Block, while both string forms free as Kind::String.
int FreeBlock(ZebApi api, void* block, ZebMemory::Kind kind)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        if (!block || ZebMemory::Release(block, kind))
            return int(ZEB_RTNORM);
        w.SetErrno(ZEB_ERRNO_FOREIGN_BLOCK);
        return int(ZEB_RTERROR);
    });
}
int Slot_FreeStringA(ZebApi api, char* block)
{
    return FreeBlock(api, block, ZebMemory::Kind::String);
}
int Slot_FreeStringW(ZebApi api, zeb_wchar* block)
{
    return FreeBlock(api, block, ZebMemory::Kind::String);
}
void* Slot_Alloc(ZebApi api, size_t size)
{
    return ListOperation(api, static_cast<void*>(nullptr),
                         [&](CZEBWrapper&) { return ZebMemory::Allocate(size, ZebMemory::Kind::Block); });
}
int Slot_Free(ZebApi api, void* block)
{
    return FreeBlock(api, block, ZebMemory::Kind::Block);
}

// The wide classifications take any code; the narrow ones only what they are
// defined for (EOF and unsigned char), so nothing reads outside their tables.
template <class Test> int Classify(ZebApi api, int c, Test test)
{
    // Negative codes, EOF among them, answer 0 without reaching test. The isw functions may return
    // any non-zero number for yes, so the result is reduced to 1 or 0; a dead handle also gives 0.
    return ListOperation(api, 0, [&](CZEBWrapper&) { return c >= 0 && test(wint_t(c)) ? 1 : 0; });
}
int Slot_IsAlpha(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswalpha(x); }); }
int Slot_IsUpper(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswupper(x); }); }
int Slot_IsLower(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswlower(x); }); }
// Compares with the ten ASCII digits, so the locale plays no part: '7' gives 1, the Arabic-Indic
// digit U+0663 gives 0.
int Slot_IsDigit(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return x >= L'0' && x <= L'9'; }); }
int Slot_IsXDigit(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswxdigit(x); }); }
int Slot_IsSpace(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswspace(x); }); }
int Slot_IsPunct(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswpunct(x); }); }
int Slot_IsAlnum(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswalnum(x); }); }
int Slot_IsPrint(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswprint(x); }); }
int Slot_IsGraph(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswgraph(x); }); }
int Slot_IsCntrl(ZebApi api, int c) { return Classify(api, c, [](wint_t x) { return std::iswcntrl(x); }); }
template <class Map> int MapCase(ZebApi api, int c, Map map)
{
    // A negative code comes back as it is, and so does any code when the handle is dead. The
    // mapped code goes through short: 'a' (97) becomes 65 with towupper, while a mapped code of
    // 40960 comes back as -24576.
    return ListOperation(api, c, [&](CZEBWrapper&) { return c < 0 ? c : int(short(map(wint_t(c)))); });
}
int Slot_ToUpper(ZebApi api, int c) { return MapCase(api, c, [](wint_t x) { return std::towupper(x); }); }
int Slot_ToLower(ZebApi api, int c) { return MapCase(api, c, [](wint_t x) { return std::towlower(x); }); }

// ---- translation ----

// The text through the application's translators, as QCoreApplication::translate finds it.
QString Translated(const QString& context, const QString& source)
{
    // Both byte arrays are named locals because translate gets bare pointers into them, which must
    // stay valid through the call. With no translation found, Qt gives back the source text.
    const QByteArray c = context.toUtf8(), t = source.toUtf8();
    return QCoreApplication::translate(c.constData(), t.constData());
}

int Slot_TranslateW(ZebApi api, const zeb_wchar* context, const zeb_wchar* source, zeb_wchar* buffer, int size)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        // Nothing is written here and the call still succeeds, so ZEB_RTNORM does not prove that a
        // text was stored.
        if (!buffer || size <= 0)
            return int(ZEB_RTNORM);
        const auto text = [](const zeb_wchar* t) { return t ? QString::fromUtf16(Wide(t)) : QString(); };
        // One unit is kept for the closing zero: with size 5, "Layer" is cut to "Laye" and the
        // zero lands at index 4.
        const QString translation = Translated(text(context), text(source)).left(size - 1);
        std::memcpy(buffer, translation.utf16(), std::size_t(translation.size()) * sizeof(zeb_wchar));
        buffer[translation.size()] = 0;
        return int(ZEB_RTNORM);
    });
}

int Slot_TranslateA(ZebApi api, const char* context, const char* source, char* buffer, int size)
{
    return ListOperation(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!buffer || size <= 0)
            return int(ZEB_RTNORM);
        // Cut at a character, never inside one.
        ZebSystem::CopyOut(Translated(QString::fromUtf8(context ? context : ""),
                                      QString::fromUtf8(source ? source : "")),
                           buffer, size);
        return int(ZEB_RTNORM);
    });
}

// ---- database hooks ----

int Slot_AddDatabaseHookW(ZebApi api, ZebHookCallback callback, const zeb_wchar* application)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return w.AddDatabaseHookW(callback, Wide(application)); });
}
int Slot_AddDatabaseHookA(ZebApi api, ZebHookCallback callback, const char* application)
{
    return Slot_AddDatabaseHookW(api, callback, reinterpret_cast<const zeb_wchar*>(FromNarrow(application).c_str()));
}
// Just the callback identifies the hook here; the application name given on adding is not asked
// for.
int Slot_RemoveDatabaseHook(ZebApi api, ZebHookCallback callback)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.RemoveDatabaseHook(callback); });
}
int Slot_RemoveAllDatabaseHooks(ZebApi api)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) { return w.RemoveAllDatabaseHooks(); });
}
int Slot_GetHookedEntityPair(ZebApi api, const ZebName* name, ZebName* entity)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.GetHookedEntityPair(name, entity); });
}
int Slot_GetHookCount(ZebApi api)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) { return w.GetHookCount(); });
}
int Slot_IsHookActive(ZebApi api)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) { return w.IsHookActive(); });
}
int Slot_IsHookActive2(ZebApi api)
{
    return Slot_IsHookActive(api);
}
// A list handed in whose records lead back into it would keep every walk
// over it going for ever: the table refuses it before the slot sees it.
template <class Rb> bool Loops(const Rb* list)
{
    // Slow moves by one record and fast by two: in a closed chain fast catches up with slow, in an
    // open one it reaches the end. Slow is compared with the record fast is about to reach. For
    // a->b->a the first pass compares b with a, the second a with a, which answers true. A null
    // list or a single open record gives false without entering the loop.
    const Rb* slow = list;
    for (const Rb* fast = list; fast && fast->rbnext; fast = fast->rbnext->rbnext) {
        slow = slow->rbnext;
        if (slow == fast->rbnext->rbnext)
            return true;
    }
    return false;
}
// Picked for lists a slot takes as const. A non-const record pointer, as in Slot_RelRbW, matches
// the template below better, because this overload would need const added; such pointers, and
// pointers to a list pointer, are therefore not walked.
bool LoopsIn(const zeb_resbufW* list) { return Loops(list); }
bool LoopsIn(const zeb_resbufA* list) { return Loops(list); }
// Records the caller hands out to be filled are not walked.
template <class Other> bool LoopsIn(const Other&) { return false; }

// The failure value by return type: ZEB_RTERROR for int, otherwise the type's empty value, which
// is null for a pointer.
template <class Result> Result Refused()
{
    if constexpr (std::is_same_v<Result, int>)
        return int(ZEB_RTERROR);
    else
        return Result{};
}

// The general form has no body, so a function that fits neither specialization, say one without a
// leading ZebApi, stops the build instead of entering the table unchecked.
template <class Function> struct LoopsRefused;
template <class Result, class... Args> struct LoopsRefused<Result (*)(ZebApi, Args...)>
{
    // One static function is made per slot, with the slot fixed as a template argument; it carries
    // no state, so its plain address fits a table member of the same signature.
    template <Result (*Slot)(ZebApi, Args...)> static Result Call(ZebApi api, Args... args)
    {
        // The fold asks LoopsIn about the arguments in turn and stops at the first true; the
        // closing false lets a slot with no argument beyond the handle go straight to its call.
        if (!(LoopsIn(args) || ... || false))
            return Slot(api, args...);
        // A void slot has no value to report with: it is not run, and ERRNO is left as it was.
        if constexpr (std::is_void_v<Result>) {
            return;
        } else {
            const Result refused = Refused<Result>();
            // ERRNO belongs to the wrapper, so the handle has to be resolved first; a dead one
            // gives the same refused value.
            return Guarded(api, refused, [refused](CZEBWrapper& w) {
                w.SetErrno(ZEB_ERRNO_LIST_LOOPS);
                return refused;
            });
        }
    }
    template <Result (*Slot)(ZebApi, Args...)> static auto Wrapped() { return &Call<Slot>; }
};
// Variable arguments cannot be handed on: such a slot checks its own.
template <class Result, class... Args> struct LoopsRefused<Result (*)(ZebApi, Args..., ...)>
{
    template <Result (*Slot)(ZebApi, Args..., ...)> static auto Wrapped() { return Slot; }
};

ZebAddOnTable MakeTable()
{
    ZebAddOnTable table;
    // Zeroed first, so a member that no line below sets is null rather than a stray value.
    std::memset(&table, 0, sizeof(table));
    table.size = uint32_t(sizeof(ZebAddOnTable));
    table.version = ZEB_ADDON_VERSION;
    table.slotCount = ZEB_ADDON_SLOT_COUNT;
    table.HMAPI = &Slot_HMAPI;
// Both macros must be defined before the include, which supplies the slot lines that use them. The
// member name is pasted after Slot_, so function and member names must match letter by letter, and
// the pointer must have the member's exact type or the build fails.
#define ZEB_TYPED_SLOT(index, name, member) \
    table.member = LoopsRefused<decltype(&Slot_##member)>::template Wrapped<&Slot_##member>();
// The address is assigned without a cast, so generic members must have the type of
// Slot_Unprovided. Providing such a slot means giving it a typed line and a Slot_ function of its
// own.
#define ZEB_GENERIC_SLOT(index, name, member) table.member = &Slot_Unprovided;
#include "api/ZebSlots.inc"
#undef ZEB_TYPED_SLOT
#undef ZEB_GENERIC_SLOT
    return table;
}

} // namespace

const ZebAddOnTable& CZEBWrapper::Table()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // holders of it. The language lets one thread run MakeTable while others wait.
    static const ZebAddOnTable table = MakeTable();
    return table;
}
