/*
 * Accumulates elapsed time and run counts per label in one process-wide manager, and formats them
 * as report lines. Time arrives through Add, either from a scoped helper that holds its own start
 * time or from a Start and Pause pair whose start time the manager keeps by label. One mutex
 * guards the manager's state and is not recursive, so methods that lock it release it before
 * calling another that does. Add drops the time while the manager is disabled.
 */
#include "kernel/CHmIncrementalTimer.h"

#include <algorithm>
#include <cstdio>

using Clock = std::chrono::steady_clock;

CHmIncrementalTimerManager& CHmIncrementalTimerManager::Instance()
{
    static CHmIncrementalTimerManager manager;
    return manager;
}

void CHmIncrementalTimerManager::Enable(bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enabled = enable;
}

bool CHmIncrementalTimerManager::IsEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled;
}

// The caller must hold the mutex. The returned reference is good only until the next new label,
// since adding an entry may reallocate the vector.
CHmIncrementalTimerManager::Entry& CHmIncrementalTimerManager::EntryFor(const QString& label)
{
    const auto found = m_index.find(label);
    if (found != m_index.end())
        return m_entries[found->second];
    // The size before the push is the new entry's position: with two entries stored, the third
    // label maps to 2. Entries are not removed singly, so stored positions stay right until Reset
    // clears both containers.
    m_index.emplace(label, m_entries.size());
    m_entries.push_back(Entry{label, 0, 0});
    return m_entries.back();
}

void CHmIncrementalTimerManager::Add(const QString& label, std::chrono::nanoseconds elapsed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_enabled)
        return;
    Entry& entry = EntryFor(label);
    // A clock that steps backwards must not make a total shrink.
    entry.totalNanoseconds += std::max<int64_t>(0, elapsed.count());
    ++entry.count;
}

// A label that is already running keeps its first start time, because emplace does not overwrite.
// A reset zeroes the entry's figures but keeps its place in the table, and does not restart a
// running timer.
void CHmIncrementalTimerManager::Start(const QString& label, bool reset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (reset) {
        const auto found = m_index.find(label);
        if (found != m_index.end()) {
            m_entries[found->second].totalNanoseconds = 0;
            m_entries[found->second].count = 0;
        }
    }
    // The clock runs while disabled too: the manager may be enabled before the
    // matching pause, and only the pause decides whether the time counts.
    m_running.emplace(label, Clock::now());
}

void CHmIncrementalTimerManager::Pause(const QString& label)
{
    Clock::time_point started;
    {
        // The lock ends with this block because Add takes the same mutex. Erasing the start time
        // makes a second Pause without a Start do nothing.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_running.find(label);
        if (found == m_running.end())
            return;
        started = found->second;
        m_running.erase(found);
    }
    Add(label, Clock::now() - started);
}

std::vector<CHmIncrementalTimerManager::Entry> CHmIncrementalTimerManager::Entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

bool CHmIncrementalTimerManager::GetEntry(const QString& label, Entry& entry) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_index.find(label);
    if (found == m_index.end())
        return false;
    entry = m_entries[found->second];
    return true;
}

void CHmIncrementalTimerManager::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_running.clear();
}

QString CHmIncrementalTimerManager::FormatLine(const Entry& entry)
{
    const double total = entry.TotalMilliseconds();
    // The count is zero after Start has reset an entry, hence the guard against dividing by it.
    // For 3,000,000 ns over 2 runs the line shows 3.000 ms and 1.500 ms/call.
    const double average = entry.count > 0 ? total / double(entry.count) : 0.0;
    return QStringLiteral("%1 %2 ms %3 calls %4 ms/call")
        .arg(entry.label, -40)
        .arg(total, 12, 'f', 3)
        .arg(entry.count, 8)
        .arg(average, 12, 'f', 3);
}

std::vector<QString> CHmIncrementalTimerManager::ReportLines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<QString> lines;
    if (!m_enabled)
        return lines;
    lines.push_back(QStringLiteral("Performance timers:"));
    for (const Entry& entry : m_entries)
        lines.push_back(FormatLine(entry));
    return lines;
}

void CHmIncrementalTimerManager::Report() const
{
    // ReportLines has released the mutex by the time Emit locks it. While disabled it gives no
    // lines, and Emit then prints nothing.
    Emit(ReportLines());
}

void CHmIncrementalTimerManager::ReportEntry(const QString& label) const
{
    std::vector<QString> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_enabled)
            return;
        const auto found = m_index.find(label);
        if (found == m_index.end())
            return;
        lines.push_back(FormatLine(m_entries[found->second]));
    }
    Emit(lines);
}

void CHmIncrementalTimerManager::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sink = std::move(sink);
}

void CHmIncrementalTimerManager::Emit(const std::vector<QString>& lines) const
{
    if (lines.empty())
        return;
    // A copy taken under the lock, so a SetSink call during the loop cannot replace the function
    // being run; the new sink serves the next report.
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sink = m_sink;
    }
    // The sink runs unlocked so that it may itself use the manager.
    for (const QString& line : lines) {
        if (sink)
            sink(line);
        else
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
}

CHmIncrementalTimerHelper::CHmIncrementalTimerHelper(const QString& label, bool start,
                                                     bool addOnDestroy, bool reportOnDestroy)
    : m_label(label), m_addOnDestroy(addOnDestroy), m_reportOnDestroy(reportOnDestroy)
{
    if (start)
        Start();
}

CHmIncrementalTimerHelper::CHmIncrementalTimerHelper(const char* label, bool start,
                                                     bool addOnDestroy, bool reportOnDestroy)
    : CHmIncrementalTimerHelper(QString::fromUtf8(label), start, addOnDestroy, reportOnDestroy)
{
}

CHmIncrementalTimerHelper::~CHmIncrementalTimerHelper()
{
    // Stops before reporting, so that the printed line includes this run. Without addOnDestroy, a
    // measurement still running here is dropped.
    if (m_addOnDestroy)
        Stop();
    if (m_reportOnDestroy)
        CHmIncrementalTimerManager::Instance().ReportEntry(m_label);
}

void CHmIncrementalTimerHelper::Start()
{
    // Calling this while already running begins the measurement anew, and the time since the
    // earlier Start is not added.
    m_started = Clock::now();
    m_running = true;
}

void CHmIncrementalTimerHelper::Stop()
{
    if (!m_running)
        return;
    // Cleared so that the destructor does not add the same run again after an explicit Stop.
    m_running = false;
    CHmIncrementalTimerManager::Instance().Add(m_label, Clock::now() - m_started);
}

CHmIncrementalTimerStartHelper::CHmIncrementalTimerStartHelper(const QString& label, bool start, bool reset)
{
    if (start)
        CHmIncrementalTimerManager::Instance().Start(label, reset);
}

CHmIncrementalTimerStartHelper::CHmIncrementalTimerStartHelper(const char* label, bool start, bool reset)
    : CHmIncrementalTimerStartHelper(QString::fromUtf8(label), start, reset)
{
}

CHmIncrementalTimerPauseHelper::CHmIncrementalTimerPauseHelper(const QString& label, bool pause)
{
    if (pause)
        CHmIncrementalTimerManager::Instance().Pause(label);
}

CHmIncrementalTimerPauseHelper::CHmIncrementalTimerPauseHelper(const char* label, bool pause)
    : CHmIncrementalTimerPauseHelper(QString::fromUtf8(label), pause)
{
}
