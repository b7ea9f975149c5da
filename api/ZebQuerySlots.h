/*
 * Declares the calls by which modules change table records, work with dictionaries and query
 * curves. Table and dictionary work is declared at two levels: namespace functions that take a
 * CZEBWrapper and char16_t text, and Slot_ functions that take the module's ZebApi handle. Slots
 * that carry text or lists come in pairs, W for wide and A for narrow characters, and the curve
 * queries exist as slots alone. Results come back through pointer arguments beside an int answer,
 * except for the dictionary searches, which return a list.
 */
#pragma once

// The table's slots for changing table records (ZebTableEdits.cpp),
// dictionaries (ZebDictionaries.cpp) and curve queries (ZebCurves.cpp);
// ZebTable.cpp puts them in the table.

#include "api/include/orlix_addon.h"

// A forward declaration is enough, because the class is used here only by reference.
class CZEBWrapper;

namespace ZebTables {

// Lays the list's values over the record its groups 0 and 2 name (wherever
// they stand); what the list does not give, the record keeps. 5100, or the
// failing lookup's or the list reader's code.
int TblModW(CZEBWrapper& wrapper, const zeb_resbufW* list);
// LAYER, LTYPE, STYLE, DIMSTYLE and UCS records become current.
int TblSetCurrentW(CZEBWrapper& wrapper, const char16_t* table, const char16_t* name);
// Never a name another record of the table bears; APPID, VPORT and LAYOUT
// records keep theirs.
int TblRenameW(CZEBWrapper& wrapper, const char16_t* table, const char16_t* oldName, const char16_t* newName);
// Erases a record nothing needs (TblCanPurgeW 5000).
int TblPurgeW(CZEBWrapper& wrapper, const char16_t* table, const char16_t* name);

} // namespace ZebTables

namespace ZebDictionaries {

int NamedObjDict(CZEBWrapper& wrapper, ZebName* out);
// The two names have the same type, so swapping them compiles: the dictionary comes first and the
// object to enter comes last.
int DictAddW(CZEBWrapper& wrapper, const ZebName* dictionary, const char16_t* entry, const ZebName* object);
int DictRemoveW(CZEBWrapper& wrapper, const ZebName* dictionary, const char16_t* entry, ZebName* removed);
int DictRenameW(CZEBWrapper& wrapper, const ZebName* dictionary, const char16_t* oldName, const char16_t* newName);
// The list itself is the return value, so there is no separate answer code as with the other
// dictionary functions.
zeb_resbufW* DictSearchW(CZEBWrapper& wrapper, const ZebName* dictionary, const char16_t* entry, int next);
// No argument carries a position, so the place of the walk has to be remembered between calls.
zeb_resbufW* DictNextW(CZEBWrapper& wrapper, const ZebName* dictionary, int rewind);

} // namespace ZebDictionaries

int Slot_TblModW(ZebApi api, const zeb_resbufW* list);
int Slot_TblModA(ZebApi api, const zeb_resbufA* list);
int Slot_TblSetCurrentW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name);
int Slot_TblSetCurrentA(ZebApi api, const char* table, const char* name);
// All three texts have one type and the compiler cannot catch a wrong order: table, then old name,
// then new name.
int Slot_TblRenameW(ZebApi api, const zeb_wchar* table, const zeb_wchar* oldName, const zeb_wchar* newName);
int Slot_TblRenameA(ZebApi api, const char* table, const char* oldName, const char* newName);
int Slot_TblPurgeW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name);
int Slot_TblPurgeA(ZebApi api, const char* table, const char* name);
int Slot_TblStubW(ZebApi api, const zeb_wchar* text, int value);
int Slot_TblStubA(ZebApi api, const char* text, int value);

int Slot_NamedObjDict(ZebApi api, ZebName* dictionary);
int Slot_DictAddW(ZebApi api, const ZebName* dictionary, const zeb_wchar* entry, const ZebName* object);
int Slot_DictAddA(ZebApi api, const ZebName* dictionary, const char* entry, const ZebName* object);
int Slot_DictRemoveW(ZebApi api, const ZebName* dictionary, const zeb_wchar* entry, ZebName* removed);
int Slot_DictRemoveA(ZebApi api, const ZebName* dictionary, const char* entry, ZebName* removed);
int Slot_DictRenameW(ZebApi api, const ZebName* dictionary, const zeb_wchar* oldName, const zeb_wchar* newName);
int Slot_DictRenameA(ZebApi api, const ZebName* dictionary, const char* oldName, const char* newName);
zeb_resbufW* Slot_DictSearchW(ZebApi api, const ZebName* dictionary, const zeb_wchar* entry, int next);
// The narrow form returns a zeb_resbufA list, a different type from the wide one, so the two
// cannot be passed to the same list functions.
zeb_resbufA* Slot_DictSearchA(ZebApi api, const ZebName* dictionary, const char* entry, int next);
zeb_resbufW* Slot_DictNextW(ZebApi api, const ZebName* dictionary, int rewind);
zeb_resbufA* Slot_DictNextA(ZebApi api, const ZebName* dictionary, int rewind);

// In each curve query the last argument receives the result, and the int returned is the answer to
// the call itself.
int Slot_CurveGetArea(ZebApi api, const ZebName* curve, double* area);
int Slot_CurveGetClosestPointTo(ZebApi api, const ZebName* curve, const double point[3], int extend, double out[3]);
// Point and direction are both three constant doubles in a row, so exchanging them compiles
// without complaint.
int Slot_CurveGetClosestPointToProjection(ZebApi api, const ZebName* curve, const double point[3],
                                          const double direction[3], int extend, double out[3]);
// Parameter and distance are both plain doubles; here the parameter goes in and the distance comes
// out, and Slot_CurveGetParamAtDist runs the other way.
int Slot_CurveGetDistAtParam(ZebApi api, const ZebName* curve, double param, double* dist);
int Slot_CurveGetDistAtPoint(ZebApi api, const ZebName* curve, const double point[3], double* dist);
int Slot_CurveGetEndParam(ZebApi api, const ZebName* curve, double* param);
// An array parameter is only a pointer in C++, so the caller must provide room for three doubles.
// Without const the point is written; with const, as in Slot_CurveGetDistAtPoint, it is read.
int Slot_CurveGetEndPoint(ZebApi api, const ZebName* curve, double point[3]);
int Slot_CurveGetStartParam(ZebApi api, const ZebName* curve, double* param);
int Slot_CurveGetStartPoint(ZebApi api, const ZebName* curve, double point[3]);
int Slot_CurveGetParamAtDist(ZebApi api, const ZebName* curve, double dist, double* param);
int Slot_CurveGetPointAtDist(ZebApi api, const ZebName* curve, double dist, double point[3]);
int Slot_CurveGetPointAtParam(ZebApi api, const ZebName* curve, double param, double point[3]);
int Slot_CurveGetParamAtPoint(ZebApi api, const ZebName* curve, const double point[3], double* param);
int Slot_CurveGetFirstDeriv(ZebApi api, const ZebName* curve, double param, double vector[3]);
int Slot_CurveGetSecondDeriv(ZebApi api, const ZebName* curve, double param, double vector[3]);
// The yes or no goes to flag, so the return value stays free to report a failure.
int Slot_CurveIsClosed(ZebApi api, const ZebName* curve, int32_t* flag);
int Slot_CurveIsPeriodic(ZebApi api, const ZebName* curve, int32_t* flag);
int Slot_CurveIsPlanar(ZebApi api, const ZebName* curve, int32_t* flag);
