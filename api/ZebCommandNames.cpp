// Commands switched off and on by modules, their names translated between
// global and local, and the command mode a module keeps in its document.

#include "api/ZebSlotSupport.h"
#include "api/ZebSlotsMore.h"
#include "api/ZebMemory.h"

#include "command/CHmCommandContextImpl.h"
#include "drawing/OdEdCommandStack.h"
#include "kernel/CHmCommandToken.h"

#include <QString>

using ZebSlot::FromNarrow;
using ZebSlot::Guarded;

namespace {

// The command of that name as the module wrote it, global or local, in any group.
OdEdCommandPtr Named(const QString& name)
{
    // A missing command stack and an empty name both give a null pointer, so callers have one test
    // for "no such command".
    OdEdCommandStackPtr stack = odedRegCmds();
    if (stack.isNull() || name.isEmpty())
        return OdEdCommandPtr();
    return stack->lookupCmd(OdString(name));
}

// The four undefine and redefine slots end here and differ only in off. A null name becomes an
// empty string, which Named refuses, so it answers ZEB_RTERROR like an unknown command.
int Switch(ZebApi api, const char16_t* name, bool off)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        OdEdCommandPtr command = Named(name ? QString::fromUtf16(name) : QString());
        if (command.isNull())
            return int(ZEB_RTERROR);
        HmSetCommandUndefined(command.get(), off);
        return int(ZEB_RTNORM);
    });
}

// Char picks the encoding: two-byte characters get UTF-16, char gets UTF-8. A failed allocation
// leaves *out null and answers ZEB_RTERROR.
template <class Char> int HandOut(const QString& text, Char** out)
{
    Char* block = nullptr;
    if constexpr (sizeof(Char) == sizeof(char16_t)) {
        block = reinterpret_cast<Char*>(
            ZebMemory::NewString(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
    } else {
        // The length must be taken from the converted bytes: "é" is one UTF-16 unit but two UTF-8
        // bytes, so text.size() would cut the string short.
        const QByteArray bytes = text.toUtf8();
        block = ZebMemory::NewString(bytes.constData(), std::size_t(bytes.size()));
    }
    *out = block;
    return block ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
}

} // namespace

int Slot_SetCommandMode(ZebApi api, int32_t mode)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        // A document without a command context keeps no mode, and the call still answers
        // ZEB_RTNORM.
        if (CHmCommandContextImpl* context = CHmCommandContextImpl::Of(w.GetDocument()))
            context->SetCounter(mode);
        return int(ZEB_RTNORM);
    });
}

int Slot_UndefineCommandW(ZebApi api, const zeb_wchar* name)
{
    return Switch(api, ZebSlot::Wide(name), true);
}
int Slot_UndefineCommandA(ZebApi api, const char* name)
{
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // stays valid for the whole of Switch.
    return Switch(api, FromNarrow(name).c_str(), true);
}
int Slot_RedefineCommandW(ZebApi api, const zeb_wchar* name)
{
    return Switch(api, ZebSlot::Wide(name), false);
}
int Slot_RedefineCommandA(ZebApi api, const char* name)
{
    return Switch(api, FromNarrow(name).c_str(), false);
}

int Slot_GetCommandNameW(ZebApi api, const zeb_wchar* name, zeb_wchar** out)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        if (!out)
            return int(ZEB_RTERROR);
        *out = nullptr;
        // Global names are tried first, so a word that is one command's global name and another's
        // local name is taken as the global one.
        OdEdCommandStackPtr stack = odedRegCmds();
        const OdString given(name ? QString::fromUtf16(ZebSlot::Wide(name)) : QString());
        if (stack.isNull() || given.isEmpty())
            return int(ZEB_RTERROR);
        // A global name gives the local one, a local name the global one.
        if (OdEdCommandPtr command = stack->lookupCmd(given, OdEdCommandStack::kGlobalName); !command.isNull())
            return HandOut(command->localName().qString(), out);
        if (OdEdCommandPtr command = stack->lookupCmd(given, OdEdCommandStack::kLocalName); !command.isNull())
            return HandOut(command->globalName().qString(), out);
        return int(ZEB_RTERROR);
    });
}

// Named accepts either kind of name here and the global name is handed out in both cases, while
// the wide form translates in both directions.
int Slot_GetCommandNameA(ZebApi api, const char* name, char** out)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        if (!out)
            return int(ZEB_RTERROR);
        *out = nullptr;
        OdEdCommandPtr command = Named(QString::fromUtf8(name ? name : ""));
        return command.isNull() ? int(ZEB_RTERROR) : HandOut(command->globalName().qString(), out);
    });
}
