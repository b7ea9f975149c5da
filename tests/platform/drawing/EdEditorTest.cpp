/*
 * Checks how the editor passes events to its reactors and how long it stays registered. Most tests
 * register recording reactors, fire an event and compare the shared log. The harder cases change
 * the reactor list, fire again or throw from within a reactor, by way of its one-shot hook. The
 * rules under test are registration order, no call after removal, and a lock that is free again
 * once the event is over.
 */
#include "EdTestSupport.h"

#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxDictionary.h"

#include <thread>

using Log = std::vector<std::string>;

namespace {

// Only the drawing events: must not hear editor-only events nor break them.
class PlainEventReactor : public OdRxEventReactor
{
public:
    // The log is borrowed and must outlive the reactor.
    explicit PlainEventReactor(Log* log) : m_log(log) {}
    void beginSave(OdDbDatabase*, const OdString& name) override
    {
        m_log->push_back("plain beginSave:" + name.qString().toStdString());
    }

private:
    Log* m_log;
};

} // namespace

TEST(EdEditorLifecycle, RegistryEntriesLiveFromInitialiseToTheMatchingUninitialise)
{
    OdRxDictionaryPtr registry = odrxSysRegistry();
    // A precondition: an initialisation left open by an earlier test would make the checks on the
    // last uninitialise meaningless.
    ASSERT_TRUE(odedEditor().isNull());

    odedInitialize();
    OdRxObjectPtr editor = registry->getAt(u"OdEditor");
    ASSERT_FALSE(editor.isNull());
    // One object is entered under both names, so drawing events and editor events reach the same
    // list of reactors.
    EXPECT_EQ(editor.get(), registry->getAt(u"OdRxEvent").get());
    EXPECT_EQ(editor.get(), odrxEvent().get());
    EXPECT_FALSE(OdEditorImpl::cast(odedEditor()).isNull());
    EXPECT_FALSE(odedRegCmds().isNull());

    // A nested initialisation keeps everything until its own end.
    odedInitialize();
    odedUninitialize();
    EXPECT_EQ(editor.get(), odedEditor().get());

    odedUninitialize();
    EXPECT_FALSE(registry->has(u"OdEditor"));
    EXPECT_FALSE(registry->has(u"OdRxEvent"));
    EXPECT_TRUE(odedEditor().isNull());
    EXPECT_TRUE(odedRegCmds().isNull());
    // The last uninitialise takes the class registration away as well, not just the object.
    EXPECT_EQ(nullptr, odrxFindClass(u"OdEditorImpl"));
}

class EdEditorTest : public EdFixture
{
protected:
    Log log;
};

TEST_F(EdEditorTest, SysVarNotificationsReachEditorReactorsInRegistrationOrder)
{
    RecordingReactorPtr a = makeReactor("a", &log);
    RecordingReactorPtr b = makeReactor("b", &log);
    // Lives on the stack rather than the heap, so holding a reference does not prolong its life.
    OdStaticRxObject<PlainEventReactor> plainReactor(&log);
    editor()->addReactor(a);
    editor()->addReactor(&plainReactor);
    editor()->addReactor(b);
    editor()->addReactor(a); // a second registration changes nothing

    editor()->FireSysVarWillChange(nullptr, u"ORTHOMODE");
    editor()->FireSysVarChanged(nullptr, u"ORTHOMODE");
    editor()->FireBeginSave(nullptr, u"x.dxf");

    // The plain reactor is missing from the system variable events, which its interface does not
    // have, but keeps its place between a and b for beginSave.
    const Log expected{"a will:ORTHOMODE", "b will:ORTHOMODE", "a changed:ORTHOMODE", "b changed:ORTHOMODE",
                       "a beginSave:x.dxf", "plain beginSave:x.dxf", "b beginSave:x.dxf"};
    EXPECT_EQ(expected, log);
    editor()->removeReactor(&plainReactor); // it dies with the test, before the editor
}

TEST_F(EdEditorTest, ReactorsRemovedDuringANotificationAreSkippedAndAddedOnesWaitForTheNext)
{
    RecordingReactorPtr a = makeReactor("a", &log);
    RecordingReactorPtr b = makeReactor("b", &log);
    RecordingReactorPtr c = makeReactor("c", &log);
    RecordingReactorPtr late = makeReactor("late", &log);
    for (RecordingReactor* r : {a.get(), b.get(), c.get()})
        editor()->addReactor(r);

    // a removes itself and b, and adds late: b and late are not called now.
    a->onEvent = [&](RecordingReactor* self) {
        // The hook was cleared before it ran, so it does not act again on the second event.
        editor()->removeReactor(self);
        editor()->removeReactor(b);
        editor()->addReactor(late);
    };
    editor()->FireSysVarChanged(nullptr, u"CLAYER");
    EXPECT_EQ((Log{"a changed:CLAYER", "c changed:CLAYER"}), log);

    log.clear();
    // The list is now c, late: the newcomer was put at the end.
    editor()->FireSysVarChanged(nullptr, u"CLAYER");
    EXPECT_EQ((Log{"c changed:CLAYER", "late changed:CLAYER"}), log);
}

