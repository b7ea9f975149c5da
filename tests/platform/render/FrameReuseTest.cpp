// Frames that reuse what earlier frames computed: curves' samples kept for
// the scale of the picture, pictures moved by whole pixels, pictures kept
// from earlier views. What they show must be what a frame drawn afresh
// draws, pixel for pixel.

#include "RenderTestDrawing.h"
#include "RenderTestPictures.h"

#include "render/CHmCurveSamples.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmPrimitiveTests.h"
#include "render/CHmView.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using RenderTest::Differences;
using RenderTest::Drawing;
using RenderTest::Inked;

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

// Highlights the drawing's last entity (the long line).
void HighlightLast(CHmView& view)
{
    const int64_t item = view.Cache()->LastItem();
    ASSERT_GE(item, 0);
    view.SetHighlighted(OdDbObjectIdArray{view.Cache()->ItemAt(uint32_t(item)).id});
}

// The cache's curve primitives, in the drawing's order.
std::vector<uint32_t> CurvePrimitives(const CHmDrawingCache& cache)
{
    std::vector<uint32_t> curves;
    std::vector<uint32_t> items;
    cache.AllItems(items);
    for (uint32_t index : items) {
        const CHmDrawingCache::Item& item = cache.ItemAt(index);
        for (uint32_t k = 0; k < item.primitiveCount; ++k)
            if (cache.PrimitiveAt(item.firstPrimitive + k).kind == CHmDrawingCache::kCurve)
                curves.push_back(item.firstPrimitive + k);
    }
    return curves;
}

// A drawing of curves (AddCurves), its cache, and its curves' primitives.
struct CurvesCached
{
    Drawing drawing;
    std::unique_ptr<CHmDrawingCache> cache;
    std::vector<uint32_t> curves;

    CurvesCached()
    {
        AddCurves(drawing);
        cache = std::make_unique<CHmDrawingCache>(drawing.db.get());
        curves = CurvePrimitives(*cache);
    }
};

std::vector<OdGePoint2d> Fresh(const CHmDrawingCache::Curve& curve, double scale)
{
    std::vector<OdGePoint2d> points;
    CHmPrimitiveTests::SampleCurve(curve, CHmPrimitiveTests::CurveSegments(curve, scale), points);
    return points;
}

} // namespace

