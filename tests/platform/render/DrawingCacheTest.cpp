#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"

#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct RoundCase
{
    const char* name;
    enum Kind { kCircle, kArc, kEllipse, kScaledBlock } kind;
    OdGeVector3d normal;
    double radius;
    double start; // arcs and ellipses only
    double end;
};

// A circle, an arc or an ellipse stays one curve in the cache: at every
// parameter it is where the entity's own curve is (as seen from above), and
// the item's bounds hold the whole curve and no more.
TEST(DrawingCache, CirclesArcsAndEllipsesAreKeptAsTheirOwnCurves)
{
    const RoundCase cases[] = {
        {"circle", RoundCase::kCircle, OdGeVector3d(0, 0, 1), 7.5, 0, 0},
        {"circle seen from below", RoundCase::kCircle, OdGeVector3d(0, 0, -1), 3.0, 0, 0},
        {"tilted circle", RoundCase::kCircle, OdGeVector3d(1, 0, 1), 2.0, 0, 0},
        {"quarter arc", RoundCase::kArc, OdGeVector3d(0, 0, 1), 4.0, 0.0, M_PI / 2},
        {"arc across angle zero", RoundCase::kArc, OdGeVector3d(0, 0, 1), 5.0, 5.5, 0.5},
        {"arc seen from below", RoundCase::kArc, OdGeVector3d(0, 0, -1), 6.0, 1.0, 4.0},
        {"tiny arc", RoundCase::kArc, OdGeVector3d(0, 0, 1), 1e-3, 0.1, 0.2},
        {"ellipse arc", RoundCase::kEllipse, OdGeVector3d(0, 0, 1), 9.0, 0.3, 4.0},
        {"circle in a block placed at scale 3", RoundCase::kScaledBlock, OdGeVector3d(0, 0, 1), 2.0, 0, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTest::Drawing drawing;
        const OdGePoint3d centre(100.0, -40.0, 0.0);
        OdDbObjectId id;
        OdGeMatrix3d placement;
        OdDbEntityPtr shape;
        if (c.kind == RoundCase::kCircle || c.kind == RoundCase::kScaledBlock) {
            OdDbCirclePtr circle = OdDbCircle::createObject();
            circle->setCenter(centre);
            circle->setRadius(c.radius);
            circle->setNormal(c.normal.normal());
            shape = circle;
        } else if (c.kind == RoundCase::kArc) {
            OdDbArcPtr arc = OdDbArc::createObject();
            arc->setNormal(c.normal.normal());
            arc->setCenter(centre);
            arc->setRadius(c.radius);
            arc->setStartAngle(c.start);
            arc->setEndAngle(c.end);
            shape = arc;
        } else {
            OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
            ellipse->set(centre, c.normal, OdGeVector3d(c.radius * 0.8, c.radius * 0.6, 0.0), 0.4, c.start, c.end);
            shape = ellipse;
        }
        if (c.kind == RoundCase::kScaledBlock) {
            const OdDbObjectId block = drawing.Block("ROUND", {shape});
            id = drawing.Insert(block, OdGePoint3d(5, 6, 0), 3.0);
            OdDbBlockReferencePtr reference = id.safeOpenObject();
            placement = reference->blockTransform();
        } else {
            id = drawing.Append(shape.get());
        }
        OdDbCurvePath path;
        ASSERT_TRUE(shape->getCurvePath(path));
        ASSERT_EQ(path.numPieces(), 1u);
        const OdGeCurve3d& curve = path.piece(0);

        CHmDrawingCache cache(drawing.db.get());
        const int64_t index = cache.IndexOf(id);
        ASSERT_GE(index, 0);
        const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(index));
        ASSERT_TRUE(item.alive);
        ASSERT_EQ(item.primitiveCount, 1u);
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive);
        ASSERT_EQ(primitive.kind, CHmDrawingCache::kCurve);
        const CHmDrawingCache::Curve& kept = cache.CurveOf(primitive);
        const double from = curve.startParam();
        const double to = curve.endParam();
        EXPECT_NEAR(kept.start, from, 1e-12);
        EXPECT_NEAR(kept.end, to, 1e-12);
        const double tolerance = 1e-9 * (1.0 + c.radius + 100.0);
        OdGeExtents2d fine;
        constexpr int kSteps = 2000;
        for (int s = 0; s <= kSteps; ++s) {
            const double t = from + (to - from) * s / kSteps;
            const OdGePoint3d expected = placement * curve.evalPoint(t);
            const OdGePoint2d got = kept.PointAt(t);
            fine.addPoint(OdGePoint2d(expected.x, expected.y));
            if (s % 100 == 0) {
                EXPECT_NEAR(got.x, expected.x, tolerance) << "parameter " << t;
                EXPECT_NEAR(got.y, expected.y, tolerance) << "parameter " << t;
            }
        }
        // Bounds are the exact extremes: around every point of the fine
        // sampling, and no further out than the sampling's own error.
        const double slack = 1e-5 * (c.radius * 3.0) + 1e-4;
        EXPECT_LE(item.bounds.minX, fine.minPoint().x);
        EXPECT_GE(item.bounds.maxX, fine.maxPoint().x);
        EXPECT_LE(item.bounds.minY, fine.minPoint().y);
        EXPECT_GE(item.bounds.maxY, fine.maxPoint().y);
        EXPECT_NEAR(item.bounds.minX, fine.minPoint().x, slack);
        EXPECT_NEAR(item.bounds.maxX, fine.maxPoint().x, slack);
        EXPECT_NEAR(item.bounds.minY, fine.minPoint().y, slack);
        EXPECT_NEAR(item.bounds.maxY, fine.maxPoint().y, slack);
    }
}

