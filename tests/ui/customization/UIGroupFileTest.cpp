// Customization files load into groups and save back: loading the saved file
// gives the same model (the second save is byte for byte the first).

#include "CustomizationTestSupport.h"
#include "NamedPipe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace CustomizationTest;

namespace {

// The sample in the program's own format. Its odd entries are each there for an assertion below:
// an id defined twice, two spellings of obsolete, a reference to an obsolete definition and one to
// a missing definition, blanks after a command, and a tablet grid with far too many cells.
// Changing an entry here changes the expected counts and names in several tests.
const char* const kOwnFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui>
    <group name="Test" id="{group-1}">
        <definitions>
            <definition id="ID_LINE" name="Line" command="^C^C_LINE   " description="Draws lines"/>
            <definition id="ID_LINE" name="Second line" command="_XLINE"/>
            <definition id="ID_OLD" name="Old" obsolete="TRUE"/>
            <definition id="ID_KEPT" name="Kept" obsolete="yes"/>
            <definition id="action_Repeat" name="Repeat" command="_LINE"/>
        </definitions>
        <context_menus>
            <menu name="Line object" definition_ref=""><aliases><alias Alias="OBJECT_LINE"/></aliases></menu>
        </context_menus>
        <menus>
            <menu UID="ID_MnDraw" name="Draw" definition_ref="">
                <aliases><alias Alias="POP1"/></aliases>
                <menu UID="M1" name="Line" definition_ref="ID_LINE" type="3"/>
                <menu name="" definition_ref=""/>
                <menu name="Gone" definition_ref="ID_OLD"/>
            </menu>
        </menus>
        <toolbars>
            <toolbar UID="TB1" name="Draw" definition_ref="" orientation="x" rows="2">
                <toolbar UID="B1" name="Line" definition_ref="ID_LINE"/>
                <toolbar UID="B2" name="More" definition_ref="Modify"/>
            </toolbar>
        </toolbars>
        <shortcut_keys><shortcut uid="K1" definition_ref="ID_LINE" name="Line" accelerator="Ctrl+L"/></shortcut_keys>
        <mouse_shift_clicks><click UID="C1" name="Snap" definition_ref="ID_KEPT" button_num="2"/></mouse_shift_clicks>
        <tablet_menus>
            <menu rows_num="2" columns_num="3"><row><item definition_ref="ID_LINE"/></row></menu>
            <menu rows_num="4000000000" columns_num="4000000000"><row><item definition_ref="ID_LINE"/></row></menu>
        </tablet_menus>
        <temp_override_keys><key uid="T1" name="Ortho" accelerator="Shift" macrodown="^O" macroup="^O"/></temp_override_keys>
        <double_click_actions><action uid="D1" name="Edit text" class="AcDbText" definition_ref="ID_MISSING"/></double_click_actions>
        <middle_button_double_click_action id="ID_KEPT"/>
    </group>
    <partial_file_list><partial_file file_name="extra.xml"/></partial_file_list>
</ui>
)";

// In this format "***" opens a section and "**" gives a further alias or starts a tool bar.
// "[->More]" opens a submenu and a "+" at the end of a line continues the macro on the next one.
// Because this is a raw string, "\t" is a backslash followed by a t, not a tab character.
const char* const kMenuFile = R"(//  An older text menu
***MENUGROUP=OLDMENU
***POP3
**FILE
ID_MnFile [&File]
ID_New [&New...\tCtrl+N]^C^C_new
ID_Open [/OOpen]^C^C_open
ID_New [New again]^C^C_other
[--]
[->More]
ID_Line [Line]^C^C_+
line

ID_Close [<-Close]^C^C_close
***POP500
ID_Ctx [Context]
ID_Ctx1 [Erase]_erase
***AUX1
;
$p0=*
***AUX5
ignored
***BUTTONS2
^C^C
***TOOLBARS
**TB_DRAW
ID_TbDraw [_Toolbar("Draw", _Top, _Show, 0, 0, 1)]
ID_Line [_Button("Line", "line16", "line32")]^C^C_line
[--]
ID_Arc [_Button("Arc", "arc")]^C^C_arc
ID_Stray [_Other("x")]
)";

// A menu written as a resource script; the one character after a keyword's
// blanks is skipped before the item text.
const char* const kResourceMenuFile = R"menu(// Resource-script menu
MENU
BEGIN
    POPUP ,(f)"&View"{}
    BEGIN
        MENUITEM ,(?|GRIDMODE|1)"&Grid"{Toggles the grid}[x]'_grid
        MENUITEM ,(S)
        MENUITEM ,(#|SNAPMODE|!0)"&Snap\tF9"{Toggles snap|more}[s]^^_snap
        MENUITEM ,()"Snap &again"{}[s]^C^C_snap
        MENUITEM ,(~|TILEMODE|<=1)"Tiles"{}
        POPUP ,()"&Zoom"{}
        BEGIN
            MENUITEM ,()"&All"{}[a]'_zoom _a
        END
    END
    POPUP ,()"&Edit"{}
    BEGIN
        MENUITEM ,()"&Undo"{}[u]^C^C_u
    END
END
)menu";

