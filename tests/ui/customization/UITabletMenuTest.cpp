// Tablet menus: the grid's counts with their limit, its cells with their
// definition references, the collection's uids, the "menu" element read and
// written (menus not taken in kept in their places), the .cui import, and
// the cell a point of a menu area falls in.

#include "CustomizationTestSupport.h"

#include "drawing/OdError.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmTabletMenus.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace CustomizationTest;

namespace {

CHmUIDefinitionPtr Definition(const char* id, const char* name)
{
    auto definition = std::make_shared<CHmUIItemDefinitionImpl>(QString::fromLatin1(id));
    definition->SetName(QString::fromLatin1(name));
    return definition;
}

// The caller owns document because the DOM tree goes when its QDomDocument does, and the element
// returned only points into it. Bad XML is reported with its text and the test goes on.
QDomElement Parsed(QDomDocument& document, const QString& xml)
{
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document.documentElement();
}

// The grid as the ids its cells name, row by row.
std::vector<std::vector<QString>> Grid(const CHmUITabletMenuImpl& menu)
{
    // The rows are made up front, so a grid of 3 rows and no columns gives three empty lists and
    // differs from a menu with no rows. The ids come from GetReferenceAt() instead of GetItem(),
    // so an id that found no definition shows too.
    std::vector<std::vector<QString>> grid(size_t(menu.GetRowCount()));
    for (int row = 0; row < menu.GetRowCount(); ++row)
        for (int column = 0; column < menu.GetColumnCount(); ++column)
            grid[size_t(row)].push_back(menu.GetReferenceAt(row, column));
    return grid;
}

// WriteXml() writes the menu elements alone, so the section's element is put round them here. The
// writer's automatic formatting is off by default, which keeps the text on one line for comparing
// with the literals below.
QString Written(const CHmUITabletMenusCollectionImpl& menus)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("tablet_menus"));
    menus.WriteXml(writer);
    writer.writeEndElement();
    return text;
}

// A group holding the definitions ID_LINE and ID_ARC.
class TabletGroup : public testing::Test
{
protected:
    void SetUp() override
    {
        group.GetDefinitions().Add(line);
        group.GetDefinitions().Add(arc);
    }
    // The fixture and the group both hold the definitions, yet a use count rises only with the
    // cells that refer to them; a test can thus expect 0 for one that sits in no grid.
    CHmUIGroupImpl group {QStringLiteral("Tablets"), QString()};
    CHmUIDefinitionPtr line = Definition("ID_LINE", "Line");
    CHmUIDefinitionPtr arc = Definition("ID_ARC", "Arc");
};

} // namespace

// Rows times columns may reach 32766: 180 x 182 is 32760 and taken, 180 x 183 is 32940 and
// refused. With no columns the product is 0 whatever the rows, yet 32767 rows are refused as well.
TEST(TabletMenu, CountsPastTheCellLimitOrBelowZeroAreRefusedAndChangeNothing)
{
    struct Case
    {
        int columns;
        int rows;
        bool taken;
    };
    // A grid of no columns is no longer than the limit either: its rows
    // would all be written.
    for (const Case& c : {Case {180, 182, true}, Case {180, 183, false}, Case {1, 32766, true},
                          Case {1, 32767, false}, Case {3, -1, false}, Case {0, 32766, true},
                          Case {0, 32767, false}, Case {0, 2000000000, false}}) {
        CHmUITabletMenuImpl menu;
        // Columns go in first, while there are no rows, so it is the row count that meets the
        // limit; a refusal must leave it at 0.
        ASSERT_TRUE(menu.SetColumnCount(c.columns));
        EXPECT_EQ(menu.SetRowCount(c.rows), c.taken) << c.columns << " x " << c.rows;
        EXPECT_EQ(menu.GetRowCount(), c.taken ? c.rows : 0);
        EXPECT_EQ(menu.GetColumnCount(), c.columns);
    }
    // The same limit from the other side: with 2 rows, 16383 columns make 32766 cells and pass,
    // 16384 make 32768 and fail.
    CHmUITabletMenuImpl wide;
    ASSERT_TRUE(wide.SetRowCount(2));
    EXPECT_FALSE(wide.SetColumnCount(16384));
    EXPECT_FALSE(wide.SetColumnCount(-2));
    EXPECT_EQ(wide.GetColumnCount(), 0);
    EXPECT_TRUE(wide.SetColumnCount(16383));
}

