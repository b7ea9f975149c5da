// Views of a drawing: where lines, arcs and texts land in the picture (and
// where nothing may be drawn), colours by entity, layer and block, hidden
// layers, the picture following changes to the drawing and undo, panning
// that moves the picture, and the view refusing to become degenerate.

#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using RenderTest::Drawing;

namespace {

// Expected colours. Comparisons mask both sides with 0xFFFFFF, so the alpha byte plays no part.
// They match the colour indexes used in the fixture: 1 red, 2 yellow, 3 green, 4 cyan, 5 blue.
const QRgb kBackground = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kCyan = qRgb(0, 255, 255);
const QRgb kBlue = qRgb(0, 0, 255);

// World (x, y) lands on device (100 + 2x, 100 - 2y) in these tests.
QPoint device(double x, double y)
{
    // The factor 2 is 200 device pixels over a field 100 units high, and y flips because device
    // rows count downwards: (0, -30) lands on (100, 160). This holds only for a view centred on
    // the origin with the fixture's size and height. The floor picks the pixel that contains the
    // point, also for negative results.
    return QPoint(int(std::floor(100 + 2 * x)), int(std::floor(100 - 2 * y)));
}

// How many pixels of the colour lie within radius pixels of the point.
int countNear(const QImage& image, const QPoint& at, QRgb colour, int radius = 1)
{
    int count = 0;
    // A square, not a disc: radius 1 looks at 9 pixels, radius 2 at 25. The bounds test comes
    // before pixel(), which must not be asked for a position outside the image, so a point near
    // the edge simply counts fewer pixels.
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
    return count;
}

// Both corners belong to the rectangle, as QRect's two-point constructor takes them, so a
// rectangle whose corners share a row is one pixel high. Parts outside the image count nothing.
int countIn(const QImage& image, const QRect& rect, QRgb colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
    return count;
}

// Every test gets its own copy of this scene, drawing, cache and view, so a test may edit or erase
// entities freely. The coordinates checked in the tests come from SetUp; moving an entity there
// means recalculating them.
class ViewTest : public ::testing::Test
{
protected:
    // Uses fatal assertions, so a view that cannot be set up keeps the test body from running on
    // it.
    void SetUp() override
    {
        // The only entity whose id is kept, for the tests that move and erase it. It runs from
        // pixel column 20 to 180 in row 160.
        red = d.Line(OdGePoint3d(-40, -30, 0), OdGePoint3d(40, -30, 0), 1);
        // Upper half of a circle round the origin.
        d.Arc(OdGePoint3d(0, 0, 0), 20, 0.0, M_PI, 3);
        // The baseline is at y = 30 and the height is 8, so the letters lie between y = 30 and 38.
        // HELLO has no descenders, which lets a test demand that nothing is drawn below.
        d.Text(OdGePoint3d(-30, 30, 0), 8, "HELLO", 5);
        // The third argument turns the layer off, the fourth freezes it. Both lines on these
        // layers cross parts of the picture that are otherwise empty at x = -35, where the
        // background is checked.
        const OdDbObjectId hidden = d.Layer("HIDDEN", 6, true);
        d.Line(OdGePoint3d(-40, 10, 0), OdGePoint3d(40, 10, 0), 6, hidden);
        const OdDbObjectId frozen = d.Layer("FROZEN", 6, false, true);
        d.Line(OdGePoint3d(-40, 5, 0), OdGePoint3d(40, 5, 0), 6, frozen);
        const OdDbObjectId cyanLayer = d.Layer("CYAN", 4);
        // Colour 256 means by layer, so this line must come out in the layer's colour 4.
        d.Line(OdGePoint3d(45, -10, 0), OdGePoint3d(45, 10, 0), 256, cyanLayer);
        // By-block line in a block, placed twice as large in yellow.
        const OdDbObjectId block = d.Block("B", {RenderTest::NewLine(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), 0)});
        // Colour 0 inside the block means by block, so the line takes the insert's colour 2.
        // Scaled by 2, its 10 units run from (-40, -10) to (-20, -10).
        d.Insert(block, OdGePoint3d(-40, -10, 0), 2.0, 2);
        cache = std::make_shared<CHmDrawingCache>(d.db.get());
        view = std::make_unique<CHmView>(cache);
        view->SetBackground(Qt::black);
        // Size and field together fix the scale of 2 pixels a unit that device() relies on.
        ASSERT_TRUE(view->SetDeviceSize(QSize(200, 200)));
        ASSERT_TRUE(view->SetView(OdGePoint2d(0, 0), 100.0));
    }

