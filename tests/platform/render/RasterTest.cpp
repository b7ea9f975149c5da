// The rasteriser's lines: drawn in a clip rectangle, a line takes exactly
// the pixels of the one-pixel-at-a-time walk from its start over the whole
// picture that fall in the rectangle, so bands and strips uncovered by
// panning agree with a picture drawn in one piece.

#include "RenderTestPictures.h"

#include "render/CHmRaster.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

const QRgb kInk = qRgb(255, 0, 0);
const QRgb kPaper = qRgb(0, 0, 0);

// The walk the rasteriser must agree with: step by step from the start,
// both coordinates on the error term, every pixel tested against the clip.
void walk(QImage& image, const QRect& clip, double x0, double y0, double x1, double y1)
{
    int ix0 = int(std::floor(x0));
    int iy0 = int(std::floor(y0));
    const int ix1 = int(std::floor(x1));
    const int iy1 = int(std::floor(y1));
    const int dx = std::abs(ix1 - ix0);
    const int dy = -std::abs(iy1 - iy0);
    const int sx = ix0 < ix1 ? 1 : -1;
    const int sy = iy0 < iy1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (clip.contains(ix0, iy0))
            image.setPixel(ix0, iy0, kInk);
        if (ix0 == ix1 && iy0 == iy1)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            ix0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            iy0 += sy;
        }
    }
}

QImage blank(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPaper);
    return image;
}

// The line drawn in the clip takes the walk's pixels there.
::testing::AssertionResult drawnAsWalked(const QSize& size, const QRect& clip, double x0, double y0, double x1,
                                         double y1)
{
    QImage expected = blank(size);
    walk(expected, clip, x0, y0, x1, y1);
    QImage drawn = blank(size);
    CHmRaster(drawn, clip).Line(x0, y0, x1, y1, kInk);
    if (drawn == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "line (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ") in "
                                         << clip.x() << "," << clip.y() << " " << clip.width() << "x"
                                         << clip.height();
}

} // namespace

TEST(Raster, LinesInAClipTakeTheWalksPixelsInIt)
{
    const QSize size(97, 61);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0.0, size.width() - 0.001);
    std::uniform_real_distribution<double> y(0.0, size.height() - 0.001);
    std::uniform_int_distribution<int> left(0, size.width() - 1);
    std::uniform_int_distribution<int> top(0, size.height() - 1);
    // Whole pictures, bands, thin strips and single pixels as clips, lines
    // of every slope and length within the picture.
    for (int trial = 0; trial < 4000; ++trial) {
        const int l = left(random);
        const int t = top(random);
        QRect clip(QPoint(l, t), QPoint(l + int(random() % (size.width() - l)), t + int(random() % (size.height() - t))));
        if (trial % 4 == 0)
            clip = QRect(QPoint(0, 0), size);
        // Eighths of a pixel: the cut to the picture leaves such ends exact.
        const auto eighths = [](double v) { return std::floor(v * 8.0) / 8.0; };
        const double x0 = eighths(x(random)), y0 = eighths(y(random));
        double x1 = eighths(x(random)), y1 = eighths(y(random));
        if (trial % 5 == 1)
            y1 = y0; // level
        if (trial % 5 == 2)
            x1 = x0; // upright
        if (trial % 5 == 3)
            x1 = x0 + (y1 - y0); // diagonal
        if (x1 < 0.0 || x1 >= size.width())
            x1 = x0;
        ASSERT_TRUE(drawnAsWalked(size, clip, x0, y0, x1, y1));
    }
}

TEST(Raster, LinesFromBesideThePictureTakeTheWalksPixels)
{
    // Ends up to a few hundred pixels round the picture, as a zoomed view's
    // lines have: steep and shallow lines passing beside the clip, crossing
    // it, or ending in it.
    const QSize size(90, 70);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-300.0, size.width() + 300.0);
    std::uniform_real_distribution<double> y(-300.0, size.height() + 300.0);
    const QRect clips[] = {QRect(QPoint(0, 0), size), QRect(0, 20, 90, 13), QRect(30, 0, 11, 70),
                           QRect(44, 33, 1, 1)};
    for (int trial = 0; trial < 3000; ++trial) {
        const QRect& clip = clips[trial % 4];
        const double x0 = std::floor(x(random) * 8.0) / 8.0, y0 = std::floor(y(random) * 8.0) / 8.0;
        const double x1 = std::floor(x(random) * 8.0) / 8.0, y1 = std::floor(y(random) * 8.0) / 8.0;
        ASSERT_TRUE(drawnAsWalked(size, clip, x0, y0, x1, y1));
    }
}

