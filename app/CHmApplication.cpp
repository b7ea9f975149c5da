#include "app/CHmApplication.h"

#include "app/CHmApplicationRegistry.h"
#include "app/CHmCrashManager.h"
#include "app/CHmMessageBox.h"
#include "app/CHmTerminationWatch.h"
#include "app/HmOutOfMemory.h"
#include "command/CHmCommandsHistoryImpl.h"
#include "document/CHmDocumentImpl.h"
#include "host/CHmHostAppServicesImpl.h"
#include "drawing/HmRegularFile.h"
#include "drawing/OdDbTypes.h"
#include "drawing/HmFileName.h"
#include "drawing/OdFileBytes.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmHistoryCommand.h"
#include "kernel/CHmUtils.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "kernel/HmTimeline.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmEditor.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSystemFiles.h"
#include "properties/CHmPropertyUnits.h"
#include "render/CHmTextShape.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<CHmApplication*> g_instance{nullptr};
int g_terminationPipe[2] = {-1, -1};
std::atomic<CHmTerminationWatch*> g_terminationWatch{nullptr};

// A blocked event loop gets this long to take up a termination request.
constexpr int kTerminationGraceMilliseconds = 5000;

void OnTerminationSignal(int signalNumber)
{
    const char byte = 1;
    if (g_terminationPipe[0] >= 0)
        (void)!::write(g_terminationPipe[0], &byte, 1);
    if (CHmTerminationWatch* watch = g_terminationWatch.load())
        watch->Notify(signalNumber);
}

// Seconds between two refreshes of the crash files.
constexpr qint64 kSnapshotInterval = 2000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmApplication", text);
}

std::string Local8(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

QString FirstFolder(const std::vector<CHmString>& folders)
{
    return folders.empty() ? QString() : QString(folders.front());
}

} // namespace

// What a new document loads at start-up, as far as the program has it: the
// script named by the start-up switches runs once, in the first document.
class CHmApplication::StartupLoading : public CHmDocumentManagerReactor
{
public:
    explicit StartupLoading(CHmApplication& application) : m_application(application) {}

    void DocumentCreated(CHmDocument*) override
    {
        const CHmString script = CHmBatchRun::TakeStartupScript(m_application.m_switches);
        if (script.isEmpty())
            return;
        // Strings, not a text line: a file name may hold blanks.
        m_application.m_services.PostRequestList(OdResBuf::kRtString, u"_LOADSCRIPT", OdResBuf::kRtString,
                                                 script.utf16(), OdResBuf::kRtNone);
    }

private:
    CHmApplication& m_application;
};

namespace {

// The arguments Qt left, each read from its bytes without loss: a drawing's
// name that is not UTF-8 still names its file (Qt's arguments() would put
// the replacement character in place of such bytes).
QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << HmFileName::Decode(argv[i]);
    return arguments;
}

} // namespace

CHmApplication* GetApplicationInstance()
{
    return g_instance.load();
}

void SetApplicationInstance(CHmApplication* application)
{
    g_instance.store(application);
}

CHmApplication::CHmApplication(int& argc, char** argv)
    : CHmSingleApplication(InstanceId(), argc, argv),
      m_services(*this),
      m_switches(ArgumentsOf(argc, argv), &m_services),
      m_batchRun(m_switches.IsBatchRun(), [this](int code) { m_services.Exit(code); })
{
    m_services.SetStartupSwitches(&m_switches);
    SetHmApplication(this);
    // Numbers in files and on the command line use the point, whatever the
    // user's locale says.
    std::setlocale(LC_NUMERIC, "POSIX");
    addLibraryPath(applicationDirPath());
    m_snapshotAge.start();
}

CHmApplication::~CHmApplication()
{
    if (GetHmApplication() == this)
        SetHmApplication(nullptr);
    g_terminationWatch.store(nullptr);
    m_terminationWatch.reset();
    m_terminationNotifier.reset();
    m_pendingRequests.Clear();
    m_currentPendingCommand = OdResBufPtr();
    for (const std::unique_ptr<QTranslator>& translator : m_translators)
        removeTranslator(translator.get());
    m_translators.clear();
}

