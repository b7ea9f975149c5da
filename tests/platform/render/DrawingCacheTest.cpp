#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmSpatialIndex.h"
#include "render/CHmStubIndex.h"
#include "render/CHmTextShape.h"
#include "render/CHmView.h"

#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The index's answer for the box is the walk's over every item, in any
// order; gives how many items that is.
size_t ExpectQueryFindsWhatTheWalkFinds(const CHmDrawingCache& cache, const CHmBox& box)
{
    std::vector<uint32_t> walked, queried;
    cache.ItemsMeeting(box, walked);
    cache.Query(box, queried);
    std::sort(walked.begin(), walked.end());
    std::sort(queried.begin(), queried.end());
    EXPECT_EQ(queried, walked);
    return walked.size();
}

// count short lines in rows of 300, one unit apart: a large block whose
// items a box finds by row and column.
std::vector<OdDbObjectId> GridOfLines(RenderTest::Drawing& drawing, int count)
{
    std::vector<OdDbObjectId> ids;
    ids.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        ids.push_back(drawing.Line(OdGePoint3d(i % 300, i / 300, 0), OdGePoint3d(i % 300 + 0.5, i / 300, 0)));
    return ids;
}

// The item index finds each entity's number, and nothing for entities it
// was not given, whether its table is by serial number (most of the
// drawing's records in it) or by address (a few of them), also when
// entities come after the table is made, far beyond it, and when numbers
// change.
TEST(DrawingCache, TheItemIndexFindsEveryEntityByItsSerialNumberOrItsAddress)
{
    RenderTest::Drawing drawing;
    std::vector<OdDbObjectId> ids;
    for (int i = 0; i < 12000; ++i)
        ids.push_back(drawing.Line(OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0)));
    const size_t records = size_t(drawing.db->numObjects());
    struct Item
    {
        OdDbObjectId id;
    };
    struct Case
    {
        const char* name;
        size_t every;    // every how many'th entity is given a number
        size_t reserved; // how many entries the table has room for at first
        size_t records;  // the records its serial numbers are below, at first
        bool bySerial;   // the index's form once every entry is in
        bool byRuns;
        bool backwards = false; // the entities given in the reverse order
    };
    const Case cases[] = {
        {"every entity, room for all", 1, 12000, records, true, true},
        {"every entity, grown one by one", 1, 0, 0, true, true},
        {"every entity, made for the first few", 1, 20, 40, true, true},
        {"every entity, backwards", 1, 12000, records, true, false, true},
        {"every other, backwards", 2, 6000, records, true, false, true},
        {"every other, backwards, made for few", 2, 20, 40, false, false, true},
        {"every fiftieth", 50, 240, records, false, false},
        {"every fiftieth, grown", 50, 0, 0, true, true},
        {"every fourth, grown from by serial", 4, 100, 100, false, false},
        {"every other, runs too short", 2, 6000, records, true, false},
        {"every third, runs too short, made for few", 3, 100, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHmStubIndex index;
        std::vector<Item> items;
        index.Reserve(c.reserved, c.records, items);
        std::map<const OdDbStub*, uint32_t> expected;
        for (size_t k = 0; k < ids.size(); k += c.every) {
            const size_t i = c.backwards ? ids.size() - 1 - k : k;
            const uint32_t number = uint32_t(items.size());
            index.Set(ids[i].stub(), number, items);
            items.push_back({ids[i]});
            expected[ids[i].stub()] = number;
        }
        EXPECT_EQ(index.BySerial(), c.bySerial);
        EXPECT_EQ(index.ByRuns(), c.byRuns);
        EXPECT_EQ(index.Size(), expected.size());
        size_t wrong = 0;
        for (const OdDbObjectId& id : ids) {
            const auto it = expected.find(id.stub());
            wrong += index.Find(id.stub(), items) != (it == expected.end() ? -1 : int64_t(it->second));
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(index.Find(drawing.db->getModelSpaceId().stub(), items), -1);
        // Numbers given anew take the old ones' places.
        for (auto& [stub, number] : expected) {
            const uint32_t moved = uint32_t(items.size());
            items.push_back({OdDbObjectId(const_cast<OdDbStub*>(stub))});
            index.Set(stub, moved, items);
            number = moved;
        }
        EXPECT_EQ(index.Size(), expected.size());
        for (const auto& [stub, number] : expected)
            wrong += index.Find(stub, items) != int64_t(number);
        EXPECT_EQ(wrong, 0u);
        index.Clear();
        EXPECT_EQ(index.Find(ids[0].stub(), items), -1);
    }

    // Runs a fill's threads found, each on its share: taken as they are
    // when they follow one another, else set one by one into a table.
    struct RunsCase
    {
        const char* name;
        std::vector<std::pair<size_t, size_t>> shares; // [first, end) of ids, in the order numbered
        bool byRuns;
    };
    const RunsCase runsCases[] = {
        {"shares in order", {{0, 3000}, {3000, 7000}, {7000, 12000}}, true},
        {"shares with gaps", {{0, 2000}, {2500, 7000}, {9000, 12000}}, true},
        {"shares out of order", {{6000, 12000}, {0, 6000}}, false},
    };
    for (const RunsCase& c : runsCases) {
        SCOPED_TRACE(c.name);
        CHmStubIndex index;
        std::vector<Item> items;
        std::vector<std::vector<CHmStubIndex::Run>> runs;
        for (const auto& [first, end] : c.shares) {
            runs.emplace_back();
            for (size_t i = first; i < end; ++i) {
                CHmStubIndex::AddToRuns(runs.back(), ids[i].stub(), uint32_t(items.size()));
                items.push_back({ids[i]});
            }
        }
        index.Reserve(items.size(), records, items);
        ASSERT_TRUE(index.ByRuns());
        const bool taken = index.TakeRuns(runs, items.size(), items);
        EXPECT_EQ(taken, c.byRuns);
        if (!taken)
            for (uint32_t number = 0; number < items.size(); ++number)
                index.SetShared(items[number].id.stub(), number, items);
        index.AddSize(items.size());
        EXPECT_EQ(index.ByRuns(), c.byRuns);
        EXPECT_EQ(index.Size(), items.size());
        size_t wrong = 0;
        for (uint32_t number = 0; number < items.size(); ++number)
            wrong += index.Find(items[number].id.stub(), items) != int64_t(number);
        EXPECT_EQ(wrong, 0u);
        // An entity appended after the fill extends the index.
        const OdDbObjectId added = drawing.Line(OdGePoint3d(0, 5, 0), OdGePoint3d(1, 5, 0));
        index.Set(added.stub(), uint32_t(items.size()), items);
        items.push_back({added});
        EXPECT_EQ(index.Find(added.stub(), items), int64_t(items.size() - 1));
        EXPECT_EQ(index.Find(ids[2200].stub(), items) >= 0, c.shares[0].second != 2000);
    }
}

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

// A block of many entities: its spatial index and a walk over every item
// find the same items, also after an entity is erased.
TEST(DrawingCache, TheIndexOfALargeBlockAgreesWithTheWalk)
{
    RenderTest::Drawing drawing;
    const int count = 60000;
    const std::vector<OdDbObjectId> ids = GridOfLines(drawing, count);
    CHmDrawingCache cache(drawing.db.get());
    const CHmBox box = CHmBox::Around(OdGePoint2d(10.2, 20.5), OdGePoint2d(19.9, 30.5));
    const auto found = [&cache, &box](bool indexed) {
        std::vector<uint32_t> items;
        if (indexed)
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

// The spatial index is built when a query first needs it, not by the fill
// nor by a change of many entities: the frames of a large block read the
// place order. Bands of a frame then query at once, the first building it:
// each finds what walking every item finds.
TEST(DrawingCache, TheIndexIsBuiltAtTheFirstQueryWhicheverThreadAsksFirst)
{
    RenderTest::Drawing drawing;
    const int count = 60000;
    const std::vector<OdDbObjectId> ids = GridOfLines(drawing, count);
    CHmDrawingCache cache(drawing.db.get());
    const auto indexBytes = [&cache] {
        for (const CHmDrawingCache::MemoryPart& part : cache.MemoryParts())
            if (std::string(part.name) == "spatial index")
                return part.bytes;
        ADD_FAILURE() << "no spatial index among the parts";
        return size_t(0);
    };
    EXPECT_EQ(cache.ItemCount(), size_t(count));
    EXPECT_EQ(indexBytes(), 0u) << "built by the fill";

    const auto queryAtOnce = [&cache](const char* when) {
        SCOPED_TRACE(when);
        constexpr int kThreads = 8;
        std::vector<CHmBox> boxes;
        std::vector<std::vector<uint32_t>> walked(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            boxes.push_back(CHmBox::Around(OdGePoint2d(t * 30 + 0.2, t * 20 + 0.5), OdGePoint2d(t * 30 + 40, t * 20 + 30)));
            cache.ItemsMeeting(boxes.back(), walked[t]);
            std::sort(walked[t].begin(), walked[t].end());
            ASSERT_FALSE(walked[t].empty());
        }
        // Shared between threads as a frame does: refreshed first.
        cache.Refresh();
        std::vector<std::vector<uint32_t>> queried(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                cache.Query(boxes[size_t(t)], queried[size_t(t)]);
                std::sort(queried[size_t(t)].begin(), queried[size_t(t)].end());
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(queried[size_t(t)], walked[size_t(t)]) << "thread " << t;
    };
    queryAtOnce("first queries after the fill");
    EXPECT_GT(indexBytes(), 0u);

    // Every entity moved: the index is to be built anew, again at the first
    // query.
    const OdGeMatrix3d along = OdGeMatrix3d::translation(OdGeVector3d(7, 3, 0));
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr line = id.safeOpenObject(OdDb::kForWrite);
        line->transformBy(along);
    }
    queryAtOnce("first queries after every entity moved");

    // REGEN: read again, and queried at once again.
    cache.Rebuild();
    queryAtOnce("first queries after the block was read again");
}

// After a frame of a large block the spatial index is built on a thread of
// its own. Whatever comes while it is built (queries of a frame's bands at
// once, a change of one entity or of all, a REGEN, the cache dropped), each
// query finds what walking every item finds.
TEST(DrawingCache, TheIndexBuiltOnItsThreadAfterAFrameAgreesWithTheWalkWhateverComesFirst)
{
    const int count = 70000; // enough for a thread of its own
    struct Case
    {
        const char* name;
        // Done at once after the frame; false: the cache is dropped.
        std::function<bool(RenderTest::Drawing&, CHmDrawingCache&, const std::vector<OdDbObjectId>&)> first;
    };
    const OdGeMatrix3d along = OdGeMatrix3d::translation(OdGeVector3d(7, 3, 0));
    const std::vector<Case> cases = {
        {"nothing: the build ends first",
         [](RenderTest::Drawing&, CHmDrawingCache& cache, const std::vector<OdDbObjectId>&) {
             cache.WaitForIndexBuild();
             return true;
         }},
        {"the queries", [](RenderTest::Drawing&, CHmDrawingCache&, const std::vector<OdDbObjectId>&) { return true; }},
        {"one entity erased and one moved",
         [&](RenderTest::Drawing&, CHmDrawingCache&, const std::vector<OdDbObjectId>& ids) {
             OdDbEntityPtr(ids[21 * 300 + 12].safeOpenObject(OdDb::kForWrite))->erase();
             OdDbEntityPtr(ids[50 * 300 + 40].safeOpenObject(OdDb::kForWrite))->transformBy(along);
             return true;
         }},
        {"every entity moved",
         [&](RenderTest::Drawing&, CHmDrawingCache&, const std::vector<OdDbObjectId>& ids) {
             for (const OdDbObjectId& id : ids)
                 OdDbEntityPtr(id.safeOpenObject(OdDb::kForWrite))->transformBy(along);
             return true;
         }},
        {"an entity appended",
         [](RenderTest::Drawing& drawing, CHmDrawingCache&, const std::vector<OdDbObjectId>&) {
             drawing.Line(OdGePoint3d(100.2, 25.5, 0), OdGePoint3d(101, 26, 0));
             return true;
         }},
        {"the block read again",
         [](RenderTest::Drawing&, CHmDrawingCache& cache, const std::vector<OdDbObjectId>&) {
             cache.Rebuild();
             return true;
         }},
        {"the cache dropped", [](RenderTest::Drawing&, CHmDrawingCache&, const std::vector<OdDbObjectId>&) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTest::Drawing drawing;
        const std::vector<OdDbObjectId> ids = GridOfLines(drawing, count);
        auto cache = std::make_shared<CHmDrawingCache>(drawing.db.get());
        {
            CHmView view(cache);
            view.SetDeviceSize(QSize(320, 200));
            view.ZoomExtents();
            view.Image();
        }
        if (!c.first(drawing, *cache, ids)) {
            cache.reset(); // stops the build, whose thread reads the items
            continue;
        }
        constexpr int kThreads = 8;
        std::vector<CHmBox> boxes;
        std::vector<std::vector<uint32_t>> walked(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            boxes.push_back(CHmBox::Around(OdGePoint2d(t * 30 + 0.2, t * 20 + 0.5), OdGePoint2d(t * 30 + 110, t * 20 + 30)));
            cache->ItemsMeeting(boxes.back(), walked[t]);
            std::sort(walked[t].begin(), walked[t].end());
            ASSERT_FALSE(walked[t].empty());
        }
        cache->Refresh();
        std::vector<std::vector<uint32_t>> queried(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                cache->Query(boxes[size_t(t)], queried[size_t(t)]);
                std::sort(queried[size_t(t)].begin(), queried[size_t(t)].end());
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(queried[size_t(t)], walked[size_t(t)]) << "thread " << t;
    }
}

// The index built on a thread of its own (which works each item's cell out
// twice rather than keep a table of them) answers every query as the one
// built on the calling thread, in the same order; stopped, its build says
// so.
TEST(DrawingCache, TheIndexBuiltToBeStoppedAnswersAsTheOneBuiltAtOnce)
{
    // Items in an order of their own as they lie: small, large, dead and
    // without finite bounds.
    class Boxes final : public CHmSpatialIndex::Source
    {
    public:
        std::vector<CHmBox> boxes;
        std::vector<bool> dead;
        std::vector<uint32_t> lying; // the numbers as the walk meets them
        size_t Count() const override { return boxes.size(); }
        const CHmBox* BoundsOf(uint32_t item) const override { return dead[item] ? nullptr : &boxes[item]; }
        void ForEach(const std::function<void(uint32_t, const CHmBox&)>& each) const override
        {
            for (uint32_t item : lying)
                if (!dead[item])
                    each(item, boxes[item]);
        }
    } source;
    const int count = 50000;
    for (int i = 0; i < count; ++i) {
        const double x = double((int64_t(i) * 7919) % 1000);
        const double y = double((int64_t(i) * 104729) % 700);
        const double size = i % 97 == 0 ? 300.0 : i % 13 == 0 ? 20.0 : 0.5;
        source.boxes.push_back(CHmBox::Around(OdGePoint2d(x, y), OdGePoint2d(x + size, y + size / 2)));
        source.dead.push_back(i % 11 == 0);
        source.lying.push_back(uint32_t((size_t(i) * 7) % count)); // 7 is prime to count: every item once
    }
    source.boxes[123].maxX = std::numeric_limits<float>::infinity();
    source.boxes[124].minY = -std::numeric_limits<float>::infinity();

    CHmSpatialIndex atOnce;
    EXPECT_TRUE(atOnce.Load(source));
    CHmSpatialIndex onAThread;
    std::atomic<bool> stop{false};
    EXPECT_TRUE(onAThread.Load(source, &stop));
    for (int bx = -1; bx < 11; ++bx)
        for (int by = -1; by < 8; ++by) {
            const CHmBox box = CHmBox::Around(OdGePoint2d(bx * 100 + 3, by * 100 + 5), OdGePoint2d(bx * 100 + 140, by * 100 + 77));
            std::vector<uint32_t> expected;
            std::vector<uint32_t> found;
            atOnce.Query(box, source, expected);
            onAThread.Query(box, source, found);
            EXPECT_EQ(found, expected) << bx << ", " << by;
        }
    std::vector<uint32_t> all;
    atOnce.Query(CHmBox::Around(OdGePoint2d(-1e6, -1e6), OdGePoint2d(1e6, 1e6)), source, all);
    EXPECT_EQ(all.size(), size_t(std::count(source.dead.begin(), source.dead.end(), false)));

    stop = true;
    CHmSpatialIndex stopped;
    EXPECT_FALSE(stopped.Load(source, &stop));
}

// With nothing queried, the index is built after the first frame of a
// large block, not by the frame: the frame's picture is the same as one
// drawn with the index built before it.
TEST(DrawingCache, TheFirstFrameDoesNotWaitForTheIndexAndTheIndexFollowsIt)
{
    RenderTest::Drawing drawing;
    GridOfLines(drawing, 70000);
    auto cache = std::make_shared<CHmDrawingCache>(drawing.db.get());
    const auto indexBytes = [&cache] {
        for (const CHmDrawingCache::MemoryPart& part : cache->MemoryParts())
            if (std::string(part.name) == "spatial index")
                return part.bytes;
        return size_t(0);
    };
    cache->Refresh();
    EXPECT_EQ(indexBytes(), 0u) << "built by the fill";
    CHmView view(cache);
    view.SetDeviceSize(QSize(320, 200));
    view.ZoomExtents();
    const QImage first = view.Image().copy();
    cache->WaitForIndexBuild();
    EXPECT_GT(indexBytes(), 0u) << "not built after the frame";
    // A strip of a pan asks the index: the same pixels as the picture
    // drawn afresh there.
    view.PanPixels(23, -9);
    const QImage panned = view.Image().copy();
    CHmView fresh(cache);
    fresh.SetDeviceSize(QSize(320, 200));
    fresh.ZoomExtents();
    fresh.PanPixels(23, -9);
    EXPECT_TRUE(panned == fresh.Image());
    EXPECT_FALSE(first == panned);
}

struct IndexChangeCase
{
    const char* name;
    int count;       // lines in the drawing, in rows of 300
    int moved;       // the first so many moved far off
    int movedAgain;  // of them, moved again before the index is asked
    int erased;      // the last so many erased
    int unerased;    // of them, brought back (as an undo does)
    int appended;    // new lines
};

// The spatial index follows changes of few and of many entities (for many
// it is built anew at once): after each, it finds what walking every item
// finds, in the moved-to place and the left one alike.
TEST(DrawingCache, TheIndexFollowsChangesOfFewAndOfManyEntities)
{
    const IndexChangeCase cases[] = {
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
    for (const IndexChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTest::Drawing drawing;
        const std::vector<OdDbObjectId> ids = GridOfLines(drawing, c.count);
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
            for (const CHmBox& box : boxes)
                ExpectQueryFindsWhatTheWalkFinds(cache, box);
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

struct TextRecordCase
{
    const char* name;
    const char* text;
    OdDb::TextHorzMode horizontal;
    OdDb::TextVertMode vertical;
    double at;       // where the text stands, x and (negated) y
    double rotation;
    double width;    // width factor
    bool inBlock;    // drawn from a block placed at scale 2, turned
};

// The cache keeps a text line in less room than the line itself takes (its
// characters inline when they are few, its box as the numbers it was
// measured by); the line it gives back is the one the entity places: its
// characters, whatever their count, its alignment point and end, its axes
// and height, and its box, as measured from its characters.
TEST(DrawingCache, ATextLineComesBackAsItsEntityPlacesIt)
{
    const TextRecordCase cases[] = {
        {"one character", "A", OdDb::kTextLeft, OdDb::kTextBase, 3.0, 0.0, 1.0, false},
        {"eleven characters", "Room 123456", OdDb::kTextLeft, OdDb::kTextBase, 3.0, 0.0, 1.0, false},
        {"twelve characters", "Room 1234567", OdDb::kTextCenter, OdDb::kTextBase, 3.0, 0.3, 1.0, false},
        {"thirteen characters", "Room 12345678", OdDb::kTextRight, OdDb::kTextTop, 3.0, 0.3, 0.7, false},
        {"a long line", "A line of text much longer than a dozen characters", OdDb::kTextMid, OdDb::kTextBase,
         3.0, -1.2, 1.3, false},
        {"characters beyond Latin", "\u03a9 \u00e9t\u00e9 \u2300", OdDb::kTextLeft, OdDb::kTextVertMid, 3.0, 0.0,
         1.0, false},
        {"aligned", "ALIGNED", OdDb::kTextAlign, OdDb::kTextBase, 3.0, 0.2, 1.0, false},
        {"fitted, long", "Fitted between two points of the drawing", OdDb::kTextFit, OdDb::kTextBase, 3.0, 0.0, 1.0,
         false},
        {"a million units off", "Far", OdDb::kTextLeft, OdDb::kTextBottom, 1e6 + 0.125, 0.0, 1.0, false},
        {"aligned, a million units off", "Far aligned", OdDb::kTextAlign, OdDb::kTextBase, 1e6 + 0.375, 0.4, 1.0,
         false},
        {"from a block", "In a block", OdDb::kTextCenter, OdDb::kTextVertMid, 3.0, 0.1, 0.9, true},
        {"long, from a block", "A longer line in a placed block", OdDb::kTextFit, OdDb::kTextBase, 3.0, 0.0, 1.0,
         true},
    };
    for (const TextRecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTest::Drawing drawing;
        const QString string = QString::fromUtf8(c.text);
        OdDbTextPtr text = OdDbText::createObject();
        const OdGePoint3d position(c.at, -c.at, 0.0);
        const OdGePoint3d alignment(c.at + 40.0, -c.at + 10.0, 0.0);
        text->setPosition(position);
        text->setAlignmentPoint(alignment);
        text->setHeight(2.5);
        text->setRotation(c.rotation);
        text->setWidthFactor(c.width);
        text->setHorizontalMode(c.horizontal);
        text->setVerticalMode(c.vertical);
        text->setTextString(OdString(string));
        OdGeMatrix3d placement;
        if (c.inBlock) {
            const OdDbObjectId block = drawing.Block("TEXTS", {text});
            const OdDbObjectId reference = drawing.Insert(block, OdGePoint3d(5, 6, 0), 2.0);
            OdDbBlockReferencePtr opened = reference.safeOpenObject(OdDb::kForWrite);
            opened->setRotation(0.5);
            placement = opened->blockTransform();
        } else {
            drawing.Append(text.get());
        }
        CHmDrawingCache cache(drawing.db.get());
        ASSERT_EQ(cache.ItemCount(), 1u);
        const CHmDrawingCache::Item& item = cache.ItemAt(0);
        ASSERT_EQ(item.primitiveCount, 1u);
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive);
        ASSERT_EQ(primitive.kind, CHmDrawingCache::kText);
        const CHmDrawingCache::TextLine line = cache.Text(primitive);
        EXPECT_EQ(line.text, string);
        const bool stretched = c.horizontal == OdDb::kTextAlign || c.horizontal == OdDb::kTextFit;
        const bool onPosition = c.horizontal == OdDb::kTextLeft && c.vertical == OdDb::kTextBase;
        const OdGePoint2d origin = (placement * (onPosition || stretched ? position : alignment)).convert2d();
        const OdGePoint2d end = stretched ? (placement * alignment).convert2d() : origin;
        EXPECT_NEAR(line.origin.x, origin.x, 1e-9);
        EXPECT_NEAR(line.origin.y, origin.y, 1e-9);
        EXPECT_NEAR(line.end.x, end.x, 1e-9);
        EXPECT_NEAR(line.end.y, end.y, 1e-9);
        const double scale = c.inBlock ? 2.0 : 1.0;
        EXPECT_NEAR(line.height, 2.5 * scale, 1e-12);
        EXPECT_NEAR(line.xAxis.length(), 2.5 * c.width * scale, 1e-12);
        EXPECT_NEAR(line.yAxis.length(), 2.5 * scale, 1e-12);
        const double turn = c.rotation + (c.inBlock ? 0.5 : 0.0);
        EXPECT_NEAR(std::atan2(line.xAxis.y, line.xAxis.x), std::remainder(turn, 2.0 * M_PI), 1e-12);
        EXPECT_EQ(line.horizontal, CHmDrawingCache::TextLine::Horizontal(c.horizontal));
        EXPECT_EQ(line.vertical, CHmDrawingCache::TextLine::Vertical(c.vertical));
        // The box of the characters' ink, placed as the line is.
        const double advance = CHmTextShape::Advance(string);
        double low = 0.0;
        double high = 1.0;
        CHmTextShape::InkHeight(string, low, high);
        high = std::max(high, 1.0);
        const CHmTextShape::Frame frame = line.Place(advance);
        const OdGePoint2d expected[4] = {frame.At(0.0, low), frame.At(advance, low), frame.At(advance, high),
                                         frame.At(0.0, high)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(line.quad[i].x, expected[i].x) << "corner " << i;
            EXPECT_EQ(line.quad[i].y, expected[i].y) << "corner " << i;
            EXPECT_TRUE(CHmBox::Around(line.quad[i], line.quad[i]).Intersects(item.bounds)) << "corner " << i;
        }
    }
}

// A text is shaped in the face of the style it names: texts of several
// styles, one after another and on several threads, each take their own
// style's face, the one a text of that style alone takes, and the standard
// style's shape font is the program's own face.
TEST(DrawingCache, TextsTakeTheFaceOfTheStyleTheyName)
{
    struct StyleCase
    {
        const char* name;
        const char* file;
    };
    const StyleCase styles[] = {{"Serif", "dejavuserif.ttf"}, {"Mono", "dejavusansmono.ttf"}, {"Standard", nullptr}};
    const auto addStyles = [&](OdDbDatabase* db) {
        std::vector<OdDbObjectId> ids;
        OdDbSymbolTablePtr table = db->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
        for (const StyleCase& style : styles) {
            if (!style.file) {
                ids.push_back(table->getAt(OdString(style.name)));
                continue;
            }
            OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
            record->setName(OdString(style.name));
            record->setFileName(OdString(style.file));
            ids.push_back(table->add(record.get()));
        }
        return ids;
    };
    const auto addText = [](RenderTest::Drawing& drawing, const OdDbObjectId& style, double x) {
        OdDbTextPtr text = OdDbText::createObject();
        text->setPosition(OdGePoint3d(x, 0.0, 0.0));
        text->setHeight(2.5);
        text->setTextString(OdString("Room"));
        text->setTextStyle(style);
        drawing.Append(text.get());
    };
    const auto faceOf = [](const CHmDrawingCache& cache, uint32_t index) {
        const CHmDrawingCache::Item& item = cache.ItemAt(index);
        EXPECT_EQ(item.primitiveCount, 1u);
        return cache.Text(cache.PrimitiveAt(item.firstPrimitive)).face;
    };
    // Each style's face, from a drawing of one text of it.
    std::vector<uint16_t> alone;
    for (size_t k = 0; k < std::size(styles); ++k) {
        RenderTest::Drawing drawing;
        addText(drawing, addStyles(drawing.db.get())[k], 0.0);
        CHmDrawingCache cache(drawing.db.get());
        ASSERT_EQ(cache.ItemCount(), 1u);
        alone.push_back(faceOf(cache, 0));
    }
    EXPECT_NE(alone[0], alone[1]) << "two files, two faces";
    EXPECT_NE(alone[0], 0u);
    EXPECT_NE(alone[1], 0u);
    EXPECT_EQ(alone[2], 0u) << "the standard style's shape font";

    RenderTest::Drawing drawing;
    const std::vector<OdDbObjectId> ids = addStyles(drawing.db.get());
    constexpr int kTexts = 3000;
    for (int i = 0; i < kTexts; ++i)
        addText(drawing, ids[size_t(i) % ids.size()], i * 10.0);
    struct ThreadsReset
    {
        ~ThreadsReset() { CHmDrawingCache::SetFillThreads(0); }
    } reset;
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        CHmDrawingCache::SetFillThreads(threads, 64);
        CHmDrawingCache cache(drawing.db.get());
        ASSERT_EQ(cache.ItemCount(), size_t(kTexts));
        for (uint32_t i = 0; i < uint32_t(kTexts); ++i)
            ASSERT_EQ(faceOf(cache, i), alone[i % alone.size()]) << "text " << i;
    }
}

// The lines of a paragraph text are picked by the box of the whole
// paragraph: each line's four corners are that box's, whatever the
// characters, and the item's bounds hold them.
TEST(DrawingCache, ParagraphTextLinesKeepThePicksBoxOfTheirParagraph)
{
    for (const double at : {0.0, 1e6 + 0.25}) {
        SCOPED_TRACE(at);
        RenderTest::Drawing drawing;
        OdDbMTextPtr text = OdDbMText::createObject();
        text->setLocation(OdGePoint3d(at, at, 0.0));
        text->setTextHeight(2.0);
        text->setRotation(0.4);
        text->setContents(OdString("Short\\PA second, much longer line of the paragraph\\Pend"));
        drawing.Append(text.get());
        CHmDrawingCache cache(drawing.db.get());
        ASSERT_EQ(cache.ItemCount(), 1u);
        const CHmDrawingCache::Item& item = cache.ItemAt(0);
        std::vector<CHmDrawingCache::TextLine> lines;
        for (uint32_t p = 0; p < item.primitiveCount; ++p) {
            const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive + p);
            if (primitive.kind == CHmDrawingCache::kText)
                lines.push_back(cache.Text(primitive));
        }
        // Laid out in runs (words, here), whose characters are the
        // paragraph's.
        ASSERT_GE(lines.size(), 3u);
        QString characters;
        for (const CHmDrawingCache::TextLine& line : lines)
            characters += line.text;
        characters.remove(QLatin1Char(' '));
        EXPECT_EQ(characters, QStringLiteral("ShortAsecond,muchlongerlineoftheparagraphend"));
        for (const CHmDrawingCache::TextLine& line : lines) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(line.quad[i].x, lines[0].quad[i].x) << "corner " << i;
                EXPECT_EQ(line.quad[i].y, lines[0].quad[i].y) << "corner " << i;
                EXPECT_TRUE(CHmBox::Around(line.quad[i], line.quad[i]).Intersects(item.bounds)) << "corner " << i;
            }
            // A parallelogram along the paragraph's direction.
            const OdGeVector2d bottom = line.quad[1] - line.quad[0];
            const OdGeVector2d top = line.quad[2] - line.quad[3];
            EXPECT_NEAR(bottom.x, top.x, 1e-9);
            EXPECT_NEAR(bottom.y, top.y, 1e-9);
            EXPECT_NEAR(std::atan2(bottom.y, bottom.x), 0.4, 1e-9);
            EXPECT_GT(bottom.length(), 40.0) << "as wide as the longest line";
        }
    }
}

struct IndexSizeCase
{
    const char* name;
    double origin;  // where the drawing lies
    double spread;  // how far it reaches
    bool placing;   // the items laid out by the cells of a grid (the usual)
};

// The spatial index finds what walking every item finds, for items of every
// size (points, short lines, lines across the whole drawing, circles,
// texts), boxes of every size and boxes that only touch an item's bounds;
// also after items grew past a cell or shrank, moved across the drawing,
// were erased or added, and far from the origin.
TEST(DrawingCache, TheIndexFindsItemsOfEverySizeAsTheWalkDoes)
{
    const IndexSizeCase cases[] = {
        {"near the origin", 0.0, 1000.0, true},
        {"a million units off", 1e6, 1000.0, true},
        {"small and far off", -3e6, 2.0, true},
        {"near the origin, not placed", 0.0, 1000.0, false},
        {"small and far off, not placed", -3e6, 2.0, false},
    };
    struct PlacingReset
    {
        ~PlacingReset() { CHmDrawingCache::SetPlacing(true); }
    } reset;
    for (const IndexSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHmDrawingCache::SetPlacing(c.placing);
        RenderTest::Drawing drawing;
        std::vector<OdDbObjectId> ids;
        const double step = c.spread / 100.0;
        const auto at = [&c, step](int i, double dx, double dy) {
            return OdGePoint3d(c.origin + (i % 100) * step + dx, c.origin + (i / 100 % 100) * step + dy, 0.0);
        };
        for (int i = 0; i < 12000; ++i) {
            switch (i % 6) {
            case 0:
                ids.push_back(drawing.Point(at(i, 0.0, 0.0)));
                break;
            case 1:
                ids.push_back(drawing.Line(at(i, 0.0, 0.0), at(i, step * 0.7, step * 0.2)));
                break;
            case 2:
                ids.push_back(drawing.Circle(at(i, 0.0, 0.0), step * (i % 7 + 1) * 0.3));
                break;
            case 3:
                ids.push_back(drawing.Text(at(i, 0.0, 0.0), step * 0.4, i % 2 ? "AB" : "A longer line of text"));
                break;
            case 4:
                // Across much of the drawing: larger than any cell.
                ids.push_back(drawing.Line(at(i, 0.0, 0.0), at(i, c.spread * 0.6, (i % 3) * step)));
                break;
            default:
                ids.push_back(drawing.Line(at(i, 0.0, 0.0), at(i, 0.0, c.spread * 0.3)));
                break;
            }
        }
        CHmDrawingCache cache(drawing.db.get());
        const auto agree = [&](const char* when) {
            SCOPED_TRACE(when);
            std::vector<CHmBox> boxes = {
                CHmBox::Around(OdGePoint2d(-1e9, -1e9), OdGePoint2d(1e9, 1e9)),
                CHmBox::Around(at(0, -step, -step).convert2d(), at(0, step * 3, step * 2).convert2d()),
                CHmBox::Around(at(5050, 0.1 * step, 0.1 * step).convert2d(),
                               at(5050, 0.2 * step, 0.2 * step).convert2d()),
                CHmBox::Around(at(3070, 0.0, 0.0).convert2d(), at(3070, step * 20, step * 0.5).convert2d()),
                CHmBox::Around(at(9999, 0.0, 0.0).convert2d(), at(9999, c.spread, c.spread).convert2d()),
                CHmBox::Around(at(0, -c.spread, -c.spread).convert2d(), at(0, -step, -step).convert2d()),
            };
            // Boxes that touch items' bounds edge to edge, and points.
            std::vector<uint32_t> all;
            cache.AllItems(all);
            for (size_t k = 0; k < all.size(); k += all.size() / 40 + 1) {
                const CHmBox& bounds = cache.ItemAt(all[k]).bounds;
                CHmBox touching = bounds;
                touching.minX = bounds.maxX;
                touching.maxX = bounds.maxX + float(step);
                boxes.push_back(touching);
                CHmBox corner;
                corner.minX = corner.maxX = bounds.minX;
                corner.minY = corner.maxY = bounds.minY;
                boxes.push_back(corner);
            }
            for (const CHmBox& box : boxes)
                ExpectQueryFindsWhatTheWalkFinds(cache, box);
        };
        agree("as read");
        EXPECT_EQ(cache.IsPlaced(), c.placing);
        // Grown past a cell, shrunk into one, moved across, erased.
        for (size_t i = 1; i < ids.size(); i += 96) {
            OdDbLinePtr line = OdDbLine::cast(ids[i].safeOpenObject(OdDb::kForWrite));
            line->setEndPoint(line->startPoint() + OdGeVector3d(c.spread * 0.5, c.spread * 0.5, 0.0));
        }
        for (size_t i = 4; i < ids.size(); i += 90) {
            OdDbLinePtr line = OdDbLine::cast(ids[i].safeOpenObject(OdDb::kForWrite));
            line->setEndPoint(line->startPoint() + OdGeVector3d(step * 0.1, 0.0, 0.0));
        }
        for (size_t i = 2; i < ids.size(); i += 61)
            OdDbEntity::cast(ids[i].safeOpenObject(OdDb::kForWrite))
                ->transformBy(OdGeMatrix3d::translation(OdGeVector3d(-c.spread * 0.7, c.spread * 0.4, 0.0)));
        for (size_t i = 3; i < ids.size(); i += 53)
            OdDbEntity::cast(ids[i].safeOpenObject(OdDb::kForWrite))->erase();
        for (int i = 0; i < 300; ++i)
            drawing.Line(at(i * 7, step * 0.5, 0.0), at(i * 7, step * 0.5 + (i % 2) * c.spread * 0.2, step));
        agree("changed");
        // Most of them moved: the index is built anew.
        for (size_t i = 0; i < ids.size(); i += 2)
            if (i % 53 != 3)
                OdDbEntity::cast(ids[i].safeOpenObject(OdDb::kForWrite))
                    ->transformBy(OdGeMatrix3d::translation(OdGeVector3d(c.spread * 0.25, -step * 3, 0.0)));
        agree("most moved");
    }
}

// A placed cache finds the items of its cells by the place order and keeps
// in its spatial index only the few items larger than a cell: a query
// finds what walking every item finds, those large items too, also once
// some of them moved, were erased or came since, and once so many moved
// that the items were placed anew.
TEST(DrawingCache, APlacedCacheFindsItsLargeItemsThroughItsIndex)
{
    RenderTest::Drawing drawing;
    const int count = 30000;
    GridOfLines(drawing, count);
    // A few hundred lines and circles each across many cells.
    std::vector<OdDbObjectId> large;
    for (int i = 0; i < 400; ++i) {
        const double x = (i * 37) % 300;
        const double y = (i * 11) % 100;
        if (i % 4 == 3)
            large.push_back(drawing.Circle(OdGePoint3d(x, y, 0), 6.0 + i % 5));
        else
            large.push_back(drawing.Line(OdGePoint3d(x, y, 0), OdGePoint3d(x + 40 - i % 80, y + 25, 0)));
    }
    CHmDrawingCache cache(drawing.db.get());
    ASSERT_EQ(cache.ItemCount(), size_t(count + 400));
    ASSERT_TRUE(cache.IsPlaced());
    const auto agree = [&cache](const char* when) {
        SCOPED_TRACE(when);
        const CHmBox boxes[] = {
            CHmBox::Around(OdGePoint2d(-1e6, -1e6), OdGePoint2d(1e6, 1e6)),
            CHmBox::Around(OdGePoint2d(10.2, 20.5), OdGePoint2d(19.9, 30.5)),
            CHmBox::Around(OdGePoint2d(150.25, 50.25), OdGePoint2d(150.3, 50.3)),
            CHmBox::Around(OdGePoint2d(0, 60.1), OdGePoint2d(300, 60.2)),
            CHmBox::Around(OdGePoint2d(299.7, -5), OdGePoint2d(340, 1)),
            CHmBox::Around(OdGePoint2d(1000, 500), OdGePoint2d(1100, 600)),
        };
        size_t found = 0;
        for (const CHmBox& box : boxes)
            found += ExpectQueryFindsWhatTheWalkFinds(cache, box);
        EXPECT_GT(found, 0u);
    };
    agree("as read");
    // Each large item is found by a point on it alone.
    for (const OdDbObjectId& id : large) {
        const int64_t index = cache.IndexOf(id);
        ASSERT_GE(index, 0);
        const CHmBox& bounds = cache.ItemAt(uint32_t(index)).bounds;
        CHmBox corner;
        corner.minX = corner.maxX = bounds.maxX;
        corner.minY = corner.maxY = bounds.maxY;
        std::vector<uint32_t> queried;
        cache.Query(corner, queried);
        EXPECT_NE(std::find(queried.begin(), queried.end(), uint32_t(index)), queried.end());
    }
    const OdGeMatrix3d away = OdGeMatrix3d::translation(OdGeVector3d(700, 450, 0));
    for (size_t i = 0; i < large.size(); i += 7)
        OdDbEntity::cast(large[i].safeOpenObject(OdDb::kForWrite))->transformBy(away);
    for (size_t i = 3; i < large.size(); i += 11)
        OdDbEntity::cast(large[i].safeOpenObject(OdDb::kForWrite))->erase();
    for (int i = 0; i < 50; ++i)
        drawing.Line(OdGePoint3d(i * 6, 90, 0), OdGePoint3d(i * 6 + 30, 10, 0));
    agree("some moved, erased and added");
    for (const OdDbObjectId& id : large)
        if (!id.isErased())
            OdDbEntity::cast(id.safeOpenObject(OdDb::kForWrite))->transformBy(away);
    for (int i = 0; i < 6000; ++i)
        drawing.Line(OdGePoint3d(1000 + i % 100, 500 + i / 100, 0), OdGePoint3d(1000.5 + i % 100, 500 + i / 100, 0));
    agree("placed anew");
}

// Caches of one large block made, filled and closed one after another
// leave the drawing sound: the last one's index and walk find the same
// items.
TEST(DrawingCache, CachesClosedOneAfterAnotherLeaveTheDrawingSound)
{
    RenderTest::Drawing drawing;
    GridOfLines(drawing, 60000);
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

namespace {

bool sameFloatBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A box is rounded outwards to floats: the float nearest each side, or the
// one next to it outwards where the nearest lies inside, bit for bit as
// std::nextafter steps to it, whichever way the rounding went, about zero,
// among the smallest floats and past the largest.
TEST(DrawingCacheBox, ABoxIsRoundedOutwardsToTheNextFloatAsNextAfterSteps)
{
    const double largest = double(std::numeric_limits<float>::max());
    const double smallest = double(std::numeric_limits<float>::denorm_min());
    const double values[] = {0.0, -0.0, 1e-50, -1e-50, smallest, -smallest, smallest * 1.5, -smallest * 0.75,
                             1.0 / 3.0, -1.0 / 3.0, 0.5, -0.5, 16777217.0, -16777217.0, 0.1, -0.1, 1e30, -1e30,
                             largest, -largest, largest * (1.0 + 1e-9), -largest * (1.0 + 1e-9), 1e39, -1e39,
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    const auto below = [](double value) {
        const float f = float(value);
        return double(f) > value ? std::nextafter(f, -INFINITY) : f;
    };
    const auto above = [](double value) {
        const float f = float(value);
        return double(f) < value ? std::nextafter(f, INFINITY) : f;
    };
    for (const double low : values) {
        for (const double high : values) {
            if (!(low <= high))
                continue;
            SCOPED_TRACE(::testing::Message() << low << " to " << high);
            const CHmBox box = CHmBox::FromExtents(OdGeExtents2d(OdGePoint2d(low, -high), OdGePoint2d(high, -low)));
            EXPECT_TRUE(sameFloatBits(box.minX, below(low))) << box.minX << " for " << below(low);
            EXPECT_TRUE(sameFloatBits(box.maxX, above(high))) << box.maxX << " for " << above(high);
            EXPECT_TRUE(sameFloatBits(box.minY, below(-high))) << box.minY << " for " << below(-high);
            EXPECT_TRUE(sameFloatBits(box.maxY, above(-low))) << box.maxY << " for " << above(-low);
            EXPECT_LE(double(box.minX), low);
            EXPECT_GE(double(box.maxX), high);
        }
    }
}

} // namespace
