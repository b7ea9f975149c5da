// Start-up and teardown of the system services: the drawing library, the
// run-time classes, the application's editor, the modules loaded by name and
// the profiles. Teardown runs the start-up backwards.

#include "app/CHmSystemServicesImpl.h"

#include "app/CHmAppServiceHosts.h"
#include "automation/ole/HmClipboardCommands.h"
#include "app/CHmAppSettingsHost.h"
#include "document/CHmLayoutRepairs.h"
#include "app/CHmApplicationRegistry.h"
#include "app/CHmBasicAppVariables.h"
#include "command/CHmCommandProcessing.h"
#include "command/actions/CHmActionRecordsImpl.h"
#include "input/CHmInputProcessing.h"
#include "app/CHmAppDocumentParts.h"
#include "app/CHmAppDocumentSites.h"
#include "app/CHmBigFonts.h"
#include "app/CHmCryptService.h"
#include "app/CHmDialogNetworkPrompts.h"
#include "app/CHmHttpDownload.h"
#include "app/CHmModuleHolder.h"
#include "app/CHmNetworkAccessManagerImpl.h"
#include "app/CHmNetworkProxyConfig.h"
#include "app/CHmProtocolExtensions.h"
#include "app/CHmStartupDeviceChecks.h"
#include "app/CHmViewPictures.h"
#include "app/CHmAppHostServicesSite.h"
#include "document/CHmDatabaseStartup.h"
#include "app/CHmAutoSave.h"
#include "document/CHmDatabaseSysVarRegistration.h"
#include "document/CHmDocumentImpl.h"
#include "document/CHmDocumentManagerImpl.h"
#include "document/CHmDocumentManagerReactorImpl.h"
#include "document/CHmIOImpl.h"
#include "host/CHmDbExtensionImplHooks.h"
#include "host/CHmHostAppServicesImpl.h"
#include "host/CHmPDFKey.h"
#include "host/CODASystemServices.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "drawing/OdRxDictionary.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmEditor.h"
#include "plot/CHmPlDevices.h"
#include "kernel/CHmDrawingIO.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/HmKernel.h"
#include "kernel/HmTimeline.h"
#include "settings/CHmPreferencesImpl.h"
#include "settings/CHmSettingsImpl.h"
#include "settings/CHmUserFolders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <exception>
#include <utility>

namespace {

const char16_t* const kEditorKey = u"OdEditor";
const char16_t* const kEventKey = u"OdRxEvent";

// Modules loaded at start-up, in order; true marks those the program cannot
// run without.
const std::vector<std::pair<const char16_t*, bool>> kFeatureModules = {
    {u"HMGripPoints", true}, {u"HMProperties", true},  {u"HMWin7Preview", false},
    {u"HMCurves", true},     {u"TD_DynBlocks", true},  {u"HMEvalWatcher", true}};
const std::vector<std::pair<const char16_t*, bool>> kCommandModules = {
    {u"HMCommands", true},    {u"HMDimCommands", true}, {u"ExtCommands", false},
    {u"Hm3DConnexion", false}, {u"PDFImport", false}};
// Unloaded at teardown, in order; a module never loaded is simply not found.
const char16_t* const kUnloadedModules[] = {
    u"Hm3DConnexion", u"PDFImport",    u"HmConstraints", u"HMWin7Preview", u"HMGripPoints",
    u"HMProperties",  u"HMCurves",     u"TD_DynBlocks",  u"HmEvalWatcher", u"HMCommands",
    u"HMDimCommands", u"HMCommandsPro", u"ExtCommands",   u"PdfModuleVI",   u"TD_DgnUnderlay"};

void ForwardAssertion(const char* expression, const char* fileName, int lineNumber)
{
    hmAssertFailed(expression, fileName, lineNumber);
}

OdRxModulePtr LoadSilently(const OdString& name)
{
    try {
        return odrxDynamicLinker()->loadModule(name, true);
    } catch (const OdError&) {
        // A module that fails in its initialisation counts as missing.
        return OdRxModulePtr();
    }
}

CHmPreferencesSystemImpl* SystemPreferences(CHmProfile* profile)
{
    auto* preferences = profile ? dynamic_cast<CHmPreferencesImpl*>(profile->GetPreferences()) : nullptr;
    return preferences ? preferences->GetSystem() : nullptr;
}

void FireVariableChange(OdEditorImpl* editor, const char16_t* name, bool willChange)
{
    if (willChange)
        editor->FireSysVarWillChange(nullptr, OdString(name));
    editor->FireSysVarChanged(nullptr, OdString(name));
}

} // namespace

