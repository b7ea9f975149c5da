/*
 * Builds, takes apart, prints and compares LISP values, which are shared pointers to an Object,
 * with null for nil. The Make functions allocate an object and fill the field that belongs to its
 * kind; printing and comparing switch on the kind to know which field to read. Lists are chains of
 * Cons cells that end in nil or, when dotted, in another value. Cells may be shared between lists,
 * so the destructor takes apart just those nobody else holds.
 */
#include "lisp/HmLispValue.h"

#include <cmath>

namespace HmLisp {

namespace {

// Lists nested deeper than this print as "..." (deeper ones can only be
// built by a program, and printing them by recursion would exhaust the stack).
constexpr int kMaxPrintDepth = 4000;

} // namespace

Object::~Object()
{
    // A long or deeply nested list would otherwise be freed by one nested
    // destructor call per cell: take the cells this one owns alone apart
    // here, one after the other.
    if (kind != Kind::Cons)
        return;
    std::vector<Value> pending;
    auto take = [&pending](const Value& v) {
        // Moving the pointer out empties the field and leaves pending as the only owner. A shared
        // cell stays put and merely loses one reference when the field is destroyed.
        if (v && v.use_count() == 1 && v->kind == Kind::Cons)
            pending.push_back(std::move(const_cast<Value&>(v)));
    };
    take(car);
    take(cdr);
    while (!pending.empty()) {
        // The cell is emptied of the cells it alone owns before it dies at the end of the round,
        // so its own destructor finds nothing to take apart and the nesting stays shallow.
        Value cell = std::move(pending.back());
        pending.pop_back();
        take(cell->car);
        take(cell->cdr);
    }
}

namespace {

std::shared_ptr<Object> Make(Kind kind)
{
    return std::make_shared<Object>(kind);
}

} // namespace

Value MakeInt(int32_t value)
{
    auto o = Make(Kind::Int);
    o->integer = value;
    return o;
}

Value MakeReal(double value)
{
    auto o = Make(Kind::Real);
    o->real = value;
    return o;
}

Value MakeString(const QString& value)
{
    auto o = Make(Kind::String);
    o->text = value;
    return o;
}

Value MakeSymbol(Symbol* symbol)
{
    auto o = Make(Kind::Symbol);
    // The pointer itself is stored, and Eq compares it, so two values are the same symbol when
    // they point to one Symbol.
    o->symbol = symbol;
    return o;
}

Value Cons(Value car, Value cdr)
{
    auto o = Make(Kind::Cons);
    o->car = std::move(car);
    o->cdr = std::move(cdr);
    return o;
}

Value MakeSubr(const Builtin* builtin)
{
    auto o = Make(Kind::Subr);
    o->builtin = builtin;
    return o;
}

Value MakeUsubr(std::shared_ptr<const UserFunction> function)
{
    auto o = Make(Kind::Usubr);
    // The definition is shared, so it stays alive as long as some value refers to it.
    o->function = std::move(function);
    return o;
}

Value MakeEname(const OdDbObjectId& id)
{
    auto o = Make(Kind::Ename);
    o->id = id;
    return o;
}

Value MakePickSet(const OdRxObject* set)
{
    auto o = Make(Kind::PickSet);
    o->object = OdRxObjectPtr(set);
    return o;
}

Value List(const Args& items)
{
    // Works from the last item back, so each new cell points to a finished rest; no items give
    // nil.
    Value list;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        list = Cons(*it, list);
    return list;
}

bool ListToArgs(const Value& list, Args& items)
{
    // Nil gives true and no items. A dotted list gives false, with the items before its tail
    // already collected, so callers must look at the result before using them.
    items.clear();
    Value at = list;
    while (at) {
        if (at->kind != Kind::Cons)
            return false;
        items.push_back(at->car);
        at = at->cdr;
    }
    return true;
}

bool IsPointList(const Value& v, double xyz[3], int* count)
{
    // Accepts a proper list of two or three numbers, so the pair (1 . 2) is refused. On failure
    // xyz may be partly filled.
    Args items;
    if (!v || !ListToArgs(v, items) || items.size() < 2 || items.size() > 3)
        return false;
    // Set in advance for lists of two: (1 2) gives 1, 2, 0 and a count of 2.
    xyz[2] = 0.0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!IsNumber(items[i]))
            return false;
        xyz[i] = NumberOf(items[i]);
    }
    if (count)
        *count = int(items.size());
    return true;
}

Value PointList(const OdGePoint3d& point, int count)
{
    Args xyz{MakeReal(point.x), MakeReal(point.y)};
    // Any count other than 2 yields three coordinates.
    if (count != 2)
        xyz.push_back(MakeReal(point.z));
    return List(xyz);
}

