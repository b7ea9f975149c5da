#include "drawing/OdDbUndoState.h"

#include "drawing/OdDbObject.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdError.h"

#include <cstring>

namespace OdDbUndoState {

namespace {

// A count read back must fit in what is left of the data, at the least size
// an element takes; so damaged data cannot make us allocate without bound.
OdInt32 readCount(OdDbDwgFiler& filer, OdUInt32 leastElementSize)
{
    const OdInt32 count = filer.rdInt32();
    if (count < 0)
        throw OdError(eFilerError);
    const OdDbMemoryDwgFiler* memory = dynamic_cast<const OdDbMemoryDwgFiler*>(&filer);
    if (memory && memory->stream()) {
        const OdUInt64 left = memory->stream()->length() - memory->stream()->tell();
        if (OdUInt64(count) * leastElementSize > left)
            throw OdError(eUnexpectedEndOfFile);
    }
    return count;
}

} // namespace

void writeGroups(OdDbDwgFiler& filer, const OdDxfGroupList& groups)
{
    filer.wrInt32(OdInt32(groups.size()));
    for (const OdDxfGroup& g : groups) {
        filer.wrInt16(OdInt16(g.code()));
        filer.wrUInt8(OdUInt8(g.kind()));
        filer.wrBool(g.hasZ());
        filer.wrInt32(OdInt32(g.line()));
        switch (g.kind()) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            filer.wrString(OdString(g.toString()));
            break;
        case OdDxfGroup::Kind::Bool:
        case OdDxfGroup::Kind::Int8:
        case OdDxfGroup::Kind::Int16:
        case OdDxfGroup::Kind::Int32:
        case OdDxfGroup::Kind::Int64:
            filer.wrInt64(g.toInt());
            break;
        case OdDxfGroup::Kind::Double:
            filer.wrDouble(g.toDouble());
            break;
        case OdDxfGroup::Kind::Handle:
            filer.wrInt64(OdInt64(g.toHandle()));
            break;
        case OdDxfGroup::Kind::Binary:
            filer.wrInt32(OdInt32(g.toBinary().size()));
            filer.wrBytes(g.toBinary().constData(), OdUInt32(g.toBinary().size()));
            break;
        case OdDxfGroup::Kind::Point:
            filer.wrDouble(g.x());
            filer.wrDouble(g.y());
            filer.wrDouble(g.z());
            break;
        }
    }
}

OdDxfGroupList readGroups(OdDbDwgFiler& filer)
{
    const OdInt32 count = readCount(filer, 8);
    OdDxfGroupList groups;
    groups.reserve(size_t(count));
    for (OdInt32 i = 0; i < count; ++i) {
        const int code = filer.rdInt16();
        const auto kind = OdDxfGroup::Kind(filer.rdUInt8());
        const bool hasZ = filer.rdBool();
        const OdUInt32 line = OdUInt32(filer.rdInt32());
        OdDxfGroup g;
        switch (kind) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            g = OdDxfGroup::fromString(code, filer.rdString().qString());
            break;
        case OdDxfGroup::Kind::Bool:
        case OdDxfGroup::Kind::Int8:
        case OdDxfGroup::Kind::Int16:
        case OdDxfGroup::Kind::Int32:
        case OdDxfGroup::Kind::Int64:
            g = OdDxfGroup::fromInteger(code, kind, filer.rdInt64());
            break;
        case OdDxfGroup::Kind::Double:
            g = OdDxfGroup::fromDouble(code, filer.rdDouble());
            break;
        case OdDxfGroup::Kind::Handle:
            g = OdDxfGroup::fromHandle(code, OdUInt64(filer.rdInt64()));
            break;
        case OdDxfGroup::Kind::Binary: {
            const OdInt32 size = readCount(filer, 1);
            QByteArray bytes(size, '\0');
            filer.rdBytes(bytes.data(), OdUInt32(size));
            g = OdDxfGroup::fromBinary(code, std::move(bytes));
            break;
        }
        case OdDxfGroup::Kind::Point: {
            const double x = filer.rdDouble();
            const double y = filer.rdDouble();
            const double z = filer.rdDouble();
            g = hasZ ? OdDxfGroup::fromPoint(code, x, y, z) : OdDxfGroup::fromPoint2d(code, x, y);
            break;
        }
        default:
            throw OdError(eFilerError);
        }
        g.setLine(line);
        groups.push_back(std::move(g));
    }
    return groups;
}

