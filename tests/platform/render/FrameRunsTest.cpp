// Frames of a large drawing seen whole are drawn by threads that each take a
// run of the items, laid over one another in order. The picture must be the
// one the bands draw, pixel for pixel, whatever the drawing holds.

#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmFrameShares.h"
#include "render/CHmPrimitiveTests.h"
#include "render/CHmView.h"

#include "drawing/OdDbSolid.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using RenderTest::Drawing;

namespace {

// Draws by runs from the given number of items on, while it lives.
struct RunsFrom
{
    explicit RunsFrom(size_t items) { CHmFrameShares::SetLeastItems(items); }
    ~RunsFrom() { CHmFrameShares::SetLeastItems(CHmFrameShares::kLeastItems); }
};

const QSize kDevice(320, 200);

// Items of every size from far under a pixel to the whole picture, in
// colours that overlap one another, with what QPainter draws among them;
// gives a long line and a fill to highlight.
OdDbObjectIdArray AddMixture(Drawing& drawing)
{
    const OdDbObjectId dashed = drawing.Linetype("RUNS_DASHED", {4.0, -2.0});
    const OdDbObjectId layer = drawing.Layer("RUNS_LAYER", 3);
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 25; ++j) {
            const double x = i * 10.0;
            const double y = j * 10.0;
            const int colour = 1 + (i * 3 + j) % 7;
            switch ((i + j) % 5) {
            case 0:
                drawing.Line(OdGePoint3d(x, y, 0.0), OdGePoint3d(x + 13.0 + j, y + 7.0 - i % 9, 0.0), colour);
                break;
            case 1:
                drawing.Circle(OdGePoint3d(x, y, 0.0), 0.05 + (i + 2 * j) % 11 * 0.9, colour);
                break;
            case 2:
                drawing.Arc(OdGePoint3d(x, y, 0.0), 3.0 + i % 4, 0.2 * j, 0.2 * j + 3.5, colour);
                break;
            case 3:
                drawing.Line(OdGePoint3d(x, y, 0.0), OdGePoint3d(x + 0.01, y + 0.02, 0.0), colour, layer);
                break;
            default:
                drawing.Point(OdGePoint3d(x + 0.5, y + 0.5, 0.0), colour);
                break;
            }
        }
    // Long lines across everything, drawn last over what they cross.
    OdDbObjectIdArray chosen;
    chosen.push_back(drawing.Line(OdGePoint3d(0.0, 0.0, 0.0), OdGePoint3d(400.0, 250.0, 0.0), 2));
    drawing.Line(OdGePoint3d(0.0, 250.0, 0.0), OdGePoint3d(400.0, 0.0, 0.0), 5);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(0.0, 120.0, 0.0));
    line->setEndPoint(OdGePoint3d(400.0, 130.0, 0.0));
    line->setLinetype(dashed);
    drawing.Append(line.get(), 4);
    drawing.Text(OdGePoint3d(50.0, 60.0, 0.0), 20.0, "RUNS", 6);
    drawing.Text(OdGePoint3d(200.0, 200.0, 0.0), 1.0, "small", 3);
    OdDbSolidPtr solid = OdDbSolid::createObject();
    const OdGePoint3d corners[] = {{300, 20, 0}, {360, 20, 0}, {300, 70, 0}, {360, 70, 0}};
    for (OdUInt16 i = 0; i < 4; ++i)
        solid->setPointAt(i, corners[i]);
    chosen.push_back(drawing.Append(solid.get(), 1));
    return chosen;
}

// The view's picture drawn afresh at the view, by bands or by runs; its
// extra bytes tell whether runs drew it.
QImage Picture(const std::shared_ptr<CHmDrawingCache>& cache, bool byRuns, size_t* extraBytes,
               const std::function<void(CHmView&)>& walk)
{
    RunsFrom limit(byRuns ? 0 : std::numeric_limits<size_t>::max());
    CHmView view(cache);
    view.SetDeviceSize(kDevice);
    view.ZoomExtents();
    QImage image = view.Image().copy();
    if (walk) {
        walk(view);
        image = view.Image().copy();
    }
    if (extraBytes)
        *extraBytes = view.MemoryBytes() - size_t(image.sizeInBytes());
    return image;
}

int Differing(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

int Drawn(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != image.pixel(0, 0);
    return count;
}

} // namespace

