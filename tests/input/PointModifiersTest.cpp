// What the user types at a point prompt instead of a point: object-snap
// overrides, FROm, the mid point between two points, point filters and the
// temporary tracking point, run through LINE on a drawing of lines, an arc
// and a circle, with picks on the view and typed lines.

#include "InputTestSupport.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbCircle.h"
#include "input/CHmPointModifiers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using InputTest::Near;

// Runs LINE against a small fixed drawing and checks where its points land when modifiers answer
// the prompt. A test first queues its answers with ThenType, ThenPick or ThenDo; the command typed
// afterwards consumes them in that order. FirstPoint appends the answers that finish the line,
// starts LINE and hands back the start point, so it has to come after everything the test queues.
// The count in before ties a run to the line it drew, and repeated runs in one test share the same
// drawing.
class PointModifiers : public InputTest::InteractiveDocument
{
protected:
    // The base SetUp goes first because the helpers below need the open document and its view. The
    // positions matter to every pick in the tests: moving an object can bring another snap point
    // within the 5 units of the aperture.
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        // Two pixels a unit: the aperture (10 pixels) is 5 units.
        AddLine(OdGePoint3d(-40, 0, 0), OdGePoint3d(0, 0, 0));      // runs to the origin
        AddLine(OdGePoint3d(10, -30, 0), OdGePoint3d(10, -10, 0));  // its extension meets the first at (10,0)
        AddLine(OdGePoint3d(-30, -5, 0), OdGePoint3d(-30, 5, 0));   // crosses the first at (-30,0)
        AddLine(OdGePoint3d(-60, 20, 0), OdGePoint3d(-40, 20, 0));  // two parallel lines
        AddLine(OdGePoint3d(-60, 40, 0), OdGePoint3d(-40, 40, 0));
        AddLine(OdGePoint3d(50, -40, 0), OdGePoint3d(70, -40, 0));  // crosses the next only as seen from above
        AddLine(OdGePoint3d(60, -50, 5), OdGePoint3d(60, -30, 5));
        // Gives a centre at (30,30) and a top quadrant at (30,40). The rim point (40,30) is 10
        // units from the centre, beyond the aperture.
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(30, 30, 0));
        circle->setRadius(10);
        Append(circle.get());
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setCenter(OdGePoint3d(-70, -40, 0));
        arc->setRadius(10);
        // Angles are in radians and run counterclockwise, so the quarter arc goes from (-60,-40)
        // to (-70,-30).
        arc->setStartAngle(0);
        arc->setEndAngle(M_PI / 2);
        Append(arc.get());
        drawing->update();
        QApplication::processEvents();
        // Counted only once all objects are in, so that FirstPoint sees just the lines a command
        // adds.
        before = Lines().size();
    }

    // Model space has to be open for write to take the entity; the smart pointer closes it when
    // the function returns.
    void Append(OdDbEntity* entity)
    {
        OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        space->appendOdDbEntity(entity);
    }

    // LINE whose first point the queued answers give; the second point is
    // far away. The first point of the line drawn, or none.
    bool FirstPoint(OdGePoint3d& point)
    {
        // Queued behind the test's own answers: if the modifier yields one point, this is the
        // second point and the empty line ends LINE. If the modifier takes one answer too many,
        // 100,70 slips into an earlier prompt and the result no longer fits.
        ThenType(QStringLiteral("100,70\n"));
        ThenType(QStringLiteral("\n"));
        Type(QStringLiteral("LINE\n"));
        const auto lines = Lines();
        // Checked on every run, whether or not a line was drawn: each modifier entered, nested
        // ones included, must have been left by the time the command is over.
        EXPECT_EQ(CHmGetPointModifier::GetModifierDepth(), 0);
        // Exactly one new line is accepted; otherwise point keeps its old value, which is why
        // callers assert the result before reading it.
        if (lines.size() != before + 1)
            return false;
        point = lines.back()->startPoint();
        return true;
    }

    // Number of lines expected before the next LINE. A test that calls FirstPoint again must raise
    // it by one after each success, since the drawn line stays in the drawing.
    size_t before = 0;
};

