#pragma once

// The one application object of the process. It owns the system services and
// the parsed start-up switches, keeps the installed translators and the list
// of pending command requests, knows the main window, delivers every event
// while keeping the active document alive, runs the idle step when the event
// loop is about to wait, and forwards the start-up and shutdown steps that
// main triggers to the system services.

#include "app/CHmBatchRun.h"
#include "app/CHmPendingRequests.h"
#include "app/CHmSingleApplication.h"
#include "app/CHmStartupSwitches.h"
#include "app/CHmSystemServicesImpl.h"
#include "kernel/CHmApplicationBase.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

class CHmMainFrame;
class CHmModuleHolder;
class CHmTerminationWatch;
class QSocketNotifier;
class QTranslator;

class CHmApplication : public CHmSingleApplication, public CHmApplicationBase
{
    Q_OBJECT

public:
    // The instance id that names the single-instance channel.
    static QString InstanceId() { return QStringLiteral("CAD Application"); }

    CHmApplication(int& argc, char** argv);
    ~CHmApplication() override;

    // ---- accessors ----
    CHmMainFrame* GetMainFrame() override { return m_mainWindow; }
    QWidget* GetMainWindow() const;
    // The exit code of a run whose start-up drawing did not open while a
    // script waited for it.
    static constexpr int kExitDrawingNotOpened = 2;

    CHmSystemServicesImpl& GetSystemServices() { return m_services; }
    CHmStartupSwitches& GetStartupSwitches() { return m_switches; }
    CHmBatchRun& GetBatchRun() { return m_batchRun; }
    bool IsEmbedding() const override { return m_switches.IsEmbedding(); }
    bool IsBatchRun() const override { return m_switches.IsBatchRun(); }
    bool NobodyAnswers() const override { return m_batchRun.NobodyAnswers(); }
    bool CanAskInWindow() const override;

    // ---- CHmApplicationBase ----
    void SetMainWindow(CHmMainFrame* mainFrame) override { m_mainWindow = mainFrame; }
    bool AppendPendingCommand(OdResBuf* request) override;
    OdResBufPtr TakePendingCommand() override;
    void SetCurrentPendingCommand(OdResBuf* request) override { m_currentPendingCommand = request; }
    void OpenStartupDrawing(const CHmString& fileName) override;
    // Begins reading the drawing the command line named, on threads of its
    // own, while the profile, the modules and the windows are made; the
    // start-up drawing's open takes it. Not for a recovery, which reads in
    // its own way.
    void ReadStartupDrawingAhead();
    // Waits for that read to end, before code that may register classes
    // runs (the read no longer looks them up).
    void FinishStartupDrawingRead();
    // Begins reading that drawing's bytes into memory, on a thread of its
    // own, before the drawing library is set up: the read begun ahead then
    // takes them instead of reading the file.
    void ReadStartupDrawingBytesAhead();
    // Lets go of that read when nobody took it.
    void DropStartupDrawingRead();
    CHmString GetStartupDrawingFile() override { return m_switches.GetDrawingFile(); }
    CHmString ResolveHandedOverDrawing(const QStringList& arguments) override;

    // ---- steps that main triggers ----
    virtual void InitializeDrawingLibrary(CHmModuleHolder* extendedApi, CHmModuleHolder* mfcUserInterface,
                                          CHmModuleHolder* lisp);
    virtual void UninitializeDrawingLibrary();
    virtual void MainFrameCreated(CHmMainFrame* mainFrame);
    virtual void MainFrameDestroyed(CHmMainFrame* mainFrame);
    virtual void LoadStartupApplications();
    virtual void UnloadApplications();
    virtual void OnIdle();

    // Delivers the event with the active document held alive. An exception
    // that reaches this far is reported and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;

    // Replaces the installed translators (removed and deleted) by these.
    void SetTranslators(std::vector<std::unique_ptr<QTranslator>> translators);

    // The crash manager's callback: writes the files prepared by
    // RefreshCrashSnapshot (safe inside a signal handler), then, unless
    // memory ran out, the recovery copies of the changed drawings, which
    // the report lists. Returns 1.
    static int CrashCallback();
    // Prepares the crash files from the current state; the idle step does
    // it every few seconds and as soon as a history changed.
    void RefreshCrashSnapshot();
    // A figure that changes with the open documents, the active one, what
    // was given at their prompts and the input history.
    size_t CrashSnapshotChanges();
    // What the crash report says of one open drawing: its file, the version
    // it was read in, its size, whether it was active, and the input history
    // (the commands the program ran with the input each took, those run
    // inside another under it) in the drawing's units.
    static QString CrashDocumentText(CHmDocument* document, bool wasActive);
    // The template the last new drawing was made from, kept in the current
    // profile; the start-up drawing is made from it when AUTONEW asks so.
    static CHmString GetLastTemplate(CHmSystemServicesImpl& services);

    // A termination request (SIGTERM, SIGINT, SIGHUP) offers the recovery
    // save of changed drawings, then closes the main window the way its close
    // box does; without a main window the event loop ends. When the event
    // loop is blocked and does not take the request up within a few seconds,
    // the process ends without it (CHmTerminationWatch.h).
    void InstallTerminationHandler();

private slots:
    void OnAboutToBlock();
    void OnAwake();

private:
    class StartupLoading;
    void OnTerminationRequested();
    // A start-up drawing that did not open ends a run with a script: the
    // script is dropped and the program exits with kExitDrawingNotOpened.
    // False when no script was given.
    bool StopBatchRun(const CHmString& drawing);

    CHmMainFrame* m_mainWindow = nullptr;
    CHmSystemServicesImpl m_services;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    CHmStartupSwitches m_switches;
    // After the switches, which tell whether the run is a batch run.
    CHmBatchRun m_batchRun;
    OdResBufPtr m_currentPendingCommand;
    CHmPendingRequests m_pendingRequests;
    QElapsedTimer m_snapshotAge;
    size_t m_snapshotChanges = 0;
    std::unique_ptr<QSocketNotifier> m_terminationNotifier;
    std::unique_ptr<CHmTerminationWatch> m_terminationWatch;
    std::unique_ptr<StartupLoading> m_startupLoading;
    bool m_startupDrawingTried = false;
};

// The application object, from the resource registration of start-up to the
// end of main; null outside that time.
CHmApplication* GetApplicationInstance();
void SetApplicationInstance(CHmApplication* application);
