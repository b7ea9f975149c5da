#pragma once

// Raster snapshots of a drawing's view: the entities of a block record seen
// from above over an area of the drawing's x-y plane, on a background, drawn
// by the drawing library's plain renderer (drawing/OdDbRenderToImage.h). The
// area is widened to the picture's proportions and centred; the drawing's y
// axis points up the picture.
//
// The system services offer them (CHmSystemServicesImpl::CreateViewSnapshot):
// a snapshot of given objects in a given view, or, when no view is given, in
// a view fitted round the objects; and a snapshot of the active document's
// current view.
//
// GUI thread only (QPainter on images).

#include "drawing/OdDbObject.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGeExtents3d.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdint>

class CHmPreferencesDisplay;
class OdDbDatabase;

// What a snapshot shows.
struct CHmViewDrawInfo
{
    // The part of the x-y plane; an invalid area shows only the background.
    OdGeExtents3d area;
    // The block record whose entities are drawn; null stands for model space.
    OdDbObjectId blockId;
    QColor background = Qt::black;
};

namespace CHmViewSnapshot {

// The background of the display options for the drawing's active layout:
// the model background for model space, the layout background otherwise.
// display may be null: black for model space and white for layouts then.
QColor Background(OdDbDatabase* db, CHmPreferencesDisplay* display);

// The view of the database's active viewport on the display background;
// false, info untouched, when the drawing has no active view to show.
bool CurrentView(OdDbDatabase* db, CHmPreferencesDisplay* display, CHmViewDrawInfo& info);

// A view fitted round the objects: the union of their extents (with the
// database hook's snapshot extents switched on while they are worked out),
// grown by 1.2 about its centre, in the block that holds the first of them
// that is an entity (else the active layout's), on the display background.
// Objects that do not open or have no extents do not count; without any
// the area is invalid.
CHmViewDrawInfo FitView(OdDbDatabase* db, const OdDbObjectIdArray& objects, CHmPreferencesDisplay* display);

// The picture, width x height in 32-bit ARGB, filled with the background
// first. A null picture for a width or height below 1 or no database.
//
// Every entity of the view's block is drawn.
QImage Render(OdDbDatabase* db, int32_t width, int32_t height, const CHmViewDrawInfo& info);

// The same drawing only the objects among the view block's entities; an
// empty list draws the whole block, as above.
QImage Render(OdDbDatabase* db, int32_t width, int32_t height, const CHmViewDrawInfo& info,
              const OdDbObjectIdArray& objects);

} // namespace CHmViewSnapshot
