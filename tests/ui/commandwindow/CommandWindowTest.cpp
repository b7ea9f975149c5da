// The command window as the user meets it: typed text becomes commands in the
// shown drawing, printed text is cut into history lines (shown as written,
// with only the program's formatting as markup), the command line keeps its
// prompt, Up and Down recall, F2 opens the text window, and nothing grows
// without bound.

#include "MainWindowTestSupport.h"
#include "live/LiveWindowTestSupport.h"

#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmPreferences.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/HmUiServices.h"
#include "ui/commandwindow/HmCommandText.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

using UiTest::MainWindowWithDrawing;

// Needs the fixture's services to be running: the cast gives null when the current host is missing
// or of another class.
CHmHostAppServicesImpl* Host()
{
    return dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices());
}

// ---- the two text rules -----------------------------------------------------------------------

TEST(CommandText, OnlyTheProgramsFormattingRendersAsMarkup)
{
    // Bold and font tags stay, but of their attributes only the colour is kept, and it comes out
    // quoted. Brackets around anything else are escaped, so a doubled bracket loses its outer pair
    // to escaping and keeps the tag inside. An entity already written is not escaped a second
    // time, while a bare ampersand is.
    const struct
    {
        const char* printed;
        const char* shown;
    } cases[] = {
        {"plain text", "plain text"},
        {"<b>Specify command name&raquo;</b> ", "<b>Specify command name&raquo;</b> "},
        {"a < b and c > d", "a &lt; b and c &gt; d"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"&lt;Snap On&gt;", "&lt;Snap On&gt;"},
        {"<Snap On>", "&lt;Snap On&gt;"},
        {"<img src=\"file:///etc/passwd\">", "&lt;img src=\"file:///etc/passwd\"&gt;"},
        {"<font color=red onload=x>warn</font>", "<font color=\"red\">warn</font>"},
        {"<b style=\"background-image:url(x)\">b</b>", "<b>b</b>"},
        {"line\nnext\rover", "line\nnext\rover"},
        {"<<b>>", "&lt;<b>&gt;"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(HmSafeOutputMarkup(QString::fromUtf8(each.printed)), QString::fromUtf8(each.shown)) << each.printed;
}

// One line of megabytes would stall the window: each line is shown up to
// the bound, with one mark for the rest, also when it comes in pieces.
TEST(CommandText, ALongLineIsShownCutWithAMark)
{
    // The bound is 5 in these rows, so "abcde" just fits without a mark and "abcdefgh" is the
    // first to be cut.
    const QString mark = QStringLiteral(" \u2026 [line cut after 5 characters]");
    const struct
    {
        std::vector<const char*> pieces;
        QString shown;
        // The count carried to the next piece: characters shown so far on the open line, or -1
        // once that line has its mark. With -1 the text is dropped until a line feed or carriage
        // return starts a new line.
        int lengthAfter;
    } cases[] = {
        {{"abc"}, "abc", 3},
        {{"abcde"}, "abcde", 5},
        {{"abcdefgh"}, "abcde" + mark, -1},
        {{"abc", "defgh", "ij"}, "abcde" + mark, -1},
        {{"abcdefgh\nxy"}, "abcde" + mark + "\nxy", 2},
        {{"abcdefgh", "\n12345678"}, "abcde" + mark + "\n12345" + mark, -1},
        {{"abcdefgh\rxy"}, "abcde" + mark + "\rxy", 2},
        {{"abc\n", "abcd"}, "abc\nabcd", 4},
        {{""}, "", 0},
    };
    // The length is set to 0 once per row and then passed through all its pieces. For "abc",
    // "defgh", "ij" it goes 3, then -1 after "de" and the mark, and "ij" adds nothing. Starting
    // again at each piece would let a long line through in parts.
    for (const auto& each : cases) {
        int length = 0;
        QString shown;
        for (const char* piece : each.pieces)
            shown += HmCutLongLines(QString::fromUtf8(piece), length, 5);
        EXPECT_EQ(shown, each.shown) << each.pieces.front();
        EXPECT_EQ(length, each.lengthAfter) << each.pieces.front();
    }
    // A megabyte on one line is cut at the window's own bound.
    int length = 0;
    // 1 << 20 is 1048576 characters. The mark's own words hold no x, so counting x gives exactly
    // the characters shown.
    const QString shown = HmCutLongLines(QString(1 << 20, QLatin1Char('x')), length);
    EXPECT_EQ(shown.count(QLatin1Char('x')), kHmShownLineLength);
}

TEST(CommandText, ATokenIsCompleteOnlyOnceSomethingEndsIt)
{
    // A blank or a line feed ends a plain token. With whiteSpaceIgnored a blank belongs to the
    // answer and only the line feed ends it. An open quote holds blanks inside the token, and an
    // open parenthesis holds even a line feed, so "(setq a" with a line feed is still incomplete.
    const struct
    {
        const char* typed;
        bool whiteSpaceIgnored;
        bool complete;
    } cases[] = {
        {"L", false, false},
        {"LINE", false, false},
        {"LINE ", false, true},
        {"\n", false, true},
        {"", false, false},
        {"0,0\n", false, true},
        {"my text", true, false},
        {"my text\n", true, true},
        {"\"a b", false, false},
        {"\"a b\" ", false, true},
        {"(setq a 1", false, false},
        {"(setq a\n", false, false},
        {"(setq a 1)\n", false, true},
    };
    for (const auto& each : cases) {
        HmTokenSwitches switches;
        switches.whiteSpaceIgnored = each.whiteSpaceIgnored;
        EXPECT_EQ(HmHoldsCompleteToken(CHmString(QString::fromUtf8(each.typed)), switches), each.complete)
            << QString::fromUtf8(each.typed).toStdString();
    }
}

TEST(CommandText, TheFirstAnswerOfALineTypedAheadIsCutWholeAndTheRestKept)
{
    const struct
    {
        const char* typed;
        bool whiteSpaceIgnored;
        const char* answer;
    } cases[] = {
        {"LINE 0,0 100,0 ", false, "LINE "},
        {"LINE 0", false, "LINE "},
        {"0,0 100,0", false, "0,0 "},
        {"100,0", false, ""},
        {"  ", false, " "},
        {"\nZOOM", false, "\n"},
        {"W 0,2", false, "W "},
        {"my text here\nCIRCLE ", true, "my text here\n"},
        {"my text", true, ""},
        {"\"a b\" c", false, "\"a b\" "},
        {"(setq a 1) LINE ", false, "(setq a 1) "},
        {"(setq a", false, ""},
    };
    for (const auto& each : cases) {
        HmTokenSwitches switches;
        switches.whiteSpaceIgnored = each.whiteSpaceIgnored;
        const QString typed = QString::fromUtf8(each.typed);
        // Comparing the cut text instead of its length makes a failure show where the cut fell.
        EXPECT_EQ(typed.left(HmFirstAnswerLength(CHmString(typed), switches)), QString::fromUtf8(each.answer))
            << typed.toStdString();
    }
}

// ---- typed commands ---------------------------------------------------------------------------

class CommandWindow : public MainWindowWithDrawing
{
};

TEST_F(CommandWindow, ShowsTheActiveDrawingAndTheIdlePrompt)
{
    EXPECT_EQ(commandWindow->GetDocument(), document);
    EXPECT_TRUE(commandWindow->isEnabled());
    EXPECT_EQ(mainWindow->GetCommandWindow(), commandWindow);
    EXPECT_EQ(mainWindow->GetStatusBar(), statusBar);
    // The line feed in front ends whatever stands on the command line, so "ready" begins a line of
    // its own. The idle prompt that follows then moves it into the history.
    commandWindow->WriteOutput(CHmString("\nready"), document);
    EXPECT_EQ(HistoryLines().last(), QStringLiteral("ready"));
    EXPECT_TRUE(CurrentLine().endsWith(QStringLiteral(": "))) << CurrentLine().toStdString();
}

// The program as the user has it: the window shown, so that prompts wait for
// their answers; a prompt left waiting by a faulty test is cancelled.
class ShownCommandWindow : public UiTest::InACommand<UiTest::LiveMainWindow>
{
};

// Takes pasted text through the whole path: it is split into answers, each answer is sent to a
// waiting prompt, the line is drawn, the history records the exchange and the drawing is written
// to disk.
TEST_F(ShownCommandWindow, ALinePastedIntoTheCommandLineDrawsTheLineEachAnswerAfterItsPrompt)
{
    Input()->setFocus();
    // The first of the two closing blanks ends 10,10; the second is an empty answer, which ends
    // LINE instead of giving it a further point.
    QGuiApplication::clipboard()->setText(QStringLiteral("LINE 0,0 10,10  "));
    QTest::keyClick(Input(), Qt::Key_V, Qt::ControlModifier);
    // One answer goes each time the event loop turns and a prompt waits.
    for (int turn = 0; turn < 20 && !Input()->GetInputText().isEmpty(); ++turn)
        Settle();
    // The loop stops as soon as the input text is gone, which can be before the command has dealt
    // with the last answer.
    Settle();

    const auto lines = ModelSpaceLines();
    ASSERT_EQ(lines.size(), 1u) << History()->toPlainText().toStdString();
    EXPECT_TRUE(lines[0].first.isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(lines[0].second.isEqualTo(OdGePoint3d(10, 10, 0)));
    // What was typed went into the history, each answer after its prompt;
    // the line is free again.
    const QString history = History()->toPlainText();
    // The dot does not match a line feed here, so each answer must stand at the end of the very
    // next line, behind a prompt that ends in a colon and a blank.
    EXPECT_TRUE(history.contains(QRegularExpression(QStringLiteral(": LINE\n.*: 0,0\n.*: 10,10\n"))))
        << history.toStdString();
    EXPECT_TRUE(Input()->GetInputText().isEmpty());
    EXPECT_EQ(stuck, 0);

    // The line reaches the saved drawing.
    const QString path = OrlixTest::MakeFolder(QStringLiteral("typed-line")) + QStringLiteral("/typed.dxf");
    // The file is read back into a second database, so the count below comes from what was written
    // and not from the drawing still in memory.
    database->writeFile(OdString(path), OdDb::kDxf, database->originalFileVersion());
    OdDbDatabasePtr reread = services->GetHostAppServices()->readFile(OdString(path));
    ASSERT_FALSE(reread.isNull());
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(reread->getModelSpaceId().openObject());
    int count = 0;
    // Objects that are no lines make the cast give null and add nothing to the count.
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        count += OdDbLine::cast(it->entity()).isNull() ? 0 : 1;
    EXPECT_EQ(count, 1);
}

// Covers both sides of the token rule in the live window: a word with nothing after it stays in
// the input, and Return supplies the end that lets it go.
TEST_F(CommandWindow, TypingSendsTheTextOnceATokenIsCompleteAndReturnSendsTheRest)
{
    Input()->setFocus();
    // No blank follows the word, because a blank would end the token and send it at once.
    QTest::keyClicks(Input(), QStringLiteral("NOSUCH"));
    Settle();
    // Still being typed: nothing was sent.
    EXPECT_EQ(Input()->GetInputText().qstring(), QStringLiteral("NOSUCH"));
    EXPECT_FALSE(History()->toPlainText().contains(QStringLiteral("Unrecognized")));
    QTest::keyClick(Input(), Qt::Key_Return);
    Settle();
    EXPECT_TRUE(History()->toPlainText().contains(QStringLiteral("Unrecognized command NOSUCH")))
        << History()->toPlainText().toStdString();
    EXPECT_TRUE(Input()->GetInputText().isEmpty());
    // Enter on the numeric keypad is Return.
    QTest::keyClicks(Input(), QStringLiteral("ALSONOT"));
    // Qt reports the keypad's Enter as a key code of its own with the keypad modifier, so it needs
    // its own check beside Key_Return.
    QTest::keyClick(Input(), Qt::Key_Enter, Qt::KeypadModifier);
    Settle();
    EXPECT_TRUE(History()->toPlainText().contains(QStringLiteral("Unrecognized command ALSONOT")));
}

TEST_F(CommandWindow, PrintedTextShowsAsWritten)
{
    // The bold and italic tags are formatting and leave no trace in the plain text, while the
    // loose brackets and the ampersand must come through as characters.
    commandWindow->WriteOutput(CHmString("\nLISP said <b>\"1 < 2 & 3 > 2\"</b> and <i>drew</i>"), document);
    EXPECT_TRUE(HistoryLines().last().contains(QStringLiteral("LISP said \"1 < 2 & 3 > 2\" and drew")))
        << HistoryLines().last().toStdString();
    // This looks like a tag but is not one of the program's, so it must be escaped; taken as
    // markup it would vanish from the line.
    commandWindow->WriteOutput(CHmString("\n<Snap On>"), document);
    EXPECT_EQ(HistoryLines().last(), QStringLiteral("<Snap On>"));
    // LASTPROMPT holds what was read, not its formatting.
    commandWindow->WriteOutput(CHmString("\n<b>bold</b> & more\n"), document);
    EXPECT_EQ(Host()->getLASTPROMPT(), OdString(u"bold & more"));
}

// ---- cutting output into lines ----------------------------------------------------------------

TEST_F(CommandWindow, OutputIsCutIntoLinesByLineFeedsAndCarriageReturns)
{
    // For each row, added holds the lines that reach the history and current what is left on the
    // command line. A carriage return starts the line over, so "abc" gives way to "xyz". Empty
    // lines and lines of blanks are dropped, which leaves A as the one added line of the second
    // row and B still open.
    const struct
    {
        const char* output;
        QStringList added;
        const char* current;
    } cases[] = {
        {"\nabc\rxyz\n", {QStringLiteral("xyz")}, ""},
        {"\nA\n\n\nB", {QStringLiteral("A")}, "B"},
        {"\n   \n", {}, ""},
    };
    // While a command runs no idle prompt is added, so the lines are the
    // output's own.
    std::function<void()> body;
    // The command is registered once and calls whatever body holds at that moment, so each row can
    // swap in its own checks.
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"UITESTS"), OdString(u"_EMIT"),
                                                                OdString(u"EMIT"), 0,
                                                                [&body](OdEdCommandContext*) { body(); })
                                  .get());
    for (const auto& each : cases) {
        body = [&]() {
            // Ends the line that is open when the command starts, so that it is counted in before
            // and not mistaken for output of the row.
            commandWindow->WriteOutput(CHmString("\n"), document);
            const QStringList before = HistoryLines();
            commandWindow->WriteOutput(CHmString(QString::fromUtf8(each.output)), document);
            const QStringList after = HistoryLines();
            EXPECT_EQ(after.mid(before.size()), each.added) << each.output;
            EXPECT_EQ(Input()->toPlainText(), QString::fromUtf8(each.current)) << each.output;
        };
        OdResBufPtr result;
        // The checks run inside this call, while the command is active and no idle prompt can
        // complete the last line.
        services->ExecuteString(result, CHmString("EMIT\n"), nullptr);
    }
    // The registered command refers to the local body, so it has to be removed before this test
    // returns.
    odedRegCmds()->removeGroup(OdString(u"UITESTS"));

    // While idle the output ends with the idle prompt, never an empty line.
    commandWindow->WriteOutput(CHmString("\nA\n\n\nB"), document);
    // B has no line feed after it, yet it is in the history here: the idle prompt begins a new
    // line and so completes it. Inside the command the same text left B on the command line.
    EXPECT_EQ(HistoryLines().mid(HistoryLines().size() - 2), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_FALSE(History()->toPlainText().contains(QStringLiteral("\n\n")));
    EXPECT_TRUE(CurrentLine().endsWith(QStringLiteral(": ")));
}

TEST_F(CommandWindow, OutputAfterTypedTextBecomesTheSuffix)
{
    QTest::keyClicks(Input(), QStringLiteral("abc"));
    Settle();
    const int linesBefore = History()->blockCount();
    // Without a line feed in front, the output joins the current line behind the typed text and
    // completes nothing, so the history keeps its block count.
    commandWindow->WriteOutput(CHmString(" [note]"), document);
    EXPECT_TRUE(CurrentLine().endsWith(QStringLiteral("abc [note]"))) << CurrentLine().toStdString();
    EXPECT_EQ(History()->blockCount(), linesBefore);
    // The suffix is shown but is not part of the input, so what would be sent is still "abc".
    EXPECT_EQ(Input()->GetInputText().qstring(), QStringLiteral("abc"));
}

// Laid out whole, a line of megabytes stalls the window: the history shows
// it cut, with a mark, and the line after it whole.
TEST_F(CommandWindow, ALongLineGoesCutIntoTheHistoryAndIntoLastPrompt)
{
    // Has to be longer than kHmShownLineLength, or nothing would be cut.
    const QString longLine(40000, QLatin1Char('x'));
    commandWindow->WriteOutput(CHmString(QStringLiteral("\n") + longLine + QStringLiteral("\nnext\n")), document);
    const QString cut = QString(kHmShownLineLength, QLatin1Char('x'))
                        + QStringLiteral(" \u2026 [line cut after %1 characters]").arg(kHmShownLineLength);
    const QString shown = History()->toPlainText();
    EXPECT_FALSE(shown.contains(longLine));
    // Finding "next" right behind the mark shows that the cut ended with its line and did not
    // swallow the one after it.
    EXPECT_TRUE(shown.contains(cut + QStringLiteral("\nnext")));
    // LASTPROMPT follows the newest completed line, which was "next" after the first write. The
    // long line is therefore written again as the last one.
    commandWindow->WriteOutput(CHmString(QStringLiteral("\n") + longLine + QStringLiteral("\n")), document);
    EXPECT_EQ(Host()->getLASTPROMPT().qString(), cut);
}

TEST_F(CommandWindow, HistoryAndHeldBackOutputKeepABoundedNumberOfLines)
{
    QString many;
    for (int i = 0; i < 500; ++i)
        many += QStringLiteral("\nline %1").arg(i);
    commandWindow->WriteOutput(CHmString(many), document);
    EXPECT_LE(History()->blockCount(), CHmCommandWindowImpl::kHistoryLines);
    EXPECT_TRUE(History()->toPlainText().contains(QStringLiteral("line 499")));

    // While a bulk command runs, lines wait; the queue keeps the newest.
    CHmCommandLineState* state = commandWindow->GetLineState(document);
    // Sets the flag directly in place of running a bulk command, so the queue can be looked at
    // while it is still full.
    state->deferred = true;
    commandWindow->WriteOutput(CHmString(many), document);
    EXPECT_LE(int(state->pendingLines.size()), CHmCommandWindowImpl::kHistoryLines);
    EXPECT_EQ(state->pendingLines.back().qstring(), QStringLiteral("line 499"));
    // No command ends here to clear the flag, so it is put back by hand; otherwise later output
    // for this drawing would go on waiting.
    state->deferred = false;
}

TEST_F(CommandWindow, LinesWrittenInABurstAllReachTheHistoryInOrder)
{
    QStringList written;
    for (int i = 0; i < 40; ++i) {
        written << QStringLiteral("burst %1").arg(i);
        // Each line feed completes the line before it, so the forty writes come as separate lines
        // within one turn of the event loop.
        commandWindow->WriteOutput(CHmString(QStringLiteral("\n") + written.last()), document);
    }
    // LASTPROMPT follows every line at once.
    EXPECT_EQ(Host()->getLASTPROMPT(), OdString(u"burst 39"));
    // The event loop has to bring the lines into the history by itself. The document is then read
    // directly, because History() would flush the output and hide a missing update.
    Settle();
    const QStringList lines = HmCommandHistoryOf(document)->toPlainText().split(QLatin1Char('\n'));
    // Comparing whole lists catches a lost line, a doubled line and a wrong order alike.
    EXPECT_EQ(lines.filter(QStringLiteral("burst")), written);
}

TEST_F(CommandWindow, OutputOfABulkCommandIsHeldBackUntilItEnds)
{
    // Starts as true so that the test also fails if the command never runs.
    bool shownWhileRunning = true;
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"UITESTS"), OdString(u"_CHECK"),
                                                                OdString(u"CHECK"), 0,
                                                                [&](OdEdCommandContext*) {
                                                                    commandWindow->WriteOutput(CHmString("\nchecked one\nchecked two\n"), document);
                                                                    // Reads the document directly: History() flushes
                                                                    // first and would bring out the very lines that
                                                                    // should still be held back.
                                                                    shownWhileRunning = HmCommandHistoryOf(document)->toPlainText().contains(QStringLiteral("checked one"));
                                                                })
                                  .get());
    OdResBufPtr result;
    services->ExecuteString(result, CHmString("CHECK\n"), nullptr);
    // The command captured locals of this test by reference, so it must not stay registered after
    // them.
    odedRegCmds()->removeGroup(OdString(u"UITESTS"));
    EXPECT_FALSE(shownWhileRunning);
    const QString history = History()->toPlainText();
    EXPECT_TRUE(history.contains(QStringLiteral("checked one\nchecked two"))) << history.toStdString();
}

