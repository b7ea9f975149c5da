/*
 * Pumps the application's event queue with a temporary filter in place and reports whether an
 * Escape press passed through it. Scan installs the filter, and eventFilter swallows user input
 * and sets m_escape, which Scan reads and clears. Other events, such as timers and paints, are
 * delivered as usual, so their handlers run inside the operation that called Scan.
 */
#include "app/CHmUserBreakScan.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QThread>

#include <utility>

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CHmUserBreakScan::Scan()
{
    QCoreApplication* application = QCoreApplication::instance();
    // A handler run by processEvents may call Scan again; m_scanning stops that inner scan.
    if (!application || m_scanning || QThread::currentThread() != application->thread())
        return false;
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < kIntervalMs)
        return false;
    m_scanning = true;
    m_escape = false;
    application->installEventFilter(this);
    // Posted events first, then what the window system has queued.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    application->removeEventFilter(this);
    m_scanning = false;
    // Timed from the end of the scan, so a slow scan is not followed at once by another.
    m_sinceLast.start();
    return std::exchange(m_escape, false);
}

bool CHmUserBreakScan::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_scanning || !IsUserInput(event->type()))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        m_escape = true;
    // The operation still runs: input waits for nobody but the break.
    return true;
}
