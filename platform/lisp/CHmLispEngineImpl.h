#pragma once

// One document's LISP engine: the interpreter behind the operations the
// application asks of an engine (CVaVUVOKernel.h).

#include "kernel/CVaVUVOKernel.h"
#include "lisp/HmLispInterpreter.h"

class CHmLispEngineImpl : public CHmLispEngine
{
public:
    CHmLispEngineImpl() = default;
    ~CHmLispEngineImpl() override;

    void Attach(CVaVUVOKernel* kernel) override;
    // A value the caller does not take is echoed to the command line, the
    // way a typed expression shows its value; (princ) at the end of a
    // function keeps it quiet.
    void Evaluate(const OdString& expression, OdResBufPtr& result, bool resultWanted) override;
    void BeforeStartupLoad() override;
    // Removes the commands this engine defined and lets go of the bridge.
    void BeforeDocumentDestroyed() override;
    int DefineExternalFunction(const OdString& name, int code) override;
    int UndefineFunction(const OdString& name) override;
    int GetSymbol(const OdString& name, OdResBufPtr& value) override;
    int PutSymbol(const OdString& name, const OdResBuf* value) override;
    int Invoke(const OdResBuf* call, OdResBufPtr& result) override;

    HmLisp::Interpreter& Interpreter() { return m_lisp; }

private:
    HmLisp::Interpreter m_lisp;
};
