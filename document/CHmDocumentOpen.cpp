// New and opened drawings in two phases. Phase one makes an empty document,
// lists it and runs "._DOCINIT" in it with a request list that says what is
// wanted; the command calls back (phase two) with code 43 to read a file or
// 44 to make a new drawing, which attaches the drawing, announces the
// document and makes it current. A failed command cancels the document.

#include "document/CHmDocumentManagerImpl.h"

#include "host/CHmAuditInfoOnlyToFile.h"
#include "kernel/HmTimeline.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmIO.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbHostAppServicesSupport.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDxfSniff.h"
#include "drawing/OdError.h"
#include "drawing/HmRegularFile.h"
#include "drawing/OdFileBuf.h"
#include "drawing/OdRxEvent.h"
#include "drawing/OdRxSystemServices.h"
#include "drawing/OdStreamBuf.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace {

// RunPhaseOne compares this with the type of the first result item of the command; kRtNone counts
// as success beside it.
const int kResultSuccess = 5100;
const char kDocInit[] = "._DOCINIT";

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDocumentManagerImpl", text);
}

QString TrDatabase(const char* text)
{
    return QCoreApplication::translate("CHmDatabase", text);
}

// Appends (type, value) items to a request chain.
class RequestList
{
public:
    // The command name goes in first, so the chain has at least one item and Take has a head to
    // return.
    explicit RequestList(const char* command) { Add(OdResBuf::newRb(OdResBuf::kRtString, OdString(command))); }
    RequestList& Int16(int value) { return Add(OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value))); }
    RequestList& Int32(int value) { return Add(OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value))); }
    RequestList& String(const QString& value) { return Add(OdResBuf::newRb(OdResBuf::kRtString, OdString(value))); }
    OdResBufPtr Take() { return m_first; }

private:
    RequestList& Add(const OdResBufPtr& item)
    {
        // m_first stays at the head of the chain, which is what Take hands out; each later item is
        // hung behind the current last one, so the order of the calls is the order of the request.
        if (m_first.isNull())
            m_first = item;
        else
            m_first->last()->setNext(item.get());
        return *this;
    }
    OdResBufPtr m_first;
};

bool IsPlainOpenCode(int32_t code)
{
    // The unsigned comparison tests both ends of the range at once: -1 becomes 4294967295 and
    // fails, while 0 up to kHmOpenRecoverReadOnly pass.
    return uint32_t(code) <= uint32_t(kHmOpenRecoverReadOnly);
}

bool IsShortOpenCode(int32_t code)
{
    return code == kHmOpenShort || code == kHmOpenShort34 || code == kHmOpenShort35 || code == kHmOpenShort36;
}

void MessageBox(const QString& text, const QString& caption, int type)
{
    // Without system services the text is not shown at all. Report therefore stores it in
    // m_lastMessage before coming here.
    if (CHmSystemServices* services = GetHmSystemServices())
        services->MessageBox(CHmString(text), CHmString(caption), type);
}

void PrintLine(const QString& text, CHmDocument* document)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text), document);
}

// What a recovery repaired, told where the user (or a batch run's output)
// sees it, not only in the audit report.
void PrintRepairs(const QString& path, const QStringList& repairs, CHmDocument* document)
{
    // An empty list is told as well, so the user can tell a recovery that found nothing from one
    // that did not report.
    if (repairs.isEmpty()) {
        PrintLine(Tr("%1 was recovered: nothing needed repair.").arg(path.toHtmlEscaped()), document);
        return;
    }
    PrintLine(Tr("%1 was recovered; what was repaired (%2):").arg(path.toHtmlEscaped()).arg(repairs.size()), document);
    for (const QString& repair : repairs)
        PrintLine(QStringLiteral("  ") + repair.toHtmlEscaped(), document);
}

QString ProgramName()
{
    return QCoreApplication::applicationName();
}

} // namespace

// ---- the file type by content ---------------------------------------------------------------

