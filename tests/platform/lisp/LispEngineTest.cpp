/*
 * Runs LISP text through the engine and checks the result together with the effects outside it.
 * The fixture loads the module by name, creates the engine through the module's entry points and
 * attaches it to a recording kernel. Its Evaluate turns the result chain into one line of text, so
 * a test can compare values and errors alike. Effects are read from the other recorders:
 * kernel.calls for commands, help and modules, services.printed for console output, and the
 * executor's requests for what (command) sends. The last tests reach the engine directly, by
 * symbol and by function call, with chains built by hand.
 */
#include "LispTestSupport.h"

#include "lisp/HmLispModule.h"

#include "drawing/OdEditor.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/HmCommandExecution.h"
#include "kernel/HmDieselHook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// An executor that keeps each request list as text and answers with a
// result of the test's choice.
class RecordingExecutor : public CHmCommandExecutor
{
public:
    // One string for each call, its items joined by " | ". A string and a point give: 5005 "_LINE"
    // | 5009 (0,0,0).
    QStringList requests;
    CHmDocument* document = nullptr;
    // The code of the single item sent back to the engine. A test sets it to kRtCancel to act as a
    // command the user cancelled.
    int answer = OdResBuf::kRtNone;

    // The executor is registered for exactly as long as the object lives, so a local variable in a
    // test is enough. The test for a command without an executor relies on the destructor having
    // taken it out.
    RecordingExecutor() { SetHmCommandExecutor(this); }
    ~RecordingExecutor() override { SetHmCommandExecutor(nullptr); }

    OdResBufPtr ExecuteResBufList(bool commandParser, CHmDocument* doc,
                                  const CHmSystemServices::CHmExpressionParserData*, OdResBuf* request) override
    {
        document = doc;
        QStringList items;
        for (OdResBufPtr item(request); !item.isNull(); item = item->next()) {
            QString text = QString::number(item->restype());
            switch (item->restype()) {
            case OdResBuf::kRtString: text += QStringLiteral(" \"%1\"").arg(item->getString().qString()); break;
            case OdResBuf::kRtPoint3d: {
                const OdGePoint3d p = item->getPoint3d();
                text += QStringLiteral(" (%1,%2,%3)").arg(p.x).arg(p.y).arg(p.z);
                break;
            }
            case OdResBuf::kRtInt32: text += QStringLiteral(" %1").arg(item->getInt32()); break;
            case OdResBuf::kRtDouble: text += QStringLiteral(" %1").arg(item->getDouble()); break;
            // Items of other types are kept as their bare code, such as the -5002 that (command)
            // alone sends.
            default: break;
            }
            items << text;
        }
        // The prefix marks calls made with commandParser false. The expected texts have no prefix,
        // so they also check that the engine passes true.
        requests << (commandParser ? QString() : QStringLiteral("macro: ")) + items.join(QStringLiteral(" | "));
        return OdResBuf::newRb(answer);
    }
};

