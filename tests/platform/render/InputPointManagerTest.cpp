// The input-point manager: trackers told in order (eager first) and free to
// leave while told, hit-test information from events, and the final point
// a pick becomes (snapped, tracked, held orthogonal, or as picked).

#include "RenderTestDrawing.h"

#include "render/CHmInputPointManager.h"
#include "render/CHmView.h"

#include "kernel/CHmTracker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using RenderTest::Drawing;

namespace {

struct RecordingTracker : CHmTracker
{
    RecordingTracker(std::vector<QString>& log, QString name, bool eager = false)
        : log(log), name(std::move(name)), eager(eager)
    {
    }
    void Update(CHmHitTestInfo& info) override
    {
        log.push_back(name);
        seen = info.WorldPoint();
        if (leaveFrom)
            leaveFrom->RemoveTracker(this);
    }
    bool IsEager() const override { return eager; }

    std::vector<QString>& log;
    QString name;
    bool eager;
    OdGePoint3d seen;
    CHmInputPointManager* leaveFrom = nullptr;
};

class InputPointManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
        view = std::make_unique<CHmView>(std::make_shared<CHmDrawingCache>(d.db.get()));
        view->SetDeviceSize(QSize(200, 200));
        view->SetView(OdGePoint2d(0, 0), 100.0); // 2 pixels a unit
        manager.SetActiveView(view.get());
    }

    void MoveTo(const QPointF& device)
    {
        QMouseEvent move(QEvent::MouseMove, device, device, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        manager.UpdateTrackers(&move);
    }

    Drawing d;
    std::unique_ptr<CHmView> view;
    CHmInputPointManagerImpl manager;
};

} // namespace

TEST_F(InputPointManagerTest, TrackersAreToldEagerFirstAndMayLeaveWhileTold)
{
    std::vector<QString> log;
    RecordingTracker plain(log, "plain");
    RecordingTracker eager(log, "eager", true);
    RecordingTracker leaving(log, "leaving");
    leaving.leaveFrom = &manager;
    manager.AddTracker(&plain, false);
    manager.AddTracker(&leaving, false);
    manager.AddTracker(&eager, false);
    manager.AddTracker(&plain, false); // once only

    MoveTo(QPointF(150, 30));
    EXPECT_EQ(log, (std::vector<QString>{"eager", "plain", "leaving"}));
    EXPECT_DOUBLE_EQ(plain.seen.x, 25.0);
    EXPECT_DOUBLE_EQ(plain.seen.y, 35.0);
    EXPECT_TRUE(manager.GetHitTestInfo().IsInView());
    EXPECT_EQ(manager.GetHitTestInfo().MoveCount(), 1);
    EXPECT_DOUBLE_EQ(manager.GetPrimaryPoint().x, 25.0);

    log.clear();
    MoveTo(QPointF(10, 10));
    EXPECT_EQ(log, (std::vector<QString>{"eager", "plain"}));
    manager.RemoveTracker(&plain);
    manager.RemoveTracker(&eager);
    EXPECT_TRUE(manager.Trackers().empty());
}

TEST_F(InputPointManagerTest, TheFinalPointIsSnappedTrackedOrthogonalOrAsPicked)
{
    // Near the line's end, a pixel off.
    MoveTo(QPointF(119, 101));
    const OdGePoint3d picked = manager.GetPrimaryPoint();
    EXPECT_DOUBLE_EQ(manager.GetFinalPoint().x, picked.x);

    manager.SetCurrentOSMODE(CHmObjectSnap::ModeBit(CHmObjectSnap::kEnd));
    OdGePoint3d final = manager.GetFinalPoint();
    EXPECT_DOUBLE_EQ(final.x, 10.0);
    EXPECT_DOUBLE_EQ(final.y, 0.0);
    EXPECT_EQ(manager.GetOsnapPoint(false).mode, CHmObjectSnap::kEnd);

    // Snapping switched off for the request: the picked point, or ortho.
    manager.EnableOsnapCalculation(false);
    EXPECT_DOUBLE_EQ(manager.GetFinalPoint().y, picked.y);
    const OdGePoint3d base(-20, -30, 0);
    manager.SetBasePoint(&base);
    manager.EnableOrthoCalculation(true);
    final = manager.GetFinalPoint();
    EXPECT_DOUBLE_EQ(final.y, base.y); // further along x than along y
    EXPECT_DOUBLE_EQ(final.x, picked.x);
    manager.SetBasePoint(nullptr);
    OdGePoint3d none;
    EXPECT_FALSE(manager.GetBasePoint(none));

    // Tracking from an acquired point holds the cursor on its line.
    manager.EnableOrthoCalculation(false);
    manager.EnableOtrackCalculation(true);
    manager.AddOtrackBasePoint(OdGePoint3d(30, picked.y + 1.0, 0));
    final = manager.GetFinalPoint();
    EXPECT_DOUBLE_EQ(final.y, picked.y + 1.0);
    CHmTrackingCurve first;
    CHmTrackingCurve second;
    OdGePoint3d tracked;
    ASSERT_EQ(manager.GetOtrackPointAndCurves(tracked, first, second), 1);
    EXPECT_EQ(first.point, OdGePoint3d(30, picked.y + 1.0, 0));
    EXPECT_EQ(first.direction, OdGeVector3d(1, 0, 0));

    // Near where that line crosses the vertical one of another point: the
    // crossing, on two lines.
    manager.AddOtrackBasePoint(OdGePoint3d(picked.x + 1.0, -50, 0));
    ASSERT_EQ(manager.GetOtrackPointAndCurves(tracked, first, second), 2);
    EXPECT_EQ(tracked, OdGePoint3d(picked.x + 1.0, picked.y + 1.0, picked.z));
    EXPECT_EQ(manager.GetFinalPoint(), tracked);
}

