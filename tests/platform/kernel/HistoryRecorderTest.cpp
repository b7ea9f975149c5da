// The command-history recorder: entries opened for commands and by name,
// nested under the open one, closed back to their parent, deleted all at
// once; and an entry's text, its input and the entries opened in it in the
// order they came.

#include "drawing/OdEdCommand.h"
#include "kernel/CHmHistoryCommand.h"
#include "kernel/CHmUtils.h"

#include "KernelTestPrinters.h"

#include <gtest/gtest.h>

namespace {

// The callback is empty because these tests hand the command to the recorder without executing it;
// just its names and flags matter. Flags default to 0, the value the nesting test reads back for
// LINE.
OdEdCommandPtr Command(const char16_t* globalName, const char16_t* localName, OdUInt32 flags = 0)
{
    return OdEdFunctionCommand::createObject(OdString(u"HISTORYTESTS"), OdString(globalName), OdString(localName),
                                             flags, [](OdEdCommandContext*) {});
}

void Add(const OdResBufPtr& value)
{
    // The current entry is null while nothing is open, and the value is then dropped without a
    // failure. A test must therefore open an entry before it adds input, or its later count of
    // arguments comes out short.
    if (CHmHistoryCommand* entry = GetCurrentHistoryRecorder())
        entry->AddArg(value.get());
}

OdResBufPtr Point(double x, double y)
{
    // The z coordinate is fixed at 0, so Point(1, 2) appears in an entry's text as 1,2,0.
    return OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(x, y, 0.0));
}

OdResBufPtr Text(const char16_t* text)
{
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
}

CHmString Plain(const CHmHistoryCommand& entry)
{
    // The callback fills the text and returns whether the value has any; Format leaves out a value
    // for which it returns false.
    return entry.Format([](CHmString& text, const OdResBuf* value) { return CHmUtils::ConvertToString(text, value); });
}

class HistoryRecorder : public ::testing::Test
{
protected:
    // The entries are reached through free functions and belong to no test object, so they would
    // carry over from one test to the next. Clearing on both sides lets each test count entries
    // from zero.
    void SetUp() override { ClearHistoryRecorders(); }
    void TearDown() override { ClearHistoryRecorders(); }
};

TEST_F(HistoryRecorder, EntriesNestUnderTheOpenOneAndClosingGoesBackToItsParent)
{
    EXPECT_EQ(GetCurrentHistoryRecorder(), nullptr);
    const OdEdCommandPtr line = Command(u"_LINE", u"LINE");
    const OdEdCommandPtr zoom = Command(u"_ZOOM", u"ZOOM", OdEdCommand::kTransparent);
    AddHistoryCommand(line.get());
    // This is a borrowed pointer: the list of entries, or the parent's list of children, holds the
    // object. Closing an entry doesn't delete it, which is why outer and inner can still be
    // compared at the end of the test.
    CHmHistoryCommand* outer = GetCurrentHistoryRecorder();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetGlobalName().qstring(), QStringLiteral("_LINE"));
    EXPECT_EQ(outer->GetLocalName().qstring(), QStringLiteral("LINE"));
    EXPECT_EQ(outer->GetFlags(), 0);
    EXPECT_EQ(outer->GetParent(), nullptr);
    Add(Point(1, 2));

    AddHistoryCommand(zoom.get());
    CHmHistoryCommand* inner = GetCurrentHistoryRecorder();
    ASSERT_NE(inner, outer);
    EXPECT_EQ(inner->GetParent(), outer);
    EXPECT_EQ(inner->GetFlags(), int32_t(OdEdCommand::kTransparent));
    // The place is the number of arguments the parent had when this entry was opened. LINE had one
    // point by then, so the place is 1; Format needs it to put the child between the right
    // arguments.
    EXPECT_EQ(inner->GetPlace(), 1u) << "opened after the line's first point";
    Add(Text(u"E"));
    // A null command closes the innermost open entry only, so LINE becomes current again and takes
    // the next point.
    AddHistoryCommand(nullptr);
    EXPECT_EQ(GetCurrentHistoryRecorder(), outer);
    Add(Point(3, 4));
    AddHistoryCommand(nullptr);
    EXPECT_EQ(GetCurrentHistoryRecorder(), nullptr);

    // Nothing open: closing changes nothing; the next entry is at the top.
    AddHistoryCommand(nullptr);
    AddHistoryCommandByName(CHmString());
    EXPECT_EQ(GetCurrentHistoryRecorder(), nullptr);
    AddHistoryCommand(zoom.get());
    AddHistoryCommand(nullptr);

    // The list holds top-level entries only: LINE and the second ZOOM make 2. The first ZOOM was
    // opened inside LINE and is found among LINE's children.
    const auto& entries = GetHistoryRecorders();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].get(), outer);
    // The text "E" went to the inner entry, so LINE has just its own two points, (1,2) and (3,4),
    // at indexes 0 and 1.
    ASSERT_EQ(outer->GetArgs().size(), 2u);
    EXPECT_EQ(outer->GetArgs()[1].GetValue()->getPoint3d(), OdGePoint3d(3, 4, 0));
    ASSERT_EQ(outer->GetChildren().size(), 1u);
    EXPECT_EQ(outer->GetChildren()[0].get(), inner);
    EXPECT_EQ(entries[1]->GetGlobalName().qstring(), QStringLiteral("_ZOOM"));
    EXPECT_TRUE(entries[1]->GetChildren().empty());
}