// The engine made the way the bridge makes it: the module loaded by name and
// its entry points looked up.
class LispEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module must be registered before the linker can load it by name. A failed assertion
        // ends SetUp early, with the later pointers still null; GoogleTest skips the test body
        // then but still runs TearDown.
        RegisterHmLispModule();
        module = odrxDynamicLinker()->loadModule(OdString(u"VAVUVO.DLL"));
        auto* entries = dynamic_cast<CHmLispEntryPoints*>(module.get());
        ASSERT_NE(entries, nullptr);
        create = reinterpret_cast<CHmCreateLispEngineFn>(entries->FindEntryPoint("CreateVaVUVO"));
        destroy = reinterpret_cast<CHmDeleteLispEngineFn>(entries->FindEntryPoint("DeleteVaVUVO"));
        ASSERT_TRUE(create && destroy);
        engine = create();
        kernel.document = &document;
        kernel.engine = engine;
        // The kernel gets its document and engine first, so it is complete when the engine
        // receives it.
        engine->Attach(&kernel);
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped before the lookup.
        if (destroy)
            destroy(engine);
        // The order matters: the engine is destroyed by a function of the module, so that comes
        // before the module is let go. The fixture's own reference is dropped before the linker is
        // asked to unload.
        module = OdRxModulePtr();
        odrxDynamicLinker()->unloadModule(OdString(u"VAVUVO.DLL"));
    }

    // The result item of one evaluation, as "code" or "code value".
    QString Evaluate(const QString& text, bool wanted = true)
    {
        // The chain starts as a single kRtNone item. When no value is wanted, a successful
        // evaluation reads as 5000, an error as -5001 and a cancel as -5002.
        OdResBufPtr result = OdResBuf::newRb(OdResBuf::kRtNone);
        engine->Evaluate(OdString(text), result, wanted);
        QStringList items;
        for (OdResBufPtr item = result; !item.isNull(); item = item->next()) {
            // Codes the expected texts use: 5005 string, 5010 integer, 5001 real, 5009 point, 5019
            // nil, 5021 T, 5016 and 5017 the start and end of a list, 5018 the dot of a pair.
            // Those without a value here are written as the code alone.
            QString entry = QString::number(item->restype());
            if (item->restype() == OdResBuf::kRtString)
                entry += QStringLiteral(" \"%1\"").arg(item->getString().qString());
            else if (item->restype() == OdResBuf::kRtInt32)
                entry += QStringLiteral(" %1").arg(item->getInt32());
            else if (item->restype() == OdResBuf::kRtDouble)
                entry += QStringLiteral(" %1").arg(item->getDouble());
            else if (item->restype() == OdResBuf::kRtPoint3d)
                entry += QStringLiteral(" (%1,%2,%3)")
                             .arg(item->getPoint3d().x)
                             .arg(item->getPoint3d().y)
                             .arg(item->getPoint3d().z);
            items << entry;
        }
        return items.join(QStringLiteral(" | "));
    }

    LispTestServices services;
    OdStaticRxObject<DrawingOnlyDocument> document;
    RecordingLispKernel kernel;
    OdRxModulePtr module;
    CHmCreateLispEngineFn create = nullptr;
    CHmDeleteLispEngineFn destroy = nullptr;
    // Made by create and given back through destroy, not deleted by the test.
    CHmLispEngine* engine = nullptr;
};

TEST_F(LispEngineTest, ModuleAnswersOnlyItsTwoEntryPoints)
{
    auto* entries = dynamic_cast<CHmLispEntryPoints*>(module.get());
    // Names are matched with their case, so the lower-case spelling finds nothing, and a null name
    // is answered with null.
    EXPECT_EQ(entries->FindEntryPoint("createvavuvo"), nullptr);
    EXPECT_EQ(entries->FindEntryPoint("Other"), nullptr);
    EXPECT_EQ(entries->FindEntryPoint(nullptr), nullptr);
}

TEST_F(LispEngineTest, CommandFunctionDefinesACommandAndRunsWhenCalled)
{
    // The command is defined under its upper-case name without the C: prefix, with 1 as its
    // number. The value of defun, the function's symbol, is echoed because the caller doesn't take
    // it.
    EXPECT_EQ(Evaluate(QStringLiteral("(defun C:hello () (princ \"hi\"))"), false), QStringLiteral("5000"));
    EXPECT_EQ(kernel.calls, QStringList{QStringLiteral("define HELLO 1")});
    EXPECT_EQ(services.printed, QStringLiteral("C:HELLO"));

    // What the bridge runs when the command is issued.
    services.printed.clear();
    Evaluate(QStringLiteral("(C:HELLO) "), false);
    // The first hi is what princ prints; the quoted one is the echo of the value princ returns.
    EXPECT_EQ(services.printed, QStringLiteral("hi\"hi\""));

    // Ending with (princ) keeps the command quiet; redefining keeps its number.
    services.printed.clear();
    // Two expressions in one text: just the last value would be echoed, so the symbol from defun
    // doesn't appear. The closing (princ) then suppresses the echo of the call, which leaves a
    // single hi.
    Evaluate(QStringLiteral("(defun c:HELLO (/ a) (princ \"hi\") (princ)) (c:hello)"), false);
    EXPECT_EQ(services.printed, QStringLiteral("hi"));
    Evaluate(QStringLiteral("(defun C:OTHER () 1)"), false);
    EXPECT_EQ(kernel.calls, (QStringList{QStringLiteral("define HELLO 1"), QStringLiteral("define HELLO 1"),
                                         QStringLiteral("define OTHER 2")}));

    // Help goes to the bridge for a command the engine defined only.
    kernel.calls.clear();
    EXPECT_EQ(Evaluate(QStringLiteral("(setfunhelp \"c:hello\" \"cmds.chm\" \"hello\")")),
              QStringLiteral("5005 \"c:hello\""));
    // No command NONE was defined, so the answer is nil and no help call reaches the kernel; the
    // list checked next has the one for HELLO alone.
    EXPECT_EQ(Evaluate(QStringLiteral("(setfunhelp \"C:NONE\" \"cmds.chm\")")), QStringLiteral("5019"));
    EXPECT_EQ(kernel.calls, QStringList{QStringLiteral("help HELLO cmds.chm hello")});

    // Closing the document takes the engine's commands away.
    kernel.calls.clear();
    engine->BeforeDocumentDestroyed();
    // Sorting makes the check independent of the order in which the engine removes its commands.
    kernel.calls.sort();
    EXPECT_EQ(kernel.calls, (QStringList{QStringLiteral("remove HELLO"), QStringLiteral("remove OTHER")}));
}

