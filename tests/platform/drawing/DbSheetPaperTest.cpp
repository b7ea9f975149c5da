#include "drawing/OdDbLayout.h"

#include <gtest/gtest.h>

namespace {

// The paper a sheet lays out: paper stored upright whose plot turns it a
// quarter is across, its margins turned with it; anything else as stored.
TEST(SheetPaper, UprightPaperTurnedAQuarterIsLaidOutAcrossWithItsMarginsTurned)
{
    struct Case
    {
        double width, height;
        int rotation;
        double across, down;
        // left, bottom, right, top as laid out, from stored 1, 2, 3, 4
        double left, bottom, right, top;
    };
    const Case cases[] = {
        {210, 297, 0, 210, 297, 1, 2, 3, 4},
        {210, 297, 2, 210, 297, 1, 2, 3, 4},
        {210, 297, 1, 297, 210, 4, 1, 2, 3},
        {210, 297, 3, 297, 210, 2, 3, 4, 1},
        // Stored across already (the sample's A3): as stored, whatever the turn.
        {420, 297, 1, 420, 297, 1, 2, 3, 4},
        {297, 210, 0, 297, 210, 1, 2, 3, 4},
        {297, 210, 3, 297, 210, 1, 2, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " by " << c.height << " turned " << c.rotation);
        OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
        settings->setPlotPaperSize(c.width, c.height);
        settings->setPlotPaperMargins(1, 2, 3, 4);
        settings->setPlotRotation(OdDbPlotSettings::PlotRotation(c.rotation));
        const HmSheetPaper paper = HmSheetPaperOf(*settings);
        EXPECT_EQ(paper.width, c.across);
        EXPECT_EQ(paper.height, c.down);
        EXPECT_EQ(paper.turned, c.across != c.width);
        EXPECT_EQ(paper.left, c.left);
        EXPECT_EQ(paper.bottom, c.bottom);
        EXPECT_EQ(paper.right, c.right);
        EXPECT_EQ(paper.top, c.top);
    }
}

} // namespace
