/*
 * Runs a result-buffer filter against an entity's result-buffer list and reports pass, fail or an
 * error number. Matches opens the entity, gets its list, has the free function Evaluate judge it
 * and releases the list afterwards. Evaluate hands both lists to an Evaluator, which walks the
 * filter once from front to back and calls itself for each nested group. One position reference is
 * shared by all those levels, so whichever level or item test consumes filter items moves it on
 * for the rest. KindOf picks the comparison from the group code.
 */
#include "api/ZebFilter.h"

#include "api/CZEBWrapper.h"
#include "api/ZebEntities.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"

#include "drawing/OdDbEntity.h"
#include "render/CHmSelectionFilter.h"

#include <QStringList>

#include <cstring>

namespace ZebFilter {

namespace {

// The order matters: Evaluate casts indexes of its opening and closing keyword tables to and from
// this type, so the enumerators must stay in step with those tables.
enum class Group { And, Or, Xor, Not };
enum class Value { Text, Point, Real, Short, Long, Binary, Untested };

// Deeper nesting than this is taken for a runaway filter, not a real one.
constexpr int kNestingLimit = 1000;
// Both error answers are negative so that they cannot be mistaken for a group's 0 or 1. This one
// becomes 42 at the end, while kFailed refers to the number kept in Evaluator::error.
constexpr int kDepthExceeded = -2;
constexpr int kFailed = -1;

QString TextOf(const zeb_resbufW* item)
{
    if (!item || !item->resval.rstring)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(item->resval.rstring));
}

bool IsSingleOperator(const QString& text)
{
    // The spaces around each entry make the search match whole operators: "<" is looked up as " <
    // ". A text with a space inside is refused first, since "= !=" would otherwise be found as a
    // run of two entries.
    static const QString accepted = QStringLiteral(" * = != /= <> > < <= =< => >= & &= | ^= ");
    return !text.isEmpty() && !text.contains(QLatin1Char(' '))
           && accepted.contains(QLatin1Char(' ') + text + QLatin1Char(' '));
}

bool IsOperator(const QString& text)
{
    return IsSingleOperator(text) || IsPointOperatorTriple(text);
}

Value KindOf(int code)
{
    auto in = [code](int low, int high) { return code >= low && code <= high; };
    if (in(0, 9) || in(1000, 1003) || code == 1005)
        return Value::Text;
    if (code == 1004)
        return Value::Binary;
    if (in(10, 19) || in(210, 239) || in(1010, 1013))
        return Value::Point;
    if (in(20, 59) || in(120, 149))
        return Value::Real;
    if (in(60, 79) || in(160, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(960, 979) || in(1060, 1070))
        return Value::Short;
    if (in(90, 99) || in(420, 427) || in(440, 447) || in(450, 459) || code == 1071)
        return Value::Long;
    // Codes outside the ranges, 330 for example, are checked only for being present in the
    // entity's list.
    return Value::Untested;
}

bool CompareReal(const QString& op, double e, double f)
{
    if (op.isEmpty() || op == QLatin1String("="))
        return e == f;
    if (op == QLatin1String("!=") || op == QLatin1String("/=") || op == QLatin1String("<>"))
        return e != f;
    if (op == QLatin1String("<"))
        return e < f;
    if (op == QLatin1String("<=") || op == QLatin1String("=<"))
        return e <= f;
    if (op == QLatin1String(">"))
        return e > f;
    if (op == QLatin1String(">=") || op == QLatin1String("=>"))
        return e >= f;
    return true; // "*" and operators that do not apply to numbers
}

bool CompareInteger(const QString& op, int64_t e, int64_t f)
{
    if (op == QLatin1String("&") || op == QLatin1String("|") || op == QLatin1String("&=") || op == QLatin1String("^="))
        return (e & f) != 0;
    return CompareReal(op, double(e), double(f));
}

bool HasWildcard(const QString& text)
{
    for (const QChar c : text)
        if (QStringLiteral("*?#@.[~`,").contains(c))
            return true;
    return false;
}

// Codes 1 and 3 (text contents) keep their letter case; other texts are names.
bool CompareText(const QString& op, int code, const QString& e, const QString& f)
{
    if (op == QLatin1String("*"))
        return true;
    bool matches;
    // Plain content must be equal, but a filter text with a wildcard character still goes to the
    // matcher: "Room 1" is compared as it stands, while "Room*" is a pattern.
    if ((code == 1 || code == 3) && !HasWildcard(f))
        matches = e == f;
    else
        matches = CHmSelectionFilter::MatchWildcard(e, f);
    if (op.isEmpty() || op == QLatin1String("="))
        return matches;
    if (op == QLatin1String("!=") || op == QLatin1String("/=") || op == QLatin1String("<>"))
        return !matches;
    return true;
}

// Takes three forms: equality or inequality of the whole point, a triple with one operator per
// axis, and a single relation that must hold on all three axes. With ">,<,*" and the filter point
// (1,5,0), the entity point (2,3,9) passes because 2 > 1, 3 < 5 and z is ignored.
bool ComparePoint(const QString& op, const double* e, const double* f)
{
    if (op.isEmpty() || op == QLatin1String("=") || op == QLatin1String("!=") || op == QLatin1String("/=")
        || op == QLatin1String("<>")) {
        const bool same = std::memcmp(e, f, 3 * sizeof(double)) == 0;
        return op.isEmpty() || op == QLatin1String("=") ? same : !same;
    }
    if (IsPointOperatorTriple(op)) {
        const QStringList parts = op.split(QLatin1Char(','));
        for (int i = 0; i < 3; ++i)
            if (parts[i] != QLatin1String("*") && !CompareReal(parts[i], e[i], f[i]))
                return false;
        return true;
    }
    if (op == QLatin1String("*"))
        return true;
    static const char* const whole[] = {"<", "<=", "=<", ">", ">=", "=>"};
    for (const char* known : whole)
        if (op == QLatin1String(known)) {
            for (int i = 0; i < 3; ++i)
                if (!CompareReal(op, e[i], f[i]))
                    return false;
            return true;
        }
    return true;
}

// e is the entity's item and f the filter's, so "<" with 5 in the filter passes an entity value of
// 3. Both must hold the union member that kind stands for, which TestItem ensures by pairing items
// of equal code.
bool CompareItem(Value kind, const QString& op, const zeb_resbufW* e, const zeb_resbufW* f)
{
    switch (kind) {
    case Value::Text: return CompareText(op, f->restype, TextOf(e), TextOf(f));
    case Value::Point: return ComparePoint(op, e->resval.rpoint, f->resval.rpoint);
    case Value::Real: return CompareReal(op, e->resval.rreal, f->resval.rreal);
    case Value::Short: return CompareInteger(op, e->resval.rint, f->resval.rint);
    case Value::Long: return CompareInteger(op, e->resval.rlong, f->resval.rlong);
    case Value::Binary: {
        // Binary chunks are compared byte for byte, never read as text.
        const bool same = e->resval.rbinary.clen == f->resval.rbinary.clen
                          && (e->resval.rbinary.clen <= 0
                              || std::memcmp(e->resval.rbinary.buf, f->resval.rbinary.buf,
                                             std::size_t(e->resval.rbinary.clen)) == 0);
        const bool negated = op == QLatin1String("!=") || op == QLatin1String("/=") || op == QLatin1String("<>");
        return negated ? !same : same;
    }
    case Value::Untested: return true;
    }
    return true;
}

// What an entity that leaves a group out is taken to have there.
bool PassesDefault(const zeb_resbufW* f)
{
    // Reached only when the code is missing from the entity's list. A filter item (62 . 256) then
    // accepts the entity, while (62 . 1) or a code not listed here turns it down.
    switch (f->restype) {
    case 6: return TextOf(f) == QLatin1String("BYLAYER");
    case 8: return TextOf(f) == QLatin1String("0");
    case 39: return f->resval.rreal == 0.0;
    case 62: return f->resval.rint == 256;
    case 210: return f->resval.rpoint[0] == 0.0 && f->resval.rpoint[1] == 0.0 && f->resval.rpoint[2] == 1.0;
    default: return false;
    }
}

// Folds one more operand into a group's result; count already includes that operand. Xor takes the
// first one as it stands, so its starting value plays no part, and the second then decides by
// differing from it.
bool Combine(Group kind, bool soFar, bool item, int count)
{
    switch (kind) {
    case Group::And: return soFar && item;
    case Group::Or: return soFar || item;
    case Group::Xor: return count <= 1 ? item : soFar != item;
    case Group::Not: return !item;
    }
    return false;
}

struct Evaluator
{
    const zeb_resbufW* entity;
    int depth = 0;
    int error = 0;

    int Fail(int number)
    {
        error = number;
        return kFailed;
    }

    // Tests one value item; an extended-data item takes its pattern item along.
    bool TestItem(const zeb_resbufW*& position, const QString& op)
    {
        const int code = position->restype;
        if (code == -3) {
            const zeb_resbufW* pattern = position->rbnext;
            if (!pattern)
                return false;
            // Moves onto the application-name pattern before anything is decided, so that the
            // caller's step to rbnext skips it; otherwise it would be tested again as an ordinary
            // value item.
            position = pattern;
            const zeb_resbufW* data = ZebEntities::Find(entity, -3);
            if (!data)
                return false;
            for (const zeb_resbufW* item = data; item; item = item->rbnext)
                if (item->restype == 1001 && CHmSelectionFilter::MatchWildcard(TextOf(item), TextOf(pattern)))
                    return true;
            return false;
        }
        const Value kind = KindOf(code);
        bool found = false;
        // A code may occur several times in the entity's list, and one occurrence that satisfies
        // the operator is enough. With values 1 and 2 present, "!=" 1 passes because of the 2.
        for (const zeb_resbufW* item = entity; item; item = item->rbnext) {
            if (item->restype != code)
                continue;
            found = true;
            if (CompareItem(kind, op, item, position))
                return true;
        }
        return !found && PassesDefault(position);
    }

    // Evaluates from position to the end of the list or the group's closing
    // item. The top level answers 0 passed, 1 not; a nested group 1 passed, 0 not.
    int Evaluate(const zeb_resbufW*& position, Group kind, bool top)
    {
        struct Depth
        {
            int& value;
            explicit Depth(int& v) : value(++v) {}
            ~Depth() { --value; }
        } scope(depth);
        if (depth > kNestingLimit)
            return kDepthExceeded;
        bool result = kind == Group::And || kind == Group::Xor;
        int count = 0;
        QString pending;
        while (position) {
            // Xor takes at most two operands and Not one. A surplus operand is noticed on reading
            // the item after it, which inside a group is at the latest the closing one.
            if ((kind == Group::Xor && count > 2) || (kind == Group::Not && count > 1))
                return Fail(41);
            const int code = position->restype;
            if (code < -6 || code > 1099)
                return Fail(43);
            if (code == -4) {
                // Upper case lets the keywords match in any letter case. Eight characters are
                // enough for the longest operator text, a triple such as ">=,>=,<=".
                const QString text = TextOf(position).left(8).toUpper();
                if (IsOperator(text)) {
                    pending = text;
                    position = position->rbnext;
                    continue;
                }
                static const char* const opening[] = {"<AND", "<OR", "<XOR", "<NOT"};
                static const char* const closing[] = {"AND>", "OR>", "XOR>", "NOT>"};
                int opened = -1;
                int closed = -1;
                for (int i = 0; i < 4; ++i) {
                    if (text == QLatin1String(opening[i]))
                        opened = i;
                    if (text == QLatin1String(closing[i]))
                        closed = i;
                }
                if (closed >= 0) {
                    // A closing item ends only a group it opened; the top
                    // level has no opening item, so a stray "AND>" is an error.
                    if (top || closed != int(kind))
                        return Fail(38);
                    // position stays on the closing item; the enclosing level steps past it after
                    // combining the result.
                    return result ? 1 : 0;
                }
                if (opened < 0 || !position->rbnext)
                    return Fail(38);
                position = position->rbnext;
                const int nested = Evaluate(position, Group(opened), false);
                if (nested < 0)
                    return nested;
                ++count;
                result = Combine(kind, result, nested == 1, count);
            } else {
                ++count;
                result = Combine(kind, result, TestItem(position, pending), count);
                pending.clear();
            }
            position = position ? position->rbnext : nullptr;
        }
        if (!top)
            return Fail(36);
        return result ? 0 : 1;
    }
};

} // namespace

bool IsPointOperatorTriple(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3 || parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() > 5)
        return false;
    for (const QString& part : parts)
        if (!IsSingleOperator(part))
            return false;
    return true;
}

