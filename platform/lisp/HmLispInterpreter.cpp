/*
 * Runs LISP programs: EvaluateAll reads a text form by form, Eval works out each form and hands
 * calls to Apply, and the bodies of user functions come back to Eval. A symbol holds its own
 * value, so a call overwrites the values of its parameters and Bindings puts the old ones back on
 * the way out. Failures travel as a thrown Error; EvaluateText and ApplyReported turn it into a
 * Status through Reported, while callers of Eval, Apply or EvaluateAll must let it pass or catch
 * it. DepthGuard and PollBreak stop evaluation that nests too deep or that the user breaks off.
 */
#include "lisp/HmLispInterpreter.h"

#include "lisp/HmLispReader.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CVaVUVOKernel.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

namespace HmLisp {

void Fail(const QString& message)
{
    // The false marks a plain error: Reported answers Status::Error for it, and Status::Cancelled
    // for what Cancel throws.
    throw Error{message, false};
}

void Cancel()
{
    throw Error{Tr("Function cancelled"), true};
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmLispEngineImpl", text);
}

QString ErrorReport(const QString& message)
{
    return QStringLiteral("\n; ") + Tr("error: ") + message + QLatin1Char('\n');
}

namespace {

// How much of the thread's stack evaluation may take: a quarter of it, at
// most 2 MB, so that the program's own frames around a nested evaluation keep
// plenty.
std::uintptr_t StackBudget()
{
    // The limit is asked for once and kept. A limit of 4 MB gives 1 MB; one of 512 KB gives 128
    // KB, raised to the floor of 256 KB; no limit, or a failed query, gives the full 2 MB.
    static const std::uintptr_t budget = [] {
        const std::uintptr_t most = 2u << 20;
        struct rlimit limit;
        if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return most;
        return std::clamp<std::uintptr_t>(std::uintptr_t(limit.rlim_cur / 4), 256u << 10, most);
    }();
    return budget;
}

std::uintptr_t StackPosition()
{
    char marker = 0;
    // The address of a local is where the stack is now.
    return reinterpret_cast<std::uintptr_t>(&marker);
}

} // namespace

// Counts one level of evaluation for as long as it lives, and stops
// evaluation that nests too deep, by count or by the stack it takes. The
// stack is measured on the stack the evaluation runs on: a command started
// from LISP runs on a stack of its own, and LISP evaluated at its prompts
// starts a new measure there.
struct Interpreter::DepthGuard
{
    explicit DepthGuard(Interpreter& lisp) : m_lisp(lisp)
    {
        const std::uintptr_t here = StackPosition();
        m_stack = m_lisp.StackOf(here);
        ++m_lisp.m_depth;
        ++m_stack->guards;
        // The stack grows downwards, so the use is the base minus the position; a position above
        // the base counts as none.
        const std::uintptr_t used = m_stack->base > here ? m_stack->base - here : 0;
        if (m_lisp.m_depth > kMaxDepth || used > StackBudget()) {
            // The destructor does not run for an object whose constructor throws, so the counts
            // are taken back by hand.
            Leave();
            Fail(Tr("too deep recursion"));
        }
    }
    ~DepthGuard() { Leave(); }

    void Leave()
    {
        --m_lisp.m_depth;
        // The last guard on a stack drops its record, so a later evaluation there measures from
        // its own starting point.
        if (--m_stack->guards == 0)
            m_lisp.ForgetStack(m_stack);
    }

