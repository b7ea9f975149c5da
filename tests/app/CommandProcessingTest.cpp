// The command processing as the program runs it: request lists cut into
// tokens, commands taking their answers from what follows them, echo and
// messages, repeat, nesting, transparent commands, typed variable names,
// menu macros and the LISP bridge.

#include "AppTestSupport.h"
#include "app/CHmAppServiceHosts.h"
#include "TestEnvironment.h"

#include "command/CHmCommandContextImpl.h"
#include "command/CHmCommandsHistoryImpl.h"
#include "command/CHmMacroParser.h"
#include "command/CHmTokenUserIO.h"
#include "command/CVaVUVOKernelImpl.h"
#include "document/CHmDatabaseImpl.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdQueuedUserIO.h"
#include "drawing/OdRxModule.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmHistoryCommand.h"
#include "kernel/CHmIO.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/HmCommandExecution.h"

#include "lisp/HmLispModule.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <functional>
#include <vector>

namespace {

// ---- tokens -----------------------------------------------------------------------------------

TEST(ExtractToken, CutsAtBlanksAndLineBreaksOutsideQuotesAndLisp)
{
    // The rest column shows that one separator goes with the token and no more. "LINE  " keeps its
    // second blank, "\r\n" counts as a single break, and a leading blank gives an empty token
    // before "0,0". With macro symbols on, a semicolon ends the word before it but stays in the
    // rest: "3,4;;" gives "3,4", and ";;" then gives ";" by itself.
    struct Case
    {
        const char* text;
        bool macroSymbols; // not ignored
        const char* token;
        const char* rest;
    } cases[] = {
        {"LINE ", false, "LINE", ""},
        {"LINE  ", false, "LINE", " "},
        {" 0,0", false, "", "0,0"},
        {"\n", false, "", ""},
        {"0,0\r\nNEXT", false, "0,0", "NEXT"},
        {"\"a b\" c", false, "\"a b\"", "c"},
        {"(princ \"x y\") next", false, "(princ \"x y\")", "next"},
        {"(setq a (+ 1 2)) b", false, "(setq a (+ 1 2))", "b"},
        {"^C^CLINE", true, "^C", "^CLINE"},
        {"3,4;;", true, "3,4", ";;"},
        {";;", true, ";", ";"},
        {"3,4;", false, "3,4;", ""},
    };
    for (const Case& c : cases) {
        // ExtractToken cuts the token off its argument in place, so the rest is read from this
        // same string after the call. Each case therefore needs a fresh copy.
        CHmString text(c.text);
        // The third argument means "ignore macro symbols", the opposite of the table's field,
        // hence the negation. The second and fourth leave blanks and double quotes with their
        // usual meaning.
        const CHmString token = CHmExpressionParser::ExtractToken(text, false, !c.macroSymbols, false, true, false);
        EXPECT_EQ(token.qstring(), QString::fromUtf8(c.token)) << c.text;
        EXPECT_EQ(text.qstring(), QString::fromUtf8(c.rest)) << c.text;
    }
}

// A double quote opens a quoted text where a token begins; inside a token it
// is the inch or second mark of a typed value, which a blank or a line break
// ends like any other. A quote that opens and never closes keeps the token
// open, as does one in a LISP string.
TEST(ExtractToken, AQuoteOpensAQuotedTextOnlyWhereATokenBegins)
{
    // A closing quote does not end the token by itself: in "\"a b\"c d" the c still belongs to it,
    // and the blank after c cuts. In the open-quote case the line break is part of the token and
    // nothing remains. With blanks ignored, "a 5\" long" stays whole and only the line break cuts
    // it.
    struct Case
    {
        const char* text;
        bool whiteSpaceIgnored;
        const char* token;
        const char* rest;
    } cases[] = {
        {"12d34'56\"\n", false, "12d34'56\"", ""},
        {"12d34'56\" next", false, "12d34'56\"", "next"},
        {"1'6\" 0,0", false, "1'6\"", "0,0"},
        {"1'6\",2' x", false, "1'6\",2'", "x"},
        {"@1'6\"<45\n", false, "@1'6\"<45", ""},
        {"\"a b\" c", false, "\"a b\"", "c"},
        {"\"a b\"c d", false, "\"a b\"c", "d"},
        {"\"open still\n", false, "\"open still\n", ""},
        {"(princ \"a) b\") next", false, "(princ \"a) b\")", "next"},
        {"a 5\" long\nnext", true, "a 5\" long", "next"},
    };
    for (const Case& c : cases) {
        CHmString text(c.text);
        const CHmString token = CHmExpressionParser::ExtractToken(text, c.whiteSpaceIgnored, true, false, true, false);
        EXPECT_EQ(token.qstring(), QString::fromUtf8(c.token)) << c.text;
        EXPECT_EQ(text.qstring(), QString::fromUtf8(c.rest)) << c.text;
    }
    // With double quotes ignored a leading quote opens nothing either.
    CHmString text("\"a b\"");
    // The quote is now an ordinary character, so the blank between a and b cuts the token and the
    // opening quote stays on it.
    EXPECT_EQ(CHmExpressionParser::ExtractToken(text, false, true, true, true, false).qstring(), QStringLiteral("\"a"));
}

// A parser that only reads: its tokens come out through GetToken.
class ReadingParser : public CHmExpressionParser
{
public:
    explicit ReadingParser(OdResBuf* request) : CHmExpressionParser(nullptr, request) {}
    void ProcessToken(OdResBuf*, OdResBufPtr&) override {}
};

// Builds a request as the parser expects it: one kRtText item per line, closed by a kRtNone item.
// The returned head keeps the chain alive; tail is a plain pointer into it and moves on through
// what setNext returns. The list must hold at least one line, because the closing item is hung on
// tail.
OdResBufPtr TextList(std::initializer_list<const char16_t*> lines)
{
    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    for (const char16_t* line : lines) {
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtText, OdString(line));
        tail = tail ? tail->setNext(item.get()) : (head = item).get();
    }
    tail->setNext(OdResBuf::newRb(OdResBuf::kRtNone).get());
    return head;
}

// Each token knows the item of the list it was cut from; an item put in
// front comes from none. A stop names the script's line from it.
TEST(ExpressionParser, TokensKnowTheItemTheyCameFrom)
{
    // Item 0 holds two tokens, so after LINE the current item is still 0; the line break behind
    // 0,0 uses it up and moves on to 1. Item 1 is a bare line break and gives one empty token.
    // After CIRCLE the current item is 3, the closing kRtNone.
    OdResBufPtr list = TextList({u"LINE 0,0\n", u"\n", u"CIRCLE\n"});
    ReadingParser parser(list.get());
    // Before the first token is read there is no item to name, which gives the same -1 as a token
    // put in front.
    EXPECT_EQ(parser.GetTokenItem(), -1);
    struct Step
    {
        QString token;
        int item;
        int current; // after the token
    } steps[] = {{"LINE", 0, 0}, {"0,0", 0, 1}, {"", 1, 2}, {"FRONT", -1, 2}, {"CIRCLE", 2, 3}};
    for (const Step& step : steps) {
        // FRONT is not in the list; it is pushed just before its own step reads it. The current
        // item stays 2 across that step, so a pushed token does not use up anything of the list.
        if (step.token == QLatin1String("FRONT"))
            parser.PushFront(OdResBuf::newRb(OdResBuf::kRtString, OdString(u"FRONT")).get());
        OdResBufPtr token;
        ASSERT_TRUE(parser.GetToken(token)) << step.token.toStdString();
        EXPECT_EQ(token->getString().qString(), step.token);
        EXPECT_EQ(parser.GetTokenItem(), step.item) << step.token.toStdString();
        EXPECT_EQ(parser.GetCurrentItem(), step.current) << step.token.toStdString();
    }
    OdResBufPtr token;
    // The closing kRtNone is no token: GetToken reports the end by returning false.
    EXPECT_FALSE(parser.GetToken(token));
}

