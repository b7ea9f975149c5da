// Right-click menus, the menu a macro pops up and the lists a menu makes
// when it shows, in the real main window with the shipped customization.

#include "LiveWindowTestSupport.h"

#include "drawing/OdDbCircle.h"
#include "command/diesel/HmDiesel.h"
#include "input/CHmModalEventLoop.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmRecentFiles.h"
#include "kernel/HmCommandExecution.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmContextMenus.h"
#include "ui/live/CHmDynamicLists.h"
#include "ui/live/CHmLiveActions.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/live/CHmTabletMenus.h"
#include "ui/live/CHmToolbarControls.h"
#include "kernel/CHmPreferences.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "ui/live/CHmToolbarsDialog.h"
#include "document/CHmDocumentDatabaseAccess.h"
#include "document/CHmHistoryEntries.h"
#include "document/CHmHistoryStacks.h"
#include "kernel/CHmDatabaseHistory.h"
#include "ui/CHmToolBarImpl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Keeps the macros of menu entries instead of running them; everything
// else runs as usual.
class MacroRecorder : public CHmCommandExecutor
{
public:
    // Holds the next executor as a bare pointer and does not own it, so that executor has to
    // outlive this one.
    explicit MacroRecorder(CHmCommandExecutor* next) : m_next(next) {}
    OdResBufPtr ExecuteResBufList(bool commandParser, CHmDocument* document,
                                  const CHmSystemServices::CHmExpressionParserData* options,
                                  OdResBuf* request) override
    {
        // Only a request that skips the command parser and starts with a kRtText buffer is kept. A
        // null request, another first type or a parser call goes to the next executor, so typed
        // commands still run while macros are recorded.
        if (!commandParser && request && request->restype() == OdResBuf::kRtText) {
            macros.push_back(request->getString().qString());
            // The macro is not forwarded, so the caller gets a null result and nothing in the
            // drawing changes.
            return OdResBufPtr();
        }
        return m_next->ExecuteResBufList(commandParser, document, options, request);
    }
    // Macros in the order they were asked for. Tests compare the whole list, so a macro run twice
    // fails as surely as a wrong one.
    QStringList macros;

private:
    CHmCommandExecutor* m_next;
};

// Fixture for menu tests in the live main window. It lets a test swap the command executor for a
// recorder, open and read the popup menu, and fill and select objects in the drawing; TearDown
// puts the executor back.
class ContextMenus : public UiTest::LiveMainWindow
{
protected:
    void SetUp() override
    {
        LiveMainWindow::SetUp();
        // 11 is 8 + 2 + 1. Tests switch a single bit off from here: 10 drops bit 1, the default
        // menu, and 9 drops bit 2, the edit menu.
        HmInputSetAppInt(u"SHORTCUTMENU", 11);
    }
    void TearDown() override
    {
        // A recorder exists only after RecordMacros, so it also tells whether previous is set. The
        // old executor must go back before the fixture is destroyed, or the global setting would
        // point at a deleted recorder.
        if (recorder)
            SetHmCommandExecutor(previous);
        // A test may end, or fail early, with its menu still open. The popup is closed while the
        // main window still exists.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        LiveMainWindow::TearDown();
    }

    // Call it at most once in a test: a second call would take the first recorder as previous and
    // then delete it. Call it before the step whose macro is to be kept.
    void RecordMacros()
    {
        previous = GetHmCommandExecutor();
        recorder = std::make_unique<MacroRecorder>(previous);
        SetHmCommandExecutor(recorder.get());
    }
    // The result of Find is used unchecked, so the id must be one of the definitions in the group.
    QString Macro(const char* id) const { return group->GetDefinitions().Find(QLatin1String(id))->GetCommand(); }

    // Press and release are delivered before this returns, and tests ask for Popup() right after
    // it, so the menu has to open without blocking the click.
    void RightClick() { QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, view->rect().center()); }
    // Null when no popup is open and also when the open popup is not a CHmMenuImpl.
    static CHmMenuImpl* Popup() { return qobject_cast<CHmMenuImpl*>(QApplication::activePopupWidget()); }
    // Turns a menu into one list that shows order and separators together. A shortcut is part of
    // the text after a tab, as in "Undo\tCtrl+Z", and Find needs that whole text too.
    static QStringList Texts(QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    static QAction* Find(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // Picks the entry as the user does: the menu closes, then the entry runs.
    static void Pick(QMenu* menu, const QString& text)
    {
        QAction* action = Find(menu, text);
        // The assertion leaves only Pick, not the calling test, which then goes on and fails at
        // its own expectation.
        ASSERT_NE(action, nullptr) << text.toStdString() << " in " << Texts(menu).join(u'|').toStdString();
        // The action is still used after the menu is hidden. That works because a closed menu is
        // deleted by a deferred event, not at once.
        menu->hide();
        action->trigger();
    }
    // A menu holding one entry bound to the definition.
    std::shared_ptr<CHmUIMenuItemImpl> MenuOf(const char* id) const
    {
        // The outer item is the menu and the entry its single sub-item, so a CHmMenuImpl made from
        // it shows just what that one definition expands to.
        auto item = ui->NewTransientMenuItem();
        auto entry = ui->NewTransientMenuItem();
        entry->SetName(QLatin1String(id));
        entry->SetDefinition(group->GetDefinitions().Find(QLatin1String(id)));
        item->GetSubItems().Append(entry);
        return item;
    }
    OdDbObjectId AddEntity(OdDbEntity* entity)
    {
        // Model space is open for writing only until this function returns. Afterwards the
        // database owns the entity, and callers keep its id instead of a pointer.
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return space->appendOdDbEntity(entity);
    }
    OdDbObjectId AddLine(double x)
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(x, 0, 0));
        line->setEndPoint(OdGePoint3d(x, 5, 0));
        return AddEntity(line.get());
    }
    // Adds to the current selection and never clears it. A test that needs a fresh selection has
    // to call Clear first.
    void Select(std::initializer_list<OdDbObjectId> ids)
    {
        CHmMainSelectionSet* selection = CHmDocumentImpl::From(document)->GetMainSelectionSet();
        for (const OdDbObjectId& id : ids)
            selection->Append(id, false);
    }

    // Set by RecordMacros and not owned; it means nothing while recorder is empty.
    CHmCommandExecutor* previous = nullptr;
    // Owned here, but installed globally as a bare pointer, hence the restore in TearDown.
    std::unique_ptr<MacroRecorder> recorder;
};

