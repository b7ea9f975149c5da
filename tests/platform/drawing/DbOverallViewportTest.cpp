// Which viewport of a sheet is its own (overall) one: the one numbered 1
// wherever its block lists it; of a sheet none of whose viewports is
// numbered 1, the first when it is unnumbered; else none. Drawing, picking
// and plotting ask odDbIsOverallViewport, so every reader agrees.

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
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
