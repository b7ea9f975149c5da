// The idle drawing view: the wheel zooms by whole notches of the accumulated
// delta (never by an endless or overflowing factor), a left click while no
// command runs picks into the pick-first set that the next editing command
// takes without asking, and Escape cancels once and empties the set.

#include "InputTestSupport.h"

#include "input/CHmMainTracker.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmUI.h"
#include "render/CHmRegenAbort.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>

namespace {

class MainTracker : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        CHmMouseWheelAccumulator::instance().setAccumulatedDelta(0, 0);
        SetApp(u"ZOOMFACTOR", 60);
        SetApp(u"ZOOMWHEEL", 0);
    }
    void SetApp(const char16_t* name, int value) { services->GetAppVariables()->SetInt(OdString(name), value); }
    CHmMainSelectionSet* PickFirst() const { return CHmDocumentImpl::From(document)->GetMainSelectionSet(); }
    void Click(const OdGePoint3d& world)
    {
        MoveTo(world);
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(world).toPoint());
        QApplication::processEvents();
    }
    void Gesture(Qt::NativeGestureType type, double value, const QPointF& delta, const QPointF& at)
    {
        QNativeGestureEvent gesture(type, QPointingDevice::primaryPointingDevice(), 2, at, at, drawing->mapToGlobal(at),
                                    value, delta);
        QApplication::sendEvent(drawing, &gesture);
    }
    void Wheel(int delta)
    {
        const QPointF at(view->DeviceSize().width() / 2.0, view->DeviceSize().height() / 2.0);
        QWheelEvent wheel(at, drawing->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(drawing, &wheel);
    }
};

TEST_F(MainTracker, WheelDeltasZoomByWholeNotchesOfTheirSum)
{
    const struct
    {
        int zoomFactor;
        int zoomWheel;
        std::vector<int> deltas;
        double lastFactor;
    } cases[] = {
        {60, 0, {40, 40}, 1.0},
        {60, 0, {40, 40, 40}, 1.25},
        {60, 0, {360}, 1.953125},
        {60, 0, {-120}, 0.8},
        {60, 1, {120}, 0.8},
        {60, 0, {100, -100, 30}, 1.0},
        {30, 0, {120}, 1.0 / 0.9},
    };
    for (const auto& each : cases) {
        CHmMouseWheelAccumulator::instance().setAccumulatedDelta(0, 0);
        SetApp(u"ZOOMFACTOR", each.zoomFactor);
        SetApp(u"ZOOMWHEEL", each.zoomWheel);
        double factor = 0.0;
        for (int delta : each.deltas)
            factor = CHmMainTracker::WheelZoomFactor(delta);
        EXPECT_NEAR(factor, each.lastFactor, 1e-12) << each.deltas.front() << " x" << each.deltas.size();
    }
}

TEST_F(MainTracker, AFloodOfWheelDeltaZoomsByABoundedFactorAndLeavesNoRemainder)
{
    const double most = std::pow(1.25, CHmMouseWheelAccumulator::kMaxNotches);
    for (int round = 0; round < 3; ++round) {
        EXPECT_NEAR(CHmMainTracker::WheelZoomFactor(INT_MAX), most, 1e-9);
        EXPECT_NEAR(CHmMainTracker::WheelZoomFactor(INT_MIN), 1.0 / most, 1e-9);
    }
    EXPECT_EQ(CHmMouseWheelAccumulator::instance().getAccumulatedDelta(0, 0), 0);
}

TEST_F(MainTracker, TheWheelOnTheViewZoomsAboutTheCursor)
{
    ASSERT_NE(drawing->findChild<CHmMainTracker*>(), nullptr);
    const double height = view->FieldHeight();
    Wheel(40);
    Wheel(40);
    EXPECT_DOUBLE_EQ(view->FieldHeight(), height);
    Wheel(40);
    EXPECT_NEAR(view->FieldHeight(), height / 1.25, 1e-9);
    // A wheel flood stops at what the view can show.
    for (int i = 0; i < 200; ++i)
        Wheel(INT_MAX / 2);
    EXPECT_TRUE(std::isfinite(view->FieldHeight()));
    EXPECT_GT(view->FieldHeight(), 0.0);
}