TEST(CurveSamples, KeptSamplesAreTheOnesAFrameMakesAndLastWhileScaleAndDrawingStay)
{
    const CurvesCached cached;
    const CHmDrawingCache& cache = *cached.cache;
    const std::vector<uint32_t>& curves = cached.curves;
    ASSERT_GT(curves.size(), 20u);

    struct Case
    {
        const char* what;
        double scale;
        uint64_t generation;
        bool kept;
        // Curves numbered this far apart (0: by where their words start):
        // the kept ones' table then runs to megabytes, in huge pages.
        uint32_t apart = 0;
    };
    const Case cases[] = {
        {"the same scale and drawing", 2.0, 7, true},
        {"another scale", 2.5, 7, false},
        {"the same scale of a changed drawing", 2.0, 8, false},
        {"the same scale, curves numbered far apart", 2.0, 7, true, 20011},
    };
    // Asks for every curve's samples (into the parts by turns) and checks
    // them against samples made afresh.
    const auto askAll = [&](CHmCurveSamples& samples, std::vector<CHmCurveSamples::Part>& parts, double scale,
                            const char* what, uint32_t apart = 0) {
        for (size_t i = 0; i < curves.size(); ++i) {
            const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(curves[i]);
            uint32_t count = 0;
            const uint32_t number = apart ? uint32_t(i) * apart : primitive.first;
            const OdGePoint2d* points
                = samples.Samples(cache.CurveOf(primitive), number, parts[i % parts.size()], count);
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
        askAll(samples, parts, 2.0, c.what, c.apart);
        samples.Keep(parts);
        EXPECT_GT(samples.MemoryBytes(), 0u);

        samples.Begin(&cache, c.generation, c.scale);
        std::vector<CHmCurveSamples::Part> again(1);
        askAll(samples, again, c.scale, c.what, c.apart);
        // Kept samples are found, not made again.
        const bool made = !again[0].curves.empty() || !again[0].scratch.empty();
        EXPECT_EQ(made, !c.kept) << c.what;
    }
}

TEST(CurveSamples, ATableMadeReadyOnAThreadKeepsWhatWasKeptBeforeIt)
{
    // After a step of a zoom the view has the table of kept samples made on
    // a thread; the first frame that keeps samples takes it, with whatever
    // the table in use held.
    const CurvesCached cached;
    const CHmDrawingCache& cache = *cached.cache;
    const std::vector<uint32_t>& curves = cached.curves;
    ASSERT_GT(curves.size(), 20u);
    const double scale = 2.0;
    // The first half of the curves, or the second, asked for: how many of
    // them the frame made rather than found.
    const auto ask = [&](CHmCurveSamples& samples, bool second) {
        std::vector<CHmCurveSamples::Part> parts(1);
        size_t made = 0;
        for (size_t i = second ? curves.size() / 2 : 0; i < (second ? curves.size() : curves.size() / 2); ++i) {
            const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(curves[i]);
            uint32_t count = 0;
            const size_t before = parts[0].curves.size() + parts[0].scratch.size();
            const OdGePoint2d* points = samples.Samples(cache.CurveOf(primitive), primitive.first, parts[0], count);
            made += parts[0].curves.size() + parts[0].scratch.size() != before;
            const std::vector<OdGePoint2d> fresh = Fresh(cache.CurveOf(primitive), scale);
            EXPECT_EQ(count, fresh.size());
            for (uint32_t k = 0; k < count && k < fresh.size(); ++k)
                EXPECT_TRUE(points[k].x == fresh[k].x && points[k].y == fresh[k].y);
        }
        samples.Keep(parts);
        return made;
    };
    for (const bool readyFirst : {true, false}) {
        SCOPED_TRACE(readyFirst ? "made ready before any was kept" : "made ready after some were kept");
        CHmCurveSamples samples;
        samples.Begin(&cache, 7, scale);
        ask(samples, false);
        if (readyFirst)
            samples.PrepareSlots(cache.CurveNumberCount());
        samples.Begin(&cache, 7, scale);
        EXPECT_GT(ask(samples, false), 0u) << "the first frame at the scale kept nothing";
        // Beyond the table grown so far (a few megabytes at once).
        if (!readyFirst)
            samples.PrepareSlots(size_t(1) << 19);
        samples.Begin(&cache, 7, scale);
        EXPECT_GT(ask(samples, true), 0u) << "the second half, new to the table";
        samples.Begin(&cache, 7, scale);
        EXPECT_EQ(ask(samples, false), 0u) << "kept before the table was taken";
        EXPECT_EQ(ask(samples, true), 0u) << "kept in the table taken";
    }
}

TEST(CurveSamples, APartOutOfRoomSamplesItsCurvesAfreshAndKeepsNoneOfThem)
{
    // A dense frame's bands share what the kept samples may still grow by;
    // a band past its share gives the same samples, made for the curve
    // alone, and leaves them for the next frame to make again.
    const CurvesCached cached;
    const CHmDrawingCache& cache = *cached.cache;
    const std::vector<uint32_t>& curves = cached.curves;
    ASSERT_GT(curves.size(), 20u);
    const double scale = 2.0;
    CHmCurveSamples samples;
    samples.Begin(&cache, 7, scale);
    samples.Begin(&cache, 7, scale);
    std::vector<CHmCurveSamples::Part> parts(3);
    samples.ShareRoom(parts);
    // A drawing this small fits its budget many times over.
    ASSERT_GE(parts[0].room, CHmCurveSamples::kMaxPoints / 3);
    // The second part has room for a few curves, the third none.
    parts[1].room = 40;
    parts[2].room = 0;
    // Which part made each curve's samples, and whether it kept them.
    std::vector<bool> keptBy(curves.size(), false);
    for (size_t i = 0; i < curves.size(); ++i) {
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(curves[i]);
        CHmCurveSamples::Part& part = parts[i % 3];
        const size_t before = part.curves.size();
        uint32_t count = 0;
        const OdGePoint2d* points = samples.Samples(cache.CurveOf(primitive), primitive.first, part, count);
        const std::vector<OdGePoint2d> fresh = Fresh(cache.CurveOf(primitive), scale);
        ASSERT_EQ(count, fresh.size()) << i;
        for (uint32_t k = 0; k < count; ++k)
            ASSERT_TRUE(points[k].x == fresh[k].x && points[k].y == fresh[k].y) << i;
        keptBy[i] = part.curves.size() > before;
        EXPECT_LE(part.points.size(), part.room) << i;
    }
    EXPECT_TRUE(parts[2].curves.empty());
    EXPECT_FALSE(parts[1].curves.empty());
    EXPECT_LT(parts[1].curves.size(), (curves.size() + 1) / 3);
    samples.Keep(parts);

    // The next frame at the scale finds what was kept, and makes the rest.
    samples.Begin(&cache, 7, scale);
    for (size_t i = 0; i < curves.size(); ++i) {
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(curves[i]);
        CHmCurveSamples::Part part;
        uint32_t count = 0;
        const OdGePoint2d* points = samples.Samples(cache.CurveOf(primitive), primitive.first, part, count);
        const std::vector<OdGePoint2d> fresh = Fresh(cache.CurveOf(primitive), scale);
        ASSERT_EQ(count, fresh.size()) << i;
        for (uint32_t k = 0; k < count; ++k)
            ASSERT_TRUE(points[k].x == fresh[k].x && points[k].y == fresh[k].y) << i;
        EXPECT_EQ(part.curves.empty(), bool(keptBy[i])) << i;
    }
}

TEST(FrameReuse, FramesDrawnFromKeptSamplesAndKeptPicturesMatchFramesDrawnAfresh)
{
    // Each path ends at the same view; the fresh view is drawn there once,
    // with the same highlighting. A path that comes back to a view whose
    // picture is still good draws nothing at its last frame.
    struct Path
    {
        const char* what;
        std::function<void(CHmView&, Drawing&)> walk;
        bool reused;
        std::function<void(CHmView&)> dress;
    };
    const auto none = [](CHmView&) {};
    const Path paths[] = {
        {"panned away and back", [](CHmView& v, Drawing&) {
             v.PanPixels(83, -41);
             v.Image();
             v.PanPixels(-83, 41);
         }, false, none},
        {"zoomed in and back", [](CHmView& v, Drawing&) {
             v.Zoom(4.0);
             v.Image();
             v.Zoom(0.25);
         }, true, none},
        {"whole, then zoomed in twice", [](CHmView& v, Drawing&) {
             v.ZoomExtents();
             v.Image();
             v.SetView(OdGePoint2d(360.0, 380.0), 250.0);
         }, false, none},
        {"zoomed in about a point, panned there, and back", [](CHmView& v, Drawing&) {
             const OdGePoint2d about(410.0, 250.0);
             v.Zoom(1.6, about);
             v.Image();
             v.PanPixels(23, -9);
             v.Image();
             v.PanPixels(-23, 9);
             v.Image();
             v.Zoom(1.0 / 1.6, about);
         }, true, none},
        {"back to a picture moved by whole pixels", [](CHmView& v, Drawing&) {
             const OdGePoint2d centre = v.Center();
             v.Zoom(3.0);
             v.Image();
             v.SetView(OdGePoint2d(centre.x + 37.0 * 500.0 / 300.0, centre.y), 500.0);
         }, false, none},
        {"panned by whole pixels, long lines and dots under a pixel moved with it", [](CHmView& v, Drawing&) {
             v.PanPixels(-37, 12);
         }, false, none},
        {"back after a line was drawn", [](CHmView& v, Drawing& d) {
             v.Zoom(4.0);
             v.Image();
             d.Line(OdGePoint3d(80.0, 300.0, 0.0), OdGePoint3d(500.0, 420.0, 0.0), 3);
             v.Image();
             v.Zoom(0.25);
         }, false, none},
        {"back after the highlighting changed", [](CHmView& v, Drawing&) {
             v.Zoom(4.0);
             v.Image();
             HighlightLast(v);
             v.Zoom(0.25);
         }, false, HighlightLast},
    };
    for (const Path& path : paths) {
        Drawing drawing;
        AddCurves(drawing);
        auto cache = std::make_shared<CHmDrawingCache>(drawing.db.get());
        CHmView walked(cache);
        walked.SetDeviceSize(QSize(400, 300));
        walked.SetView(OdGePoint2d(300.0, 350.0), 500.0);
        walked.Image();
        path.walk(walked, drawing);
        const QImage after = walked.Image().copy();
        EXPECT_EQ(walked.LastDrawnCount() == 0, path.reused) << path.what;

        CHmView fresh(cache);
        fresh.SetDeviceSize(QSize(400, 300));
        path.dress(fresh);
        fresh.SetView(walked.Center(), walked.FieldHeight());
        const QImage expected = fresh.Image().copy();
        ASSERT_EQ(after.size(), expected.size()) << path.what;
        // Inked: in another colour than the background at the corner.
        EXPECT_GT(Inked(expected, expected.pixel(0, 0)), 500) << path.what;
        EXPECT_EQ(Differences(expected, after), 0) << path.what;
    }
}

namespace {

// Thousands of lines, circles and arcs in six colours lying over one another,
// from under a pixel to across the picture: which one ends on top of a
// pixel depends on the drawing's order alone.
void AddCrowd(Drawing& drawing)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(0.0, 700.0);
    std::uniform_real_distribution<double> size(0.01, 60.0);
    for (int i = 0; i < 4000; ++i) {
        const OdGePoint3d at(place(random), place(random), 0.0);
        const double reach = i % 50 == 0 ? size(random) * 10.0 : size(random);
        switch (i % 3) {
        case 0:
            drawing.Line(at, OdGePoint3d(at.x + reach, at.y - reach / 2.0, 0.0), 1 + i % 6);
            break;
        case 1:
            drawing.Circle(at, reach / 3.0, 1 + i % 6);
            break;
        default:
            drawing.Arc(at, reach / 2.0, 0.1 * i, 0.1 * i + 2.5, 1 + i % 6);
            break;
        }
    }
}

} // namespace