// Turns the Evaluator's answer into an Outcome. On an error, result keeps its default of 1, so it
// never reads as a pass. A null filter passes, because the loop does not run and And starts true.
Outcome Evaluate(const zeb_resbufW* filter, const zeb_resbufW* entity)
{
    Evaluator evaluator{entity};
    const zeb_resbufW* position = filter;
    const int answer = evaluator.Evaluate(position, Group::And, true);
    Outcome outcome;
    if (answer == kDepthExceeded)
        outcome.errnoValue = 42;
    else if (answer == kFailed)
        outcome.errnoValue = evaluator.error;
    else
        outcome.result = answer;
    return outcome;
}

bool Matches(CZEBWrapper& wrapper, const ZebName* entity, const zeb_resbufW* filter)
{
    if (!filter)
        return true;
    const OdDbObjectId id = entity ? ZebNames::ObjectOrErasedOf(*entity) : OdDbObjectId();
    if (id.isNull()) {
        wrapper.SetErrno(2);
        return false;
    }
    OdDbObjectPtr object = id.openObject(OdDb::kForRead);
    if (object.isNull() || !OdDbEntity::cast(object.get()))
        return false;
    zeb_resbufW* list = ZebEntities::ListOf(object.get());
    if (!list) {
        wrapper.SetErrno(73);
        return false;
    }
    const Outcome outcome = Evaluate(filter, list);
    // The list is released as soon as it has been evaluated; the outcome holds only numbers, so it
    // stays valid.
    ZebLists::RelRbW(list);
    if (outcome.errnoValue)
        wrapper.SetErrno(outcome.errnoValue);
    return outcome.errnoValue == 0 && outcome.result == 0;
}

} // namespace ZebFilter