TEST_F(InputPointManagerTest, TheWorkingPlaneMapsWorldPointsIntoItself)
{
    EXPECT_FALSE(manager.SetWorkingPlane(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(2, 0, 0)));
    ASSERT_TRUE(manager.SetWorkingPlane(OdGePoint3d(10, 0, 0), OdGeVector3d(0, 2, 0), OdGeVector3d(-1, 0.5, 0)));
    OdGePoint3d origin;
    OdGeVector3d x, y, z;
    manager.GetWorkingPlaneSystem(origin, x, y, z);
    EXPECT_NEAR(y.x, -1.0, 1e-12); // square to x and unit length
    EXPECT_NEAR(z.z, 1.0, 1e-12);
    const OdGePoint3d local = manager.WorldToWorkingPlaneMatrix() * OdGePoint3d(10, 3, 0);
    EXPECT_NEAR(local.x, 3.0, 1e-12);
    EXPECT_NEAR(local.y, 0.0, 1e-12);
}

TEST_F(InputPointManagerTest, PolarTrackingDrawsTheCursorOntoTheNearestRayWithinTheAperture)
{
    // 2 pixels a unit, device (100, 100) at the world origin; the aperture
    // of 10 pixels is 5 units either side of a ray.
    const OdGePoint3d base(0, 0, 0);
    const double tan30 = std::tan(M_PI / 6);
    struct Case
    {
        double increment; // degrees; 0: polar tracking off
        OdGePoint3d cursor;
        OdGePoint3d expected;
    } cases[] = {
        {90, OdGePoint3d(20, 2, 0), OdGePoint3d(20, 0, 0)},     // 2 units off the x axis
        {90, OdGePoint3d(20, 10, 0), OdGePoint3d(20, 10, 0)},   // 10 units off: as picked
        {45, OdGePoint3d(20, 19, 0), OdGePoint3d(19.5, 19.5, 0)},
        {45, OdGePoint3d(-20, -1, 0), OdGePoint3d(-20, 0, 0)},  // just past 180 degrees
        {30, OdGePoint3d(20, 20 * tan30 + 1, 0),                // on the 30-degree ray
         OdGePoint3d((20 + (20 * tan30 + 1) * tan30) * 0.75, (20 + (20 * tan30 + 1) * tan30) * 0.75 * tan30, 0)},
        {0, OdGePoint3d(20, 2, 0), OdGePoint3d(20, 2, 0)},      // off: as picked
    };
    manager.SetBasePoint(&base);
    for (const Case& test : cases) {
        manager.EnablePolarCalculation(test.increment > 0);
        manager.SetPolarIncrement(test.increment * M_PI / 180.0);
        MoveTo(view->WorldToDevice(test.cursor));
        const OdGePoint3d final = manager.GetFinalPoint();
        EXPECT_NEAR(final.x, test.expected.x, 1e-9) << test.increment << " " << test.cursor.y;
        EXPECT_NEAR(final.y, test.expected.y, 1e-9) << test.increment << " " << test.cursor.y;
    }
    // Ortho wins over polar tracking; without a base point neither acts.
    manager.EnablePolarCalculation(true);
    manager.SetPolarIncrement(M_PI / 4);
    manager.EnableOrthoCalculation(true);
    MoveTo(view->WorldToDevice(OdGePoint3d(20, 19, 0)));
    EXPECT_NEAR(manager.GetFinalPoint().y, 0.0, 1e-9);
    manager.SetBasePoint(nullptr);
    EXPECT_NEAR(manager.GetFinalPoint().y, 19.0, 1e-9);
}

TEST_F(InputPointManagerTest, TheDefaultTrackerDecidesARegenStopAndHearsNoLongPressOnceTheButtonIsUp)
{
    struct Default : CHmTracker
    {
        bool CheckRegenAbort(CHmInputPointManager* asked) override
        {
            manager = asked;
            return stop;
        }
        bool DoAction(CHmHitTestInfo&) override
        {
            ++actions;
            return true;
        }
        bool stop = false;
        CHmInputPointManager* manager = nullptr;
        int actions = 0;
    } tracker;
    EXPECT_FALSE(manager.CheckRegenAbort());
    manager.SetDefaultTracker(&tracker);
    EXPECT_FALSE(manager.CheckRegenAbort());
    EXPECT_EQ(tracker.manager, &manager);
    tracker.stop = true;
    EXPECT_TRUE(manager.CheckRegenAbort());

    // No button is down here: the first tick stops the timer unheard.
    manager.StartContinuousEventTimer(Qt::RightButton, QPointF(10, 10), 1);
    EXPECT_TRUE(manager.IsContinuousEventTimerActive());
    QElapsedTimer waited;
    waited.start();
    while (manager.IsContinuousEventTimerActive() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(manager.IsContinuousEventTimerActive());
    EXPECT_EQ(tracker.actions, 0);
    manager.SetDefaultTracker(nullptr);
    EXPECT_FALSE(manager.CheckRegenAbort());
}
