// The text and number functions of the DIESEL evaluator. Each handler
// evaluates its own arguments, only those it needs, so IF and NTH leave the
// others alone; a failure inside an argument fails the handler.

#include "command/diesel/CHmDIESELParser.h"
#include "command/diesel/HmDieselNumbers.h"

#include <cmath>
#include <type_traits>

namespace {

// The nesting of EVAL across every evaluation of the process.
int g_evalDepth = 0;

// Counts one level for as long as it lives, so each way out of the scope, an exception included,
// gives the level back. Copying is barred because a copy would lower the count without having
// raised it.
class EvalDepthGuard
{
public:
    EvalDepthGuard() { ++g_evalDepth; }
    ~EvalDepthGuard() { --g_evalDepth; }
    EvalDepthGuard(const EvalDepthGuard&) = delete;
    EvalDepthGuard& operator=(const EvalDepthGuard&) = delete;
};

// An absolute difference, not a relative one: 0.1 + 0.2 and 0.3 compare as equal although their
// binary values differ.
constexpr double kEqualTolerance = 1e-10;

} // namespace

// Nested calls in the argument are evaluated first and only the resulting text is read as a
// number. False when either step fails; value is then unchanged.
bool CHmDIESELParser::IntegerArgument(const QString& arg, int& value)
{
    QString text;
    return EvaluateArgument(arg, text) && HmDieselReadInteger(text, value);
}

bool CHmDIESELParser::RealArgument(const QString& arg, double& value)
{
    QString text;
    return EvaluateArgument(arg, text) && HmDieselReadReal(text, value);
}

// Folds from left to right, with the first argument as the starting value: Subtract with 10, 3 and
// 2 gives 10 - 3 = 7, then 7 - 2 = 5. A single argument comes back as its own value, and none is
// the answer only when count is 0. count must not pass the size of args.
template <class T, class Fold>
int CHmDIESELParser::FoldArguments(int count, const Arguments& args, QString& out, T none,
                                   bool (CHmDIESELParser::*read)(const QString&, T&), Fold fold)
{
    T value = none;
    for (int i = 0; i < count; ++i) {
        T next{};
        // Stops at the first argument that fails; the ones after it are not evaluated.
        if (!(this->*read)(args[size_t(i)], next))
            return kFailed;
        // Folding the first argument into none would be wrong for the operations that are not
        // symmetric: Divide with 8 and 2 must give 4, not 1 / 8 / 2.
        value = i == 0 ? next : fold(value, next);
    }
    if constexpr (std::is_same_v<T, double>)
        out = HmDieselRealText(value);
    else
        out = QString::number(value);
    return kDone;
}

// Takes exactly two arguments, evaluated left to right, and answers "1" or "0", which IF can read
// as its condition.
template <class Compare>
int CHmDIESELParser::CompareReals(int count, const Arguments& args, QString& out, Compare compare)
{
    double first = 0.0;
    double second = 0.0;
    if (count != 2 || !RealArgument(args[0], first) || !RealArgument(args[1], second))
        return kFailed;
    out = QString::number(compare(first, second) ? 1 : 0);
    return kDone;
}

int CHmDIESELParser::Add(int count, const Arguments& args, QString& out)
{
    return FoldArguments(count, args, out, 0.0, &CHmDIESELParser::RealArgument,
                         [](double a, double b) { return a + b; });
}

int CHmDIESELParser::Subtract(int count, const Arguments& args, QString& out)
{
    return FoldArguments(count, args, out, 0.0, &CHmDIESELParser::RealArgument,
                         [](double a, double b) { return a - b; });
}

int CHmDIESELParser::Multiply(int count, const Arguments& args, QString& out)
{
    return FoldArguments(count, args, out, 1.0, &CHmDIESELParser::RealArgument,
                         [](double a, double b) { return a * b; });
}

int CHmDIESELParser::Divide(int count, const Arguments& args, QString& out)
{
    // A zero divisor gives an infinite or not-a-number real like any other.
    return FoldArguments(count, args, out, 1.0, &CHmDIESELParser::RealArgument,
                         [](double a, double b) { return a / b; });
}

