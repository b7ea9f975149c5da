/*
 * Lets a long regeneration on one thread be asked whether to stop, through callbacks shared by all
 * threads under one mutex. The constructor and destructor keep a per-thread chain of open objects,
 * and only the outermost runs the begin callback. ShouldStop limits how often the check runs and
 * remembers a yes.
 */
#include "render/CHmRegenAbort.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_checkMutex;
CHmRegenAbort::Check g_check;
CHmRegenAbort::Begin g_begin;
CHmRegenAbort::Report g_report;
thread_local CHmRegenAbort* t_current = nullptr;

} // namespace

void CHmRegenAbort::SetCheck(Check check, Begin begin)
{
    const std::lock_guard<std::mutex> lock(g_checkMutex);
    g_check = std::move(check);
    g_begin = std::move(begin);
}

void CHmRegenAbort::SetReport(Report report)
{
    const std::lock_guard<std::mutex> lock(g_checkMutex);
    g_report = std::move(report);
}

void CHmRegenAbort::Tell(const QString& text)
{
    Report report;
    {
        const std::lock_guard<std::mutex> lock(g_checkMutex);
        // Copied under the lock but called after it, so a report that itself calls SetReport
        // cannot deadlock.
        report = g_report;
    }
    if (report)
        report(text);
}

CHmRegenAbort::CHmRegenAbort() : m_outer(t_current)
{
    t_current = this;
    if (m_outer)
        return;
    Begin begin;
    {
        const std::lock_guard<std::mutex> lock(g_checkMutex);
        begin = g_begin;
    }
    if (begin)
        begin();
}

CHmRegenAbort::~CHmRegenAbort()
{
    // Objects on a thread must be destroyed in reverse order of construction, or t_current would
    // point at a dead one.
    t_current = m_outer;
}

CHmRegenAbort* CHmRegenAbort::Current()
{
    return t_current;
}

bool CHmRegenAbort::ShouldStop()
{
    if (m_stop)
        return true;
    if (m_sinceCheck.isValid() && m_sinceCheck.elapsed() < kIntervalMs)
        return false;
    m_sinceCheck.start();
    Check check;
    {
        const std::lock_guard<std::mutex> lock(g_checkMutex);
        check = g_check;
    }
    m_stop = check && check();
    return m_stop;
}
