// Pictures of a drawing's view: entity colours and placement (y up), the
// field fitted to the picture, the palette image, extents, and the default
// answers for sizes below 1 and drawings without a view.

#include "host/CHmViewImage.h"

#include "ViewImageTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbRenderToImage.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ViewImageTest::DrawnBounds;
using ViewImageTest::SetActiveView;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QColor kBlack(Qt::black);

// A new drawing with a red line along y = 40 from x = -45 to 45 and a green
// circle of radius 30 round the origin, in model space.
struct Drawing
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    OdDbObjectId lineId;

    Drawing()
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(-45, 40, 0));
        line->setEndPoint(OdGePoint3d(45, 40, 0));
        line->setColorIndex(1);
        lineId = append(line.get());
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(30);
        circle->setColorIndex(3);
        append(circle.get());
    }

    OdDbObjectId append(OdDbEntity* entity)
    {
        OdDbBlockTableRecordPtr modelSpace = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return modelSpace->appendOdDbEntity(entity);
    }

    QImage render(const QSize& size = QSize(100, 100)) const
    {
        const OdGeExtents3d area(OdGePoint3d(-50, -50, 0), OdGePoint3d(50, 50, 0));
        return odDbRenderToImage(db.get(), area, size, kBlack);
    }
};

// Whether the pixel or one of its neighbours has the colour (how a line on a
// pixel boundary is rounded is the painter's business).
bool colourNear(const QImage& image, int x, int y, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) == colour)
                return true;
    return false;
}

TEST(ViewImage, EntitiesAreDrawnInTheirColoursWithYUp)
{
    Drawing drawing;
    const QImage image = drawing.render();
    ASSERT_EQ(image.size(), QSize(100, 100));

    // The line at y = +40 is near the top row, not the bottom one.
    for (int x : {10, 50, 90})
        EXPECT_TRUE(colourNear(image, x, 10, kRed)) << "line at x " << x;
    EXPECT_FALSE(colourNear(image, 50, 90, kRed));
    // The circle through (±30, 0) and (0, ±30).
    for (QPoint p : {QPoint(80, 50), QPoint(20, 50), QPoint(50, 20), QPoint(50, 80)})
        EXPECT_TRUE(colourNear(image, p.x(), p.y(), kGreen)) << p.x() << "," << p.y();
    // Away from both: the background.
    for (QPoint p : {QPoint(50, 50), QPoint(2, 97), QPoint(97, 97), QPoint(50, 35)})
        EXPECT_EQ(image.pixel(p), kBlack.rgb()) << p.x() << "," << p.y();
}

TEST(ViewImage, TextIsDrawnAtItsPositionAboveItsBaseline)
{
    Drawing drawing;
    OdDbTextPtr text = OdDbText::createObject();
    text->setPosition(OdGePoint3d(-48, -40, 0));
    text->setHeight(8);
    text->setTextString(OdString("HH"));
    text->setColorIndex(4);
    drawing.append(text.get());

    const QImage image = drawing.render();
    // Left of the circle and below the line there is only the text.
    const QRect bounds = DrawnBounds(image.copy(0, 30, 18, 70), kBlack.rgb()).translated(0, 30);
    // Baseline at row 90, capitals reaching about 8 pixels above it, starting
    // at column 2.
    ASSERT_FALSE(bounds.isNull());
    EXPECT_GE(bounds.left(), 1);
    EXPECT_LE(bounds.left(), 5);
    EXPECT_GE(bounds.height(), 5);
    EXPECT_GE(bounds.top(), 79);
    EXPECT_LE(bounds.bottom(), 91);
}

TEST(ViewImage, ByLayerEntitiesTakeTheLayerColourAndLayersOffAreLeftOut)
{
    Drawing drawing;
    OdDbLayerTableRecordPtr zero = drawing.db->getLayerZeroId().safeOpenObject(OdDb::kForWrite);
    zero->setColorIndex(5);
    OdDbLinePtr line = drawing.lineId.safeOpenObject(OdDb::kForWrite);
    line->setColorIndex(OdCmEntityColor::kACIbyLayer);
    line.release();
    EXPECT_TRUE(colourNear(drawing.render(), 50, 10, kBlue));

    zero->setIsOff(true);
    zero.release();
    const QImage image = drawing.render();
    EXPECT_EQ(DrawnBounds(image, kBlack.rgb()), QRect());
}

TEST(ViewImage, SizesBelowOneGiveNullPictures)
{
    Drawing drawing;
    OdDbDatabase* db = drawing.db.get();
    const std::vector<QSize> sizes = {QSize(0, 100), QSize(100, 0), QSize(0, 0), QSize(-5, 20)};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        EXPECT_TRUE(drawing.render(size).isNull());
        EXPECT_TRUE(odDbRenderToImage(db, OdGePoint2d(0, 0), 10.0, size, kBlack).isNull());
        EXPECT_TRUE(CHmViewImage::RenderViewWithGDIContext(db, size.width(), size.height()).isNull());
        EXPECT_TRUE(CHmViewImage::RenderViewToImage(db, size.width(), size.height(), nullptr).isNull());
        EXPECT_TRUE(CHmViewImage::RenderExtentsToImage(db, size.width(), size.height(), kBlack).isNull());
    }
}

