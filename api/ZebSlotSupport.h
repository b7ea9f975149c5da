#pragma once

// What every slot of the table does around its work: resolve the handle, let
// no exception out, and convert ANSI (UTF-8) arguments for the wide forms.

#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"

#include <QString>

#include <string>

namespace ZebSlot {

// Runs work on the handle's wrapper; fallback for a dead handle or an exception.
template <class Result, class Work> Result Guarded(ZebApi api, Result fallback, Work work)
{
    CZEBWrapper* wrapper = CZEBWrapper::FromHandle(api);
    if (!wrapper)
        return fallback;
    try {
        return work(*wrapper);
    } catch (...) {
        wrapper->SetErrno(ZEB_ERRNO_INTERNAL);
        return fallback;
    }
}

inline const char16_t* Wide(const zeb_wchar* text)
{
    return reinterpret_cast<const char16_t*>(text);
}

// An ANSI (UTF-8) argument as the wide form takes it: null becomes empty.
inline std::u16string FromNarrow(const char* text)
{
    const QString wide = QString::fromUtf8(text ? text : "");
    return std::u16string(reinterpret_cast<const char16_t*>(wide.utf16()), std::size_t(wide.size()));
}

inline const zeb_wchar* AsZeb(const std::u16string& text)
{
    return reinterpret_cast<const zeb_wchar*>(text.c_str());
}

// An ANSI list answered by its wide form's slot: a wide copy lives for the call.
template <class Call> int WithWideList(const zeb_resbufA* list, Call call)
{
    zeb_resbufW* wide = ZebLists::ConvertToW(list);
    const int result = call(wide);
    ZebLists::RelRbW(wide);
    return result;
}

// A wide list answered through an ANSI form's out pointer: converted, and the
// wide list freed.
inline void HandOutAsA(zeb_resbufW* wide, zeb_resbufA** out)
{
    if (out)
        *out = ZebLists::ConvertToA(wide);
    ZebLists::RelRbW(wide);
}

} // namespace ZebSlot
