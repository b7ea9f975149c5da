#pragma once

// The picture of a drawing: its active layout zoomed to its extents with a
// 2 % margin, on a white background, drawn by the render library. It is
// drawn from a view of its own: the drawing's viewports, its modified state
// and the background preference are left as they are.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGeExtents3d.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class OdDbDatabase;

namespace HmDrawingPicture {

// The extents of a block's entities; invalid when none has extents.
OdGeExtents3d BlockExtents(const OdDbObjectId& blockId);

// The size in HIMETRIC (0.01 mm) of a picture of so many pixels at so many
// pixels per inch, rounded as MulDiv rounds; empty when a resolution is not
// positive.
QSize Himetric(const QSize& pixels, int dotsPerInchX, int dotsPerInchY);

// The screen's resolution the pictures are measured with: the primary
// screen's logical resolution, 96 by 96 without a screen.
QSize ScreenResolution();

// The picture's size in pixels for a drawing: the longer side `longSide`,
// the other in the proportions of its extents (at least 1).
QSize PixelSizeFor(OdDbDatabase* drawing, int longSide);

// The picture of the drawing's active layout at that pixel size; a null
// image for no drawing, no size, or a drawing with no extents.
QImage Render(OdDbDatabase* drawing, const QSize& pixels);

// The picture as PNG bytes, with its physical size set from the resolution.
QByteArray Png(const QImage& picture, const QSize& dotsPerInch);

// The picture as an SVG document of the HIMETRIC size (in millimetres),
// holding the PNG.
QByteArray Svg(const QImage& picture, const QSize& dotsPerInch);

} // namespace HmDrawingPicture
