#include "document/CHmDatabaseSave.h"

#include "host/CHmHostAppServicesImpl.h"

#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbSummaryInfo.h"
#include "drawing/OdDbUndoFollowing.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "drawing/OdFileBuf.h"
#include "drawing/OdRxSystemServices.h"
#include "kernel/CHmEditor.h"
#include "kernel/CHmIO.h"
#include "kernel/CHmIncrementalTimer.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmMessageBoxTypes.h"

#include "document/CHmIOImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// File types of the file facts beyond those CHmFileData names.
const int kWrittenAsDwgFileType = 5;

const unsigned int kBoxWarning = 0x30;
const unsigned int kBoxInformation = 0x40;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDatabase", text);
}

// As the user reads it: bytes that are not UTF-8 show as the replacement
// character.
QString Native(const QString& path)
{
    return HmFileName::Shown(QDir::toNativeSeparators(path));
}

// Two names of one file: canonical paths where the files exist, cleaned
// absolute paths otherwise (file names are case-sensitive here).
QString ComparablePath(const QString& name)
{
    const QString canonical = HmRegularFile::Canonical(name);
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(name).absoluteFilePath()) : canonical;
}

bool SameFile(const QString& a, const QString& b)
{
    return ComparablePath(a) == ComparablePath(b);
}

bool IsDwgName(const QString& name)
{
    return SaveFileTypeOfName(CHmString(name), -1) == CHmFileData::kDwg;
}

// Why a file of that type under that name is not written here; empty when
// it is.
QString FormatRefusal(int fileType, const QString& name)
{
    const QString shown = Native(name);
    switch (fileType) {
    case CHmFileData::kDwg:
    case kWrittenAsDwgFileType:
        return Tr("%1 was not saved: this program writes drawings as DXF only.\n"
                  "Save the drawing under a name ending in .dxf.")
            .arg(shown);
    case CHmFileData::kDxf:
    case CHmFileData::kDxb:
    case CHmFileData::kQdx:
    case CHmFileData::kDwf:
    case CHmFileData::kShp:
        // Nothing but DWG goes under a DWG name.
        if (IsDwgName(name))
            return Tr("%1 was not saved: a drawing that is not DWG is not written under a DWG name.\n"
                      "Save the drawing under a name ending in .dxf.")
                .arg(shown);
        return QString();
    default:
        return Tr("%1 was not saved: files of this kind cannot be written.").arg(shown);
    }
}

OdString ProgramName()
{
    return oddbCurrentHostAppServices()->program();
}

int DxfPrecision()
{
    if (auto* services = dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices()))
        return int(services->getDXFPREC());
    return 16;
}

bool MayBeWritten(const OdString& fileName)
{
    if (OdRxSystemServices* services = odrxSystemServices())
        return services->accessFile(fileName, int(Oda::kFileWrite));
    return HmRegularFile::IsWritable(fileName.qString());
}

OdRxEventImpl* Editor()
{
    OdRxEventPtr editor = odedEditor();
    return dynamic_cast<OdRxEventImpl*>(editor.get());
}

// A file's contents on the disk, not only in the system's buffers.
bool SyncFile(const QString& path)
{
    QFile file;
    if (!HmRegularFile::Open(file, path, QIODevice::ReadOnly))
        return false;
    return ::fsync(file.handle()) == 0;
}

