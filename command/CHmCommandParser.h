#pragma once

// Reads one request list token by token and decides for each token what it
// is: input for a waiting prompt, a cancel, a command, a transparent command
// inside another one, or a LISP expression; echoes, keeps the document's
// command stack and history, refuses what may not run, runs the command and
// afterwards what was left waiting (follow-up and pending requests).

#include "kernel/CHmCommandToken.h"
#include "kernel/CHmExpressionParser.h"

class CHmCommandContextImpl;

class CHmCommandParser : public CHmExpressionParser
{
public:
    CHmCommandParser(CHmDocument* document, OdResBuf* request);

    CHmString ParseNextToken(CHmString& text, OdResBufPtr& token) override;
    void ProcessToken(OdResBuf* token, OdResBufPtr& result) override;

    // Runs one command token of the parser's document (may be null).
    void RunCommandToken(const CHmCommandToken& token, OdResBufPtr& result);
    // Evaluates one LISP expression in the parser's document.
    void EvaluateLispToken(const CHmString& expression, OdResBufPtr& result);

    // The most commands that may be active in one document before another
    // one is refused: eleven nested commands at most.
    static constexpr int kMaximumActiveCommands = 10;

private:
    // Steps after the token was pushed: run it, repeat it, resume the command
    // it interrupted. `entry` is the token's entry on the stack; `popped`
    // tells whether the token is off the stack.
    void RunPushedCommand(const CHmCommandToken& token, int entry, OdResBufPtr& result, bool& popped);
    // Runs the command again while the repeat flag holds, one run after the
    // other (not nested in each other).
    void Repeat(CHmCommandContextImpl& context, const CHmString& globalName);
    // What runs after a token was handled in a document.
    void RunTail(const OdEdCommand* command);
    void Echo(const CHmString& text);
    // The execution context this parser's tokens run in.
    CHmExecutionContext* RunningContext() const;
    // A script stops at the first command that fails: the rest of its lines
    // are dropped, and when this parser reads the script's own lines the
    // script is told at which line and why. Nothing while no script runs.
    void StopScript(const QString& reason);
};
