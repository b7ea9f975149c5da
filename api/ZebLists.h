#pragma once

// Result-buffer lists of the add-on interface: making, copying, building and
// freeing zeb_resbufW and zeb_resbufA chains, the type of a group code, and
// the conversions between the two forms. These need no drawing; the
// interface object clears and sets ERRNO around them.

#include "api/include/orlix_addon.h"

#include <cstdarg>

namespace ZebLists {

// The type a DXF group code's value has (5005 string, 5009 point, ...);
// codes without a type answer themselves.
int GetResType(int code);

// True when every real, angle and point of the list is finite: what makes
// geometry refuses a list that is not.
bool HasOnlyFiniteReals(const zeb_resbufW* list);

zeb_resbufW* NewRbW(int type);
zeb_resbufA* NewRbA(int type);

// Free a chain up to its end. A record the interface did not make, or made
// and freed, stops the walk: false, and nothing from it on is touched.
bool RelRbW(zeb_resbufW* list);
bool RelRbA(zeb_resbufA* list);

// Deep copies: 5100, -5001 for a null source, -5000 when memory runs out
// (nothing handed out then). *copy is null first.
int CopyListW(const zeb_resbufW* source, zeb_resbufW** copy);
int CopyListA(const zeb_resbufA* source, zeb_resbufA** copy);

// A list from (code, value) pairs ended by 0 or 5000; a 5002 point gets the
// elevation as its third coordinate. Null for an empty list, for memory run
// out, and for a code of no known type (then *badType is set).
zeb_resbufW* BuildListVW(int first, va_list values, double elevation, bool* badType);
zeb_resbufA* BuildListVA(int first, va_list values, double elevation, bool* badType);

// One record appended to a list under construction (head null: a new list);
// the value read as GetResType(type) says; false when memory runs out.
bool AppendW(zeb_resbufW*& head, int type, const void* value, short binaryLength = 0);

// The same chain in the other form: strings between UTF-8 and UTF-16;
// null for a null source or when memory runs out.
zeb_resbufW* ConvertToW(const zeb_resbufA* list);
zeb_resbufA* ConvertToA(const zeb_resbufW* list);

// The room a list of extended data (an optional -3, the 1001 application
// record, its values) takes in a drawing; false for an empty list.
bool XdSizeW(const zeb_resbufW* list, int32_t& size);
bool XdSizeA(const zeb_resbufA* list, int32_t& size);

} // namespace ZebLists
