/*
 * Checks the process-wide timing manager and the helpers that feed it. A scoped helper measures
 * until its destructor runs, while start and pause helpers share one label across separate places;
 * both add to an entry with a count and a total. The manager must be enabled for anything to be
 * kept, and its output goes to a sink that the fixture turns into a list of lines.
 */
#include "kernel/CHmIncrementalTimer.h"
#include "kernel/HmKernel.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The manager is process-wide: every test starts from an empty, disabled one
// whose printing is captured.
class IncrementalTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager().Reset();
        Manager().Enable(false);
        // The sink captures this fixture while the manager outlives it, so TearDown has to take
        // the sink away again.
        Manager().SetSink([this](const QString& line) { printed << line; });
    }
    void TearDown() override
    {
        Manager().Enable(false);
        Manager().Reset();
        Manager().SetSink(nullptr);
    }
    static CHmIncrementalTimerManager& Manager() { return CHmIncrementalTimerManager::Instance(); }

    QStringList printed;
};

TEST_F(IncrementalTimerTest, DisabledManagerKeepsAndPrintsNothing)
{
    {
        CHmIncrementalTimerHelper step("main: InitializeDrawingLibrary", true, true, true);
        CHmIncrementalTimerStartHelper("CHmHostAppServicesImpl: readFile", true, false);
        CHmIncrementalTimerPauseHelper("CHmHostAppServicesImpl: readFile", true);
    }
    Manager().Report();
    EXPECT_TRUE(Manager().Entries().empty());
    EXPECT_TRUE(Manager().ReportLines().empty());
    EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();
}

TEST_F(IncrementalTimerTest, NestedHelpersAccumulateUnderTheirOwnLabels)
{
    Manager().Enable(true);
    {
        // Destructors run in reverse order of construction, so in each round innermost ends before
        // inner, and outer ends last. With three rounds the counts become 3, 3 and 1.
        CHmIncrementalTimerHelper outer("main: startup", true, true, false);
        for (int i = 0; i < 3; ++i) {
            CHmIncrementalTimerHelper inner("ReadXmlFile", true, true, false);
            CHmIncrementalTimerHelper innermost("WriteXmlFile", true, true, false);
        }
        // A helper that never started adds nothing.
        CHmIncrementalTimerHelper idle("never started", false, true, false);
    }
    const auto entries = Manager().Entries();
    ASSERT_EQ(entries.size(), 3u);
    // Recorded in the order the helpers ended.
    EXPECT_EQ(entries[0].label, QStringLiteral("WriteXmlFile"));
    EXPECT_EQ(entries[1].label, QStringLiteral("ReadXmlFile"));
    EXPECT_EQ(entries[2].label, QStringLiteral("main: startup"));
    EXPECT_EQ(entries[0].count, 3);
    EXPECT_EQ(entries[1].count, 3);
    EXPECT_EQ(entries[2].count, 1);
    for (const auto& entry : entries)
        EXPECT_GE(entry.totalNanoseconds, 0);
    CHmIncrementalTimerManager::Entry none;
    EXPECT_FALSE(Manager().GetEntry("never started", none));
    EXPECT_TRUE(printed.isEmpty()) << "helpers with the third flag false print nothing";

    Manager().Report();
    // One heading line and three entries, in the order in which they were recorded.
    ASSERT_EQ(printed.size(), 4);
    EXPECT_TRUE(printed[1].startsWith(QStringLiteral("WriteXmlFile")));
    EXPECT_TRUE(printed[3].startsWith(QStringLiteral("main: startup")));
}

TEST_F(IncrementalTimerTest, TimeCountsWhenTheManagerIsEnabledBeforeTheStepEnds)
{
    // The overall start-up timer begins before the switch enables the manager.
    {
        // Whether the manager is enabled matters when the helper ends, not when it starts, so this
        // run is counted.
        CHmIncrementalTimerHelper overall("main: startup", true, true, false);
        Manager().Enable(true);
    }
    CHmIncrementalTimerManager::Entry entry;
    ASSERT_TRUE(Manager().GetEntry("main: startup", entry));
    EXPECT_EQ(entry.count, 1);
}

TEST_F(IncrementalTimerTest, ReportingHelperPrintsItsLineWhenItEnds)
{
    Manager().Enable(true);
    { CHmIncrementalTimerHelper attach("Attach database", true, true, true); }
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith(QStringLiteral("Attach database")));
}

TEST_F(IncrementalTimerTest, StartAndPauseSpanSeveralPlaces)
{
    Manager().Enable(true);
    const char* label = "CHmHostAppServicesImpl: readFile";
    // The six calls make two complete runs: the second start and the second pause change nothing,
    // which gives a count of 2 and not 3.
    CHmIncrementalTimerStartHelper(label, true, false);
    CHmIncrementalTimerStartHelper(label, true, false); // already running: no second run
    CHmIncrementalTimerPauseHelper(label, true);
    CHmIncrementalTimerPauseHelper(label, true); // already paused: nothing to add
    CHmIncrementalTimerStartHelper(label, true, false);
    CHmIncrementalTimerPauseHelper(label, true);
    CHmIncrementalTimerManager::Entry entry;
    ASSERT_TRUE(Manager().GetEntry(label, entry));
    EXPECT_EQ(entry.count, 2);

    // The last flag drops the earlier two runs before starting, so the count goes from 2 to 0 and
    // then to 1.
    CHmIncrementalTimerStartHelper(label, true, true);
    CHmIncrementalTimerPauseHelper(label, true);
    ASSERT_TRUE(Manager().GetEntry(label, entry));
    EXPECT_EQ(entry.count, 1) << "a reset start empties the entry first";
}

TEST_F(IncrementalTimerTest, KernelStopPrintsTheTableOnlyForTheOutermostStop)
{
    Manager().Enable(true);
    // Starts are counted, and a stop returns how many remain: 2 falls to 1 without output, then to
    // 0, which prints a heading and one entry. The count stays at 0 after that, so the extra stop
    // prints no second table.
    EXPECT_EQ(hmInit(), 1);
    EXPECT_EQ(hmInit(), 2);
    { CHmIncrementalTimerHelper step("main: registerResource"); }
    EXPECT_EQ(hmUninit(), 1);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(hmIsInitialized());
    EXPECT_EQ(hmUninit(), 0);
    EXPECT_FALSE(hmIsInitialized());
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(hmUninit(), 0) << "an unmatched stop is ignored";
    EXPECT_EQ(printed.size(), 2);
}

} // namespace
