// The threads kept for split passes run every part of a pass once, the first
// on the caller, whatever the passes before asked for; a part's failure
// reaches the caller after the pass has ended; a pass asked for while the
// team works (from one of its own parts, or from another thread) is run on
// threads of its own; a forked copy of the process runs its passes too.

#include "drawing/OdThreadTeam.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct PassSeen
{
    std::vector<int> runs;
    std::vector<std::thread::id> threads;
    explicit PassSeen(unsigned parts) : runs(parts, 0), threads(parts) {}
};

// A pass of parts that each count their runs and note their thread.
PassSeen RunPass(unsigned parts)
{
    PassSeen seen(parts);
    std::mutex lock;
    odRunOnTeam(parts, [&](unsigned part) {
        const std::lock_guard<std::mutex> held(lock);
        ++seen.runs[part];
        seen.threads[part] = std::this_thread::get_id();
    });
    return seen;
}

void ExpectEachPartOnceOnThreadsOfItsOwn(const PassSeen& seen, unsigned parts)
{
    for (unsigned part = 0; part < parts; ++part)
        EXPECT_EQ(seen.runs[part], 1) << "part " << part << " of " << parts;
    if (parts > 0) {
        EXPECT_EQ(seen.threads[0], std::this_thread::get_id()) << parts << " parts";
    }
    const std::set<std::thread::id> distinct(seen.threads.begin(), seen.threads.end());
    EXPECT_EQ(distinct.size(), size_t(parts)) << parts << " parts";
}

} // namespace

TEST(ThreadTeamTest, EachPartOfAPassRunsOnceOnAThreadOfItsOwnWhateverThePassesBefore)
{
    // Growing, shrinking and growing again; one part; many passes alike.
    const unsigned passes[] = {1, 2, 8, 3, 16, 1, 4, 16, 16, 7, 2, 0};
    for (const unsigned parts : passes)
        ExpectEachPartOnceOnThreadsOfItsOwn(RunPass(parts), parts);
    const unsigned kept = OdThreadTeam::shared().threadCount();
    EXPECT_GE(kept, 15u);
    for (int repeat = 0; repeat < 200; ++repeat)
        ExpectEachPartOnceOnThreadsOfItsOwn(RunPass(repeat % 2 ? 5 : 16), repeat % 2 ? 5 : 16);
    // The team kept its threads instead of starting them for each pass.
    EXPECT_EQ(OdThreadTeam::shared().threadCount(), kept);
}

TEST(ThreadTeamTest, APartsFailureReachesTheCallerAfterEveryPartHasEnded)
{
    // Which part throws: the caller's own, a team thread's, two of them.
    const std::vector<std::vector<unsigned>> throwing = {{0}, {3}, {1, 5}, {0, 7}};
    for (const std::vector<unsigned>& failing : throwing) {
        std::atomic<unsigned> ended{0};
        bool caught = false;
        try {
            odRunOnTeam(8, [&](unsigned part) {
                std::this_thread::sleep_for(std::chrono::milliseconds(part == 0 ? 0 : 2));
                ++ended;
                for (const unsigned fails : failing)
                    if (fails == part)
                        throw std::runtime_error("part " + std::to_string(part));
            });
        } catch (const std::runtime_error& error) {
            caught = true;
            EXPECT_EQ(ended.load(), 8u) << error.what();
            bool named = false;
            for (const unsigned fails : failing)
                named = named || std::string(error.what()) == "part " + std::to_string(fails);
            EXPECT_TRUE(named) << error.what();
        }
        EXPECT_TRUE(caught) << "part " << failing.front();
        // The team takes the next pass as before.
        ExpectEachPartOnceOnThreadsOfItsOwn(RunPass(8), 8);
    }
}

TEST(ThreadTeamTest, APassAskedForWhileTheTeamWorksRunsOnThreadsOfItsOwn)
{
    // From the parts of a pass: the caller's own and the team's threads.
    std::atomic<int> innerRuns{0};
    odRunOnTeam(4, [&](unsigned) {
        odRunOnTeam(3, [&](unsigned) { ++innerRuns; });
    });
    EXPECT_EQ(innerRuns.load(), 12);

    // From several threads at once, each many times.
    std::atomic<int> runs{0};
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 4; ++caller)
        callers.emplace_back([&runs] {
            for (int repeat = 0; repeat < 50; ++repeat)
                odRunOnTeam(6, [&runs](unsigned) { ++runs; });
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(runs.load(), 4 * 50 * 6);
    ExpectEachPartOnceOnThreadsOfItsOwn(RunPass(6), 6);
}

TEST(ThreadTeamTest, AForkedCopyOfTheProcessRunsItsPasses)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer ends a child of a process with threads that starts threads";
#endif
    // The team's threads are running in this process before the fork.
    ExpectEachPartOnceOnThreadsOfItsOwn(RunPass(8), 8);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> runs{0};
        odRunOnTeam(8, [&runs](unsigned) { ++runs; });
        ::_exit(runs.load() == 8 ? 0 : 1);
    }
    // A child stuck waiting for threads it does not have is killed.
    int status = 0;
    pid_t ended = 0;
    for (int wait = 0; wait < 1000 && ended == 0; ++wait) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the forked copy did not end its pass";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
