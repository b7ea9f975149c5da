#pragma once

// Pictures of a drawing (the previews and thumbnails the drawing library
// asks its host for, the system services' snapshots) drawn by the view's
// own drawing code, so that hatches, texts, fills and line types look as
// they do on screen. Install hands it to the drawing library
// (odDbSetPictureRenderer) once at start-up.
//
// GUI thread only (QPainter on images).

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGeExtents3d.h"

#include <QtGui/QColor>

class OdDbDatabase;
class QPainter;

namespace CHmPictureRenderer {

// Draws the block (model space for a null id, a layout's sheet with its
// viewports) over the view area, widened to the device's proportions and
// centred, onto the painter's whole device. Only what the drawing puts
// there is painted: the device's background, see-through or not, stays.
// False, drawing nothing, without a database, a device or an area with
// some size.
bool Draw(OdDbDatabase* db, const OdGeExtents3d& viewArea, QPainter& painter, const QColor& background,
          const OdDbObjectId& blockId);

void Install();

} // namespace CHmPictureRenderer