// The caption names the tool bar and each button line gives one entry. The last TEXTBUTTON has
// nothing after it and is read as a separator.
const char* const kPaletteFile = R"(PALETTE
SETTINGS
BEGIN
CAPTION "Draw tools"
COLUMNS 2
END
BUTTONS
BEGIN
BITMAPBUTTON = line.bmp, {Draws lines|more}[x]^^_line
TEXTBUTTON = "Circle", {Draws circles}[c]^C^C_circle
TEXTBUTTON
END
)";

// Menus, buttons and keys name their macro by MenuMacroID. MM_Line is defined twice and MM_None
// nowhere, and the popup PM_Arcs is reached through a PopMenuRef but also refers to itself.
const char* const kCuiFile = R"(<?xml version="1.0" encoding="utf-8"?>
<CustSection>
  <MenuGroup Name="OLDCUI">
    <MacroGroup Name="Main">
      <MenuMacro UID="MM_Line"><Macro type="Any"><Name>Line</Name><Command>^C^C_line</Command>
        <HelpString>Draws lines</HelpString><SmallImage Name="L16"/><LargeImage Name="L32"/></Macro></MenuMacro>
      <MenuMacro UID="MM_Line"><Macro><Name>Duplicate</Name></Macro></MenuMacro>
      <MenuMacro UID="MM_Arc"><Macro><Name>Arc</Name><Command>^C^C_arc</Command></Macro></MenuMacro>
    </MacroGroup>
    <MenuRoot>
      <PopMenuRoot>
        <PopMenu UID="PM_Draw"><Alias>POP2</Alias><Name>Draw</Name>
          <PopMenuItem UID="PI_Line"><MenuItem><NameRef>Line</NameRef><MacroRef MenuMacroID="MM_Line"/></MenuItem></PopMenuItem>
          <PopMenuItem UID="PI_Sep" IsSeparator="true"/>
          <PopMenuRef UID="PR_Arcs" pUID="PM_Arcs"/>
        </PopMenu>
        <PopMenu UID="PM_Arcs"><Name>Arcs</Name>
          <PopMenuItem UID="PI_Arc"><MenuItem><NameRef>Arc</NameRef><MacroRef MenuMacroID="MM_Arc"/></MenuItem></PopMenuItem>
          <PopMenuRef UID="PR_Self" pUID="PM_Arcs"/>
        </PopMenu>
        <PopMenu UID="PM_Ctx"><Alias>POP500</Alias><Name>Context</Name></PopMenu>
      </PopMenuRoot>
      <ToolbarRoot>
        <Toolbar UID="TB_Draw"><Alias>TB_DRAW</Alias><Name>Draw</Name>
          <ToolbarButton UID="TBB_Line"><Name>Line</Name><MacroRef MenuMacroID="MM_Line"/></ToolbarButton>
          <ToolbarButton UID="TBB_Sep" IsSeparator="true"/>
          <ToolbarButton UID="TBB_None"><Name>Nothing</Name><MacroRef MenuMacroID="MM_None"/></ToolbarButton>
        </Toolbar>
      </ToolbarRoot>
      <AcceleratorRoot>
        <MenuAccelerator><Accelerator><KeyCombo accKeys="Ctrl" AccelChar="L"/><MenuItem><MacroRef MenuMacroID="MM_Line"/></MenuItem></Accelerator></MenuAccelerator>
        <MenuAccelerator><Accelerator><KeyCombo accKeys="Ctrl" AccelChar="Q"/><MenuItem><MacroRef MenuMacroID="MM_None"/></MenuItem></Accelerator></MenuAccelerator>
      </AcceleratorRoot>
      <MouseButtonRoot>
        <ButtonGroup><ButtonItem><MenuItem><MacroRef MenuMacroID="MM_Arc"/></MenuItem></ButtonItem></ButtonGroup>
      </MouseButtonRoot>
      <TabletMenuRoot>
        <TabletMenu Rows="2" Columns="2"><TabletMenuItem><MenuItem><MacroRef MenuMacroID="MM_Line"/></MenuItem></TabletMenuItem></TabletMenu>
        <TabletMenu Rows="99999" Columns="99999"/>
      </TabletMenuRoot>
      <DoubleClickRoot>
        <DoubleClickAction><Name>Edit</Name><MenuItem><MacroRef MenuMacroID="MM_Arc"/></MenuItem></DoubleClickAction>
      </DoubleClickRoot>
    </MenuRoot>
  </MenuGroup>
</CustSection>
)";

// One sample for the round trip. The extension of fileName goes with the format of content, and
// name serves both as the folder name and as the suffix of the test name.
struct FileCase
{
    const char* name;
    const char* fileName;
    const char* content;
};

class GroupFileRoundTrip : public testing::TestWithParam<FileCase>
{
};