QWidget* CHmApplication::GetMainWindow() const
{
    return m_mainWindow ? m_mainWindow->GetWidget() : nullptr;
}

bool CHmApplication::CanAskInWindow() const
{
    // A hidden start (switch h) shows no window until asked to.
    const QWidget* window = GetMainWindow();
    return window && window->isVisible() && !HmNobodyAnswersBoxes();
}

// ---- pending requests -----------------------------------------------------------------------

bool CHmApplication::AppendPendingCommand(OdResBuf* request)
{
    return m_pendingRequests.Append(request);
}

OdResBufPtr CHmApplication::TakePendingCommand()
{
    return m_pendingRequests.Take();
}

// ---- documents ------------------------------------------------------------------------------

void CHmApplication::OpenStartupDrawing(const CHmString& fileName)
{
    CHmDocumentManager* manager = m_services.GetDocumentManager();
    CHmDocument* opened = nullptr;
    CHmString error;
    // The first call opens what the command line named; later ones (a
    // drawing handed over that did not open) only want a drawing to work in.
    const bool startup = !std::exchange(m_startupDrawingTried, true);
    HmTimelineMark("open begun");
    // The faces texts are measured in are read on this thread before the
    // first view's cache is filled, its other threads waiting meanwhile: read
    // here, while the drawing is still being read ahead, this thread has
    // nothing else to do.
    if (!fileName.isEmpty() && startup)
        CHmTextShape::Prepare();
    if (!fileName.isEmpty() && startup && m_switches.IsRecover())
        opened = manager->OpenDocumentFile(fileName, nullptr, kHmOpenRecover, OdString());
    else if (!fileName.isEmpty())
        opened = manager->OpenDocumentFile(fileName, CHmString(), CHmOpenDocumentOptions(), error);
    // A read begun ahead that the open did not take (refused, in use) holds
    // a whole drawing.
    DropStartupDrawingRead();
    HmTimelineMark("open ended");
    if (opened)
        return;
    const CHmString named = fileName.isEmpty() ? m_switches.GetDrawingArgument() : fileName;
    if (startup && !named.isEmpty() && StopBatchRun(named))
        return;
    const CHmString lastTemplate = GetLastTemplate(m_services);
    CHmAppVariables* variables = m_services.GetAppVariables();
    const int autoNew = variables ? (variables->GetInt("AUTONEW") & 0xFF) : 0;
    const CHmString templateName = autoNew != 0 && !lastTemplate.isEmpty() ? lastTemplate : CHmString();
    CHmString newName;
    // A template that is gone since is reported; the user still gets a
    // drawing to work in.
    if (!manager->CreateNewDocument(templateName, 0, newName, error) && !templateName.isEmpty())
        manager->CreateNewDocument(CHmString(), 0, newName, error);
}

void CHmApplication::ReadStartupDrawingAhead()
{
    const CHmString drawing = m_switches.GetDrawingFile();
    if (drawing.isEmpty() || m_switches.IsRecover())
        return;
    if (CHmHostAppServicesImpl* host = m_services.GetHostAppServices())
        host->ReadAhead(drawing);
}

void CHmApplication::FinishStartupDrawingRead()
{
    if (CHmHostAppServicesImpl* host = m_services.GetHostAppServices())
        host->FinishReadAhead();
}

void CHmApplication::ReadStartupDrawingBytesAhead()
{
    const CHmString drawing = m_switches.GetDrawingFile();
    if (drawing.isEmpty() || m_switches.IsRecover())
        return;
    // Only a file the read begun ahead takes (a drawing exchange file).
    const QString path = drawing.qstring();
    const QFileInfo facts(path);
    if (facts.suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) != 0
        || HmRegularFile::KindOf(path) != HmRegularFile::Kind::kRegular || !HmRegularFile::Refusal(path).isEmpty())
        return;
    odReadFileBytesAhead(path);
}

void CHmApplication::DropStartupDrawingRead()
{
    if (CHmHostAppServicesImpl* host = m_services.GetHostAppServices())
        host->DropReadAhead();
    odDropFileBytesAhead();
}

CHmString CHmApplication::GetLastTemplate(CHmSystemServicesImpl& services)
{
    CHmProfile* profile = services.GetActiveProfile();
    CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    return files ? files->GetLastTemplateFile() : CHmString();
}

