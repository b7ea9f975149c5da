// Frames that reuse what earlier frames computed: curves' samples kept for
// the scale of the picture. What they draw must be what a frame drawn
// afresh draws, pixel for pixel.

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
    // Asks for every curve's samples (into the parts by turns) and checks
    // them against samples made afresh.
    const auto askAll = [&](CHmCurveSamples& samples, std::vector<CHmCurveSamples::Part>& parts, double scale,
                            const char* what) {
        for (size_t i = 0; i < curves.size(); ++i) {
            const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(curves[i]);
            uint32_t count = 0;
            const OdGePoint2d* points
                = samples.Samples(cache.CurveOf(primitive), primitive.first, parts[i % parts.size()], count);
            const std::vector<OdGePoint2d> fresh = Fresh(cache.CurveOf(primitive), scale);
            ASSERT_EQ(count, fresh.size()) << what;
            for (uint32_t k = 0; k < count; ++k)
                ASSERT_TRUE(points[k].x == fresh[k].x && points[k].y == fresh[k].y) << what;
        }
    };
    {
        // A first frame at a scale (a step of a zoom) keeps nothing.
        CHmCurveSamples samples;
        samples.Begin(&cache, 7, 2.0);
        std::vector<CHmCurveSamples::Part> parts(2);
        askAll(samples, parts, 2.0, "a first frame");
        samples.Keep(parts);
        EXPECT_EQ(samples.MemoryBytes(), 0u);
    }
    for (const Case& c : cases) {
        CHmCurveSamples samples;
        samples.Begin(&cache, 7, 2.0);
        samples.Begin(&cache, 7, 2.0);
        std::vector<CHmCurveSamples::Part> parts(2);
        askAll(samples, parts, 2.0, c.what);
        samples.Keep(parts);
        EXPECT_GT(samples.MemoryBytes(), 0u);

        samples.Begin(&cache, c.generation, c.scale);
        std::vector<CHmCurveSamples::Part> again(1);
        askAll(samples, again, c.scale, c.what);
        // Kept samples are found, not made again.
        const bool made = !again[0].curves.empty() || !again[0].scratch.empty();
        EXPECT_EQ(made, !c.kept) << c.what;
    }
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
        {"whole, then zoomed in twice", [](CHmView& v) {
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
