/*
 * Converts between the interface lists that modules use and the drawing library's OdResBuf chains,
 * one element at a time and in order. In both directions ZebLists::GetResType turns an element's
 * code into a result type, and that type decides which member is read and which kind of value is
 * made. Entity names and selection sets pass through ZebNames, since a module holds a ZebName
 * where the library holds an object id or a set. A new result type therefore needs a case in
 * ItemOf as well as in FromOdResBuf.
 */
#include "api/ZebResBufs.h"

#include "api/ZebLists.h"
#include "api/ZebMemory.h"
#include "api/ZebNames.h"

#include "drawing/OdDxfCode.h"
#include "drawing/OdGe.h"

#include <algorithm>

namespace ZebResBufs {

namespace {

OdString TextOf(const zeb_wchar* text)
{
    // The length is counted first and passed along, so the conversion covers exactly that many
    // UTF-16 units.
    const auto* units = reinterpret_cast<const char16_t*>(text);
    return OdString(QString::fromUtf16(units, qsizetype(ZebMemory::Length(units))));
}

bool IsSingleCoordinate(int code)
{
    const OdDxfCode::Type type = OdDxfCode::_getType(code);
    // The range keeps out negative codes and the result types from 5000 up, so a 5009 point is
    // never cut down to one real.
    return code >= 0 && code < 5000 && (type == OdDxfCode::Double || type == OdDxfCode::Angle);
}

// A 64-bit group travels as its decimal text, which keeps every bit; text
// that is no number leaves the text itself, for the reader to refuse.
OdResBufPtr Int64Of(int code, const zeb_wchar* text)
{
    const OdString value = TextOf(text);
    bool ok = false;
    // Surrounding blanks are accepted: " 42 " becomes the integer 42, while "12x" fails and stays
    // text.
    const qlonglong number = value.qString().trimmed().toLongLong(&ok);
    OdResBufPtr item = OdResBuf::newRb(code);
    if (ok)
        item->setInt64(number);
    else
        item->setString(value);
    return item;
}

// The text a record of a string type carries for a buffer: handles in
// hexadecimal, 64-bit integers in decimal.
QString TextForRecord(const OdResBuf* item)
{
    switch (item->valueKind()) {
    case OdResBuf::kHandle: return item->getHandle().ascii().qString();
    case OdResBuf::kInt64: return QString::number(item->getInt64());
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32: return QString::number(item->getInt32());
    default: return item->getString().qString();
    }
}

// Makes one chain element from one record. The elevation matters only for 2-D points; a type
// without a case of its own becomes an element with its code and no value.
OdResBufPtr ItemOf(const zeb_resbufW* rb, double elevation)
{
    const int code = rb->restype;
    const double* p = rb->resval.rpoint;
    switch (ZebLists::GetResType(code)) {
    // The third coordinate is not read from the record: (3, 4) at elevation 10 becomes the point
    // (3, 4, 10), and the code changes with it.
    case ZEB_RTPOINT: return OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(p[0], p[1], elevation));
    case ZEB_RT3DPOINT:
    case ZEB_RTORINT:
        // A coordinate the drawing keeps alone (a leader's 211 or 221) stays one real.
        if (IsSingleCoordinate(code))
            return OdResBuf::newRb(code, p[0]);
        return OdResBuf::newRb(code, OdGePoint3d(p[0], p[1], p[2]));
    case ZEB_RTREAL:
    case ZEB_RTANG: return OdResBuf::newRb(code, rb->resval.rreal);
    case ZEB_RTSHORT: return OdResBuf::newRb(code, OdInt16(rb->resval.rint));
    case ZEB_RTLONG: return OdResBuf::newRb(code, OdInt32(rb->resval.rlong));
    case ZEB_RTSTR:
    case ZEB_RTRESULTSTR:
        // The library's type for the code is asked, because the interface type says only that the
        // value travels as a string.
        if (OdDxfCode::_getType(code) == OdDxfCode::Integer64)
            return Int64Of(code, rb->resval.rstring);
        return OdResBuf::newRb(code, TextOf(rb->resval.rstring));
    case ZEB_RTENAME: return OdResBuf::newRb(code, ZebNames::ObjectOf(rb->resval.rlname));
    case ZEB_RTPICKS: {
        OdResBufPtr item = OdResBuf::newRb(code);
        item->setPickSet(ZebNames::SelectionSetOf(rb->resval.rlname).get());
        return item;
    }
    case ZEB_RTBINARY: {
        OdResBufPtr item = OdResBuf::newRb(code);
        // Without bytes the element still joins the chain under its code, so the order of the list
        // is kept.
        if (rb->resval.rbinary.clen > 0 && rb->resval.rbinary.buf)
            item->setBinaryChunk(rb->resval.rbinary.buf, OdUInt32(rb->resval.rbinary.clen));
        return item;
    }
    default: return OdResBuf::newRb(code);
    }
}

} // namespace

