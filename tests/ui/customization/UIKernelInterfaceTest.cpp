// The user-interface manager as add-ons and the automation server reach it:
// only through the kernel's interface, with the items behind their kernel
// interfaces.

#include "CustomizationTestSupport.h"

#include "ui/customization/CHmUIImpl.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace CustomizationTest;

namespace {

// One group, {main}, with a single menu, tool bar, definition and shortcut key. The key K1 refers
// to ID_NEW, so a freshly loaded manager already counts one use of that definition; the removal
// test depends on that count.
QByteArray MainFile()
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui><partial_file_list/>"
                      "<group name=\"Orlix\" id=\"{main}\"><menus><menu UID=\"M1\" name=\"File\" definition_ref=\"\"/>"
                      "</menus><toolbars><toolbar UID=\"T1\" name=\"Std\" definition_ref=\"\"/></toolbars>"
                      "<definitions><definition id=\"ID_NEW\" name=\"New\" command=\"_NEW\"/></definitions>"
                      "<shortcut_keys><shortcut uid=\"K1\" name=\"New\" definition_ref=\"ID_NEW\" accelerator=\"Ctrl+N\"/>"
                      "</shortcut_keys></group></ui>\n");
}

// A root item is named by group id and uid together, so {main} with M1 and {main} with T1 must
// match what MainFile declares. Change either there and the reference no longer resolves, which
// leaves the root menu list without "File".
QByteArray WorkspaceFile()
{
    return QByteArray("<?xml version=\"1.0\"?>\n<workspace><workspace><name workspace_name=\"Drafting\"/>"
                      "<root_menu_items><menu group_id=\"{main}\" uid=\"M1\"/></root_menu_items>"
                      "<root_toolbar_items><toolbar group_id=\"{main}\" uid=\"T1\"/></root_toolbar_items>"
                      "</workspace></workspace>\n");
}

// Counts what it hears, by kind.
class Listener : public CHmUIReactor
{
public:
    // The id is copied as a string during the call, because the pointer may not outlive the
    // notification. Definitions are recorded by id, menu and tool bar items by uid.
    void OnDefinitionCreated(CHmUIItemDefinition* definition) override { made.push_back(definition->GetId()); }
    void OnDefinitionDeleted(CHmUIItemDefinition* definition) override { gone.push_back(definition->GetId()); }
    void OnMenuItemCreated(CHmUIMenuItem* item) override { made.push_back(item->GetUid()); }
    void OnMenuItemDeleted(CHmUIMenuItem* item) override { gone.push_back(item->GetUid()); }
    void OnToolbarItemCreated(CHmUIToolbarItem* item) override { made.push_back(item->GetUid()); }
    void OnToolbarItemDeleted(CHmUIToolbarItem* item) override { gone.push_back(item->GetUid()); }
    // All three kinds go into the same two lists, so a comparison checks the order across kinds as
    // well as the names.
    std::vector<QString> made, gone;
};

class KernelTest : public testing::Test
{
protected:
    // The files must be on disk and the host set before Initialize reads them. No start-up menu
    // file is named here, which is why the tests find no start-up workspace to show in mode 0.
    void SetUp() override
    {
        profile = OrlixTest::MakeFolder(QStringLiteral("profile"));
        files.mainFile = WriteFile(profile, QStringLiteral("orlix.xml"), MainFile());
        files.writableFolders = QStringList {profile};
        QDir(profile).mkpath(QStringLiteral("Workspace"));
        WriteFile(profile + QStringLiteral("/Workspace"), QStringLiteral("drafting.xml"), WorkspaceFile());
        files.workspaceFolders = QStringList {profile + QStringLiteral("/Workspace")};
        impl.SetHost(CHmUIHost {});
        impl.Initialize(files);
    }
    QString profile;
    CHmUIStartupFiles files;
    CHmUIImpl impl;
    // Both names mean one object: ui is the interface under test, impl gives the calls and state
    // that the interface is not used for here. It is declared after impl, so it binds to a member
    // that is already constructed.
    CHmUI& ui = impl;
};

