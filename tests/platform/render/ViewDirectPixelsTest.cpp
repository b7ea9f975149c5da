// A frame finds the pixels of small solid chains, of small whole circles and
// of entities under a pixel straight from their device coordinates; the
// picture must be the one their snapped millionths give, pixel for pixel:
// circles of every small radius at any fraction of a pixel (whole and half
// pixels among them), turned circles of blocks, lines, closed polylines,
// arcs, texts, layers' colours, overlaps in the drawing's order, highlighted
// entities, far from the origin and near it, on a first frame at a scale and
// on a frame that keeps its curves' samples.

#include "RenderTestDrawing.h"
#include "RenderTestPictures.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include "drawing/OdDbPolyline.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using RenderTest::Differences;
using RenderTest::Drawing;

namespace {

// Direct pixels for the test's own frames only.
struct DirectPixels
{
    explicit DirectPixels(bool direct) { CHmView::SetDirectPixels(direct); }
    ~DirectPixels() { CHmView::SetDirectPixels(true); }
};

// A picture of 320 by 240 pixels, one drawing unit to a pixel at scale 1,
// with the drawing's origin at (originX, originY).
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The frames' centres' offsets from the picture's middle at scale 1, in
// drawing units: a point this far beyond a whole unit lies on a whole
// pixel of those frames (to a few units in the last place).
constexpr double kNudgeX = 0.0071;
constexpr double kNudgeY = -0.0033;

// Many small entities over the picture, overlapping: circles of radii from
// a twentieth of a pixel to eight pixels at a random fraction of a pixel,
// circles on whole and half pixels with whole and half radii, lines,
// closed polylines, arcs of every start and sweep, texts too small to read, circles and polylines of
// turned and scaled blocks, on two layers of their own colours.
void FillDrawing(Drawing& drawing, double originX, double originY, std::vector<OdDbObjectId>& some)
{
    std::mt19937 random(61);
    std::uniform_real_distribution<double> across(0.0, double(kWidth));
    std::uniform_real_distribution<double> down(0.0, double(kHeight));
    std::uniform_real_distribution<double> radius(0.05, 8.0);
    std::uniform_real_distribution<double> step(-4.0, 4.0);
    std::uniform_real_distribution<double> angle(-20.0, 20.0);
    std::uniform_real_distribution<double> sweep(0.05, 6.2);
    std::uniform_int_distribution<int> colour(1, 7);
    const OdDbObjectId red = drawing.Layer("Red", 1);
    const OdDbObjectId green = drawing.Layer("Green", 3);
    const OdDbObjectId block = drawing.Block(
        "Ring", {RenderTest::NewCircle(OdGePoint3d(0.0, 0.0, 0.0), 1.3, 0),
                 RenderTest::NewLine(OdGePoint3d(-1.0, 0.2, 0.0), OdGePoint3d(1.1, -0.7, 0.0), 0)});
    const auto at = [&](double x, double y) { return OdGePoint3d(originX + x, originY + y, 0.0); };
    for (int i = 0; i < 3000; ++i) {
        const double x = across(random);
        const double y = down(random);
        OdDbObjectId id;
        switch (i % 7) {
        case 0:
        case 1:
            id = drawing.Circle(at(x, y), radius(random), i % 5 == 0 ? -1 : colour(random));
            break;
        case 2: {
            // Whole and half pixels of the frames at scale 1 not panned,
            // whole and half radii: points on whole pixels, where the
            // snapped path decides.
            const double r = 0.5 * double(1 + i % 12);
            id = drawing.Circle(at(std::floor(x) + 0.5 * (i % 2) + kNudgeX, std::floor(y) + kNudgeY), r,
                                colour(random));
            break;
        }
        case 3:
            if (i % 2 == 0) {
                // Ends on whole pixels of those frames and a few tenths of a
                // millionth of a pixel either side.
                const double near[] = {0.0, -3e-7, 3e-7, -1e-9};
                const double ex = std::floor(x) + kNudgeX + near[(i / 2) % 4];
                const double ey = std::floor(y) + kNudgeY + near[(i / 8) % 4];
                id = drawing.Line(at(ex, ey), at(std::floor(ex + step(random)) + kNudgeX + near[(i / 32) % 4],
                                                 std::floor(ey + step(random)) + kNudgeY + near[(i / 4) % 4]),
                                  colour(random), red);
                break;
            }
            id = drawing.Line(at(x, y), at(x + step(random), y + step(random)), colour(random), green);
            break;
        case 4: {
            OdDbPolylinePtr polyline = OdDbPolyline::createObject();
            for (unsigned v = 0; v < 4; ++v)
                polyline->addVertexAt(v, OdGePoint2d(originX + x + step(random), originY + y + step(random)));
            polyline->setClosed(true);
            id = drawing.Append(polyline.get(), colour(random));
            break;
        }
        case 5:
            if (i % 3 == 0) {
                // Arcs from anywhere on the turn, of a sliver to nearly a
                // whole turn.
                const double start = angle(random);
                id = drawing.Arc(at(x, y), radius(random), start, start + sweep(random), colour(random));
            } else
                id = drawing.Text(at(x, y), 0.4, "note", colour(random));
            break;
        default: {
            OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
            reference->setBlockTableRecord(block);
            reference->setPosition(at(x, y));
            const double scale = 0.3 + radius(random) / 4.0;
            reference->setScaleFactors(OdGeScale3d(scale, scale, scale));
            reference->setRotation(0.37 * i);
            id = drawing.Append(reference.get(), colour(random));
            break;
        }
        }
        if (i % 97 == 0)
            some.push_back(id);
    }
}

// The cache filled on threads, which lays its items out in place order
// (frames then draw them out of order over a depth per pixel), or on one.
struct FillOnThreads
{
    explicit FillOnThreads(bool threads) { CHmDrawingCache::SetFillThreads(threads ? 4 : 1, 64); }
    ~FillOnThreads() { CHmDrawingCache::SetFillThreads(0); }
};

struct Frames
{
    std::shared_ptr<CHmDrawingCache> cache;
    std::unique_ptr<CHmView> view;

