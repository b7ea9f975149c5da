/*
 * Checks how progress steps turn into a count and into percentages on a status bar, using a bar
 * that records what it is told and a clock the tests set by hand. A test sets a limit, starts the
 * meter, moves the clock and steps, then compares the count with what reached the bar. The meter
 * gets its bar from the host, which can also answer that there is none. Captions and stops are
 * recorded apart from percentages, so each can be compared without the other.
 */
#include "host/CHmProgressor.h"
#include "host/CODASystemServicesHost.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

class ProgressStatusBar : public CODASystemServicesHost::StatusBar
{
public:
    QStringList calls;
    std::vector<double> values;

    CHmString GetText(bool) override { return CHmString(); }
    void SetText(const CHmString&, bool) override { calls << QStringLiteral("SetText"); }
    void RepaintNow() override {}
    void StartProgress(const CHmString& caption) override { calls << QStringLiteral("start ") + caption.qstring(); }
    void StopProgress() override { calls << QStringLiteral("stop"); }
    void SetProgress(double value) override { values.push_back(value); }
};

class ProgressHost : public CODASystemServicesHost
{
public:
    ProgressStatusBar bar;
    bool hasStatusBar = true;

    void PrintLine(const CHmString&) override {}
    OdCodePageId GetCodePage() override { return CP_UTF_8; }
    StatusBar* GetStatusBar() override { return hasStatusBar ? &bar : nullptr; }
};

class Progressor : public ::testing::Test
{
protected:
    ProgressHost host;
    // Read afresh through the lambda at each call, so changing it moves the meter's time. It
    // stands before the meter because members are initialised in the order of their declaration.
    int64_t now = 1000;
    CHmProgressor meter{&host, [this] { return now; }};

    // Steps at the given seconds after start.
    void StepsAt(const std::vector<int64_t>& seconds)
    {
        // The offsets count from the clock on entry, which is the start time if start() was called
        // just before. The clock stays at the last step, so a later start() begins from there.
        const int64_t started = now;
        for (int64_t s : seconds) {
            now = started + s;
            meter.meterProgress();
        }
    }
};

std::vector<int64_t> Repeat(int count, int64_t second)
{
    return std::vector<int64_t>(size_t(count), second);
}

TEST_F(Progressor, PercentagesShownForLimitsAndStepTimes)
{
    std::vector<int64_t> spread;
    // Integer division puts steps 0 to 33 in second 0, steps 34 to 66 in second 1 and the rest in
    // second 2. The first 34 do not count, which leaves 66.
    for (int i = 0; i < 100; ++i)
        spread.push_back(i * 3 / 100); // a hundred steps over three seconds
    std::vector<double> everyPercentUpTo66;
    for (int p = 1; p <= 66; ++p)
        everyPercentUpTo66.push_back(p);

    // Percentages are cut to whole numbers and shown only when they change: limit 3 gives 33 and
    // 66, and limit 1000 shows 1 at step 10 and 2 at step 20. Beyond the limit they go past 100.
    // With a limit of 0 or less steps are counted but nothing is shown.
    const struct
    {
        const char* what;
        int limit;
        std::vector<int64_t> steps;
        int counted;
        std::vector<double> shown;
    } cases[] = {
        {"limit 100", 100, Repeat(3, 1), 3, {1, 2, 3}},
        {"limit 3", 3, Repeat(3, 2), 3, {33, 66, 100}},
        {"limit 1000", 1000, Repeat(25, 1), 25, {1, 2}},
        {"within the first second", 100, Repeat(50, 0), 0, {}},
        {"clock set back", 100, Repeat(5, -30), 0, {}},
        {"spread over three seconds", 100, spread, 66, everyPercentUpTo66},
        {"beyond the limit", 2, Repeat(3, 1), 3, {50, 100, 150}},
        {"limit 0", 0, Repeat(5, 1), 5, {}},
        {"negative limit", -4, Repeat(5, 1), 5, {}},
    };
    for (const auto& c : cases) {
        // One meter serves all the cases: the bar's record is cleared here and the new limit
        // resets the count, or each case would add to the one before.
        host.bar.values.clear();
        meter.setLimit(c.limit);
        meter.start("Loading DXF file...");
        StepsAt(c.steps);
        EXPECT_EQ(meter.GetCount(), c.counted) << c.what;
        EXPECT_EQ(host.bar.values, c.shown) << c.what;
    }
}

