#pragma once

// The table's slots for picking single entities (ZebPick.cpp), selection
// sets described and transformed (ZebSetsMore.cpp) and polyline fitting
// (ZebPolylineFit.cpp); ZebTable.cpp puts them in the table.

#include "api/include/orlix_addon.h"

class CZEBWrapper;

namespace ZebPick {

// 5100 with the picked entity and, when asked, the point in the user
// coordinate system; -5002 cancelled; -5001 nothing picked.
int EntSelW(CZEBWrapper& wrapper, const char16_t* prompt, ZebName* entity, double point[3]);
// The innermost entity (a 2-D polyline's first vertex), the placement of its
// block row by row and the references that hold it, innermost first. With
// pick 0 the user is asked; otherwise the point (user coordinates) is the pick.
int NEntSelPW(CZEBWrapper& wrapper, const char16_t* prompt, ZebName* entity, double point[3], int pick,
              double matrix[16], zeb_resbufW** containers);

} // namespace ZebPick

int Slot_EntSelW(ZebApi api, const zeb_wchar* prompt, ZebName* entity, double point[3]);
int Slot_EntSelA(ZebApi api, const char* prompt, ZebName* entity, double point[3]);
int Slot_NEntSelPW(ZebApi api, const zeb_wchar* prompt, ZebName* entity, double point[3], int pick,
                   double matrix[16], zeb_resbufW** containers);
int Slot_NEntSelPA(ZebApi api, const char* prompt, ZebName* entity, double point[3], int pick, double matrix[16],
                   zeb_resbufA** containers);
int Slot_NEntSelW(ZebApi api, const zeb_wchar* prompt, ZebName* entity, double point[3], double matrix[16],
                  zeb_resbufW** containers);
int Slot_NEntSelA(ZebApi api, const char* prompt, ZebName* entity, double point[3], double matrix[16],
                  zeb_resbufA** containers);
int Slot_ReservedZero(ZebApi api, int first, int second);

namespace ZebSelection {

// The description of the entity at the index (all of them for a negative
// index): one (0 entity) list each, 0 standing for no particular method.
int SsNameXW(CZEBWrapper& wrapper, zeb_resbufW** out, const ZebName* set, int32_t index);
// Every entity of the set by the 4 x 4 matrix (row by row), or none.
int XformSs(CZEBWrapper& wrapper, const ZebName* set, const double matrix[16]);

} // namespace ZebSelection

int Slot_SsNameXW(ZebApi api, zeb_resbufW** list, const ZebName* set, int32_t index);
int Slot_SsNameXA(ZebApi api, zeb_resbufA** list, const ZebName* set, int32_t index);
int Slot_XformSs(ZebApi api, const ZebName* set, const double matrix[16]);

namespace ZebPolylines {

// Fits a cardinal spline of the tension (0 to 1) through the polyline's
// vertices at the selector's parameter step; -5001 before any change for a
// tension outside 0 to 1, a polyline of fewer than two vertices or an entity
// of another kind. A light-weight polyline is first replaced by a 2-D
// polyline of its vertices and properties, under a handle of its own.
int PolylineConvert(CZEBWrapper& wrapper, const ZebName* polyline, unsigned selector, double tension);

} // namespace ZebPolylines

int Slot_PolylineConvert(ZebApi api, const ZebName* polyline, unsigned int step, double tension);