// The folder's entries on the disk (a rename is durable only then).
void SyncFolder(const QString& folder)
{
    const int fd = ::open(HmFileName::Encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Renames over an existing file in one step (QFile::rename refuses to).
bool ReplaceFile(const QString& from, const QString& to, QString& error)
{
    return HmRegularFile::Rename(from, to, &error);
}

// The file's bytes into a new file (by the names' own bytes, which QFile::copy
// would not reach).
bool CopyFile(const QString& from, const QString& to, QString& error)
{
    QFile source;
    QFile copy;
    if (!HmRegularFile::Open(source, from, QIODevice::ReadOnly, &error)
        || !HmRegularFile::Open(copy, to, QIODevice::WriteOnly, &error))
        return false;
    QByteArray block;
    while (!(block = source.read(qint64(1) << 20)).isEmpty()) {
        if (copy.write(block) != block.size()) {
            error = copy.errorString();
            return false;
        }
    }
    if (source.error() != QFileDevice::NoError) {
        error = source.errorString();
        return false;
    }
    if (!copy.flush()) {
        error = copy.errorString();
        return false;
    }
    return true;
}

// The old file as the backup: copied beside the backup name and renamed
// over it, so an older backup stays until the new one is whole.
bool MakeBackup(const QString& target, const QString& backup, QString& error)
{
    const HmRegularFile::Kind existing = HmRegularFile::KindOf(backup);
    if (existing != HmRegularFile::Kind::kMissing && existing != HmRegularFile::Kind::kRegular) {
        error = Tr("%1 is in the way and is not a file").arg(Native(backup));
        return false;
    }
    const QString partial = backup + QLatin1String(".tmp");
    HmRegularFile::Remove(partial);
    if (!CopyFile(target, partial, error)) {
        HmRegularFile::Remove(partial);
        return false;
    }
    if (!SyncFile(partial) || !ReplaceFile(partial, backup, error)) {
        if (error.isEmpty())
            error = Tr("the copy could not be written to the disk");
        HmRegularFile::Remove(partial);
        return false;
    }
    return true;
}

// While the drawing library writes, the database hook tells it that a save
// is running and the name written; the earlier values come back however the
// write ends.
class SavingMarks
{
public:
    explicit SavingMarks(const OdString& fileName) : m_hook(GetHmDbExtension())
    {
        if (!m_hook)
            return;
        m_flag = m_hook->GetSavingFlag();
        m_fileName = m_hook->GetSavingFileName();
        m_hook->GetSavingFileName() = fileName;
        m_hook->GetSavingFlag() = true;
    }
    ~SavingMarks()
    {
        if (!m_hook)
            return;
        m_hook->GetSavingFlag() = m_flag;
        m_hook->GetSavingFileName() = m_fileName;
    }
    SavingMarks(const SavingMarks&) = delete;
    SavingMarks& operator=(const SavingMarks&) = delete;

private:
    CHmDbExtension* m_hook;
    bool m_flag = false;
    OdString m_fileName;
};

class Save
{
public:
    Save(OdDbDatabase& database, CHmFileData& ownFacts, const CHmFileData* target, const CHmSaveOptions& options)
        : m_db(database), m_own(ownFacts), m_givenTarget(target), m_options(options)
    {
    }

    CHmSaveResult Run();

private:
    // Steps before anything is told to the reactors; false when the save
    // stops there.
    bool Admit();
    // Writes the temporary file; false with the result filled on failure.
    // Exceptions other than the drawing library's pass out.
    bool WriteTemporary();
    bool WriteWithLibrary(int fileType);
    // The version the drawing library writes the target in.
    OdDb::DwgVersion LibraryVersion() const;
    // Whether the drawing may be written although the target's format has no
    // place for some of it: true when it has place for all, or the user
    // agreed to leave the rest out; false (and the save refused) otherwise,
    // also when nobody is there to agree.
    bool AcceptLeftOut();
    bool WriteWithModule(int fileType);
    // Backup and rename; false with the result filled on failure.
    bool PutInPlace();

    // The version a begin-save veto hears of.
    int AnnouncedVersion() const;
    void Fail(CHmSaveStatus status, const QString& message, unsigned int boxType = kBoxWarning);
    // Fails before the reactors heard of the save, leaving the drawing's
    // mark as it was; false.
    bool Refuse(CHmSaveStatus status, const QString& message, unsigned int boxType = kBoxWarning);
    void RestoreAfterFailure();
    void ClaimOwnFile();
    // A save that began and will not end well: the reactors hear abortSave,
    // the drawing's mark and claim are as before.
    void Abandon();
    void SetClaim(const QString& fileName, bool inUse);

    OdDbDatabase& m_db;
    CHmFileData& m_own;
    const CHmFileData* m_givenTarget;
    const CHmSaveOptions& m_options;

    CHmFileData m_target;
    QString m_targetName;
    QString m_destination;
    QString m_temporary;
    CHmSaveResult m_result;
    OdRxEventImpl* m_editor = nullptr;
    bool m_clearedReadOnly = false;
    bool m_releasedOwnClaim = false;
};

void Save::Fail(CHmSaveStatus status, const QString& message, unsigned int boxType)
{
    m_result.status = status;
    m_result.message = CHmString(message);
    if (m_options.tellUser && !message.isEmpty()) {
        if (CHmSystemServices* services = GetHmSystemServices())
            services->MessageBox(m_result.message, CHmString(ProgramName()), int(boxType));
    }
}

bool Save::Refuse(CHmSaveStatus status, const QString& message, unsigned int boxType)
{
    RestoreAfterFailure();
    Fail(status, message, boxType);
    return false;
}

void Save::SetClaim(const QString& fileName, bool inUse)
{
    if (m_options.claims)
        m_options.claims->SetInUse(CHmString(fileName), inUse);
}

void Save::ClaimOwnFile()
{
    if (!m_own.IsReadOnly())
        SetClaim(m_own.GetFileName().qString(), true);
}

void Save::RestoreAfterFailure()
{
    // Saving a read-only drawing under another name cleared its mark; a
    // save that did not happen leaves the drawing as it was.
    if (m_clearedReadOnly)
        m_own.SetReadOnly(true);
}

int Save::AnnouncedVersion() const
{
    switch (m_target.GetFileType()) {
    case CHmFileData::kQdx:
        return m_target.GetQdxVersion();
    case CHmFileData::kDwf:
    case CHmFileData::kShp:
        return 0;
    default:
        return int(m_target.GetFileVersion());
    }
}

bool Save::Admit()
{
    if (m_own.IsReadOnly()) {
        if (!m_givenTarget || SameFile(m_own.GetFileName().qString(), m_givenTarget->GetFileName().qString())) {
            m_result.status = CHmSaveStatus::kReadOnly;
            return false;
        }
        m_own.SetReadOnly(false);
        m_clearedReadOnly = true;
    }

    m_target.CopyFrom(m_givenTarget ? *m_givenTarget : m_own);
    m_targetName = m_target.GetFileName().qString();
    if (m_targetName.isEmpty())
        return Refuse(CHmSaveStatus::kFormatRefused, Tr("The drawing was not saved: it has no file name."));
    // The rename at the end would put a regular file in the place of a named
    // pipe or a device, and a NUL would cut the name short.
    const QString unusable = HmRegularFile::Refusal(m_targetName);
    if (!unusable.isEmpty())
        return Refuse(CHmSaveStatus::kTargetRefused, Tr("The drawing was not saved: %1").arg(unusable));
    const QString refusal = FormatRefusal(m_target.GetFileType(), m_targetName);
    if (!refusal.isEmpty())
        return Refuse(CHmSaveStatus::kFormatRefused, refusal);
    if (!AcceptLeftOut())
        return false;

    const QString ownName = m_own.GetFileName().qString();
    if (m_options.claims && !ownName.isEmpty() && m_options.claims->IsInUse(CHmString(ownName))) {
        SetClaim(ownName, false);
        m_releasedOwnClaim = true;
    }
    if (m_options.claims && m_options.claims->IsInUseElsewhere(CHmString(m_targetName))) {
        if (m_releasedOwnClaim)
            SetClaim(ownName, true);
        return Refuse(
            CHmSaveStatus::kInUseElsewhere,
            Tr("%1 exists and is open\nfor editing in another session or by another user\nand cannot be replaced.")
                .arg(m_targetName),
            kBoxInformation);
    }
    return true;
}

OdDb::DwgVersion Save::LibraryVersion() const
{
    OdDb::DwgVersion version = m_target.GetFileVersion();
    // A drawing of no known version is saved as 2013; the versions before R12
    // the library writes as R12, the nearest it writes.
    if (int(version) < int(OdDb::vAC1004))
        version = OdDb::vAC1027;
    return version;
}

bool Save::AcceptLeftOut()
{
    const int fileType = m_target.GetFileType();
    if (fileType != CHmFileData::kDxf && fileType != CHmFileData::kDxb)
        return true;
    const OdDb::DwgVersion version = LibraryVersion();
    const QStringList leftOut = oddbDxfLeftOut(&m_db, version);
    if (leftOut.isEmpty())
        return true;
    const QString format = oddbVersionUserName(version).qString();
    const QString what = leftOut.join(QStringLiteral("\n"));
    CHmSystemServices* services = m_options.tellUser ? GetHmSystemServices() : nullptr;
    if (services) {
        // Asked before anything is written; nobody there answers no.
        const QString question = Tr("A DXF file of version %1 has no place for these parts of the drawing:\n%2\n\n"
                                    "Save %3 without them?")
                                     .arg(format, what, Native(m_targetName));
        const int answer = services->MessageBox(CHmString(question), CHmString(ProgramName()),
                                                CHmSystemServices::kMbYesNo | CHmSystemServices::kMbIconWarning
                                                    | kHmMbDefaultSecond);
        if (answer == CHmSystemServices::kIdYes)
            return true;
    }
    RestoreAfterFailure();
    m_result.status = CHmSaveStatus::kWouldLeaveOut;
    m_result.message = CHmString(Tr("The drawing was not saved: a DXF file of version %1 has no place for %2.")
                                     .arg(format, leftOut.join(QStringLiteral(", "))));
    // A question was put: the refusal needs no box of its own.
    if (!services && m_options.tellUser)
        Fail(m_result.status, m_result.message.qstring());
    return false;
}

bool Save::WriteWithLibrary(int fileType)
{
    const OdDb::DwgVersion version = LibraryVersion();
    const int precision = DxfPrecision();

    OdStreamBufPtr stream;
    if (m_options.openTemporaryFile) {
        stream = m_options.openTemporaryFile(OdString(m_temporary));
    } else {
        OdWrFileBufPtr file = OdWrFileBuf::createObject();
        file->open(OdString(m_temporary), Oda::kShareDenyNo, Oda::kFileWrite, Oda::kCreateAlways);
        stream = file;
    }
    if (stream.isNull())
        throw OdError(eCantOpenFile, OdString(Tr("The temporary file could not be opened.")));

    const SavingMarks marks{OdString(m_targetName)};
    {
        // The saver's name and the editing time are recorded for undo, but
        // a save is no step of the user's: they go with the step before, so
        // that U after a save still takes back the last edit and a save
        // after U leaves REDO its steps.
        const OdDbUndoFollowingScope following(&m_db);
        oddbPutLastSavedBy(&m_db, OdString(CHmUtilsBase::getUserName()));
        if (m_options.freezeEditingTime)
            m_options.freezeEditingTime();
    }
    m_db.writeFile(stream.get(), OdDb::SaveType(fileType), version, false, precision);
    stream->flush();
    if (OdFileBuf* file = dynamic_cast<OdFileBuf*>(stream.get()))
        file->close();
    return true;
}

bool Save::WriteWithModule(int fileType)
{
    CHmIO* io = m_options.formatModules;
    if (!io) {
        Fail(CHmSaveStatus::kWriteFailed,
             Tr("%1 was not saved: the format modules are not available in this program.").arg(Native(m_targetName)));
        return false;
    }
    const OdDbDatabasePtr database(&m_db);
    const CHmString path(m_temporary);
    bool written = false;
    switch (fileType) {
    case CHmFileData::kQdx:
        written = io->WriteQdxFile(database, path, m_target.GetQdxVersion());
        break;
    case CHmFileData::kDwf:
        written = io->WriteDwfFile(database, path);
        break;
    default:
        written = io->WriteShpFile(database, path);
        break;
    }
    if (written)
        return true;
    QString reason;
    if (auto* impl = dynamic_cast<CHmIOImpl*>(io))
        reason = impl->GetLastError().qstring();
    if (reason.isEmpty())
        reason = Tr("the format module reported a failure.");
    Fail(CHmSaveStatus::kWriteFailed, Tr("%1 could not be written: %2\nThe file was left as it was.")
                                          .arg(Native(m_targetName), reason));
    return false;
}

bool Save::WriteTemporary()
{
    int fileType = m_target.GetFileType();
    bool written = false;
    try {
        if (fileType == CHmFileData::kQdx || fileType == CHmFileData::kDwf || fileType == CHmFileData::kShp)
            written = WriteWithModule(fileType);
        else
            written = WriteWithLibrary(fileType);
    } catch (const OdError& error) {
        Fail(CHmSaveStatus::kWriteFailed,
             Tr("%1 could not be written: %2\nThe file was left as it was; the unfinished temporary file %3 "
                "was removed.")
                 .arg(Native(m_targetName), error.description().qString(), Native(m_temporary)));
        return false;
    }
    if (!written)
        return false;

    if (HmRegularFile::KindOf(m_temporary) != HmRegularFile::Kind::kRegular) {
        Fail(CHmSaveStatus::kWriteFailed,
             Tr("%1 could not be written: the temporary file %2 was not made.\nThe file was left as it was.")
                 .arg(Native(m_targetName), Native(m_temporary)));
        return false;
    }
    if (!SyncFile(m_temporary)) {
        Fail(CHmSaveStatus::kWriteFailed,
             Tr("%1 could not be written: the temporary file %2 could not be written to the disk.\n"
                "The file was left as it was.")
                 .arg(Native(m_targetName), Native(m_temporary)));
        return false;
    }
    return true;
}

bool Save::PutInPlace()
{
    const bool replacing = HmRegularFile::KindOf(m_destination) == HmRegularFile::Kind::kRegular;
    const QString backup = SaveBackupName(CHmString(m_destination)).qstring();
    QString error;
    // A target named like its own backup has none: the copy would be the file.
    if (!m_options.skipBackup && replacing && !SameFile(backup, m_destination)
        && !MakeBackup(m_destination, backup, error)) {
        m_result.temporaryFileKept = true;
        Fail(CHmSaveStatus::kBackupFailed,
             Tr("The backup copy %1 could not be made (%2), so %3 was not replaced.\nThe new drawing is in %4.")
                 .arg(Native(backup), error, Native(m_targetName), Native(m_temporary)));
        return false;
    }
    if (replacing)
        HmRegularFile::CopyPermissions(m_destination, m_temporary);
    if (!ReplaceFile(m_temporary, m_destination, error)) {
        m_result.temporaryFileKept = true;
        Fail(CHmSaveStatus::kReplaceFailed,
             Tr("%1 could not be replaced by the new drawing (%2).\nThe new drawing is in %3.")
                 .arg(Native(m_targetName), error, Native(m_temporary)));
        return false;
    }
    SyncFolder(QFileInfo(m_destination).absolutePath());
    return true;
}

void Save::Abandon()
{
    if (m_editor)
        m_editor->FireAbortSave(&m_db);
    RestoreAfterFailure();
    ClaimOwnFile();
}

CHmSaveResult Save::Run()
{
    CHmIncrementalTimerHelper timer("Save file", true, true, false);
    if (!Admit())
        return m_result;

    SetClaim(m_targetName, true);

    // A link is replaced by writing where it leads, so the link stays.
    m_destination = HmRegularFile::IsLink(m_targetName) && HmRegularFile::Exists(m_targetName)
                        ? HmRegularFile::Canonical(m_targetName)
                        : m_targetName;
    m_temporary = SaveTemporaryName(CHmString(m_destination)).qstring();
    m_result.temporaryFile = CHmString(m_temporary);
    // Left from an interrupted save.
    HmRegularFile::Remove(m_temporary);

    m_editor = Editor();
    bool done = false;
    try {
        if (m_options.allowVeto)
            m_options.allowVeto();
        if (m_editor)
            m_editor->FireBeginSave(&m_db, OdString(m_targetName));
        if (m_options.vetoSave
            && m_options.vetoSave(OdString(m_targetName), m_target.GetFileType(), AnnouncedVersion())) {
            m_result.status = CHmSaveStatus::kVetoed;
            m_result.temporaryFile = CHmString();
        } else {
            done = WriteTemporary();
        }
    } catch (...) {
        SetClaim(m_targetName, false);
        HmRegularFile::Remove(m_temporary);
        m_result.temporaryFileKept = false;
        Abandon();
        throw;
    }
    SetClaim(m_targetName, false);

    if (done)
        done = PutInPlace();
    if (!done) {
        if (!m_result.temporaryFileKept)
            HmRegularFile::Remove(m_temporary);
        Abandon();
        return m_result;
    }

    // The file is in place: the drawing takes its facts before anyone hears
    // of it, so a reactor sees the drawing as saved.
    m_result.status = CHmSaveStatus::kSaved;
    if (m_givenTarget) {
        m_own.CopyFrom(m_target);
        m_own.SetReadOnly(!MayBeWritten(m_own.GetFileName()));
    }
    ClaimOwnFile();
    if (m_options.markTitled)
        m_options.markTitled();
    if (m_editor)
        m_editor->FireSaveComplete(&m_db, OdString(m_targetName));
    return m_result;
}

} // namespace

CHmSaveResult SaveDatabaseWithBackup(OdDbDatabase& database, CHmFileData& ownFacts, const CHmFileData* target,
                                     const CHmSaveOptions& options)
{
    return Save(database, ownFacts, target, options).Run();
}

void ConnectEditorVeto(CHmSaveOptions& options, OdDbDatabase* database)
{
    CHmEditorPtr editor = HmEditor();
    if (editor.isNull())
        return;
    options.allowVeto = [editor] { editor->AllowVeto(); };
    options.vetoSave = [editor, database](const OdString& fileName, int fileType, int version) {
        editor->fire_beginSaveEx(database, fileName, fileType, version);
        return editor->IsVeto();
    };
}

CHmSaveResult SaveDatabaseAs(OdDbDatabase& database, CHmFileData& ownFacts, const CHmString& fileName,
                             const CHmSaveOptions& options)
{
    CHmFileData target;
    target.CopyFrom(ownFacts);
    target.SetFileName(fileName);
    int type = SaveFileTypeOfName(fileName, ownFacts.GetFileType());
    // A binary DXF drawing stays binary under another DXF name.
    if (type == CHmFileData::kDxf && ownFacts.GetFileType() == CHmFileData::kDxb)
        type = CHmFileData::kDxb;
    target.SetFileType(type);
    return SaveDatabaseWithBackup(database, ownFacts, &target, options);
}

int SaveFileTypeOfName(const CHmString& fileName, int fallback)
{
    const QString suffix = QFileInfo(fileName.qstring()).suffix().toLower();
    if (suffix == QLatin1String("dwg") || suffix == QLatin1String("dwt"))
        return CHmFileData::kDwg;
    if (suffix == QLatin1String("dxf"))
        return CHmFileData::kDxf;
    if (suffix == QLatin1String("dxb"))
        return CHmFileData::kDxb;
    if (suffix == QLatin1String("dwf"))
        return CHmFileData::kDwf;
    if (suffix == QLatin1String("shp"))
        return CHmFileData::kShp;
    return fallback;
}

CHmString SaveTemporaryName(const CHmString& fileName)
{
    return CHmString(fileName.qstring() + QLatin1String(".tmp"));
}

CHmString SaveBackupName(const CHmString& fileName)
{
    const QFileInfo info(fileName.qstring());
    QString folder = HmRegularFile::Canonical(info.absolutePath());
    if (folder.isEmpty())
        folder = info.absolutePath();
    return CHmString(
        QDir::toNativeSeparators(folder + QLatin1Char('/') + info.completeBaseName() + QLatin1String(".bak")));
}