    Frames(Drawing& drawing, const OdDbObjectIdArray& highlighted)
        : cache(std::make_shared<CHmDrawingCache>(drawing.db.get())), view(std::make_unique<CHmView>(cache))
    {
        view->SetBackground(Qt::black);
        view->SetDeviceSize(QSize(kWidth, kHeight));
        if (!highlighted.isEmpty())
            view->SetHighlighted(highlighted);
    }
};

} // namespace

TEST(ViewDirectPixels, SmallChainsCirclesAndDotsTakeTheSnappedPathsPixels)
{
    const struct
    {
        const char* name;
        double originX;
        double originY;
    } origins[] = {{"near the origin", 0.0, 0.0}, {"far from it", 3.0e6 + 0.25, -7.0e5 - 0.125}};
    // Scales: a tenth of the drawing's size up to twice it, at fractions of
    // a pixel; each drawn twice, the second frame after a pan at its scale
    // (which keeps the curves' samples).
    const double scales[] = {0.1, 0.1973, 0.31, 0.5, 0.77, 1.0, 1.37, 2.0};
    for (const auto& origin : origins) {
        Drawing drawing;
        std::vector<OdDbObjectId> some;
        FillDrawing(drawing, origin.originX, origin.originY, some);
        for (const int variant : {0, 1, 2}) {
            const bool highlighting = variant == 2;
            FillOnThreads fill(variant != 0);
            OdDbObjectIdArray highlighted;
            if (highlighting)
                for (const OdDbObjectId& id : some)
                    highlighted.push_back(id);
            Frames direct(drawing, highlighted);
            Frames snapped(drawing, highlighted);
            for (const double scale : scales)
                for (int pan = 0; pan < 2; ++pan) {
                    const OdGePoint2d centre(origin.originX + kWidth / 2.0 + 0.313 * pan / scale + kNudgeX,
                                             origin.originY + kHeight / 2.0 - 0.571 * pan / scale - kNudgeY);
                    const double field = kHeight / scale;
                    QImage fast;
                    {
                        DirectPixels on(true);
                        ASSERT_TRUE(direct.view->SetView(centre, field));
                        fast = direct.view->Image().copy();
                    }
                    QImage slow;
                    {
                        DirectPixels off(false);
                        ASSERT_TRUE(snapped.view->SetView(centre, field));
                        slow = snapped.view->Image().copy();
                    }
                    EXPECT_EQ(Differences(fast, slow), 0)
                        << origin.name << ", scale " << scale << ", pan " << pan << ", variant " << variant;
                    EXPECT_GT(RenderTest::Inked(slow, qRgb(0, 0, 0)), 500) << origin.name << ", scale " << scale;
                }
        }
    }
}
