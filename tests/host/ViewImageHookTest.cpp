// The database hook's view pictures as raster images: the pixel rows match
// the picture kept, a document's screen picture wins over drawing, the
// palette image is made from whichever plain picture came, and a plain
// picture of a foreign raster class is refused.

#include "host/CHmDbExtensionImpl.h"
#include "host/CHmRasterImage.h"

#include "drawing/OdDbCircle.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"

#include <gtest/gtest.h>

namespace {

struct Drawing
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);

    Drawing()
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(30);
        circle->setColorIndex(1);
        OdDbBlockTableRecordPtr modelSpace = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        modelSpace->appendOdDbEntity(circle);
        OdDbViewportTableRecordPtr active = db->activeViewportId().safeOpenObject(OdDb::kForWrite);
        active->setCenterPoint(OdGePoint2d(0, 0));
        active->setHeight(100);
        active->setWidth(100);
    }
};

QImage Held(const OdGiRasterImagePtr& image)
{
    CHmRasterImagePtr raster = CHmRasterImage::cast(image.get());
    return raster.isNull() ? QImage() : raster->image();
}

// The pixel as the rows give it (blue, green, red, alpha bytes).
QRgb RowPixel(const OdGiRasterImage& image, int x, int y)
{
    const OdUInt8* p = image.scanLines() + size_t(y) * image.scanLineSize() + size_t(x) * 4;
    return qRgba(p[2], p[1], p[0], p[3]);
}

TEST(ViewImageHook, PlainPictureKeepsItsImageAndRowsAgree)
{
    Drawing drawing;
    CHmDbExtensionImpl hook;
    const OdGiRasterImagePtr image = hook.RenderViewWithGDIContext(drawing.db.get(), 120, 80);
    const QImage held = Held(image);
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(held.size(), QSize(120, 80));
    ASSERT_EQ(image->pixelWidth(), 120u);
    ASSERT_EQ(image->pixelHeight(), 80u);
    EXPECT_EQ(image->pixelFormat(), OdGiRasterImage::kBGRA32);
    // A corner (transparent grey ground) and the circle's rightmost point.
    for (const QPoint& p : {QPoint(0, 0), QPoint(60 + 24, 40), QPoint(119, 79)})
        EXPECT_EQ(RowPixel(*image, p.x(), p.y()), held.convertToFormat(QImage::Format_ARGB32).pixel(p)) << p.x();
}

TEST(ViewImageHook, ScreenPictureWinsWhateverSizeIsAsked)
{
    Drawing drawing;
    CHmDbExtensionImpl hook;
    QImage screen(200, 100, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    OdDbDatabase* shownDb = nullptr;
    hook.SetScreenPictureSource([&](OdDbDatabase* db) {
        shownDb = db;
        return screen;
    });
    EXPECT_EQ(Held(hook.RenderViewWithGDIContext(drawing.db.get(), 10, 10)).size(), QSize(200, 100));
    EXPECT_EQ(shownDb, drawing.db.get());

    // The palette image keeps the screen picture's proportions.
    const QImage palette = Held(hook.RenderViewToImage(drawing.db.get(), 100, 100));
    EXPECT_EQ(palette.size(), QSize(100, 50));
    EXPECT_EQ(palette.format(), QImage::Format_Indexed8);

    // A database not on screen is drawn.
    hook.SetScreenPictureSource([](OdDbDatabase*) { return QImage(); });
    EXPECT_EQ(Held(hook.RenderViewWithGDIContext(drawing.db.get(), 30, 20)).size(), QSize(30, 20));
}

TEST(ViewImageHook, WithoutAViewTheImagesAreEmpty)
{
    CHmDbExtensionImpl hook;
    OdDbDatabasePtr noTables = oddbCreateDatabase(nullptr, false);
    for (OdDbDatabase* db : {static_cast<OdDbDatabase*>(nullptr), noTables.get()}) {
        const OdGiRasterImagePtr plain = hook.RenderViewWithGDIContext(db, 50, 50);
        const OdGiRasterImagePtr palette = hook.RenderViewToImage(db, 50, 50);
        ASSERT_FALSE(plain.isNull());
        ASSERT_FALSE(palette.isNull());
        EXPECT_EQ(plain->pixelWidth(), 0u);
        EXPECT_EQ(palette->pixelWidth(), 0u);
        EXPECT_EQ(palette->scanLines(), nullptr);
    }
}

// A plain picture made by another raster class cannot be thickened.
class ForeignPictureHook : public CHmDbExtensionImpl
{
public:
    OdGiRasterImagePtr RenderViewWithGDIContext(OdDbDatabase*, int32_t, int32_t) override
    {
        return OdGiPixelRasterImage::createObject();
    }
};

TEST(ViewImageHook, PaletteImageRefusesAForeignRasterClass)
{
    Drawing drawing;
    ForeignPictureHook hook;
    EXPECT_THROW(hook.RenderViewToImage(drawing.db.get(), 50, 50), OdError_NotThatKindOfClass);
}

} // namespace