TEST(Raster, StepsOfAtMostAPixelTakeTheWalksPixels)
{
    // The pieces of small curves seen from afar: every start within a pixel
    // by quarters, every end up to a pixel and a half away, in clips that
    // hold both ends, one of them or neither.
    const QSize size(8, 8);
    const QRect clips[] = {QRect(0, 0, 8, 8), QRect(3, 3, 1, 1), QRect(0, 4, 8, 1), QRect(4, 0, 1, 8),
                           QRect(0, 0, 2, 2)};
    for (const QRect& clip : clips)
        for (int i = 0; i < 16; ++i)
            for (int dx = -6; dx <= 6; ++dx)
                for (int dy = -6; dy <= 6; ++dy) {
                    const double x0 = 3.0 + (i % 4) * 0.25;
                    const double y0 = 3.0 + (i / 4) * 0.25;
                    const double x1 = x0 + dx * 0.25;
                    const double y1 = y0 + dy * 0.25;
                    ASSERT_TRUE(drawnAsWalked(size, clip, x0, y0, x1, y1));
                }
}

TEST(Raster, LinesBeyondThePictureAreCutToItAndDrawnInBandsAsInOnePiece)
{
    const QSize size(120, 80);
    const struct
    {
        double x0, y0, x1, y1;
    } lines[] = {
        {-500.0, -300.0, 900.0, 640.0},    // across, both ends outside
        {60.5, -1e7, 61.5, 1e7},           // steep, far ends
        {-1e6, 40.2, 1e6, 41.9},           // shallow, far ends
        {10.0, 10.0, 1e9, 3e8},            // from inside to far away
        {-50.0, 200.0, 300.0, -90.0},      // rising
    };
    for (const auto& line : lines) {
        QImage whole = blank(size);
        CHmRaster(whole, QRect(QPoint(0, 0), size)).Line(line.x0, line.y0, line.x1, line.y1, kInk);
        EXPECT_NE(whole, blank(size)) << "the line crosses the picture";
        QImage banded = blank(size);
        for (int top = 0; top < size.height(); top += 13)
            for (int left = 0; left < size.width(); left += 37)
                CHmRaster(banded, QRect(left, top, 37, 13).intersected(QRect(QPoint(0, 0), size)))
                    .Line(line.x0, line.y0, line.x1, line.y1, kInk);
        EXPECT_EQ(banded, whole) << "line from (" << line.x0 << ", " << line.y0 << ")";
    }
}

// A run of lines between points snapped to millionths of a pixel, given as
// whole millionths, takes the pixels that Line() takes from the snapped
// doubles one line after the other (Plot() for a single point), closing
// lines included: ends on whole pixels, where the line's rounding of its end
// may tip it into the pixel before, among them; in solid colours and in
// see-through ones.
TEST(Raster, ChainsOfMillionthsTakeThePixelsOfTheirLines)
{
    const QSize size(160, 120);
    const QRect clip(0, 0, size.width(), size.height());
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int64_t> coordinate(-60000000, 220000000);
    std::uniform_int_distribution<int> whole(-60, 220);
    std::uniform_int_distribution<int> length(1, 9);
    int tipped = 0;
    for (int run = 0; run < 4000; ++run) {
        const uint32_t count = uint32_t(length(random));
        const bool closed = run % 3 == 0 && count > 2;
        std::vector<int64_t> points;
        for (uint32_t i = 0; i < 2 * count; ++i) {
            // Every other point on a whole pixel; in half the runs each point
            // a pixel or two from the last, as the pieces of small curves lie.
            const bool onWhole = (run + int(i / 2)) % 2 == 1;
            const int64_t value = onWhole ? int64_t(whole(random)) * 1000000 : coordinate(random);
            points.push_back(run % 2 == 0 && i >= 2 ? points[i - 2] + value % 2000000 : value);
        }
        QImage byLines = blank(size);
        QImage byChain = blank(size);
        CHmRaster lines(byLines, clip);
        CHmRaster chain(byChain, clip);
        // See-through colours too, which blend each time a pixel is put.
        const uint8_t opacity = run % 5 == 0 ? uint8_t(120) : uint8_t(255);
        lines.SetOpacity(opacity);
        chain.SetOpacity(opacity);
        const auto snapped = [&](uint32_t i) { return double(points[i]) / 1e6; };
        double x0 = snapped(0);
        double y0 = snapped(1);
        if (count == 1)
            lines.Plot(x0, y0, kInk);
        for (uint32_t i = 1; i < count; ++i) {
            const double x1 = snapped(2 * i);
            const double y1 = snapped(2 * i + 1);
            lines.Line(x0, y0, x1, y1, kInk);
            // Where the end's own pixel and the line's end part.
            tipped += int(std::floor(x0 + (x1 - x0)) != std::floor(x1));
            x0 = x1;
            y0 = y1;
        }
        if (closed)
            lines.Line(x0, y0, snapped(0), snapped(1), kInk);
        chain.Chain(points.data(), count, closed, kInk);
        ASSERT_EQ(byChain, byLines) << "run " << run << ", " << count << " points";
    }
    // The fixture reaches the lines whose ends tip.
    EXPECT_GT(tipped, 10);
}

