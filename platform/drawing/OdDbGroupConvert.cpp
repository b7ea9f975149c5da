/*
 * Converts single DXF groups to result buffers and back, and strings a run of groups into a linked
 * chain. Towards buffers the group's own kind picks the setter, and a database, when given, lets
 * reference handles become object ids. Towards groups the code decides what is expected, and the
 * buffer's value kind is checked against it before anything is read. Both directions keep the
 * group code unchanged, and nothing is held between calls.
 */
#include "drawing/OdDbGroupConvert.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDxfCode.h"
#include "drawing/OdError.h"

namespace OdDbGroupConvert {

// toResBuf asks this before looking up a handle, so a code answered with false keeps its plain
// handle even when the database holds an object of that handle.
bool isReferenceCode(int code)
{
    switch (OdDxfCode::_getType(code)) {
    case OdDxfCode::SoftPointerId:
    case OdDxfCode::HardPointerId:
    case OdDxfCode::SoftOwnershipId:
    case OdDxfCode::HardOwnershipId:
        return true;
    case OdDxfCode::Handle:
        // 320-329 and 480-481 refer to objects; 5, 105 and 1005 are handles as
        // text (the own handle, or an application's).
        return (code >= 320 && code <= 329) || code == 480 || code == 481;
    default:
        return false;
    }
}

OdResBufPtr toResBuf(const OdDxfGroup& group, const OdDbDatabase* db)
{
    // The buffer starts with the code alone; a group of kind None returns it with no value set.
    OdResBufPtr rb = OdResBuf::newRb(group.code());
    switch (group.kind()) {
    case OdDxfGroup::Kind::None:
        break;
    case OdDxfGroup::Kind::String:
        rb->setString(OdString(group.toString()));
        break;
    case OdDxfGroup::Kind::Bool:
        rb->setBool(group.toBool());
        break;
    case OdDxfGroup::Kind::Int8:
        rb->setInt8(OdInt8(group.toInt()));
        break;
    case OdDxfGroup::Kind::Int16:
        rb->setInt16(OdInt16(group.toInt()));
        break;
    case OdDxfGroup::Kind::Int32:
        rb->setInt32(OdInt32(group.toInt()));
        break;
    case OdDxfGroup::Kind::Int64:
        rb->setInt64(group.toInt());
        break;
    case OdDxfGroup::Kind::Double:
        rb->setDouble(group.toDouble());
        break;
    case OdDxfGroup::Kind::Handle: {
        const OdDbHandle handle(group.toHandle());
        if (db && isReferenceCode(group.code())) {
            // A null handle skips the lookup and gives a null id. The cast is there because db
            // arrives const and the lookup is called on a non-const database.
            const OdDbObjectId id =
                handle.isNull() ? OdDbObjectId() : const_cast<OdDbDatabase*>(db)->getOdDbObjectId(handle);
            // A handle that finds no object falls through to setHandle below, so a dangling
            // reference keeps its value instead of turning into a null id.
            if (!id.isNull() || handle.isNull()) {
                rb->setObjectId(id);
                break;
            }
        }
        rb->setHandle(handle);
        break;
    }
    case OdDxfGroup::Kind::Binary: {
        const QByteArray& bytes = group.toBinary();
        rb->setBinaryChunk(bytes.constData(), OdUInt32(bytes.size()));
        break;
    }
    case OdDxfGroup::Kind::Point:
        if (group.hasZ())
            rb->setPoint3d(OdGePoint3d(group.x(), group.y(), group.z()));
        else
            rb->setPoint2d(OdGePoint2d(group.x(), group.y()));
        break;
    }
    return rb;
}

namespace {

// Being noreturn, this can end a switch case without a break or return after it.
[[noreturn]] void badValue()
{
    throw OdError(eInvalidResBuf);
}

bool isNumeric(OdResBuf::Kind kind)
{
    return kind == OdResBuf::kBool || kind == OdResBuf::kInt8 || kind == OdResBuf::kInt16
        || kind == OdResBuf::kInt32 || kind == OdResBuf::kInt64 || kind == OdResBuf::kDouble;
}

bool isInteger(OdResBuf::Kind kind)
{
    return isNumeric(kind) && kind != OdResBuf::kDouble;
}

} // namespace

OdDxfGroup fromResBuf(const OdResBuf* buffer)
{
    if (!buffer)
        throw OdError(eInvalidResBuf);
    const int code = buffer->restype();
    const OdResBuf::Kind kind = buffer->valueKind();
    const OdDxfCode::Type type = OdDxfCode::_getType(code);
    // Codes outside 0 to 4999 are refused even if a type is found for them, and before the value
    // is looked at.
    if (type == OdDxfCode::Unknown || code < 0 || code >= 5000)
        throw OdError(eInvalidGroupCode);
    const OdDxfGroup::Kind groupKind = OdDxfGroup::kindForCode(code);
    switch (type) {
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName:
        if (kind != OdResBuf::kString)
            badValue();
        return OdDxfGroup::fromString(code, buffer->getString().qString());
    case OdDxfCode::Bool:
    case OdDxfCode::Integer8:
    case OdDxfCode::Integer16:
    case OdDxfCode::Integer32:
    case OdDxfCode::Integer64:
        // A double is refused here rather than truncated, while a bool passes as an integer.
        if (!isInteger(kind))
            badValue();
        // The kind comes from the code, not from the buffer, so an Int32 buffer under a code of
        // kind Int16 is passed on as Int16.
        return OdDxfGroup::fromInteger(code, groupKind, buffer->getInt64());
    case OdDxfCode::Double:
    case OdDxfCode::Angle:
        // Wider than the integer case: integers and bools are accepted too and read as doubles.
        if (!isNumeric(kind))
            badValue();
        return OdDxfGroup::fromDouble(code, buffer->getDouble());
    case OdDxfCode::Point:
        // Vectors share the point path, so a buffer that held a vector comes back from toResBuf as
        // a point.
        if (kind == OdResBuf::kPoint3d || kind == OdResBuf::kVector3d) {
            const OdGePoint3d p = buffer->getPoint3d();
            return OdDxfGroup::fromPoint(code, p.x, p.y, p.z);
        }
        if (kind == OdResBuf::kPoint2d) {
            const OdGePoint2d p = buffer->getPoint2d();
            return OdDxfGroup::fromPoint2d(code, p.x, p.y);
        }
        // A coordinate that a file keeps as its own group (a leader's 211).
        if (kind == OdResBuf::kDouble && !OdDxfGroup::isPointCode(code))
            return OdDxfGroup::fromDouble(code, buffer->getDouble());
        badValue();
    case OdDxfCode::BinaryChunk: {
        if (kind != OdResBuf::kBinaryChunk)
            badValue();
        // The local keeps the bytes alive while QByteArray makes its own copy from the raw
        // pointer.
        const OdBinaryData data = buffer->getBinaryChunk();
        return OdDxfGroup::fromBinary(
            code, QByteArray(reinterpret_cast<const char*>(data.getPtr()), qsizetype(data.size())));
    }
    case OdDxfCode::Handle:
    case OdDxfCode::ObjectId:
    case OdDxfCode::SoftPointerId:
    case OdDxfCode::HardPointerId:
    case OdDxfCode::SoftOwnershipId:
    case OdDxfCode::HardOwnershipId:
        if (kind == OdResBuf::kObjectId)
            return OdDxfGroup::fromHandle(code, buffer->getObjectId().getHandle().value());
        if (kind == OdResBuf::kHandle)
            return OdDxfGroup::fromHandle(code, buffer->getHandle().value());
        // Text is accepted as a handle too, but it has to pass the validity check before it is
        // parsed.
        if (kind == OdResBuf::kString) {
            const OdString text = buffer->getString();
            if (!OdDbHandle::isValidText(text))
                badValue();
            return OdDxfGroup::fromHandle(code, OdDbHandle(text).value());
        }
        badValue();
    default:
        throw OdError(eInvalidGroupCode);
    }
}

OdResBufPtr toChain(const OdDxfGroup* begin, const OdDxfGroup* end, const OdDbDatabase* db)
{
    // An empty range leaves head null, so callers get a null pointer rather than an empty buffer.
    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    for (const OdDxfGroup* g = begin; g != end; ++g) {
        OdResBufPtr rb = toResBuf(*g, db);
        if (!tail) {
            head = rb;
            tail = head.get();
        } else {
            // tail is a plain pointer to the last buffer, and setNext's result moves it on, so
            // appending never walks the chain from head. For groups A, B, C, A becomes head, then
            // B is linked to A and C to B.
            tail = tail->setNext(rb.get());
        }
    }
    return head;
}

} // namespace OdDbGroupConvert
