// The list functions: building, taking apart, searching and the geometry of
// points given as lists.

#include "lisp/HmLispInterpreter.h"

#include <cmath>

namespace HmLisp {

namespace {

// Gives the elements as a vector that callers can index or walk without touching the cells.
// Anything ListToArgs refuses ends the call with the listp error.
Args ListArg(const Value& v)
{
    Args items;
    if (!ListToArgs(v, items))
        Fail(Tr("bad argument type: listp %1").arg(Prin1(v)));
    return items;
}

Value CarOf(const Value& v)
{
    if (!IsList(v))
        Fail(Tr("bad argument type: consp %1").arg(Prin1(v)));
    return Car(v);
}

Value CdrOf(const Value& v)
{
    if (!IsList(v))
        Fail(Tr("bad argument type: consp %1").arg(Prin1(v)));
    return Cdr(v);
}

// car and cdr combined, the letters read from right to left: cadr is (car (cdr x)).
template <char A, char B = 0, char C = 0>
Value Cxr(Interpreter&, const Args& args)
{
    Value v = args[0];
    // Letters are applied from C to A, and an unused one is 0 and matches neither branch. For
    // cadr, Cxr<'a', 'd'>, C is skipped, B takes the cdr of (1 2 3), giving (2 3), and A takes its
    // car, 2.
    for (char letter : {C, B, A}) {
        if (letter == 'a')
            v = CarOf(v);
        else if (letter == 'd')
            v = CdrOf(v);
    }
    return v;
}

Value ListFn(Interpreter&, const Args& args)
{
    return List(args);
}

Value ConsFn(Interpreter&, const Args& args)
{
    return Cons(args[0], args[1]);
}

Value Last(Interpreter&, const Args& args)
{
    const Args items = ListArg(args[0]);
    // The empty case has to be caught first, because back() on an empty vector is undefined.
    return items.empty() ? Value() : items.back();
}

Value Length(Interpreter&, const Args& args)
{
    return MakeInt(int32_t(ListArg(args[0]).size()));
}

Value Nth(Interpreter&, const Args& args)
{
    const int32_t n = IntArg(args[0]);
    Value at = args[1];
    if (!IsList(at))
        Fail(Tr("bad argument type: listp %1").arg(Prin1(at)));
    // Walks the cells instead of copying the list, and stops early when they run out. (nth 1 '(a b
    // c)) takes one step to (b c) and answers b.
    for (int32_t i = 0; i < n && IsKind(at, Kind::Cons); ++i)
        at = at->cdr;
    // A negative index skips the loop, so without this test it would answer the first element.
    return n < 0 ? Value() : Car(at);
}

Value Reverse(Interpreter&, const Args& args)
{
    Value out;
    // Each element goes in front of those before it, so (1 2 3) grows as (1), (2 1), (3 2 1).
    for (const Value& v : ListArg(args[0]))
        out = Cons(v, out);
    return out;
}

Value Append(Interpreter&, const Args& args)
{
    Args all;
    // Every argument goes through ListArg, the last one too, so a non-list at the end fails and
    // does not become a dotted tail.
    for (const Value& list : args) {
        const Args items = ListArg(list);
        all.insert(all.end(), items.begin(), items.end());
    }
    return List(all);
}

Value Assoc(Interpreter&, const Args& args)
{
    // The first matching entry wins. Entries that are not cons cells are skipped, not reported as
    // errors.
    for (const Value& entry : ListArg(args[1]))
        if (IsKind(entry, Kind::Cons) && Equal(entry->car, args[0]))
            return entry;
    return Value();
}

Value Member(Interpreter&, const Args& args)
{
    // Called only for its type check. The loop below walks the cells themselves, so the answer is
    // the rest of the given list, not a copy: (member 2 '(1 2 3)) gives (2 3).
    ListArg(args[1]);
    for (Value at = args[1]; IsKind(at, Kind::Cons); at = at->cdr)
        if (Equal(at->car, args[0]))
            return at;
    return Value();
}

// Recurses into the heads but loops along the tail, so depth grows with nesting and not with
// length. A match is not searched further, which keeps neu from being substituted into itself.
Value Substitute(const Value& neu, const Value& old, const Value& tree, int depth)
{
    if (depth > Interpreter::kMaxDepth)
        Fail(Tr("too deep recursion"));
    if (Equal(tree, old))
        return neu;
    if (!IsKind(tree, Kind::Cons))
        return tree;
    Args heads;
    Value at = tree;
    for (; IsKind(at, Kind::Cons); at = at->cdr)
        heads.push_back(Substitute(neu, old, at->car, depth + 1));
    // The end of a dotted list can match as well. The null end of a proper list is kept even when
    // old is nil, otherwise neu would become its tail.
    Value out = Equal(at, old) && at ? neu : at;
    // Cons adds in front, so the collected heads are put back from last to first.
    for (auto it = heads.rbegin(); it != heads.rend(); ++it)
        out = Cons(*it, out);
    return out;
}

Value Subst(Interpreter&, const Args& args)
{
    return Substitute(args[0], args[1], args[2], 0);
}

void Coordinates(const Value& v, double xyz[3])
{
    if (!IsPointList(v, xyz))
        Fail(Tr("bad argument type: 2D/3D point: %1").arg(Prin1(v)));
}

Value Distance(Interpreter&, const Args& args)
{
    double a[3], b[3];
    Coordinates(args[0], a);
    Coordinates(args[1], b);
    return MakeReal(std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])));
}

