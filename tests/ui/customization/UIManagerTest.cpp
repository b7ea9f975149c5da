// The user-interface manager's registry, its start-up loading from the
// shipped and profile files, and saving.

#include "CustomizationTestSupport.h"

#include "ui/customization/CHmUIImpl.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>

using namespace CustomizationTest;

namespace {

// The uids M1 and T1 are the same in each group made here, so a workspace reference is unique only
// together with the group id. The extra text is placed in the partial file list.
QByteArray GroupFile(const char* name, const char* id, const char* extra = "")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui><partial_file_list>") + extra
           + "</partial_file_list><group name=\"" + name + "\" id=\"" + id
           + "\"><menus><menu UID=\"M1\" name=\"File\" definition_ref=\"\"/></menus>"
             "<toolbars><toolbar UID=\"T1\" name=\"Std\" definition_ref=\"\"/></toolbars>"
             "<definitions><definition id=\"ID_NEW\" name=\"New\" command=\"_NEW\"/></definitions></group></ui>\n";
}

// Of the two menu references the second names a group that does not exist, and of the two tool bar
// references the second is to a bar that is not shown. Each pair therefore gives two stored
// references and one root item.
QByteArray WorkspaceFile(const char* name, const char* groupId, const char* window = "")
{
    return QByteArray("<?xml version=\"1.0\"?>\n<workspace><workspace><name workspace_name=\"") + name
           + "\"/><status_bar_visible/><root_menu_items><menu group_id=\"" + groupId
           + "\" uid=\"M1\"/><menu group_id=\"{nowhere}\" uid=\"M1\"/></root_menu_items>"
             "<root_toolbar_items><toolbar group_id=\""
           + groupId + "\" uid=\"T1\"/><toolbar group_id=\"" + groupId
           + "\" uid=\"id_tbvsta\"/></root_toolbar_items><dockable_windows>" + window
           + "</dockable_windows></workspace></workspace>\n";
}

class ManagerTest : public testing::Test
{
protected:
    // Two folders stand for the installation and the user's profile, and only the profile is
    // writable. The main file lists part.xml, so "Part" is loaded along with it. The file names
    // run against the workspace names, b.xml holding "Drafting" and a.xml "Annotate". Tests call
    // Initialize themselves, so they can replace files first.
    void SetUp() override
    {
        shipped = OrlixTest::MakeFolder(QStringLiteral("shipped"));
        profile = OrlixTest::MakeFolder(QStringLiteral("profile"));
        QDir(profile).mkpath(QStringLiteral("Workspace"));
        files.startupMenuFile = WriteFile(shipped, QStringLiteral("menu.xml"), GroupFile("StartupMenu", "{start}"));
        files.shippedMainFile = WriteFile(shipped, QStringLiteral("orlix.xml"), GroupFile("Orlix", "{main}"));
        files.shippedWorkspaceFile =
            WriteFile(shipped, QStringLiteral("default.xml"), WorkspaceFile("Classic Default", "{main}"));
        files.mainFile = WriteFile(profile, QStringLiteral("orlix.xml"),
                                   GroupFile("Orlix", "{main}", "<partial_file file_name=\"part.xml\"/>"));
        files.workspaceFolders = QStringList {profile + QStringLiteral("/Workspace")};
        files.writableFolders = QStringList {profile};
        WriteFile(profile, QStringLiteral("part.xml"), GroupFile("Part", "{part}"));
        WriteFile(profile + QStringLiteral("/Workspace"), QStringLiteral("b.xml"),
                  WorkspaceFile("Drafting", "{main}", "<window object_name=\"CommandWindow\" name=\"Command\"/>"));
        WriteFile(profile + QStringLiteral("/Workspace"), QStringLiteral("a.xml"), WorkspaceFile("Annotate", "{part}"));
    }
    QString shipped;
    QString profile;
    CHmUIStartupFiles files;
    CHmUIImpl ui;
};