// A step counts a whole second after start, not from the next turn of the
// second on: an operation shorter than a second leaves the bar alone (each
// percent shown repaints the window at once, taking the processor from the
// operation itself).
TEST_F(Progressor, StepsCountAWholeSecondAfterStartToTheMillisecond)
{
    // Starting at .9 puts the turn of the clock's second only 0.1 s later, so a meter comparing
    // whole seconds would count the first step too early.
    double clock = 1000.9;
    CHmProgressor fine(&host, [&clock] { return clock; });
    fine.setLimit(100);
    fine.start("Reading d.dxf");
    const struct
    {
        double after;
        int counted;
    } steps[] = {{0.1, 0}, {0.5, 0}, {0.999, 0}, {1.0, 1}, {1.5, 2}};
    for (const auto& step : steps) {
        clock = 1000.9 + step.after;
        fine.meterProgress();
        EXPECT_EQ(fine.GetCount(), step.counted) << step.after << " s after start";
    }
    EXPECT_EQ(host.bar.values, (std::vector<double>{1, 2}));

    // The system's clock: a step at once after start counts nothing.
    CHmProgressor system(&host);
    system.setLimit(100);
    system.start("Reading d.dxf");
    system.meterProgress();
    EXPECT_EQ(system.GetCount(), 0);
}

TEST_F(Progressor, StartAndStopDriveTheBarAndKeepTheCount)
{
    meter.setLimit(3);
    meter.start("Recovering objects...");
    StepsAt({1});
    meter.stop();
    EXPECT_EQ(host.bar.calls, (QStringList{"start Recovering objects...", "stop"}));

    // A second start without a new limit counts on.
    meter.start("Checking...");
    // The clock already stands one second on from the first start, so this step comes one second
    // after the second start and counts as step 2 of 3.
    StepsAt({1});
    EXPECT_EQ(meter.GetCount(), 2);
    EXPECT_EQ(host.bar.values, (std::vector<double>{33, 66}));

    // A new limit starts the count again and shows nothing by itself.
    const QStringList callsBefore = host.bar.calls;
    meter.setLimit(10);
    EXPECT_EQ(meter.GetCount(), 0);
    EXPECT_EQ(meter.GetLimit(), 10);
    EXPECT_EQ(host.bar.calls, callsBefore);
}

TEST_F(Progressor, StepsBeforeTheFirstStartCount)
{
    // Without a start there is no first second to wait out, and the limit a new meter has makes
    // one step one percent.
    meter.meterProgress();
    EXPECT_EQ(meter.GetCount(), 1);
    EXPECT_EQ(host.bar.values, std::vector<double>{1});
}

TEST_F(Progressor, WithoutAStatusBarItCountsAndShowsNothing)
{
    host.hasStatusBar = false;
    meter.start("Loading DXF file...");
    // The count must not depend on the bar: the four steps are counted although there is nowhere
    // to show them.
    StepsAt(Repeat(4, 1));
    meter.stop();
    EXPECT_EQ(meter.GetCount(), 4);
    EXPECT_TRUE(host.bar.calls.isEmpty());
    EXPECT_TRUE(host.bar.values.empty());

    CHmProgressor alone; // no host, the system's clock
    // The calls need only return: there is neither a host to ask for a bar nor a limit to divide
    // by.
    alone.setLimit(0);
    alone.start("x");
    alone.meterProgress();
    alone.stop();
}

} // namespace