TEST(FrameRuns, AWholeDrawingDrawnByRunsIsThePictureTheBandsDraw)
{
    Drawing drawing;
    const OdDbObjectIdArray chosen = AddMixture(drawing);
    auto cache = std::make_shared<CHmDrawingCache>(drawing.db.get());
    struct Case
    {
        const char* what;
        std::function<void(CHmView&)> walk;
    };
    const Case cases[] = {
        {"the whole drawing", nullptr},
        {"panned by pixels, strips uncovered", [](CHmView& v) { v.PanPixels(17, -9); }},
        {"zoomed out", [](CHmView& v) { v.Zoom(0.4); }},
        {"a line and a fill highlighted", [&](CHmView& v) { v.SetHighlighted(chosen); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t bandExtra = 0;
        size_t runExtra = 0;
        const QImage bands = Picture(cache, false, &bandExtra, c.walk);
        const QImage runs = Picture(cache, true, &runExtra, c.walk);
        EXPECT_GT(Drawn(bands), 2000);
        EXPECT_EQ(Differing(runs, bands), 0);
        // Runs drew it: their pictures are kept beside the view's own.
        EXPECT_GT(runExtra, bandExtra);
    }
}

TEST(FrameRuns, ADrawingWithSeeThroughEntitiesIsDrawnByBands)
{
    // A half see-through square over lines: what it mixes with lies in
    // other runs, so the frame is drawn again by bands, and so are the
    // frames after it.
    Drawing drawing;
    AddMixture(drawing);
    OdDbSolidPtr solid = OdDbSolid::createObject();
    const OdGePoint3d corners[] = {{100, 100, 0}, {250, 100, 0}, {100, 200, 0}, {250, 200, 0}};
    for (OdUInt16 i = 0; i < 4; ++i)
        solid->setPointAt(i, corners[i]);
    solid->setTransparency(OdCmTransparency(OdUInt8(128)));
    drawing.Append(solid.get(), 1);
    auto cache = std::make_shared<CHmDrawingCache>(drawing.db.get());
    const auto panned = [](CHmView& v) { v.PanPixels(-23, 11); };
    for (const auto& walk : {std::function<void(CHmView&)>(), std::function<void(CHmView&)>(panned)}) {
        size_t bandExtra = 0;
        size_t runExtra = 0;
        const QImage bands = Picture(cache, false, &bandExtra, walk);
        const QImage runs = Picture(cache, true, &runExtra, walk);
        EXPECT_GT(Drawn(bands), 2000);
        EXPECT_EQ(Differing(runs, bands), 0);
        // Drawn by bands: no runs' pictures are kept.
        EXPECT_LT(runExtra, bandExtra + size_t(bands.sizeInBytes()));
    }
}

TEST(FrameRuns, WholeCirclesAreSampledAsTheLibrarysCosinesSampleThem)
{
    // The steps of whole turns come from a table: the samples must be the
    // ones the library's cosines of the same steps give, bit for bit.
    const auto byLibrary = [](const CHmDrawingCache::Curve& curve, int segments) {
        std::vector<OdGePoint2d> points;
        const double step = (curve.end - curve.start) / segments;
        double c = std::cos(curve.start);
        double s = std::sin(curve.start);
        for (int i = 0; i < segments; ++i) {
            points.emplace_back(curve.centre.x + curve.major.x * c + curve.minor.x * s,
                                curve.centre.y + curve.major.y * c + curve.minor.y * s);
            const double next = c * std::cos(step) - s * std::sin(step);
            s = s * std::cos(step) + c * std::sin(step);
            c = next;
        }
        points.push_back(curve.PointAt(curve.end));
        return points;
    };
    CHmDrawingCache::Curve circle;
    circle.centre = OdGePoint2d(-41837.25, 912.0625);
    circle.major = OdGeVector2d(173.4, 0.0);
    circle.minor = OdGeVector2d(0.0, 173.4);
    circle.end = 2.0 * M_PI;
    CHmDrawingCache::Curve ellipse = circle;
    ellipse.major = OdGeVector2d(3.0, 4.0);
    ellipse.minor = OdGeVector2d(-0.8, 0.6);
    CHmDrawingCache::Curve arc = circle;
    arc.start = 0.5;
    arc.end = 0.5 + 2.0 * M_PI;
    for (const CHmDrawingCache::Curve& curve : {circle, ellipse, arc})
        for (int segments : {1, 4, 7, 8, 13, 64, 333, 4096, 5000}) {
            std::vector<OdGePoint2d> points;
            CHmPrimitiveTests::SampleCurve(curve, segments, points);
            const std::vector<OdGePoint2d> expected = byLibrary(curve, segments);
            ASSERT_EQ(points.size(), expected.size()) << segments;
            for (size_t k = 0; k < points.size(); ++k)
                ASSERT_TRUE(points[k].x == expected[k].x && points[k].y == expected[k].y)
                    << segments << " segments, sample " << k;
        }
}
