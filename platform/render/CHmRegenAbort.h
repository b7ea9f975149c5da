#pragma once

// A regeneration the user may stop. While one is open on a thread, a fill
// of a drawing cache on that thread asks it between batches of entities
// whether to go on; told to stop, the fill ends there and the cache holds
// the items of the entities made so far, as a cache of fewer entities would
// (what it does not hold is not drawn, picked or snapped to until the next
// regeneration makes it all again).
//
// What counts as the user's word to stop is set once for the run (for the
// program: the active drawing's main tracker asked through its input-point
// manager, which goes by keys pressed since the regeneration began);
// without it nothing stops.

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>

class CHmRegenAbort
{
public:
    using Check = std::function<bool()>;
    using Begin = std::function<void()>;
    // How the run tells that the user wants a regeneration stopped; asked
    // on the thread of the regeneration, at most every few milliseconds.
    // begin, when given, runs as the outermost regeneration opens, so that
    // only what the user does from then on counts.
    static void SetCheck(Check check, Begin begin = Begin());

    // How a regeneration tells the user what it did not draw (for the
    // program: a line on the command line, printed once the event loop
    // runs: the regeneration may be a paint's). Without one nothing is told.
    using Report = std::function<void(const QString& text)>;
    static void SetReport(Report report);
    // Tells it; any thread.
    static void Tell(const QString& text);

    CHmRegenAbort();
    ~CHmRegenAbort();
    CHmRegenAbort(const CHmRegenAbort&) = delete;
    CHmRegenAbort& operator=(const CHmRegenAbort&) = delete;

    // The regeneration open on this thread, or null.
    static CHmRegenAbort* Current();
    // Whether to stop now: true from the first time the check said so.
    bool ShouldStop();
    // A fill stopped because of it.
    bool Stopped() const { return m_stopped; }
    void NoteStopped() { m_stopped = true; }

    // The shortest time between two checks.
    static constexpr qint64 kIntervalMs = 15;

private:
    CHmRegenAbort* m_outer;
    QElapsedTimer m_sinceCheck;
    bool m_stop = false;
    std::atomic<bool> m_stopped{false};
};