TEST_F(LispEngineTest, WantedResultsBecomeRequestItems)
{
    EXPECT_EQ(Evaluate(QStringLiteral("\"text\"")), QStringLiteral("5005 \"text\""));
    EXPECT_EQ(Evaluate(QStringLiteral("(+ 40 2)")), QStringLiteral("5010 42"));
    EXPECT_EQ(Evaluate(QStringLiteral("2.5")), QStringLiteral("5001 2.5"));
    // A list of two or three numbers becomes one point item, with z set to 0 when there are two.
    // Other lists become a bracketed chain, as the mixed list below shows: the pair (1 . 2.5)
    // turns into 5016, 5010 1, 5018, 5001 2.5, 5017 inside the outer brackets.
    EXPECT_EQ(Evaluate(QStringLiteral("'(1 2)")), QStringLiteral("5009 (1,2,0)"));
    EXPECT_EQ(Evaluate(QStringLiteral("'(1 2 3)")), QStringLiteral("5009 (1,2,3)"));
    EXPECT_EQ(Evaluate(QStringLiteral("nil")), QStringLiteral("5019"));
    EXPECT_EQ(Evaluate(QStringLiteral("T")), QStringLiteral("5021"));
    EXPECT_EQ(Evaluate(QStringLiteral("'(\"a\" (1 . 2.5) nil)")),
              QStringLiteral("5016 | 5005 \"a\" | 5016 | 5010 1 | 5018 | 5001 2.5 | 5017 | 5019 | 5017"));
    // Nothing is echoed when the caller takes the value.
    EXPECT_EQ(services.printed, QString());
}

TEST_F(LispEngineTest, ErrorsAndCancelsSetTheirResult)
{
    EXPECT_EQ(Evaluate(QStringLiteral("(car 1)"), false), QStringLiteral("-5001"));
    EXPECT_EQ(services.printed, QStringLiteral("\n; error: bad argument type: consp 1\n"));

    // Escape stops a loop that would never end.
    services.printed.clear();
    // The loop's condition stays true, so it can end only through the break. The value -1 set
    // further down turns the break off again for the evaluations that follow.
    services.breakAfter = 3;
    EXPECT_EQ(Evaluate(QStringLiteral("(while T (setq n 1))"), false), QStringLiteral("-5002"));
    EXPECT_EQ(services.printed, QStringLiteral("\n; error: Function cancelled\n"));

    // Expressions before the error keep their effect.
    services.breakAfter = -1;
    Evaluate(QStringLiteral("(setq kept 5) (undefined)"), false);
    EXPECT_EQ(Evaluate(QStringLiteral("kept")), QStringLiteral("5010 5"));
}

