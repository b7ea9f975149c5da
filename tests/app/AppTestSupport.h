#pragma once

// What the application tests build the system services with: an application
// object with a real pending list, a main frame that counts the events it
// receives, a command window that keeps what is printed, a recorder of
// message boxes, and a fixture with the drawing library started.

#include "app/CHmMessageBox.h"
#include "app/CHmPendingRequests.h"
#include "app/CHmSystemServicesImpl.h"
#include "commands/HmCommandModules.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "settings/CHmSystemFilesImpl.h"

#include <gtest/gtest.h>

#include "TestEnvironment.h"

#include <QDirIterator>
#include <QProcess>
#include <QCoreApplication>
#include <QFile>
#include <QEvent>
#include <QStringList>
#include <QMainWindow>
#include <QMdiArea>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace AppTest {

class FakeApplication : public CHmApplicationBase
{
public:
    FakeApplication() { SetHmApplication(this); }
    ~FakeApplication() override
    {
        if (GetHmApplication() == this)
            SetHmApplication(nullptr);
    }

    CHmMainFrame* GetMainFrame() override { return frame; }
    void SetMainWindow(CHmMainFrame* mainFrame) override { frame = mainFrame; }
    bool AppendPendingCommand(OdResBuf* request) override { return pending.Append(request); }
    OdResBufPtr TakePendingCommand() override { return pending.Take(); }
    void SetCurrentPendingCommand(OdResBuf* request) override { current = request; }
    void OpenStartupDrawing(const CHmString& fileName) override { startupDrawings.push_back(fileName); }
    CHmString GetStartupDrawingFile() override { return CHmString(); }
    CHmString ResolveHandedOverDrawing(const QStringList&) override { return CHmString(); }
    bool IsEmbedding() const override { return false; }
    bool IsBatchRun() const override { return batchRun; }
    bool CanAskInWindow() const override { return askInWindow; }

    CHmMainFrame* frame = nullptr;
    bool batchRun = false;
    bool askInWindow = true;
    CHmPendingRequests pending;
    OdResBufPtr current;
    std::vector<CHmString> startupDrawings;
};

class FakeCommandWindow : public CHmCommandWindow
{
public:
    void WriteOutput(const CHmString& text, CHmDocument*) override { output += text.qstring(); }
    CHmDocument* GetDocument() override { return nullptr; }
    QWidget* GetInputWidget() override { return nullptr; }

    QString output;
};

// A main window that counts the events of each type it receives and lets a
// test decide what a type does.
class FakeMainFrame : public QMainWindow, public CHmMainFrame
{
public:
    FakeMainFrame()
    {
        area = new QMdiArea(this);
        setCentralWidget(area);
    }

    uint64_t GetWindowHandle() override { return uint64_t(winId()); }
    QWidget* GetWidget() override { return this; }
    QMdiArea* GetWorkspace() override { return area; }
    CHmCommandWindow* GetCommandWindow() override { return &commandWindow; }
    void SetTitle(const CHmString&) override {}
    void SetWindowShown(bool) override {}
    bool IsWindowShown() const override { return true; }

    int Count(int type) const
    {
        auto found = counts.find(type);
        return found == counts.end() ? 0 : found->second;
    }

    QMdiArea* area = nullptr;
    FakeCommandWindow commandWindow;
    std::map<int, int> counts;

protected:
    bool event(QEvent* event) override
    {
        ++counts[int(event->type())];
        return QMainWindow::event(event);
    }
};

// A profile that has only support files, set by the test.
class FakeProfile : public CHmProfile
{
public:
    void GetName(CHmString& name) override { name = "Test"; }
    void GetDescription(CHmString& description) override { description.Empty(); }
    CHmSettings* GetSettings() override { return nullptr; }
    CHmProfileStorage* GetStorage(bool) override { return nullptr; }
    CHmSystemFiles* GetSystemFiles() override { return &files; }
    CHmRecentFiles* GetRecentFiles() override { return nullptr; }
    void FindCommandAlias(CHmString& command, const CHmString& text) override { command = text; }
    void ReloadCommandAliases() override {}
    CHmPreferences* GetPreferences() override { return nullptr; }

    CHmSystemFilesImpl files;
};

// A profile manager with the one fake profile, current all the time.
class FakeProfiles : public CHmProfileManager
{
public:
    int GetAllProfileNames(std::vector<CHmString>& names) override
    {
        names = {CHmString("Test")};
        return 1;
    }
    OdResult ExportProfile(const CHmString&, const CHmString&) override { return eNotApplicable; }
    OdResult ImportProfile(const CHmString&, const CHmString&, const CHmString&, bool) override
    {
        return eNotApplicable;
    }
    OdResult DeleteProfile(const CHmString&) override { return eNotApplicable; }
    OdResult ResetProfile(const CHmString&) override { return eNotApplicable; }
    OdResult SetActiveProfile(const CHmString&) override { return eNotApplicable; }
    CHmProfile* GetActiveProfile() override { return &profile; }
    CHmProfile* GetFixedProfile() override { return nullptr; }
    CHmProfile* FindProfile(const CHmString&) override { return nullptr; }
    OdResult CopyProfile(const CHmString&, const CHmString&, const CHmString&) override { return eNotApplicable; }
    OdResult RenameProfile(const CHmString&, const CHmString&, const CHmString&) override
    {
        return eNotApplicable;
    }
    OdResult SaveProfile(const CHmString&) override { return eNotApplicable; }
    void AddReactor(CHmProfileManagerReactor*) override {}
    void RemoveReactor(CHmProfileManagerReactor*) override {}
    OdResult ActivateProfile(CHmProfile*) override { return eNotApplicable; }
    void Initialize() override {}
    void Uninitialize() override {}