TEST_F(ManagerTest, StartUpLoadsTheShippedAndProfileFiles)
{
    ui.Initialize(files);
    ASSERT_TRUE(ui.GetStartupGroup());
    EXPECT_EQ(ui.GetStartupGroup()->GetName(), QStringLiteral("StartupMenu"));
    ASSERT_TRUE(ui.GetStartupWorkspace());
    // The start-up workspace is not read from a file here; its one root menu matches the single
    // menu of the start-up group.
    EXPECT_EQ(ui.GetStartupWorkspace()->GetRootMenuItems().size(), 1u);
    ASSERT_TRUE(ui.GetMainGroup());
    EXPECT_TRUE(ui.GetMainGroup()->IsMain());
    EXPECT_TRUE(ui.FindGroup(QStringLiteral("Part")));
    // The plain list leaves the start-up group out and counts "Orlix" and "Part". With true the
    // start-up group is added at the end.
    EXPECT_EQ(ui.GroupList().size(), 2u);
    EXPECT_EQ(ui.GroupList(true).back(), ui.GetStartupGroup());

    // No stored name: "Classic Default" is not there, the first by name is current.
    ASSERT_TRUE(ui.GetCurrentWorkspace());
    EXPECT_EQ(ui.GetCurrentWorkspace()->GetName(), QStringLiteral("Annotate"));
    CHmUIWorkspaceImpl* drafting = ui.FindWorkspace(QStringLiteral("Drafting"));
    ASSERT_TRUE(drafting);
    // The unresolved reference stays; the macro host's tool bar is not shown.
    EXPECT_EQ(drafting->GetMenuReferences().size(), 2u);
    EXPECT_EQ(drafting->GetRootMenuItems().size(), 1u);
    EXPECT_EQ(drafting->GetRootToolbarItems().size(), 1u);
    EXPECT_TRUE(drafting->IsStatusBarVisible());
    // A window element without "dockable"/"visible" is neither.
    ASSERT_EQ(drafting->GetDockableWindows().Records().size(), 1u);
    EXPECT_FALSE(drafting->GetDockableWindows().Records()[0].visible);
    EXPECT_FALSE(drafting->GetDockableWindows().Records()[0].dockable);
    // The backup is there straight after loading, before anything is saved. It is made for a
    // workspace that could be read; the test with a damaged file finds none.
    EXPECT_TRUE(QFileInfo::exists(profile + QStringLiteral("/Workspace/b.bak")));

    EXPECT_TRUE(ui.SaveAll());
    // A separate workspace object reads the file without a manager, so its references are exactly
    // what was written and nothing has been resolved or dropped on the way in.
    CHmUIWorkspaceImpl reread;
    ASSERT_TRUE(reread.LoadFile(profile + QStringLiteral("/Workspace/b.xml")));
    // Saving keeps only references that resolve, and the macro host's
    // hidden tool bar for the platforms that have one.
    EXPECT_EQ(reread.GetMenuReferences().size(), 1u);
    ASSERT_EQ(reread.GetToolbarReferences().size(), 2u);
    EXPECT_EQ(reread.GetToolbarReferences()[1].second, QStringLiteral("id_tbvsta"));
}

TEST_F(ManagerTest, ADamagedFileIsReportedTheShippedOneUsedAndTheFileKept)
{
    // The catcher is set up before Initialize, because the reports are made while the files are
    // being read.
    ReportCatcher reports;
    // Both texts break off before their elements are closed, so the XML cannot be parsed to its
    // end.
    const QByteArray damagedMain = "<ui><group name=\"Orlix\"";
    const QByteArray damagedWorkspace = "<workspace><workspace>";
    WriteFile(profile, QStringLiteral("orlix.xml"), damagedMain);
    WriteFile(profile + QStringLiteral("/Workspace"), QStringLiteral("b.xml"), damagedWorkspace);

    ui.Initialize(files);
    ASSERT_TRUE(ui.GetMainGroup());
    EXPECT_EQ(ui.GetMainGroup()->GetName(), QStringLiteral("Orlix"));
    // The definition proves that the group has content from the shipped main file and is not just
    // an empty group of the expected name.
    EXPECT_TRUE(ui.GetMainGroup()->GetDefinitions().Find(QStringLiteral("ID_NEW")));
    // The shipped workspace stands in for the damaged one.
    CHmUIWorkspaceImpl* classic = ui.FindWorkspace(QStringLiteral("Classic Default"));
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->GetRootMenuItems().size(), 1u);
    ASSERT_GE(reports.messages.size(), 3);
    EXPECT_TRUE(reports.messages.join('\n').contains(QStringLiteral("could not be read")));

    EXPECT_TRUE(ui.SaveAll());
    // Although the shipped content was loaded in place of these files, saving must not write it
    // over them: the bytes stay as they were, and what the user had can still be recovered.
    // SaveAll reports success all the same.
    EXPECT_EQ(ReadFile(files.mainFile), damagedMain);
    EXPECT_EQ(ReadFile(profile + QStringLiteral("/Workspace/b.xml")), damagedWorkspace);
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/Workspace/b.bak")));
}

