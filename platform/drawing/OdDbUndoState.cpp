/*
 * Turns object states and header lists into raw bytes and back. The append functions add values to
 * a string in native layout, and RawReader walks the same bytes with matching types in the same
 * order, so a change on one side needs the same change on the other. An object is stored either as
 * its full group list or as the address of its packed groups, with a form byte telling which. The
 * reader checks lengths and counts against the bytes left and throws when they do not fit.
 */
#include "drawing/OdDbUndoState.h"

#include "drawing/OdDbObject.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdError.h"

#include <cstring>

namespace OdDbUndoState {

// ---- the raw form ----

namespace {

enum RawForm : OdUInt8 {
    kRawGroups = 0, // the groups follow
    kRawPacked = 1  // the address of the packed groups and the leading handle code
};

// Copies the value's bytes without padding or a type tag. Callers name T explicitly where the
// width matters, since read() must use a type of the same size.
template <class T>
void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Packed groups that hold the object's state now, or null.
const unsigned char* packedState(const OdDbObject* object, int& leadingHandleCode, OdDxfGroupList& scratch)
{
    // An object without a record or a database has no packed groups to refer to, so its groups are
    // written out in full.
    const OdDbStub* stub = object->stub();
    if (!stub || !stub->m_pDb)
        return nullptr;
    if (stub->m_packedGroups) {
        // Still bound to them (a closed object an undo or redo walks).
        const unsigned char* packed = stub->m_packedGroups;
        leadingHandleCode = object->leadingHandleCode();
        // The packed address is enough to describe the state, so the unpacked list need not be
        // kept. Recording thus alters an object passed as const, hence the cast.
        OdDbObjectAccess::releaseUnpackedGroups(const_cast<OdDbObject*>(object));
        return packed;
    }
    // Opened for write just now, as it was read: the packed groups are as
    // good as long as nothing has changed the list since.
    const OdDbDroppedPackedGroups& dropped = odDbLastDroppedPackedGroups();
    // The remembered drop covers one object only, so it must be this very record. Comparing the
    // leading handle code as well is needed because that code is stored beside the packed address.
    if (dropped.stub != stub || !dropped.packed || object->leadingHandleCode() != dropped.leadingHandleCode)
        return nullptr;
    scratch.clear();
    OdDbDatabaseImpl::get(stub->m_pDb)->m_packedGroups.unpackBorrowed(dropped.packed, scratch);
    // Comparing the full lists is what proves the object unchanged; a single differing group sends
    // it to the full form. The scratch list is emptied on either outcome, so no borrowed groups
    // stay behind in the caller's list.
    const bool same = scratch == object->groups();
    scratch.clear();
    if (!same)
        return nullptr;
    leadingHandleCode = dropped.leadingHandleCode;
    return dropped.packed;
}

// The length counts UTF-16 units, not bytes: "ab" is stored as the number 2 followed by four
// bytes.
void appendText(std::string& out, const QString& text)
{
    put<OdUInt32>(out, OdUInt32(text.size()));
    out.append(reinterpret_cast<const char*>(text.constData()), size_t(text.size()) * 2);
}

} // namespace

void appendGroups(std::string& out, const OdDxfGroupList& groups)
{
    put<OdUInt32>(out, OdUInt32(groups.size()));
    for (const OdDxfGroup& g : groups) {
        put<OdInt16>(out, OdInt16(g.code()));
        put<OdUInt8>(out, OdUInt8(g.kind()));
        put<OdUInt8>(out, g.hasZ() ? 1 : 0);
        put<OdUInt32>(out, g.line());
        switch (g.kind()) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            appendText(out, g.toString());
            break;
        case OdDxfGroup::Kind::Binary: {
            const QByteArray& bytes = g.toBinary();
            put<OdUInt32>(out, OdUInt32(bytes.size()));
            out.append(bytes.constData(), size_t(bytes.size()));
            break;
        }
        case OdDxfGroup::Kind::Double:
            put<double>(out, g.toDouble());
            break;
        case OdDxfGroup::Kind::Handle:
            put<OdUInt64>(out, g.toHandle());
            break;
        // Z is written even for a 2D point, so the value has a fixed size; the Z flag in the head
        // tells the reader which kind of point to rebuild.
        case OdDxfGroup::Kind::Point:
            put<double>(out, g.x());
            put<double>(out, g.y());
            put<double>(out, g.z());
            break;
        // Bool and the integer kinds are all widened to 64 bits. A kind added later would also end
        // up here, but readGroups() throws on it until it gets a case there.
        default:
            put<OdInt64>(out, g.toInt());
            break;
        }
    }
}