int CHmDIESELParser::Equal(int count, const Arguments& args, QString& out)
{
    return CompareReals(count, args, out, [](double a, double b) { return std::fabs(a - b) < kEqualTolerance; });
}

int CHmDIESELParser::Less(int count, const Arguments& args, QString& out)
{
    // The ordering tests compare the exact values; the tolerance belongs to Equal and NotEqual
    // alone.
    return CompareReals(count, args, out, [](double a, double b) { return a < b; });
}

int CHmDIESELParser::Greater(int count, const Arguments& args, QString& out)
{
    return CompareReals(count, args, out, [](double a, double b) { return a > b; });
}

int CHmDIESELParser::NotEqual(int count, const Arguments& args, QString& out)
{
    // Written as the negation of Equal's test, not as a >= comparison, so the two stay exact
    // opposites even when an argument reads as not-a-number: Equal then gives 0 and NotEqual 1.
    return CompareReals(count, args, out, [](double a, double b) { return !(std::fabs(a - b) < kEqualTolerance); });
}

int CHmDIESELParser::LessOrEqual(int count, const Arguments& args, QString& out)
{
    return CompareReals(count, args, out, [](double a, double b) { return a <= b; });
}

int CHmDIESELParser::GreaterOrEqual(int count, const Arguments& args, QString& out)
{
    return CompareReals(count, args, out, [](double a, double b) { return a >= b; });
}

int CHmDIESELParser::And(int count, const Arguments& args, QString& out)
{
    // Bitwise, not logical: 6 and 3 give 2, and a single 6 stays 6.
    return FoldArguments(count, args, out, 1, &CHmDIESELParser::IntegerArgument,
                         [](int a, int b) { return a & b; });
}

int CHmDIESELParser::Or(int count, const Arguments& args, QString& out)
{
    return FoldArguments(count, args, out, 0, &CHmDIESELParser::IntegerArgument,
                         [](int a, int b) { return a | b; });
}

int CHmDIESELParser::Xor(int count, const Arguments& args, QString& out)
{
    // Also bitwise and folded from the left: 6, 3 and 1 give 5 after the first step, then 4.
    return FoldArguments(count, args, out, 0, &CHmDIESELParser::IntegerArgument,
                         [](int a, int b) { return a ^ b; });
}

// Compares evaluated texts character by character, with case: "1.0" and "1" differ here, while
// Equal finds them the same.
int CHmDIESELParser::Eq(int count, const Arguments& args, QString& out)
{
    QString first;
    QString second;
    if (count != 2 || !EvaluateArgument(args[0], first) || !EvaluateArgument(args[1], second))
        return kFailed;
    out = QString::number(first == second ? 1 : 0);
    return kDone;
}

// Evaluates twice: the argument first, then the text it produced, which may itself hold calls,
// EVAL among them. That second pass is what could recurse without end, so it is the one counted
// against kMaxEvalDepth.
int CHmDIESELParser::Eval(int count, const Arguments& args, QString& out)
{
    if (count != 1 || g_evalDepth >= kMaxEvalDepth)
        return kFailed;
    QString once;
    if (!EvaluateArgument(args[0], once))
        return kFailed;
    // Must live until EvaluateText returns; the level is given back only after the result is
    // known.
    const EvalDepthGuard nested;
    return EvaluateText(once, out) ? kDone : kFailed;
}

// Cuts toward zero: 3.7 gives 3 and -3.7 gives -3.
int CHmDIESELParser::Fix(int count, const Arguments& args, QString& out)
{
    double value = 0.0;
    if (count != 1 || !RealArgument(args[0], value))
        return kFailed;
    out = QString::number(HmDieselTruncate(value));
    return kDone;
}