// Loads the sample, saves it, loads that file into a second group and saves again. Equal bytes
// show that saving is stable, but an entry lost in the very first save would be missing from both
// files. That is why the counts are also compared with those of the group read from the sample.
TEST_P(GroupFileRoundTrip, SavedFileLoadsIntoTheSameModel)
{
    const QString folder = OrlixTest::MakeFolder(QString::fromLatin1(GetParam().name));
    const QString source = WriteFile(folder, QString::fromLatin1(GetParam().fileName), GetParam().content);

    CHmUIGroupImpl group(QString(), source);
    ASSERT_TRUE(group.LoadFile(source));
    // The two saved names differ from every sample's base name, because loading an import also
    // writes an .xml file named after its source into this same folder.
    const QString first = folder + QStringLiteral("/first.xml");
    ASSERT_TRUE(group.SaveToFile(first));

    CHmUIGroupImpl reloaded(QString(), first);
    ASSERT_TRUE(reloaded.LoadFile(first));
    const QString second = folder + QStringLiteral("/second.xml");
    ASSERT_TRUE(reloaded.SaveToFile(second));
    // Compared as std::string, so that a failure prints the two texts.
    EXPECT_EQ(ReadFile(first).toStdString(), ReadFile(second).toStdString());
    EXPECT_EQ(reloaded.GetName(), group.GetName());
    EXPECT_EQ(reloaded.GetDefinitions().GetCount(), group.GetDefinitions().GetCount());
    EXPECT_EQ(reloaded.GetMenus().GetCount(), group.GetMenus().GetCount());
    EXPECT_EQ(reloaded.GetToolbars().GetCount(), group.GetToolbars().GetCount());
}

// The last argument names each test after its sample instead of by index. GoogleTest accepts only
// letters, digits and underscores in such a name, and the names have to differ.
INSTANTIATE_TEST_SUITE_P(Formats, GroupFileRoundTrip,
                         testing::Values(FileCase {"own", "own.xml", kOwnFile},
                                         FileCase {"textMenu", "old.mnu", kMenuFile},
                                         FileCase {"resourceMenu", "ruzo.mnu", kResourceMenuFile},
                                         FileCase {"palette", "tools.mnp", kPaletteFile},
                                         FileCase {"cui", "older.cui", kCuiFile}),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Gives each test its own freshly loaded group and its own copy of the sample, so a test may save
// into the folder or alter the group without touching the others.
class GroupFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = OrlixTest::MakeFolder(QStringLiteral("group"));
        path = WriteFile(folder, QStringLiteral("own.xml"), kOwnFile);
        ASSERT_TRUE(group.LoadFile(path));
    }
    QString folder;
    QString path;
    CHmUIGroupImpl group {QString(), QString()};
};

TEST_F(GroupFileTest, ReadsTheFileAsWritten)
{
    EXPECT_EQ(group.GetName(), QStringLiteral("Test"));
    EXPECT_EQ(group.GetId(), QStringLiteral("{group-1}"));
    // The partial file list stands outside the group element in the file, yet it is read into the
    // group.
    EXPECT_EQ(group.GetPartialFiles(), QStringList {QStringLiteral("extra.xml")});

    // The first definition of an id wins; "TRUE" is obsolete, "yes" is not.
    const CHmUIItemDefinitionCollectionImpl& definitions = group.GetDefinitions();
    ASSERT_TRUE(definitions.Find(QStringLiteral("ID_LINE")));
    EXPECT_EQ(definitions.Find(QStringLiteral("ID_LINE"))->GetName(), QStringLiteral("Line"));
    // The blanks that follow the command in the sample are cut off.
    EXPECT_EQ(definitions.Find(QStringLiteral("ID_LINE"))->GetCommand(), QStringLiteral("^C^C_LINE"));
    EXPECT_FALSE(definitions.Find(QStringLiteral("ID_OLD")));
    EXPECT_TRUE(definitions.Find(QStringLiteral("ID_KEPT")));

    // Sections in any order; the obsolete entry's definition is gone, so it
    // reads as an entry without definition.
    ASSERT_EQ(group.GetMenus().GetCount(), 1);
    const auto& draw = group.GetMenus().GetAt(0);
    // All three entries are kept, the one with the obsolete definition included.
    ASSERT_EQ(draw->GetSubItems().GetCount(), 3);
    // The type is taken from the attribute of the entry.
    EXPECT_EQ(draw->GetSubItems().GetAt(0)->GetType(), 3);
    // An entry with neither a name nor a definition reference counts as a separator.
    EXPECT_TRUE(draw->GetSubItems().GetAt(1)->IsSeparator());
    // Only the part after the last dot is looked up. "Test.POP1" and "a.b.POP1" both come down to
    // "POP1", although no group is called "a.b", while "..." leaves an empty alias that finds
    // nothing.
    EXPECT_EQ(group.FindMenuByAlias(QStringLiteral("Test.POP1")), draw);
    EXPECT_EQ(group.FindMenuByAlias(QStringLiteral("a.b.POP1")), draw);
    EXPECT_FALSE(group.FindMenuByAlias(QStringLiteral("...")));
    // The object type is the alias without its "OBJECT_" prefix, so "OBJECT_LINE" gives "LINE".
    EXPECT_EQ(group.GetContextMenus().GetAt(0)->GetObjectType(), QStringLiteral("LINE"));

    const auto& toolbar = group.GetToolbars().GetAt(0);
    // The sample sets neither of these two attributes, so the values expected here are the
    // defaults.
    EXPECT_TRUE(toolbar->movable);
    EXPECT_FALSE(toolbar->onByDefault);
    // "x" is not a number, so the attribute falls back to 16 instead of 0. The valid rows="2" next
    // to it is read as given.
    EXPECT_EQ(toolbar->orientation, 16);
    EXPECT_EQ(toolbar->rows, 2);
    // The object name joins the group id and the UID of the tool bar with an underscore, so equal
    // UIDs in groups with different ids stay apart.
    EXPECT_EQ(toolbar->GetObjectName(), QStringLiteral("{group-1}_TB1"));
    // "Modify" is no definition of this group, so the entry becomes a link to a tool bar of that
    // name. The sample gives it no type, and 2 is set while reading.
    EXPECT_EQ(toolbar->GetSubItems().GetAt(1)->GetType(), 2);
    EXPECT_EQ(toolbar->GetSubItems().GetAt(1)->GetLinkedToolbar(), QStringLiteral("Modify"));

    EXPECT_EQ(group.GetAccelerators().GetAt(0)->key, QKeySequence(QStringLiteral("Ctrl+L")));
    // Index 1 is the list filled from mouse_shift_clicks.
    EXPECT_EQ(group.GetClicks(1).GetAt(0)->buttonNumber, 2);
    EXPECT_EQ(group.GetMiddleButtonDoubleClickAction().Id(), QStringLiteral("ID_KEPT"));
    // Unlike a definition, the action itself is not dropped when its reference finds nothing. It
    // stays in the list with a null definition, which callers have to expect.
    EXPECT_FALSE(group.GetDoubleClickActions().GetAt(0)->GetDefinition());
    // Tablet menus carry no id: they get generated ones.
    EXPECT_EQ(group.GetTabletMenus().GetAt(0)->GetUid(), QStringLiteral("TMI_1"));
}