TEST_F(KernelTest, GroupsMadeThroughTheInterfaceAreHeldOnceAndTransientOnesStayOffThePartialList)
{
    std::unique_ptr<CHmUIGroup> transient = ui.CreateTransientGroup(QStringLiteral("Module"));
    ASSERT_TRUE(transient);
    EXPECT_TRUE(transient->IsTransient());
    EXPECT_TRUE(transient->GetFileName().isEmpty());
    EXPECT_FALSE(transient->GetId().isEmpty());
    // AddGroup takes the owning pointer by reference. On success the manager takes the group and
    // leaves the caller's pointer empty; on refusal the pointer is left as it was.
    ASSERT_TRUE(ui.AddGroup(transient));
    EXPECT_FALSE(transient); // taken
    ASSERT_TRUE(ui.FindGroup(QStringLiteral("Module")));

    std::unique_ptr<CHmUIGroup> partial = ui.CreateGroup(QStringLiteral("Part"), profile + QStringLiteral("/part.xml"));
    EXPECT_FALSE(partial->IsTransient());
    ASSERT_TRUE(ui.AddGroup(partial));
    // The name alone decides: this group has another file than the held "Part" and is still
    // refused.
    std::unique_ptr<CHmUIGroup> again = ui.CreateGroup(QStringLiteral("Part"), QStringLiteral("other.xml"));
    EXPECT_FALSE(ui.AddGroup(again));
    ASSERT_TRUE(again); // refused: still the caller's
    // The transient "Module" was added first and is absent from the list, which holds the path
    // exactly as CreateGroup was given it.
    EXPECT_EQ(impl.GetMainGroup()->GetPartialFiles(), QStringList {profile + QStringLiteral("/part.xml")});

    // The iterator of GetGroups walks the held groups in name order.
    QStringList names;
    // The loop calls no Reset, so GetGroups must hand out an iterator that already stands on the
    // first group.
    for (auto it = ui.GetGroups(); !it->IsDone(); it->Next())
        names << it->Current()->GetName();
    EXPECT_EQ(names, (QStringList {QStringLiteral("Module"), QStringLiteral("Orlix"), QStringLiteral("Part")}));

    // The expected form is lower-case hexadecimal in braces, grouped 8-4-4-4-12: 32 digits and
    // four hyphens.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$"))
                    .match(ui.CreateUid())
                    .hasMatch());
    EXPECT_NE(ui.CreateUid(), ui.CreateUid());
}

TEST_F(KernelTest, ReactorsRegisteredThroughTheInterfaceHearItemsMadeAndLetGo)
{
    // The manager in the fixture outlives this local listener and is given its bare address, so
    // the listener has to be taken off again before the test body ends.
    Listener listener;
    EXPECT_TRUE(ui.AddReactor(&listener));
    EXPECT_FALSE(ui.AddReactor(&listener)); // once

    auto definition = ui.CreateTransientDefinition(QStringLiteral("ID_MINE"));
    EXPECT_TRUE(definition->IsTransient());
    // The second argument comes back as the item's object type and the last as its uid, the name
    // the listener records.
    auto menu = ui.CreateTransientMenuItem(0, QStringLiteral("LINE"), QString(), QStringLiteral("MI1"));
    EXPECT_TRUE(menu->IsTransient());
    // ImplOf reaches the implementation behind an interface pointer, here to read the object type.
    EXPECT_EQ(CHmUIImpl::ImplOf<CHmUIMenuItemImpl>(menu)->GetObjectType(), QStringLiteral("LINE"));
    auto bar = ui.CreateToolbarItem(0, QStringLiteral("TB1"));
    EXPECT_FALSE(bar->IsTransient());
    EXPECT_EQ(listener.made, (std::vector<QString> {QStringLiteral("ID_MINE"), QStringLiteral("MI1"), QStringLiteral("TB1")}));

    // A key bound to the definition keeps it in use until the key goes.
    auto key = ui.CreateAccelerator(definition, QStringLiteral("K9"));
    EXPECT_EQ(key->GetUid(), QStringLiteral("K9"));
    EXPECT_EQ(definition->GetUseCount(), 1);
    // Deleting the key empties the caller's pointer and gives back the use it held, so the count
    // goes from 1 to 0.
    ui.DeleteAccelerator(key);
    EXPECT_FALSE(key);
    EXPECT_EQ(definition->GetUseCount(), 0);

    // The items are let go in another order than they were made. The list of deletions must follow
    // this order, which shows that each is reported during its own call and not at the end of the
    // test.
    ui.DeleteTransientMenuItem(menu);
    ui.DeleteToolbarItem(bar);
    ui.DeleteTransientDefinition(definition);
    EXPECT_EQ(listener.gone, (std::vector<QString> {QStringLiteral("MI1"), QStringLiteral("TB1"), QStringLiteral("ID_MINE")}));

    EXPECT_TRUE(ui.RemoveReactor(&listener));
    auto unheard = ui.CreateDefinition(QStringLiteral("ID_UNHEARD"));
    EXPECT_EQ(listener.made.size(), 3u);
}