int CHmDIESELParser::If(int count, const Arguments& args, QString& out)
{
    int condition = 0;
    if (count < 2 || count > 3 || !IntegerArgument(args[0], condition))
        return kFailed;
    if (condition != 0)
        return EvaluateArgument(args[1], out) ? kDone : kFailed;
    if (count == 3)
        return EvaluateArgument(args[2], out) ? kDone : kFailed;
    // A false condition without a third argument is a success with empty text, not a failure.
    out.clear();
    return kDone;
}

// Items count from 0, and the commas are looked for in the evaluated list. For item 1 of "a,b,c"
// the loop moves start to 2, the next comma is at 3, and one character, "b", is taken. An item
// past the end gives empty text; a negative number fails.
int CHmDIESELParser::Index(int count, const Arguments& args, QString& out)
{
    int which = 0;
    QString list;
    if (count != 2 || !IntegerArgument(args[0], which) || which < 0 || !EvaluateArgument(args[1], list))
        return kFailed;
    int start = 0;
    for (int skipped = 0; skipped < which; ++skipped) {
        const qsizetype comma = list.indexOf(QLatin1Char(','), start);
        if (comma < 0) {
            out.clear();
            return kDone;
        }
        start = int(comma) + 1;
    }
    const qsizetype end = list.indexOf(QLatin1Char(','), start);
    // A length of -1 takes everything to the end, for the last item, which has no comma after it.
    out = list.mid(start, end < 0 ? -1 : end - start);
    return kDone;
}

// Picks among the arguments after the selector, counting from 0. count includes the selector, so
// with a count of 4 the selectors 0 to 2 are accepted. Past the end this fails, where Index gives
// empty text.
int CHmDIESELParser::Nth(int count, const Arguments& args, QString& out)
{
    int which = 0;
    if (count < 2 || !IntegerArgument(args[0], which) || which < 0 || which + 1 >= count)
        return kFailed;
    return EvaluateArgument(args[size_t(which + 1)], out) ? kDone : kFailed;
}

int CHmDIESELParser::StrFill(int count, const Arguments& args, QString& out)
{
    QString text;
    int times = 0;
    if (count != 2 || !EvaluateArgument(args[0], text) || !IntegerArgument(args[1], times))
        return kFailed;
    out.clear();
    // An empty text repeated is empty however often: no need to count.
    if (text.isEmpty())
        return kDone;
    // Zero or negative times leaves the output empty.
    for (int i = 0; i < times; ++i) {
        // Tested before appending, so the output stays within 235 characters. Ten characters fit
        // 23 times (230); the 24th copy would make 240, and the marker then replaces the whole
        // output.
        if (out.size() + text.size() > kMaxText - 1) {
            out = QStringLiteral(" $(++)");
            return kMarked;
        }
        out += text;
    }
    return kDone;
}

// Counts UTF-16 units of the evaluated text, so a character outside the basic plane counts as two.
int CHmDIESELParser::StrLen(int count, const Arguments& args, QString& out)
{
    QString text;
    if (count != 1 || !EvaluateArgument(args[0], text))
        return kFailed;
    out = QString::number(text.size());
    return kDone;
}

int CHmDIESELParser::SubStr(int count, const Arguments& args, QString& out)
{
    QString text;
    int start = 0;
    // Longer than the text limit, so leaving out the third argument takes everything from start
    // onward.
    int length = 257;
    if (count < 2 || count > 3 || !EvaluateArgument(args[0], text) || !IntegerArgument(args[1], start)
        || (count == 3 && !IntegerArgument(args[2], length)))
        return kFailed;
    // Positions count from 1: "abcdef" with 2 and 3 gives "bcd". A start outside the text, or a
    // length of zero or less, gives empty text instead of a failure.
    if (start < 1 || start > text.size() || length <= 0) {
        out.clear();
        return kDone;
    }
    out = text.mid(start - 1, length);
    return kDone;
}

int CHmDIESELParser::Upper(int count, const Arguments& args, QString& out)
{
    QString text;
    if (count != 1 || !EvaluateArgument(args[0], text))
        return kFailed;
    out = text.toUpper();
    return kDone;
}
