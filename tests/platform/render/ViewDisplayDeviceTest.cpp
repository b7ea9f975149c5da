// The display device of a document: its scene flag and its reactors around
// an update, also when the update fails half-way, and the drawing's active
// viewport keeping what the view shows.

#include "RenderTestDrawing.h"

#include "render/CHmViewDisplayDevice.h"

#include "drawing/OdError.h"

#include <gtest/gtest.h>

#include <stdexcept>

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