Value Angle(Interpreter&, const Args& args)
{
    double a[3], b[3];
    Coordinates(args[0], a);
    Coordinates(args[1], b);
    // atan2 answers from -pi to pi, and negative results move up a full turn. From (0 0) to (0 -1)
    // it gives -pi/2, returned as 3pi/2. The z values play no part.
    double angle = std::atan2(b[1] - a[1], b[0] - a[0]);
    if (angle < 0)
        angle += 2 * M_PI;
    return MakeReal(angle);
}

// The angle is in radians in the xy plane. The result has as many coordinates as the base point,
// with z carried over unchanged: (polar '(1 2) 0 5) gives (6.0 2.0).
Value Polar(Interpreter&, const Args& args)
{
    double p[3];
    int count = 0;
    if (!IsPointList(args[0], p, &count))
        Fail(Tr("bad argument type: 2D/3D point: %1").arg(Prin1(args[0])));
    const double angle = NumberArg(args[1]), distance = NumberArg(args[2]);
    Args out{MakeReal(p[0] + distance * std::cos(angle)), MakeReal(p[1] + distance * std::sin(angle))};
    if (count == 3)
        out.push_back(MakeReal(p[2]));
    return List(out);
}

// The functions index args without testing its size, so the lower count in a row must cover every
// index its function reads.
const Builtin kLists[] = {
    {"list", &ListFn, nullptr, 0, -1},
    {"cons", &ConsFn, nullptr, 2, 2},
    {"car", &Cxr<'a'>, nullptr, 1, 1},
    {"cdr", &Cxr<'d'>, nullptr, 1, 1},
    {"caar", &Cxr<'a', 'a'>, nullptr, 1, 1},
    {"cadr", &Cxr<'a', 'd'>, nullptr, 1, 1},
    {"cdar", &Cxr<'d', 'a'>, nullptr, 1, 1},
    {"cddr", &Cxr<'d', 'd'>, nullptr, 1, 1},
    {"caddr", &Cxr<'a', 'd', 'd'>, nullptr, 1, 1},
    {"cdddr", &Cxr<'d', 'd', 'd'>, nullptr, 1, 1},
    {"caadr", &Cxr<'a', 'a', 'd'>, nullptr, 1, 1},
    {"cadar", &Cxr<'a', 'd', 'a'>, nullptr, 1, 1},
    {"cddar", &Cxr<'d', 'd', 'a'>, nullptr, 1, 1},
    {"cdadr", &Cxr<'d', 'a', 'd'>, nullptr, 1, 1},
    {"caaar", &Cxr<'a', 'a', 'a'>, nullptr, 1, 1},
    {"cdaar", &Cxr<'d', 'a', 'a'>, nullptr, 1, 1},
    {"last", &Last, nullptr, 1, 1},
    {"length", &Length, nullptr, 1, 1},
    {"nth", &Nth, nullptr, 2, 2},
    {"reverse", &Reverse, nullptr, 1, 1},
    {"append", &Append, nullptr, 0, -1},
    {"assoc", &Assoc, nullptr, 2, 2},
    {"member", &Member, nullptr, 2, 2},
    {"subst", &Subst, nullptr, 3, 3},
    {"distance", &Distance, nullptr, 2, 2},
    {"angle", &Angle, nullptr, 2, 2},
    {"polar", &Polar, nullptr, 3, 3},
};

} // namespace

void RegisterListFunctions(Interpreter& lisp)
{
    lisp.Define(kLists, int(sizeof(kLists) / sizeof(kLists[0])));
}

} // namespace HmLisp