bool CHmApplication::StopBatchRun(const CHmString& drawing)
{
    const CHmString script = m_switches.GetScriptFile();
    if (script.isEmpty())
        return false;
    // The script was written for that drawing: run on another one, it could
    // save over the drawing's name. The reader's reason was shown already.
    m_switches.ClearScriptFile();
    const QString text = Tr("%1 did not open: the script %2 was not run.")
                             .arg(QDir::toNativeSeparators(drawing.qstring()), QDir::toNativeSeparators(script.qstring()));
    m_services.PrintLine(CHmString(text));
    std::fprintf(stderr, "Orlix: %s\n", HmFileName::Shown(text).toLocal8Bit().constData());
    m_services.Exit(kExitDrawingNotOpened);
    return true;
}

CHmString CHmApplication::ResolveHandedOverDrawing(const QStringList& arguments)
{
    CHmStartupSwitches handedOver(arguments, &m_services);
    return handedOver.GetDrawingFile();
}

// ---- start-up and shutdown steps ------------------------------------------------------------

void CHmApplication::InitializeDrawingLibrary(CHmModuleHolder* extendedApi, CHmModuleHolder* mfcUserInterface,
                                              CHmModuleHolder* lisp)
{
    m_services.InitializeDrawingLibrary(extendedApi, mfcUserInterface, lisp);
    if (!m_startupLoading) {
        m_startupLoading = std::make_unique<StartupLoading>(*this);
        m_services.GetDocumentManager()->AddReactor(m_startupLoading.get());
    }
}

void CHmApplication::UninitializeDrawingLibrary()
{
    if (m_startupLoading && m_services.GetInitializationCount() == 1) {
        m_services.GetDocumentManager()->RemoveReactor(m_startupLoading.get());
        m_startupLoading.reset();
    }
    m_services.UninitializeDrawingLibrary();
    if (m_services.GetInitializationCount() == 0)
        SetTranslators({});
}

void CHmApplication::MainFrameCreated(CHmMainFrame* mainFrame)
{
    m_services.InitializeUI();
    CHmEditorPtr editor = HmEditor();
    if (editor.isNull())
        throw OdError_NotThatKindOfClass(odedEditor().isNull() ? nullptr : odedEditor()->isA(), CHmEditor::desc());
    editor->FireMainFrameCreated(mainFrame ? mainFrame->GetWidget() : nullptr);
    if (QAbstractEventDispatcher* dispatcher = eventDispatcher()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CHmApplication::OnAboutToBlock,
                Qt::UniqueConnection);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &CHmApplication::OnAwake,
                Qt::UniqueConnection);
    }
    // Requests queued before there was a window to wake get their wake-up now.
    if (!m_pendingRequests.IsEmpty() && mainFrame && mainFrame->GetWidget())
        postEvent(mainFrame->GetWidget(), new QEvent(QEvent::Type(kHmEventRunPendingRequest)));
}

void CHmApplication::MainFrameDestroyed(CHmMainFrame* mainFrame)
{
    CHmEditorPtr editor = HmEditor();
    if (editor.isNull())
        throw OdError_NotThatKindOfClass(odedEditor().isNull() ? nullptr : odedEditor()->isA(), CHmEditor::desc());
    editor->FireMainFrameDestroyed(mainFrame ? mainFrame->GetWidget() : nullptr);
    m_services.BeginShutdown();
}

void CHmApplication::LoadStartupApplications()
{
    // An add-on may register classes that the start-up drawing's read looks
    // up: that read ends before add-ons load.
    if (auto* applications = m_services.GetApplications(); applications && applications->GetCount() > 0)
        FinishStartupDrawingRead();
    m_services.LoadStartupApplications();
}

void CHmApplication::UnloadApplications()
{
    m_services.UnloadApplications();
}

void CHmApplication::OnIdle()
{
    m_services.OnIdle();
    if (!CHmCrashManager::Instance().IsInstalled())
        return;
    // A command or a value given since the last copy is in the next one at
    // once: a crash in the first seconds tells of it too.
    const size_t changes = CrashSnapshotChanges();
    if (changes != m_snapshotChanges || m_snapshotAge.elapsed() >= kSnapshotInterval) {
        RefreshCrashSnapshot();
        m_snapshotChanges = changes;
        m_snapshotAge.restart();
    }
}

