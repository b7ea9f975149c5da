/*
 * Renders a drawing to an image and encodes it as PNG or as an SVG wrapped around that PNG.
 * PixelSizeFor and Render both take their area from LayoutExtents, so an image made at the
 * suggested size keeps the proportions of the area shown. Himetric and ScreenResolution supply the
 * physical size. Failures travel as null images, empty sizes or empty byte arrays, which callers
 * have to test for.
 */
#include "automation/ole/HmDrawingPicture.h"

#include "render/CHmPictureRenderer.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "drawing/OdGeExtents3d.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// a * b / c rounded half away from zero, as the HIMETRIC sizes are rounded.
int MulDiv(int a, int b, int c)
{
    // Working in double keeps the product from overflowing int. Halves move away from zero: 2.5
    // becomes 3 and -2.5 becomes -3. The divisor must not be zero, which Himetric checks first.
    const double exact = double(a) * double(b) / double(c);
    return int(exact < 0 ? std::ceil(exact - 0.5) : std::floor(exact + 0.5));
}

// The extents of the active layout's entities, widened by the 2 % margin;
// invalid when nothing there has extents.
OdGeExtents3d LayoutExtents(OdDbDatabase* drawing)
{
    OdDbObjectId layout = drawing->getActiveLayoutBTRId();
    if (layout.isNull())
        layout = drawing->getModelSpaceId();
    const OdGeExtents3d all = HmDrawingPicture::BlockExtents(layout);
    if (!all.isValidExtents())
        return all;
    const OdGePoint3d centre = all.minPoint() + (all.maxPoint() - all.minPoint()) / 2.0;
    // A single point or a line along an axis still gets an area to show.
    const double width = std::max(all.maxPoint().x - all.minPoint().x, 1e-6);
    const double height = std::max(all.maxPoint().y - all.minPoint().y, 1e-6);
    // The 2 % is split over both sides: extents from 0 to 100 become -1 to 101. The zero z
    // component leaves the area flat at the middle height of the entities.
    const OdGeVector3d half(width * 1.02 / 2.0, height * 1.02 / 2.0, 0.0);
    return OdGeExtents3d(centre - half, centre + half);
}

} // namespace

namespace HmDrawingPicture {

// Entities that cannot be opened or report no valid extents are skipped, so one of them does not
// spoil the whole. With nothing added, the result keeps its initial invalid state, which callers
// test with isValidExtents.
OdGeExtents3d BlockExtents(const OdDbObjectId& blockId)
{
    OdGeExtents3d all;
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject();
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        OdGeExtents3d extents;
        if (!entity.isNull() && entity->getGeomExtents(extents) == eOk && extents.isValidExtents())
            all.addExt(extents);
    }
    return all;
}

QSize Himetric(const QSize& pixels, int dotsPerInchX, int dotsPerInchY)
{
    // Guards the division below. The default QSize counts as empty, which is what Svg tests for.
    if (dotsPerInchX <= 0 || dotsPerInchY <= 0)
        return QSize();
    // An inch is 2540 hundredths of a millimetre, so 960 pixels at 96 dpi give 25400.
    return QSize(MulDiv(2540, pixels.width(), dotsPerInchX), MulDiv(2540, pixels.height(), dotsPerInchY));
}

QSize ScreenResolution()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(96, 96);
    return QSize(qRound(screen->logicalDotsPerInchX()), qRound(screen->logicalDotsPerInchY()));
}

QSize PixelSizeFor(OdDbDatabase* drawing, int longSide)
{
    if (!drawing || longSide <= 0)
        return QSize();
    const OdGeExtents3d area = LayoutExtents(drawing);
    // A square stands in when there is nothing to measure; Render returns a null image for such a
    // drawing.
    if (!area.isValidExtents())
        return QSize(longSide, longSide);
    const double width = area.maxPoint().x - area.minPoint().x;
    const double height = area.maxPoint().y - area.minPoint().y;
    // An area of 204 by 102 with a long side of 960 gives 960 by 480. For a flat line the short
    // side rounds to 0, and the lower limit of 1 keeps the image from being empty.
    if (width >= height)
        return QSize(longSide, std::max(1, int(std::lround(longSide * height / width))));
    return QSize(std::max(1, int(std::lround(longSide * width / height))), longSide);
}

QImage Render(OdDbDatabase* drawing, const QSize& pixels)
{
    if (!drawing || pixels.isEmpty())
        return QImage();
    try {
        const OdGeExtents3d area = LayoutExtents(drawing);
        if (!area.isValidExtents())
            return QImage();
        QImage picture(pixels, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled before anything is drawn.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        const OdDbObjectId layout = drawing->getActiveLayoutBTRId();
        // The background is given to this view alone; the preference the
        // drawing windows use is not touched.
        if (!CHmPictureRenderer::Draw(drawing, area, painter, QColor(Qt::white), layout))
            return QImage();
        return picture;
    } catch (const OdError&) {
        // A drawing library error becomes a null image, so Package can leave out the pictures and
        // still finish the copy. Other exceptions pass through.
        return QImage();
    }
}

QByteArray Png(const QImage& picture, const QSize& dotsPerInch)
{
    if (picture.isNull())
        return QByteArray();
    // QImage shares its pixels until one copy changes, so setting the resolution here leaves the
    // caller's image as it was.
    QImage image = picture;
    if (dotsPerInch.width() > 0 && dotsPerInch.height() > 0) {
        // PNG stores its resolution per metre: 96 dpi is 96 / 0.0254, rounded to 3780.
        image.setDotsPerMeterX(qRound(dotsPerInch.width() / 0.0254));
        image.setDotsPerMeterY(qRound(dotsPerInch.height() / 0.0254));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Svg(const QImage& picture, const QSize& dotsPerInch)
{
    const QByteArray png = Png(picture, dotsPerInch);
    const QSize size = Himetric(picture.size(), dotsPerInch.width(), dotsPerInch.height());
    if (png.isEmpty() || size.isEmpty())
        return QByteArray();
    // The width and height are in millimetres while the viewBox counts pixels, so the viewer
    // scales the embedded image to its physical size. A picture 25400 hundredths wide is written
    // as 254mm. arg() formats the numbers with a decimal point whatever the locale, as SVG
    // requires, and %3 and %4 are each filled in at both places by one call.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                       "width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %3 %4\">\n"
                       "<image width=\"%3\" height=\"%4\" xlink:href=\"data:image/png;base64,%5\"/>\n"
                       "</svg>\n")
            .arg(size.width() / 100.0)
            .arg(size.height() / 100.0)
            .arg(picture.width())
            .arg(picture.height())
            .arg(QString::fromLatin1(png.toBase64()));
    return text.toUtf8();
}

} // namespace HmDrawingPicture
