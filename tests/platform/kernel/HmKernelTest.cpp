/*
 * Checks the process-wide state of the kernel: the stored paths and the switches that steer
 * assertions. Paths set after hmInit replace the defaults until hmUninit drops them. The assertion
 * test changes the switches step by step, so its order matters.
 */
#include "kernel/CHmUtils.h"
#include "kernel/HmKernel.h"

#include "KernelTestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(HmKernel, ProcessFactsLastFromStartToStop)
{
    ASSERT_EQ(hmInit(), 1);
    // Before the application speaks, the running program answers.
    EXPECT_EQ(CHmUtils::applicationDirPath(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(CHmUtils::workingDirPath().isEmpty());

    SetApplicationDirPath(u"/opt/orlix/bin");
    SetApplicationFilePath(u"/opt/orlix/bin/orlix");
    SetWorkingDirPath(u"/home/user/drawings \u00E9");
    EXPECT_EQ(CHmUtils::applicationDirPath(), "/opt/orlix/bin");
    EXPECT_EQ(CHmUtils::applicationFilePath(), "/opt/orlix/bin/orlix");
    EXPECT_EQ(CHmUtils::workingDirPath(), CHmString(u"/home/user/drawings \u00E9"));

    EXPECT_EQ(hmUninit(), 0);
    EXPECT_EQ(CHmUtils::applicationFilePath(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(CHmUtils::workingDirPath().isEmpty());
}

TEST(HmKernel, AssertionsFollowTheIgnoreAllAndCustomSwitches)
{
    int handled = 0;
    SetCustomAssertHandler([&](const char* expression, const char*, int) {
        EXPECT_STREQ(expression, "1 + 1 == 3");
        ++handled;
    });
    UseCustomAssert(true);
    HM_ASSERT(1 + 1 == 3);
    HM_ASSERT(1 + 1 == 2);
    EXPECT_EQ(handled, 1);

    // Ignoring wins over the custom handler, which is still switched on: the count stays at 1.
    SetIgnoreAll(true);
    HM_ASSERT(1 + 1 == 3);
    EXPECT_EQ(handled, 1);

    SetIgnoreAll(false);
    UseCustomAssert(false);
    testing::internal::CaptureStderr();
    HM_ASSERT(1 + 1 == 3);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(handled, 1);
    EXPECT_NE(written.find("1 + 1 == 3"), std::string::npos);
    // The handler refers to the local counter, so it must be taken out before the test returns.
    SetCustomAssertHandler(nullptr);
}

} // namespace
