// Frames that reuse what earlier frames computed: curves' samples kept for
// the scale of the picture, the items of a whole-drawing frame handed to
// its bands in one walk. What they draw must be what a frame drawn afresh
// draws, pixel for pixel.

#include "RenderTestDrawing.h"

#include "render/CHmCurveSamples.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmPrimitiveTests.h"
#include "render/CHmView.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using RenderTest::Drawing;

namespace {

// Rows of circles and arcs from far under a pixel to hundreds of pixels
// across, with lines among them.
void AddCurves(Drawing& drawing)
{
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j) {
            const OdGePoint3d centre(i * 25.0, j * 40.0, 0.0);
            const double radius = 0.02 + (i * 7 + j * 3) % 13 * 1.7;
            if ((i + j) % 2)
                drawing.Circle(centre, radius, 1 + (i + j) % 6);
            else
                drawing.Arc(centre, radius, 0.3 * j, 0.3 * j + 4.0, 1 + i % 6);
        }
    drawing.Circle(OdGePoint3d(360.0, 380.0, 0.0), 300.0, 2);
    drawing.Line(OdGePoint3d(0.0, 0.0, 0.0), OdGePoint3d(725.0, 760.0, 0.0), 5);
}

std::vector<OdGePoint2d> Fresh(const CHmDrawingCache::Curve& curve, double scale)
{
    std::vector<OdGePoint2d> points;
    CHmPrimitiveTests::SampleCurve(curve, CHmPrimitiveTests::CurveSegments(curve, scale), points);
    return points;
}

} // namespace

TEST(CurveSamples, KeptSamplesAreTheOnesAFrameMakesAndLastWhileScaleAndDrawingStay)
{
    Drawing drawing;
    AddCurves(drawing);
    CHmDrawingCache cache(drawing.db.get());
    std::vector<uint32_t> curves;
    std::vector<uint32_t> items;
    cache.AllItems(items);
    for (uint32_t index : items) {
        const CHmDrawingCache::Item& item = cache.ItemAt(index);
        for (uint32_t k = 0; k < item.primitiveCount; ++k)
            if (cache.PrimitiveAt(item.firstPrimitive + k).kind == CHmDrawingCache::kCurve)
                curves.push_back(item.firstPrimitive + k);
    }
    ASSERT_GT(curves.size(), 20u);

    struct Case
    {
        const char* what;
        double scale;
        uint64_t generation;
        bool kept;
    };
    const Case cases[] = {
        {"the same scale and drawing", 2.0, 7, true},
        {"another scale", 2.5, 7, false},
        {"the same scale of a changed drawing", 2.0, 8, false},
    };
    for (const Case& c : cases) {
        CHmCurveSamples samples;
        samples.Begin(&cache, 7, 2.0);
        std::vector<CHmCurveSamples::Part> parts(2);
        for (size_t i = 0; i < curves.size(); ++i) {
            const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(curves[i]);
            uint32_t count = 0;
            const OdGePoint2d* points
                = samples.Samples(cache.CurveOf(primitive), primitive.first, parts[i % 2], count);
            const std::vector<OdGePoint2d> fresh = Fresh(cache.CurveOf(primitive), 2.0);
            ASSERT_EQ(count, fresh.size()) << c.what;
            for (uint32_t k = 0; k < count; ++k)
                ASSERT_TRUE(points[k].x == fresh[k].x && points[k].y == fresh[k].y) << c.what;
        }
        samples.Keep(parts);
        EXPECT_GT(samples.MemoryBytes(), 0u);

        samples.Begin(&cache, c.generation, c.scale);
        CHmCurveSamples::Part part;
        for (uint32_t index : curves) {
            const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(index);
            uint32_t count = 0;
            const OdGePoint2d* points = samples.Samples(cache.CurveOf(primitive), primitive.first, part, count);
            const std::vector<OdGePoint2d> fresh = Fresh(cache.CurveOf(primitive), c.scale);
            ASSERT_EQ(count, fresh.size()) << c.what;
            for (uint32_t k = 0; k < count; ++k)
                ASSERT_TRUE(points[k].x == fresh[k].x && points[k].y == fresh[k].y) << c.what;
        }
        // Kept samples are found, not made again.
        EXPECT_EQ(part.curves.empty(), c.kept) << c.what;
    }
}

TEST(FrameReuse, OneWalkHandsEachBoxTheItemsThatMeetIt)
{
    Drawing drawing;
    AddCurves(drawing);
    CHmDrawingCache cache(drawing.db.get());
    const std::vector<CHmBox> boxes = {
        CHmBox{-1000.0f, -1000.0f, 2000.0f, 2000.0f}, CHmBox{0.0f, 0.0f, 100.0f, 100.0f},
        CHmBox{300.0f, 350.0f, 320.0f, 360.0f}, CHmBox{5000.0f, 5000.0f, 5001.0f, 5001.0f}};
    std::vector<std::vector<uint32_t>> each;
    cache.ItemsMeetingEach(boxes, each);
    ASSERT_EQ(each.size(), boxes.size());
    for (size_t b = 0; b < boxes.size(); ++b) {
        std::vector<uint32_t> one;
        cache.ItemsMeeting(boxes[b], one);
        EXPECT_EQ(each[b], one) << "box " << b;
    }
    EXPECT_FALSE(each[0].empty());
    EXPECT_TRUE(each[3].empty());
}

TEST(FrameReuse, FramesDrawnFromKeptSamplesMatchFramesDrawnAfresh)
{
    Drawing drawing;
    AddCurves(drawing);
    auto cache = std::make_shared<CHmDrawingCache>(drawing.db.get());
    // Each path ends at the same view; the fresh view is drawn there once.
    struct Path
    {
        const char* what;
        void (*walk)(CHmView&);
    };
    const Path paths[] = {
        {"panned away and back", [](CHmView& v) {
             v.PanPixels(83, -41);
             v.Image();
             v.PanPixels(-83, 41);
         }},
        {"zoomed in and back", [](CHmView& v) {
             v.Zoom(4.0);
             v.Image();
             v.Zoom(0.25);
         }},
        {"whole, then zoomed in", [](CHmView& v) {
             v.ZoomExtents();
             v.Image();
             v.SetView(OdGePoint2d(360.0, 380.0), 250.0);
         }},
    };
    for (const Path& path : paths) {
        CHmView walked(cache);
        walked.SetDeviceSize(QSize(400, 300));
        walked.SetView(OdGePoint2d(300.0, 350.0), 500.0);
        walked.Image();
        path.walk(walked);
        const QImage after = walked.Image().copy();

        CHmView fresh(cache);
        fresh.SetDeviceSize(QSize(400, 300));
        fresh.SetView(walked.Center(), walked.FieldHeight());
        const QImage expected = fresh.Image().copy();
        ASSERT_EQ(after.size(), expected.size()) << path.what;
        int drawn = 0;
        int differing = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                drawn += expected.pixel(x, y) != expected.pixel(0, 0);
                differing += after.pixel(x, y) != expected.pixel(x, y);
            }
        EXPECT_GT(drawn, 500) << path.what;
        EXPECT_EQ(differing, 0) << path.what;
    }
}
