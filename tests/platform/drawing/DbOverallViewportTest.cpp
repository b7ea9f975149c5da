// Which viewport of a sheet is its own (overall) one: the one numbered 1
// wherever its block lists it; of a sheet none of whose viewports is
// numbered 1, the first when it is unnumbered; else none. Drawing, picking,
// selecting and plotting ask odDbIsOverallViewport, so every reader agrees.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbViewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class OverallViewport : public ::testing::Test
{
protected:
    // Appends viewports numbered so to Layout1's block, in this order.
    std::vector<OdDbViewportPtr> Sheet(const std::vector<int>& numbers)
    {
        OdDbLayoutPtr layout = db->findLayoutNamed(OdString(u"Layout1")).safeOpenObject();
        OdDbBlockTableRecordPtr block = layout->getBlockTableRecordId().safeOpenObject(OdDb::kForWrite);
        std::vector<OdDbViewportPtr> made;
        for (int number : numbers) {
            OdDbViewportPtr viewport = OdDbViewport::createObject();
            viewport->setNumber(OdInt16(number));
            block->appendOdDbEntity(viewport.get());
            made.push_back(viewport);
        }
        return made;
    }

    OdDbObjectId Overall()
    {
        OdDbLayoutPtr layout = db->findLayoutNamed(OdString(u"Layout1")).safeOpenObject();
        return layout->overallVportId();
    }

    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
};

} // namespace

TEST_F(OverallViewport, TheOneNumberedOneOrTheFirstLeftUnnumbered)
{
    const struct
    {
        const char* name;
        std::vector<int> numbers;
        int overall; // index of the overall viewport, -1 for none
    } cases[] = {
        {"numbered 1 first", {1, 2, 3}, 0},
        {"numbered 1 after the model's (a writer added it last)", {2, 3, 1}, 2},
        {"unnumbered first (an older save)", {0}, 0},
        {"unnumbered first before numbered ones", {0, 2}, 0},
        {"numbered 1 after an unnumbered one", {0, 1}, 1},
        {"the model's alone", {2, 3}, -1},
        {"unnumbered after the model's", {2, 0}, -1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        db = oddbCreateDatabase(nullptr, true);
        const std::vector<OdDbViewportPtr> made = Sheet(each.numbers);
        EXPECT_EQ(Overall(), each.overall < 0 ? OdDbObjectId() : made[size_t(each.overall)]->objectId());
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(odDbIsOverallViewport(*made[i]), int(i) == each.overall) << "viewport " << i;
    }
}

TEST_F(OverallViewport, AViewportOfNoSheetIsNoneUnlessNumberedOne)
{
    OdDbViewportPtr loose = OdDbViewport::createObject();
    EXPECT_FALSE(odDbIsOverallViewport(*loose));
    loose->setNumber(1);
    EXPECT_TRUE(odDbIsOverallViewport(*loose));
}

// Asked by id, as a selection of a whole sheet asks of each entity, only
// viewports are opened: an entity of another kind read from a file is known
// by its record's class and stays unmade.
TEST(OverallViewportById, OnlyViewportsAreOpened)
{
    const auto viewport = [](const char* handle, int number) {
        return QByteArray("  0\nVIEWPORT\n  5\n") + handle + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbViewport\n"
            " 10\n0\n 20\n0\n 30\n0\n 40\n10\n 41\n10\n 68\n1\n 69\n" + QByteArray::number(number) + "\n";
    };
    const auto line = [](const char* handle) {
        return QByteArray("  0\nLINE\n  5\n") + handle + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
            " 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n";
    };
    const QByteArray text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n200\n"
                            "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n"
                            "  0\nBLOCK_RECORD\n  5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
                            "  2\n*Model_Space\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
        + line("100") + viewport("101", 1) + viewport("102", 2) + line("103") + "  0\nENDSEC\n  0\nEOF\n";
    OdDbDatabasePtr read = DbTest::readDxf(text);
    OdDbBlockTableRecordPtr space = read->getModelSpaceId().safeOpenObject();
    const std::vector<OdDbStub*> records = space->entityStubs();
    ASSERT_EQ(records.size(), 4u);
    ASSERT_TRUE(records[0]->isUnmade() && records[3]->isUnmade());
    const bool expected[] = {false, true, false, false};
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(odDbIsOverallViewport(OdDbObjectId(records[i])), expected[i]) << "entity " << i;
    EXPECT_TRUE(records[0]->isUnmade() && records[3]->isUnmade()) << "a line was opened";

    EXPECT_FALSE(odDbIsOverallViewport(OdDbObjectId()));
    // Erased, it is no longer the sheet's.
    OdDbObjectId(records[1]).safeOpenObject(OdDb::kForWrite)->erase();
    EXPECT_FALSE(odDbIsOverallViewport(OdDbObjectId(records[1])));
}
