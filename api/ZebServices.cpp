// LISP symbols and calls, applications, names, window ids, images and the
// undo record of the add-on interface.

#include "api/ZebServices.h"

#include "api/CHmImages.h"
#include "api/CZEBModules.h"
#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebResBufs.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSlotsMore.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdEditor.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmApplications.h"
#include "kernel/CHmCommandToken.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CVaVUVOKernel.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QWidget>

using ZebSlot::AsZeb;
using ZebSlot::FromNarrow;
using ZebSlot::Guarded;
using ZebSlot::Wide;

namespace {

// Null gives a null QString, which also counts as empty, so callers need only one test for a
// missing or an empty text.
QString Text(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// A static inside the function is built on first use, so the source can be set from another file's
// static initialisation. It holds a function instead of a pointer, so the registry is asked for
// afresh at each use.
std::function<CHmApplications*()>& RegistrySource()
{
    static std::function<CHmApplications*()> source;
    return source;
}

// Calling an empty std::function would throw, hence the test. The source may itself answer null,
// so callers must check the result in either case.
CHmApplications* Registry()
{
    return RegistrySource() ? RegistrySource()() : nullptr;
}

// Null when the document has no CHmDocumentImpl, no LISP bridge, or a bridge that is not a
// CVaVUVOKernel; dynamic_cast passes a null bridge through as null.
CVaVUVOKernel* KernelOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? dynamic_cast<CVaVUVOKernel*>(own->GetLispBridge()) : nullptr;
}

// The engine's 0 or -1 as a result code.
int Answer(int engineResult)
{
    return engineResult == 0 ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
}

// Searches the whole command stack, not just one end: with a depth of 3 and a command only in the
// token at index 2, the answer is true. Tokens without a command are passed over. Without a
// context the loop never starts and the answer is false.
bool CommandRuns(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    const CHmCommandContext* context = own ? own->GetCommandContext() : nullptr;
    for (int i = 0; context && i < context->GetCommandDepth(); ++i)
        if (const CHmCommandToken* token = context->GetCommandAt(i); token && token->GetCommand())
            return true;
    return false;
}

} // namespace

// Replaces the source set before. An empty function unsets it, after which Registry() answers
// null.
void ZebServices::SetApplicationRegistry(std::function<CHmApplications*()> registry)
{
    RegistrySource() = std::move(registry);
}

// ---- LISP symbols and calls -------------------------------------------------------------

int CZEBWrapper::GetSymW(const char16_t* name, zeb_resbufW** value)
{
    // Clearing ERRNO comes before the checks, so that a code left by an earlier call is not read
    // as this call's.
    ResetCallState();
    // The out pointer is cleared before anything can fail, so a caller that releases the list
    // after an error meets null and not a stale pointer.
    if (value)
        *value = nullptr;
    CHmLispEngine* engine = Engine();
    if (!m_document || !engine || !value || Text(name).trimmed().isEmpty())
        return ZEB_RTERROR;
    OdResBufPtr chain;
    // Trimming served only to refuse a blank name; the engine gets the name with the spaces it
    // came with.
    if (engine->GetSymbol(OdString(Text(name)), chain) != 0)
        return ZEB_RTERROR;
    *value = ZebResBufs::FromOdResBuf(chain.get());
    // A null list has two meanings. If the engine gave no chain, the call succeeded and there is
    // nothing to list; if it gave one that did not convert, the answer is ZEB_RTNOMEM.
    return *value || chain.isNull() ? int(ZEB_RTNORM) : int(ZEB_RTNOMEM);
}

int CZEBWrapper::PutSymW(const char16_t* name, const zeb_resbufW* value)
{
    ResetCallState();
    CHmLispEngine* engine = Engine();
    if (!m_document || !engine || Text(name).trimmed().isEmpty())
        return ZEB_RTERROR;
    // The smart pointer keeps the converted list alive through PutSymbol, which is given only the
    // raw pointer.
    OdResBufPtr chain = ZebResBufs::ToOdResBuf(value, Elevation());
    return Answer(engine->PutSymbol(OdString(Text(name)), chain.get()));
}

// Unlike the value of GetSymW, result may be null: the call still runs and its answer is dropped.
int CZEBWrapper::InvokeW(const zeb_resbufW* call, zeb_resbufW** result)
{
    ResetCallState();
    if (result)
        *result = nullptr;
    CHmLispEngine* engine = Engine();
    if (!m_document || !engine || !call)
        return ZEB_RTERROR;
    OdResBufPtr chain = ZebResBufs::ToOdResBuf(call, Elevation());
    OdResBufPtr answer;
    if (engine->Invoke(chain.get(), answer) != 0)
        return ZEB_RTERROR;
    // The outcome of this conversion does not enter the result code, so a caller must test the
    // list for null even after ZEB_RTNORM.
    if (result)
        *result = ZebResBufs::FromOdResBuf(answer.get());
    return ZEB_RTNORM;
}

