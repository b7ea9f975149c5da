// How the view draws texts and hatches: each alignment of a text puts the
// text's box (its characters' advances) at its alignment point, rotation, width factor and mirroring
// move it as the text says; solid hatches fill their loops (islands left
// out as the hatch's style says), other hatches show lines; dimensions
// without blocks show their lines, arrows and text.

#include "RenderTestDrawing.h"

#include "drawing/OdDbDimension.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbSolid.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmTextShape.h"
#include "render/CHmView.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using RenderTest::Drawing;

namespace {

// World (x, y) lands on device (200 + 2x, 200 - 2y).
constexpr double kScale = 2.0;
double deviceX(double x)
{
    return 200.0 + kScale * x;
}
double deviceY(double y)
{
    return 200.0 - kScale * y;
}

QImage draw(Drawing& d)
{
    auto cache = std::make_shared<CHmDrawingCache>(d.db.get());
    CHmView view(cache);
    view.SetBackground(Qt::black);
    EXPECT_TRUE(view.SetDeviceSize(QSize(400, 400)));
    EXPECT_TRUE(view.SetView(OdGePoint2d(0, 0), 200.0));
    return view.Image();
}

// The box of the pixels that are not background; invalid when none.
QRect ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

OdDbTextPtr newText(OdDb::TextHorzMode horizontal, OdDb::TextVertMode vertical)
{
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OdString("HHHH"));
    text->setHeight(10.0);
    text->setHorizontalMode(horizontal);
    text->setVerticalMode(vertical);
    text->setPosition(OdGePoint3d(0, 0, 0));
    text->setAlignmentPoint(OdGePoint3d(0, 0, 0));
    return text;
}

// Where the ink of newText's characters lies along their baseline, from the
// start of their box, and how far they advance, in device pixels.
struct Along
{
    double inkLeft;
    double inkRight;
    double advance;
};
Along along()
{
    const QString text = QStringLiteral("HHHH");
    const QRectF ink = CHmTextShape::Outline(text).boundingRect();
    const double pixels = 10.0 * kScale;
    return {ink.left() * pixels, ink.right() * pixels, CHmTextShape::Advance(text) * pixels};
}

int countColour(const QImage& image, const QRect& rect, QRgb colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
    return count;
}

} // namespace

TEST(DrawingLook, EachAlignmentPutsTheTextsBoxAtItsAlignmentPoint)
{
    // Where the alignment point (device 200, 200) lies: across, on the
    // characters' box (0 its left, 1 its middle, 2 its right, the ink lying
    // inside it by the side bearings); down, on the ink's box (0 its top,
    // 1 its middle, 2 its bottom; -1 the baseline, the box's bottom,
    // capitals having no descent).
    struct Case
    {
        OdDb::TextHorzMode horizontal;
        OdDb::TextVertMode vertical;
        int across;
        int down;
    };
    const Case cases[] = {
        {OdDb::kTextLeft, OdDb::kTextBase, 0, 2},  {OdDb::kTextCenter, OdDb::kTextBase, 1, 2},
        {OdDb::kTextRight, OdDb::kTextBase, 2, 2}, {OdDb::kTextLeft, OdDb::kTextTop, 0, 0},
        {OdDb::kTextRight, OdDb::kTextTop, 2, 0},  {OdDb::kTextCenter, OdDb::kTextVertMid, 1, 1},
        {OdDb::kTextMid, OdDb::kTextBase, 1, 1},   {OdDb::kTextRight, OdDb::kTextBottom, 2, -1},
    };
    const Along a = along();
    // The side bearings put the ink inside the box, not on its edges.
    ASSERT_GT(a.inkLeft, 0.5);
    ASSERT_LT(a.inkRight, a.advance - 0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << ", vertical " << c.vertical);
        Drawing d;
        d.Append(newText(c.horizontal, c.vertical).get(), 1);
        const QRect box = ink(draw(d));
        ASSERT_TRUE(box.isValid());
        const double start = 200.0 - c.across * a.advance / 2.0;
        EXPECT_NEAR(box.left(), start + a.inkLeft, 1.5);
        EXPECT_NEAR(box.right() + 1.0, start + a.inkRight, 1.5);
        const double down[3] = {double(box.top()), (box.top() + box.bottom() + 1) / 2.0, box.bottom() + 1.0};
        if (c.down >= 0)
            EXPECT_NEAR(down[c.down], 200.0, 1.5);
        else
            EXPECT_LT(box.bottom() + 1.0, 200.0 - 1.0); // the descent lifts the baseline
        // Capitals are the text's height tall.
        EXPECT_NEAR(box.height(), 10.0 * kScale, 1.5);
    }
}

