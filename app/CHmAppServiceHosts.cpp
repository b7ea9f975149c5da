/*
 * Forwards calls from the drawing library, the add-on registry and the document store to the
 * application's services, and builds and writes the default scale list. The status bar adapter is
 * bound afresh to the current main window whenever it is asked for. The registry calls start from
 * a document and reach its database, LISP bridge or add-on wrapper, with a neutral value or an
 * error code when that part is absent. Drawings are made and read by two callbacks that turn
 * library exceptions into a null result and an error text.
 */
#include "app/CHmAppServiceHosts.h"
#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "drawing/HmUserFile.h"

#include "app/CHmApplicationRegistry.h"
#include "app/CHmBatchRun.h"
#include "app/CHmStartupSwitches.h"
#include "app/CHmSystemServicesImpl.h"
#include "command/CVaVUVOKernelImpl.h"
#include "document/CHmDocumentImpl.h"
#include "kernel/CHmDatabase.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmModuleEvents.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QXmlStreamWriter>

// ---- the drawing library's system services ---------------------------------------------------

// The status bar of the main window as the drawing library sees it: the
// window's own status bar (its message area, coordinates and progress bar)
// when it has one, else a label and a progress bar added to a plain one.
class CHmAppODAServicesHost::MainWindowStatusBar : public CODASystemServicesHost::StatusBar
{
public:
    // Runs on every status bar request, so the same bar returns early and keeps its widgets. For a
    // different bar the old label and progress bar are only forgotten: they are children of the
    // old bar, and Qt deletes them with it.
    void Bind(QStatusBar* bar)
    {
        if (m_bar == bar)
            return;
        m_bar = bar;
        // Null for a plain status bar, which sends the other methods to their fallback branch.
        m_own = qobject_cast<CHmStatusBarImpl*>(bar);
        m_label = nullptr;
        m_progress = nullptr;
    }

    CHmString GetText(bool messageText) override
    {
        if (m_own)
            return m_own->GetText(messageText);
        // On a plain bar the message is Qt's temporary text, while the other text lives in the
        // added label and is empty until that label is first set.
        if (messageText)
            return m_bar ? m_bar->currentMessage() : QString();
        return m_label ? m_label->text() : QString();
    }
    void SetText(const CHmString& text, bool messageText) override
    {
        if (m_own)
            m_own->SetText(text, messageText);
        else if (!m_bar)
            return;
        else if (messageText)
            m_bar->showMessage(text.qstring());
        else
            Label().setText(text.qstring());
    }
    void RepaintNow() override
    {
        if (m_bar)
            m_bar->repaint();
    }
    void StartProgress(const CHmString& caption) override
    {
        if (m_own) {
            m_own->StartProgress(caption);
            return;
        }
        if (!m_bar)
            return;
        // The progress bar is reused between runs, so the value left by the last run is cleared
        // before it is shown.
        Progress().reset();
        Progress().show();
        m_bar->showMessage(caption.qstring());
    }
    void StopProgress() override
    {
        if (m_own) {
            m_own->StopProgress();
            return;
        }
        if (!m_bar)
            return;
        // Uses the member, not Progress(), so that a stop without a start does not create a bar
        // just to hide it.
        if (m_progress)
            m_progress->hide();
        m_bar->clearMessage();
        if (m_label)
            m_label->clear();
    }
    void SetProgress(double value) override
    {
        // Both branches limit the value to 0 to 100. The window's own bar gets the fraction, the
        // plain one whole steps: 42.7 arrives as 42.7 or as 42, and 140 as 100.
        if (m_own)
            m_own->SetProgress(qBound(0.0, value, 100.0));
        else if (m_bar)
            Progress().setValue(qBound(0, int(value), 100));
    }

private:
    // Made on first use and owned by the status bar. Callers must have checked m_bar before, since
    // it is used here without a test.
    QLabel& Label()
    {
        if (!m_label) {
            m_label = new QLabel(m_bar);
            m_bar->addPermanentWidget(m_label);
        }
        return *m_label;
    }
    // Made on first use like the label, with the same need for a bound bar. The range matches the
    // percentages that SetProgress passes.
    QProgressBar& Progress()
    {
        if (!m_progress) {
            m_progress = new QProgressBar(m_bar);
            m_progress->setRange(0, 100);
            m_progress->setMaximumWidth(200);
            m_bar->addPermanentWidget(m_progress);
        }
        return *m_progress;
    }

    // These pointers turn null when Qt deletes the widgets, for instance with the main window, so
    // the null tests above stay valid between two calls of Bind.
    QPointer<QStatusBar> m_bar;
    QPointer<CHmStatusBarImpl> m_own;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_progress;
};