void CHmApplication::OnAboutToBlock()
{
    OnIdle();
}

void CHmApplication::OnAwake()
{
}

bool CHmApplication::notify(QObject* receiver, QEvent* event)
{
    CHmDocumentManager* manager = m_services.GetDocumentManager();
    CHmDocumentPtr active(manager ? manager->GetCurrentDocument() : nullptr);
    try {
        return CHmSingleApplication::notify(receiver, event);
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: unhandled error: %s\n", error.description().qString().toUtf8().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Orlix: unhandled error: %s\n", error.what());
    }
    return false;
}

void CHmApplication::SetTranslators(std::vector<std::unique_ptr<QTranslator>> translators)
{
    for (const std::unique_ptr<QTranslator>& translator : m_translators)
        removeTranslator(translator.get());
    m_translators = std::move(translators);
    for (const std::unique_ptr<QTranslator>& translator : m_translators)
        installTranslator(translator.get());
}

// ---- crash files ----------------------------------------------------------------------------

namespace {

// The commands entered in the document, oldest first.
std::vector<CHmString> CommandsOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    CHmCommandsHistory* history = own ? own->GetCommandsHistory() : nullptr;
    return history ? history->GetCommands() : std::vector<CHmString>();
}

CHmCommandsHistoryImpl* HistoryOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? dynamic_cast<CHmCommandsHistoryImpl*>(own->GetCommandsHistory()) : nullptr;
}

// A value of the input history as the drawing shows it: reals and
// coordinates as lengths in its linear units, angles in its angle units,
// anything else in its plain text form.
bool UnitsText(CHmString& text, const OdResBuf* value, const CHmPropertyUnits& units)
{
    if (!value)
        return false;
    if (value->restype() == OdResBuf::kRtAngle && value->valueKind() == OdResBuf::kDouble) {
        text = CHmString(units.FormatAngle(value->getDouble()));
        return true;
    }
    switch (value->valueKind()) {
    case OdResBuf::kDouble:
        text = CHmString(units.FormatLength(value->getDouble()));
        return true;
    case OdResBuf::kPoint2d: {
        const OdGePoint2d point = value->getPoint2d();
        text = CHmString(units.FormatLength(point.x) + QLatin1Char(',') + units.FormatLength(point.y));
        return true;
    }
    case OdResBuf::kPoint3d: {
        const OdGePoint3d point = value->getPoint3d();
        text = CHmString(units.FormatLength(point.x) + QLatin1Char(',') + units.FormatLength(point.y)
                         + QLatin1Char(',') + units.FormatLength(point.z));
        return true;
    }
    default:
        return CHmUtils::ConvertToString(text, value);
    }
}

// The input history written out in some units, kept from one refresh of the
// crash files to the next: only the newest entry can still be open, so the
// text of those before it is made once, not again after every command of a
// long session.
struct InputHistoryText
{
    CHmPropertyUnits units;
    uint64_t clears = 0;
    size_t kept = 0; // the entries whose lines the text holds
    QString text;
};

QString InputHistoryIn(const CHmDocumentImpl& document, const CHmPropertyUnits& units)
{
    static std::vector<InputHistoryText> texts;
    auto made = std::find_if(texts.begin(), texts.end(), [&units](const InputHistoryText& each) {
        return each.units == units;
    });
    if (made == texts.end()) {
        texts.push_back(InputHistoryText{units, GetHistoryRecorderClears(), 0, QString()});
        made = texts.end() - 1;
    }
    const auto& entries = document.GetInputHistory();
    if (made->clears != GetHistoryRecorderClears() || made->kept > entries.size()) {
        made->clears = GetHistoryRecorderClears();
        made->kept = 0;
        made->text.clear();
    }
    const CHmHistoryCommand::ValueText valueText = [&units](CHmString& text, const OdResBuf* value) {
        return UnitsText(text, value, units);
    };
    for (; made->kept + 1 < entries.size(); ++made->kept)
        made->text += entries[made->kept]->Format(valueText).qstring() + QLatin1Char('\n');
    QString text = made->text;
    if (!entries.empty())
        text += entries.back()->Format(valueText).qstring() + QLatin1Char('\n');
    return text;
}

} // namespace