// Small solid chains gather their pixels before putting them: in any clip,
// at any rank under or over what lies there, with chains that reach past
// the picture's edges and chains just inside and just beyond the size that
// is gathered, the picture and the depths are those of the chain drawn
// line by line.
TEST(Raster, SmallChainsPutThePixelsAndDepthsOfTheirLines)
{
    const QSize size(150, 110);
    struct Case
    {
        const char* name;
        QRect clip;
        int spread; // the most pixels either way from the first point
    };
    const Case cases[] = {
        {"whole picture, steps of a few pixels", QRect(0, 0, 150, 110), 3},
        {"a band, steps of a few pixels", QRect(0, 40, 150, 30), 3},
        {"a strip at the right, steps of up to twelve", QRect(120, 0, 30, 110), 12},
        {"a corner box, chains near the gathered size", QRect(10, 10, 70, 50), 40},
        {"whole picture, chains beyond the gathered size", QRect(0, 0, 150, 110), 90},
    };
    for (const Case& test : cases) {
        std::mt19937_64 random(29);
        std::uniform_int_distribution<int64_t> start(-20000000, 170000000);
        std::uniform_int_distribution<int64_t> step(-int64_t(test.spread) * 1000000, int64_t(test.spread) * 1000000);
        std::uniform_int_distribution<int> length(1, 12);
        std::uniform_int_distribution<uint32_t> colourOf(0, 0xFFFFFF);
        QImage byLines = blank(size);
        QImage gathered = blank(size);
        std::vector<uint32_t> linesDepth(size_t(byLines.bytesPerLine() / 4) * size_t(size.height()), 0u);
        std::vector<uint32_t> gatheredDepth(linesDepth.size(), 0u);
        CHmRaster lines(byLines, test.clip);
        CHmRaster chains(gathered, test.clip);
        lines.SetDepth(linesDepth.data());
        chains.SetDepth(gatheredDepth.data());
        int outOfOrder = 0;
        for (int run = 0; run < 3000; ++run) {
            const uint32_t count = uint32_t(length(random));
            const bool closed = run % 3 == 0 && count > 2;
            std::vector<int64_t> points{start(random), start(random)};
            for (uint32_t i = 1; i < count; ++i) {
                // Some points on whole pixels, where a line's end may tip.
                int64_t x = points[0] + step(random);
                int64_t y = points[1] + step(random);
                if ((run + int(i)) % 4 == 0) {
                    x -= x % 1000000;
                    y -= y % 1000000;
                }
                points.push_back(x);
                points.push_back(y);
            }
            // Ranks that rise, with now and then one under what lies there.
            const uint32_t rank = run % 7 == 3 ? uint32_t(run / 2) : uint32_t(run + 1);
            outOfOrder += int(rank <= uint32_t(run / 2));
            const QRgb colour = 0xFF000000u | colourOf(random);
            lines.SetRank(rank);
            chains.SetRank(rank);
            lines.ChainByLines(points.data(), count, closed, colour);
            chains.Chain(points.data(), count, closed, colour);
        }
        EXPECT_EQ(RenderTest::Differences(gathered, byLines), 0) << test.name;
        EXPECT_TRUE(gatheredDepth == linesDepth) << test.name;
        EXPECT_GT(RenderTest::Inked(byLines, kPaper), 500) << test.name;
        EXPECT_GT(outOfOrder, 100) << test.name;
    }
}

