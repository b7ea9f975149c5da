#pragma once

// The command processing that start-up, the main window and the script engine
// need until the command subsystem takes its place: a request is turned into
// input tokens (text lines split at blanks and line ends, an empty entry is
// Enter), each token at the command prompt names a command of the command
// stack, and the command answers its prompts from the tokens that follow.
// After a command, a request list that it left in the document's command
// context (a script) runs next, as script input. After the outermost request
// the application's pending requests run in turn.

#include "kernel/HmCommandExecution.h"

#include "drawing/OdGe.h"

#include <deque>

class CHmApplicationBase;
class CHmSystemServices;

class CHmBasicCommandExecutor : public CHmCommandExecutor
{
public:
    struct Token
    {
        enum Kind { kText, kEnter, kInt, kReal, kPoint, kCancel };
        Kind kind = kText;
        OdString text;
        int intValue = 0;
        double realValue = 0.0;
        OdGePoint3d point;
    };

    CHmBasicCommandExecutor(CHmSystemServices& services, CHmApplicationBase& application);

    OdResBufPtr ExecuteResBufList(bool commandParser, CHmDocument* document,
                                  const CHmSystemServices::CHmExpressionParserData* options,
                                  OdResBuf* request) override;

    // The input tokens of a request.
    static std::deque<Token> Tokenize(const OdResBuf* request);

private:
    // False when a token named no command or a command failed.
    bool Run(CHmDocument* document, std::deque<Token> tokens);
    // Runs the request list a command left in the document's context.
    bool RunFollowUp(CHmDocument* document);
    void RunPendingRequests();

    CHmSystemServices& m_services;
    CHmApplicationBase& m_application;
    int m_depth = 0;
};