// A polyline with a bulge keeps its straight runs as points and its arc as a
// curve, and the runs do not close over the arc.
TEST(DrawingCache, PolylineArcsAreCurvesBetweenStraightRuns)
{
    RenderTest::Drawing drawing;
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(10, 0), 1.0); // a half circle to (10, 10)
    polyline->addVertexAt(2, OdGePoint2d(10, 10));
    polyline->addVertexAt(3, OdGePoint2d(0, 10));
    polyline->setClosed(true);
    const OdDbObjectId id = drawing.Append(polyline.get());
    CHmDrawingCache cache(drawing.db.get());
    const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(cache.IndexOf(id)));
    int curves = 0;
    for (uint32_t i = 0; i < item.primitiveCount; ++i) {
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive + i);
        EXPECT_NE(primitive.kind, CHmDrawingCache::kClosedPolyline);
        if (primitive.kind == CHmDrawingCache::kCurve) {
            ++curves;
            const CHmDrawingCache::Curve& curve = cache.CurveOf(primitive);
            EXPECT_NEAR(curve.centre.x, 10.0, 1e-9);
            EXPECT_NEAR(curve.centre.y, 5.0, 1e-9);
        }
    }
    EXPECT_EQ(curves, 1);
    EXPECT_NEAR(item.bounds.maxX, 15.0, 1e-5) << "the half circle bulges out to x = 15";
}

