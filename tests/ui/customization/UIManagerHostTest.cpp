// What the manager takes from the program around it (file search, the
// profile's Tool Matrix settings, language changes) and what it tells its
// reactors.

#include "CustomizationTestSupport.h"

#include "drawing/OdEditor.h"
#include "settings/CHmSettingsImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace CustomizationTest;

namespace {

// Makes one group with two menus, M2 nested in M1, three tool bars of which the last has no uid,
// and one definition that M2 uses. The tests count on these numbers. The partials text goes into
// the file list as it stands, so it must be complete partial_file elements.
QByteArray GroupFile(const char* name, const char* id, const char* partials = "")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui><partial_file_list>") + partials
           + "</partial_file_list><group name=\"" + name + "\" id=\"" + id
           + "\"><menus><menu UID=\"M1\" name=\"File\" definition_ref=\"\">"
             "<menu UID=\"M2\" name=\"New\" definition_ref=\"ID_NEW\"/></menu></menus>"
             "<toolbars><toolbar UID=\"T1\" name=\"Std\" definition_ref=\"\"/>"
             "<toolbar UID=\"T2\" name=\"Draw\" definition_ref=\"\"/><toolbar name=\"NoUid\" definition_ref=\"\"/>"
             "</toolbars><definitions><definition id=\"ID_NEW\" name=\"New\" command=\"_NEW\"/></definitions>"
             "</group></ui>\n";
}

class Recorder : public CHmUIReactor
{
public:
    void OnToolbarItemCreated(CHmUIToolbarItem*) override { ++toolbarsMade; }
    void OnDefinitionCreated(CHmUIItemDefinition*) override { ++definitionsMade; }
    void OnMenuItemCreated(CHmUIMenuItem*) override { ++menusMade; }
    void OnToolbarItemDeleted(CHmUIToolbarItem*) override { ++toolbarsGone; }
    void OnDefinitionDeleted(CHmUIItemDefinition*) override { ++definitionsGone; }
    void OnMenuItemDeleted(CHmUIMenuItem*) override { ++menusGone; }
    // The parameter hides the member of the same name, hence this->. The values are kept in order,
    // so a test can tell showing from hiding and notice a repeated announcement.
    void OnToolbarShown(CHmUIToolbarItem*, bool shown) override { this->shown.push_back(shown); }
    int toolbarsMade = 0, definitionsMade = 0, menusMade = 0;
    int toolbarsGone = 0, definitionsGone = 0, menusGone = 0;
    std::vector<bool> shown;
};

class HostTest : public testing::Test
{
protected:
    // Only the main file is prepared and Initialize is left to the tests, because a host has to be
    // set before the files are read. Tests that need a start-up group add its file themselves.
    void SetUp() override
    {
        profile = OrlixTest::MakeFolder(QStringLiteral("profile"));
        files.mainFile = WriteFile(profile, QStringLiteral("orlix.xml"), GroupFile("Orlix", "{main}"));
        files.writableFolders = QStringList {profile};
    }
    QString profile;
    CHmUIStartupFiles files;
};

