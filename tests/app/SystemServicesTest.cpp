/*
 * Checks the system services through their public calls: the queue of pending requests, running
 * commands, printing, message boxes, the user break, exit, disabling the interface and the folders
 * that dialogs start in. Some tests build CHmSystemServicesImpl directly on a FakeApplication, and
 * others use a fixture with started services, to which RunningServices adds a main window and a
 * document. A posted request waits in application.pending while an event tells the main window
 * about it, so the queue tests deliver events with sendPostedEvents instead of running a loop. The
 * services reach the window through application.frame, which a test sets before the calls that
 * need it.
 */
#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/HmCommandExecution.h"
#include "ui/CHmMainWindow.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QToolBar>

namespace {

using AppTest::FakeApplication;
using AppTest::FakeMainFrame;
using AppTest::StartedServices;

// The caller supplies the newline that ends the input, as in "FIRST\n". In calls such as
// PostRequest(TextRequest(...).get()) the returned pointer dies at the end of the statement, so
// the queue cannot rely on the caller to keep the request alive.
OdResBufPtr TextRequest(const char* text)
{
    return OdResBuf::newRb(OdResBuf::kRtText, OdString(text));
}

// ---- the pending queue ----------------------------------------------------------------------

TEST(PendingRequests, OnlyTheRequestThatFindsTheListEmptyWakesTheMainWindow)
{
    FakeApplication application;
    FakeMainFrame frame;
    application.frame = &frame;
    CHmSystemServicesImpl services(application);

    services.PostRequest(TextRequest("FIRST\n").get());
    services.PostRequest(TextRequest("SECOND\n").get());
    // The list is made of type and value pairs and must end with kRtNone, which is how the
    // variadic call knows where to stop. It is queued as one request, not one per pair.
    services.PostRequestList(OdResBuf::kRtString, u"THIRD", OdResBuf::kRtNone);
    // Delivers only what is posted to this frame. Three requests went in, yet one wake-up comes
    // out, because the second and third found the list already filled.
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.Count(kHmEventRunPendingRequest), 1);
    // The fake frame counts the event but does not run the requests, so all three are still queued
    // for the loop below to take in arrival order.
    ASSERT_EQ(application.pending.Size(), 3u);

    const char* expected[] = {"FIRST\n", "SECOND\n", "THIRD"};
    for (const char* text : expected) {
        OdResBufPtr request = application.TakePendingCommand();
        ASSERT_FALSE(request.isNull());
        EXPECT_EQ(request->getString(), OdString(text));
    }
    // Taking from an empty queue gives a null pointer, which is how a consumer knows it is done.
    EXPECT_TRUE(application.TakePendingCommand().isNull());

    // Empty again: the next request wakes the window again.
    services.PostRequest(TextRequest("FOURTH\n").get());
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.Count(kHmEventRunPendingRequest), 2);
}

TEST(PendingRequests, WaitWithoutAMainWindow)
{
    FakeApplication application;
    CHmSystemServicesImpl services(application);
    // application.frame is not set here, so there is no window to wake. The request must still be
    // kept rather than dropped.
    services.PostRequest(TextRequest("LATER\n").get());
    EXPECT_EQ(application.pending.Size(), 1u);
}

// Adds a real main window and one open document to the started services, so that queued requests
// are run and not just counted. The commands leave their argument in probes, which the tests
// compare.
class RunningServices : public StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        AddProbeCommand();
        mainWindow = std::make_unique<CHmMainWindowImpl>();
        CHmString name;
        CHmString error;
        // A fatal assertion in SetUp keeps the test body from running without a document.
        ASSERT_NE(services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, name, error), nullptr);
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order in SetUp: the documents close while the window
        // and the services still exist, then the window goes, and the services stop last.
        services->GetDocumentManager()->CloseAllDocuments();
        mainWindow.reset();
        StartedServices::TearDown();
    }

    std::unique_ptr<CHmMainWindowImpl> mainWindow;
};

TEST_F(RunningServices, TheMainWindowRunsQueuedRequestsInArrivalOrder)
{
    for (const char* text : {"PROBE one\n", "PROBE two\n", "PROBE three\n"})
        services->PostRequest(TextRequest(text).get());
    // Posting alone runs nothing. The commands start only when the window receives its event on
    // the next line.
    EXPECT_TRUE(probes.empty());
    // One delivery is enough for all three requests: the window works through the whole queue on a
    // single wake-up, which matches the single event posted for a filled list.
    QCoreApplication::sendPostedEvents(mainWindow.get());
    EXPECT_EQ(probes, (std::vector<OdString>{OdString(u"one"), OdString(u"two"), OdString(u"three")}));
    EXPECT_TRUE(application.pending.IsEmpty());
}