TEST(Raster, SmallPixelChainsPutThePixelsAndDepthsOfTheirLines)
{
    // Chains given by their points' pixels, within two pixels each way (a
    // dense drawing seen whole) and a little more, up to eight (lines
    // walked pixel by pixel), in the clip and across its edge: the pixels
    // and depths of their lines drawn one by one.
    const QSize size(60, 50);
    const QRect clip(0, 10, 60, 30);
    for (int spread : {1, 2, 3, 7}) {
        std::mt19937 random(37 + spread);
        std::uniform_int_distribution<int> start(-2, 61);
        std::uniform_int_distribution<int> step(0, spread);
        std::uniform_int_distribution<uint32_t> length(1, 12);
        QImage byLines = blank(size);
        QImage byPixels = blank(size);
        std::vector<uint32_t> linesDepth(size_t(byLines.bytesPerLine() / 4) * size_t(size.height()), 0u);
        std::vector<uint32_t> pixelsDepth(linesDepth.size(), 0u);
        CHmRaster lines(byLines, clip);
        CHmRaster chains(byPixels, clip);
        lines.SetDepth(linesDepth.data());
        chains.SetDepth(pixelsDepth.data());
        for (int run = 0; run < 4000; ++run) {
            const uint32_t count = length(random);
            const bool closed = run % 3 == 0 && count > 2;
            const int x0 = start(random);
            const int y0 = start(random) % 50;
            std::vector<int> pixels;
            std::vector<int64_t> millionths;
            for (uint32_t i = 0; i < count; ++i) {
                const int x = x0 + step(random);
                const int y = y0 + step(random);
                pixels.push_back(x);
                pixels.push_back(y);
                // Points well inside their pixels: lines end where they lie.
                millionths.push_back(int64_t(x) * 1000000 + 250000 + run % 500000);
                millionths.push_back(int64_t(y) * 1000000 + 750000 - run % 500000);
            }
            const uint32_t rank = run % 7 == 3 ? uint32_t(run / 2) : uint32_t(run + 1);
            const QRgb colour = 0xFF000000u | (0x10101u * uint32_t(run % 200 + 40));
            lines.SetRank(rank);
            chains.SetRank(rank);
            lines.ChainByLines(millionths.data(), count, closed, colour);
            ASSERT_TRUE(chains.SmallPixelChain(pixels.data(), count, closed, colour)) << spread << " " << run;
        }
        EXPECT_EQ(RenderTest::Differences(byPixels, byLines), 0) << spread;
        EXPECT_TRUE(pixelsDepth == linesDepth) << spread;
        EXPECT_GT(RenderTest::Inked(byLines, kPaper), 300) << spread;
    }
}

// Millionths and pixels of snapped coordinates: the pixel is the floor of
// the snapped double, on both sides of zero and on whole pixels.
TEST(Raster, PixelsOfMillionthsAreTheFloorsOfTheSnappedCoordinates)
{
    const struct
    {
        double value;
        int64_t millionths;
        int pixel;
    } cases[] = {
        {0.0, 0, 0},           {0.4999994, 499999, 0},   {0.9999996, 1000000, 1}, {-0.0000004, 0, 0},
        {-0.0000006, -1, -1},  {-1.0, -1000000, -1},     {-1.0000004, -1000000, -1}, {2.5, 2500000, 2},
        {-2.5, -2500000, -3},  {1e9 + 0.25, 1000000000250000, 1000000000},
    };
    for (const auto& test : cases) {
        int64_t millionths = 0;
        ASSERT_TRUE(CHmRaster::Millionths(test.value, millionths)) << test.value;
        EXPECT_EQ(millionths, test.millionths) << test.value;
        EXPECT_EQ(CHmRaster::PixelOf(millionths), test.pixel) << test.value;
        EXPECT_EQ(CHmRaster::PixelOf(millionths), int(std::floor(double(millionths) / 1e6))) << test.value;
    }
    int64_t millionths = 0;
    EXPECT_FALSE(CHmRaster::Millionths(5e9, millionths));
    EXPECT_FALSE(CHmRaster::Millionths(std::nan(""), millionths));
}