TEST(TabletMenu, CellsHoldTheirDefinitionsAndShrinkingLetsThemGo)
{
    const CHmUIDefinitionPtr line = Definition("ID_LINE", "Line");
    const CHmUIDefinitionPtr circle = Definition("ID_CIRCLE", "Circle");
    CHmUITabletMenuImpl menu;
    ASSERT_TRUE(menu.SetRowCount(3));
    ASSERT_TRUE(menu.SetColumnCount(3));
    for (int column = 0; column < 3; ++column)
        ASSERT_TRUE(menu.SetItem(2, column, line));
    ASSERT_TRUE(menu.SetItem(0, 0, circle));
    ASSERT_TRUE(menu.SetItem(1, 2, circle));
    EXPECT_EQ(line->GetUseCount(), 3);
    EXPECT_EQ(menu.GetName(), QStringLiteral("Circle"));
    // Outside the grid: nothing read, nothing set.
    EXPECT_FALSE(menu.GetItem(3, 0));
    EXPECT_FALSE(menu.GetItem(0, -1));
    EXPECT_FALSE(menu.SetItem(0, 3, line));
    EXPECT_FALSE(menu.SetItem(-1, 0, line));
    EXPECT_EQ(line->GetUseCount(), 3);

    // The last row goes with its three references; the first rows stay.
    ASSERT_TRUE(menu.SetRowCount(2));
    EXPECT_EQ(line->GetUseCount(), 0);
    EXPECT_EQ(menu.GetItem(0, 0), circle);
    ASSERT_TRUE(menu.SetRowCount(3));
    EXPECT_FALSE(menu.GetItem(2, 0));
    // The last column goes with the cell it held.
    EXPECT_EQ(circle->GetUseCount(), 2);
    // circle sat in cells 0,0 and 1,2; dropping column 2 takes the second, so the count goes from
    // 2 to 1.
    ASSERT_TRUE(menu.SetColumnCount(2));
    EXPECT_EQ(circle->GetUseCount(), 1);
    ASSERT_TRUE(menu.SetColumnCount(3));
    EXPECT_FALSE(menu.GetItem(1, 2));
    // Emptying a cell lets its definition go too.
    ASSERT_TRUE(menu.SetItem(0, 0, nullptr));
    EXPECT_EQ(circle->GetUseCount(), 0);
    // The grid still has 3 x 3 cells, so the name is merely empty; a menu without cells throws
    // instead, as the next test shows.
    EXPECT_EQ(menu.GetName(), QString());
}

TEST(TabletMenu, AMenuWithoutCellsHasNoName)
{
    CHmUITabletMenuImpl menu;
    EXPECT_THROW(menu.GetName(), OdError);
    ASSERT_TRUE(menu.SetColumnCount(5));
    EXPECT_THROW(menu.GetName(), OdError);
}

TEST(TabletMenu, ADefinitionTheManagerDidNotMakeIsRefused)
{
    class Foreign : public CHmUIItemDefinition
    {
    public:
        const QString& GetId() const override { return m_text; }
        const QString& GetName() const override { return m_text; }
        const QString& GetCommand() const override { return m_text; }
        bool IsTransient() const override { return false; }
        int GetUseCount() const override { return 0; }

    private:
        QString m_text;
    };
    CHmUITabletMenuImpl menu;
    ASSERT_TRUE(menu.SetRowCount(1) && menu.SetColumnCount(1));
    // Cell 0,0 exists, so only the kind of definition can be the reason for the refusal: Foreign
    // meets the interface but is no CHmUIItemDefinitionImpl.
    EXPECT_FALSE(menu.SetItem(0, 0, std::make_shared<Foreign>()));
    EXPECT_FALSE(menu.GetItem(0, 0));
}

