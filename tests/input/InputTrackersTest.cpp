// The trackers of the input machinery on a small drawing and view: the
// extended-intersection search, the add-on interface's raw read and tracked
// input, the add-on image in a rectangle, and the inference points.

#include "../platform/render/RenderTestDrawing.h"

#include "input/CHmExtendedIntersection.h"
#include "input/CHmInferencePoints.h"
#include "input/CHmInputTrackers.h"
#include "render/CHmInputPointManager.h"
#include "render/CHmObjectSnap.h"
#include "render/CHmView.h"

#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdResBuf.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using RenderTest::Drawing;

namespace {

// Feeds hand-made mouse and key events, or a primary point set directly, to an input point manager
// and checks what the trackers find, report or paint. Tests that draw entities call MakeView again
// afterwards, which builds a new cache and view over the drawing and hands the view to the
// manager. The intersection tests share one path: a curve under the cursor, SetFirstCurveFixed, a
// move to the second curve, then the snap point is read. Trackers added to the manager are locals
// of the test, so they are removed before they go out of scope. The inference-point test sets up
// its own drawing, view and manager.
class TrackerTest : public ::testing::Test
{
protected:
    void SetUp() override { MakeView(); }

    void MakeView()
    {
        // The assignment destroys the previous view, so the manager has to be given the new
        // pointer below before it handles another event.
        view = std::make_unique<CHmView>(std::make_shared<CHmDrawingCache>(d.db.get()));
        view->SetDeviceSize(QSize(200, 200));
        view->SetView(OdGePoint2d(0, 0), 100.0); // 2 pixels a unit; aperture 10 pixels = 5 units
        manager.SetActiveView(view.get());
    }

    // Takes a world point and converts it with the current view, so the same call lands on other
    // pixels after SetView: (10, -20) is pixel (120, 140) at 2 pixels a unit. The event goes
    // straight to the manager, with no widget or event loop between.
    void Event(QEvent::Type type, const OdGePoint3d& world, Qt::MouseButton button = Qt::NoButton)
    {
        const QPointF at = view->WorldToDevice(world);
        QMouseEvent event(type, at, at, button, button, Qt::NoModifier);
        manager.UpdateTrackers(&event);
    }
    void Key(const QString& text)
    {
        // The key code is Key_A whatever the text is; tests tell keys apart by their text only.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        manager.UpdateTrackers(&event);
    }

