#pragma once

// The command processing of the application, made once by start-up: the
// root execution context, the executor that runs every request list (the
// kernel's ExecuteResBufList), the parts each document gets from it (command
// context, history, LISP bridge) and the LISP engine module.

#include "kernel/CHmDocumentPartsFactory.h"
#include "kernel/HmCommandExecution.h"

#include <memory>

class CHmActionMacros;
class CHmExecutionContextImpl;
class CVaVUVOModule;

// Runs a request list: chooses the parser, sets the run's switches on it and
// runs it where it belongs (as input of a waiting prompt, or in the active
// execution context).
class CHmCommandExecutorImpl : public CHmCommandExecutor
{
public:
    OdResBufPtr ExecuteResBufList(bool commandParser, CHmDocument* document,
                                  const CHmSystemServices::CHmExpressionParserData* options,
                                  OdResBuf* request) override;
};

class CHmCommandPartsFactory : public CHmDocumentPartsFactory
{
public:
    std::unique_ptr<CHmDocumentCommandContext> CreateCommandContext(CHmDocument& document) override;
    std::unique_ptr<CHmCommandsHistory> CreateCommandsHistory(CHmDocument& document) override;
    std::unique_ptr<CHmLispBridge> CreateLispBridge(CHmDocument& document) override;
};

class CHmCommandProcessing
{
public:
    // Installs the executor, registers the parts factory, loads the LISP
    // module when it is there.
    CHmCommandProcessing();
    // Removes what the constructor installed; the root context goes last.
    ~CHmCommandProcessing();
    CHmCommandProcessing(const CHmCommandProcessing&) = delete;
    CHmCommandProcessing& operator=(const CHmCommandProcessing&) = delete;

    CVaVUVOModule& GetLISPModule() { return *m_lisp; }
    CHmExecutionContextImpl& GetRootContext() { return *m_root; }

private:
    std::unique_ptr<CHmExecutionContextImpl> m_root;
    std::unique_ptr<CVaVUVOModule> m_lisp;
    CHmCommandExecutorImpl m_executor;
    CHmCommandPartsFactory m_parts;
    // Action recorders and macros; made last, dropped first.
    std::unique_ptr<CHmActionMacros> m_actionMacros;
};
