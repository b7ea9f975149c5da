// The view a window keeps in a drawing's viewport: read and kept on the
// model's viewport record (centre relative to its target) and on a layout's
// viewport entity, with no undo record, no modified mark and no notification,
// seen by VIEWCTR and VIEWSIZE and written to the file; views that are no
// views refused.

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewState.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdRxObjectImpl.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class ViewStateReactor : public OdDbDatabaseReactor
{
public:
    // Counted apart, because opening an object for change and reporting it modified are two
    // notifications, and keeping a view may cause neither.
    int opened = 0;
    int modified = 0;
    void objectOpenedForModify(const OdDbDatabase*, const OdDbObject*) override { ++opened; }
    void objectModified(const OdDbDatabase*, const OdDbObject*) override { ++modified; }
};

// Each test gets a new drawing and the id of its active viewport record. If there is no such
// record, the ASSERT in SetUp keeps the test body from running.
class ViewState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = oddbCreateDatabase(nullptr, true);
        OdDbViewportTablePtr table = db->getViewportTableId().safeOpenObject();
        recordId = table->getActiveViewportId();
        ASSERT_FALSE(recordId.isNull());
    }

    // Height comes before width: State(130, 70, 40, 60) is a view 40 high and 60 wide, centred on
    // (130, 70).
    OdDbViewState State(double x, double y, double height, double width) const
    {
        OdDbViewState state;
        state.center = OdGePoint2d(x, y);
        state.height = height;
        state.width = width;
        return state;
    }

    OdDbDatabasePtr db;
    OdDbObjectId recordId;
};

} // namespace

TEST_F(ViewState, TheRecordKeepsTheViewRelativeToItsTargetAndTheVariablesSeeIt)
{
    {
        // The target is moved away from the origin, since with a target of (0, 0) the relative and
        // the absolute centre would be the same. The block ends the write access before the record
        // is opened for read.
        OdDbViewportTableRecordPtr record = recordId.safeOpenObject(OdDb::kForWrite);
        record->setTarget(OdGePoint3d(100, 50, 0));
    }
    OdDbObjectPtr record = recordId.safeOpenObject();
    ASSERT_TRUE(odDbKeepViewState(record.get(), State(130, 70, 40, 60)));

    const OdDbViewportTableRecordPtr typed = OdDbViewportTableRecord::cast(record.get());
    // The record stores the centre less the target: (130, 70) less (100, 50) is (30, 20). Reading
    // the view adds the target back, and VIEWCTR gives the absolute centre too.
    EXPECT_EQ(typed->centerPoint(), OdGePoint2d(30, 20));
    EXPECT_DOUBLE_EQ(typed->height(), 40.0);
    EXPECT_DOUBLE_EQ(typed->width(), 60.0);
    OdDbViewState read;
    ASSERT_TRUE(odDbGetViewState(record.get(), read));
    EXPECT_EQ(read.center, OdGePoint2d(130, 70));
    EXPECT_DOUBLE_EQ(read.height, 40.0);
    EXPECT_DOUBLE_EQ(read.width, 60.0);
    EXPECT_EQ(db->getSysVar(OdString(u"VIEWCTR"))->getPoint3d(), OdGePoint3d(130, 70, 0));
    EXPECT_DOUBLE_EQ(db->getSysVar(OdString(u"VIEWSIZE"))->getDouble(), 40.0);

    // A saved drawing holds the view.
    OdDbDatabasePtr again = DbTest::readDxf(DbTest::writeDxf(db.get()));
    EXPECT_EQ(again->getSysVar(OdString(u"VIEWCTR"))->getPoint3d(), OdGePoint3d(130, 70, 0));
    EXPECT_DOUBLE_EQ(again->getSysVar(OdString(u"VIEWSIZE"))->getDouble(), 40.0);
}

TEST_F(ViewState, KeepingAViewIsNoEditOfTheDrawing)
{
    // Lives on the stack, so it has to be removed from the database before the test ends;
    // otherwise the database would keep a pointer to a dead object.
    OdStaticRxObject<ViewStateReactor> heard;
    db->addReactor(&heard);
    db->startUndoRecord();
    {
        // Opened for read only: a view is kept without write access, which is what spares the
        // notifications, the undo record and the modified mark.
        OdDbObjectPtr record = recordId.safeOpenObject();
        ASSERT_TRUE(odDbKeepViewState(record.get(), State(5, 5, 10, 20)));
        EXPECT_FALSE(record->isModified());
    }
    // Closes the step begun above. Had the kept view been recorded, that step would now be there
    // to undo.
    db->startUndoRecord();
    db->removeReactor(&heard);
    EXPECT_EQ(heard.opened, 0);
    EXPECT_EQ(heard.modified, 0);
    EXPECT_FALSE(db->hasUndo()) << "a kept view is no step to undo";
    // Shows that the view was really taken; without this, a call that did nothing would pass the
    // checks above.
    EXPECT_DOUBLE_EQ(db->getSysVar(OdString(u"VIEWSIZE"))->getDouble(), 10.0);
}

