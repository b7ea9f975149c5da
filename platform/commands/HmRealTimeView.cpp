/*
 * Runs zooming or panning by mouse drag as a call that returns only when the run has ended. Run
 * starts a nested event loop and sets the object before the whole application as an event filter;
 * eventFilter picks out the end keys and the mouse events of the view, and OnMouse turns drags
 * into view changes. End only asks the loop to quit, after which Run takes the filter away and
 * puts the cursor back.
 */
#include "commands/HmRealTimeView.h"

#include "render/CHmViewWidget.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Shared by all instances: the nested loop still delivers events that could start a second run,
// which Run then refuses.
bool g_running = false;

bool IsEndKey(const QEvent* event)
{
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CHmRealTimeView::CHmRealTimeView(CHmViewWidget* widget, Mode mode) : m_widget(widget), m_mode(mode) {}

CHmRealTimeView::~CHmRealTimeView() = default;

double CHmRealTimeView::ZoomFactorOfDrag(double dy, int height)
{
    // Half the view height doubles: with a height of 800, 400 pixels give 2 and -400 give 0.5. The
    // lower limit of 1 keeps a height of 0 from dividing by zero.
    return std::pow(2.0, dy / std::max(1.0, height / 2.0));
}

bool CHmRealTimeView::Run()
{
    if (!m_widget || g_running)
        return false;
    g_running = true;
    m_widget->View().RememberView();
    const QCursor kept = m_widget->cursor();
    m_widget->setCursor(m_mode == kZoom ? Qt::SizeVerCursor : Qt::OpenHandCursor);
    QEventLoop loop;
    m_loop = &loop;
    // The loop ends with the window and with the application.
    QObject::connect(m_widget.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // Installed last, so it sees the events before the input's own filter.
    QCoreApplication::instance()->installEventFilter(this);
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(this);
    // The loop is a local object, so the pointer must not outlast it. The widget may be gone by
    // now, hence the new test below.
    m_loop = nullptr;
    if (m_widget)
        m_widget->setCursor(kept);
    g_running = false;
    return true;
}

void CHmRealTimeView::End()
{
    m_dragging = false;
    if (m_loop)
        m_loop->quit();
}

bool CHmRealTimeView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The keys that end the run are not shortcuts meanwhile.
        if (IsEndKey(event)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (IsEndKey(event)) {
            End();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (m_widget && widget && (widget == m_widget || m_widget->isAncestorOf(widget)))
            return OnMouse(event);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool CHmRealTimeView::OnMouse(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    CHmView& view = m_widget->View();
    const QPointF at = mouse->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_from = at;
            m_startField = view.FieldHeight();
            if (m_mode == kPan)
                m_widget->setCursor(Qt::ClosedHandCursor);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::RightButton) {
            End();
        } else if (mouse->button() == Qt::LeftButton) {
            m_dragging = false;
            if (m_mode == kPan)
                m_widget->setCursor(Qt::OpenHandCursor);
        }
        return true;
    default:
        break;
    }
    // A move: without the button held the cross-hairs follow as usual.
    if (!m_dragging || !(mouse->buttons() & Qt::LeftButton))
        return false;
    if (m_mode == kZoom) {
        // Measured from the press, not from the last move, so errors do not add up and going back
        // to the start restores the field. Dragging up makes the field smaller: a factor of 2
        // turns a height of 100 into 50.
        const double factor = ZoomFactorOfDrag(m_from.y() - at.y(), m_widget->height());
        view.SetView(view.Center(), m_startField / factor);
    } else {
        // Whole pixels, so the picture is moved rather than drawn again.
        const double dx = std::round(at.x() - m_from.x());
        const double dy = std::round(at.y() - m_from.y());
        // m_from moves on only by the pixels really panned: of 2.4 pixels, 2 are used and 0.4
        // counts towards the next move.
        if ((dx != 0.0 || dy != 0.0) && view.PanPixels(dx, dy))
            m_from += QPointF(dx, dy);
    }
    return true;
}