// The order is erased flag, form byte, then the payload. With 8-byte pointers the packed form
// takes 1 + 1 + 8 + 2 = 12 bytes, whatever the number of groups.
void appendObject(std::string& out, const OdDbObject* object, OdDxfGroupList& scratch)
{
    put<OdUInt8>(out, object->isErased() ? 1 : 0);
    int leadingHandleCode = 0;
    if (const unsigned char* packed = packedState(object, leadingHandleCode, scratch)) {
        put<OdUInt8>(out, kRawPacked);
        put<const unsigned char*>(out, packed);
        put<OdInt16>(out, OdInt16(leadingHandleCode));
        return;
    }
    put<OdUInt8>(out, kRawGroups);
    appendGroups(out, object->groups());
}

bool isPackedForm(OdUInt8 form)
{
    return form == kRawPacked;
}

// Has no form byte, unlike appendObject(), so these bytes must be read with readHeld() and never
// with readObject().
void appendHeld(std::string& out, bool erased, int leadingHandleCode, OdUInt32 index)
{
    put<OdUInt8>(out, erased ? 1 : 0);
    put<OdInt16>(out, OdInt16(leadingHandleCode));
    put<OdUInt32>(out, index);
}

// Checks before advancing: asked for 4 bytes with 3 left, it throws and the position stays where
// it was.
const char* RawReader::take(size_t bytes)
{
    if (size_t(m_end - m_at) < bytes)
        throw OdError(eUnexpectedEndOfFile);
    const char* at = m_at;
    m_at += bytes;
    return at;
}

template <class T>
T RawReader::read()
{
    T value;
    // Values follow one another without alignment, so they are copied out instead of being read
    // through a cast pointer.
    std::memcpy(&value, take(sizeof value), sizeof value);
    return value;
}

OdUInt64 RawReader::readUInt64()
{
    return read<OdUInt64>();
}

QString RawReader::readText()
{
    const OdUInt32 size = read<OdUInt32>();
    // Compares with half the bytes left, before anything is allocated: 10 bytes left allow at most
    // 5 units.
    if (size > OdUInt32(m_end - m_at) / 2)
        throw OdError(eUnexpectedEndOfFile);
    const char* chars = take(size_t(size) * 2);
    const auto make = [&] {
        QString text(qsizetype(size), Qt::Uninitialized);
        std::memcpy(text.data(), chars, size_t(size) * 2);
        return text;
    };
    // Layer names, subclass markers and the like recur on every object.
    constexpr OdUInt32 kLongestShared = 64;
    if (size > kLongestShared)
        return make();
    // The key points into the raw bytes and is not a copy. Because reset() keeps m_texts, bytes
    // read earlier must stay in place and unchanged for as long as the reader goes on reading
    // texts.
    const std::string_view key(chars, size_t(size) * 2);
    auto found = m_texts.find(key);
    if (found == m_texts.end())
        found = m_texts.emplace(key, make()).first;
    return found->second;
}