    Interpreter& m_lisp;
    StackSpan* m_stack;
};

Interpreter::StackSpan* Interpreter::StackOf(std::uintptr_t here)
{
    // A stack already in use holds the position within its budget below its
    // base (and a little above it, where the first evaluation's caller runs).
    const std::uintptr_t below = 2 * StackBudget();
    const std::uintptr_t above = 64u << 10;
    // The range reaches twice the budget down, so that evaluation just past the budget still finds
    // its own base and is stopped, rather than starting a fresh measure. The min keeps the
    // subtraction from wrapping below zero.
    for (const std::unique_ptr<StackSpan>& span : m_stacks)
        if (here <= span->base + above && span->base - std::min(span->base, below) <= here)
            return span.get();
    m_stacks.push_back(std::make_unique<StackSpan>(StackSpan {here, 0}));
    return m_stacks.back().get();
}

void Interpreter::ForgetStack(StackSpan* span)
{
    m_stacks.erase(std::remove_if(m_stacks.begin(), m_stacks.end(),
                                  [span](const std::unique_ptr<StackSpan>& held) { return held.get() == span; }),
                   m_stacks.end());
}

Interpreter::Interpreter()
{
    Symbol* t = Intern(QStringLiteral("T"));
    m_t = MakeSymbol(t);
    // T evaluates to itself, since Eval answers a symbol with its value.
    t->value = m_t;
    t->bound = true;
    m_quiet = MakeSymbol(Intern(QString()));
    RegisterCoreForms(*this);
    RegisterNumberFunctions(*this);
    RegisterListFunctions(*this);
    RegisterStringFunctions(*this);
    RegisterHostFunctions(*this);
    RegisterPickFunctions(*this);
    RegisterInputFunctions(*this);
    RegisterDialogFunctions(*this);
    RegisterDrawingFunctions(*this);
    RegisterCoordinateFunctions(*this);
}

Interpreter::~Interpreter()
{
    // Done in the destructor's body, while the symbols and the other members still exist.
    CloseDialogs(*this);
}

CHmDocument* Interpreter::Document() const
{
    return m_kernel ? m_kernel->GetHmDocument() : nullptr;
}

OdDbDatabase* Interpreter::Database() const
{
    CHmDocument* document = Document();
    return document ? OdDbDatabase::cast(document->GetHmDatabase()).get() : nullptr;
}

void Interpreter::Output(const QString& text)
{
    // An output function, when set, takes all the text; without one the text goes to the
    // application, and is dropped if there are no services.
    if (m_output) {
        m_output(text);
        return;
    }
    if (CHmSystemServices* services = GetHmSystemServices())
        services->Print(CHmString(text), Document());
}

// Names are the same whatever their case: "car" and "CAR" give one symbol. Each symbol is
// allocated on its own and owned by the store, so the pointers kept in values, functions and
// Bindings stay good as more are added.
Symbol* Interpreter::Intern(const QString& name)
{
    const QString key = name.toUpper();
    auto it = m_symbols.constFind(key);
    if (it != m_symbols.constEnd())
        return it.value();
    m_symbolStore.push_back(std::make_unique<Symbol>());
    Symbol* symbol = m_symbolStore.back().get();
    symbol->name = key;
    m_symbols.insert(key, symbol);
    return symbol;
}

// The function values point into the table, so it must outlive the interpreter; the tables passed
// here are static.
void Interpreter::Define(const Builtin* builtins, int count)
{
    for (int i = 0; i < count; ++i)
        SetGlobal(QString::fromLatin1(builtins[i].name), MakeSubr(&builtins[i]));
}

void Interpreter::SetGlobal(const QString& name, Value value)
{
    Symbol* symbol = Intern(name);
    symbol->value = std::move(value);
    symbol->bound = true;
}

void Interpreter::CommandDefined(const QString& name)
{
    // Defining a command again keeps its number; one removed and then defined anew gets a new
    // number.
    if (!m_commands.contains(name))
        m_commands.insert(name, m_nextCommandId++);
}

void Interpreter::CommandRemoved(const QString& name)
{
    m_commands.remove(name);
}

void Interpreter::PollBreak()
{
    // The application is asked only on every 256th call, to keep evaluation quick.
    if ((++m_steps & 0xff) != 0)
        return;
    if (CHmSystemServices* services = GetHmSystemServices())
        if (services->UserBreak())
            Cancel();
}

namespace {

// Gives the symbols their values back when a call ends, however it ends.
class Bindings
{
public:
    ~Bindings()
    {
        // Undone in reverse, as one symbol may be bound twice, as a parameter and as a local. If X
        // was 1, then bound to 5 and then to nil, the undoing gives 5 first and 1 last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            it->symbol->value = std::move(it->value);
            it->symbol->bound = it->bound;
        }
    }
    void Bind(Symbol* symbol, Value value)
    {
        m_saved.push_back({symbol, std::move(symbol->value), symbol->bound});
        symbol->value = std::move(value);
        symbol->bound = true;
    }

private:
    struct Saved
    {
        Symbol* symbol;
        Value value;
        bool bound;
    };
    std::vector<Saved> m_saved;
};

} // namespace

