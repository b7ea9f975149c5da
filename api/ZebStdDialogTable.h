#pragma once

// The standard dialogs of the add-on interface, every number 5 to 39 a
// dialog of the program's own: the colour, line weight, file and options
// dialogs here (ZebStdDialogTable.cpp), those over the drawing's named
// things and its settings in ZebStdDialogsTables.cpp and
// ZebStdDialogsInsert.cpp (their shared part in ZebStdDialogSupport); and
// the colour dialog of the document operations.
//
// Tables by number, for every number that takes one: 1 layers,
// 2 linetypes, 3 text styles, 4 dimension styles, 5 coordinate systems,
// 6 views, 7 blocks (the layout, anonymous and referenced blocks left out).
// "current" makes the choice the drawing's current one (tables 1 to 5);
// "apply" sets the drawing's variables too; "flags" 1 hands the choice back
// and leaves the drawing as it is; the in/out variables start the dialog
// and get the choice.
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
//   20     | "Select Layer"                  | flags, initial name, out place in the list; CLAYER
//   21     | "Select Text Style"             | flags, initial name, out place, in/out height; TEXTSTYLE, TEXTSIZE
//   22     | "Select Linetype"               | flags, initial name, out place in the list; CELTYPE
//   23     | the file dialog                 | flags (1 save), title, out name buffer, its size
//   24     | "Hatch Pattern"                 | initial pattern name; HPNAME
//   25     | "Select <table>"                | table, out name buffer, its size (a longer name: -5001)
//   26     | "Options"                       | none
//   27     | a number asked for              | in/out real, title, prompt
//   28     | a whole number asked for        | in/out integer, title, prompt
//   29     | "Layer Properties - NAME"       | flags, layer, out colour index, lineweight, off, frozen, locked
//   30     | "Text Style - NAME"             | flags, style, out height, width factor, oblique angle
//          |                                 | (degrees), backwards, upside down
//   31     | "Rename"                        | table, the record's name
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
// for arguments it cannot fill (an unknown table number says which there
// are). None of them resets the per-call state: the module's ERRNO stays as
// its last other call left it.

#include "api/include/orlix_addon.h"

#include <cstdint>

int Slot_GetColorDialog(ZebApi api, int unused, int initial, int flags, int* index);
int Slot_DialogServiceOp6(ZebApi api, int* colour);
int Slot_DialogServiceOp12(ZebApi api, int initial, int* weight);
int Slot_DialogServiceOp23A(ZebApi api, int flags, const char* title, char* buffer, int size);
int Slot_DialogServiceOp23(ZebApi api, int flags, const zeb_wchar* title, zeb_wchar* buffer, int size);
int Slot_DialogServiceOp26(ZebApi api);