// Straight polylines: the world points of their vertices in order, closed
// ones back to the first, under the polyline's own plane and elevation and
// under a reference's unequal scales.
TEST(DrawingCache, PolylinesKeepTheirVerticesInTheWorld)
{
    struct Case
    {
        const char* name;
        bool closed;
        OdGeVector3d normal;
        double elevation;
        OdGeScale3d scale; // of a reference to a block holding it; 1: in model space
        std::vector<OdGePoint2d> expected;
    };
    const std::vector<Case> cases = {
        {"open", false, OdGeVector3d(0, 0, 1), 0.0, OdGeScale3d(1, 1, 1), {{0, 0}, {4, 0}, {4, 3}}},
        {"closed", true, OdGeVector3d(0, 0, 1), 5.0, OdGeScale3d(1, 1, 1), {{0, 0}, {4, 0}, {4, 3}, {0, 0}}},
        // Seen from below, the plane's x runs the other way.
        {"upside down", false, OdGeVector3d(0, 0, -1), 2.0, OdGeScale3d(1, 1, 1), {{0, 0}, {-4, 0}, {-4, 3}}},
        {"in a block at 2 by 3", true, OdGeVector3d(0, 0, 1), 0.0, OdGeScale3d(2, 3, 1),
         {{0, 0}, {8, 0}, {8, 9}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTest::Drawing drawing;
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        polyline->addVertexAt(0, OdGePoint2d(0, 0));
        polyline->addVertexAt(1, OdGePoint2d(4, 0));
        polyline->addVertexAt(2, OdGePoint2d(4, 3));
        polyline->setClosed(c.closed);
        polyline->setNormal(c.normal);
        polyline->setElevation(c.elevation);
        OdDbObjectId id;
        if (c.scale.sx == 1.0 && c.scale.sy == 1.0) {
            id = drawing.Append(polyline.get());
        } else {
            id = drawing.Insert(drawing.Block("RUN", {polyline}), OdGePoint3d(0, 0, 0), 1.0);
            OdDbBlockReferencePtr reference = id.safeOpenObject(OdDb::kForWrite);
            reference->setScaleFactors(c.scale);
        }
        CHmDrawingCache cache(drawing.db.get());
        const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(cache.IndexOf(id)));
        ASSERT_EQ(item.primitiveCount, 1u);
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive);
        EXPECT_EQ(primitive.kind, c.closed ? CHmDrawingCache::kClosedPolyline : CHmDrawingCache::kPolyline);
        ASSERT_EQ(primitive.count, c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(cache.Points(primitive)[i].x, c.expected[i].x, 1e-9) << "vertex " << i;
            EXPECT_NEAR(cache.Points(primitive)[i].y, c.expected[i].y, 1e-9) << "vertex " << i;
        }
    }
}

// A block large enough that its tree is packed aside while the first paint
// walks the items: the tree and the walk find the same items, also after a
// change that has to wait for the tree.
TEST(DrawingCache, TheTreeOfALargeBlockAgreesWithTheWalk)
{
    RenderTest::Drawing drawing;
    const int count = 60000;
    std::vector<OdDbObjectId> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(drawing.Line(OdGePoint3d(i % 300, i / 300, 0), OdGePoint3d(i % 300 + 0.5, i / 300, 0)));
    CHmDrawingCache cache(drawing.db.get());
    const CHmBox box = CHmBox::Around(OdGePoint2d(10.2, 20.5), OdGePoint2d(19.9, 30.5));
    const auto found = [&cache, &box](bool tree) {
        std::vector<uint32_t> items;
        if (tree)
            cache.Query(box, items);
        else
            cache.ItemsMeeting(box, items);
        std::sort(items.begin(), items.end());
        return items;
    };
    std::vector<uint32_t> walked = found(false);
    EXPECT_EQ(walked.size(), 10u * 10u) << "x 10 to 19, y 21 to 30";
    EXPECT_EQ(found(true), walked);

    OdDbEntityPtr gone = ids[21 * 300 + 12].safeOpenObject(OdDb::kForWrite);
    gone->erase();
    walked = found(false);
    EXPECT_EQ(walked.size(), 99u);
    EXPECT_EQ(found(true), walked);
}

struct TreeChangeCase
{
    const char* name;
    int count;       // lines in the drawing, in rows of 300
    int moved;       // the first so many moved far off
    int movedAgain;  // of them, moved again before the tree is asked
    int erased;      // the last so many erased
    int unerased;    // of them, brought back (as an undo does)
    int appended;    // new lines
};

