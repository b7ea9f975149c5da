/*
 * Exercises the command stack: registering, looking up, removing and running commands, and the
 * notifications that go with them. Recording reactors, registered with the stack or the editor,
 * write what they hear into one shared log, and the tests compare that log with an exact sequence,
 * so order matters as much as content. The fixture takes the stack after the editor is up and lets
 * go of it before the editor goes down. The last test covers the context that is handed to a
 * running command.
 */
#include "EdTestSupport.h"

#include "drawing/OdError.h"

#include <stdexcept>

using Log = std::vector<std::string>;

namespace {

// Builds a command without registering it. With no work given it holds an empty function, which is
// enough for tests that look commands up and never run them.
OdEdCommandPtr makeCommand(const char* group, const char* global, const char* local,
                           OdEdFunctionCommand::Function work = nullptr)
{
    return OdEdFunctionCommand::createObject(group, global, local, 0, std::move(work));
}

// Maps a null command to a fixed text, so that a failed lookup can stand in a table of expected
// names and be compared as a string.
std::string globalNameOf(const OdEdCommandPtr& command)
{
    return command.isNull() ? std::string("(none)") : RecordingReactor::str(command->globalName());
}

} // namespace

class EdCommandStackTest : public EdFixture
{
protected:
    // The base class goes first: odedRegCmds has no stack to give before odedInitialize has run.
    void SetUp() override
    {
        EdFixture::SetUp();
        stack = odedRegCmds();
    }
    // The reference is dropped first, so that the fixture does not hold the stack beyond
    // odedUninitialize.
    void TearDown() override
    {
        stack = nullptr;
        EdFixture::TearDown();
    }

    OdEdCommandStackPtr stack;
    Log log;
};