bool CHmDocumentManagerImpl::DetectDrawingFileType(const QString& path, QString& type)
{
    // Cleared before anything can fail, so each false return leaves the type empty.
    type.clear();
    QFile file;
    if (!HmRegularFile::Open(file, path, QIODevice::ReadOnly))
        return false;
    // Enough to see a DXF's structure past leading comments.
    const QByteArray head = file.read(8192);
    if (head.isEmpty())
        return false;

    // A DWG begins with its version string: "AC" and four digits.
    static const QRegularExpression dwgVersion(QStringLiteral("^AC[0-9]{4}"));
    // Six bytes are exactly "AC" and four digits: "AC1032" matches, and a file shorter than that
    // cannot. Latin-1 turns each byte into one character, so binary data cannot shift the
    // positions.
    if (dwgVersion.match(QString::fromLatin1(head.left(6))).hasMatch()) {
        type = QStringLiteral("dwg");
        return true;
    }
    const OdDxfContentKind kind = odDxfSniff(head).kind;
    if (kind == OdDxfContentKind::DxfAscii || kind == OdDxfContentKind::DxfBinary) {
        type = QStringLiteral("dxf");
        return true;
    }
    // The other markers are letters among punctuation and line breaks.
    QString letters;
    // Only letters and digits of the first 100 bytes are kept, so "(DWF V06.00)" becomes
    // "DWFV0600" and passes the test at the start of the text. The second marker may stand
    // anywhere among the kept letters.
    for (const char byte : head.left(100)) {
        const QChar ch = QChar::fromLatin1(byte);
        if (ch.isLetterOrNumber())
            letters += ch;
    }
    if (letters.startsWith(QLatin1String("DWF"), Qt::CaseInsensitive))
        type = QStringLiteral("dwf");
    else if (letters.contains(QLatin1String("TRIV"), Qt::CaseInsensitive))
        type = QStringLiteral("qdx");
    return !type.isEmpty();
}

// ---- phase one ------------------------------------------------------------------------------

CHmDocument* CHmDocumentManagerImpl::OpenDocumentFile(const CHmString& fileName, const OdCodePageId* codePage,
                                                      int32_t code, const OdString& password)
{
    // The one code fills both fields, because phase one looks at requestCode and phase two at
    // flags.
    CHmOpenDocumentOptions options;
    options.requestCode = code;
    options.flags = code;
    return OpenDocumentFile(fileName, codePage, options, password);
}

CHmDocument* CHmDocumentManagerImpl::OpenDocumentFile(const CHmString& fileName, const OdCodePageId* codePage,
                                                      const CHmOpenDocumentOptions& options,
                                                      const OdString& password)
{
    const int32_t code = options.requestCode;
    // The command's call back into the same entry. It must be taken before the search for an open
    // drawing: that search sees only the request code, so a recovery or read-only copy let through
    // in phase one could be sent back to the window already open.
    if (code == kHmDocInitReadFile)
        return ReadIntoDocument(fileName, codePage, options.flags, options.document, password);
    // A drawing open already is shown, not read a second time into a
    // document of its own that would save over the first's changes. A
    // recovery (for its repairs) and a read-only copy (which saves nothing
    // over it) still read the file.
    const bool separateCopy = IsPlainOpenCode(code) && code != kHmOpenPlain;
    // An empty name is not looked up. The short codes are checked here too, so a short request
    // naming an open drawing also ends at its window, without a new document.
    if (CHmDocument* open = separateCopy || fileName.isEmpty() ? nullptr : FindDocumentByFileName(fileName)) {
        SetCurrentDocument(open);
        PrintLine(Tr("%1 is open already; its window is brought to the front.")
                      .arg(QDir::toNativeSeparators(fileName.qstring())),
                  open);
        return open;
    }
    if (IsPlainOpenCode(code)) {
        // In phase one the request code itself is sent as the flags; options.flags is read only by
        // the phase-two branch above.
        const int32_t flags = code;
        // The lambda borrows the arguments by reference. That holds because RunPhaseOne calls it
        // before returning and does not keep it. The items stand in the same order as in a
        // new-drawing request: -1 for no code page, then flags, password, an empty drawing name,
        // and last the file to read, where a new drawing has its template.
        return RunPhaseOne(true, fileName, [&](int32_t previousNumber) {
            return RequestList(kDocInit)
                .Int16(kHmDocInitOpen)
                .Int32(previousNumber)
                .Int32(0)
                .Int32(codePage ? int32_t(*codePage) : -1)
                .Int32(flags)
                .String(password.qString())
                .String(QString())
                .String(fileName.qstring())
                .Take();
        });
    }
    if (IsShortOpenCode(code)) {
        const int32_t value = options.value;
        return RunPhaseOne(true, fileName, [&](int32_t previousNumber) {
            RequestList request(kDocInit);
            request.Int16(code).Int32(previousNumber).Int32(value);
            // The name is left out rather than sent empty, so the request has four items without a
            // file and five with one.
            if (!fileName.isEmpty())
                request.String(fileName.qstring());
            return request.Take();
        });
    }
    // An unknown code makes no document and tells no reactor.
    return nullptr;
}