TEST_F(ManagerTest, PartialFilesOutsideTheProfileAreReadButNotWritten)
{
    // This folder is not among the writable ones. The bytes are kept so that the check after
    // saving covers the whole file, not just the changed name.
    const QString outside = OrlixTest::MakeFolder(QStringLiteral("outside"));
    const QString foreign = WriteFile(outside, QStringLiteral("foreign.xml"), GroupFile("Foreign", "{foreign}"));
    const QByteArray before = ReadFile(foreign);
    ui.Initialize(files);
    // The relative path is taken from the main file's folder, and the main file later records it
    // in the same form.
    ASSERT_TRUE(ui.LoadPartialFile(QStringLiteral("../outside/foreign.xml")));
    ui.FindGroup(QStringLiteral("Foreign"))->SetName(QStringLiteral("Foreign"));
    // Without a real change an unwanted save could produce the same text and go unnoticed.
    ui.FindGroup(QStringLiteral("Foreign"))->GetDefinitions().Find(QStringLiteral("ID_NEW"))->SetName(QStringLiteral("x"));
    EXPECT_TRUE(ui.SaveAll());
    EXPECT_EQ(ReadFile(foreign), before);
    EXPECT_TRUE(ReadFile(files.mainFile).contains("file_name=\"../outside/foreign.xml\""));
}

TEST_F(ManagerTest, APartialFileThatIsTheMainFileIsRefused)
{
    ReportCatcher reports;
    ui.Initialize(files);
    // The group has its own name and its own file but the main group's id, and the id is what
    // makes it count as the main file.
    WriteFile(profile, QStringLiteral("copy.xml"), GroupFile("Other", "{main}"));
    const QStringList before = ui.GetMainGroup()->GetPartialFiles();
    EXPECT_FALSE(ui.LoadPartialFile(QStringLiteral("copy.xml")));
    // A refused file must leave no entry behind, or the next start would try to load it again.
    EXPECT_EQ(ui.GetMainGroup()->GetPartialFiles(), before);
    ASSERT_EQ(reports.messages.size(), 1);
    EXPECT_TRUE(reports.messages[0].contains(
        QStringLiteral("Partial customization file cannot be the same as the main customization file")));
}

// A group is found by its name: a partial file that names none, or one
// already loaded, is not loaded, and says why.
TEST_F(ManagerTest, APartialFileWithoutAGroupNameOrWithATakenOneIsReported)
{
    ReportCatcher reports;
    ui.Initialize(files);
    // The first two files share the group name "Extra" and differ in id, so the clash is one of
    // names. The third has an id but an empty name.
    WriteFile(profile, QStringLiteral("first.xml"), GroupFile("Extra", "{first}"));
    WriteFile(profile, QStringLiteral("twin.xml"), GroupFile("Extra", "{twin}"));
    WriteFile(profile, QStringLiteral("nameless.xml"), GroupFile("", "{nameless}"));
    ASSERT_TRUE(ui.LoadPartialFile(QStringLiteral("first.xml")));
    EXPECT_TRUE(reports.messages.isEmpty()) << reports.messages.join('\n').toStdString();
    const struct
    {
        const char* file;
        const char* message;
    } cases[] = {
        {"twin.xml", "twin.xml holds the group \"Extra\", which is loaded already; it was not loaded."},
        {"nameless.xml", "nameless.xml names no group; it was not loaded."},
    };
    for (const auto& c : cases) {
        // Clearing the messages for each case makes the count of one below refer to that case
        // alone.
        reports.messages.clear();
        const QStringList before = ui.GetMainGroup()->GetPartialFiles();
        EXPECT_FALSE(ui.LoadPartialFile(QString::fromLatin1(c.file))) << c.file;
        EXPECT_EQ(ui.GetMainGroup()->GetPartialFiles(), before) << c.file;
        ASSERT_EQ(reports.messages.size(), 1) << c.file;
        // Only the end of the message is compared, so text in front of the file name, such as its
        // folder, does not matter.
        EXPECT_TRUE(reports.messages[0].endsWith(QString::fromLatin1(c.message))) << reports.messages[0].toStdString();
    }
    // The group loaded first is still the one in place: its id is {first}, not {twin}.
    EXPECT_EQ(ui.FindGroup(QStringLiteral("Extra"))->GetId(), QStringLiteral("{first}"));
}

