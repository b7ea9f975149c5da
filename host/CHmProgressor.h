#pragma once

// The progress meter the drawing library is given for its long operations
// (reading, recovering, auditing): the caption and the progress in whole
// percent in the main window's status bar. The host-application services own
// one for the whole run and hand out that one whenever the library asks.
//
// A step counts only one second or more after start, so that short operations
// do not flicker the bar, and the bar is touched only when the whole
// percentage changes.

#include "drawing/OdString.h"

#include <cstdint>
#include <functional>

class CODASystemServicesHost;

class CHmProgressor
{
public:
    // Seconds on a clock that only goes forward, to the millisecond or
    // finer: a clock of whole seconds would let a step count anywhere from
    // no time to a second after start, as the second turns.
    using Clock = std::function<double()>;

    // host and clock may be left out: without a host nothing is shown, without
    // a clock the system's clock is read.
    explicit CHmProgressor(CODASystemServicesHost* host = nullptr, Clock clock = Clock());
    virtual ~CHmProgressor();

    // Borrowed; the status bar is looked up through it at every use.
    void SetHost(CODASystemServicesHost* host) { m_host = host; }

    // Resets and shows the progress bar with the caption; limit and count are
    // kept, so a start without setLimit counts on.
    virtual void start(const OdString& caption = OdString());
    // Hides the progress bar; limit and count are kept.
    virtual void stop();
    // One step. Above the limit the percentage goes on past 100; with a limit
    // of 0 or below the step is counted and no percentage is shown.
    virtual void meterProgress();
    // The number of steps that make 100 percent; the count starts again.
    virtual void setLimit(int limit);

    int GetLimit() const { return m_limit; }
    int GetCount() const { return m_count; }

private:
    CODASystemServicesHost* m_host;
    Clock m_clock;
    int32_t m_limit = 100;
    int32_t m_count = 0;
    // Before the first start steps count at once.
    double m_startTime = -1e300;
};