TEST_F(HostTest, ReactorsHearOfEveryItemMadeAndDestroyed)
{
    // Both recorders stand outside the inner scope, so they outlive the manager that holds their
    // addresses and can still be read after it is gone.
    Recorder recorder;
    Recorder twice;
    {
        CHmUIImpl ui;
        ui.AddReactor(&recorder);
        // The registration object enters its reactor on construction and takes it off on
        // destruction, so the direct AddReactor that follows is a second entry and is refused.
        CHmUIReactorRegistration registration(ui, twice);
        EXPECT_FALSE(ui.AddReactor(&twice));
        ui.Initialize(files);
        // The counts are those of GroupFile: one definition, M1 and the nested M2, and three tool
        // bars including the one without a uid.
        EXPECT_EQ(recorder.definitionsMade, 1);
        EXPECT_EQ(recorder.menusMade, 2);
        EXPECT_EQ(recorder.toolbarsMade, 3);
        EXPECT_EQ(twice.menusMade, 2);

        auto toolbar = ui.GetMainGroup()->GetToolbars().GetAt(0);
        ui.SetToolbarShown(toolbar, true);
        ui.SetToolbarShown(toolbar, false);
        EXPECT_EQ(recorder.shown, (std::vector<bool> {true, false}));
        // An item is reported gone when its last owner lets go. If this pointer were kept, T1
        // would survive ReleaseAll and the count of tool bars gone would stop at 2 instead of 3.
        toolbar.reset();

        // A transient item is announced too, and gone when its owner lets go.
        ui.NewTransientMenuItem().reset();
        EXPECT_EQ(recorder.menusMade, 3);
        EXPECT_EQ(recorder.menusGone, 1);
        // The two menus from the file go now, and with the transient one before them that makes 3.
        ui.ReleaseAll();
        EXPECT_EQ(recorder.definitionsGone, 1);
        EXPECT_EQ(recorder.menusGone, 3);
        EXPECT_EQ(recorder.toolbarsGone, 3);
        // With the recorder taken off, the second load makes two more menus and its count stays at
        // 3. The other reactor is still registered and does hear this load.
        ui.RemoveReactor(&recorder);
        ui.Initialize(files);
        EXPECT_EQ(recorder.menusMade, 3);
    }
    // The registration ended with its scope, before the manager; nothing is
    // heard after the manager's end either.
    EXPECT_EQ(twice.menusGone, 3);

    // The item is owned out here and so outlives its manager. Its destruction afterwards must
    // neither reach for the ended manager nor be reported, and the recorder, which was not taken
    // off this time, still stands at 3.
    std::shared_ptr<CHmUIMenuItemImpl> survivor;
    {
        CHmUIImpl ui;
        ui.AddReactor(&recorder);
        survivor = ui.NewMenuItem();
    }
    survivor.reset();
    EXPECT_EQ(recorder.menusGone, 3);
}

TEST_F(HostTest, RootToolbarsKeepTheirToolMatrixStateInTheProfile)
{
    CHmSettingsImpl settings(1, CHmString(profile + QStringLiteral("/profile.xml")), false);
    settings.Open();
    ASSERT_TRUE(settings.IsOpen());
    // The last part of the path is the tool bar's uid, which gives each tool bar a settings group
    // of its own.
    const CHmString t1(QStringLiteral("preferences_matrixtoolbar/toolbars/T1"));
    settings.SetIntValue(t1, CHmString("expanded"), 0);
    settings.SetIntValue(t1, CHmString("index"), 3);
    // T2 gets an index but no "expanded" value. The group's existence is enough to put the bar in
    // the Tool Matrix, and the missing value reads as not expanded.
    settings.SetIntValue(CHmString("preferences_matrixtoolbar/toolbars/T2"), CHmString("index"), 1);

    CHmUIImpl ui;
    CHmUIHost host;
    // The manager receives the address of a local object. The settings are declared before the
    // manager, so they are destroyed after it.
    host.profileSettings = [&settings] { return &settings; };
    // The position reported for T1 is 7, unlike the stored 3, so the checks can tell the value
    // read from the profile from the one asked for while saving.
    host.toolMatrixIndex = [](const QString& uid) { return uid == QLatin1String("T1") ? 7 : -1; };
    ui.SetHost(host);
    ui.Initialize(files);
    const auto& toolbars = ui.GetMainGroup()->GetToolbars();
    ASSERT_EQ(toolbars.GetCount(), 3);
    EXPECT_TRUE(toolbars.GetAt(0)->toolMatrix);
    EXPECT_FALSE(toolbars.GetAt(0)->expanded);
    EXPECT_EQ(toolbars.GetAt(0)->toolMatrixIndex, 3);
    EXPECT_TRUE(toolbars.GetAt(1)->toolMatrix);
    EXPECT_TRUE(toolbars.GetAt(1)->expanded == false);
    // Without a uid there is no settings group of its own to mean anything.
    EXPECT_FALSE(toolbars.GetAt(2)->toolMatrix);
    EXPECT_TRUE(toolbars.GetAt(2)->expanded);

    // Saving stores the index the Tool Matrix has now, and empties the group
    // of a tool bar that left it; the file never holds the state.
    toolbars.GetAt(1)->toolMatrix = false;
    ASSERT_TRUE(ui.SaveAll());
    // The stored index went from 3 to the host's 7, while the tool bar object keeps the 3 it was
    // loaded with: saving does not write back into the item.
    EXPECT_EQ(settings.GetIntValue(t1, CHmString("index")), 7);
    EXPECT_EQ(toolbars.GetAt(0)->toolMatrixIndex, 3);
    EXPECT_FALSE(settings.GroupExists(CHmString("preferences_matrixtoolbar/toolbars/T2")));
    EXPECT_FALSE(ReadFile(files.mainFile).contains("expanded"));
}