TEST_F(HistoryRecorder, AnEntryByNameHasNoNamesFlagsMinusOneAndTheNameAsItsFirstArgument)
{
    const OdEdCommandPtr circle = Command(u"_CIRCLE", u"CIRCLE");
    AddHistoryCommandByName(CHmString(u"(command \"CIRCLE\" \"5,5\" \"2\")"));
    CHmHistoryCommand* expression = GetCurrentHistoryRecorder();
    ASSERT_NE(expression, nullptr);
    EXPECT_TRUE(expression->GetGlobalName().isEmpty());
    EXPECT_TRUE(expression->GetLocalName().isEmpty());
    // A command created without flags has 0, so -1 tells an entry opened by name from one opened
    // for a command.
    EXPECT_EQ(expression->GetFlags(), -1);
    ASSERT_EQ(expression->GetArgs().size(), 1u);
    EXPECT_EQ(expression->GetArgs()[0].GetValue()->restype(), OdResBuf::kRtString);
    EXPECT_EQ(expression->GetArgs()[0].GetValue()->getString().qString(),
              QStringLiteral("(command \"CIRCLE\" \"5,5\" \"2\")"));
    // A command the expression runs is under it; an empty name closes.
    AddHistoryCommand(circle.get());
    EXPECT_EQ(GetCurrentHistoryRecorder()->GetParent(), expression);
    AddHistoryCommand(nullptr);
    AddHistoryCommandByName(CHmString());
    EXPECT_EQ(GetCurrentHistoryRecorder(), nullptr);
    ASSERT_EQ(GetHistoryRecorders().size(), 1u);
    // The expression is closed by now, but its pointer still holds until the entries are cleared
    // in TearDown.
    EXPECT_EQ(expression->GetChildren().size(), 1u);
}

TEST_F(HistoryRecorder, ClearingDeletesEveryEntryAlsoWithSomeOpen)
{
    const OdEdCommandPtr line = Command(u"_LINE", u"LINE");
    AddHistoryCommand(line.get());
    AddHistoryCommandByName(CHmString(u"(getpoint)"));
    // Both counters run on across clearing, and SetUp has already raised them, so the test
    // compares with values read just before the call and not with fixed numbers.
    const uint64_t clears = GetHistoryRecorderClears();
    const uint64_t changes = GetHistoryRecorderChanges();
    // Two entries are open here, the expression inside LINE. The current entry must be reset along
    // with the list, or it would point to a deleted object.
    ClearHistoryRecorders();
    EXPECT_TRUE(GetHistoryRecorders().empty());
    EXPECT_EQ(GetCurrentHistoryRecorder(), nullptr);
    EXPECT_EQ(GetHistoryRecorderClears(), clears + 1);
    EXPECT_GT(GetHistoryRecorderChanges(), changes);
    // The next entry starts a new list at the top.
    AddHistoryCommand(line.get());
    EXPECT_EQ(GetCurrentHistoryRecorder()->GetParent(), nullptr);
    EXPECT_EQ(GetHistoryRecorders().size(), 1u);
}