TEST_F(LispEngineTest, CommandSendsItsRequestListToTheDocument)
{
    RecordingExecutor executor;
    EXPECT_EQ(Evaluate(QStringLiteral("(command \"_LINE\" '(0 0) '(3 4) \"\")")), QStringLiteral("5019"));
    ASSERT_EQ(executor.requests.size(), 1);
    EXPECT_EQ(executor.requests[0],
              QStringLiteral("5005 \"_LINE\" | 5009 (0,0,0) | 5009 (3,4,0) | 5005 \"\""));
    EXPECT_EQ(executor.document, &document);

    executor.requests.clear();
    Evaluate(QStringLiteral("(setq r 2.5) (command \"_CIRCLE\" (list 1 2 3) r pause 7 nil)"));
    // The arguments are evaluated first: r gives its real 2.5, the list becomes a point, and pause
    // becomes a string with a single backslash. The closing nil adds no item, so five items
    // arrive.
    EXPECT_EQ(executor.requests,
              QStringList{QStringLiteral("5005 \"_CIRCLE\" | 5009 (1,2,3) | 5001 2.5 | 5005 \"\\\" | 5010 7")});

    // (command) alone cancels what runs.
    executor.requests.clear();
    EXPECT_EQ(Evaluate(QStringLiteral("(command)")), QStringLiteral("5019"));
    EXPECT_EQ(executor.requests, QStringList{QStringLiteral("-5002")});

    // A cancelled command cancels the program; a list that is no point is refused.
    executor.answer = OdResBuf::kRtCancel;
    // The cancel ends the whole text and not just the one expression, so the setq after it doesn't
    // run and the symbol still reads as nil.
    EXPECT_EQ(Evaluate(QStringLiteral("(command \"_LINE\") (setq after 1)")), QStringLiteral("-5002"));
    EXPECT_EQ(Evaluate(QStringLiteral("after")), QStringLiteral("5019"));
    executor.answer = OdResBuf::kRtNone;
    // Four numbers can't form a point, so this fails with the error code although the executor
    // would answer normally again.
    EXPECT_EQ(Evaluate(QStringLiteral("(command \"_LINE\" '(1 2 3 4))")), QStringLiteral("-5001"));
}

TEST_F(LispEngineTest, CommandWithoutAnExecutorFails)
{
    // No RecordingExecutor exists in this test, so nothing is registered to take the request. The
    // message names the command that failed.
    EXPECT_EQ(Evaluate(QStringLiteral("(command \"_LINE\")")), QStringLiteral("-5001"));
    EXPECT_TRUE(services.printed.contains(QLatin1String("; error: command failed: _LINE")));
}

TEST_F(LispEngineTest, LoadFindsFilesByPathAndThroughTheSupportSearch)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tools.lsp"));
    {
        // The inner block closes the file, and so flushes it, before the engine reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are UTF-8 for "été", which checks the decoding of the file. Each escape ends
        // where it should because t, the backslash and the quote aren't hexadecimal digits; a
        // letter from a to f there would be taken into the escape. The file's last expression
        // gives the value of load.
        file.write("; tools\n(defun C:TOOL () (princ \"tool\") (princ))\n(setq loaded \"\xc3\xa9t\xc3\xa9\")\n");
    }
    EXPECT_EQ(Evaluate(QStringLiteral("(load \"%1\")").arg(path)), QStringLiteral("5005 \"été\""));
    EXPECT_EQ(kernel.calls, QStringList{QStringLiteral("define TOOL 1")});

    // A relative name, without its suffix, is found through the support-file search.
    services.files.insert(QStringLiteral("tools.lsp"), path);
    EXPECT_EQ(Evaluate(QStringLiteral("(load \"tools\")")), QStringLiteral("5005 \"été\""));

    // The second argument is the value returned when the file isn't found. The symbol is read in
    // upper case and comes back as the string item "NONE".
    EXPECT_EQ(Evaluate(QStringLiteral("(load \"missing\" 'none)")), QStringLiteral("5005 \"NONE\""));
    services.printed.clear();
    EXPECT_EQ(Evaluate(QStringLiteral("(load \"missing\")")), QStringLiteral("-5001"));
    EXPECT_EQ(services.printed, QStringLiteral("\n; error: LOAD failed: \"missing\"\n"));

    // A file that loads itself ends with the recursion error, not a crash.
    const QString self = folder.filePath(QStringLiteral("self.lsp"));
    {
        QFile file(self);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("(load \"%1\")").arg(self).toUtf8());
    }
    services.printed.clear();
    EXPECT_EQ(Evaluate(QStringLiteral("(load \"%1\")").arg(self)), QStringLiteral("-5001"));
    EXPECT_TRUE(services.printed.contains(QLatin1String("too deep recursion")));
}

TEST_F(LispEngineTest, MenucmdEvaluatesDieselThroughTheHook)
{
    // No evaluator is set yet, and the answer is nil rather than an error.
    EXPECT_EQ(Evaluate(QStringLiteral("(menucmd \"M=$(+,1,2)\")")), QStringLiteral("5019"));
    // The angle brackets show that the value comes from this hook. It receives the text after M=,
    // here $(+,1,2), and the result is <$(+,1,2)>. The request starting with P1= gives nil.
    SetHmDieselEvaluator([this](CHmDocument* doc, const CHmString& text, CHmString& result) {
        EXPECT_EQ(doc, &document);
        result = CHmString(QStringLiteral("<%1>").arg(text.qstring()));
        return true;
    });
    EXPECT_EQ(Evaluate(QStringLiteral("(menucmd \"M=$(+,1,2)\")")), QStringLiteral("5005 \"<$(+,1,2)>\""));
    EXPECT_EQ(Evaluate(QStringLiteral("(menucmd \"P1=+\")")), QStringLiteral("5019"));
    // The lambda holds the fixture's address, so it must be taken out before the fixture is
    // destroyed.
    SetHmDieselEvaluator(nullptr);
}

