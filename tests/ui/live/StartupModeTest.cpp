// The main window with no drawing open and with drawings: the start-up
// menus and tool bars without palettes, the workspace's with them, the
// clean screen, and the layout kept through the profile across a restart.

#include "MainWindowTestSupport.h"

#include "settings/CHmSettingsImpl.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmMenuBarImpl.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmWindowPlacement.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/live/CHmStartupMode.h"

#include <QDir>
#include <QDockWidget>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kCommandWindow = QStringLiteral("CommandWindow");
const QString kToolPalette = QStringLiteral("ToolPalette");

// The program's own start-up of the customization, with the main window on
// screen and one drawing open.
class StartupModeTest : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        mainWindow->resize(900, 700);
        mainWindow->show();
        mainWindow->SetWindowShown(true);
        if (paletteFirst)
            AddPalette();
        services->InitializeUI();
        Settle();
        ui = HmLiveUI::Manager();
        ASSERT_NE(ui, nullptr);
    }

    QWidget* AddPalette()
    {
        QWidget* palette = mainWindow->AddDockWidget(
            new QWidget, Qt::LeftDockWidgetArea, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
            CHmString(QStringLiteral("Tools")), CHmString(kToolPalette), -1, -1, -1, -1, 200, 300, false);
        palette->show();
        return palette;
    }
    QStringList MenuTitles() const
    {
        QStringList titles;
        for (QAction* action : mainWindow->GetMenuBarWidget()->actions())
            titles << action->text();
        return titles;
    }
    // Object names of the palettes and tool bars not hidden, in a stable order.
    QStringList Shown() const
    {
        QStringList names;
        QList<CHmDockWidgetImpl*> palettes;
        mainWindow->GetDockWidgets(palettes);
        for (CHmDockWidgetImpl* palette : palettes)
            if (!palette->GetWidget()->isHidden())
                names << palette->GetObjectName().qstring();
        for (CHmToolBarImpl* toolBar : mainWindow->findChildren<CHmToolBarImpl*>())
            if (!toolBar->isHidden())
                names << toolBar->windowTitle();
        names.sort();
        return names;
    }
    int CleanScreenState() const
    {
        OdDbDatabase* active = dynamic_cast<OdDbDatabase*>(manager->GetCurrentDocument()->GetHmDatabase());
        return active->getSysVar(OdString(u"CLEANSCREENSTATE"))->getInt16();
    }
    CHmDocument* NewDrawing()
    {
        CHmString name;
        CHmString error;
        CHmDocument* created = manager->CreateNewDocument(CHmString(), 0, name, error);
        Settle();
        return created;
    }

    CHmUIImpl* ui = nullptr;
    bool paletteFirst = false;
};

// The profile's settings file in the test's home folder, opened as the
// profile opens it; the profile's save and load hand it to the manager.
class ProfileStore
{
public:
    ProfileStore() : store(1, CHmString(QDir::homePath() + QStringLiteral("/profile-settings.ini")), false)
    {
        store.Open();
    }
    ~ProfileStore() { store.Flush(); }
    CHmSettingsImpl store;
};

// One run of the program outside a test's own fixture: started at
// construction, ended at destruction as the program ends (the layout goes
// into the profile's settings, and the profile is saved).
class StartupModeTestRun : public StartupModeTest
{
public:
    explicit StartupModeTestRun(bool addPaletteFirst)
    {
        paletteFirst = addPaletteFirst;
        SetUp();
    }
    ~StartupModeTestRun() override
    {
        mainWindow->SaveLayout();
        TearDown();
    }
    void TestBody() override {}

    using StartupModeTest::AddPalette;
    using StartupModeTest::mainWindow;
    using StartupModeTest::Settle;
    using StartupModeTest::ui;
    QWidget* Palette() const { return mainWindow->findChild<QDockWidget*>(kToolPalette); }
};

TEST_F(StartupModeTest, ClosingTheLastDrawingShowsTheStartUpMenusAndTheNextOpenTheWorkspaceAgain)
{
    ASSERT_EQ(ui->GetMode(), 1);
    AddPalette();
    Settle();
    const QStringList drawingMenus = MenuTitles();
    const QStringList drawingShown = Shown();
    EXPECT_TRUE(drawingShown.contains(kCommandWindow));
    EXPECT_TRUE(drawingShown.contains(kToolPalette));
    EXPECT_TRUE(drawingShown.contains(QStringLiteral("Standard")));

    manager->CloseAllDocuments();
    Settle();
    EXPECT_EQ(ui->GetMode(), 0);
    // The start-up menu file's menus and tool bar, and no palette at all.
    EXPECT_EQ(MenuTitles(), (QStringList {QStringLiteral("&File"), QStringLiteral("&Window"), QStringLiteral("&Help")}));
    EXPECT_EQ(Shown(), QStringList {QStringLiteral("Standard")});

    // A palette added with no drawing open waits for the drawing layout.
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(ui->GetMode(), 1);
    EXPECT_EQ(MenuTitles(), drawingMenus);
    EXPECT_EQ(Shown(), drawingShown);

    // A second drawing changes nothing.
    const QStringList before = Shown();
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(ui->GetMode(), 1);
    EXPECT_EQ(Shown(), before);
}