TEST_F(ContextMenus, IdleRightClickShowsTheDefaultMenuAndPickingAnEntryRunsIt)
{
    // With the recorder in place, picking Pan leaves its macro in the list instead of starting a
    // command that would wait for input.
    RecordMacros();
    RightClick();
    CHmMenuImpl* menu = Popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(menu), (QStringList {"_HELP", "-", "Undo\tCtrl+Z", "Redo\tCtrl+Y", "-", "Pan", "Zoom", "-",
                                         "Toolbars..."}));
    // Undo and Redo are usable only with a step to take in the drawing.
    EXPECT_EQ(Find(menu, QStringLiteral("Undo\tCtrl+Z"))->isEnabled(), database->hasUndo());
    // Both states are compared with the database instead of a fixed value, since the set-up may or
    // may not have left a step to undo.
    EXPECT_EQ(Find(menu, QStringLiteral("Redo\tCtrl+Y"))->isEnabled(), database->hasRedo());
    Pick(menu, QStringLiteral("Pan"));
    EXPECT_EQ(recorder->macros, QStringList {Macro("ID_PAN")});
    // The menu and its assembled item go once it has closed.
    QPointer<CHmMenuImpl> gone(menu);
    // The test function does not return to an event loop, so the deferred deletion has to be
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(ContextMenus, WithTheDefaultMenuOffAnIdleRightClickShowsNothing)
{
    // 10 is 8 + 2: only bit 1 is missing compared with the value from SetUp. The direct call and
    // the real click must agree that there is no menu.
    HmInputSetAppInt(u"SHORTCUTMENU", 10);
    EXPECT_FALSE(ui->ShowShortcutMenu());
    RightClick();
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(ContextMenus, WithASelectionTheEditMenuIsFollowedByTheObjectTypesMenu)
{
    RecordMacros();
    // Two lines share the type name LINE, so the object menu for lines is added after a separator:
    // the three edit entries, "-", then "Draw Line".
    Select({AddLine(0), AddLine(10)});
    RightClick();
    CHmMenuImpl* menu = Popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(menu), (QStringList {"Erase\tDel", "Move", "Copy", "-", "Draw Line"}));
    Pick(menu, QStringLiteral("Move"));
    EXPECT_EQ(recorder->macros, QStringList {Macro("ID_MOVE")});
    menu->close();

    // Objects of different kinds have no object menu; with bit 2 off there
    // is no menu at all.
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setRadius(2);
    // The two lines are still selected, so this makes three objects of two kinds. The common type
    // name is then empty and only the edit entries remain.
    Select({AddEntity(circle.get())});
    RightClick();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Texts(Popup()), (QStringList {"Erase\tDel", "Move", "Copy"}));
    Popup()->close();
    // 9 is 8 + 1, which leaves bit 2 out. The selection is still there, and the default menu does
    // not step in for the edit menu.
    HmInputSetAppInt(u"SHORTCUTMENU", 9);
    EXPECT_FALSE(ui->ShowShortcutMenu());
}

TEST_F(ContextMenus, ButtonActionsRunByButtonAndModifierKeys)
{
    RecordMacros();
    // Button number 2 in click list 1 is what a right click with Shift reaches. The same click
    // with Ctrl looks elsewhere and finds no action.
    auto click = std::make_shared<CHmUIButtonImpl>();
    click->buttonNumber = 2;
    click->SetDefinition(group->GetDefinitions().Find(QStringLiteral("ID_REGEN")));
    group->GetClicks(1).Append(click);
    QTest::mouseClick(view, Qt::RightButton, Qt::ShiftModifier, view->rect().center());
    EXPECT_EQ(recorder->macros, QStringList {Macro("ID_REGEN")});
    // The action takes the place of the shortcut menu, so a click that runs one opens no popup.
    EXPECT_EQ(Popup(), nullptr);
    // No action for Ctrl: nothing runs.
    QTest::mouseClick(view, Qt::RightButton, Qt::ControlModifier, view->rect().center());
    EXPECT_EQ(recorder->macros.size(), 1);
}

