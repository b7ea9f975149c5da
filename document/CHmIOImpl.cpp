#include "document/CHmIOImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdRxDynamicLinker.h"

#include <QCoreApplication>

namespace {

const char kReadQdx[] = "QDXIO_READQDXFILE";
const char kWriteQdx[] = "QDXIO_WRITEQDXFILE";
const char kReadDwf[] = "DWFIO_READDWFFILE";
const char kWriteDwf[] = "DWFIO_WRITEDWFFILE";
const char kReadShp[] = "SHPIO_READSHPFILE";
const char kWriteShp[] = "SHPIO_WRITESHPFILE";

// File types of the file facts that have a module.
const int kQdxFileType = 3;
const int kDwfFileType = 4;
const int kShpFileType = 6;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmIOImpl", text);
}

const char* FormatName(CHmIOImpl::Module module)
{
    switch (module) {
    case CHmIOImpl::kQdxModule:
        return "QDX";
    case CHmIOImpl::kDwfModule:
        return "DWF";
    case CHmIOImpl::kShpModule:
        return "SHP";
    }
    return "";
}

const char16_t* Utf16(const CHmString& path)
{
    return reinterpret_cast<const char16_t*>(path.qstring().utf16());
}

bool ModuleOfFileType(int fileType, CHmIOImpl::Module& module)
{
    switch (fileType) {
    case kQdxFileType:
        module = CHmIOImpl::kQdxModule;
        return true;
    case kDwfFileType:
        module = CHmIOImpl::kDwfModule;
        return true;
    case kShpFileType:
        module = CHmIOImpl::kShpModule;
        return true;
    default:
        return false;
    }
}

} // namespace

const char* CHmIOImpl::ModuleFileName(Module module)
{
    switch (module) {
    case kQdxModule:
        return "HMQDXIO.DLL";
    case kDwfModule:
        return "HMDWFIO.DLL";
    case kShpModule:
        return "HMSHPIO.DLL";
    }
    return "";
}

CHmFormatModule* CHmIOImpl::Load(Module module)
{
    OdRxModulePtr& handle = m_modules[module];
    if (handle.isNull()) {
        const OdString fileName(ModuleFileName(module));
        try {
            handle = odrxDynamicLinker()->loadModule(fileName, true);
        } catch (const OdError& error) {
            // A module that is there but fails to start is as good as absent.
            handle.release();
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
    return reinterpret_cast<Entry>(FindAny(module, name));
}

OdDbDatabasePtr CHmIOImpl::ReadQdxFile(const CHmString& path, int& version)
{
    if (auto entry = FindEntry<CHmFormatEntry::ReadQdxFile>(kQdxModule, kReadQdx))
        return entry(Utf16(path), version);
    return OdDbDatabasePtr();
}

bool CHmIOImpl::WriteQdxFile(OdDbDatabasePtr database, const CHmString& path, int version)
{
    if (auto entry = FindEntry<CHmFormatEntry::WriteQdxFile>(kQdxModule, kWriteQdx))
        return entry(database, Utf16(path), version);
    return false;
}

OdDbDatabasePtr CHmIOImpl::ReadDwfFile(const CHmString& path)
{
    if (auto entry = FindEntry<CHmFormatEntry::ReadDwfFile>(kDwfModule, kReadDwf))
        return entry(Utf16(path));
    return OdDbDatabasePtr();
}

bool CHmIOImpl::WriteDwfFile(OdDbDatabasePtr database, const CHmString& path)
{
    if (auto entry = FindEntry<CHmFormatEntry::WriteDwfFile>(kDwfModule, kWriteDwf))
        return entry(database.get(), Utf16(path));
    return false;
}

OdDbDatabasePtr CHmIOImpl::ReadShpFile(const CHmString& path)
{
    if (auto entry = FindEntry<CHmFormatEntry::ReadShpFile>(kShpModule, kReadShp))
        return entry(Utf16(path));
    return OdDbDatabasePtr();
}

bool CHmIOImpl::WriteShpFile(OdDbDatabasePtr database, const CHmString& path)
{
    if (auto entry = FindEntry<CHmFormatEntry::WriteShpFile>(kShpModule, kWriteShp))
        return entry(database.get(), Utf16(path));
    return false;
}

OdDbDatabasePtr CHmIOImpl::ReadFile(int fileType, const CHmString& path, int& qdxVersion)
{
    switch (fileType) {
    case kQdxFileType:
        return ReadQdxFile(path, qdxVersion);
    case kDwfFileType:
        return ReadDwfFile(path);
    case kShpFileType:
        return ReadShpFile(path);
    default:
        m_lastError = CHmString(Tr("Files of this kind are not read by a format module."));
        return OdDbDatabasePtr();
    }
}

void CHmIOImpl::FreeModules()
{
    for (int module = kQdxModule; module <= kShpModule; ++module) {
        OdRxModulePtr& handle = m_modules[module];
        if (handle.isNull())
            continue;
        const OdString name = handle->moduleName();
        handle.release();
        // The linker counted one use per load: give that one back.
        odrxDynamicLinker()->unloadModule(name);
    }
}

bool CHmIOImpl::CanRead(int fileType)
{
    Module module;
    if (!ModuleOfFileType(fileType, module))
        return false;
    static const char* const kReaders[] = {kReadQdx, kReadDwf, kReadShp};
    return FindAny(module, kReaders[module]) != nullptr;
}

bool CHmIOImpl::CanWrite(int fileType)
{
    Module module;
    if (!ModuleOfFileType(fileType, module))
        return false;
    static const char* const kWriters[] = {kWriteQdx, kWriteDwf, kWriteShp};
    return FindAny(module, kWriters[module]) != nullptr;
}