TEST_F(KernelTest, DefinitionsAreFoundAndRemovedOnlyWhenNothingUsesThem)
{
    EXPECT_FALSE(ui.FindDefinition(QString(), QString()));
    // ID_NEW exists, but not in a group called "Nobody": a group name that matches nothing ends
    // the search. An empty group name, as in the next call, still leads to the definition in
    // "Orlix".
    EXPECT_FALSE(ui.FindDefinition(QStringLiteral("Nobody"), QStringLiteral("ID_NEW")));
    std::shared_ptr<CHmUIItemDefinition> made = ui.FindDefinition(QString(), QStringLiteral("ID_NEW"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetCommand(), QStringLiteral("_NEW"));
    // The file's shortcut key, made by the manager as the file was read, holds it.
    EXPECT_EQ(made->GetUseCount(), 1);
    EXPECT_FALSE(ui.RemoveDefinition(made.get()));
    // Removing the key from its collection drops the last use, 1 to 0, and that is what lets the
    // second RemoveDefinition succeed. The count is asserted first because front() on an empty
    // list is undefined.
    CHmUIAcceleratorsCollectionImpl& keys = impl.GetMainGroup()->GetAccelerators();
    ASSERT_EQ(keys.GetCount(), 1);
    ASSERT_TRUE(keys.Remove(keys.Items().front().get()));
    EXPECT_TRUE(ui.RemoveDefinition(made.get()));
    EXPECT_FALSE(ui.FindDefinition(QString(), QStringLiteral("ID_NEW")));
    // The shared pointer keeps the object alive after its removal, so its address is still valid
    // to pass in. The refusal comes from the definition being in no group.
    EXPECT_FALSE(ui.RemoveDefinition(made.get())); // no group holds it now
}

TEST_F(KernelTest, ItemsOfEveryKindComeFromTheInterface)
{
    auto definition = ui.CreateDefinition(QStringLiteral("ID_CLICK"));
    // Binding the definition to a button counts as a use, just as a key does; deleting the button
    // takes the count back to 0.
    auto button = ui.CreateButton(definition, 3);
    EXPECT_EQ(CHmUIImpl::ImplOf<CHmUIButtonImpl>(button)->buttonNumber, 3);
    EXPECT_EQ(definition->GetUseCount(), 1);
    ui.DeleteButton(button);
    EXPECT_EQ(definition->GetUseCount(), 0);

    auto action = ui.CreateDoubleClickAction(QStringLiteral("LINE"));
    EXPECT_EQ(CHmUIImpl::ImplOf<CHmUIDoubleClickActionImpl>(action)->className, QStringLiteral("LINE"));
    ui.DeleteDoubleClickAction(action);
    EXPECT_FALSE(action);

    // A new tablet menu has no rows, so it has to be sized before a cell can be filled.
    auto tablet = ui.CreateTabletMenu();
    EXPECT_EQ(CHmUIImpl::ImplOf<CHmUITabletMenuImpl>(tablet)->GetRowCount(), 0);
    ui.DeleteTabletMenu(tablet);
    EXPECT_FALSE(tablet);

    auto key = ui.CreateTempOverrideKey(QStringLiteral("TOK1"));
    EXPECT_EQ(key->GetUid(), QStringLiteral("TOK1"));
    ui.DeleteTempOverrideKey(key);
    EXPECT_FALSE(key);
}

TEST_F(KernelTest, RunTimeToolBarsAndTheRootListsThroughTheInterface)
{
    // A tool bar needs a loaded group to belong to; with an unknown group name the result is a
    // null pointer.
    EXPECT_FALSE(ui.AddToolbar(QStringLiteral("Mine"), QStringLiteral("Nobody")));
    std::shared_ptr<CHmUIToolbarItem> mine = ui.AddToolbar(QStringLiteral("Mine"), QStringLiteral("Orlix"));
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->IsTransient());
    EXPECT_EQ(mine->GetName(), QStringLiteral("Mine"));
    // Mode 1 puts the current workspace on the screen, mode 0 the start-up one. The tool bar is
    // shown while mode 1 is set, so it is the current workspace that lists it.
    impl.SetMode(1);
    ASSERT_TRUE(ui.GetCurrentWorkspace());
    QStringList workspaces;
    for (auto it = ui.GetWorkspaces(); !it->IsDone(); it->Next())
        workspaces << it->Current()->GetName();
    EXPECT_EQ(workspaces, QStringList {QStringLiteral("Drafting")});
    impl.SetToolbarShown(CHmUIImpl::ImplOf<CHmUIToolbarItemImpl>(mine), true);
    impl.SetMode(0);
    // No start-up file: there is no start-up workspace to show.
    EXPECT_TRUE(ui.GetRootMenuItems().empty());
    // Back in mode 1 the tool bar is still last in the list, so switching modes does not drop what
    // was shown. The list is checked for being empty before back() is used.
    impl.SetMode(1);
    std::vector<std::shared_ptr<CHmUIToolbarItem>> bars = ui.GetRootToolbarItems();
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back(), mine);
    ASSERT_EQ(ui.GetRootMenuItems().size(), 1u);
    EXPECT_EQ(ui.GetRootMenuItems().front()->GetName(), QStringLiteral("File"));
    // While the flag is set the interface returns an empty tool bar list, where the manager's own
    // method returns a null pointer.
    impl.SetCleanScreenFlag(true);
    EXPECT_TRUE(ui.GetRootToolbarItems().empty());
    impl.SetCleanScreenFlag(false);

    // The bar was entered in two places, its group's collection and the workspace's root list, so
    // both are checked after it is destroyed.
    ui.DestroyToolbar(mine);
    EXPECT_FALSE(impl.GetMainGroup()->GetToolbars().Contains(CHmUIImpl::ImplOf<CHmUIToolbarItemImpl>(mine).get()));
    for (const auto& bar : ui.GetRootToolbarItems())
        EXPECT_NE(bar, mine);
}