TEST_F(StartupModeTest, CleanScreenHidesAllButTheCommandLineAndRestoresWhatWasShown)
{
    QWidget* palette = AddPalette();
    Settle();
    const QStringList shown = Shown();
    ASSERT_GT(shown.size(), 2);

    ui->SetCleanScreen(true);
    Settle();
    EXPECT_TRUE(ui->IsCleanScreen());
    EXPECT_TRUE(mainWindow->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(Shown(), QStringList {kCommandWindow});
    EXPECT_EQ(CleanScreenState(), 1);
    // A rebuild meanwhile brings no tool bar back.
    HmLiveUI::RebuildAll(*ui, *mainWindow);
    EXPECT_EQ(Shown(), QStringList {kCommandWindow});

    // Saving the profile now keeps the layout from before the clean screen.
    ProfileStore profile;
    CHmSettingsImpl* settings = &profile.store;
    ASSERT_TRUE(settings->IsOpen());
    ui->SaveMainWindowGeometry();
    ui->WriteLayoutSettings(*settings);
    QByteArray paletteState = settings->GetBinaryValue(CHmString(u"window"), CHmString(kToolPalette));
    HmPlacement::PaletteState decoded;
    ASSERT_TRUE(HmPlacement::DecodePaletteState(paletteState, decoded));
    EXPECT_TRUE(decoded.visible);
    EXPECT_FALSE(settings->GetBinaryValue(CHmString(u"window"), CHmString(u"layout")).isEmpty());

    ui->SetCleanScreen(false);
    Settle();
    EXPECT_FALSE(ui->IsCleanScreen());
    EXPECT_FALSE(mainWindow->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(Shown(), shown);
    EXPECT_FALSE(palette->isHidden());
    EXPECT_EQ(CleanScreenState(), 0);
}

TEST_F(StartupModeTest, EachMainCustomizationFileKeepsItsOwnToolBarLayout)
{
    ProfileStore profile;
    CHmSettingsImpl* settings = &profile.store;
    ASSERT_TRUE(settings->IsOpen());
    const QString first = QDir::tempPath() + QStringLiteral("/first/orlix.xml");
    const QString second = QDir::tempPath() + QStringLiteral("/second/orlix.xml");
    ui->SaveLayout();
    ui->WriteToolbarSettings(*settings, first);
    const QByteArray firstLayout = settings->GetBinaryValue(CHmString(QStringLiteral("window/") + first),
                                                            CHmString(u"layout"));
    ASSERT_FALSE(firstLayout.isEmpty());

    // Another arrangement under the second file leaves the first one's alone.
    CHmToolBarImpl* toolBar = mainWindow->findChildren<CHmToolBarImpl*>().constFirst();
    mainWindow->addToolBar(Qt::LeftToolBarArea, toolBar);
    ui->SaveLayout();
    ui->WriteToolbarSettings(*settings, second);
    EXPECT_EQ(settings->GetBinaryValue(CHmString(QStringLiteral("window/") + first), CHmString(u"layout")),
              firstLayout);
    const QByteArray secondLayout = settings->GetBinaryValue(CHmString(QStringLiteral("window/") + second),
                                                             CHmString(u"layout"));
    EXPECT_NE(secondLayout, firstLayout);

    // Reading for the first file brings its arrangement back.
    ui->ReadToolbarSettings(*settings, first);
    ui->RestoreLayout();
    EXPECT_EQ(mainWindow->toolBarArea(toolBar), Qt::TopToolBarArea);
}

// Two runs of the program on one profile in the test's home folder.
TEST(StartupModeRestart, PalettesToolBarsAndGeometrySurviveARestartThroughTheProfile)
{
    QRect placed;
    {
        StartupModeTestRun run(false);
        QWidget* palette = run.AddPalette();
        auto* dock = qobject_cast<QDockWidget*>(palette);
        ASSERT_NE(dock, nullptr);
        run.mainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
        run.mainWindow->setGeometry(40, 50, 800, 600);
        placed = run.mainWindow->geometry();
        run.Settle();
        // The profile's save.
        ProfileStore profile;
        run.ui->SaveMainWindowGeometry();
        run.ui->WriteLayoutSettings(profile.store);
    }
    {
        StartupModeTestRun run(true);
        // The profile's load, then what the program does before it shows its window.
        ProfileStore profile;
        run.ui->LoadLayoutSettings(profile.store);
        EXPECT_TRUE(HmStartupMode::RestoreMainWindow(*run.mainWindow));
        run.Settle();
        QWidget* palette = run.Palette();
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(run.mainWindow->dockWidgetArea(qobject_cast<QDockWidget*>(palette)), Qt::RightDockWidgetArea);
        EXPECT_EQ(run.mainWindow->geometry().size(), placed.size());
    }
}

} // namespace