    // Declared first and so destroyed last: the cache is built on a plain pointer to this
    // drawing's database.
    Drawing d;
    OdDbObjectId red;
    std::shared_ptr<CHmDrawingCache> cache;
    std::unique_ptr<CHmView> view;
};

} // namespace

TEST_F(ViewTest, LinesArcsTextsAndBlocksLandWhereTheyBelongInTheirColours)
{
    const QImage image = view->Image();
    ASSERT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(image.pixel(device(0, -30)) & 0xFFFFFF, kRed & 0xFFFFFF);
    // Column 22, just inside the line's left end at column 20.
    EXPECT_EQ(image.pixel(device(-39, -30)) & 0xFFFFFF, kRed & 0xFFFFFF);
    // Nothing beyond the line's ends.
    EXPECT_EQ(countNear(image, device(-44, -30), kRed, 2), 0);
    // The arc's top and its point at 45 degrees; not the lower half.
    EXPECT_GT(countNear(image, device(0, 20), kGreen), 0);
    // The point is about (14.14, 14.14), which lands on pixel (128, 71); the neighbours are
    // searched too, since a curve may be rasterised one pixel aside.
    EXPECT_GT(countNear(image, device(20 * std::cos(M_PI / 4), 20 * std::sin(M_PI / 4)), kGreen), 0);
    EXPECT_EQ(countNear(image, device(0, -20), kGreen, 2), 0);
    EXPECT_EQ(countNear(image, device(19, -5), kGreen, 2), 0);
    // The text fills part of its box above its baseline, and nothing below.
    EXPECT_GT(countIn(image, QRect(device(-30, 38), device(0, 30)), kBlue), 10);
    // Starts two units, or four pixels, under the baseline so that the edge of the letters cannot
    // count.
    EXPECT_EQ(countIn(image, QRect(device(-32, 28), device(10, 20)), kBlue), 0);
    // Layer colour, and the block's by-block line in the reference's colour.
    EXPECT_EQ(image.pixel(device(45, 0)) & 0xFFFFFF, kCyan & 0xFFFFFF);
    // Ten units from the insertion point, halfway along the doubled line.
    EXPECT_EQ(image.pixel(device(-30, -10)) & 0xFFFFFF, kYellow & 0xFFFFFF);
    // Columns 63 to 65, just past the doubled line's end at column 60: a scale larger than 2 would
    // show here.
    EXPECT_EQ(countNear(image, device(-18, -10), kYellow, 1), 0);
    // Layers that are off or frozen show nothing.
    EXPECT_EQ(image.pixel(device(-35, 10)) & 0xFFFFFF, kBackground & 0xFFFFFF);
    EXPECT_EQ(image.pixel(device(-35, 5)) & 0xFFFFFF, kBackground & 0xFFFFFF);
}

