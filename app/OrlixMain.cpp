#include "app/OrlixMain.h"

#include "app/CHmApplication.h"
#include "app/CHmApplicationRegistry.h"
#include "app/CHmBatchRun.h"
#include "app/CHmCrashManager.h"
#include "app/CHmMessageBox.h"
#include "app/CHmMFCUIImpl.h"
#include "app/CHmModuleHolder.h"
#include "app/CHmNetworkAccessManagerImpl.h"
#include "app/CHmResources.h"
#include "app/CHmSplash.h"
#include "app/CHmSplashProgress.h"
#include "app/HmOutOfMemory.h"
#include "api/ZebEntities.h"
#include "api/ZebServices.h"
#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadApplication.h"
#include "automation/dbus/CHmDBusServer.h"
#include "automation/dbus/HmDBusRegistration.h"
#include "command/diesel/HmDiesel.h"
#include "commands/HmCommandModules.h"
#include "drawing/HmFileName.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmIncrementalTimer.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmKernel.h"
#include "kernel/HmTimeline.h"
#include "formats/HmFormatModules.h"
#include "lisp/HmLispModule.h"
#include "settings/CHmPreferencesImpl.h"
#include "settings/CHmSettingsHost.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmEditorReactorImpl.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmTranslators.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/live/CHmStartupMode.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QResource>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A start-up step measured under its label while the timers are enabled.
using StepTimer = CHmIncrementalTimerHelper;

// The arguments that replace the command line, kept for the life of the
// process as the toolkit expects.
struct EffectiveArguments
{
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
    int count = 0;
};

EffectiveArguments ArgumentsFrom(int argc, char* argv[])
{
    EffectiveArguments arguments;
    CHmString replacement;
    if (CHmUtilsBase::getenv("OrlixArgs", replacement)) {
        for (const QByteArray& piece : SplitCommandLine(replacement.toUtf8(), QByteArray(argv[0])))
            arguments.storage.push_back(piece);
    } else {
        for (int i = 0; i < argc; ++i)
            arguments.storage.emplace_back(argv[i]);
    }
    for (QByteArray& argument : arguments.storage)
        arguments.pointers.push_back(argument.data());
    arguments.count = int(arguments.storage.size());
    arguments.pointers.push_back(nullptr);
    return arguments;
}

// The system page of the current profile, or null.
CHmPreferencesSystemImpl* SystemPreferences(CHmApplication& application)
{
    CHmProfile* profile = application.GetSystemServices().GetActiveProfile();
    auto* preferences = profile ? dynamic_cast<CHmPreferencesImpl*>(profile->GetPreferences()) : nullptr;
    return preferences ? preferences->GetSystem() : nullptr;
}

// The translators of the system's language; the application object holds them.
void LoadTranslators(CHmApplication& application)
{
    SetHmTranslatorInstaller(
        [&application](CHmTranslatorList translators) { application.SetTranslators(std::move(translators)); });
    HmLoadTranslators(0);
}

// The hand-over message: the effective arguments, with the drawing replaced
// by the path this process found, so the running instance does not resolve
// it against its own working folder.
QString HandOverMessage(CHmApplication& application, const CHmString& drawing)
{
    QStringList arguments = application.arguments();
    const int index = application.GetStartupSwitches().GetDrawingArgumentIndex();
    if (index >= 0 && index < arguments.size())
        arguments[index] = drawing;
    return CHmSingleApplication::BuildMessage(arguments);
}

// The windows' icon, an image a size compiled into the program, each read
// when a window first needs it. PNG is read without an image plugin.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icon/program-%1.png").arg(size), QSize(size, size));
    return icon;
}

void ShowMainWindow(CHmApplication& application, CHmMainWindowImpl& mainWindow)
{
    // The geometry the profile remembers; without one (a first start with
    // a profile) maximized, unless asked to start minimized.
    const bool placed = HmStartupMode::RestoreMainWindow(mainWindow);
    if (application.GetStartupSwitches().IsStartMinimized())
        mainWindow.showMinimized();
    else if (placed)
        mainWindow.show();
    else
        mainWindow.showMaximized();
    mainWindow.SetWindowShown(true);
    // Start-up mode until a drawing opens.
    HmStartupMode::EnterFirstMode();
}