// The vector is indexed by item and holds line numbers of the script file; two items may share a
// line, as 3 does here. An index outside the vector gives 0, meaning no known line. From(2, 1)
// drops the first two items and puts one entry without a line in front, so {2, 3, 3, 7} becomes
// {0, 3, 7}. A start past the end gives an empty list but still an object.
TEST(ScriptSource, LinesOfItemsAndOfTheRestOfAList)
{
    CHmScriptSource source;
    source.file = CHmString("/s/run.scr");
    source.lines = {2, 3, 3, 7};
    EXPECT_EQ(source.LineOf(0), 2);
    EXPECT_EQ(source.LineOf(3), 7);
    EXPECT_EQ(source.LineOf(-1), 0);
    EXPECT_EQ(source.LineOf(4), 0);
    const auto rest = source.From(2, 1);
    EXPECT_EQ(rest->file.qstring(), QStringLiteral("/s/run.scr"));
    EXPECT_EQ(rest->lines, (std::vector<int>{0, 3, 7}));
    EXPECT_TRUE(source.From(9, 0)->lines.empty());
}

// With the last point at (10, 10, 0), "@1,-2" adds the offset and gives (11, 8, 0), and "@5<90"
// goes 5 units straight up to (10, 15, 0). Without the "@" a polar value is measured from the
// origin, so "2<0" is (2, 0, 0). A lone "@" is the last point itself. One coordinate, four
// coordinates or letters are refused.
TEST(TokenUserIO, ReadsAbsoluteRelativeAndPolarPoints)
{
    const OdGePoint3d last(10, 10, 0);
    struct Case
    {
        const char* text;
        bool ok;
        OdGePoint3d point;
    } cases[] = {
        {"1,2", true, {1, 2, 0}},     {"1,2,3", true, {1, 2, 3}},    {"@1,-2", true, {11, 8, 0}},
        {"@5<90", true, {10, 15, 0}}, {"2<0", true, {2, 0, 0}},      {"@", true, {10, 10, 0}},
        {"1", false, {}},             {"a,b", false, {}},             {"1,2,3,4", false, {}},
    };
    for (const Case& c : cases) {
        OdGePoint3d point;
        EXPECT_EQ(CHmTokenUserIO::ParsePoint(QString::fromUtf8(c.text), last, point), c.ok) << c.text;
        // Only accepted texts have their point compared; what the output holds after a refusal is
        // left open.
        if (c.ok) {
            EXPECT_TRUE(point.distanceTo(c.point) < 1e-9) << c.text;
        }
    }
}

// ---- runs in a document ----------------------------------------------------------------------

class CommandProcessing : public AppTest::ServicesWithDocument
{
protected:
    CommandProcessing() : ServicesWithDocument(u"CMDPROCTESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        // _NEST runs itself through Type and has no end condition of its own: the limit on command
        // depth is what stops it. The handler captures the fixture, so the command may be run only
        // while this test object exists.
        odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"CMDPROCTESTS"), OdString(u"_NEST"),
                                                                    OdString(u"NEST"), 0,
                                                                    [this](OdEdCommandContext*) {
                                                                        ++nested;
                                                                        Type("_NEST\n");
                                                                    })
                                      .get());
        OpenNewDrawing();
    }

    // Runs one request on the fixture's document and returns its result list. With commandParser
    // true the text is read as a typed line; with false it is read as a menu macro, where "^C",
    // ";" and "\" have a meaning. Since it may be called from inside a command's handler, it also
    // serves the nesting tests.
    OdResBufPtr Type(const char* line, bool commandParser = true)
    {
        OdResBufPtr result;
        // This has to be a named variable: the call below receives only a raw pointer to its
        // UTF-16 data, which must stay valid until the request has run.
        const QString text = QString::fromUtf8(line);
        // The arguments after the parser options are pairs of a type code and a value, and the
        // list ends at kRtNone. Without that end marker the variadic call would read past its
        // arguments.
        ExecuteCommandList(result, commandParser, document, nullptr, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(text.utf16()), OdResBuf::kRtNone);
        return result;
    }

    // Collects the model space entities of one class in the order the iterator gives them; the
    // cast yields null for other classes, which are skipped. It reads the database member, so a
    // test that opens another document must point that member to the new database first.
    template <class Entity>
    std::vector<OdSmartPtr<Entity>> Entities() const
    {
        std::vector<OdSmartPtr<Entity>> found;
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            if (OdSmartPtr<Entity> entity = Entity::cast(it->entity().get()))
                found.push_back(entity);
        return found;
    }

    // The text adds up over the calls of a test, so a contains check can also match something
    // printed earlier. Clear the window's output first when that matters.
    QString Output() const { return frame->commandWindow.output; }

    int nested = 0;
};

