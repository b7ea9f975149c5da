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
// Over the drawing's names and settings (ZebStdDialogsInsert.cpp); flags 1
// hands the choice back and leaves the drawing as it is:
//   20     | "Select Layer"                  | flags, initial name, out place in the list; makes it current
//   21     | "Select Text Style"             | flags, initial name, out place, in/out height; TEXTSTYLE, TEXTSIZE
//   22     | "Select Linetype"               | flags, initial name, out place in the list; CELTYPE
//   24     | "Hatch Pattern"                 | initial pattern name; HPNAME
//   25     | "Select Layer" ... "Select Dimension Style" | table (0 layers, 1 line types, 2 text styles,
//          |                                 | 3 blocks, 4 dimension styles), out name buffer, its size
//   27     | a number asked for              | in/out real, title, prompt
//   28     | a whole number asked for        | in/out integer, title, prompt
//   29     | "Layer Properties - NAME"       | flags, layer, out colour index, lineweight, off, frozen, locked
//   30     | "Text Style - NAME"             | flags, style, out height, width factor, oblique angle
//          |                                 | (degrees), backwards, upside down
//   31     | "Rename"                        | table (as 25), the record's name
//   32     | "Drafting Settings"             | none; snap, grid, polar and object-snap settings
//   33     | "Drawing Units"                 | out LUNITS, LUPREC, AUNITS, AUPREC, ANGDIR
//   34     | "Drawing Limits"                | out LIMMIN x, y, LIMMAX x, y, LIMCHECK
//   35     | "Insert"                        | in/out x, y, scale, rotation (degrees), block name; places it
//   36     | "Attach External Reference"     | as 35 with a drawing file; attaches it
//   37     | "Attach Image"                  | as 35 with an image file and its width for the scale
//   38     | "Attach PDF Underlay"           | as 35 with a PDF file (its first page)
//   39     | "Find and Replace"              | in/out options (1 match case, 2 whole words), out found,
//          |                                 | out replaced, count only, find text, replacement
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