TEST_F(ViewTest, ThePictureFollowsChangesErasureAndUndo)
{
    // Drawing once before any change means the later pictures have to notice it, not merely read
    // the drawing for the first time.
    EXPECT_EQ(view->Image().pixel(device(0, -30)) & 0xFFFFFF, kRed & 0xFFFFFF);

    // Marks where undo() returns to, so that only the move of the line is taken back.
    d.db->startUndoRecord();
    {
        // The block closes the line again before the next picture is asked for; the change has to
        // be complete by then.
        OdDbLinePtr line = red.safeOpenObject(OdDb::kForWrite);
        line->setStartPoint(OdGePoint3d(-40, -35, 0));
        line->setEndPoint(OdGePoint3d(40, -35, 0));
    }
    EXPECT_EQ(view->Image().pixel(device(0, -30)) & 0xFFFFFF, kBackground & 0xFFFFFF);
    // Both places are checked after each change: the old one must be cleared as well as the new
    // one drawn.
    EXPECT_EQ(view->Image().pixel(device(0, -35)) & 0xFFFFFF, kRed & 0xFFFFFF);

    d.db->undo();
    EXPECT_EQ(view->Image().pixel(device(0, -30)) & 0xFFFFFF, kRed & 0xFFFFFF);
    EXPECT_EQ(view->Image().pixel(device(0, -35)) & 0xFFFFFF, kBackground & 0xFFFFFF);

    EXPECT_EQ(red.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    EXPECT_EQ(view->Image().pixel(device(0, -30)) & 0xFFFFFF, kBackground & 0xFFFFFF);
    // An erased object opens only when asked for explicitly, which the second argument does;
    // erase(false) then brings it back.
    EXPECT_EQ(red.openObject(OdDb::kForWrite, true)->erase(false), eOk);
    EXPECT_EQ(view->Image().pixel(device(0, -30)) & 0xFFFFFF, kRed & 0xFFFFFF);

    // A new entity, and a layer turned off.
    const OdDbObjectId added = d.Line(OdGePoint3d(-40, -45, 0), OdGePoint3d(40, -45, 0), 1);
    EXPECT_EQ(view->Image().pixel(device(0, -45)) & 0xFFFFFF, kRed & 0xFFFFFF);
    {
        // The new line was added without naming a layer. Turning layer 0 off must hide it although
        // the line itself is not touched.
        OdDbLayerTableRecordPtr layer = d.db->getLayerZeroId().safeOpenObject(OdDb::kForWrite);
        layer->setIsOff(true);
    }
    EXPECT_EQ(view->Image().pixel(device(0, -45)) & 0xFFFFFF, kBackground & 0xFFFFFF);
    EXPECT_FALSE(added.isNull());
}

TEST_F(ViewTest, AChangedBlockRedrawsItsReferences)
{
    // Declared outside the inner block so that the table closes there while the record stays open
    // for writing.
    OdSmartPtr<OdDbBlockTableRecord> block;
    {
        OdDbSymbolTablePtr blocks = d.db->getBlockTableId().safeOpenObject();
        block = blocks->getAt(OdString("B")).safeOpenObject(OdDb::kForWrite);
    }
    block->appendOdDbEntity(RenderTest::NewLine(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 5, 0), 0));
    // Closes the record before the picture is drawn, as the block's end does for the line in the
    // test above.
    block.release();
    // The new line runs up from the reference's position, twice as long.
    EXPECT_EQ(view->Image().pixel(device(-40, -5)) & 0xFFFFFF, kYellow & 0xFFFFFF);
}

TEST_F(ViewTest, PanningMovesTheDrawingByWholePixels)
{
    // Draws the whole picture first, so that the pan has pixels to move.
    view->Image();
    // Ten pixels right and six up: at half a unit a pixel the centre goes from (0, 0) to (-5, -3).
    // The line at (100, 160) must then be found at (110, 154).
    ASSERT_TRUE(view->PanPixels(10, -6));
    const QImage moved = view->Image();
    // Only the uncovered strips were drawn, and the drawing moved with them.
    EXPECT_EQ(moved.pixel(device(0, -30) + QPoint(10, -6)) & 0xFFFFFF, kRed & 0xFFFFFF);
    EXPECT_EQ(moved.pixel(device(-30, -10) + QPoint(10, -6)) & 0xFFFFFF, kYellow & 0xFFFFFF);
    EXPECT_EQ(moved.pixel(device(0, -30)) & 0xFFFFFF, kBackground & 0xFFFFFF);
    // A fresh view of the same place agrees on what each entity covers.
    CHmView fresh(cache);
    // Shares the cache but has no earlier picture to move, so everything in it is drawn anew.
    fresh.SetBackground(Qt::black);
    fresh.SetDeviceSize(QSize(200, 200));
    ASSERT_TRUE(fresh.SetView(view->Center(), view->FieldHeight()));
    const QImage drawn = fresh.Image();
    // Counts for each colour are compared, with four pixels of tolerance, instead of demanding
    // identical images.
    for (QRgb colour : {kRed, kGreen, kYellow, kCyan})
        EXPECT_NEAR(countIn(moved, moved.rect(), colour), countIn(drawn, drawn.rect(), colour), 4);
}

TEST_F(ViewTest, DashedLineTypesLeaveGapsAlongTheLine)
{
    // Positive lengths are dashes and negative ones gaps, in drawing units: 4 units make 8 pixels
    // here.
    const OdDbObjectId dashedId = d.Linetype("DASHED4", {4.0, -4.0});
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(-40, -40, 0));
    line->setEndPoint(OdGePoint3d(40, -40, 0));
    line->setColorIndex(1);
    line->setLinetype(dashedId);
    d.Append(line.get());
    // Eight pixels of dash, eight of gap: both along the line, neither alone.
    const QImage image = view->Image();
    // One row from column 30 to 170, 141 pixels. About half should be red; a solid line would
    // exceed the upper bound and a lost one miss the lower. The local name hides the fixture's
    // red.
    const int red = countIn(image, QRect(device(-35, -40), device(35, -40)), kRed);
    EXPECT_GT(red, 40);
    EXPECT_LT(red, 100);
}

