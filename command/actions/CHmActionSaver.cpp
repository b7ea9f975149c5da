/*
 * Converts single result-buffer items to bytes and back, and wraps those bytes as Base64 text for
 * use in XML attributes. The bytes start with the item's type code, and FormOf derives from that
 * code alone or, when writing, also from the item how the value after it is laid out. Writer and
 * reader both go through FormOf, so a change to one layout must be made in both switches. Values
 * without a form are refused on writing, and incomplete bytes give a null item on reading.
 */
#include "command/actions/CHmActionSaver.h"


#include <QDataStream>
#include <QIODevice>

CHmActionSaver::~CHmActionSaver() = default;

namespace {

// These values are not stored, only the type code is, so they can be reordered without affecting
// existing files.
enum class ValueForm
{
    None,      // the type code alone
    Real,
    String,
    Point,
    Int32,
    Int16,
    Handle,
    Refused    // a value the file has no form for
};

bool IsObjectCode(int type)
{
    // Both ends of the range count: 330 and 369 are object codes, 329 and 370 are not.
    return type == OdResBuf::kRtEntName || (type >= 330 && type <= 369);
}

// The item is null when reading, as only the type code is known then. In that case an unlisted
// code gives None and not Refused.
ValueForm FormOf(int type, const OdResBuf* item)
{
    switch (type) {
    case OdResBuf::kRtDouble:
    case OdResBuf::kRtAngle:
    case OdResBuf::kRtOrient:
        return ValueForm::Real;
    case OdResBuf::kRtString:
        return ValueForm::String;
    case OdResBuf::kRtPoint3d:
        return ValueForm::Point;
    case OdResBuf::kRtInt32:
    case OdResBuf::kRtColor:
        return ValueForm::Int32;
    case OdResBuf::kRtInt16:
        return ValueForm::Int16;
    case OdResBuf::kRtKeyword:
    case OdResBuf::kRtCancel:
    case OdResBuf::kRtError:
    case OdResBuf::kRtNone:
        return ValueForm::None;
    default:
        break;
    }
    if (IsObjectCode(type))
        return ValueForm::Handle;
    // Another code without a value loses nothing; with one it would.
    if (!item || item->valueKind() == OdResBuf::kNoValue)
        return ValueForm::None;
    return ValueForm::Refused;
}

} // namespace

bool CHmActionSaver::SerializeResultItem(const OdResBuf* item, QByteArray& bytes)
{
    // Null gives empty bytes and success, and empty bytes read back as null. A refused item leaves
    // the bytes empty too.
    bytes.clear();
    if (!item)
        return true;
    const int type = item->restype();
    const ValueForm form = FormOf(type, item);
    if (form == ValueForm::Refused)
        return false;
    // An object code is accepted with an id, a handle or no value, the last being written as
    // handle 0. Any other kind of value would be lost, so it is refused.
    if (form == ValueForm::Handle && item->valueKind() != OdResBuf::kObjectId
        && item->valueKind() != OdResBuf::kHandle && item->valueKind() != OdResBuf::kNoValue)
        return false;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The type code has to come first because the reader chooses the layout by it. A 16-bit
    // integer item takes 4 + 2 = 6 bytes, and an item without a value just 4.
    stream << qint32(type);
    switch (form) {
    case ValueForm::Real:
        stream << item->getDouble();
        break;
    case ValueForm::String:
        stream << item->getString().qString();
        break;
    case ValueForm::Point: {
        const OdGePoint3d point = item->getPoint3d();
        stream << point.x << point.y << point.z;
        break;
    }
    case ValueForm::Int32:
        stream << qint32(item->getInt32());
        break;
    case ValueForm::Int16:
        stream << qint16(item->getInt16());
        break;
    case ValueForm::Handle: {
        // An object as its handle: an id means something in this run only.
        OdUInt64 handle = 0;
        if (item->valueKind() == OdResBuf::kObjectId)
            handle = OdUInt64(item->getObjectId().getHandle());
        else if (item->valueKind() == OdResBuf::kHandle)
            handle = OdUInt64(item->getHandle());
        stream << quint64(handle);
        break;
    }
    case ValueForm::None:
    case ValueForm::Refused:
        break;
    }
    return stream.status() == QDataStream::Ok;
}

OdResBufPtr CHmActionSaver::DeserializeResultItem(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    qint32 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok)
        return OdResBufPtr();
    OdResBufPtr item;
    // No item exists yet, so the form follows from the code alone and must agree with what the
    // writer chose for it.
    switch (FormOf(type, nullptr)) {
    case ValueForm::Real: {
        double value = 0.0;
        stream >> value;
        item = OdResBuf::newRb(type, value);
        break;
    }
    case ValueForm::String: {
        QString value;
        stream >> value;
        item = OdResBuf::newRb(type, OdString(value));
        break;
    }
    case ValueForm::Point: {
        OdGePoint3d point;
        stream >> point.x >> point.y >> point.z;
        item = OdResBuf::newRb(type, point);
        break;
    }
    case ValueForm::Int32: {
        qint32 value = 0;
        stream >> value;
        item = OdResBuf::newRb(type, OdInt32(value));
        break;
    }
    case ValueForm::Int16: {
        qint16 value = 0;
        stream >> value;
        item = OdResBuf::newRb(type, OdInt16(value));
        break;
    }
    case ValueForm::Handle: {
        quint64 value = 0;
        stream >> value;
        item = OdResBuf::newRb(type);
        // Whatever the writer started from, an id or a handle, the item comes back holding a
        // handle; turning it into an object is left to the user of the item.
        item->setHandle(OdDbHandle(OdUInt64(value)));
        break;
    }
    case ValueForm::None:
        // Only the codes that mean something without a value come back.
        if (type == OdResBuf::kRtKeyword || type == OdResBuf::kRtCancel || type == OdResBuf::kRtError)
            item = OdResBuf::newRb(type);
        // kRtNone and unlisted codes leave the item null, so they do not survive a round trip. An
        // input record with a null result still replays as Enter where a value was expected.
        break;
    case ValueForm::Refused:
        break;
    }
    // Bytes that end before the value give no item rather than a wrong one.
    if (stream.status() != QDataStream::Ok)
        return OdResBufPtr();
    return item;
}

QString CHmActionSaver::ToBase64(const QByteArray& bytes)
{
    // Base64 uses only ASCII characters, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray CHmActionSaver::FromBase64(const QString& text)
{
    // Decoding skips characters that are not Base64 instead of failing, so damaged text shows up
    // only later, as bytes that do not decode to the expected item.
    return QByteArray::fromBase64(text.toLatin1());
}