TEST_F(LispEngineTest, NativeModulesGoThroughTheBridge)
{
    // The kernel refuses modules until the flag is cleared. It records the refused request too,
    // which is why two module calls are expected.
    EXPECT_EQ(Evaluate(QStringLiteral("(xload \"extra\")")), QStringLiteral("-5001"));
    kernel.refuseModules = false;
    EXPECT_EQ(Evaluate(QStringLiteral("(xload \"extra\")")), QStringLiteral("5005 \"extra\""));
    EXPECT_EQ(kernel.calls, (QStringList{QStringLiteral("module extra"), QStringLiteral("module extra")}));
}

} // namespace

namespace {

// Hears the LISP events the editor sends.
class LispEventLog : public OdEditorReactor, public OdEdLispEngineReactor
{
public:
    OdRxClass* isA() const override { return OdEditorReactor::desc(); }
    void lispWillStart(OdEdCommandContext*, const OdString& firstLine) override
    {
        events << QStringLiteral("begin ") + firstLine.qString();
    }
    void lispEnded(OdEdCommandContext*) override { events << QStringLiteral("end"); }
    void lispCancelled(OdEdCommandContext*) override { events << QStringLiteral("cancelled"); }
    QStringList events;
};

TEST_F(LispEngineTest, EachEvaluationBeginsWithItsFirstLineAndEndsOrIsCancelled)
{
    // The editor must be initialized before a reactor is added to it. The log lives on the stack,
    // so it is removed at the end, before the editor is shut down and the log goes out of scope.
    odedInitialize();
    OdStaticRxObject<LispEventLog> log;
    // The log has two reactor bases; the cast picks the one the editor takes, and the removal
    // passes the same one.
    odedEditor()->addReactor(static_cast<OdEditorReactor*>(&log));
    struct EventCase
    {
        const char* text;
        int breakAfter;
        QStringList events;
    };
    // The first text has two expressions but gives one begin, with just its first line, and one
    // end. An evaluation that fails with an error still reports end; the break is what leads to
    // cancelled.
    const EventCase cases[] = {
        {"(+ 1 2)\n(+ 3 4)", -1, {QStringLiteral("begin (+ 1 2)"), QStringLiteral("end")}},
        {"(car 1)", -1, {QStringLiteral("begin (car 1)"), QStringLiteral("end")}},
        {"(while T (setq n 1))", 3, {QStringLiteral("begin (while T (setq n 1))"), QStringLiteral("cancelled")}},
    };
    for (const EventCase& c : cases) {
        log.events.clear();
        services.breakAfter = c.breakAfter;
        Evaluate(QString::fromLatin1(c.text), false);
        EXPECT_EQ(c.events, log.events) << c.text;
    }
    odedEditor()->removeReactor(static_cast<OdEditorReactor*>(&log));
    odedUninitialize();
}

} // namespace

namespace {

// Links the items in the order given and returns the first; an empty list gives a null pointer.
// The items themselves are changed by the linking, so one item shouldn't be put into two chains.
OdResBufPtr Chain(std::initializer_list<OdResBufPtr> items)
{
    OdResBufPtr head;
    OdResBufPtr last;
    for (const OdResBufPtr& item : items) {
        // Null only for the first item, which becomes the head.
        if (last.isNull())
            head = item;
        else
            last->setNext(item.get());
        last = item;
    }
    return head;
}

} // namespace

