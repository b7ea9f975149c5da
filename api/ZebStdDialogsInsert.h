/*
 * Declares dialog calls that a module makes through its ZebApi handle, with an int result from
 * each. Where text goes in or out, a call comes as a pair with the same number and the same order
 * of arguments: one form for char, one for zeb_wchar. Text that is only read is const, while
 * numbers a call can change are passed by plain pointer, so the caller must own that storage for
 * the whole call. Calls without text have a single form.
 */
#pragma once

// The standard dialogs over the drawing's names and settings
// (ZebStdDialogsInsert.cpp); the table in ZebStdDialogTable.h says which
// number is which dialog. The "A" forms take UTF-8 texts.

#include "api/include/orlix_addon.h"

int Slot_DialogServiceOp20A(ZebApi api, int flags, const char* initial, int* index);
int Slot_DialogServiceOp20(ZebApi api, int flags, const zeb_wchar* initial, int* index);
// The argument list of Op20 with one more writable number, a double, at the end; the two are not
// interchangeable.
int Slot_DialogServiceOp21A(ZebApi api, int flags, const char* initial, int* index, double* height);
int Slot_DialogServiceOp21(ZebApi api, int flags, const zeb_wchar* initial, int* index, double* height);
int Slot_DialogServiceOp22A(ZebApi api, int flags, const char* initial, int* index);
int Slot_DialogServiceOp22(ZebApi api, int flags, const zeb_wchar* initial, int* index);
int Slot_DialogServiceOp24A(ZebApi api, const char* initial);
int Slot_DialogServiceOp24(ZebApi api, const zeb_wchar* initial);
// The text here is an output, so the pair differs in the type of the buffer. The caller supplies
// the storage and its size, and both forms must be given a size that matches their own character
// type.
int Slot_DialogServiceOp25A(ZebApi api, int table, char* buffer, int size);
int Slot_DialogServiceOp25(ZebApi api, int table, zeb_wchar* buffer, int size);
int Slot_DialogServiceOp27A(ZebApi api, double* value, const char* title, const char* prompt);
int Slot_DialogServiceOp27(ZebApi api, double* value, const zeb_wchar* title, const zeb_wchar* prompt);
// Differs from Op27 in the number alone: an int in place of a double, with title and prompt in the
// same places.
int Slot_DialogServiceOp28A(ZebApi api, int* value, const char* title, const char* prompt);
int Slot_DialogServiceOp28(ZebApi api, int* value, const zeb_wchar* title, const zeb_wchar* prompt);
int Slot_DialogServiceOp29A(ZebApi api, int flags, const char* layer, int* colour, int* weight, int* off,
                            int* frozen, int* locked);
int Slot_DialogServiceOp29(ZebApi api, int flags, const zeb_wchar* layer, int* colour, int* weight, int* off,
                           int* frozen, int* locked);
int Slot_DialogServiceOp30A(ZebApi api, int flags, const char* style, double* height, double* width,
                            double* oblique, int* backwards, int* upsideDown);
int Slot_DialogServiceOp30(ZebApi api, int flags, const zeb_wchar* style, double* height, double* width,
                           double* oblique, int* backwards, int* upsideDown);
// No text passes in either direction from here to Op34, so no "A" form is needed.
int Slot_DialogServiceOp31A(ZebApi api, int table, const char* name);
int Slot_DialogServiceOp31(ZebApi api, int table, const zeb_wchar* name);
int Slot_DialogServiceOp32(ZebApi api);
int Slot_DialogServiceOp33(ZebApi api, int* lengthType, int* lengthPrecision, int* angleType, int* anglePrecision,
                           int* clockwise);
int Slot_DialogServiceOp34(ZebApi api, double* left, double* bottom, double* right, double* top, int* check);
int Slot_DialogServiceOp35A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* block);
int Slot_DialogServiceOp35(ZebApi api, double* x, double* y, double* scale, double* rotation, const zeb_wchar* block);
int Slot_DialogServiceOp36A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* file);
int Slot_DialogServiceOp36(ZebApi api, double* x, double* y, double* scale, double* rotation, const zeb_wchar* file);
int Slot_DialogServiceOp37A(ZebApi api, double* x, double* y, double* width, double* rotation, const char* file);
int Slot_DialogServiceOp37(ZebApi api, double* x, double* y, double* width, double* rotation, const zeb_wchar* file);
int Slot_DialogServiceOp38A(ZebApi api, double* x, double* y, double* scale, double* rotation, const char* file);
int Slot_DialogServiceOp38(ZebApi api, double* x, double* y, double* scale, double* rotation, const zeb_wchar* file);
// The options and both counters are writable, while countOnly is passed by value and so cannot be
// changed for the caller.
int Slot_DialogServiceOp39A(ZebApi api, int* options, int* found, int* replaced, int countOnly, const char* find,
                            const char* replace);
int Slot_DialogServiceOp39(ZebApi api, int* options, int* found, int* replaced, int countOnly, const zeb_wchar* find,
                           const zeb_wchar* replace);
