// The canvas of the plot preview: draws the page with its outline and
// shadow, and zooms and pans it with the mouse, the wheel and the bars.

#include "ui/plotpreview/CHmDlgPlotPreview.h"

#include "input/CHmMainTracker.h"
#include "input/HmInputVariables.h"
#include "plot/CHmPlPreviewEngine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

int RoundAway(double value)
{
    return int(std::lround(value)); // halves away from zero
}

void SetBar(QScrollBar* bar, int canvas, int page, int position)
{
    if (!bar)
        return;
    if (position >= 0 && position + page <= canvas) {
        bar->setEnabled(false);
        return;
    }
    bar->setEnabled(true);
    const int m = canvas - page - 1;
    if (position >= 0)
        bar->setRange(std::min(m, position), position);
    else
        bar->setRange(std::min(m, position), 1);
    bar->setValue(position);
}

} // namespace

CHmPlotPreviewScrollArea::CHmPlotPreviewScrollArea(CHmPlPreviewEngine* engine, QScrollBar* vertical,
                                                   QScrollBar* horizontal, QWidget* parent)
    : QFrame(parent), m_vertical(vertical), m_horizontal(horizontal), m_engine(engine)
{
    setMouseTracking(true);
    if (vertical)
        connect(vertical, &QScrollBar::valueChanged, this, &CHmPlotPreviewScrollArea::onVSliderChanged);
    if (horizontal)
        connect(horizontal, &QScrollBar::valueChanged, this, &CHmPlotPreviewScrollArea::onHSliderChanged);
    const QPixmap zoom(QStringLiteral(":/images/zoomcursor.svg"));
    m_zoomCursor = zoom.isNull() ? QCursor(Qt::SizeVerCursor) : QCursor(zoom, zoom.width() / 2, zoom.height() / 2);
    m_selectedMode = kZoom;
    SetCursorMode(kZoom);
    m_pixmap = QPixmap(QStringLiteral(":/images/nopreview.svg"));
    if (m_pixmap.isNull())
        m_pixmap = QPixmap(1, 1);
    RegeneratePage();
}

void CHmPlotPreviewScrollArea::SetMode(int mode)
{
    m_selectedMode = mode;
    SetCursorMode(mode);
}