TEST_F(HostTest, PartialFilesAreSearchedForBeforeTheMainFilesFolder)
{
    const QString support = OrlixTest::MakeFolder(QStringLiteral("support"));
    WriteFile(support, QStringLiteral("found.xml"), GroupFile("Found", "{found}"));
    // This replaces the main file under the path SetUp already stored, now with one partial file
    // listed. That file exists in the support folder and not beside the main file, so it can be
    // loaded only through the host's answer.
    WriteFile(profile, QStringLiteral("orlix.xml"),
              GroupFile("Orlix", "{main}", "<partial_file file_name=\"found.xml\"/>"));
    QStringList asked;
    CHmUIImpl ui;
    CHmUIHost host;
    // An empty string tells the manager that the name was not found. Both captured variables are
    // declared before the manager, so they outlive the function it keeps.
    host.findFile = [&asked, &support](const QString& name) {
        asked.append(name);
        return QFileInfo::exists(support + QLatin1Char('/') + name) ? support + QLatin1Char('/') + name : QString();
    };
    ui.SetHost(host);
    ui.Initialize(files);
    EXPECT_EQ(asked, QStringList {QStringLiteral("found.xml")});
    ASSERT_TRUE(ui.FindGroup(QStringLiteral("Found")));
    // The group keeps the name as the main file lists it, not the full path the search returned.
    EXPECT_EQ(ui.FindGroup(QStringLiteral("Found"))->GetFileName(), QStringLiteral("found.xml"));
}

TEST_F(HostTest, AMenuFileOfALoadedGroupIsRefusedAndNothingWritten)
{
    CHmUIImpl ui;
    ui.Initialize(files);
    // The menu group in the file is called "Orlix", a name the main group already has. The refusal
    // has to come before an again.xml is put beside it.
    WriteFile(profile, QStringLiteral("again.mnu"), "***MENUGROUP=Orlix\n***POP1\nID_X [X]\nID_A [A]_a\n");
    EXPECT_FALSE(ui.LoadPartialFile(QStringLiteral("again.mnu")));
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/again.xml")));
}

TEST_F(HostTest, AGroupIsSavedBackUnderItsCompleteBaseName)
{
    // The name has two dots. Its complete base name is "my.menu"; cutting at the first dot would
    // give "my" and save to my.xml, which the last check rules out.
    files.mainFile = WriteFile(profile, QStringLiteral("my.menu.xml"), GroupFile("Orlix", "{main}"));
    CHmUIImpl ui;
    ui.Initialize(files);
    // The change makes it visible in the text which file the save wrote.
    ui.GetMainGroup()->GetDefinitions().Find(QStringLiteral("ID_NEW"))->SetName(QStringLiteral("Changed"));
    ASSERT_TRUE(ui.SaveAll());
    EXPECT_TRUE(ReadFile(files.mainFile).contains("name=\"Changed\""));
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/my.xml")));
}

TEST_F(HostTest, ALanguageChangeSavesEverythingOnce)
{
    // The editor must exist before the manager listens to it and until the manager is gone, so the
    // manager lives in an inner scope that closes before odedUninitialize.
    odedInitialize();
    {
        int language = 2;
        int changes = 0;
        CHmUIImpl ui;
        CHmUIHost host;
        // The manager asks the host for the language instead of taking it from the event. The
        // function reads the local variable, so assigning to that variable is how the test changes
        // the language.
        host.language = [&language] { return language; };
        host.languageChanged = [&changes] { ++changes; };
        ui.SetHost(host);
        ui.Initialize(files);
        ui.ListenForLanguageChanges();
        // This edit is not saved by the test. Its appearance in the file is the sign that the
        // language change triggered a save.
        ui.GetMainGroup()->SetName(QStringLiteral("Renamed"));
        OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get());
        ASSERT_FALSE(editor.isNull());

        // Set to the value it had: nothing happens.
        editor->FireSysVarChanged(nullptr, OdString(u"LANGUAGE"));
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(ReadFile(files.mainFile).contains("Renamed"));

        // Now the value differs from the 2 known before, so the same event leads to a save and one
        // call to the host. An event for another variable then leaves the count at 1.
        language = 1;
        editor->FireSysVarChanged(nullptr, OdString(u"LANGUAGE"));
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(ReadFile(files.mainFile).contains("Renamed"));
        editor->FireSysVarChanged(nullptr, OdString(u"OSMODE"));
        EXPECT_EQ(changes, 1);
    }
    odedUninitialize();
}

