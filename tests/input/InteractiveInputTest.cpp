// The interactive input as the program runs it: commands whose prompts wait
// in a nested event loop for typed lines and picks on the drawing view.

#include "InputTestSupport.h"

#include "drawing/OdDbCircle.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmTracker.h"
#include "render/CHmHitTestInfo.h"

#include <gtest/gtest.h>

namespace {

using InputTest::Near;

// Runs LINE against a real prompt loop and checks the lines, the output and the state left behind.
// Steps are queued first with ThenType, ThenPick, ThenMoveAndType or ThenDo, then Type starts the
// command; each wait takes the next step, so their order must match the prompts. Type returns when
// the command is over, and only then are the results read. The fixture counts the waits, and a
// command answered wholly from its own typed line has none.
class InteractiveInput : public InputTest::InteractiveDocument
{
};

// Each point builds on the one before: (4, 5) plus (3, 4) is (7, 9), and 5 units at 90 degrees
// from there is (7, 14). Four points make three lines.
TEST_F(InteractiveInput, LineTakesTypedAbsoluteRelativeAndPolarPoints)
{
    ThenType(QStringLiteral("1,1\n"));
    ThenType(QStringLiteral("4,5\n"));   // absolute
    ThenType(QStringLiteral("@3,4\n"));  // relative to the last point
    ThenType(QStringLiteral("@5<90\n")); // polar from the last point
    ThenType(QStringLiteral("\n"));      // Enter ends LINE
    Type(QStringLiteral("LINE\n"));

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u) << Output().toStdString();
    EXPECT_TRUE(Near(lines[0]->startPoint(), OdGePoint3d(1, 1, 0)));
    EXPECT_TRUE(Near(lines[0]->endPoint(), OdGePoint3d(4, 5, 0)));
    EXPECT_TRUE(Near(lines[1]->endPoint(), OdGePoint3d(7, 9, 0)));
    EXPECT_TRUE(Near(lines[2]->endPoint(), OdGePoint3d(7, 14, 0)));
    // One wait for each queued answer, including the empty one.
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(stuck, 0);
    // The prompt was shown while it waited.
    EXPECT_TRUE(Output().contains(QStringLiteral("\nSpecify next point or [Undo/Close]: "))) << Output().toStdString();
}

TEST_F(InteractiveInput, APickOnTheViewAndADirectDistanceGivePoints)
{
    ThenPick(OdGePoint3d(10, 20, 0));
    // The cursor straight to the right of the last point: 15 along it.
    ThenMoveAndType(OdGePoint3d(40, 20, 0), QStringLiteral("15\n"));
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("LINE\n"));

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << Output().toStdString();
    EXPECT_TRUE(Near(lines[0]->startPoint(), OdGePoint3d(10, 20, 0), 0.5)) << lines[0]->startPoint().x;
    // The picked start may be off by up to 0.5, so the length is measured from where it really
    // landed and can be held to a tight tolerance.
    EXPECT_NEAR(lines[0]->endPoint().x - lines[0]->startPoint().x, 15.0, 1e-6);
    EXPECT_NEAR(lines[0]->endPoint().y, lines[0]->startPoint().y, 1e-6);
    EXPECT_EQ(stuck, 0);
}

TEST_F(InteractiveInput, AnObjectSnapOverrideSnapsThePickedPoint)
{
    // This is the first entry of Lines(), so the line that LINE draws is the second.
    AddLine(OdGePoint3d(-20, -20, 0), OdGePoint3d(20, -20, 0));
    // The override is an answer of its own: the same prompt waits again for the pick, hence two
    // steps for each point.
    ThenType(QStringLiteral("end\n"));
    ThenPick(OdGePoint3d(18, -19, 0)); // near the end point (20, -20)
    ThenType(QStringLiteral("mid\n"));
    ThenPick(OdGePoint3d(1, -19, 0)); // near the midpoint (0, -20)
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("LINE\n"));

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << Output().toStdString();
    EXPECT_TRUE(Near(lines[1]->startPoint(), OdGePoint3d(20, -20, 0))) << lines[1]->startPoint().x;
    EXPECT_TRUE(Near(lines[1]->endPoint(), OdGePoint3d(0, -20, 0))) << lines[1]->endPoint().x;
    EXPECT_EQ(stuck, 0);
}

TEST_F(InteractiveInput, AScriptAnswersEveryPromptWithoutWaitingAndEchoesTheValues)
{
    // A space ends an answer just as Enter does. The one after @5<0 closes that point and the line
    // end is then the empty answer that ends LINE, leaving (0, 0), (3, 4) and (8, 4).
    Type(QStringLiteral("LINE 0,0 @3,4 @5<0 \n"));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << Output().toStdString();
    EXPECT_TRUE(Near(lines[1]->endPoint(), OdGePoint3d(8, 4, 0)));
    EXPECT_EQ(waits, 0);
    // The prompt, then the value that answered it.
    EXPECT_TRUE(Output().contains(QStringLiteral("\nSpecify first point: 0,0"))) << Output().toStdString();
}

