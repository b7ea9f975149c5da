#pragma once

// Paints the PDF underlays of a space into a view's picture, beneath what the
// drawing cache draws: each page rendered once per file, page and look, and
// kept for the frames that follow.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "render/CHmPrimitivePainter.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtCore/QRect>

class OdDbDatabase;
class QPainter;

// Whether the drawing has PDF definitions (and so may have underlays).
bool HmHasUnderlayDefinitions(OdDbDatabase* db);

// The view maps a drawing point p to ((p.x − center.x) × scale + width / 2,
// height / 2 − (p.y − center.y) × scale). blockId null: model space. Paints
// within region only; returns whether the space has any underlay shown.
bool HmPaintUnderlays(QImage& picture, const QRect& region, OdDbDatabase* db, const OdDbObjectId& blockId,
                      const OdGePoint2d& center, double scale, const QColor& background);

// The same onto a painter, within its clip and under its transform: the
// pages stay pictures, whatever the painter's device (a PDF keeps them as
// images beside the drawing's paths).
bool HmPaintUnderlays(QPainter& painter, OdDbDatabase* db, const OdDbObjectId& blockId,
                      const CHmDeviceMapping& mapping, const QColor& background);
