// Functions that add-on modules define in a document's engine: their calls
// go through the bridge, arguments and result as result-buffer chains.

#include "lisp/HmLispInterpreter.h"
#include "lisp/HmLispResBuf.h"

#include "kernel/CVaVUVOKernel.h"

namespace HmLisp {

namespace {

// Never called: Apply sends calls of external functions to CallExternal.
Value NoCall(Interpreter&, const Args&)
{
    return Value();
}

// One entry serves every external function, and IsExternal knows them by its address. The bounds 0
// and -1 let any number of arguments through the count checks in Apply.
const Builtin kExternal = {"external", &NoCall, nullptr, 0, -1};

} // namespace

Value MakeExternal(const QString& name, int32_t code)
{
    Value v = MakeSubr(&kExternal);
    // CallExternal reads the name and code back from the object; they tell apart the functions
    // that share kExternal.
    auto* object = const_cast<Object*>(v.get());
    object->text = name;
    object->integer = code;
    return v;
}

// Reads one value and leaves item on the buffer after it, so item must not be null on entry. List
// begin, 1, 2, list end, 3 gives (1 2) and leaves item at 3.
Value ChainValue(Interpreter& lisp, const OdResBuf*& item, int depth)
{
    if (depth > Interpreter::kMaxDepth)
        Fail(Tr("too deep recursion"));
    if (item->restype() != OdResBuf::kRtListBeg) {
        Value v = FromResBuf(lisp, item);
        item = item->next().get();
        return v;
    }
    item = item->next().get();
    Args items;
    Value tail;
    while (item && item->restype() != OdResBuf::kRtListEnd) {
        // The value after the marker becomes the tail in place of nil: 1, marker, 2 gives (1 . 2).
        if (item->restype() == kRtDottedPair) {
            item = item->next().get();
            if (item)
                tail = ChainValue(lisp, item, depth + 1);
            continue;
        }
        items.push_back(ChainValue(lisp, item, depth + 1));
    }
    if (item)
        item = item->next().get();
    Value list = tail;
    for (auto at = items.rbegin(); at != items.rend(); ++at)
        list = Cons(*at, list);
    return list;
}

bool IsExternal(const Value& v)
{
    return IsKind(v, Kind::Subr) && v->builtin == &kExternal;
}

Value CallExternal(Interpreter& lisp, const Object& function, const Args& args)
{
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtNone);
    OdResBuf* tail = head.get();
    for (const Value& a : args) {
        OdResBufPtr chain = ToResBuf(a);
        tail->setNext(chain.get());
        // A list argument may take several buffers, so go on to the last one before the next
        // argument is linked.
        while (tail->next().get())
            tail = tail->next().get();
    }
    OdResBufPtr result;
    if (!lisp.Kernel()
        || lisp.Kernel()->CallExternalFunction(OdString(function.text), function.integer, head->next().get(), result)
               != 0)
        Fail(Tr("%1 failed").arg(function.text));
    if (result.isNull())
        return Value();
    if (result->restype() == kRtVoid)
        return lisp.Quiet();
    // Only the first value of the answer is converted; whatever follows it is left unread.
    const OdResBuf* item = result.get();
    return ChainValue(lisp, item, 0);
}

} // namespace HmLisp
