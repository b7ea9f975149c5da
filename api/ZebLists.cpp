/*
 * Makes, copies, converts, measures and frees chains of result records in a wide and an ANSI form,
 * from one set of templates that Form adapts to each. A record is a ZebMemory block with a Trailer
 * behind it, through which it reaches a counted ListHeader and is recognised as made here.
 * GetResType turns a group code into a value type; building, copying and freeing branch on that
 * type, so restype decides whether a record owns what its value points at. Copying, building and
 * converting free a half-made chain on failure, while Append leaves that to its caller.
 */
#include "api/ZebLists.h"

#include "api/ZebMemory.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <new>

namespace ZebLists {

namespace {

using ZebMemory::Kind;

// Shared by the records of one list under construction: appending finds the
// last record without a walk.
struct ListHeader
{
    // Records still alive that share this header; RelRb deletes the header when the last of them
    // goes.
    int32_t count = 0;
    void* last = nullptr;
};

constexpr uint32_t kLiveMagic = 0x5A45424Cu;

// What follows each record in its block.
struct Trailer
{
    ListHeader* header;
    // Starts at zero because Allocate clears the block; with any other value RelRb does not free
    // the record.
    int32_t borrowed;
    uint32_t magic;
};

template <class Rb> struct Form;
template <> struct Form<zeb_resbufW>
{
    typedef char16_t Char;
    static constexpr Kind kKind = Kind::RecordW;
    static Char* Text(const zeb_resbufW* rb) { return reinterpret_cast<Char*>(rb->resval.rstring); }
    static void SetText(zeb_resbufW* rb, Char* text) { rb->resval.rstring = reinterpret_cast<zeb_wchar*>(text); }
    static std::size_t Length(const Char* text) { return ZebMemory::Length(text); }
};
template <> struct Form<zeb_resbufA>
{
    typedef char Char;
    static constexpr Kind kKind = Kind::RecordA;
    static Char* Text(const zeb_resbufA* rb) { return rb->resval.rstring; }
    static void SetText(zeb_resbufA* rb, Char* text) { rb->resval.rstring = text; }
    static std::size_t Length(const Char* text) { return text ? std::strlen(text) : 0; }
};

// The offset depends on sizeof(Rb), so rb must have the form it was allocated with; for a pointer
// of unknown origin IsOurs has to be asked first.
template <class Rb> Trailer* TrailerOf(Rb* rb)
{
    return reinterpret_cast<Trailer*>(reinterpret_cast<char*>(rb) + sizeof(Rb));
}

template <class Rb> Rb* MakeRecord(int type, ListHeader* header)
{
    // One block holds record and trailer, so both are freed together. Allocate clears it, which is
    // why rbnext, the value and borrowed need no setting here.
    auto* rb = static_cast<Rb*>(ZebMemory::Allocate(sizeof(Rb) + sizeof(Trailer), Form<Rb>::kKind));
    if (!rb)
        return nullptr;
    rb->restype = short(type);
    Trailer* trailer = TrailerOf(rb);
    trailer->header = header;
    trailer->magic = kLiveMagic;
    ++header->count;
    header->last = rb;
    return rb;
}

// Gives the record a header of its own with a count of 1. Lists from CopyList and Convert are
// chained from such records, so their headers do not know the chain's end.
template <class Rb> Rb* NewRb(int type)
{
    auto* header = new (std::nothrow) ListHeader;
    if (!header)
        return nullptr;
    Rb* rb = MakeRecord<Rb>(type, header);
    if (!rb)
        delete header;
    return rb;
}

template <class Rb> bool IsOurs(Rb* rb)
{
    // The registry is asked first, because the trailer may be read only once the block is known to
    // be alive and of this form.
    return ZebMemory::IsLive(rb, Form<Rb>::kKind) && TrailerOf(rb)->magic == kLiveMagic;
}

// The values a record owns: its string or its binary chunk.
template <class Rb> void FreeValue(Rb* rb)
{
    // The type comes from the restype at the time of freeing, so a record whose restype was
    // changed must still map to the type of the value it holds.
    switch (GetResType(rb->restype)) {
    case ZEB_RTSTR:
    case ZEB_RTRESULTSTR:
        // A string the module put there itself is not ours to free.
        ZebMemory::Release(Form<Rb>::Text(rb), Kind::String);
        break;
    case ZEB_RTBINARY: ZebMemory::Release(rb->resval.rbinary.buf, Kind::String); break;
    default: break;
    }
}

template <class Rb> bool RelRb(Rb* list)
{
    for (Rb* rb = list; rb;) {
        if (!IsOurs(rb))
            return false;
        // Read before the record is released, since rbnext lies in the freed block.
        Rb* next = rb->rbnext;
        Trailer* trailer = TrailerOf(rb);
        // With A borrowed and B not, A stays with a null rbnext and B is freed; with both borrowed
        // the link between them is kept.
        if (trailer->borrowed != 0) {
            // Kept by someone else: it stays, and points at nothing freed.
            if (next && IsOurs(next) && TrailerOf(next)->borrowed == 0)
                rb->rbnext = nullptr;
            rb = next;
            continue;
        }
        FreeValue(rb);
        if (--trailer->header->count == 0)
            delete trailer->header;
        trailer->magic = 0;
        ZebMemory::Release(rb, Form<Rb>::kKind);
        rb = next;
    }
    return true;
}

// Copies the value of from into to (a fresh record of the same restype).
template <class Rb> bool CopyValue(const Rb* from, Rb* to)
{
    typedef typename Form<Rb>::Char Char;
    switch (GetResType(from->restype)) {
    case ZEB_RTSTR:
    case ZEB_RTRESULTSTR: {
        const Char* text = Form<Rb>::Text(from);
        if (!text)
            return true;
        Char* copy = ZebMemory::NewString(text, Form<Rb>::Length(text));
        Form<Rb>::SetText(to, copy);
        return copy != nullptr;
    }
    case ZEB_RTBINARY: {
        // A chunk with no bytes or no buffer is copied as length 0 and null, whatever clen said.
        const short length = from->resval.rbinary.clen;
        if (length <= 0 || !from->resval.rbinary.buf)
            return true;
        char* copy = ZebMemory::NewString(from->resval.rbinary.buf, std::size_t(length));
        to->resval.rbinary.clen = length;
        to->resval.rbinary.buf = copy;
        return copy != nullptr;
    }
    // FreeValue frees nothing for these types, so the bytes can be copied as they are without two
    // records owning one block.
    default: std::memcpy(&to->resval, &from->resval, sizeof(from->resval)); return true;
    }
}

template <class Rb> int CopyList(const Rb* source, Rb** copy)
{
    if (!copy)
        return ZEB_RTERROR;
    *copy = nullptr;
    if (!source)
        return ZEB_RTERROR;
    Rb* head = nullptr;
    Rb* tail = nullptr;
    for (const Rb* from = source; from; from = from->rbnext) {
        Rb* to = NewRb<Rb>(from->restype);
        // Linked before its value is copied, so that RelRb(head) also frees the record whose copy
        // failed.
        if (to)
            (tail ? tail->rbnext : head) = to;
        if (!to || !CopyValue(from, to)) {
            RelRb(head);
            return ZEB_RTNOMEM;
        }
        tail = to;
    }
    *copy = head;
    return ZEB_RTNORM;
}

// head must be null or come from Append itself: the shared header then knows the true last record.
// When copying a string or chunk fails, the new record is already in the list, so the caller still
// has to free head.
template <class Rb> bool Append(Rb*& head, int type, const void* value, short binaryLength)
{
    typedef typename Form<Rb>::Char Char;
    ListHeader* header = head ? TrailerOf(head)->header : new (std::nothrow) ListHeader;
    if (!header)
        return false;
    // Read before MakeRecord, which makes the new record the header's last one.
    Rb* last = static_cast<Rb*>(header->last);
    Rb* rb = MakeRecord<Rb>(type, header);
    if (!rb) {
        if (!head)
            delete header;
        return false;
    }
    if (last)
        last->rbnext = rb;
    if (!head)
        head = rb;
    switch (GetResType(type)) {
    case ZEB_RTSTR:
    case ZEB_RTRESULTSTR: {
        const Char* text = static_cast<const Char*>(value);
        if (text) {
            Char* copy = ZebMemory::NewString(text, Form<Rb>::Length(text));
            Form<Rb>::SetText(rb, copy);
            return copy != nullptr;
        }
        return true;
    }
    // Reals, names and integers are read without a check, so value must not be null for them;
    // strings, chunks and the default case accept null.
    case ZEB_RTREAL:
    case ZEB_RTANG: std::memcpy(&rb->resval.rreal, value, sizeof(double)); return true;
    case ZEB_RTENAME:
    case ZEB_RTPICKS: std::memcpy(&rb->resval.rlname, value, sizeof(ZebName)); return true;
    case ZEB_RTSHORT: std::memcpy(&rb->resval.rint, value, sizeof(short)); return true;
    case ZEB_RTLONG: std::memcpy(&rb->resval.rlong, value, sizeof(int32_t)); return true;
    case ZEB_RTBINARY: {
        if (binaryLength <= 0 || !value)
            return true;
        char* copy = ZebMemory::NewString(static_cast<const char*>(value), std::size_t(binaryLength));
        rb->resval.rbinary.clen = binaryLength;
        rb->resval.rbinary.buf = copy;
        return copy != nullptr;
    }
    default:
        if (value)
            std::memcpy(rb->resval.rpoint, value, sizeof(rb->resval.rpoint));
        return true;
    }
}

// Reads each value with the argument type that GetResType gives for its code, so the caller's
// arguments must match their codes: a mismatch is undefined behaviour and cannot be noticed here.
template <class Rb> Rb* BuildListV(int first, va_list values, double elevation, bool* badType)
{
    typedef typename Form<Rb>::Char Char;
    if (badType)
        *badType = false;
    Rb* head = nullptr;
    for (int code = first; code != 0 && code != ZEB_RTNONE; code = va_arg(values, int)) {
        const int type = GetResType(code);
        // Code 0 ends the list, so a record of group 0 is asked for with ZEB_RTDXF0 and stored as
        // 0.
        const int stored = code == ZEB_RTDXF0 ? 0 : code;
        bool appended = false;
        switch (type) {
        case ZEB_RTREAL:
        case ZEB_RTANG: {
            const double value = va_arg(values, double);
            appended = Append(head, type, &value, 0);
            break;
        }
        case ZEB_RTPOINT:
        case ZEB_RTORINT:
        case ZEB_RT3DPOINT: {
            const double* given = va_arg(values, const double*);
            // A null pointer gives the origin. For ZEB_RTPOINT only two doubles are read, as the
            // caller's array may end there: (3, 4) with elevation 7 becomes (3, 4, 7).
            double point[3] = {0, 0, 0};
            if (given)
                std::memcpy(point, given, sizeof(double) * (type == ZEB_RTPOINT ? 2 : 3));
            if (type == ZEB_RTPOINT)
                point[2] = elevation;
            appended = Append(head, type, point, 0);
            break;
        }
        case ZEB_RTSHORT: {
            const short value = short(va_arg(values, int));
            appended = Append(head, type, &value, 0);
            break;
        }
        case ZEB_RTLONG: {
            const int32_t value = va_arg(values, int32_t);
            appended = Append(head, type, &value, 0);
            break;
        }
        case ZEB_RTSTR:
        case ZEB_RTDXF0:
            appended = Append(head, ZEB_RTSTR, va_arg(values, const Char*), 0);
            break;
        case ZEB_RTENAME:
        case ZEB_RTPICKS: {
            const ZebName* given = va_arg(values, const ZebName*);
            const ZebName name = given ? *given : ZebName{{0, 0}};
            appended = Append(head, type, &name, 0);
            break;
        }
        case ZEB_RTVOID:
        case ZEB_RTLB:
        case ZEB_RTLE:
        case ZEB_RTDOTE:
        case ZEB_RTNIL:
        case ZEB_RTT:
        case -3: appended = Append(head, type, nullptr, 0); break;
        case ZEB_RTBINARY: {
            // The length comes before the pointer in the arguments. A statement of its own keeps
            // that order; two va_arg reads inside one call would run in an unspecified order.
            const short length = short(va_arg(values, int));
            appended = Append(head, type, va_arg(values, const char*), length);
            break;
        }
        default:
            RelRb(head);
            if (badType)
                *badType = true;
            return nullptr;
        }
        if (!appended) {
            RelRb(head);
            return nullptr;
        }
        // Append was given the type; now the record takes the caller's code. Code 40 is appended
        // as ZEB_RTREAL and then marked 40, which GetResType maps back to the same type when the
        // list is copied or freed.
        static_cast<Rb*>(TrailerOf(head)->header->last)->restype = short(stored);
    }
    return head;
}

// One value of a record, between the forms: strings re-encoded, the rest as it is.
template <class From, class To, class Encode> To* Convert(const From* list, Encode encode)
{
    To* head = nullptr;
    To* tail = nullptr;
    for (const From* from = list; from; from = from->rbnext) {
        To* to = NewRb<To>(from->restype);
        if (!to) {
            RelRb(head);
            return nullptr;
        }
        (tail ? tail->rbnext : head) = to;
        tail = to;
        const int type = GetResType(from->restype);
        if (type == ZEB_RTSTR || type == ZEB_RTRESULTSTR) {
            // A null text is not encoded and stays null in the new record.
            if (Form<From>::Text(from) && !encode(Form<From>::Text(from), to)) {
                RelRb(head);
                return nullptr;
            }
        } else if (type == ZEB_RTBINARY) {
            to->resval.rbinary.clen = from->resval.rbinary.clen;
            if (from->resval.rbinary.clen > 0 && from->resval.rbinary.buf) {
                to->resval.rbinary.buf =
                    ZebMemory::NewString(from->resval.rbinary.buf, std::size_t(from->resval.rbinary.clen));
                if (!to->resval.rbinary.buf) {
                    RelRb(head);
                    return nullptr;
                }
            }
        } else {
            std::memcpy(&to->resval, &from->resval, sizeof(to->resval));
        }
    }
    return head;
}

QString TextOf(const zeb_resbufW* rb)
{
    const auto* units = reinterpret_cast<const char16_t*>(rb->resval.rstring);
    return units ? QString::fromUtf16(units, qsizetype(ZebMemory::Length(units))) : QString();
}

QString TextOf(const zeb_resbufA* rb)
{
    return QString::fromUtf8(rb->resval.rstring ? rb->resval.rstring : "");
}

// A 1000 string takes two bytes a character in the wide form, one in the ANSI form.
template <class Rb> bool XdSize(const Rb* list, int32_t& size, int bytesPerCharacter)
{
    if (list && list->restype == -3)
        list = list->rbnext;
    if (!list)
        return false;
    // The record after the optional -3 is read as text whatever its restype, so it has to be a
    // string record, normally the 1001 name.
    const QString first = TextOf(list);
    if (!list->rbnext) {
        size = 0;
        return true;
    }
    QStringList recorded;
    // A 1001 "APP", a 1000 "AB" and a 1070 give 3 + (2 * 2 + 3) + 3 = 13 in the wide form and 3 +
    // (2 + 3) + 3 = 11 in the ANSI form.
    int32_t total = 3;
    for (const Rb* rb = list; rb; rb = rb->rbnext) {
        switch (rb->restype) {
        // TextOf decodes both forms to UTF-16, so the size counts UTF-16 units and not UTF-8
        // bytes.
        case 1000: total += bytesPerCharacter * int32_t(TextOf(rb).size()) + 3; break;
        case 1001: {
            const QString name = TextOf(rb);
            if (name.compare(first, Qt::CaseInsensitive) == 0 || recorded.contains(name, Qt::CaseInsensitive))
                break;
            if (!recorded.isEmpty())
                total += 3;
            recorded << name;
            break;
        }
        case 1002: total += 2; break;
        case 1003:
        case 1070: total += 3; break;
        case 1004: total += rb->resval.rbinary.clen + 3; break;
        case 1005:
        case 1040:
        case 1041:
        case 1042: total += 9; break;
        case 1010:
        case 1011:
        case 1012:
        case 1013: total += 25; break;
        case 1071: total += 5; break;
        default: break;
        }
    }
    size = total;
    return true;
}

} // namespace

bool XdSizeW(const zeb_resbufW* list, int32_t& size)
{
    return XdSize(list, size, 2);
}

bool XdSizeA(const zeb_resbufA* list, int32_t& size)
{
    return XdSize(list, size, 1);
}

// A null list passes. NaN and both infinities fail, and a point fails on one such coordinate, its
// third included.
bool HasOnlyFiniteReals(const zeb_resbufW* list)
{
    for (const zeb_resbufW* item = list; item; item = item->rbnext) {
        switch (GetResType(item->restype)) {
        case ZEB_RTREAL:
        case ZEB_RTANG:
        case ZEB_RTORINT:
            if (!std::isfinite(item->resval.rreal))
                return false;
            break;
        case ZEB_RTPOINT:
        case ZEB_RT3DPOINT:
            for (double coordinate : item->resval.rpoint)
                if (!std::isfinite(coordinate))
                    return false;
            break;
        default:
            break;
        }
    }
    return true;
}

// Group codes and type codes share one number space: a value above 2000, such as 5005, is already
// a type and comes back unchanged, so a type can be passed where a code is expected.
int GetResType(int code)
{
    if (code == 340 || code == -1 || code == -2)
        return ZEB_RTENAME;
    if (code == -4 || code == -5 || code == -10)
        return ZEB_RTSTR;
    if (code < 0 || code > 2000)
        return code;
    // This test and the next must come before the folding below, where 1004 would become 4, a
    // string, and 1071 would become 71, a short.
    if (code == 1004)
        return ZEB_RTBINARY;
    if (code == 1071)
        return ZEB_RTLONG;
    // 1040 becomes 40 and so a real; 1000 itself is not folded and is found in the last range.
    const int r = code > 1000 ? code % 1000 : code;
    struct Range
    {
        int from, to, type;
    };
    static const Range kRanges[] = {
        {0, 9, ZEB_RTSTR},        {10, 19, ZEB_RT3DPOINT},  {20, 49, ZEB_RTREAL},    {50, 59, ZEB_RTANG},
        {60, 79, ZEB_RTSHORT},    {90, 99, ZEB_RTLONG},     {100, 109, ZEB_RTSTR},   {110, 139, ZEB_RT3DPOINT},
        {140, 159, ZEB_RTREAL},   {160, 169, ZEB_RTSTR},    {170, 179, ZEB_RTSHORT},  {210, 239, ZEB_RT3DPOINT}, {270, 299, ZEB_RTSHORT},
        {300, 309, ZEB_RTSTR},    {310, 319, ZEB_RTBINARY}, {320, 369, ZEB_RTENAME}, {370, 389, ZEB_RTSHORT},
        {390, 399, ZEB_RTENAME},  {400, 409, ZEB_RTSHORT},  {410, 419, ZEB_RTSTR},   {420, 427, ZEB_RTLONG},
        {430, 437, ZEB_RTSTR},    {440, 447, ZEB_RTLONG},   {450, 459, ZEB_RTLONG},  {460, 469, ZEB_RTREAL},
        {470, 479, ZEB_RTSTR},    {900, 909, ZEB_RTSTR},    {910, 919, ZEB_RT3DPOINT}, {920, 949, ZEB_RTREAL},
        {960, 979, ZEB_RTSHORT},  {999, 1000, ZEB_RTSTR},
    };
    for (const Range& range : kRanges)
        if (r >= range.from && r <= range.to)
            return range.type;
    // A code in a gap between the ranges, such as 80, is its own type, and BuildListV refuses it
    // as unknown.
    return code;
}

zeb_resbufW* NewRbW(int type) { return NewRb<zeb_resbufW>(type); }
zeb_resbufA* NewRbA(int type) { return NewRb<zeb_resbufA>(type); }
bool RelRbW(zeb_resbufW* list) { return RelRb(list); }
bool RelRbA(zeb_resbufA* list) { return RelRb(list); }
int CopyListW(const zeb_resbufW* source, zeb_resbufW** copy) { return CopyList(source, copy); }
int CopyListA(const zeb_resbufA* source, zeb_resbufA** copy) { return CopyList(source, copy); }

zeb_resbufW* BuildListVW(int first, va_list values, double elevation, bool* badType)
{
    return BuildListV<zeb_resbufW>(first, values, elevation, badType);
}

zeb_resbufA* BuildListVA(int first, va_list values, double elevation, bool* badType)
{
    return BuildListV<zeb_resbufA>(first, values, elevation, badType);
}

bool AppendW(zeb_resbufW*& head, int type, const void* value, short binaryLength)
{
    return Append(head, type, value, binaryLength);
}

zeb_resbufW* ConvertToW(const zeb_resbufA* list)
{
    return Convert<zeb_resbufA, zeb_resbufW>(list, [](const char* text, zeb_resbufW* to) {
        const QString wide = QString::fromUtf8(text);
        // The size counts UTF-16 units after decoding: an é of two UTF-8 bytes takes one unit.
        char16_t* copy = ZebMemory::NewString(reinterpret_cast<const char16_t*>(wide.utf16()), std::size_t(wide.size()));
        to->resval.rstring = reinterpret_cast<zeb_wchar*>(copy);
        return copy != nullptr;
    });
}

zeb_resbufA* ConvertToA(const zeb_resbufW* list)
{
    return Convert<zeb_resbufW, zeb_resbufA>(list, [](const char16_t* units, zeb_resbufA* to) {
        const QByteArray narrow = QString::fromUtf16(units, qsizetype(ZebMemory::Length(units))).toUtf8();
        to->resval.rstring = ZebMemory::NewString(narrow.constData(), std::size_t(narrow.size()));
        return to->resval.rstring != nullptr;
    });
}

} // namespace ZebLists
