// Patch files carry a user's added, changed, moved and removed items from a
// customization or workspace file to a newer shipped one.

#include "CustomizationTestSupport.h"

#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIWorkspaceImpl.h"

#include <QDomDocument>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace CustomizationTest;

namespace {

// A group file whose File menu holds the entries given ("-" a separator).
QByteArray GroupFile(const QStringList& entries, const QByteArray& extra = QByteArray(),
                     const QByteArray& definitions = QByteArray())
{
    // An entry's text serves as both uid and name, and a separator is a menu with neither, so a
    // case can be written as a plain list such as A, -, B.
    QByteArray menu;
    for (const QString& entry : entries)
        menu += entry == QLatin1String("-") ? QByteArray("<menu name=\"\" definition_ref=\"\"/>")
                                             : "<menu UID=\"" + entry.toUtf8() + "\" name=\"" + entry.toUtf8()
                                                   + "\" definition_ref=\"ID_A\"/>";
    // ID_A is defined in each file made here, so the entries resolve; the caller's definitions
    // follow it. File is the first menu because Entries() reads the one at index 0.
    return "<ui><group name=\"G\" id=\"{g}\"><menus><menu UID=\"File\" name=\"File\" definition_ref=\"\">" + menu
           + "</menu></menus>" + extra + "<definitions><definition id=\"ID_A\" name=\"A\"/>" + definitions
           + "</definitions></group></ui>";
}

// Gives back the first menu's items in the notation GroupFile() takes, so the list a file was made
// from and the list expected after a patch compare directly. The group must hold at least one
// menu.
QStringList Entries(CHmUIGroupImpl& group)
{
    QStringList entries;
    const auto& items = group.GetMenus().GetAt(0)->GetSubItems();
    for (int i = 0; i < items.GetCount(); ++i)
        entries.append(items.GetAt(i)->IsSeparator() ? QStringLiteral("-") : items.GetAt(i)->GetUid());
    return entries;
}

// gtest makes a new fixture for each test, so the three groups start empty. After Carry() newer
// holds the merged result, and user and backup can still be looked at.
class GroupPatchTest : public testing::Test
{
protected:
    // Loads user and backup, writes the patch, applies it to the newer file.
    QDomDocument Carry(const QByteArray& userFile, const QByteArray& backupFile, const QByteArray& newerFile)
    {
        const QString folder = OrlixTest::MakeFolder(QStringLiteral("patch"));
        EXPECT_TRUE(user.LoadXmlFile(WriteFile(folder, QStringLiteral("user.xml"), userFile)));
        EXPECT_TRUE(backup.LoadXmlFile(WriteFile(folder, QStringLiteral("user.bak"), backupFile)));
        EXPECT_TRUE(newer.LoadXmlFile(WriteFile(folder, QStringLiteral("newer.xml"), newerFile)));
        const QString patch = folder + QStringLiteral("/user.patch");
        // The patch is the difference from backup to user alone; newer has no part in it until the
        // patch is applied. Swapping the two would turn the user's additions into removals.
        EXPECT_TRUE(user.WritePatch(backup, patch));
        EXPECT_TRUE(newer.ApplyPatchFile(patch));
        QDomDocument document;
        EXPECT_TRUE(CHmUIParseXml(patch, document, nullptr));
        return document;
    }
    static int Count(const QDomDocument& document, const char* tag)
    {
        return document.elementsByTagName(QLatin1String(tag)).count();
    }
    CHmUIGroupImpl user;
    CHmUIGroupImpl backup;
    CHmUIGroupImpl newer;
};

TEST_F(GroupPatchTest, AnUnchangedFileGivesEmptySections)
{
    const QByteArray file = GroupFile({"A", "-", "B"});
    const QDomDocument patch = Carry(file, file, file);
    EXPECT_EQ(patch.documentElement().tagName(), QStringLiteral("ovverides"));
    // Sections without changes are still written, hence twelve children in a patch that carries
    // nothing.
    EXPECT_EQ(patch.documentElement().childNodes().count(), 12);
    EXPECT_EQ(Count(patch, "changed") + Count(patch, "added") + Count(patch, "removed") + Count(patch, "moved"), 0);
    EXPECT_EQ(Entries(newer), (QStringList {"A", "-", "B"}));
}

// One row of the table below, its lists in the notation of GroupFile(). name becomes the end of
// the test's name, so gtest wants it unique and made of letters, digits or underscores.
struct OrderCase
{
    const char* name;
    QStringList backup;
    QStringList user;
    QStringList newer;
    QStringList expected;
};

// The fixture is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class MenuOrderPatch : public GroupPatchTest, public testing::WithParamInterface<OrderCase>
{
};

TEST_P(MenuOrderPatch, CarriesTheUsersOrder)
{
    const OrderCase& c = GetParam();
    // Carry() takes user before backup, while the table lists backup before user; the lists share
    // a type, so a swap would still compile.
    Carry(GroupFile(c.user), GroupFile(c.backup), GroupFile(c.newer));
    EXPECT_EQ(Entries(newer), c.expected);
}

// In pastEnd the user added E at position 4; the newer menu has only A, so E lands at 1, and B, C
// and D, which the newer file lacks, do not come back. In overSeparator N takes position 1 from
// the separator and the newer file's X stays last.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuOrderPatch,
    testing::Values(
        // Moved from position 3 to 0: the user's order on an equal menu.
        OrderCase {"moved", {"A", "B", "C", "D"}, {"D", "A", "B", "C"}, {"A", "B", "C", "D"}, {"D", "A", "B", "C"}},
        // A separator inserted at 2.
        OrderCase {"separator", {"A", "B", "C"}, {"A", "B", "-", "C"}, {"A", "B", "C"}, {"A", "B", "-", "C"}},
        // A new entry where a separator was is added, the separator removed.
        OrderCase {"overSeparator", {"A", "-", "B"}, {"A", "N", "B"}, {"A", "-", "B", "X"}, {"A", "N", "B", "X"}},
        // Positions past the end of the newer menu append.
        OrderCase {"pastEnd", {"A", "B", "C", "D"}, {"A", "B", "C", "D", "E"}, {"A"}, {"A", "E"}},
        // Removed by the user, new in the newer file.
        OrderCase {"removed", {"A", "B"}, {"A"}, {"A", "B", "C"}, {"A", "C"}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// Between backup and user the accelerator, the movable flag, the alias list and the definitions
// differ; the key's name does not. Only differences travel, so a value the newer file changed by
// itself survives.
TEST_F(GroupPatchTest, ChangedItemsKeepTheNewerFilesOtherValues)
{
    const QByteArray keys = "<shortcut_keys><shortcut uid=\"K1\" definition_ref=\"ID_A\" name=\"%1\" "
                            "accelerator=\"%2\"/></shortcut_keys><toolbars><toolbar UID=\"T\" name=\"T\" "
                            "definition_ref=\"\" movable=\"%3\"/></toolbars>";
    const auto extra = [&keys](const char* name, const char* key, const char* movable) {
        return QString::fromUtf8(keys).arg(QLatin1String(name), QLatin1String(key), QLatin1String(movable)).toUtf8();
    };
    const QByteArray aliasUser = "<context_menus><menu UID=\"C\" name=\"C\" definition_ref=\"\"><aliases>"
                                 "<alias Alias=\"POP1\"/><alias Alias=\"POP9\"/></aliases></menu></context_menus>";
    const QByteArray aliasOld = "<context_menus><menu UID=\"C\" name=\"C\" definition_ref=\"\"><aliases>"
                                "<alias Alias=\"POP1\"/></aliases></menu></context_menus>";
    // For the key, backup has Old with Ctrl+L, user has Old with Ctrl+K and newer has Newer with
    // Ctrl+L. The accelerator is the user's change and the name is the newer file's, so the result
    // is Newer with Ctrl+K.
    const QDomDocument patch =
        Carry(GroupFile({"A"}, extra("Old", "Ctrl+K", "false") + aliasUser,
                        "<definition id=\"ID_MINE\" name=\"Mine\"/><definition id=\"ID_BOTH\" name=\"User's\"/>"),
              GroupFile({"A"}, extra("Old", "Ctrl+L", "true") + aliasOld,
                        "<definition id=\"ID_GONE\" name=\"Gone\"/>"),
              GroupFile({"A"}, extra("Newer", "Ctrl+L", "true") + aliasOld,
                        "<definition id=\"ID_GONE\" name=\"Gone\"/><definition id=\"ID_BOTH\" name=\"Newer\"/>"));
    // The key takes the user's accelerator and keeps its newer name.
    ASSERT_EQ(newer.GetAccelerators().GetCount(), 1);
    EXPECT_EQ(newer.GetAccelerators().GetAt(0)->key, QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(newer.GetAccelerators().GetAt(0)->GetName(), QStringLiteral("Newer"));
    EXPECT_FALSE(newer.GetToolbars().GetAt(0)->movable);
    // A deleted definition stays; an added one the newer file has keeps the newer's.
    EXPECT_TRUE(newer.GetDefinitions().Find(QStringLiteral("ID_GONE")));
    EXPECT_TRUE(newer.GetDefinitions().Find(QStringLiteral("ID_MINE")));
    EXPECT_EQ(newer.GetDefinitions().Find(QStringLiteral("ID_BOTH"))->GetName(), QStringLiteral("Newer"));
    EXPECT_EQ(newer.GetContextMenus().GetAt(0)->GetAliases(), (QStringList {"POP1", "POP9"}));
    EXPECT_EQ(Count(patch, "aliases"), 1);
    // Writing the patch left the user's model as it was.
    EXPECT_EQ(user.GetAccelerators().GetAt(0)->key, QKeySequence(QStringLiteral("Ctrl+K")));
}

// The user's entry names ID_OTHER, which none of the three files defines. It can only be reached
// through the manager that newer shares with the other group, so the manager must be set before
// Carry() applies the patch.
TEST_F(GroupPatchTest, AnEntryTakesADefinitionThatAnotherLoadedGroupHolds)
{
    CHmUIImpl ui;
    std::unique_ptr<CHmUIGroupImpl> other = ui.NewGroup(QStringLiteral("Other"), QString());
    const CHmUIDefinitionPtr shared = CHmUINewDefinition(other.get(), QStringLiteral("ID_OTHER"));
    shared->SetCommandUntrimmed(QStringLiteral("^C^C_CIRCLE"));
    ASSERT_TRUE(other->GetDefinitions().Add(shared));
    ASSERT_TRUE(ui.AddGroup(other));
    newer.SetManager(&ui);
    QByteArray mine = GroupFile({"A"});
    // The pattern takes in the name and the reference together, so it hits the menu entry and
    // leaves the definition element of ID_A alone.
    mine.replace("name=\"A\" definition_ref=\"ID_A\"", "name=\"A\" definition_ref=\"ID_OTHER\"");
    Carry(mine, GroupFile({"A"}), GroupFile({"A"}));
    const auto entry = newer.GetMenus().GetAt(0)->GetSubItems().GetAt(0);
    ASSERT_TRUE(entry->GetDefinition());
    EXPECT_EQ(entry->GetDefinition()->GetCommand(), QStringLiteral("^C^C_CIRCLE"));
    // The entry's group keeps a definition of that id of its own.
    EXPECT_TRUE(newer.GetDefinitions().Find(QStringLiteral("ID_OTHER")));
    // ui is a local and goes before the fixture's groups do, so newer must not be left pointing at
    // it.
    newer.SetManager(nullptr);
}

TEST(GroupPatchFile, ADamagedPatchChangesNothing)
{
    ReportCatcher reports;
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("badpatch"));
    CHmUIGroupImpl group;
    ASSERT_TRUE(group.LoadXmlFile(WriteFile(folder, QStringLiteral("g.xml"), GroupFile({"A", "B"}))));
    // Neither element is closed, so the text is not well-formed XML. The call fails, sends one
    // message and leaves the menu's entries as loaded.
    EXPECT_FALSE(group.ApplyPatchFile(WriteFile(folder, QStringLiteral("g.patch"), "<ovverides><menus>")));
    EXPECT_EQ(Entries(group), (QStringList {"A", "B"}));
    EXPECT_EQ(reports.messages.size(), 1);
}

// Only the toolbars and the status bar flag vary. The window entry is the same in each file made
// here, so after a migration it must be there exactly once, neither lost nor doubled.
QByteArray WorkspaceFile(const QStringList& toolbars, bool statusBar = true)
{
    QByteArray refs;
    for (const QString& uid : toolbars)
        refs += "<toolbar group_id=\"{g}\" uid=\"" + uid.toUtf8() + "\"/>";
    return QByteArray("<workspace><workspace><name workspace_name=\"W\"/><status_bar_visible status_bar_visible=\"")
           + (statusBar ? "1" : "0") + "\"/><root_toolbar_items>" + refs
           + "</root_toolbar_items><dockable_windows><window object_name=\"CommandWindow\" dockable=\"1\" "
             "visible=\"1\"/></dockable_windows></workspace></workspace>";
}

QStringList Toolbars(const CHmUIWorkspaceImpl& workspace)
{
    QStringList uids;
    for (const auto& reference : workspace.GetToolbarReferences())
        uids.append(reference.second);
    return uids;
}

struct WorkspaceCase
{
    const char* name;
    QStringList backup;
    QStringList user;
    QStringList newer;
    QStringList expected;
};

class WorkspacePatch : public testing::TestWithParam<WorkspaceCase>
{
};

TEST_P(WorkspacePatch, CarriesTheUsersToolbars)
{
    const WorkspaceCase& c = GetParam();
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ws"));
    // The migration writes its result over the newer file, so the path is kept and the file loaded
    // afresh below.
    const QString newerPath = WriteFile(folder, QStringLiteral("new.xml"), WorkspaceFile(c.newer));
    // The user's file alone hides the status bar, so each case also shows that this setting
    // travels along with the toolbars.
    ASSERT_TRUE(CHmUIMigrateWorkspaceFile(WriteFile(folder, QStringLiteral("user.xml"), WorkspaceFile(c.user, false)),
                                          WriteFile(folder, QStringLiteral("user.bak"), WorkspaceFile(c.backup)),
                                          folder + QStringLiteral("/user.patch"), newerPath));
    CHmUIWorkspaceImpl result;
    ASSERT_TRUE(result.LoadFile(newerPath));
    EXPECT_EQ(Toolbars(result), c.expected);
    EXPECT_FALSE(result.IsStatusBarVisible());
    ASSERT_EQ(result.GetDockableWindows().Records().size(), 1u);
}

// In removed the user dropped A, so it leaves the newer list, and the newer file's own C stays: B,
// C. In removedMissing the newer list has no A to drop, and the removal passes without failing the
// migration.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspacePatch,
    testing::Values(
        WorkspaceCase {"moved", {"A", "B", "C", "D"}, {"D", "A", "B", "C"}, {"A", "B", "C", "D"}, {"D", "A", "B", "C"}},
        // Added past the end of a shorter newer list: appended, not lost.
        WorkspaceCase {"addedPastEnd", {"A", "B", "C"}, {"A", "B", "C", "N"}, {"A"}, {"A", "N"}},
        WorkspaceCase {"removed", {"A", "B"}, {"B"}, {"A", "B", "C"}, {"B", "C"}},
        WorkspaceCase {"removedMissing", {"A", "B"}, {"B"}, {"B"}, {"B"}}),
    [](const testing::TestParamInfo<WorkspaceCase>& info) { return std::string(info.param.name); });

TEST(WorkspacePatchFile, OnlyTheStatusBarChangedWritesOnlyThat)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("wsstatus"));
    CHmUIWorkspaceImpl user;
    CHmUIWorkspaceImpl older;
    ASSERT_TRUE(user.LoadFile(WriteFile(folder, QStringLiteral("u.xml"), WorkspaceFile({"A"}, false))));
    ASSERT_TRUE(older.LoadFile(WriteFile(folder, QStringLiteral("o.xml"), WorkspaceFile({"A"}))));
    const QString path = folder + QStringLiteral("/u.patch");
    ASSERT_TRUE(CHmUIWriteWorkspacePatch(user, older, path));
    // The closing slash is part of the text looked for: a section inside the root or another
    // attribute beside the flag would break the match.
    EXPECT_TRUE(ReadFile(path).contains("<ovverides status_bar=\"0\"/>"));
}

