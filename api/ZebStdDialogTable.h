#pragma once

// The standard dialogs that are the program's own (ZebStdDialogTable.cpp),
// and the colour dialog of the document operations. The other numbers of
// the standard-dialog service answer that they are not available
// (ZebStdDialogs.cpp).
//
//   number | dialog                          | arguments after the handle
//   6      | "Select Color", colour indexes  | in/out colour index
//   12     | "Lineweight Settings"           | initial weight, out weight (hundredths of a mm)
//   23     | the file dialog                 | flags (1 save), title, out name buffer, its size
//   26     | "Options"                       | none
//
// Each answers 5100 with the user's choice, -5002 when the user cancels (or
// nobody can answer: no screen, the program's window not shown) and -5001
// for arguments it cannot fill.

#include "api/include/orlix_addon.h"

#include <cstdint>

int Slot_GetColorDialog(ZebApi api, int unused, int initial, int flags, int* index);
int Slot_DialogServiceOp6(ZebApi api, int* colour);
int Slot_DialogServiceOp12(ZebApi api, int initial, int* weight);
int Slot_DialogServiceOp23A(ZebApi api, int flags, const char* title, char* buffer, int size);
int Slot_DialogServiceOp23(ZebApi api, int flags, const zeb_wchar* title, zeb_wchar* buffer, int size);
int Slot_DialogServiceOp26(ZebApi api);