// The tree follows changes of few and of many entities (those of many it
// packs anew at once): after each, it finds what walking every item finds,
// in the moved-to place and the left one alike.
TEST(DrawingCache, TheTreeFollowsChangesOfFewAndOfManyEntities)
{
    const TreeChangeCase cases[] = {
        {"a few moved", 20000, 10, 0, 0, 0, 0},
        {"every one moved", 20000, 20000, 0, 0, 0, 0},
        {"many moved twice", 20000, 3000, 3000, 0, 0, 0},
        {"a few moved twice", 20000, 5, 5, 0, 0, 0},
        {"half erased, some brought back", 20000, 0, 0, 10000, 500, 0},
        {"many appended", 20000, 0, 0, 0, 0, 5000},
        {"all changes at once", 20000, 2000, 100, 3000, 3000, 2000},
        {"every one of a large block moved", 60000, 60000, 0, 0, 0, 0},
    };
    const OdGeMatrix3d away = OdGeMatrix3d::translation(OdGeVector3d(1000, 500, 0));
    for (const TreeChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTest::Drawing drawing;
        std::vector<OdDbObjectId> ids;
        for (int i = 0; i < c.count; ++i)
            ids.push_back(drawing.Line(OdGePoint3d(i % 300, i / 300, 0), OdGePoint3d(i % 300 + 0.5, i / 300, 0)));
        CHmDrawingCache cache(drawing.db.get());
        ASSERT_EQ(cache.ItemCount(), size_t(c.count));
        const auto agree = [&cache](const char* when) {
            SCOPED_TRACE(when);
            const CHmBox boxes[] = {
                CHmBox::Around(OdGePoint2d(-1e6, -1e6), OdGePoint2d(1e6, 1e6)),
                CHmBox::Around(OdGePoint2d(10.2, 20.5), OdGePoint2d(19.9, 30.5)),
                CHmBox::Around(OdGePoint2d(1100.2, 520.5), OdGePoint2d(1150, 540)),
                CHmBox::Around(OdGePoint2d(250, 150), OdGePoint2d(1250, 160)),
            };
            for (const CHmBox& box : boxes) {
                std::vector<uint32_t> walked, queried;
                cache.ItemsMeeting(box, walked);
                cache.Query(box, queried);
                std::sort(walked.begin(), walked.end());
                std::sort(queried.begin(), queried.end());
                EXPECT_EQ(queried, walked);
            }
        };
        agree("before");
        for (int i = 0; i < c.moved; ++i) {
            OdDbEntityPtr line = ids[i].safeOpenObject(OdDb::kForWrite);
            line->transformBy(away);
        }
        for (int i = 0; i < c.movedAgain; ++i) {
            OdDbEntityPtr line = ids[i].safeOpenObject(OdDb::kForWrite);
            line->transformBy(away);
        }
        for (int i = 0; i < c.erased; ++i) {
            OdDbEntityPtr line = ids[c.count - 1 - i].safeOpenObject(OdDb::kForWrite);
            line->erase();
        }
        if (c.erased > 0)
            agree("erased");
        for (int i = 0; i < c.unerased; ++i) {
            OdDbEntityPtr line = ids[c.count - 1 - i].safeOpenObject(OdDb::kForWrite, true);
            line->erase(false);
        }
        for (int i = 0; i < c.appended; ++i)
            drawing.Line(OdGePoint3d(1000 + i % 100, 500 + i / 100, 0), OdGePoint3d(1000.5 + i % 100, 500 + i / 100, 0));
        agree("after");
        std::vector<uint32_t> all;
        cache.AllItems(all);
        EXPECT_EQ(all.size(), size_t(c.count - c.erased + c.unerased + c.appended));
        // A change of one after a change of many is taken up as well.
        {
            OdDbEntityPtr line = ids[c.count / 2].safeOpenObject(OdDb::kForWrite, true);
            line->transformBy(away);
        }
        agree("one more moved");
    }
}

