#pragma once

// The application's system services (kernel/CHmSystemServices.h): the one
// object through which every module reaches the application's services. It
// lives inside the application object; InitializeDrawingLibrary registers it
// with the kernel, starts the drawing library and loads the modules, and
// UninitializeDrawingLibrary takes everything down again in reverse order.
//
// The parts of the services live in separate sources: start-up and shutdown
// (CHmSystemServicesStartup.cpp), the support-file search
// (CHmSystemServicesFindFile.cpp), command requests
// (CHmSystemServicesRequests.cpp) and the dialog folders
// (CHmSystemServicesDialogs.cpp).

#include "app/CHmMessageBox.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUI.h"

#include "drawing/OdDbObject.h"
#include "drawing/OdRxModule.h"
#include "drawing/OdSmartPtr.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CHmAppDocumentManagerSite;
class CHmAppDocumentPartsFactory;
class CHmAppDocumentWindowsSite;
class CHmAppHostServicesSite;
class CHmAppODAServicesHost;
class CHmAppProfileHooks;
class CHmAppRegistryHost;
class CHmAppSettingsHost;
class CHmApplicationBase;
class CHmApplicationsImpl;
class CHmDialogNetworkPrompts;
class CHmDispatch;
class CHmNetworkAccessManagerImpl;
class CHmProfileManager;
class CHmStartupSwitches;
class CHmAutoSave;
class CHmUserBreakScan;
class CHmCommandProcessing;
class CHmInputProcessing;
class CHmDocumentManagerImpl;
class CHmDocumentManagerReactorImpl;
class CHmIOImpl;
class CHmEditor;
class CHmHostAppServicesImpl;
class CHmModuleHolder;
class CHmProfile;
class CODASystemServices;
class OdDbDatabase;
class OdEditorImpl;
struct CHmViewDrawInfo;
class QTemporaryDir;
class QTemporaryFile;

class CHmSystemServicesImpl : public CHmSystemServices
{
public:
    // One entry of the find-file cache.
    struct FindFileEntry
    {
        CHmString name;
        CHmString fullPath;
        bool found = false;
        bool reported = false;
        // Found, and the file is still there.
        bool IsValid() const;
    };

    // The drawing library's own search, asked before the folder lists: the
    // full path or empty text.
    using LibraryFileSearch = std::function<CHmString(const CHmString& name, OdRxObject* database, int hint)>;
    // A synchronous download of the URL to the local file; true on success.
    using FileDownloader = std::function<bool(const QUrl& url, const QString& localPath)>;

    // The application object supplies the main window and the pending list.
    explicit CHmSystemServicesImpl(CHmApplicationBase& application);
    ~CHmSystemServicesImpl() override;

    CHmSystemServicesImpl(const CHmSystemServicesImpl&) = delete;
    CHmSystemServicesImpl& operator=(const CHmSystemServicesImpl&) = delete;

    // ---- CHmSystemServices ----
    void Print(const CHmString& text, CHmDocument* document = nullptr) override;
    void PrintLine(const CHmString& text, CHmDocument* document = nullptr) override;
    int MessageBox(const CHmString& text, const CHmString& caption, int type) override;
    CHmString FindFile(CHmString& fullPath, const CHmString& name, bool reportWhenMissing,
                       OdRxObject* database, int hint) override;
    bool CanAccessFile(const CHmString& name) override;
    std::vector<CHmString>& GetShxFontFiles(std::vector<CHmString>& files, int kind) override;
    CHmMainFrame* GetMainFrame() override;
    CHmDocumentManager* GetDocumentManager() override;
    CHmIO* GetIO() override;
    CHmAppVariables* GetAppVariables() override;
    OdRxSystemServices* GetOdaSystemServices() override;
    CHmSettings* GetCurrentProfileSettings() override;
    OdResBufPtr& ExecuteRequest(OdResBufPtr& result, CHmDocument* document,
                                const CHmExpressionParserData* options, OdResBuf* request) override;
    OdResBufPtr& ExecuteRequestInActiveDocument(OdResBufPtr& result, const CHmExpressionParserData* options,
                                                OdResBuf* request) override;
    OdResBufPtr& ExecuteRequestV(OdResBufPtr& result, const CHmExpressionParserData* options, int firstType,
                                 va_list values) override;
    OdResBufPtr& ExecuteString(OdResBufPtr& result, const CHmString& text,
                               const CHmExpressionParserData* options) override;
    void PostRequest(OdResBuf* request) override;
    void PostRequestV(int firstType, va_list values) override;
    void GetDialogFolder(int kind, CHmString& folder, CHmDialogFileRequest* request) override;
    void SetDialogFolder(int kind, const CHmString& fileName) override;
    void Exit(int code) override;
    bool IsExitRequested() override { return m_exitRequested; }
    // The code of the last Exit; start-up returns it when the exit came
    // before the event loop ran.
    int GetExitCode() const { return m_exitCode; }
    bool UserBreak() override;
    void SetUserBreak(bool pending) override { m_userBreak = pending; }
    OdCodePageId GetCodePage() override { return m_codePage; }
    void SetCodePage(OdCodePageId codePage) override { m_codePage = codePage; }
    void EnableUserInterface(bool disable, bool commandWindow) override;
    void SetServiceFlag(bool flag) override { m_serviceFlag = flag; }
    bool GetServiceFlag() override { return m_serviceFlag; }
    void OnIdle() override;
    void Initialize() override;
    void Shutdown() override;
    void InitializeUI() override;
    CHmUI* GetUI() override;
    bool GetPassword(const CHmString& fileName, bool isXref, OdString& password) override;
    int GetFileName(CHmString* fileName, CHmFileDialogRequest& request) override;
    int GetFileNames(std::vector<CHmString>* fileNames, const CHmFileDialogRequest& request) override;
    void OpenHelp() override;
    void ShowMainFrameWidget(const CHmString& name, bool show) override;
    OdSmartPtr<OdGiRasterImage> GetRasterServices() override;
    CHmString GetProductVersion() override;
    bool GetFileVersionString(int32_t* major, int32_t* minor, int32_t* build) override;
    CHmString GetDefaultDrawingExtension() override;
    bool ActivateOleObject(const OdDbObjectId& frameId) override;
    // The customization: loaded once the main window exists, written back
    // when shutdown begins, released with the services.
    void InitializeCustomization();
    void SaveCustomization();
    void ReleaseCustomization();
    void BeginShutdown() override;
    void LoadStartupApplications() override;
    void UnloadApplications() override;