TEST_F(RunningServices, RunsTextAndStringsAsTypedInput)
{
    OdResBufPtr result;
    // In text form the blank separates the command from its argument and the newline ends the
    // argument, so probes receives "typed".
    services->ExecuteString(result, QStringLiteral("PROBE typed\n"), nullptr);
    // Each kRtString is one complete answer, so the blank inside "with blanks" does not split it
    // and no newline is needed.
    services->ExecuteRequestList(result, nullptr, OdResBuf::kRtString, u"_PROBE", OdResBuf::kRtString,
                                 u"with blanks", OdResBuf::kRtNone);
    EXPECT_EQ(probes, (std::vector<OdString>{OdString(u"typed"), OdString(u"with blanks")}));
    EXPECT_FALSE(HmIsErrorResult(result.get()));

    // An unknown name is no failure: it is reported and the request ends.
    services->ExecuteString(result, QStringLiteral("NOSUCHCOMMAND\n"), nullptr);
    // The result must exist before its type is read. An unknown command leaves a kRtNone result
    // rather than an error code.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restype(), OdResBuf::kRtNone);
}

// ---- output ---------------------------------------------------------------------------------

TEST_F(StartedServices, PrintIsSilentWhileTheRunSuppressesCommandOutput)
{
    FakeMainFrame frame;
    application.frame = &frame;
    // The command prints through the global GetHmSystemServices() because its callback captures
    // nothing.
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"APPTESTS"), OdString(u"_SAY"),
                                                                OdString(u"SAY"), 0,
                                                                [](OdEdCommandContext*) {
                                                                    GetHmSystemServices()->Print("said");
                                                                })
                                  .get());
    // With no document at all, a line is still written.
    services->PrintLine("alone");
    // PrintLine puts the line break before the text, not after it.
    EXPECT_EQ(frame.commandWindow.output, QStringLiteral("\nalone"));

    CHmString name;
    CHmString error;
    CHmDocument* document = services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(document, nullptr);
    // Creating the document may have written output of its own, so the checks below compare
    // against this point and not against an empty window.
    const QString before = frame.commandWindow.output;
    OdResBufPtr result;
    CHmSystemServices::CHmExpressionParserData quiet;
    // Suppression belongs to the parser data passed with one run. The second run passes nullptr
    // instead and prints again.
    quiet.suppressCommandOutput = true;
    services->ExecuteRequest(result, document, &quiet, TextRequest("SAY\n").get());
    // Neither the echo of the command nor the text it prints gets through.
    EXPECT_EQ(frame.commandWindow.output, before);
    services->ExecuteRequest(result, document, nullptr, TextRequest("SAY\n").get());
    // The echo of the command's name, what it printed, the new line after it.
    EXPECT_EQ(frame.commandWindow.output, before + QStringLiteral("SAYsaid\n"));
    services->GetDocumentManager()->CloseAllDocuments();
    // The frame is a local and is destroyed before the fixture's application, so the pointer is
    // cleared to keep TearDown from reaching a dead object.
    application.frame = nullptr;
}

TEST(SystemServices, MessageBoxWithoutCaptionSaysAlert)
{
    FakeApplication application;
    FakeMainFrame frame;
    application.frame = &frame;
    AppTest::MessageRecorder messages;
    // The recorder returns this answer instead of showing a box, so the test needs no user.
    // MessageBox must pass it on unchanged, as the 5 expected below.
    messages.answer = CHmSystemServices::kIdIgnore;
    CHmSystemServicesImpl services(application);
    services.SetMessageBoxPresenter(messages.Presenter());
    EXPECT_EQ(services.MessageBox("text", CHmString(), CHmSystemServices::kMbAbortRetryIgnore), 5);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].caption.qstring(), QStringLiteral("Alert"));
    // The box is parented to the application's main frame, although the caller named no parent.
    EXPECT_EQ(messages.requests[0].parent, &frame);
}

TEST(SystemServices, UserBreakIsTakenOnce)
{
    FakeApplication application;
    CHmSystemServicesImpl services(application);
    services.SetUserBreak(true);
    // Reading the break also clears it: the first call answers true, the second false.
    EXPECT_TRUE(services.UserBreak());
    EXPECT_FALSE(services.UserBreak());
}