CHmDocument* CHmDocumentManagerImpl::CreateNewDocument(const CHmString& templateName, int32_t code,
                                                       const OdString& password, const CHmString& drawingName)
{
    // Here the code serves as the request code and as the units, so a caller of this form cannot
    // set the two apart.
    CHmNewDocumentOptions options;
    options.requestCode = code;
    options.units = code;
    return CreateNewDocument(templateName, options, password, drawingName);
}

CHmDocument* CHmDocumentManagerImpl::CreateNewDocument(const CHmString& templateName,
                                                       const CHmNewDocumentOptions& options,
                                                       const OdString& password, const CHmString& drawingName)
{
    const int32_t code = options.requestCode;
    // Phase two, called back by the command with the document that phase one listed; the password
    // is not needed for making the drawing.
    if (code == kHmDocInitMakeNew)
        return MakeNewInDocument(templateName, options.units, options.document, drawingName);
    // The metric or imperial code is sent twice over in effect: it selects this branch, and it
    // travels where an open request carries its flags. No code page applies, hence -1, and the
    // template comes last.
    if (code == kHmNewMetric || code == kHmNewImperial) {
        return RunPhaseOne(false, CHmString(), [&](int32_t previousNumber) {
            return RequestList(kDocInit)
                .Int16(kHmDocInitNew)
                .Int32(previousNumber)
                .Int32(0)
                .Int32(-1)
                .Int32(code)
                .String(password.qString())
                .String(drawingName.qstring())
                .String(templateName.qstring())
                .Take();
        });
    }
    // These requests hold just the command, the code, the previous number and a zero; names and
    // password are not part of them.
    if (code == kHmNewShort38 || code == kHmNewShort40) {
        return RunPhaseOne(false, CHmString(), [&](int32_t previousNumber) {
            return RequestList(kDocInit).Int16(code).Int32(previousNumber).Int32(0).Take();
        });
    }
    return nullptr;
}

// Makes and lists an empty document, runs the command in it, and judges the outcome by the first
// result item. The drawing itself arrives while the command runs, through ReadIntoDocument or
// MakeNewInDocument. Returns null when no document remains.
CHmDocument* CHmDocumentManagerImpl::RunPhaseOne(bool opening, const CHmString& fileName,
                                                 const std::function<OdResBufPtr(int32_t)>& buildRequest)
{
    // Messages are collected anew for each request, so the older entries do not hand out the text
    // of an earlier failure.
    m_lastMessage.clear();
    // This reference keeps the object alive until the end of the method, even when the command or
    // a reactor closes the document and it leaves the list. The IsOpen questions below depend on
    // that.
    const CHmDocumentPtr document = m_site->CreateDocument();
    if (document.isNull())
        return nullptr;
    // Told before the document has its number or is in the list, so a reactor cannot yet find it
    // among the open ones.
    FireReactors(&CHmDocumentManagerReactor::DocumentCreateStarted, document.get());
    if (opening)
        m_site->NotifyApps(2, fileName);
    // The number is chosen before listing, so the search for a free one does not count the new
    // document itself. With 1 and 3 in use among the open documents, it cannot return either of
    // them.
    m_site->SetNumber(*document, NextDocumentNumber());
    m_documents.push_back(document);
    m_site->Activate(*document);
    // Taken while the previous document is still current. The 16-bit cast keeps a real number
    // within 0 to 65535, so it cannot be mistaken for -1, which stands for no current document.
    const int32_t previousNumber = m_current ? int32_t(uint16_t(m_current->GetHmNumber())) : -1;

    // The request may carry the drawing's password: it must reach neither
    // the command history nor a recorded macro, and its answers are the
    // program's own, not echoed to the command window as typed ones are.
    CHmSystemServices::CHmExpressionParserData options;
    options.disableHistory = true;
    options.suppressSystemOutput = true;
    const OdResBufPtr request = buildRequest(previousNumber);
    OdResBufPtr result;
    try {
        // Phase two normally runs inside this call, so reactors may have announced, activated or
        // even closed the document by the time it returns.
        ExecuteResBufList(result, true, document.get(), &options, request.get());
    } catch (...) {
        // No half-made document outlives a command processing that fails.
        if (IsOpen(document.get()))
            CancelDocumentCreation(document.get());
        throw;
    }

    // A missing result counts as an error. Success still needs the IsOpen test, since a reactor
    // may have closed the document during the command.
    const int resultType = result.isNull() ? int(OdResBuf::kRtError) : result->restype();
    if (resultType == kResultSuccess || resultType == OdResBuf::kRtNone) {
        // Done, or queued behind a request the document waits in: a queued
        // document stays open without drawing until the command runs.
        return IsOpen(document.get()) ? document.get() : nullptr;
    }
    // A document already closed must not be cancelled again; only one still listed is taken back.
    if (IsOpen(document.get()))
        CancelDocumentCreation(document.get());
    return nullptr;
}

