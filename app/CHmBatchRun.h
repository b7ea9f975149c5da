#pragma once

// A run started with a script (switch b or m) is a batch run. Its script is
// the start-up script, handed to the first drawing; the run follows it:
//
// - a named script that is not found, or cannot be read, fails the run;
// - the script, or a script it runs, that stops at a failing line (an unknown
//   command, a command that failed or was cancelled) fails the run;
// - a failed run ends at once with kExitScriptFailed, so a script that went
//   wrong never goes on with the user looking elsewhere, and says why on
//   standard error as well as on the command line;
// - a script that runs to its end leaves the program running, as a script
//   typed in does: the script itself ends the run with EXIT when it should;
// - until its script has ended nobody is there to answer: no box waits for a
//   click (its message goes to standard error, its default button answers),
//   and nobody looks at the drawing: the views draw none of it;
// - a termination request (SIGTERM, SIGINT, SIGHUP) once the script is no
//   longer running ends the run as a quit nobody answers: changed drawings
//   are left unsaved, each named on standard error, and no recovery copy or
//   crash report is made.
//
// The application owns the one instance; the script engines and the start-up
// loading reach it through Current() while it lives.

#include "kernel/CHmString.h"

#include <functional>

class CHmStartupSwitches;

class CHmBatchRun
{
public:
    // The exit code of a batch run whose script failed.
    static constexpr int kExitScriptFailed = 3;

    // `batch`: a script was named. `exit` ends the run with a code.
    CHmBatchRun(bool batch, std::function<void(int)> exit);
    ~CHmBatchRun();
    CHmBatchRun(const CHmBatchRun&) = delete;
    CHmBatchRun& operator=(const CHmBatchRun&) = delete;

    // The instance while it lives; null otherwise.
    static CHmBatchRun* Current();

    bool IsBatch() const { return m_batch; }
    bool HasFailed() const { return m_state == State::Failed; }
    bool HasFinished() const { return m_state == State::Finished; }
    // Whether a box may wait for a user's click: not before the script ended,
    // nor once a termination request ends the run.
    bool NobodyAnswers() const { return m_batch && (m_state != State::Finished || m_endingOnRequest); }
    // A termination request came: true when it ends the run as a quit (the
    // script is no longer running); from then on nobody answers.
    bool EndsOnRequest();

    // Takes the start-up script from the switches for the first drawing and
    // tells the current batch run; empty when there is none to run.
    static CHmString TakeStartupScript(CHmStartupSwitches& switches);
    // The start-up script was taken for the first drawing: the file found,
    // empty when the named script was not found (which fails the run).
    void ScriptTaken(const CHmString& script);
    // A script was handed to an engine (`read`: its file could be read;
    // `why` says what kept it from being read). The first one after the
    // start-up script was taken is that script.
    void ScriptHandedOver(bool read, const QString& why = QString());
    // A script engine began or ended running a script's lines; the nesting
    // depth (CHmScriptNesting) tells the start-up script from those it runs.
    void ScriptStarted();
    void ScriptEnded();
    // A script stopped at a failing line; `message` names it and says why.
    void ScriptStopped(const QString& message = QString());

private:
    enum class State { Waiting, Taken, HandedOver, Running, Finished, Failed };
    // Writes the message (when there is one) to standard error and ends the run.
    void Fail(const QString& message);

    bool m_batch;
    std::function<void(int)> m_exit;
    State m_state = State::Waiting;
    int m_depth = 0;
    bool m_endingOnRequest = false;
};