TEST(SystemServices, UserBreakSeesAnEscapeWaitingInTheQueueAndHoldsOtherInputBack)
{
    FakeApplication application;
    CHmSystemServicesImpl services(application);
    // Counts the key presses that are really delivered, so the test can tell a key that was only
    // looked at in the queue from one that was handled.
    struct KeyTarget : QObject
    {
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                ++keys;
            return QObject::event(event);
        }
        int keys = 0;
    } target;

    // A key other than Escape is no break, and does not reach its target
    // while the operation runs.
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    // The poll looks through posted events without dispatching them to their receivers, so keys
    // stays 0 here.
    EXPECT_FALSE(services.UserBreak());
    EXPECT_EQ(target.keys, 0);

    // The break asked for is answered at once, and the next poll scans.
    services.SetUserBreak(true);
    // This call answers from the flag set above. The Escape is posted only afterwards, so the next
    // call can find it only by looking in the queue.
    EXPECT_TRUE(services.UserBreak());
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(services.UserBreak());
    // The Escape that caused the break is not delivered to its target either.
    EXPECT_EQ(target.keys, 0);
}

TEST(SystemServices, AnExitBeforeAnyEventLoopKeepsItsCode)
{
    FakeApplication application;
    CHmSystemServicesImpl services(application);
    services.Exit(3);
    EXPECT_TRUE(services.IsExitRequested());
    EXPECT_EQ(services.GetExitCode(), 3);
    // No event loop was told to end: a later one runs until it is told.
    QEventLoop later;
    // The timer fires once the later loop runs. Had Exit left a quit request behind, exec would
    // have returned early or with a code other than 7.
    QTimer::singleShot(0, &later, [&later] { later.exit(7); });
    EXPECT_EQ(later.exec(), 7);
}

// ---- EnableUserInterface --------------------------------------------------------------------

class UserInterface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application.frame = &frame;
        commandWindow = AddDock("CommandWindow");
        properties = AddDock("PropertyWindow");
        frame.setMenuBar(new QMenuBar(&frame));
        toolBar = frame.addToolBar(QStringLiteral("Draw"));
    }
    // Returns the widget inside the dock, not the dock itself, so the checks look at the content.
    // Both docks are built the same way, and the object name is what marks one as the command
    // window.
    QWidget* AddDock(const char* name)
    {
        auto* dock = new QDockWidget(&frame);
        dock->setObjectName(QString::fromLatin1(name));
        dock->setWidget(new QWidget(dock));
        frame.addDockWidget(Qt::BottomDockWidgetArea, dock);
        return dock->widget();
    }
    bool AllEnabled() const
    {
        return commandWindow->isEnabled() && properties->isEnabled() && frame.menuWidget()->isEnabled()
            && toolBar->isEnabled();
    }
    // Not the negation of AllEnabled: a half-disabled interface fails both checks.
    bool AllDisabled() const
    {
        return !commandWindow->isEnabled() && !properties->isEnabled() && !frame.menuWidget()->isEnabled()
            && !toolBar->isEnabled();
    }

    FakeApplication application;
    FakeMainFrame frame;
    // Declared after application and frame, so the services are built last and destroyed first,
    // while both are still there.
    CHmSystemServicesImpl services{application};
    QWidget* commandWindow = nullptr;
    QWidget* properties = nullptr;
    QToolBar* toolBar = nullptr;
};

TEST_F(UserInterface, NestedDisablesNeedAsManyEnables)
{
    // The first argument disables when true. The second says whether the command window is
    // included.
    services.EnableUserInterface(true, true);
    EXPECT_TRUE(AllDisabled());
    services.EnableUserInterface(true, true);
    services.EnableUserInterface(false, true);
    EXPECT_TRUE(AllDisabled());
    // The count went 1, 2, 1. Only the last enable brings it to 0 and gives the interface back.
    EXPECT_EQ(services.GetUserInterfaceDisableCount(), 1);
    services.EnableUserInterface(false, true);
    EXPECT_TRUE(AllEnabled());
}

TEST_F(UserInterface, AnUnmatchedEnableDoesNotSwallowTheNextDisable)
{
    services.EnableUserInterface(false, true);
    services.EnableUserInterface(false, true);
    // The count stops at 0. If it had gone to -2, the disable below would only reach -1 and leave
    // everything enabled.
    EXPECT_EQ(services.GetUserInterfaceDisableCount(), 0);
    services.EnableUserInterface(true, true);
    EXPECT_TRUE(AllDisabled());
    services.EnableUserInterface(false, true);
    EXPECT_TRUE(AllEnabled());
}