TEST(Migration, APatchThatCannotBeWrittenLeavesTheNewerFile)
{
    ReportCatcher reports;
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("nowrite"));
    const QString target = WriteFile(folder, QStringLiteral("new.xml"), GroupFile({"A"}));
    // blocker is a plain file and no folder, so a patch path below it cannot be created.
    const QString blocker = WriteFile(folder, QStringLiteral("blocker"), "x");
    EXPECT_FALSE(CHmUIMigrateCustomizationFile(WriteFile(folder, QStringLiteral("u.xml"), GroupFile({"B", "A"})),
                                               WriteFile(folder, QStringLiteral("u.bak"), GroupFile({"A"})),
                                               blocker + QStringLiteral("/u.patch"), target));
    EXPECT_EQ(ReadFile(target), GroupFile({"A"}));
    EXPECT_EQ(reports.messages.size(), 1);

    // The same user and backup files succeed with a patch path that can be written, so the refusal
    // above came from the path alone. B, which the user added before A, lands at 0.
    ASSERT_TRUE(CHmUIMigrateCustomizationFile(folder + QStringLiteral("/u.xml"), folder + QStringLiteral("/u.bak"),
                                              folder + QStringLiteral("/u.patch"), target));
    CHmUIGroupImpl result;
    ASSERT_TRUE(result.LoadXmlFile(target));
    EXPECT_EQ(Entries(result), (QStringList {"B", "A"}));
}

} // namespace