TEST_F(CommandProcessing, TypedLineWithQueuedPointsDrawsALine)
{
    // The blank before the line break is needed. It ends the token 3,4, which leaves the line
    // break to form an empty token of its own, and that empty answer is what ends LINE. The tokens
    // are LINE, 0,0, 3,4 and an empty one.
    Type("LINE 0,0 3,4 \n");
    const auto lines = Entities<OdDbLine>();
    ASSERT_EQ(lines.size(), 1u) << Output().toStdString();
    EXPECT_TRUE(lines[0]->startPoint().distanceTo(OdGePoint3d(0, 0, 0)) < 1e-9);
    EXPECT_TRUE(lines[0]->endPoint().distanceTo(OdGePoint3d(3, 4, 0)) < 1e-9);
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

TEST_F(CommandProcessing, EnterOnAnEmptyLineRepeatsTheLastCommand)
{
    Type("CIRCLE 0,0 5\n");
    // The first line break is an empty token at the command prompt and starts CIRCLE again; 1,1
    // and 2 then answer the repeated command as centre and radius.
    Type("\n1,1 2\n");
    const auto circles = Entities<OdDbCircle>();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_DOUBLE_EQ(circles[1]->radius(), 2.0);
    EXPECT_EQ(database->getPREVCMD().qString(), QStringLiteral("CIRCLE"));
}

TEST_F(CommandProcessing, UnknownCommandIsReportedAndEndsTheRequest)
{
    OdResBufPtr result = Type("NOSUCHTHING\n");
    ASSERT_TRUE(result);
    // The failure reaches the user as a message in the command window, while the caller gets an
    // ordinary empty result, not an error item.
    EXPECT_EQ(result->restype(), OdResBuf::kRtNone);
    EXPECT_TRUE(Output().contains(QStringLiteral("Unrecognized command NOSUCHTHING. Press"))) << Output().toStdString();
}

TEST_F(CommandProcessing, TransparentCommandAtAPromptResumesTheCommand)
{
    // ZOOM takes just the 2. The 5,5 after it goes to the resumed LINE as its second point, and
    // the empty token from the trailing blank and line break ends the command.
    Type("LINE 0,0 'ZOOM 2 5,5 \n");
    EXPECT_TRUE(Output().contains(QStringLiteral("Resuming LINE command."))) << Output().toStdString();
    ASSERT_EQ(Entities<OdDbLine>().size(), 1u) << Output().toStdString();
    EXPECT_GT(database->getSysVar(OdString(u"VIEWSIZE"))->getDouble(), 0.0);
    // A command that is not transparent is refused at a prompt.
    Type("LINE 0,0 'CIRCLE 5,5 \n");
    // The refusal does not end LINE. It goes on and takes 5,5 as its next point, which is why a
    // second line is in the drawing afterwards.
    EXPECT_TRUE(Output().contains(QStringLiteral("Command cannot be activated while another command is active")));
    EXPECT_EQ(Entities<OdDbLine>().size(), 2u);
}

TEST_F(CommandProcessing, ZoomAndPanOfADrawingInNoWindowGoThroughItsActiveViewport)
{
    // A drawing that no document shows, as a run without the interface has.
    OdDbDatabasePtr loose = oddbCurrentHostAppServices()->createDatabase(true, OdDb::kMetric);
    {
        // The inner block lets go of the record opened for writing, and of the new line, before a
        // command works on the same database.
        OdDbBlockTableRecordPtr space = loose->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(100, 50, 0));
        space->appendOdDbEntity(line.get());
    }
    // Runs a command straight on the command stack, with queued answers and no document. The
    // ASSERT in here leaves only the lambda, so after a failed lookup the test itself carries on
    // with its next check.
    const auto run = [&loose](const char16_t* name, const std::function<void(OdEdQueuedUserIO&)>& answers) {
        OdSmartPtr<OdEdQueuedUserIO> io = OdEdQueuedUserIO::createObject(loose.get());
        answers(*io);
        OdEdCommandStackPtr stack = odedRegCmds();
        OdEdCommandPtr command = stack->lookupCmd(OdString(name));
        ASSERT_FALSE(command.isNull()) << OdString(name).qString().toStdString();
        stack->executeCommand(command.get(), OdDbCommandContext::createWith(io.get(), loose.get(), loose.get()).get());
    };
    const auto size = [&loose] { return loose->getSysVar(OdString(u"VIEWSIZE"))->getDouble(); };
    const auto centre = [&loose] { return loose->getSysVar(OdString(u"VIEWCTR"))->getPoint3d(); };

    // The line runs from the default start at the origin to (100, 50), so its extents are centred
    // on (50, 25), and a view that shows them must be at least 50 high. "2X" then doubles the
    // magnification and so halves the height.
    run(u"ZOOM", [](OdEdQueuedUserIO& io) { io.addText(OdString(u"E")); });
    EXPECT_NEAR(centre().x, 50.0, 1e-6);
    EXPECT_NEAR(centre().y, 25.0, 1e-6);
    const double fitted = size();
    EXPECT_GE(fitted, 50.0);
    run(u"ZOOM", [](OdEdQueuedUserIO& io) { io.addText(OdString(u"2X")); });
    EXPECT_NEAR(size(), fitted / 2, 1e-9);
    // Panning from (0, 0) to (10, 0) pulls the drawing 10 to the right, so the view's centre moves
    // 10 to the left, from 50 to 40. The height must not change.
    run(u"PAN", [](OdEdQueuedUserIO& io) { io.addPoint(OdGePoint3d(0, 0, 0)).addPoint(OdGePoint3d(10, 0, 0)); });
    EXPECT_NEAR(centre().x, 40.0, 1e-6);
    EXPECT_NEAR(size(), fitted / 2, 1e-9);
}

TEST_F(CommandProcessing, ActiveCommandVariablesShowATransparentCommand)
{
    QString names;
    int active = 0;
    // The handler writes to local variables of this test by reference, so PEEK may be run only
    // while the test is on the stack.
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"CMDPROCTESTS"), OdString(u"_PEEK"),
                                                                OdString(u"PEEK"), OdEdCommand::kTransparent,
                                                                [&](OdEdCommandContext*) {
                                                                    names = database->getCMDNAMES().qString();
                                                                    active = database->getCMDACTIVE();
                                                                })
                                  .get());
    Type("LINE 0,0 'PEEK 1,1 \n");
    // CMDNAMES joins the outer and the transparent command with an apostrophe. In CMDACTIVE bit 1
    // stands for an ordinary command and bit 2 for a transparent one, so PEEK inside LINE reads 3.
    // Started at the command prompt, the same PEEK counts as an ordinary command and reads 1. The
    // mask leaves other bits out of the comparison.
    EXPECT_EQ(names, QStringLiteral("LINE'PEEK"));
    EXPECT_EQ(active & 3, 3);
    Type("PEEK\n");
    EXPECT_EQ(names, QStringLiteral("PEEK"));
    EXPECT_EQ(active & 3, 1);
    Type("(princ)\n");
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

// With the LISP engine, loaded with the command processing as start-up does.
class CommandProcessingWithLisp : public CommandProcessing
{
protected:
    void SetUp() override
    {
        // The module must be known before the base set-up opens the drawing, or that document
        // would start without the engine. TearDown goes the other way round: first the base, then
        // the module.
        RegisterHmLispModule();
        CommandProcessing::SetUp();
    }
    void TearDown() override
    {
        CommandProcessing::TearDown();
        odrxUnregisterModule(OdString(HM_LISP_MODULE_NAME));
    }
};

TEST_F(CommandProcessingWithLisp, ActiveCommandBitsLeaveOutTheLispExpressionThatAsks)
{
    // PEEKBITS keeps what CMDACTIVE read while it ran in USERI2.
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                  OdString(u"CMDPROCTESTS"), OdString(u"_PEEKBITS"), OdString(u"PEEKBITS"),
                                  OdEdCommand::kTransparent,
                                  [this](OdEdCommandContext*) {
                                      // The handler stores the bits in a drawing variable, where
                                      // the test can read them after the command has ended and
                                      // CMDACTIVE has changed again.
                                      database->setSysVar(OdString(u"USERI2"),
                                                          OdResBuf::newRb(OdResBuf::kRtInt16,
                                                                          database->getCMDACTIVE())
                                                              .get());
                                  })
                                  .get());
    // The field kept names the variable that receives the reading: USERI1 when the expression
    // stores it itself, USERI2 when PEEKBITS does. The expected values add up from the bits: 3 is
    // an ordinary command plus a transparent one, 33 is the LISP bit 32 plus 1 for the command
    // that LISP started.
    struct Case
    {
        const char* typed;
        const char16_t* kept;
        int expected;
    };
    // At idle a LISP expression reads 0, so that a loop waiting for its
    // command to end ends; a command it starts adds the LISP bit (32).
    const Case cases[] = {
        {"(setvar \"USERI1\" (getvar \"CMDACTIVE\"))\n", u"USERI1", 0},
        {"PEEKBITS\n", u"USERI2", 1},
        {"LINE 0,0 'PEEKBITS 1,1 \n", u"USERI2", 3},
        {"(command \"PEEKBITS\")\n", u"USERI2", 33},
    };
    for (const Case& each : cases) {
        // The -1 is a value that none of the cases expects, so a command that did not run cannot
        // pass on a reading left by the case before it.
        database->setSysVar(OdString(each.kept), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(-1)).get());
        Type(each.typed);
        EXPECT_EQ(database->getSysVar(OdString(each.kept))->getInt16(), each.expected) << each.typed;
        EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle()) << each.typed;
    }
}