// Checks the text of the saved file itself. The round trip cannot do this, since a spelling
// changed in the reader and the writer together would still pass there.
TEST_F(GroupFileTest, SavingWritesTheFormatsOwnSpellings)
{
    const QString saved = folder + QStringLiteral("/saved.xml");
    ASSERT_TRUE(group.SaveToFile(saved));
    const QByteArray text = ReadFile(saved);
    // The partial file list is written before the group, although the sample has it after the
    // group.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui>\n    <partial_file_list>"));
    // The attribute is spelled this way in the saved format, so the string must stay exactly as it
    // is.
    EXPECT_TRUE(text.contains("iconRecource=\"\""));
    // The repeat action never stores its command.
    EXPECT_TRUE(text.contains("<definition id=\"action_Repeat\" name=\"Repeat\" command=\"\""));
    // A linked tool bar is written back under "definition_ref".
    EXPECT_TRUE(text.contains("name=\"More\" definition_ref=\"Modify\" type=\"2\""));
    // The short grid is written complete; the one past the limit, not
    // taken in, as the file had it.
    EXPECT_TRUE(text.contains("<menu rows_num=\"2\" columns_num=\"3\">"));
    // The 2 by 3 grid is filled up to 6 items though the sample gives one, and the grid past the
    // limit keeps its single item, which makes 6 + 1 = 7.
    EXPECT_EQ(text.count("<item definition_ref="), 7);
    // 4000000000 is larger than a signed 32 bit integer can hold (2147483647), so the digits come
    // back intact only if they do not pass through such a type.
    EXPECT_TRUE(text.contains("<menu rows_num=\"4000000000\" columns_num=\"4000000000\">"));
}

TEST_F(GroupFileTest, AFailedWriteKeepsTheOldFile)
{
    // A folder cannot be made below a plain file.
    const QString blocker = WriteFile(folder, QStringLiteral("blocker"), "x");
    // The same string serves both failures. It still holds the text of the first one when the
    // second call is made, so only the first is checked for a message.
    QString error;
    EXPECT_FALSE(group.SaveToFile(blocker + QStringLiteral("/sub/saved.xml"), &error));
    EXPECT_FALSE(error.isEmpty());

    // Renaming over a folder fails after the data was written elsewhere.
    const QString target = folder + QStringLiteral("/target.xml");
    // A folder stands where the file should go, so the final step of the save cannot succeed and
    // the folder has to be left in place.
    ASSERT_TRUE(QDir().mkpath(target));
    EXPECT_FALSE(group.SaveToFile(target, &error));
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST(GroupFileErrors, ADamagedFileIsReportedAndMarksTheGroup)
{
    ReportCatcher reports;
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("damaged"));
    // The text ends inside the group element, so the parser meets the end of the file with two
    // elements still open.
    const QString path = WriteFile(folder, QStringLiteral("bad.xml"), "<ui><group name=\"x\">");
    CHmUIGroupImpl group(QString(), path);
    EXPECT_FALSE(group.LoadFile(path));
    // A file that exists but cannot be read turns CanSave() off, so its content is not treated as
    // something the half-loaded group may replace.
    EXPECT_FALSE(group.CanSave());
    ASSERT_EQ(reports.messages.size(), 1);
    EXPECT_TRUE(reports.messages[0].contains(QStringLiteral("Xml error:")));
    EXPECT_TRUE(reports.messages[0].contains(QStringLiteral("while loading")));

    CHmUIGroupImpl missing {QString(), QString()};
    EXPECT_FALSE(missing.LoadFile(folder + QStringLiteral("/none.xml")));
    // A file that does not exist also fails to load, but there is no content to lose, so the group
    // stays savable.
    EXPECT_TRUE(missing.CanSave());
}

