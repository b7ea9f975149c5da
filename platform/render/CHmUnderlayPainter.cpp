/*
 * Draws the PDF pages that a block's underlay references show, as images laid under other drawing.
 * The picture version of HmPaintUnderlays builds a mapping and a clipped painter and passes both
 * to the painter version, which walks the block, finds each reference's definition, page size and
 * frame, and asks RenderedPage for the image. RenderedPage answers from a process-wide store
 * guarded by a mutex, or renders the page and stores the result. The image then goes onto the
 * painter through a transform made from the page's frame.
 */
#include "render/CHmUnderlayPainter.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdDbUnderlayReference.h"
#include "drawing/OdGiRasterImage.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QDateTime>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>

#include <cstring>
#include <mutex>

namespace {

// Pages are rendered this many pixels along their longer side: sharp at the
// sizes a page is usually looked at, and a page costs at most a few MB.
const double kLongSide = 2000.0;
// Rendered pages kept at most.
const int kKeptPages = 16;

// Tells one rendered picture from another: two references with equal keys share one image, even at
// different places or sizes. The modification time is part of it, so a PDF changed on disk is
// rendered again while its old picture stays until the store is emptied.
struct PageKey
{
    QString file;
    QString item;
    qint64 modified = 0;
    bool dark = false;
    int flags = 0;
    int fade = 0;
    bool operator==(const PageKey& other) const
    {
        return file == other.file && item == other.item && modified == other.modified && dark == other.dark
            && flags == other.flags && fade == other.fade;
    }
};

// Equal keys must give equal hashes, so only members that operator== compares go in. Different
// keys may collide: flags 3 with fade 50 and flags 4 with fade 19 both give 143, and operator==
// then tells them apart.
size_t qHash(const PageKey& key, size_t seed = 0)
{
    return ::qHash(key.file, seed) ^ ::qHash(key.item, seed) ^ size_t(key.modified) ^ size_t(key.flags * 31 + key.fade)
        ^ size_t(key.dark);
}

// Guards g_pages. It is held for the lookup and for the insertion but not while a page renders, so
// two threads that miss the same key may both render it, and the later insertion replaces the
// earlier.
std::mutex g_pagesLock;
QHash<PageKey, QImage> g_pages;

// The page drawn with transparent paper, or a null image when it cannot be.
QImage RenderedPage(const PageKey& key, double widthPoints, double heightPoints, const QColor& background)
{
    {
        std::lock_guard<std::mutex> lock(g_pagesLock);
        const auto found = g_pages.constFind(key);
        if (found != g_pages.constEnd())
            return found.value();
    }
    // The longer side becomes 2000 pixels and the other follows in proportion: a page of 595 by
    // 842 points gives 1413 by 2000. At least one pixel is kept on each side, for very narrow
    // pages.
    const double factor = kLongSide / std::max(widthPoints, heightPoints);
    const OdUInt32 width = OdUInt32(std::max(1.0, std::round(widthPoints * factor)));
    const OdUInt32 height = OdUInt32(std::max(1.0, std::round(heightPoints * factor)));
    // A definition made just for this call carries the file and page to the renderer, so the
    // rendering depends on the key and not on an object of the drawing.
    OdDbPdfDefinitionPtr definition = OdDbPdfDefinition::createObject();
    definition->setSourceFileName(OdString(key.file));
    definition->setItemName(OdString(key.item));
    OdPdfUnderlayDisplaySettings settings;
    // Clamped before it is narrowed to eight bits: a fade of 300 becomes 100, where the cast alone
    // would give 44.
    settings.fade = OdUInt8(std::clamp(key.fade, 0, 100));
    settings.monochrome = (key.flags & OdDbPdfUnderlayReference::kMonochrome) ? 1 : 0;
    settings.adjustForDarkBackground = (key.flags & OdDbPdfUnderlayReference::kAdjustForBackground) ? 1 : 0;
    // Red goes in the lowest byte: red 16, green 32, blue 48 gives 0x302010.
    const OdUInt32 backgroundValue =
        OdUInt32(background.red()) | OdUInt32(background.green()) << 8 | OdUInt32(background.blue()) << 16;
    OdGiRasterImagePtr image;
    QImage page;
    if (odPdfRenderPage(definition.get(), width, height, backgroundValue, settings, image) == eOk && !image.isNull()
        && image->pixelFormat() == OdGiRasterImage::kBGRA32 && image->scanLines()) {
        // Blue, green, red, alpha bytes: a 32-bit ARGB word on this machine.
        page = QImage(int(image->pixelWidth()), int(image->pixelHeight()), QImage::Format_ARGB32);
        // Copied row by row, because the rows of the two images may be padded to different
        // lengths; only the four bytes of each pixel are taken.
        for (int y = 0; y < page.height(); ++y)
            std::memcpy(page.scanLine(y), image->scanLines() + size_t(y) * image->scanLineSize(),
                        size_t(page.width()) * 4);
    }
    std::lock_guard<std::mutex> lock(g_pagesLock);
    // A full store is emptied whole rather than by age. Images already handed out stay valid,
    // since QImage shares its pixels by reference count.
    if (g_pages.size() >= kKeptPages)
        g_pages.clear();
    // A failed rendering is stored too, as a null image, so that it is not tried again for each
    // frame.
    g_pages.insert(key, page);
    return page;
}

} // namespace

