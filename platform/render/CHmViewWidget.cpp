/*
 * Shows a drawing in a Qt widget and turns the mouse into zooms and pans of its view. Mouse
 * handlers change m_view, and its change listener then asks for a repaint and emits viewChanged.
 * Changes of the drawing itself come through the cache's listener instead and repaint without that
 * signal. Painting lays down the picture, then the trackers, then the cursor. The cursor size
 * source and the hold on drawings are shared by all these widgets.
 */
#include "render/CHmViewWidget.h"

#include "kernel/HmTimeline.h"
#include "render/CHmInputPointManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

// Empty until a source is set; paintEvent then takes 100, full cross-hairs.
CHmViewWidget::CursorSizeSource& CursorSize()
{
    static CHmViewWidget::CursorSizeSource source;
    return source;
}

bool g_drawingsHeld = false;

} // namespace

void CHmViewWidget::SetCursorSizeSource(CursorSizeSource source)
{
    CursorSize() = std::move(source);
}

void CHmViewWidget::HoldDrawings(bool held)
{
    // Goes on only when a hold is really lifted (true to false), since the views painted meanwhile
    // show bare background.
    if (std::exchange(g_drawingsHeld, held) == held || held)
        return;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
        if (CHmViewWidget* view = qobject_cast<CHmViewWidget*>(widget))
            view->update();
}

CHmViewWidget::CHmViewWidget(std::shared_ptr<CHmDrawingCache> cache, bool sheet, QWidget* parent)
    : QWidget(parent), m_view(std::move(cache), sheet)
{
    // Qt no longer clears the background first, so paintEvent has to cover the whole widget, even
    // while drawings are held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only with a button down and the cross-hairs would stand
    // still.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_view.SetDeviceSize(size());
    // Whatever changed the drawing (a command between its prompts, a
    // palette, a program), the picture follows at once, not at the next
    // command's end or REGEN.
    if (const std::shared_ptr<CHmDrawingCache>& shown = m_view.Cache())
        shown->AddChangeListener(this, [this] { RepaintLater(); });
    // Whoever changes the view (the mouse here, a command, a tracker), the
    // widget shows it and tells its listeners.
    m_view.SetChangeListener([this] {
        update();
        emit viewChanged();
    });
}

// The cache is shared and can outlive the widget, while its listener captures this.
CHmViewWidget::~CHmViewWidget()
{
    if (const std::shared_ptr<CHmDrawingCache>& shown = m_view.Cache())
        shown->RemoveChangeListener(this);
}

void CHmViewWidget::RepaintLater()
{
    // Many changes in a row (a command over many objects) ask once.
    if (m_repaintAsked)
        return;
    m_repaintAsked = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared when the queued call runs, so a later change can ask again.
            m_repaintAsked = false;
            update();
        },
        Qt::QueuedConnection);
}

void CHmViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_view.SetDeviceSize(size());
    if (g_drawingsHeld) {
        painter.fillRect(rect(), m_view.Background());
        return;
    }
    m_view.Paint(painter); // catches its own errors
    // One flag for the whole process: only the first real picture is marked, not a held one.
    static bool painted = false;
    if (!std::exchange(painted, true))
        HmTimelineMark("first view painted");
    CHmInputPointManagerImpl::DrawTrackersOn(m_view, painter);
    if (!m_cursorInside)
        return;
    // Cross-hairs as long as the cursor size says (across the view at 100)
    // and a pick box at the cursor.
    const QColor colour = QColor::fromRgb(m_view.Foreground());
    painter.setPen(QPen(colour, 0));
    // The middle of the pixel: 10.7 becomes 10.5.
    const QPointF at(std::floor(m_cursor.x()) + 0.5, std::floor(m_cursor.y()) + 0.5);
    const int percent = CursorSize() ? CursorSize()() : 100;
    if (percent >= 100) {
        painter.drawLine(QPointF(0, at.y()), QPointF(width(), at.y()));
        painter.drawLine(QPointF(at.x(), 0), QPointF(at.x(), height()));
    } else {
        // Half the length, from the longer side: 1000 by 600 pixels at 5 percent gives 25 each
        // way. At least 4, so the lines reach the edge of the pick box.
        const double half = std::max(4.0, std::max(width(), height()) * std::max(percent, 1) / 200.0);
        painter.drawLine(QPointF(at.x() - half, at.y()), QPointF(at.x() + half, at.y()));
        painter.drawLine(QPointF(at.x(), at.y() - half), QPointF(at.x(), at.y() + half));
    }
    painter.drawRect(QRectF(at.x() - 4, at.y() - 4, 8, 8));
}

void CHmViewWidget::leaveEvent(QEvent* event)
{
    m_cursorInside = false;
    update();
    QWidget::leaveEvent(event);
}

void CHmViewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view.SetDeviceSize(size());
}

void CHmViewWidget::wheelEvent(QWheelEvent* event)
{
    try {
        // One notch (120) zooms by a quarter.
        const double factor = std::pow(1.25, event->angleDelta().y() / 120.0);
        const OdGePoint3d about = m_view.DeviceToWorld(event->position());
        // Before the zoom, so that the view remembered is the one being left. A pan does this
        // once, at the press, not at each move.
        m_view.RememberView();
        m_view.Zoom(factor, m_view.ToPlane(about));
    } catch (const std::exception&) {
    }
    event->accept();
}

void CHmViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panFrom = event->position();
        m_view.RememberView();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CHmViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_cursorInside = true;
    m_cursor = event->position();
    update();
    if (m_panning) {
        // Whole pixels, so the view moves its picture instead of redrawing.
        const QPointF delta = event->position() - m_panFrom;
        const double dx = std::round(delta.x());
        const double dy = std::round(delta.y());
        // The start advances only by the whole pixels panned: of a move of 2.4, 2 are panned and
        // 0.4 counts towards the next. If the pan is refused, the full distance stays due.
        if ((dx != 0.0 || dy != 0.0) && m_view.PanPixels(dx, dy))
            m_panFrom += QPointF(dx, dy);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CHmViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panning = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CHmViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press as a double click instead of a press, so it starts no pan.
    if (event->button() == Qt::MiddleButton) {
        try {
            m_view.RememberView();
            m_view.ZoomExtents();
        } catch (const std::exception&) {
        }
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