TEST_F(HostTest, TheScreenShowsTheStartupOrTheCurrentWorkspace)
{
    files.startupMenuFile = WriteFile(profile, QStringLiteral("menu.xml"), GroupFile("StartupMenu", "{start}"));
    QStringList stored;
    CHmUIImpl ui;
    CHmUIHost host;
    host.currentWorkspaceChanged = [&stored](const QString& name) { stored.append(name); };
    ui.SetHost(host);
    // There are no workspace files and no stored name, so "Classic Default" becomes the current
    // workspace and its name is passed to the host.
    ui.Initialize(files);
    // The workspace chosen at start-up is the profile's from then on.
    EXPECT_EQ(stored, QStringList {QStringLiteral("Classic Default")});
    ASSERT_TRUE(ui.GetRootMenuItems());
    // The addresses are compared: the manager returns the workspace's own list, not a copy, and
    // which workspace it belongs to depends on the mode.
    EXPECT_EQ(ui.GetRootMenuItems(), &ui.GetStartupWorkspace()->GetRootMenuItems());
    ui.SetMode(1);
    EXPECT_EQ(ui.GetRootMenuItems(), &ui.GetCurrentWorkspace()->GetRootMenuItems());
    EXPECT_EQ(ui.GetRootToolbarItems(), &ui.GetCurrentWorkspace()->GetRootToolbarItems());
    ui.SetCleanScreenFlag(true);
    EXPECT_FALSE(ui.GetRootToolbarItems());
    ui.SetCleanScreenFlag(false);

    // A tool bar made at run time is shown, never saved, and goes entirely.
    EXPECT_FALSE(ui.AddToolbar(QStringLiteral("Mine"), QStringLiteral("Nobody")));
    auto mine = ui.AddTransientToolbar(QStringLiteral("Mine"), QStringLiteral("Orlix"));
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->IsTransient());
    // The object name begins with the id of the group the tool bar was added to, followed by a
    // fixed marker for bars made at run time.
    EXPECT_TRUE(mine->GetObjectName().startsWith(QStringLiteral("{main}_TTB_")));
    ui.SetToolbarShown(mine, true);
    // The root list holds weak pointers, so an entry has to be locked before it can be compared.
    EXPECT_EQ(ui.GetRootToolbarItems()->back().lock(), mine);
    ASSERT_TRUE(ui.SaveAll());
    EXPECT_FALSE(ReadFile(files.mainFile).contains("Mine"));
    ui.DestroyToolbar(mine);
    EXPECT_FALSE(ui.GetMainGroup()->GetToolbars().Contains(mine.get()));
    // The test for an empty list must come first, as back() on an empty list is undefined.
    EXPECT_TRUE(ui.GetRootToolbarItems()->empty() || ui.GetRootToolbarItems()->back().lock() != mine);
}

TEST_F(HostTest, ContextMenuExtensionsAreKeyedByObjectTypeAndCommand)
{
    class Extension : public CHmUIContextMenuExtension
    {
    public:
        CHmUIMenuItem* GetMenuItem(const QString&, const std::vector<unsigned long long>&) override { return nullptr; }
        void Done() override {}
    } first, second;
    CHmUIImpl ui;
    ui.AddCommandContextMenu(QStringLiteral("line"), &first);
    EXPECT_EQ(ui.FindCommandContextMenu(QStringLiteral("Line")), &first);
    ui.RemoveCommandContextMenu(QStringLiteral("LINE"));
    EXPECT_FALSE(ui.FindCommandContextMenu(QStringLiteral("line")));

    // Object types keep their case; a second add replaces the first.
    ui.AddObjectContextMenu(QStringLiteral("AcDbLine"), &first);
    ui.AddObjectContextMenu(QStringLiteral("AcDbLine"), &second);
    EXPECT_EQ(ui.FindObjectContextMenu(QStringLiteral("AcDbLine")), &second);
    EXPECT_FALSE(ui.FindObjectContextMenu(QStringLiteral("ACDBLINE")));

    // The same extension added twice is held once, so a single removal empties the list.
    ui.AddDefaultContextMenu(&first);
    ui.AddDefaultContextMenu(&first);
    EXPECT_EQ(ui.GetDefaultContextMenus().size(), 1u);
    ui.RemoveDefaultContextMenu(&first);
    EXPECT_TRUE(ui.GetDefaultContextMenus().empty());
}