size_t CHmApplication::CrashSnapshotChanges()
{
    CHmDocumentManager* manager = m_services.GetDocumentManager();
    if (!manager)
        return 0;
    // The documents, the active one, the input history and the documents'
    // own histories' changes.
    size_t changes = size_t(manager->GetDocumentCount()) * 7919 + reinterpret_cast<size_t>(manager->GetCurrentDocument())
                     + size_t(GetHistoryRecorderChanges());
    for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
        if (CHmCommandsHistoryImpl* history = HistoryOf(manager->GetDocumentAt(i)))
            changes += history->GetChangeCount();
    return changes;
}

int CHmApplication::CrashCallback()
{
    CHmCrashManager& manager = CHmCrashManager::Instance();
    // The recovery copies come first: they hold the user's work, the text
    // files only tell of it. The drawings belong to the main thread: they are
    // read only while the crash holds it, and not at all when memory ran out.
    auto* services = dynamic_cast<CHmSystemServicesImpl*>(GetHmSystemServices());
    if (services && !HmIsOutOfMemory() && manager.IsMainThreadHeld())
        for (const QString& file : services->CrashRecoverySaveUnattended())
            manager.AddFile(QFile::encodeName(file).constData(), "Recovered drawing");
    CHmCrashSnapshot::Instance().WriteFiles(&manager);
    return 1;
}

QString CHmApplication::CrashDocumentText(CHmDocument* document, bool wasActive)
{
    const QFileInfo file(document->GetFileName());
    const QString baseName = file.fileName().isEmpty() ? QStringLiteral("Drawing%1").arg(document->GetHmNumber())
                                                       : file.completeBaseName();
    QString text;
    text += QStringLiteral("File Name : %1\n").arg(baseName);
    text += QStringLiteral("File Path : %1\n").arg(file.absoluteFilePath());
    text += QStringLiteral("File Extension : %1\n").arg(file.suffix());
    const CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
    const CHmFileData* facts = database ? database->GetHmFileData() : nullptr;
    const QString version =
        facts && !facts->IsNewDrawing() ? QString::fromLatin1(oddbDxfVersionName(facts->GetFileVersion())) : QString();
    text += QStringLiteral("File Version: %1\n").arg(version);
    // The version a save wrote is kept in the same facts.
    text += QStringLiteral("File SavedByVersion: %1\n").arg(version);
    text += QStringLiteral("File Size : %1 MB\n").arg(double(file.size()) / 1048576.0);
    text += QStringLiteral("Was Active : %1\n").arg(wasActive ? QStringLiteral("true") : QStringLiteral("false"));
    text += QStringLiteral("History : \n");
    // The commands the program ran with the input each took, in the
    // drawing's units: the same entries in every drawing's file.
    if (const CHmDocumentImpl* own = CHmDocumentImpl::From(document))
        text += InputHistoryIn(*own, CHmPropertyUnits::FromDatabase(own->GetDatabase()));
    return text;
}

