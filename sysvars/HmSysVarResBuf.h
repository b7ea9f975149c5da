#pragma once

// A variable's typed value and the result buffer in which the drawing
// library, LISP, add-ons and commands carry it by name.
//
// To a buffer: the kind the kernel's variant gives the type (5003 flags and
// 16-bit integers, 5010 32-bit ones, 5001 reals and dates, 5005 texts and
// code pages, 5002/5009 points, 5006 object ids).
//
// From a buffer, checked: numbers among themselves but within the type's
// range (70000 is no 16-bit value, 2 no flag), texts only for text and code
// page variables, points and vectors among themselves, object ids only from
// an id; a buffer that holds no such value is refused, never narrowed.

#include "sysvars/HmSysVarTypes.h"

#include "drawing/OdResBuf.h"

class OdDbDatabase;

OdResBufPtr HmSysVarToResBuf(const CHmSysVarValue& value);

// The buffer's value as a value of the type; false when refused. database
// (may be null) is the drawing in which an object id is resolved.
bool HmSysVarFromResBuf(HmSysVarType type, const OdResBuf* buffer, const OdDbDatabase* database,
                        CHmSysVarValue& result);

// The same for a type known at compile time; a refusal raises
// OdError_InvalidSysvarValue naming the variable.
template <class T>
T HmSysVarTakeResBuf(const OdResBuf* buffer, const OdDbDatabase* database, const char* name);