// A partial file of the older XML format is read once and written as a
// customization file beside it, which the main file lists from then on; its
// group has the name of the file's menu group, or else the file's.
TEST_F(ManagerTest, ACuiPartialFileLoadsUnderItsMenuGroupsNameOrItsFileName)
{
    ReportCatcher reports;
    // The macro's UID, MM_One, becomes the id of the definition that the loaded group is searched
    // for.
    const QByteArray macros = "<MacroGroup Name=\"Macros\"><MenuMacro UID=\"MM_One\"><Macro><Name>One</Name>"
                              "<Command>^C^C_LINE</Command></Macro></MenuMacro></MacroGroup>";
    WriteFile(profile, QStringLiteral("named.cui"),
              "<?xml version=\"1.0\"?><CustSection><MenuGroup Name=\"EXTRAS\">" + macros
                  + "</MenuGroup></CustSection>");
    // This file has no MenuGroup element, so the group has to be called "tools" after the file,
    // where the other takes "EXTRAS" from the element.
    WriteFile(profile, QStringLiteral("tools.cui"), "<?xml version=\"1.0\"?><CustSection>" + macros + "</CustSection>");
    files.mainFile =
        WriteFile(profile, QStringLiteral("orlix.xml"),
                  GroupFile("Orlix", "{main}",
                            "<partial_file file_name=\"named.cui\"/><partial_file file_name=\"tools.cui\"/>"));
    ui.Initialize(files);
    EXPECT_TRUE(reports.messages.isEmpty()) << reports.messages.join('\n').toStdString();
    const QStringList partials = ui.GetMainGroup()->GetPartialFiles();
    for (const auto& [file, group] : {std::pair {"named", "EXTRAS"}, std::pair {"tools", "tools"}}) {
        CHmUIGroupImpl* loaded = ui.FindGroup(QString::fromLatin1(group));
        ASSERT_TRUE(loaded) << group;
        EXPECT_TRUE(loaded->GetDefinitions().Find(QStringLiteral("MM_One"))) << group;
        const QString made = QDir(profile).filePath(QString::fromLatin1(file) + QStringLiteral(".xml"));
        EXPECT_TRUE(QFileInfo::exists(made)) << file;
        EXPECT_FALSE(partials.contains(QString::fromLatin1(file) + QStringLiteral(".cui"))) << file;
        // The entry in the main group's list is exchanged, not added to: the .cui name is gone and
        // the .xml name occurs exactly once.
        EXPECT_EQ(partials.filter(QString::fromLatin1(file) + QStringLiteral(".xml")).size(), 1) << file;
    }

    // Read again, the files made of them load under the same names.
    CHmUIImpl again;
    // The main file is rewritten to name the converted files directly. "EXTRAS" can then come only
    // from what the conversion wrote, since the file is called named.xml.
    files.mainFile =
        WriteFile(profile, QStringLiteral("orlix.xml"),
                  GroupFile("Orlix", "{main}",
                            "<partial_file file_name=\"named.xml\"/><partial_file file_name=\"tools.xml\"/>"));
    again.Initialize(files);
    EXPECT_TRUE(again.FindGroup(QStringLiteral("EXTRAS")));
    EXPECT_TRUE(again.FindGroup(QStringLiteral("tools")));
    EXPECT_TRUE(reports.messages.isEmpty()) << reports.messages.join('\n').toStdString();
}