TEST(DrawingLook, RotationWidthFactorMirroringAndFitShapeTheText)
{
    Drawing plain;
    plain.Append(newText(OdDb::kTextLeft, OdDb::kTextBase).get(), 1);
    const QRect normal = ink(draw(plain));
    ASSERT_TRUE(normal.isValid());

    Drawing wide;
    OdDbTextPtr stretched = newText(OdDb::kTextLeft, OdDb::kTextBase);
    stretched->setWidthFactor(2.0);
    wide.Append(stretched.get(), 1);
    EXPECT_NEAR(ink(draw(wide)).width(), 2.0 * normal.width(), 2.0);

    Drawing turned;
    OdDbTextPtr upright = newText(OdDb::kTextRight, OdDb::kTextBase);
    upright->setRotation(M_PI / 2.0);
    turned.Append(upright.get(), 1);
    const QRect up = ink(draw(turned));
    // Along the y axis, its box ending at the point; standing left of it.
    const Along a = along();
    EXPECT_NEAR(up.top(), 200.0 + (a.advance - a.inkRight), 1.5);
    EXPECT_NEAR(up.height(), normal.width(), 2.0);
    EXPECT_NEAR(up.right() + 1.0, 200.0, 1.5);

    Drawing backwards;
    OdDbTextPtr mirrored = newText(OdDb::kTextLeft, OdDb::kTextBase);
    mirrored->mirrorInX(true);
    backwards.Append(mirrored.get(), 1);
    const QRect back = ink(draw(backwards));
    EXPECT_NEAR(back.right() + 1.0, 200.0 - a.inkLeft, 1.5);
    EXPECT_NEAR(back.width(), normal.width(), 1.5);

    Drawing upsideDown;
    OdDbTextPtr flipped = newText(OdDb::kTextLeft, OdDb::kTextBase);
    flipped->mirrorInY(true);
    upsideDown.Append(flipped.get(), 1);
    const QRect below = ink(draw(upsideDown));
    EXPECT_NEAR(below.top(), 200.0, 1.5);

    // Fitted between two points: from one to the other, as tall as before.
    Drawing fitted;
    OdDbTextPtr fit = newText(OdDb::kTextFit, OdDb::kTextBase);
    fit->setPosition(OdGePoint3d(-50, 0, 0));
    fit->setAlignmentPoint(OdGePoint3d(50, 0, 0));
    fitted.Append(fit.get(), 1);
    const QRect across = ink(draw(fitted));
    const double stretch = (deviceX(50) - deviceX(-50)) / a.advance;
    EXPECT_NEAR(across.left(), deviceX(-50) + a.inkLeft * stretch, 1.5);
    EXPECT_NEAR(across.right() + 1.0, deviceX(-50) + a.inkRight * stretch, 1.5);
    EXPECT_NEAR(across.height(), normal.height(), 1.5);
}

namespace {

OdDbHatchPtr newHatch(const char* pattern, OdDbHatch::HatchStyle style)
{
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setPattern(OdDbHatch::kPreDefined, OdString(pattern));
    hatch->setHatchStyle(style);
    const auto square = [](double a, double b) {
        OdGePoint2dArray points;
        points.append(OdGePoint2d(a, a));
        points.append(OdGePoint2d(b, a));
        points.append(OdGePoint2d(b, b));
        points.append(OdGePoint2d(a, b));
        return points;
    };
    hatch->appendLoop(OdDbHatch::kExternal, square(-80, 80), OdGeDoubleArray());
    hatch->appendLoop(OdDbHatch::kDefault, square(-50, 50), OdGeDoubleArray());
    hatch->appendLoop(OdDbHatch::kDefault, square(-20, 20), OdGeDoubleArray());
    return hatch;
}

QRect deviceRect(double x0, double y0, double x1, double y1)
{
    // A pixel in from every side of the drawing's box.
    return QRect(QPoint(int(deviceX(x0)) + 1, int(deviceY(y1)) + 1), QPoint(int(deviceX(x1)) - 2, int(deviceY(y0)) - 2));
}

} // namespace

