// Interface lists as the drawing library's result-buffer chains and back,
// each value taken as the library types its group code, and the chains
// handed to modules by number (ListToOdResBuf, OdResBufToList,
// ResBufToOdResBuf).
//
// A module holds a chain only by its number: a number that names no chain
// (never given, given back already, or made up) is refused, never followed.
#include "api/ZebResBufs.h"

#include "api/ZebLists.h"
#include "api/ZebMemory.h"
#include "api/ZebNames.h"
#include "api/ZebObjectSlots.h"

#include "drawing/OdDxfCode.h"
#include "drawing/OdGe.h"

#include <QString>

#include <algorithm>
#include <map>

namespace {

// The buffer of one list element, or null when the element's value does
// not fit what the library keeps under its code (it is left out); false in
// supported when the element's type is none the conversion knows.
OdResBufPtr LibraryItemOf(const zeb_resbufW& rb, bool& supported)
{
    supported = true;
    const int code = rb.restype;
    // Two views of one code: the interface's type says which member of resval is filled, the
    // library's type says what may be stored. The switch follows the first, and each case with a
    // value checks the second.
    const int type = ZebLists::GetResType(code);
    const OdDxfCode::Type wanted = OdDxfCode::_getType(code);
    const double* p = rb.resval.rpoint;
    switch (type) {
    case -3:
    case ZEB_RTNONE:
    case ZEB_RTVOID:
    case ZEB_RTLB:
    case ZEB_RTLE:
    case ZEB_RTDOTE:
    case ZEB_RTNIL:
    case ZEB_RTT: return OdResBuf::newRb(code);
    case ZEB_RTREAL:
    case ZEB_RTANG:
    case ZEB_RTORINT:
        if (wanted == OdDxfCode::Double || wanted == OdDxfCode::Angle)
            return OdResBuf::newRb(code, rb.resval.rreal);
        return OdResBufPtr();
    case ZEB_RTPOINT:
        if (wanted != OdDxfCode::Point)
            return OdResBufPtr();
        {
            OdResBufPtr item = OdResBuf::newRb(code);
            // Only x and y are taken and the buffer stays two-dimensional; ValuesOf can add an
            // elevation later.
            item->setPoint2d(OdGePoint2d(p[0], p[1]));
            return item;
        }
    case ZEB_RTSHORT: {
        const short value = rb.resval.rint;
        switch (wanted) {
        case OdDxfCode::Bool: return OdResBuf::newRb(code, value != 0);
        case OdDxfCode::Integer8: {
            OdResBufPtr item = OdResBuf::newRb(code);
            // Keeps the low eight bits: 255 is stored as -1, and 300 as 44.
            item->setInt8(OdInt8(value & 0xff));
            return item;
        }
        case OdDxfCode::Integer16: return OdResBuf::newRb(code, OdInt16(value));
        case OdDxfCode::Integer32: return OdResBuf::newRb(code, OdInt32(value));
        default: return OdResBufPtr();
        }
    }
    case ZEB_RTSTR:
        if (wanted == OdDxfCode::Name || wanted == OdDxfCode::String || wanted == OdDxfCode::LayerName
            || wanted == OdDxfCode::Handle) {
            // A null string becomes an empty text, not a missing element.
            const auto* units = reinterpret_cast<const char16_t*>(rb.resval.rstring);
            const QString text =
                units ? QString::fromUtf16(units, qsizetype(ZebMemory::Length(units))) : QString();
            return OdResBuf::newRb(code, OdString(text));
        }
        return OdResBufPtr();
    case ZEB_RTENAME:
        // The range test covers the five id types from ObjectId to HardOwnershipId, so it rests on
        // their order in the enumeration.
        if (code == ZEB_RTENAME || (wanted >= OdDxfCode::ObjectId && wanted <= OdDxfCode::HardOwnershipId))
            return OdResBuf::newRb(code, ZebNames::ObjectOrErasedOf(rb.resval.rlname));
        return OdResBufPtr();
    case ZEB_RTPICKS: {
        // Only a set that is still alive.
        const OdRxObjectPtr set = ZebNames::SelectionSetOf(rb.resval.rlname);
        if (set.isNull())
            return OdResBufPtr();
        OdResBufPtr item = OdResBuf::newRb(code);
        item->setPickSet(set.get());
        return item;
    }
    case ZEB_RT3DPOINT:
        if (wanted == OdDxfCode::Point)
            return OdResBuf::newRb(code, OdGePoint3d(p[0], p[1], p[2]));
        return OdResBufPtr();
    case ZEB_RTLONG:
        // A long is taken only where the library keeps 32 bits; under a 16-bit code the element is
        // left out, not shortened.
        if (wanted == OdDxfCode::Integer32)
            return OdResBuf::newRb(code, OdInt32(rb.resval.rlong));
        return OdResBufPtr();
    case ZEB_RTBINARY:
        if (wanted != OdDxfCode::BinaryChunk)
            return OdResBufPtr();
        {
            // Every chunk is the library's extended-data chunk.
            OdResBufPtr item = OdResBuf::newRb(1004);
            // A length of zero or less, or a null buffer, gives an empty chunk, so the element
            // itself is kept.
            const int length = rb.resval.rbinary.clen;
            if (length > 0 && rb.resval.rbinary.buf)
                item->setBinaryChunk(rb.resval.rbinary.buf, OdUInt32(length));
            else
                item->setBinaryChunk(OdBinaryData());
            return item;
        }
    // Unlike a value that does not fit, this makes ListToOdResBuf fail as a whole.
    default: supported = false; return OdResBufPtr();
    }
}

// One record appended: the value as the interface type reads it, under the
// element's code. A text or chunk under a code of another type would be
// freed as something else: such a record keeps the code and no value.
bool AppendItem(zeb_resbufW*& head, zeb_resbufW*& tail, int code, int type, const void* value, short length = 0)
{
    const int codeType = ZebLists::GetResType(code);
    const bool owned = type == ZEB_RTSTR || type == ZEB_RTBINARY;
    // Texts and chunks own memory that is released by the record's code, so they need a code of
    // exactly their type. Other values fit any code that is not itself a text or chunk. Example: a
    // text under a code for reals does not fit and becomes a real of 0.0 under that code.
    const bool fits = owned ? codeType == type : (codeType != ZEB_RTSTR && codeType != ZEB_RTBINARY);
    // A record without value reads as zeros, whatever its type copies.
    static const double kZeros[3] = {0.0, 0.0, 0.0};
    const void* given = fits ? value : nullptr;
    const int appended = fits ? type : code;
    const int kind = ZebLists::GetResType(appended);
    // Numbers, points and names are copied from the pointer, so they get zeros in place of null;
    // texts and chunks may be appended with null.
    if (!given && kind != ZEB_RTSTR && kind != ZEB_RTRESULTSTR && kind != ZEB_RTBINARY)
        given = kZeros;
    if (!ZebLists::AppendW(head, appended, given, fits ? length : short(0)))
        return false;
    // On the first record tail is still null and head has just been set; after that the new record
    // is the one behind tail.
    tail = tail ? tail->rbnext : head;
    // The record was appended under its value type, for instance ZEB_RTSTR, and now gets the
    // element's own code. The fits test above is what makes this change harmless for the later
    // release.
    tail->restype = short(code);
    return true;
}

bool AppendElement(zeb_resbufW*& head, zeb_resbufW*& tail, const OdResBuf& item)
{
    const int code = item.restype();
    switch (OdDxfCode::_getType(code)) {
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName:
    case OdDxfCode::Handle: {
        // A handle may be stored as a handle or as plain text, so the kind of value decides, not
        // the code. The local string has to live until AppendItem has returned.
        const QString text = item.valueKind() == OdResBuf::kHandle ? item.getHandle().ascii().qString()
                                                                   : item.getString().qString();
        return AppendItem(head, tail, code, ZEB_RTSTR, text.utf16());
    }
    case OdDxfCode::Bool:
    case OdDxfCode::Integer8:
    case OdDxfCode::Integer16: {
        const short value = short(item.getInt16());
        return AppendItem(head, tail, code, ZEB_RTSHORT, &value);
    }
    case OdDxfCode::Integer32: {
        const int32_t value = item.getInt32();
        return AppendItem(head, tail, code, ZEB_RTLONG, &value);
    }
    case OdDxfCode::Double:
    case OdDxfCode::Angle: {
        const double value = item.getDouble();
        return AppendItem(head, tail, code, ZEB_RTREAL, &value);
    }
    case OdDxfCode::Point: {
        // A two-dimensional point gets z = 0, so the list holds three coordinates either way.
        const OdGePoint3d point = item.valueKind() == OdResBuf::kPoint2d
                                      ? OdGePoint3d(item.getPoint2d().x, item.getPoint2d().y, 0.0)
                                      : item.getPoint3d();
        const double xyz[3] = {point.x, point.y, point.z};
        return AppendItem(head, tail, code, ZEB_RT3DPOINT, xyz);
    }
    case OdDxfCode::BinaryChunk: {
        const OdBinaryData data = item.getBinaryChunk();
        // The record's length is a short, so a chunk of 40000 bytes is handed over as its first
        // 32767.
        const short length = short(std::min<std::size_t>(data.size(), 32767));
        return AppendItem(head, tail, code, ZEB_RTBINARY, data.isEmpty() ? nullptr : data.getPtr(), length);
    }
    case OdDxfCode::ObjectId:
    case OdDxfCode::SoftPointerId:
    case OdDxfCode::HardPointerId:
    case OdDxfCode::SoftOwnershipId:
    case OdDxfCode::HardOwnershipId: {
        const ZebName name = ZebNames::ForObject(item.getObjectId());
        return AppendItem(head, tail, code, ZEB_RTENAME, &name);
    }
    // No value is known for such a code: the record carries the code, with zeros or null as
    // AppendItem chooses.
    default: return AppendItem(head, tail, code, code, nullptr);
    }
}

// The chains modules hold, by number; 0 is the null chain.
class Chains
{
public:
    static Chains& Instance()
    {
        static Chains chains;
        return chains;
    }
    // 0 when the table is full.
    uint64_t Keep(const OdResBufPtr& chain)
    {
        if (m_chains.size() >= kMaxChains)
            return 0;
        // Counting starts at 1, so 0 stays free for the null chain and for "full". Numbers are not
        // given out again after Forget, so an old number cannot reach a newer chain.
        const uint64_t number = ++m_last;
        m_chains[number] = chain;
        return number;
    }
    bool Find(uint64_t number, OdResBufPtr& chain) const
    {
        const auto found = m_chains.find(number);
        if (found == m_chains.end())
            return false;
        // The caller gets its own reference, so the chain outlives a Forget that comes while it is
        // in use.
        chain = found->second;
        return true;
    }
    void Forget(uint64_t number) { m_chains.erase(number); }

private:
    // A module that never gives its chains back cannot take all memory.
    static constexpr std::size_t kMaxChains = 65536;
    std::map<uint64_t, OdResBufPtr> m_chains;
    uint64_t m_last = 0;
};

} // namespace