TEST_F(MainTracker, GesturesZoomAboutTheFingersAndPanTheViewOneStepBackEach)
{
    const QPointF at(view->DeviceSize().width() / 2.0 + 40.0, view->DeviceSize().height() / 2.0);
    const OdGePoint3d under = view->DeviceToWorld(at);
    const double height = view->FieldHeight();
    const size_t previous = view->PreviousViewCount();
    Gesture(Qt::BeginNativeGesture, 0.0, QPointF(), at);
    // A scale change of a half, tempered by ZOOMFACTOR 60: 1 + 0.5 * 0.2.
    Gesture(Qt::ZoomNativeGesture, 0.5, QPointF(), at);
    EXPECT_NEAR(view->FieldHeight(), height / 1.1, 1e-9);
    EXPECT_NEAR(view->WorldToDevice(under).x(), at.x(), 1e-6);
    EXPECT_NEAR(view->WorldToDevice(under).y(), at.y(), 1e-6);
    Gesture(Qt::ZoomNativeGesture, 0.0, QPointF(), at);
    EXPECT_NEAR(view->FieldHeight(), height / 1.1, 1e-9);
    // The fingers' way in whole pixels.
    Gesture(Qt::PanNativeGesture, 0.0, QPointF(10.7, -5.2), at);
    EXPECT_NEAR(view->WorldToDevice(under).x(), at.x() + 10.0, 1e-6);
    EXPECT_NEAR(view->WorldToDevice(under).y(), at.y() - 5.0, 1e-6);
    Gesture(Qt::EndNativeGesture, 0.0, QPointF(), at);
    EXPECT_EQ(view->PreviousViewCount(), previous + 1);
    ASSERT_TRUE(view->ZoomPrevious());
    EXPECT_NEAR(view->FieldHeight(), height, 1e-9);
}

TEST_F(MainTracker, IdleClicksFillThePickFirstSetAndEraseTakesItWithoutAsking)
{
    SetApp(u"PICKFIRST", 1);
    const OdDbObjectId a = AddLine(OdGePoint3d(-30, 10, 0), OdGePoint3d(-20, 10, 0));
    // Long enough that a click at 25 is on no grip once it is picked.
    const OdDbObjectId b = AddLine(OdGePoint3d(20, -10, 0), OdGePoint3d(40, -10, 0));
    AddLine(OdGePoint3d(0, -40, 0), OdGePoint3d(0, -30, 0));
    Click(OdGePoint3d(-25, 10, 0));
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    EXPECT_TRUE(PickFirst()->IsMember(a));
    Click(OdGePoint3d(25, -10, 0));
    EXPECT_EQ(PickFirst()->GetIds().size(), 2u);
    EXPECT_TRUE(PickFirst()->IsMember(b));
    // Clicking an object already picked keeps the set as it is.
    Click(OdGePoint3d(25, -10, 0));
    EXPECT_EQ(PickFirst()->GetIds().size(), 2u);
    EXPECT_EQ(stuck, 0);

    const int waitsBefore = waits;
    Type(QStringLiteral("ERASE\n"));
    EXPECT_EQ(waits, waitsBefore) << "ERASE asked for objects";
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(PickFirst()->GetIds().empty());
}

