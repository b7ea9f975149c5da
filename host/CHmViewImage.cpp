/*
 * Renders a drawing database into QImages, either as its active view or as the whole extent of its
 * model space. Both routes work out a flat rectangle of the drawing and the block to show, then
 * hand them to odDbRenderToImage. The view route can go on to a palette picture: the transparent
 * render is laid over the user's background colour, thickened, scaled down and reduced to indexed
 * colours. Failures travel as null images, so a later step has to pass a null source on. No state
 * is kept between calls.
 */
#include "host/CHmViewImage.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbRenderToImage.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewState.h"
#include "kernel/CHmPreferences.h"

#include <QtGui/QPainter>

namespace {

// The plain picture's ground: grey where the drawing does not cover it, and
// transparent so a caller can lay it on its own background.
const QColor kPlainBackground(205, 205, 205, 0);

// A zoom to extents leaves this much of the field free around the drawing.
const double kExtentsMargin = 0.05;

bool validSize(int32_t width, int32_t height)
{
    return width > 0 && height > 0;
}

// The field is flat at z = 0: centre (10, 5) with width 4 and height 2 gives (8, 4) to (12, 6).
OdGeExtents3d fieldAround(double cx, double cy, double width, double height)
{
    return OdGeExtents3d(OdGePoint3d(cx - width / 2.0, cy - height / 2.0, 0.0),
                         OdGePoint3d(cx + width / 2.0, cy + height / 2.0, 0.0));
}

// A preference colour: red in the lowest byte, then green, then blue.
QRgb preferenceRgb(int32_t value)
{
    // 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF. The zero alpha does no harm because the
    // value only fills an RGB32 canvas, which is opaque.
    return qRgba(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 0);
}

} // namespace

namespace CHmViewImage {

// Writes area and blockId together, and only once every check has passed; on false both keep what
// the caller put in them.
bool GetActiveView(OdDbDatabase* db, OdGeExtents3d& area, OdDbObjectId& blockId)
{
    if (!db)
        return false;
    const OdDbObjectId viewportId = db->activeViewportId();
    if (viewportId.isNull())
        return false;
    OdDbObjectPtr viewport = viewportId.openObject();
    OdDbViewState view;
    if (viewport.isNull() || !odDbGetViewState(viewport.get(), view))
        return false;
    // A record shows model space; a layout's viewport its sheet.
    const OdDbObjectId shown = OdDbViewportTableRecord::cast(viewport.get()).isNull() ? db->getActiveLayoutBTRId()
                                                                                       : db->getModelSpaceId();
    if (shown.isNull())
        return false;
    area = fieldAround(view.center.x, view.center.y, view.width, view.height);
    blockId = shown;
    return true;
}

// Tells the two kinds of view apart by the same cast as GetActiveView. False also covers a null
// database or no active viewport, so it does not prove that a layout is shown.
bool IsModelSpaceView(OdDbDatabase* db)
{
    if (!db)
        return false;
    const OdDbObjectId viewportId = db->activeViewportId();
    if (viewportId.isNull())
        return false;
    OdDbObjectPtr viewport = viewportId.openObject();
    return !viewport.isNull() && !OdDbViewportTableRecord::cast(viewport.get()).isNull();
}

QImage RenderViewWithGDIContext(OdDbDatabase* db, int32_t width, int32_t height)
{
    if (!validSize(width, height))
        return QImage();
    OdGeExtents3d area;
    OdDbObjectId blockId;
    if (!GetActiveView(db, area, blockId))
        return QImage();
    return odDbRenderToImage(db, area, QSize(width, height), kPlainBackground, blockId);
}

QImage RenderViewToImage(OdDbDatabase* db, int32_t width, int32_t height, CHmPreferencesDisplay* display)
{
    return PaletteImageOf(RenderViewWithGDIContext(db, width, height), db, width, height, display);
}

// The source needs a transparent ground, as RenderViewWithGDIContext gives it, or the background
// colour chosen here would be covered. Without display preferences, model space gets black and
// everything else white.
QImage PaletteImageOf(const QImage& source, OdDbDatabase* db, int32_t width, int32_t height,
                      CHmPreferencesDisplay* display)
{
    if (source.isNull() || !validSize(width, height))
        return QImage();

    int32_t background = 0;
    if (IsModelSpaceView(db))
        background = display ? display->GetGraphicsWinModelBackgrndColor() : HmPreferenceRgb(0, 0, 0);
    else
        background = display ? display->GetGraphicsWinLayoutBackgrndColor() : HmPreferenceRgb(255, 255, 255);

    QImage canvas(source.size(), QImage::Format_RGB32);
    canvas.fill(preferenceRgb(background));
    {
        // Four diagonal offsets and none in the middle: each line comes out
        // two pixels wide, which survives the scaling below.
        QPainter painter(&canvas);
        painter.drawImage(QPoint(-1, 1), source);
        painter.drawImage(QPoint(1, 1), source);
        painter.drawImage(QPoint(-1, -1), source);
        painter.drawImage(QPoint(1, -1), source);
    }
    // The aspect ratio is the source's, so the result may be smaller than asked: 400 x 200 into
    // 100 x 100 gives 100 x 50. Indexing comes last because smooth scaling blends new colours.
    return canvas.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Indexed8);
}

OdGeExtents3d ModelSpaceExtents(OdDbDatabase* db)
{
    OdGeExtents3d extents;
    if (!db)
        return extents;
    OdSmartPtr<OdDbBlockTableRecord> modelSpace = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
    if (modelSpace.isNull())
        return extents;
    for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        OdGeExtents3d own;
        // Entities that cannot give extents are skipped; if none can, the result stays as
        // constructed, which RenderExtentsToImage tests with isValidExtents.
        if (!entity.isNull() && entity->getGeomExtents(own) == eOk)
            extents.addExt(own);
    }
    return extents;
}

QImage RenderExtentsToImage(OdDbDatabase* db, int32_t width, int32_t height, const QColor& background)
{
    if (!db || !validSize(width, height))
        return QImage();
    const OdGeExtents3d extents = ModelSpaceExtents(db);
    if (!extents.isValidExtents()) {
        // An empty model space still gives a picture of the full size, so null is not the answer
        // for a drawing without content. ARGB32 keeps a transparent background transparent.
        QImage empty(width, height, QImage::Format_ARGB32);
        empty.fill(background);
        return empty;
    }
    const OdGePoint3d& low = extents.minPoint();
    const OdGePoint3d& high = extents.maxPoint();
    // The margin counts on both sides, so the factor is 1.1: a drawing 100 wide gets a field 110
    // wide, 5 free at each end.
    const double grow = 1.0 + 2.0 * kExtentsMargin;
    const OdGeExtents3d area = fieldAround((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, (high.x - low.x) * grow,
                                           (high.y - low.y) * grow);
    return odDbRenderToImage(db, area, QSize(width, height), background, db->getModelSpaceId());
}

} // namespace CHmViewImage
