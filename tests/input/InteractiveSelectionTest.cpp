// Selecting objects at a waiting prompt: picks, windows and crossings from
// picked or typed corners, fences, ALL, and switching to removing and
// adding.

#include "InputTestSupport.h"

#include "drawing/OdEdCommandStack.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Runs selection prompts on four separate lines and compares the resulting set of object stubs
// with the expected one, so order plays no part. SetUp draws the lines and adds the SEL command;
// Select queues one step for each answer, starts SEL and returns what it selected. The picks are
// queued by hand, and the last test uses ERASE instead.
class InteractiveSelection : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        a = AddLine(OdGePoint3d(-30, 10, 0), OdGePoint3d(-20, 10, 0));
        b = AddLine(OdGePoint3d(-5, -5, 0), OdGePoint3d(5, 5, 0));
        c = AddLine(OdGePoint3d(20, -10, 0), OdGePoint3d(30, -10, 0));
        d = AddLine(OdGePoint3d(0, -40, 0), OdGePoint3d(0, -30, 0));
        AddSelectCommand();
    }

    // Runs SEL with the answers, one wait each.
    std::set<OdDbStub*> Select(std::initializer_list<const char*> answers)
    {
        for (const char* answer : answers)
            ThenType(QString::fromUtf8(answer) + QLatin1Char('\n'));
        Type(QStringLiteral("SEL\n"));
        return selected;
    }

    std::set<OdDbStub*> Of(std::initializer_list<OdDbObjectId> ids) const
    {
        std::set<OdDbStub*> stubs;
        for (const OdDbObjectId& id : ids)
            stubs.insert(id.stub());
        return stubs;
    }

    OdDbObjectId a, b, c, d;
};

// A window needs the whole line inside, while a crossing also takes lines it cuts: the box from
// (-10, -10) to (0, 0) holds half of b. In the remove case the crossing drops b and c from the
// full set and the window adds c again. A fence takes two empty answers, one to end it and one to
// end the selection.
TEST_F(InteractiveSelection, WindowCrossingFenceAndAllSelectExactlyTheirObjects)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> answers;
        std::set<OdDbStub*> expected;
    };
    const Case cases[] = {
        {"window", {"W", "-10,-10", "10,10", ""}, Of({b})},
        {"window that cuts b", {"W", "-10,-10", "0,0", ""}, Of({})},
        {"crossing", {"C", "-10,-10", "0,0", ""}, Of({b})},
        {"crossing of two", {"C", "-10,-15", "25,0", ""}, Of({b, c})},
        {"fence", {"F", "-25,15", "-25,5", "-15,0", "-15,-20", "25,-20", "25,-5", "", ""}, Of({a, c})},
        {"all", {"ALL", ""}, Of({a, b, c, d})},
        {"remove, then add", {"ALL", "R", "C", "-10,-15", "25,0", "A", "W", "15,-15", "35,-5", ""}, Of({a, c, d})},
        {"nothing", {""}, Of({})},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Select(test.answers), test.expected) << test.name << "\n" << Output().toStdString();
        EXPECT_EQ(stuck, 0) << test.name;
    }
}

TEST_F(InteractiveSelection, APickSelectsTheObjectAndAPickBesideStartsABox)
{
    ThenPick(OdGePoint3d(2, 2, 0)); // on b
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("SEL\n"));
    EXPECT_EQ(selected, Of({b}));

    // Empty space, then the opposite corner to the right: a window.
    ThenPick(OdGePoint3d(15, 0, 0));
    ThenPick(OdGePoint3d(35, -20, 0));
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("SEL\n"));
    EXPECT_EQ(selected, Of({c}));

    // To the left: a crossing.
    ThenPick(OdGePoint3d(25, -20, 0));
    // The box spans x from -3 to 25, while b starts at -5 and c ends at 30, so a window would
    // select neither.
    ThenPick(OdGePoint3d(-3, 20, 0));
    ThenType(QStringLiteral("\n"));
    Type(QStringLiteral("SEL\n"));
    EXPECT_EQ(selected, Of({b, c}));
    EXPECT_EQ(stuck, 0);
}

// After U the fence runs from (-25, 15) to (-25, 5) and meets a at (-25, 10).
TEST_F(InteractiveSelection, UndoInAFenceTakesBackItsLastPoint)
{
    // The second point would cross c; taken back, the fence crosses a only.
    EXPECT_EQ(Select({"F", "-25,15", "25,-15", "U", "-25,5", "", ""}), Of({a})) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(InteractiveSelection, EraseSelectsFromAScriptAsWell)
{
    // The first of the two closing spaces ends the corner, the second ends the selection.
    Type(QStringLiteral("ERASE W -10,-10 10,10  "));
    std::set<OdDbStub*> left;
    for (const OdDbLinePtr& line : Lines())
        left.insert(line->objectId().stub());
    EXPECT_EQ(left, Of({a, c, d})) << Output().toStdString();
    EXPECT_EQ(waits, 0);
}

} // namespace