TEST_F(EdEditorTest, AReactorThatDropsItsLastReferenceLivesUntilTheFanOutEnds)
{
    // Both flags stand outside the block because the reactor writes to them after its own pointer
    // there has gone.
    bool destroyed = false;
    bool aliveAfterRemoval = false;
    {
        RecordingReactorPtr a = makeReactor("a", &log);
        a->destroyed = &destroyed;
        a->onEvent = [&](RecordingReactor* self) {
            editor()->removeReactor(self); // drops the editor's, now the only, reference
            aliveAfterRemoval = !destroyed;
        };
        editor()->addReactor(a);
    }

    editor()->FireSysVarChanged(nullptr, u"OSMODE");
    // Were the reactor freed by its own removal, the flag would be set while its notification is
    // still running. It must be set only once the event has been handed round.
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(editor()->reactors().empty());
}

TEST_F(EdEditorTest, AReactorMaySetAnotherVariableDuringANotification)
{
    RecordingReactorPtr a = makeReactor("a", &log);
    RecordingReactorPtr b = makeReactor("b", &log);
    editor()->addReactor(a);
    editor()->addReactor(b);
    a->onEvent = [&](RecordingReactor*) {
        // Runs inside a's notification, on the same thread. The hook is already cleared, so these
        // nested events do not start it again.
        editor()->FireSysVarWillChange(nullptr, u"DYNASNAP");
        editor()->FireSysVarChanged(nullptr, u"DYNASNAP");
    };

    editor()->FireSysVarChanged(nullptr, u"ORTHOMODE");
    // The nested events go to both reactors in full before the outer event moves on. Therefore b
    // hears of DYNASNAP before ORTHOMODE.
    const Log expected{"a changed:ORTHOMODE", "a will:DYNASNAP", "b will:DYNASNAP",
                       "a changed:DYNASNAP", "b changed:DYNASNAP", "b changed:ORTHOMODE"};
    EXPECT_EQ(expected, log);
}

TEST_F(EdEditorTest, AnExceptionFromAReactorLeavesTheFanOutAndReleasesTheLock)
{
    RecordingReactorPtr a = makeReactor("a", &log);
    RecordingReactorPtr b = makeReactor("b", &log);
    editor()->addReactor(a);
    editor()->addReactor(b);
    a->onEvent = [](RecordingReactor*) { throw OdError(eInvalidInput); };

    EXPECT_THROW(editor()->FireSysVarWillChange(nullptr, u"GRIDMODE"), OdError);
    // The entry is written before the hook throws. There is none for b: the exception ends the
    // round.
    EXPECT_EQ(Log{"a will:GRIDMODE"}, log);

    bool lockedElsewhere = false;
    // Tried from another thread because a recursive mutex could be locked again by its owner even
    // if it had never been released.
    std::thread other([&] {
        lockedElsewhere = editor()->mutex().try_lock();
        if (lockedElsewhere)
            editor()->mutex().unlock();
    });
    // The flag may be read only after the join, which orders the other thread's write before the
    // check.
    other.join();
    EXPECT_TRUE(lockedElsewhere);
}

TEST_F(EdEditorTest, AReplacementEditorTakesOverTheReactors)
{
    RecordingReactorPtr a = makeReactor("a", &log);
    editor()->addReactor(a);

    OdEditorImplPtr replacement = OdEditorImpl::createObject();
    replacement->copyFrom(editor());
    // Both names are replaced, since each is looked up on its own; otherwise they would lead to
    // different editors.
    odrxSysRegistry()->putAt(u"OdEditor", replacement);
    odrxSysRegistry()->putAt(u"OdRxEvent", replacement);

    // The fixture's accessor asks for the current editor on each call, so it follows the exchange.
    EXPECT_EQ(replacement.get(), editor().get());
    editor()->FireModelessOperationWillStart(u"PROPERTY_VALUE");
    EXPECT_EQ(Log{"a modeless:PROPERTY_VALUE"}, log);
}

TEST_F(EdEditorTest, LispEventsReachLispReactorsRegisteredWithTheEditor)
{
    RecordingReactorPtr a = makeReactor("a", &log);
    // A single registration as an editor reactor is enough; the lisp interface of the same object
    // is served as well.
    editor()->addReactor(a);

    editor()->FireLispWillStart(nullptr, u"(setq x 1)");
    editor()->FireLispCancelled(nullptr);
    editor()->FireLispEnded(nullptr);
    EXPECT_EQ((Log{"a lisp:(setq x 1)", "a lispCancelled", "a lispEnded"}), log);
}
