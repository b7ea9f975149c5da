#pragma once

// The values of the LISP engine. A value is a counted pointer to an object;
// the null pointer is nil, the empty list. Lists are chains of cons cells that
// never change once made, so values can be shared freely and never form
// cycles. Symbols live in the interpreter's table for its whole life; a symbol
// value points at its entry.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdRxObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace HmLisp {

struct Object;
typedef std::shared_ptr<const Object> Value;
typedef std::vector<Value> Args;

class Interpreter;
struct Symbol;

// A function written in C++. Special forms get their argument list
// unevaluated; ordinary functions get their evaluated arguments.
typedef Value (*SubrFn)(Interpreter& lisp, const Args& args);
typedef Value (*SpecialFn)(Interpreter& lisp, const Value& form);
struct Builtin
{
    const char* name;
    SubrFn function;
    SpecialFn special;
    int minArgs;
    int maxArgs; // -1: any number
};

// A function defined by defun or lambda: parameters, local variables (after
// "/") and the body. Bindings are dynamic: calling binds the parameters and
// locals, running the body sees them, and returning gives the old values back.
struct UserFunction
{
    QString name; // empty for a lambda
    std::vector<Symbol*> parameters;
    std::vector<Symbol*> locals;
    Value body; // the list of forms
};

struct Symbol
{
    QString name; // upper case
    Value value;
    bool bound = false;
};

enum class Kind { Int, Real, String, Symbol, Cons, Subr, Usubr, Ename, PickSet };

struct Object
{
    explicit Object(Kind k) : kind(k) {}
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Kind kind;
    int32_t integer = 0;
    double real = 0.0;
    QString text;
    Symbol* symbol = nullptr;
    Value car, cdr;
    const Builtin* builtin = nullptr;
    std::shared_ptr<const UserFunction> function;
    OdDbObjectId id;
    OdRxObjectPtr object;
};

Value MakeInt(int32_t value);
Value MakeReal(double value);
Value MakeString(const QString& value);
Value MakeSymbol(Symbol* symbol);
Value Cons(Value car, Value cdr);
Value MakeSubr(const Builtin* builtin);
// A function of an add-on module: calls go to the engine's bridge
// (CVaVUVOKernel::CallExternalFunction) with the name and the code.
Value MakeExternal(const QString& name, int32_t code);
bool IsExternal(const Value& v);
Value MakeUsubr(std::shared_ptr<const UserFunction> function);
Value MakeEname(const OdDbObjectId& id);
Value MakePickSet(const OdRxObject* set);
// A proper list of the values.
Value List(const Args& items);

inline bool IsKind(const Value& v, Kind k) { return v && v->kind == k; }
inline bool IsNumber(const Value& v) { return IsKind(v, Kind::Int) || IsKind(v, Kind::Real); }
inline bool IsList(const Value& v) { return !v || v->kind == Kind::Cons; }
inline double NumberOf(const Value& v) { return v->kind == Kind::Int ? double(v->integer) : v->real; }
inline Value Car(const Value& v) { return IsKind(v, Kind::Cons) ? v->car : Value(); }
inline Value Cdr(const Value& v) { return IsKind(v, Kind::Cons) ? v->cdr : Value(); }

// The elements of a proper list; false for anything else (a dotted list, an atom).
bool ListToArgs(const Value& list, Args& items);
// The coordinates of a point given as a list of two or three numbers.
bool IsPointList(const Value& v, double xyz[3], int* count = nullptr);
// A point as a list of its x and y, and z unless count is 2.
Value PointList(const OdGePoint3d& point, int count = 3);

// The printed forms: prin1 writes strings quoted with their escapes, princ
// writes them as they are. A symbol with an empty name prints nothing (what
// (princ) returns, so that a function can end without echoing a value).
QString Prin1(const Value& v);
QString Princ(const Value& v);
QString FormatReal(double value);

// Equality as equal sees it: same structure, equal atoms; numbers compared
// with the tolerance.
bool Equal(const Value& a, const Value& b, double fuzz = 0.0);
// Identity as eq sees it: the same object, or equal numbers of one kind or
// the same symbol.
bool Eq(const Value& a, const Value& b);

} // namespace HmLisp