TEST(GroupFileErrors, FilesThatAreNoRegularFilesNestTooDeepOrAreOfAnotherKindAreRefusedNamingThem)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("hostile"));
    // Opening a named pipe for reading normally waits until something opens it for writing, so the
    // loader has to look at the kind of file before it opens it.
    const QString pipe = OrlixTest::MakeNamedPipe(QStringLiteral("hostile-pipe"), QStringLiteral("orlix.xml"));
    // Deep enough that reading with one nested call per level could use up the stack. The text
    // itself is well formed, so only the depth can be the reason for refusing it.
    const int depth = 80000;
    const QString deep = WriteFile(folder, QStringLiteral("deep.xml"),
                                   "<ui><group name=\"deep\"><menus>" + QByteArray("<menu name=\"m\">").repeated(depth)
                                       + QByteArray("</menu>").repeated(depth) + "</menus></group></ui>");
    const QString zero = folder + QStringLiteral("/zero.xml");
    // The link has an ordinary .xml name, but its target delivers bytes without end, so reading it
    // to the end would never finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Well formed and with a group inside, but the root element is "settings" and not "ui".
    const QString otherKind =
        WriteFile(folder, QStringLiteral("other.xml"), "<settings><group name=\"x\"/></settings>");
    for (const QString& path : {pipe, deep, zero, otherKind}) {
        // A new catcher for each path, so the count of one message below holds for each file by
        // itself.
        ReportCatcher reports;
        QElapsedTimer timer;
        timer.start();
        CHmUIGroupImpl group(QString(), path);
        EXPECT_FALSE(group.LoadFile(path)) << path.toStdString();
        EXPECT_LT(timer.elapsed(), 5000) << path.toStdString();
        EXPECT_FALSE(group.CanSave()) << path.toStdString();
        ASSERT_EQ(reports.messages.size(), 1) << path.toStdString();
        // The message has to name the path that was asked for. For the link this is the link's own
        // path and not the device behind it.
        EXPECT_TRUE(reports.messages[0].contains(QDir::toNativeSeparators(path))) << reports.messages[0].toStdString();
    }
}

TEST(GroupFileErrors, AGroupAsItWasReadWritesNothingAndAChangedOneWritesItsFile)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("unchanged"));
    // The added comment and the notes element must not make a freshly loaded group count as
    // changed.
    const QByteArray text = QByteArray(kOwnFile).replace("<ui>", "<ui>\n<!-- the user's note -->\n<notes>mine</notes>");
    // Makes sure that the replacement found its place. Otherwise the test would go on with the
    // plain sample and prove less than it says.
    ASSERT_NE(text, QByteArray(kOwnFile));
    const QString path = WriteFile(folder, QStringLiteral("own.xml"), text);
    CHmUIGroupImpl group(QString(), path);
    ASSERT_TRUE(group.LoadFile(path));
    EXPECT_TRUE(group.IsUnchangedSinceLoad());
    group.SetName(QStringLiteral("Renamed"));
    EXPECT_FALSE(group.IsUnchangedSinceLoad());
    ASSERT_TRUE(group.SaveToFile(path));
    // Tells the group that its present state is what the file now holds. The call belongs after a
    // successful save, since from then on the group counts as unchanged.
    group.NoteWritten();
    EXPECT_TRUE(group.IsUnchangedSinceLoad());
    EXPECT_TRUE(ReadFile(path).contains("Renamed"));
}

TEST(GroupFileErrors, TheMainFileIsBackedUpOnceInTheProfileFolderOnly)
{
    const QString profile = OrlixTest::MakeFolder(QStringLiteral("profile"));
    const QString other = OrlixTest::MakeFolder(QStringLiteral("elsewhere"));
    // The identity is static and so applies to every group in the process. It is made of a file
    // name and a folder, and it is cleared at the end so that later tests do not get backups.
    CHmUIGroupImpl::SetMainFileIdentity(QStringLiteral("orlix.xml"), profile);
    const QString main = WriteFile(profile, QStringLiteral("orlix.xml"), kOwnFile);
    const QString foreign = WriteFile(other, QStringLiteral("orlix.xml"), kOwnFile);

    CHmUIGroupImpl first(QString(), main);
    ASSERT_TRUE(first.LoadFile(main));
    EXPECT_EQ(ReadFile(profile + QStringLiteral("/orlix.bak")), QByteArray(kOwnFile));
    // The main file gets other content before the second load. If the backup were made again it
    // would now contain "Changed", so the comparison below shows that the first backup is kept.
    WriteFile(profile, QStringLiteral("orlix.xml"), QByteArray(kOwnFile).replace("Test", "Changed"));
    CHmUIGroupImpl second(QString(), main);
    ASSERT_TRUE(second.LoadFile(main));
    EXPECT_EQ(ReadFile(profile + QStringLiteral("/orlix.bak")), QByteArray(kOwnFile));

    // This file has the right name but lies in another folder, so it is not the main file and gets
    // no backup.
    CHmUIGroupImpl third(QString(), foreign);
    ASSERT_TRUE(third.LoadFile(foreign));
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/orlix.bak")));
    CHmUIGroupImpl::SetMainFileIdentity(QString(), QString());
}