    // Members are destroyed in reverse order: the manager goes before the view it was given, and
    // the view before the drawing its cache was made from.
    Drawing d;
    std::unique_ptr<CHmView> view;
    CHmInputPointManagerImpl manager;
};

// ---- extended intersection ----

TEST_F(TrackerTest, TheIntersectionOfTheFixedCurveAndTheOneUnderTheCursorIsOffered)
{
    d.Line(OdGePoint3d(-40, 0, 0), OdGePoint3d(-10, 0, 0));
    d.Line(OdGePoint3d(10, -30, 0), OdGePoint3d(10, -10, 0));
    MakeView();
    manager.SetCurrentOSMODE(CHmObjectSnap::ModeBit(CHmObjectSnap::kIntersection));
    CHmUserIOExtendedIntersectionTracker tracker(nullptr, CHmObjectSnap::kIntersection, &manager);
    manager.AddTracker(&tracker, false);
    Event(QEvent::MouseMove, OdGePoint3d(-20, 1, 0));
    // One curve alone gives no intersection, but it is already remembered as the first path, 1
    // unit from the cursor.
    EXPECT_FALSE(tracker.IsFound());
    ASSERT_FALSE(tracker.GetFirstPath().isNull());
    // Without fixing it, the line would not be held as the first curve while the cursor moves on
    // to the second one.
    tracker.SetFirstCurveFixed(true);
    Event(QEvent::MouseMove, OdGePoint3d(10, -20, 0));
    ASSERT_TRUE(tracker.IsFound());
    EXPECT_TRUE(tracker.GetSnapPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
    // The manager's own snap result has to carry the tracker's point too, under the mode the
    // tracker was made for.
    const CHmObjectSnap::Result snap = manager.GetOsnapPoint(false);
    EXPECT_TRUE(snap.found);
    EXPECT_EQ(snap.mode, CHmObjectSnap::kIntersection);
    manager.RemoveTracker(&tracker);
}

// The extended line cuts the circle at (10, 0) and (-10, 0), so the cursor has to decide. For (9,
// 4) the rim point is about (9.14, 4.06), some 4.2 units from (10, 0) and 19.6 from (-10, 0).
TEST_F(TrackerTest, OfALineAndACircleThePointNearerTheCursorWins)
{
    d.Line(OdGePoint3d(-60, 0, 0), OdGePoint3d(-40, 0, 0));
    d.Circle(OdGePoint3d(0, 0, 0), 10);
    MakeView();
    for (const auto& [cursor, expected] :
         {std::pair{OdGePoint3d(9, 4, 0), OdGePoint3d(10, 0, 0)}, std::pair{OdGePoint3d(-9, 4, 0), OdGePoint3d(-10, 0, 0)}}) {
        // A new tracker for each cursor, so that neither the fixed curve nor the found point of
        // the first round carries over.
        CHmUserIOExtendedIntersectionTracker tracker(nullptr, CHmObjectSnap::kIntersection, &manager);
        manager.SetPrimaryPoint(OdGePoint3d(-50, 1, 0), false);
        // The tracker is not added to the manager here; it is updated by hand and reads the cursor
        // from the primary point set just before.
        tracker.UpdateIntersection(&manager, view.get());
        tracker.SetFirstCurveFixed(true);
        // On the circle's rim near the wanted crossing.
        const OdGeVector3d toCursor = (cursor - OdGePoint3d(0, 0, 0)).normal() * 10.0;
        manager.SetPrimaryPoint(OdGePoint3d(0, 0, 0) + toCursor, false);
        tracker.UpdateIntersection(&manager, view.get());
        ASSERT_TRUE(tracker.IsFound());
        EXPECT_TRUE(tracker.GetSnapPoint().isEqualTo(expected, OdGeTol(1e-9)))
            << tracker.GetSnapPoint().x << "," << tracker.GetSnapPoint().y;
    }
}

// First a parallel second curve gives no result, then a crossing one does, and at last the search
// is shown to depend on the cursor having moved.
TEST_F(TrackerTest, ParallelLinesAndAnUnmovedCursorFindNothingNew)
{
    d.Line(OdGePoint3d(-40, 0, 0), OdGePoint3d(-10, 0, 0));
    d.Line(OdGePoint3d(-40, 20, 0), OdGePoint3d(-10, 20, 0));
    const OdDbObjectId crossing = d.Line(OdGePoint3d(20, -20, 0), OdGePoint3d(20, -10, 0));
    MakeView();
    CHmUserIOExtendedIntersectionTracker tracker(nullptr, CHmObjectSnap::kIntersection, &manager);
    manager.SetPrimaryPoint(OdGePoint3d(-20, 1, 0), false);
    tracker.UpdateIntersection(&manager, view.get());
    tracker.SetFirstCurveFixed(true);
    // This picks the line on y = 20, which never meets the fixed line on y = 0 however far both
    // are extended.
    manager.SetPrimaryPoint(OdGePoint3d(-20, 21, 0), false);
    tracker.UpdateIntersection(&manager, view.get());
    EXPECT_FALSE(tracker.IsFound());
    EXPECT_FALSE(manager.GetOsnapPoint(false).found);

    // Found once; the same cursor point does not search again even when the
    // curve under it went.
    manager.SetPrimaryPoint(OdGePoint3d(20, -15, 0), false);
    tracker.UpdateIntersection(&manager, view.get());
    ASSERT_TRUE(tracker.IsFound());
    crossing.safeOpenObject(OdDb::kForWrite)->erase();
    tracker.UpdateIntersection(&manager, view.get());
    EXPECT_TRUE(tracker.IsFound());
    // (20, 0) and not (20, 20) shows that the line on y = 0 is still the fixed curve, although the
    // one on y = 20 was under the cursor in between.
    EXPECT_TRUE(tracker.GetSnapPoint().isEqualTo(OdGePoint3d(20, 0, 0)));
}

TEST_F(TrackerTest, LinesCrossingOnlyInTheViewMeetForTheApparentModeAlone)
{
    d.Line(OdGePoint3d(-20, 0, 0), OdGePoint3d(-10, 0, 0));
    // Seen from above this line's extension crosses the first one's at (10, 0), but it runs 7
    // units higher, so there is no common point in space.
    d.Line(OdGePoint3d(10, -30, 7), OdGePoint3d(10, -10, 7));
    MakeView();
    for (const int mode : {CHmObjectSnap::kIntersection, CHmObjectSnap::kApparentIntersection}) {
        CHmUserIOExtendedIntersectionTracker tracker(nullptr, mode, &manager);
        manager.SetPrimaryPoint(OdGePoint3d(-15, 1, 0), false);
        tracker.UpdateIntersection(&manager, view.get());
        tracker.SetFirstCurveFixed(true);
        manager.SetPrimaryPoint(OdGePoint3d(10, -20, 0), false);
        tracker.UpdateIntersection(&manager, view.get());
        EXPECT_EQ(tracker.IsFound(), mode == CHmObjectSnap::kApparentIntersection) << mode;
        if (tracker.IsFound()) {
            // Only x and y are checked; the height of an apparent intersection is left open.
            EXPECT_NEAR(tracker.GetSnapPoint().x, 10, 1e-9);
            EXPECT_NEAR(tracker.GetSnapPoint().y, 0, 1e-9);
        }
    }
}

// The picked vertical segment on x = -20, extended past its end at y = 10, meets the line on y =
// 20 at (-20, 20). The polyline's other segment is parallel to that line and would give nothing,
// so a wrong segment shows up as a failure.
TEST_F(TrackerTest, APolylineStandsForItsSegmentNearestThePick)
{
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(-40, -20));
    polyline->addVertexAt(1, OdGePoint2d(-20, -20));
    polyline->addVertexAt(2, OdGePoint2d(-20, 10));
    d.Append(polyline.get());
    d.Line(OdGePoint3d(0, 20, 0), OdGePoint3d(10, 20, 0));
    MakeView();
    CHmUserIOExtendedIntersectionTracker tracker(nullptr, CHmObjectSnap::kIntersection, &manager);
    manager.SetPrimaryPoint(OdGePoint3d(-20, 0, 0), false); // the vertical segment
    tracker.UpdateIntersection(&manager, view.get());
    tracker.SetFirstCurveFixed(true);
    manager.SetPrimaryPoint(OdGePoint3d(5, 20, 0), false);
    tracker.UpdateIntersection(&manager, view.get());
    ASSERT_TRUE(tracker.IsFound());
    EXPECT_TRUE(tracker.GetSnapPoint().isEqualTo(OdGePoint3d(-20, 20, 0)))
        << tracker.GetSnapPoint().x << "," << tracker.GetSnapPoint().y;
}

// ---- the add-on interface's trackers ----

TEST_F(TrackerTest, RawReadReportsOneEventAndMovesOnlyWhenAskedAndMoved)
{
    std::vector<int> reported;
    // Keeps only the type code of the list's first item; the vector is captured by reference and
    // serves both trackers.
    auto sink = [&reported](CHmDocument*, OdResBuf* list) { reported.push_back(list->restype()); };
    {
        CHmZEBGrReadTracker still(0, false, nullptr);
        still.SetSink(sink);
        manager.AddTracker(&still, false);
        Event(QEvent::MouseMove, OdGePoint3d(1, 1, 0));
        EXPECT_TRUE(reported.empty());
        Event(QEvent::MouseButtonPress, OdGePoint3d(1, 1, 0), Qt::LeftButton);
        // Exactly one entry: the move before the press added none, since this tracker was made
        // with its move argument false.
        EXPECT_EQ(reported, std::vector<int>({OdResBuf::kRtPoint3d}));
        EXPECT_FALSE(still.IsArmed());
        Key(QStringLiteral("a")); // disarmed: one event only
        EXPECT_EQ(reported.size(), 1u);
        still.Rearm();
        Key(QStringLiteral("a"));
        EXPECT_EQ(reported.back(), OdResBuf::kRtString);
        EXPECT_EQ(still.KeyText(), QStringLiteral("a"));
        manager.RemoveTracker(&still);
    }
    reported.clear();
    const int32_t cursor = 3;
    CHmZEBGrReadTracker moving(4, true, &cursor);
    EXPECT_EQ(moving.CursorValue(), 3);
    moving.SetSink(sink);
    manager.AddTracker(&moving, false);
    Event(QEvent::MouseMove, OdGePoint3d(2, 2, 0));
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(moving.MoveReported());
    moving.Rearm();
    // An unreported move does not use up the tracker, so it is still armed when the key arrives.
    Event(QEvent::MouseMove, OdGePoint3d(2, 2, 0)); // the same place: no report
    EXPECT_EQ(reported.size(), 1u);
    Key(QStringLiteral("x")); // a key forgets the last point
    moving.Rearm();
    Event(QEvent::MouseMove, OdGePoint3d(2, 2, 0));
    // The three reports are the first move, the key x, and the move after the key, which counts
    // again although the cursor is at the same place.
    EXPECT_EQ(reported.size(), 3u);
    manager.RemoveTracker(&moving);
}

// Both trackers are given the same key and move; the one without the flag counts the key as
// consumed, and the move adds nothing to either count. Neither event sets a result of the first
// tracker.
TEST_F(TrackerTest, TrackedInputLeavesKeysAloneWithItsFlag)
{
    CHmZEBInputTracker taking(0);
    CHmZEBInputTracker leaving(CHmZEBInputTracker::kLeaveKeys);
    manager.AddTracker(&taking, false);
    manager.AddTracker(&leaving, false);
    Key(QStringLiteral("k"));
    Event(QEvent::MouseMove, OdGePoint3d(1, 1, 0));
    EXPECT_EQ(taking.ConsumedKeys(), 1);
    EXPECT_EQ(leaving.ConsumedKeys(), 0);
    EXPECT_FALSE(taking.m_result1 || taking.m_result2);
    manager.RemoveTracker(&taking);
    manager.RemoveTracker(&leaving);
}

// Records the last call of PaintRed. It is a global because the callback is a plain function that
// cannot capture the test's locals; each test resets it before use.
struct Painted
{
    int calls = 0;
    int width = 0;
    int height = 0;
    int32_t data = 0;
};
Painted g_painted;

// The height comes before the width in this parameter list, so the order matters when the values
// are stored.
void PaintRed(CHmUserImageTracker*, QImage* buffer, int, int height, int width, int, double, double, double, double,
              double, double, double, double, int, int, int32_t data)
{
    ++g_painted.calls;
    g_painted.width = width;
    g_painted.height = height;
    g_painted.data = data;
    // The callback is also called when the tracker has no image, as in the case that is 9.9 pixels
    // high, so the buffer has to be tested first.
    if (buffer)
        buffer->fill(QColor(255, 0, 0));
}

// Sizes follow from the corners at 20 pixels a unit: 3 by 2 units give 60 x 40. The width of 150
// units is cut down to 2048 pixels, while its height stays 20. A rectangle under 10 pixels high
// gets no image and reports -1 for both sizes.
TEST_F(TrackerTest, TheImageTrackerPaintsTheAddOnsImageIntoItsRectangle)
{
    view->SetView(OdGePoint2d(0, 0), 10.0); // 20 pixels a unit
    struct Case
    {
        OdGePoint3d first, second;
        int width, height; // -1: no image
    } cases[] = {
        {OdGePoint3d(-1, -1, 0), OdGePoint3d(2, 1, 0), 60, 40},
        {OdGePoint3d(-100, 0, 0), OdGePoint3d(50, 1, 0), 2048, 20},   // 3000 pixels wide
        {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0.495, 0), -1, -1},     // 9.9 pixels high
    };
    for (const Case& c : cases) {
        g_painted = Painted();
        CHmUserImageTracker tracker(nullptr);
        // The 77 is handed through to the callback's last parameter, where it is checked below.
        tracker.Init(c.first, c.second, &PaintRed, 77);
        manager.AddTracker(&tracker, false);
        Event(QEvent::MouseMove, OdGePoint3d(0, 0, 0));
        EXPECT_EQ(tracker.ImageWidth(), c.width);
        EXPECT_EQ(tracker.ImageHeight(), c.height);
        EXPECT_EQ(tracker.HasImage(), c.width > 0);
        QImage screen(200, 200, QImage::Format_RGB32);
        screen.fill(Qt::white);
        {
            // The painter has its own scope so that it is finished before the pixels are read.
            QPainter painter(&screen);
            tracker.DrawTracker(painter, manager.GetHitTestInfo());
        }
        // One call in all, counting the mouse move and the drawing together, and also for the case
        // without an image.
        EXPECT_EQ(g_painted.calls, 1);
        EXPECT_EQ(g_painted.width, c.width);
        EXPECT_EQ(g_painted.data, 77);
        if (c.width == 60) {
            // Top left at (x1, y2): device (80, 80); the image covers 60 x 40.
            EXPECT_EQ(screen.pixelColor(85, 85), QColor(255, 0, 0));
            EXPECT_EQ(screen.pixelColor(135, 115), QColor(255, 0, 0));
            // The image ends at pixel 139 across and 119 down, so this point lies just outside it
            // and keeps the background.
            EXPECT_EQ(screen.pixelColor(145, 125), QColor(Qt::white));
        }
        manager.RemoveTracker(&tracker);
    }
}

