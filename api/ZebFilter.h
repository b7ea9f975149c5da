#pragma once

// Selection filters of the add-on interface: a DXF-coded list that an entity's
// own list must pass, with relational operators (-4 "<", "!=", "&", ...),
// logical groups (-4 "<AND" ... "AND>", OR, XOR, NOT), wildcard texts and the
// values an entity leaves out (layer "0", colour 256, ...). Texts are compared
// on copies without regard to case: neither list is changed.

#include "api/include/orlix_addon.h"

#include <QString>

class CZEBWrapper;

namespace ZebFilter {

// Result of an evaluation: 0 passed, 1 did not, or an error with its ERRNO.
struct Outcome
{
    int result = 1;
    int errnoValue = 0;
};

// Evaluates the filter against an entity's list (headed by (-1 name) or not).
Outcome Evaluate(const zeb_resbufW* filter, const zeb_resbufW* entity);

// Whether the entity passes; a null filter passes everything. Sets ERRNO on
// the wrapper's drawing for a malformed filter (36, 38, 41, 42, 43), a name
// that names no entity (2) or an entity without a list (73).
bool Matches(CZEBWrapper& wrapper, const ZebName* entity, const zeb_resbufW* filter);

// True when the text is an operator triple such as ">,<,*" for x, y and z.
bool IsPointOperatorTriple(const QString& text);

} // namespace ZebFilter