TEST_F(ViewTest, ASheetViewShowsThePaperSpaceAlone)
{
    {
        // Closed at the end of the block, before the sheet's cache reads the paper space.
        OdDbBlockTableRecordPtr paper = d.db->getPaperSpaceId().safeOpenObject(OdDb::kForWrite);
        paper->appendOdDbEntity(RenderTest::NewLine(OdGePoint3d(-40, 45, 0), OdGePoint3d(40, 45, 0), 2));
    }
    // The cache decides which block's entities are shown, so the sheet needs one of its own; the
    // flag marks the view as a sheet.
    CHmView sheet(std::make_shared<CHmDrawingCache>(d.db.get(), d.db->getPaperSpaceId()), true);
    EXPECT_TRUE(sheet.IsSheetView());
    sheet.SetBackground(Qt::black);
    sheet.SetDeviceSize(QSize(200, 200));
    ASSERT_TRUE(sheet.SetView(OdGePoint2d(0, 0), 100.0));
    const QImage paper = sheet.Image();
    EXPECT_EQ(paper.pixel(device(0, 45)) & 0xFFFFFF, kYellow & 0xFFFFFF);
    EXPECT_EQ(paper.pixel(device(0, -30)) & 0xFFFFFF, kBackground & 0xFFFFFF);
    // The separation works the other way too: the model view must not show the line of the paper
    // space.
    EXPECT_EQ(view->Image().pixel(device(0, 45)) & 0xFFFFFF, kBackground & 0xFFFFFF);
}

TEST_F(ViewTest, DeviceAndWorldPointsConvertBothWays)
{
    const OdGePoint3d world = view->DeviceToWorld(QPointF(150, 30));
    // (150 - 100) / 2 = 25 and, with y flipped, (100 - 30) / 2 = 35.
    EXPECT_DOUBLE_EQ(world.x, 25.0);
    EXPECT_DOUBLE_EQ(world.y, 35.0);
    const QPointF back = view->WorldToDevice(world);
    EXPECT_DOUBLE_EQ(back.x(), 150.0);
    EXPECT_DOUBLE_EQ(back.y(), 30.0);
    // The matrix must agree with DeviceToWorld, within a small tolerance for the rounding of the
    // matrix product.
    const OdGePoint3d viaMatrix = view->InverseDeviceMatrix() * OdGePoint3d(150, 30, 0);
    EXPECT_NEAR(viaMatrix.x, 25.0, 1e-9);
    EXPECT_NEAR(viaMatrix.y, 35.0, 1e-9);
    EXPECT_DOUBLE_EQ(view->DeviceToWorldLength(10), 5.0);
    EXPECT_TRUE(view->ContainsDevicePoint(QPointF(0, 199.5)));
    // The device is half open: 199.5 is still inside, 200 is already outside.
    EXPECT_FALSE(view->ContainsDevicePoint(QPointF(200, 10)));
}

TEST_F(ViewTest, ZoomKeepsThePointAboutWhichItZoomsAndExtentsShowEverything)
{
    const QPointF before = view->WorldToDevice(OdGePoint3d(10, 10, 0));
    ASSERT_TRUE(view->Zoom(2.0, OdGePoint2d(10, 10)));
    // A factor above 1 magnifies: 100 / 2 = 50.
    EXPECT_DOUBLE_EQ(view->FieldHeight(), 50.0);
    const QPointF after = view->WorldToDevice(OdGePoint3d(10, 10, 0));
    EXPECT_NEAR(before.x(), after.x(), 1e-9);
    EXPECT_NEAR(before.y(), after.y(), 1e-9);

    ASSERT_TRUE(view->ZoomWindow(OdGePoint2d(0, 0), OdGePoint2d(40, 20)));
    EXPECT_DOUBLE_EQ(view->FieldHeight(), 40.0); // square device: the wider side counts
    EXPECT_DOUBLE_EQ(view->Center().x, 20.0);

    ASSERT_TRUE(view->ZoomExtents());
    OdGeExtents2d extents;
    ASSERT_TRUE(view->Extents(extents));
    // The visible area must enclose the extents on all four sides; it may be larger, since the
    // device's shape seldom matches the drawing's.
    const OdGeExtents2d visible = view->VisibleArea();
    EXPECT_LE(visible.minPoint().x, extents.minPoint().x);
    EXPECT_GE(visible.maxPoint().x, extents.maxPoint().x);
    EXPECT_LE(visible.minPoint().y, extents.minPoint().y);
    EXPECT_GE(visible.maxPoint().y, extents.maxPoint().y);
}

