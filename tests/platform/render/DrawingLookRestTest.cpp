// Gradient kinds and their shift, line types along old-style polylines, and
// the display variables a view follows while the drawing is open.

#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmGradientFill.h"
#include "render/CHmPictureRenderer.h"
#include "render/CHmPrimitiveTests.h"

#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbRenderToImage.h"
#include "drawing/OdDbSolid.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using CHmGradientFill::Kind;
using CHmGradientFill::Ring;

// KindOf returns the kind and reports the inversion through its second argument. Letter case makes
// no difference, as "invspherical" shows. An empty name, an unknown one and INVLINEAR all end as
// plain linear without inversion, so INV counts only before the kinds that have an inverse.
TEST(GradientFill, NamesGiveTheirKindsAndInverses)
{
    struct Case
    {
        const char* name;
        Kind kind;
        bool inverse;
    };
    const Case cases[] = {
        {"LINEAR", Kind::kLinear, false},         {"CYLINDER", Kind::kCylinder, false},
        {"INVCYLINDER", Kind::kCylinder, true},   {"SPHERICAL", Kind::kSpherical, false},
        {"invspherical", Kind::kSpherical, true}, {"HEMISPHERICAL", Kind::kHemispherical, false},
        {"INVHEMISPHERICAL", Kind::kHemispherical, true}, {"CURVED", Kind::kCurved, false},
        {"INVCURVED", Kind::kCurved, true},       {"", Kind::kLinear, false},
        {"INVLINEAR", Kind::kLinear, false},      {"NOSUCHKIND", Kind::kLinear, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so a KindOf that left the flag untouched
        // would fail the check below.
        bool inverse = !c.inverse;
        EXPECT_EQ(CHmGradientFill::KindOf(OdString(c.name), inverse), c.kind);
        EXPECT_EQ(inverse, c.inverse);
    }
}

TEST(GradientFill, TheSecondColoursShareFollowsTheKind)
{
    struct Case
    {
        Kind kind;
        bool inverse;
        double u;
        double share;
    };
    const Case cases[] = {
        {Kind::kLinear, false, 0.0, 0.0},      {Kind::kLinear, false, 0.25, 0.25},
        {Kind::kCylinder, false, 0.5, 1.0},    {Kind::kCylinder, false, 0.0, 0.0},
        {Kind::kCylinder, true, 0.5, 0.0},     {Kind::kSpherical, false, 0.0, 1.0},
        {Kind::kSpherical, false, 1.0, 0.0},   {Kind::kSpherical, true, 0.0, 0.0},
        {Kind::kHemispherical, false, 0.5, 0.5}, {Kind::kCurved, false, 0.5, 0.25},
        {Kind::kCurved, true, 0.5, 0.75},      {Kind::kLinear, false, 7.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CHmGradientFill::SecondShare(c.kind, c.inverse, c.u), c.share)
            << int(c.kind) << (c.inverse ? " inverse at " : " at ") << c.u;
}

// Blue to yellow over a square 40 across with a square hole in its middle:
// the red channel is the second colour's share.
TEST(GradientFill, RoundAndShiftedKindsColourEachPlaceAsTheirKindSays)
{
    // The second ring is the hole, x 18 to 22 and y 30 to 34; no place sampled below lies in it.
    const std::vector<Ring> square = {
        {OdGePoint2d(0, 0), OdGePoint2d(40, 0), OdGePoint2d(40, 40), OdGePoint2d(0, 40)},
        {OdGePoint2d(18, 30), OdGePoint2d(22, 30), OdGePoint2d(22, 34), OdGePoint2d(18, 34)},
    };
    struct Case
    {
        const char* name;
        double shift;
        OdGePoint2d at;
        double low;
        double high;
    };
    // Shift moves the blend across the square. At x 10 of 40 the linear kind has a share near 0.25
    // unshifted and near 0.5 with shift 1; the spherical kind's full second colour, at (20, 20)
    // unshifted, is found at (10, 30).
    const Case cases[] = {
        {"SPHERICAL", 0.0, {20, 20}, 0.9, 1.0},     {"SPHERICAL", 0.0, {1, 1}, 0.0, 0.1},
        {"INVSPHERICAL", 0.0, {20, 20}, 0.0, 0.1},  {"HEMISPHERICAL", 0.0, {20, 1}, 0.9, 1.0},
        {"HEMISPHERICAL", 0.0, {1, 39}, 0.0, 0.1},  {"CURVED", 0.0, {20, 20}, 0.2, 0.3},
        {"CYLINDER", 0.0, {20, 5}, 0.9, 1.0},       {"LINEAR", 0.0, {10, 5}, 0.2, 0.3},
        {"LINEAR", 1.0, {10, 5}, 0.45, 0.55},       {"SPHERICAL", 1.0, {10, 30}, 0.9, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " shifted " << c.shift << " at " << c.at.x << "," << c.at.y);
        OdDbHatch::Gradient gradient;
        gradient.name = OdString(c.name);
        gradient.shift = c.shift;
        // From blue to yellow, red and green climb together from 0 to 255, which is why the two
        // channels must come out equal below.
        gradient.colours = {OdCmEntityColor(0, 0, 255), OdCmEntityColor(255, 255, 0)};
        CHmGradientFill::Blend blend;
        ASSERT_TRUE(CHmGradientFill::BlendOf(square, gradient, blend));
        const uint32_t colour = blend.ColourAt(c.at);
        const uint32_t red = (colour >> 16) & 0xFF;
        EXPECT_GE(red / 255.0, c.low);
        EXPECT_LE(red / 255.0, c.high);
        EXPECT_EQ(red, (colour >> 8) & 0xFF);
        // Kept in a cache's points and read back, it blends alike.
        std::vector<OdGePoint2d> kept;
        // The function passed in maps each point on its way into the cache; the identity keeps the
        // coordinates as they are, so the colour read back must match exactly.
        CHmGradientFill::Keep(blend, [](const OdGePoint2d& p) { return p; }, kept);
        // Kept receives a bare pointer without a length, so the count has to be right before it
        // reads.
        ASSERT_EQ(kept.size(), CHmGradientFill::kKeptPoints);
        EXPECT_EQ(CHmGradientFill::Kept(kept.data()).ColourAt(c.at), colour);
    }
}

TEST(GradientFill, AGradientWithoutColoursFillsInTheHatchsColour)
{
    const std::vector<Ring> square = {{OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4)}};
    OdDbHatch::Gradient gradient;
    gradient.name = OdString("SPHERICAL");
    CHmGradientFill::Blend blend;
    EXPECT_FALSE(CHmGradientFill::BlendOf(square, gradient, blend));
}

// Vertices 5 apart under a line type of 6 and a gap of 4: the runs the
// cache keeps for the polyline.
size_t runsOf(bool generation)
{
    RenderTest::Drawing d;
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    // The pattern repeats every 10 units. Over the 20 units of the polyline it would lay two
    // dashes, yet one run is expected with generation on: the count is of stretches the pattern
    // runs through, not of dashes.
    polyline->setLinetype(d.Linetype("DASHED6", {6.0, -4.0}));
    if (generation)
        polyline->setLinetypeGenerationOn();
    const OdDbObjectId id = d.Append(polyline.get());
    // Five vertices, at x 0 to 20, make the four segments behind the four runs expected without
    // generation.
    for (int i = 0; i < 5; ++i) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(OdGePoint3d(5.0 * i, 0, 0));
        polyline->appendVertex(vertex.get());
    }
    CHmDrawingCache cache(d.db.get());
    const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(cache.IndexOf(id)));
    return item.primitiveCount;
}

