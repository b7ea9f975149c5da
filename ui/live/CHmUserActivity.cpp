// What the user did since long operations last asked: an application-wide
// watch on keys and mouse that only sets bits, read and cleared under a lock.

#include "ui/customization/CHmUIImpl.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPoint>
#include <QWheelEvent>

#include <functional>
#include <mutex>
#include <utility>

namespace {

// The bits the watch sets.
constexpr int kMouseMove = 1;
constexpr int kWheel = 2;
// Set for each mouse event recorded below, moves and wheel turns included, so a query for kMouse
// matches those as well as clicks.
constexpr int kMouse = 4;
constexpr int kKeyboard = 8;

class ActivityWatch : public QObject
{
public:
    static ActivityWatch& Instance()
    {
        // Never deleted, so the filter isn't destroyed among the other statics at program exit.
        static ActivityWatch* watch = new ActivityWatch;
        return *watch;
    }
    void Install()
    {
        QCoreApplication* application = QCoreApplication::instance();
        // Remembering the application keeps repeated calls from installing the filter again;
        // before an application exists nothing is installed, and a later call tries anew.
        if (application && m_application != application) {
            m_application = application;
            application->installEventFilter(this);
        }
    }
    bool Any(int bits)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return (m_bits & bits) != 0;
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bits = 0;
    }
    // Where the cursor was at the last query or reset that stored it.
    QPoint cursor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        int bits = 0;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            bits = kKeyboard;
            break;
        case QEvent::MouseMove:
            bits = kMouse | kMouseMove;
            break;
        case QEvent::Wheel:
            // A sideways turn only scrolls; it asks nothing of the view.
            if (static_cast<QWheelEvent*>(event)->angleDelta().y() != 0)
                bits = kMouse | kWheel;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            bits = kMouse;
            break;
        default:
            break;
        }
        // Events of no interest don't take the lock, which matters as the filter sees each event
        // of the application's thread.
        if (bits) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bits |= bits;
        }
        // The base filter returns false, so the event goes on to its receiver; the watch swallows
        // nothing.
        return QObject::eventFilter(watched, event);
    }

private:
    std::mutex m_mutex;
    int m_bits = 0;
    QCoreApplication* m_application = nullptr;
};

} // namespace

namespace {

std::mutex g_probeMutex;
std::function<bool()> g_blockedKeyProbe;

bool BlockedKeyDown()
{
    std::function<bool()> probe;
    {
        // The probe is copied under the lock and called outside it, so a probe that itself calls
        // SetBlockedKeyProbe can't deadlock.
        const std::lock_guard<std::mutex> lock(g_probeMutex);
        probe = g_blockedKeyProbe;
    }
    return probe && probe();
}

} // namespace

void CHmUIImpl::SetBlockedKeyProbe(std::function<bool()> probe)
{
    const std::lock_guard<std::mutex> lock(g_probeMutex);
    g_blockedKeyProbe = std::move(probe);
}

bool CHmUIImpl::IsUserInputPending(bool buttons, bool wheel, bool move, bool keyboard)
{
    ActivityWatch& watch = ActivityWatch::Instance();
    watch.Install();
    const QPoint at = QCursor::pos();
    // Comparing positions catches a move whose event hasn't been processed yet. With (10,10)
    // stored and the cursor at (12,10) the answer is true at once; the new position is stored, so
    // the next call at (12,10) goes by the bits alone.
    if (buttons || move) {
        const bool moved = at != watch.cursor;
        watch.cursor = at;
        if (moved)
            return true;
    }
    // Reading leaves the bits set: the answer stays true until ResetUserInput clears them.
    return watch.Any((buttons ? kMouse : 0) | (wheel ? kWheel : 0) | (move ? kMouseMove : 0)
                     | (keyboard ? kKeyboard : 0))
        || (keyboard && BlockedKeyDown());
}

void CHmUIImpl::ResetUserInput()
{
    ActivityWatch& watch = ActivityWatch::Instance();
    watch.Install();
    // Stored along with the cleared bits, so that movement before the reset isn't reported by the
    // next query.
    watch.cursor = QCursor::pos();
    watch.Reset();
}