TEST_F(ViewTest, DegenerateViewsAreRefusedAndLeaveTheViewAlone)
{
    // NaN needs cases of its own because every ordered comparison with it is false, so a plain
    // "height <= 0" test would let it through.
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case
    {
        const char* what;
        std::function<bool(CHmView&)> change;
    };
    const Case cases[] = {
        {"zero height", [](CHmView& v) { return v.SetView(OdGePoint2d(0, 0), 0.0); }},
        {"negative height", [](CHmView& v) { return v.SetView(OdGePoint2d(0, 0), -5.0); }},
        {"NaN centre", [nan](CHmView& v) { return v.SetView(OdGePoint2d(nan, 0), 10.0); }},
        {"infinite height", [inf](CHmView& v) { return v.SetView(OdGePoint2d(0, 0), inf); }},
        {"zoom by 0", [](CHmView& v) { return v.Zoom(0.0); }},
        {"zoom by a negative factor", [](CHmView& v) { return v.Zoom(-2.0); }},
        {"zoom by infinity", [inf](CHmView& v) { return v.Zoom(inf); }},
        {"zoom past the smallest field", [](CHmView& v) { return v.Zoom(1e12); }},
        {"window of one point", [](CHmView& v) { return v.ZoomWindow(OdGePoint2d(3, 3), OdGePoint2d(3, 3)); }},
        {"pan by NaN", [nan](CHmView& v) { return v.PanPixels(nan, 0); }},
        {"empty device", [](CHmView& v) { return v.SetDeviceSize(QSize(0, 10)); }},
    };
    // All cases run on the same view, which must still have the fixture's height, centre and size
    // after each refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.change(*view));
        EXPECT_DOUBLE_EQ(view->FieldHeight(), 100.0);
        EXPECT_DOUBLE_EQ(view->Center().x, 0.0);
        EXPECT_EQ(view->DeviceSize(), QSize(200, 200));
    }
    // An empty drawing has no extents to show.
    Drawing empty;
    CHmView blank(std::make_shared<CHmDrawingCache>(empty.db.get()));
    EXPECT_FALSE(blank.ZoomExtents());
    // Even without extents or a device size set, the view hands out an image that is not null.
    EXPECT_FALSE(blank.Image().isNull());
}

TEST(ViewLaziness, TheCacheFillsOnFirstUseAndAFreshViewThenShowsEverything)
{
    Drawing d;
    d.Line(OdGePoint3d(100, 100, 0), OdGePoint3d(300, 200, 0), 1);
    auto cache = std::make_shared<CHmDrawingCache>(d.db.get());
    CHmView view(cache);
    ASSERT_TRUE(view.SetDeviceSize(QSize(200, 200)));
    // Made, sized and changed without being looked at: nothing is read yet.
    d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0), 3);
    // Has to come before any question about the view's place, because that question fills the
    // cache.
    EXPECT_FALSE(cache->IsFilled());

    // The first question about where the view looks fits everything,
    // including what was added before.
    const OdGeExtents2d visible = view.VisibleArea();
    EXPECT_TRUE(cache->IsFilled());
    EXPECT_LE(visible.minPoint().x, 0.0);
    EXPECT_GE(visible.maxPoint().x, 300.0);
    // Both lines count, also the one added after the cache was made.
    EXPECT_EQ(cache->ItemCount(), 2u);

    // An empty drawing asked to fit later shows the field it was given.
    Drawing empty;
    auto blankCache = std::make_shared<CHmDrawingCache>(empty.db.get());
    CHmView blank(blankCache);
    blank.ZoomExtentsWhenUsed(10.0);
    // Checked before FieldHeight(), which makes the view try to fit. With nothing to fit, the
    // height of 10 passed in is used, centred on the origin.
    EXPECT_FALSE(blankCache->IsFilled());
    EXPECT_DOUBLE_EQ(blank.FieldHeight(), 10.0);
    EXPECT_DOUBLE_EQ(blank.Center().x, 0.0);

    // A view placed before its first use keeps that place.
    auto placedCache = std::make_shared<CHmDrawingCache>(d.db.get());
    CHmView placed(placedCache);
    ASSERT_TRUE(placed.SetView(OdGePoint2d(5, 5), 20.0));
    EXPECT_DOUBLE_EQ(placed.FieldHeight(), 20.0);
    // SetView has answered where the view looks, so even FieldHeight() had no need to read the
    // drawing.
    EXPECT_FALSE(placedCache->IsFilled());
}

