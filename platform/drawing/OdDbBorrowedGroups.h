#pragma once

// Inside the database code only: reading a closed object bound to its packed
// groups without unpacking them into it. Undo tells a million such objects
// that they changed, and each listener asks for the owner or the reactors: an
// unpacked list each would be allocated and then kept by a closed object.

#include "drawing/OdDbObject.h"

class OdDbDatabase;
struct OdDbStub;

// Packed groups of the database decoded with borrowed texts into a list of
// this thread, valid until the next call on the thread; the caller keeps
// nothing of it. The same groups asked for again are not decoded again.
const OdDxfGroupList& odDbBorrowPackedGroups(OdDbDatabase* db, const unsigned char* packed);
// The stub's packed groups so.
const OdDxfGroupList& odDbBorrowPackedGroups(const OdDbStub* stub);
// Whether the stub's packed groups have one of this code before the first
// of stopCode, read without decoding them.
bool odDbPackedHasCode(const OdDbStub* stub, int code, int stopCode);

// The lane of the database's pack (see OdDxfGroupPack) into which changes of
// values on packed groups pack on this thread; threads changing objects at
// once take one each.
void odDbSetPackLane(std::size_t lane);

// For its life on this thread, a change run on packed groups (see
// OdDbObject::changePackedGroups) may change anything but byte chunks, as
// setting a property does (a group added or taken away, a number or a text
// changed): the changed list is packed anew beside the packed groups all
// the same, which undo keeps as they are. A property set on every entity of
// a large drawing so leaves no list behind, nor a copy of one for undo.
class OdDbAnyPackedChange
{
public:
    OdDbAnyPackedChange();
    ~OdDbAnyPackedChange();
    OdDbAnyPackedChange(const OdDbAnyPackedChange&) = delete;
    OdDbAnyPackedChange& operator=(const OdDbAnyPackedChange&) = delete;

private:
    bool m_was;
};
