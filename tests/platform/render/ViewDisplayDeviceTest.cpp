// The display device of a document: its scene flag and its reactors around
// an update, also when the update fails half-way, and the drawing's active
// viewport keeping what the view shows once the view is placed.

#include "RenderTestDrawing.h"

#include "render/CHmViewDisplayDevice.h"

#include "drawing/OdError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct Reactor : CHmDeviceReactor
{
    CHmViewDisplayDevice* device = nullptr;
    bool throwOnStart = false;
    int started = 0;
    int finished = 0;
    bool updatingWhenStarted = false;

    void UpdateStarted() override
    {
        ++started;
        updatingWhenStarted = device->IsSceneUpdatingActive();
        if (throwOnStart)
            throw OdError(eInvalidInput);
    }
    void UpdateFinished() override { ++finished; }
};

} // namespace

TEST(ViewDisplayDeviceTest, SceneFlagAndReactorsAreResetOnEveryWayOut)
{
    RenderTest::Drawing d;
    d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), 1);
    CHmViewDisplayDevice device(d.db.get(), nullptr);
    device.InitializeLayout(OdDbObjectId());
    Reactor first;
    Reactor failing;
    Reactor last;
    for (Reactor* reactor : {&first, &failing, &last}) {
        reactor->device = &device;
        device.AddDeviceReactor(reactor);
    }

    device.Update(QSize(100, 80), true);
    EXPECT_FALSE(device.IsSceneUpdatingActive());
    EXPECT_TRUE(first.updatingWhenStarted);
    EXPECT_EQ(last.finished, 1);

    // A reactor that throws: the update fails, the flag goes down, and the
    // reactors whose start went through (and only they) hear the end.
    failing.throwOnStart = true;
    EXPECT_THROW(device.Update(QSize(100, 80), true), OdError);
    EXPECT_FALSE(device.IsSceneUpdatingActive());
    EXPECT_EQ(first.started, 2);
    EXPECT_EQ(first.finished, 2);
    EXPECT_EQ(failing.finished, 1); // its start failed
    EXPECT_EQ(last.started, 1);
    EXPECT_EQ(last.finished, 1);

    // And the next update runs as usual.
    failing.throwOnStart = false;
    device.Update(QSize(100, 80), true);
    EXPECT_FALSE(device.IsSceneUpdatingActive());
    EXPECT_EQ(last.finished, 2);
}

TEST(ViewDisplayDeviceTest, TheActiveViewportKeepsWhatTheViewShowsAlsoAfterAnUndo)
{
    RenderTest::Drawing d;
    d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), 1);
    CHmViewDisplayDevice device(d.db.get(), nullptr);
    device.InitializeLayout(OdDbObjectId());
    CHmView& view = *device.GetView();
    ASSERT_TRUE(view.SetDeviceSize(QSize(200, 100)));
    const auto viewSize = [&d] { return d.db->getSysVar(OdString(u"VIEWSIZE"))->getDouble(); };
    const auto viewCentre = [&d] { return d.db->getSysVar(OdString(u"VIEWCTR"))->getPoint3d(); };

    ASSERT_TRUE(view.SetView(OdGePoint2d(3, 4), 25.0));
    EXPECT_DOUBLE_EQ(viewSize(), 25.0);
    EXPECT_EQ(viewCentre(), OdGePoint3d(3, 4, 0));
    ASSERT_TRUE(view.Zoom(5.0));
    EXPECT_DOUBLE_EQ(viewSize(), 5.0);

    // A change of the viewport in an undo step (the grid) keeps the view of
    // then; undoing it must not take the view of now out of the viewport.
    d.db->startUndoRecord();
    d.db->setSysVar(OdString(u"GRIDMODE"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1)).get());
    d.db->startUndoRecord();
    ASSERT_TRUE(view.SetView(OdGePoint2d(-7, 1), 40.0));
    d.db->undo();
    EXPECT_DOUBLE_EQ(viewSize(), 40.0);
    EXPECT_EQ(viewCentre(), OdGePoint3d(-7, 1, 0));
    EXPECT_DOUBLE_EQ(view.FieldHeight(), 40.0) << "the view stays where the user put it";
}

TEST(ViewDisplayDeviceTest, TheActiveViewportKeepsTheDrawingsViewUntilTheViewIsPlaced)
{
    RenderTest::Drawing d;
    d.Line(OdGePoint3d(500, 500, 0), OdGePoint3d(700, 600, 0), 1);
    const OdDbObjectId recordId = d.db->activeViewportId();
    {
        OdDbViewportTableRecordPtr record = recordId.safeOpenObject(OdDb::kForWrite);
        record->setCenterPoint(OdGePoint2d(20, 10));
        record->setHeight(40.0);
        record->setWidth(60.0);
    }
    const auto kept = [&recordId] {
        OdDbViewportTableRecordPtr record = recordId.safeOpenObject();
        return std::vector<double>{record->centerPoint().x, record->centerPoint().y, record->height(),
                                   record->width()};
    };
    const std::vector<double> read = kept();
    const auto viewSize = [&d] { return d.db->getSysVar(OdString(u"VIEWSIZE"))->getDouble(); };
    const auto viewCentre = [&d] { return d.db->getSysVar(OdString(u"VIEWCTR"))->getPoint3d(); };

    CHmViewDisplayDevice device(d.db.get(), nullptr);
    device.InitializeLayout(OdDbObjectId());
    CHmView& view = *device.GetView();
    // Laid out at one size and then another, the view shows everything; the
    // drawing keeps its view, and VIEWSIZE and VIEWCTR tell what is shown.
    for (const QSize& size : {QSize(800, 400), QSize(300, 400)}) {
        ASSERT_TRUE(view.SetDeviceSize(size));
        EXPECT_DOUBLE_EQ(viewSize(), view.FieldHeight()) << size.width();
        EXPECT_NEAR(viewCentre().x, 600.0, 1e-9) << size.width();
        EXPECT_EQ(kept(), read) << size.width();
    }
    // Placed (ZOOM Extents gives the same picture): the drawing keeps it.
    ASSERT_TRUE(view.ZoomExtents());
    EXPECT_DOUBLE_EQ(kept()[2], view.FieldHeight());
    EXPECT_NEAR(kept()[0], 600.0, 1e-9);
    EXPECT_DOUBLE_EQ(viewSize(), view.FieldHeight());
}