namespace ZebResBufs {

int ListToOdResBuf(const zeb_resbufW* list, OdResBufPtr& out)
{
    // A placeholder that spares the loop a special case for the first element. It is dropped at
    // the end, so a list without usable elements gives a null chain and still ZEB_RTNORM.
    OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtNone);
    OdResBuf* tail = head.get();
    for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext) {
        // 999 is the DXF code for comments, which carry no data.
        if (rb->restype == 999)
            continue;
        bool supported = true;
        OdResBufPtr item = LibraryItemOf(*rb, supported);
        if (!supported)
            return ZEB_RTERROR;
        if (item.isNull())
            continue;
        // The link keeps the new buffer alive after item goes out of scope; tail itself is only a
        // raw pointer.
        tail->setNext(item.get());
        tail = item.get();
    }
    out = head->next();
    return ZEB_RTNORM;
}

// Converts the list, then lifts the points stored under kRtPoint2d to the elevation: (3, 4) with
// 2.5 becomes (3, 4, 2.5) under kRtPoint3d. Two-dimensional points under other codes stay as they
// are. On failure out is not touched.
int ValuesOf(const zeb_resbufW* list, double elevation, OdResBufPtr& out)
{
    OdResBufPtr chain;
    const int result = ListToOdResBuf(list, chain);
    if (result != ZEB_RTNORM)
        return result;
    for (OdResBuf* item = chain.get(); item; item = item->next().get()) {
        if (item->restype() != OdResBuf::kRtPoint2d)
            continue;
        const OdGePoint2d at = item->getPoint2d();
        item->setRestype(OdResBuf::kRtPoint3d);
        item->setPoint3d(OdGePoint3d(at.x, at.y, elevation));
    }
    out = chain;
    return ZEB_RTNORM;
}

