#pragma once

// Inside the undo engine only: what an undo record keeps of an object (its
// groups and erased flag) and of the database (its header list), bit for bit.
//
// States are appended to a byte string as they stand in memory and read back
// in place, without a call per value: steps on many objects record them by
// the million. An object whose groups are still those packed when its drawing
// was read keeps only the address of the packed groups (they live as long as
// the database): a step on everything of a drawing just opened costs a few
// bytes an object. The bytes are only ever read back by the process that
// wrote them.

#include "drawing/OdDbDatabaseImpl.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class OdDbObject;
struct OdDbStub;

// The last object whose packed groups were given up as it was opened for
// write, on this thread: its record, the packed groups and the code of its
// leading handle group. Nothing has changed its list since, unless the
// object was written to (which the undo engine checks).
struct OdDbDroppedPackedGroups
{
    const OdDbStub* stub = nullptr;
    const unsigned char* packed = nullptr;
    int leadingHandleCode = 0;
};
const OdDbDroppedPackedGroups& odDbLastDroppedPackedGroups();
// A database gives up its packed groups: no record made before stands.
void odDbForgetDroppedPackedGroups();

namespace OdDbUndoState {

struct ObjectState
{
    bool erased = false;
    OdDxfGroupList groups;
    // Set instead of groups: the object's groups as packed in its database.
    const unsigned char* packed = nullptr;
    // The code of the leading handle group, for packed groups and for lists
    // with withHandleCode set.
    int leadingHandleCode = 0;
    bool withHandleCode = false;
};

typedef std::vector<OdDbDatabaseImpl::HeaderVar> HeaderList;

// Appends the object's erased flag and groups, or the address of its packed
// groups when they still hold its state.
void appendObject(std::string& out, const OdDbObject* object, OdDxfGroupList& scratch);
void appendGroups(std::string& out, const OdDxfGroupList& groups);
// Whether the form byte appendObject writes after the erased flag says that
// the address of packed groups follows.
bool isPackedForm(OdUInt8 form);
// The state of an object whose list the record's group holds (by index)
// instead of its bytes.
void appendHeld(std::string& out, bool erased, int leadingHandleCode, OdUInt32 index);

// Reads raw states in place. Equal short texts read through one reader are
// shared, as they are in a drawing read from a file.
class RawReader
{
public:
    RawReader(const char* at, const char* end) : m_at(at), m_end(end) {}
    OdUInt64 readUInt64();
    ObjectState readObject();
    // A state of appendHeld, without its list: that is at index.
    ObjectState readHeld(OdUInt32& index);
    void readGroups(OdDxfGroupList& groups);
    HeaderList readHeader();
    void reset(const char* at, const char* end)
    {
        m_at = at;
        m_end = end;
    }

private:
    const char* take(size_t bytes);
    template <class T>
    T read();
    QString readText();

    const char* m_at;
    const char* m_end;
    std::unordered_map<std::string_view, QString> m_texts; // over the bytes read
};

void appendHeader(std::string& out, const HeaderList& header);

} // namespace OdDbUndoState
