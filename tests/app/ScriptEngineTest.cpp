#include "AppTestSupport.h"
#include "NamedPipe.h"
#include "TestEnvironment.h"

#include "app/CHmBatchRun.h"
#include "app/CHmScriptEngineImpl.h"
#include "drawing/HmFileName.h"
#include "drawing/OdError.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/HmCommandExecution.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using AppTest::StartedServices;

QString WriteScript(const char* name, const QByteArray& content)
{
    const QString folder = OrlixTest::HomeFolder() + QStringLiteral("/scripts");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// The texts of a request list's raw lines; "<refused>" for a line not taken,
// "<end>" for its end item.
std::vector<QString> Lines(const OdResBuf* chain)
{
    std::vector<QString> lines;
    for (const OdResBuf* item = chain; item; item = item->next().get())
        lines.push_back(item->restype() == OdResBuf::kRtText        ? item->getString().qString()
                        : item->restype() == kHmScriptRefusedLine ? QStringLiteral("<refused>")
                                                                   : QStringLiteral("<end>"));
    return lines;
}

struct ScriptCase
{
    const char* name;
    QByteArray content;
    std::vector<QString> lines;
    // The file's line of each raw text item.
    std::vector<int> fileLines;
};

TEST(ReadScriptFile, TurnsLinesIntoRawTextItems)
{
    const QString longLine(10000, QLatin1Char('x'));
    const ScriptCase cases[] = {
        // A blank line is an Enter; a line that begins with ";" is a comment.
        {"basic.scr", "LINE\n\n;comment\n", {"LINE\n", "\n", "<end>"}, {1, 2}},
        // Leading blanks stay, trailing blanks and line ends go.
        {"blanks.scr", "  ZOOM E  \n", {"  ZOOM E\n", "<end>"}, {1}},
        {"windows.scr", "CIRCLE\r\n0,0\r\n", {"CIRCLE\n", "0,0\n", "<end>"}, {1, 2}},
        {"noend.scr", "LAST", {"LAST\n", "<end>"}, {1}},
        // A line past 8191 bytes is not taken: the list ends there, with
        // nothing of it or after it.
        {"long.scr", "FIRST\n" + longLine.toLatin1() + "\nNEXT\n", {"FIRST\n", "<refused>", "<end>"}, {1, 2}},
        {"longlisp.scr", "(setq note \"" + longLine.toLatin1() + "\") _ERASE _ALL  _QSAVE\n", {"<refused>", "<end>"},
         {1}},
        {"longlast.scr", longLine.toLatin1(), {"<refused>", "<end>"}, {1}},
        // 8191 bytes are taken, and blanks and line ends past them are
        // dropped as on any line.
        {"bound.scr", QByteArray(8191, 'y') + "   \r\nNEXT\n",
         {QString(8191, QLatin1Char('y')) + QLatin1Char('\n'), "NEXT\n", "<end>"}, {1, 2}},
        {"boundlast.scr", QByteArray(8191, 'y'), {QString(8191, QLatin1Char('y')) + QLatin1Char('\n'), "<end>"}, {1}},
        // The rest of a long comment is no command.
        {"longcomment.scr", ";" + longLine.toLatin1() + "\nNEXT\n", {"NEXT\n", "<end>"}, {2}},
        {"utf8.scr", "TEXT Straße ÆØÅ\n", {QStringLiteral("TEXT Straße ÆØÅ\n"), "<end>"}, {1}},
        // Not UTF-8: the bytes are kept, so that a file name reaches its
        // file; a prompt for text reads them as 8-bit letters (PROBE below).
        {"latin1.scr", "TEXT Caf\xe9 \xc6\n", {HmFileName::Decode("TEXT Caf\xe9 \xc6\n"), "<end>"}, {1}},
        // Only comments: no list at all.
        {"comments.scr", ";one\n;two\n", {}, {}},
        {"empty.scr", "", {}, {}},
    };
    for (const ScriptCase& c : cases) {
        OdResBufPtr chain;
        std::vector<int> fileLines{99};
        ASSERT_TRUE(ReadScriptFile(WriteScript(c.name, c.content), chain, nullptr, &fileLines)) << c.name;
        EXPECT_EQ(Lines(chain.get()), c.lines) << c.name;
        EXPECT_EQ(fileLines, c.fileLines) << c.name;
    }
    OdResBufPtr chain = OdResBuf::newRb(OdResBuf::kRtText, OdString(u"stale"));
    EXPECT_FALSE(ReadScriptFile(OrlixTest::HomeFolder() + QStringLiteral("/no/such.scr"), chain));
    EXPECT_TRUE(chain.isNull());
}

// A named pipe would wait for a writer, a device would never end: both are
// refused before they are opened, with the reason.
TEST(ReadScriptFile, RefusesWhatIsNoRegularFile)
{
    const QString pipe = OrlixTest::MakeNamedPipe(QStringLiteral("script-pipe"), QStringLiteral("pipe.scr"));
    ASSERT_FALSE(pipe.isEmpty());
    for (const QString& path : {pipe, QStringLiteral("/dev/zero"), OrlixTest::HomeFolder()}) {
        OdResBufPtr chain;
        QString why;
        bool read = true;
        ASSERT_TRUE(OrlixTest::Bounded(pipe, [&] { read = ReadScriptFile(path, chain, &why); }))
            << path.toStdString() << ": the read waited";
        EXPECT_FALSE(read) << path.toStdString();
        EXPECT_TRUE(chain.isNull());
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
    }
}

class ScriptEngine : public StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        AddProbeCommand();
        CHmString name;
        CHmString error;
        document = services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, name, error);
        ASSERT_NE(document, nullptr);
    }
    void TearDown() override
    {
        services->GetDocumentManager()->CloseAllDocuments();
        StartedServices::TearDown();
    }

    CHmDocument* document = nullptr;
};

