#pragma once

// Where parsers run: a stack of the parsers running in this context (the
// newest on top) and the loop that feeds a parser's tokens to it.

#include "kernel/CHmExpressionParser.h"

#include <deque>
#include <vector>

class CHmExecutionContextImpl : public CHmExecutionContext
{
public:
    CHmExecutionContextImpl();
    ~CHmExecutionContextImpl() override;

    CHmExpressionParser* GetCurrentParser() const override;
    OdResBufPtr RunParser(CHmExpressionParser* parser) override;
    // The running parsers, the newest first.
    std::deque<CHmExpressionParser*> GetParsers() const { return {m_parsers.rbegin(), m_parsers.rend()}; }
    // The parsers of the active context that hold input for the document's
    // requests (null: requests without a document), in the order a request
    // takes from them: the newest first, each one's chained parsers after
    // its own. Parsers with nothing left are left out.
    static std::vector<CHmExpressionParser*> QueuedParsers(CHmDocument* document);
    // The newest parser of the active context that runs in the document;
    // null when none does.
    static CHmExpressionParser* RunningParser(CHmDocument* document);
    // Where the document's input comes from now: its running parser, or the
    // parser last chained behind that one (what the user typed at a prompt
    // of a command the running parser started).
    static CHmExpressionParser* ParameterParser(CHmDocument* document);

private:
    // Whether a command of the document waits in a context that follows
    // this one (a command request that returned with its command waiting).
    bool WaitsInFollowingContext(CHmDocument* document) const;

    std::deque<CHmExpressionParser*> m_parsers;
};
