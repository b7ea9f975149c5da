// The viewports a sheet gets when it is shown (HmFixSheetViewports): its own
// viewport, numbered 1, made active and covering its paper, added where it
// has none; a second one onto the model over its printable area only for a
// sheet that held no viewport at all, and only when asked; what another
// writer made kept as it is.

#include "document/CHmLayoutRepairs.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seen
{
    int number;
    int status;
    OdGePoint3d centre;
    double width, height;
};

class SheetViewports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OdDbLayoutPtr layout = Layout(OdDb::kForWrite);
        // A4 across in millimetres, 10 mm margins: the paper runs from
        // -10,-10 to 287,200 and the printable area from 0,0 to 277,190.
        layout->setPlotPaperUnits(OdDbPlotSettings::kMillimeters);
        layout->setPlotPaperSize(297, 210);
        layout->setPlotPaperMargins(10, 10, 10, 10);
        layout->setPlotRotation(OdDbPlotSettings::k0degrees);
    }

    OdDbLayoutPtr Layout(OdDb::OpenMode mode = OdDb::kForRead)
    {
        return db->findLayoutNamed(OdString(u"Layout1")).safeOpenObject(mode);
    }

    OdDbObjectId Add(int number, const OdGePoint3d& centre, double width, double height)
    {
        OdDbBlockTableRecordPtr block = Layout()->getBlockTableRecordId().safeOpenObject(OdDb::kForWrite);
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setCenterPoint(centre);
        viewport->setWidth(width);
        viewport->setHeight(height);
        viewport->setNumber(OdInt16(number));
        viewport->setOn();
        return block->appendOdDbEntity(viewport.get());
    }

    std::vector<Seen> Viewports()
    {
        std::vector<Seen> seen;
        for (const OdDbObjectId& id : Layout()->getViewportArray()) {
            OdDbViewportPtr v = id.safeOpenObject();
            seen.push_back({v->number(), v->status(), v->centerPoint(), v->width(), v->height()});
        }
        return seen;
    }

    OdDbObjectId Fix(bool model)
    {
        return HmFixSheetViewports(OdString(u"Layout1"), db.get(), false, model);
    }

    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
};

} // namespace

TEST_F(SheetViewports, ASheetWithoutViewportsGetsItsOwnOverThePaperAndOneOntoTheModel)
{
    const OdDbObjectId made = Fix(true);
    const std::vector<Seen> seen = Viewports();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].number, 1);
    EXPECT_EQ(seen[0].status, 1);
    EXPECT_EQ(seen[0].centre, OdGePoint3d(138.5, 95, 0));
    EXPECT_DOUBLE_EQ(seen[0].width, 297.0);
    EXPECT_DOUBLE_EQ(seen[0].height, 210.0);
    const OdDbObjectIdArray ids = Layout()->getViewportArray();
    EXPECT_EQ(Layout()->activeViewportId(), ids[0]) << "the paper is worked on";
    EXPECT_EQ(Layout()->overallVportId(), ids[0]);

    // The model's viewport: the one returned, within the printable area.
    EXPECT_EQ(made, ids[1]);
    EXPECT_EQ(seen[1].number, 2);
    EXPECT_GT(seen[1].status, 0);
    EXPECT_EQ(seen[1].centre, OdGePoint3d(138.5, 95, 0));
    EXPECT_GT(seen[1].width, 277.0 * 0.9);
    EXPECT_LT(seen[1].width, 277.0);
    EXPECT_GT(seen[1].height, 190.0 * 0.9);
    EXPECT_LT(seen[1].height, 190.0);
    OdDbViewportPtr model = made.safeOpenObject();
    EXPECT_FALSE(odDbIsOverallViewport(*model));

    // Shown again, it needs nothing.
    EXPECT_TRUE(Fix(true).isNull());
    EXPECT_EQ(Viewports().size(), 2u);
}

TEST_F(SheetViewports, WithoutTheOptionASheetGetsItsOwnViewportAlone)
{
    EXPECT_TRUE(Fix(false).isNull());
    const std::vector<Seen> seen = Viewports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, 1);
    EXPECT_EQ(Layout()->activeViewportId(), Layout()->overallVportId());
}

TEST_F(SheetViewports, WhatAWriterMadeIsKeptAndOnlyItsOwnViewportIsMadeSure)
{
    const OdGePoint3d middle(100, 80, 0);
    const struct
    {
        const char* name;
        std::vector<int> numbers; // viewports the sheet holds
        int active;               // index of the active one, -1 for none
        std::vector<int> after;   // the numbers afterwards, in block order
        int activeAfter;          // index of the active one afterwards
    } cases[] = {
        {"its own and the model's", {1, 2}, -1, {1, 2}, 0},
        {"the model's, active, and its own", {2, 1}, 0, {2, 1}, 0},
        {"the model's alone", {5}, -1, {5, 1}, 1},
        {"the model's alone, active", {5}, 0, {5, 1}, 0},
        {"its own unnumbered (an older save)", {0}, -1, {1}, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        db = oddbCreateDatabase(nullptr, true);
        SetUp();
        std::vector<OdDbObjectId> ids;
        for (int number : each.numbers)
            ids.push_back(Add(number, middle, 80, 60));
        if (each.active >= 0)
            Layout(OdDb::kForWrite)->setActiveViewportId(ids[size_t(each.active)]);
        EXPECT_TRUE(Fix(true).isNull()) << "no viewport onto the model is made";
        const std::vector<Seen> seen = Viewports();
        ASSERT_EQ(seen.size(), each.after.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].number, each.after[i]) << i;
            if (i < ids.size()) {
                EXPECT_EQ(seen[i].centre, middle) << i;
                EXPECT_DOUBLE_EQ(seen[i].width, 80.0) << i;
            }
        }
        EXPECT_EQ(Layout()->activeViewportId(), Layout()->getViewportArray()[unsigned(each.activeAfter)]);
    }
}

TEST_F(SheetViewports, TheModelLayoutAndAnUnknownNameGetNothing)
{
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
    OdDbLayoutPtr layout = model->getLayoutId().safeOpenObject();
    EXPECT_TRUE(HmFixSheetViewports(layout->getLayoutName(), db.get(), true, true).isNull());
    EXPECT_TRUE(HmFixSheetViewports(OdString(u"No such sheet"), db.get(), true, true).isNull());
    EXPECT_TRUE(Layout()->getViewportArray().isEmpty());
}
