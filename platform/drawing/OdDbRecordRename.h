#pragma once

// Renaming a record of a drawing whose objects name the records they use:
// every object that names it, in any block, is told the new name, and the
// header variable that holds the current one follows.

#include "drawing/OdString.h"

class OdDbSymbolTableRecord;

// The record, open for write, in its drawing's table; the name free and
// valid (the caller checks both). What follows it: a layer's entities
// (CLAYER), a line type's entities and layers (CELTYPE), a text style's
// texts, paragraph texts and attributes (TEXTSTYLE), a dimension style's
// dimensions and leaders (DIMSTYLE), a block's references. Records of other
// tables are renamed alone: nothing names them. OdError as the drawing
// raises it.
void odDbRenameRecord(OdDbSymbolTableRecord& record, const OdString& name);