TEST_F(UserInterface, TheCommandWindowCanStayUsable)
{
    // With false as the second argument the command window is left out, while the rest is disabled
    // and counted as usual.
    services.EnableUserInterface(true, false);
    EXPECT_TRUE(commandWindow->isEnabled());
    EXPECT_FALSE(properties->isEnabled());
    services.EnableUserInterface(false, false);
    EXPECT_TRUE(AllEnabled());
}

// ---- dialog folders -------------------------------------------------------------------------

class SaveRequest : public CHmDialogFileRequest
{
public:
    // Supplies the two answers a save folder depends on: whether the last folder is to be used,
    // and otherwise the full name of the file whose folder is taken.
    SaveRequest(bool useLastFolder, QString fileName) : m_useLastFolder(useLastFolder), m_fileName(fileName) {}
    bool UseLastFolder() const override { return m_useLastFolder; }
    CHmString GetFullFileName() const override { return m_fileName; }

private:
    bool m_useLastFolder;
    QString m_fileName;
};

TEST_F(StartedServices, DialogFoldersRememberTheFolderOfEachKind)
{
    const QString root = OrlixTest::MakeFolder(QStringLiteral("dialogs"));
    CHmSystemFiles* files = services->GetActiveProfile()->GetSystemFiles();
    files->SetSupportPaths({CHmString(root + QStringLiteral("/support/"))});
    files->SetDrawingsPaths({CHmString(root + QStringLiteral("/drawings/"))});
    CHmAppVariables* variables = services->GetAppVariables();

    CHmString folder;
    // Nothing has been remembered for this kind yet, so the support path is the fallback.
    services->GetDialogFolder(CHmSystemServices::kDialogShape, folder, nullptr);
    EXPECT_EQ(folder.qstring(), root + QStringLiteral("/support/"));

    // Only the folder is remembered: the file name is cut off and the trailing slash stays, so
    // "/scripts/a.scr" becomes "/scripts/".
    services->SetDialogFolder(CHmSystemServices::kDialogScript, QStringLiteral("/scripts/a.scr"));
    EXPECT_EQ(variables->GetString("LASTSCRIPTFOLDER").qstring(), QStringLiteral("/scripts/"));
    services->GetDialogFolder(CHmSystemServices::kDialogScript, folder, nullptr);
    EXPECT_EQ(folder.qstring(), QStringLiteral("/scripts/"));

    // A save stores its folder under LASTOPENFOLDER and also keeps the full path in SAVENAME.
    services->SetDialogFolder(CHmSystemServices::kDialogSave, QStringLiteral("/work/plan.dxf"));
    EXPECT_EQ(variables->GetString("LASTOPENFOLDER").qstring(), QStringLiteral("/work/"));
    EXPECT_EQ(variables->GetString("SAVENAME").qstring(), QStringLiteral("/work/plan.dxf"));
    SaveRequest toLast(true, QString());
    services->GetDialogFolder(CHmSystemServices::kDialogSave, folder, &toLast);
    EXPECT_EQ(folder.qstring(), QStringLiteral("/work/"));

    const QString target = root + QStringLiteral("/new/sub/x.dxf");
    SaveRequest toOwn(false, target);
    // With UseLastFolder false the folder comes from the request's file name, without a trailing
    // slash, and is created if it does not exist, here two levels deep.
    services->GetDialogFolder(CHmSystemServices::kDialogSave, folder, &toOwn);
    EXPECT_EQ(folder.qstring(), root + QStringLiteral("/new/sub"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/new/sub")).isDir());

    // Kinds outside the table, and a save without its request, leave the folder alone.
    folder = "kept";
    services->GetDialogFolder(7, folder, nullptr);
    services->GetDialogFolder(CHmSystemServices::kDialogSave, folder, nullptr);
    EXPECT_EQ(folder.qstring(), QStringLiteral("kept"));

    // An empty choice clears the kind's folder.
    services->SetDialogFolder(CHmSystemServices::kDialogScript, CHmString());
    EXPECT_TRUE(variables->GetString("LASTSCRIPTFOLDER").isEmpty());
    services->GetDialogFolder(CHmSystemServices::kDialogScript, folder, nullptr);
    EXPECT_EQ(folder.qstring(), root + QStringLiteral("/support/"));
}

} // namespace