TEST(ViewImage, DrawingsWithoutAnActiveViewportGiveTheDefaultAnswer)
{
    struct Case
    {
        const char* name;
        std::function<OdDbDatabasePtr()> make;
    };
    const std::vector<Case> cases = {
        {"no database", [] { return OdDbDatabasePtr(); }},
        {"no tables", [] { return oddbCreateDatabase(nullptr, false); }},
        {"layout never shown",
         [] {
             OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
             db->setCurrentLayout(OdString(QStringLiteral("Layout1")));
             return db;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbDatabasePtr db = c.make();
        OdGeExtents3d area;
        OdDbObjectId blockId;
        EXPECT_FALSE(CHmViewImage::GetActiveView(db.get(), area, blockId));
        EXPECT_FALSE(area.isValidExtents());
        EXPECT_FALSE(CHmViewImage::IsModelSpaceView(db.get()));
        EXPECT_TRUE(CHmViewImage::RenderViewWithGDIContext(db.get(), 50, 50).isNull());
        EXPECT_TRUE(CHmViewImage::RenderViewToImage(db.get(), 50, 50, nullptr).isNull());
    }
}

// A field of 100 x 50 units asked for 200 x 200 pixels becomes 100 x 100:
// the drawing fills a middle band, transparent grey above and below.
TEST(ViewImage, TheActiveViewIsWidenedToThePictureAndCentred)
{
    Drawing drawing;
    SetActiveView(drawing.db.get(), OdGePoint2d(0, 15), 100, 50);
    const QImage image = CHmViewImage::RenderViewWithGDIContext(drawing.db.get(), 200, 200);
    ASSERT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);

    const QRgb ground = qRgba(205, 205, 205, 0);
    EXPECT_EQ(image.pixel(0, 0), ground);
    EXPECT_EQ(image.pixel(199, 199), ground);
    // y = 40 lies 25 above the centre: 50 pixels above the middle row.
    EXPECT_TRUE(colourNear(image, 100, 50, kRed));
    // The circle's bottom at y = -30 is 45 below the centre: row 190.
    EXPECT_TRUE(colourNear(image, 100, 190, kGreen));
    EXPECT_TRUE(CHmViewImage::IsModelSpaceView(drawing.db.get()));
}

TEST(ViewImage, ThePaletteImageLiesOnTheModelBackgroundWithThickerLines)
{
    Drawing drawing;
    SetActiveView(drawing.db.get(), OdGePoint2d(0, 0), 100, 100);
    const QImage image = CHmViewImage::RenderViewToImage(drawing.db.get(), 100, 100, nullptr);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);

    // The plain picture's grey is transparent, so the model background (black
    // without options) shows wherever nothing is drawn.
    EXPECT_EQ(qRgb(qRed(image.pixel(50, 50)), qGreen(image.pixel(50, 50)), qBlue(image.pixel(50, 50))), kBlack.rgb());
    // The line, one pixel wide in the plain picture, covers its neighbour
    // rows too.
    int redRows = 0;
    for (int y = 5; y < 16; ++y)
        redRows += qRed(image.pixel(50, y)) > 200 && qGreen(image.pixel(50, y)) < 60 ? 1 : 0;
    EXPECT_GE(redRows, 2);
}

TEST(ViewImage, TheExtentsPictureHoldsTheWholeDrawing)
{
    Drawing drawing;
    // Far from the view: only a zoom to extents shows it.
    OdDbLinePtr far = OdDbLine::createObject();
    far->setStartPoint(OdGePoint3d(1000, 2000, 0));
    far->setEndPoint(OdGePoint3d(1400, 2300, 0));
    far->setColorIndex(1);
    drawing.append(far.get());

    const QImage image = CHmViewImage::RenderExtentsToImage(drawing.db.get(), 100, 100, kBlack);
    ASSERT_EQ(image.size(), QSize(100, 100));
    const QRect bounds = DrawnBounds(image, kBlack.rgb());
    // Inside the picture with the margin kept, and filling it along its
    // longer side (2330 high against 1445 wide).
    EXPECT_GE(bounds.top(), 2);
    EXPECT_LE(bounds.bottom(), 97);
    EXPECT_GE(bounds.left(), 2);
    EXPECT_LE(bounds.right(), 97);
    EXPECT_GE(bounds.height(), 85);
    // Its far corner is at the top right (y up).
    EXPECT_TRUE(colourNear(image, bounds.right(), bounds.top(), kRed));
}

TEST(ViewImage, AnEmptyDrawingGivesOnlyTheBackground)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    const QImage image = CHmViewImage::RenderExtentsToImage(db.get(), 40, 30, kBlack);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(DrawnBounds(image, kBlack.rgb()), QRect());
}

} // namespace
