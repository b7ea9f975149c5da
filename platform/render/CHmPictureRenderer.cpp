/*
 * Draws a block's view area onto a painter by way of a temporary view. Draw renders the view on an
 * opaque ground, clears the pixels still showing that ground and lays the rest over the device;
 * Install registers Draw with the drawing library.
 */
#include "render/CHmPictureRenderer.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbRenderToImage.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <memory>

namespace CHmPictureRenderer {

bool Draw(OdDbDatabase* db, const OdGeExtents3d& viewArea, QPainter& painter, const QColor& background,
          const OdDbObjectId& blockId)
{
    if (!db || !viewArea.isValidExtents() || !painter.device())
        return false;
    const QSize size(painter.device()->width(), painter.device()->height());
    const double width = viewArea.maxPoint().x - viewArea.minPoint().x;
    // An area 200 by 50 on a picture of 400 by 300 needs a field 200 * 300 / 400 = 150 high, so
    // its full width fits.
    const double height = viewArea.maxPoint().y - viewArea.minPoint().y;
    // The area's narrower side grows to the picture's proportions.
    const double field = size.isEmpty() ? 0.0 : std::max(height, width * size.height() / size.width());
    if (!(field > 0.0) || !std::isfinite(field))
        return false;
    const OdDbObjectId block = blockId.isNull() ? db->getModelSpaceId() : blockId;
    const bool sheet = block != db->getModelSpaceId();
    // Model space is passed to the cache as a null id, any other block by its own id and as a
    // sheet.
    CHmView view(std::make_shared<CHmDrawingCache>(db, sheet ? block : OdDbObjectId()), sheet);
    // The view paints on an opaque ground; what differs from it is the
    // drawing.
    QColor ground = background;
    ground.setAlpha(255);
    view.SetBackground(ground);
    const OdGePoint2d centre((viewArea.minPoint().x + viewArea.maxPoint().x) / 2.0,
                             (viewArea.minPoint().y + viewArea.maxPoint().y) / 2.0);
    if (!view.SetDeviceSize(size) || !view.SetView(centre, field))
        return false;
    QImage drawn = view.Image().convertToFormat(QImage::Format_ARGB32);
    // Compared without alpha, so only the colour decides.
    const QRgb plain = ground.rgb() & 0xFFFFFF;
    for (int y = 0; y < drawn.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(drawn.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            row[x] = (row[x] & 0xFFFFFF) == plain ? 0 : (row[x] | 0xFF000000);
    }
    painter.save();
    // The image already has the device's size, so the caller's transform must not move it; restore
    // brings that transform back.
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, drawn);
    painter.restore();
    return true;
}

void Install()
{
    odDbSetPictureRenderer(&Draw);
}

} // namespace CHmPictureRenderer