bool HmHasUnderlayDefinitions(OdDbDatabase* db)
{
    if (!db)
        return false;
    OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject());
    return !named.isNull() && !named->getAt(OdString(OdDbPdfUnderlayDefinition::kDictionary)).isNull();
}

bool HmPaintUnderlays(QImage& picture, const QRect& region, OdDbDatabase* db, const OdDbObjectId& blockId,
                      const OdGePoint2d& center, double scale, const QColor& background)
{
    // Written as a negated comparison so that a scale that is not a number is refused as well as
    // zero and negative ones.
    if (!db || picture.isNull() || !(scale > 0.0))
        return false;
    // Only a drawing with PDF definitions has underlays to look for.
    if (!HmHasUnderlayDefinitions(db))
        return false;
    const CHmDeviceMapping mapping = CHmDeviceMapping::Centred(center, scale, picture.size());
    QPainter painter(&picture);
    // The painter version draws within whatever clip it is given, so this is what keeps the pages
    // inside the region.
    painter.setClipRect(region);
    return HmPaintUnderlays(painter, db, blockId, mapping, background);
}

bool HmPaintUnderlays(QPainter& painter, OdDbDatabase* db, const OdDbObjectId& blockId,
                      const CHmDeviceMapping& mapping, const QColor& background)
{
    if (!db || !(mapping.scale > 0.0) || !HmHasUnderlayDefinitions(db))
        return false;
    OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast((blockId.isNull() ? db->getModelSpaceId() : blockId).openObject());
    if (block.isNull())
        return false;
    // Dark means that all three channels are below 128, so a saturated blue does not count as
    // dark.
    const bool dark = background.red() < 128 && background.green() < 128 && background.blue() < 128;
    const double scale = mapping.scale;
    bool any = false;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbPdfUnderlayReferencePtr underlay = OdDbPdfUnderlayReference::cast(it->objectId().openObject());
        if (underlay.isNull() || !(underlay->flags() & OdDbPdfUnderlayReference::kOn))
            continue;
        OdDbPdfUnderlayDefinitionPtr definition =
            OdDbPdfUnderlayDefinition::cast(underlay->definitionId().openObject());
        if (definition.isNull())
            continue;
        PageKey key;
        key.file = definition->sourceFileName().qString();
        key.item = definition->itemName().qString();
        key.modified = QFileInfo(key.file).lastModified().toMSecsSinceEpoch();
        key.dark = dark;
        key.flags = underlay->flags();
        key.fade = underlay->fade();
        double widthPoints = 0.0, heightPoints = 0.0;
        if (odPdfPageSize(definition->sourceFileName(), definition->itemName(), widthPoints, heightPoints) != eOk)
            continue;
        OdGePoint3d origin;
        OdGeVector3d u, v;
        if (!underlay->getPageFrame(origin, u, v))
            continue;
        const QImage page = RenderedPage(key, widthPoints, heightPoints, background);
        if (page.isNull())
            continue;
        // Set once a page image is at hand, so the result stays false when the references are off,
        // incomplete or cannot be rendered.
        any = true;
        // Image pixel (i, j) lies at the top left corner + i u / width − j v / height.
        const OdGePoint3d topLeft = origin + v;
        const double w = page.width(), h = page.height();
        // The columns of the image run along u and its rows against v, and the device's y runs
        // down, hence the signs. With u (10, 0), v (0, 20), an image of 1000 by 2000 pixels and
        // scale 50, both factors are 0.5, and the last corner lands 500 right of and 1000 below
        // the top left.
        const QTransform toDevice(scale * u.x / w, -scale * u.y / w, -scale * v.x / h, scale * v.y / h,
                                  mapping.X(topLeft.x), mapping.Y(topLeft.y));
        // Each page within the painter's clip, and a clipped one within its
        // boundary, over whatever the painter's own transform does.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The boundary is in the mapping's coordinates, so the clip must be set before the image
        // transform is added; set after it, the same numbers would be read as image pixels.
        if (underlay->isClipped()) {
            QPolygonF boundary;
            for (const OdGePoint3d& corner : underlay->clipPolygon())
                boundary << QPointF(mapping.X(corner.x), mapping.Y(corner.y));
            QPainterPath path;
            path.addPolygon(boundary);
            path.closeSubpath();
            painter.setClipPath(path, Qt::IntersectClip);
        }
        // Combined with the painter's transform instead of replacing it, so a rotation the caller
        // has set, as for a twisted viewport, turns the page too.
        painter.setTransform(toDevice, true);
        painter.drawImage(QPointF(0.0, 0.0), page);
        painter.restore();
    }
    return any;
}
