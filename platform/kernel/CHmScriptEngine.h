#pragma once

// A document's script engine: turns a script file (command-line input, one
// entry per line) into a request list and leaves it in the document's command
// context, from where the command processing runs it as typed input.

#include "kernel/CHmString.h"

class CHmScriptEngine
{
public:
    virtual ~CHmScriptEngine();

    // Remembers the file and hands its lines to the command context; false
    // when the file cannot be read. Nothing runs here.
    virtual bool RunScript(const CHmString& fileName) = 0;
    // Two operations kept for the order of the interface; they do nothing.
    virtual void ReservedOperation1() = 0;
    virtual void ReservedOperation2() = 0;
    // Runs the last script again; true and nothing done when there was none.
    virtual bool RerunScript() = 0;
    // True while the command processing runs the script's input.
    virtual bool IsRunning() const = 0;
    // Set by the command processing around the run of a script's request list.
    virtual void SetRunning(bool running) = 0;
};

// Scripts that load scripts run one inside another, and a script that loads
// itself would do so until the stack runs out. Every script run counts here,
// in any document and whichever command processing runs it: an engine's
// SetRunning(true) enters a level and SetRunning(false) leaves it, and an
// engine refuses a script that would run deeper than kHmMaxScriptNesting.
constexpr int kHmMaxScriptNesting = 16;
class CHmScriptNesting
{
public:
    // The script runs in progress, one inside another.
    static int Depth();
    static void Enter();
    static void Leave();
    // True when one more script may run inside those in progress.
    static bool MayNest() { return Depth() < kHmMaxScriptNesting; }
};
