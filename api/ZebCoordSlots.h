/*
 * Declares the calls a module makes for geometry, coordinate transforms, dragging, snapping and
 * temporary drawing. Each takes the api handle first and reads its inputs through const pointers.
 * Points travel as three doubles and a matrix as four rows of four, and results are written to
 * arrays the caller owns. Calls with text or record lists come in pairs, A with char or
 * zeb_resbufA and W with zeb_wchar or zeb_resbufW, so a change to one signature needs the same
 * change in its twin.
 */
#pragma once

// The slots of geometry and coordinate systems (ZebGeometry.cpp), dragging
// and extents (ZebDrag.cpp), object snap (ZebOsnap.cpp) and temporary
// vectors (ZebGraphics.cpp). The table
// (ZebTable.cpp) takes them by name.

#include "api/include/orlix_addon.h"

// The result is the return value itself, so no status code comes back with it.
double Slot_Angle(ZebApi api, const double p1[3], const double p2[3]);
double Slot_Distance(ZebApi api, const double p1[3], const double p2[3]);
// Returns nothing: the caller gets the point through out and no word of a failure.
void Slot_Polar(ZebApi api, const double point[3], double angle, double distance, double out[3]);
int Slot_Inters(ZebApi api, const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                int bounded, double out[3]);
int Slot_TransA(ZebApi api, const double point[3], const struct zeb_resbufA* from, const struct zeb_resbufA* to,
                int displacement, double out[3]);
int Slot_TransW(ZebApi api, const double point[3], const struct zeb_resbufW* from, const struct zeb_resbufW* to,
                int displacement, double out[3]);
int Slot_DragGenA(ZebApi api, const ZebName* set, const char* prompt, int cursor, ZebDragCallback callback,
                  double out[3]);
int Slot_DragGenW(ZebApi api, const ZebName* set, const zeb_wchar* prompt, int cursor, ZebDragCallback callback,
                  double out[3]);
int Slot_GetExtents(ZebApi api, const ZebName* name, double minimum[3], double maximum[3]);
int Slot_OsnapA(ZebApi api, const double point[3], const char* modes, double out[3]);
int Slot_OsnapW(ZebApi api, const double point[3], const zeb_wchar* modes, double out[3]);
int Slot_OsnapByFlags(ZebApi api, const double point[3], int bits, double out[3]);
int Slot_ParseOsnapModesA(ZebApi api, const char* text, int16_t* bits);
int Slot_ParseOsnapModesW(ZebApi api, const zeb_wchar* text, int16_t* bits);
int Slot_GrDraw(ZebApi api, const double from[3], const double to[3], int colour, int highlight);
int Slot_GrVecsA(ZebApi api, const struct zeb_resbufA* list, const double matrix[4][4]);
int Slot_GrVecsW(ZebApi api, const struct zeb_resbufW* list, const double matrix[4][4]);
int Slot_Redraw(ZebApi api, const ZebName* name, int mode);
int Slot_EntUpd(ZebApi api, const ZebName* name);
int Slot_GrClear(ZebApi api);
int Slot_TextBoxA(ZebApi api, const struct zeb_resbufA* list, double lowerLeft[3], double upperRight[3]);
int Slot_TextBoxW(ZebApi api, const struct zeb_resbufW* list, double lowerLeft[3], double upperRight[3]);