// A cache that goes while its tree is still being packed leaves the packing
// to finish on its own: the drawing and the caches made after it are sound.
TEST(DrawingCache, ACacheClosedWhileItsTreeIsPackedLeavesTheRestSound)
{
    RenderTest::Drawing drawing;
    for (int i = 0; i < 60000; ++i)
        drawing.Line(OdGePoint3d(i % 300, i / 300, 0), OdGePoint3d(i % 300 + 0.5, i / 300, 0));
    const CHmBox box = CHmBox::Around(OdGePoint2d(10.2, 20.5), OdGePoint2d(19.9, 30.5));
    for (int round = 0; round < 3; ++round) {
        auto cache = std::make_unique<CHmDrawingCache>(drawing.db.get());
        std::vector<uint32_t> walked;
        cache->ItemsMeeting(box, walked);
        EXPECT_EQ(walked.size(), 100u);
        cache.reset();
    }
    CHmDrawingCache last(drawing.db.get());
    std::vector<uint32_t> walked, queried;
    last.ItemsMeeting(box, walked);
    last.Query(box, queried);
    std::sort(walked.begin(), walked.end());
    std::sort(queried.begin(), queried.end());
    EXPECT_EQ(queried, walked);
    EXPECT_EQ(queried.size(), 100u);
}

} // namespace

// A command appends an entity and then finishes it (the drawing's defaults,
// its geometry), which a new object does not announce: the cache reads it
// when it is next asked, as it ended.
TEST(DrawingCache, AnEntityFinishedAfterItsAppendShowsAsItEnded)
{
    RenderTest::Drawing d;
    d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    CHmDrawingCache cache(d.db.get());
    ASSERT_EQ(cache.ItemCount(), 1u);
    const uint64_t before = cache.Generation();
    OdDbObjectId id;
    {
        OdDbLinePtr line = OdDbLine::createObject();
        OdDbBlockTableRecordPtr space = d.db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        id = space->appendOdDbEntity(line.get());
        line->setStartPoint(OdGePoint3d(10, 20, 0));
        line->setEndPoint(OdGePoint3d(30, 40, 0));
    }
    EXPECT_GT(cache.Generation(), before) << "a view knows to draw again";
    const int64_t index = cache.IndexOf(id);
    ASSERT_GE(index, 0);
    const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(index));
    EXPECT_NEAR(item.bounds.minX, 10.0, 1e-4);
    EXPECT_NEAR(item.bounds.minY, 20.0, 1e-4);
    EXPECT_NEAR(item.bounds.maxX, 30.0, 1e-4);
    EXPECT_NEAR(item.bounds.maxY, 40.0, 1e-4);
    EXPECT_EQ(cache.ItemCount(), 2u);
}

// The items of changed entities are looked up when the cache is next asked:
// lines moved twice, erased after a move, or never shown before all stand
// as they ended, whether few changed or enough for the look-ups to run on
// threads.
TEST(DrawingCache, EntitiesChangedBeforeTheCacheIsAskedShowAsTheyEnded)
{
    for (const int count : {3, 200000}) {
        SCOPED_TRACE(count);
        RenderTest::Drawing d;
        std::vector<OdDbObjectId> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(d.Line(OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0)));
        CHmDrawingCache cache(d.db.get());
        ASSERT_EQ(cache.ItemCount(), size_t(count));
        for (int pass = 0; pass < 2; ++pass)
            for (const OdDbObjectId& id : ids) {
                OdDbEntityPtr line = id.safeOpenObject(OdDb::kForWrite);
                line->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 10, 0)));
            }
        OdDbEntityPtr(ids[1].safeOpenObject(OdDb::kForWrite))->erase();
        for (int i = 0; i < count; ++i) {
            const int64_t index = cache.IndexOf(ids[size_t(i)]);
            ASSERT_GE(index, 0) << i;
            const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(index));
            ASSERT_EQ(item.alive, i != 1) << i;
            if (i != 1) {
                ASSERT_NEAR(item.bounds.minY, 20.0, 1e-4) << i;
                ASSERT_NEAR(item.bounds.maxY, 21.0, 1e-4) << i;
            }
        }
        std::vector<uint32_t> all;
        cache.AllItems(all);
        EXPECT_EQ(all.size(), size_t(count - 1));
    }
}