// Drawing out of order over a depth per pixel: lines, chains, fills and
// single pixels put in any order, each at its rank (the see-through ones
// after all the solid ones, in the order of their ranks, as a frame puts
// them), leave the picture that putting them all in the order of their
// ranks leaves without depth.
TEST(Raster, ThingsDrawnOutOfOrderAtTheirRanksLeaveThePictureOfTheirOrder)
{
    const QSize size(120, 90);
    const QRect clips[] = {QRect(QPoint(0, 0), size), QRect(0, 30, 120, 31)};
    std::mt19937_64 random(23);
    std::uniform_int_distribution<int64_t> coordinate(-20000000, 140000000);
    std::uniform_int_distribution<int> kindOf(0, 3);
    std::uniform_int_distribution<int> length(1, 6);
    std::uniform_int_distribution<uint32_t> colourOf(0, 0xFFFFFF);
    struct Thing
    {
        int kind;
        std::vector<int64_t> points;
        bool closed;
        QRgb colour;
        uint8_t opacity;
        uint32_t rank;
    };
    for (const QRect& clip : clips)
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<Thing> things;
            for (uint32_t rank = 1; rank <= 120; ++rank) {
                Thing thing;
                thing.kind = kindOf(random);
                const int count = thing.kind == 2 ? 3 + length(random) % 4 : length(random);
                for (int i = 0; i < 2 * count; ++i)
                    thing.points.push_back(coordinate(random));
                thing.closed = rank % 3 == 0;
                thing.colour = 0xFF000000u | colourOf(random);
                thing.opacity = rank % 4 == 0 ? uint8_t(90 + rank % 100) : uint8_t(255);
                thing.rank = rank;
                things.push_back(std::move(thing));
            }
            std::vector<double> crossings;
            const auto put = [&](CHmRaster& raster, const Thing& thing) {
                raster.SetOpacity(thing.opacity);
                raster.SetRank(thing.rank);
                const auto at = [&](size_t i) { return double(thing.points[i]) / 1e6; };
                const uint32_t count = uint32_t(thing.points.size() / 2);
                switch (thing.kind) {
                case 0:
                    raster.Chain(thing.points.data(), count, thing.closed, thing.colour);
                    break;
                case 1:
                    for (uint32_t i = 1; i < count; ++i)
                        raster.Line(at(2 * i - 2), at(2 * i - 1), at(2 * i), at(2 * i + 1), thing.colour);
                    break;
                case 2: {
                    std::vector<QPointF> polygon;
                    for (uint32_t i = 0; i < count; ++i)
                        polygon.emplace_back(at(2 * i), at(2 * i + 1));
                    raster.Fill(polygon, thing.colour, crossings);
                    break;
                }
                default:
                    raster.PlotPixel(CHmRaster::PixelOf(thing.points[0]), CHmRaster::PixelOf(thing.points[1]),
                                     thing.colour);
                    raster.Plot(at(2 * count - 2), at(2 * count - 1), thing.colour);
                    break;
                }
            };
            QImage inOrder = blank(size);
            CHmRaster plain(inOrder, clip);
            for (const Thing& thing : things)
                put(plain, thing);

            QImage outOfOrder = blank(size);
            std::vector<uint32_t> depth(size_t(outOfOrder.bytesPerLine() / 4) * size_t(size.height()), 0u);
            CHmRaster ranked(outOfOrder, clip);
            ranked.SetDepth(depth.data());
            std::vector<const Thing*> solid;
            for (const Thing& thing : things)
                if (thing.opacity == 255)
                    solid.push_back(&thing);
            std::shuffle(solid.begin(), solid.end(), random);
            for (const Thing* thing : solid)
                put(ranked, *thing);
            for (const Thing& thing : things)
                if (thing.opacity != 255)
                    put(ranked, thing);
            ASSERT_EQ(RenderTest::Differences(outOfOrder, inOrder), 0) << "trial " << trial;
            ASSERT_GT(RenderTest::Inked(inOrder, kPaper), 500) << "trial " << trial;
        }
}