TEST_F(ScriptEngine, LeavesTheScriptInTheCommandContextAndRemembersIt)
{
    CHmScriptEngine* engine = document->GetHmScriptEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->RerunScript());
    EXPECT_TRUE(document->GetHmCommandContext()->GetArbitraryObject().isNull());

    const QString path = WriteScript("probe.scr", "PROBE first\n");
    ASSERT_TRUE(engine->RunScript(path));
    OdResBufPtr held = OdResBuf::cast(document->GetHmCommandContext()->GetArbitraryObject().get());
    EXPECT_EQ(Lines(held.get()), (std::vector<QString>{"PROBE first\n", "<end>"}));
    EXPECT_TRUE(probes.empty());

    // A readable file without lines only drops what the context held.
    ASSERT_TRUE(engine->RunScript(WriteScript("quiet.scr", ";nothing\n")));
    EXPECT_TRUE(document->GetHmCommandContext()->GetArbitraryObject().isNull());

    // A file that cannot be read leaves the context alone and is remembered.
    ASSERT_TRUE(engine->RunScript(path));
    QFile::remove(path);
    EXPECT_FALSE(engine->RunScript(path));
    EXPECT_FALSE(document->GetHmCommandContext()->GetArbitraryObject().isNull());
    EXPECT_FALSE(engine->RerunScript());
    EXPECT_EQ(static_cast<CHmScriptEngineImpl*>(engine)->GetScriptFile().qstring(), path);
}

TEST_F(ScriptEngine, RunsTheLinesAsCommandLineInputOfTheDocument)
{
    // Long, but within a line's bound.
    const QString longValue(8000, QLatin1Char('v'));
    bool runningSeen = false;
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"APPTESTS"), OdString(u"_CHECK"),
                                                                OdString(u"CHECK"), 0,
                                                                [&](OdEdCommandContext*) {
                                                                    runningSeen = document->GetHmScriptEngine()
                                                                                      ->IsRunning();
                                                                })
                                  .get());
    const QString path = WriteScript("run.scr", "; a script\nPROBE\nalpha\nCHECK\nPROBE " + longValue.toLatin1()
                                                    + "\nPROBE Caf\xe9\n");
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, u"_LOADSCRIPT",
                       OdResBuf::kRtString, reinterpret_cast<const OdChar*>(path.utf16()), OdResBuf::kRtNone);
    EXPECT_FALSE(HmIsErrorResult(result.get()));
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0], OdString(u"alpha"));
    EXPECT_EQ(probes[1].qString(), longValue);
    EXPECT_EQ(probes[2].qString(), QStringLiteral("Café"));
    EXPECT_TRUE(runningSeen);
    EXPECT_FALSE(document->GetHmScriptEngine()->IsRunning());
    EXPECT_TRUE(document->GetHmCommandContext()->GetArbitraryObject().isNull());
}