TEST_F(ContextMenus, AMacroPopsUpTheMenuItReferences)
{
    // The first part puts the menu named OBJECT_LINE in slot 0, the second pops up what slot 0
    // holds. GetReferencedMenu(0) reads the same slot further down.
    const std::u16string macro = u"$P0=OBJECT_LINE $P0=*";
    OdResBufPtr result;
    // The arguments after the null are pairs of type and value, ended by kRtNone; leaving out the
    // end mark would make the call read past its arguments.
    ExecuteCommandList(result, false, document, nullptr, OdResBuf::kRtString, macro.c_str(), OdResBuf::kRtNone);
    CHmMenuImpl* menu = Popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(menu), QStringList {"Draw Line"});
    // The model's menu stays when the live one goes.
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(ui->GetReferencedMenu(0), nullptr);
    EXPECT_EQ(ui->GetReferencedMenu(0)->GetSubItems().GetCount(), 1);
    // A number other than 0 refers to nothing and pops nothing up.
    const std::u16string other = u"$P 2=*";
    // The first popup was closed above, so a menu found after this call could only come from slot
    // 2.
    ExecuteCommandList(result, false, document, nullptr, OdResBuf::kRtString, other.c_str(), OdResBuf::kRtNone);
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(ContextMenus, MenuCommandStringsQueryAndChangeTheMarksOfEntries)
{
    auto* roots = ui->GetRootMenuItems();
    ASSERT_TRUE(roots && !roots->empty());
    // Menu commands count from 1 and GetAt from 0, so "P1.2" in the cases below is the first root
    // menu and its entry at index 1.
    const auto entry = roots->front().lock()->GetSubItems().GetAt(1);
    // Copied before the first case, since the commands rewrite the name of the entry itself to
    // carry the marks.
    const QString name = entry->GetName();
    // The rows depend on their order: they work on the same entry, and each starts from the name
    // the row before left. After "P1.2=~" the name starts with "~", the two queries read that, and
    // "P1.2=" takes it off again.
    const struct
    {
        const char* command;
        // 5100 comes back for a command that asks for a value, and for the empty command; 5000 for
        // the others. An address that matches nothing, such as P1.99, also gives 5000 and leaves
        // the name alone.
        int result;
        const char* out;
        QString name;
    } cases[] = {
        {"P1.2=~", 5000, "", QLatin1Char('~') + name},
        {"P1.2=?", 5100, "~", QLatin1Char('~') + name},
        {"P1.2=#?", 5100, "P1.2=~", QLatin1Char('~') + name},
        {"P1.2=", 5000, "", name},
        {"P1.2=?", 5100, "", name},
        {"P1.2=!.", 5000, "", QStringLiteral("!.") + name},
        {"P1.2=?", 5100, "!.", QStringLiteral("!.") + name},
        {"P 1 . 2 =", 5000, "", name},
        {"P1.99=~", 5000, "", name},
        {"P1=~", 5000, "", name},
        {"GOrlix.ID_NOSUCH=~", 5000, "", name},
        {"X1.2=~", 5000, "", name},
        {"MABC", 5000, "", name},
        {"", 5100, "", name},
    };
    for (const auto& c : cases) {
        // A new string for each row, so output left from an earlier query cannot pass for the
        // result of this one.
        CHmString out;
        EXPECT_EQ(ui->ExecuteMenuCommand(CHmString(QLatin1String(c.command)), out), c.result) << c.command;
        EXPECT_EQ(out.qstring(), QLatin1String(c.out)) << c.command;
        EXPECT_EQ(entry->GetName(), c.name) << c.command;
    }
    // DIESEL from the first "$" on.
    CHmString out;
    // The "M=" in front is dropped and $(+,1,2) is evaluated to 3, which is returned like a query,
    // with 5100.
    EXPECT_EQ(ui->ExecuteMenuCommand(CHmString(QStringLiteral("M=$(+,1,2)")), out), 5100);
    EXPECT_EQ(out.qstring(), QStringLiteral("3"));
}

