#include "kernel/CHmExpressionParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// A context whose run is the given work, to watch where control goes.
class WorkContext : public CHmExecutionContext
{
public:
    explicit WorkContext(std::function<void(CHmExecutionContext&)> work = {}) : m_work(std::move(work)) {}
    CHmExpressionParser* GetCurrentParser() const override { return nullptr; }
    OdResBufPtr RunParser(CHmExpressionParser*) override
    {
        if (m_work)
            m_work(*this);
        return OdResBuf::newRb(OdResBuf::kRtDouble);
    }

private:
    std::function<void(CHmExecutionContext&)> m_work;
};

TEST(ExecutionContextTest, ASuspendedRunHandsControlBackAndGoesOnWhereItStoppedWhenResumed)
{
    WorkContext root;
    std::vector<int> steps;
    auto* started = new WorkContext([&](CHmExecutionContext& own) {
        steps.push_back(1);
        EXPECT_EQ(CHmExecutionContext::GetActiveHmExecutionContext(), &own);
        ASSERT_TRUE(own.CanSuspend());
        own.Suspend();
        steps.push_back(3);
    });
    const OdResBufPtr result = started->Start(&root, nullptr);
    // Stopped at its first step: the starter goes on, the run waits in the chain.
    EXPECT_EQ(result->restype(), OdResBuf::kRtNone);
    EXPECT_EQ(steps, std::vector<int>({1}));
    EXPECT_EQ(CHmExecutionContext::GetActiveHmExecutionContext(), &root);
    ASSERT_EQ(root.GetNextExecutionContext(), started);
    EXPECT_TRUE(started->IsSuspended());
    EXPECT_EQ(started->GetPreviousExecutionContext(), &root);
    steps.push_back(2);
    // Resumed, it ends, leaves the chain and is gone.
    root.ResumeFollowing();
    EXPECT_EQ(steps, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(root.GetNextExecutionContext(), nullptr);
    EXPECT_EQ(CHmExecutionContext::GetActiveHmExecutionContext(), &root);
}

TEST(ExecutionContextTest, ARunThatEndsWithoutStoppingGivesItsResultAndAnErrorReachesTheStarter)
{
    WorkContext root;
    EXPECT_EQ((new WorkContext())->Start(&root, nullptr)->restype(), OdResBuf::kRtDouble);
    EXPECT_EQ(root.GetNextExecutionContext(), nullptr);
    auto* failing = new WorkContext([](CHmExecutionContext&) { throw std::runtime_error("failed"); });
    EXPECT_THROW(failing->Start(&root, nullptr), std::runtime_error);
    EXPECT_EQ(root.GetNextExecutionContext(), nullptr);
    // The root runs on the caller's stack: it never stops there.
    EXPECT_FALSE(root.CanSuspend());
}

} // namespace