Value Interpreter::Eval(const Value& form)
{
    if (!form)
        return form;
    switch (form->kind) {
    case Kind::Symbol: return form->symbol->value;
    case Kind::Cons: break;
    default: return form;
    }
    // Atoms have been answered above, so only calls count towards the depth and the break check.
    DepthGuard depth(*this);
    PollBreak();
    const Value& head = form->car;
    Value function;
    // Functions and variables share one namespace: the symbol's value is the function. A list as
    // head, as in ((lambda (x) x) 3), is evaluated first.
    if (IsKind(head, Kind::Symbol))
        function = head->symbol->value;
    else if (IsKind(head, Kind::Cons))
        function = FunctionOf(Eval(head));
    else
        function = head;
    // A special form gets its arguments unevaluated, and their number is not checked here or in
    // Apply.
    if (IsKind(function, Kind::Subr) && function->builtin->special)
        return function->builtin->special(*this, form->cdr);
    // Checked before the arguments are evaluated, so a call of an undefined function has none of
    // their side effects.
    if (!IsKind(function, Kind::Subr) && !IsKind(function, Kind::Usubr)) {
        if (IsKind(head, Kind::Symbol))
            Fail(Tr("no function definition: %1").arg(head->symbol->name));
        Fail(Tr("bad function: %1").arg(Prin1(function)));
    }
    Args args;
    for (Value at = form->cdr; at; at = at->cdr) {
        if (at->kind != Kind::Cons)
            Fail(Tr("bad list: %1").arg(Prin1(form)));
        args.push_back(Eval(at->car));
    }
    return Apply(function, args);
}

// Answers null for what is not a function. A symbol is followed one step only, to its value; a
// quoted LAMBDA list is evaluated into a function, so that it can be passed as an argument.
Value Interpreter::FunctionOf(const Value& v)
{
    if (IsKind(v, Kind::Subr) || IsKind(v, Kind::Usubr))
        return v;
    if (IsKind(v, Kind::Symbol)) {
        const Value& f = v->symbol->value;
        return IsKind(f, Kind::Subr) || IsKind(f, Kind::Usubr) ? f : Value();
    }
    if (IsKind(v, Kind::Cons) && IsKind(v->car, Kind::Symbol) && v->car->symbol->name == QLatin1String("LAMBDA"))
        return Eval(v);
    return Value();
}

Value Interpreter::Apply(const Value& function, const Args& args)
{
    // Held by value, because b and u below refer into it while the body may give the function's
    // own symbol a new value.
    const Value f = FunctionOf(function);
    if (!f)
        Fail(Tr("bad function: %1").arg(Prin1(function)));
    if (f->kind == Kind::Subr) {
        const Builtin& b = *f->builtin;
        if (b.special) {
            // A special form applied to values: call it on the quoted values.
            Args quoted;
            // The form evaluates its arguments itself; without QUOTE a value such as the list (A
            // B) would be run as a call.
            for (const Value& a : args)
                quoted.push_back(List({Sym(QStringLiteral("QUOTE")), a}));
            return b.special(*this, List(quoted));
        }
        if (int(args.size()) < b.minArgs)
            Fail(Tr("too few arguments"));
        if (b.maxArgs >= 0 && int(args.size()) > b.maxArgs)
            Fail(Tr("too many arguments"));
        if (IsExternal(f))
            return CallExternal(*this, *f, args);
        return b.function(*this, args);
    }
    // Eval has already counted the call, so a user function called from a form takes two levels of
    // kMaxDepth.
    DepthGuard depth(*this);
    const UserFunction& u = *f->function;
    if (args.size() < u.parameters.size())
        Fail(Tr("too few arguments"));
    if (args.size() > u.parameters.size())
        Fail(Tr("too many arguments"));
    // Functions called from the body see these values too, as they are stored in the symbols
    // themselves. They are put back also when the body throws.
    Bindings bindings;
    for (size_t i = 0; i < u.parameters.size(); ++i)
        bindings.Bind(u.parameters[i], args[i]);
    for (Symbol* local : u.locals)
        bindings.Bind(local, Value());
    Value result;
    for (Value at = u.body; IsKind(at, Kind::Cons); at = at->cdr)
        result = Eval(at->car);
    return result;
}

