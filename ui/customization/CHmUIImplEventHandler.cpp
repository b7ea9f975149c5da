#include "ui/customization/CHmUIImplEventHandler.h"

#include "ui/customization/CHmRawInputWatch.h"
#include "ui/customization/CHmUIImpl.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QWheelEvent>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <utility>

namespace {

// The flag word of the process: read without the lock, written under it.
// The lock is a QMutex that needs no destructor: the raw watch's thread may
// still take it while the process exits without taking the manager down.
std::atomic<uint32_t> g_inputSeen{0};
QBasicMutex g_inputMutex;

uint32_t InputSeen()
{
    return g_inputSeen.load(std::memory_order_relaxed);
}

// Input as the event loop delivers it, where no raw watch reads the
// display: seen only while the loop runs.
class InputEventFilter : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        uint32_t bits = 0;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            bits = HmInputBits::kKeyboard;
            break;
        case QEvent::MouseMove:
            bits = HmInputBits::kMouse | HmInputBits::kMove;
            break;
        case QEvent::Wheel:
            // A sideways turn only scrolls; it asks nothing of the view.
            if (static_cast<QWheelEvent*>(event)->angleDelta().y() != 0)
                bits = HmInputBits::kMouse | HmInputBits::kWheel;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            bits = HmInputBits::kMouse;
            break;
        default:
            // Input on a window's frame (the NonClientArea events) is the frame's.
            break;
        }
        if (bits && !CHmRawInputWatch::IsActive())
            HmNoteInput(bits);
        return QObject::eventFilter(watched, event);
    }
};

// The watch of the process, shared by the handlers.
struct InputWatch
{
    int handlers = 0;
    QPointer<InputEventFilter> filter;
    std::unique_ptr<CHmRawInputWatch> raw;
};

InputWatch& Watch()
{
    static InputWatch* watch = new InputWatch;
    return *watch;
}

// The raw watch on the X display the program shows its windows on, with
// the range of ids the server gives the program's own windows.
std::unique_ptr<CHmRawInputWatch> StartRawWatch()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* own = x11 ? x11->connection() : nullptr;
    if (!own || xcb_connection_has_error(own))
        return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(own);
    if (!setup)
        return nullptr;
    // The X platform takes its display from DISPLAY.
    const char* display = std::getenv("DISPLAY");
    return CHmRawInputWatch::Start(display ? display : "", setup->resource_id_base, setup->resource_id_mask,
                                   &HmNoteInput, &InputSeen);
}

} // namespace

void HmNoteInput(uint32_t bits)
{
    // Input of a kind already seen takes no lock.
    if ((InputSeen() & bits) == bits)
        return;
    const QMutexLocker<QBasicMutex> lock(&g_inputMutex);
    g_inputSeen.store(InputSeen() | bits, std::memory_order_relaxed);
}

CHmUIImplEventHandlerImpl::CHmUIImplEventHandlerImpl()
{
    InputWatch& watch = Watch();
    if (watch.handlers++ > 0)
        return;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        watch.filter = new InputEventFilter;
        application->installEventFilter(watch.filter);
    }
    watch.raw = StartRawWatch();
}

CHmUIImplEventHandlerImpl::~CHmUIImplEventHandlerImpl()
{
    InputWatch& watch = Watch();
    if (--watch.handlers > 0)
        return;
    watch.raw.reset();
    delete watch.filter.data();
}

std::unique_ptr<CHmUIImplEventHandler> CHmUIImplEventHandlerImpl::Install()
{
    return std::unique_ptr<CHmUIImplEventHandler>(new CHmUIImplEventHandlerImpl);
}

bool CHmUIImplEventHandlerImpl::IsInputPending(bool mouse, bool wheel, bool move, bool keyboard) const
{
    const uint32_t asked = (mouse ? HmInputBits::kMouse : 0) | (wheel ? HmInputBits::kWheel : 0)
        | (move ? HmInputBits::kMove : 0) | (keyboard ? HmInputBits::kKeyboard : 0);
    return (InputSeen() & asked) != 0;
}

void CHmUIImplEventHandlerImpl::Reset()
{
    const QMutexLocker<QBasicMutex> lock(&g_inputMutex);
    g_inputSeen.store(0, std::memory_order_relaxed);
}

// ---- the manager's two operations ----

namespace {

std::mutex g_probeMutex;
std::function<bool()> g_blockedKeyProbe;

bool BlockedKeyDown()
{
    std::function<bool()> probe;
    {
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

bool CHmUIImpl::IsUserInputPending(bool mouse, bool wheel, bool move, bool keyboard)
{
    // The cursor moved, over any window, as the server tells now: the
    // handler does not watch moves (see CHmRawInputWatch). One that ends
    // over a window of the program's is recorded as the handler records
    // input: later questions for moves say so too until the next reset.
    if (mouse || move) {
        const QPoint at = QCursor::pos();
        const bool moved = at != m_inputCursor;
        m_inputCursor = at;
        if (moved) {
            if (QGuiApplication::topLevelAt(at))
                HmNoteInput(HmInputBits::kMove | HmInputBits::kMouse);
            return true;
        }
    }
    return (m_inputHandler && m_inputHandler->IsInputPending(mouse, wheel, move, keyboard))
        || (keyboard && BlockedKeyDown());
}

void CHmUIImpl::ResetUserInput()
{
    m_inputCursor = QCursor::pos();
    if (m_inputHandler)
        m_inputHandler->Reset();
}