TEST_F(TrackerTest, AnImageTrackerWhoseDocumentGoesDrawsNothing)
{
    auto* document = reinterpret_cast<CHmDocument*>(&g_painted); // only compared, never used
    CHmUserImageTracker tracker(document);
    tracker.Init(OdGePoint3d(-10, -10, 0), OdGePoint3d(10, 10, 0), &PaintRed, 0);
    // A notice that does not match the tracker's document must leave it enabled; only the matching
    // one below disables it and clears its pointer.
    tracker.DocumentToBeDestroyed(nullptr);
    EXPECT_TRUE(tracker.IsEnabled());
    tracker.DocumentToBeDestroyed(document);
    EXPECT_FALSE(tracker.IsEnabled());
    EXPECT_EQ(tracker.GetDocument(), nullptr);
    // Clears the calls that an earlier test may have counted, since the record is shared.
    g_painted = Painted();
    manager.AddTracker(&tracker, false);
    Event(QEvent::MouseMove, OdGePoint3d(0, 0, 0));
    QImage screen(200, 200, QImage::Format_RGB32);
    QPainter painter(&screen);
    tracker.DrawTracker(painter, manager.GetHitTestInfo());
    EXPECT_EQ(g_painted.calls, 0);
    manager.RemoveTracker(&tracker);
}