// Each form runs before the next is read, so the forms ahead of a failing one have taken effect.
// Errors are not caught here: one in a nested load ends the outer program too.
Value Interpreter::EvaluateAll(const QString& text)
{
    Reader reader(*this, text);
    Value form, value;
    while (reader.Next(form))
        value = Eval(form);
    return value;
}

Interpreter::Status Interpreter::EvaluateText(const QString& text, Value& value)
{
    // When evaluation fails, value keeps what it held before.
    return Reported([&] { value = EvaluateAll(text); });
}

Interpreter::Status Interpreter::ApplyReported(const Value& function, const Args& args, Value& value)
{
    return Reported([&] { value = Apply(function, args); });
}

Interpreter::Status Interpreter::Reported(const std::function<void()>& work)
{
    Error error;
    try {
        work();
        return Status::Ok;
    } catch (const Error& e) {
        // Only copied here and reported after the catch. By then the stack is unwound, so an
        // *error* handler runs with the bindings restored and the depth counts given back.
        error = e;
    } catch (const OdEdCancel&) {
        error = Error{Tr("Function cancelled"), true};
    } catch (const OdError& e) {
        // Nothing of the drawing library's errors may leave the engine.
        error = Error{e.description().qString(), false};
    } catch (const std::bad_alloc&) {
        error = Error{Tr("insufficient memory"), false};
    }
    Report(error);
    return error.cancel ? Status::Cancelled : Status::Error;
}

QString Interpreter::Report(const Error& error)
{
    // A program's own *error* handler gets the message instead of the
    // default report; an error inside the handler is reported plainly.
    Symbol* handler = Intern(QStringLiteral("*ERROR*"));
    // Only a user function serves as handler; with any other value the default report is printed.
    // Cancellations reach the handler as well, with their own message.
    if (IsKind(handler->value, Kind::Usubr)) {
        try {
            Apply(handler->value, {MakeString(error.message)});
            return error.message;
        } catch (const Error& inner) {
            Output(ErrorReport(inner.message));
            return inner.message;
        }
    }
    Output(ErrorReport(error.message));
    return error.message;
}

// ---- argument checks ----

double NumberArg(const Value& v)
{
    if (!IsNumber(v))
        Fail(Tr("bad argument type: numberp: %1").arg(Prin1(v)));
    return NumberOf(v);
}

int32_t IntArg(const Value& v)
{
    // Strict: a real such as 2.0 is refused, not rounded.
    if (!IsKind(v, Kind::Int))
        Fail(Tr("bad argument type: fixnump: %1").arg(Prin1(v)));
    return v->integer;
}

// The reference points into the value, so it must not be kept longer than the value lives.
const QString& StringArg(const Value& v)
{
    if (!IsKind(v, Kind::String))
        Fail(Tr("bad argument type: stringp %1").arg(Prin1(v)));
    return v->text;
}

Symbol* SymbolArg(const Value& v)
{
    if (!IsKind(v, Kind::Symbol))
        Fail(Tr("bad argument type: symbolp %1").arg(Prin1(v)));
    return v->symbol;
}

} // namespace HmLisp
