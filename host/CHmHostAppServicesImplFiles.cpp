// Making, reading and recovering drawings through the host services: the
// reader chosen by the file's suffix, the file facts kept with the drawing,
// the repairs after every read, the messages when reading fails and the
// offer to recover a damaged drawing with an audit report beside it.

#include "host/CHmHostAppServicesImpl.h"

#include "host/CHmAuditInfoOnlyToFile.h"
#include "host/CHmDrawingRepairs.h"
#include "drawing/HmRegularFile.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmLayoutControl.h"

#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbHostAppProgressMeter.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdDbXRefMan.h"
#include "drawing/OdDxfSniff.h"
#include "drawing/OdRxSystemServices.h"
#include "kernel/HmTimeline.h"
#include "kernel/CHmIncrementalTimer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>

namespace {

const char kTimerLabel[] = "CHmHostAppServicesImpl: readFile";

// Message box types: the icon and the buttons.
const unsigned int kBoxOk = 0;
const unsigned int kBoxError = 16;
const unsigned int kBoxWarning = 48;
const unsigned int kBoxYesNoWarning = 52;
const int kAnswerYes = 6;

// Partial loading and keeping the input open, asked for by DEBUGMODE.
const OdInt32 kDebugPartialLoad = 4;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDatabase", text);
}

// The command window renders markup: what comes from a file or a drawing is
// shown as text.
OdString Escaped(const QString& text)
{
    return OdString(text.toHtmlEscaped());
}

bool MayBeWritten(const OdString& fileName)
{
    if (OdRxSystemServices* services = odrxSystemServices())
        return services->accessFile(fileName, int(Oda::kFileWrite));
    return HmRegularFile::IsWritable(fileName.qString());
}

bool IsBinaryDxf(const QString& fileName)
{
    QFile file;
    return HmRegularFile::Open(file, fileName, QIODevice::ReadOnly)
           && odDxfSniff(file.read(64)).kind == OdDxfContentKind::DxfBinary;
}

bool IsFormatModuleType(int type)
{
    return type == CHmFileData::kQdx || type == CHmFileData::kDwf || type == CHmFileData::kShp;
}

} // namespace

int CHmHostAppServicesImpl::FileTypeOfSuffix(const QString& suffix, bool recovering) const
{
    const QString upper = suffix.toUpper();
    if (upper == QLatin1String("DWG") || upper == QLatin1String("DWT"))
        return CHmFileData::kDwg;
    if (upper == QLatin1String("DXF"))
        return CHmFileData::kDxf;
    CHmHostAppServicesSite& site = GetSite();
    if (!upper.isEmpty() && site.DisplayLegacyFormat()) {
        QString legacy = site.GetLegacyFormatExtension().qString();
        if (legacy.startsWith(QLatin1Char('.')))
            legacy.remove(0, 1);
        if (upper.compare(legacy, Qt::CaseInsensitive) == 0)
            return CHmFileData::kQdx;
    }
    if (upper == QLatin1String("DWF") && !recovering)
        return CHmFileData::kDwf;
    if (upper == QLatin1String("SHP"))
        return CHmFileData::kShp;
    return CHmFileData::kUnknown;
}

OdDbDatabasePtr CHmHostAppServicesImpl::ReadWithLibrary(OdStreamBuf* stream, bool allowCPConversion,
                                                        bool partialLoad, const OdPassword& password)
{
    return OdDbHostAppServices2::readFile(stream, allowCPConversion, partialLoad, password);
}

void CHmHostAppServicesImpl::ReadAhead(const CHmString& fileName)
{
    DropReadAhead();
    const QString path = fileName.qstring();
    // What the open would refuse or hand to a format module is left to it.
    if (path.isEmpty() || FileTypeOfSuffix(QFileInfo(path).suffix(), false) != CHmFileData::kDxf
        || !HmRegularFile::Refusal(path).isEmpty() || HmRegularFile::KindOf(path) != HmRegularFile::Kind::kRegular)
        return;
    OdDbDatabasePtr db;
    try {
        // Made here: whoever hears of new databases hears on this thread.
        db = createDatabase(false);
    } catch (const OdError&) {
        return;
    }
    try {
        m_readAhead = std::make_unique<OdDbReadAhead>(db, fileName.toOdString());
    } catch (const std::system_error&) {
        // No thread to be had: the open reads the file itself.
    }
}

void CHmHostAppServicesImpl::DropReadAhead()
{
    m_readAhead.reset();
}

void CHmHostAppServicesImpl::FinishReadAhead()
{
    if (m_readAhead)
        m_readAhead->finish();
}