void RawReader::readGroups(OdDxfGroupList& groups)
{
    const OdUInt32 count = read<OdUInt32>();
    // Every group takes at least its eight bytes of code, kind and line.
    if (count > OdUInt32(m_end - m_at) / 8)
        throw OdError(eUnexpectedEndOfFile);
    // The caller's old content is dropped only after the count has passed the check. If a later
    // group throws, the list holds the groups read up to then.
    groups.clear();
    groups.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i) {
        const int code = read<OdInt16>();
        const auto kind = OdDxfGroup::Kind(read<OdUInt8>());
        const bool hasZ = read<OdUInt8>() != 0;
        const OdUInt32 line = read<OdUInt32>();
        OdDxfGroup g;
        switch (kind) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            g = OdDxfGroup::fromString(code, readText());
            break;
        case OdDxfGroup::Kind::Binary: {
            const OdUInt32 size = read<OdUInt32>();
            const char* bytes = take(size);
            g = OdDxfGroup::fromBinary(code, QByteArray(bytes, qsizetype(size)));
            break;
        }
        // The stored kind is passed on, so an Int16 comes back as an Int16 although its value took
        // eight bytes.
        case OdDxfGroup::Kind::Bool:
        case OdDxfGroup::Kind::Int8:
        case OdDxfGroup::Kind::Int16:
        case OdDxfGroup::Kind::Int32:
        case OdDxfGroup::Kind::Int64:
            g = OdDxfGroup::fromInteger(code, kind, read<OdInt64>());
            break;
        case OdDxfGroup::Kind::Double:
            g = OdDxfGroup::fromDouble(code, read<double>());
            break;
        case OdDxfGroup::Kind::Handle:
            g = OdDxfGroup::fromHandle(code, read<OdUInt64>());
            break;
        case OdDxfGroup::Kind::Point: {
            const double x = read<double>();
            const double y = read<double>();
            const double z = read<double>();
            g = hasZ ? OdDxfGroup::fromPoint(code, x, y, z) : OdDxfGroup::fromPoint2d(code, x, y);
            break;
        }
        default:
            throw OdError(eFilerError);
        }
        g.setLine(line);
        groups.push_back(std::move(g));
    }
}

ObjectState RawReader::readObject()
{
    ObjectState state;
    state.erased = read<OdUInt8>() != 0;
    switch (read<OdUInt8>()) {
    case kRawGroups:
        readGroups(state.groups);
        break;
    case kRawPacked:
        // The groups list stays empty in this form; callers have to look at packed to know where
        // the state is.
        state.packed = read<const unsigned char*>();
        state.leadingHandleCode = read<OdInt16>();
        // A null address could not be told from a state that holds its own groups, so it is
        // refused.
        if (!state.packed)
            throw OdError(eFilerError);
        break;
    default:
        throw OdError(eFilerError);
    }
    return state;
}

// Leaves groups empty and hands back the index under which the caller finds the list. The
// withHandleCode flag marks the handle code as valid even though packed is null.
ObjectState RawReader::readHeld(OdUInt32& index)
{
    ObjectState state;
    state.erased = read<OdUInt8>() != 0;
    state.leadingHandleCode = read<OdInt16>();
    state.withHandleCode = true;
    index = read<OdUInt32>();
    return state;
}

void appendHeader(std::string& out, const HeaderList& header)
{
    put<OdUInt32>(out, OdUInt32(header.size()));
    for (const OdDbDatabaseImpl::HeaderVar& var : header) {
        appendText(out, var.name);
        put<OdInt32>(out, var.id);
        appendGroups(out, var.groups);
    }
}

// The smallest variable is an empty name, an id and an empty list, 4 + 4 + 4 bytes, so 30 bytes
// left allow a count of at most 2. The check comes before reserve(), which keeps a wrong count
// from causing a huge allocation.
HeaderList RawReader::readHeader()
{
    const OdUInt32 count = read<OdUInt32>();
    // A variable takes at least the lengths of its name and list and its id.
    if (count > OdUInt32(m_end - m_at) / 12)
        throw OdError(eUnexpectedEndOfFile);
    HeaderList header;
    header.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i) {
        OdDbDatabaseImpl::HeaderVar var;
        var.name = readText();
        var.id = read<OdInt32>();
        readGroups(var.groups);
        header.push_back(std::move(var));
    }
    return header;
}

} // namespace OdDbUndoState