    // The document manager, of the services' whole life.
    CHmDocumentManagerImpl& GetDocumentManagerImpl() { return *m_documentManager; }
    // The loader of the optional format modules, of the services' whole life.
    CHmIOImpl& GetIOImpl() { return *m_io; }

    // ---- start-up and teardown ----
    // Registers with the kernel, starts the drawing library and runs
    // Initialize; calls nest. The holders are not owned and may be null.
    void InitializeDrawingLibrary(CHmModuleHolder* extendedApi, CHmModuleHolder* mfcUserInterface,
                                  CHmModuleHolder* lisp);
    // Undoes one InitializeDrawingLibrary; the last one tears everything down.
    void UninitializeDrawingLibrary();
    int GetInitializationCount() const { return m_nesting; }
    // The optional modules' holders given at start-up; null before.
    CHmModuleHolder* GetExtendedApiModule() const { return m_extendedApi; }
    CHmModuleHolder* GetMFCUIModule() const { return m_mfcUserInterface; }
    CHmModuleHolder* GetLISPModule() const { return m_lisp; }

    // ---- the support-file search ----
    // 0 when the file exists or could be created, 5 otherwise; a file
    // created to find out is removed again.
    static int CheckFileAccess(const CHmString& name);
    // 0 and the absolute path when found; -1 otherwise. kind 0 general,
    // 1 menus, 2 fonts.
    int SearchFile(const CHmString& name, CHmString& fullPath, int kind);
    int SearchSupportFolders(const CHmString& name, CHmString& fullPath, int kind);
    // The local copy of a document named by an http or https URL, downloaded
    // on first use into a private folder; false for anything else.
    bool DownloadIfUrl(const CHmString& name, CHmString& localPath);
    // Names whose absence is never reported (optional support files).
    static bool IsReportedWhenMissing(const CHmString& name);
    void SetFindFileCacheEnabled(bool enabled) { m_findFileCacheEnabled = enabled; }
    void ForgetFoundFiles() override { m_findFileCache.clear(); }
    bool IsFindFileCacheEnabled() const { return m_findFileCacheEnabled; }
    // The cache key of a name: cleaned, native separators, upper case.
    static QString NormalizePath(const QString& path);
    const std::map<QString, FindFileEntry>& GetFindFileCache() const { return m_findFileCache; }
    const std::map<QString, QString>& GetDownloadedFiles() const { return m_downloadedFiles; }