QString FormatReal(double value)
{
    // These two are answered first, because the code below would add ".0" to the words.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Six significant digits are kept, and a point is added where there is none so that the text
    // shows a real: 3 becomes 3.0 and 1e+10 becomes 1.0e+10, while 1.23457e+06 stays as it is.
    QString text = QString::number(value, 'g', 6);
    const int e = text.indexOf(QLatin1Char('e'));
    if (text.indexOf(QLatin1Char('.')) < 0) {
        if (e < 0)
            text += QStringLiteral(".0");
        else
            text.insert(e, QStringLiteral(".0"));
    }
    return text;
}

namespace {

// Writes the escapes that Reader::ReadString decodes, so a string printed by Prin1 reads back
// unchanged. The two must be kept in step.
QString Quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case 27: out += QStringLiteral("\\e"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString Print(const Value& v, bool escape, int depth = 0)
{
    if (depth > kMaxPrintDepth)
        return QStringLiteral("...");
    if (!v)
        return QStringLiteral("nil");
    switch (v->kind) {
    case Kind::Int: return QString::number(v->integer);
    case Kind::Real: return FormatReal(v->real);
    case Kind::String: return escape ? Quoted(v->text) : v->text;
    case Kind::Symbol: return v->symbol->name;
    case Kind::Subr:
        // An add-on module's function carries its own name.
        return QStringLiteral("#<SUBR @%1>")
            .arg(v->text.isEmpty() ? QString::fromLatin1(v->builtin->name).toUpper() : v->text);
    case Kind::Usubr:
        return v->function->name.isEmpty() ? QStringLiteral("#<USUBR LAMBDA>")
                                           : QStringLiteral("#<USUBR %1>").arg(v->function->name);
    case Kind::Ename:
        return QStringLiteral("<Entity name: %1>").arg(v->id.getHandle().ascii().qString());
    case Kind::PickSet: return QStringLiteral("<Selection set>");
    case Kind::Cons: break;
    }
    QString out = QStringLiteral("(");
    Value at = v;
    bool first = true;
    // Tails are followed in a loop and heads by recursion, so a long flat list does not add to the
    // depth. (1 2 . 3) prints 1 and 2 here and " . 3" after the loop.
    while (IsKind(at, Kind::Cons)) {
        if (!first)
            out += QLatin1Char(' ');
        out += Print(at->car, escape, depth + 1);
        first = false;
        at = at->cdr;
    }
    if (at)
        out += QStringLiteral(" . ") + Print(at, escape, depth + 1);
    out += QLatin1Char(')');
    return out;
}

} // namespace

QString Prin1(const Value& v)
{
    // Strings are quoted and escaped, at any depth inside lists as well; Princ prints their bare
    // text.
    return Print(v, true);
}

QString Princ(const Value& v)
{
    return Print(v, false);
}

bool Eq(const Value& a, const Value& b)
{
    // Covers two nils and two references to one object. For strings and lists this is the sole way
    // to be Eq.
    if (a == b)
        return true;
    // An integer and a real differ in kind, so 2 and 2.0 are not Eq, though Equal accepts them.
    if (!a || !b || a->kind != b->kind)
        return false;
    switch (a->kind) {
    case Kind::Int: return a->integer == b->integer;
    case Kind::Real: return a->real == b->real;
    case Kind::Symbol: return a->symbol == b->symbol;
    // Name and number count too, so functions that share one builtin entry can still be told
    // apart.
    case Kind::Subr: return a->builtin == b->builtin && a->text == b->text && a->integer == b->integer;
    case Kind::Usubr: return a->function == b->function;
    case Kind::Ename: return a->id == b->id;
    case Kind::PickSet: return a->object.get() == b->object.get();
    default: return false;
    }
}

bool Equal(const Value& a, const Value& b, double fuzz)
{
    // Walks along each list's tail in a loop and keeps the heads still to
    // compare, so that no nesting is deep enough to exhaust the stack.
    std::vector<std::pair<Value, Value>> heads{{a, b}};
    while (!heads.empty()) {
        Value x = std::move(heads.back().first), y = std::move(heads.back().second);
        heads.pop_back();
        for (;;) {
            // Comes before the comparison of kinds, so 1 equals 1.0. The tolerance is inclusive:
            // 1.0 and 1.5 are equal with a fuzz of 0.5.
            if (IsNumber(x) && IsNumber(y)) {
                if (std::abs(NumberOf(x) - NumberOf(y)) > fuzz)
                    return false;
                break;
            }
            // Also catches lists of unequal length, when one tail reaches nil before the other.
            if (!x || !y) {
                if (x || y)
                    return false;
                break;
            }
            if (x->kind != y->kind)
                return false;
            if (x->kind == Kind::String) {
                if (x->text != y->text)
                    return false;
                break;
            }
            if (x->kind != Kind::Cons) {
                if (!Eq(x, y))
                    return false;
                break;
            }
            // Two references to one cell need no walk through their contents. Otherwise the heads
            // are put off and the tails go round again, where a dotted tail is compared like any
            // other value.
            if (x != y)
                heads.emplace_back(x->car, y->car);
            else
                break; // the same list
            x = x->cdr;
            y = y->cdr;
        }
    }
    return true;
}

} // namespace HmLisp