TEST_F(CommandProcessing, TheTwelfthNestedCommandIsRefused)
{
    OdResBufPtr result = Type("_NEST\n");
    // The handler counts before it types _NEST again, so eleven runs leave the counter at 11. The
    // twelfth is turned away before its handler starts, and the eleven open ones then return in
    // turn until the document is idle.
    EXPECT_EQ(nested, 11);
    EXPECT_TRUE(Output().contains(QStringLiteral("Exceeded maximum command stack depth '_NEST' was not executed.")));
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

TEST_F(CommandProcessing, RepeatedCommandsFollowEachOtherWithoutNesting)
{
    // Fourteen rounds is more than the eleven commands that may be nested, so repetitions that
    // piled up on each other would hit the limit. Each round is two points and a blank line: the
    // first line break ends the second point, the next is the empty answer that ends LINE and lets
    // the repetition start it again.
    QByteArray script = "_REPEAT\nLINE\n";
    for (int i = 0; i < 14; ++i)
        script += QByteArray::number(i) + ",0 " + QByteArray::number(i) + ",1\n\n";
    Type(script.constData());
    EXPECT_EQ(Entities<OdDbLine>().size(), 14u);
    EXPECT_FALSE(Output().contains(QStringLiteral("Exceeded maximum")));
    EXPECT_TRUE(Output().contains(QStringLiteral("Specify command name")));
    // Nothing left to answer cancels the repetition.
    EXPECT_FALSE(CHmCommandContextImpl::Of(document)->GetRepeatFlag());
}

TEST_F(CommandProcessing, TypedVariableNameAsksForItsValue)
{
    // A variable's name typed as a command prompts for the value, and the answer may follow after
    // a blank or on the next line, like that of any command.
    Type("USERI1 42\n");
    EXPECT_EQ(database->getSysVar(OdString(u"USERI1"))->getInt32(), 42);
    Type("USERR1\n2.5\n");
    EXPECT_DOUBLE_EQ(database->getSysVar(OdString(u"USERR1"))->getDouble(), 2.5);
}

TEST_F(CommandProcessing, EraseIsUndoneAndRedone)
{
    // The radius completes CIRCLE, so a single line break is enough between the two; an empty line
    // there would repeat the command. ERASE takes L, the last object drawn, and the empty token
    // ends its selection. U brings that circle back, and REDO must follow directly to erase it
    // again.
    Type("CIRCLE 0,0 1\nCIRCLE 5,5 1\nERASE L \n");
    EXPECT_EQ(Entities<OdDbCircle>().size(), 1u);
    Type("U\n");
    EXPECT_EQ(Entities<OdDbCircle>().size(), 2u);
    Type("REDO\n");
    EXPECT_EQ(Entities<OdDbCircle>().size(), 1u);
}

TEST_F(CommandProcessing, MenuMacroCancelsAndAnswersWithSemicolons)
{
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(document);
    // The "^C" tokens cancel whatever is running before LINE starts. The first semicolon enters
    // 1,1 and the second is the empty answer that ends the command.
    Type("^C^CLINE 0,0 1,1;;", false);
    EXPECT_EQ(Entities<OdDbLine>().size(), 1u);
    EXPECT_TRUE(context->IsIdle());
    // A pause with nothing queued after it leaves the command nothing to take.
    Type("^C^CCIRCLE \\", false);
    EXPECT_TRUE(Entities<OdDbCircle>().empty());
    // A semicolon after a word enters the word, as a blank does.
    Type("^C^C_CIRCLE;3,4;7;", false);
    // This macro has a single semicolon after each word, and each one only enters its word:
    // _CIRCLE, the centre 3,4 and the radius 7. ERASE below needs two after L, one to enter it and
    // one to end the selection.
    ASSERT_EQ(Entities<OdDbCircle>().size(), 1u);
    EXPECT_DOUBLE_EQ(Entities<OdDbCircle>().front()->radius(), 7.0);
    EXPECT_TRUE(context->IsIdle());
    Type("^C^C_ERASE;L;;", false);
    EXPECT_TRUE(Entities<OdDbCircle>().empty());
    EXPECT_TRUE(context->IsIdle());
    // Without an evaluator the DIESEL expression is kept and nothing runs.
    const size_t before = CHmMacroParser::GetUnevaluatedDiesel().size();
    // The list of unevaluated expressions belongs to the parser class and outlives a test, so the
    // check is on its growth by one and on its last entry, not on a fixed size.
    Type("$M=$(if,1,LINE 0,0 2,2;;)", false);
    ASSERT_EQ(CHmMacroParser::GetUnevaluatedDiesel().size(), before + 1);
    EXPECT_EQ(CHmMacroParser::GetUnevaluatedDiesel().back().qstring(), QStringLiteral("$(if,1,LINE 0,0 2,2;;)"));
    EXPECT_EQ(Entities<OdDbLine>().size(), 1u);
    CHmMacroParser::SetDieselEvaluator([](CHmDocument*, const CHmString&, CHmString& output) {
        output = CHmString("LINE 0,0 2,2;;");
        return true;
    });
    Type("$M=$(if,1,LINE 0,0 2,2;;)", false);
    CHmMacroParser::SetDieselEvaluator(nullptr);
    EXPECT_EQ(Entities<OdDbLine>().size(), 2u);
}

TEST_F(CommandProcessing, CancelledScriptCommandDropsTheRestOfTheScript)
{
    CHmScriptEngine* engine = document->GetHmScriptEngine();
    engine->SetRunning(true);
    // The "^C" arrives where the first circle asks for its radius. The second CIRCLE is complete
    // and would draw if the rest of the request were still read, so an empty drawing proves that
    // it was dropped. The running flag is what makes the request count as a script.
    Type("CIRCLE 0,0 ^C\nCIRCLE 1,1 1\n");
    engine->SetRunning(false);
    EXPECT_TRUE(Entities<OdDbCircle>().empty());
}

// ---- the LISP bridge with an engine of the test -------------------------------------------------

// An engine that understands three expressions, enough to see the bridge.
class FakeEngine : public CHmLispEngine
{
public:
    void Attach(CVaVUVOKernel* kernel) override { m_kernel = kernel; }
    // Chooses by the text of the expression; one it does not know leaves the result as it came in.
    // Attach must have been called first, because the branches that define, print and draw go
    // through the kernel.
    void Evaluate(const OdString& expression, OdResBufPtr& result, bool) override
    {
        const QString text = expression.qString().trimmed();
        if (text.startsWith(QLatin1String("(defun C:"))) {
            // "(defun C:" is 9 characters long, so the name starts at index 9 and runs to the next
            // blank: "(defun C:hello ()" has that blank at 14 and gives the 5 letters hello. A
            // blank must follow the name. The string is kept in a variable because DefineCommand
            // gets a pointer into it.
            const QString name = text.mid(9, text.indexOf(QLatin1Char(' '), 9) - 9);
            m_kernel->DefineCommand(reinterpret_cast<const OdChar*>(name.utf16()), 1);
        } else if (text == QLatin1String("(C:HELLO)")) {
            // Reached when the defined command is run. The comparison is exact, so a function
            // defined as C:hello prints only if the bridge calls it in upper case.
            GetHmSystemServices()->Print("hi", m_kernel->GetHmDocument());
        } else if (text.startsWith(QLatin1String("(command"))) {
            const OdGePoint3d from(0, 0, 0);
            const OdGePoint3d to(3, 4, 0);
            // The arguments written in the expression are not parsed: any "(command" draws the
            // same line from (0, 0) to (3, 4). Points are passed by address and so need variables,
            // and the empty string ends LINE. The request runs nested, while the expression is
            // still being evaluated.
            ExecuteCommandList(result, true, m_kernel->GetHmDocument(), nullptr, OdResBuf::kRtString, u"_LINE",
                               OdResBuf::kRtPoint3d, &from, OdResBuf::kRtPoint3d, &to, OdResBuf::kRtString, u"",
                               OdResBuf::kRtNone);
        } else if (text == QLatin1String("(exit)")) {
            // A cancel item is how the engine says that the expression was broken off. The two
            // callers tested below turn it into different answers.
            result = OdResBuf::newRb(OdResBuf::kRtCancel);
        }
    }
    void BeforeStartupLoad() override {}
    void BeforeDocumentDestroyed() override {}

private:
    CVaVUVOKernel* m_kernel = nullptr;
};

CHmLispEngine* CreateFake()
{
    return new FakeEngine;
}

// The partner of CreateFake: what was made with new on this side is also deleted on this side.
void DeleteFake(CHmLispEngine* engine)
{
    delete engine;
}

class FakeLispModule : public CHmLispEntryPoints
{
public:
    void initApp() override {}
    void uninitApp() override {}
    // Hands out the two functions under the names by which they are asked for, and null for other
    // names. They travel as an untyped function pointer, so their signatures must stay exactly
    // those the caller casts back to.
    Any FindEntryPoint(const char* name) const override
    {
        if (qstrcmp(name, "CreateVaVUVO") == 0)
            return reinterpret_cast<Any>(&CreateFake);
        if (qstrcmp(name, "DeleteVaVUVO") == 0)
            return reinterpret_cast<Any>(&DeleteFake);
        return nullptr;
    }
};

class LispBridge : public CommandProcessing
{
protected:
    void SetUp() override
    {
        // Registered under the name of the real LISP module and before the base opens the drawing,
        // so that the document's bridge finds this engine in its place.
        odrxRegisterModule(OdString(CVaVUVOModule::ModuleName()),
                           [] { return OdRxModulePtr(OdRxObjectImpl<FakeLispModule>::createObject()); });
        CommandProcessing::SetUp();
    }
    void TearDown() override
    {
        CommandProcessing::TearDown();
        odrxUnregisterModule(OdString(CVaVUVOModule::ModuleName()));
    }

    // Gives null when the document's bridge is of another type. Tests that use the result directly
    // rely on the module registered in SetUp.
    CVaVUVOKernelImpl* Bridge() const
    {
        return dynamic_cast<CVaVUVOKernelImpl*>(CHmDocumentImpl::From(document)->GetLispBridge());
    }
};

TEST_F(LispBridge, DefunDefinesACommandThatRunsTheFunction)
{
    ASSERT_TRUE(Bridge() && Bridge()->HasEngine());
    Type("(defun C:hello () (princ \"hi\"))\n");
    OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString(u"HELLO"));
    ASSERT_FALSE(command.isNull());
    EXPECT_EQ(CHmString(command->groupName()).qstring(), Bridge()->GetLispGroupName().qstring());
    // The definition typed above contains "hi" itself, so its echo could satisfy the check below
    // even if the command printed nothing.
    frame->commandWindow.output.clear();
    Type("HELLO\n");
    EXPECT_TRUE(Output().contains(QStringLiteral("hi"))) << Output().toStdString();
    // Defined again: the object is replaced.
    Type("(defun C:HELLO () (princ \"hi\"))\n");
    // The pointer in command still holds the first object, so its address cannot be used again for
    // the new one, and comparing addresses is reliable.
    EXPECT_NE(odedRegCmds()->lookupCmd(OdString(u"HELLO")).get(), command.get());
    // Help is set only where the document's group has the command.
    EXPECT_EQ(Bridge()->SetCommandHelp(u"hello", u"help.html", u"topic"), 0);
    EXPECT_EQ(Bridge()->SetCommandHelp(u"NOTDEFINED", u"help.html", u"topic"), -1);
    // Names are matched without regard to case: the help call above finds the command as "hello".
    // The first removal succeeds with 0, the second finds nothing left and gives -1.
    EXPECT_EQ(Bridge()->RemoveCommand(u"HELLO"), 0);
    EXPECT_EQ(Bridge()->RemoveCommand(u"HELLO"), -1);
}