TEST_F(ManagerTest, RegistryRefusesDuplicatesAndKeepsDefinitionsInUse)
{
    ui.Initialize(files);
    // The group is refused for its name, although its file is a different one, and the caller
    // keeps it.
    auto duplicate = ui.CreateGroup(QStringLiteral("Part"), QStringLiteral("x.xml"));
    EXPECT_FALSE(ui.AddGroup(duplicate));
    EXPECT_TRUE(duplicate);
    // The main group cannot be removed by name, and an unknown name is answered with false as
    // well.
    EXPECT_FALSE(ui.RemoveGroup(ui.GetMainGroup()->GetName()));
    EXPECT_FALSE(ui.RemoveGroup(QStringLiteral("none")));
    EXPECT_FALSE(ui.LookUpDefinition(QString(), QString()));

    CHmUIDefinitionPtr definition = ui.LookUpDefinition(QStringLiteral("Part"), QStringLiteral("ID_NEW"));
    ASSERT_TRUE(definition);
    // The item is made without the manager and belongs to no group. Its hold on the definition
    // counts nevertheless, and setting a null definition releases it.
    auto item = std::make_shared<CHmUIMenuItemImpl>();
    item->SetDefinition(definition);
    EXPECT_FALSE(ui.RemoveDefinition(definition.get()));
    item->SetDefinition(nullptr);
    EXPECT_TRUE(ui.RemoveDefinition(definition.get()));

    // Removing a group leaves no dangling root menu in a workspace.
    ASSERT_TRUE(ui.RemoveGroup(QStringLiteral("Part")));
    EXPECT_TRUE(ui.FindWorkspace(QStringLiteral("Annotate"))->GetRootMenuItems().empty());
    EXPECT_FALSE(ui.GetMainGroup()->GetPartialFiles().contains(QStringLiteral("part.xml")));

    // "Drafting" is already loaded from b.xml, and workspace names are unique in the registry.
    auto workspace = std::make_unique<CHmUIWorkspaceImpl>(QStringLiteral("Drafting"), QString());
    EXPECT_FALSE(ui.AddWorkspace(workspace));
}

TEST_F(ManagerTest, WithoutWorkspaceFilesAClassicDefaultIsMade)
{
    // With no folders to read and a stored name that matches nothing, the manager still has to end
    // up with a current workspace.
    files.workspaceFolders.clear();
    files.currentWorkspace = QStringLiteral("Nothing");
    ui.Initialize(files);
    ASSERT_TRUE(ui.GetCurrentWorkspace());
    EXPECT_EQ(ui.GetCurrentWorkspace()->GetName(), QStringLiteral("Classic Default"));

    // A second Initialize replaces what the first one loaded. Without a main file there is neither
    // a main group nor a current workspace, and the shipped main file does not stand in as it does
    // for a damaged one; the start-up group is still loaded.
    files.mainFile.clear();
    ui.Initialize(files);
    EXPECT_TRUE(ui.GetStartupGroup());
    EXPECT_FALSE(ui.GetMainGroup());
    EXPECT_FALSE(ui.GetCurrentWorkspace());
}

} // namespace