void CHmPlotPreviewScrollArea::SetCursorMode(int mode)
{
    if (mode == m_effectiveMode)
        return;
    m_effectiveMode = mode;
    switch (mode) {
    case kPan:
        setCursor(Qt::OpenHandCursor);
        break;
    case kZoom:
        setCursor(m_zoomCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void CHmPlotPreviewScrollArea::RegeneratePage()
{
    if (!m_engine || m_engine->GetPageImage().isNull())
        return;
    if (m_page.width() > 4000 || m_page.height() > 4000 || m_page.width() < 1 || m_page.height() < 1)
        return; // the last pixmap is stretched instead
    m_pixmap = QPixmap::fromImage(
        m_engine->GetPageImage().scaled(m_page.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CHmPlotPreviewScrollArea::ZoomAbout(double factor, int x, int y)
{
    if (!(factor > 0.0) || !std::isfinite(factor))
        factor = kSmallestZoomFactor;
    const QPointF p(x, y);
    const QPointF tl = m_pageStartRect.topLeft();
    const QPointF br = m_pageStartRect.bottomRight();
    QPoint topLeft(x - RoundAway((p.x() - tl.x()) * factor), y - RoundAway((p.y() - tl.y()) * factor));
    QPoint bottomRight(x + RoundAway((br.x() - p.x()) * factor), y + RoundAway((br.y() - p.y()) * factor));
    // A page of no size could never be zoomed back, nor fitted.
    bottomRight.setX(std::max(bottomRight.x(), topLeft.x()));
    bottomRight.setY(std::max(bottomRight.y(), topLeft.y()));
    m_page = QRect(topLeft, bottomRight);
}

void CHmPlotPreviewScrollArea::FitPage()
{
    const QSize image = m_engine && !m_engine->GetPageImage().isNull() ? m_engine->GetPageImage().size()
                                                                         : m_pixmap.size();
    if (image.height() <= 0 || image.width() <= 0)
        return;
    const double s = 0.8 * height() / image.height();
    const QSize size(std::max(1, RoundAway(image.width() * s)), std::max(1, RoundAway(image.height() * s)));
    m_page = QRect(QPoint(int(width() * 0.5) - int(size.width() * 0.5), int(height() * 0.5) - int(size.height() * 0.5)),
                   size);
    UpdateScrollBars();
    update();
}

void CHmPlotPreviewScrollArea::UpdateScrollBars()
{
    {
        const QSignalBlocker verticalBlocker(m_vertical);
        const QSignalBlocker horizontalBlocker(m_horizontal);
        SetBar(m_vertical, height(), m_page.height(), m_page.top());
        SetBar(m_horizontal, width(), m_page.width(), m_page.left());
    }
    RegeneratePage();
}

void CHmPlotPreviewScrollArea::onVSliderChanged(int value)
{
    if (!m_vertical || !m_vertical->isEnabled())
        return;
    m_page.moveTop(value);
    update();
}

void CHmPlotPreviewScrollArea::onHSliderChanged(int value)
{
    if (!m_horizontal || !m_horizontal->isEnabled())
        return;
    m_page.moveLeft(value);
    update();
}

void CHmPlotPreviewScrollArea::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->position().toPoint();
    m_pageStartPosition = m_page.topLeft();
    m_pageStartRect = m_page;
    m_rubberBand = QRect();
    if (event->buttons() & Qt::MiddleButton)
        SetCursorMode(kPan);
    if (m_effectiveMode == kZoom)
        RegeneratePage();
    update();
}

void CHmPlotPreviewScrollArea::mouseMoveEvent(QMouseEvent* event)
{
    update();
    const QPoint pointer = event->position().toPoint();
    switch (m_effectiveMode) {
    case kPan:
        if (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) {
            m_page.moveTopLeft(m_pageStartPosition + (pointer - m_pressPoint));
            UpdateScrollBars();
        }
        break;
    case kZoom:
        if ((event->buttons() & Qt::LeftButton) && height() > 0) {
            const double factor = double(m_pressPoint.y() - pointer.y()) / height() + 1.0;
            const QPoint centre = m_pageStartRect.center();
            ZoomAbout(factor, centre.x(), centre.y());
            UpdateScrollBars();
        }
        break;
    case kWindow:
        if (event->buttons() & Qt::LeftButton)
            m_rubberBand = QRect(m_pressPoint, pointer);
        break;
    default:
        break;
    }
}

void CHmPlotPreviewScrollArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        const QRect band = m_rubberBand.normalized();
        if ((band.width() != 0 || band.height() != 0) && m_page.width() > 0 && m_page.height() > 0) {
            const double k = std::min(band.height() > 0 ? double(height()) / band.height() : 1e300,
                                      band.width() > 0 ? double(width()) / band.width() : 1e300);
            const QPointF centre = QRectF(band).center() - QPointF(m_page.topLeft());
            const QPointF r(centre.x() / m_page.width(), centre.y() / m_page.height());
            m_page = QRect(QPoint(0, 0), QSize(std::max(1, RoundAway(m_page.width() * k)),
                                               std::max(1, RoundAway(m_page.height() * k))));
            const QPoint at(RoundAway(m_page.width() * r.x()), RoundAway(m_page.height() * r.y()));
            m_page.moveTopLeft(QPoint(int(width() * 0.5), int(height() * 0.5)) - at);
            UpdateScrollBars();
            m_selectedMode = kZoom;
            emit zoomWindowFinished();
            update();
        }
        RegeneratePage();
    }
    m_rubberBand = QRect();
    SetCursorMode(m_selectedMode);
}

void CHmPlotPreviewScrollArea::wheelEvent(QWheelEvent* event)
{
    update();
    m_pageStartPosition = m_page.topLeft();
    m_pageStartRect = m_page;
    if (m_effectiveMode != kZoom)
        return;
    const double f = std::clamp(HmInputAppInt(u"ZOOMFACTOR", 60), 3, 100) / 600.0;
    int delta = event->angleDelta().y();
    if (HmInputAppInt(u"ZOOMWHEEL", 0) == 1)
        delta = -delta;
    CHmMouseWheelAccumulator& accumulator = CHmMouseWheelAccumulator::instance();
    int e = accumulator.getAccumulatedDelta(delta, 0);
    double g = 1.0;
    while (std::abs(e) >= 120) {
        if (e > 0) {
            g *= 1.0 / (1.0 - f);
            e -= 120;
        } else {
            g *= 1.0 - f;
            e += 120;
        }
    }
    accumulator.setAccumulatedDelta(e, 0);
    const QPoint pointer = event->position().toPoint();
    ZoomAbout(g, pointer.x(), pointer.y());
    UpdateScrollBars();
    event->accept();
}

void CHmPlotPreviewScrollArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(m_page, m_pixmap);
    const int rotation = m_engine ? m_engine->GetPlotRotation() : 0;
    if (rotation == 2 || rotation == 3) {
        const QPointF centre = QRectF(m_page).center();
        painter.translate(centre);
        painter.rotate(180.0);
        painter.translate(-centre);
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_page.adjusted(-1, -1, 0, 0));
    if (m_effectiveMode == kWindow) {
        const QPoint at = mapFromGlobal(QCursor::pos()) + QPoint(20, 20);
        painter.drawRect(QRect(at, at + QPoint(15, 10)));
        if (m_rubberBand.width() != 0 || m_rubberBand.height() != 0)
            painter.drawRect(m_rubberBand.normalized());
    }
    painter.fillRect(QRect(QPoint(m_page.left() + 10, m_page.bottom() + 1),
                           QPoint(m_page.right() + 10, m_page.bottom() + 10)),
                     Qt::black);
    painter.fillRect(QRect(QPoint(m_page.right() + 1, m_page.top() + 10),
                           QPoint(m_page.right() + 10, m_page.bottom() + 10)),
                     Qt::black);
    painter.resetTransform();
}