TEST_F(LispBridge, CommandFunctionDrawsALineAndCancelEndsAsDone)
{
    Type("(command \"_LINE\" '(0 0) '(3 4) \"\")\n");
    ASSERT_EQ(Entities<OdDbLine>().size(), 1u);
    EXPECT_TRUE(Entities<OdDbLine>()[0]->endPoint().distanceTo(OdGePoint3d(3, 4, 0)) < 1e-9);
    OdResBufPtr result = Type("(exit)\n");
    ASSERT_TRUE(result);
    // The engine answered with a cancel item, but a typed request hands its caller kRtNone, as
    // after a normal end.
    EXPECT_EQ(result->restype(), OdResBuf::kRtNone);
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

TEST_F(LispBridge, AddOnRegistryEvaluatesThroughTheDocumentsEngine)
{
    // The host reaches the engine through the document it is given, so a command defined this way
    // is registered just as if it had been typed. Unlike a typed request, it reports the cancel of
    // "(exit)" as an error.
    CHmAppRegistryHost host(*services, nullptr);
    EXPECT_EQ(host.EvalLisp(document, CHmString("(defun C:FROMAPP () 1)")), CHmApplicationRegistryHost::kAddOnOk);
    EXPECT_FALSE(odedRegCmds()->lookupCmd(OdString(u"FROMAPP")).isNull());
    EXPECT_EQ(host.EvalLisp(document, CHmString("(exit)")), CHmApplicationRegistryHost::kAddOnError);
}

// No LISP module is registered, whichever test registered one before.
class CommandProcessingWithoutLisp : public CommandProcessing
{
protected:
    void SetUp() override
    {
        // This has to happen before the base set-up opens the drawing, because the bridge of that
        // document is what the test looks at.
        odrxUnregisterModule(OdString(CVaVUVOModule::ModuleName()));
        CommandProcessing::SetUp();
    }
};

TEST_F(CommandProcessingWithoutLisp, WithoutAnEngineLispEvaluatesToNothing)
{
    auto* bridge = dynamic_cast<CVaVUVOKernelImpl*>(CHmDocumentImpl::From(document)->GetLispBridge());
    // Both forms count as having no engine: no bridge of this type, or a bridge without one.
    ASSERT_FALSE(bridge && bridge->HasEngine());
    CHmAppRegistryHost host(*services, nullptr);
    EXPECT_EQ(host.EvalLisp(document, CHmString("(princ)")), CHmApplicationRegistryHost::kAddOnError);
    // The same missing engine shows differently by the way in: the registry reports an error,
    // while a typed expression ends quietly with kRtNone.
    OdResBufPtr result = Type("(princ \"x\")\n");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restype(), OdResBuf::kRtNone);
}

TEST_F(LispBridge, ModulesLoadOnlyFromTheProgramFolder)
{
    // A path that leads elsewhere and a file that does not exist both give null, and neither
    // failed load leaves a value in ERRNO.
    EXPECT_EQ(Bridge()->LoadModule(u"/tmp/../etc/passwd"), nullptr);
    EXPECT_EQ(Bridge()->LoadModule(u"no-such-module.so"), nullptr);
    EXPECT_EQ(Bridge()->GetERRNO(), 0);
}

} // namespace