    FakeProfile profile;
};

// A private copy of the sample drawing in a fresh folder of the name. Open
// drawings are claimed for editing, so tests that run at the same time must
// not open the one shared sample.
inline QString PrivateSample(const QString& folderName)
{
    const QString path = OrlixTest::MakeFolder(folderName) + QStringLiteral("/sample.dxf");
    QFile::remove(path);
    QFile::copy(QStringLiteral(ORLIX_SOURCE_DIR "/samples/sample.dxf"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The files below the per-user data folder whose paths end in the text.
inline QStringList UserFiles(const QString& ending)
{
    QStringList found;
    QDirIterator it(OrlixTest::HomeFolder() + QStringLiteral("/.local/share"), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(ending))
            found << path;
    }
    return found;
}

// A run of the program with "-b script" on the offscreen platform, which the
// script ends itself; a run still going after the time-out is killed.
struct ScriptRun
{
    bool finished = false;
    int exitCode = -1;
    QString errors; // what it wrote to the error channel
};

inline ScriptRun RunScriptThroughProgram(const QString& script, int timeoutMs = 120000,
                                         const QString& drawing = QString())
{
    QProcess orlix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("ORLIX_QUIT_AFTER_START"));
    orlix.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("-b"), script};
    if (!drawing.isEmpty())
        arguments << drawing;
    orlix.start(QStringLiteral(ORLIX_EXECUTABLE), arguments);
    ScriptRun run;
    run.finished = orlix.waitForFinished(timeoutMs);
    if (!run.finished)
        orlix.kill();
    run.exitCode = orlix.exitCode();
    run.errors = QString::fromLocal8Bit(orlix.readAllStandardError());
    return run;
}

// Keeps every message box asked for and answers with a fixed result.
struct MessageRecorder
{
    CHmMessageBoxPresenter Presenter()
    {
        return [this](const CHmMessageBoxRequest& request) {
            requests.push_back(request);
            return answer;
        };
    }

    std::vector<CHmMessageBoxRequest> requests;
    int answer = 1;
};

// The system services with the drawing library started, as start-up leaves
// them before the main window is built.
class StartedServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterHmCommandModules();
        services = std::make_unique<CHmSystemServicesImpl>(application);
        services->SetMessageBoxPresenter(messages.Presenter());
        services->InitializeDrawingLibrary(nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (services && services->GetInitializationCount() > 0)
            services->UninitializeDrawingLibrary();
        services.reset();
    }

    // A command that answers one text prompt and keeps the answer.
    void AddProbeCommand()
    {
        odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                      OdString(u"APPTESTS"), OdString(u"_PROBE"), OdString(u"PROBE"), 0,
                                      [this](OdEdCommandContext* context) {
                                          probes.push_back(context->userIO()->getString(
                                              OdString(u"Value: "), OdEd::kInpArbitraryText));
                                      })
                                      .get());
    }

    FakeApplication application;
    MessageRecorder messages;
    std::unique_ptr<CHmSystemServicesImpl> services;
    std::vector<OdString> probes;
};

// Started services with a main window and one new drawing open in it, for
// tests that run commands in a document. Commands a test adds go into the
// group named at construction, removed again at teardown.
class ServicesWithDocument : public StartedServices
{
protected:
    explicit ServicesWithDocument(const char16_t* commandGroup) : m_commandGroup(commandGroup) {}

    void SetUp() override
    {
        StartedServices::SetUp();
        frame = std::make_unique<FakeMainFrame>();
        application.frame = frame.get();
        manager = services->GetDocumentManager();
    }
    // Called by the test's SetUp once its commands are added.
    void OpenNewDrawing()
    {
        CHmString name;
        CHmString error;
        document = manager->CreateNewDocument(CHmString(), 0, name, error);
        ASSERT_NE(document, nullptr) << error.toStdString();
        database = HmDatabaseOf(document->GetHmDatabase());
        ASSERT_NE(database, nullptr);
    }
    void TearDown() override
    {
        odedRegCmds()->removeGroup(OdString(m_commandGroup));
        manager->CloseAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.frame = nullptr;
        StartedServices::TearDown();
        frame.reset();
    }

    void AddCommand(const char16_t* globalName, const char16_t* localName, std::function<void()> body)
    {
        odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                      OdString(m_commandGroup), OdString(globalName), OdString(localName), 0,
                                      [body](OdEdCommandContext*) { body(); })
                                      .get());
    }

    std::unique_ptr<FakeMainFrame> frame;
    CHmDocumentManager* manager = nullptr;
    CHmDocument* document = nullptr;
    CHmDatabase* database = nullptr;

private:
    const char16_t* m_commandGroup;
};

} // namespace AppTest