// With the whole drawing in the picture, the bands take their shares from
// one walk over the items; with part of it, from the spatial index. A view
// of the same stretch drawn both ways shows the same pixels: the drawing
// less an entity far out of sight (whole) and with it (part).
TEST(FrameReuse, TheWholeDrawingLooksAsItsPartsFoundByPlaceDo)
{
    void (*const drawings[])(Drawing&) = {AddCurves, AddCrowd};
    for (const auto add : drawings) {
        Drawing whole;
        add(whole);
        Drawing part;
        add(part);
        part.Line(OdGePoint3d(1e5, 1e5, 0.0), OdGePoint3d(1e5 + 1.0, 1e5, 0.0), 2);
        for (const QSize size : {QSize(400, 300), QSize(640, 480), QSize(97, 301)}) {
            // The whole drawing within the picture.
            auto wholeCache = std::make_shared<CHmDrawingCache>(whole.db.get());
            CHmView wholeView(wholeCache);
            wholeView.SetDeviceSize(size);
            wholeView.ZoomExtents();
            const QImage drawn = wholeView.Image().copy();
            auto partCache = std::make_shared<CHmDrawingCache>(part.db.get());
            CHmView partView(partCache);
            partView.SetDeviceSize(size);
            partView.SetView(wholeView.Center(), wholeView.FieldHeight());
            const QImage expected = partView.Image().copy();
            EXPECT_GT(Inked(expected, expected.pixel(0, 0)), 500);
            EXPECT_EQ(Differences(expected, drawn), 0) << size.width() << "x" << size.height();
        }
    }
}

