// The Customize Interface dialog on a copy of the shipped customization:
// what its edits change in the live menus, tool bars and shortcut keys and
// in the saved file, what it refuses, and what Cancel leaves behind.

#include "MainWindowTestSupport.h"

#include "kernel/HmCommandExecution.h"
#include "ui/CHmMenuBarImpl.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customize/CHmCustomizeDialog.h"
#include "ui/live/CHmLiveUI.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

#include "ModalAnswer.h"

#include <gtest/gtest.h>

namespace {

// The root of the shipped defaults, fixed when the tests are built. The customization and the
// workspace below it are copied before use, while the icon folder is read in place.
const QString kShipped = QStringLiteral(ORLIX_SHIPPED_DEFAULTS);

// Keeps the menu macros instead of running them.
class MacroRecorder : public CHmCommandExecutor
{
public:
    // Takes the place of the real executor, so triggering a live action leaves a macro string to
    // compare and starts no command. The result is a null pointer, as nothing has run.
    OdResBufPtr ExecuteResBufList(bool commandParser, CHmDocument*, const CHmSystemServices::CHmExpressionParserData*,
                                  OdResBuf* request) override
    {
        // Just the first buffer of the request is looked at, and its type is checked before its
        // string is read. Requests for the command parser, null requests and other buffer types
        // leave no trace in the list.
        if (!commandParser && request && request->restype() == OdResBuf::kRtText)
            macros << request->getString().qString();
        return OdResBufPtr();
    }
    QStringList macros;
};

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of two
// results says something only if the file is known to exist.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The customization as its file holds it now.
std::unique_ptr<CHmUIGroupImpl> ReadBack(const QString& path)
{
    // A fresh group parsed from disk shares nothing with the group being edited, so what it holds
    // must have been written by the dialog. A failed load is reported but does not end the test:
    // the caller still gets a group to look at.
    auto group = std::make_unique<CHmUIGroupImpl>();
    EXPECT_TRUE(group->LoadXmlFile(path)) << path.toStdString();
    return group;
}

// A partial customization group "Extras" with one command, ID_HELLO. Its
// name sorts before the main group's.
void WritePartial(const QString& path)
{
    // The folder may not exist yet, and opening a file for writing does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The group starts with an empty list of shortcut keys, so a test that assigns one key can
    // expect a count of exactly 1 in the saved file.
    out.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui><group name="Extras" id="{7d1c2a40-5b7e-4a0c-9c11-3f0e2b6d8a21}">
<shortcut_keys/>
<definitions><definition id="ID_HELLO" name="Hello" command="^C^C_CIRCLE"/></definitions>
</group></ui>
)");
}