TEST_F(InteractiveInput, EscapeCancelsTheWaitAndEnterNeverGivesTheOrigin)
{
    // The key goes to the drawing widget, not through the typed input.
    ThenDo([this] { QTest::keyClick(drawing, Qt::Key_Escape); });
    Type(QStringLiteral("LINE\n"));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(stuck, 0);
    // The cancelled prompt must leave no tracker level and no pending input, as the next command
    // runs in the same document.
    EXPECT_EQ(io->GetTrackerDepth(), 0);
    EXPECT_FALSE(io->IsInputPending());

    // Enter at the first point is "none": no line from the origin.
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("LINE\n"));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(stuck, 0);
}

TEST_F(InteractiveInput, ATypedCancelEndsTheWait)
{
    ThenType(QStringLiteral("2,2\n"));
    // No line end follows, so the cancel has to work without Enter. With only one point given,
    // there is no line to keep.
    ThenType(QStringLiteral("^C"));
    const OdResBufPtr result = Type(QStringLiteral("LINE\n"));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(stuck, 0);
}

TEST_F(InteractiveInput, InvalidInputAsksAgain)
{
    // The refused answer uses up a wait but no point, so 1,2 still becomes the start.
    ThenType(QStringLiteral("nonsense\n"));
    ThenType(QStringLiteral("1,2\n"));
    ThenType(QStringLiteral("3,4\n"));
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("LINE\n"));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Output().contains(QStringLiteral("Invalid point."))) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(InteractiveInput, ClosingTheDocumentDuringAPromptCancelsTheCommand)
{
    // The document is closed from inside the prompt's own nested loop, so the command has to
    // unwind while its document goes away.
    ThenDo([this] { manager->CloseDocument(document); });
    const OdResBufPtr result = Type(QStringLiteral("LINE\n"));
    EXPECT_EQ(stuck, 0);
    EXPECT_TRUE(CHmEventFilter::Instance()->Loops().empty());
    // The document is closed, so the fixture's pointer is cleared to keep later code from using
    // it.
    document = nullptr;
}

TEST_F(InteractiveInput, AnErrorInTheLoopEndsTheCommandAndEverythingIsRestored)
{
    // A tracker that fails while the cursor moves over the waiting prompt.
    struct Failing : CHmTracker
    {
        void Update(CHmHitTestInfo& info) override
        {
            // Throws on moves only, so the typed first point still gets through and the error
            // strikes at the second prompt.
            if (info.EventType() == QEvent::MouseMove)
                throw OdError(OdString(u"failed on purpose"));
        }
    } failing;
    io->AddTracker(&failing, false);
    ThenType(QStringLiteral("1,1\n"));
    ThenDo([this] { MoveTo(OdGePoint3d(5, 5, 0)); });
    Type(QStringLiteral("LINE\n"));
    // The test added this tracker itself, so it removes it itself, before the state is checked and
    // before the next command could meet it.
    io->RemoveTracker(&failing);

    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Output().contains(QStringLiteral("failed on purpose"))) << Output().toStdString();
    EXPECT_EQ(io->GetTrackerDepth(), 0);
    EXPECT_FALSE(io->IsInputPending());
    EXPECT_TRUE(CHmEventFilter::Instance()->Loops().empty());
    EXPECT_EQ(stuck, 0);

    // The next command waits and works as before.
    ThenType(QStringLiteral("1,1\n"));
    ThenType(QStringLiteral("2,2\n"));
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("LINE\n"));
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(InteractiveInput, OnlyAPressOnTheDrawingGivesAPointAndTouchModeTakesTheRelease)
{
    // Both flags start as true, so a step that never runs makes the test fail.
    bool takenByFrame = true;
    bool takenByPress = true;
    ThenDo([&] {
        QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        // The innermost loop is asked right after the click on the frame, while it still waits;
        // the click on the drawing then answers it within the same step.
        takenByFrame = CHmEventFilter::Instance()->Loops().back()->IsResultTaken();
        const QPoint at = view->WorldToDevice(OdGePoint3d(4, 6, 0)).toPoint();
        MoveTo(OdGePoint3d(4, 6, 0));
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, at);
    });
    ThenDo([&] {
        services->GetAppVariables()->SetInt(OdString(u"TOUCHSCREENMODE"), 1);
        const QPoint at = view->WorldToDevice(OdGePoint3d(-8, 6, 0)).toPoint();
        MoveTo(OdGePoint3d(-8, 6, 0));
        QTest::mousePress(drawing, Qt::LeftButton, Qt::NoModifier, at);
        // Read between press and release: in touch mode the press alone must not end the wait.
        takenByPress = CHmEventFilter::Instance()->Loops().back()->IsResultTaken();
        QTest::mouseRelease(drawing, Qt::LeftButton, Qt::NoModifier, at);
    });
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("LINE\n"));
    // The setting belongs to the application variables, not to this command, so it is put back.
    services->GetAppVariables()->SetInt(OdString(u"TOUCHSCREENMODE"), 0);

    EXPECT_FALSE(takenByFrame);
    EXPECT_FALSE(takenByPress);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << Output().toStdString();
    EXPECT_TRUE(Near(lines[0]->startPoint(), OdGePoint3d(4, 6, 0), 0.5));
    EXPECT_TRUE(Near(lines[0]->endPoint(), OdGePoint3d(-8, 6, 0), 0.5));
    EXPECT_EQ(stuck, 0);
}

} // namespace
