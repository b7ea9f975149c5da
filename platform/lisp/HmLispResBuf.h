#pragma once

// Values as result buffers and back: a string 5005, an integer 5010, a real
// 5001, a point (a list of two or three numbers) 5009, an entity name 5006, a
// selection set 5007, nil 5019, T 5021, any other list as 5016 ... 5017 with a
// dotted pair's tail after 5018, a symbol as its name (5005).

#include "lisp/HmLispValue.h"

#include "drawing/OdResBuf.h"

namespace HmLisp {

class Interpreter;

enum ResultCode { kRtNil = 5019, kRtT = 5021, kRtDottedPair = 5018, kRtVoid = 5014 };

// The chain of one value.
OdResBufPtr ToResBuf(const Value& v);
// The value of one item (the first of the chain) of the forms above, the
// other numeric and point codes included, and of DXF group codes by the kind
// of value they hold.
Value FromResBuf(Interpreter& lisp, const OdResBuf* item);
// The value of the chain's items from item on, which moves past them: a list
// between 5016 and 5017 (a 5018 before a dotted pair's tail), anything else
// one item.
Value ChainValue(Interpreter& lisp, const OdResBuf*& item, int depth = 0);

} // namespace HmLisp