TEST(GroupImports, ATextMenuFileBecomesMenusToolbarsAndButtons)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("mnu"));
    const QString source = WriteFile(folder, QStringLiteral("old.mnu"), kMenuFile);
    CHmUIGroupImpl group(QString(), source);
    ASSERT_TRUE(group.LoadFile(source));
    // Kept as a customization file of the same base name beside it.
    EXPECT_EQ(group.GetSourcePath(), folder + QStringLiteral("/old.xml"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/old.xml")));
    EXPECT_EQ(group.GetName(), QStringLiteral("OLDMENU"));

    // Only the POP3 section is counted here. The POP500 section goes to the context menus, which
    // are checked further down.
    ASSERT_EQ(group.GetMenus().GetCount(), 1);
    const auto& file = group.GetMenus().GetAt(0);
    EXPECT_EQ(file->GetUid(), QStringLiteral("ID_MnFile"));
    EXPECT_EQ(file->GetName(), QStringLiteral("&File"));
    // The name of the "***" section comes first, followed by that of the "**" line.
    EXPECT_EQ(file->GetAliases(), (QStringList {"POP3", "FILE"}));
    const auto& items = file->GetSubItems();
    // The six are New, Open, New again, the separator, the submenu More and Close. Line is not
    // among them because it lies inside More.
    ASSERT_EQ(items.GetCount(), 6);
    // The label ends at "\t", and the "Ctrl+N" after it becomes the one accelerator checked below.
    EXPECT_EQ(items.GetAt(0)->GetName(), QStringLiteral("&New..."));
    // "/O" in front of the label marks the access key in the old way and is turned into "&", so
    // "/OOpen" becomes "&Open".
    EXPECT_EQ(items.GetAt(1)->GetName(), QStringLiteral("&Open"));
    // The second line of a tag shares the first one's definition.
    EXPECT_EQ(items.GetAt(2)->GetDefinition().get(), items.GetAt(0)->GetDefinition().get());
    // "New again" brought the command "^C^C_other" under the same tag, and it is dropped in favour
    // of the first one.
    EXPECT_EQ(group.GetDefinitions().Find(QStringLiteral("ID_New"))->GetCommand(), QStringLiteral("^C^C_new"));
    EXPECT_TRUE(items.GetAt(3)->IsSeparator());
    // A blank line ends the submenu only; "+" joins lines.
    ASSERT_EQ(items.GetAt(4)->GetSubItems().GetCount(), 1);
    // "^C^C_+" followed by "line" gives "^C^C_line". The plus sign and the line break both
    // disappear.
    EXPECT_EQ(group.GetDefinitions().Find(QStringLiteral("ID_Line"))->GetCommand(), QStringLiteral("^C^C_line"));
    // The "<-" mark is removed from the label.
    EXPECT_EQ(items.GetAt(5)->GetName(), QStringLiteral("Close"));
    ASSERT_EQ(group.GetAccelerators().GetCount(), 1);
    EXPECT_EQ(group.GetAccelerators().GetAt(0)->key, QKeySequence(QStringLiteral("Ctrl+N")));

    EXPECT_EQ(group.GetContextMenus().GetCount(), 1);
    ASSERT_EQ(group.GetClicks(0).GetCount(), 2);
    // The macro names are numbered through the whole file while the button numbers start again in
    // each list. The first list holds macros 1 and 2, so the single entry of the other list is
    // called "Button Macro 3" but has button number 1.
    EXPECT_EQ(group.GetClicks(0).GetAt(1)->GetName(), QStringLiteral("Button Macro 2"));
    EXPECT_EQ(group.GetClicks(0).GetAt(1)->buttonNumber, 2);
    ASSERT_EQ(group.GetClicks(5).GetCount(), 1);
    EXPECT_EQ(group.GetClicks(5).GetAt(0)->GetName(), QStringLiteral("Button Macro 3"));
    EXPECT_EQ(group.GetClicks(5).GetAt(0)->buttonNumber, 1);

    ASSERT_EQ(group.GetToolbars().GetCount(), 1);
    const auto& toolbar = group.GetToolbars().GetAt(0);
    EXPECT_EQ(toolbar->GetName(), QStringLiteral("Draw"));
    // The entries are Line, the separator and Arc. The ID_Stray line is left out because "_Other"
    // is not a button.
    ASSERT_EQ(toolbar->GetSubItems().GetCount(), 3);
    // An existing definition is used unchanged.
    EXPECT_EQ(toolbar->GetSubItems().GetAt(0)->GetDefinition().get(),
              group.GetDefinitions().Find(QStringLiteral("ID_Line")).get());
    // The button gives a single picture name, which is then used for both the small and the large
    // icon.
    EXPECT_EQ(group.GetDefinitions().Find(QStringLiteral("ID_Arc"))->GetSmallIconName(), QStringLiteral("arc"));
    EXPECT_EQ(group.GetDefinitions().Find(QStringLiteral("ID_Arc"))->GetIconName(), QStringLiteral("arc"));
}

TEST(GroupImports, AResourceScriptMenuBecomesMenusDefinitionsAndKeys)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("rc"));
    const QString source = WriteFile(folder, QStringLiteral("ruzo.mnu"), kResourceMenuFile);
    CHmUIGroupImpl group(QString(), source);
    ASSERT_TRUE(group.LoadFile(source));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/ruzo.xml")));

    ASSERT_EQ(group.GetMenus().GetCount(), 2);
    const auto& view = group.GetMenus().GetAt(0);
    EXPECT_EQ(view->GetName(), QStringLiteral("&View"));
    const auto& items = view->GetSubItems();
    // The six are Grid, the separator written as "(S)", the two Snap entries, Tiles and the popup
    // Zoom.
    ASSERT_EQ(items.GetCount(), 6);

    // The display condition becomes a DIESEL prefix of the label.
    EXPECT_EQ(items.GetAt(0)->GetName(), QStringLiteral("$(if, $(eq,$(getvar,GRIDMODE),1),!.,)&Grid"));
    // The id is made of "ID_MNU_", the base name of the file, the popup's label without "&" and
    // the command, joined by underscores. With "ruzo", "View" and "'_grid" this gives
    // "ID_MNU_ruzo_View_'_grid", so renaming the sample file changes the ids.
    const auto grid = group.GetDefinitions().Find(QStringLiteral("ID_MNU_ruzo_View_'_grid"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetCommand(), QStringLiteral("'_grid"));
    EXPECT_EQ(grid->GetDescription(), QStringLiteral("Toggles the grid"));
    EXPECT_EQ(items.GetAt(0)->GetDefinition().get(), grid.get());
    EXPECT_TRUE(items.GetAt(1)->IsSeparator());

    // "^^" is "^C^C"; a key after "\t" makes a shortcut and names the definition.
    const auto snap = group.GetDefinitions().Find(QStringLiteral("ID_MNU_ruzo_View__snap"));
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->GetCommand(), QStringLiteral("^C^C_snap"));
    EXPECT_EQ(snap->GetName(), QStringLiteral("&Snap"));
    // In the condition "!0" becomes "!=" with the value 0. The mark "#" produces "~" in the label,
    // as "~" itself does for Tiles, whereas the "?" of Grid produces "!.".
    EXPECT_EQ(items.GetAt(2)->GetName(), QStringLiteral("$(if, $(!=,$(getvar,SNAPMODE),0),~,)&Snap"));
    ASSERT_EQ(group.GetAccelerators().GetCount(), 1);
    // "F9" comes from the part of the label after "\t" and is the only key in the sample.
    EXPECT_EQ(group.GetAccelerators().GetAt(0)->key, QKeySequence(Qt::Key_F9));
    EXPECT_EQ(group.GetAccelerators().GetAt(0)->GetDefinition().get(), snap.get());
    // The same command finds the same definition.
    EXPECT_EQ(items.GetAt(3)->GetDefinition().get(), snap.get());
    // Without a command the item has no definition; "<=" stays.
    EXPECT_FALSE(items.GetAt(4)->GetDefinition());
    EXPECT_EQ(items.GetAt(4)->GetName(), QStringLiteral("$(if, $(<=,$(getvar,TILEMODE),1),~,)Tiles"));
    // A nested popup's items take the outermost popup's label in their ids.
    const auto& zoom = items.GetAt(5);
    EXPECT_EQ(zoom->GetName(), QStringLiteral("&Zoom"));
    ASSERT_EQ(zoom->GetSubItems().GetCount(), 1);
    EXPECT_TRUE(group.GetDefinitions().Find(QStringLiteral("ID_MNU_ruzo_View_'_zoom _a")));

    ASSERT_EQ(group.GetMenus().GetAt(1)->GetSubItems().GetCount(), 1);
    // The second popup is an outermost one again, so its own label "Edit" goes into the id in
    // place of "View".
    EXPECT_TRUE(group.GetDefinitions().Find(QStringLiteral("ID_MNU_ruzo_Edit__u")));
}

