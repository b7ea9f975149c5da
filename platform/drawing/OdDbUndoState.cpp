#include "drawing/OdDbUndoState.h"

#include "drawing/OdError.h"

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