TEST(ViewLaziness, AViewNobodyPlacedFitsEverythingAgainAtEachNewSizeAndAPlacedOneStays)
{
    Drawing d;
    d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(300, 0, 0), 1);
    d.Line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 100, 0), 1);
    CHmView view(std::make_shared<CHmDrawingCache>(d.db.get()));
    ASSERT_TRUE(view.SetDeviceSize(QSize(600, 200)));
    // Asking for the visible area also triggers a pending fit, so each call tests the view at its
    // current size.
    const auto showsAll = [&view] {
        const OdGeExtents2d seen = view.VisibleArea();
        return seen.minPoint().x <= 0.0 && seen.maxPoint().x >= 300.0 && seen.minPoint().y <= 0.0
            && seen.maxPoint().y >= 100.0;
    };
    EXPECT_TRUE(showsAll());
    // Narrowed (a palette docks beside it): still everything, not the first
    // fit's height cut at the sides.
    ASSERT_TRUE(view.SetDeviceSize(QSize(150, 200)));
    EXPECT_TRUE(view.IsAutoFit());
    EXPECT_TRUE(showsAll());

    // Placed, and told so even when it shows what it showed: a new size
    // then keeps its centre and height.
    int told = 0;
    // Attached after the automatic fits, so only the explicit ZoomExtents() is counted.
    view.SetChangeListener([&told] { ++told; });
    ASSERT_TRUE(view.ZoomExtents());
    EXPECT_EQ(told, 1);
    // Asking for the extents explicitly counts as placing the view and ends the automatic fitting.
    EXPECT_FALSE(view.IsAutoFit());
    const OdGePoint2d center = view.Center();
    const double height = view.FieldHeight();
    ASSERT_TRUE(view.SetDeviceSize(QSize(600, 200)));
    EXPECT_DOUBLE_EQ(view.Center().x, center.x);
    EXPECT_DOUBLE_EQ(view.Center().y, center.y);
    EXPECT_DOUBLE_EQ(view.FieldHeight(), height);
}

TEST_F(ViewTest, EveryChangeOfWhatTheViewShowsIsToldOnce)
{
    int told = 0;
    view->SetChangeListener([&told] { ++told; });
    const struct
    {
        const char* what;
        // Returns true when the step went as expected, which is why the refused zoom is negated.
        std::function<bool(CHmView&)> change;
        // How often the listener must be called. The order of the cases matters: both "same" cases
        // repeat what the case before them or an earlier one has set.
        int tells;
    } cases[] = {
        {"a new centre", [](CHmView& v) { return v.SetView(OdGePoint2d(5, 0), 100.0); }, 1},
        {"the same view again", [](CHmView& v) { return v.SetView(OdGePoint2d(5, 0), 100.0); }, 0},
        {"a zoom", [](CHmView& v) { return v.Zoom(2.0); }, 1},
        {"a pan by pixels", [](CHmView& v) { return v.PanPixels(3, 4); }, 1},
        {"a refused zoom", [](CHmView& v) { return !v.Zoom(0.0); }, 0},
        {"a new device size", [](CHmView& v) { return v.SetDeviceSize(QSize(300, 200)); }, 1},
        {"the same device size", [](CHmView& v) { return v.SetDeviceSize(QSize(300, 200)); }, 0},
        {"the extents", [](CHmView& v) { return v.ZoomExtents(); }, 1},
    };
    for (const auto& each : cases) {
        told = 0;
        EXPECT_TRUE(each.change(*view)) << each.what;
        EXPECT_EQ(told, each.tells) << each.what;
    }
}

