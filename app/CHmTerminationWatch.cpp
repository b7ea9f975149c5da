/*
 * Runs a watchdog thread that blocks on a pipe. Notify counts a request and writes a byte; the
 * thread then polls until Answered has caught up with the count or the grace period is over, when
 * it calls endBlocked. The destructor stops the thread with a zero byte. The signal and the
 * request and answer counts are atomics because the signal handler, the event loop and the thread
 * share them.
 */
#include "app/CHmTerminationWatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The byte that tells the watch's thread to stop.
constexpr char kStop = 0;

void WriteText(const char* text)
{
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

} // namespace

CHmTerminationWatch::CHmTerminationWatch(int graceMilliseconds, std::function<void(int)> endBlocked)
    : m_grace(graceMilliseconds), m_endBlocked(std::move(endBlocked))
{
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        m_wake[0] = m_wake[1] = -1;
        return;
    }
    m_thread = std::thread([this] { Watch(); });
}

CHmTerminationWatch::~CHmTerminationWatch()
{
    // Join before closing: the thread still reads the pipe until it has seen the stop byte.
    if (m_thread.joinable()) {
        (void)!::write(m_wake[1], &kStop, 1);
        m_thread.join();
    }
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void CHmTerminationWatch::Notify(int signalNumber)
{
    // Signal and count are stored before the byte is written, so the woken thread finds them up to
    // date.
    m_signal.store(signalNumber);
    m_requests.fetch_add(1);
    const char byte = 1;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], &byte, 1);
}

void CHmTerminationWatch::Answered()
{
    m_answered.store(m_requests.load());
}

void CHmTerminationWatch::EndNow(int signalNumber)
{
    // _exit skips destructors and exit handlers. SIGTERM is 15, so its status is 143.
    WriteText("Orlix: the program did not answer a termination request; it ends without saving the changed "
              "drawings\n");
    ::_exit(128 + signalNumber);
}

void CHmTerminationWatch::Watch()
{
    for (;;) {
        char byte = kStop;
        const ssize_t read = ::read(m_wake[0], &byte, 1);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0 || byte == kStop)
            return;
        // Wait for the loop to take the requests up, or for the stop.
        const unsigned request = m_requests.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_grace);
        bool stop = false;
        // With 3 requests counted and 2 answered the wait goes on; an Answered call then stores 3
        // and ends it.
        while (m_answered.load() < request && !stop) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                if (m_endBlocked)
                    m_endBlocked(m_signal.load());
                return;
            }
            struct pollfd wake {m_wake[0], POLLIN, 0};
            // Woken early only by a further byte; the answer is looked at
            // every few milliseconds.
            if (::poll(&wake, 1, int(std::min<long long>(left.count(), 20))) > 0) {
                char next = kStop;
                if (::read(m_wake[0], &next, 1) <= 0 || next == kStop)
                    stop = true;
            }
        }
        if (stop)
            return;
    }
}