CHmAppODAServicesHost::CHmAppODAServicesHost(CHmSystemServicesImpl& services)
    : m_services(services), m_statusBar(std::make_unique<MainWindowStatusBar>())
{
}

CHmAppODAServicesHost::~CHmAppODAServicesHost() = default;

void CHmAppODAServicesHost::PrintLine(const CHmString& text)
{
    m_services.PrintLine(text);
}

OdCodePageId CHmAppODAServicesHost::GetCodePage()
{
    return m_services.GetCodePage();
}

CODASystemServicesHost::StatusBar* CHmAppODAServicesHost::GetStatusBar()
{
    // Never made here: a main window without a status bar keeps none.
    QWidget* widget = HmMainWindowWidget(&m_services);
    // The window's own status bar, wherever it sits (in top-level mode under
    // the command window), else a plain one of the window.
    auto* frame = dynamic_cast<CHmMainFrame*>(widget);
    QStatusBar* bar = frame ? dynamic_cast<QStatusBar*>(frame->GetStatusBar()) : nullptr;
    // Searched for rather than asked for, because QMainWindow::statusBar() would create a missing
    // bar. Direct children only, so a status bar inside some nested widget is not taken for the
    // window's.
    if (auto* window = qobject_cast<QMainWindow*>(widget); !bar && window)
        bar = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    // Bound even when null, so that the adapter lets go of a former window's bar. The returned
    // object belongs to this host and is the same one on each call.
    m_statusBar->Bind(bar);
    return bar ? m_statusBar.get() : nullptr;
}

// ---- the add-on application registry --------------------------------------------------------

CHmAppRegistryHost::CHmAppRegistryHost(CHmSystemServicesImpl& services, CHmStartupSwitches* switches)
    : m_services(services), m_switches(switches)
{
}

CHmDocument* CHmAppRegistryHost::GetActiveDocument()
{
    CHmDocumentManager* manager = m_services.GetDocumentManager();
    return manager ? manager->GetCurrentDocument() : nullptr;
}

// A snapshot in the manager's order; it does not follow documents opened or closed later, and is
// empty without a manager.
std::vector<CHmDocument*> CHmAppRegistryHost::GetOpenDocuments()
{
    std::vector<CHmDocument*> documents;
    if (CHmDocumentManager* manager = m_services.GetDocumentManager())
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
            documents.push_back(manager->GetDocumentAt(i));
    return documents;
}

OdRxObject* CHmAppRegistryHost::GetDatabase(CHmDocument* document)
{
    return document ? document->GetHmDatabase() : nullptr;
}

CHmString CHmAppRegistryHost::GetDrawingFileName(CHmDocument* document)
{
    return document ? document->GetFileName() : CHmString();
}

CHmString CHmAppRegistryHost::FindFile(const CHmString& name, OdRxObject* database)
{
    CHmString path;
    // The answer is the return value; path only fills the output parameter and is dropped.
    return m_services.FindFile(path, name, false, database, CHmSystemServices::kDefault);
}

CHmString CHmAppRegistryHost::TakeStartupScript()
{
    return m_switches ? CHmBatchRun::TakeStartupScript(*m_switches) : CHmString();
}

void CHmAppRegistryHost::ExecuteString(CHmDocument*, const CHmString& text)
{
    // The services run typed input in the active document, which is the one
    // being set up.
    CHmSystemServices::CHmExpressionParserData options;
    // The text runs as if typed, but with system and command output suppressed; the result is
    // discarded, so the caller learns nothing about failure.
    options.suppressSystemOutput = true;
    options.suppressCommandOutput = true;
    options.userInput = true;
    OdResBufPtr result;
    m_services.ExecuteString(result, text, &options);
}

namespace {

// Null when the document has no implementation object or its bridge is of another class, so each
// caller tests the result.
CVaVUVOKernelImpl* LispBridgeOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? dynamic_cast<CVaVUVOKernelImpl*>(own->GetLispBridge()) : nullptr;
}

} // namespace

CHmString CHmAppRegistryHost::GetLspaload(CHmDocument* document)
{
    CHmDatabase* database = document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
    return database ? CHmString(database->getLSPALOAD()) : CHmString();
}

// Zero also stands for a missing document or database, so it does not prove that an evaluation
// went well.
int CHmAppRegistryHost::GetErrno(CHmDocument* document)
{
    CHmDatabase* database = document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
    return database ? database->getERRNO() : 0;
}

void CHmAppRegistryHost::BeginLispDocumentLoading(CHmDocument* document)
{
    if (CVaVUVOKernelImpl* bridge = LispBridgeOf(document))
        bridge->BeforeStartupLoad();
}

