// The special forms (quote, setq, defun, lambda, if, while, progn, cond,
// repeat, foreach, and, or) and the functions about functions, types and
// printing.

#include "lisp/HmLispInterpreter.h"
#include "lisp/HmLispReader.h"

#include "kernel/CVaVUVOKernel.h"

#include <algorithm>
#include <cstdint>

namespace HmLisp {

namespace {

// The special forms get their arguments as one unevaluated list. This flattens that list into a
// vector so a form can count and index its arguments before evaluating any of them. A form that
// ListToArgs refuses ends in Fail, which does not return.
Args FormArgs(const Value& form)
{
    Args items;
    if (!ListToArgs(form, items))
        Fail(Tr("bad list: %1").arg(Prin1(form)));
    return items;
}

// Evaluates the cells in order and keeps the value of the last one, so a body of 1, 2, 3 gives 3
// and an empty body gives nil. The walk ends at the first thing that is not a cons.
Value Progn(Interpreter& lisp, const Value& body)
{
    Value result;
    for (Value at = body; IsKind(at, Kind::Cons); at = at->cdr)
        result = lisp.Eval(at->car);
    return result;
}

// Gives one symbol its value back when the form ends.
class Binding
{
public:
    // The value and the bound flag are both saved, since a symbol that had no value before must go
    // back to being unbound, not to being bound to nil.
    explicit Binding(Symbol* symbol) : m_symbol(symbol), m_value(symbol->value), m_bound(symbol->bound) {}
    // Restoring in the destructor covers an early return and any exception that unwinds through
    // the form, not just its normal end.
    ~Binding()
    {
        m_symbol->value = m_value;
        m_symbol->bound = m_bound;
    }
    // A copy would put the old value back a second time, at a moment when the symbol may already
    // hold something newer.
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

private:
    // Not owned: the symbol must outlive the binding.
    Symbol* m_symbol;
    Value m_value;
    bool m_bound;
};

// Builds the function record shared by Defun and Lambda. The list is split at the slash: (a b / c)
// gives the parameters a and b and the local c. The body is kept as an unevaluated list.
std::shared_ptr<UserFunction> MakeFunction(const QString& name, const Value& parameterList, const Value& body)
{
    auto function = std::make_shared<UserFunction>();
    function->name = name;
    Args names;
    if (!ListToArgs(parameterList, names))
        Fail(Tr("bad argument list: %1").arg(Prin1(parameterList)));
    bool locals = false;
    for (const Value& n : names) {
        Symbol* symbol = SymbolArg(n);
        // Only the first slash divides the list and is itself left out.
        if (symbol->name == QLatin1String("/") && !locals) {
            locals = true;
            continue;
        }
        (locals ? function->locals : function->parameters).push_back(symbol);
    }
    function->body = body;
    return function;
}

// Hands back its one argument without calling Eval on it. Function below relies on this for its
// own argument check.
Value Quote(Interpreter&, const Value& form)
{
    const Args args = FormArgs(form);
    if (args.size() != 1)
        Fail(args.empty() ? Tr("too few arguments") : Tr("too many arguments"));
    return args[0];
}

// Works pair by pair, left to right, and stores each value before the next pair is evaluated, so
// (setq a 1 b a) gives b the value 1. The answer is the last value stored.
Value Setq(Interpreter& lisp, const Value& form)
{
    const Args args = FormArgs(form);
    // Checked before the loop, so (setq a 1 b) fails without having changed a.
    if (args.empty() || args.size() % 2 != 0)
        Fail(Tr("too few arguments"));
    Value value;
    for (size_t i = 0; i < args.size(); i += 2) {
        Symbol* symbol = SymbolArg(args[i]);
        value = lisp.Eval(args[i + 1]);
        symbol->value = value;
        symbol->bound = true;
    }
    return value;
}

// The form is (name parameters . body). The function goes into the symbol's value, the same place
// setq writes, so a later setq of that name replaces the function.
Value Defun(Interpreter& lisp, const Value& form)
{
    const Value nameForm = Car(form);
    Symbol* name = SymbolArg(nameForm);
    if (!IsKind(Cdr(form), Kind::Cons))
        Fail(Tr("too few arguments"));
    auto function = MakeFunction(name->name, Car(Cdr(form)), Cdr(Cdr(form)));
    name->value = MakeUsubr(function);
    name->bound = true;
    // A C: function is also a command of the document.
    if (name->name.startsWith(QLatin1String("C:")) && name->name.size() > 2 && lisp.Kernel()) {
        const QString command = name->name.mid(2);
        lisp.CommandDefined(command);
        // CommandDefined has already run at this point, so a refusal by the kernel has to be
        // undone with CommandRemoved. The function itself stays defined.
        if (lisp.Kernel()->DefineCommand(OdString(command).c_str(), lisp.CommandId(command)) != 0)
            lisp.CommandRemoved(command);
    }
    return nameForm;
}

// The first item is the parameter list and the rest is the body; the name stays empty. No values
// of surrounding variables are stored with the function, just symbols and body.
Value Lambda(Interpreter&, const Value& form)
{
    if (!IsKind(form, Kind::Cons))
        Fail(Tr("too few arguments"));
    return MakeUsubr(MakeFunction(QString(), form->car, form->cdr));
}

// Quotes its argument, except that a list headed by LAMBDA is evaluated and so becomes a function
// value. (function car) gives the plain symbol.
Value Function(Interpreter& lisp, const Value& form)
{
    const Value v = Quote(lisp, form);
    if (IsKind(v, Kind::Cons) && IsKind(v->car, Kind::Symbol) && v->car->symbol->name == QLatin1String("LAMBDA"))
        return lisp.Eval(v);
    return v;
}

// Only the chosen branch is evaluated. A false test without a third argument gives nil.
Value If(Interpreter& lisp, const Value& form)
{
    const Args args = FormArgs(form);
    if (args.size() < 2)
        Fail(Tr("too few arguments"));
    if (args.size() > 3)
        Fail(Tr("too many arguments"));
    if (lisp.Eval(args[0]))
        return lisp.Eval(args[1]);
    return args.size() == 3 ? lisp.Eval(args[2]) : Value();
}

// The test is evaluated afresh before each pass, and the answer is the value of the last pass, or
// nil when the test fails at once.
Value While(Interpreter& lisp, const Value& form)
{
    if (!IsKind(form, Kind::Cons))
        Fail(Tr("too few arguments"));
    Value result;
    while (lisp.Eval(form->car)) {
        // Polled once per pass, so even a loop with an empty body reaches a break check.
        lisp.PollBreak();
        result = Progn(lisp, form->cdr);
    }
    return result;
}

Value PrognForm(Interpreter& lisp, const Value& form)
{
    return Progn(lisp, form);
}

Value Cond(Interpreter& lisp, const Value& form)
{
    for (const Value& clause : FormArgs(form)) {
        // A clause is checked when its turn comes, so a malformed one behind the clause that
        // matches goes unnoticed.
        if (!IsKind(clause, Kind::Cons))
            Fail(Tr("bad argument type: consp %1").arg(Prin1(clause)));
        const Value test = lisp.Eval(clause->car);
        // The test value is kept so that a clause without a body can answer with it and not
        // evaluate it twice: (cond (5)) gives 5.
        if (test)
            return clause->cdr ? Progn(lisp, clause->cdr) : test;
    }
    return Value();
}

Value Repeat(Interpreter& lisp, const Value& form)
{
    if (!IsKind(form, Kind::Cons))
        Fail(Tr("too few arguments"));
    // The count is evaluated once, before the loop. Zero or a negative count runs no pass and
    // gives nil.
    const int32_t count = IntArg(lisp.Eval(form->car));
    Value result;
    for (int32_t i = 0; i < count; ++i) {
        lisp.PollBreak();
        result = Progn(lisp, form->cdr);
    }
    return result;
}

Value Foreach(Interpreter& lisp, const Value& form)
{
    // This flattens the whole form, body included, but just the first two items are used: the
    // variable and the list expression.
    const Args head = FormArgs(form);
    if (head.size() < 2)
        Fail(Tr("too few arguments"));
    Symbol* variable = SymbolArg(head[0]);
    // Evaluated before the variable is bound, so the list expression still sees the variable's
    // outer value.
    const Value list = lisp.Eval(head[1]);
    if (!IsList(list))
        Fail(Tr("bad argument type: listp %1").arg(Prin1(list)));
    // Made after the checks and before the first assignment, so the variable gets its old state
    // back however the loop ends.
    Binding binding(variable);
    Value result;
    for (Value at = list; IsKind(at, Kind::Cons); at = at->cdr) {
        lisp.PollBreak();
        // Set again on each pass, so a body that assigns the variable does not disturb the walk,
        // which follows its own pointer.
        variable->value = at->car;
        variable->bound = true;
        result = Progn(lisp, Cdr(Cdr(form)));
    }
    return result;
}

// Stops at the first nil. The answer is T and not the last value: (and 1 2) gives T, and so does
// (and).
Value And(Interpreter& lisp, const Value& form)
{
    for (const Value& a : FormArgs(form))
        if (!lisp.Eval(a))
            return Value();
    return lisp.T();
}

// Stops at the first non-nil value but answers T in its place: (or nil 5) gives T. Without
// arguments it gives nil.
Value Or(Interpreter& lisp, const Value& form)
{
    for (const Value& a : FormArgs(form))
        if (lisp.Eval(a))
            return lisp.T();
    return Value();
}

// ---- functions ----

Value ApplyFn(Interpreter& lisp, const Args& args)
{
    Args items;
    if (!ListToArgs(args[1], items))
        Fail(Tr("bad argument type: listp %1").arg(Prin1(args[1])));
    return lisp.Apply(args[0], items);
}

// Calls the function with the first items of all lists, then the second items, and so on, until
// the shortest list ends: + over (1 2 3) and (10 20) gives (11 22).
Value Mapcar(Interpreter& lisp, const Args& args)
{
    // The size minus one cannot wrap around, since the table at the end asks for at least two
    // arguments.
    std::vector<Args> lists(args.size() - 1);
    size_t shortest = SIZE_MAX;
    for (size_t i = 1; i < args.size(); ++i) {
        // All lists are checked before the first call, so a bad one fails without side effects
        // from the function.
        if (!ListToArgs(args[i], lists[i - 1]))
            Fail(Tr("bad argument type: listp %1").arg(Prin1(args[i])));
        shortest = std::min(shortest, lists[i - 1].size());
    }
    Args results;
    for (size_t k = 0; k < shortest; ++k) {
        Args call;
        for (const Args& l : lists)
            call.push_back(l[k]);
        results.push_back(lisp.Apply(args[0], call));
    }
    return List(results);
}

// The argument arrives already evaluated, so this is a second evaluation, of the value.
Value EvalFn(Interpreter& lisp, const Args& args)
{
    return lisp.Eval(args[0]);
}

// Unlike Setq, the symbol comes from an evaluated argument, so a program can compute which
// variable to set.
Value Set(Interpreter&, const Args& args)
{
    Symbol* symbol = SymbolArg(args[0]);
    symbol->value = args[1];
    symbol->bound = true;
    return args[1];
}

Value Boundp(Interpreter& lisp, const Args& args)
{
    // This tests the value and not the bound flag, so a symbol that was set to nil answers nil as
    // well.
    return lisp.Bool(IsKind(args[0], Kind::Symbol) && args[0]->symbol->value);
}

Value Type(Interpreter& lisp, const Args& args)
{
    const Value& v = args[0];
    // Nil is a null pointer without a kind, so it must be sorted out before the switch reads one.
    if (!v)
        return Value();
    switch (v->kind) {
    case Kind::Int: return lisp.Sym(QStringLiteral("INT"));
    case Kind::Real: return lisp.Sym(QStringLiteral("REAL"));
    case Kind::String: return lisp.Sym(QStringLiteral("STR"));
    case Kind::Symbol: return lisp.Sym(QStringLiteral("SYM"));
    case Kind::Cons: return lisp.Sym(QStringLiteral("LIST"));
    case Kind::Subr: return lisp.Sym(QStringLiteral("SUBR"));
    case Kind::Usubr: return lisp.Sym(QStringLiteral("USUBR"));
    case Kind::Ename: return lisp.Sym(QStringLiteral("ENAME"));
    case Kind::PickSet: return lisp.Sym(QStringLiteral("PICKSET"));
    }
    return Value();
}

Value Null(Interpreter& lisp, const Args& args)
{
    return lisp.Bool(!args[0]);
}

Value Atom(Interpreter& lisp, const Args& args)
{
    return lisp.Bool(!IsKind(args[0], Kind::Cons));
}

Value Listp(Interpreter& lisp, const Args& args)
{
    return lisp.Bool(IsList(args[0]));
}

Value EqFn(Interpreter& lisp, const Args& args)
{
    return lisp.Bool(Eq(args[0], args[1]));
}

// The optional third argument is the tolerance for comparing numbers; without it the tolerance is
// zero.
Value EqualFn(Interpreter& lisp, const Args& args)
{
    return lisp.Bool(Equal(args[0], args[1], args.size() > 2 ? NumberArg(args[2]) : 0.0));
}

// The first expression of the text, unevaluated; nil for a text without one.
Value Read(Interpreter& lisp, const Args& args)
{
    Reader reader(lisp, StringArg(args[0]));
    Value form;
    // Text after the first expression is not looked at.
    return reader.Next(form) ? form : Value();
}

// Leaves through the error path, which unwinds the running program; that is why no value is
// returned.
Value Exit(Interpreter&, const Args&)
{
    Fail(Tr("quit / exit abort"));
}

Value Princ(Interpreter& lisp, const Args& args)
{
    if (args.empty())
        return lisp.Quiet();
    // The inner call takes one value and makes its text; it is a different function from this one,
    // which shares its name.
    lisp.Output(Princ(args[0]));
    return args[0];
}

Value Prin1Fn(Interpreter& lisp, const Args& args)
{
    if (args.empty())
        return lisp.Quiet();
    lisp.Output(Prin1(args[0]));
    return args[0];
}

Value Print(Interpreter& lisp, const Args& args)
{
    if (args.empty())
        return lisp.Quiet();
    // The line break comes before the value and the space after it, while Prin1Fn writes the bare
    // text.
    lisp.Output(QLatin1Char('\n') + Prin1(args[0]) + QLatin1Char(' '));
    return args[0];
}

Value Terpri(Interpreter& lisp, const Args&)
{
    lisp.Output(QStringLiteral("\n"));
    return Value();
}

Value Prompt(Interpreter& lisp, const Args& args)
{
    lisp.Output(StringArg(args[0]));
    return Value();
}

// Each row holds the name, a function that takes evaluated arguments or a special form that takes
// the raw list, and the least and greatest argument count, with -1 for no upper limit. The special
// forms check their counts themselves, hence 0 and -1. Functions that index their arguments
// directly rely on the minimum given here.
const Builtin kCore[] = {
    {"quote", nullptr, &Quote, 0, -1},
    {"setq", nullptr, &Setq, 0, -1},
    {"defun", nullptr, &Defun, 0, -1},
    {"lambda", nullptr, &Lambda, 0, -1},
    {"function", nullptr, &Function, 0, -1},
    {"if", nullptr, &If, 0, -1},
    {"while", nullptr, &While, 0, -1},
    {"progn", nullptr, &PrognForm, 0, -1},
    {"cond", nullptr, &Cond, 0, -1},
    {"repeat", nullptr, &Repeat, 0, -1},
    {"foreach", nullptr, &Foreach, 0, -1},
    {"and", nullptr, &And, 0, -1},
    {"or", nullptr, &Or, 0, -1},
    {"apply", &ApplyFn, nullptr, 2, 2},
    {"mapcar", &Mapcar, nullptr, 2, -1},
    {"eval", &EvalFn, nullptr, 1, 1},
    {"set", &Set, nullptr, 2, 2},
    {"boundp", &Boundp, nullptr, 1, 1},
    {"type", &Type, nullptr, 1, 1},
    {"null", &Null, nullptr, 1, 1},
    {"not", &Null, nullptr, 1, 1},
    {"atom", &Atom, nullptr, 1, 1},
    {"listp", &Listp, nullptr, 1, 1},
    {"eq", &EqFn, nullptr, 2, 2},
    {"equal", &EqualFn, nullptr, 2, 3},
    {"read", &Read, nullptr, 1, 1},
    {"exit", &Exit, nullptr, 0, 0},
    {"quit", &Exit, nullptr, 0, 0},
    {"princ", &Princ, nullptr, 0, 2},
    {"prin1", &Prin1Fn, nullptr, 0, 2},
    {"print", &Print, nullptr, 0, 2},
    {"terpri", &Terpri, nullptr, 0, 0},
    {"prompt", &Prompt, nullptr, 1, 1},
};

} // namespace

void RegisterCoreForms(Interpreter& lisp)
{
    // The count is taken from the array itself, so a new row needs no other change.
    lisp.Define(kCore, int(sizeof(kCore) / sizeof(kCore[0])));
}

} // namespace HmLisp
