#pragma once

// Threads kept for the passes that split one large job into a part per
// thread (the display cache's fill, its joins a slice at a time, the pages
// of large tables taken on threads). Such a pass runs dozens of times in one
// open: starting and ending a thread for each part cost the calling thread
// tens of milliseconds, the other threads waiting on it meanwhile. The team's
// threads are started once, at the first pass that wants them, and wait
// between passes.
//
// One pass at a time: a pass asked for while the team works (another thread's,
// or one of the team's own parts asking for parts of its own) is refused, and
// the caller runs it the old way, on threads of its own. A process forked
// from this one has none of the team's threads; the team refuses it too.

#include <future>
#include <system_error>
#include <vector>

class OdThreadTeam
{
public:
    using Part = void (*)(const void* context, unsigned part);

    // The process's team.
    static OdThreadTeam& shared();

    // Runs part(context, 0) on the calling thread and part(context, p), for
    // p from 1 to parts - 1, each on a thread of the team, and returns once
    // every part is done. What a part throws is thrown here once all have
    // ended: part 0's, else the first a team thread threw. False, with
    // nothing run, when the team
    // cannot take the pass (busy, its threads not to be had, a forked copy,
    // or more parts than it keeps threads for).
    bool tryRun(unsigned parts, Part part, const void* context);

    // The most parts a pass may have.
    static constexpr unsigned kMostParts = 64;

    OdThreadTeam(const OdThreadTeam&) = delete;
    OdThreadTeam& operator=(const OdThreadTeam&) = delete;

    // Threads the team has started so far (for tests).
    unsigned threadCount() const;

    struct State;

private:
    OdThreadTeam();
    // Never destroyed: its threads wait to the process's end.
    ~OdThreadTeam() = delete;

    State* m_state;
};

// Runs work(part) for parts 0 .. parts - 1 at once, part 0 on the calling
// thread, the others on the team's threads, or on threads started for them
// when the team cannot take the pass. Returns once every part has ended;
// what a part throws is thrown here then.
template <class Work>
void odRunOnTeam(unsigned parts, const Work& work)
{
    if (parts <= 1) {
        if (parts == 1)
            work(0);
        return;
    }
    const OdThreadTeam::Part call = [](const void* context, unsigned part) {
        (*static_cast<const Work*>(context))(part);
    };
    if (OdThreadTeam::shared().tryRun(parts, call, &work))
        return;
    std::vector<std::future<void>> running;
    running.reserve(parts - 1);
    for (unsigned part = 1; part < parts; ++part) {
        try {
            running.push_back(std::async(std::launch::async, [&work, part] { work(part); }));
        } catch (const std::system_error&) {
            // No thread to be had: this one runs the part.
            work(part);
        }
    }
    work(0);
    for (std::future<void>& run : running)
        run.get();
}