OdResBufPtr ToOdResBuf(const zeb_resbufW* list, double elevation)
{
    // A placeholder head spares a special case for the first element. It is not part of the
    // result: the return hands out what follows it, which is null for an empty list.
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtNone);
    OdResBuf* tail = head.get();
    for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext) {
        OdResBufPtr item = ItemOf(rb, elevation);
        tail->setNext(item.get());
        tail = item.get();
    }
    return head->next();
}

// Null stands both for an empty chain and for a failed append, so a caller that must tell them
// apart has to test the chain first.
zeb_resbufW* FromOdResBuf(const OdResBuf* chain)
{
    zeb_resbufW* head = nullptr;
    for (const OdResBuf* item = chain; item; item = item->next().get()) {
        const int code = item->restype();
        bool appended = true;
        switch (ZebLists::GetResType(code)) {
        case ZEB_RTPOINT:
        case ZEB_RT3DPOINT:
        case ZEB_RTORINT: {
            // The counterpart of the single coordinate in ItemOf: a lone real such as 2.5 is given
            // to the module as (2.5, 0, 0), because its code calls for a point.
            const bool single = item->valueKind() == OdResBuf::kDouble;
            const OdGePoint3d p = single ? OdGePoint3d(item->getDouble(), 0, 0) : item->getPoint3d();
            const double xyz[3] = {p.x, p.y, p.z};
            appended = ZebLists::AppendW(head, code, xyz);
            break;
        }
        case ZEB_RTREAL:
        case ZEB_RTANG: {
            const double value = item->getDouble();
            appended = ZebLists::AppendW(head, code, &value);
            break;
        }
        case ZEB_RTSHORT: {
            const short value = short(item->getInt16());
            appended = ZebLists::AppendW(head, code, &value);
            break;
        }
        case ZEB_RTLONG: {
            const int32_t value = item->getInt32();
            appended = ZebLists::AppendW(head, code, &value);
            break;
        }
        case ZEB_RTSTR:
        case ZEB_RTRESULTSTR: {
            // The text is kept in a local so that the pointer from utf16() stays valid during the
            // append.
            const QString text = TextForRecord(item);
            appended = ZebLists::AppendW(head, code, text.utf16());
            break;
        }
        case ZEB_RTENAME: {
            const ZebName name = ZebNames::ForObject(item->getObjectId());
            appended = ZebLists::AppendW(head, code, &name);
            break;
        }
        case ZEB_RTPICKS: {
            const ZebName name = ZebNames::ForSelectionSet(item->getPickSet().get());
            appended = ZebLists::AppendW(head, code, &name);
            break;
        }
        case ZEB_RTBINARY: {
            const OdBinaryData data = item->getBinaryChunk();
            // The length travels as a short, so a longer chunk is cut: 40000 bytes arrive as the
            // first 32767.
            const short length = short(std::min<std::size_t>(data.size(), 32767));
            appended = ZebLists::AppendW(head, code, data.isEmpty() ? nullptr : data.getPtr(), length);
            break;
        }
        default: appended = ZebLists::AppendW(head, code, nullptr); break;
        }
        // All or nothing: the part built so far is freed, and the caller never gets a shortened
        // list.
        if (!appended) {
            ZebLists::RelRbW(head);
            return nullptr;
        }
    }
    return head;
}

} // namespace ZebResBufs