// A line of the command window on standard output, at once: a run that
// ends early still shows what it printed.
void WriteToStandardOutput(const QString& line)
{
    // Bytes of file names that are not UTF-8 show as the replacement character.
    const QByteArray bytes = HmFileName::Shown(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Where nobody reads the command window (no screen, the main window hidden)
// and in a batch run, which is read afterwards, its text goes to standard
// output as well, for the whole run.
bool EchoesCommandWindow(CHmStartupSwitches& switches)
{
    return HmIsHeadless() || switches.IsBatchRun() || switches.IsStartHidden();
}

void ConfigureCrashReporting(CHmApplication& application, const CHmResources& resources)
{
    CHmCrashManager& manager = CHmCrashManager::Instance();
    CHmSystemServicesImpl& services = application.GetSystemServices();
    CHmAppVariables* variables = services.GetAppVariables();
    const int language = variables ? variables->GetInt("LANGUAGE") : 0;
    const QString messages = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QDir::separator()
                                                      + QStringLiteral("messages")
                                                      + GetSettingsHost().GetLanguageFolderName(language).qstring());
    CHmProfile* profile = services.GetActiveProfile();
    CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    const QString plotLog = files ? QDir::toNativeSeparators(files->GetPlotLogFilePath()) : QString();
    const int options[4] = {1, 2, 3, 0};
    CHmNetworkAccessManagerImpl* network = services.GetNetworkAccessManager();
    const QString proxyConfig = network ? network->GetProxyConfigPath() : QString();
    manager.Install(resources.getProgramNamePretty(), QStringLiteral(ORLIX_VERSION), &CHmApplication::CrashCallback,
                    resources.getCrashReportEmail(), resources.getCrashReportTitle(), resources.getCrashScriptUrl(),
                    options, 0, QString(), messages, plotLog, proxyConfig);
    application.RefreshCrashSnapshot();
}

const char* const kAutomationBus = "orlix-automation";

// Serves the automation objects on the user's session bus, when there is
// one; without it the program runs as ever and says nothing. Started as
// automation server, the program ends 5 s after its last client left.
std::unique_ptr<CHmDBusServer> StartAutomationServer(bool embedding)
{
    const QString address = CHmDBusServer::UsableSessionBusAddress();
    if (address.isEmpty())
        return nullptr;
    const QDBusConnection bus = QDBusConnection::connectToBus(address, QLatin1String(kAutomationBus));
    auto server = std::make_unique<CHmDBusServer>();
    if (CHmCadApplication* processWide = HmGetApplicationObject()) {
        server->Pin(QStringLiteral("/Application"), processWide);
    } else if (embedding) {
        // Started by the bus for a client: the well-known path answers it
        // too, with an Application of the server's own.
        CHmDispatchPtr own;
        if (HmSucceeded(CHmClassTable::Instance().Create(QString::fromLatin1(kHmApplicationProgId), &own)))
            server->Pin(QStringLiteral("/Application"), own.get());
    }
    if (!server->Start(bus)) {
        QDBusConnection::disconnectFromBus(QLatin1String(kAutomationBus));
        return nullptr;
    }
    if (embedding)
        server->SetIdleQuit(5000);
    return server;
}

void StopAutomationServer(std::unique_ptr<CHmDBusServer>& server)
{
    if (!server)
        return;
    // The clients' objects go before the documents they stand for.
    server.reset();
    QDBusConnection::disconnectFromBus(QLatin1String(kAutomationBus));
}

int RunApplication(EffectiveArguments& arguments, CHmModuleHolder& extendedApi, CHmMFCUIImpl& mfcUserInterface,
                   bool& handedOver)
{
    const CHmResources resources;
    QApplication::setOrganizationName(resources.getManufacturer());
    if (!resources.getURL().isEmpty())
        QApplication::setOrganizationDomain(resources.getURL());
    QApplication::setApplicationName(resources.getProgramNamePretty());
    QApplication::setApplicationVersion(QStringLiteral(ORLIX_VERSION));

    CHmApplication application(arguments.count, arguments.pointers.data());
    HmTimelineMark("application made");
    if (HmIsHeadless())
        std::fprintf(stderr, "Orlix: no display, running on the %s platform\n",
                     QApplication::platformName().toUtf8().constData());
    SetApplicationDirPath(QCoreApplication::applicationDirPath());
    SetApplicationFilePath(QCoreApplication::applicationFilePath());

    CHmStartupSwitches& switches = application.GetStartupSwitches();
    const CHmString drawing = switches.GetDrawingFile();
    if (!drawing.isEmpty() && application.sendMessage(HandOverMessage(application, drawing), 5000)) {
        std::fprintf(stderr, "Orlix: handed %s over to the running instance\n", drawing.toUtf8().constData());
        handedOver = true;
        return 0;
    }

    // The drawing's bytes are read into memory while the program sets
    // itself up; the read of the drawing takes them.
    HmTimelineMark("no running instance");
    application.ReadStartupDrawingBytesAhead();
    if (switches.IsPerformanceMonitor())
        CHmIncrementalTimerManager::Instance().Enable(true);
    {
        StepTimer timer("main: application.initialize", true, true, false);
        application.Initialize(false);
    }
    HmTimelineMark("listening");
    SetIgnoreAll(switches.IsIgnoreAll());
    {
        StepTimer timer("main: registerResource", true, true, false);
        SetApplicationInstance(&application);
        const QString bundle = QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("resource.rcc");
        if (QFileInfo::exists(bundle))
            QResource::registerResource(bundle);
    }
    LoadTranslators(application);
    QSplashScreen splash{QPixmap()};
    const bool embedding = switches.IsEmbedding();
    // Nobody looks at a batch run or a hidden start: no picture for them.
    const bool showsSplash = !switches.IsNoLogo() && !embedding && !EchoesCommandWindow(switches);
    if (showsSplash) {
        StepTimer timer("main: doSplash", true, true, false);
        // Named apart from the main window, whose title carries the program's name.
        splash.setWindowTitle(QCoreApplication::translate("CHmAppDataManager", "Starting"));
        ShowTranslucentSplash(&splash);
    }
    // The start-up's steps, written along the picture's foot.
    const auto splashStep = [&splash, showsSplash](const char* text) {
        if (showsSplash)
            splash.showMessage(QStringLiteral("  ") + QCoreApplication::translate("CHmAppDataManager", text),
                               Qt::AlignLeft | Qt::AlignBottom, Qt::white);
    };
    if (!embedding) {
        {
            StepTimer timer("main: splash.showMessage", true, true, false);
            splashStep(QT_TRANSLATE_NOOP("CHmAppDataManager", "Setting up the drawing library..."));
        }
        CHmAppDataManager::GetInstance()->SetSplashScreen(&splash);
    }
    // The drawing is read as soon as the drawing library can read it as it
    // will be opened, on threads of its own, while the profile, the modules
    // and the windows are made.
    application.GetSystemServices().SetStartupRead([&application] { application.ReadStartupDrawingAhead(); });
    {
        StepTimer timer("main: InitializeDWGDirect", true, true, false);
        // The LISP engine is part of the program (RegisterHmLispModule): no module file to hold.
        application.InitializeDrawingLibrary(&extendedApi, &mfcUserInterface.GetModule(), nullptr);
    }
    HmTimelineMark("drawing library set up");
    // The user interface follows commands and variables from here on.
    auto interfaceReactors = std::make_unique<CHmUIEditorReactors>();
    // The automation object model hears the editor from here on; the
    // process's own Application exists unless the program was started
    // hidden or as automation server.
    HmAutomationHost().applications = [&application]() -> CHmApplications* {
        return application.GetSystemServices().GetApplications();
    };
    ZebServices::SetApplicationRegistry(
        [&application]() -> CHmApplications* { return application.GetSystemServices().GetApplications(); });
    ZebEntities::PlugIntoHooks();
    HmRegisterAutomationClasses();
    HmRegisterApplicationInROT(switches.IsStartHidden(), embedding);
    CHmSystemServicesImpl::SetApplicationDispatchHook(&HmApplicationDispatch);
    UseCustomAssert(true);
    {
        StepTimer timer("main: hmMFCUIImpl, hmExtendedApiImpl", true, true, false);
        // An add-on may register classes a drawing's objects are made of:
        // the read begun ahead ends before one loads, and is thrown away
        // when it did register some.
        CHmPreferencesSystemImpl* system = SystemPreferences(application);
        const bool loadsUserInterface = system && system->GetLoadMFCUI() && mfcUserInterface.IsPresent();
        if (loadsUserInterface || extendedApi.IsPresent())
            application.FinishStartupDrawingRead();
        if (loadsUserInterface)
            mfcUserInterface.Load();
        extendedApi.Load();
    }

    CHmSystemServicesImpl& services = application.GetSystemServices();
    int result = 0;
    bool ranEventLoop = false;
    if (!services.IsExitRequested()) {
        // The first icon looks for the icon plugins, which takes a while: set
        // while the drawing is read, before the first window that shows it.
        application.setWindowIcon(ProgramIcon());
        std::unique_ptr<CHmMainWindowImpl> mainWindow;
        splashStep(QT_TRANSLATE_NOOP("CHmAppDataManager", "Building the main window..."));
        {
            StepTimer timer("main: pMainWindow", true, true, false);
            mainWindow = std::make_unique<CHmMainWindowImpl>();
            application.MainFrameCreated(mainWindow.get());
            QObject::connect(&application, &CHmSingleApplication::messageReceived, mainWindow.get(),
                             &CHmMainWindowImpl::handleMessage);
            application.setActivationWindow(mainWindow.get());
            QObject::connect(mainWindow.get(), &CHmMainWindowImpl::needToShow, &application,
                             &CHmSingleApplication::activateWindow);
            // Drawings handed over while this instance started are opened
            // when the event loop runs, after the one it was given; not by a
            // start that ends (its shutdown may still run this), whose
            // senders then open them themselves.
            QTimer::singleShot(0, &application, [&application, &services] {
                if (!services.IsExitRequested())
                    application.DeliverMessages();
            });
            if (EchoesCommandWindow(switches))
                CHmCommandWindowImpl::SetLineEcho(&WriteToStandardOutput);
        }
        HmTimelineMark("main window made");
        splashStep(QT_TRANSLATE_NOOP("CHmAppDataManager", "Loading applications..."));
        {
            StepTimer timer("main: hmMFCUIImpl.Initialize", true, true, false);
            mfcUserInterface.Initialize();
            application.LoadStartupApplications();
        }
        {
            StepTimer timer("main: pMainWindow->show", true, true, false);
            ShowMainWindow(application, *mainWindow);
            if (!embedding)
                splash.finish(mainWindow.get());
        }
        if (!CHmIncrementalTimerManager::Instance().IsEnabled())
            if (CHmPreferencesSystemImpl* system = SystemPreferences(application);
                system && system->GetUsePerformanceMonitor())
                CHmIncrementalTimerManager::Instance().Enable(true);
        if (CHmIncrementalTimerManager::Instance().IsEnabled())
            CHmDocumentWindowImpl::InstallStatisticsKey(mainWindow.get());
        QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, &QCoreApplication::quit);

        if (!services.IsExitRequested()) {
            ConfigureCrashReporting(application, resources);
            QCoreApplication::postEvent(mainWindow.get(), new QEvent(QEvent::Type(kHmEventOpenStartupDrawing)));
            // Posted after the start-up drawing's event, so it runs once the
            // drawing is open.
            // An end the start asked for itself (a start-up drawing that
            // did not open for a script) keeps its exit code.
            if (qEnvironmentVariableIsSet("ORLIX_QUIT_AFTER_START"))
                QMetaObject::invokeMethod(
                    mainWindow.get(),
                    [&services, window = mainWindow.get()] {
                        if (!services.IsExitRequested())
                            window->close();
                    },
                    Qt::QueuedConnection);
            application.InstallTerminationHandler();
            std::unique_ptr<CHmDBusServer> automationServer = StartAutomationServer(embedding);
            HmTimelineMark("event loop");
            result = application.exec();
            HmTimelineMark("event loop ended");
            // From here the process only ends: the drawings closed below
            // still say goodbye to whoever listens, and leave their memory
            // for the end of the process to give back in one go.
            oddbLeaveMemoryToProcessEnd();
            StopAutomationServer(automationServer);
            ranEventLoop = true;
            CHmCrashManager::Instance().Uninstall();
        }
        // A start-up drawing never opened (the window closed first).
        application.DropStartupDrawingRead();
        StepTimer timer("main: MainFrameDestroyed", true, true, false);
        mainWindow->SaveLayout();
        application.UnloadApplications();
        mfcUserInterface.Uninitialize();
        application.MainFrameDestroyed(mainWindow.get());
        mainWindow.reset();
        HmTimelineMark("main window gone");
        CHmCommandWindowImpl::SetLineEcho(nullptr);
    }

    // An exit asked for before the event loop ran (a start-up step that
    // failed) ends the program with its code.
    if (!ranEventLoop && services.IsExitRequested())
        result = services.GetExitCode();
    // A batch run whose script stopped has failed, whatever ended the run
    // after that: the close asked for once started (ORLIX_QUIT_AFTER_START)
    // quits the event loop with 0 after the script's code.
    if (const CHmBatchRun* batch = CHmBatchRun::Current(); batch && batch->HasFailed())
        result = CHmBatchRun::kExitScriptFailed;
    // Bytes read ahead for a drawing that was never read (a start-up step
    // failed first).
    application.DropStartupDrawingRead();
    UseCustomAssert(false);
    HmRevokeApplicationFromROT();
    HmAutomationHost().applications = nullptr;
    ZebServices::SetApplicationRegistry(nullptr);
    interfaceReactors.reset();
    {
        StepTimer timer("main: UninitializeDrawingLibrary", true, true, false);
        application.UninitializeDrawingLibrary();
    }
    HmTimelineMark("drawing library ended");
    SetApplicationInstance(nullptr);
    SetHmTranslatorInstaller(nullptr);
    return result;
}

} // namespace