// Gives each test its own customization model, loaded from a writable copy of the shipped file,
// shown in the live window and edited by a dialog. Tests call the dialog's methods directly and
// then compare four places: the model, the live actions, the recorded macros and the file on disk.
class CustomizeDialogTest : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        file = QDir::tempPath() + QStringLiteral("/profile/orlix.xml");
        QDir().mkpath(QFileInfo(file).absolutePath());
        // QFile::copy refuses to overwrite, so a file left by an earlier test has to go first or
        // the copy below would fail.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(kShipped + QStringLiteral("/UI/english/orlix.xml"), file));
        // QFile::copy carries the permissions over. From a read-only source the copy would be
        // read-only too, and Apply could not write it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        CHmUIStartupFiles files;
        files.mainFile = file;
        files.shippedIconFolder = kShipped + QStringLiteral("/Icons");
        // Just the profile folder is listed as writable. The test with a group under "elsewhere"
        // relies on that folder not being in this list.
        files.writableFolders = QStringList {QFileInfo(file).absolutePath()};
        // The menus and tool bars on screen are those of the shipped workspace.
        const QString workspaces = QDir::tempPath() + QStringLiteral("/profile/Workspace");
        QDir().mkpath(workspaces);
        QFile::copy(kShipped + QStringLiteral("/Workspace/default.xml"), workspaces + QStringLiteral("/default.xml"));
        files.workspaceFolders = QStringList {workspaces};
        ui.Initialize(files);
        ui.SetMode(1);
        group = ui.GetMainGroup();
        ASSERT_NE(group, nullptr);
        // The executor is global, so the one in place is remembered before the recorder replaces
        // it. The recorder is a member of this fixture and must not stay installed once the
        // fixture is gone.
        previous = GetHmCommandExecutor();
        SetHmCommandExecutor(&recorder);
        // The window is built from the loaded model before the dialog exists, so a test that looks
        // at menus without applying anything sees the unedited customization.
        HmLiveUI::RebuildAll(ui, *mainWindow);
        dialog = std::make_unique<CHmCustomizeDialog>(ui);
    }
    void TearDown() override
    {
        // The dialog was built on ui, so it goes first, while ui and the base fixture's objects
        // are still there.
        dialog.reset();
        SetHmCommandExecutor(previous);
        MainWindowWithDrawing::TearDown();
    }

    // Looks in the main group alone. The callers use the result without a null check, so the id
    // has to be one that the shipped customization defines.
    CHmUIDefinitionPtr Definition(const char* id) const { return group->GetDefinitions().Find(QLatin1String(id)); }
    // Selecting is also a way to commit: the text typed for the command selected before is taken
    // over when the selection moves on. A failed assertion here leaves this helper but not the
    // test that called it.
    void Select(const char* id) const { ASSERT_TRUE(dialog->SelectDefinition(group, QLatin1String(id))) << id; }
    // The live menu entry of a menu-bar menu, filled as when it shows.
    QAction* MenuEntry(const QString& menu, const QString& text) const
    {
        // The live menu is found by its object name, which still has the mnemonic mark, as in
        // "&View". Only direct children of the menu bar count, so a submenu of the same name is
        // not picked.
        auto* live = mainWindow->GetMenuBarWidget()->findChild<CHmMenuImpl*>(menu, Qt::FindDirectChildrenOnly);
        if (!live)
            return nullptr;
        // The entries are filled in when the menu is about to show. Without this signal the list
        // could be empty or date from before the last Apply.
        emit live->aboutToShow();
        // An action's text can carry its shortcut after a tab. The part before the tab is
        // compared, so a text of "New", tab, "Ctrl+N" matches "New".
        for (QAction* action : live->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
                return action;
        return nullptr;
    }
    static void Choose(QComboBox* box, const QString& text)
    {
        // findText gives -1 for a missing text, and setting that index would clear the choice, so
        // the test reports the missing name instead.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // Hands over the macros recorded since the last call and empties the list. A later check
    // therefore sees just its own runs, and an empty result means that nothing has fired since.
    QStringList Ran()
    {
        const QStringList ran = recorder.macros;
        recorder.macros.clear();
        return ran;
    }
    void PressOnMainWindow(int key, Qt::KeyboardModifiers modifiers)
    {
        // Shortcuts fire only in an active window, so the window is shown and waited for before
        // the key is sent. Later key clicks in the same test can go straight to the window.
        mainWindow->show();
        mainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
        QTest::keyClick(mainWindow.get(), Qt::Key(key), modifiers);
    }
    // The dialog reports a refusal here and not through a return value of calls such as
    // AssignShortcut, so an empty text is how the tests know that an edit was accepted.
    QString Message() const { return dialog->GetMessageLabel()->text(); }
    // Loads the "Extras" partial group from the path; the dialog shows it.
    CHmUIGroupImpl* LoadExtras(const QString& path)
    {
        WritePartial(path);
        CHmUIGroupImpl* extras = nullptr;
        EXPECT_TRUE(ui.LoadPartialFile(path, &extras));
        // The new dialog is built before the assignment destroys the old one, so for a moment both
        // exist on the same ui. Callers that stored a widget of the old dialog must fetch it
        // again.
        dialog = std::make_unique<CHmCustomizeDialog>(ui);
        return extras;
    }

    QString file;
    CHmUIImpl ui;
    // Borrowed from ui, which has to outlive each use of it.
    CHmUIGroupImpl* group = nullptr;
    MacroRecorder recorder;
    CHmCommandExecutor* previous = nullptr;
    // Declared after ui, so it would be destroyed before ui even without the reset in TearDown.
    std::unique_ptr<CHmCustomizeDialog> dialog;
};

TEST_F(CustomizeDialogTest, TheTreeShowsTheGroupAndTheSelectedCommandOrShortcut)
{
    ASSERT_GE(dialog->GetTree()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->GetTree()->topLevelItem(0)->text(0), group->GetName());
    Select("ID_SAVE");
    EXPECT_EQ(dialog->GetNameEdit()->text(), QStringLiteral("Save"));
    EXPECT_EQ(dialog->GetMacroEdit()->text(), Definition("ID_SAVE")->GetCommand());
    EXPECT_EQ(dialog->GetLargeIconLabel()->text(), Definition("ID_SAVE")->GetIconName());
    ASSERT_TRUE(dialog->SelectShortcut(group, QKeySequence(QStringLiteral("Ctrl+N"))));
    EXPECT_EQ(dialog->GetShortcutKeyEdit()->keySequence(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_TRUE(dialog->GetShortcutCommandLabel()->text().startsWith(QStringLiteral("New")));

    // A command renamed and left is relabelled where it stands, with its shortcut key.
    Select("ID_SAVE");
    dialog->GetNameEdit()->setText(QStringLiteral("Store"));
    // Nothing is applied here: moving the selection from the command to the shortcut is what
    // writes the new name into the model and relabels the tree.
    ASSERT_TRUE(dialog->SelectShortcut(group, QKeySequence(QStringLiteral("Ctrl+S"))));
    EXPECT_EQ(Definition("ID_SAVE")->GetName(), QStringLiteral("Store"));
    // The shortcut's item ends with the name of its command, so the last word of its text is
    // compared and not the whole.
    EXPECT_EQ(dialog->GetTree()->currentItem()->text(0).section(QLatin1Char(' '), -1), QStringLiteral("Store"));
    // The match covers whole texts at any depth of the tree, so a single item that kept the old
    // label would fail this.
    EXPECT_EQ(dialog->GetTree()->findItems(QStringLiteral("Save"), Qt::MatchExactly | Qt::MatchRecursive).size(), 0);
    EXPECT_GE(dialog->GetTree()->findItems(QStringLiteral("Store"), Qt::MatchExactly | Qt::MatchRecursive).size(), 3);
}

TEST_F(CustomizeDialogTest, APartialGroupComesAfterTheMainOneAndOnlyAChangedGroupIsWritten)
{
    const QString partial = QDir::tempPath() + QStringLiteral("/profile/extras.xml");
    CHmUIGroupImpl* extras = LoadExtras(partial);
    ASSERT_NE(extras, nullptr);
    // The groups, then the workspaces.
    ASSERT_EQ(dialog->GetTree()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog->GetTree()->topLevelItem(0)->text(0), group->GetName());
    EXPECT_EQ(dialog->GetTree()->topLevelItem(1)->text(0), QStringLiteral("Extras"));
    EXPECT_EQ(dialog->GetTree()->topLevelItem(2)->text(0), QStringLiteral("Workspaces"));

    // A key of the main group is free in another group.
    const QByteArray main = Bytes(file);
    // The selected command decides which group the key goes to. Ctrl+N is taken by New in the main
    // group, yet it is accepted here because the check for duplicates stays within the group.
    ASSERT_TRUE(dialog->SelectDefinition(extras, QStringLiteral("ID_HELLO")));
    dialog->GetNewKeyEdit()->setKeySequence(QKeySequence(QStringLiteral("Ctrl+N")));
    dialog->AssignShortcut();
    ASSERT_TRUE(Message().isEmpty()) << Message().toStdString();
    ASSERT_TRUE(dialog->Apply());
    // Apply succeeded with both groups loaded, but the main one had no edits, so its file must be
    // the same byte for byte.
    EXPECT_EQ(Bytes(file), main);
    const auto saved = ReadBack(partial);
    ASSERT_EQ(saved->GetAccelerators().GetCount(), 1);
    EXPECT_EQ(saved->GetAccelerators().GetAt(0)->GetDefinitionReference(), QStringLiteral("ID_HELLO"));
    EXPECT_EQ(saved->GetAccelerators().GetAt(0)->key, QKeySequence(QStringLiteral("Ctrl+N")));
}

TEST_F(CustomizeDialogTest, AnAppliedMacroAndNameChangeWhatTheMenuRunsShowsAndSaves)
{
    Select("ID_REGEN");
    dialog->GetNameEdit()->setText(QStringLiteral("Regenerate"));
    dialog->GetMacroEdit()->setText(QStringLiteral("^C^C_REGENALL"));
    ASSERT_TRUE(dialog->Apply()) << Message().toStdString();

    // Both entries that showed the old name follow it.
    QAction* entry = MenuEntry(QStringLiteral("&View"), QStringLiteral("Regenerate"));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(MenuEntry(QStringLiteral("&Tools"), QStringLiteral("Regenerate")), nullptr);
    // The entry comes from the live menu after Apply, so the recorded macro shows that the action
    // runs the new text and not the one it was first built with.
    entry->trigger();
    EXPECT_EQ(Ran(), QStringList {QStringLiteral("^C^C_REGENALL")});

    const auto saved = ReadBack(file);
    const CHmUIDefinitionPtr definition = saved->GetDefinitions().Find(QStringLiteral("ID_REGEN"));
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetCommand(), QStringLiteral("^C^C_REGENALL"));
    EXPECT_EQ(definition->GetName(), QStringLiteral("Regenerate"));
}

TEST_F(CustomizeDialogTest, AShortcutAssignedChangedAndRemovedFiresOnlyWhileItIsThere)
{
    const QKeySequence first(QStringLiteral("Ctrl+Shift+G"));
    const QKeySequence second(QStringLiteral("Ctrl+Shift+H"));
    // Taken before any edit as the expected value: changing the key must not change what the key
    // runs.
    const QString macro = Definition("ID_REGEN")->GetCommand();
    Select("ID_REGEN");
    dialog->GetNewKeyEdit()->setKeySequence(first);
    dialog->AssignShortcut();
    ASSERT_TRUE(Message().isEmpty()) << Message().toStdString();
    ASSERT_TRUE(dialog->Apply());
    PressOnMainWindow(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ran(), QStringList {macro});
    const auto saved = ReadBack(file);
    const auto& keys = saved->GetAccelerators().Items();
    const auto kept = std::find_if(keys.begin(), keys.end(), [&](const auto& key) { return key->key == first; });
    ASSERT_NE(kept, keys.end());
    EXPECT_EQ((*kept)->GetDefinitionReference(), QStringLiteral("ID_REGEN"));

    ASSERT_TRUE(dialog->SelectShortcut(group, first));
    dialog->GetShortcutKeyEdit()->setKeySequence(second);
    dialog->ChangeShortcut();
    ASSERT_TRUE(dialog->Apply());
    // The first press already made the window active. The list was emptied by the check after it,
    // so an empty result here means that the old key is dead, while the new one below still runs
    // the macro.
    QTest::keyClick(mainWindow.get(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Ran().isEmpty());
    QTest::keyClick(mainWindow.get(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ran(), QStringList {macro});

    ASSERT_TRUE(dialog->SelectShortcut(group, second));
    dialog->RemoveShortcut();
    ASSERT_TRUE(dialog->Apply());
    QTest::keyClick(mainWindow.get(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Ran().isEmpty());
    // The file and the model must agree on the number of shortcuts, which would show a removed key
    // that was left behind in the file.
    EXPECT_EQ(ReadBack(file)->GetAccelerators().GetCount(), group->GetAccelerators().GetCount());
}

TEST_F(CustomizeDialogTest, AKeyAlreadyUsedInTheGroupOrOneThatTypesIsRefused)
{
    // Two kinds of refusal: a key that another command of the group has, and a key that would type
    // text. Shift alone does not make a key acceptable, so "Shift+A" is refused like "A".
    const struct
    {
        const char* key;
        const char* refusal;
    } cases[] = {
        {"Ctrl+N", "already used by New"},
        {"Del", "already used by Erase"},
        {"A", "types a character"},
        {"Shift+A", "types a character"},
        {"Space", "types a character"},
    };
    // Counted once before the loop. Each refusal must leave this number as it is, so an assignment
    // that reports an error but adds the key anyway is caught.
    const int shortcuts = group->GetAccelerators().GetCount();
    for (const auto& c : cases) {
        Select("ID_REGEN");
        dialog->GetNewKeyEdit()->setKeySequence(QKeySequence(QLatin1String(c.key)));
        dialog->AssignShortcut();
        EXPECT_TRUE(Message().contains(QLatin1String(c.refusal))) << c.key << ": " << Message().toStdString();
        EXPECT_EQ(group->GetAccelerators().GetCount(), shortcuts) << c.key;
    }

    // Re-keying one shortcut onto another's key is refused as well.
    const QKeySequence save(QStringLiteral("Ctrl+S"));
    ASSERT_TRUE(dialog->SelectShortcut(group, save));
    dialog->GetShortcutKeyEdit()->setKeySequence(QKeySequence(QStringLiteral("Ctrl+O")));
    dialog->ChangeShortcut();
    EXPECT_TRUE(Message().contains(QStringLiteral("already used"))) << Message().toStdString();
    // The shortcut can still be found under Ctrl+S, so the refused change did not move it.
    EXPECT_TRUE(dialog->SelectShortcut(group, save));
}

TEST_F(CustomizeDialogTest, TextWithLineBreaksOrControlCharactersIsRefused)
{
    // Each row spoils one field and keeps the other two valid, so the expected message shows which
    // check refused it. A name of two spaces counts as empty.
    const struct
    {
        const char* what;
        QString name;
        QString macro;
        QString description;
        const char* refusal;
    } cases[] = {
        {"line feed", "Line", "^C^C_LINE\n0,0 1,1", "", "The macro cannot"},
        {"carriage return", "Line", "^C^C_LINE\r_ERASE", "", "The macro cannot"},
        {"escape", "Line", QStringLiteral("^C^C_LINE") + QChar(0x1b), "", "The macro cannot"},
        {"line separator", "Line", QStringLiteral("^C^C_LINE") + QChar(0x2028), "", "The macro cannot"},
        {"empty name", "  ", "^C^C_LINE", "", "needs a name"},
        {"name", "Li\nne", "^C^C_LINE", "", "The name cannot"},
        {"description", "Line", "^C^C_LINE", "a\nb", "The description cannot"},
    };
    // The same definition object is watched through all the rows, so a refused text that slipped
    // into the model in one row would show there and then.
    const CHmUIDefinitionPtr line = Definition("ID_LINE");
    const QString macro = line->GetCommand();
    const QByteArray before = Bytes(file);
    for (const auto& c : cases) {
        Select("ID_LINE");
        dialog->GetNameEdit()->setText(c.name);
        dialog->GetMacroEdit()->setText(c.macro);
        dialog->GetDescriptionEdit()->setText(c.description);
        EXPECT_FALSE(dialog->Apply()) << c.what;
        EXPECT_TRUE(Message().contains(QLatin1String(c.refusal))) << c.what << ": " << Message().toStdString();
        EXPECT_EQ(line->GetName(), QStringLiteral("Line")) << c.what;
        EXPECT_EQ(line->GetCommand(), macro) << c.what;
        // Moving on does not take the refused text either.
        Select("ID_SAVE");
        EXPECT_EQ(line->GetCommand(), macro) << c.what;
    }
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(CustomizeDialogTest, ANewCommandAddedToAToolBarAndAMenuRunsItsMacroAndIsSaved)
{
    dialog->NewCommand();
    ASSERT_TRUE(Message().isEmpty()) << Message().toStdString();
    dialog->GetNameEdit()->setText(QStringLiteral("Hello"));
    dialog->GetMacroEdit()->setText(QStringLiteral("^C^C_CIRCLE 0,0 5"));
    // The name and macro are still only in the edit fields at this point. Adding the command to a
    // tool bar must take them along without an Apply in between.
    Choose(dialog->GetToolbarChoice(), QStringLiteral("Draw"));
    dialog->AddToToolbar();
    ASSERT_TRUE(Message().isEmpty()) << Message().toStdString();
    Choose(dialog->GetMenuChoice(), QStringLiteral("Draw"));
    dialog->AddToMenu();
    ASSERT_TRUE(dialog->Apply()) << Message().toStdString();

    // A live tool bar's object name is the id of its group, an underscore and its own id, so bars
    // with equal ids in two groups stay apart.
    auto* toolbar = mainWindow->findChild<CHmToolBarImpl*>(group->GetId() + QStringLiteral("_ID_TbDraw"));
    ASSERT_NE(toolbar, nullptr);
    ASSERT_FALSE(toolbar->actions().isEmpty());
    // A new button is added at the end, which is why the last action is the one to check. The
    // saved tool bar is checked at its end too.
    QAction* button = toolbar->actions().constLast();
    EXPECT_EQ(button->text(), QStringLiteral("Hello"));
    button->trigger();
    // The button's command starts once the click is over.
    QCoreApplication::sendPostedEvents();
    QAction* entry = MenuEntry(QStringLiteral("&Draw"), QStringLiteral("Hello"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    // One run comes from the button and one from the menu entry, so the same macro is expected
    // twice.
    EXPECT_EQ(Ran(), QStringList(2, QStringLiteral("^C^C_CIRCLE 0,0 5")));

    const auto saved = ReadBack(file);
    // The test does not know the id the new command was given, so it is looked up by its macro.
    // The button must then refer to that id.
    const CHmUIDefinitionPtr hello = saved->GetDefinitions().FindByCommand(QStringLiteral("^C^C_CIRCLE 0,0 5"));
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->GetName(), QStringLiteral("Hello"));
    const auto& toolbars = saved->GetToolbars().Items();
    const auto draw = std::find_if(toolbars.begin(), toolbars.end(),
                                   [](const auto& item) { return item->GetName() == QLatin1String("Draw"); });
    ASSERT_NE(draw, toolbars.end());
    EXPECT_EQ((*draw)->GetSubItems().Items().back()->GetDefinitionReference(), hello->GetId());
}

TEST_F(CustomizeDialogTest, ACommandIsDeletedOnlyOnceNoButtonRunsItAndTheButtonIsRemoved)
{
    dialog->NewCommand();
    dialog->GetNameEdit()->setText(QStringLiteral("Hello"));
    dialog->GetMacroEdit()->setText(QStringLiteral("^C^C_CIRCLE 0,0 5"));
    Choose(dialog->GetToolbarChoice(), QStringLiteral("Draw"));
    dialog->AddToToolbar();
    ASSERT_TRUE(Message().isEmpty()) << Message().toStdString();
    // Found in the model before any Apply, so adding the button has already committed the typed
    // macro. The pointer also keeps the definition readable after it is deleted from the group.
    const CHmUIDefinitionPtr hello = group->GetDefinitions().FindByCommand(QStringLiteral("^C^C_CIRCLE 0,0 5"));
    ASSERT_TRUE(hello);
    dialog->DeleteCommand();
    EXPECT_TRUE(Message().contains(QStringLiteral("Remove them first"))) << Message().toStdString();
    // The comparison is by object: the refused deletion must leave this very definition in place,
    // not a copy under the same id.
    EXPECT_EQ(group->GetDefinitions().Find(hello->GetId()), hello);

    // The button, chosen in its tool bar, is removed; the command then goes.
    QTreeWidgetItem* button = nullptr;
    // The command's name can stand at several places in the tree. The parent's text tells the
    // button in the tool bar from the other items, and top-level items have no parent to ask.
    for (QTreeWidgetItemIterator it(dialog->GetTree()); *it; ++it)
        if ((*it)->text(0) == QLatin1String("Hello") && (*it)->parent()
            && (*it)->parent()->text(0) == QLatin1String("Draw"))
            button = *it;
    ASSERT_NE(button, nullptr);
    dialog->GetTree()->setCurrentItem(button);
    dialog->RemoveEntry();
    ASSERT_TRUE(Message().isEmpty()) << Message().toStdString();
    // The use count is what stood in the way of the deletion. It has to fall to 0 with the last
    // button before DeleteCommand accepts.
    EXPECT_EQ(hello->GetUseCount(), 0);
    dialog->DeleteCommand();
    ASSERT_TRUE(Message().isEmpty()) << Message().toStdString();
    ASSERT_TRUE(dialog->Apply()) << Message().toStdString();

    const auto saved = ReadBack(file);
    EXPECT_FALSE(saved->GetDefinitions().FindByCommand(QStringLiteral("^C^C_CIRCLE 0,0 5")));
    // With the command gone from the definitions, a button that still had its name would point at
    // nothing, so the saved tool bars are searched as well.
    for (const auto& toolbar : saved->GetToolbars().Items())
        for (const auto& item : toolbar->GetSubItems().Items())
            EXPECT_NE(item->GetName(), QStringLiteral("Hello"));
}

TEST_F(CustomizeDialogTest, ANewCommandAddedToTheWindowMenuShowsThereAndRunsItsMacro)
{
    dialog->NewCommand();
    dialog->GetNameEdit()->setText(QStringLiteral("Hello"));
    dialog->GetMacroEdit()->setText(QStringLiteral("^C^C_CIRCLE 0,0 5"));
    Choose(dialog->GetMenuChoice(), QStringLiteral("Window"));
    dialog->AddToMenu();
    ASSERT_TRUE(dialog->Apply()) << Message().toStdString();

    QMenu* windowMenu = mainWindow->GetWindowMenu();
    // This menu is also filled when it is about to show, so the signal stands in for opening it.
    // It is reached through the window and not by its name in the menu bar.
    emit windowMenu->aboutToShow();
    QAction* hello = nullptr;
    for (QAction* action : windowMenu->actions())
        if (action->text() == QLatin1String("Hello"))
            hello = action;
    ASSERT_NE(hello, nullptr);
    hello->trigger();
    EXPECT_EQ(Ran(), QStringList {QStringLiteral("^C^C_CIRCLE 0,0 5")});
}

TEST_F(CustomizeDialogTest, TheKeysStartInTheTreeAndTabLeavesAKeyField)
{
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(QApplication::focusWidget(), dialog->GetTree());
    Select("ID_LINE");
    // Tab and Shift+Tab are tried in turn on the same field. The second round starts with the key
    // of the first still in it and expects a single Ctrl+Shift+J, so new typing must replace the
    // old key and not extend it.
    for (const bool forward : {true, false}) {
        QKeySequenceEdit* field = dialog->GetNewKeyEdit();
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(field, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        // The key typed stays, and Tab was no part of it.
        EXPECT_FALSE(field->hasFocus()) << forward;
        EXPECT_EQ(field->keySequence(), QKeySequence(QStringLiteral("Ctrl+Shift+J"))) << forward;
    }
}

TEST_F(CustomizeDialogTest, CancelLeavesTheFileByteIdenticalAndUndoesEveryEdit)
{
    const QByteArray before = Bytes(file);
    // The model is written to a side file before and after, which compares everything it saves at
    // once. The customization file alone would not show edits left in memory.
    const QString modelBefore = QDir::tempPath() + QStringLiteral("/before.xml");
    ASSERT_TRUE(group->SaveToFile(modelBefore));

    Select("ID_LINE");
    dialog->GetNameEdit()->setText(QStringLiteral("Segment"));
    dialog->GetMacroEdit()->setText(QStringLiteral("^C^C_PLINE"));
    dialog->GetNewKeyEdit()->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+J")));
    dialog->AssignShortcut();
    Choose(dialog->GetToolbarChoice(), QStringLiteral("Standard"));
    dialog->AddToToolbar();
    // Starting a new command moves the selection on from ID_LINE, so by now its edits are in the
    // model and Cancel has something real to undo.
    dialog->NewCommand();
    Choose(dialog->GetMenuChoice(), QStringLiteral("File"));
    dialog->AddToMenu();
    ASSERT_TRUE(dialog->SelectShortcut(group, QKeySequence(QStringLiteral("Ctrl+N"))));
    dialog->RemoveShortcut();
    ASSERT_TRUE(Message().isEmpty()) << Message().toStdString();
    dialog->reject();

    EXPECT_EQ(Bytes(file), before);
    const QString modelAfter = QDir::tempPath() + QStringLiteral("/after.xml");
    ASSERT_TRUE(group->SaveToFile(modelAfter));
    EXPECT_EQ(Bytes(modelAfter), Bytes(modelBefore));
    // The live menu still has an entry under the old name, so the canceled rename to "Segment" did
    // not reach the window.
    EXPECT_NE(MenuEntry(QStringLiteral("&Draw"), QStringLiteral("Line")), nullptr);
}

TEST_F(CustomizeDialogTest, AGroupThatCannotBeWrittenStopsTheApplyBeforeAnyFileIsTouched)
{
    // Read from outside the profile's folders: it may not be written back.
    const QString partial = QDir::tempPath() + QStringLiteral("/elsewhere/extras.xml");
    CHmUIGroupImpl* extras = LoadExtras(partial);
    ASSERT_NE(extras, nullptr);
    const QByteArray main = Bytes(file);
    const QByteArray other = Bytes(partial);
    const QString macro = Definition("ID_LINE")->GetCommand();

    Select("ID_LINE");
    dialog->GetMacroEdit()->setText(QStringLiteral("^C^C_XLINE"));
    // Moving here commits the macro of ID_LINE, so both groups have changes when Apply runs.
    // Saving them one after the other would write the main file before the failure of Extras came
    // up.
    ASSERT_TRUE(dialog->SelectDefinition(extras, QStringLiteral("ID_HELLO")));
    dialog->GetMacroEdit()->setText(QStringLiteral("^C^C_ARC"));
    EXPECT_FALSE(dialog->Apply());
    EXPECT_TRUE(Message().contains(QStringLiteral("not saved")));
    EXPECT_TRUE(Message().contains(QStringLiteral("Extras cannot be saved"))) << Message().toStdString();
    EXPECT_EQ(Bytes(file), main);
    EXPECT_EQ(Bytes(partial), other);

    // The failed Apply must not count as a new starting point: Cancel still brings back the macros
    // of both groups from before the edits.
    dialog->reject();
    EXPECT_EQ(Bytes(file), main);
    EXPECT_EQ(Definition("ID_LINE")->GetCommand(), macro);
    EXPECT_EQ(extras->GetDefinitions().Find(QStringLiteral("ID_HELLO"))->GetCommand(), QStringLiteral("^C^C_CIRCLE"));
}

// ---- the command ----------------------------------------------------------------------------

class CustomizeCommandTest : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        // These tests use the program's own customization manager and not a local one, so it has
        // to be set up before the command can open its dialog.
        services->InitializeUI();
        Settle();
        ASSERT_NE(HmLiveUI::Manager(), nullptr);
    }
    // Runs the work and answers the dialog, if one shows, with Cancel; true
    // when it showed.
    bool RunAnswering(const std::function<void()>& work)
    {
        // The answer has to be in place before the work starts, because a modal dialog blocks
        // inside the call that opens it. It stays alive through the loop below, as the dialog may
        // also open from events handled after the work returns.
        const OrlixTest::ModalAnswer<CHmCustomizeDialog> answer([](CHmCustomizeDialog& dialog) { dialog.reject(); });
        work();
        for (int i = 0; i < 5; ++i)
            Settle();
        return answer.Shown();
    }
    // Picks the main window's menu entry.
    bool PickCustomize()
    {
        return RunAnswering([this] { mainWindow->OnCustomize(); });
    }
};

TEST_F(CustomizeCommandTest, TheDialogShowsOnlyWithTheMainWindowShownAndWithOrWithoutADrawing)
{
    // The window has not been shown yet, so the command writes its message to the history and no
    // dialog opens.
    EXPECT_FALSE(PickCustomize());
    EXPECT_TRUE(HistoryLines().contains(QStringLiteral("The Customize Interface dialog needs the main window.")))
        << HistoryLines().join(u'|').toStdString();

    mainWindow->show();
    Settle();
    EXPECT_TRUE(PickCustomize());

    // A script that names the command gets the message, not the dialog.
    const QString script = QDir::tempPath() + QStringLiteral("/customize.scr");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("_CUSTOMIZE\n");
    file.close();
    // The argument list below takes bare pointers, so both strings are kept in named variables
    // that live until the call returns.
    const std::u16string load = u"_LOADSCRIPT";
    const std::u16string path = script.toStdU16String();
    EXPECT_FALSE(RunAnswering([&] {
        OdResBufPtr result;
        // The list alternates a type with its value and ends with kRtNone, which tells the call
        // where the arguments stop.
        ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, load.c_str(), OdResBuf::kRtString,
                           path.c_str(), OdResBuf::kRtNone);
    }));
    // Two messages are expected: the one from the pick before the window was shown and the one
    // from the script. The two picks that opened the dialog must add none.
    EXPECT_EQ(HistoryLines().filter(QStringLiteral("needs the main window")).size(), 2)
        << HistoryLines().join(u'|').toStdString();

    // With no drawing open the dialog must still show, so the command may not depend on a current
    // document.
    manager->CloseAllDocuments();
    Settle();
    EXPECT_TRUE(PickCustomize());
}

} // namespace
