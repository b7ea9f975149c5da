/*
 * Derived fixtures that override the set-up run the base version first, and the base version last
 * when tearing down, so that whatever they hold lives inside the editor's lifetime. Reactors come
 * from makeReactor; each log entry is the reactor's name, a blank and the event. A test can also
 * give a reactor a hook to act from within a notification.
 */
#pragma once

// Shared by the editor and command-stack tests: a fixture that brings the
// editor up and down around each test, and a reactor that implements all three
// reactor interfaces and writes what it hears into a log.

#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEditor.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class EdFixture : public ::testing::Test
{
protected:
    void SetUp() override { odedInitialize(); }
    void TearDown() override { odedUninitialize(); }

    // Looked up afresh on each call and not cached, so a test that exchanges the editor gets the
    // new one.
    static OdEditorImplPtr editor() { return OdEditorImplPtr(odedEditor()); }
};

// The counting methods stay pure here, so the class is abstract and cannot be instantiated
// directly. The log and the flag for destruction are borrowed and must outlive the reactor.
class RecordingReactor : public OdEditorReactor,
                         public OdEdCommandStackReactor,
                         public OdEdLispEngineReactor
{
public:
    using Hook = std::function<void(RecordingReactor*)>;

    RecordingReactor(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    ~RecordingReactor() override
    {
        if (destroyed)
            *destroyed = true;
    }

    // One counter for the three interfaces (OdRxObjectImpl supplies it).
    void addRef() override = 0;
    void release() override = 0;
    OdUInt32 numRefs() const override = 0;

    // Runs inside the next notification of any kind.
    Hook onEvent;
    bool* destroyed = nullptr;

    void sysVarWillChange(OdDbDatabase*, const OdString& name) override { record("will:" + str(name)); }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { record("changed:" + str(name)); }
    void beginSave(OdDbDatabase*, const OdString& name) override { record("beginSave:" + str(name)); }
    void modelessOperationWillStart(const OdString& op) override { record("modeless:" + str(op)); }

    void commandAdded(OdEdCommand* c) override { record("added:" + str(c->globalName())); }
    void commandWillBeRemoved(OdEdCommand* c) override { record("removed:" + str(c->globalName())); }
    void commandWillStart(OdEdCommand* c, OdEdCommandContext*) override { record("start:" + str(c->globalName())); }
    void commandEnded(OdEdCommand* c, OdEdCommandContext*) override { record("ended:" + str(c->globalName())); }
    void commandCancelled(OdEdCommand* c, OdEdCommandContext*) override
    {
        record("cancelled:" + str(c->globalName()));
    }
    void commandFailed(OdEdCommand* c, OdEdCommandContext*) override { record("failed:" + str(c->globalName())); }
    OdEdCommandPtr unknownCommand(const OdString& name, OdEdCommandContext*) override
    {
        record("unknown:" + str(name));
        // Null unless a test has set it, and null means that this reactor does not know the
        // command.
        return supplied;
    }
    OdEdCommandPtr supplied;

    void lispWillStart(OdEdCommandContext*, const OdString& line) override { record("lisp:" + str(line)); }
    void lispEnded(OdEdCommandContext*) override { record("lispEnded"); }
    void lispCancelled(OdEdCommandContext*) override { record("lispCancelled"); }

    static std::string str(const OdString& s) { return s.qString().toStdString(); }

private:
    void record(const std::string& what)
    {
        // Logged before the hook runs, so the entry is there even if the hook throws, and it
        // precedes whatever the hook causes.
        m_log->push_back(m_name + " " + what);
        if (onEvent) {
            // Moved out and cleared first, so that events fired by the hook do not call it again.
            // Running the local copy also lets a hook install a new one without destroying itself.
            // The explicit null is needed because a moved-from std::function has an unspecified
            // value.
            Hook hook = std::move(onEvent);
            onEvent = nullptr;
            hook(this);
        }
    }

    std::string m_name;
    std::vector<std::string>* m_log;
};
typedef OdSmartPtr<RecordingReactor> RecordingReactorPtr;

inline RecordingReactorPtr makeReactor(const std::string& name, std::vector<std::string>* log)
{
    return OdRxObjectImpl<RecordingReactor>::createObject(name, log);
}