    // ---- seams the later subsystems fill ----
    void SetLibraryFileSearch(LibraryFileSearch search) { m_librarySearch = std::move(search); }
    void SetFileDownloader(FileDownloader downloader) { m_downloader = std::move(downloader); }
    void SetMessageBoxPresenter(CHmMessageBoxPresenter presenter);
    // The password and file dialogs. A password presenter answers true with
    // the password; a file presenter gives the files chosen, none when the
    // user cancelled, and may set the request's filter entry chosen. Null
    // restores the dialogs (which, on a screen-less platform, answer as
    // cancelled and say so on the error channel).
    using PasswordPresenter = std::function<bool(const QString& fileName, QString& password)>;
    using FileDialogPresenter = std::function<QStringList(CHmFileDialogRequest& request, bool multiple)>;
    void SetPasswordPresenter(PasswordPresenter presenter) { m_passwordPresenter = std::move(presenter); }
    void SetFileDialogPresenter(FileDialogPresenter presenter) { m_fileDialogPresenter = std::move(presenter); }
    // Opens a help file; false when it could not be opened. Null restores
    // the desktop's viewer.
    using HelpOpener = std::function<bool(const QString& helpFile)>;
    void SetHelpOpener(HelpOpener opener) { m_helpOpener = std::move(opener); }
    // The profile manager; the services own it. Replacing it is for tests,
    // before Initialize: the settings host is installed only for the
    // program's own manager.
    void SetProfileManager(std::unique_ptr<CHmProfileManager> manager);
    CHmProfileManager* GetProfileManager() override { return m_profiles.get(); }
    CHmProfile* GetActiveProfile();
    // The switches that name the start-up profile and script; not owned.
    // Set before InitializeDrawingLibrary.
    void SetStartupSwitches(CHmStartupSwitches* switches) { m_switches = switches; }
    CHmStartupSwitches* GetStartupSwitches() const { return m_switches; }
    // Called once by Initialize as soon as a drawing can be read as it will
    // be opened (the hooks, the host services, the database class and every
    // class registered at start-up are in place), before the profile, the
    // settings and the rest of the start: the program begins reading the
    // drawing it was started with there. Set before InitializeDrawingLibrary.
    void SetStartupRead(std::function<void()> read) { m_startupRead = std::move(read); }
    // Null outside Initialize..Shutdown.
    CHmNetworkAccessManagerImpl* GetNetworkAccessManager() { return m_network.get(); }
    CHmApplicationsImpl* GetApplications() { return m_applications.get(); }
    // The automation server's hook answering its Application object with a
    // reference for the caller, or null; set once the object model is there.
    using ApplicationDispatchHook = CHmDispatch* (*)();
    static void SetApplicationDispatchHook(ApplicationDispatchHook hook);
    // The automation Application with one reference the caller releases;
    // null when no hook is set or there is no Application.
    static CHmDispatch* GetApplicationDispatch();
    // The host-application services of the run, through which every
    // database is made and read and the application variables are kept;
    // null outside Initialize..Shutdown.
    CHmHostAppServicesImpl* GetHostAppServices() const override { return m_hostServices.get(); }
    // The drawing library's system-services host (status bar, code page);
    // null outside InitializeDrawingLibrary..UninitializeDrawingLibrary.
    CHmAppODAServicesHost* GetODAServicesHost() const { return m_odaHost.get(); }
    // The per-user "Support" folder's "scalelist.xml" of this version; empty
    // before the profile manager knows its version.
    QString GetScaleListPath();

    // ---- other operations of the services ----
    // Writes to the main window's command window when there is one.
    void WriteCommandWindowText(const CHmString& text, CHmDocument* document);
    void WriteCommandWindowLine(const CHmString& text, CHmDocument* document);
    // A fresh temporary file in the folder that lives until the next call or
    // the end of the services.
    void CreateTempLockFile(const CHmString& folder);
    // The application's editor (null outside Initialize..Shutdown).
    OdSmartPtr<CHmEditor> GetEditor() const;
    // The count of nested EnableUserInterface(true) calls.
    int GetUserInterfaceDisableCount() const { return m_disableCount; }
    static QString Translate(const char* text);

    // Before the program ends unexpectedly: writes a recovery copy of every
    // changed drawing beside its file (CHmCrashRecovery.h), asking the user
    // first when the main window is visible. Runs once per services object
    // and only on the main thread; later calls (of either kind) do nothing.
    // Returns the files written.
    std::vector<QString> CrashRecoverySave();
    // The same at a crash, from the crash manager's thread while the crash
    // holds the main thread: nobody can answer then, so the copies (which
    // replace nothing) are written without asking.
    std::vector<QString> CrashRecoverySaveUnattended();

