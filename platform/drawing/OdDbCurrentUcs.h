#pragma once

// Making a named coordinate system the current one of a drawing.

#include "drawing/OdDbObjectId.h"

class OdDbDatabase;

// Makes a record of the UCS table the current coordinate system of the
// space being worked in (the model while TILEMODE is on, else the paper):
// UCSNAME, UCSORG, UCSXDIR and UCSYDIR (or their PUCS twins) take the
// record's name, origin and axes, each an undoable change of the header.
// OdError(eWrongObjectType) for anything that is no UCS record of that
// drawing; nothing is changed then.
void odDbSetCurrentUCS(OdDbDatabase* db, const OdDbObjectId& ucsId);