TEST_F(HostTest, StartupDefinitionsAndFileCommandsNeedNoDrawing)
{
    files.startupMenuFile = WriteFile(profile, QStringLiteral("menu.xml"), GroupFile("StartupMenu", "{start}"));
    // Adds ID_LINE to the main group's definitions. The start-up group has ID_NEW but not ID_LINE,
    // which gives one definition on either side of the rule.
    WriteFile(profile, QStringLiteral("orlix.xml"),
              QByteArray(GroupFile("Orlix", "{main}")).replace("</definitions>", "<definition id=\"ID_LINE\" name=\"Line\"/></definitions>"));
    CHmUIImpl ui;
    ui.Initialize(files);
    EXPECT_FALSE(ui.GetMainGroup()->GetDefinitions().Find(QStringLiteral("ID_NEW"))->RequiresDocument());
    EXPECT_TRUE(ui.GetMainGroup()->GetDefinitions().Find(QStringLiteral("ID_LINE"))->RequiresDocument());
    // The match is exact.
    EXPECT_TRUE(ui.NewDefinition(QStringLiteral("id_new"))->RequiresDocument());
    auto startup = ui.NewDefinition(QStringLiteral("ID_LINE"));
    ui.GetStartupGroup()->GetDefinitions().Remove(ui.GetStartupGroup()->GetDefinitions().Find(QStringLiteral("ID_NEW")).get());
    // Being in the start-up group is what counts here: the main group's definition with the same
    // id, ID_LINE, was seen to need a document above.
    ASSERT_TRUE(ui.GetStartupGroup()->GetDefinitions().Add(startup));
    EXPECT_FALSE(startup->RequiresDocument());
}

TEST_F(HostTest, ItemsBindTheirOwnGroupsDefinitions)
{
    // Both groups come from the same template, so each has its own ID_NEW. That is what makes it
    // possible to see which of the two an item was bound to.
    WriteFile(profile, QStringLiteral("part.xml"), GroupFile("Part", "{part}"));
    files.startupMenuFile = WriteFile(profile, QStringLiteral("menu.xml"), GroupFile("StartupMenu", "{start}"));
    CHmUIImpl ui;
    ui.Initialize(files);
    ASSERT_TRUE(ui.LoadPartialFile(QStringLiteral("part.xml")));
    CHmUIGroupImpl& main = *ui.GetMainGroup();
    CHmUIGroupImpl& part = *ui.FindGroup(QStringLiteral("Part"));
    const CHmUIDefinitionPtr partNew = part.GetDefinitions().Find(QStringLiteral("ID_NEW"));
    const int partUses = partNew->GetUseCount();

    // The same id in the item's group: that one is bound.
    auto entry = ui.NewMenuItem();
    // The entry joins the main group first and is given the definition afterwards, so the choice
    // of the group's own definition is made in SetDefinition. The count of the other group's
    // definition must not move.
    main.GetMenus().Append(entry);
    entry->SetDefinition(partNew);
    EXPECT_EQ(entry->GetDefinition().get(), main.GetDefinitions().Find(QStringLiteral("ID_NEW")).get());
    EXPECT_EQ(partNew->GetUseCount(), partUses);

    // An id the group lacks: a copy is added to it.
    auto other = ui.NewDefinition(QStringLiteral("ID_OTHER"));
    other->SetCommand(QStringLiteral("_OTHER"));
    ASSERT_TRUE(part.GetDefinitions().Add(other));
    auto button = ui.NewToolbarItem();
    // Here the order is reversed: the button is bound while it belongs to no group, and joining
    // the main group's tool bar is what replaces its definition with the copy.
    button->SetDefinition(other);
    main.GetToolbars().GetAt(0)->GetSubItems().Append(button);
    const CHmUIDefinitionPtr copy = main.GetDefinitions().Find(QStringLiteral("ID_OTHER"));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), other.get());
    EXPECT_EQ(copy->GetCommand(), QStringLiteral("_OTHER"));
    EXPECT_EQ(button->GetDefinition().get(), copy.get());

    // Buttons are shown with their tool bar; a change to what is already so is not announced.
    Recorder recorder;
    CHmUIReactorRegistration registration(ui, recorder);
    ui.SetToolbarShown(button, true);
    const auto toolbar = main.GetToolbars().GetAt(0);
    ui.SetToolbarShown(toolbar, true);
    ui.SetToolbarShown(toolbar, true);
    EXPECT_EQ(recorder.shown, std::vector<bool> {true});
    EXPECT_TRUE(ui.IsToolbarShown(*toolbar));
    EXPECT_FALSE(ui.IsToolbarShown(*button));
}