// ---- InitializeDrawingLibrary ---------------------------------------------------------------

void CHmSystemServicesImpl::InitializeDrawingLibrary(CHmModuleHolder* extendedApi,
                                                     CHmModuleHolder* mfcUserInterface, CHmModuleHolder* lisp)
{
    m_extendedApi = extendedApi;
    m_mfcUserInterface = mfcUserInterface;
    m_lisp = lisp;
    if (m_nesting == 0) {
        try {
            SetHmSystemServices(this);
            m_odaHost = std::make_unique<CHmAppODAServicesHost>(*this);
            m_odaServices->SetHost(m_odaHost.get());
            odInitialize(m_odaServices.get());
            // The library's variables are in place before any of ours.
            oddbSysVarDictionary();
            odedInitialize();
            Initialize();
            // The underlay modules are optional; their commands stay out of
            // the command stack.
            LoadSilently(OdString(u"PdfModuleVI"));
            if (OdEdCommandStackPtr stack = odedRegCmds())
                stack->removeGroup(OdString(u"PdfUnderlay"));
            LoadSilently(OdString(u"TD_DgnUnderlay"));
            HmInstallClipboardCommands();
        } catch (const OdError& error) {
            // A library that did not start leaves nothing to run the program
            // with: say why and end the start-up.
            MessageBox(Translate("The drawing library could not be initialized: %1")
                           .arg(error.description().qString()),
                       QCoreApplication::applicationName(), kMbOk | kMbIconCritical);
            Exit(0);
        }
    }
    ++m_nesting;
}

// ---- Initialize -----------------------------------------------------------------------------

