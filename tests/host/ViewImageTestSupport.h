#pragma once

// For tests of pictures of a drawing's view: where something was drawn, and
// the view a drawing's active viewport shows.

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTableRecord.h"

#include <QImage>
#include <QRect>

namespace ViewImageTest {

// The smallest rectangle holding every pixel that differs from the background.
inline QRect DrawnBounds(const QImage& image, QRgb background)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Sets the view of the drawing's active viewport record.
inline void SetActiveView(OdDbDatabase* db, const OdGePoint2d& centre, double width, double height)
{
    OdDbViewportTableRecordPtr active = db->activeViewportId().safeOpenObject(OdDb::kForWrite);
    active->setCenterPoint(centre);
    active->setHeight(height);
    active->setWidth(width);
}

} // namespace ViewImageTest
