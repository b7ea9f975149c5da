#pragma once

// Where parsers run: a stack of the parsers running in this context (the
// newest on top) and the loop that feeds a parser's tokens to it.

#include "kernel/CHmExpressionParser.h"

#include <deque>

class CHmExecutionContextImpl : public CHmExecutionContext
{
public:
    CHmExecutionContextImpl();
    ~CHmExecutionContextImpl() override;

    CHmExpressionParser* GetCurrentParser() const override;
    OdResBufPtr RunParser(CHmExpressionParser* parser) override;
    // The running parsers, the newest first.
    std::deque<CHmExpressionParser*> GetParsers() const { return {m_parsers.rbegin(), m_parsers.rend()}; }

private:
    std::deque<CHmExpressionParser*> m_parsers;
};