TEST_F(TabletGroup, AMenuElementReadsItsGridWhateverItsRowsAndItemsHold)
{
    // held is what ReadXml() must answer, grid the ids then found row by row. A refused element
    // leaves no rows behind, so its grid is an empty list.
    struct Case
    {
        const char* what;
        const char* element;
        bool held;
        std::vector<std::vector<QString>> grid;
        bool obsolete;
    };
    const QString e;
    // Missing counts pass as 0, but a count that is negative, not a number or too large refuses
    // the whole menu. 183 x 180 is 32940, past the 32766 cells allowed, and 4000000000 is above
    // 2147483647, the most a signed 32-bit count holds.
    const Case cases[] = {
        {"fewer rows and items than the counts: the rest is empty",
         R"(<menu rows_num="2" columns_num="3"><row><item definition_ref="ID_LINE"/></row></menu>)", true,
         {{"ID_LINE", e, e}, {e, e, e}}, false},
        {"rows and items beyond the counts are no part of the grid",
         R"(<menu rows_num="1" columns_num="1"><row><item definition_ref="ID_ARC"/><item definition_ref="ID_LINE"/></row>)"
         R"(<row><item definition_ref="ID_LINE"/></row></menu>)",
         true, {{"ID_ARC"}}, false},
        {"an id no definition of the group has is an empty cell that keeps its id",
         R"(<menu rows_num="1" columns_num="2"><row><item definition_ref="ID_GONE"/><item/></row></menu>)", true,
         {{"ID_GONE", e}}, false},
        {"obsolete in any case", R"(<menu rows_num="1" columns_num="1" obsolete="TRUE"/>)", true, {{e}}, true},
        {"obsolete only when true", R"(<menu rows_num="1" columns_num="1" obsolete="yes"/>)", true, {{e}}, false},
        {"counts left out are 0", R"(<menu><row><item definition_ref="ID_LINE"/></row></menu>)", true, {}, false},
        {"a grid of no columns", R"(<menu rows_num="3" columns_num="0"/>)", true, {{}, {}, {}}, false},
        {"past the limit", R"(<menu rows_num="183" columns_num="180"><row><item definition_ref="ID_LINE"/></row></menu>)",
         false, {}, false},
        {"past what a 32-bit count holds", R"(<menu rows_num="4000000000" columns_num="1"/>)", false, {}, false},
        {"a negative count", R"(<menu rows_num="-1" columns_num="2"/>)", false, {}, false},
        {"a count that is no number", R"(<menu rows_num="two" columns_num="2"/>)", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDomDocument document;
        CHmUITabletMenuImpl menu;
        EXPECT_EQ(menu.ReadXml(Parsed(document, QString::fromUtf8(c.element)), group), c.held);
        EXPECT_EQ(Grid(menu), c.grid);
        EXPECT_EQ(menu.IsObsolete(), c.obsolete);
        // Never out of bounds, whatever the file held.
        EXPECT_FALSE(menu.GetItem(menu.GetRowCount(), 0));
        EXPECT_FALSE(menu.GetItem(0, menu.GetColumnCount()));
    }
    // The loop's menus are gone by now and must have let go of their definitions: its first case
    // put ID_LINE in a cell, so a use left over would push the count below past 2.
    QDomDocument document;
    CHmUITabletMenuImpl menu;
    menu.ReadXml(Parsed(document, QStringLiteral(R"(<menu rows_num="1" columns_num="2"><row><item )"
                                                 R"(definition_ref="ID_LINE"/><item definition_ref="ID_LINE"/></row></menu>)")),
                 group);
    EXPECT_EQ(menu.GetItem(0, 1), line);
    EXPECT_EQ(line->GetUseCount(), 2);
}

TEST_F(TabletGroup, MenusTakeUidsFromTheGroupsOwnCounterAndAreHeldOnce)
{
    CHmUIMenuItemCollectionImpl& menus = group.GetMenus();
    // The popup menu takes PMI_1 and the first tablet menu still gets TMI_1, so the two
    // collections of one group number on their own.
    auto popup = std::make_shared<CHmUIMenuItemImpl>();
    popup->SetName(QStringLiteral("Draw"));
    ASSERT_TRUE(menus.Append(popup));
    EXPECT_EQ(popup->GetUid(), QStringLiteral("PMI_1"));

    CHmUITabletMenusCollectionImpl& tablets = group.GetTabletMenus();
    EXPECT_EQ(tablets.GetUidPrefix(), QStringLiteral("TMI"));
    EXPECT_FALSE(tablets.Add(std::shared_ptr<CHmUITabletMenu>()));
    auto first = std::make_shared<CHmUITabletMenuImpl>();
    auto second = std::make_shared<CHmUITabletMenuImpl>();
    ASSERT_TRUE(tablets.Add(first));
    EXPECT_FALSE(tablets.Add(first));
    // A uid taken already is passed over.
    auto named = std::make_shared<CHmUITabletMenuImpl>();
    // A menu that brings a uid keeps it. The counter comes to TMI_2 for second, finds it taken by
    // named and goes on to TMI_3.
    named->SetUid(QStringLiteral("TMI_2"));
    ASSERT_TRUE(tablets.Add(named));
    ASSERT_TRUE(tablets.Add(second));
    EXPECT_EQ(first->GetUid(), QStringLiteral("TMI_1"));
    EXPECT_EQ(second->GetUid(), QStringLiteral("TMI_3"));
    EXPECT_EQ(first->GetGroup(), &group);
    EXPECT_EQ(tablets.FindByUid(QStringLiteral("TMI_3")), second);
    EXPECT_FALSE(tablets.FindByUid(QStringLiteral("TMI_4")));
    EXPECT_EQ(tablets.GetCount(), 3);
    EXPECT_EQ(tablets.GetAt(2), second);
    // GetAt() throws outside 0 to count - 1, while FindByUid() answers an unknown uid with null.
    EXPECT_THROW(tablets.GetAt(3), OdError);
    EXPECT_THROW(tablets.GetAt(-1), OdError);

    // Taken out: emptied, kept by its holder, no longer found.
    ASSERT_TRUE(first->SetRowCount(1) && first->SetColumnCount(1) && first->SetItem(0, 0, line));
    EXPECT_TRUE(tablets.Remove(first.get()));
    EXPECT_FALSE(tablets.Remove(first.get()));
    EXPECT_EQ(line->GetUseCount(), 0);
    EXPECT_EQ(first->GetRowCount(), 1);
    EXPECT_EQ(tablets.GetCount(), 2);

    // Without a group a menu gets a new identifier.
    CHmUITabletMenusCollectionImpl loose;
    auto alone = std::make_shared<CHmUITabletMenuImpl>();
    ASSERT_TRUE(loose.Add(alone));
    EXPECT_TRUE(alone->GetUid().startsWith(QLatin1Char('{'))) << alone->GetUid().toStdString();
    EXPECT_FALSE(alone->GetGroup());
    loose.SetGroup(&group);
    EXPECT_EQ(alone->GetGroup(), &group);
}

TEST_F(TabletGroup, MenusNotTakenInAreWrittenBackInTheirPlacesAndTheRestAsHeld)
{
    // Of the five menus two are held: the 2 x 3 grid and the last one, whose unknown id does not
    // matter. The obsolete one, the one with 32940 cells and the one whose row count is no number
    // are kept aside, and reading still answers true.
    const QString section = QStringLiteral(
        R"(<tablet_menus>)"
        R"(<menu rows_num="1" columns_num="1" obsolete="true"><row><item definition_ref="ID_ARC"/></row></menu>)"
        R"(<menu rows_num="183" columns_num="180"><row><item definition_ref="ID_LINE"/></row></menu>)"
        R"(<menu rows_num="2" columns_num="3"><row><item definition_ref="ID_LINE"/></row></menu>)"
        R"(<menu rows_num="two" columns_num="1" note="mine"/>)"
        R"(<menu rows_num="1" columns_num="1"><row><item definition_ref="ID_GONE"/></row></menu>)"
        R"(</tablet_menus>)");
    QDomDocument document;
    CHmUITabletMenusCollectionImpl& menus = group.GetTabletMenus();
    ASSERT_TRUE(menus.ReadXml(Parsed(document, section), group));
    ASSERT_EQ(menus.GetCount(), 2);
    EXPECT_EQ(menus.Items().at(0)->GetUid(), QStringLiteral("TMI_1"));
    EXPECT_EQ(menus.Items().at(1)->GetUid(), QStringLiteral("TMI_2"));
    EXPECT_EQ(line->GetUseCount(), 1);
    EXPECT_EQ(arc->GetUseCount(), 0);

    // What is held is written whole; what is not as the file had it (the
    // save keeps the attributes the program does not know).
    const QString expected = QStringLiteral(
        R"(<tablet_menus>)"
        R"(<menu rows_num="1" columns_num="1" obsolete="true"><row><item definition_ref="ID_ARC"/></row></menu>)"
        R"(<menu rows_num="183" columns_num="180"><row><item definition_ref="ID_LINE"/></row></menu>)"
        R"(<menu rows_num="2" columns_num="3"><row><item definition_ref="ID_LINE"/><item definition_ref=""/>)"
        R"(<item definition_ref=""/></row><row><item definition_ref=""/><item definition_ref=""/>)"
        R"(<item definition_ref=""/></row></menu>)"
        R"(<menu rows_num="two" columns_num="1"/>)"
        R"(<menu rows_num="1" columns_num="1"><row><item definition_ref="ID_GONE"/></row></menu>)"
        R"(</tablet_menus>)");
    EXPECT_EQ(Written(menus).toStdString(), expected.toStdString());

    // Read again, the same menus are held under new uids, and the same is written.
    CHmUIGroupImpl again {QStringLiteral("Again"), QString()};
    again.GetDefinitions().Add(Definition("ID_LINE", "Line"));
    QDomDocument written;
    ASSERT_TRUE(again.GetTabletMenus().ReadXml(Parsed(written, expected), again));
    EXPECT_EQ(again.GetTabletMenus().GetCount(), 2);
    EXPECT_EQ(Grid(*again.GetTabletMenus().Items().at(0)), Grid(*menus.Items().at(0)));
    EXPECT_EQ(Written(again.GetTabletMenus()).toStdString(), expected.toStdString());

    // Held menus taken out or added later leave the kept ones where they were.
    ASSERT_TRUE(menus.Remove(menus.Items().at(0).get()));
    auto added = std::make_shared<CHmUITabletMenuImpl>();
    ASSERT_TRUE(added->SetRowCount(1) && added->SetColumnCount(1) && added->SetItem(0, 0, arc));
    // Obsolete menus are set aside when a section is read. One marked in code is held and written
    // like the others.
    added->SetObsolete(true);
    ASSERT_TRUE(menus.Add(added));
    // TMI_1 is free again after the removal, but the counter goes on to 3 instead of giving it out
    // anew.
    EXPECT_EQ(added->GetUid(), QStringLiteral("TMI_3"));
    EXPECT_EQ(Written(menus).toStdString(),
              QStringLiteral(
                  R"(<tablet_menus>)"
                  R"(<menu rows_num="1" columns_num="1" obsolete="true"><row><item definition_ref="ID_ARC"/></row></menu>)"
                  R"(<menu rows_num="183" columns_num="180"><row><item definition_ref="ID_LINE"/></row></menu>)"
                  R"(<menu rows_num="two" columns_num="1"/>)"
                  R"(<menu rows_num="1" columns_num="1"><row><item definition_ref="ID_GONE"/></row></menu>)"
                  R"(<menu rows_num="1" columns_num="1" obsolete="true"><row><item definition_ref="ID_ARC"/></row></menu>)"
                  R"(</tablet_menus>)")
                  .toStdString());
}

// The save keeps what the program did not take in of a file; menus carry no
// id to tell them apart by, so the menus kept must stand where they stood
// for the others to meet their own elements.
TEST(TabletMenuFile, AGroupSavedOverItsFileRunAfterRunWritesEachMenuOnce)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("tablet"));
    // Only the third menu is held, and its colour attribute is one the program does not know. Were
    // it written first, it would meet the obsolete menu's element in the file instead of its own,
    // and colour would not be found there.
    const QByteArray menus =
        R"(<tablet_menus>
            <menu rows_num="1" columns_num="1" obsolete="true"><row><item definition_ref="ID_ARC"/></row></menu>
            <menu rows_num="183" columns_num="180"><row><item definition_ref="ID_CIRCLE"/></row></menu>
            <menu rows_num="2" columns_num="3" colour="red"><row><item definition_ref="ID_LINE"/></row></menu>
        </tablet_menus>)";
    const QString path = WriteFile(folder, QStringLiteral("mine.xml"),
                                   R"(<?xml version="1.0" encoding="UTF-8"?><ui><group name="Mine" id="{m}">)" + menus +
                                       R"(<definitions><definition id="ID_ARC" name="Arc"/><definition id="ID_CIRCLE" )"
                                       R"(name="Circle"/><definition id="ID_LINE" name="Line"/></definitions>)"
                                       R"(</group></ui>)");
    // The text starts with the line break and the indent of the section, because the saved part is
    // cut out from there. colour comes back on the third menu, whose grid is now written with all
    // its cells.
    const QString expected = QStringLiteral(R"(
        <tablet_menus>
            <menu rows_num="1" columns_num="1" obsolete="true">
                <row>
                    <item definition_ref="ID_ARC"/>
                </row>
            </menu>
            <menu rows_num="183" columns_num="180">
                <row>
                    <item definition_ref="ID_CIRCLE"/>
                </row>
            </menu>
            <menu rows_num="2" columns_num="3" colour="red">
                <row>
                    <item definition_ref="ID_LINE"/>
                    <item definition_ref=""/>
                    <item definition_ref=""/>
                </row>
                <row>
                    <item definition_ref=""/>
                    <item definition_ref=""/>
                    <item definition_ref=""/>
                </row>
            </menu>
        </tablet_menus>)");
    // The second run loads what the first saved, so a menu both kept from the file and written by
    // the group would show up twice by then.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        CHmUIGroupImpl group(QString(), path);
        ASSERT_TRUE(group.LoadFile(path));
        EXPECT_EQ(group.GetTabletMenus().GetCount(), 1);
        group.AddPartialFile(QStringLiteral("extra%1.xml").arg(run));
        ASSERT_TRUE(group.SaveToFile(path));
        const QString text = QString::fromUtf8(ReadFile(path));
        // The search takes in the line break and eight spaces, so it also checks the indent; if
        // nothing is found, the assertion below prints the whole file before the text is cut.
        const int from = text.indexOf(QStringLiteral("\n        <tablet_menus>"));
        const QString end = QStringLiteral("</tablet_menus>");
        const int to = text.indexOf(end) + int(end.size());
        ASSERT_GE(from, 0) << text.toStdString();
        EXPECT_EQ(text.mid(from, to - from).toStdString(), expected.toStdString());
    }
}