bool CHmHostAppServicesImpl::TakeReadAhead(const OdString& fileName, OdDbDatabasePtr& db)
{
    if (!m_readAhead)
        return false;
    if (!m_readAhead->isOf(fileName)) {
        // A read of this file as it was before a change goes before the
        // file is read again, not to hold two drawings at once.
        if (m_readAhead->fileName() == fileName)
            m_readAhead.reset();
        return false;
    }
    // Gone from here however the read ended.
    const std::unique_ptr<OdDbReadAhead> read = std::move(m_readAhead);
    HmTimelineMark("read awaited");
    const bool taken = read->take(this, db);
    HmTimelineMark("read taken");
    return taken;
}

OdDbDatabasePtr CHmHostAppServicesImpl::RecoverWithLibrary(OdStreamBuf* stream, OdDbAuditInfo* auditInfo,
                                                           const OdPassword& password)
{
    return OdDbHostAppServices2::recoverFile(stream, auditInfo, password);
}

OdDbDatabasePtr CHmHostAppServicesImpl::ReadWithFormatModule(int fileType, CHmFileData& facts)
{
    int version = 14;
    OdDbDatabasePtr db = GetSite().ReadWithFormatModule(fileType, facts.GetFileName(), version);
    if (fileType == CHmFileData::kQdx)
        facts.SetQdxVersion(version);
    return db;
}

namespace {

// The standard table style where it can be made: without the table-style
// class (not registered yet) the drawing is still a good one.
void EnsureTableStyleWherePossible(const OdDbDatabasePtr& db)
{
    try {
        CHmDrawingRepairs::EnsureStandardTableStyle(db);
    } catch (const OdError& error) {
        if (error.code() != eNotInitializedYet)
            throw;
    }
}

// A drawing opened on an empty paper layout: the layout gets its viewport,
// fitted to what it shows.
void FixPaperLayout(OdDbDatabase* db, const OdString& layoutName)
{
    const OdDbObjectId made = CHmLayoutControl::FixEmptyLayout(layoutName, db, false, nullptr);
    if (made.isNull())
        return;
    OdDbObjectPtr object = made.openObject(OdDb::kForWrite);
    OdDbViewportPtr viewport = OdDbViewport::cast(object);
    if (viewport.isNull())
        throw OdError_NotThatKindOfClass(object.isNull() ? nullptr : object->isA(), OdDbViewport::desc());
    if (OdAbstractViewPEPtr view = OdAbstractViewPE::cast(viewport); !view.isNull())
        view->zoomExtents(viewport.get(), nullptr, 1.02);
}

} // namespace

void CHmHostAppServicesImpl::RunRepairs(const OdDbDatabasePtr& db, bool readFromDxf)
{
    // The repairs after a read, in their order, with the table style made
    // only where its class is known.
    if (readFromDxf)
        CHmDrawingRepairs::RecomputeTextAlignment(db);
    if (!CHmDrawingRepairs::CheckLayoutDictionary(db))
        throw OdError(eInvalidDrawing);
    if (db->getCTABLESTYLE().isNull())
        EnsureTableStyleWherePossible(db);
    CHmDrawingRepairs::ActivateLayoutAfterLoad(db, &FixPaperLayout);
}

void CHmHostAppServicesImpl::ReportMissingReferences(const OdDbDatabasePtr& db)
{
    // Each look-up reports its file once when it is missing; those found are
    // remembered with the drawing for later searches.
    if (OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject()); !blocks.isNull()) {
        for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecordId().openObject());
            if (!block.isNull() && block->isFromExternalReference() && !block->pathName().isEmpty())
                findFile(block->pathName(), db.get(), kXRefDrawing);
        }
    }
    // Plain fonts are asked for by the font choice when they are drawn; shape
    // files have no substitute and are named here.
    if (OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject()); !styles.isNull()) {
        for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step()) {
            OdSmartPtr<OdDbTextStyleTableRecord> style =
                OdDbTextStyleTableRecord::cast(it->getRecordId().openObject());
            if (!style.isNull() && style->isShapeFile() && !style->fileName().isEmpty())
                findFile(style->fileName(), db.get(), kCompiledShapeFile);
        }
    }
    // Images: the files their definitions name.
    OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject());
    OdDbDictionaryPtr images =
        named.isNull() ? OdDbDictionaryPtr() : OdDbDictionary::cast(named->getAt(OdString(u"ACAD_IMAGE_DICT")).openObject());
    if (images.isNull())
        return;
    for (OdDbDictionaryIteratorPtr it = images->newIterator(); !it->done(); it->next()) {
        OdDbRasterImageDefPtr definition = OdDbRasterImageDef::cast(it->objectId().openObject());
        if (!definition.isNull() && !definition->sourceFileName().isEmpty())
            findFile(definition->sourceFileName(), db.get(), kEmbeddedImageFile);
    }
}