TEST(CurveSamples, TheSamplesKeptGrowWithTheDrawing)
{
    // A drawing of a quarter circles seen whole, each circle nine samples:
    // at a million entities and beyond, every circle is kept, not sampled
    // afresh every frame; a small drawing keeps its old room.
    EXPECT_EQ(CHmCurveSamples::MostPoints(1000), CHmCurveSamples::kMaxPoints);
    for (size_t entities : {size_t(1000000), size_t(2000000), size_t(10000000)})
        EXPECT_GE(CHmCurveSamples::MostPoints(entities), entities / 4 * 9) << entities;
}

TEST(FrameReuse, NewPicturesAreClearedToTheBackgroundWhereverNothingIsDrawn)
{
    // A new picture is cleared by the bands that draw it, each its own rows;
    // the memory it takes may hold an earlier picture. Where nothing is
    // drawn it must show the background, and the whole must be the picture
    // a view drawing the same for the first time shows.
    Drawing drawing;
    AddCurves(drawing);
    Drawing empty;
    for (Drawing* shown : {&drawing, &empty})
        for (const QColor& background : {QColor(Qt::black), QColor(Qt::white), QColor(33, 66, 99)}) {
            SCOPED_TRACE(background.name().toStdString() + (shown == &empty ? " empty" : ""));
            auto cache = std::make_shared<CHmDrawingCache>(shown->db.get());
            CHmView view(cache);
            view.SetBackground(background);
            view.SetDeviceSize(QSize(317, 251));
            view.ZoomExtents();
            const QRgb clear = qPremultiply(background.rgba());
            // Out, in (the first picture kept, a new one taken), far in
            // beside the drawing, back out (a kept picture's memory reused).
            const std::function<void()> steps[] = {
                [&] {}, [&] { view.Zoom(2.5); }, [&] { view.Zoom(40.0, OdGePoint2d(-900.0, 1200.0)); },
                [&] { view.ZoomExtents(); view.Zoom(0.7); }, [&] { view.Zoom(1.9); }};
            for (size_t step = 0; step < std::size(steps); ++step) {
                SCOPED_TRACE(step);
                steps[step]();
                const QImage drawn = view.Image().copy();
                CHmView fresh(cache);
                fresh.SetBackground(background);
                fresh.SetDeviceSize(QSize(317, 251));
                fresh.SetView(view.Center(), view.FieldHeight());
                EXPECT_EQ(Differences(fresh.Image(), drawn), 0);
                const int cleared = 317 * 251 - Inked(drawn, clear);
                if (shown == &empty || step == 2)
                    EXPECT_EQ(cleared, 317 * 251) << "nothing drawn";
                else
                    EXPECT_GT(cleared, 317 * 251 / 4) << "the background between the curves";
            }
        }
}

