#include "lisp/CHmLispEngineImpl.h"

#include "lisp/HmLispResBuf.h"

#include "drawing/OdEditor.h"

using namespace HmLisp;

namespace {

// The editor whose LISP reactors hear evaluations; null before it exists.
OdEditorImplPtr Editor()
{
    return OdEditorImpl::cast(odedEditor().get());
}

} // namespace

CHmLispEngineImpl::~CHmLispEngineImpl() = default;

void CHmLispEngineImpl::Attach(CVaVUVOKernel* kernel)
{
    m_lisp.SetKernel(kernel);
}

void CHmLispEngineImpl::Evaluate(const OdString& expression, OdResBufPtr& result, bool resultWanted)
{
    Value value;
    // The LISP reactors hear each evaluation begin with its first line and
    // end, or end cancelled.
    OdEditorImplPtr editor = Editor();
    if (!editor.isNull())
        editor->FireLispWillStart(nullptr, OdString(expression.qString().section(QLatin1Char('\n'), 0, 0)));
    const Interpreter::Status status = m_lisp.EvaluateText(expression.qString(), value);
    if (!editor.isNull()) {
        if (status == Interpreter::Status::Cancelled)
            editor->FireLispCancelled(nullptr);
        else
            editor->FireLispEnded(nullptr);
    }
    switch (status) {
    case Interpreter::Status::Error: result = OdResBuf::newRb(OdResBuf::kRtError); return;
    case Interpreter::Status::Cancelled: result = OdResBuf::newRb(OdResBuf::kRtCancel); return;
    case Interpreter::Status::Ok: break;
    }
    if (!resultWanted) {
        if (value != m_lisp.Quiet())
            m_lisp.Output(Prin1(value));
        return;
    }
    try {
        result = ToResBuf(value);
    } catch (const Error& error) {
        m_lisp.Output(ErrorReport(error.message));
        result = OdResBuf::newRb(OdResBuf::kRtError);
    }
}

void CHmLispEngineImpl::BeforeStartupLoad()
{
    // Each document has an engine of its own from the moment its drawing is
    // attached, so there is no namespace left from another drawing to clear
    // before its start-up files are loaded.
}

void CHmLispEngineImpl::BeforeDocumentDestroyed()
{
    if (CVaVUVOKernel* kernel = m_lisp.Kernel()) {
        for (const QString& name : m_lisp.DefinedCommands())
            kernel->RemoveCommand(OdString(name).c_str());
    }
    m_lisp.SetKernel(nullptr);
}

int CHmLispEngineImpl::DefineExternalFunction(const OdString& name, int code)
{
    const QString upper = name.qString().toUpper();
    if (upper.isEmpty())
        return -1;
    Symbol* symbol = m_lisp.Intern(upper);
    symbol->value = MakeExternal(upper, code);
    symbol->bound = true;
    // A C: function is also a command of the document, as with defun.
    CVaVUVOKernel* kernel = m_lisp.Kernel();
    if (upper.startsWith(QLatin1String("C:")) && upper.size() > 2 && kernel) {
        const QString command = upper.mid(2);
        m_lisp.CommandDefined(command);
        if (kernel->DefineCommand(OdString(command).c_str(), m_lisp.CommandId(command)) != 0)
            m_lisp.CommandRemoved(command);
    }
    return 0;
}

int CHmLispEngineImpl::UndefineFunction(const OdString& name)
{
    const QString upper = name.qString().toUpper();
    Symbol* symbol = upper.isEmpty() ? nullptr : m_lisp.Intern(upper);
    if (!symbol || !symbol->bound)
        return -1;
    symbol->value = Value();
    symbol->bound = false;
    const QString command = upper.mid(2);
    if (upper.startsWith(QLatin1String("C:")) && m_lisp.CommandId(command) >= 0) {
        if (CVaVUVOKernel* kernel = m_lisp.Kernel())
            kernel->RemoveCommand(OdString(command).c_str());
        m_lisp.CommandRemoved(command);
    }
    return 0;
}

int CHmLispEngineImpl::GetSymbol(const OdString& name, OdResBufPtr& value)
{
    const QString upper = name.qString().trimmed().toUpper();
    if (upper.isEmpty())
        return -1;
    Symbol* symbol = m_lisp.Intern(upper);
    try {
        value = ToResBuf(symbol->bound ? symbol->value : Value());
    } catch (const Error&) {
        // A value no chain can carry (a function) reads as nil.
        value = ToResBuf(Value());
    }
    return 0;
}

int CHmLispEngineImpl::PutSymbol(const OdString& name, const OdResBuf* value)
{
    const QString upper = name.qString().trimmed().toUpper();
    if (upper.isEmpty() || upper == QLatin1String("T") || upper == QLatin1String("NIL"))
        return -1;
    try {
        const OdResBuf* item = value;
        m_lisp.SetGlobal(upper, item ? ChainValue(m_lisp, item) : Value());
    } catch (const Error&) {
        return -1;
    }
    return 0;
}

int CHmLispEngineImpl::Invoke(const OdResBuf* call, OdResBufPtr& result)
{
    if (!call || call->restype() != OdResBuf::kRtString)
        return -1;
    const QString name = call->getString().qString().trimmed().toUpper();
    if (name.isEmpty())
        return -1;
    Value function;
    Args args;
    try {
        function = m_lisp.FunctionOf(m_lisp.Sym(name));
        for (const OdResBuf* item = call->next().get(); item;)
            args.push_back(ChainValue(m_lisp, item));
    } catch (const Error&) {
        return -1;
    }
    // Special forms take their arguments unevaluated: they are no functions to call.
    if (!function || (IsKind(function, Kind::Subr) && function->builtin->special))
        return -1;
    Value value;
    if (m_lisp.ApplyReported(function, args, value) != Interpreter::Status::Ok)
        return -1;
    try {
        result = ToResBuf(value);
    } catch (const Error& error) {
        m_lisp.Output(ErrorReport(error.message));
        return -1;
    }
    return 0;
}
