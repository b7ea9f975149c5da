/*
 * Turns the steps of a long operation into whole-percent updates of the host's status bar. start
 * takes the time that meterProgress measures its one-second wait from, and setLimit gives the
 * divisor and clears the count. The bar is fetched anew for each use, so a null host or bar means
 * nothing is drawn while the state still moves on.
 */
#include "host/CHmProgressor.h"

#include "host/CODASystemServicesHost.h"

#include <chrono>

#include <limits>

CHmProgressor::CHmProgressor(CODASystemServicesHost* host, Clock clock)
    : m_host(host), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
}

CHmProgressor::~CHmProgressor() = default;

void CHmProgressor::start(const OdString& caption)
{
    if (CODASystemServicesHost::StatusBar* bar = m_host ? m_host->GetStatusBar() : nullptr)
        bar->StartProgress(CHmString(caption));
    m_startTime = m_clock();
}

void CHmProgressor::stop()
{
    if (CODASystemServicesHost::StatusBar* bar = m_host ? m_host->GetStatusBar() : nullptr)
        bar->StopProgress();
}

void CHmProgressor::meterProgress()
{
    if (m_clock() - m_startTime < 1.0)
        return;
    if (m_count == std::numeric_limits<int32_t>::max())
        return;
    const int32_t before = m_count++;
    // A limit of 0 would divide by zero: there is no percentage to show.
    if (m_limit <= 0)
        return;
    // In 64 bits: count x 100 leaves 32 bits long before the count does.
    const int64_t oldPercent = int64_t(before) * 100 / m_limit;
    const int64_t newPercent = int64_t(m_count) * 100 / m_limit;
    // With a limit of 300, step 6 goes from 1 to 2 percent and is shown; step 7 stays at 2 and is
    // not.
    if (newPercent == oldPercent)
        return;
    if (CODASystemServicesHost::StatusBar* bar = m_host ? m_host->GetStatusBar() : nullptr)
        bar->SetProgress(double(newPercent));
}

void CHmProgressor::setLimit(int limit)
{
    m_limit = limit;
    m_count = 0;
}
