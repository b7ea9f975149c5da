// A termination request that the event loop never takes up (the loop is
// blocked) ends the process; one that it takes up is left to it.

#include "app/CHmTerminationWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

// True once the flag is set, waiting at most the bound.
bool WaitFor(const std::atomic<int>& flag, std::chrono::seconds bound = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (flag.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return flag.load() != 0;
}

TEST(TerminationWatch, AnUnansweredRequestEndsTheProcess)
{
    std::atomic<int> ended{0};
    CHmTerminationWatch watch(50, [&](int signalNumber) { ended.store(signalNumber); });
    watch.Notify(SIGTERM);
    ASSERT_TRUE(WaitFor(ended));
    EXPECT_EQ(ended.load(), SIGTERM);
}

TEST(TerminationWatch, AnAnsweredRequestIsLeftToTheEventLoop)
{
    std::atomic<int> ended{0};
    {
        CHmTerminationWatch watch(200, [&](int signalNumber) { ended.store(signalNumber); });
        for (int i = 0; i < 3; ++i) {
            watch.Notify(SIGINT);
            watch.Answered();
        }
        // Longer than the grace: an end would have come by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    EXPECT_EQ(ended.load(), 0);

    // A later request that goes unanswered still ends it.
    CHmTerminationWatch watch(50, [&](int signalNumber) { ended.store(signalNumber); });
    watch.Notify(SIGINT);
    watch.Answered();
    watch.Notify(SIGHUP);
    ASSERT_TRUE(WaitFor(ended));
    EXPECT_EQ(ended.load(), SIGHUP);
}

} // namespace
