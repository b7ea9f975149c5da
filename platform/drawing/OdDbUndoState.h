#pragma once

// Inside the undo engine only: what an undo record keeps of an object (its
// groups and erased flag) and of the database (its header list), written to
// and read from a filer bit for bit.

#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbFiler.h"

#include <vector>

namespace OdDbUndoState {

struct ObjectState
{
    bool erased = false;
    OdDxfGroupList groups;
};

typedef std::vector<OdDbDatabaseImpl::HeaderVar> HeaderList;

void writeGroups(OdDbDwgFiler& filer, const OdDxfGroupList& groups);
OdDxfGroupList readGroups(OdDbDwgFiler& filer);

void writeObject(OdDbDwgFiler& filer, const OdDbObject* object);
ObjectState readObject(OdDbDwgFiler& filer);

void writeHeader(OdDbDwgFiler& filer, const HeaderList& header);
HeaderList readHeader(OdDbDwgFiler& filer);

} // namespace OdDbUndoState
