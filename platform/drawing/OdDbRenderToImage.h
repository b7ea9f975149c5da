#pragma once

// A plain 2-D picture of a drawing: the curves of a block's entities (model
// space unless told otherwise) seen from above, drawn one pixel wide in their
// colours, and texts at their place and height: their characters' outlines
// filled when the drawing-root hook draws texts, else painter text. It is meant
// for previews and thumbnails, not for faithful display: no line types, line
// weights, fills or hidden lines, and a view direction other than the plan
// view is drawn as the plan view.
//
// The picture covers a view area of the drawing's x-y plane. The area is
// widened to the picture's proportions (the narrower side grows) and centred,
// so nothing inside it is cut off; the y axis points up the picture.
//
// Colours: an entity's true colour or palette colour, its layer's colour for
// "by layer", and white for "by block" (there is no block to inherit from at
// the top level). Palette colour 7 and white by-block entities turn black on
// a light background so they stay visible. Entities on layers that are off or
// frozen, and invisible ones, are left out. A block reference is drawn in its
// own colour.
//
// The picture is in 32-bit ARGB format; a width or height below 1 gives a null
// picture.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdGeExtents3d.h"

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>

class OdDbDatabase;
class QPainter;

// Draws the view area (only x and y count) onto a new picture of the size,
// filled first with the background. blockId names the block record whose
// entities are drawn; null stands for model space. An invalid area gives a
// picture of only the background.
QImage odDbRenderToImage(OdDbDatabase* db, const OdGeExtents3d& viewArea, const QSize& size,
                         const QColor& background, const OdDbObjectId& blockId = OdDbObjectId());

// The same drawing only the block's entities that objects names, in the
// block's order; ids that are not in the block, or erased, are skipped.
QImage odDbRenderObjectsToImage(OdDbDatabase* db, const OdGeExtents3d& viewArea, const QSize& size,
                                const QColor& background, const OdDbObjectIdArray& objects,
                                const OdDbObjectId& blockId = OdDbObjectId());

// The same for a view given by its centre and height; the width follows the
// picture's proportions.
QImage odDbRenderToImage(OdDbDatabase* db, const OdGePoint2d& viewCenter, double viewHeight, const QSize& size,
                         const QColor& background, const OdDbObjectId& blockId = OdDbObjectId());

// Draws the block's entities with an already open painter, mapping the view
// area onto the painter's whole device (the area widened as above). For
// callers that prepare the device themselves; background says which colour
// the drawing lies on, for the contrast of colour 7.
void odDbRenderToPainter(OdDbDatabase* db, const OdGeExtents3d& viewArea, QPainter& painter,
                         const QColor& background, const OdDbObjectId& blockId = OdDbObjectId());

// A renderer that draws a block's picture as the program's views draw the
// block (fills, hatches, texts, line types), set once by the view library;
// odDbRenderToImage and odDbRenderToPainter then draw through it, and the
// plain drawing above stays for pictures of only some objects and for a
// program without views. It draws the view area (widened to the device's
// proportions and centred) onto the painter's whole device, whose
// background is already there; false when it cannot, and the plain drawing
// is made instead.
using OdDbPictureRenderer = bool (*)(OdDbDatabase* db, const OdGeExtents3d& viewArea, QPainter& painter,
                                     const QColor& background, const OdDbObjectId& blockId);
// Null goes back to the plain drawing.
void odDbSetPictureRenderer(OdDbPictureRenderer renderer);

// Draws one line of text whose baseline starts at origin and runs along
// direction (a unit vector in the drawing), height drawing units high, where
// scale is device pixels per drawing unit and toDevice maps drawing points
// onto the painter's device. The drawing-root hook draws it when it can (the
// characters' outlines, control codes replaced); else painter text. Texts
// under a pixel high are left out.
void odDbDrawTextLine(QPainter& painter, const QString& text, const OdGePoint3d& origin,
                      const OdGeVector3d& direction, double height, double scale,
                      const std::function<QPointF(const OdGePoint3d&)>& toDevice);
