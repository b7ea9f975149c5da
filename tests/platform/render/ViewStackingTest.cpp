// What a view draws through QPainter (line types, texts, highlighting) lies
// in the drawing's order and is drawn once, however the picture is cut into
// bands for its threads: an entity reaching over several bands must not
// come out on top of a later one, nor be blended twice where it is
// see-through.

#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include "drawing/OdCmColor.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using RenderTest::Drawing;

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;

// A line in a line type of one long dash (drawn by QPainter, solid).
OdDbObjectId DashedLine(Drawing& drawing, const OdDbObjectId& linetype, const OdGePoint3d& from,
                        const OdGePoint3d& to, int colour)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    line->setLinetype(linetype);
    return drawing.Append(line.get(), colour);
}

// A view of 256 pixels square, one unit a pixel, on black: tall enough
// to be drawn in as many bands as the machine has threads for.
QImage Picture(Drawing& drawing)
{
    CHmView view(std::make_shared<CHmDrawingCache>(drawing.db.get()));
    view.SetBackground(Qt::black);
    view.SetDeviceSize(QSize(256, 256));
    EXPECT_TRUE(view.SetView(OdGePoint2d(0.0, 0.0), 256.0));
    return view.Image().copy();
}

} // namespace

TEST(ViewStacking, ALaterLineLiesOverAnEarlierOneThatReachesOverMoreBands)
{
    // The earlier line runs down the whole picture, the later one crosses
    // it near the top; each case puts the crossing in another band.
    for (const double y : {100.0, 40.0, -20.0, -90.0}) {
        Drawing drawing;
        const OdDbObjectId longDash = drawing.Linetype("LONGDASH", {1000.0, -1.0});
        DashedLine(drawing, longDash, OdGePoint3d(0.5, -125.0, 0.0), OdGePoint3d(0.5, 125.0, 0.0), 1);
        DashedLine(drawing, longDash, OdGePoint3d(-60.0, y + 0.5, 0.0), OdGePoint3d(60.0, y + 0.5, 0.0), 3);
        const QImage picture = Picture(drawing);
        // Where each line lies: the column most red, the row most green.
        std::map<int, int> redColumns;
        std::map<int, int> greenRows;
        for (int row = 0; row < picture.height(); ++row)
            for (int column = 0; column < picture.width(); ++column) {
                const QRgb pixel = picture.pixel(column, row);
                redColumns[column] += pixel == kRed;
                greenRows[row] += pixel == kGreen;
            }
        const auto most = [](const std::map<int, int>& counts) {
            auto best = counts.begin();
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (it->second > best->second)
                    best = it;
            return *best;
        };
        const auto [column, reds] = most(redColumns);
        const auto [row, greens] = most(greenRows);
        ASSERT_GT(reds, 200) << y;
        ASSERT_GT(greens, 100) << y;
        EXPECT_EQ(picture.pixel(column, row), kGreen) << "crossing at " << y;
    }
}

TEST(ViewStacking, ASeeThroughLineOverSeveralBandsIsBlendedOnceAlongItsLength)
{
    Drawing drawing;
    const OdDbObjectId longDash = drawing.Linetype("LONGDASH", {1000.0, -1.0});
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(0.5, -125.0, 0.0));
    line->setEndPoint(OdGePoint3d(0.5, 125.0, 0.0));
    line->setLinetype(longDash);
    line->setColorIndex(1);
    line->setTransparency(OdCmTransparency(OdUInt8(128)));
    drawing.Append(line.get());
    const QImage picture = Picture(drawing);
    // Every pixel of the line the same half red, wherever the bands meet.
    std::map<QRgb, int> colours;
    for (int row = 0; row < picture.height(); ++row)
        for (int column = 0; column < picture.width(); ++column) {
            const QRgb pixel = picture.pixel(column, row);
            if (pixel != 0xFF000000)
                ++colours[pixel];
        }
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.size(), 1u);
    const QRgb colour = colours.begin()->first;
    EXPECT_GT(qRed(colour), 64);
    EXPECT_LT(qRed(colour), 192);
    EXPECT_GT(colours.begin()->second, 200);
}
