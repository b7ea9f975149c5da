/*
 * Reads and writes drawings through format modules that are loaded on first use. Each public read
 * or write picks a row of kModules, and FindEntry casts the address FindAny got from the loaded
 * module to the type of that entry point. ReadFile, CanRead and CanWrite start from a file type
 * number and map it to a module first. The handles in m_modules are shared by all these calls, and
 * m_lastError is cleared at each entry point lookup. FreeModules empties the handles, after which
 * the next use loads again.
 */
#include "document/CHmIOImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdRxDynamicLinker.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// What is known of each module, in the order of CHmIOImpl::Module.
struct ModuleFacts
{
    const char* format;   // for messages
    const char* fileName; // as registered with the linker
    int fileType;         // of the file facts (CHmFileData)
    const char* reader;   // entry points
    const char* writer;
};

const ModuleFacts kModules[] = {
    {"QDX", "HMQDXIO.DLL", 3, "QDXIO_READQDXFILE", "QDXIO_WRITEQDXFILE"},
    {"DWF", "HMDWFIO.DLL", 4, "DWFIO_READDWFFILE", "DWFIO_WRITEDWFFILE"},
    {"SHP", "HMSHPIO.DLL", 6, "SHPIO_READSHPFILE", "SHPIO_WRITESHPFILE"},
};
// Catches a row added or left out (kShpModule is 2, so three rows), but not rows in the wrong
// order, which would pair a module with another's names.
static_assert(std::size(kModules) == CHmIOImpl::kShpModule + 1, "one row a module");

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmIOImpl", text);
}

const char* FormatName(CHmIOImpl::Module module)
{
    return kModules[module].format;
}

const char16_t* Utf16(const CHmString& path)
{
    // QString already holds UTF-16, so the cast changes only the pointer type and no text is
    // converted.
    return reinterpret_cast<const char16_t*>(path.qstring().utf16());
}

// Type 4 fails against row 0 (3) and matches row 1, giving kDwfModule. Type 5 matches no row: the
// result is false and module stays unset, so callers must test the result before using it.
bool ModuleOfFileType(int fileType, CHmIOImpl::Module& module)
{
    for (int m = CHmIOImpl::kQdxModule; m <= CHmIOImpl::kShpModule; ++m) {
        if (kModules[m].fileType == fileType) {
            module = CHmIOImpl::Module(m);
            return true;
        }
    }
    return false;
}

} // namespace

const char* CHmIOImpl::ModuleFileName(Module module)
{
    return kModules[module].fileName;
}

CHmFormatModule* CHmIOImpl::Load(Module module)
{
    // A reference into m_modules, so that the assignment below keeps the module for later calls.
    OdRxModulePtr& handle = m_modules[module];
    if (handle.isNull()) {
        const OdString fileName(ModuleFileName(module));
        try {
            // A failure can arrive as an exception or as a null handle. Both leave the slot null,
            // so the next call tries again.
            handle = odrxDynamicLinker()->loadModule(fileName, true);
        } catch (const OdError& error) {
            // A module that is there but fails to start is as good as absent.
            handle.release();
            // The texts go to one arg call, which fills all places in a single pass; a percent
            // sign followed by a digit inside the error description is therefore not taken for a
            // place.
            m_lastError = CHmString(Tr("The %1 format module (%2) could not be loaded: %3")
                                        .arg(QLatin1String(FormatName(module)), fileName.qString(),
                                             error.description().qString()));
            return nullptr;
        }
        if (handle.isNull()) {
            m_lastError = CHmString(Tr("The %1 format module (%2) is not available in this program; "
                                       "%1 files cannot be read or written.")
                                        .arg(QLatin1String(FormatName(module)), fileName.qString()));
            return nullptr;
        }
    }
    return dynamic_cast<CHmFormatModule*>(handle.get());
}

CHmFormatEntry::Any CHmIOImpl::FindAny(Module module, const char* name)
{
    // Cleared first, so that a failure inside the module itself does not show the reason of an
    // earlier call.
    m_lastError = CHmString();
    if (m_modules[module].isNull() && !Load(module))
        return nullptr;
    CHmFormatModule* formatModule = dynamic_cast<CHmFormatModule*>(m_modules[module].get());
    CHmFormatEntry::Any entry = formatModule ? formatModule->FindEntryPoint(name) : nullptr;
    if (!entry)
        m_lastError = CHmString(Tr("The %1 format module (%2) has no entry point %3.")
                                    .arg(QLatin1String(FormatName(module)),
                                         QLatin1String(ModuleFileName(module)), QLatin1String(name)));
    return entry;
}

