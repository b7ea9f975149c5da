#pragma once

// One primitive of a display cache drawn with QPainter, as paths: what the
// view leaves to QPainter (texts, line types, line weights, highlighting)
// and everything a plot draws on paper, which keeps it as vectors.

#include "render/CHmDrawingCache.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>

#include <vector>

class QPainter;

// The world-to-device mapping of one draw: the world point at the centre
// lands on the device's middle, y up in the world and down on the device.
struct CHmDeviceMapping
{
    double cx = 0.0;
    double cy = 0.0;
    double scale = 1.0;
    double halfWidth = 0.0;
    double halfHeight = 0.0;

    // The drawing's point center at the middle of a device of that size.
    static CHmDeviceMapping Centred(const OdGePoint2d& center, double scale, const QSizeF& device)
    {
        return {center.x, center.y, scale, device.width() / 2.0, device.height() / 2.0};
    }

    double X(double x) const { return (x - cx) * scale + halfWidth; }
    double Y(double y) const { return halfHeight - (y - cy) * scale; }
    QPointF Device(const OdGePoint2d& p) const { return QPointF(X(p.x), Y(p.y)); }
};

// How the primitive is drawn: its colour (with its opacity), its pen's
// width in device units (0 the thinnest the device draws), highlighted
// (dashed, fills screened) or not, and the drawing's line-type scale.
struct CHmPrimitiveLook
{
    QColor colour;
    double width = 0.0;
    bool highlighted = false;
    double linetypeScale = 1.0;
};

// samples: room for a curve's points, kept between calls.
void HmPaintPrimitive(QPainter& painter, const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
                      const CHmPrimitiveLook& look, const CHmDeviceMapping& mapping,
                      std::vector<OdGePoint2d>& samples);