TEST_F(ViewTest, PreviousViewsGoBackNewestFirstUpToTheirDepth)
{
    const size_t depth = CHmView::kPreviousViews;
    ASSERT_GE(depth, 10u);
    // A view remembered twice in a row is one step.
    view->RememberView();
    // Nothing changed since the call before, so the count stays at one.
    view->RememberView();
    EXPECT_EQ(view->PreviousViewCount(), 1u);
    // Remembers centres 1 to depth + 5 on top of the starting view, depth + 6 in all. The six
    // oldest, the start and 1 to 5, must fall out.
    for (size_t i = 1; i <= depth + 5; ++i) {
        ASSERT_TRUE(view->SetView(OdGePoint2d(double(i), 0), 100.0));
        view->RememberView();
    }
    EXPECT_EQ(view->PreviousViewCount(), depth);
    // Moves off the last remembered view, so that the first step back is a real change.
    ASSERT_TRUE(view->SetView(OdGePoint2d(-1, -1), 50.0));
    // Newest first, from depth + 5 down to 6: exactly depth steps, after which none are left.
    for (size_t i = depth + 5; i > 5; --i) {
        ASSERT_TRUE(view->ZoomPrevious()) << i;
        EXPECT_DOUBLE_EQ(view->Center().x, double(i));
        EXPECT_DOUBLE_EQ(view->FieldHeight(), 100.0);
    }
    EXPECT_FALSE(view->ZoomPrevious()) << "the oldest views are not kept";
    // The failed step leaves the view on the last one restored.
    EXPECT_DOUBLE_EQ(view->Center().x, 6.0);

    // A view remembered for a change that did not happen is skipped.
    ASSERT_TRUE(view->SetView(OdGePoint2d(7, 7), 10.0));
    view->RememberView();
    ASSERT_TRUE(view->SetView(OdGePoint2d(8, 8), 10.0));
    // The newest entry equals the current view, so going back passes over it and lands on centre
    // 7.
    view->RememberView();
    EXPECT_TRUE(view->ZoomPrevious());
    EXPECT_DOUBLE_EQ(view->Center().x, 7.0);
}

TEST_F(ViewTest, ABoxFillsTheDeviceUpToItsMarginOnItsLimitingSide)
{
    // A device twice as wide as high: boxes wider than 2:1 are limited by their width, the others
    // by their height.
    ASSERT_TRUE(view->SetDeviceSize(QSize(200, 100)));
    const struct
    {
        const char* what;
        OdGeExtents2d box;
        bool widthLimits;
    } cases[] = {
        {"wide", OdGeExtents2d(OdGePoint2d(0, 0), OdGePoint2d(100, 20)), true},
        {"tall", OdGeExtents2d(OdGePoint2d(-5, -50), OdGePoint2d(5, 50)), false},
        {"a line across", OdGeExtents2d(OdGePoint2d(0, 3), OdGePoint2d(40, 3)), true},
    };
    const int margin = 3;
    for (const auto& each : cases) {
        ASSERT_TRUE(view->ZoomBox(each.box, margin)) << each.what;
        // Low and high are meant in the world: since device y runs downwards, low has the larger
        // device y and belongs at the bottom margin.
        const QPointF low = view->WorldToDevice(OdGePoint3d(each.box.minPoint().x, each.box.minPoint().y, 0));
        const QPointF high = view->WorldToDevice(OdGePoint3d(each.box.maxPoint().x, each.box.maxPoint().y, 0));
        if (each.widthLimits) {
            // The wide box fills the 194 pixels between the margins at 1.94 pixels a unit. Its
            // height then takes only about 39 pixels, so the other axis just has to stay within
            // the margin.
            EXPECT_NEAR(low.x(), margin, 1e-6) << each.what;
            EXPECT_NEAR(high.x(), 200 - margin, 1e-6) << each.what;
            EXPECT_GE(high.y(), margin - 1e-6) << each.what;
        } else {
            // The tall box fills 94 pixels with 100 units, and its 10 units of width take under 10
            // pixels.
            EXPECT_NEAR(high.y(), margin, 1e-6) << each.what;
            EXPECT_NEAR(low.y(), 100 - margin, 1e-6) << each.what;
            EXPECT_GE(low.x(), margin - 1e-6) << each.what;
        }
    }
    // A single point: a field of one unit round it.
    ASSERT_TRUE(view->ZoomBox(OdGeExtents2d(OdGePoint2d(4, 4), OdGePoint2d(4, 4))));
    EXPECT_DOUBLE_EQ(view->FieldHeight(), 1.0);
    EXPECT_DOUBLE_EQ(view->Center().x, 4.0);
}