TEST_F(HistoryRecorder, EveryOpeningClosingAndArgumentChangesTheCount)
{
    const OdEdCommandPtr line = Command(u"_LINE", u"LINE");
    uint64_t before = GetHistoryRecorderChanges();
    // Each call compares with the count kept by the call before and then moves that mark forward,
    // so a result covers just the steps since the last check. A second call with no step between
    // would return false.
    const auto changed = [&before] {
        const bool grew = GetHistoryRecorderChanges() > before;
        before = GetHistoryRecorderChanges();
        return grew;
    };
    AddHistoryCommand(line.get());
    EXPECT_TRUE(changed());
    Add(Point(1, 1));
    EXPECT_TRUE(changed());
    AddHistoryCommand(nullptr);
    EXPECT_TRUE(changed());
    AddHistoryCommand(nullptr);
    EXPECT_FALSE(changed()) << "nothing was open";
}

TEST_F(HistoryRecorder, AnEntrysTextHasItsInputAndTheEntriesOpenedInItInTheOrderTheyCame)
{
    const OdEdCommandPtr line = Command(u"_LINE", u"LINE");
    const OdEdCommandPtr setvar = Command(u"_SETVAR", u"SETVAR", OdEdCommand::kTransparent);
    // The empty local name makes the entry's text fall back to the global name, which gives _ZOOM
    // in the last line.
    const OdEdCommandPtr zoom = Command(u"_ZOOM", u"", OdEdCommand::kTransparent);
    // Nothing is open yet, so this becomes a top-level entry of its own, the first of the two
    // expected, and not a child of LINE.
    AddHistoryCommand(setvar.get()); // before the line's first point
    AddHistoryCommand(nullptr);
    AddHistoryCommand(line.get());
    AddHistoryCommand(setvar.get());
    Add(Text(u"USERI1"));
    Add(Text(u"7"));
    AddHistoryCommand(nullptr);
    Add(Point(1, 2));
    // The name spans two lines to test indentation: its second line has two spaces of its own and
    // gets two more for the entry's depth, four in all. The point that follows is input of this
    // entry and is also indented by four.
    AddHistoryCommandByName(CHmString(u"(setq p\n  (getpoint))"));
    Add(Point(5, 6));
    AddHistoryCommand(nullptr);
    Add(OdResBuf::newRb(OdResBuf::kRtNone)); // no text: no line
    Add(Point(3, 4));
    AddHistoryCommand(zoom.get()); // after the last point, a global name alone
    AddHistoryCommand(nullptr);
    AddHistoryCommand(nullptr);
    // The call before closed LINE, so this one finds nothing open and leaves the two entries as
    // they are.
    AddHistoryCommand(nullptr);

    ASSERT_EQ(GetHistoryRecorders().size(), 2u);
    EXPECT_EQ(Plain(*GetHistoryRecorders()[0]).qstring(), QStringLiteral("SETVAR"));
    EXPECT_EQ(Plain(*GetHistoryRecorders()[1]).qstring(), QStringLiteral("LINE\n"
                                                                         "  SETVAR\n"
                                                                         "    USERI1\n"
                                                                         "    7\n"
                                                                         "  1,2,0\n"
                                                                         "  (setq p\n"
                                                                         "    (getpoint))\n"
                                                                         "    5,6,0\n"
                                                                         "  3,4,0\n"
                                                                         "  _ZOOM"));
}

TEST_F(HistoryRecorder, AValueTextTheCallerGivesWritesTheArguments)
{
    const OdEdCommandPtr line = Command(u"_LINE", u"LINE");
    AddHistoryCommand(line.get());
    Add(Point(1, 2));
    Add(Text(u"_Close"));
    AddHistoryCommand(nullptr);
    const CHmString text = GetHistoryRecorders()[0]->Format([](CHmString& text, const OdResBuf* value) {
        // The type is checked before the point is read. Returning false for the string "_Close"
        // keeps it out of the text, so the result has one line under LINE.
        if (value->restype() != OdResBuf::kRtPoint3d)
            return false;
        text = CHmString(QStringLiteral("<%1>").arg(value->getPoint3d().x));
        return true;
    });
    EXPECT_EQ(text.qstring(), QStringLiteral("LINE\n  <1>"));
}

} // namespace