TEST_F(LispEngineTest, SymbolsAreReadAndSetFromOutside)
{
    Evaluate(QStringLiteral("(setq counted 5 listed '(\"a\" 2.5))"), false);
    OdResBufPtr value;
    // The return value tells success, 0, or failure, -1; the value comes back through the second
    // argument. An unset symbol still counts as success, while a blank name fails.
    ASSERT_EQ(engine->GetSymbol(OdString(u"counted"), value), 0);
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value->restype(), OdResBuf::kRtInt32);
    EXPECT_EQ(value->getInt32(), 5);
    ASSERT_EQ(engine->GetSymbol(OdString(u"never-set"), value), 0);
    EXPECT_EQ(value->restype(), 5019) << "an unset symbol reads as nil";
    EXPECT_EQ(engine->GetSymbol(OdString(u" "), value), -1);

    // A bracketed chain is one list value; a plain item one value.
    OdResBufPtr list = Chain({OdResBuf::newRb(OdResBuf::kRtListBeg), OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(1)),
                              OdResBuf::newRb(OdResBuf::kRtString, OdString(u"b")),
                              OdResBuf::newRb(OdResBuf::kRtListEnd)});
    EXPECT_EQ(engine->PutSymbol(OdString(u"given"), list.get()), 0);
    EXPECT_EQ(Evaluate(QStringLiteral("given")), QStringLiteral("5016 | 5010 1 | 5005 \"b\" | 5017"));
    OdResBufPtr real = OdResBuf::newRb(OdResBuf::kRtDouble, 0.5);
    // Setting the symbol again replaces the list given before, so one item is read back and not an
    // addition to the old chain.
    EXPECT_EQ(engine->PutSymbol(OdString(u"given"), real.get()), 0);
    EXPECT_EQ(Evaluate(QStringLiteral("given")), QStringLiteral("5001 0.5"));
    EXPECT_EQ(engine->PutSymbol(OdString(u"T"), real.get()), -1) << "T and nil keep their values";
    EXPECT_EQ(engine->PutSymbol(OdString(u"nil"), real.get()), -1);
}

TEST_F(LispEngineTest, InvokeCallsAFunctionByNameWithTheChainsValues)
{
    Evaluate(QStringLiteral("(defun twice (x) (* 2 x)) (defun broken () (car 5))"), false);
    // Cleared so that the check at the end sees messages from Invoke alone. It expects exactly
    // one, from broken: the other refused calls return -1 without printing.
    services.printed.clear();
    struct Case
    {
        OdResBufPtr call;
        int answer;
        QString result;
    };
    // The first item names the function and the rest are its arguments: "twice" with 21 gives 42,
    // written as 5010 42. The chains that must fail have an unknown name, a special form, a number
    // in place of the name, and a function that raises an error.
    const Case cases[] = {
        {Chain({OdResBuf::newRb(OdResBuf::kRtString, OdString(u"twice")), OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(21))}),
         0, QStringLiteral("5010 42")},
        {Chain({OdResBuf::newRb(OdResBuf::kRtString, OdString(u"strcat")), OdResBuf::newRb(OdResBuf::kRtString, OdString(u"a")),
                OdResBuf::newRb(OdResBuf::kRtString, OdString(u"b"))}),
         0, QStringLiteral("5005 \"ab\"")},
        {Chain({OdResBuf::newRb(OdResBuf::kRtString, OdString(u"no-such-function"))}), -1, QString()},
        // Special forms take their arguments unevaluated: no function to call.
        {Chain({OdResBuf::newRb(OdResBuf::kRtString, OdString(u"setq")), OdResBuf::newRb(OdResBuf::kRtString, OdString(u"x"))}),
         -1, QString()},
        {Chain({OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(1))}), -1, QString()},
        {Chain({OdResBuf::newRb(OdResBuf::kRtString, OdString(u"broken"))}), -1, QString()},
    };
    for (const Case& c : cases) {
        OdResBufPtr result;
        EXPECT_EQ(engine->Invoke(c.call.get(), result), c.answer) << c.call->getString().qString().toStdString();
        // The result is looked at only after a success; it isn't checked for calls that return -1.
        if (c.answer == 0) {
            ASSERT_FALSE(result.isNull());
            EXPECT_EQ(result->restype() == OdResBuf::kRtString
                          ? QStringLiteral("5005 \"%1\"").arg(result->getString().qString())
                          : QStringLiteral("%1 %2").arg(result->restype()).arg(result->getInt32()),
                      c.result);
        }
    }
    OdResBufPtr none;
    EXPECT_EQ(engine->Invoke(nullptr, none), -1);
    // The failing function's error is reported as at the command line, and the engine goes on.
    EXPECT_EQ(services.printed, QStringLiteral("\n; error: bad argument type: consp 5\n"));
    EXPECT_EQ(Evaluate(QStringLiteral("(twice 4)")), QStringLiteral("5010 8"));
}