TEST_F(MainTracker, EscapeWhileIdleCancelsOnceAndEmptiesThePickFirstSet)
{
    AddLine(OdGePoint3d(-30, 10, 0), OdGePoint3d(-20, 10, 0));
    Click(OdGePoint3d(-25, 10, 0));
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    const QString before = Output();
    QTest::keyClick(drawing, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(PickFirst()->GetIds().empty());
    const QString printed = Output().mid(before.size());
    EXPECT_EQ(printed.count(QStringLiteral("*Cancel*")), 1) << printed.toStdString();
}

// A click on no object starts a window; its other corner picks what lies in it.
TEST_F(MainTracker, AClickBesideEverythingStartsAWindow)
{
    const OdDbObjectId a = AddLine(OdGePoint3d(-30, 10, 0), OdGePoint3d(-20, 10, 0));
    AddLine(OdGePoint3d(20, -10, 0), OdGePoint3d(30, -10, 0));
    ThenPick(OdGePoint3d(-15, 15, 0));
    Click(OdGePoint3d(-35, 5, 0));
    EXPECT_EQ(stuck, 0);
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    EXPECT_TRUE(PickFirst()->IsMember(a));
    EXPECT_TRUE(drawing->findChild<CHmMainTracker*>()->SelectionChangedByClick());
}

} // namespace

// The regeneration-abort check asks the user-interface manager for keys and
// mouse input since the regeneration began, and only for the wheel while
// the middle button drags the view (its moves and its button are the drag).
// The events are the event loop's here (no X display): the end-to-end
// scenarios of test_regen_input.py send them while the loop is busy.
TEST_F(MainTracker, ARegenerationStopsForKeysAndButtonsAndWhileTheViewIsDraggedForTheWheelAlone)
{
    ASSERT_EQ(services->GetUI(), nullptr);
    services->InitializeCustomization();
    CHmUserIOImpl* io = CHmUserIOImpl::Of(document);
    ASSERT_NE(io, nullptr);
    const QPoint at(view->DeviceSize().width() / 2, view->DeviceSize().height() / 2);
    // The user-interface manager watches the input from its start, before
    // anything asked.
    QTest::keyClick(drawing, Qt::Key_Shift);
    EXPECT_TRUE(services->GetUI()->IsUserInputPending(false, false, false, true));
    {
        // A regeneration counts what the user does from its beginning on.
        CHmRegenAbort regen;
        EXPECT_FALSE(regen.ShouldStop());
    }
    EXPECT_FALSE(io->CheckRegenAbort());
    QTest::keyClick(drawing, Qt::Key_Shift);
    EXPECT_TRUE(io->CheckRegenAbort());
    // A click (beside the view: there it would start a selection).
    services->GetUI()->ResetUserInput();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_TRUE(io->CheckRegenAbort());

    QTest::mousePress(drawing, Qt::MiddleButton, Qt::NoModifier, at);
    services->GetUI()->ResetUserInput();
    QTest::keyClick(drawing, Qt::Key_Shift);
    QTest::mouseMove(drawing, at + QPoint(5, 5));
    EXPECT_FALSE(io->CheckRegenAbort());
    QWheelEvent turn(at, drawing->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::MiddleButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(drawing, &turn);
    EXPECT_TRUE(io->CheckRegenAbort());
    QTest::mouseRelease(drawing, Qt::MiddleButton, Qt::NoModifier, at + QPoint(5, 5));
    services->GetUI()->ResetUserInput();
}

TEST_F(MainTracker, ARightPressStartsItsLongPressUnlessShiftOrCtrlMakeItTheirClick)
{
    CHmUserIOImpl* io = CHmUserIOImpl::Of(document);
    ASSERT_NE(io, nullptr);
    const QPoint at(view->DeviceSize().width() / 2, view->DeviceSize().height() / 2);
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        bool longPress;
    } cases[] = {{Qt::NoModifier, true}, {Qt::ShiftModifier, false}, {Qt::ControlModifier, false}};
    for (const auto& each : cases) {
        QTest::mousePress(drawing, Qt::RightButton, each.modifiers, at);
        EXPECT_EQ(io->IsContinuousEventTimerActive(), each.longPress) << int(each.modifiers);
        QTest::mouseRelease(drawing, Qt::RightButton, each.modifiers, at);
        EXPECT_FALSE(io->IsContinuousEventTimerActive()) << int(each.modifiers);
    }
}