int OdResBufToList(const OdResBuf* chain, zeb_resbufW*& out, bool extendedData, bool marker)
{
    if (!chain)
        return ZEB_RTERROR;
    zeb_resbufW* head = nullptr;
    zeb_resbufW* tail = nullptr;
    bool markerDue = marker;
    for (const OdResBuf* item = chain; item; item = item->next().get()) {
        const int code = item->restype();
        // Extended data begins here. A chain of 0, 8, 1001, 1000 gives 0, 8 without extendedData;
        // with it and marker the list is 0, 8, -3, 1001, 1000. A -3 already in the chain cancels
        // the added one, so it does not appear twice.
        if ((code >= 1001 && code <= 1999) || code == -3) {
            if (!extendedData)
                break;
            if (code == -3) {
                markerDue = false;
            } else if (markerDue) {
                const short none = 0;
                if (!AppendItem(head, tail, -3, ZEB_RTSHORT, &none))
                    break;
                markerDue = false;
            }
        }
        if (!AppendElement(head, tail, *item)) {
            // The part built so far is released here, and out keeps its former value.
            ZebLists::RelRbW(head);
            return ZEB_RTNOMEM;
        }
    }
    out = head;
    return ZEB_RTNORM;
}

} // namespace ZebResBufs

int Slot_ListToOdResBuf(ZebApi api, const zeb_resbufW* list, uint64_t* chain)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!chain)
            return int(ZEB_RTERROR);
        OdResBufPtr converted;
        const int result = ZebResBufs::ListToOdResBuf(list, converted);
        if (result != ZEB_RTNORM)
            return result;
        // An empty result takes no place in the table and is answered with 0.
        if (converted.isNull()) {
            *chain = 0;
            return int(ZEB_RTNORM);
        }
        const uint64_t number = Chains::Instance().Keep(converted);
        // The table is full: the caller's number is not written, and the chain goes with its last
        // reference when this call ends.
        if (number == 0)
            return int(ZEB_RTNOMEM);
        *chain = number;
        return int(ZEB_RTNORM);
    });
}

namespace {

int ChainToList(ZebApi api, uint64_t number, zeb_resbufW** list, int extendedData, int marker, bool giveBack)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        OdResBufPtr chain;
        // An unknown number is refused before any conversion, so a second call after the chain was
        // given back ends here.
        if (!list || !Chains::Instance().Find(number, chain))
            return int(ZEB_RTERROR);
        zeb_resbufW* converted = nullptr;
        const int result = ZebResBufs::OdResBufToList(chain.get(), converted, extendedData != 0, marker != 0);
        if (result == ZEB_RTNORM)
            *list = converted;
        // The number is given up even when the conversion failed, so a caller cannot try again
        // with it; the local reference kept the chain alive until now.
        if (giveBack)
            Chains::Instance().Forget(number);
        return result;
    });
}

} // namespace

int Slot_OdResBufToList(ZebApi api, uint64_t chain, zeb_resbufW** list, int extendedData, int marker)
{
    return ChainToList(api, chain, list, extendedData, marker, false);
}

int Slot_ResBufToOdResBuf(ZebApi api, uint64_t chain, zeb_resbufW** list, int extendedData, int marker)
{
    return ChainToList(api, chain, list, extendedData, marker, true);
}
