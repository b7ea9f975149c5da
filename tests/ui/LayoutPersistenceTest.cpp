/*
 * Checks that palettes and drawing windows come back where they were left. A ProgramRun starts the
 * services and main window over a given settings file and saves the layout as it ends, so two runs
 * in separate scopes on one path act as two starts of the program. The other case leaves the main
 * window's own workspace alone and gives two window managers in turn the job of saving and loading
 * the placement of top-level frames.
 */
#include "../app/AppTestSupport.h"

#include "settings/CHmSettingsImpl.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmDocumentWindowManager.h"
#include "ui/CHmMainWindow.h"

#include <QDockWidget>
#include <QMdiSubWindow>

namespace {

// A profile whose settings are a file of the test's own.
class SettingsProfile : public AppTest::FakeProfile
{
public:
    // The store is opened at once, so what an earlier run saved is there before a window asks for
    // it.
    explicit SettingsProfile(const QString& path) : store(1, CHmString(path), false) { store.Open(); }
    CHmSettings* GetSettings() override { return &store; }

    CHmSettingsImpl store;
};

class SettingsProfiles : public AppTest::FakeProfiles
{
public:
    explicit SettingsProfiles(const QString& path) : settingsProfile(path) {}
    CHmProfile* GetActiveProfile() override { return &settingsProfile; }

    SettingsProfile settingsProfile;
};

// One run of the program: services, main window and the drawings opened.
class ProgramRun
{
public:
    ProgramRun(AppTest::FakeApplication& application, const QString& settingsPath)
    {
        RegisterHmCommandModules();
        services = std::make_unique<CHmSystemServicesImpl>(application);
        services->SetMessageBoxPresenter(messages.Presenter());
        // The profile comes before the main window is built, so the window finds its settings in
        // the test's file from the start.
        services->SetProfileManager(std::make_unique<SettingsProfiles>(settingsPath));
        services->InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        window = std::make_unique<CHmMainWindowImpl>();
        window->resize(1000, 700);
        window->show();
        window->SetWindowShown(true);
    }
    ~ProgramRun()
    {
        // The layout is saved first, while the palettes still stand where the user left them. The
        // drawings go next, then the window, each followed by its deferred deletes, and the
        // drawing library stops last because the drawings need it until they are gone.
        window->SaveLayout();
        services->GetDocumentManager()->CloseAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services->UninitializeDrawingLibrary();
    }
    CHmDocument* NewDrawing()
    {
        CHmString name;
        CHmString error;
        return services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, name, error);
    }
    QWidget* AddPalette()
    {
        // The name "ToolPalette" is the same in both runs and ties the palette to its saved state.
        // The final false asks for it to stay hidden, which a saved visible state overrides.
        return window->AddDockWidget(new QWidget, Qt::LeftDockWidgetArea,
                                     Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, CHmString(QStringLiteral("Tools")),
                                     CHmString(QStringLiteral("ToolPalette")), -1, -1, -1, -1, -1, -1, false);
    }

    // Declared first and so destroyed last, because the services hold its presenter.
    AppTest::MessageRecorder messages;
    std::unique_ptr<CHmSystemServicesImpl> services;
    std::unique_ptr<CHmMainWindowImpl> window;
};

} // namespace

TEST(LayoutPersistence, PalettesAndTheLastDrawingsWindowComeBackNextStart)
{
    AppTest::FakeApplication application;
    const QString settings = OrlixTest::MakeFolder(QStringLiteral("layout")) + QStringLiteral("/settings.xml");
    QRect closedAt;
    {
        ProgramRun first(application, settings);
        QWidget* palette = first.AddPalette();
        EXPECT_FALSE(palette->isVisible()) << "not shown by default";
        palette->show();
        // The second run compares visibility and floating but not the position, which a window
        // system may adjust.
        qobject_cast<QDockWidget*>(palette)->setFloating(true);
        palette->move(120, 90);
        CHmDocument* document = first.NewDrawing();
        ASSERT_NE(document, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(document->GetDocumentWindowWidget()->parentWidget());
        ASSERT_NE(frame, nullptr);
        // The frame must leave any maximized state first, or the geometry set next would not be
        // its normal one.
        frame->showNormal();
        frame->setGeometry(40, 30, 500, 400);
        // Read back rather than repeated from the numbers above, in case the frame adjusted what
        // it was given.
        closedAt = frame->geometry();
        // Closing the drawing by hand, before the run ends, means its frame's placement has to be
        // remembered after the frame is gone.
        first.services->GetDocumentManager()->CloseDocument(document);
    }
    {
        // The first run has been destroyed by now, so only the settings file links the two.
        ProgramRun second(application, settings);
        QWidget* palette = second.AddPalette();
        EXPECT_TRUE(palette->isVisible()) << "shown as it was left";
        EXPECT_TRUE(qobject_cast<QDockWidget*>(palette)->isFloating());
        CHmDocument* document = second.NewDrawing();
        ASSERT_NE(document, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(document->GetDocumentWindowWidget()->parentWidget());
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->isMaximized());
        // This is a different drawing, yet it takes over the placement of the last one closed.
        EXPECT_EQ(frame->geometry(), closedAt);
    }
}

TEST(LayoutPersistence, TopLevelFramesCascadeAndTheLastPlacementIsKept)
{
    AppTest::FakeApplication application;
    const QString settings = OrlixTest::MakeFolder(QStringLiteral("top-level")) + QStringLiteral("/settings.xml");
    // Needed for its services and settings. The managers below are built by hand with owners of
    // their own.
    ProgramRun run(application, settings);
    QRect last;
    {
        QMainWindow owner;
        CHmDocumentWindowManager windows(&owner, true);
        EXPECT_EQ(windows.GetWorkspace(), nullptr);
        // Plain widgets do for document windows, since the manager just has to frame them.
        auto* first = new QWidget;
        QWidget* frame = windows.OnDocumentCreated(first);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(windows.IsDocumentFrame(frame));
        EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized) << "a first run has nothing to size from";
        // The next frame takes its size from the active one, so the first has to be made active
        // before the second is created.
        windows.ActivateDocumentWindow(first);
        auto* second = new QWidget;
        QWidget* next = windows.OnDocumentCreated(second);
        EXPECT_EQ(next->size(), frame->size()) << "sized from the active frame";
        // The cascade step puts the second frame 30 across and 30 down.
        EXPECT_EQ(next->pos(), QPoint(30, 30));
        // The second goes first, so the frame destroyed last is the one set to 640 by 480, and
        // that is the placement kept.
        windows.OnDocumentDestroyed(second);
        frame->setWindowState(Qt::WindowNoState);
        frame->setGeometry(60, 70, 640, 480);
        windows.OnDocumentDestroyed(first);
        last = windows.GetLastPlacement();
        EXPECT_EQ(last.size(), QSize(640, 480));
        windows.SaveSettings();
        // Removing a document from the manager leaves its widget to the test, which deletes it.
        delete first;
        delete second;
    }
    QMainWindow owner;
    CHmDocumentWindowManager windows(&owner, true);
    // A new manager knows nothing of the old one, so the placement can only come from the
    // settings.
    windows.LoadSettings();
    EXPECT_EQ(windows.GetLastPlacement(), last);
    auto* window = new QWidget;
    QWidget* frame = windows.OnDocumentCreated(window);
    EXPECT_EQ(frame->size(), QSize(640, 480));
    // With a placement to size from, the frame opens at normal size, unlike the first frame of a
    // first run.
    EXPECT_FALSE(frame->windowState() & Qt::WindowMaximized);
    windows.OnDocumentDestroyed(window);
    delete window;
}