TEST_F(CommandWindow, TextForADrawingNotShownWaitsInItsHistory)
{
    CHmString name;
    CHmString error;
    CHmDocument* second = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(second, nullptr);
    Settle();
    // The new drawing becomes the shown one, so from here on the fixture's own document is the one
    // in the background.
    ASSERT_EQ(commandWindow->GetDocument(), second);
    // Taken after the switch, since creating and showing the second drawing may itself have
    // changed it.
    const OdString lastPrompt = Host()->getLASTPROMPT();
    commandWindow->WriteOutput(CHmString("\nfor the first\n"), document);
    // LASTPROMPT belongs to the drawing on show, so text for another one goes into that drawing's
    // history and leaves the variable alone.
    EXPECT_EQ(Host()->getLASTPROMPT(), lastPrompt);
    EXPECT_TRUE(History()->toPlainText().contains(QStringLiteral("for the first")));
    EXPECT_FALSE(HmCommandHistoryOf(second)->toPlainText().contains(QStringLiteral("for the first")));
    // Closing the shown drawing shows the one left.
    manager->CloseDocument(second);
    Settle();
    EXPECT_EQ(commandWindow->GetDocument(), document);
}

TEST_F(CommandWindow, ADrawingShownAgainAfterASwitchShowsItsIdlePrompt)
{
    CHmString name;
    CHmString error;
    CHmDocument* second = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(second, nullptr);
    Settle();
    // The switch asks the drawing it leaves for the number of the other one.
    HmUI::RequestActivation(document);
    Settle();
    ASSERT_EQ(commandWindow->GetDocument(), document);
    // Going back is the point of the test: the second drawing was asked for a document number when
    // it was left, and that prompt must not still stand on its line when it is shown again.
    HmUI::RequestActivation(second);
    Settle();
    ASSERT_EQ(commandWindow->GetDocument(), second);
    EXPECT_FALSE(CurrentLine().contains(QStringLiteral("document number"))) << CurrentLine().toStdString();
    EXPECT_TRUE(CurrentLine().endsWith(QStringLiteral(": "))) << CurrentLine().toStdString();
}

