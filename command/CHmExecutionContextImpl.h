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
    // its own, except that a parser chained while a token of another one
    // answered a prompt comes before that one. Parsers with nothing left are
    // left out.
    static std::vector<CHmExpressionParser*> QueuedParsers(CHmDocument* document);
    // The newest parser of the active context that runs in the document;
    // null when none does.
    static CHmExpressionParser* RunningParser(CHmDocument* document);
    // Where the document's input comes from now: its running parser, or the
    // parser last chained behind that one (what the user typed at a prompt
    // of a command the running parser started).
    static CHmExpressionParser* ParameterParser(CHmDocument* document);

    // Marks, for its life, the parser whose token answers a prompt of its
    // document now (the innermost one of nested prompts).
    class AnsweringToken
    {
    public:
        explicit AnsweringToken(CHmExpressionParser* source);
        ~AnsweringToken();
        AnsweringToken(const AnsweringToken&) = delete;
        AnsweringToken& operator=(const AnsweringToken&) = delete;

    private:
        CHmExpressionParser* m_source;
    };
    // The parser whose token answers a prompt of the document now; null
    // when no token does.
    static CHmExpressionParser* AnsweringParser(CHmDocument* document);

private:
    // Whether a command of the document waits in a context that follows
    // this one (a command request that returned with its command waiting).
    bool WaitsInFollowingContext(CHmDocument* document) const;

    std::deque<CHmExpressionParser*> m_parsers;
};