// Scripts run with _LOADSCRIPT in a drawing, with a command MARK that counts
// its runs; what they print is kept.
class ScriptsInADrawing : public AppTest::ServicesWithDocument
{
protected:
    explicit ScriptsInADrawing(const char16_t* commandGroup) : ServicesWithDocument(commandGroup) {}
    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        AddCommand(u"_MARK", u"MARK", [this] { ++marks; });
        AddCommands();
        OpenNewDrawing();
    }
    virtual void AddCommands() {}
    void Load(const QString& path)
    {
        OdResBufPtr result;
        ExecuteCommandList(result, true, HmActiveDocument(), nullptr, OdResBuf::kRtString, u"_LOADSCRIPT",
                           OdResBuf::kRtString, reinterpret_cast<const OdChar*>(path.utf16()), OdResBuf::kRtNone);
    }
    QString Printed() const { return frame->commandWindow.output; }

    int marks = 0;
};

// A script that loads itself would nest without end; it stops at the limit
// with a message, and the scripts around it finish.
class ScriptNesting : public ScriptsInADrawing
{
protected:
    ScriptNesting() : ScriptsInADrawing(u"NESTTESTS") {}
};

TEST_F(ScriptNesting, AScriptThatLoadsItselfStopsAtTheLimit)
{
    const QString path = OrlixTest::MakeFolder(QStringLiteral("selfload")) + QStringLiteral("/self.scr");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MARK\n_LOADSCRIPT " + path.toUtf8() + "\nMARK\n");
    file.close();

    Load(path);
    // Each run marks once before it loads the next and once after.
    EXPECT_EQ(marks, 2 * kHmMaxScriptNesting);
    EXPECT_TRUE(Printed().contains(QStringLiteral("Scripts are nested too deep"))) << Printed().toStdString();
    EXPECT_EQ(CHmScriptNesting::Depth(), 0);
    EXPECT_FALSE(document->GetHmScriptEngine()->IsRunning());

    // With the nesting undone, scripts run again.
    marks = 0;
    Load(WriteScript("plain.scr", "MARK\n"));
    EXPECT_EQ(marks, 1);
}

// A script stops at its first failing line: the rest is dropped, and the
// command line names the script and the line, whatever went wrong there.
class ScriptStops : public ScriptsInADrawing
{
protected:
    ScriptStops() : ScriptsInADrawing(u"STOPTESTS") {}
    void AddCommands() override
    {
        AddCommand(u"_FAIL", u"FAIL", [] { throw OdError(eNotApplicable, OdString(u"it broke")); });
        AddCommand(u"_GIVEUP", u"GIVEUP", [] { throw OdEdCancel(); });
    }
};

TEST_F(ScriptStops, AtTheFirstFailingLineWithItsFileAndLine)
{
    const QString inner = WriteScript("inner.scr", "MARK\nNOSUCH\nMARK\n");
    struct Case
    {
        const char* name;
        QByteArray content;
        int marks;
        QString message; // after the script's path
    } cases[] = {
        {"unknown.scr", "; header\nMARK\n;note\nNOSUCH\nMARK\n", 1,
         ", line 4: Unrecognized command \"NOSUCH\". The script stopped."},
        {"failed.scr", "MARK\nFAIL\nMARK\n", 1, ", line 2: FAIL failed: it broke. The script stopped."},
        {"cancelled.scr", "GIVEUP\nMARK\n", 0, ", line 1: GIVEUP was cancelled. The script stopped."},
        // A line past 8191 bytes stops the script before any of it runs.
        {"long.scr", "MARK\n" + QByteArray(9000, 'N') + "\nMARK\n", 1,
         ", line 2: The line is longer than 8191 bytes; none of it was run. The script stopped."},
        // A script it runs stops at its own line; the one around it goes on.
        {"outer.scr", "MARK\n_LOADSCRIPT " + inner.toUtf8() + "\nMARK\n", 3,
         ", line 2: Unrecognized command \"NOSUCH\". The script stopped."},
    };
    for (const Case& c : cases) {
        marks = 0;
        frame->commandWindow.output.clear();
        const QString path = WriteScript(c.name, c.content);
        Load(path);
        const QString file = QDir::toNativeSeparators(QString(c.name) == QLatin1String("outer.scr") ? inner : path);
        EXPECT_EQ(marks, c.marks) << c.name;
        EXPECT_TRUE(Printed().contains(file + c.message)) << c.name << ": " << Printed().toStdString();
        EXPECT_EQ(Printed().count(QStringLiteral("The script stopped.")), 1) << c.name;
        EXPECT_FALSE(document->GetHmScriptEngine()->IsRunning()) << c.name;
    }
}