void CHmHostAppServicesImpl::KeepFileFacts(const OdDbDatabasePtr& db, CHmFileData& facts, bool keepInput)
{
    // A binary DXF is saved as binary DXF again.
    if (facts.GetFileType() == CHmFileData::kDxf && IsBinaryDxf(facts.GetFileName().qString()))
        facts.SetFileType(CHmFileData::kDxb);
    facts.SetFileVersion(db->originalFileVersion());
    facts.SetReadOnly(!MayBeWritten(facts.GetFileName()));
    if (!keepInput)
        db->closeInput();
    if (!facts.IsReadOnly())
        facts.SetOpenForWriting(true);
    GetSite().SetDatabaseFileData(db.get(), facts);
}

OdDbDatabasePtr CHmHostAppServicesImpl::createDatabase(bool createDefault, OdDb::MeasurementValue measurement) const
{
    OdDbDatabasePtr db = OdDbHostAppServices2::createDatabase(createDefault, measurement);
    if (createDefault && !db.isNull())
        EnsureTableStyleWherePossible(db);
    return db;
}

OdDbDatabasePtr CHmHostAppServicesImpl::readFile(const OdString& fileName, bool allowCPConversion,
                                                 bool partialLoad, Oda::FileShareMode shareMode,
                                                 const OdPassword& password)
{
    // The library opens the file through the system services (failures to
    // open pass out without a message) and reads the stream through the
    // override below.
    return OdDbHostAppServices2::readFile(fileName, allowCPConversion, partialLoad, shareMode, password);
}

OdDbDatabasePtr CHmHostAppServicesImpl::readFile(OdStreamBuf* stream, bool allowCPConversion, bool partialLoad,
                                                 const OdPassword& password)
{
    if (!stream)
        throw OdError(eNoInputFiler);
    CHmIncrementalTimerStartHelper timer(kTimerLabel, true, false);
    const OdStreamBufPtr holdStream(stream);
    CHmHostAppServicesSite& site = GetSite();

    const OdString fileName = stream->fileName();
    // What the caller asks for is honoured; DEBUGMODE can only add to it.
    const bool partial = partialLoad || (getDEBUGMODE() & kDebugPartialLoad) != 0;

    CHmFileData facts;
    facts.SetFileName(fileName);
    const int type = FileTypeOfSuffix(QFileInfo(fileName.qString()).suffix(), false);
    facts.SetFileType(type);
    if (type == CHmFileData::kUnknown) {
        site.MessageBox(OdString(Tr("Cannot open selected file type:") + QLatin1String("\n\"")
                                 + fileName.qString() + QLatin1Char('"')),
                        OdString(Tr("Unsupported file type")), kBoxWarning);
        CHmIncrementalTimerPauseHelper pause(kTimerLabel, true);
        return OdDbDatabasePtr();
    }
    if (IsFormatModuleType(type) && !site.HasFormatReader(type)) {
        site.MessageBox(OdString(Tr("The reader of .%1 files is not available in this program.")
                                     .arg(QFileInfo(fileName.qString()).suffix().toLower())),
                        OdString(Tr("Open Drawing")), kBoxError);
        CHmIncrementalTimerPauseHelper pause(kTimerLabel, true);
        return OdDbDatabasePtr();
    }

    OdDbDatabasePtr db;
    bool recoveryPossible = false;
    // Why the file was refused, as the reader says it (where and what).
    QString reason;
    try {
        if (IsFormatModuleType(type))
            db = ReadWithFormatModule(type, facts);
        else if (!TakeReadAhead(fileName, db))
            db = ReadWithLibrary(stream, allowCPConversion, partial, password);
        if (!db.isNull()) {
            RunRepairs(db, type == CHmFileData::kDxf);
            ReportMissingReferences(db);
            OdDbXRefMan::loadAll(db.get());
            KeepFileFacts(db, facts, partial);
            HmTimelineMark("drawing repaired");
        }
    } catch (const OdError& error) {
        db.release();
        const QString description = error.description().qString();
        reason = description;
        switch (error.code()) {
        case eInvalidDwgFileVersion:
            site.MessageBox(OdString(Tr("This version of drawing file is not supported.")), program(), kBoxError);
            // The library says what the file is; the box alone does not.
            site.PrintLine(Escaped(description));
            break;
        case eDwgFileIsEncrypted:
        case eHostAppCannotDecryptData:
            site.MessageBox(OdString(Tr("Drawing file is password protected.")), program(), kBoxError);
            break;
        case eDwgFileNotRecoverable:
            site.PrintLine(OdString(Tr("Drawing file is not valid. %1").arg(description.toHtmlEscaped())));
            break;
        case eUnknownFileType:
            // Not a drawing at all: recovery cannot help.
            site.PrintLine(OdString(Tr("Unable to open file. Error %1").arg(description.toHtmlEscaped())));
            break;
        default:
            site.PrintLine(OdString(Tr("Unable to open file. Error %1").arg(description.toHtmlEscaped())));
            recoveryPossible = true;
            break;
        }
    } catch (...) {
        db.release();
        site.PrintLine(OdString(Tr("Unable to open file. Please attempt File -> Recover...")));
        CHmIncrementalTimerPauseHelper pause(kTimerLabel, true);
        throw;
    }
    releaseProgressMeter(newProgressMeter());

    bool tryRecovery = true;
    if (recoveryPossible && site.GetTryRecovery(tryRecovery) && !tryRecovery)
        recoveryPossible = false;

    bool recoveryAccepted = false;
    if (recoveryPossible
        && site.MessageBox(OdString(Tr("Drawing file requires recovery.\nDo you want to proceed?")),
                           OdString(Tr("Open Drawing")), kBoxYesNoWarning)
               == kAnswerYes) {
        recoveryAccepted = true;
        db = RecoverOffered(stream, facts, password, partial);
    }

    if (db.isNull()) {
        // The box names the file and the reader's reason, which the command
        // line alone would not bring to the user.
        QString text = recoveryAccepted ? Tr("Drawing file is not valid") : Tr("Unable to open file");
        text += QLatin1String("\n") + QDir::toNativeSeparators(fileName.qString());
        if (!reason.isEmpty())
            text += QLatin1String("\n") + reason;
        site.MessageBox(OdString(text), OdString(Tr("Open Drawing")), kBoxError);
    }
    releaseProgressMeter(newProgressMeter());
    CHmIncrementalTimerPauseHelper pause(kTimerLabel, true);
    return db;
}

