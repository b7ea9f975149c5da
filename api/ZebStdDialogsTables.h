/*
 * Declares dialog entry points in the form module calls take: the ZebApi handle comes first, an
 * int answers, and changeable values travel through non-const pointers. Four operations exist
 * twice, with an A suffix for char text and without it for zeb_wchar text; the two spellings of a
 * pair agree in order and number of parameters. Several take an int flag, apply or makeCurrent, as
 * their last parameter.
 */
#pragma once

// The standard dialogs over the drawing's named things and its settings
// (ZebStdDialogsTables.cpp); ZebStdDialogTable.h lists what each shows.

#include "api/include/orlix_addon.h"

int Slot_DialogServiceOp5A(ZebApi api, const char* name, double* scale);
int Slot_DialogServiceOp5(ZebApi api, const zeb_wchar* name, double* scale);
// The missing A suffix does not mean wide text here: this name, like those of Op9 and Op15, is
// char text and has no zeb_wchar twin.
int Slot_DialogServiceOp7(ZebApi api, const char* name, double* height, double* width, double* oblique);
int Slot_DialogServiceOp8(ZebApi api, int* lineweight, double* thickness, double* linetypeScale, int apply);
int Slot_DialogServiceOp9(ZebApi api, const char* name, double* scale, double* textHeight, double* arrowSize,
                          int* decimals, int makeCurrent);
int Slot_DialogServiceOp10(ZebApi api, int* lengthUnits, int* lengthPrecision, int* angleUnits, int* anglePrecision,
                           int* insertUnits, int apply);
int Slot_DialogServiceOp11(ZebApi api, int* mode, double* size, int apply);
int Slot_DialogServiceOp13(ZebApi api, int* colour, int* lineweight, int* state, int makeCurrent);
int Slot_DialogServiceOp14(ZebApi api);
int Slot_DialogServiceOp15(ZebApi api, int table, const char* name, int makeCurrent);
int Slot_DialogServiceOp16(ZebApi api, int table, int* index, int makeCurrent);
int Slot_DialogServiceOp17A(ZebApi api, int table, const char* oldName, const char* newName);
int Slot_DialogServiceOp17(ZebApi api, int table, const zeb_wchar* oldName, const zeb_wchar* newName);
int Slot_DialogServiceOp18A(ZebApi api, int table, const char* name, char* buffer, int size);
int Slot_DialogServiceOp18(ZebApi api, int table, const zeb_wchar* name, zeb_wchar* buffer, int size);
int Slot_DialogServiceOp19A(ZebApi api, int table, const char* name, int* purged);
int Slot_DialogServiceOp19(ZebApi api, int table, const zeb_wchar* name, int* purged);