TEST_F(HostTest, WhatACollectionRemovesLetsGoOfItsCommands)
{
    files.startupMenuFile = WriteFile(profile, QStringLiteral("menu.xml"), GroupFile("StartupMenu", "{start}"));
    CHmUIImpl ui;
    ui.Initialize(files);
    CHmUIGroupImpl& main = *ui.GetMainGroup();
    const CHmUIDefinitionPtr made = ui.NewDefinition(QStringLiteral("ID_MINE"));
    ASSERT_TRUE(main.GetDefinitions().Add(made));
    const auto toolbar = main.GetToolbars().GetAt(0);

    // A button moved stays bound; one removed lets go, and the command can go.
    auto button = ui.NewToolbarItem();
    button->SetDefinition(made);
    toolbar->GetSubItems().Append(button);
    ASSERT_EQ(made->GetUseCount(), 1);
    // Take and Remove differ in the binding. Take hands the button out with its definition, ready
    // to be inserted elsewhere; Remove clears the definition even though the caller still owns the
    // button.
    ASSERT_TRUE(toolbar->GetSubItems().Take(button.get()));
    toolbar->GetSubItems().Insert(0, button);
    EXPECT_EQ(button->GetDefinition().get(), made.get());
    EXPECT_FALSE(ui.RemoveDefinition(made.get()));
    EXPECT_TRUE(toolbar->GetSubItems().Remove(button.get()));
    EXPECT_FALSE(button->GetDefinition());
    EXPECT_EQ(made->GetUseCount(), 0);

    // A key and a tablet menu's cells likewise.
    auto key = std::make_shared<CHmUIAcceleratorImpl>();
    key->SetDefinition(made);
    main.GetAccelerators().Append(key);
    auto tablet = std::make_shared<CHmUITabletMenuImpl>();
    // A new tablet menu has no cells, so it is sized to 2 by 2 before two of them are bound. The
    // key and the two cells make 1 + 2 = 3 uses.
    ASSERT_TRUE(tablet->SetRowCount(2) && tablet->SetColumnCount(2));
    ASSERT_TRUE(tablet->SetItem(0, 0, made) && tablet->SetItem(1, 1, made));
    ASSERT_TRUE(main.GetTabletMenus().Add(tablet));
    EXPECT_EQ(made->GetUseCount(), 3);
    EXPECT_TRUE(main.GetAccelerators().Remove(key.get()));
    EXPECT_TRUE(main.GetTabletMenus().Remove(tablet.get()));
    EXPECT_EQ(made->GetUseCount(), 0);
    // Emptied, not shrunk.
    EXPECT_EQ(tablet->GetRowCount(), 2);
    EXPECT_FALSE(tablet->GetItem(1, 1));
    EXPECT_TRUE(ui.RemoveDefinition(made.get()));
    EXPECT_FALSE(main.GetDefinitions().Find(QStringLiteral("ID_MINE")));

    // A tool bar its group removes leaves every workspace, the start-up one too.
    ui.SetMode(1);
    ui.SetToolbarShown(toolbar, true);
    ASSERT_TRUE(ui.IsToolbarShown(*toolbar));
    // The local pointer keeps the tool bar alive after the removal. A weak entry left in some
    // workspace would therefore still lock to it and be caught by the loop, instead of passing as
    // expired.
    EXPECT_TRUE(main.GetToolbars().Remove(toolbar.get()));
    for (CHmUIWorkspaceImpl* workspace : ui.WorkspaceList(true))
        for (const auto& weak : workspace->GetRootToolbarItems())
            EXPECT_NE(weak.lock(), toolbar);
}

} // namespace
