#pragma once

// An object hands its identity over to a replacement of another class (a
// light-weight polyline to the 2-D polyline that takes its place): the
// replacement takes its record, so its id and handle, its owner and its
// place there, and whatever refers to it (groups, reactors, selections)
// finds the replacement.

#include "drawing/OdResult.h"

class OdDbDwgFiler;
class OdDbObject;

// newObject, in no database, takes object's place with object's persistent
// reactors and owner and, as asked, its extension dictionary and extended
// data; object leaves the database, which keeps it for undo: undoing the
// step puts it back in newObject's place, and redo hands over again.
// newObject stands open for write afterwards; object must be open for
// write. eInvalidInput for no or the same object, eAlreadyInDatabase for a
// newObject in a database, eObjectNotInDatabase for an object in none,
// eNotOpenedForWrite for an object not open for write.
OdResult odDbHandOver(OdDbObject* object, OdDbObject* newObject, bool keepXData = true, bool keepExtDict = true);

// For OdDbObject::applyPartialUndo: replays a hand-over record written for
// the object now on the record; false for a record of another kind.
bool odDbReplayHandOver(OdDbObject* current, OdDbDwgFiler* undoFiler);