namespace {

TEST_F(CommandProcessing, CommandThatAsksForItLoadsTheStartupLispApplications)
{
    std::vector<CHmDocument*> loaded;
    // The loader keeps a reference to the local vector, so it must be reset before the test ends.
    // CIRCLE does not carry the reload flag, so running it after RELOADS must not add a second
    // call.
    SetHmLispApplicationsLoader([&](CHmDocument* into) { loaded.push_back(into); });
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"CMDPROCTESTS"), OdString(u"_RELOADS"),
                                                                OdString(u"RELOADS"), OdEdCommand::kReloadLispApps,
                                                                [&](OdEdCommandContext*) {
                                                                    // Loaded after the command, not during it.
                                                                    EXPECT_TRUE(loaded.empty());
                                                                })
                                  .get());
    Type("RELOADS\nCIRCLE 0,0 1\n");
    SetHmLispApplicationsLoader(nullptr);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], document);
}

TEST_F(CommandProcessing, RepetitionInsideACommandKeepsTheOuterCommandActive)
{
    // Starts at -1, so that a handler that did not run cannot be taken for a depth of 0. The inner
    // request draws two lines and its third LINE finds no answers, which ends the repetition. The
    // depth of 1 read afterwards is OUTER alone.
    int depthAfter = -1;
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"CMDPROCTESTS"), OdString(u"_OUTER"),
                                                                OdString(u"OUTER"), 0,
                                                                [&](OdEdCommandContext*) {
                                                                    Type("_REPEAT\nLINE\n0,0 1,1\n\n2,0 3,1\n\n");
                                                                    depthAfter = CHmCommandContextImpl::Of(document)
                                                                                     ->GetCommandDepth();
                                                                })
                                  .get());
    Type("OUTER\n");
    EXPECT_EQ(Entities<OdDbLine>().size(), 2u);
    EXPECT_EQ(depthAfter, 1);
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

} // namespace

namespace {

TEST_F(CommandProcessing, ControlVMakesTheNextTiledViewportCurrent)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    // Three tiled viewports: three "*Active" records.
    const QString path = OrlixTest::MakeFolder(QStringLiteral("ctrl-v")) + QStringLiteral("/tiled.dxf");
    QProcess make;
    // The path is passed as an argument of the script, not written into its text, so it needs no
    // quoting. A new drawing already has one "*Active" record, and the two added make three.
    make.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import sys, ezdxf\nd = ezdxf.new('R2010')\nd.viewports.new('*Active')\n"
                                       "d.viewports.new('*Active')\nd.saveas(sys.argv[1])\n"),
                        path});
    // Also false when the process could not be started at all, so the exit code is read only after
    // a run that really ended.
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    CHmString error;
    // The fixture's document and database are both pointed at the new drawing, since Type works on
    // the one and the variable checks on the other. Changing only one of them would send "^V" to
    // one drawing and read CVPORT from another.
    document = manager->OpenDocumentFile(CHmString(path), CHmString(), CHmOpenDocumentOptions(), error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    database = HmDatabaseOf(document->GetHmDatabase());
    ASSERT_EQ(CHmMacroParser::ViewportNumbers(database), (std::vector<int>{2, 3, 4}));

    // "^V" makes the next tiled viewport current, the first after the last;
    // the document's view then shows that window.
    auto* own = dynamic_cast<CHmDatabaseImpl*>(database);
    ASSERT_NE(own, nullptr);
    // The drawing opens with viewport 2 current, so three steps go through 3 and 4 and round to 2,
    // and the fourth shows that the cycle goes on. It ends at 3, which is why no view for window 2
    // is left below.
    for (const int expected : {3, 4, 2, 3}) {
        OdResBufPtr result = Type("^V", false);
        EXPECT_FALSE(HmIsErrorResult(result.get()));
        EXPECT_EQ(database->getSysVar(OdString(u"CVPORT"))->getInt16(), expected);
        EXPECT_NE(own->FindViewByWindowId(expected), nullptr) << expected;
    }
    EXPECT_EQ(own->FindViewByWindowId(2), nullptr);
    EXPECT_TRUE(CHmCommandContextImpl::Of(document)->IsIdle());
}

// The next number is the one that follows in the given list, not the next higher: in {6, 3} the 6
// leads to 3 and the 3 back to 6. A current number that is not in the list, as 1 and 7 here, comes
// back unchanged, and so does one with an empty list.
TEST(MacroParser, ControlVCyclesThroughTheViewportNumbers)
{
    struct Case
    {
        std::vector<int> numbers;
        int current;
        int next;
    } cases[] = {
        {{2, 3, 4}, 4, 2}, {{2, 3, 4}, 2, 3}, {{2, 3, 4}, 1, 1}, {{2, 3, 4}, 7, 7},
        {{5}, 5, 5},       {{}, 2, 2},        {{6, 3}, 6, 3},    {{6, 3}, 3, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHmMacroParser::NextViewport(c.numbers, c.current), c.next) << c.current;
}

} // namespace

namespace {

// A part needs the equals sign: "$P3 nothing" gives none. The number is taken from what stands
// before the sign, with or without "$P" and in either case, and is 0 where there is no digit, as
// in "x=MAIN.POP0". Two references in one text come out in their order.
TEST(MacroParser, MenuReferencesSplitIntoNumberedParts)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<int, const char*>> parts;
    } cases[] = {
        {"$P0=*", {{0, "*"}}},
        {"$p0=SNAPS $P0=*", {{0, "SNAPS"}, {0, "*"}}},
        {"2=*", {{2, "*"}}},
        {"$P3 nothing", {}},
        {"x=MAIN.POP0", {{0, "MAIN.POP0"}}},
    };
    for (const Case& c : cases) {
        const auto parts = CHmMacroParser::ParseMenuReferences(CHmString(c.text));
        // The counts must agree before the loop, which reads the expected parts with the index of
        // the actual ones.
        ASSERT_EQ(parts.size(), c.parts.size()) << c.text;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].number, c.parts[i].first) << c.text;
            EXPECT_EQ(parts[i].value, QString::fromLatin1(c.parts[i].second)) << c.text;
        }
    }
}

} // namespace

