#include "host/CODASystemServices.h"

#include "host/CHmResultMessages.h"
#include "host/CODASystemServicesHost.h"

#include "drawing/HmFileName.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmModuleTrust.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seconds since 1970 as the interface gives them: an unsigned 32-bit count
// widened without sign; -1 when the file does not exist.
// A name holding bytes that are not UTF-8 is looked at by its own bytes,
// which QFileInfo would not reach; false when nothing is there.
bool StatBytes(const QString& name, struct stat& facts)
{
    return ::stat(HmFileName::Encode(name).constData(), &facts) == 0;
}

OdInt64 FileSeconds(const OdString& fileName, QFileDevice::FileTime which)
{
    if (HmFileName::HasUndecodedBytes(fileName.qString())) {
        struct stat facts {};
        if (!StatBytes(fileName.qString(), facts))
            return -1;
        return OdInt64(OdUInt32(which == QFileDevice::FileModificationTime ? facts.st_mtime : facts.st_ctime));
    }
    const QFileInfo info(CHmString(fileName).qstring());
    if (!info.exists())
        return -1;
    QDateTime time = info.fileTime(which);
    // Not every file system records a birth time; the last change of the
    // file's facts is the nearest thing.
    if (!time.isValid() && which == QFileDevice::FileBirthTime)
        time = info.fileTime(QFileDevice::FileMetadataChangeTime);
    if (!time.isValid())
        return -1;
    return OdInt64(OdUInt32(time.toSecsSinceEpoch()));
}

// Whether the file could be opened with the flags, without opening it for
// writing: a probe must not create or truncate anything.
bool CanOpenBytes(const QString& name, QIODevice::OpenMode flags)
{
    const QByteArray native = HmFileName::Encode(name);
    struct stat facts {};
    const bool exists = ::stat(native.constData(), &facts) == 0;
    if (!(flags & QIODevice::ReadWrite))
        return exists;
    if (exists && !S_ISREG(facts.st_mode))
        return false;
    if ((flags & QIODevice::ReadOnly) && ::access(native.constData(), R_OK) != 0)
        return false;
    if (flags & QIODevice::WriteOnly) {
        if (exists)
            return ::access(native.constData(), W_OK) == 0;
        const QByteArray folder = HmFileName::Encode(QFileInfo(name).absolutePath());
        struct stat folderFacts {};
        return ::stat(folder.constData(), &folderFacts) == 0 && S_ISDIR(folderFacts.st_mode)
               && ::access(folder.constData(), W_OK | X_OK) == 0;
    }
    return true;
}

bool CanOpen(const QString& name, QIODevice::OpenMode flags)
{
    if (HmFileName::HasUndecodedBytes(name))
        return CanOpenBytes(name, flags);
    const QFileInfo info(name);
    if (!(flags & QIODevice::ReadWrite))
        return info.exists();
    if (info.exists() && !info.isFile())
        return false;
    if (flags & QIODevice::ReadOnly) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return false;
    }
    if (flags & QIODevice::WriteOnly) {
        if (info.exists())
            return info.isWritable();
        const QFileInfo folder(info.absolutePath());
        return folder.isDir() && folder.isWritable();
    }
    return true;
}

// Puts the status text and the library's assertion handler back however the
// load ends.
class LoadScope
{
public:
    LoadScope(CODASystemServicesHost::StatusBar* statusBar, const OdString& moduleName)
        : m_statusBar(statusBar)
    {
        if (m_statusBar) {
            m_previousText = m_statusBar->GetText(true);
            m_statusBar->SetText(
                QCoreApplication::translate("CODASystemServices", "Loading %1...").arg(moduleName.qString()), true);
            m_statusBar->RepaintNow();
        }
        // Modules may assert while they register; a load must not stop on it.
        m_previousAssert = odSetAssertFunc(nullptr);
    }
    ~LoadScope()
    {
        odSetAssertFunc(m_previousAssert);
        if (m_statusBar) {
            m_statusBar->SetText(m_previousText, true);
            m_statusBar->RepaintNow();
        }
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    CODASystemServicesHost::StatusBar* m_statusBar;
    CHmString m_previousText;
    OdAssertFuncPtr m_previousAssert = nullptr;
};

} // namespace

CODASystemServices::CODASystemServices(CODASystemServicesHost* host) : m_host(host) {}

CODASystemServices::~CODASystemServices() = default;

QString CODASystemServices::GetModuleFolder() const
{
    return m_moduleFolder.isEmpty() ? CHmUtils::applicationDirPath().qstring() : m_moduleFolder;
}

// ---- files ------------------------------------------------------------------------

OdStreamBufPtr CODASystemServices::createFile(const OdString& fileName,
                                              Oda::FileAccessMode accessMode,
                                              Oda::FileShareMode shareMode,
                                              Oda::FileCreationDisposition creation)
{
    if (fileName.isEmpty())
        throw OdError(eNoFilename);
    OdSmartPtr<OdFileBuf> file = OdRxObjectImpl<OdFileBuf>::createObject();
    try {
        file->open(fileName, shareMode, accessMode, creation);
    } catch (const OdError&) {
        throw OdError(eCantOpenFile);
    }
    return OdStreamBufPtr(file.get());
}

bool CODASystemServices::accessFile(const OdString& fileName, int accessMode)
{
    const OdUInt32 mode = OdUInt32(accessMode);
    QIODevice::OpenMode flags = QIODevice::NotOpen;
    if (mode & Oda::kFileRead)
        flags |= QIODevice::ReadOnly;
    // Append, so that opening to probe would never truncate.
    if (mode & Oda::kFileWrite)
        flags |= QIODevice::WriteOnly | QIODevice::Append;
    return CanOpen(CHmString(fileName).qstring(), flags);
}