// ---- inference points ----

TEST(InferencePoints, PointsLiveOnALockedLayerAndAreOfferedWhileVisible)
{
    Drawing d;
    CHmInferencePointManagerImpl points;
    EXPECT_FALSE(points.AddInferencePoint(d.db.get(), OdGePoint3d(1, 2, 0))); // not registered
    points.RegisterDatabase(d.db.get());
    ASSERT_TRUE(points.AddInferencePoint(d.db.get(), OdGePoint3d(1, 2, 0)));
    ASSERT_TRUE(points.AddInferencePoint(d.db.get(), OdGePoint3d(5, 6, 0)));
    OdDbSymbolTablePtr layers = d.db->getLayerTableId().safeOpenObject();
    const OdDbObjectId layerId = layers->getAt(OdString(CHmInferencePointManager::HM_POINTS_LAYER));
    ASSERT_FALSE(layerId.isNull());
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layerId.openObject().get());
    EXPECT_TRUE(layer->isLocked());
    const auto ids = points.Points(d.db.get());
    ASSERT_EQ(ids.size(), 2u);
    for (const OdDbObjectId& id : ids) {
        OdDbPointPtr point = OdDbPoint::cast(id.openObject().get());
        ASSERT_FALSE(point.isNull());
        EXPECT_EQ(point->layerId(), layerId); // one layer for both
    }
    OdDbSymbolTablePtr apps = d.db->getRegAppTableId().safeOpenObject();
    EXPECT_TRUE(apps->has(OdString(CHmInferencePointManager::HM_POINTS_XDATA_APP)));

    auto view = std::make_unique<CHmView>(std::make_shared<CHmDrawingCache>(d.db.get()));
    view->SetDeviceSize(QSize(200, 200));
    view->SetView(OdGePoint2d(0, 0), 100.0);
    CHmInputPointManagerImpl manager;
    manager.SetActiveView(view.get());
    manager.EnableOtrackCalculation(true);
    points.HidePoints(d.db.get());
    points.OfferPoints(d.db.get(), view.get(), &manager);
    // The cursor is 0.5 units above the horizontal through the inference point (5, 6) and 4.5
    // above the one through (1, 2), so tracking should give y = 6 and keep x = 30.
    manager.SetPrimaryPoint(OdGePoint3d(30, 6.5, 0), false);
    OdGePoint3d tracked;
    EXPECT_FALSE(manager.GetOtrackPoint(tracked)); // hidden: not offered
    // Showing offers the points at once: neither OfferPoints nor the primary point is repeated
    // before the result is read.
    points.ShowPoints(d.db.get(), view.get(), &manager);
    ASSERT_TRUE(manager.GetOtrackPoint(tracked));
    EXPECT_TRUE(tracked.isEqualTo(OdGePoint3d(30, 6, 0)));

    ASSERT_TRUE(points.ErasePoints(d.db.get()));
    EXPECT_TRUE(points.Points(d.db.get()).empty());
    // The ids were copied before the erase, so the entity itself can still be asked, not just the
    // manager's now empty list.
    EXPECT_TRUE(ids[0].isErased());
    points.UnregisterDatabase(d.db.get());
    EXPECT_FALSE(points.ErasePoints(d.db.get()));
}

} // namespace