TEST_F(EdCommandStackTest, LookupByGlobalOrLocalNameIgnoresCaseAndHonoursFlagsAndGroup)
{
    stack->addCommand(makeCommand("CORE", "_LINE", "LINE"));
    stack->addCommand(makeCommand("CORE", "_CIRCLE", "KREIS"));
    stack->addCommand(makeCommand("CORE", "_SAME", "SAME_OLD"));
    // A later group: its global name KREIS is another command's local name.
    stack->addCommand(makeCommand("EXTRA", "KREIS", "K2"));
    // CORE and EXTRA now share the global name _SAME, which is allowed across groups. The
    // differing local names let the end of the test tell which of the two was found.
    stack->addCommand(makeCommand("EXTRA", "_SAME", "SAME_NEW"));

    struct Case
    {
        const char* name;
        int flags;
        const char* group;
        const char* expected;
    };
    // An empty group searches all groups, a named one only itself, and group names ignore case
    // too. Take "kreis": as a local name it finds _CIRCLE; with both kinds allowed it finds the
    // command whose global name is KREIS; limited to "core" it finds _CIRCLE again, since KREIS
    // lives in EXTRA.
    const Case cases[] = {
        {"_line", OdEdCommandStack::kGlobalOrLocal, "", "_LINE"},
        {"Line", OdEdCommandStack::kLocalName, "", "_LINE"},
        {"LINE", OdEdCommandStack::kGlobalName, "", "(none)"},
        {"_LINE", OdEdCommandStack::kLocalName, "", "(none)"},
        {"k2", 0, "", "KREIS"}, // 0 means both kinds of name
        {"kreis", OdEdCommandStack::kGlobalOrLocal, "", "KREIS"}, // global names first
        {"kreis", OdEdCommandStack::kLocalName, "", "_CIRCLE"},
        {"kreis", OdEdCommandStack::kGlobalOrLocal, "core", "_CIRCLE"},
        {"_line", OdEdCommandStack::kGlobalOrLocal, "EXTRA", "(none)"},
        {"_line", OdEdCommandStack::kGlobalOrLocal, "NOSUCHGROUP", "(none)"},
        {"_same", OdEdCommandStack::kGlobalName, "", "_SAME"},
        {"nosuch", OdEdCommandStack::kGlobalOrLocal, "", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in '" + c.group + "'");
        EXPECT_EQ(c.expected, globalNameOf(stack->lookupCmd(c.name, c.flags, c.group)));
    }
    // The most recently created group answers first.
    EXPECT_EQ("SAME_NEW", RecordingReactor::str(stack->lookupCmd("_same")->localName()));
}

TEST_F(EdCommandStackTest, AGlobalNameClashWithinAGroupRaisesAndLeavesTheStackAsItWas)
{
    // The reactor is there before the first command, so its log proves which additions took
    // effect.
    RecordingReactorPtr r = makeReactor("r", &log);
    stack->addReactor(r);
    OdEdCommandPtr first = makeCommand("CORE", "_LINE", "LINE");
    stack->addCommand(first);

    try {
        // Differs from _LINE in case alone, which is still a clash within CORE.
        stack->addCommand(makeCommand("CORE", "_line", "STRICH"));
        FAIL() << "no error for a clash";
    } catch (const OdError& e) {
        EXPECT_EQ(eDuplicateKey, e.code());
    }
    // Compares the pointer, not the name: the first command itself must still be registered, not a
    // replacement with an equal name. The refused command must not be reachable by its local name
    // either.
    EXPECT_EQ(first.get(), stack->lookupCmd("_LINE").get());
    EXPECT_TRUE(stack->lookupCmd("STRICH").isNull());

    // The same name in another group is no clash.
    stack->addCommand(makeCommand("OTHER", "_LINE", "LINE"));
    // Two entries, one for CORE and one for OTHER. The refused addition between them was not
    // announced.
    EXPECT_EQ((Log{"r added:_LINE", "r added:_LINE"}), log);

    try {
        stack->addCommand(makeCommand("CORE", "", "NONAME"));
        FAIL() << "no error for an empty name";
    } catch (const OdError& e) {
        EXPECT_EQ(eInvalidInput, e.code());
    }
}

TEST_F(EdCommandStackTest, RemovingAGroupOrACommandAnnouncesEachCommandAndLeavesTheRest)
{
    stack->addCommand(makeCommand("PdfUnderlay", "_PDFATTACH", "PDFATTACH"));
    stack->addCommand(makeCommand("PdfUnderlay", "_PDFCLIP", "PDFCLIP"));
    stack->addCommand(makeCommand("CORE", "_LINE", "LINE"));
    stack->addCommand(makeCommand("CORE", "_MOVE", "MOVE"));
    // Registered after the commands, so the log holds removals alone.
    RecordingReactorPtr r = makeReactor("r", &log);
    stack->addReactor(r);

    // Spelled in another case than at registration, as is the command removed next. The unknown
    // group and the unknown command after them must pass without an error and without a
    // notification.
    stack->removeGroup("PDFUNDERLAY");
    stack->removeCmd("core", "_move");
    stack->removeGroup("NoSuchGroup");
    stack->removeCmd("CORE", "_NOSUCH");

    EXPECT_EQ((Log{"r removed:_PDFATTACH", "r removed:_PDFCLIP", "r removed:_MOVE"}), log);
    EXPECT_TRUE(stack->lookupCmd("PDFCLIP").isNull());
    EXPECT_TRUE(stack->lookupCmd("MOVE").isNull());
    EXPECT_FALSE(stack->lookupCmd("LINE").isNull());

    std::vector<std::string> groups;
    // The outer iterator gives one dictionary of commands for each group. PdfUnderlay must be gone
    // altogether rather than remain as an empty group, and CORE must have shrunk from two commands
    // to one.
    for (OdRxDictionaryIteratorPtr it = stack->newGroupIterator(); !it->done(); it->next()) {
        groups.push_back(RecordingReactor::str(it->getKey()));
        OdRxDictionaryPtr commands = it->object();
        EXPECT_EQ(1u, commands->numEntries());
        EXPECT_TRUE(commands->has("_line"));
    }
    EXPECT_EQ(std::vector<std::string>{"CORE"}, groups);
}

TEST_F(EdCommandStackTest, TheIteratorWalksEveryCommandGroupByGroupOverASnapshot)
{
    stack->addCommand(makeCommand("A", "_ONE", "ONE"));
    stack->addCommand(makeCommand("B", "_TWO", "TWO"));
    // Added after group B exists, yet expected before _TWO: the walk finishes one group before it
    // goes on to the next.
    stack->addCommand(makeCommand("A", "_THREE", "THREE"));

    std::vector<std::string> names;
    for (OdRxIteratorPtr it = stack->newIterator(); !it->done(); it->next()) {
        names.push_back(globalNameOf(OdEdCommandPtr(it->object())));
        // Runs on each step; from the second step on the group is already gone and the call does
        // nothing. _TWO is still delivered at the end, so the iterator has to keep its commands
        // alive itself.
        stack->removeGroup("B"); // does not disturb the walk
    }
    EXPECT_EQ((std::vector<std::string>{"_ONE", "_THREE", "_TWO"}), names);
}

TEST_F(EdCommandStackTest, ExecutionNotifiesStackAndEditorReactorsAroundTheCommand)
{
    RecordingReactorPtr own = makeReactor("own", &log);
    RecordingReactorPtr quitter = makeReactor("quitter", &log);
    RecordingReactorPtr victim = makeReactor("victim", &log);
    RecordingReactorPtr viaEditor = makeReactor("editor", &log);
    RecordingReactorPtr both = makeReactor("both", &log);
    stack->addReactor(own);
    stack->addReactor(quitter);
    stack->addReactor(victim);
    stack->addReactor(both);
    editor()->addReactor(viaEditor);
    editor()->addReactor(both); // registered twice, hears each event once

    OdEdCommandPtr command = makeCommand("CORE", "_LINE", "LINE", [&](OdEdCommandContext* context) {
        log.push_back(context ? "run with context" : "run");
        // Removal in the middle of a run is announced at once, which puts the "removed" entries
        // between the run and the "ended" entries.
        stack->removeCmd("CORE", "_LINE"); // the stack keeps it alive for the run
    });
    stack->addCommand(command);
    // Drops the "added" entries. The hook below is set only after this point because it fires
    // once, on the next event of any kind, and the addition would have used it up.
    log.clear();
    OdDbCommandContextPtr context = OdDbCommandContext::createObject(nullptr);
    // quitter removes itself and victim when the command starts.
    quitter->onEvent = [&](RecordingReactor* self) {
        // Both removals happen while the start event is being handed round. The victim has not
        // been reached yet, so it must not hear the event at all.
        stack->removeReactor(self);
        stack->removeReactor(victim);
    };

    stack->executeCommand(command, context);

    // Reactors of the stack come first, in order of registration, then those of the editor. The
    // reactor registered with both is heard in its place among the stack's and not again among the
    // editor's. The quitter appears once, the victim never.
    const Log expected{"own start:_LINE",      "quitter start:_LINE", "both start:_LINE",
                       "editor start:_LINE",   "run with context",    "own removed:_LINE",
                       "both removed:_LINE",   "editor removed:_LINE", "own ended:_LINE",
                       "both ended:_LINE",     "editor ended:_LINE"};
    EXPECT_EQ(expected, log);
}

TEST_F(EdCommandStackTest, ACancelAndOtherErrorsAreAnnouncedApartAndRethrown)
{
    RecordingReactorPtr r = makeReactor("r", &log);
    editor()->addReactor(r);

    struct Case
    {
        const char* what;
        std::function<void()> raise;
        const char* expectedEvent;
    };
    // Only OdEdCancel counts as a cancel. A keyword that escapes from a command is a failure like
    // any other exception, including one that is no OdError.
    const Case cases[] = {
        {"cancel", [] { throw OdEdCancel(); }, "r cancelled:_CMD"},
        {"keyword", [] { throw OdEdKeyword(0, "_Undo"); }, "r failed:_CMD"},
        {"error", [] { throw OdError(eInvalidInput); }, "r failed:_CMD"},
        {"foreign", [] { throw std::runtime_error("boom"); }, "r failed:_CMD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        OdEdCommandPtr command = makeCommand("CORE", "_CMD", "CMD", [&](OdEdCommandContext*) { c.raise(); });
        bool rethrown = false;
        try {
            // The command was never added to the stack and there is no context; neither is needed
            // to run it.
            odedRegCmds()->executeCommand(command, nullptr);
        } catch (const OdEdCancel&) {
            // Each handler accepts only the row that threw its type, so an exception that arrives
            // as another type leaves the flag false. The specific classes stand before OdError,
            // whose handler would also take whatever derives from it.
            rethrown = std::string(c.what) == "cancel";
        } catch (const OdEdKeyword& e) {
            rethrown = std::string(c.what) == "keyword" && e.keywordIndex() == 0;
        } catch (const OdError& e) {
            rethrown = std::string(c.what) == "error" && e.code() == eInvalidInput;
        } catch (const std::runtime_error&) {
            rethrown = std::string(c.what) == "foreign";
        }
        EXPECT_TRUE(rethrown);
        EXPECT_EQ((Log{"r start:_CMD", c.expectedEvent}), log);
    }
}

TEST_F(EdCommandStackTest, AnUnknownNameIsOfferedToTheReactorsUntilOneSuppliesACommand)
{
    RecordingReactorPtr silent = makeReactor("silent", &log);
    RecordingReactorPtr supplier = makeReactor("supplier", &log);
    RecordingReactorPtr late = makeReactor("late", &log);
    supplier->supplied = makeCommand("ADHOC", "_FOO", "FOO");
    late->supplied = makeCommand("ADHOC", "_BAR", "BAR");
    stack->addReactor(silent);
    editor()->addReactor(supplier);
    editor()->addReactor(late);

    // The stack's reactors are asked before the editor's, and the first command returned ends the
    // search. That is why the late reactor, which could supply one as well, has no entry in the
    // log.
    OdEdCommandPtr found = odedFireUnknownCommand(stack, "foo", nullptr);
    EXPECT_EQ(supplier->supplied.get(), found.get());
    EXPECT_EQ((Log{"silent unknown:foo", "supplier unknown:foo"}), log);
    EXPECT_TRUE(stack->lookupCmd("FOO").isNull()); // supplied, not registered

    editor()->removeReactor(supplier);
    editor()->removeReactor(late);
    // Only the silent reactor is left and it returns null, so the result is null. A null stack is
    // accepted too.
    EXPECT_TRUE(odedFireUnknownCommand(stack, "foo", nullptr).isNull());
    EXPECT_TRUE(odedFireUnknownCommand(nullptr, "foo", nullptr).isNull());
}

TEST(EdCommandContext, CarriesUserInputDatabaseAndArbitraryData)
{
    // This test has no fixture, so it starts and ends the editor itself. The inner block makes the
    // context and the data objects go away before odedUninitialize.
    odedInitialize();
    {
        OdDbCommandContextPtr context = OdDbCommandContext::createObject(nullptr);
        EXPECT_EQ(nullptr, context->userIO());
        EXPECT_EQ(nullptr, context->dbUserIO());
        EXPECT_EQ(nullptr, context->database());

        // Further contexts serve merely as handy reference-counted objects to store.
        OdRxObjectPtr first = OdDbCommandContext::createObject(nullptr);
        OdRxObjectPtr second = OdDbCommandContext::createObject(nullptr);
        context->setArbitraryData("Key", first);
        EXPECT_EQ(first.get(), context->arbitraryData("Key").get());
        EXPECT_TRUE(context->arbitraryData("KEY").isNull()); // keys keep their case
        context->setArbitraryData("Key", second);
        EXPECT_EQ(second.get(), context->arbitraryData("Key").get());
        // One reference is held here and one by the context. Storing null under the key gives the
        // second one up, and the count falls back to 1.
        EXPECT_EQ(2u, second->numRefs());
        context->setArbitraryData("Key", nullptr);
        EXPECT_TRUE(context->arbitraryData("Key").isNull());
        EXPECT_EQ(1u, second->numRefs());
    }
    odedUninitialize();
}