TEST_F(KernelTest, ContextMenuExtensionsThroughTheInterface)
{
    // The bodies do nothing because the test compares just the registered address. The object is
    // local, so each registration is undone before the test ends.
    class Extension : public CHmUIContextMenuExtension
    {
    public:
        CHmUIMenuItem* GetMenuItem(const QString&, const std::vector<unsigned long long>&) override { return nullptr; }
        void Done() override {}
    } extension;
    // Command names match without regard to case: added as "line", found as "LINE", removed as
    // "LINE", and then gone under "line" too.
    ui.AddCommandContextMenu(QStringLiteral("line"), &extension);
    EXPECT_EQ(impl.FindCommandContextMenu(QStringLiteral("LINE")), &extension);
    ui.RemoveCommandContextMenu(QStringLiteral("LINE"));
    EXPECT_FALSE(impl.FindCommandContextMenu(QStringLiteral("line")));
    ui.AddObjectContextMenu(QStringLiteral("AcDbLine"), &extension);
    EXPECT_EQ(impl.FindObjectContextMenu(QStringLiteral("AcDbLine")), &extension);
    ui.RemoveObjectContextMenu(QStringLiteral("AcDbLine"));
    EXPECT_FALSE(impl.FindObjectContextMenu(QStringLiteral("AcDbLine")));
    // Default extensions have no key; they are kept in a list and removed by address.
    ui.AddDefaultContextMenu(&extension);
    EXPECT_EQ(impl.GetDefaultContextMenus().size(), 1u);
    ui.RemoveDefaultContextMenu(&extension);
    EXPECT_TRUE(impl.GetDefaultContextMenus().empty());
}

} // namespace