TEST(DrawingLook, SolidHatchesFillTheirLoopsIslandsByTheirStyle)
{
    // Three nested squares: the ring between the outer two, the ring
    // between the inner two, and the innermost square.
    struct Case
    {
        OdDbHatch::HatchStyle style;
        bool outerRing;
        bool innerRing;
        bool middle;
    };
    const Case cases[] = {
        {OdDbHatch::kNormal, true, false, true},
        {OdDbHatch::kOuter, true, false, false},
        {OdDbHatch::kIgnore, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        Drawing d;
        d.Append(newHatch("SOLID", c.style).get(), 1);
        const QImage image = draw(d);
        const QRgb red = qRgb(255, 0, 0);
        const QRect outer = deviceRect(55, -45, 78, 45);
        const QRect inner = deviceRect(25, -15, 48, 15);
        const QRect middle = deviceRect(-18, -18, 18, 18);
        EXPECT_EQ(countColour(image, outer, red), c.outerRing ? outer.width() * outer.height() : 0);
        EXPECT_EQ(countColour(image, inner, red), c.innerRing ? inner.width() * inner.height() : 0);
        EXPECT_EQ(countColour(image, middle, red), c.middle ? middle.width() * middle.height() : 0);
        // Nothing outside.
        EXPECT_EQ(countColour(image, deviceRect(82, -80, 99, 80), red), 0);
    }
}

TEST(DrawingLook, AHatchWithoutPatternLinesShowsLinesNotAFill)
{
    Drawing d;
    d.Append(newHatch("NOWHERE", OdDbHatch::kIgnore).get(), 1);
    const QImage image = draw(d);
    const QRect inside = deviceRect(-78, -78, 78, 78);
    const int red = countColour(image, inside, qRgb(255, 0, 0));
    EXPECT_GT(red, inside.width() * inside.height() / 50);
    EXPECT_LT(red, inside.width() * inside.height() / 2);
    EXPECT_EQ(countColour(image, deviceRect(82, -80, 99, 80), qRgb(255, 0, 0)), 0);
}

namespace {

bool inked(const QImage& image, double x, double y, int slack = 1)
{
    const QRect around(int(deviceX(x)) - slack, int(deviceY(y)) - slack, 2 * slack + 1, 2 * slack + 1);
    return countColour(image, around, qRgb(255, 0, 0)) > 0;
}

} // namespace

TEST(DrawingLook, DimensionsWithoutBlocksDrawTheirLinesArrowsAndText)
{
    // Each kind with the points where its lines must show and those where
    // nothing may; its text shows unless it is hidden.
    struct Case
    {
        const char* kind;
        std::function<OdDbDimensionPtr()> make;
        std::vector<OdGePoint2d> drawn;
        std::vector<OdGePoint2d> empty;
    };
    const double r45 = 40.0 / std::sqrt(2.0);
    const Case cases[] = {
        {"two lines",
         [r45] {
             OdDb2LineAngularDimensionPtr d = OdDb2LineAngularDimension::createObject();
             d->setXLine1Start(OdGePoint3d(0, 0, 0));
             d->setXLine1End(OdGePoint3d(60, 0, 0));
             d->setXLine2Start(OdGePoint3d(0, 0, 0));
             d->setXLine2End(OdGePoint3d(0, 60, 0));
             d->setArcPoint(OdGePoint3d(r45, r45, 0));
             return OdDbDimensionPtr(d);
         },
         {{40, 0.5}, {r45, r45}, {0.5, 40}},
         {{20, 20}, {-r45, r45}, {r45, -r45}}},
        {"three points",
         [r45] {
             OdDb3PointAngularDimensionPtr d = OdDb3PointAngularDimension::createObject();
             d->setCenterPoint(OdGePoint3d(0, 0, 0));
             d->setXLine1Point(OdGePoint3d(20, 0, 0));
             d->setXLine2Point(OdGePoint3d(0, 20, 0));
             d->setArcPoint(OdGePoint3d(-r45, -r45, 0));
             return OdDbDimensionPtr(d);
         },
         // The long way round, through the arc point; extension lines out
         // from the points to the arc.
         {{-r45, -r45}, {-40, 0}, {0, -40}, {30, 0}, {0, 30}},
         {{r45, r45}, {10, 0}}},
        {"radius",
         [] {
             OdDbRadialDimensionPtr d = OdDbRadialDimension::createObject();
             d->setCenter(OdGePoint3d(0, 0, 0));
             d->setChordPoint(OdGePoint3d(50, 0, 0));
             return OdDbDimensionPtr(d);
         },
         {{10, 0}, {49, 0}},
         {{-10, 0}, {60, 0}}},
        {"diameter",
         [] {
             OdDbDiametricDimensionPtr d = OdDbDiametricDimension::createObject();
             d->setFarChordPoint(OdGePoint3d(-50, 0, 0));
             d->setChordPoint(OdGePoint3d(50, 0, 0));
             return OdDbDimensionPtr(d);
         },
         {{-49, 0}, {0, 0}, {49, 0}},
         {{-60, 0}, {60, 0}}},
        {"ordinate",
         [] {
             OdDbOrdinateDimensionPtr d = OdDbOrdinateDimension::createObject();
             d->useXAxis();
             d->setOrigin(OdGePoint3d(0, 0, 0));
             d->setDefiningPoint(OdGePoint3d(30, 0, 0));
             d->setLeaderEndPoint(OdGePoint3d(30, 40, 0));
             return OdDbDimensionPtr(d);
         },
         {{30, 5}, {30, 39}},
         {{30, -5}, {0, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        int withText = 0;
        for (const bool hidden : {false, true}) {
            Drawing d;
            OdDbDimensionPtr dimension = c.make();
            if (hidden)
                dimension->setDimensionText(OdString(" "));
            d.Append(dimension.get(), 1);
            // Texts and arrows 5 units long, as a drawing in millimetres has them.
            OdDbDimStyleTableRecordPtr style = dimension->dimensionStyle().safeOpenObject(OdDb::kForWrite);
            style->setDimDouble(140, 5.0);
            style->setDimDouble(41, 5.0);
            style.release();
            const QImage image = draw(d);
            for (const OdGePoint2d& p : c.drawn)
                EXPECT_TRUE(inked(image, p.x, p.y)) << "nothing at " << p.x << ", " << p.y;
            for (const OdGePoint2d& p : c.empty)
                EXPECT_FALSE(inked(image, p.x, p.y, 0)) << "something at " << p.x << ", " << p.y;
            const int red = countColour(image, image.rect(), qRgb(255, 0, 0));
            if (!hidden)
                withText = red;
            else
                EXPECT_GT(withText - red, 20) << "no text";
        }
    }
}

TEST(DrawingLook, SolidsFillByFillModeAndWipeoutsMaskWhatLiesBeneath)
{
    for (const bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "fill on" : "fill off");
        Drawing d;
        d.db->setFILLMODE(fill);
        OdDbSolidPtr solid = OdDbSolid::createObject();
        const OdGePoint3d corners[] = {{-80, -80, 0}, {-40, -80, 0}, {-80, -40, 0}, {-40, -40, 0}};
        for (OdUInt16 i = 0; i < 4; ++i)
            solid->setPointAt(i, corners[i]);
        d.Append(solid.get(), 1);
        // A line and a text, then a wipeout over their middles.
        d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(80, 0, 0), 2);
        OdDbTextPtr text = newText(OdDb::kTextLeft, OdDb::kTextBase);
        text->setPosition(OdGePoint3d(25, -8, 0));
        d.Append(text.get(), 2);
        OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
        ASSERT_TRUE(wipeout->setOrientation(OdGePoint3d(20, -10, 0), OdGeVector3d(40, 0, 0), OdGeVector3d(0, 20, 0)));
        d.Append(wipeout.get(), 3);
        const QImage image = draw(d);
        const QRect inside = deviceRect(-78, -78, -42, -42);
        EXPECT_EQ(countColour(image, inside, qRgb(255, 0, 0)), fill ? inside.width() * inside.height() : 0);
        EXPECT_GT(countColour(image, deviceRect(-81, -60, -79, -58), qRgb(255, 0, 0)), 0) << "no outline";
        const QRgb yellow = qRgb(255, 255, 0);
        EXPECT_GT(countColour(image, deviceRect(5, -2, 15, 2), yellow), 0);
        EXPECT_GT(countColour(image, deviceRect(65, -2, 75, 2), yellow), 0);
        EXPECT_EQ(countColour(image, deviceRect(21, -9, 59, 9), yellow), 0) << "seen through the wipeout";
        // Framed, as a drawing without wipeout variables shows it.
        EXPECT_GT(countColour(image, deviceRect(18, -5, 22, 5), qRgb(0, 255, 0)), 0);
    }
}

TEST(DrawingLook, PointsShowTheFigureOfThePointStyle)
{
    // PDMODE 3 is an x; 35 adds a circle round it. PDSIZE 20 units: 40
    // pixels across.
    for (const int mode : {0, 3, 35}) {
        SCOPED_TRACE(mode);
        Drawing d;
        d.db->setPDMODE(OdInt16(mode));
        d.db->setPDSIZE(20.0);
        d.Point(OdGePoint3d(0, 0, 0), 1);
        const QImage image = draw(d);
        const QRgb red = qRgb(255, 0, 0);
        const auto at = [&](double x, double y) {
            return countColour(image, QRect(int(deviceX(x)) - 1, int(deviceY(y)) - 1, 3, 3), red) > 0;
        };
        EXPECT_TRUE(at(0, 0));
        EXPECT_EQ(at(6, 6), mode != 0) << "the x";
        EXPECT_EQ(at(-6, -6), mode != 0) << "the x";
        EXPECT_FALSE(at(6, 0));
        EXPECT_EQ(at(0, 10), mode == 35) << "the circle";
        EXPECT_EQ(at(-10, 0), mode == 35) << "the circle";
    }
}

TEST(DrawingLook, LineWeightsShowOnlyWhileTheDrawingShowsThem)
{
    // 1 mm is 4 pixels at 96 to the inch; 0.25 mm stays the thinnest.
    struct Case
    {
        bool display;
        int weight;
        int pixels;
    };
    const Case cases[] = {{true, 100, 4}, {true, 25, 1}, {false, 100, 1}, {true, 200, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.display << " " << c.weight);
        Drawing d;
        d.db->setLWDISPLAY(c.display);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(-50, 0, 0));
        line->setEndPoint(OdGePoint3d(50, 0, 0));
        line->setLineWeight(OdDb::LineWeight(c.weight));
        d.Append(line.get(), 1);
        const QImage image = draw(d);
        const QRect column(int(deviceX(0)), int(deviceY(0)) - 10, 1, 21);
        EXPECT_EQ(countColour(image, column, qRgb(255, 0, 0)), c.pixels);
    }
}

TEST(DrawingLook, SeeThroughEntitiesAreBlendedWithWhatLiesBeneath)
{
    // A solid red square on black: as solid as its transparency says, by
    // block through a reference.
    struct Case
    {
        const char* what;
        int alpha;      // -1: by block
        int outerAlpha; // the reference's, for a square by block
        int expected;   // red on black
    };
    const Case cases[] = {{"solid", 255, 255, 255}, {"half", 128, 255, 128}, {"by block", -1, 64, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawing d;
        OdDbSolidPtr solid = OdDbSolid::createObject();
        const OdGePoint3d corners[] = {{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0}, {20, 20, 0}};
        for (OdUInt16 i = 0; i < 4; ++i)
            solid->setPointAt(i, corners[i]);
        solid->setColorIndex(1);
        if (c.alpha < 0) {
            OdCmTransparency byBlock;
            byBlock.setMethod(OdCmTransparency::kByBlock);
            solid->setTransparency(byBlock);
            const OdDbObjectId block = d.Block("SQUARE", {OdDbEntityPtr(solid)});
            OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
            reference->setBlockTableRecord(block);
            reference->setTransparency(OdCmTransparency(OdUInt8(c.outerAlpha)));
            d.Append(reference.get());
        } else {
            solid->setTransparency(OdCmTransparency(OdUInt8(c.alpha)));
            d.Append(solid.get());
        }
        const QImage image = draw(d);
        const QRgb middle = image.pixel(int(deviceX(0)), int(deviceY(0)));
        EXPECT_NEAR(qRed(middle), c.expected, 1);
        EXPECT_EQ(qGreen(middle), 0);
    }
}
