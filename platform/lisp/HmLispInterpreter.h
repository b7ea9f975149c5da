#pragma once

// The LISP interpreter of one document's engine: the symbol table, the
// reader's entry, eval and apply, and the error and cancel paths. The
// functions of the language are registered from the HmLisp*Functions.cpp
// files; the ones that reach the application (getvar, command, load, defun of
// C: commands ...) go through the engine's bridge (CVaVUVOKernel), which may
// be null: they then answer as without a document.

#include "lisp/HmLispValue.h"

#include <QHash>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CHmDocument;
class CVaVUVOKernel;
class OdDbDatabase;

namespace HmLisp {

// An evaluation error: the message (without the "; error: " framing) and
// whether it is a cancel (Escape, a cancelled command).
struct Error
{
    QString message;
    bool cancel = false;
};

[[noreturn]] void Fail(const QString& message);
[[noreturn]] void Cancel();
// The engine's own texts, translated in its context.
QString Tr(const char* text);
// An error as the command line shows it: "; error: " and the message on a line of its own.
QString ErrorReport(const QString& message);

class Interpreter
{
public:
    // How deep evaluation may nest before it stops with an error.
    static constexpr int kMaxDepth = 4000;

    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    void SetKernel(CVaVUVOKernel* kernel) { m_kernel = kernel; }
    CVaVUVOKernel* Kernel() const { return m_kernel; }
    CHmDocument* Document() const;
    // The document's drawing, or null.
    OdDbDatabase* Database() const;

    // Where printed text goes; the system services' Print by default.
    void SetOutput(std::function<void(const QString&)> output) { m_output = std::move(output); }
    void Output(const QString& text);

    enum class Status { Ok, Error, Cancelled };
    // Reads and evaluates every expression of the text; value receives the
    // last one's value. On an error or cancel the message is reported (through
    // *error* when the program defined it, else printed as "; error: ...").
    Status EvaluateText(const QString& text, Value& value);
    // The same without the report: errors pass to the caller.
    Value EvaluateAll(const QString& text);
    // Applies the function to the arguments, errors and cancels reported as
    // EvaluateText reports them.
    Status ApplyReported(const Value& function, const Args& args, Value& value);

    Value Eval(const Value& form);
    Value Apply(const Value& function, const Args& args);
    // The function a value stands for in apply and mapcar: a function, a
    // symbol naming one, or a (LAMBDA ...) list; null when it is none.
    Value FunctionOf(const Value& v);

    Symbol* Intern(const QString& name);
    Value Sym(const QString& name) { return MakeSymbol(Intern(name)); }
    Value T() const { return m_t; }
    Value Bool(bool b) const { return b ? m_t : Value(); }
    void Define(const Builtin* builtins, int count);
    void SetGlobal(const QString& name, Value value);
    // A value that prints nothing (what (princ) answers).
    Value Quiet() const { return m_quiet; }

    // The commands that C: functions defined through the bridge, by name
    // without the prefix.
    void CommandDefined(const QString& name);
    void CommandRemoved(const QString& name);
    const QList<QString> DefinedCommands() const { return m_commands.keys(); }
    int CommandId(const QString& name) const { return m_commands.value(name, -1); }

    // Escape checks are not free: one look at every 256th evaluation.
    void PollBreak();

private:
    struct DepthGuard;
    // A stack evaluation runs on, with the position of its first level there.
    struct StackSpan
    {
        std::uintptr_t base;
        int guards;
    };
    StackSpan* StackOf(std::uintptr_t here);
    void ForgetStack(StackSpan* span);
    QString Report(const Error& error);
    // Runs the work; an error or cancel is reported and answered by its status.
    Status Reported(const std::function<void()>& work);

    QHash<QString, Symbol*> m_symbols;
    std::vector<std::unique_ptr<Symbol>> m_symbolStore;
    Value m_t;
    Value m_quiet;
    CVaVUVOKernel* m_kernel = nullptr;
    std::function<void(const QString&)> m_output;
    int m_depth = 0;
    // The stacks evaluation runs on now: the program's own and those of
    // commands started from LISP whose prompts evaluate LISP.
    std::vector<std::unique_ptr<StackSpan>> m_stacks;
    unsigned m_steps = 0;
    QHash<QString, int> m_commands;
    int m_nextCommandId = 1;
};

// Registration of the function families.
void RegisterCoreForms(Interpreter& lisp);
void RegisterNumberFunctions(Interpreter& lisp);
void RegisterListFunctions(Interpreter& lisp);
void RegisterPickFunctions(Interpreter& lisp);
void RegisterInputFunctions(Interpreter& lisp);
void RegisterStringFunctions(Interpreter& lisp);
void RegisterHostFunctions(Interpreter& lisp);
void RegisterDialogFunctions(Interpreter& lisp);
void RegisterDrawingFunctions(Interpreter& lisp);
void RegisterCoordinateFunctions(Interpreter& lisp);
// Ends the dialogs the interpreter opened, whose actions would call into it.
void CloseDialogs(Interpreter& lisp);

// Calls an add-on module's function (MakeExternal) through the bridge and
// gives its result as a value; fails when the bridge answers an error.
Value CallExternal(Interpreter& lisp, const Object& function, const Args& args);

// The file a name stands for: an absolute path as it is, another name
// through the support-file search; the suffix is tried first for a name
// without one. Empty when there is none.
QString FindProgramFile(Interpreter& lisp, const QString& name, const QString& suffix);

// Argument checks shared by the families; each fails with the dialect's
// "bad argument type" message.
double NumberArg(const Value& v);
int32_t IntArg(const Value& v);
const QString& StringArg(const Value& v);
Symbol* SymbolArg(const Value& v);

} // namespace HmLisp
