#pragma once

// Termination requests (SIGTERM, SIGINT, SIGHUP) are taken up by the event
// loop, which offers the recovery save of changed drawings and closes the main
// window. A loop that is blocked never takes them up: the watch notices and
// ends the process itself once the grace period has passed without an answer.
// Saving drawings is then not safe (only the blocked main thread may touch
// them), so the process ends without it and says so.
//
// Notify is async-signal-safe: the signal handler calls it. A thread of the
// watch's own waits for it.

#include <atomic>
#include <functional>
#include <thread>

class CHmTerminationWatch
{
public:
    // endBlocked(signal) runs on the watch's thread when a request stays
    // unanswered for graceMilliseconds; the program's own ends the process.
    CHmTerminationWatch(int graceMilliseconds, std::function<void(int)> endBlocked);
    ~CHmTerminationWatch();
    CHmTerminationWatch(const CHmTerminationWatch&) = delete;
    CHmTerminationWatch& operator=(const CHmTerminationWatch&) = delete;

    // A termination request by the signal; async-signal-safe.
    void Notify(int signalNumber);
    // The event loop took up the requests made so far.
    void Answered();

    // Writes why to standard error and ends the process with 128 + signal,
    // without running anything more of the program.
    [[noreturn]] static void EndNow(int signalNumber);

private:
    void Watch();

    int m_grace;
    std::function<void(int)> m_endBlocked;
    int m_wake[2] = {-1, -1};
    // The signal of the latest request.
    std::atomic<int> m_signal{0};
    std::atomic<unsigned> m_requests{0};
    std::atomic<unsigned> m_answered{0};
    std::thread m_thread;
};