// The command name is trimmed and upper-cased, so " myCmd " is registered as "MYCMD". Command and
// topic are required, while a missing help file goes on as an empty text.
int CZEBWrapper::RegisterLispCommandW(const char16_t* command, const char16_t* helpFile, const char16_t* helpTopic)
{
    ResetCallState();
    const QString name = Text(command).trimmed().toUpper();
    const QString topic = Text(helpTopic);
    if (name.isEmpty() || topic.isEmpty())
        return ZEB_RTERROR;
    CVaVUVOKernel* kernel = KernelOf(m_document);
    if (!GetDatabase() || !kernel)
        return ZEB_RTERROR;
    // The temporary strings live until the whole expression ends, so their c_str() pointers are
    // valid while SetCommandHelp runs and no longer.
    return Answer(kernel->SetCommandHelp(OdString(name).c_str(), OdString(Text(helpFile)).c_str(),
                                         OdString(topic).c_str()));
}

// ---- applications -----------------------------------------------------------------------

int CZEBWrapper::GetLoadedAppsW(int flags, zeb_resbufW** list)
{
    ResetCallState();
    if (!list)
        return ZEB_RTERROR;
    *list = nullptr;
    // Keeps the three kind bits 1, 2 and 4 and the name option 0x100. If none of these is set, all
    // three kinds are listed: 0 and 8 both become 7. With 0x100 alone no kind is chosen, and the
    // call succeeds with a null list.
    flags &= 0x107;
    if ((flags & 7) == 0 && (flags & 0x100) == 0)
        flags = 7;
    QStringList names;
    // Bit 0, LISP applications: the engine keeps no list of the files it loaded.
    if (flags & 2) {
        // Modules of the dynamic linker come first, then the paths CZEBModules reports. Nothing
        // removes duplicates between the two sources.
        if (OdRxDynamicLinker* linker = odrxDynamicLinker())
            for (OdUInt32 i = 0; i < linker->getModuleCount(); ++i)
                if (OdRxModulePtr module = linker->getModuleAt(i); !module.isNull())
                    names << module->moduleName().qString();
        names << CZEBModules::LoadedPaths();
    }
    // Only the names from the registry are upper-cased; those of bit 2 keep their case.
    if (flags & 4) {
        if (CHmApplications* registry = Registry()) {
            std::vector<CHmAppInfo*> apps;
            registry->ListApplicationsByType(apps);
            for (CHmAppInfo* app : apps)
                if (app)
                    names << app->GetFileName().qstring().toUpper();
        }
    }
    // The list grows in a local and is handed out only when complete. If an append fails, the part
    // built so far is released and *list stays null.
    zeb_resbufW* built = nullptr;
    for (const QString& each : names) {
        // With 0x100 only the last part of the path is kept: "/opt/tools/a.so" becomes "a.so".
        const QString name = (flags & 0x100) ? QFileInfo(each).fileName() : each;
        if (!ZebLists::AppendW(built, ZEB_RTSTR, name.utf16())) {
            ZebLists::RelRbW(built);
            return ZEB_RTNOMEM;
        }
    }
    *list = built;
    return ZEB_RTNORM;
}

int CZEBWrapper::LoadAppW(const char16_t* file)
{
    ResetCallState();
    CHmApplications* registry = Registry();
    if (!GetDatabase() || !registry || Text(file).isEmpty())
        return ZEB_RTERROR;
    CHmAppInfo* app = registry->LoadApplication(m_document, CHmString(Text(file)));
    // An application that comes back is not yet a loaded one, so its load state decides too: state
    // 3 and kLoadFailed both count as failure.
    if (!app || app->GetLoadState() == 3 || app->GetLoadState() == CHmAppInfo::kLoadFailed)
        return ZEB_RTERROR;
    return ZEB_RTNORM;
}

// Only a null or empty name is refused here; beyond that the registry's yes or no becomes the
// result code.
int CZEBWrapper::UnloadAppW(const char16_t* application)
{
    ResetCallState();
    CHmApplications* registry = Registry();
    if (!GetDatabase() || !registry || Text(application).isEmpty())
        return ZEB_RTERROR;
    return registry->UnloadApplication(m_document, CHmString(Text(application))) ? ZEB_RTNORM : ZEB_RTERROR;
}

// ---- names and windows ------------------------------------------------------------------