int OrlixMain(int argc, char* argv[])
{
    // The registration switches of the automation server end the process
    // at once, without a window.
    {
        QStringList words;
        for (int i = 1; i < argc; ++i)
            words << QString::fromLocal8Bit(argv[i]);
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        int code = 0;
        if (HmHandleRegistrationSwitches(words, self.isEmpty() ? QString::fromLocal8Bit(argv[0]) : self, code))
            return code;
    }
    HmTimelineMark("main");
    InstallOutOfMemoryHandler();
    // The modules that start-up loads by name are in the program itself.
    RegisterHmCommandModules();
    RegisterHmLispModule();
    RegisterHmFormatModules();
    RegisterHmDieselEvaluator();
    hmInit();
    int result = 0;
    // A start that handed its drawing over never started the kernel's work.
    bool handedOver = false;
    {
        CHmModuleHolder extendedApi(QStringLiteral("libhmarx.so"));
        CHmMFCUIImpl mfcUserInterface;
        {
            auto overall = std::make_unique<StepTimer>("main: startup", true, true, true);
            EffectiveArguments arguments = ArgumentsFrom(argc, argv);
            try {
                result = RunApplication(arguments, extendedApi, mfcUserInterface, handedOver);
            } catch (const OdError& error) {
                std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
                result = 1;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "Orlix: %s\n", error.what());
                result = 1;
            }
        }
        extendedApi.Unload();
        mfcUserInterface.Unload();
    }
    if (!handedOver)
        hmUninit();
    HmTimelineMark("end");
    std::fprintf(stderr, "Orlix: exited with code %d\n", result);
    return result;
}