TEST(GroupImports, AnOlderXmlFileBecomesMenusToolbarsAndKeys)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("cui"));
    const QString source = WriteFile(folder, QStringLiteral("older.cui"), kCuiFile);
    CHmUIGroupImpl group(QString(), source);
    ASSERT_TRUE(group.LoadFile(source));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/older.xml")));
    // Named as the file names its menu group, so it loads as a partial file.
    EXPECT_EQ(group.GetName(), QStringLiteral("OLDCUI"));
    const auto line = group.GetDefinitions().Find(QStringLiteral("MM_Line"));
    ASSERT_TRUE(line);
    // The second macro with this UID is named "Duplicate", so this also shows that the first one
    // wins.
    EXPECT_EQ(line->GetName(), QStringLiteral("Line"));
    EXPECT_EQ(line->GetSmallIconName(), QStringLiteral("L16"));
    EXPECT_EQ(line->GetIconName(), QStringLiteral("L32"));

    // Of the three popups only PM_Draw becomes a menu of its own. PM_Arcs appears inside it
    // through the reference, and PM_Ctx with the alias POP500 goes to the context menus.
    ASSERT_EQ(group.GetMenus().GetCount(), 1);
    const auto& draw = group.GetMenus().GetAt(0);
    ASSERT_EQ(draw->GetSubItems().GetCount(), 3);
    EXPECT_TRUE(draw->GetSubItems().GetAt(1)->IsSeparator());
    // The reference takes a copy of the popup it names; its own reference to
    // itself finds the pool empty.
    const auto& arcs = draw->GetSubItems().GetAt(2);
    // The copy keeps the UID of the reference, while its name and its entries come from the popup
    // referred to.
    EXPECT_EQ(arcs->GetUid(), QStringLiteral("PR_Arcs"));
    EXPECT_EQ(arcs->GetName(), QStringLiteral("Arcs"));
    // The two are the Arc item and the entry for the reference to itself. That entry is kept but
    // not expanded, so the loop in the file ends here.
    ASSERT_EQ(arcs->GetSubItems().GetCount(), 2);
    EXPECT_EQ(group.GetContextMenus().GetCount(), 1);

    ASSERT_EQ(group.GetToolbars().GetCount(), 1);
    // A button whose macro names no definition stays out; the tool bar keeps
    // its aliases.
    EXPECT_EQ(group.GetToolbars().GetAt(0)->GetSubItems().GetCount(), 2);
    EXPECT_EQ(group.GetToolbars().GetAt(0)->GetAliases(), QStringList {QStringLiteral("TB_DRAW")});
    // A key whose definition is missing is dropped.
    ASSERT_EQ(group.GetAccelerators().GetCount(), 1);
    EXPECT_EQ(group.GetAccelerators().GetAt(0)->key, QKeySequence(QStringLiteral("Ctrl+L")));
    ASSERT_EQ(group.GetMouseClicks().GetCount(), 1);
    // The first button item of this format gets number 2, whereas the first line of a text menu's
    // section gets 1.
    EXPECT_EQ(group.GetMouseClicks().GetAt(0)->buttonNumber, 2);
    // A grid past the limit is not taken in; the file made of the import
    // keeps it.
    ASSERT_EQ(group.GetTabletMenus().GetCount(), 1);
    EXPECT_EQ(group.GetTabletMenus().Items().at(0)->GetRowCount(), 2);
    // The single item of the 2 by 2 grid lands in the first cell.
    EXPECT_EQ(group.GetTabletMenus().Items().at(0)->GetReferenceAt(0, 0), QStringLiteral("MM_Line"));
    EXPECT_TRUE(ReadFile(folder + QStringLiteral("/older.xml")).contains(R"(<menu rows_num="99999" columns_num="99999"/>)"));
    EXPECT_EQ(group.GetDoubleClickActions().GetCount(), 1);
}

