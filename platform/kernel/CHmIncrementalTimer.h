#pragma once

// Performance timers. Code that wants a step measured puts a helper around it;
// the manager keeps the accumulated time and the number of runs per label and
// prints its table when asked. Nothing is kept or printed unless the manager
// is enabled (start-up switch or preference), so the helpers may stay in the
// code for good.

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class CHmIncrementalTimerManager
{
public:
    struct Entry
    {
        QString label;
        int64_t totalNanoseconds = 0;
        int64_t count = 0;
        double TotalMilliseconds() const { return double(totalNanoseconds) / 1.0e6; }
    };

    // Receives each printed line, without a trailing newline.
    using Sink = std::function<void(const QString& line)>;

    static CHmIncrementalTimerManager& Instance();

    void Enable(bool enable = true);
    bool IsEnabled() const;
    bool isEnabled() const { return IsEnabled(); }

    // Adds one run of the given length to a label (when enabled).
    void Add(const QString& label, std::chrono::nanoseconds elapsed);

    // Named running timers that are started in one place and paused in
    // another (a read that spans several functions). Starting a running timer
    // does nothing; pausing a stopped one does nothing.
    void Start(const QString& label, bool reset = false);
    void Pause(const QString& label);

    // Entries in the order their labels were first recorded.
    std::vector<Entry> Entries() const;
    // False when the label has no entry.
    bool GetEntry(const QString& label, Entry& entry) const;
    // Forgets every entry and running timer; the enabled state stays.
    void Reset();

    // The table, one line per label, or nothing while disabled.
    std::vector<QString> ReportLines() const;
    void Report() const;
    // Prints one label's line (used by helpers that report as they end).
    void ReportEntry(const QString& label) const;

    // Null restores the default, which writes to standard error.
    void SetSink(Sink sink);

private:
    CHmIncrementalTimerManager() = default;
    Entry& EntryFor(const QString& label);
    static QString FormatLine(const Entry& entry);
    void Emit(const std::vector<QString>& lines) const;

    mutable std::mutex m_mutex;
    bool m_enabled = false;
    std::vector<Entry> m_entries;
    std::map<QString, size_t> m_index;
    std::map<QString, std::chrono::steady_clock::time_point> m_running;
    Sink m_sink;
};

// Measures from its construction (or from Start) to its destruction and adds
// the time to the label's entry. The flags: start measuring at once; add the
// time when destroyed; also print the label's line when destroyed.
class CHmIncrementalTimerHelper
{
public:
    explicit CHmIncrementalTimerHelper(const QString& label, bool start = true,
                                       bool addOnDestroy = true, bool reportOnDestroy = false);
    explicit CHmIncrementalTimerHelper(const char* label, bool start = true,
                                       bool addOnDestroy = true, bool reportOnDestroy = false);
    ~CHmIncrementalTimerHelper();

    CHmIncrementalTimerHelper(const CHmIncrementalTimerHelper&) = delete;
    CHmIncrementalTimerHelper& operator=(const CHmIncrementalTimerHelper&) = delete;

    void Start();
    // Adds the time since Start and stops measuring.
    void Stop();
    bool IsRunning() const { return m_running; }

private:
    QString m_label;
    bool m_addOnDestroy;
    bool m_reportOnDestroy;
    bool m_running = false;
    std::chrono::steady_clock::time_point m_started;
};

// Starts (or resumes) the manager's named running timer; reset first empties
// its entry.
class CHmIncrementalTimerStartHelper
{
public:
    explicit CHmIncrementalTimerStartHelper(const QString& label, bool start = true, bool reset = false);
    explicit CHmIncrementalTimerStartHelper(const char* label, bool start = true, bool reset = false);
};

// Pauses the named running timer, adding the time since it was started.
class CHmIncrementalTimerPauseHelper
{
public:
    explicit CHmIncrementalTimerPauseHelper(const QString& label, bool pause = true);
    explicit CHmIncrementalTimerPauseHelper(const char* label, bool pause = true);
};