    // Snapshots of a drawing's view (CHmViewSnapshot.h), width x height
    // pixels; a null picture for a size below 1. The objects in the view
    // given, or, without one, in a view fitted round them on the active
    // profile's display background; a null picture without a database.
    QImage CreateViewSnapshot(int32_t width, int32_t height, OdDbDatabase* database,
                              const OdDbObjectIdArray& objects, const CHmViewDrawInfo* info);
    // The active document's current view; when the drawing has no view to
    // show, everything in its active layout, fitted. A null picture without
    // an active drawing.
    QImage CreateViewSnapshot(int32_t width, int32_t height);

private:
    std::vector<QString> SaveRecoveryCopies(bool mayAsk);
    // Runs one teardown step; a failing step is reported and the next runs.
    template <class Step>
    void RunShutdownStep(const char* name, Step step);
    void LoadModules(const std::vector<std::pair<const char16_t*, bool>>& modules, bool& failed);
    // The classes the start registers outside the drawing library's own:
    // the crypt service, the PDF key, the action records.
    void RegisterStartupClasses();
    void CheckSystemLanguage();
    void ApplyUserInterfaceState(bool disable, bool commandWindow);
    CHmDocument* ChooseOutputDocument(CHmDocument* document);
    // The files the user chose in the file dialog (or its presenter); none
    // when cancelled. The request's filter entry becomes the one chosen.
    QStringList AskFileNames(CHmFileDialogRequest& request, bool multiple);
    bool IsOutputSuppressed(CHmDocument* document) const;
    bool LookupDatabaseFile(OdRxObject* database, const CHmString& name, CHmString& path);
    void StoreDatabaseFile(OdRxObject* database, const CHmString& name, const CHmString& path);
    FindFileEntry* LookupCache(const QString& key);
    void StoreCache(const QString& key, const CHmString& path, bool found, bool reported);

    CHmApplicationBase& m_application;
    std::map<QString, QString> m_downloadedFiles;
    std::unique_ptr<QTemporaryDir> m_downloadFolder;
    std::map<QString, FindFileEntry> m_findFileCache;
    uint16_t m_nesting = 0;
    OdSmartPtr<CODASystemServices> m_odaServices;
    std::unique_ptr<CHmIOImpl> m_io;
    std::unique_ptr<CHmDocumentManagerImpl> m_documentManager;
    // What the application makes of every document, registered in Initialize.
    std::unique_ptr<CHmAppDocumentPartsFactory> m_documentParts;
    bool m_documentPartsRegistered = false;
    // The reactor that keeps the main window's document windows in step.
    std::unique_ptr<CHmAppDocumentWindowsSite> m_documentWindowsSite;
    std::unique_ptr<CHmDocumentManagerReactorImpl> m_documentWindows;
    std::unique_ptr<CHmProfileManager> m_profiles;
    std::unique_ptr<CHmUI> m_ui;
    std::unique_ptr<CHmAppProfileHooks> m_profileHooks;
    std::unique_ptr<CHmAppSettingsHost> m_settingsHost;
    std::unique_ptr<CHmAppODAServicesHost> m_odaHost;
    std::unique_ptr<CHmAppRegistryHost> m_registryHost;
    std::unique_ptr<CHmApplicationsImpl> m_applications;
    std::unique_ptr<CHmDialogNetworkPrompts> m_networkPrompts;
    std::unique_ptr<CHmNetworkAccessManagerImpl> m_network;
    CHmStartupSwitches* m_switches = nullptr;
    std::function<void()> m_startupRead;
    bool m_cryptRegistered = false;
    bool m_pdfKeyRegistered = false;
    bool m_databaseClassRegistered = false;
    bool m_hooksInstalled = false;
    OdSmartPtr<CHmEditor> m_editor;
    OdSmartPtr<OdEditorImpl> m_libraryEditor;
    std::unique_ptr<CHmAppVariables> m_variables;
    std::unique_ptr<CHmAppHostServicesSite> m_hostServicesSite;
    OdSmartPtr<CHmHostAppServicesImpl> m_hostServices;
    CHmModuleHolder* m_extendedApi = nullptr;
    CHmModuleHolder* m_mfcUserInterface = nullptr;
    CHmModuleHolder* m_lisp = nullptr;
    bool m_exitRequested = false;
    int m_exitCode = 0;
    std::unique_ptr<CHmUserBreakScan> m_userBreakScan;
    std::unique_ptr<CHmAutoSave> m_autoSave;
    bool m_findFileCacheEnabled = true;
    bool m_serviceFlag = false;
    bool m_userBreak = false;
    OdCodePageId m_codePage;
    std::unique_ptr<QTemporaryFile> m_tempLockFile;
    std::unique_ptr<CHmCommandProcessing> m_executor;
    // Made after the command processing and dropped before it.
    std::unique_ptr<CHmInputProcessing> m_input;
    QString m_rememberedOpenFolder;
    int m_disableCount = 0;
    std::atomic<bool> m_crashRecoveryDone{false};
    LibraryFileSearch m_librarySearch;
    FileDownloader m_downloader;
    CHmMessageBoxPresenter m_messageBoxPresenter;
    PasswordPresenter m_passwordPresenter;
    FileDialogPresenter m_fileDialogPresenter;
    HelpOpener m_helpOpener;
};

// The services' main window widget (the main frame's), or null.
QWidget* HmMainWindowWidget(CHmSystemServices* services);