// ---- the older entries ----------------------------------------------------------------------

CHmDocument* CHmDocumentManagerImpl::OpenDocumentFile(const CHmString& fileName, const CHmString& password,
                                                      const CHmOpenDocumentOptions& options, CHmString& error)
{
    error.Empty();
    // The nested phase-two call leaves its message in m_lastMessage, which is read straight after
    // a failure, before another request can replace it.
    CHmDocument* document = OpenDocumentFile(fileName, nullptr, options, password.toOdString());
    if (!document)
        error = CHmString(m_lastMessage);
    return document;
}

CHmDocument* CHmDocumentManagerImpl::CreateNewDocument(const CHmString& templateName, int flags,
                                                       CHmString& fileName, CHmString& error)
{
    error.Empty();
    // The flags act as the request code and the units together; there is no password, and the
    // empty drawing name leads to an automatic one.
    CHmDocument* document = CreateNewDocument(templateName, int32_t(flags), OdString(), CHmString());
    if (!document) {
        error = CHmString(m_lastMessage);
        return nullptr;
    }
    // A document whose command is still queued has no drawing yet, so success can come with an
    // empty file name.
    OdRxObject* database = document->GetHmDatabase();
    const CHmFileData* facts = database ? m_site->GetFileData(database) : nullptr;
    fileName = facts ? CHmString(facts->GetFileName().qString()) : CHmString();
    return document;
}

// ---- phase two: opening ---------------------------------------------------------------------

void CHmDocumentManagerImpl::Report(const QString& text, const QString& caption, int type)
{
    // Stored before the box is shown, so the older entries can return the text even in a run
    // without system services.
    m_lastMessage = text;
    MessageBox(text, caption, type);
}