// A command of the script that opens another drawing takes the rest of the
// script there: it still runs as a script, and still stops at its line.
TEST_F(ScriptStops, TheRestOfAScriptInAnotherDrawingStopsAtItsLine)
{
    const QString path = WriteScript("new.scr", "_NEW\nMARK\nNOSUCH\nMARK\n");
    Load(path);
    ASSERT_NE(HmActiveDocument(), document);
    EXPECT_EQ(marks, 1);
    EXPECT_TRUE(Printed().contains(QDir::toNativeSeparators(path) + ", line 3: Unrecognized command"))
        << Printed().toStdString();
}

// Typed input that fails is no script: nothing is named or stopped.
TEST_F(ScriptStops, TypedInputNamesNoScript)
{
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText, u"NOSUCH\nMARK\n", OdResBuf::kRtNone);
    EXPECT_EQ(marks, 1);
    EXPECT_FALSE(Printed().contains(QStringLiteral("The script stopped.")));
}

// The start-up script of a batch run: a run that fails ends with its code
// at once; one that ends leaves the program running, and a script the user
// runs afterwards fails nothing.
class BatchRun : public ScriptStops
{
protected:
    std::vector<int> exits;
};

TEST_F(BatchRun, EndsWithItsCodeWhenTheStartupScriptFails)
{
    struct Case
    {
        const char* name;
        const char* content; // null: the script was not found
        bool unreadable;
        bool failed;
    } cases[] = {
        {"good.scr", "MARK\nMARK\n", false, false},
        {"bad.scr", "MARK\nNOSUCH\nMARK\n", false, true},
        {"nested.scr", "_LOADSCRIPT {inner}\nMARK\n", false, true},
        {"missing.scr", nullptr, false, true},
        {"unreadable.scr", "MARK\n", true, true},
    };
    const QString inner = WriteScript("inner-bad.scr", "NOSUCH\n");
    for (const Case& c : cases) {
        exits.clear();
        marks = 0;
        CHmBatchRun batch(true, [this](int code) { exits.push_back(code); });
        QString path;
        if (c.content) {
            path = WriteScript(c.name, QByteArray(c.content).replace("{inner}", inner.toUtf8()));
            if (c.unreadable)
                QFile::remove(path);
        }
        batch.ScriptTaken(CHmString(path));
        if (!path.isEmpty())
            Load(path);
        if (c.failed) {
            EXPECT_EQ(exits, std::vector<int>{CHmBatchRun::kExitScriptFailed}) << c.name;
            EXPECT_TRUE(batch.HasFailed()) << c.name;
        } else {
            EXPECT_TRUE(exits.empty()) << c.name;
            EXPECT_TRUE(batch.HasFinished()) << c.name;
            EXPECT_EQ(marks, 2) << c.name;
            // A script of the user's after the batch script fails nothing.
            Load(WriteScript("later.scr", "NOSUCH\n"));
            EXPECT_TRUE(exits.empty()) << c.name;
        }
    }
    // Not a batch run: nothing ends the run.
    exits.clear();
    CHmBatchRun interactive(false, [this](int code) { exits.push_back(code); });
    interactive.ScriptTaken(CHmString());
    Load(WriteScript("typed.scr", "NOSUCH\n"));
    EXPECT_TRUE(exits.empty());
}

TEST_F(BatchRun, NobodyAnswersUntilTheScriptEndsAndASignalAfterItEndsTheRunAsAQuit)
{
    struct Case
    {
        const char* what;
        bool batch;
        const char* content; // null: no script was taken
        bool answersBefore;  // a box may wait before the signal
        bool quitsOnSignal;
    } cases[] = {
        {"an interactive run", false, nullptr, true, false},
        {"a batch run before its script", true, nullptr, false, true},
        {"a batch run whose script ended", true, "MARK\n", true, true},
        {"a batch run whose script failed", true, "NOSUCH\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHmBatchRun run(c.batch, [this](int code) { exits.push_back(code); });
        if (c.content) {
            const QString path = WriteScript("signal.scr", c.content);
            run.ScriptTaken(CHmString(path));
            Load(path);
        }
        EXPECT_EQ(!run.NobodyAnswers(), c.answersBefore);
        EXPECT_EQ(run.EndsOnRequest(), c.quitsOnSignal);
        // Once a signal ends a batch run, nobody answers any box.
        EXPECT_EQ(run.NobodyAnswers(), c.batch);
    }
}

} // namespace