TEST_F(ContextMenus, OpenDrawingsAreListedAndPickingOneMakesItCurrent)
{
    CHmString name;
    CHmString error;
    CHmDocument* second = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(second, nullptr);
    Settle();
    // The second drawing must be the current one here, because the check marks and the switch back
    // to the first are judged against it.
    ASSERT_EQ(HmUI::ActiveDocument(), second);

    const auto item = MenuOf("menu_MOD"); // the live menu only refers to it
    CHmMenuImpl menu(item, mainWindow.get());
    // The list is made when the menu is about to show. Emitting the signal by hand fills the menu
    // without opening a popup.
    emit menu.aboutToShow();
    std::vector<CHmOpenedDocumentAction*> drawings;
    for (QAction* action : menu.actions())
        if (auto* drawing = qobject_cast<CHmOpenedDocumentAction*>(action))
            drawings.push_back(drawing);
    // An assertion, not an expectation, since the lines below index both entries. The list follows
    // the order in which the drawings were opened.
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_TRUE(drawings[0]->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(drawings[1]->text().startsWith(QStringLiteral("&2 ")));
    EXPECT_EQ(drawings[0]->GetDocument(), document);
    EXPECT_FALSE(drawings[0]->isChecked());
    EXPECT_TRUE(drawings[1]->isChecked());
    // The list brings its own separators at both ends; in this menu with a single entry nothing
    // else is there to join them with.
    EXPECT_EQ(Texts(&menu).front(), QStringLiteral("-"));
    EXPECT_EQ(Texts(&menu).back(), QStringLiteral("-"));

    drawings[0]->trigger();
    Settle();
    EXPECT_EQ(HmUI::ActiveDocument(), document);

    // Showing again makes the list anew, without keeping the old entries.
    const qsizetype children = menu.findChildren<QAction*>().size();
    // No event loop runs between these rounds, so entries merely marked for later deletion would
    // still be children and raise the count. The old entries have to be gone at once.
    for (int i = 0; i < 100; ++i)
        emit menu.aboutToShow();
    EXPECT_EQ(menu.findChildren<QAction*>().size(), children);
}

TEST_F(ContextMenus, RecentFilesAreListedAndPickingOneOpensIt)
{
    // Each step of the chain may be null and passes null on, so the single assertion below covers
    // all three.
    CHmProfileManager* profiles = services->GetProfileManager();
    CHmProfile* fixed = profiles ? profiles->GetFixedProfile() : nullptr;
    CHmRecentFiles* recent = fixed ? fixed->GetRecentFiles() : nullptr;
    ASSERT_NE(recent, nullptr);
    const QString path = QDir::tempPath() + QStringLiteral("/recent one.dxf");
    // The file is really written because picking the entry opens it. The space in its name has to
    // survive the way from the list to the opened drawing.
    database->writeFile(OdString(path), OdDb::kDxf);
    ASSERT_TRUE(QFileInfo::exists(path));
    // Emptied first, so the file added next is the only one and gets the number 1.
    recent->Clear();
    recent->Add(CHmString(path));

    const auto item = MenuOf("menu_MRU"); // the live menu only refers to it
    CHmMenuImpl menu(item, mainWindow.get());
    emit menu.aboutToShow();
    ASSERT_EQ(Texts(&menu), (QStringList {"-", QStringLiteral("&1 ") + QDir::toNativeSeparators(path), "-"}));

    const int before = manager->GetDocumentCount();
    // Index 1 is the file, as the assertion above has just shown: a separator stands on either
    // side of it.
    menu.actions().at(1)->trigger();
    Settle();
    EXPECT_EQ(manager->GetDocumentCount(), before + 1);
    // Canonical paths are compared because the temporary directory may be reached through a link,
    // and the same file could then have two spellings.
    EXPECT_EQ(QFileInfo(HmUI::ActiveDocument()->GetFileName().qstring()).canonicalFilePath(),
              QFileInfo(path).canonicalFilePath());
}

// Picked as the user does, with Return: the entry's command waits for input
// in an event loop of its own, where what was posted till then runs. The
// menu and its entry outlive that command, and go after it.
TEST_F(ContextMenus, ARightClickMenuOutlivesTheCommandItsEntryStarted)
{
    RightClick();
    QPointer<CHmMenuImpl> menu = Popup();
    ASSERT_NE(menu, nullptr);
    // The entry is added to the real right-click menu, so it shares the life of that menu and is
    // destroyed with it.
    QAction* entry = menu->addAction(QStringLiteral("Waits for input"));
    bool aliveWhileWaiting = false;
    // The lambda runs inside the key click further down, while the locals it captures by reference
    // still exist.
    QObject::connect(entry, &QAction::triggered, [&] {
        QEventLoop prompt;
        // Ends the inner loop after 200 ms; without it exec() would never return and the test
        // would hang.
        QTimer::singleShot(200, &prompt, &QEventLoop::quit);
        prompt.exec();
        aliveWhileWaiting = !menu.isNull();
    });
    // Return triggers the active entry, so it has to be chosen before the key is sent.
    menu->setActiveAction(entry);
    QTest::keyClick(menu.data(), Qt::Key_Return);
    EXPECT_TRUE(aliveWhileWaiting);
    // processEvents alone leaves deferred deletions waiting at this level, so they are delivered
    // separately. The count keeps a menu that is never deleted from looping forever.
    for (int i = 0; i < 100 && menu; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(menu.isNull());
}

// Two tool bars of one title (the start-up "Standard" beside the drawing's)
// are two rows, each showing and hiding its own tool bar.
TEST_F(ContextMenus, TheToolbarsDialogKeepsToolBarsOfOneTitleApart)
{
    HmLiveUI::RebuildAll(*ui, *mainWindow);
    auto* first = new CHmToolBarImpl(mainWindow.get(), nullptr);
    auto* second = new CHmToolBarImpl(mainWindow.get(), nullptr);
    for (CHmToolBarImpl* toolbar : {first, second}) {
        toolbar->setWindowTitle(QStringLiteral("Twin"));
        toolbar->setObjectName(QStringLiteral("Twin"));
        // The qualified call goes straight to the version in QToolBar, past whatever
        // CHmToolBarImpl declares under that name. Both bars start hidden.
        toolbar->QToolBar::setVisible(false);
    }
    // Made after both tool bars, so that its list holds a row for each of them.
    CHmToolbarsDialog dialog(*mainWindow);
    std::vector<QListWidgetItem*> rows;
    for (int i = 0; i < dialog.GetList()->count(); ++i)
        if (dialog.GetList()->item(i)->text() == QLatin1String("Twin"))
            rows.push_back(dialog.GetList()->item(i));
    // Title and object name are equal, so only the order tells the rows apart: row 0 belongs to
    // the first bar made and row 1 to the second.
    ASSERT_EQ(rows.size(), 2u);
    rows[1]->setCheckState(Qt::Checked);
    // isHidden() reads the state set on the bar itself, so the result does not depend on whether
    // the main window is on screen.
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
    rows[0]->setCheckState(Qt::Checked);
    rows[1]->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(second->isHidden());
    // The bars are children of the main window. Deleting them here takes them out of it, so the
    // window does not delete them again.
    delete first;
    delete second;
}

TEST_F(ContextMenus, TheToolbarsCommandShowsAndHidesToolBars)
{
    HmLiveUI::RebuildAll(*ui, *mainWindow);
    CHmToolBarImpl* draw = mainWindow->findChild<CHmToolBarImpl*>(group->GetId() + QStringLiteral("_ID_TbDraw"));
    ASSERT_NE(draw, nullptr);
    // Shown first, so that finding it hidden at the end can only be the work of the dialog.
    draw->QToolBar::setVisible(true);
    QStringList listed;
    // The command below does not return while its dialog is open. This timer is queued beforehand
    // and fires in the event loop of the dialog, where it can work the list.
    QTimer::singleShot(0, [&] {
        auto* dialog = mainWindow->findChild<CHmToolbarsDialog*>();
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < dialog->GetList()->count(); ++i) {
            QListWidgetItem* item = dialog->GetList()->item(i);
            listed << item->text();
            if (item->text() == QLatin1String("Draw"))
                item->setCheckState(Qt::Unchecked);
        }
        // Closes the dialog, which lets ExecuteCommandList return; without it the test would stay
        // in the dialog.
        dialog->accept();
    });
    const std::u16string command = u"_TOOLBARS ";
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, command.c_str(), OdResBuf::kRtNone);
    EXPECT_TRUE(listed.contains(QStringLiteral("Draw"))) << listed.join(u'|').toStdString();
    EXPECT_TRUE(draw->isHidden());
}