OdInt64 CODASystemServices::getFileCTime(const OdString& fileName)
{
    return FileSeconds(fileName, QFileDevice::FileBirthTime);
}

OdInt64 CODASystemServices::getFileMTime(const OdString& fileName)
{
    return FileSeconds(fileName, QFileDevice::FileModificationTime);
}

OdInt64 CODASystemServices::getFileSize(const OdString& fileName)
{
    if (HmFileName::HasUndecodedBytes(fileName.qString())) {
        struct stat facts {};
        return StatBytes(fileName.qString(), facts) ? OdInt64(facts.st_size) : -1;
    }
    const QFileInfo info(CHmString(fileName).qstring());
    return info.exists() ? OdInt64(info.size()) : -1;
}

// ---- texts ------------------------------------------------------------------------

OdString CODASystemServices::formatMessage(unsigned int code, va_list* argList)
{
    return CHmResultMessages::Format(code, argList);
}

OdCodePageId CODASystemServices::systemCodePage() const
{
    // Without the application, the code page of new drawings.
    return m_host ? m_host->GetCodePage() : CP_ANSI_1252;
}

void CODASystemServices::warning(const char* warningGroup, const OdString& message)
{
    // The library notes every font it substitutes; the font search reports
    // substitutions itself.
    if (warningGroup && std::strcmp(warningGroup, "FNTSUBST") == 0)
        return;
    if (!m_host)
        return;
    CHmString text = CHmString(message) + "\n";
    text.replace("AcDb", "");
    text.replace("AUDIT", "CHECK");
    // Warnings carry names taken from drawings; the command window renders markup.
    m_host->PrintLine(text.qstring().toHtmlEscaped());
}

int CODASystemServices::reserved1()
{
    return 3;
}

int CODASystemServices::reserved2()
{
    return 3;
}

// ---- modules ----------------------------------------------------------------------

OdString CODASystemServices::MakeVersionedModuleName(const OdString& name) const
{
    const QString given = name.qString();
    const QFileInfo info(QDir(GetModuleFolder()).absoluteFilePath(given));
    const QString base = info.completeBaseName();
    if (base.endsWith(QLatin1String(kModuleVersionSuffix)))
        return name;
    const QString file = base + QLatin1String(kModuleVersionSuffix) + QLatin1Char('.') + info.suffix();
    return QDir::toNativeSeparators(QDir(info.absolutePath()).filePath(file));
}

bool CODASystemServices::IsInModuleFolder(const QString& path) const
{
    const QFileInfo file(path);
    if (!file.isAbsolute())
        return false;
    const QString folder = QFileInfo(GetModuleFolder()).canonicalFilePath();
    const QString fileFolder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && folder == fileFolder;
}

OdRxModule* CODASystemServices::LoadVersioned(const OdString& versionedName, bool silent)
{
    if (odrxIsModuleRegistered(versionedName) || IsInModuleFolder(versionedName.qString()))
        return OdRxSystemServices::loadModule(versionedName, silent);
    // A shared object elsewhere (a registered application named by its path)
    // loads only from a folder the user trusts or allows, as add-on modules do.
    const QFileInfo file(versionedName.qString());
    if (file.isAbsolute() && file.isFile()) {
        QString refusal;
        if (HmModuleTrust::MayLoadFrom(file.absoluteFilePath(), refusal))
            return OdRxSystemServices::loadModule(versionedName, silent);
        if (m_host)
            m_host->PrintLine(CHmString(refusal.toHtmlEscaped() + QLatin1Char('\n')));
        if (silent)
            return nullptr;
        // Refused without trying, as a module that is not there.
        throw OdError(eFileNotFound, OdString(refusal));
    }
    if (silent)
        return nullptr;
    throw OdError_FileNotFound(versionedName);
}

OdString CODASystemServices::FindVersioned(const OdString& moduleFileName, const OdString& versionedName) const
{
    // A bare name not in the module folder may be in a folder the user names
    // for modules.
    const QString given = moduleFileName.qString();
    if (given.contains(QLatin1Char('/')) || given.contains(QLatin1Char('\\')) || odrxIsModuleRegistered(versionedName)
        || QFileInfo::exists(versionedName.qString()))
        return versionedName;
    const QString file = QFileInfo(versionedName.qString()).fileName();
    for (const QString& folder : HmModuleTrust::UserFolders()) {
        const QString path = QDir(folder).filePath(file);
        if (QFileInfo(path).isFile())
            return OdString(path);
    }
    return versionedName;
}

OdRxModule* CODASystemServices::loadModule(const OdString& moduleFileName, bool silent)
{
    const OdString key = MakeVersionedModuleName(moduleFileName);
    const auto cached = m_modules.find(key.qString());
    if (cached != m_modules.end())
        return cached->second;

    OdRxModule* module = nullptr;
    {
        LoadScope scope(m_host ? m_host->GetStatusBar() : nullptr, key);
        module = LoadVersioned(FindVersioned(moduleFileName, key), silent);
    }
    m_modules[key.qString()] = module;
    return module;
}

void CODASystemServices::unloadModule(OdRxModule* module)
{
    if (module) {
        m_modules.erase(MakeVersionedModuleName(module->moduleName()).qString());
        // The module's own name need not lead back to the name it was loaded
        // under; no entry may outlive the module it points to.
        for (auto it = m_modules.begin(); it != m_modules.end();) {
            if (it->second == module)
                it = m_modules.erase(it);
            else
                ++it;
        }
    }
    OdRxSystemServices::unloadModule(module);
}