TEST(DrawingLookRest, OldPolylinesRestartTheirLineTypeAtEachVertexUnlessGenerationIsOn)
{
    EXPECT_EQ(runsOf(false), 4u) << "one run a segment";
    EXPECT_EQ(runsOf(true), 1u) << "one run along the whole polyline";
}

TEST(DrawingLookRest, PointStyleAndLineWeightDisplayChangesRedrawTheView)
{
    RenderTest::Drawing d;
    d.Point(OdGePoint3d(0, 0, 0), 1);
    CHmDrawingCache cache(d.db.get());
    cache.Refresh();
    int told = 0;
    // The address of told is the key under which the listener is later removed.
    cache.AddChangeListener(&told, [&told] { ++told; });
    const uint64_t before = cache.Generation();
    d.db->setPDMODE(34);
    // Each setter must tell the listener once and at once, as no Refresh is called in between.
    EXPECT_EQ(told, 1);
    d.db->setPDSIZE(4.0);
    EXPECT_EQ(told, 2);
    d.db->setLWDISPLAY(true);
    EXPECT_EQ(told, 3);
    EXPECT_GT(cache.Generation(), before);
    // Fills wait for a rebuild.
    d.db->setFILLMODE(false);
    EXPECT_EQ(told, 3);
    // told is destroyed before the cache, being declared after it, so the listener that refers to
    // it must be gone by then.
    cache.RemoveChangeListener(&told);
}

// A picture of the drawing (a thumbnail, a preview) fills a solid as the
// view does, where the plain drawing shows its outline alone, and leaves a
// see-through background see-through.
TEST(DrawingLookRest, PicturesOfTheDrawingAreDrawnAsTheViewDrawsIt)
{
    RenderTest::Drawing d;
    OdDbSolidPtr solid = OdDbSolid::createObject();
    // Corners go in rows, not round the edge: the third lies above the first and the fourth above
    // the second.
    const OdGePoint3d corners[] = {{-40, -40, 0}, {40, -40, 0}, {-40, 40, 0}, {40, 40, 0}};
    for (OdUInt16 i = 0; i < 4; ++i)
        solid->setPointAt(i, corners[i]);
    d.Append(solid.get(), 1);
    // 100 units over 100 pixels puts world (x, y) at pixel (50 + x, 50 - y).
    const OdGeExtents3d area(OdGePoint3d(-50, -50, 0), OdGePoint3d(50, 50, 0));
    const QColor clear(205, 205, 205, 0);
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "drawn as the view draws" : "plain");
        odDbSetPictureRenderer(installed ? &CHmPictureRenderer::Draw : nullptr);
        const QImage picture = odDbRenderToImage(d.db.get(), area, QSize(100, 100), clear);
        ASSERT_EQ(picture.size(), QSize(100, 100));
        // Comparing with installed checks both ways: red with the renderer set, anything but red
        // without it.
        EXPECT_EQ(picture.pixel(50, 50) == qRgb(255, 0, 0), installed) << "the solid's inside";
        // Pixel (2, 2) is world (-48, 48), outside the solid, which ends at 40.
        EXPECT_EQ(qAlpha(picture.pixel(2, 2)), 0) << "the background";
        // The outline either way: 40 units right of the centre, one pixel a unit.
        bool outline = false;
        // The edge at x 40 falls on pixel 90, with two pixels of slack each side; alpha is forced
        // to full so that only the colour is compared.
        for (int x = 88; x <= 92; ++x)
            outline = outline || (picture.pixel(x, 60) | 0xFF000000) == qRgb(255, 0, 0);
        EXPECT_TRUE(outline);
    }
    // The renderer is set for the whole process, so it is taken out again for the tests that
    // follow.
    odDbSetPictureRenderer(nullptr);
}

} // namespace