TEST_F(ContextMenus, PendingUserInputIsToldByKindUntilTheNextReset)
{
    // Input left from the set-up would count as pending, so the tests of pending input begin with
    // a reset.
    ui->ResetUserInput();
    EXPECT_FALSE(ui->IsUserInputPending(false, false, false, true));
    QTest::keyClick(Input(), Qt::Key_A);
    EXPECT_TRUE(ui->IsUserInputPending(false, false, false, true));
    // The same question again: asking does not use the input up, only ResetUserInput clears it.
    EXPECT_TRUE(ui->IsUserInputPending(false, false, false, true));
    EXPECT_FALSE(ui->IsUserInputPending(false, true, false, false));
    ui->ResetUserInput();
    EXPECT_FALSE(ui->IsUserInputPending(false, false, false, true));
}

TEST_F(ContextMenus, AWheelTurnIsPendingWheelAndButtonInputButASidewaysTurnIsNothing)
{
    ui->ResetUserInput();
    const QPointF at(5, 5);
    // The angle is (120, 0), a single notch to the side with no vertical part. Asking for all four
    // kinds at once then shows that it counts as none of them.
    QWheelEvent sideways(at, at, QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Input(), &sideways);
    EXPECT_FALSE(ui->IsUserInputPending(true, true, true, true));
    // The same notch, now vertical. This one turn has to answer to the first two kinds and to
    // neither of the others.
    QWheelEvent turn(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Input(), &turn);
    EXPECT_TRUE(ui->IsUserInputPending(false, true, false, false));
    EXPECT_TRUE(ui->IsUserInputPending(true, false, false, false));
    // A turn is no move and no key.
    EXPECT_FALSE(ui->IsUserInputPending(false, false, true, false));
    EXPECT_FALSE(ui->IsUserInputPending(false, false, false, true));
    ui->ResetUserInput();
    EXPECT_FALSE(ui->IsUserInputPending(false, true, false, false));
}

TEST_F(ContextMenus, AKeyHeldWhileTheEventLoopIsBlockedIsPendingKeyboardInput)
{
    struct Probe
    {
        // The probe is kept statically and refers to a local variable of this test. The destructor
        // removes it on every way out of the test, so it cannot be called later with a dead
        // reference.
        ~Probe() { CHmUIImpl::SetBlockedKeyProbe(nullptr); }
    } probe;
    bool down = false;
    CHmUIImpl::SetBlockedKeyProbe([&down] { return down; });
    ui->ResetUserInput();
    EXPECT_FALSE(ui->IsUserInputPending(false, false, false, true));
    down = true;
    EXPECT_TRUE(ui->IsUserInputPending(false, false, false, true));
    // Only the keyboard kind asks the probe.
    EXPECT_FALSE(ui->IsUserInputPending(false, true, false, false));
    down = false;
    // No reset comes before this: the probe is asked anew each time, so the input stops being
    // pending as soon as the key is up.
    EXPECT_FALSE(ui->IsUserInputPending(false, false, false, true));
}