void CHmSystemServicesImpl::Initialize()
{
    // The library's hooks come first: everything after may make databases.
    InstallHmHooks();
    m_hooksInstalled = true;
    InstallScreenPictureSource(*this);
    odSetAssertFunc(&ForwardAssertion);

    // The host services exist before any variable is registered or read;
    // being the newest, they are the library's current ones and the host of
    // every database made from now on.
    m_hostServicesSite = std::make_unique<CHmAppHostServicesSite>(*this);
    m_hostServices = OdRxObjectImpl<CHmHostAppServicesImpl>::createObject(m_hostServicesSite.get());
    // Layouts name the printers Qt lists and the writers the plot uses.
    m_hostServices->setPlotSettingsValidator(CHmPlDeviceValidator::Create());
    SetHmDebugModeReader([this]() -> int32_t { return m_hostServices ? m_hostServices->getDEBUGMODE() : 0; });
    // A support-file search asks the drawing library's own search first.
    SetLibraryFileSearch([this](const CHmString& name, OdRxObject* database, int hint) {
        if (!m_hostServices)
            return CHmString();
        return CHmString(m_hostServices
                             ->FindFileInLibrary(name.toOdString(), database,
                                                 OdDbBaseHostAppServices::FindFileHint(hint))
                             .qString());
    });

    // Every drawing made from now on is of the application's database class.
    HmInitializeDatabaseClass();
    // Empty paper layouts get their viewport; the paper bounds the limits.
    HmInstallLayoutRepairs();
    m_databaseClassRegistered = true;

    // Every variable by name, before the first drawing exists; a variable
    // that cannot be entered ends the start-up with its name.
    RegisterSystemVariables(*m_hostServices, &HmDatabaseSysVarCallbacks);

    // The application variables by name are the host services' own.
    m_variables = std::make_unique<CHmBasicAppVariables>(*m_hostServices);

    CHmDocument::rxInit();
    CHmEditorReactor::rxInit();
    CHmEditor::rxInit();

    // The application's editor takes the library editor's place and its
    // listeners for the run; teardown puts the library editor back.
    m_libraryEditor = OdEditorImpl::cast(odedEditor().get());
    m_editor = CHmEditor::createObject();
    m_editor->CopyFrom(m_libraryEditor.get());
    OdRxDictionaryPtr registry = odrxSysRegistry();
    registry->putAt(OdString(kEditorKey), m_editor.get());
    registry->putAt(OdString(kEventKey), m_editor.get());

    RegisterHmProtocolExtensions();

    // Documents are of the document class, with the parts the application
    // makes; the manager hears when their drawings come and go, and its
    // window reactor keeps the main window's document windows in step.
    CHmDocumentImpl::CreateDocumentClass();
    AddHmDocumentPartsFactory(m_documentParts.get());
    m_documentPartsRegistered = true;
    CHmDocumentManagerImpl* manager = m_documentManager.get();
    CHmDocumentImpl::SetDatabaseBindingNotifier([manager](CHmDocument* document, bool attached) {
        if (attached)
            manager->FireDatabaseAttached(document);
        else
            manager->FireDatabaseDetached(document);
    });
    m_documentManager->AddReactor(m_documentWindows.get());
    // The optional user-interface module shows its texts from the top of the
    // manager's resource-module stack.
    m_documentManager->SetResourceModuleHandOver([this](quintptr module) {
        if (m_mfcUserInterface)
            m_mfcUserInterface->SetResourceModule(module);
    });
    // Documents hold drawings of the database from now on.
    SetHmDrawingIO(HmDatabaseDrawingIO(m_variables->GetInt("MEASUREINIT")));

    bool failed = false;
    LoadModules(kFeatureModules, failed);

    // The drawing the program was started with is read from here, on
    // threads of its own, while the profile and the rest are set up: it
    // needs nothing that follows. The classes the start registers are
    // registered first: the read looks classes up on its threads, and one
    // registered while it ran would throw it away.
    RegisterStartupClasses();
    if (m_startupRead)
        m_startupRead();
    HmTimelineMark("read begun");

    // The registry hears the profile load that follows, which brings the
    // profile's registered applications.
    m_registryHost = std::make_unique<CHmAppRegistryHost>(*this, m_switches);
    m_applications = std::make_unique<CHmApplicationsImpl>(m_registryHost.get());
    m_registryHost->SetRegistry(m_applications.get());
    SetApplicationRegistryLocator([this] { return m_applications.get(); });
    m_profiles->AddReactor(m_applications.get());
    if (auto* manager = dynamic_cast<CHmProfileManagerImpl*>(m_profiles.get())) {
        m_profileHooks = std::make_unique<CHmAppProfileHooks>(*this, m_switches);
        manager->SetHooks(m_profileHooks.get());
        m_settingsHost = std::make_unique<CHmAppSettingsHost>(*this, *manager, *m_hostServices);
        SetSettingsHost(m_settingsHost.get());
    }
    m_profiles->Initialize();
    HmTimelineMark("profiles loaded");

    // Site and proxy sign-in are asked in dialogs, warnings shown in boxes.
    m_networkPrompts = std::make_unique<CHmDialogNetworkPrompts>(*this);
    m_network = std::make_unique<CHmNetworkAccessManagerImpl>(m_networkPrompts.get());
    if (auto* settings = dynamic_cast<CHmSettingsImpl*>(GetCurrentProfileSettings()))
        m_network->SetCredentialKey(CHmNetworkProxyConfig::CredentialKeyFromSettings(*settings));
    // The file lives in the current profile's folder; shutdown writes it
    // after the profiles are gone, so the path is kept from now.
    m_network->SetProxyConfigPath(m_network->GetProxyConfigPath());
    m_network->ReadProxyConfig();
    SetFileDownloader([this](const QUrl& url, const QString& localPath) {
        if (!m_network)
            return false;
        HTTPServices http(*m_network);
        return http.Download(url.toString(), localPath) == 0;
    });

    const QString scaleList = GetScaleListPath();
    if (!scaleList.isEmpty() && !QFileInfo::exists(scaleList))
        CHmScaleList::Default().SaveScaleList(scaleList);

    OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get());
    if (editor.isNull())
        throw OdError_NotThatKindOfClass(odedEditor().isNull() ? nullptr : odedEditor()->isA(),
                                         OdEditorImpl::desc());
    CheckSystemLanguage();
    // Whether or not it changed, the language is announced: listeners set
    // themselves up from it.
    FireVariableChange(editor.get(), u"LANGUAGE", true);

    LoadSilently(OdString(u"HmConstraints"));
    const QString professional = QStringLiteral("%1/HMCommandsPro%2.tx")
                                     .arg(QCoreApplication::applicationDirPath(),
                                          QStringLiteral(ODRX_MODULE_VERSION_SUFFIX));
    if (QFileInfo::exists(professional))
        LoadSilently(OdString(u"HMCommandsPro"));
    LoadModules(kCommandModules, failed);

    m_documentManager->AddReactor(m_registryHost.get());

    if (failed) {
        MessageBox(Translate("Failed to load modules. The application will close.") + QStringLiteral("\n")
                       + Translate("Please reinstall the application."),
                   QCoreApplication::applicationName(), kMbOk | kMbIconCritical);
        Exit(0);
    }
    RegisterBigFontCodePages();

    try {
        odrxDynamicLinker()->loadApp(OdString(u"TD_Mgd.dll"), true);
    } catch (const OdError&) {
        // Optional, like every module loaded silently.
    }

    // Created last, so that nothing runs a command before the rest is ready.
    m_executor = std::make_unique<CHmCommandProcessing>();
    // Documents made from now on take their answers interactively.
    m_input = std::make_unique<CHmInputProcessing>();
}