// A run that copies the command window to standard output gets each
// completed line once, as the user reads it, whichever drawing it is for.
TEST_F(CommandWindow, EveryCompletedLineReachesTheEchoAsPlainText)
{
    QStringList echoed;
    // The echo is shared by the whole class and not tied to one window, and this one writes into a
    // local list. It has to be set back to null before the list goes away.
    CHmCommandWindowImpl::SetLineEcho([&](const QString& line) { echoed << line; });
    commandWindow->WriteOutput(CHmString("\n<b>bold</b> &amp; more\n"), document);
    CHmString name;
    CHmString error;
    CHmDocument* second = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(second, nullptr);
    Settle();
    // At this point the second drawing is on show, so this line checks that the echo does not
    // depend on which drawing is visible.
    commandWindow->WriteOutput(CHmString("\nfor the first\n"), document);
    CHmCommandWindowImpl::SetLineEcho(nullptr);
    commandWindow->WriteOutput(CHmString("\nnot echoed\n"), document);
    EXPECT_TRUE(echoed.contains(QStringLiteral("bold & more"))) << echoed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(echoed.contains(QStringLiteral("for the first")));
    // Counted because contains would also accept a line echoed once when written and again when
    // shown.
    EXPECT_EQ(echoed.count(QStringLiteral("for the first")), 1);
    EXPECT_FALSE(echoed.contains(QStringLiteral("not echoed")));
    for (const QString& line : echoed)
        EXPECT_FALSE(line.contains(QLatin1Char('<'))) << line.toStdString();
    manager->CloseDocument(second);
    Settle();
}