TEST_F(ContextMenus, EntryLabelsAreEvaluatedAndMarked)
{
    auto item = ui->NewTransientMenuItem();
    // The first name evaluates to "~Yes" because its condition is 1; the "~" then disables the
    // entry and is cut off, leaving "Yes". In the second, "!." checks the entry and leaves
    // "Plain". Marks are thus read after evaluation, not before.
    for (const char* name : {"$(if,1,~Yes,No)", "!.Plain"}) {
        auto entry = ui->NewTransientMenuItem();
        entry->SetName(QLatin1String(name));
        entry->SetDefinition(group->GetDefinitions().Find(QStringLiteral("ID_REGEN")));
        item->GetSubItems().Append(entry);
    }
    // A leaf without definition adds nothing.
    auto bare = ui->NewTransientMenuItem();
    bare->SetName(QStringLiteral("Nothing"));
    item->GetSubItems().Append(bare);
    CHmMenuImpl menu(item, mainWindow.get());
    emit menu.aboutToShow();
    ASSERT_EQ(Texts(&menu), (QStringList {"Yes", "Plain"}));
    EXPECT_FALSE(menu.actions().at(0)->isEnabled());
    EXPECT_TRUE(menu.actions().at(1)->isChecked());
}

TEST_F(ContextMenus, ADoubleClickRunsTheActionOfTheOneSelectedObject)
{
    RecordMacros();
    auto action = std::make_shared<CHmUIDoubleClickActionImpl>();
    action->className = QStringLiteral("LINE");
    action->SetDefinition(group->GetDefinitions().Find(QStringLiteral("ID_REGEN")));
    group->GetDoubleClickActions().Append(action);
    const auto doubleClick = [this] {
        const QPointF at = view->rect().center();
        // Only the double-click event is sent, without the presses and releases that come with a
        // real one, so no plain click can disturb the selection made by the test.
        QMouseEvent event(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    const OdDbObjectId line = AddLine(0);
    Select({line, AddLine(3)});
    doubleClick(); // two selected: nothing
    EXPECT_TRUE(recorder->macros.isEmpty());
    // Select only adds, so without this the line would still be selected together with the second
    // one.
    CHmDocumentImpl::From(document)->GetMainSelectionSet()->Clear();
    Select({line});
    doubleClick();
    EXPECT_EQ(recorder->macros, QStringList {Macro("ID_REGEN")});
    // Switched off by DBLCLKEDIT.
    HmInputSetAppInt(u"DBLCLKEDIT", 0);
    // The line is still selected, so the variable alone keeps the action from running and the
    // count stays at 1.
    doubleClick();
    EXPECT_EQ(recorder->macros.size(), 1);
    // Set back by hand, since the TearDown of this fixture does not restore it.
    HmInputSetAppInt(u"DBLCLKEDIT", 1);
}

TEST_F(ContextMenus, ObjectTypeNamesAreTheCommonDxfName)
{
    const OdDbObjectId a = AddLine(0);
    const OdDbObjectId b = AddLine(1);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    const OdDbObjectId c = AddEntity(circle.get());
    EXPECT_EQ(HmLiveUI::ObjectTypeName({a, b}, database), QStringLiteral("LINE"));
    EXPECT_EQ(HmLiveUI::ObjectTypeName({c}, database), QStringLiteral("CIRCLE"));
    // Mixed kinds and an empty list both give an empty name, which is why a selection of lines and
    // a circle gets no object menu.
    EXPECT_EQ(HmLiveUI::ObjectTypeName({a, c}, database), QString());
    EXPECT_EQ(HmLiveUI::ObjectTypeName({}, database), QString());
}

// A menu entry shows a key only when the key runs its command, with a
// drawing open and without.
TEST_F(ContextMenus, AMenuShowsAKeyOnlyNextToTheCommandItRuns)
{
    ASSERT_NE(ui->GetStartupGroup(), nullptr);
    const auto open = group->GetDefinitions().Find(QStringLiteral("ID_OPEN"));
    const auto line = group->GetDefinitions().Find(QStringLiteral("ID_LINE"));
    const auto fresh = group->GetDefinitions().Find(QStringLiteral("ID_NEW"));
    // Native text differs between platforms, so the expected keys are built the same way instead
    // of being written out.
    const QString ctrlO = QKeySequence(QStringLiteral("Ctrl+O")).toString(QKeySequence::NativeText);
    const QString ctrlN = QKeySequence(QStringLiteral("Ctrl+N")).toString(QKeySequence::NativeText);
    EXPECT_EQ(HmShortcutText(open.get()), ctrlO);
    // Moves Ctrl+O from ID_OPEN to ID_LINE in the model itself. From here on the key must appear
    // beside the line command and no longer beside open.
    for (const auto& key : group->GetAccelerators().Items())
        if (key->key == QKeySequence(QStringLiteral("Ctrl+O")))
            key->SetDefinition(line);
    // The open state comes first because closing the drawings is not undone within the loop.
    for (const bool drawingOpen : {true, false}) {
        if (!drawingOpen) {
            manager->CloseAllDocuments();
            Settle();
        }
        EXPECT_EQ(HmShortcutText(line.get()), ctrlO) << drawingOpen;
        EXPECT_TRUE(HmShortcutText(open.get()).isEmpty()) << drawingOpen;
        // Ctrl+N was not touched and serves as the control: changing one key must not disturb the
        // text of another.
        EXPECT_EQ(HmShortcutText(fresh.get()), ctrlN) << drawingOpen;
    }
}

} // namespace

namespace {

// A command that waits at its prompts; the steps answer them in turn.
class ContextMenusInACommand : public UiTest::InACommand<ContextMenus>
{
protected:
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> Lines() const { return ModelSpaceLines(); }
};

TEST_F(ContextMenusInACommand, TheCommandMenuOffersThePromptsKeywordsAndPickingOneEntersIt)
{
    // Filled inside a step while the command waits and compared after Run has returned, when the
    // menu itself may be gone.
    QStringList shown;
    ThenType(QStringLiteral("0,0\n"));
    ThenType(QStringLiteral("4,0\n"));
    ThenType(QStringLiteral("4,3\n"));
    Then([&] {
        RightClick();
        CHmMenuImpl* menu = Popup();
        ASSERT_NE(menu, nullptr);
        shown = Texts(menu);
        Pick(menu, QStringLiteral("Close"));
    });
    // The steps above are only queued; the command started here takes them in turn at its prompts,
    // so Run has to come last.
    Run(QStringLiteral("LINE\n"));

    // The points given so far are offered again before the first separator.
    EXPECT_EQ(shown, (QStringList {"Enter", "Cancel", "Recent Input", "-", "Pan", "Zoom", "-", "Undo", "Close"}));
    // Three points give (0,0)-(4,0) and (4,0)-(4,3); Close adds (4,3)-(0,0), which makes three
    // lines.
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Close drew the last segment back to the first point and ended LINE.
    EXPECT_EQ(lines[2].second, OdGePoint3d(0, 0, 0));
    EXPECT_TRUE(HmUI::IsIdle(document));
}

TEST_F(ContextMenusInACommand, IdleTypedTextIsEnteredByARightClickInsteadOfAMenu)
{
    // Idle: the typed command runs.
    QTest::keyClicks(Input(), QStringLiteral("CIRCLE"));
    ThenType(QStringLiteral("0,0\n"));
    ThenType(QStringLiteral("3\n"));
    RightClick();
    EXPECT_EQ(Popup(), nullptr);
    OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
    int circles = 0;
    // The cast gives null for an entity that is not a circle, so only circles add 1.
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        circles += OdDbCircle::cast(it->entity().get()).isNull() ? 0 : 1;
    EXPECT_EQ(circles, 1);
}

TEST_F(ContextMenusInACommand, AtAPromptWithoutKeywordsARightClickEntersTheTypedAnswer)
{
    // Text and click belong to one step: the point 2,2 is typed without Enter and the right click
    // has to send it.
    Then([&] { QTest::keyClicks(Input(), QStringLiteral("2,2")); RightClick(); });
    ThenType(QStringLiteral("5,2\n"));
    // An empty answer ends LINE, leaving the single segment from (2,2) to (5,2).
    ThenType(QStringLiteral("\n"));
    Run(QStringLiteral("LINE\n"));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, OdGePoint3d(2, 2, 0));
    EXPECT_EQ(lines[0].second, OdGePoint3d(5, 2, 0));
}

} // namespace