TEST_F(TabletGroup, ACuiTabletMenuFillsItsGridRowByRow)
{
    QDomDocument document;
    // The format lists its items flat, without rows, so the column count places them: with 2
    // columns the three items go to 0,0, then 0,1, then 1,0, and 1,1 stays empty. The second menu
    // would have 2 x 16384 = 32768 cells and is not held.
    const QDomElement root = Parsed(document, QStringLiteral(
        R"(<TabletMenuRoot>)"
        R"(<TabletMenu Rows="2" Columns="2">)"
        R"(<TabletMenuItem><MenuItem><MacroRef MenuMacroID="ID_LINE"/></MenuItem></TabletMenuItem>)"
        R"(<TabletMenuItem><MenuItem><MacroRef MenuMacroID="ID_ARC"/></MenuItem></TabletMenuItem>)"
        R"(<TabletMenuItem><MenuItem><MacroRef MenuMacroID="MM_ELSEWHERE"/></MenuItem></TabletMenuItem>)"
        R"(</TabletMenu>)"
        R"(<TabletMenu Rows="2" Columns="16384">)"
        R"(<TabletMenuItem><MenuItem><MacroRef MenuMacroID="ID_LINE"/></MenuItem></TabletMenuItem>)"
        R"(</TabletMenu>)"
        R"(<TabletMenu Rows="1" Columns="1"/>)"
        R"(</TabletMenuRoot>)"));
    CHmUITabletMenusCollectionImpl& menus = group.GetTabletMenus();
    // The last menu's import answers.
    EXPECT_TRUE(menus.ImportCui(root, group));
    ASSERT_EQ(menus.GetCount(), 2);
    const QString e;
    EXPECT_EQ(Grid(*menus.Items().at(0)), (std::vector<std::vector<QString>> {{"ID_LINE", "ID_ARC"}, {"MM_ELSEWHERE", e}}));
    EXPECT_FALSE(menus.Items().at(0)->GetItem(1, 0));
    EXPECT_EQ(menus.Items().at(0)->GetItem(0, 1), arc);
    EXPECT_EQ(Grid(*menus.Items().at(1)), (std::vector<std::vector<QString>> {{e}}));
    // The grid past the limit is kept in this format, between the two.
    EXPECT_TRUE(Written(menus).contains(
        QStringLiteral(R"(</menu><menu rows_num="2" columns_num="16384"><row><item definition_ref="ID_LINE"/></row></menu>)"
                       R"(<menu rows_num="1" columns_num="1">)")))
        << Written(menus).toStdString();
    // Here the failing menu is the last and only one, so its answer comes through. Parsing into
    // document again replaces the tree root points into, so root must not be used after this.
    EXPECT_FALSE(CHmUITabletMenusCollectionImpl().ImportCui(
        Parsed(document, QStringLiteral(R"(<TabletMenuRoot><TabletMenu Rows="x" Columns="2"/></TabletMenuRoot>)")), group));
}

