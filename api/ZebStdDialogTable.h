#pragma once

// The standard dialogs that are the program's own (ZebStdDialogTable.cpp;
// those over the drawing's named things and its settings in
// ZebStdDialogsTables.cpp), and the colour dialog of the document
// operations. The other numbers of the standard-dialog service answer that
// they are not available (ZebStdDialogs.cpp).
//
// Tables by number: 1 layers, 2 linetypes, 3 text styles, 4 dimension
// styles, 5 coordinate systems, 6 views, 7 blocks (the layout and anonymous
// blocks left out). "current" makes the choice the drawing's current one
// (tables 1 to 5); "apply" sets the drawing's variables too; the in/out
// variables start the dialog and get the choice.
//
//   number | dialog                          | arguments after the handle
//   5      | "Linetype", made current        | linetype name (empty: the current), in/out global scale (LTSCALE)
//   6      | "Select Color", colour indexes  | in/out colour index
//   7      | "Text Style", made current      | ANSI style name, out height, width factor, oblique angle (degrees)
//   8      | "Current Properties"            | in/out line weight (CELWEIGHT), thickness, linetype scale
//          |                                 | (CELTSCALE), apply
//   9      | "Dimension Style"               | ANSI style name, out overall scale, text height, arrow size,
//          |                                 | decimals, current
//   10     | "Drawing Units"                 | in/out LUNITS, LUPREC, AUNITS, AUPREC, INSUNITS (out of range:
//          |                                 | the drawing's), apply
//   11     | "Point Style"                   | in/out PDMODE, PDSIZE (negative: % of the screen), apply
//   12     | "Lineweight Settings"           | initial weight, out weight (hundredths of a mm)
//   13     | "New Layer"                     | in/out colour, line weight, state (1 off, 2 frozen, 4 locked), current
//   14     | "Layer Manager"                 | none: current layer, on, frozen, locked, colour, new, rename
//   15     | "Select <table>"                | table, ANSI initial name, current
//   16     | "Select <table>"                | table, in/out position in the list, current
//   17     | "Rename"                        | table, old name, new name (both offered, the user's taken)
//   18     | "Select <table>"                | table, initial name, out name buffer, its size (a longer name: -5001)
//   19     | "Purge"                         | table, name offered, out how many were purged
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