// The steps of an in-place reference edit are usable as REFEDITNAME tells:
// Edit while none runs, the others while one does, the base point only for
// an edit that is not of an external reference. An edit is begun here by
// hand in the drawing's history, the way the reference-edit commands keep it.
TEST_F(ContextMenus, ReferenceEditStepsFollowWhetherAnEditRunsAndOfWhat)
{
    // One id is in small letters on purpose of the check: ids are matched without regard to case.
    const QStringList others = {QStringLiteral("ID_SAVECOMPONENT"), QStringLiteral("id_closecomponent"),
                                QStringLiteral("ID_ADDELEMENTS"), QStringLiteral("ID_REMOVEELEMENTS")};
    EXPECT_TRUE(HmRefEditAllows(QStringLiteral("ID_EDITCOMPONENT"), document));
    EXPECT_TRUE(HmRefEditAllows(QStringLiteral("ID_LINE"), document));
    for (const QString& id : others)
        EXPECT_FALSE(HmRefEditAllows(id, document)) << id.toStdString();
    EXPECT_FALSE(HmRefEditAllows(QStringLiteral("ID_EDITBASEPOINT"), document));
    // No drawing: none of them.
    EXPECT_FALSE(HmRefEditAllows(QStringLiteral("ID_EDITCOMPONENT"), nullptr));

    // GetHistory returns a general history, and the cast gives null if the one under this name is
    // of another kind.
    auto* history = dynamic_cast<CHmRefEditHistory*>(
        HmGetDatabaseHistory(*database)->GetHistory(CHmString(u"REFEDIT")));
    ASSERT_NE(history, nullptr);
    CHmRefEditSettings edit;
    // An edit is running once its settings are pushed and its name is set. It is ended below in
    // reverse: the name is cleared first, then the settings are popped.
    history->Push(edit);
    history->SetString(OdString(u"PART"));
    EXPECT_FALSE(HmRefEditAllows(QStringLiteral("ID_EDITCOMPONENT"), document));
    for (const QString& id : others)
        EXPECT_TRUE(HmRefEditAllows(id, document)) << id.toStdString();
    EXPECT_TRUE(HmRefEditAllows(QStringLiteral("ID_EDITBASEPOINT"), document));

    // Of an external reference: no base point, the rest as before.
    history->SetString(OdString());
    history->Pop();
    // Having a block id here is the only difference from the edit before, and it alone turns the
    // base point off.
    edit.xrefBlockId = database->getModelSpaceId();
    history->Push(edit);
    history->SetString(OdString(u"XPART"));
    EXPECT_FALSE(HmRefEditAllows(QStringLiteral("ID_EDITBASEPOINT"), document));
    EXPECT_TRUE(HmRefEditAllows(QStringLiteral("ID_SAVECOMPONENT"), document));

    // A tool bar's control follows as it is refreshed.
    auto item = ui->NewTransientToolbarItem();
    auto definition = ui->NewTransientDefinition(QStringLiteral("ID_EditBasePoint"));
    item->SetDefinition(definition);
    // The control is made while the edit of the external reference is current, so its button
    // starts out disabled.
    std::unique_ptr<CHmToolbarControl> control(HmCreateControl(item, QStringLiteral("Base"), false, false, nullptr));
    ASSERT_NE(control, nullptr);
    EXPECT_NE(dynamic_cast<CHmComponentControl*>(control.get()), nullptr);
    EXPECT_FALSE(control->findChild<QToolButton*>()->isEnabled());
    history->SetString(OdString());
    history->Pop();
    history->Push(CHmRefEditSettings());
    history->SetString(OdString(u"PART"));
    // The history has changed to an edit without a block id; the control is refreshed before its
    // button is read again.
    control->Refresh();
    EXPECT_TRUE(control->findChild<QToolButton*>()->isEnabled());
    // Leaves the history without a running edit, as it was at the start.
    history->SetString(OdString());
    history->Pop();
}

