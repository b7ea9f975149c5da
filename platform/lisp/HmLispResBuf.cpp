/*
 * Converts LISP values to linked chains of result buffers, and single items back to values.
 * ToResBuf starts a chain on a temporary head and Append extends it, recursing into lists and
 * handing back the new tail so that the next item is linked in the right place. FromResBuf looks
 * first at the item's type code and then at the kind of value it stores. Named symbols other than
 * T leave as plain text, so the chain no longer tells them from strings.
 */
#include "lisp/HmLispResBuf.h"

#include "lisp/HmLispInterpreter.h"

namespace HmLisp {

namespace {

// Appends the items of v after tail; returns the new tail.
OdResBuf* Append(OdResBuf* tail, const Value& v, int depth)
{
    // The tail is a bare pointer, so it relies on the link from the previous item to keep the new
    // item alive once the lambda's own pointer is gone.
    auto add = [&tail](OdResBufPtr item) {
        tail->setNext(item.get());
        tail = item.get();
    };
    // Depth counts nesting, not length: the items of one list are walked in a loop below.
    if (depth > Interpreter::kMaxDepth)
        Fail(Tr("too deep recursion"));
    double xyz[3];
    if (!v) {
        add(OdResBuf::newRb(kRtNil));
    } else if (IsPointList(v, xyz)) {
        // Tested before the general list, so (1 2) leaves as one 3D point with z 0 and not as a
        // bracketed list.
        add(OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(xyz[0], xyz[1], xyz[2])));
    } else {
        switch (v->kind) {
        case Kind::Int: add(OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(v->integer))); break;
        case Kind::Real: add(OdResBuf::newRb(OdResBuf::kRtDouble, v->real)); break;
        case Kind::String: add(OdResBuf::newRb(OdResBuf::kRtString, OdString(v->text))); break;
        case Kind::Symbol:
            if (v->symbol->name == QLatin1String("T"))
                add(OdResBuf::newRb(kRtT));
            else if (v->symbol->name.isEmpty())
                add(OdResBuf::newRb(OdResBuf::kRtNone));
            else
                add(OdResBuf::newRb(OdResBuf::kRtString, OdString(v->symbol->name)));
            break;
        case Kind::Ename: add(OdResBuf::newRb(OdResBuf::kRtEntName, v->id)); break;
        case Kind::PickSet: {
            OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtPickSet);
            item->setPickSet(v->object.get());
            add(item);
            break;
        }
        case Kind::Subr:
        case Kind::Usubr: add(OdResBuf::newRb(OdResBuf::kRtString, OdString(Prin1(v)))); break;
        case Kind::Cons: {
            add(OdResBuf::newRb(OdResBuf::kRtListBeg));
            // (1 "a" . 2) leaves as 5016, 5010, 5005, 5018, 5010, 5017. The tail must be taken
            // from each recursive call, or the next item would be linked into the middle of the
            // chain.
            Value at = v;
            for (; IsKind(at, Kind::Cons); at = at->cdr)
                tail = Append(tail, at->car, depth + 1);
            // Something other than nil is left after the last cell when the list is dotted.
            if (at) {
                add(OdResBuf::newRb(kRtDottedPair));
                tail = Append(tail, at, depth + 1);
            }
            add(OdResBuf::newRb(OdResBuf::kRtListEnd));
            break;
        }
        }
    }
    return tail;
}

} // namespace

OdResBufPtr ToResBuf(const Value& v)
{
    // Append needs an item to link to; this head is dropped and the chain proper starts at its
    // successor.
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtNone);
    Append(head.get(), v, 0);
    return head->next();
}

Value FromResBuf(Interpreter& lisp, const OdResBuf* item)
{
    if (!item)
        return Value();
    switch (item->restype()) {
    case kRtNil:
    case OdResBuf::kRtNone: return Value();
    case kRtT: return lisp.T();
    // The coordinates are fetched as a 3D point and z is left out of the list.
    case OdResBuf::kRtPoint2d: return PointList(item->getPoint3d(), 2);
    case OdResBuf::kRtPoint3d: return PointList(item->getPoint3d());
    case OdResBuf::kRtEntName: return MakeEname(item->getObjectId());
    case OdResBuf::kRtPickSet: return MakePickSet(item->getPickSet().get());
    default: break;
    }
    switch (item->valueKind()) {
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32: return MakeInt(item->getInt32());
    // LISP integers hold 32 bits, so a 64-bit one becomes a real, exact up to 2^53 in magnitude.
    case OdResBuf::kInt64: return MakeReal(double(item->getInt64()));
    case OdResBuf::kDouble: return MakeReal(item->getDouble());
    case OdResBuf::kPoint2d: return PointList(item->getPoint3d(), 2);
    case OdResBuf::kPoint3d: return PointList(item->getPoint3d());
    case OdResBuf::kVector3d: {
        const OdGeVector3d v = item->getVector3d();
        return PointList(OdGePoint3d(v.x, v.y, v.z));
    }
    case OdResBuf::kString: return MakeString(item->getString().qString());
    case OdResBuf::kHandle: return MakeString(item->getHandle().ascii().qString());
    case OdResBuf::kObjectId: return MakeEname(item->getObjectId());
    case OdResBuf::kObject: return MakePickSet(item->getPickSet().get());
    default: return Value();
    }
}

} // namespace HmLisp