TEST_F(ViewState, ALayoutViewportKeepsItsShapeAndTakesCentreAndHeight)
{
    OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setWidth(300);
    viewport->setHeight(200);
    // The width of 999 is not taken: the viewport stays 300 by 200 on its sheet.
    ASSERT_TRUE(odDbKeepViewState(viewport.get(), State(40, 30, 100, 999)));
    EXPECT_EQ(viewport->viewCenter(), OdGePoint2d(40, 30));
    EXPECT_DOUBLE_EQ(viewport->viewHeight(), 100.0);
    EXPECT_DOUBLE_EQ(viewport->width(), 300.0);
    OdDbViewState read;
    ASSERT_TRUE(odDbGetViewState(viewport.get(), read));
    // View height times the viewport's width over its height: 100 * 300 / 200 = 150.
    EXPECT_DOUBLE_EQ(read.width, 150.0) << "the width follows the viewport's proportions";
}

TEST_F(ViewState, WhatIsNoViewIsRefusedAndChangesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    OdDbObjectPtr record = recordId.safeOpenObject();
    // A good view is kept first, so that each refusal can be checked against known values: centre
    // (1, 2) and height 3.
    ASSERT_TRUE(odDbKeepViewState(record.get(), State(1, 2, 3, 4)));
    const struct
    {
        const char* name;
        OdDbViewState state;
    } refused[] = {
        {"zero height", State(0, 0, 0, 4)},
        {"negative height", State(0, 0, -3, 4)},
        {"negative width", State(0, 0, 3, -4)},
        {"NaN centre", State(nan, 0, 3, 4)},
        {"infinite height", State(0, 0, inf, 4)},
    };
    // The view is read back after every refusal, so one that changed the record before returning
    // false is caught under its own name.
    for (const auto& each : refused) {
        EXPECT_FALSE(odDbKeepViewState(record.get(), each.state)) << each.name;
        OdDbViewState read;
        ASSERT_TRUE(odDbGetViewState(record.get(), read)) << each.name;
        EXPECT_EQ(read.center, OdGePoint2d(1, 2)) << each.name;
        EXPECT_DOUBLE_EQ(read.height, 3.0) << each.name;
    }
    // Objects that are no viewports.
    OdDbObjectPtr table = db->getViewportTableId().safeOpenObject();
    OdDbViewState read;
    EXPECT_FALSE(odDbKeepViewState(table.get(), State(1, 2, 3, 4)));
    EXPECT_FALSE(odDbGetViewState(table.get(), read));
    EXPECT_FALSE(odDbKeepViewState(nullptr, State(1, 2, 3, 4)));
}

TEST_F(ViewState, TheWindowTellsTheViewItShowsThroughItsOwnViewportOnly)
{
    OdDbObjectPtr record = recordId.safeOpenObject();
    OdDbViewState read;
    EXPECT_FALSE(odDbGetWindowViewState(record.get(), read)) << "no window shows the drawing";

    // Notes each viewport the source is asked about, to show below that the question did reach it.
    OdDbObjectIdArray asked;
    odDbSetWindowViewSource(db.get(), [&](const OdDbObjectId& viewport, OdDbViewState& state) {
        asked.append(viewport);
        // The source decides which viewport is the window's: it answers for the active record and
        // returns false for the others.
        if (viewport != recordId)
            return false;
        state = State(7, 8, 9, 12);
        return true;
    });
    ASSERT_TRUE(odDbGetWindowViewState(record.get(), read));
    EXPECT_EQ(read.center, OdGePoint2d(7, 8));
    EXPECT_DOUBLE_EQ(read.width, 12.0);
    // Another viewport of the drawing is not the window's.
    OdDbViewportPtr other = OdDbViewport::createObject();
    // Appended to paper space so that the viewport belongs to the drawing and has an id the source
    // can compare.
    OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject(OdDb::kForWrite);
    paper->appendOdDbEntity(other.get());
    EXPECT_FALSE(odDbGetWindowViewState(other.get(), read));
    // One question for the record and one for the other viewport, so the second refusal came from
    // the source's own answer.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], other->objectId());
    // A view that is no view is not told; without the source nothing is.
    odDbSetWindowViewSource(db.get(), [&](const OdDbObjectId&, OdDbViewState& state) {
        state = State(0, 0, 0, 0);
        return true;
    });
    EXPECT_FALSE(odDbGetWindowViewState(record.get(), read));
    odDbSetWindowViewSource(db.get(), nullptr);
    EXPECT_FALSE(odDbGetWindowViewState(record.get(), read));
    // The state still holds the answer given for the record, after three refusals: another
    // viewport, a view of zero height and no source.
    EXPECT_EQ(read.center, OdGePoint2d(7, 8)) << "a refused answer leaves the state alone";
}