TEST_F(ContextMenus, ControlsAreMadeForTheirIdsAloneLetterCaseAside)
{
    const auto control = [this](const char* id) {
        auto item = ui->NewTransientToolbarItem();
        item->SetDefinition(ui->NewTransientDefinition(QLatin1String(id)));
        return std::unique_ptr<CHmToolbarControl>(HmCreateControl(item, QString(), false, false, nullptr));
    };
    // The temporary control lives until the end of the statement, so the cast pointer may be
    // tested here but not kept.
    EXPECT_NE(dynamic_cast<CHmUndoRedoControl*>(control("id_u").get()), nullptr);
    EXPECT_NE(dynamic_cast<CHmUndoRedoControl*>(control("ID_REDO").get()), nullptr);
    EXPECT_NE(dynamic_cast<CHmComponentControl*>(control("ID_ADDELEMENTS").get()), nullptr);
    EXPECT_NE(dynamic_cast<CHmComponentMacroControl*>(control("ID_RecordMacro").get()), nullptr);
    EXPECT_NE(dynamic_cast<CHmComponentMacroControl*>(control("ID_DELETEMACRO").get()), nullptr);
    // Ids must match as a whole: ID_U has a control of its own, ID_UNDO has none and gives null,
    // as any ordinary command such as ID_LINE does.
    EXPECT_EQ(control("ID_UNDO"), nullptr);
    EXPECT_EQ(control("ID_LINE"), nullptr);
}

// A pen pressed on the tablet inside a menu area runs the command of the
// cell under it; outside every area it is a pointer like the mouse.
TEST_F(ContextMenus, APenPressedInATabletMenuAreaRunsTheCellsCommand)
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    ASSERT_NE(profile, nullptr);
    CHmPreferencesTablet* tablet = profile->GetPreferences()->GetTablet();
    // The area: the screen's right half.
    tablet->SetSectOneLeft(CHmString(u"0.5,0"));
    tablet->SetSectOneRight(CHmString(u"1,1"));
    auto menu = std::make_shared<CHmUITabletMenuImpl>();
    // One row of two cells over the right half of the screen makes each cell a quarter wide: the
    // first from 0.5 to 0.75, the second from 0.75 to 1.
    ASSERT_TRUE(menu->SetRowCount(1));
    ASSERT_TRUE(menu->SetColumnCount(2));
    auto circle = ui->NewTransientDefinition(QStringLiteral("ID_T_CIRCLE"));
    circle->SetCommand(QStringLiteral("^C^C_CIRCLE"));
    ASSERT_TRUE(menu->SetItem(0, 1, circle));
    ASSERT_TRUE(group->GetTabletMenus().Add(menu));
    RecordMacros();
    // Called once the area and the menu are both in place, before the first press.
    HmTabletMenus::Follow();

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto press = [this](const QPointF& global) {
        // The local position is the same (1, 1) for every press, so only the global one can choose
        // the cell. At 0.6 of the width it falls in the first cell, at 0.9 in the second, and 0.2
        // lies left of the area.
        QTabletEvent event(QEvent::TabletPress, QPointingDevice::primaryPointingDevice(), QPointF(1, 1), global, 0.5,
                           0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::sendEvent(view, &event);
        // An accepted press was taken by the menu; one on an empty cell stays unaccepted.
        return event.isAccepted();
    };
    // The left half of the area: its first cell, empty.
    EXPECT_FALSE(press(QPointF(screen.left() + screen.width() * 0.6, screen.center().y())));
    EXPECT_TRUE(recorder->macros.isEmpty());
    // The right half: the circle.
    EXPECT_TRUE(press(QPointF(screen.left() + screen.width() * 0.9, screen.center().y())));
    EXPECT_EQ(recorder->macros, QStringList {QStringLiteral("^C^C_CIRCLE")});
    // Outside the area nothing runs.
    press(QPointF(screen.left() + screen.width() * 0.2, screen.center().y()));
    EXPECT_EQ(recorder->macros.size(), 1);
    // The menu and the area are taken back by hand; with both corners at 0,0 the area has no size.
    group->GetTabletMenus().Remove(menu.get());
    tablet->SetSectOneLeft(CHmString(u"0,0"));
    tablet->SetSectOneRight(CHmString(u"0,0"));
}