TEST(PointModifierKeywords, AnOverrideIsRecognisedOnlyWhenItNamesOneKeyword)
{
    // An abbreviation counts when it fits a single keyword: _EN fits only the end point, while _E
    // fits END and EXT, _NO fits NOD and NON, and _IN fits INT and INS. Case is ignored, the
    // underscore is required, and letters beyond the full keyword rule the text out.
    const struct
    {
        const char* text;
        int mode; // -1: not an override (none or several fit)
    } cases[] = {
        {"_END", 1},   {"_EN", 1},   {"_endp", 1}, {"_MID", 2},  {"_INT", 6}, {"_APP", 12}, {"_EXT", 13},
        {"_CEN", 3},   {"_QUA", 5},  {"_PER", 8},  {"_TAN", 9},  {"_NEA", 10}, {"_NOD", 4},  {"_INS", 7},
        {"_NON", 0},   {"_PAR", 14}, {"_E", -1},   {"_N", -1},   {"_NO", -1}, {"_IN", -1},  {"_P", -1},
        {"END", -1},   {"_ENDpointX", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        // A value no case expects, so a call that reports success without setting the mode fails
        // the comparison below.
        int mode = -7;
        const bool found = CHmGetPointModifier::IsSnapOverrideKeyword(QString::fromLatin1(c.text), &mode);
        // Mode 0 is a real override (_NON), hence the test for >= 0 and not for non-zero.
        EXPECT_EQ(found, c.mode >= 0) << c.text;
        if (found) {
            EXPECT_EQ(mode, c.mode) << c.text;
        }
    }
    EXPECT_EQ(CHmGetPointModifier::GetSnapModeDisplayName(1), QStringLiteral("End point"));
    EXPECT_EQ(CHmGetPointModifier::GetSnapModeDisplayName(12), QStringLiteral("Virtual intersection"));
    // 11 is a gap among the modes listed above, 15 lies past the last of them and -1 below the
    // first; all three get the general name.
    EXPECT_EQ(CHmGetPointModifier::GetSnapModeDisplayName(11), QStringLiteral("ESnaps"));
    EXPECT_EQ(CHmGetPointModifier::GetSnapModeDisplayName(15), QStringLiteral("ESnaps"));
    EXPECT_EQ(CHmGetPointModifier::GetSnapModeDisplayName(-1), QStringLiteral("ESnaps"));
}

TEST_F(PointModifiers, EachOverrideSnapsThePickToItsPoint)
{
    // The picks lie off their targets, so an unsnapped point would fail. _CEN is picked on the
    // rim, 10 units from the centre, and _EXT 8 units past the end of the first line, at (8,1),
    // which drops to (8,0). _NON is the opposite case: the pick must come back unchanged.
    const struct
    {
        const char* typed;
        OdGePoint3d pick;
        OdGePoint3d expected;
        const char* prompt;
    } cases[] = {
        {"_END", OdGePoint3d(-2, 1, 0), OdGePoint3d(0, 0, 0), "\nof "},
        {"_MID", OdGePoint3d(-21, 1, 0), OdGePoint3d(-20, 0, 0), "\nof "},
        {"_INT", OdGePoint3d(-29, 1, 0), OdGePoint3d(-30, 0, 0), "\nof "},
        {"_CEN", OdGePoint3d(40, 30, 0), OdGePoint3d(30, 30, 0), "\nof "},
        {"_QUA", OdGePoint3d(31, 39.5, 0), OdGePoint3d(30, 40, 0), "\nof "},
        {"_NEA", OdGePoint3d(-15, 1, 0), OdGePoint3d(-15, 0, 0), "\nto "},
        {"_EXT", OdGePoint3d(8, 1, 0), OdGePoint3d(8, 0, 0), "\nof "},
        {"_END", OdGePoint3d(-69, -31, 0), OdGePoint3d(-70, -30, 0), "\nof "}, // the arc's end at 90 degrees
        {"_NON", OdGePoint3d(3.5, 4.5, 0), OdGePoint3d(3.5, 4.5, 0), "\n"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so a prompt left over from the one before can't satisfy the
        // check.
        frame->commandWindow.output.clear();
        ThenType(QString::fromLatin1(c.typed) + QLatin1Char('\n'));
        ThenPick(c.pick);
        OdGePoint3d point;
        ASSERT_TRUE(FirstPoint(point)) << c.typed << Output().toStdString();
        ++before;
        EXPECT_TRUE(Near(point, c.expected)) << c.typed << ": " << point.x << "," << point.y;
        EXPECT_TRUE(Output().contains(QString::fromLatin1(c.prompt))) << c.typed << Output().toStdString();
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, PerpendicularIsDrawnFromTheLastPoint)
{
    // The perpendicular needs a point to start from, so the override answers LINE's second prompt
    // and the end point is checked, without FirstPoint. The foot of (-20,-20) on the line y = 0 is
    // (-20,0), although the pick is at x = -10.
    ThenType(QStringLiteral("-20,-20\n"));
    ThenType(QStringLiteral("_PER\n"));
    ThenPick(OdGePoint3d(-10, 1, 0));
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("LINE\n"));
    ASSERT_EQ(Lines().size(), before + 1) << Output().toStdString();
    EXPECT_TRUE(Near(Lines().back()->endPoint(), OdGePoint3d(-20, 0, 0))) << Lines().back()->endPoint().x;
    EXPECT_TRUE(Output().contains(QStringLiteral("\nto "))) << Output().toStdString();
}

TEST_F(PointModifiers, IntersectionOfTwoPickedCurvesExtendsThem)
{
    // The first pick finds no intersection: it takes the line, and the
    // second pick the other line; they meet where both are extended.
    for (const char* name : {"_INT", "_APP"}) {
        frame->commandWindow.output.clear();
        ThenType(QString::fromLatin1(name) + QLatin1Char('\n'));
        // The nearest crossing, (-30,0), is some 20 units away, well outside the aperture. The
        // lines y = 0 and x = 10 meet at (10,0), 10 units beyond the end of each.
        ThenPick(OdGePoint3d(-10, 1, 0));
        ThenPick(OdGePoint3d(10, -20, 0));
        OdGePoint3d point;
        ASSERT_TRUE(FirstPoint(point)) << name << Output().toStdString();
        ++before;
        EXPECT_TRUE(Near(point, OdGePoint3d(10, 0, 0))) << name << ": " << point.x << "," << point.y;
        EXPECT_TRUE(Output().contains(QStringLiteral("\nof "))) << Output().toStdString();
        EXPECT_TRUE(Output().contains(QStringLiteral("and "))) << Output().toStdString();
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, ParallelLinesHaveNoIntersectionAndThePromptAsksAgain)
{
    ThenType(QStringLiteral("_INT\n"));
    ThenPick(OdGePoint3d(-50, 21, 0));
    ThenPick(OdGePoint3d(-50, 41, 0));
    // Becomes the start of the line only if the failed override has returned to LINE's prompt
    // without ending the command.
    ThenType(QStringLiteral("7,7\n")); // the point prompt asks again
    OdGePoint3d point;
    ASSERT_TRUE(FirstPoint(point)) << Output().toStdString();
    EXPECT_TRUE(Near(point, OdGePoint3d(7, 7, 0)));
    EXPECT_TRUE(Output().contains(QStringLiteral("\nNo Intersection found for specified point.")))
        << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, ApparentIntersectionFindsLinesThatCrossOnlyInTheView)
{
    ThenType(QStringLiteral("_APP\n"));
    // Within reach of (60,-40), where the two lines cross in plan but lie 5 units apart in z. Only
    // x and y are checked below.
    ThenPick(OdGePoint3d(61, -39, 0));
    OdGePoint3d point;
    ASSERT_TRUE(FirstPoint(point)) << Output().toStdString();
    ++before;
    EXPECT_NEAR(point.x, 60, 1e-6);
    EXPECT_NEAR(point.y, -40, 1e-6);

    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, LinesAtDifferentHeightsHaveNoIntersection)
{
    // Picked at their crossing in the view, then one after the other: in
    // space they never meet, and the point prompt asks again.
    const struct
    {
        const char* title;
        std::vector<OdGePoint3d> picks;
    } cases[] = {
        {"at the crossing", {OdGePoint3d(61, -39, 0)}},
        {"one after the other", {OdGePoint3d(52, -41, 0), OdGePoint3d(61, -47, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        frame->commandWindow.output.clear();
        ThenType(QStringLiteral("_INT\n"));
        for (const OdGePoint3d& pick : c.picks)
            ThenPick(pick);
        ThenType(QStringLiteral("7,7\n"));
        OdGePoint3d point;
        ASSERT_TRUE(FirstPoint(point)) << Output().toStdString();
        ++before;
        EXPECT_TRUE(Near(point, OdGePoint3d(7, 7, 0))) << point.x << "," << point.y << "," << point.z;
        EXPECT_TRUE(Output().contains(QStringLiteral("\nNo Intersection found for specified point.")))
            << Output().toStdString();
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, AnOverrideTypedInsideAnOverrideIsRefused)
{
    ThenType(QStringLiteral("_END\n"));
    ThenType(QStringLiteral("_MID\n")); // refused: the end point prompt goes on
    // Tells the two overrides apart: the end point gives (0,0), whereas the midpoint of the same
    // line would be (-20,0).
    ThenPick(OdGePoint3d(-2, 1, 0));
    OdGePoint3d point;
    ASSERT_TRUE(FirstPoint(point)) << Output().toStdString();
    EXPECT_TRUE(Near(point, OdGePoint3d(0, 0, 0))) << point.x << "," << point.y;
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, AnAmbiguousOverrideIsNoModifier)
{
    // Fits both END and EXT, so it is treated as a bad point and LINE asks again; no snap prompt
    // may appear.
    ThenType(QStringLiteral("_E\n"));
    ThenType(QStringLiteral("2,3\n"));
    OdGePoint3d point;
    ASSERT_TRUE(FirstPoint(point)) << Output().toStdString();
    EXPECT_TRUE(Near(point, OdGePoint3d(2, 3, 0)));
    EXPECT_TRUE(Output().contains(QStringLiteral("Invalid point."))) << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("\nof "))) << Output().toStdString();
}

TEST_F(PointModifiers, FromTakesABasePointAndARelativeOffset)
{
    ThenType(QStringLiteral("FROm\n"));
    // Unlike inside another override, a snap override is accepted at the base point prompt. The
    // offset then counts from the snapped point: (0,0) plus @5,3 gives (5,3).
    ThenType(QStringLiteral("_END\n"));
    ThenPick(OdGePoint3d(-2, 1, 0)); // base point (0,0)
    ThenType(QStringLiteral("@5,3\n"));
    OdGePoint3d point;
    ASSERT_TRUE(FirstPoint(point)) << Output().toStdString();
    EXPECT_TRUE(Near(point, OdGePoint3d(5, 3, 0))) << point.x << "," << point.y;
    EXPECT_TRUE(Output().contains(QStringLiteral("\nBase point"))) << Output().toStdString();
    EXPECT_TRUE(Output().contains(QStringLiteral("(Offset)"))) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, MidBetweenTwoPointsAveragesThem)
{
    for (const char* name : {"M2P", "MTP"}) {
        ThenType(QString::fromLatin1(name) + QLatin1Char('\n'));
        ThenType(QStringLiteral("_END\n"));
        ThenPick(OdGePoint3d(-2, 1, 0));
        // All three coordinates are averaged: (0,0,0) and (10,-30,4) give (5,-15,2).
        ThenType(QStringLiteral("10,-30,4\n"));
        OdGePoint3d point;
        ASSERT_TRUE(FirstPoint(point)) << name << Output().toStdString();
        ++before;
        EXPECT_TRUE(Near(point, OdGePoint3d(5, -15, 2))) << name << ": " << point.x << "," << point.y;
    }
    EXPECT_TRUE(Output().contains(QStringLiteral("\nFirst point of mid"))) << Output().toStdString();
    EXPECT_TRUE(Output().contains(QStringLiteral("\nSecond point of mid"))) << Output().toStdString();
}

TEST_F(PointModifiers, PointFiltersCombineCoordinatesOfSeveralPoints)
{
    // The first point supplies the coordinates the filter names, the second the rest. The values
    // 100 and 50 are decoys: one of them in the result means a coordinate came from the wrong
    // point. For .X, 3 is kept from 3,100,100 and 8,9 from 50,8,9.
    const struct
    {
        const char* filter;
        const char* first;
        const char* second;
        OdGePoint3d expected;
        const char* need;
    } cases[] = {
        {".X", "3,100,100", "50,8,9", OdGePoint3d(3, 8, 9), "(need YZ) "},
        {".YZ", "100,4,5", "6,100,100", OdGePoint3d(6, 4, 5), "(need X) "},
        {".XY", "1,2,100", "5", OdGePoint3d(1, 2, 5), "(need Z) "}, // a lone number fills z
    };
    for (const auto& c : cases) {
        frame->commandWindow.output.clear();
        ThenType(QString::fromLatin1(c.filter) + QLatin1Char('\n'));
        ThenType(QString::fromLatin1(c.first) + QLatin1Char('\n'));
        ThenType(QString::fromLatin1(c.second) + QLatin1Char('\n'));
        OdGePoint3d point;
        ASSERT_TRUE(FirstPoint(point)) << c.filter << Output().toStdString();
        ++before;
        EXPECT_TRUE(Near(point, c.expected)) << c.filter << ": " << point.x << "," << point.y << "," << point.z;
        EXPECT_TRUE(Output().contains(QString::fromLatin1(c.need))) << c.filter << Output().toStdString();
    }
    // A filter with a snap override at its prompt.
    ThenType(QStringLiteral(".X\n"));
    ThenType(QStringLiteral("_END\n"));
    ThenPick(OdGePoint3d(-2, 1, 0));
    // Only y and z are taken from here: x stays 0 from the snapped end point, and 50 is dropped.
    ThenType(QStringLiteral("50,7\n"));
    OdGePoint3d point;
    ASSERT_TRUE(FirstPoint(point)) << Output().toStdString();
    EXPECT_TRUE(Near(point, OdGePoint3d(0, 7, 0))) << point.x << "," << point.y;
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, TrackingEndsOnTheLastTrackedPoint)
{
    for (const char* name : {"TRAcking", "TK"}) {
        frame->commandWindow.output.clear();
        ThenType(QString::fromLatin1(name) + QLatin1Char('\n'));
        ThenType(QStringLiteral("_END\n"));
        ThenPick(OdGePoint3d(-2, 1, 0));   // (0,0)
        // Each offset builds on the point tracked before it: (0,0), then (0,7), then (4,7).
        ThenType(QStringLiteral("@0,7\n")); // relative to the tracked point
        ThenType(QStringLiteral("@4,0\n"));
        // Ends the tracking, not LINE: the last tracked point becomes the start, and the next
        // queued answer goes to LINE's second prompt.
        ThenType(QStringLiteral("\n"));
        OdGePoint3d point;
        ASSERT_TRUE(FirstPoint(point)) << name << Output().toStdString();
        ++before;
        EXPECT_TRUE(Near(point, OdGePoint3d(4, 7, 0))) << name << ": " << point.x << "," << point.y;
        EXPECT_TRUE(Output().contains(QStringLiteral("\nFirst temporary point"))) << Output().toStdString();
        EXPECT_TRUE(Output().contains(QStringLiteral("\nNext point (Press ENTER to end inferencing) ")))
            << Output().toStdString();
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, ATemporaryPointKeepsThePromptAsking)
{
    ThenType(QStringLiteral("TT\n"));
    // Taken as the temporary point only; the line has to start at the 1,1 that follows.
    ThenType(QStringLiteral("5,5\n"));
    ThenType(QStringLiteral("1,1\n"));
    OdGePoint3d point;
    ASSERT_TRUE(FirstPoint(point)) << Output().toStdString();
    EXPECT_TRUE(Near(point, OdGePoint3d(1, 1, 0)));
    EXPECT_TRUE(Output().contains(QStringLiteral("\nSpecify temporary point: "))) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(PointModifiers, CancelInsideAModifierEndsTheCommandAndRestoresTheRequest)
{
    int running = -1;
    ThenDo([this, &running] {
        // Read while LINE's own prompt waits and before the override is typed, so it holds the
        // value that must be back after the cancel.
        running = io->GetCurrentOSMODE();
        TypeNow(QStringLiteral("_END\n"));
    });
    // Runs at the override's prompt, which the step before has opened. Escape there ends LINE as
    // well, so no line is drawn and the modifier depth returns to 0.
    ThenDo([this] { QTest::keyClick(drawing, Qt::Key_Escape); });
    Type(QStringLiteral("LINE\n"));
    EXPECT_EQ(Lines().size(), before);
    EXPECT_EQ(CHmGetPointModifier::GetModifierDepth(), 0);
    EXPECT_EQ(io->GetCurrentOSMODE(), running);
    EXPECT_EQ(stuck, 0);
}

} // namespace