// A step of a zoom keeps no samples: its whole circles go from the turn's
// steps straight to the device. The same view drawn again at its scale
// draws them from samples. Both must take the same pixels: circles from far
// under a pixel to hundreds of pixels across, centred on whole pixels and
// between them, on the picture's edges and across it, with arcs and
// ellipses (which are always sampled) among them, over one another.
TEST(FrameReuse, CirclesOfAZoomStepLookAsCirclesDrawnFromTheirSamples)
{
    Drawing drawing;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 30; ++j) {
            // Whole and half units: whole pixels at whole scales.
            const OdGePoint3d centre(i * 10.0 + (i % 3 == 0 ? 0.0 : 0.5 + 0.0123 * j), j * 10.0, 0.0);
            const double radius = 0.01 + (i * 7 + j * 3) % 29 * 0.37;
            if ((i + j) % 5 == 0)
                drawing.Arc(centre, radius, 0.3 * j, 0.3 * j + 4.0, 1 + (i + j) % 6);
            else
                drawing.Circle(centre, radius, 1 + (i + j) % 6);
        }
    drawing.Circle(OdGePoint3d(200.0, 150.0, 0.0), 140.0, 2);
    drawing.Circle(OdGePoint3d(0.0, 0.0, 0.0), 55.5, 3);
    drawing.Circle(OdGePoint3d(200.0, 150.0, 0.0), 4e4, 4);
    struct Case
    {
        const char* what;
        OdGePoint2d centre;
        double scale; // pixels a unit
        int inked;    // pixels drawn at least
    };
    const Case cases[] = {
        {"the whole drawing", OdGePoint2d(200.0, 150.0), 0.9, 5000},
        {"a pixel a unit, centred on whole units", OdGePoint2d(200.0, 150.0), 1.0, 5000},
        {"two pixels a unit", OdGePoint2d(100.0, 100.0), 2.0, 5000},
        {"a zoom step's scale", OdGePoint2d(203.7, 141.3), 1.6 * 1.6 * 0.9, 5000},
        {"far out: circles under two pixels", OdGePoint2d(200.0, 150.0), 0.15, 1000},
        {"the whole drawing in a few pixels", OdGePoint2d(200.0, 150.0), 0.0123, 20},
        {"far in: big circles", OdGePoint2d(57.25, 3.5), 31.7, 1000},
        {"on the huge circle's rim", OdGePoint2d(200.0 + 4e4, 150.0), 3.3, 200},
    };
    for (const Case& c : cases) {
        auto cache = std::make_shared<CHmDrawingCache>(drawing.db.get());
        CHmView view(cache);
        view.SetDeviceSize(QSize(400, 300));
        ASSERT_TRUE(view.SetView(c.centre, 300.0 / c.scale)) << c.what;
        const QImage stepped = view.Image().copy();
        // Drawn again at the same scale (a change of the background drops
        // every picture, not the scale's samples): from samples.
        const QColor background = view.Background();
        view.SetBackground(QColor(Qt::white));
        view.Image();
        view.SetBackground(background);
        const QImage again = view.Image().copy();
        EXPECT_GT(Inked(stepped, stepped.pixel(0, 0)), c.inked) << c.what;
        EXPECT_EQ(Differences(stepped, again), 0) << c.what;
    }
}