int CHmAppRegistryHost::LoadLisp(CHmDocument* document, const CHmString& file)
{
    // Loading is evaluating a load expression, so it reports through the same codes as EvalLisp.
    return EvalLisp(document, CHmApplicationsImpl::MakeLispLoadExpression(file));
}

// Fails without a bridge or engine, on an OdError, and when the result is an error or a cancel.
// Any other result, nil included, counts as success, and exceptions of other types pass through to
// the caller.
int CHmAppRegistryHost::EvalLisp(CHmDocument* document, const CHmString& source)
{
    CVaVUVOKernelImpl* bridge = LispBridgeOf(document);
    if (!bridge || !bridge->HasEngine())
        return kAddOnError;
    // Starts as "none", so an evaluation that leaves the buffer untouched counts as success.
    OdResBufPtr result = OdResBuf::newRb(OdResBuf::kRtNone);
    try {
        bridge->Evaluate(source, result, true);
    } catch (const OdError&) {
        return kAddOnError;
    }
    // A result reset to null is treated as an error.
    const int type = result ? result->restype() : OdResBuf::kRtError;
    return type == OdResBuf::kRtError || type == OdResBuf::kRtCancel ? kAddOnError : kAddOnOk;
}

bool CHmAppRegistryHost::HasAddOnInterface(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own && own->GetHmAPI();
}

bool CHmAppRegistryHost::AddOnInterfaceHasDatabase(CHmDocument* document)
{
    return HasAddOnInterface(document) && document->GetHmDatabase();
}

int CHmAppRegistryHost::LoadAddOn(CHmDocument* document, const CHmString& file)
{
    CVaVUVOKernelImpl* bridge = LispBridgeOf(document);
    // The condition covers both tests: a missing bridge and a failed load give the same error
    // code.
    return bridge && bridge->LoadModule(file.utf16()) ? kAddOnOk : kAddOnError;
}

int CHmAppRegistryHost::UnloadAddOn(CHmDocument* document, const CHmString& file)
{
    CVaVUVOKernelImpl* bridge = LispBridgeOf(document);
    return bridge && bridge->UnloadModule(file.utf16()) ? kAddOnOk : kAddOnError;
}

void CHmAppRegistryHost::NotifyApps(CHmDocument* document, int code, const CHmString& text)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document ? document : GetActiveDocument());
    // Without an add-on wrapper the notification is dropped silently. The text is passed by
    // address and belongs to the caller.
    if (CHmAddOnWrapper* addOn = own ? own->GetHmAPI() : nullptr)
        addOn->NotifyApps(code, &text);
}

// Groups without a file name are skipped and repeated names are kept; without a user interface the
// list is empty.
std::vector<CHmString> CHmAppRegistryHost::GetMenuGroupFiles()
{
    std::vector<CHmString> files;
    if (CHmUI* ui = m_services.GetUI())
        for (auto group = ui->GetGroups(); !group->IsDone(); group->Next())
            if (!group->Current()->GetFileName().isEmpty())
                files.emplace_back(group->Current()->GetFileName());
    return files;
}

void CHmAppRegistryHost::FireModuleEvent(int event, OdRxModule* module)
{
    CHmModuleEvents::Fire_Event(event, module, nullptr);
}

void CHmAppRegistryHost::DocumentToBeDestroyed(CHmDocument* document)
{
    // The registry is set after construction, so events that arrive before SetRegistry are
    // ignored.
    if (m_registry)
        m_registry->DocumentToBeDestroyed(document);
}

void CHmAppRegistryHost::DocumentDestroyed(const CHmDocument* document, const CHmString& fileName)
{
    if (m_registry)
        m_registry->DocumentDestroyed(document, fileName);
}

// ---- drawings of the database ---------------------------------------------------------------