TEST(TabletMenu, APointOfAMenuAreaFallsInTheCellCountedFromTheTopLeft)
{
    const QPointF lowerLeft(0.5, 0.0);
    const QPointF upperRight(1.0, 0.4);
    struct Case
    {
        QPointF at;
        bool inside;
        int row;
        int column;
    };
    // The area is 0.5 wide and 0.4 high, so with 4 rows and 5 columns a cell is 0.1 each way. y
    // grows upwards while rows count from the top: at 0.74, 0.21 the column is 0.24 / 0.1, cut to
    // 2, and the row 0.19 / 0.1, cut to 1. The corner 1.0, 0.0 lies on the edge and belongs to the
    // last cell, row 3 and column 4.
    for (const Case& c : {Case {{0.51, 0.39}, true, 0, 0}, Case {{0.99, 0.01}, true, 3, 4},
                          Case {{1.0, 0.0}, true, 3, 4}, Case {{0.74, 0.21}, true, 1, 2},
                          Case {{0.49, 0.2}, false, 0, 0}, Case {{0.7, 0.41}, false, 0, 0}}) {
        int row = -1;
        int column = -1;
        EXPECT_EQ(HmTabletMenus::CellAt(c.at, lowerLeft, upperRight, 4, 5, row, column), c.inside)
            << c.at.x() << "," << c.at.y();
        if (c.inside) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
    }
    // The point tried next lies on the area's own corner, yet an area without size has no cells to
    // divide into.
    int row = 0;
    int column = 0;
    // An area left at its default "0,0" to "0,0" holds no cell.
    EXPECT_FALSE(HmTabletMenus::CellAt(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0), 4, 5, row, column));
}