void CHmApplication::RefreshCrashSnapshot()
{
    std::vector<CHmCrashSnapshot::File> files;
    CHmProfile* profile = m_services.GetActiveProfile();
    CHmSystemFiles* systemFiles = profile ? profile->GetSystemFiles() : nullptr;
    const QString toolFolder = systemFiles ? FirstFolder(systemFiles->GetToolPalettePath()) : QString();
    const QString logFolder = systemFiles ? QString(systemFiles->GetPlotLogFilePath()) : QString();
    CHmDocumentManager* manager = m_services.GetDocumentManager();
    CHmDocument* active = manager->GetCurrentDocument();

    if (!logFolder.isEmpty()) {
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i) {
            CHmDocument* document = manager->GetDocumentAt(i);
            if (!document || !document->GetHmDatabase())
                continue;
            const QFileInfo file(document->GetFileName());
            const QString baseName = file.fileName().isEmpty()
                ? QStringLiteral("Drawing%1").arg(document->GetHmNumber())
                : file.completeBaseName();
            const QString text = CrashDocumentText(document, document == active);
            CHmCrashSnapshot::File entry;
            entry.path = Local8(QDir(logFolder).filePath(baseName + QStringLiteral(".txt")));
            entry.content = text.toStdString();
            entry.description = tr("%1's command history").arg(baseName).toStdString();
            files.push_back(std::move(entry));
        }
    }

    if (!toolFolder.isEmpty() && active) {
        QString text;
        for (const CHmString& command : CommandsOf(active))
            text += command.qstring() + QLatin1Char('\n');
        CHmCrashSnapshot::File entry;
        entry.path = Local8(QDir(toolFolder).filePath(QStringLiteral("history.txt")));
        entry.content = text.toStdString();
        entry.description = tr("Application's command history").toStdString();
        files.push_back(std::move(entry));
    }

    if (!toolFolder.isEmpty()) {
        CHmAppVariables* variables = m_services.GetAppVariables();
        const auto value = [variables](const char* name) { return variables ? variables->GetInt(name) : 0; };
        QByteArray text = "System locale: " + QLocale::system().name().toLocal8Bit() + "\n";
        for (const char* name : {"LANGUAGE", "DEBUGMODE", "DISPLAYOPTIONS", "DEVOPTIONS"})
            text += QByteArray(name) + " = " + QByteArray::number(value(name)) + "\n";
        CHmCrashSnapshot::File entry;
        entry.path = Local8(QDir(toolFolder).filePath(QStringLiteral("variables.txt")));
        entry.content = text.toStdString();
        entry.description = tr("Application's variables").toStdString();
        files.push_back(std::move(entry));
    }

    // The temporary folder may be shared by every user of the machine: the
    // folder counts only when it is the user's own (no link, nobody else
    // may write to it), or another user could have made it first.
    const QString reportFolder = QDir::tempPath() + QStringLiteral("/OrlixATF");
    if (CHmCrashManager::IsOwnFolder(reportFolder, true)) {
        CHmCrashSnapshot::File entry;
        entry.path = Local8(reportFolder + QStringLiteral("/crash.xml"));
        entry.folderNoLink = true;
        entry.content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<crash_report written_by=\"CHmApplication::CrashCallback()\">\n<time>";
        entry.withTime = true;
        QString suffix = QStringLiteral("</time>\n");
        CHmCommandContext* context = active ? active->GetHmCommandContext() : nullptr;
        if (context)
            suffix += QStringLiteral("<active_command>%1</active_command>\n")
                          .arg(context->GetCurrentCommandName().qstring().toHtmlEscaped());
        suffix += QStringLiteral("</crash_report>\n");
        entry.suffix = suffix.toStdString();
        files.push_back(std::move(entry));
    }
    CHmCrashSnapshot::Instance().Publish(std::move(files));
}

// ---- termination requests -------------------------------------------------------------------

void CHmApplication::InstallTerminationHandler()
{
    if (m_terminationNotifier || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_terminationPipe) != 0)
        return;
    m_terminationNotifier = std::make_unique<QSocketNotifier>(g_terminationPipe[1], QSocketNotifier::Read);
    connect(m_terminationNotifier.get(), &QSocketNotifier::activated, this,
            &CHmApplication::OnTerminationRequested);
    m_terminationWatch =
        std::make_unique<CHmTerminationWatch>(kTerminationGraceMilliseconds, &CHmTerminationWatch::EndNow);
    g_terminationWatch.store(m_terminationWatch.get());
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

void CHmApplication::OnTerminationRequested()
{
    char byte = 0;
    (void)!::read(g_terminationPipe[1], &byte, 1);
    if (m_terminationWatch)
        m_terminationWatch->Answered();
    // A batch run past its script ends as a quit nobody answers: it is no
    // crash, and a recovery copy would only litter the drawing's folder.
    if (m_batchRun.EndsOnRequest()) {
        if (QWidget* window = GetMainWindow()) {
            window->close();
            return;
        }
        quit();
        return;
    }
    // The loop answers: the changed drawings can still be saved, each as a
    // new file beside its own, as after a crash (once, however many requests
    // come).
    m_services.CrashRecoverySave();
    if (QWidget* window = GetMainWindow()) {
        window->close();
        return;
    }
    quit();
}
