// Arithmetic, comparison and the numeric predicates. Integers stay integers
// (32 bits, wrapping as the dialect does) until a real takes part.

#include "lisp/HmLispInterpreter.h"

#include <algorithm>
#include <cmath>

namespace HmLisp {

namespace {

// NumberArg is called for its check alone, so a non-number fails before its kind is read. An empty
// list counts as all integers.
bool AllInts(const Args& args)
{
    for (const Value& a : args) {
        NumberArg(a);
        if (a->kind != Kind::Int)
            return false;
    }
    return true;
}

// Keeps the low 32 bits and reads them as signed: 2147483647 + 1 comes back as -2147483648.
int32_t Wrap(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

// The arguments combined from the left: in 32-bit integers while every one
// is an integer, in reals otherwise. No argument gives 0, one gives itself.
template <class IntOp, class RealOp>
Value Fold(const Args& args, IntOp intOp, RealOp realOp)
{
    if (args.empty())
        return MakeInt(0);
    if (AllInts(args)) {
        int64_t r = args[0]->integer;
        // Wrapping after each step keeps r within 32 bits, so the next sum or product always fits
        // in 64. (* 65536 65536) reaches 2^32 and wraps to 0.
        for (size_t i = 1; i < args.size(); ++i)
            r = Wrap(intOp(r, int64_t(args[i]->integer)));
        return MakeInt(int32_t(r));
    }
    // A single real anywhere makes the whole fold real from its first step: (/ 7 2 2.0) goes 3.5,
    // 1.75, while (/ 7 2) stays in integers and gives 3.
    double r = NumberOf(args[0]);
    for (size_t i = 1; i < args.size(); ++i)
        r = realOp(r, NumberOf(args[i]));
    return MakeReal(r);
}

// Returns the divisor so the check can sit inside the expression that divides. Integer division by
// zero is undefined in C++, and a real one would give an infinity or NaN.
template <class T>
T NonZero(T divisor)
{
    if (divisor == T(0))
        Fail(Tr("divide by zero"));
    return divisor;
}

Value Plus(Interpreter&, const Args& args)
{
    return Fold(args, [](int64_t a, int64_t b) { return a + b; }, [](double a, double b) { return a + b; });
}

Value Minus(Interpreter&, const Args& args)
{
    // One argument is negated here, since Fold would hand it back unchanged. Widening first lets
    // -2147483648 be negated without overflow; it wraps back to itself.
    if (args.size() == 1) {
        NumberArg(args[0]);
        return args[0]->kind == Kind::Int ? MakeInt(Wrap(-int64_t(args[0]->integer))) : MakeReal(-args[0]->real);
    }
    return Fold(args, [](int64_t a, int64_t b) { return a - b; }, [](double a, double b) { return a - b; });
}

Value Times(Interpreter&, const Args& args)
{
    return Fold(args, [](int64_t a, int64_t b) { return a * b; }, [](double a, double b) { return a * b; });
}

// Integer quotients drop the fraction toward zero, so (/ -7 2) gives -3. Dividing in 64 bits keeps
// -2147483648 / -1 from overflowing before the wrap.
Value Divide(Interpreter&, const Args& args)
{
    return Fold(
        args, [](int64_t a, int64_t b) { return a / NonZero(b); }, [](double a, double b) { return a / NonZero(b); });
}

// Works from the left like the other folds: (rem 17 10 4) goes 7, then 3. The result takes the
// sign of the dividend in both number kinds.
Value Rem(Interpreter&, const Args& args)
{
    return Fold(
        args, [](int64_t a, int64_t b) { return a % NonZero(b); },
        [](double a, double b) { return std::fmod(a, NonZero(b)); });
}

Value OnePlus(Interpreter&, const Args& args)
{
    NumberArg(args[0]);
    return args[0]->kind == Kind::Int ? MakeInt(Wrap(int64_t(args[0]->integer) + 1)) : MakeReal(args[0]->real + 1);
}

Value OneMinus(Interpreter&, const Args& args)
{
    NumberArg(args[0]);
    return args[0]->kind == Kind::Int ? MakeInt(Wrap(int64_t(args[0]->integer) - 1)) : MakeReal(args[0]->real - 1);
}

Value Abs(Interpreter&, const Args& args)
{
    NumberArg(args[0]);
    // The magnitude is taken in 64 bits because that of -2147483648 does not fit in 32; it wraps
    // back to the same negative number.
    return args[0]->kind == Kind::Int ? MakeInt(Wrap(std::llabs(args[0]->integer))) : MakeReal(std::fabs(args[0]->real));
}

// Compares in doubles, which hold every 32-bit integer exactly, so the cast back loses nothing.
// One real makes the answer real even when an integer wins: (max 3 1.5) gives 3.0.
Value MinMax(const Args& args, bool max)
{
    const bool ints = AllInts(args);
    if (args.empty())
        return MakeInt(0);
    double best = NumberOf(args[0]);
    for (const Value& a : args)
        best = max ? std::max(best, NumberOf(a)) : std::min(best, NumberOf(a));
    return ints ? MakeInt(int32_t(best)) : MakeReal(best);
}

Value Min(Interpreter&, const Args& args)
{
    return MinMax(args, false);
}

Value Max(Interpreter&, const Args& args)
{
    return MinMax(args, true);
}

Value Sqrt(Interpreter&, const Args& args)
{
    const double v = NumberArg(args[0]);
    if (v < 0)
        Fail(Tr("function undefined for argument: %1").arg(Prin1(args[0])));
    return MakeReal(std::sqrt(v));
}

Value Sin(Interpreter&, const Args& args)
{
    return MakeReal(std::sin(NumberArg(args[0])));
}

Value Cos(Interpreter&, const Args& args)
{
    return MakeReal(std::cos(NumberArg(args[0])));
}

Value Atan(Interpreter&, const Args& args)
{
    // With two arguments the signs of both select the quadrant: (atan 1 -1) gives 3pi/4, while
    // (atan -1) gives -pi/4.
    if (args.size() == 2)
        return MakeReal(std::atan2(NumberArg(args[0]), NumberArg(args[1])));
    return MakeReal(std::atan(NumberArg(args[0])));
}

Value Exp(Interpreter&, const Args& args)
{
    return MakeReal(std::exp(NumberArg(args[0])));
}

Value Log(Interpreter&, const Args& args)
{
    const double v = NumberArg(args[0]);
    // Zero is refused along with negatives, as its logarithm would be minus infinity.
    if (v <= 0)
        Fail(Tr("function undefined for argument: %1").arg(Prin1(args[0])));
    return MakeReal(std::log(v));
}

Value Expt(Interpreter&, const Args& args)
{
    const double base = NumberArg(args[0]);
    const double power = NumberArg(args[1]);
    // An integer base with a non-negative integer power stays an integer and wraps at each step.
    // Other pairs go to pow, so (expt 2 10) gives 1024 and (expt 2 -1) gives 0.5.
    if (args[0]->kind == Kind::Int && args[1]->kind == Kind::Int && args[1]->integer >= 0) {
        int64_t r = 1;
        // Once wrapping has produced 0 the product cannot change, so the loop ends early; (expt 2
        // 40) stops after 32 steps.
        for (int32_t i = 0; i < args[1]->integer && r != 0; ++i)
            r = Wrap(r * args[0]->integer);
        return MakeInt(int32_t(r));
    }
    return MakeReal(std::pow(base, power));
}

Value Fix(Interpreter&, const Args& args)
{
    // Truncates toward zero, so -2.7 gives -2. The range is tested before the cast because
    // converting a double outside the int32_t range is undefined.
    const double v = std::trunc(NumberArg(args[0]));
    if (v < double(INT32_MIN) || v > double(INT32_MAX))
        Fail(Tr("bad argument value: %1").arg(Prin1(args[0])));
    return MakeInt(int32_t(v));
}

Value Float(Interpreter&, const Args& args)
{
    return MakeReal(NumberArg(args[0]));
}

Value Gcd(Interpreter&, const Args& args)
{
    int64_t a = std::llabs(IntArg(args[0])), b = std::llabs(IntArg(args[1]));
    // Euclid's steps on the magnitudes: 12 and 18 go to 18 and 12, 12 and 6, then 6 and 0, giving
    // 6. If one argument is 0 the other's magnitude is the answer.
    while (b) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return MakeInt(int32_t(a));
}

Value Logand(Interpreter&, const Args& args)
{
    // All bits set leaves the first argument unchanged by the and. With no arguments the answer is
    // 0, not this starting value.
    int32_t r = -1;
    for (const Value& a : args)
        r &= IntArg(a);
    return MakeInt(args.empty() ? 0 : r);
}

Value Logior(Interpreter&, const Args& args)
{
    int32_t r = 0;
    for (const Value& a : args)
        r |= IntArg(a);
    return MakeInt(r);
}

// Numbers compare by value, strings by their characters.
int Compare(const Value& a, const Value& b)
{
    // Only a pair of strings compares as text. A string beside a number falls through to NumberArg
    // and fails.
    if (IsKind(a, Kind::String) && IsKind(b, Kind::String))
        return a->text.compare(b->text) < 0 ? -1 : (a->text == b->text ? 0 : 1);
    const double x = NumberArg(a), y = NumberArg(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Tests neighbouring pairs and answers nil at the first that does not hold: (< 1 3 2) passes 1 and
// 3, then stops at 3 and 2.
template <bool (*Holds)(int)>
Value Chain(Interpreter& lisp, const Args& args)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (!Holds(Compare(args[i], args[i + 1])))
            return Value();
    // A lone argument forms no pair, so it is compared with itself just to have its type checked.
    if (args.size() == 1)
        Compare(args[0], args[0]);
    return lisp.T();
}

// These turn Compare's -1, 0 or 1 into an answer. As template arguments they let one Chain body
// serve five operators.
bool IsEq(int c) { return c == 0; }
bool IsLess(int c) { return c < 0; }
bool IsGreater(int c) { return c > 0; }
bool IsLessEq(int c) { return c <= 0; }
bool IsGreaterEq(int c) { return c >= 0; }

// Looks at neighbours only, so (/= 1 2 1) is true although the first and last are equal.
Value NotEqual(Interpreter& lisp, const Args& args)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (Compare(args[i], args[i + 1]) == 0)
            return Value();
    return lisp.T();
}

Value Numberp(Interpreter& lisp, const Args& args)
{
    return lisp.Bool(IsNumber(args[0]));
}

Value Zerop(Interpreter& lisp, const Args& args)
{
    return lisp.Bool(NumberArg(args[0]) == 0.0);
}

Value Minusp(Interpreter& lisp, const Args& args)
{
    return lisp.Bool(NumberArg(args[0]) < 0.0);
}

// The folds accept no arguments because Fold and MinMax answer 0 for them.
const Builtin kNumbers[] = {
    {"+", &Plus, nullptr, 0, -1},
    {"-", &Minus, nullptr, 0, -1},
    {"*", &Times, nullptr, 0, -1},
    {"/", &Divide, nullptr, 0, -1},
    {"rem", &Rem, nullptr, 0, -1},
    {"1+", &OnePlus, nullptr, 1, 1},
    {"1-", &OneMinus, nullptr, 1, 1},
    {"abs", &Abs, nullptr, 1, 1},
    {"min", &Min, nullptr, 0, -1},
    {"max", &Max, nullptr, 0, -1},
    {"sqrt", &Sqrt, nullptr, 1, 1},
    {"sin", &Sin, nullptr, 1, 1},
    {"cos", &Cos, nullptr, 1, 1},
    {"atan", &Atan, nullptr, 1, 2},
    {"exp", &Exp, nullptr, 1, 1},
    {"log", &Log, nullptr, 1, 1},
    {"expt", &Expt, nullptr, 2, 2},
    {"fix", &Fix, nullptr, 1, 1},
    {"float", &Float, nullptr, 1, 1},
    {"gcd", &Gcd, nullptr, 2, 2},
    {"logand", &Logand, nullptr, 0, -1},
    {"logior", &Logior, nullptr, 0, -1},
    {"=", &Chain<&IsEq>, nullptr, 1, -1},
    {"/=", &NotEqual, nullptr, 1, -1},
    {"<", &Chain<&IsLess>, nullptr, 1, -1},
    {">", &Chain<&IsGreater>, nullptr, 1, -1},
    {"<=", &Chain<&IsLessEq>, nullptr, 1, -1},
    {">=", &Chain<&IsGreaterEq>, nullptr, 1, -1},
    {"numberp", &Numberp, nullptr, 1, 1},
    {"zerop", &Zerop, nullptr, 1, 1},
    {"minusp", &Minusp, nullptr, 1, 1},
};

} // namespace

void RegisterNumberFunctions(Interpreter& lisp)
{
    lisp.Define(kNumbers, int(sizeof(kNumbers) / sizeof(kNumbers[0])));
    lisp.SetGlobal(QStringLiteral("PI"), MakeReal(M_PI));
}

} // namespace HmLisp
