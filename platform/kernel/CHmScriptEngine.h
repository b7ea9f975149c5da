#pragma once

// A document's script engine: turns a script file (command-line input, one
// entry per line) into a request list and leaves it in the document's command
// context, from where the command processing runs it as typed input.

#include "kernel/CHmString.h"

#include <memory>
#include <vector>

// Where the items of a script's request list come from: the script file and,
// item by item in list order, the line of the file (counted from 1) that
// gave it.
struct CHmScriptSource
{
    CHmString file;
    std::vector<int> lines;

    // The line of the list's item at that index; 0 for an index outside the list.
    int LineOf(int item) const;
    // The source of the items from the index on: the lines of the rest of a
    // list that goes on in another run, after `before` items put in front
    // of it that come from no line.
    std::shared_ptr<const CHmScriptSource> From(int item, int before) const;
};

// The item a script's request list holds in place of a line too long to
// take (its text: why). Whatever comes before it runs; there the script stops
// and names the line, so no part of that line is ever taken as input.
constexpr int kHmScriptRefusedLine = -5100;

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
    // The source of the request list that the last RunScript handed to the
    // command context; null when it handed none over. The command processing
    // gives it to the run of that list, so that a stop can name its line.
    virtual std::shared_ptr<const CHmScriptSource> GetScriptSource() const = 0;
    // The command processing stopped a script at a line of its source (the
    // rest of the list is dropped); the reason is what went wrong there.
    // Says so on the command line, with the file and the line.
    virtual void ScriptStopped(const CHmScriptSource& source, int line, const CHmString& reason) = 0;
};

// The engine reports a running script for the lifetime of this object (a
// null engine is left alone).
class CHmRunningScript
{
public:
    explicit CHmRunningScript(CHmScriptEngine* engine) : m_engine(engine)
    {
        if (m_engine)
            m_engine->SetRunning(true);
    }
    ~CHmRunningScript()
    {
        if (m_engine)
            m_engine->SetRunning(false);
    }
    CHmRunningScript(const CHmRunningScript&) = delete;
    CHmRunningScript& operator=(const CHmRunningScript&) = delete;

private:
    CHmScriptEngine* m_engine;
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