// ---- keys and mouse on the command line -------------------------------------------------------

TEST_F(CommandWindow, ThePromptCannotBeEditedOrEntered)
{
    // No line feed follows, so this text stays on the command line as the prompt to be protected.
    commandWindow->WriteOutput(CHmString("\nSpecify something: "), document);
    const QString prompt = CurrentLine();
    Input()->setFocus();
    // Two letters are typed but three Backspaces follow: the third, and the Left after it, meet
    // the start of the input and must stop there, leaving the prompt whole.
    QTest::keyClicks(Input(), QStringLiteral("ab"));
    QTest::keyClick(Input(), Qt::Key_Backspace);
    QTest::keyClick(Input(), Qt::Key_Backspace);
    QTest::keyClick(Input(), Qt::Key_Backspace);
    QTest::keyClick(Input(), Qt::Key_Left);
    EXPECT_EQ(CurrentLine(), prompt);
    EXPECT_EQ(Input()->textCursor().position(), Input()->GetInputStart());

    // A click on the prompt puts the cursor into the typed part.
    QTest::keyClicks(Input(), QStringLiteral("xyz"));
    // The point lies near the left edge, where the prompt stands and not the typed text.
    QTest::mouseClick(Input()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    EXPECT_GE(Input()->textCursor().position(), Input()->GetInputStart());
    EXPECT_LE(Input()->textCursor().position(), Input()->GetInputEnd());
    // Where the click lands within "xyz" is left open. The letter may go anywhere in it, so the
    // checks ask for an unchanged prompt, a Q and four characters in all.
    QTest::keyClicks(Input(), QStringLiteral("Q"));
    EXPECT_TRUE(CurrentLine().startsWith(prompt));
    EXPECT_TRUE(Input()->GetInputText().qstring().contains(QLatin1Char('Q')));
    EXPECT_EQ(Input()->GetInputText().qstring().size(), 4);

    // Ctrl+A selects nothing.
    QTest::keyClick(Input(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(Input()->textCursor().hasSelection());
}

TEST_F(CommandWindow, UpAndDownRecallTheCommandsAndKeepTheTextWithNothingToRecall)
{
    Input()->setFocus();
    QTest::keyClicks(Input(), QStringLiteral("draft"));
    // No command has been entered yet, so Up has nothing to bring back and must not clear the
    // draft.
    QTest::keyClick(Input(), Qt::Key_Up);
    EXPECT_EQ(Input()->GetInputText().qstring(), QStringLiteral("draft"));

    // Escape cancels what was typed.
    QTest::keyClick(Input(), Qt::Key_Escape);
    EXPECT_TRUE(Input()->GetInputText().isEmpty());
    QTest::keyClicks(Input(), QStringLiteral("REGEN"));
    QTest::keyClick(Input(), Qt::Key_Return);
    Settle();
    QTest::keyClick(Input(), Qt::Key_Up);
    // Up brings back the command that was sent, not the draft that Escape threw away, and leaves
    // it in the input without running it.
    EXPECT_EQ(Input()->GetInputText().qstring(), QStringLiteral("REGEN"));
}

TEST_F(CommandWindow, LettersTypedInTheHistoryGoToTheCommandLine)
{
    // The keys go to the history widget itself, so the letters can reach the input only if that
    // widget passes them on.
    commandWindow->GetOutputWidget()->setFocus();
    QTest::keyClicks(commandWindow->GetOutputWidget(), QStringLiteral("zz"));
    EXPECT_TRUE(Input()->GetInputText().qstring().endsWith(QStringLiteral("zz")));
}

// ---- text window ------------------------------------------------------------------------------

TEST_F(CommandWindow, F2ShowsTheWholeHistoryInTheTextWindow)
{
    commandWindow->WriteOutput(CHmString("\nfirst line\nsecond line\n"), document);
    mainWindow->show();
    // Qt gives a widget the keyboard focus only within the active window, so the window is shown
    // and activated before setFocus.
    QApplication::setActiveWindow(mainWindow.get());
    Input()->setFocus();
    QTest::keyClick(Input(), Qt::Key_F2);
    CHmCommandWindowImpl* text = commandWindow->FindTextWindow();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    // Both windows show the same document object, so nothing has to be copied when a line is
    // added.
    EXPECT_EQ(text->GetOutputWidget()->document(), History());
    EXPECT_TRUE(text->GetOutputWidget()->toPlainText().contains(QStringLiteral("second line")));
    // Both lines show the same current line.
    EXPECT_EQ(text->GetCommandLineWidget()->document(), Input()->document());

    CHmCommandWindowState state;
    EXPECT_EQ(commandWindow->FillWindowState(state), 5100);
    EXPECT_TRUE(state.textWindowVisible);
    // Zero or more means that the window exists; a state without one reports -1 instead.
    EXPECT_GE(state.textWindowLines, 0);

    commandWindow->ShowTextWindow(false);
    EXPECT_FALSE(text->isVisible());
    // Hiding keeps the window: the same object is found again and can be shown once more.
    EXPECT_EQ(commandWindow->FindTextWindow(), text);
}

// Here no text window was ever opened, which is a different case from one that was opened and then
// hidden.
TEST_F(CommandWindow, WithoutATextWindowTheStateSaysSo)
{
    CHmCommandWindowState state;
    EXPECT_EQ(commandWindow->FillWindowState(state), 5100);
    EXPECT_FALSE(state.textWindowVisible);
    EXPECT_EQ(state.textWindowLines, -1);
}

// ---- display settings -------------------------------------------------------------------------

TEST_F(CommandWindow, FontAndColoursComeFromTheDisplayPreferences)
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    ASSERT_NE(display, nullptr);
    // Opened before the settings change, so the test also shows that they reach a text window that
    // already exists.
    commandWindow->ShowTextWindow(true);
    CHmCommandWindowImpl* text = commandWindow->FindTextWindow();
    ASSERT_NE(text, nullptr);

    display->SetTextWinBackgrndColor(HmPreferenceRgb(255, 255, 240));
    display->SetTextWinTextColor(HmPreferenceRgb(0, 0, 128));
    display->SetTextFontSize(13);
    commandWindow->ApplyDisplaySettings();
    EXPECT_EQ(commandWindow->palette().color(QPalette::Base), QColor(255, 255, 240));
    EXPECT_EQ(commandWindow->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(text->GetOutputWidget()->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(commandWindow->font().pointSize(), 13);
    EXPECT_EQ(text->font().pointSize(), 13);

    // A pair that would hide the text leaves the colours as they were.
    display->SetTextWinBackgrndColor(HmPreferenceRgb(0, 0, 0));
    // Black on black cannot be read, so the pair is refused and the dark blue applied before stays
    // in place, although the preferences now hold black.
    display->SetTextWinTextColor(HmPreferenceRgb(0, 0, 0));
    commandWindow->ApplyDisplaySettings();
    EXPECT_EQ(commandWindow->palette().color(QPalette::Text), QColor(0, 0, 128));
}

// ---- context menu -----------------------------------------------------------------------------

TEST_F(CommandWindow, TheMenuEnablesWhatTheClipboardAndTheSelectionAllow)
{
    commandWindow->WriteOutput(CHmString("\nsome history\n"), document);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Sending the signal directly opens the menu without a real right click.
    emit Input()->customContextMenuRequested(QPoint(1, 1));
    const QList<QMenu*> menus = mainWindow->findChildren<QMenu*>();
    ASSERT_FALSE(menus.isEmpty());
    // The main window may hold other menus as well; the last one found is taken as the one just
    // opened.
    QMenu* menu = menus.last();
    // Finds an entry by its exact label and gives null when there is none. The cast gives both
    // returns the same type, which the lambda needs to deduce its own.
    auto item = [menu](const char* text) {
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(text))
                return action;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(item("Copy"), nullptr);
    // Nothing is selected, so the two entries that work on a selection are off, while Paste needs
    // just the text on the clipboard and Copy History just the history.
    EXPECT_FALSE(item("Copy")->isEnabled());
    EXPECT_FALSE(item("Paste into command")->isEnabled());
    EXPECT_TRUE(item("Paste")->isEnabled());
    EXPECT_TRUE(item("Copy History")->isEnabled());
    EXPECT_TRUE(item("Options...")->isEnabled());
    item("Copy History")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("some history")));
}

TEST_F(CommandWindow, PasteIntoCommandTakesTheHistorySelection)
{
    commandWindow->WriteOutput(CHmString("\nCIRCLE\n"), document);
    // The cursor that find returns has the match selected, so handing it to the output widget
    // selects the word as dragging over it would.
    QTextCursor cursor = History()->find(QStringLiteral("CIRCLE"));
    ASSERT_FALSE(cursor.isNull());
    commandWindow->GetOutputWidget()->setTextCursor(cursor);
    QTest::keyClicks(Input(), QStringLiteral("x"));
    commandWindow->OnPasteToCmd();
    // The selection goes by way of the clipboard and stays there, replacing what it held before.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("CIRCLE"));
    // The text is added behind the typed x and does not replace it.
    EXPECT_EQ(Input()->GetInputText().qstring(), QStringLiteral("xCIRCLE"));
}

TEST_F(CommandWindow, PasteAddsTheClipboardToTheTypedText)
{
    QTest::keyClicks(Input(), QStringLiteral("CIR"));
    // No blank or line feed in the text, so the joined word is not a complete token and is still
    // in the input to be compared.
    QGuiApplication::clipboard()->setText(QStringLiteral("CLE"));
    commandWindow->OnPaste();
    EXPECT_EQ(Input()->GetInputText().qstring(), QStringLiteral("CIRCLE"));
}

} // namespace

