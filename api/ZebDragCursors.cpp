/*
 * Draws a square outline around the pointer's pixel in the view's foreground colour, or nothing
 * when the hit is outside a view.
 */
#include "api/ZebDragCursors.h"

#include "input/HmInputVariables.h"
#include "render/CHmHitTestInfo.h"
#include "render/CHmView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void CHmPickboxCursor::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    const CHmView* view = info.View();
    if (!view || !info.IsInView())
        return;
    // Zero or a negative setting still gives a visible square.
    const double half = std::max(1, HmInputAppInt(u"PICKBOX", 3));
    // Snaps to the pixel's centre: x 100.7 becomes 100.5, so with half 3 the sides fall at 97.5
    // and 103.5.
    const QPointF at(std::floor(info.DevicePosition().x()) + 0.5, std::floor(info.DevicePosition().y()) + 0.5);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes the pen cosmetic: one pixel at any painter scale.
    painter.setPen(QPen(QColor::fromRgb(view->Foreground()), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
}

QString CHmPickboxCursor::GetName() const
{
    return QStringLiteral("CHmPickboxCursor");
}
