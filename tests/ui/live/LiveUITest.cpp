// The shipped customization made live in the main window: the menu bar,
// the tool bars and the shortcut keys, and what each runs.

#include "MainWindowTestSupport.h"
#include "ShippedCustomization.h"

#include "kernel/HmCommandExecution.h"
#include "ui/CHmMenuBarImpl.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/live/CHmToolbarControls.h"

#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QTest>
#include <QWidgetAction>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Keeps every request instead of running it.
class RecordingExecutor : public CHmCommandExecutor
{
public:
    // What a test can check of a request, copied out during the call so that no pointer into the
    // caller's buffers is kept.
    struct Request
    {
        bool commandParser;
        int type;
        // Filled for text requests only; a request of another type leaves it empty, so ExpectRan
        // checks the type as well.
        QString text;
        // Both kinds of output must be suppressed for this to be true; one alone, or no options at
        // all, counts as not quiet.
        bool quiet;
    };
    // Runs nothing and returns a null result, so a macro a test sets off never changes the
    // drawing. A null request is kept too, with type 0.
    OdResBufPtr ExecuteResBufList(bool commandParser, CHmDocument*,
                                  const CHmSystemServices::CHmExpressionParserData* options,
                                  OdResBuf* request) override
    {
        Request kept {commandParser, request ? request->restype() : 0, QString(),
                      options && options->suppressCommandOutput && options->suppressSystemOutput};
        // The string is read only when the buffer really is text; other result types hold
        // something else in its place.
        if (request && request->restype() == OdResBuf::kRtText)
            kept.text = request->getString().qString();
        requests.push_back(kept);
        return OdResBufPtr();
    }
    // Oldest first. ExpectRan empties it after a good check, so a test that runs several commands
    // checks them one at a time.
    std::vector<Request> requests;
};