OdDbDatabasePtr CHmHostAppServicesImpl::RecoverOffered(OdStreamBuf* stream, CHmFileData& facts,
                                                       const OdPassword& password, bool keepInput)
{
    CHmHostAppServicesSite& site = GetSite();
    stream->seek(0, OdDb::kSeekFromStart);

    CHmAuditInfoOnlyToFile info;
    info.setFixErrors(true);
    // A report that cannot be written is said once on the command line.
    CHmAuditReportFile report(facts.GetFileName().qString(), getAUDITCTL(),
                              [&site](const QString& reportFile, const QString& reason) {
                                  site.PrintLine(OdString(
                                      Tr("The audit report %1 could not be written: %2")
                                          .arg(reportFile.toHtmlEscaped(), reason.toHtmlEscaped())));
                              });
    info.setDevice(report.device());

    OdDbDatabasePtr db;
    try {
        db = RecoverWithLibrary(stream, &info, password);
        if (!db.isNull() && !db->isKindOf(databaseClass()))
            throw OdError(eNotThatKindOfClass);
        // A recovered drawing is repaired like any other read.
        if (!db.isNull()) {
            RunRepairs(db, facts.GetFileType() == CHmFileData::kDxf);
            ReportMissingReferences(db);
            OdDbXRefMan::loadAll(db.get());
        }
    } catch (const OdError& error) {
        db.release();
        site.PrintLine(OdString(Tr("Unable to open file. Error %1").arg(error.description().qString().toHtmlEscaped())));
    }
    if (db.isNull())
        site.MessageBox(OdString(Tr("Unable to recover drawing file")), OdString(Tr("Recover Drawing")), kBoxOk);
    site.PrintLine(OdString());
    info.setDevice(nullptr);
    report.commit();

    if (!db.isNull())
        KeepFileFacts(db, facts, keepInput);
    return db;
}

OdDbDatabasePtr CHmHostAppServicesImpl::recoverFile(OdStreamBuf* stream, OdDbAuditInfo* auditInfo,
                                                    const OdPassword& password)
{
    if (!stream)
        return OdDbDatabasePtr();
    const OdStreamBufPtr holdStream(stream);
    CHmHostAppServicesSite& site = GetSite();

    CHmFileData facts;
    facts.SetFileName(stream->fileName());
    const int type = FileTypeOfSuffix(QFileInfo(facts.GetFileName().qString()).suffix(), true);
    facts.SetFileType(type);

    OdDbDatabasePtr db;
    try {
        if (type == CHmFileData::kDwg || type == CHmFileData::kDxf)
            db = RecoverWithLibrary(stream, auditInfo, password);
        else if (IsFormatModuleType(type) && site.HasFormatReader(type))
            db = ReadWithFormatModule(type, facts);
        if (db.isNull())
            return db;
        db->closeInput();
        // Drawings from before plot-style tables were named take the mode
        // the user prefers for new drawings.
        if (int(db->originalFileVersion()) < 22)
            odDbSetPSTYLEMODE(db.get(), getPSTYLEPOLICY() != 0);
        RunRepairs(db, type == CHmFileData::kDxf);
        facts.SetFileVersion(db->originalFileVersion());
        site.SetDatabaseFileData(db.get(), facts);
    } catch (const OdError&) {
        // What could not be read goes on to the caller, which says why.
        db.release();
        throw;
    }
    return db;
}
