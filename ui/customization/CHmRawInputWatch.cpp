#include "ui/customization/CHmRawInputWatch.h"

#include "ui/customization/CHmUIImplEventHandler.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

namespace {

std::atomic<bool> g_rawWatchActive{false};

// The wheel's buttons: 4 and 5 turn it up and down, 6 and 7 sideways.
constexpr uint32_t kWheelUp = 4;
constexpr uint32_t kWheelDown = 5;
constexpr uint32_t kWheelLeft = 6;
constexpr uint32_t kWheelRight = 7;
// Windows inside windows deeper than this are not looked into.
constexpr int kMostWindowDepth = 32;
// Keys typed into another program do not ask the server again for so long:
// the focus moves rarely, and a move back to the program takes a click
// (counted at once) or a window manager's key.
constexpr std::chrono::milliseconds kForeignFocusKept{250};

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

} // namespace

uint32_t HmRawInputBits(int kind, uint32_t detail)
{
    switch (kind) {
    case XCB_INPUT_RAW_KEY_PRESS:
        return HmInputBits::kKeyboard;
    case XCB_INPUT_RAW_BUTTON_PRESS:
        if (detail == kWheelUp || detail == kWheelDown)
            return HmInputBits::kWheel | HmInputBits::kMouse;
        if (detail == kWheelLeft || detail == kWheelRight)
            return 0;
        return HmInputBits::kMouse;
    default:
        return 0;
    }
}

struct CHmRawInputWatch::Thread
{
    std::string display;
    uint32_t ownBase = 0;
    uint32_t ownMask = 0;
    Note note;
    Seen seen;
    // Written to stop the thread.
    int wake = -1;
    std::thread thread;

    // Set up on the thread.
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    uint8_t inputOpcode = 0;
    // When a key was last found to be another program's.
    std::chrono::steady_clock::time_point foreignKey;
    bool foreignKeySeen = false;

    ~Thread()
    {
        if (wake >= 0)
            ::close(wake);
    }

    bool Ours(xcb_window_t window) const { return window != XCB_NONE && (window & ~ownMask) == ownBase; }

    // Whether the pointer stands in one of the program's windows: the
    // windows under it are walked down from the root until one is.
    bool PointerInOurWindow() const
    {
        xcb_window_t window = root;
        for (int depth = 0; depth < kMostWindowDepth; ++depth) {
            const ReplyPtr<xcb_query_pointer_reply_t> pointer(
                xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
            if (!pointer || !pointer->same_screen || pointer->child == XCB_NONE)
                return false;
            if (Ours(pointer->child))
                return true;
            window = pointer->child;
        }
        return false;
    }

    bool FocusInOurWindow() const
    {
        const ReplyPtr<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        if (!focus || focus->focus == XCB_NONE)
            return false;
        if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return PointerInOurWindow();
        return Ours(focus->focus);
    }

    bool Connect()
    {
        int screenNumber = 0;
        connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
        if (xcb_connection_has_error(connection))
            return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem <= 0)
            return false;
        root = screens.data->root;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
        if (!extension || !extension->present)
            return false;
        inputOpcode = extension->major_opcode;
        // From 2.1 on, raw events come whatever grabs other programs hold.
        const ReplyPtr<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
            connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
        if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
            return false;
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask{};
        mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        mask.head.mask_len = 1;
        mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
        const ReplyPtr<xcb_generic_error_t> error(
            xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, root, 1, &mask.head)));
        return !error;
    }

    void Take(const xcb_generic_event_t* event)
    {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            return;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != inputOpcode)
            return;
        const int kind = generic->event_type;
        if (kind != XCB_INPUT_RAW_KEY_PRESS && kind != XCB_INPUT_RAW_BUTTON_PRESS)
            return;
        // The raw events of keys and buttons share their layout.
        const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        const uint32_t bits = HmRawInputBits(kind, raw->detail);
        // Input of kinds seen already asks the server nothing.
        if (bits == 0 || (seen() & bits) == bits)
            return;
        if (kind == XCB_INPUT_RAW_BUTTON_PRESS) {
            if (PointerInOurWindow())
                note(bits);
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (foreignKeySeen && now - foreignKey < kForeignFocusKept)
            return;
        foreignKeySeen = !FocusInOurWindow();
        if (foreignKeySeen)
            foreignKey = now;
        else
            note(bits);
    }

    void Run()
    {
        if (!Connect()) {
            if (connection)
                xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        g_rawWatchActive = true;
        pollfd waits[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
        for (;;) {
            // What was read already (a reply's read may have brought events
            // with it) first: the socket may have nothing more to say.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                Take(event);
                std::free(event);
            }
            if (xcb_connection_has_error(connection))
                break;
            waits[0].revents = waits[1].revents = 0;
            if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                break;
            if (waits[1].revents != 0)
                break;
        }
        g_rawWatchActive = false;
        xcb_disconnect(connection);
        connection = nullptr;
    }
};

CHmRawInputWatch::CHmRawInputWatch(std::unique_ptr<Thread> thread) : m_thread(std::move(thread))
{
}

std::unique_ptr<CHmRawInputWatch> CHmRawInputWatch::Start(const std::string& display, uint32_t ownBase,
                                                          uint32_t ownMask, Note note, Seen seen)
{
    auto thread = std::make_unique<Thread>();
    thread->display = display;
    thread->ownBase = ownBase;
    thread->ownMask = ownMask;
    thread->note = std::move(note);
    thread->seen = std::move(seen);
    thread->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (thread->wake < 0)
        return nullptr;
    Thread* running = thread.get();
    try {
        thread->thread = std::thread([running] { running->Run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return std::unique_ptr<CHmRawInputWatch>(new CHmRawInputWatch(std::move(thread)));
}

CHmRawInputWatch::~CHmRawInputWatch()
{
    // An eventfd takes a write of one at once (only a count near its
    // limit would refuse it); the thread wakes and ends.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_thread->wake, &one, sizeof one);
    if (m_thread->thread.joinable())
        m_thread->thread.join();
}

bool CHmRawInputWatch::IsActive()
{
    return g_rawWatchActive;
}
