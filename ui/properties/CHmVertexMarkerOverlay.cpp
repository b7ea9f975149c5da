/*
 * Draws a square with a cross over the drawing view at the position held by the newest entry of
 * the document's marker stack. Refresh finds the view through the document's display device, makes
 * the overlay if a marker is to be drawn, and asks for a repaint. The position is read and
 * converted to device coordinates in paintEvent, so the overlay keeps no copy of it. A change to
 * the stack shows at the next repaint.
 */
#include "ui/properties/CHmVertexMarkerOverlay.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmHistoryStacks.h"
#include "drawing/OdError.h"
#include "input/CHmGripOverlay.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDatabaseHistory.h"
#include "render/CHmViewDisplayDevice.h"
#include "render/CHmViewWidget.h"

#include <QEvent>
#include <QPainter>

namespace {

// Pixels from the point to each side of the marker's square.
constexpr int kHalfSize = 7;

CHmViewWidget* ViewWidgetOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    auto* device = own ? dynamic_cast<CHmViewDisplayDevice*>(own->GetHmDisplayDevice()) : nullptr;
    return device ? device->GetViewWidget() : nullptr;
}

} // namespace

CHmVertexMarkerOverlay::CHmVertexMarkerOverlay(CHmDocument* document, QWidget* view)
    : QWidget(view), m_document(document)
{
    setObjectName(QStringLiteral("VertexMarkerOverlay"));
    HmShowViewOverlay(this, view);
}

CHmPLineVertexHistory* CHmVertexMarkerOverlay::History(CHmDocument* document)
{
    auto* database = document ? dynamic_cast<CHmDatabase*>(document->GetHmDatabase()) : nullptr;
    CHmDatabaseHistory* history = database ? database->GetHmDatabaseHistory() : nullptr;
    return history ? dynamic_cast<CHmPLineVertexHistory*>(history->GetHistory(CHmString(u"VERTEXMARKER")))
                   : nullptr;
}

std::optional<OdGePoint3d> CHmVertexMarkerOverlay::Marker(CHmDocument* document)
{
    CHmPLineVertexHistory* stack = History(document);
    if (!stack || stack->IsEmpty())
        return std::nullopt;
    // The cast is unchecked and relies on this stack holding only CHmPLineVertexInfo entries.
    const auto& top = static_cast<const CHmPLineVertexInfo&>(stack->Top());
    if (!top.drawn)
        return std::nullopt;
    return top.position;
}

CHmVertexMarkerOverlay* CHmVertexMarkerOverlay::Of(QWidget* view)
{
    // The empty name matches any name, so the type alone decides, and only direct children of the
    // view are searched.
    return view ? view->findChild<CHmVertexMarkerOverlay*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void CHmVertexMarkerOverlay::Refresh(CHmDocument* document)
{
    CHmViewWidget* view = ViewWidgetOf(document);
    if (!view)
        return;
    CHmVertexMarkerOverlay* overlay = Of(view);
    if (!overlay) {
        // Nothing to take away where no marker was ever drawn.
        if (!Marker(document))
            return;
        overlay = new CHmVertexMarkerOverlay(document, view);
    }
    overlay->raise();
    // An existing overlay is repainted even when the marker is now off, since that repaint is what
    // removes the old square.
    overlay->update();
}

bool CHmVertexMarkerOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, so the view still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void CHmVertexMarkerOverlay::paintEvent(QPaintEvent*)
{
    auto* view = qobject_cast<CHmViewWidget*>(parentWidget());
    std::optional<OdGePoint3d> marker;
    // Qt does not support exceptions leaving an event handler, so a failed read just draws nothing
    // this time.
    try {
        marker = Marker(m_document);
    } catch (const OdError&) {
        return;
    }
    if (!view || !marker)
        return;
    const QPointF at = view->View().WorldToDevice(*marker);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 0, 255), 2));
    painter.setBrush(Qt::NoBrush);
    // The square is centred on the point: at (100, 50) it starts at (93, 43) and is 14 wide.
    painter.drawRect(QRectF(at.x() - kHalfSize, at.y() - kHalfSize, 2.0 * kHalfSize, 2.0 * kHalfSize));
    painter.drawLine(QPointF(at.x() - kHalfSize, at.y()), QPointF(at.x() + kHalfSize, at.y()));
    painter.drawLine(QPointF(at.x(), at.y() - kHalfSize), QPointF(at.x(), at.y() + kHalfSize));
}