TEST(GroupImports, APaletteFileBecomesToolbars)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("mnp"));
    const QString source = WriteFile(folder, QStringLiteral("tools.mnp"), kPaletteFile);
    CHmUIGroupImpl group(QString(), source);
    ASSERT_TRUE(group.LoadFile(source));
    ASSERT_EQ(group.GetToolbars().GetCount(), 1);
    const auto& toolbar = group.GetToolbars().GetAt(0);
    EXPECT_EQ(toolbar->GetName(), QStringLiteral("Draw tools"));
    // The two buttons and the separator made from the empty TEXTBUTTON line.
    ASSERT_EQ(toolbar->GetSubItems().GetCount(), 3);
    // Built like the ids of a resource script menu, but with "ID_MNP_" and the caption, whose
    // blank is kept. The "^C^C" that "^^" stands for is again left out, so "Draw tools" and
    // "_line" meet with two underscores.
    const auto line = group.GetDefinitions().Find(QStringLiteral("ID_MNP_Draw tools__line"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetCommand(), QStringLiteral("^C^C_line"));
    EXPECT_EQ(line->GetIconName(), QStringLiteral("line.bmp"));
    EXPECT_EQ(toolbar->GetSubItems().GetAt(1)->GetName(), QStringLiteral("Circle"));
    EXPECT_TRUE(toolbar->GetSubItems().GetAt(2)->IsSeparator());
}

TEST(GroupImports, AnImportNeverReplacesACustomizationFile)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("taken"));
    // The import of old.mnu would be kept as old.xml, and that name is already in use here.
    const QString existing = WriteFile(folder, QStringLiteral("old.xml"), kOwnFile);
    const QString source = WriteFile(folder, QStringLiteral("old.mnu"), kMenuFile);
    CHmUIGroupImpl group(QString(), source);
    // The import itself still succeeds and the group can be used. Only saving is turned off, and
    // the existing file stays byte for byte the same.
    ASSERT_TRUE(group.LoadFile(source));
    EXPECT_FALSE(group.CanSave());
    EXPECT_EQ(ReadFile(existing), QByteArray(kOwnFile));

    // A file of neither menu format imports nothing and writes nothing.
    const QString other = WriteFile(folder, QStringLiteral("other.mnu"), "nothing here\n");
    CHmUIGroupImpl failed(QString(), other);
    EXPECT_FALSE(failed.LoadFile(other));
    // A failed import must leave nothing behind, neither a savable group nor an .xml file next to
    // the source.
    EXPECT_FALSE(failed.CanSave());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/other.xml")));
}

TEST(GroupItems, DefinitionsAreCountedByTheItemsThatHoldThem)
{
    CHmUIGroupImpl group(QStringLiteral("g"), QString());
    auto definition = std::make_shared<CHmUIItemDefinitionImpl>(QStringLiteral("ID_A"));
    ASSERT_TRUE(group.GetDefinitions().Add(definition));
    // A definition without an id is refused, since nothing could find it again.
    EXPECT_FALSE(group.GetDefinitions().Add(std::make_shared<CHmUIItemDefinitionImpl>(QString())));
    {
        auto item = std::make_shared<CHmUIMenuItemImpl>();
        item->SetDefinition(definition);
        // This is a count of its own and not that of the shared pointer. The local variable and
        // the group's collection hold the definition as well, yet only the item counts.
        EXPECT_EQ(definition->GetUseCount(), 1);
        group.GetMenus().Append(item);
        // Appending gives an item without a UID a generated one.
        EXPECT_EQ(item->GetUid(), QStringLiteral("PMI_1"));
        // The same item is not taken twice.
        EXPECT_FALSE(group.GetMenus().Append(item));
        // Both owners of the item have to let go before the count can drop. Clear() releases the
        // group's hold and the end of the block releases the local one. Without Clear() the group
        // would keep the item alive and the count would stay at 1.
        group.GetMenus().Clear();
    }
    EXPECT_EQ(definition->GetUseCount(), 0);
}

} // namespace