void writeObject(OdDbDwgFiler& filer, const OdDbObject* object)
{
    filer.wrBool(object->isErased());
    writeGroups(filer, object->groups());
}

ObjectState readObject(OdDbDwgFiler& filer)
{
    ObjectState state;
    state.erased = filer.rdBool();
    state.groups = readGroups(filer);
    return state;
}

// ---- the raw form ----

namespace {

enum RawForm : OdUInt8 {
    kRawGroups = 0, // the groups follow
    kRawPacked = 1  // the address of the packed groups and the leading handle code
};

template <class T>
void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Packed groups that hold the object's state now, or null.
const unsigned char* packedState(const OdDbObject* object, int& leadingHandleCode, OdDxfGroupList& scratch)
{
    const OdDbStub* stub = object->stub();
    if (!stub || !stub->m_pDb)
        return nullptr;
    if (stub->m_packedGroups) {
        // Still bound to them (a closed object an undo or redo walks).
        const unsigned char* packed = stub->m_packedGroups;
        leadingHandleCode = object->leadingHandleCode();
        OdDbObjectAccess::releaseUnpackedGroups(const_cast<OdDbObject*>(object));
        return packed;
    }
    // Opened for write just now, as it was read: the packed groups are as
    // good as long as nothing has changed the list since.
    const OdDbDroppedPackedGroups& dropped = odDbLastDroppedPackedGroups();
    if (dropped.stub != stub || !dropped.packed || object->leadingHandleCode() != dropped.leadingHandleCode)
        return nullptr;
    scratch.clear();
    OdDbDatabaseImpl::get(stub->m_pDb)->m_packedGroups.unpackBorrowed(dropped.packed, scratch);
    const bool same = scratch == object->groups();
    scratch.clear();
    if (!same)
        return nullptr;
    leadingHandleCode = dropped.leadingHandleCode;
    return dropped.packed;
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
        case OdDxfGroup::Kind::String: {
            const QString& text = g.toString();
            put<OdUInt32>(out, OdUInt32(text.size()));
            out.append(reinterpret_cast<const char*>(text.constData()), size_t(text.size()) * 2);
            break;
        }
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
        case OdDxfGroup::Kind::Point:
            put<double>(out, g.x());
            put<double>(out, g.y());
            put<double>(out, g.z());
            break;
        default:
            put<OdInt64>(out, g.toInt());
            break;
        }
    }
}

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
        state.packed = read<const unsigned char*>();
        state.leadingHandleCode = read<OdInt16>();
        if (!state.packed)
            throw OdError(eFilerError);
        break;
    default:
        throw OdError(eFilerError);
    }
    return state;
}

void writeHeader(OdDbDwgFiler& filer, const HeaderList& header)
{
    filer.wrInt32(OdInt32(header.size()));
    for (const OdDbDatabaseImpl::HeaderVar& var : header) {
        filer.wrString(OdString(var.name));
        filer.wrInt32(var.id);
        writeGroups(filer, var.groups);
    }
}

HeaderList readHeader(OdDbDwgFiler& filer)
{
    const OdInt32 count = readCount(filer, 12);
    HeaderList header;
    header.reserve(size_t(count));
    for (OdInt32 i = 0; i < count; ++i) {
        OdDbDatabaseImpl::HeaderVar var;
        var.name = filer.rdString().qString();
        var.id = filer.rdInt32();
        var.groups = readGroups(filer);
        header.push_back(std::move(var));
    }
    return header;
}

} // namespace OdDbUndoState