// Pictures are kept within a budget, those cheapest to draw again let go
// first: after a wander through more deep views than the budget holds, the
// way back to the whole drawing, or to a view of much of it, draws nothing;
// a change of the drawing still draws them afresh.
TEST(FrameReuse, PicturesOfMuchOfTheDrawingOutliveAWanderThroughDeepViews)
{
    // Pictures of 7.3 MiB: the budget holds four of them.
    const QSize size(1600, 1200);
    const size_t picture = size_t(size.width()) * size_t(size.height()) * 4;
    const auto nothing = [](CHmView&, Drawing&) {};
    const auto line = [](CHmView&, Drawing& d) {
        d.Line(OdGePoint3d(-40.0, 900.0, 0.0), OdGePoint3d(780.0, -60.0, 0.0), 4);
    };
    struct Case
    {
        const char* what;
        bool toWhole; // else back to the first step in
        std::function<void(CHmView&, Drawing&)> after;
        bool reused;
    };
    const Case cases[] = {
        {"back to the whole drawing", true, nothing, true},
        {"back to the first step in", false, nothing, true},
        {"back to the whole drawing after a line was drawn", true, line, false},
        {"back to the first step in after a line was drawn", false, line, false},
        {"back to the whole drawing read afresh", true, [](CHmView& v, Drawing&) { v.Regen(); }, false},
    };
    for (const Case& c : cases) {
        Drawing drawing;
        AddCurves(drawing);
        auto cache = std::make_shared<CHmDrawingCache>(drawing.db.get());
        CHmView view(cache);
        view.SetDeviceSize(size);
        view.ZoomExtents();
        view.Image();
        view.Zoom(1.3, OdGePoint2d(200.0, 500.0));
        view.Image();
        const OdGePoint2d firstCentre = view.Center();
        const double firstField = view.FieldHeight();
        // Deeper steps about points of the drawing, each a new scale.
        for (int step = 0; step < 6; ++step) {
            view.Zoom(2.0, OdGePoint2d(100.0 + 90.0 * step, 700.0 - 80.0 * step));
            view.Image();
        }
        // The budget (32 MiB) and the depths and curve samples of the
        // picture up.
        EXPECT_LE(view.MemoryBytes(), (size_t(32) << 20) + 2 * picture) << c.what;
        c.after(view, drawing);
        if (c.toWhole)
            view.ZoomExtents();
        else
            view.SetView(firstCentre, firstField);
        const QImage back = view.Image().copy();
        EXPECT_EQ(view.LastDrawnCount() == 0, c.reused) << c.what;

        CHmView fresh(cache);
        fresh.SetDeviceSize(size);
        fresh.SetView(view.Center(), view.FieldHeight());
        const QImage expected = fresh.Image().copy();
        EXPECT_GT(Inked(expected, expected.pixel(0, 0)), 20000) << c.what;
        EXPECT_EQ(Differences(expected, back), 0) << c.what;
    }
}