int CZEBWrapper::IsValidSymbolNameW(const char16_t* name, int mode)
{
    // Modes 0 and 1 are accepted and lead to the same test; another mode is an error whatever the
    // name.
    ResetCallState();
    if (!GetDatabase() || (mode != 0 && mode != 1))
        return ZEB_RTERROR;
    // Block and external-reference names follow the same rules here: a
    // table record's name of at most 255 characters.
    const QString text = Text(name);
    // The length counts UTF-16 units, so a character outside the basic plane counts as two. 255
    // units still pass and 256 do not.
    return text.size() <= 255 && OdDbSymbolTable::isValidName(OdString(text)) ? ZEB_RTNORM : ZEB_RTERROR;
}

// Both pointers are required, and nothing is written unless the main window exists. If the frame
// has no workspace, the call still succeeds and *documentArea keeps the caller's value, so callers
// should set it beforehand.
int CZEBWrapper::GetMainWindowHandles(uint64_t* mainWindow, uint64_t* documentArea)
{
    ResetCallState();
    if (!mainWindow || !documentArea)
        return ZEB_RTERROR;
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    QWidget* window = frame ? frame->GetWidget() : nullptr;
    if (!window)
        return ZEB_RTERROR;
    // Window-system ids, never addresses: the document area draws in the
    // native window it lies in, and asking is no reason to give it one of its own.
    *mainWindow = frame->GetWindowHandle();
    // effectiveWinId() gives the id of the nearest native parent, where winId() would make Qt
    // create a native window for the area.
    if (QWidget* area = frame->GetWorkspace())
        *documentArea = uint64_t(area->effectiveWinId());
    return ZEB_RTNORM;
}

// ---- undo ---------------------------------------------------------------------------------

int CZEBWrapper::StartUndoRecord()
{
    // ERRNO is not cleared here, since other operations call this in the middle of their work, as
    // XformSs does.
    CHmDatabase* database = GetDatabase();
    if (!database)
        return ZEB_RTERROR;
    // A running command's own undo step covers the change; a LISP expression
    // typed or read from a script is no command and has no undo step.
    if (CommandRuns(m_document))
        return ZEB_RTNORM;
    // The user interface's editor reactor resets the flag as each LISP
    // evaluation starts and ends.
    if (!m_undoOpen) {
        // The flag joins the changes of one evaluation: three changes in one LISP expression open
        // one record, because the second and third find it set.
        m_undoOpen = true;
        database->startUndoRecord();
    }
    return ZEB_RTNORM;
}

// ---- slots ---------------------------------------------------------------------------------

