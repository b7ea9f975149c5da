#pragma once

// Pictures of a drawing's view that the drawing library asks its host for
// (previews and thumbnails saved with a drawing): the current view as the
// active viewport shows it, a small palette image of it, or the whole
// drawing's extents. The database extension hook wraps the pictures in raster
// images; here they stay QImage so they can be drawn and checked directly.
//
// Every function answers a null picture instead of failing when there is no
// database, no active viewport, or a width or height below 1.
//
// GUI thread only (QPainter on images).

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGeExtents3d.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdint>

class CHmPreferencesDisplay;
class OdDbDatabase;

namespace CHmViewImage {

// The part of the drawing the active viewport shows and the block record it
// shows (model space, or a layout's sheet). The area is the view's field
// (centre and height, width by the view's proportions) placed in the plan
// view. False, leaving both alone, when the database has no active viewport
// that can be opened or its view has no height.
bool GetActiveView(OdDbDatabase* db, OdGeExtents3d& area, OdDbObjectId& blockId);

// True when the active viewport is model space's "*Active" record, false for
// a layout's viewport or none.
bool IsModelSpaceView(OdDbDatabase* db);

// The plain picture of the current view, width x height, in 32-bit ARGB on a
// transparent grey (205, 205, 205, alpha 0). The field of view is widened to
// the picture's proportions and centred.
QImage RenderViewWithGDIContext(OdDbDatabase* db, int32_t width, int32_t height);

// The current view as a small palette image: the plain picture drawn four
// times, one pixel off diagonally each way, so its lines come out thicker, on
// the view background of the display options (the model background for model
// space, the layout background otherwise; red in the lowest byte), then
// scaled to fit width x height keeping its proportions and reduced to 8-bit
// palette format. display may be null: black model and white layout
// backgrounds then.
QImage RenderViewToImage(OdDbDatabase* db, int32_t width, int32_t height, CHmPreferencesDisplay* display);

// The palette step of RenderViewToImage for a plain picture that came from
// elsewhere (a document's display): drawn four times on the background of
// the database's active view, scaled to fit and reduced to 8-bit palette
// format. A null source gives a null picture.
QImage PaletteImageOf(const QImage& source, OdDbDatabase* db, int32_t width, int32_t height,
                      CHmPreferencesDisplay* display);

// The whole drawing as a zoom to extents shows it: model space's extents
// with a small margin, on the background given. An empty drawing gives a
// picture of only the background.
QImage RenderExtentsToImage(OdDbDatabase* db, int32_t width, int32_t height, const QColor& background);

// The extents of the model-space entities that have any; invalid when none.
OdGeExtents3d ModelSpaceExtents(OdDbDatabase* db);

} // namespace CHmViewImage