namespace {

TEST_F(ManagerTest, MenuMacrosReferToMenusByAliasUnderNumberZeroOnly)
{
    // Replaces the part.xml from SetUp with one whose menu has the alias POP0. The main file
    // already lists that name, so no other file has to change.
    WriteFile(profile, QStringLiteral("part.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui><group name=\"Part\" id=\"{part}\"><menus>"
              "<menu UID=\"P1\" name=\"Snaps\" definition_ref=\"\"><aliases><alias Alias=\"POP0\"/></aliases>"
              "</menu></menus></group></ui>\n");
    ui.Initialize(files);
    EXPECT_FALSE(ui.GetReferencedMenu(0));
    // A failed call leaves the slot as it was, so an alias that matches nothing does not disturb
    // number 0.
    EXPECT_FALSE(ui.ReferenceMenuByAlias(0, CHmString("NOSUCH")));
    EXPECT_FALSE(ui.ReferenceMenuByAlias(2, CHmString("POP0")));
    EXPECT_FALSE(ui.GetReferencedMenu(2));
    // The group name and a dot before the alias narrow the search to that group.
    ASSERT_TRUE(ui.ReferenceMenuByAlias(0, CHmString("Part.POP0")));
    ASSERT_TRUE(ui.GetReferencedMenu(0));
    EXPECT_EQ(ui.GetReferencedMenu(0)->GetName(), QStringLiteral("Snaps"));
    // Without menu widgets nothing can be shown.
    EXPECT_FALSE(ui.PopUpReferencedMenu(0));
    // The reference must go together with the menus, otherwise number 0 would still lead to a menu
    // that has been released.
    ui.ReleaseAll();
    EXPECT_FALSE(ui.GetReferencedMenu(0));
}

} // namespace

// The kernel's view of the manager: the names an add-on module or a command
// walks, finds and changes groups and workspaces by.
TEST_F(ManagerTest, TheKernelInterfaceWalksFindsAndChangesGroupsAndWorkspaces)
{
    ui.Initialize(files);
    CHmUI& kernel = ui;
    // The count leaves the start-up group out: "Orlix" and "Part" make 2. Removing "Part" later
    // brings it down to 1.
    EXPECT_EQ(kernel.GetGroupCount(), 2);
    // Reset comes first, so the function does not depend on where the iterator stands. It takes a
    // reference, and the temporary that owns the iterator lives until the end of the full
    // expression in which it is called.
    const auto names = [](CHmUIIterator<CHmUIGroup>& groups) {
        QStringList listed;
        for (groups.Reset(); !groups.IsDone(); groups.Next())
            listed << groups.Current()->GetName();
        return listed;
    };
    EXPECT_EQ(names(*kernel.GetGroupIterator(false)), (QStringList {QStringLiteral("Orlix"), QStringLiteral("Part")}));
    EXPECT_EQ(names(*kernel.GetGroupIterator(true)),
              (QStringList {QStringLiteral("Orlix"), QStringLiteral("Part"), QStringLiteral("StartupMenu")}));
    EXPECT_EQ(kernel.GetMainGroup(), kernel.FindGroup(QStringLiteral("Orlix")));
    EXPECT_FALSE(kernel.RemoveGroup(QStringLiteral("Orlix")));
    EXPECT_FALSE(kernel.RemoveGroup(QStringLiteral("Nothing")));
    EXPECT_TRUE(kernel.RemoveGroup(QStringLiteral("Part")));
    EXPECT_EQ(kernel.GetGroupCount(), 1);

    // A workspace made from a file, entered once; a second of its name stays out.
    const QString path = profile + QStringLiteral("/Workspace/b.xml");
    // With an empty name the workspace takes its name from the file, "Drafting". The manager holds
    // one of that name from the same file already, so the copy is refused and stays with the
    // caller.
    std::unique_ptr<CHmUIWorkspace> copy = kernel.CreateWorkspace(QString(), path);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Drafting"));
    EXPECT_FALSE(kernel.AddWorkspace(copy));
    ASSERT_TRUE(copy);
    std::unique_ptr<CHmUIWorkspace> made = kernel.CreateWorkspace(QStringLiteral("Plain"), QString());
    // The bare pointer is taken now because AddWorkspace empties the owning one when it succeeds.
    CHmUIWorkspace* plain = made.get();
    EXPECT_TRUE(kernel.AddWorkspace(made));
    EXPECT_FALSE(made);
    EXPECT_EQ(kernel.FindWorkspace(QStringLiteral("Plain")), plain);

    // Only a held workspace becomes current.
    kernel.SetCurrentWorkspace(copy.get());
    EXPECT_NE(kernel.GetCurrentWorkspace(), copy.get());
    kernel.SetCurrentWorkspace(plain);
    EXPECT_EQ(kernel.GetCurrentWorkspace(), plain);

    QStringList workspaces;
    // With true the walk includes the start-up workspace, listed as "StartUP"; the names come in
    // alphabetical order.
    const auto all = kernel.GetWorkspaceIterator(true);
    for (all->Reset(); !all->IsDone(); all->Next())
        workspaces << all->Current()->GetName();
    EXPECT_EQ(workspaces, (QStringList {QStringLiteral("Annotate"), QStringLiteral("Drafting"), QStringLiteral("Plain"),
                                        QStringLiteral("StartUP")}));

    // Removing deletes the file; a workspace not held is refused.
    EXPECT_FALSE(kernel.RemoveWorkspace(copy.get()));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(kernel.RemoveWorkspace(kernel.FindWorkspace(QStringLiteral("Drafting"))));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(kernel.FindWorkspace(QStringLiteral("Drafting")));
}

