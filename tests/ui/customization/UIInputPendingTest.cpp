// The input-pending flags: which bits raw device input sets, the handlers'
// questions and resets over the one flag word of the process, and the
// manager's cursor test on top of them. (The raw watch itself reads an X
// display: the end-to-end scenarios of test_regen_input.py drive it.)

#include "ui/customization/CHmRawInputWatch.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIImplEventHandler.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <xcb/xinput.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using namespace HmInputBits;

TEST(InputPending, RawInputSetsTheBitsOfItsKindAndTheHorizontalWheelAndReleasesNone)
{
    struct Case
    {
        int kind;
        uint32_t detail;
        uint32_t bits;
    };
    const Case cases[] = {
        {XCB_INPUT_RAW_KEY_PRESS, 50, kKeyboard},
        {XCB_INPUT_RAW_BUTTON_PRESS, 1, kMouse},
        {XCB_INPUT_RAW_BUTTON_PRESS, 2, kMouse},
        {XCB_INPUT_RAW_BUTTON_PRESS, 3, kMouse},
        {XCB_INPUT_RAW_BUTTON_PRESS, 4, kWheel | kMouse},
        {XCB_INPUT_RAW_BUTTON_PRESS, 5, kWheel | kMouse},
        {XCB_INPUT_RAW_BUTTON_PRESS, 6, 0},
        {XCB_INPUT_RAW_BUTTON_PRESS, 7, 0},
        {XCB_INPUT_RAW_BUTTON_PRESS, 8, kMouse},
        {XCB_INPUT_RAW_BUTTON_PRESS, 9, kMouse},
        // Releases end what a press began; moves are the cursor test's.
        {XCB_INPUT_RAW_KEY_RELEASE, 50, 0},
        {XCB_INPUT_RAW_BUTTON_RELEASE, 1, 0},
        {XCB_INPUT_RAW_MOTION, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HmRawInputBits(c.kind, c.detail), c.bits) << c.kind << " " << c.detail;
}

TEST(InputPending, AHandlerAnswersByKindFromTheProcessWordUntilAReset)
{
    const std::unique_ptr<CHmUIImplEventHandler> handler = CHmUIImplEventHandlerImpl::Install();
    const std::unique_ptr<CHmUIImplEventHandler> other = CHmUIImplEventHandlerImpl::Install();
    handler->Reset();
    EXPECT_FALSE(handler->IsInputPending(true, true, true, true));

    HmNoteInput(kKeyboard);
    EXPECT_TRUE(handler->IsInputPending(false, false, false, true));
    EXPECT_FALSE(handler->IsInputPending(true, true, true, false));
    // Asking clears nothing, and every handler reads the one word.
    EXPECT_TRUE(handler->IsInputPending(false, false, false, true));
    EXPECT_TRUE(other->IsInputPending(false, false, false, true));

    HmNoteInput(kWheel | kMouse);
    EXPECT_TRUE(handler->IsInputPending(false, true, false, false));
    EXPECT_TRUE(handler->IsInputPending(true, false, false, false));
    EXPECT_FALSE(handler->IsInputPending(false, false, true, false));

    // A reset by any handler clears it for all.
    other->Reset();
    EXPECT_FALSE(handler->IsInputPending(true, true, true, true));
    HmNoteInput(kMove | kMouse);
    EXPECT_TRUE(handler->IsInputPending(false, false, true, false));
    EXPECT_TRUE(handler->IsInputPending(true, false, false, false));
    handler->Reset();
}

TEST(InputPending, WithoutAnXDisplayTheEventLoopsKeysAndWheelAreSeenButASidewaysTurnAndTheFrameAreNot)
{
    ASSERT_FALSE(CHmRawInputWatch::IsActive());
    const std::unique_ptr<CHmUIImplEventHandler> handler = CHmUIImplEventHandlerImpl::Install();
    QWidget widget;
    handler->Reset();
    const QPointF at(5, 5);
    QWheelEvent sideways(at, at, QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &sideways);
    QMouseEvent frame(QEvent::NonClientAreaMouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &frame);
    EXPECT_FALSE(handler->IsInputPending(true, true, true, true));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&widget, &key);
    EXPECT_TRUE(handler->IsInputPending(false, false, false, true));
    EXPECT_FALSE(handler->IsInputPending(true, true, true, false));
    handler->Reset();
    QWheelEvent turn(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &turn);
    EXPECT_TRUE(handler->IsInputPending(false, true, false, false));
    EXPECT_TRUE(handler->IsInputPending(true, false, false, false));
    EXPECT_FALSE(handler->IsInputPending(false, false, true, true));
    handler->Reset();
}

TEST(InputPending, TheManagerCountsACursorThatMovedOnceForMouseAndMoveButNotForKeysOrTheWheel)
{
    QCursor::setPos(100, 100);
    CHmUIImpl ui;
    if (QCursor::pos() != QPoint(100, 100))
        GTEST_SKIP() << "the platform does not place the cursor";
    // A new manager last saw the cursor at the origin.
    EXPECT_TRUE(ui.IsUserInputPending(false, false, true, false));
    ui.ResetUserInput();
    EXPECT_FALSE(ui.IsUserInputPending(true, true, true, true));
    QCursor::setPos(140, 120);
    // Keys and the wheel do not look at the cursor.
    EXPECT_FALSE(ui.IsUserInputPending(false, true, false, true));
    EXPECT_TRUE(ui.IsUserInputPending(true, false, false, false));
    // Seen: the position is kept, and standing still it is no move.
    EXPECT_FALSE(ui.IsUserInputPending(true, false, false, false));
    QCursor::setPos(150, 120);
    EXPECT_TRUE(ui.IsUserInputPending(false, false, true, false));
    // Once the handler saw a move, every question for moves says so until
    // the next reset, the cursor standing still.
    HmNoteInput(kMove | kMouse);
    EXPECT_TRUE(ui.IsUserInputPending(false, false, true, false));
    EXPECT_TRUE(ui.IsUserInputPending(false, false, true, false));
    ui.ResetUserInput();
    EXPECT_FALSE(ui.IsUserInputPending(true, true, true, true));
}

TEST(InputPending, AMoveOntoAWindowOfTheProgramIsRecordedUntilTheNextReset)
{
    QWidget window;
    window.setGeometry(300, 300, 100, 100);
    window.show();
    CHmUIImpl ui;
    QCursor::setPos(200, 200);
    ui.ResetUserInput();
    QCursor::setPos(350, 350);
    if (QCursor::pos() != QPoint(350, 350) || QGuiApplication::topLevelAt(QPoint(350, 350)) != window.windowHandle())
        GTEST_SKIP() << "the platform does not place the cursor or find windows";
    EXPECT_TRUE(ui.IsUserInputPending(false, false, true, false));
    EXPECT_TRUE(ui.IsUserInputPending(false, false, true, false));
    EXPECT_TRUE(ui.IsUserInputPending(true, false, false, false));
    EXPECT_FALSE(ui.IsUserInputPending(false, true, false, true));
    ui.ResetUserInput();
    EXPECT_FALSE(ui.IsUserInputPending(true, false, true, false));
}

} // namespace