void CHmSystemServicesImpl::RegisterStartupClasses()
{
    RegisterWinNTCryptService();
    m_cryptRegistered = true;
    CHmPDFKey::rxInitClasses();
    CHmPDFKey::rxInit();
    m_pdfKeyRegistered = true;
    // The command processing's action macros record with these.
    HmRegisterActionRecordClasses();
}

void CHmSystemServicesImpl::LoadModules(const std::vector<std::pair<const char16_t*, bool>>& modules,
                                        bool& failed)
{
    for (const auto& [name, essential] : modules)
        if (LoadSilently(OdString(name)).isNull() && essential) {
            std::fprintf(stderr, "Orlix: module %s could not be loaded\n",
                         QString::fromUtf16(name).toUtf8().constData());
            failed = true;
        }
}

QString CHmSystemServicesImpl::GetScaleListPath()
{
    const CHmString version = GetSettingsHost().GetVersion();
    const QString base = GetUserDataFolder(false, false, false).qstring();
    if (version.isEmpty() || base.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::toNativeSeparators(base + QDir::separator() + version.qstring() + QDir::separator()
                                                    + QStringLiteral("Support") + QDir::separator()
                                                    + QStringLiteral("scalelist.xml")));
}

void CHmSystemServicesImpl::CheckSystemLanguage()
{
    CHmProfile* profile = GetActiveProfile();
    CHmPreferencesSystemImpl* system = SystemPreferences(profile);
    if (!system || QLocale::system().language() == system->GetSavedSystemLanguage())
        return;
    // The language defaults of the menu and help files apply again.
    if (CHmSystemFiles* files = profile->GetSystemFiles()) {
        files->SetMenuFile(CHmString());
        files->SetHelpFile(CHmString());
    }
}

// ---- InitializeUI ---------------------------------------------------------------------------

void CHmSystemServicesImpl::InitializeUI()
{
    OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get());
    if (editor.isNull())
        throw OdError_NotThatKindOfClass(odedEditor().isNull() ? nullptr : odedEditor()->isA(),
                                         OdEditorImpl::desc());
    FireVariableChange(editor.get(), u"DYNASNAP", true);
    FireVariableChange(editor.get(), u"OSMODE", true);
    FireVariableChange(editor.get(), u"DYNMODE", true);
    FireVariableChange(editor.get(), u"LOCKUI", false);
    RunStartupDeviceChecks(*this);
    InitializeCustomization();
    m_autoSave = std::make_unique<CHmAutoSave>(*this);
}

// ---- UninitializeDrawingLibrary and Shutdown ------------------------------------------------

void CHmSystemServicesImpl::UninitializeDrawingLibrary()
{
    --m_nesting;
    if (m_nesting != 0)
        return;
    RunShutdownStep("PDF key", [this] {
        if (!std::exchange(m_pdfKeyRegistered, false))
            return;
        CHmPDFKey::rxUninit();
        CHmPDFKey::rxUninitClasses();
    });
    Shutdown();
    RunShutdownStep("editor library", [] { odedUninitialize(); });
    RunShutdownStep("drawing library", [] { odUninitialize(); });
    m_odaServices->SetHost(nullptr);
    m_odaHost.reset();
    m_editor = OdSmartPtr<CHmEditor>();
}

template <class Step>
void CHmSystemServicesImpl::RunShutdownStep(const char* name, Step step)
{
    // Every step runs, so that a failure early on cannot keep the profiles
    // and settings from being saved.
    try {
        step();
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: shutdown step \"%s\" failed: %s\n", name,
                     error.description().qString().toUtf8().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Orlix: shutdown step \"%s\" failed: %s\n", name, error.what());
    }
}

