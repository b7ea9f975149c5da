/*
 * Runs one job at a time in numbered parts, part 0 on the caller and the rest on detached threads
 * that sleep between passes. tryRun() claims the busy flag, starts the threads still lacking,
 * publishes the job under the lock by raising the pass number, and waits until the count of
 * running parts is back at zero. serve() is the threads' loop, which knows a new pass by a number
 * other than the last it saw.
 */
#include "drawing/OdThreadTeam.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

struct OdThreadTeam::State
{
    // Set while a pass runs on the team; a pass that finds it set is refused.
    std::atomic<bool> busy{false};

    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable ended;
    // Guarded by lock.
    unsigned threads = 0;
    unsigned pass = 0;
    unsigned parts = 0;
    Part part = nullptr;
    const void* context = nullptr;
    unsigned running = 0;
    std::exception_ptr failure;
    // The process that started the threads, once they are.
    std::atomic<pid_t> process{0};

    // seen is the pass number from before the thread was started, so a pass published before the
    // thread first waits is not missed.
    void serve(unsigned index, unsigned seen)
    {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            wake.wait(held, [&] { return pass != seen; });
            seen = pass;
            // With 3 parts, threads 1 and 2 work; thread 3 goes back to sleep and is not counted
            // in running.
            if (index >= parts)
                continue;
            const Part run = part;
            const void* const with = context;
            held.unlock();
            std::exception_ptr thrown;
            try {
                run(with, index);
            } catch (...) {
                thrown = std::current_exception();
            }
            held.lock();
            if (thrown && !failure)
                failure = thrown;
            if (--running == 0)
                ended.notify_one();
        }
    }
};

OdThreadTeam& OdThreadTeam::shared()
{
    static OdThreadTeam* const team = new OdThreadTeam;
    return *team;
}

OdThreadTeam::OdThreadTeam() : m_state(new State) {}

unsigned OdThreadTeam::threadCount() const
{
    const std::lock_guard<std::mutex> held(m_state->lock);
    return m_state->threads;
}

bool OdThreadTeam::tryRun(unsigned parts, Part part, const void* context)
{
    State& state = *m_state;
    if (parts < 1 || parts > kMostParts || state.busy.exchange(true, std::memory_order_acquire))
        return false;
    struct Free
    {
        std::atomic<bool>& busy;
        ~Free() { busy.store(false, std::memory_order_release); }
    } free{state.busy};

    // A copy made by fork has the team's state, its lock as it was then,
    // and none of its threads.
    const pid_t process = ::getpid();
    // Checked before the lock is touched: in a forked copy it may be held by a thread that does
    // not exist there.
    const pid_t starter = state.process.load(std::memory_order_relaxed);
    if (starter != 0 && starter != process)
        return false;
    {
        std::unique_lock<std::mutex> held(state.lock);
        state.process.store(process, std::memory_order_relaxed);
        while (state.threads + 1 < parts) {
            const unsigned index = state.threads + 1;
            const unsigned seen = state.pass;
            try {
                std::thread([&state, index, seen] { state.serve(index, seen); }).detach();
            } catch (const std::system_error&) {
                // The pass number is not raised yet, so threads already started sleep on and serve
                // a later pass.
                return false;
            }
            ++state.threads;
        }
        state.parts = parts;
        state.part = part;
        state.context = context;
        state.running = parts - 1;
        state.failure = nullptr;
        ++state.pass;
    }
    if (parts > 1)
        state.wake.notify_all();

    std::exception_ptr thrown;
    try {
        part(context, 0);
    } catch (...) {
        thrown = std::current_exception();
    }
    {
        std::unique_lock<std::mutex> held(state.lock);
        // Waited for even when part 0 threw, since the other parts may still be using the caller's
        // context.
        state.ended.wait(held, [&] { return state.running == 0; });
        if (!thrown)
            thrown = state.failure;
        state.failure = nullptr;
        state.part = nullptr;
        state.context = nullptr;
    }
    if (thrown)
        std::rethrow_exception(thrown);
    return true;
}