// Builds the customization by hand from the shipped files and lays it on the window of the base
// fixture, with the recorder standing in for the program's executor. LiveStartupTest below goes
// through the program's own start-up instead.
class LiveUITest : public UiTest::MainWindowWithDrawing
{
protected:
    // The order matters: the base makes the window and the drawing, then the files are loaded and
    // the mode chosen, and only then does RebuildAll make the widgets from them.
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        ui.Initialize(LiveTest::ShippedFiles());
        // Mode 1 is the one that goes with an open drawing, and the base fixture has one open;
        // with none open the start-up test below sees mode 0.
        ui.SetMode(1);
        group = ui.GetMainGroup();
        ASSERT_NE(group, nullptr);
        // Kept so that TearDown can put it back: the recorder is a member and dies with the
        // fixture, while the executor set here would stay set after it.
        previous = GetHmCommandExecutor();
        SetHmCommandExecutor(&executor);
        HmLiveUI::RebuildAll(ui, *mainWindow);
    }
    void TearDown() override
    {
        // Put back first, while the recorder still exists, so that closing the window and the
        // drawing below no longer goes through it.
        SetHmCommandExecutor(previous);
        MainWindowWithDrawing::TearDown();
    }

    QMenuBar* Bar() const { return mainWindow->GetMenuBarWidget(); }
    // A menu's object name is its title with the ampersand, as in "&File". Only direct children of
    // the bar count, so a submenu of the same name is not taken for it. Null when there is none.
    CHmMenuImpl* Menu(const QString& name) const
    {
        return Bar()->findChild<CHmMenuImpl*>(name, Qt::FindDirectChildrenOnly);
    }
    // Compares the whole text, so an entry that carries its shortcut after a tab is not found by
    // its label alone. The first match wins; null when none matches.
    static QAction* Entry(QWidget* widget, const QString& text)
    {
        for (QAction* action : widget->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // The id must name a definition of the main group, for what Find returns is used without a
    // check.
    QString Macro(const char* id) const { return group->GetDefinitions().Find(QLatin1String(id))->GetCommand(); }
    // Runs the event loop until it has waited for events once.
    static void WaitIdle()
    {
        // Work put off until the program is idle needs a loop that really waits; processEvents()
        // would return as soon as the queue is empty. The 20 ms of the timer leave room for that
        // wait and then end it.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Tool bar widgets are named after the group and the tool bar, as group id, underscore, uid.
    // The search covers the whole window, and the result is null when no such widget was made.
    CHmToolBarImpl* ToolBar(const char* uid) const
    {
        return mainWindow->findChild<CHmToolBarImpl*>(group->GetId() + QLatin1Char('_') + QLatin1String(uid));
    }
    // One menu-macro request of raw text per run.
    void ExpectRan(const QString& macro)
    {
        // Guards the [0] below. A failed ASSERT leaves only this helper, not the test that called
        // it, and the requests then stay in the list.
        ASSERT_EQ(executor.requests.size(), 1u);
        EXPECT_FALSE(executor.requests[0].commandParser);
        EXPECT_EQ(executor.requests[0].type, int(OdResBuf::kRtText));
        EXPECT_EQ(executor.requests[0].text, macro);
        // The next check counts from zero, so one test can expect an undo and then a redo.
        executor.requests.clear();
    }

    // The tests edit this model in place and then call RebuildAll, or let a menu emit aboutToShow,
    // to bring the widgets in line with it.
    CHmUIImpl ui;
    // Taken from ui and not owned here.
    CHmUIGroupImpl* group = nullptr;
    RecordingExecutor executor;
    CHmCommandExecutor* previous = nullptr;
};

TEST_F(LiveUITest, MenuBarShowsTheWorkspaceMenusBeforeTheWindowMenu)
{
    QStringList titles;
    for (QAction* action : Bar()->actions())
        titles << action->text();
    // The customization's own Window menu gives way to the window's, which
    // shows what the customization's adds, in its place before Help.
    EXPECT_EQ(titles, (QStringList {"&File", "&Edit", "&View", "&Draw", "&Modify", "&Tools", "&Window", "&Help"}));
    // Compared by action and not by title, since the customization's own menu is also called
    // "&Window" and would pass the check above just as well.
    EXPECT_EQ(Bar()->actions().at(Bar()->actions().size() - 2), mainWindow->GetWindowMenu()->menuAction());
}

TEST_F(LiveUITest, TheWindowMenuShowsTheEntriesTheCustomizationAddsToItsWindowMenu)
{
    std::shared_ptr<CHmUIMenuItemImpl> customized;
    // The model still holds the customization's Window menu although the bar does not show it;
    // what is appended to it here has to turn up in the window's own menu.
    for (const auto& menu : group->GetMenus().Items())
        if (menu->GetName() == QLatin1String("&Window"))
            customized = menu;
    ASSERT_NE(customized, nullptr);
    auto line = CHmUINewMenuItem(group);
    line->SetName(QStringLiteral("Line"));
    customized->GetSubItems().Append(line);
    line->SetDefinition(group->GetDefinitions().Find(QStringLiteral("ID_LINE")));
    HmLiveUI::RebuildAll(ui, *mainWindow);

    QMenu* windowMenu = mainWindow->GetWindowMenu();
    // Shown twice because the menu is brought up to date each time: entries added again instead of
    // replaced would only be seen on the second showing.
    for (int showing = 0; showing < 2; ++showing) {
        emit windowMenu->aboutToShow();
        QStringList texts;
        // Cuts off the shortcut after the tab and drops the mnemonic mark, so that a text such as
        // "&Close\tCtrl+F4" is compared as "Close".
        for (QAction* action : windowMenu->actions())
            if (!action->isSeparator())
                texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        // Closing and the open drawings are the window's own entries; they
        // are not repeated.
        EXPECT_EQ(texts.count(QStringLiteral("Close")), 1) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts.count(QStringLiteral("Open Drawings")), 0) << texts.join(u'|').toStdString();
        // An ASSERT, because the last action is triggered below and must be the added one.
        ASSERT_EQ(texts.constLast(), QStringLiteral("Line")) << texts.join(u'|').toStdString();
    }
    // A menu entry runs its macro at once, so the request can be checked without turning the event
    // loop.
    windowMenu->actions().constLast()->trigger();
    ExpectRan(Macro("ID_LINE"));
}

TEST_F(LiveUITest, AKeyTheUserGaveToAnotherCommandWinsOverTheStartUpKey)
{
    // Without a start-up group there would be no rival binding for Ctrl+O, and the test would pass
    // without showing anything.
    ASSERT_NE(ui.GetStartupGroup(), nullptr);
    // The start-up menu binds Ctrl+O to Open; the user's customization now
    // binds it to Line.
    for (const auto& key : group->GetAccelerators().Items())
        if (key->key == QKeySequence(QStringLiteral("Ctrl+O")))
            key->SetDefinition(group->GetDefinitions().Find(QStringLiteral("ID_LINE")));
    HmLiveUI::RebuildAll(ui, *mainWindow);

    const struct
    {
        const char* key;
        const char* runs;
    } cases[] = {{"Ctrl+O", "ID_LINE"}, {"Ctrl+N", "ID_NEW"}, {"Ctrl+Q", "ID_QUIT"}, {"F1", "ID_HELP"}};
    // Ctrl+O has to run the new command, while the three keys left alone keep theirs; this shows
    // that the change touched one key only.
    for (const auto& c : cases) {
        // A live shortcut is named after its key. There must be exactly one: with two enabled for
        // the same key Qt calls the press ambiguous and activates neither in the normal way.
        const auto live = mainWindow->findChildren<CHmShortcut*>(QLatin1String(c.key));
        ASSERT_EQ(live.size(), 1) << c.key;
        ASSERT_NE(live[0]->GetItem(), nullptr) << c.key;
        EXPECT_EQ(live[0]->GetItem()->GetDefinition()->GetId(), QLatin1String(c.runs)) << c.key;
        // The key is the user's customization's, not the start-up menu's.
        EXPECT_EQ(live[0]->GetItem()->GetDefinition()->GetGroup(), group) << c.key;
    }
    // Shortcuts answer only in an active window, so the test waits for that before it sends the
    // key.
    mainWindow->show();
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    QTest::keyClick(mainWindow.get(), Qt::Key_O, Qt::ControlModifier);
    ExpectRan(Macro("ID_LINE"));
}

TEST_F(LiveUITest, CtrlZAndCtrlYAtTheCommandLineUndoAndRedoInTheDrawing)
{
    mainWindow->show();
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    // Text inputs commonly take Ctrl+Z and Ctrl+Y for their own editing. With the focus here the
    // keys must still reach the macros of the customization.
    Input()->setFocus();
    ASSERT_TRUE(Input()->hasFocus());
    QTest::keyClick(Input(), Qt::Key_Z, Qt::ControlModifier);
    ExpectRan(Macro("ID_UNDO"));
    QTest::keyClick(Input(), Qt::Key_Y, Qt::ControlModifier);
    ExpectRan(Macro("ID_REDO"));
}

TEST_F(LiveUITest, UndoAndRedoAreEnabledOnlyWithAStepToTakeInTheActiveDrawing)
{
    CHmToolBarImpl* standard = ToolBar("ID_TbStandard");
    ASSERT_NE(standard, nullptr);
    QAction* undo = Entry(standard, QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    // Redo ("ID_REDO") is the program's redo control.
    auto* redoControl = standard->findChild<CHmUndoRedoControl*>();
    ASSERT_NE(redoControl, nullptr);
    // Redo is a control of its own and not a plain action, so its state is read from the button
    // inside it.
    QToolButton* redo = redoControl->findChild<QToolButton*>();
    ASSERT_NE(redo, nullptr);
    QAction* save = Entry(standard, QStringLiteral("Save"));
    // Emits aboutToShow first, since the entries of a menu are brought up to date only then, and
    // compares the text before the tab. A missing entry is reported as a failure and counts as
    // disabled.
    const auto editEntry = [this](const char* text) {
        CHmMenuImpl* edit = Menu(QStringLiteral("&Edit"));
        emit edit->aboutToShow();
        for (QAction* action : edit->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == QLatin1String(text))
                return action->isEnabled();
        ADD_FAILURE() << text;
        return false;
    };
    // Writes straight into model space, so the undo step comes from the database itself and no
    // command passes through the recorder.
    const auto addLine = [this] {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(5, 5, 0));
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        space->appendOdDbEntity(line.get());
    };
    // Each step starts from what the one before left: the added line gives an undo, undoing it
    // trades that for a redo, and redoing it trades back. The order of the rows must stay.
    const struct
    {
        const char* step;
        std::function<void()> act;
        bool undo;
        bool redo;
    } steps[] = {
        {"nothing recorded", [this] { database->startUndoRecord(); database->clearUndo(); }, false, false},
        {"a line added", [&] { database->startUndoRecord(); addLine(); }, true, false},
        {"the line undone", [this] { database->startUndoRecord(); database->undo(); }, false, true},
        {"the line redone", [this] { database->redo(); }, true, false},
    };
    for (const auto& step : steps) {
        step.act();
        // The database is checked before the controls, so a wrong set-up is not mistaken for a
        // button that fails to follow.
        ASSERT_EQ(database->hasUndo(), step.undo) << step.step;
        ASSERT_EQ(database->hasRedo(), step.redo) << step.step;
        // Followed once the program is idle.
        WaitIdle();
        EXPECT_EQ(undo->isEnabled(), step.undo) << step.step;
        EXPECT_EQ(redo->isEnabled(), step.redo) << step.step;
        EXPECT_EQ(editEntry("Undo"), step.undo) << step.step;
        EXPECT_EQ(editEntry("Redo"), step.redo) << step.step;
        // Save does not depend on undo steps and must stay enabled throughout; otherwise disabling
        // the whole tool bar would go unnoticed.
        EXPECT_TRUE(save->isEnabled()) << step.step;
    }
    // Another drawing made active: its own steps count.
    CHmString name;
    CHmString error;
    // The drawing is made by the program's own executor, not the recorder.
    SetHmCommandExecutor(previous);
    CHmDocument* other = manager->CreateNewDocument(CHmString(), 0, name, error);
    SetHmCommandExecutor(&executor);
    ASSERT_NE(other, nullptr) << error.toStdString();
    manager->ActivateDocument(other);
    Settle();
    ASSERT_EQ(HmUI::ActiveDocument(), other);
    auto* otherDatabase = dynamic_cast<OdDbDatabase*>(other->GetHmDatabase());
    ASSERT_NE(otherDatabase, nullptr);
    // The new drawing has nothing to undo while the first still has its redone line. Disabled
    // buttons therefore show that the active drawing is the one asked.
    ASSERT_FALSE(otherDatabase->hasUndo());
    WaitIdle();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    manager->ActivateDocument(document);
    Settle();
    WaitIdle();
    // Back in the first drawing, whose last step was the redo, so there is an undo step again.
    EXPECT_TRUE(undo->isEnabled());
    // With no drawing open there is nothing to undo.
    manager->CloseAllDocuments();
    WaitIdle();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(LiveUITest, AStatusTipShowsInTheMessageAreaAndTheTogglesStay)
{
    mainWindow->show();
    // Being exposed is enough here, as no key is sent; isVisible() is true only once the window
    // itself is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    QToolButton* snap = statusBar->Button("SNAP");
    ASSERT_TRUE(snap->isVisible());
    const QString tip = QStringLiteral("Draws straight line segments");
    QStatusTipEvent shown(tip);
    // Sent to the tool bar as Qt does for a hovered button; a status tip travels up the parents
    // until one of them takes it.
    QCoreApplication::sendEvent(ToolBar("ID_TbDraw"), &shown);
    EXPECT_EQ(statusBar->GetMessageLabel()->text(), tip);
    // A temporary message of QStatusBar hides the ordinary widgets of the bar, the toggles among
    // them. An empty one shows that the tip did not go that way.
    EXPECT_TRUE(statusBar->currentMessage().isEmpty());
    EXPECT_TRUE(snap->isVisible());
    EXPECT_TRUE(statusBar->GetMessageLabel()->isVisible());
    // Leaving the button takes the tip away.
    QStatusTipEvent gone((QString()));
    QCoreApplication::sendEvent(ToolBar("ID_TbDraw"), &gone);
    EXPECT_TRUE(statusBar->GetMessageLabel()->text().isEmpty());
    EXPECT_TRUE(snap->isVisible());
}

TEST_F(LiveUITest, PickingAMenuEntryRunsItsMacroThroughTheMenuMacroParser)
{
    CHmMenuImpl* file = Menu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    // Lets the menu fill itself as it would when opened, without putting a popup on the screen.
    emit file->aboutToShow();
    QAction* save = Entry(file, QStringLiteral("Save"));
    ASSERT_NE(save, nullptr);
    // Being a child of the menu, the entry is deleted together with it; the counts in the growth
    // test below rest on this.
    EXPECT_EQ(save->parent(), file);
    save->trigger();
    ExpectRan(Macro("ID_SAVE"));
}

TEST_F(LiveUITest, EntryMarksDisableCheckAndAreTakenOffTheLabel)
{
    struct Case
    {
        const char* name;
        const char* label;
        bool disabled;
        bool checked;
    };
    // The marks count only at the front and in either order: "~" disables and "!." checks, so
    // "!.~Line" gives "Line" with both set. In "a~b" the tilde belongs to the name and stays.
    const Case cases[] = {
        {"Line", "Line", false, false},   {"~Line", "Line", true, false},   {"!.Line", "Line", false, true},
        {"~!.Line", "Line", true, true},  {"!.~Line", "Line", true, true},  {"a~b", "a~b", false, false},
    };
    for (const Case& c : cases) {
        bool disabled = false;
        bool checked = false;
        EXPECT_EQ(HmSplitMenuLabel(QLatin1String(c.name), &disabled, &checked), QLatin1String(c.label)) << c.name;
        EXPECT_EQ(disabled, c.disabled) << c.name;
        EXPECT_EQ(checked, c.checked) << c.name;
    }
    // A disabled entry of the model shows disabled in its live menu.
    CHmMenuImpl* edit = Menu(QStringLiteral("&Edit"));
    ASSERT_NE(edit, nullptr);
    // Changes the model only, after the live menu was made. The next showing has to pick up the
    // new name, with its mark turned into the disabled state.
    edit->GetItem()->GetSubItems().GetAt(0)->SetName(QStringLiteral("~Undo"));
    emit edit->aboutToShow();
    QAction* undo = Entry(edit, QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(LiveUITest, ShowingAndRebuildingMenusDoesNotGrowTheirActions)
{
    // Counted before any menu is shown. The rebuilds at the end replace the filled File menu with
    // a fresh one, so the numbers must come back to exactly these.
    const qsizetype menus = Bar()->findChildren<QMenu*>().size();
    const qsizetype actions = Bar()->findChildren<QAction*>().size();
    CHmMenuImpl* file = Menu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    // Counted after the first showing, so the 200 that follow must replace the entries and not add
    // to them.
    const qsizetype entries = file->findChildren<QAction*>().size();
    for (int i = 0; i < 200; ++i)
        emit file->aboutToShow();
    EXPECT_EQ(file->findChildren<QAction*>().size(), entries);

    // A rebuild deletes the filled menus with their entries.
    for (int i = 0; i < 20; ++i)
        HmLiveUI::RebuildAll(ui, *mainWindow);
    EXPECT_EQ(Bar()->findChildren<QMenu*>().size(), menus);
    EXPECT_EQ(Bar()->findChildren<QAction*>().size(), actions);
    EXPECT_EQ(Bar()->actions().size(), 8);
}

TEST_F(LiveUITest, ToolBarsArePlacedWithIconsAndTheirButtonsRunTheirMacros)
{
    CHmToolBarImpl* standard = ToolBar("ID_TbStandard");
    ASSERT_NE(standard, nullptr);
    EXPECT_FALSE(standard->isHidden());
    EXPECT_EQ(mainWindow->toolBarArea(standard), Qt::TopToolBarArea);
    QAction* save = Entry(standard, QStringLiteral("Save"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->icon().isNull());
    save->trigger();
    // The command starts once the click is over.
    EXPECT_TRUE(executor.requests.empty());
    // Delivers the posted run without a full event loop. Unlike a menu entry, which runs at once,
    // a tool bar button has kept nothing in the recorder up to here.
    QCoreApplication::sendPostedEvents();
    ExpectRan(Macro("ID_SAVE"));

    // A rebuild refills the same widget; its old buttons are gone.
    const qsizetype buttons = standard->findChildren<QAction*>().size();
    for (int i = 0; i < 5; ++i)
        HmLiveUI::RebuildAll(ui, *mainWindow);
    // The pointer taken before the rebuilds must still be the live widget; menus are deleted by a
    // rebuild, tool bars are not.
    EXPECT_EQ(ToolBar("ID_TbStandard"), standard);
    EXPECT_EQ(standard->findChildren<QAction*>().size(), buttons);
    // ToolBar() stops at the first match and would not notice a second widget of the same name, so
    // the matches are counted.
    EXPECT_EQ(mainWindow->findChildren<CHmToolBarImpl*>(standard->objectName()).size(), 1);
}

TEST_F(LiveUITest, HiddenToolBarsGetTheirButtonsWhenShown)
{
    mainWindow->SetWindowShown(true);
    mainWindow->show();
    // The tool bars of every group that the workspace does not show (in
    // drawing mode, those of the start-up steps).
    std::vector<std::pair<CHmToolBarImpl*, const CHmUIToolbarItemImpl*>> hidden;
    for (CHmUIGroupImpl* each : ui.GroupList(true))
        for (const auto& toolbar : each->GetToolbars().Items())
            if (auto* widget = toolbar ? mainWindow->findChild<CHmToolBarImpl*>(toolbar->GetObjectName()) : nullptr;
                widget && widget->isHidden())
                hidden.emplace_back(widget, toolbar.get());
    // With nothing hidden the loop below would not run, and the test would pass without checking
    // anything.
    ASSERT_FALSE(hidden.empty());
    for (const auto& [widget, item] : hidden) {
        // The labels the model asks for: plain buttons (type 0) that have a definition, with their
        // marks taken off. Separators and other kinds of entries are left out, as they are on the
        // widget's side below.
        QStringList expected;
        for (const auto& button : item->GetSubItems().Items())
            if (button && button->GetType() == 0 && !button->IsSeparator() && button->GetDefinition())
                expected << HmSplitMenuLabel(button->GetName(), nullptr, nullptr);
        ASSERT_FALSE(expected.empty());
        // Shown from its menu, or by the layout: each way with its buttons.
        for (bool fromMenu : {true, false}) {
            if (fromMenu)
                widget->toggleViewAction()->trigger();
            else
                widget->show();
            EXPECT_TRUE(widget->isVisible());
            QStringList labels;
            for (QAction* action : widget->actions())
                if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
                    labels << action->iconText();
            EXPECT_EQ(labels, expected) << widget->objectName().toStdString();
            // Hidden again so that the second way also starts from a hidden tool bar; show() on a
            // visible one would change nothing.
            widget->hide();
        }
    }
}

TEST_F(LiveUITest, ToolBarsWithoutAnIdNeverShareAWidget)
{
    // Holds both items for the whole test, so that the two exist side by side and the second can
    // be looked up again at the end.
    std::vector<std::shared_ptr<CHmUIToolbarItemImpl>> toolbars;
    std::vector<CHmToolBarImpl*> widgets;
    for (const char* name : {"One", "Two"}) {
        auto toolbar = ui.NewToolbarItem();
        toolbar->SetName(QLatin1String(name));
        toolbars.push_back(toolbar);
        widgets.push_back(HmLiveUI::CreateToolbarWidget(ui, *mainWindow, nullptr, toolbar));
    }
    ASSERT_NE(widgets[0], nullptr);
    ASSERT_NE(widgets[1], nullptr);
    EXPECT_NE(widgets[0], widgets[1]);
    // The name is what leads back to a widget, so two items without an id need different names;
    // with equal ones the second call would be given the first one's widget.
    EXPECT_NE(toolbars[0]->GetObjectName(), toolbars[1]->GetObjectName());
    EXPECT_EQ(widgets[1]->windowTitle(), QStringLiteral("Two"));
    // Each is found again by its own name.
    EXPECT_EQ(HmLiveUI::CreateToolbarWidget(ui, *mainWindow, nullptr, toolbars[1]), widgets[1]);
}

TEST_F(LiveUITest, ShortcutResolvesItsDefinitionWhenTheKeyFires)
{
    auto key = std::make_shared<CHmUIAcceleratorImpl>();
    key->SetDefinition(group->GetDefinitions().Find(QStringLiteral("ID_REGEN")));
    key->key = QKeySequence(QStringLiteral("Ctrl+R"));
    group->GetAccelerators().Append(key);
    // Makes the shortcut while the key still means ID_REGEN. The definition is changed afterwards
    // with no rebuild, so running ID_ZOOM shows that it is looked up at the key press.
    HmLiveUI::RebuildAll(ui, *mainWindow);
    // Bound to another command after the shortcut was made.
    key->SetDefinition(group->GetDefinitions().Find(QStringLiteral("ID_ZOOM")));

    mainWindow->show();
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    QTest::keyClick(mainWindow.get(), Qt::Key_R, Qt::ControlModifier);
    ExpectRan(Macro("ID_ZOOM"));

    // Re-keyed: the old key no longer runs anything, the new one does.
    HmLiveUI::SetAccelerator(key, QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    // SetAccelerator works without a rebuild: the shortcut named after the old key is gone, and
    // one named after the new key has taken its place.
    EXPECT_EQ(mainWindow->findChildren<QShortcut*>(QStringLiteral("Ctrl+R")).size(), 0);
    EXPECT_EQ(mainWindow->findChildren<QShortcut*>(QStringLiteral("Ctrl+Shift+R")).size(), 1);
    QTest::keyClick(mainWindow.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(executor.requests.empty());
    QTest::keyClick(mainWindow.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ExpectRan(Macro("ID_ZOOM"));
}

// A shortcut of the customization acts in any window of the program (a
// floating palette, the text window, a drawing's frame), never under a
// modal dialog.
TEST_F(LiveUITest, ShortcutsActInEveryWindowButUnderAModalDialog)
{
    // The key is added by the test itself and has to be in the group before RebuildAll, which
    // makes the shortcut from it.
    auto key = std::make_shared<CHmUIAcceleratorImpl>();
    key->SetDefinition(group->GetDefinitions().Find(QStringLiteral("ID_ZOOM")));
    key->key = QKeySequence(QStringLiteral("Ctrl+Shift+Z"));
    group->GetAccelerators().Append(key);
    HmLiveUI::RebuildAll(ui, *mainWindow);
    mainWindow->show();

    // Has no parent, so it is a window of its own and not a part of the main window.
    QWidget floating;
    floating.setWindowFlags(Qt::Tool);
    floating.show();
    floating.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&floating));
    QTest::keyClick(&floating, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ExpectRan(Macro("ID_ZOOM"));

    QDialog modal(mainWindow.get());
    // Set before show(), since a change of modality has no effect on a window that is already
    // visible.
    modal.setWindowModality(Qt::ApplicationModal);
    // Shown with show() and not exec(), which would hold the test in a loop of its own until the
    // dialog closed.
    modal.show();
    modal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&modal));
    QTest::keyClick(&modal, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(executor.requests.empty());
}

TEST_F(LiveUITest, RunningADefinitionHonoursObsoleteMenuEchoAndTypedText)
{
    auto definition = ui.NewDefinition(QStringLiteral("ID_ENTER"));
    definition->SetCommand(QStringLiteral(";"));
    group->GetDefinitions().Add(definition);
    // Text waiting on the command line goes in front of the macro: "abc" and ";" make the single
    // request "abc;". The second run finds the line empty and sends ";" alone.
    QTest::keyClicks(Input(), QStringLiteral("abc"));
    HmRunDefinition(definition.get());
    ExpectRan(QStringLiteral("abc;"));
    // Taken off the line as Enter there takes it: it is not entered twice.
    EXPECT_TRUE(mainWindow->GetCommandLineText().isEmpty());
    HmRunDefinition(definition.get());
    ExpectRan(QStringLiteral(";"));

    // An obsolete definition makes no request at all, not even an empty one.
    definition->SetObsolete(true);
    HmRunDefinition(definition.get());
    EXPECT_TRUE(executor.requests.empty());

    database->setSysVar(OdString(u"MENUECHO"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(2)).get());
    // Another definition is needed here, because ID_ENTER is obsolete by now and would run
    // nothing.
    HmRunDefinition(group->GetDefinitions().Find(QStringLiteral("ID_REGEN")).get());
    ASSERT_EQ(executor.requests.size(), 1u);
    EXPECT_TRUE(executor.requests[0].quiet);
}

TEST_F(LiveUITest, TextWithControlCharactersIsNeverSplicedIntoAMacro)
{
    // A line break inside the text could end the entry early and leave the rest, such as LINE, to
    // be read as a command of its own. The line separator U+2028, tab and escape are refused too,
    // while spaces and an empty text are plain.
    const struct
    {
        QString text;
        bool plain;
    } cases[] = {
        {QStringLiteral("Drawing 1"), true},    {QString(), true},
        {QStringLiteral("a\nLINE"), false},     {QStringLiteral("a\rb"), false},
        {QStringLiteral("a\tb"), false},        {QString(QStringLiteral("a")) + QChar(0x2028), false},
        {QString(QStringLiteral("a")) + QChar(0x1b), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HmIsPlainMacroText(c.text), c.plain) << c.text.toStdString();
}

} // namespace

namespace {

// The program's own start-up of the customization with the main window.
// The palette the user shows or hides is what the workspace keeps, and so
// what the next start shows; not while the clean screen hides palettes for a
// while, and not once no drawing is open (the start-up layout hides them all).
TEST_F(LiveUITest, TheWorkspaceKeepsWhetherThePaletteIsShown)
{
    mainWindow->show();
    mainWindow->SetWindowShown(true);
    Settle();
    QWidget* palette = mainWindow->GetCommandWindowPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(ui.GetCurrentWorkspace(), nullptr);
    // The record inside the workspace itself, read again after each step to see what was kept.
    CHmUIDockableWindowImpl* record =
        ui.GetCurrentWorkspace()->GetDockableWindows().FindByObjectName(QStringLiteral("CommandWindow"));
    ASSERT_NE(record, nullptr);
    const CHmString name(QStringLiteral("CommandWindow"));
    // The steps build on each other: hiding records false and showing records true, the clean
    // screen's hiding leaves that true, and so does hiding after the last drawing is closed. The
    // row without a drawing must come last, as nothing opens one again.
    struct Step
    {
        bool show;
        bool cleanScreen;
        bool drawingOpen;
        bool recorded;
    } steps[] = {
        {false, false, true, false},
        {true, false, true, true},
        {false, true, true, true},
        {true, false, true, true},
        {false, false, false, true},
    };
    for (const Step& step : steps) {
        if (!step.drawingOpen)
            manager->CloseAllDocuments();
        palette->setVisible(step.show);
        // Raised only around the sync call and lowered right after it, so that the next step is
        // recorded in the normal way.
        ui.SetCleanScreenFlag(step.cleanScreen);
        ui.SyncDockWidgetVisibility(name, step.show);
        ui.SetCleanScreenFlag(false);
        EXPECT_EQ(record->visible, step.recorded) << step.show << step.cleanScreen << step.drawingOpen;
    }
}

// Starts the customization as the program does, through InitializeUI(). The recorder is not set
// here, so commands would really run.
class LiveStartupTest : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        services->InitializeUI();
        Settle();
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (QAction* action : mainWindow->GetMenuBarWidget()->actions())
            titles << action->text();
        return titles;
    }
};

TEST_F(LiveStartupTest, StartUpBuildsTheMenusAndTheModeFollowsTheOpenDrawings)
{
    CHmUIImpl* ui = HmLiveUI::Manager();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetMode(), 1);
    // The window's own menu comes before Help.
    const QStringList titles = Titles();
    // The first title, the last but one and the last are read below; with more than two they are
    // three different menus.
    ASSERT_GT(titles.size(), 2);
    EXPECT_EQ(titles.constFirst(), QStringLiteral("&File"));
    EXPECT_EQ(titles.at(titles.size() - 2), QStringLiteral("&Window"));
    EXPECT_EQ(titles.constLast(), QStringLiteral("&Help"));
    // The number to come back to after the mode has gone to 0 and back to 1.
    const qsizetype toolBars = mainWindow->findChildren<CHmToolBarImpl*>().size();
    EXPECT_GT(toolBars, 0);

    manager->CloseAllDocuments();
    Settle();
    EXPECT_EQ(ui->GetMode(), 0);
    CHmString name;
    CHmString error;
    // Needs no change of executor as in LiveUITest, since the program's own is in place here.
    ASSERT_NE(manager->CreateNewDocument(CHmString(), 0, name, error), nullptr);
    Settle();
    EXPECT_EQ(ui->GetMode(), 1);
    EXPECT_EQ(Titles(), titles);
    // Switching back and forth made no second widget of any tool bar.
    EXPECT_EQ(mainWindow->findChildren<CHmToolBarImpl*>().size(), toolBars);
}

// Ctrl+9 brings a command window the user closed back.
TEST_F(LiveStartupTest, CtrlNineBringsTheCommandWindowBack)
{
    mainWindow->show();
    mainWindow->SetWindowShown(true);
    Settle();
    QWidget* palette = mainWindow->GetCommandWindowPalette();
    ASSERT_NE(palette, nullptr);
    palette->hide();
    QShortcut* toggle = nullptr;
    // Found by its key sequence and not by its object name, so the test does not depend on how the
    // shortcut is named.
    for (QShortcut* shortcut : mainWindow->findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_9))
            toggle = shortcut;
    ASSERT_NE(toggle, nullptr);
    // Emitted directly, so the window need not be active; what is tested is the action behind the
    // key, not how the key gets there.
    emit toggle->activated();
    Settle();
    EXPECT_TRUE(palette->isVisible());
}

} // namespace