int Slot_GetSymW(ZebApi api, const zeb_wchar* name, zeb_resbufW** value)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.GetSymW(Wide(name), value); });
}
int Slot_GetSymA(ZebApi api, const char* name, zeb_resbufA** value)
{
    zeb_resbufW* wide = nullptr;
    // A null value is passed on as null, so that the wide form refuses the call. The temporary
    // text made from the name lives until this statement ends, which covers the call.
    const int result = Slot_GetSymW(api, AsZeb(FromNarrow(name)), value ? &wide : nullptr);
    // Runs after a failure too, so *value is written whatever the result code says.
    ZebSlot::HandOutAsA(wide, value);
    return result;
}
int Slot_PutSymW(ZebApi api, const zeb_wchar* name, const zeb_resbufW* value)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.PutSymW(Wide(name), value); });
}
int Slot_PutSymA(ZebApi api, const char* name, const zeb_resbufA* value)
{
    const std::u16string wide = FromNarrow(name);
    return ZebSlot::WithWideList(value, [&](const zeb_resbufW* list) { return Slot_PutSymW(api, AsZeb(wide), list); });
}
int Slot_InvokeW(ZebApi api, const zeb_resbufW* call, zeb_resbufW** result)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.InvokeW(call, result); });
}
int Slot_InvokeA(ZebApi api, const zeb_resbufA* call, zeb_resbufA** result)
{
    zeb_resbufW* wide = nullptr;
    // Two conversions surround the call: WithWideList makes and frees the wide arguments, and the
    // answer stays in wide until HandOutAsA converts and frees it.
    const int answer =
        ZebSlot::WithWideList(call, [&](const zeb_resbufW* list) { return Slot_InvokeW(api, list, result ? &wide : nullptr); });
    ZebSlot::HandOutAsA(wide, result);
    return answer;
}
int Slot_RegisterLispCommandW(ZebApi api, const zeb_wchar* command, const zeb_wchar* helpFile,
                              const zeb_wchar* helpTopic)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        return w.RegisterLispCommandW(Wide(command), Wide(helpFile), Wide(helpTopic));
    });
}
int Slot_RegisterLispCommandA(ZebApi api, const char* command, const char* helpFile, const char* helpTopic)
{
    // A null command or topic turns into an empty text, which the wide form refuses; a null help
    // file turns into one it accepts.
    return Slot_RegisterLispCommandW(api, AsZeb(FromNarrow(command)), AsZeb(FromNarrow(helpFile)),
                                     AsZeb(FromNarrow(helpTopic)));
}
int Slot_GetLoadedAppsW(ZebApi api, int flags, zeb_resbufW** list)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.GetLoadedAppsW(flags, list); });
}
int Slot_GetLoadedAppsA(ZebApi api, int flags, zeb_resbufA** list)
{
    zeb_resbufW* wide = nullptr;
    // A null list must reach the wide form as null, or it would build a list for nobody.
    const int result = Slot_GetLoadedAppsW(api, flags, list ? &wide : nullptr);
    ZebSlot::HandOutAsA(wide, list);
    return result;
}
int Slot_LoadAppW(ZebApi api, const zeb_wchar* file)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.LoadAppW(Wide(file)); });
}
int Slot_LoadAppA(ZebApi api, const char* file)
{
    // Null becomes an empty name, which LoadAppW answers with an error.
    return Slot_LoadAppW(api, AsZeb(FromNarrow(file)));
}
int Slot_UnloadAppW(ZebApi api, const zeb_wchar* application)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.UnloadAppW(Wide(application)); });
}
int Slot_UnloadAppA(ZebApi api, const char* application)
{
    return Slot_UnloadAppW(api, AsZeb(FromNarrow(application)));
}
int Slot_IsValidSymbolNameW(ZebApi api, const zeb_wchar* name, int mode)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.IsValidSymbolNameW(Wide(name), mode); });
}
int Slot_IsValidSymbolNameA(ZebApi api, const char* name, int mode)
{
    return Slot_IsValidSymbolNameW(api, AsZeb(FromNarrow(name)), mode);
}
int Slot_GetMainWindowHandles(ZebApi api, uint64_t* mainWindow, uint64_t* documentArea)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return w.GetMainWindowHandles(mainWindow, documentArea); });
}
int Slot_StartUndoRecord(ZebApi api)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) { return w.StartUndoRecord(); });
}

// The image service needs no drawing: it clears ERRNO and answers while unbound.
template <class Work> int ImageOperation(ZebApi api, Work work)
{
    // The call state is cleared inside the guarded part and before the work, so an error code set
    // for an exception afterwards survives. The work must answer int, like the fallback.
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        return work();
    });
}
int Slot_AddImageLibW(ZebApi api, const zeb_wchar* library, const zeb_wchar* image, const zeb_wchar* file, short type)
{
    return ImageOperation(api, [&] {
        // The service answers yes or no, which is turned into a result code here; null texts reach
        // it as empty ones.
        return CHmImages::ZMLB_AddImageLib(Text(Wide(library)), Text(Wide(image)), Text(Wide(file)), type)
                   ? int(ZEB_RTNORM)
                   : int(ZEB_RTERROR);
    });
}
int Slot_AddImageLibA(ZebApi api, const char* library, const char* image, const char* file, short type)
{
    return Slot_AddImageLibW(api, AsZeb(FromNarrow(library)), AsZeb(FromNarrow(image)), AsZeb(FromNarrow(file)), type);
}
int Slot_GetImageTypeW(ZebApi api, const zeb_wchar* library, const zeb_wchar* image)
{
    // Answers the service's type number, not a result code; Guarded adds ZEB_RTERROR for a dead
    // handle or an exception.
    return ImageOperation(api, [&] { return int(CHmImages::ZMLB_GetImageType(Text(Wide(library)), Text(Wide(image)))); });
}
int Slot_GetImageTypeA(ZebApi api, const char* library, const char* image)
{
    return Slot_GetImageTypeW(api, AsZeb(FromNarrow(library)), AsZeb(FromNarrow(image)));
}
int Slot_DelImageLibW(ZebApi api, const zeb_wchar* library, const zeb_wchar* image)
{
    return ImageOperation(api, [&] {
        return CHmImages::ZMLB_DelImageLib(Text(Wide(library)), Text(Wide(image))) ? int(ZEB_RTNORM)
                                                                                   : int(ZEB_RTERROR);
    });
}
int Slot_DelImageLibA(ZebApi api, const char* library, const char* image)
{
    return Slot_DelImageLibW(api, AsZeb(FromNarrow(library)), AsZeb(FromNarrow(image)));
}