namespace {

CHmCommandsHistoryImpl* HistoryOf(CHmDocument* document)
{
    return dynamic_cast<CHmCommandsHistoryImpl*>(CHmDocumentImpl::From(document)->GetCommandsHistory());
}

TEST_F(CommandProcessing, PromptsRecordTheirValuesByKindAndUpRecallsThem)
{
    Type("LINE 0,0 3,4 \nLINE 0,0 3,4 \nCIRCLE 1,1 2\n");
    CHmCommandsHistoryImpl* history = HistoryOf(document);
    ASSERT_NE(history, nullptr);
    // LINE twice is stored once, in the command list and at the command prompt.
    EXPECT_EQ(history->GetCommands(), (std::vector<CHmString>{CHmString("LINE"), CHmString("CIRCLE")}));
    ASSERT_EQ(history->GetInputs(CHmCommandsHistoryImpl::kCommandInput).size(), 2u);
    // 0,0 3,4 0,0 3,4 1,1: repeats of the newest are not stored again.
    const auto& points = history->GetInputs(CHmCommandsHistoryImpl::kPointInput);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(history->GetInputs(CHmCommandsHistoryImpl::kDistanceInput).size(), 1u);
    EXPECT_EQ(history->GetCurrentInputKind(), -1);

    // Up at a point prompt: newest first, the oldest again at the start;
    // Down past the newest gives nothing.
    history->BeginInput(CHmCommandsHistoryImpl::kPointInput);
    // The stored points, oldest first, are 0,0 3,4 0,0 3,4 1,1. Two recalls reach the fourth, the
    // loop goes back to the first and stays there, and one step forward then gives the second,
    // 3,4.
    EXPECT_EQ(history->RecallPrevious(true)->getPoint3d(), OdGePoint3d(1, 1, 0));
    EXPECT_EQ(history->RecallPrevious(true)->getPoint3d(), OdGePoint3d(3, 4, 0));
    for (int i = 0; i < 4; ++i)
        history->RecallPrevious(true);
    EXPECT_EQ(history->RecallPrevious(true)->getPoint3d(), OdGePoint3d(0, 0, 0));
    EXPECT_EQ(history->RecallNext(true)->getPoint3d(), OdGePoint3d(3, 4, 0));
    // Ended like this, with no item, the prompt adds nothing to the history: the next point prompt
    // still finds 1,1 as the newest.
    history->EndInput(-5002, nullptr);
    // A new point prompt starts from the newest again; no drawing, nothing.
    history->BeginInput(CHmCommandsHistoryImpl::kPointInput);
    EXPECT_FALSE(history->RecallNext(true));
    // The refused recall must not move the position either; the call after it still gets the
    // newest point.
    EXPECT_FALSE(history->RecallPrevious(true, false));
    EXPECT_EQ(history->RecallPrevious(true)->getPoint3d(), OdGePoint3d(1, 1, 0));
    // The point recalled to be shown is marked until an answer not shown,
    // or the prompt's end, clears it.
    ASSERT_NE(history->GetRecalledPoint(), nullptr);
    EXPECT_EQ(*history->GetRecalledPoint(), OdGePoint3d(1, 1, 0));
    EXPECT_EQ(history->RecallPrevious(false)->getPoint3d(), OdGePoint3d(3, 4, 0));
    EXPECT_EQ(history->GetRecalledPoint(), nullptr);
    history->RecallNext(true);
    EXPECT_NE(history->GetRecalledPoint(), nullptr);
    history->EndInput(-5002, nullptr);
    EXPECT_EQ(history->GetRecalledPoint(), nullptr);
    // Without a prompt, what was entered at the command prompt; no mark.
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("CIRCLE"));
    EXPECT_EQ(history->GetRecalledPoint(), nullptr);
}

TEST_F(CommandProcessing, UpAtAKeywordPromptOffersOnlyThatPromptsKeywords)
{
    CHmCommandsHistoryImpl* history = HistoryOf(document);
    for (const char16_t* keyword : {u"_Close", u"_Diameter", u"_Undo"}) {
        history->BeginInput(CHmCommandsHistoryImpl::kKeywordInput);
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtString, OdString(keyword));
        history->EndInput(5100, item.get());
    }
    // The list holds the local words first and then, from the one with the underscore, the global
    // words in the same order. The stored _Undo is the second global word and is offered as
    // Zurueck, _Close as Schliessen. _Diameter is not in the list and is passed over, and at the
    // oldest match a further Up repeats it.
    history->BeginInput(CHmCommandsHistoryImpl::kKeywordInput, OdString(u"Schliessen Zurueck _Close Undo"));
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("Zurueck"));
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("Schliessen"));
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("Schliessen"));
    history->EndInput(-5002, nullptr);
    // When the oldest is not offered, the search turns forward from there.
    history->BeginInput(CHmCommandsHistoryImpl::kKeywordInput, OdString(u"Durchmesser Zurueck _Diameter Undo"));
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("Zurueck"));
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("Durchmesser"));
    history->EndInput(-5002, nullptr);
    history->BeginInput(CHmCommandsHistoryImpl::kKeywordInput, OdString(u"Weiter _Next"));
    EXPECT_FALSE(history->RecallPrevious(true));
    history->EndInput(-5002, nullptr);
    // Only the newest entry fits this prompt. The second Up finds neither _Diameter nor _Close in
    // the list and so comes back to _Undo, offering Zurueck again.
    history->BeginInput(CHmCommandsHistoryImpl::kKeywordInput, OdString(u"Zurueck _Undo"));
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("Zurueck"));
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("Zurueck"));
    EXPECT_FALSE(history->RecallNext(true));
    history->EndInput(-5002, nullptr);
    // Real numbers keep their recall position across prompts.
    for (double value : {1.0, 2.0}) {
        history->BeginInput(CHmCommandsHistoryImpl::kRealInput);
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtDouble, value);
        history->EndInput(5100, item.get());
    }
    history->BeginInput(CHmCommandsHistoryImpl::kRealInput);
    EXPECT_DOUBLE_EQ(history->RecallPrevious(true)->getDouble(), 2.0);
    history->EndInput(-5002, nullptr);
    history->BeginInput(CHmCommandsHistoryImpl::kRealInput);
    // The prompt before stopped on 2.0 and gave no value, and this one goes on to 1.0. A kind that
    // starts afresh would give 2.0 again.
    EXPECT_DOUBLE_EQ(history->RecallPrevious(true)->getDouble(), 1.0);
    history->EndInput(-5002, nullptr);
}

// A value equal to the newest one is not stored again and leaves the recall
// position where it is: a real number recalled and taken has the next real
// prompt go on from there; other kinds start from the newest at every prompt.
TEST_F(CommandProcessing, TheNewestValueTakenAgainLeavesTheRecallWhereItWas)
{
    CHmCommandsHistoryImpl* history = HistoryOf(document);
    // Stands for a prompt of the given kind that is answered with a number: what is recorded is
    // the item handed over at the end of the input.
    auto give = [&](int kind, double value) {
        history->BeginInput(kind);
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtDouble, value);
        history->EndInput(5100, item.get());
    };
    for (const int kind : {int(CHmCommandsHistoryImpl::kRealInput), int(CHmCommandsHistoryImpl::kDistanceInput)}) {
        SCOPED_TRACE(kind);
        for (double value : {1.0, 2.0, 3.0})
            give(kind, value);
        history->BeginInput(kind);
        EXPECT_DOUBLE_EQ(history->RecallPrevious(true)->getDouble(), 3.0);
        OdResBufPtr taken = OdResBuf::newRb(OdResBuf::kRtDouble, 3.0);
        history->EndInput(5100, taken.get());
        EXPECT_EQ(history->GetInputs(kind).size(), 3u);
        history->BeginInput(kind);
        // The values are 1, 2, 3, and 3 was recalled and taken. The real prompt stays on that 3,
        // so Up moves to 2; the distance prompt starts again in front of the newest and gives 3.
        EXPECT_DOUBLE_EQ(history->RecallPrevious(true)->getDouble(),
                         kind == CHmCommandsHistoryImpl::kRealInput ? 2.0 : 3.0);
        history->EndInput(-5002, nullptr);
    }
    // A value that is not the newest is stored, and the position goes to it.
    history->BeginInput(CHmCommandsHistoryImpl::kRealInput);
    // The loop left the real numbers at 2, so this Up reaches 1. Taking 1 stores it, because the
    // newest is 3, and the list becomes 1, 2, 3, 1 with the position back at its end. The two
    // recalls that follow therefore give 1 and then 3.
    EXPECT_DOUBLE_EQ(history->RecallPrevious(true)->getDouble(), 1.0);
    OdResBufPtr older = OdResBuf::newRb(OdResBuf::kRtDouble, 1.0);
    history->EndInput(5100, older.get());
    history->BeginInput(CHmCommandsHistoryImpl::kRealInput);
    EXPECT_DOUBLE_EQ(history->RecallPrevious(true)->getDouble(), 1.0);
    EXPECT_DOUBLE_EQ(history->RecallPrevious(true)->getDouble(), 3.0);
    history->EndInput(-5002, nullptr);
}