CHmDrawingIO HmDatabaseDrawingIO(int measurement)
{
    // Only 1 selects metric; every other value, not just 0, gives imperial units.
    const OdDb::MeasurementValue units = measurement == 1 ? OdDb::kMetric : OdDb::kEnglish;
    CHmDrawingIO io;
    // The units are captured by value because the callback outlives this function's locals.
    io.createDrawing = [units](const CHmString& templateName, CHmString& error) -> OdRxObjectPtr {
        try {
            // The application's host services make every database, so that
            // they answer for it (its class, undo, fonts, progress).
            OdDbHostAppServices* host = oddbCurrentHostAppServices();
            if (templateName.isEmpty())
                return OdRxObjectPtr(host->createDatabase(true, units).get());
            // A template is a drawing read as the start of a new one.
            OdDbDatabasePtr database = host->createDatabase(false, units);
            // The database was created without default content, since the template supplies it;
            // defaults are only wanted for an empty template name.
            database->readFile(templateName.toOdString());
            // Ends input from the template, so that the new drawing does not go on depending on
            // that file.
            database->closeInput();
            return OdRxObjectPtr(database.get());
        } catch (const OdError& failure) {
            error = failure.description().qString();
            return OdRxObjectPtr();
        }
    };
    // The second argument is ignored. Anything that is not a regular file, such as a folder, is
    // refused with a message before the library tries to open it.
    io.readDrawing = [](const CHmString& fileName, const CHmString&, CHmString& error) -> OdRxObjectPtr {
        if (HmRegularFile::KindOf(fileName.qstring()) != HmRegularFile::Kind::kRegular) {
            error = QCoreApplication::translate("CHmDrawingIO", "Cannot open %1.")
                        .arg(HmFileName::Shown(fileName.qstring()));
            return OdRxObjectPtr();
        }
        try {
            // The host services tell the user why a file cannot be read.
            OdDbDatabasePtr database = oddbCurrentHostAppServices()->readFile(fileName.toOdString());
            // The error text stays unset here, so callers have to test the returned pointer and
            // not the text.
            if (database.isNull())
                return OdRxObjectPtr();
            database->closeInput();
            return OdRxObjectPtr(database.get());
        } catch (const OdError& failure) {
            error = failure.description().qString();
            return OdRxObjectPtr();
        }
    };
    return io;
}

// ---- the scale list -------------------------------------------------------------------------

CHmScaleList CHmScaleList::Default()
{
    // Gives 33 entries, 17 plain ratios followed by 16 feet-and-inches scales. Both kinds store
    // paper units against drawing units, so the ratio of the two is the plot scale.
    CHmScaleList list;
    const std::pair<double, double> metric[] = {{1, 1},  {1, 2},   {1, 4},   {1, 5},   {1, 8},  {1, 10},
                                                {1, 16}, {1, 20},  {1, 30},  {1, 40},  {1, 50}, {1, 100},
                                                {2, 1},  {4, 1},   {8, 1},   {10, 1},  {100, 1}};
    // The name is built from the same numbers: the pair 1 and 50 becomes "1:50".
    for (const auto& [paper, drawing] : metric)
        list.m_scales.push_back({QStringLiteral("%1:%2").arg(paper).arg(drawing), paper, drawing});
    // Architectural and engineering scales: paper inches to drawing feet.
    const std::pair<const char*, double> imperial[] = {
        {"1/128\" = 1'-0\"", 1.0 / 128}, {"1/64\" = 1'-0\"", 1.0 / 64}, {"1/32\" = 1'-0\"", 1.0 / 32},
        {"1/16\" = 1'-0\"", 1.0 / 16},   {"3/32\" = 1'-0\"", 3.0 / 32}, {"1/8\" = 1'-0\"", 1.0 / 8},
        {"3/16\" = 1'-0\"", 3.0 / 16},   {"1/4\" = 1'-0\"", 1.0 / 4},   {"3/8\" = 1'-0\"", 3.0 / 8},
        {"1/2\" = 1'-0\"", 1.0 / 2},     {"3/4\" = 1'-0\"", 3.0 / 4},   {"1\" = 1'-0\"", 1.0},
        {"1-1/2\" = 1'-0\"", 1.5},       {"3\" = 1'-0\"", 3.0},         {"6\" = 1'-0\"", 6.0},
        {"1'-0\" = 1'-0\"", 12.0}};
    // One drawing foot is stored as 12 inches, so both sides share a unit. The entry for 1/4 inch
    // holds 0.25 and 12, which is 1:48; the last one holds 12 and 12, which is full size.
    for (const auto& [name, paper] : imperial)
        list.m_scales.push_back({QString::fromUtf8(name), paper, 12.0});
    return list;
}

bool CHmScaleList::SaveScaleList(const QString& fileName) const
{
    // Succeeds too when the folder already exists.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    // QSaveFile replaces the target only on commit, so an early return or a failed write leaves an
    // existing list as it was.
    QSaveFile file;
    if (!HmUserFile::OpenForSave(file, fileName))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ScaleList"));
    for (const Scale& scale : m_scales) {
        xml.writeStartElement(QStringLiteral("Scale"));
        xml.writeAttribute(QStringLiteral("name"), scale.name);
        // Seventeen significant digits let any double be read back unchanged; 3/32 is written as
        // 0.09375.
        xml.writeAttribute(QStringLiteral("paperUnits"), QString::number(scale.paperUnits, 'g', 17));
        xml.writeAttribute(QStringLiteral("drawingUnits"), QString::number(scale.drawingUnits, 'g', 17));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer's error is tested first: after a failed write commit is not called, and the
    // unfinished output is discarded.
    return !xml.hasError() && file.commit();
}