CHmDocument* CHmDocumentManagerImpl::ReadIntoDocument(const CHmString& fileName, const OdCodePageId* codePage,
                                                      int32_t flags, CHmDocument* document,
                                                      const OdString& password)
{
    // The document may have been closed between listing and this call back, so it is looked up
    // before anything uses it.
    if (!IsOpen(document))
        return nullptr;
    // The reactors get a null document and only the name, the code page (0 when none was given)
    // and the flags.
    FireReactors(&CHmDocumentManagerReactor::DocumentPreOpen, static_cast<CHmDocument*>(nullptr), fileName,
                 codePage ? int(*codePage) : 0, int(flags));

    const QString path = fileName.qstring();
    // A named pipe, a device or a folder is no drawing: opening a pipe would
    // wait for a writer, reading a device might never end.
    const QString refusal = HmRegularFile::Refusal(path);
    if (!refusal.isEmpty()) {
        Report(refusal, ProgramName(), CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
        return nullptr;
    }
    // This build writes DXF: a DWG is refused before anything is read, so
    // no document is left half open.
    QString contentType;
    // The content decides, not the suffix, so a DWG renamed to .dxf is refused too. The test
    // stands before the recover branch and therefore holds for recoveries as well.
    if (DetectDrawingFileType(path, contentType) && contentType == QLatin1String("dwg")) {
        Report(Tr("%1 is a DWG drawing. This program reads and writes DXF drawings only; save the drawing "
                  "as DXF first.")
                   .arg(path),
               ProgramName(), CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
        return nullptr;
    }

    const bool readOnly = (flags & kHmOpenFlagReadOnly) != 0;
    bool claimed = false;
    // No claim is made for a read-only opening or a file that cannot be written, as neither will
    // be saved over. In those cases claimed stays false and nothing has to be released later.
    if (!readOnly && HmRegularFile::IsWritable(path) && !ClaimForEditing(path, claimed))
        return nullptr;

    // The drawing events of an open: its beginning here, its end once the
    // drawing is in the document; a failed read has only the beginning.
    OdRxEventImplPtr events = OdRxEventImpl::cast(odrxEvent().get());
    // The events object may be of another class; then the cast is null and the open goes on
    // without these events.
    if (!events.isNull())
        events->FireBeginDwgOpen(fileName.toOdString());

    if (flags & kHmOpenFlagRecover) {
        // The facts are gathered apart because the recovered drawing, which owns the lasting ones,
        // does not exist yet. They are copied into it before attaching, so that reactors told of
        // the attachment find the name and the read-only state in place.
        CHmFileData facts;
        OdDbDatabasePtr database = RecoverByType(fileName, flags, document, password, facts);
        if (!database.isNull()) {
            database->closeInput();
            if (CHmFileData* own = m_site->GetFileData(database.get()))
                own->CopyFrom(facts);
            m_site->AttachDatabase(*document, database);
        }
    } else {
        CHmString error;
        const OdDbDatabasePtr database = m_site->LoadFile(fileName.toOdString(), codePage, password, error);
        if (database.isNull() && !error.isEmpty())
            Report(error.qstring(), ProgramName(), CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
        if (!database.isNull()) {
            // Set before attaching, for the same reason as in the recover branch: whoever hears of
            // the attachment must already see a read-only drawing.
            if (readOnly)
                if (CHmFileData* facts = m_site->GetFileData(database.get())) {
                    facts->SetReadOnly(true);
                    facts->SetOpenForWriting(false);
                }
            m_site->AttachDatabase(*document, database);
            HmTimelineMark("drawing attached");
            // What the read had to repair is told, as a recovery tells it.
            const QStringList& repairs = oddbReadRepairs(database.get());
            // Attaching calls reactors, and one of them may have closed the document, so it is
            // checked before lines are printed to it. The local reference to the drawing keeps the
            // repair list reachable meanwhile.
            if (!repairs.isEmpty() && IsOpen(document)) {
                PrintLine(Tr("%1 was repaired as it was read (%2):")
                              .arg(fileName.qstring().toHtmlEscaped())
                              .arg(repairs.size()),
                          document);
                for (const QString& repair : repairs)
                    PrintLine(QStringLiteral("  ") + repair.toHtmlEscaped(), document);
            }
        }
    }

    // Failed reads and documents closed during attachment meet here. The claim is given back only
    // if this call made it; otherwise the file would stay locked for other instances with no
    // drawing open. Cancelling the document is left to phase one.
    if (!IsOpen(document) || !document->GetHmDatabase()) {
        if (claimed)
            m_claims.Release(path);
        return nullptr;
    }
    OdRxObject* database = document->GetHmDatabase();
    const CHmFileData* facts = m_site->GetFileData(database);
    // The facts can show a read-only drawing although editing was asked for. It will not be saved
    // over the file, so other instances may have the claim.
    if (claimed && facts && facts->IsReadOnly())
        m_claims.Release(path);
    OdDbDatabase* drawing = OdDbDatabase::cast(database).get();
    // PSTYLEMODE 0 means named plot styles, so a drawing that is colour-dependent already is left
    // alone. The conversion comes before Announce, so the reactors first meet the drawing in its
    // converted state.
    if (drawing && m_site->GetForceOpenWithCtbPrintMode() && !drawing->getPSTYLEMODE())
        ConvertToColorDependentPlotStyles(*drawing, m_site->GetHostServices());
    // The name in the drawing's facts is preferred to the one asked for, as the reader may have
    // settled on another.
    if (!events.isNull())
        events->FireEndDwgOpen(facts ? facts->GetFileName() : fileName.toOdString(), drawing);
    Announce(*document, 3, facts ? CHmString(facts->GetFileName().qString()) : fileName);
    HmTimelineMark("document window made");
    // Announce runs reactors that may close the document again, so a pointer is returned only if
    // it is still listed.
    return IsOpen(document) ? document : nullptr;
}

// Two answers are given: the return value says whether the open may go on, claimed whether there
// is a lock to release. A file that cannot be claimed gives true with claimed false, so it opens
// without a lock.
bool CHmDocumentManagerImpl::ClaimForEditing(const QString& fileName, bool& claimed)
{
    claimed = false;
    const CHmFileInUseClaims::Result result = m_claims.Claim(fileName);
    HmTimelineMark("drawing claimed");
    switch (result) {
    case CHmFileInUseClaims::Result::kClaimed:
        claimed = true;
        return true;
    case CHmFileInUseClaims::Result::kInUseElsewhere:
        Report(Tr("%1 is open\nfor editing in another session or by another user.").arg(fileName), ProgramName(),
               CHmSystemServices::kMbOk | CHmSystemServices::kMbIconInformation);
        return false;
    case CHmFileInUseClaims::Result::kNotClaimable:
        break;
    }
    // Where no lock file can be made, no other instance can make one either.
    return true;
}

// Picks the reader by suffix, or by content when the suffix is unknown, and fills facts along the
// way. A library error is caught here and becomes a null drawing, so the caller only has to test
// the result; facts are then to be ignored.
OdDbDatabasePtr CHmDocumentManagerImpl::RecoverByType(const CHmString& fileName, int32_t flags,
                                                      CHmDocument* document, const OdString& password,
                                                      CHmFileData& facts)
{
    OdDbDatabasePtr database;
    try {
        facts.SetFileName(fileName.toOdString());
        if (flags & kHmOpenFlagReadOnly) {
            facts.SetReadOnly(true);
            facts.SetOpenForWriting(false);
        }
        const QString path = fileName.qstring();
        QString suffix = QFileInfo(path).suffix().toLower();
        static const QRegularExpression known(QStringLiteral("dwg|dxf|dwt|qdx|kvd|shp"),
                                              QRegularExpression::CaseInsensitiveOption);
        QString detected;
        // The content is looked at only for an unfamiliar suffix: plan.bak holding a DXF goes on
        // as "dxf". If the content shows nothing either, the suffix stays "bak", no branch below
        // takes it and the result is null.
        if (!known.match(suffix).hasMatch() && DetectDrawingFileType(path, detected))
            suffix = detected;

        if (suffix == QLatin1String("dwg") || suffix == QLatin1String("dwt") || suffix == QLatin1String("dxf")) {
            // A template with the suffix dwt is recorded as a DWG file; only dxf gets the DXF
            // type.
            facts.SetFileType(suffix == QLatin1String("dxf") ? CHmFileData::kDxf : CHmFileData::kDwg);
            OdRxSystemServices* system = nullptr;
            // The program's own file services come first, then the library's; if there are
            // neither, the file is opened directly through a read buffer.
            if (CHmSystemServices* services = GetHmSystemServices())
                system = services->GetOdaSystemServices();
            if (!system)
                system = odrxSystemServices();
            OdStreamBufPtr stream;
            if (system) {
                stream = system->createFile(fileName.toOdString(), Oda::kFileRead, Oda::kShareDenyNo,
                                            Oda::kOpenExisting);
            } else {
                OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
                file->open(fileName.toOdString(), Oda::kShareDenyNo);
                stream = file;
            }
            CHmAuditInfoOnlyToFile info;
            // With fixing on, the audit repairs what it finds instead of only listing it.
            info.setFixErrors(true);
            // The function is called when the report cannot be written, so that failure becomes a
            // printed line and does not end the recovery.
            CHmAuditReportFile report(path, m_site->GetAuditCtl(), [document](const QString& report, const QString& why) {
                PrintLine(Tr("The audit report %1 could not be written: %2")
                              .arg(report.toHtmlEscaped(), why.toHtmlEscaped()),
                          document);
            });
            info.setDevice(report.device());
            OdDbHostAppServices* host = m_site->GetHostServices();
            // Thrown inside the try block on purpose of the flow: a missing host is then told to
            // the user in the same way as a failed recovery.
            if (!host)
                throw OdError(eNotInitializedYet);
            database = host->recoverFile(stream.get(), &info, password);
            if (!database.isNull())
                PrintRepairs(path, oddbReadRepairs(database.get()), document);
            if (database.isNull())
                MessageBox(TrDatabase("Unable to recover drawing file"), TrDatabase("Recover Drawing"),
                           CHmSystemServices::kMbOk);
            // The audit info lets go of the report's device first, so nothing more can be written
            // to it once the report is committed.
            info.setDevice(nullptr);
            report.commit();
            PrintLine(QString(), nullptr);
            PrintLine(QString(), document);
            // The version is known only from the recovered drawing, which is why this fact is
            // filled in after the others.
            if (!database.isNull())
                facts.SetFileVersion(database->originalFileVersion());
        }
        // A shapefile is read again by its format module; the maker's format
        // has no reader in this build, and DWF is never recovered: nothing is
        // read.
        if (suffix == QLatin1String("shp")) {
            facts.SetFileType(CHmFileData::kShp);
            CHmSystemServices* services = GetHmSystemServices();
            // Without system services or their file module the drawing stays null, and the
            // shapefile ends as a failed recovery.
            if (CHmIO* io = services ? services->GetIO() : nullptr)
                database = io->ReadShpFile(fileName);
        }
    } catch (const OdError& e) {
        // An error can come after the drawing was assigned, for example while its version is read.
        // Releasing it makes the result null, so a half-recovered drawing is not attached.
        database.release();
        // Why, where a run without anyone watching keeps it, and in the box:
        // a refusal gives its reason.
        const QString reason = e.description().qString();
        PrintLine(Tr("%1 could not be recovered: %2")
                      .arg(fileName.qstring().toHtmlEscaped(), reason.toHtmlEscaped()),
                  document);
        // The reason goes on a second line below the general text; with no reason the general text
        // stands alone.
        m_lastMessage = reason.isEmpty() ? TrDatabase("Unable to recover drawing file")
                                         : TrDatabase("Unable to recover drawing file") + QLatin1Char('\n') + reason;
        MessageBox(m_lastMessage, TrDatabase("Recover Drawing"), CHmSystemServices::kMbOk);
        return database;
    }
    // Reached without an exception, when a reader returned null or no branch took the suffix. Only
    // the text for the older entries is set here; no box is shown.
    if (database.isNull())
        m_lastMessage = TrDatabase("Unable to recover drawing file");
    return database;
}

void CHmDocumentManagerImpl::Announce(CHmDocument& document, int appMessage, const CHmString& fileName)
{
    // A reactor may close the document while it is being announced; this reference keeps the
    // object valid for the calls that follow.
    CHmDocumentPtr held(&document);
    // Created comes before current: the application's reactor makes the window on the first and
    // shows it on the second.
    FireReactors(&CHmDocumentManagerReactor::DocumentCreated, &document);
    m_site->NotifyApps(appMessage, fileName);
    SetCurrentDocument(&document);
}

void CHmDocumentManagerImpl::ConvertToColorDependentPlotStyles(OdDbDatabase& database, OdDbHostAppServices* host)
{
    // The layouts' tables by object id, read first: the dictionary is not
    // walked while its layouts change.
    std::map<OdDbObjectId, OdString> styleSheets;
    const OdDbDictionaryPtr layouts = database.getLayoutDictionaryId().safeOpenObject();
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next()) {
        const OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject().get());
        // Thrown during the reading pass, before anything was changed, so a dictionary with a
        // foreign entry leaves the drawing as it was.
        if (layout.isNull())
            throw OdError(eNotThatKindOfClass);
        styleSheets[it->objectId()] = layout->getCurrentStyleSheet();
    }
    OdDbPlotSettingsValidator* validator = host ? host->plotSettingsValidator() : nullptr;
    for (const auto& [id, styleSheet] : styleSheets) {
        // Layouts without a table are not opened for writing. Without a validator no table is
        // cleared, yet the entities and PSTYLEMODE below are still converted.
        if (styleSheet.isEmpty() || !validator)
            continue;
        const OdDbLayoutPtr layout = OdDbLayout::cast(id.safeOpenObject(OdDb::kForWrite).get());
        validator->setCurrentStyleSheet(layout.get(), OdString());
    }
    for (const OdDbObjectId& spaceId : {database.getModelSpaceId(), database.getPaperSpaceId()}) {
        // A space that cannot be opened gives null and is passed over, whereas safeOpenObject in
        // the layout pass throws.
        const OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(spaceId.openObject().get());
        if (space.isNull())
            continue;
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            const OdDbEntityPtr entity = it->entity();
            if (entity.isNull() || entity->plotStyleName().isEmpty())
                continue;
            // Entities are walked open for reading, and only one that carries a plot style name is
            // raised to writing, for just the time of the change.
            entity->upgradeOpen();
            entity->setPlotStyleName(OdDb::kPlotStyleNameById, OdDbObjectId::kNull, true);
            entity->downgradeOpen();
        }
    }
    // True is the colour-dependent mode, the same value that the open path tests to skip a drawing
    // already converted.
    odDbSetPSTYLEMODE(&database, true);
}