template <class Entry>
Entry CHmIOImpl::FindEntry(Module module, const char* name)
{
    // The compiler cannot check this cast: Entry must be the exact signature of the function
    // registered under name, or the call is undefined. A null address stays null, which callers
    // test.
    return reinterpret_cast<Entry>(FindAny(module, name));
}

OdDbDatabasePtr CHmIOImpl::ReadQdxFile(const CHmString& path, int& version)
{
    // version goes to the module by reference; when no entry point is found it keeps the caller's
    // value.
    if (auto entry = FindEntry<CHmFormatEntry::ReadQdxFile>(kQdxModule, kModules[kQdxModule].reader))
        return entry(Utf16(path), version);
    return OdDbDatabasePtr();
}

bool CHmIOImpl::WriteQdxFile(OdDbDatabasePtr database, const CHmString& path, int version)
{
    if (auto entry = FindEntry<CHmFormatEntry::WriteQdxFile>(kQdxModule, kModules[kQdxModule].writer))
        return entry(database, Utf16(path), version);
    return false;
}

OdDbDatabasePtr CHmIOImpl::ReadDwfFile(const CHmString& path)
{
    if (auto entry = FindEntry<CHmFormatEntry::ReadDwfFile>(kDwfModule, kModules[kDwfModule].reader))
        return entry(Utf16(path));
    return OdDbDatabasePtr();
}

bool CHmIOImpl::WriteDwfFile(OdDbDatabasePtr database, const CHmString& path)
{
    // This entry point takes a plain pointer, unlike the QDX writer; the database parameter holds
    // its reference until the call returns.
    if (auto entry = FindEntry<CHmFormatEntry::WriteDwfFile>(kDwfModule, kModules[kDwfModule].writer))
        return entry(database.get(), Utf16(path));
    return false;
}

OdDbDatabasePtr CHmIOImpl::ReadShpFile(const CHmString& path)
{
    if (auto entry = FindEntry<CHmFormatEntry::ReadShpFile>(kShpModule, kModules[kShpModule].reader))
        return entry(Utf16(path));
    return OdDbDatabasePtr();
}

bool CHmIOImpl::WriteShpFile(OdDbDatabasePtr database, const CHmString& path)
{
    if (auto entry = FindEntry<CHmFormatEntry::WriteShpFile>(kShpModule, kModules[kShpModule].writer))
        return entry(database.get(), Utf16(path));
    return false;
}

OdDbDatabasePtr CHmIOImpl::ReadFile(int fileType, const CHmString& path, int& qdxVersion)
{
    Module module;
    if (!ModuleOfFileType(fileType, module)) {
        m_lastError = CHmString(Tr("Files of this kind are not read by a format module."));
        return OdDbDatabasePtr();
    }
    // Only the QDX branch uses qdxVersion; for the other types it is left as the caller set it.
    switch (module) {
    case kQdxModule:
        return ReadQdxFile(path, qdxVersion);
    case kDwfModule:
        return ReadDwfFile(path);
    case kShpModule:
        return ReadShpFile(path);
    }
    return OdDbDatabasePtr();
}

void CHmIOImpl::FreeModules()
{
    for (int module = kQdxModule; module <= kShpModule; ++module) {
        OdRxModulePtr& handle = m_modules[module];
        if (handle.isNull())
            continue;
        // Taken while the handle is still set, since the unload below needs the name after the
        // handle is gone.
        const OdString name = handle->moduleName();
        // Our reference must go before the unload, or the handle would point into a module that
        // may no longer be in memory.
        handle.release();
        // The linker counted one use per load: give that one back.
        odrxDynamicLinker()->unloadModule(name);
    }
}

bool CHmIOImpl::CanRead(int fileType)
{
    Module module;
    // The order of the tests matters: module has a value only once ModuleOfFileType has returned
    // true. The lookup runs no reader, but it may load the module and it resets m_lastError.
    return ModuleOfFileType(fileType, module) && FindAny(module, kModules[module].reader) != nullptr;
}

bool CHmIOImpl::CanWrite(int fileType)
{
    Module module;
    return ModuleOfFileType(fileType, module) && FindAny(module, kModules[module].writer) != nullptr;
}
