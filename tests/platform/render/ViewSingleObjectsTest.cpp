// One object of a view hidden or highlighted on its own, as a program asks
// for it: that object's pixels change, every other object's stay, and
// undoing it brings the first picture back.

#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using RenderTest::Drawing;

namespace {

// The pixels of one colour in the image.
int Count(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

TEST(ViewSingleObjects, HidingOrHighlightingOneObjectChangesItsPixelsAloneUntilUndone)
{
    Drawing d;
    const OdDbObjectId red = d.Line(OdGePoint3d(-40, -20, 0), OdGePoint3d(40, -20, 0), 1);
    d.Line(OdGePoint3d(-40, 20, 0), OdGePoint3d(40, 20, 0), 5);
    auto cache = std::make_shared<CHmDrawingCache>(d.db.get());
    CHmView view(cache);
    view.SetBackground(Qt::black);
    ASSERT_TRUE(view.SetDeviceSize(QSize(200, 200)));
    ASSERT_TRUE(view.SetView(OdGePoint2d(0, 0), 100.0));
    const QImage first = view.Image();
    const int reds = Count(first, qRgb(255, 0, 0)), blues = Count(first, qRgb(0, 0, 255));
    ASSERT_GT(reds, 100);
    ASSERT_GT(blues, 100);
    struct Case
    {
        const char* name;
        std::function<void(bool)> change;
        int redsWhileChanged;
    };
    const Case cases[] = {
        {"hidden", [&](bool on) { view.SetObjectHidden(red, on); }, 0},
        {"highlighted", [&](bool on) { view.SetObjectHighlighted(red, on); }, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.change(true);
        const QImage changed = view.Image();
        if (test.redsWhileChanged >= 0)
            EXPECT_EQ(Count(changed, qRgb(255, 0, 0)), test.redsWhileChanged);
        else
            EXPECT_LT(Count(changed, qRgb(255, 0, 0)), reds);
        EXPECT_EQ(Count(changed, qRgb(0, 0, 255)), blues);
        test.change(false);
        EXPECT_EQ(view.Image(), first);
    }
}

} // namespace

namespace {

// Zoomed in, a band finds its objects through the spatial index, whose
// order is not the drawing's: what was drawn last must still lie on top.
TEST(ViewDrawingOrder, ObjectsFoundThroughTheIndexAreDrawnInTheDrawingsOrder)
{
    Drawing d;
    // Lines scattered over a wide area fill grids of several levels.
    for (int i = 0; i < 3000; ++i) {
        const double x = (i * 7919 % 2000) / 10.0 - 100.0, y = (i * 104729 % 2000) / 10.0 - 100.0;
        d.Line(OdGePoint3d(x, y, 0), OdGePoint3d(x + 0.5, y + 0.3, 0), 3);
    }
    // Red lines through the centre, then one blue one last: more than a
    // band sorts by comparison.
    for (int i = 0; i < 3000; ++i) {
        const double angle = i * 0.0021;
        d.Line(OdGePoint3d(-std::cos(angle), -std::sin(angle), 0), OdGePoint3d(std::cos(angle), std::sin(angle), 0), 1);
    }
    d.Line(OdGePoint3d(-1, -1, 0), OdGePoint3d(1, 1, 0), 5);
    auto cache = std::make_shared<CHmDrawingCache>(d.db.get());
    CHmView view(cache);
    view.SetBackground(Qt::black);
    ASSERT_TRUE(view.SetDeviceSize(QSize(200, 200)));
    ASSERT_TRUE(view.SetView(OdGePoint2d(0, 0), 1.0));
    const QImage image = view.Image();
    // The blue line crosses the picture corner to corner: one pixel a column,
    // none of them covered by the red lines drawn before it.
    EXPECT_GE(Count(image, qRgb(0, 0, 255)), 199);
}

} // namespace