// ---- phase two: a new drawing ---------------------------------------------------------------

CHmDocument* CHmDocumentManagerImpl::MakeNewInDocument(const CHmString& templateName, int32_t units,
                                                       CHmDocument* document, const CHmString& drawingName)
{
    if (!IsOpen(document))
        return nullptr;
    OdDbHostAppServices* host = m_site->GetHostServices();
    // Only 1 gives English units; each other value, including 0, gives metric.
    const OdDb::MeasurementValue measurement = units == 1 ? OdDb::kEnglish : OdDb::kMetric;
    // Despite the variable's name, true selects colour-dependent plot styles, because it is handed
    // to PSTYLEMODE as it is. Policy 0, also the answer without this program's host services,
    // therefore gives named styles.
    const bool plotStyleNamed = m_site->GetPStylePolicy() != 0;

    OdDbDatabasePtr database;
    if (templateName.isEmpty()) {
        // Without host services no drawing can be made; database stays null and the method ends
        // below with no message.
        if (host)
            database = host->createDatabase(true, measurement);
        if (!database.isNull())
            odDbSetPSTYLEMODE(database.get(), plotStyleNamed);
    } else {
        CHmString error;
        database = m_site->LoadFile(templateName.toOdString(), nullptr, OdString(), error);
        if (database.isNull()) {
            // The user asked for this template: a default drawing in its
            // place would hide that it is missing or broken.
            QString text = Tr("The template %1 cannot be loaded; no new drawing was made.").arg(templateName.qstring());
            if (!error.isEmpty())
                text += QLatin1Char('\n') + error.qstring();
            Report(text, ProgramName(), CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
            return nullptr;
        }
        // The application's policy replaces the mode stored in the template, so new drawings get
        // the same mode with or without one.
        odDbSetPSTYLEMODE(database.get(), plotStyleNamed);
        // The template's own times must not pass to the new drawing: the update time becomes the
        // present in universal time, and the total editing time starts again from zero.
        odDbSetTDUUPDATE(database.get(), OdDbDate(OdDbDate::kInitUniversalTime));
        OdDbDate zero;
        zero.setToZero();
        odDbSetTDINDWG(database.get(), zero);
        if (CHmFileData* facts = m_site->GetFileData(database.get()))
            facts->SetOpenForWriting(false);
    }
    if (database.isNull())
        return nullptr;
    FinishNewDrawing(*document, database, drawingName);
    // Attaching may have led a reactor to close the document, so both the listing and the drawing
    // are checked before it is announced.
    if (!IsOpen(document) || !document->GetHmDatabase())
        return nullptr;
    // Remembered only once the drawing is in its document, so a template that failed to load is
    // not kept for the next start.
    if (!templateName.isEmpty())
        m_site->TemplateUsed(templateName);
    const CHmFileData* facts = m_site->GetFileData(document->GetHmDatabase());
    // The facts hold the automatic name when none was given, while drawingName would still be
    // empty.
    Announce(*document, 1, facts ? CHmString(facts->GetFileName().qString()) : drawingName);
    return IsOpen(document) ? document : nullptr;
}

void CHmDocumentManagerImpl::FinishNewDrawing(CHmDocument& document, const OdDbDatabasePtr& database,
                                              const CHmString& drawingName)
{
    if (CHmFileData* facts = m_site->GetFileData(database.get())) {
        // Set before attaching, so those told of it see the new drawing's name and not the
        // template's. GetAutoName runs only when no name was given, so a named drawing does not
        // use up a number.
        facts->SetFileName((drawingName.isEmpty() ? m_site->GetAutoName() : drawingName).toOdString());
        facts->SetFileType(CHmFileData::kUnknown);
        facts->SetReadOnly(false);
    }
    m_site->AttachDatabase(document, database);
    // The flag is cleared even when a drawing name was given. The caller's reference keeps the
    // drawing valid here should a reactor have closed the document.
    m_site->SetTitled(*database, false);
}