void CHmSystemServicesImpl::Shutdown()
{
    RunShutdownStep("automatic save", [this] { m_autoSave.reset(); });
    // Normally closed with the main window; a start-up that ended early may
    // leave some open.
    RunShutdownStep("documents", [this] { m_documentManager->CloseAllDocuments(); });
    RunShutdownStep("document wiring", [this] {
        m_documentManager->RemoveReactor(m_documentWindows.get());
        m_documentManager->SetResourceModuleHandOver(nullptr);
        if (std::exchange(m_documentPartsRegistered, false)) {
            CHmDocumentImpl::SetDatabaseBindingNotifier(nullptr);
            RemoveHmDocumentPartsFactory(m_documentParts.get());
        }
    });
    RunShutdownStep("command execution", [this] {
        m_input.reset();
        m_executor.reset();
        // Registered at start-up also when no command processing was made.
        HmUnregisterActionRecordClasses();
    });
    RunShutdownStep("system language", [this] {
        if (CHmPreferencesSystemImpl* system = SystemPreferences(GetActiveProfile()))
            system->SetSavedSystemLanguage(QLocale::system().language());
    });
    RunShutdownStep("customization", [this] { ReleaseCustomization(); });
    RunShutdownStep("profiles", [this] { m_profiles->Uninitialize(); });
    RunShutdownStep("application registry", [this] {
        if (m_applications)
            m_profiles->RemoveReactor(m_applications.get());
        if (m_registryHost)
            m_documentManager->RemoveReactor(m_registryHost.get());
        SetApplicationRegistryLocator(nullptr);
        m_applications.reset();
        m_registryHost.reset();
    });
    RunShutdownStep("settings host", [this] {
        if (&GetSettingsHost() == m_settingsHost.get())
            SetSettingsHost(nullptr);
        m_settingsHost.reset();
        if (auto* manager = dynamic_cast<CHmProfileManagerImpl*>(m_profiles.get()))
            manager->SetHooks(nullptr);
        m_profileHooks.reset();
    });
    RunShutdownStep("editor", [this] {
        if (m_editor && m_libraryEditor) {
            m_editor->CopyTo(m_libraryEditor.get());
            m_editor->Clear();
        }
        OdRxDictionaryPtr registry = odrxSysRegistry();
        if (m_libraryEditor) {
            registry->putAt(OdString(kEditorKey), m_libraryEditor.get());
            registry->putAt(OdString(kEventKey), m_libraryEditor.get());
        }
        m_editor = OdSmartPtr<CHmEditor>();
        m_libraryEditor = OdSmartPtr<OdEditorImpl>();
    });
    RunShutdownStep("network", [this] {
        SetFileDownloader(nullptr);
        if (m_network)
            m_network->WriteProxyConfig();
        m_network.reset();
        m_networkPrompts.reset();
    });
    for (const char16_t* name : kUnloadedModules)
        RunShutdownStep("modules", [name] {
            if (odrxDynamicLinker())
                odrxDynamicLinker()->unloadModule(OdString(name));
        });
    // A start that failed half-way registered only some of the classes.
    RunShutdownStep("drawing store", [] { ResetHmDrawingIO(); });
    // The library's own variable entries back before the classes and the
    // host services the program's entries call go.
    RunShutdownStep("system variables", [] { UnregisterSystemVariables(); });
    RunShutdownStep("database class", [this] {
        if (std::exchange(m_databaseClassRegistered, false))
            HmUninitializeDatabaseClass();
    });
    RunShutdownStep("document class", [] { CHmDocumentImpl::DestroyDocumentClass(); });
    RunShutdownStep("format modules", [this] { m_io->FreeModules(); });
    RunShutdownStep("protocol extensions", [] { UnregisterHmProtocolExtensions(); });
    RunShutdownStep("editor class", [] {
        if (CHmEditor::desc())
            CHmEditor::rxUninit();
    });
    RunShutdownStep("editor reactor class", [] {
        if (CHmEditorReactor::desc())
            CHmEditorReactor::rxUninit();
    });
    RunShutdownStep("document base class", [] {
        if (CHmDocument::desc())
            CHmDocument::rxUninit();
    });
    RunShutdownStep("crypt service", [this] {
        if (std::exchange(m_cryptRegistered, false))
            UnregisterWinNTCryptService();
    });
    RunShutdownStep("application variables", [this] { m_variables.reset(); });
    RunShutdownStep("host services", [this] {
        SetHmDebugModeReader({});
        m_hostServices = OdSmartPtr<CHmHostAppServicesImpl>();
        m_hostServicesSite.reset();
    });
    SetHmSystemServices(nullptr);
    odSetAssertFunc(nullptr);
    RunShutdownStep("drawing-library hooks", [this] {
        if (std::exchange(m_hooksInstalled, false))
            RemoveHmHooks();
    });
}