// The Recent Input menu offers what Up would recall at the prompt, newest
// first, and opening it recalls nothing: Up afterwards starts at the newest
// and no point is marked.
TEST_F(CommandProcessing, RecentInputIsWhatUpWouldRecallAndMovesNothing)
{
    CHmCommandsHistoryImpl* history = HistoryOf(document);
    for (const char16_t* keyword : {u"_Close", u"_Gamma", u"_Undo", u"_Gamma"}) {
        history->BeginInput(CHmCommandsHistoryImpl::kKeywordInput);
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtString, OdString(keyword));
        history->EndInput(5100, item.get());
    }
    // The newest entry, _Gamma, is not a word of this prompt, so the first thing offered has to be
    // _Undo in its local form.
    history->BeginInput(CHmCommandsHistoryImpl::kKeywordInput, OdString(u"Schliessen Zurueck _Close Undo"));
    std::vector<QString> offered;
    for (const OdResBufPtr& item : history->RecentInputs(10))
        offered.push_back(item->getString().qString());
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], QStringLiteral("Zurueck"));
    for (const QString& text : offered)
        EXPECT_TRUE(text == QLatin1String("Zurueck") || text == QLatin1String("Schliessen")) << text.toStdString();
    EXPECT_EQ(history->RecallPrevious(true)->getString().qString(), QStringLiteral("Zurueck"));
    history->EndInput(-5002, nullptr);

    for (double x : {1.0, 2.0}) {
        history->BeginInput(CHmCommandsHistoryImpl::kPointInput);
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(x, 0, 0));
        history->EndInput(5100, item.get());
    }
    history->BeginInput(CHmCommandsHistoryImpl::kPointInput);
    EXPECT_EQ(history->RecallPrevious(true)->getPoint3d(), OdGePoint3d(2, 0, 0));
    // Asked for three with two points stored, the list repeats the oldest, as pressing Up again
    // would. It also starts at the newest although one recall was already made, and afterwards
    // both the mark on (2, 0, 0) and the next step to (1, 0, 0) are as they were.
    const std::vector<OdResBufPtr> points = history->RecentInputs(3);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]->getPoint3d(), OdGePoint3d(2, 0, 0));
    EXPECT_EQ(points[1]->getPoint3d(), OdGePoint3d(1, 0, 0));
    EXPECT_EQ(points[2]->getPoint3d(), OdGePoint3d(1, 0, 0));
    ASSERT_NE(history->GetRecalledPoint(), nullptr);
    EXPECT_EQ(*history->GetRecalledPoint(), OdGePoint3d(2, 0, 0));
    EXPECT_EQ(history->RecallPrevious(true)->getPoint3d(), OdGePoint3d(1, 0, 0));
    EXPECT_TRUE(history->RecentInputs(3, false).empty());
    history->EndInput(-5002, nullptr);
}

// A request whose input comes from a parser with history disabled (a
// drawing's open request, which may carry its password) leaves every
// history as it was: neither the command nor the values given reach them.
TEST_F(CommandProcessing, InputFromAParserWithHistoryDisabledIsNotRecorded)
{
    CHmCommandsHistoryImpl* history = HistoryOf(document);
    Type("CIRCLE 1,1 2\n");
    // A copy, since it is compared with the list as it is after the request. For the inputs their
    // sizes are enough.
    const std::vector<CHmString> commands = history->GetCommands();
    const size_t points = history->GetInputs(CHmCommandsHistoryImpl::kPointInput).size();
    const size_t distances = history->GetInputs(CHmCommandsHistoryImpl::kDistanceInput).size();
    // Nor in the input history: no entry for a command, an expression or a
    // name that is none.
    const size_t entries = GetHistoryRecorders().size();
    CHmSystemServices::CHmExpressionParserData options;
    options.disableHistory = true;
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, &options, OdResBuf::kRtText,
                       u"LINE 5,5 7,7 \nCIRCLE 9,9 3\n(princ)\nNOSUCHTHING\n", OdResBuf::kRtNone);
    // Shows that the request really ran, so that the unchanged histories are not just the result
    // of nothing having happened.
    ASSERT_EQ(Entities<OdDbLine>().size(), 1u) << Output().toStdString();
    EXPECT_EQ(history->GetCommands(), commands);
    EXPECT_EQ(history->GetInputs(CHmCommandsHistoryImpl::kPointInput).size(), points);
    EXPECT_EQ(history->GetInputs(CHmCommandsHistoryImpl::kDistanceInput).size(), distances);
    EXPECT_EQ(GetHistoryRecorders().size(), entries);
    EXPECT_EQ(GetCurrentHistoryRecorder(), nullptr);
    // The same typed with history: recorded.
    Type("LINE 5,5 7,7 \n");
    EXPECT_EQ(history->GetInputs(CHmCommandsHistoryImpl::kPointInput).size(), points + 2);
    EXPECT_EQ(GetHistoryRecorders().size(), entries + 1);
}

TEST_F(CommandProcessing, TheRecorderKeepsCommandsWithTheirInputAndNestedOnes)
{
    // The recorder's entries are shared by the whole process and would still hold what earlier
    // tests typed, while the checks below count from the first entry.
    ClearHistoryRecorders();
    Type("LINE 0,0 'ZOOM 2 3,4 \n(princ)\nNOSUCHTHING\n");
    const auto& entries = GetHistoryRecorders();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(GetCurrentHistoryRecorder(), nullptr);
    // ZOOM is kept as a child of LINE, not as an entry beside it, and its answer 2 is not among
    // the arguments of LINE, which holds only its own two points.
    const CHmHistoryCommand& line = *entries[0];
    EXPECT_EQ(line.GetGlobalName().qstring(), QStringLiteral("_LINE"));
    ASSERT_EQ(line.GetChildren().size(), 1u);
    EXPECT_EQ(line.GetChildren()[0]->GetGlobalName().qstring(), QStringLiteral("_ZOOM"));
    // Two points; the empty answer that ended the line is no value.
    ASSERT_EQ(line.GetArgs().size(), 2u);
    EXPECT_EQ(line.GetArgs()[1].GetValue()->getPoint3d(), OdGePoint3d(3, 4, 0));
    for (size_t i : {size_t(1), size_t(2)}) {
        // Entries that are not commands, here an expression and an unknown name, carry -1 as their
        // flags and the typed text as their first argument.
        EXPECT_EQ(entries[i]->GetFlags(), -1);
        ASSERT_FALSE(entries[i]->GetArgs().empty());
    }
    EXPECT_EQ(entries[1]->GetArgs()[0].GetValue()->getString().qString(), QStringLiteral("(princ)"));
    EXPECT_EQ(entries[2]->GetArgs()[0].GetValue()->getString().qString(), QStringLiteral("NOSUCHTHING"));
}

} // namespace
