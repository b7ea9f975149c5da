#include "drawing/OdDxfGroupPack.h"

#include "drawing/OdLargeBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>


namespace {

constexpr std::size_t kFirstBlock = 16 * 1024;
// The most one group takes packed: kind, code, line and a point.
constexpr std::size_t kLargestGroup = 1 + 3 * 10 + 24;

// Group header byte: the kind in the low four bits, then whether a point has
// Z, whether a text's characters follow in place (rather than its index in
// the lane's table), and whether the group's line follows the last group's
// lines (so that no line is kept for it); and whether a zero was left out.
constexpr unsigned char kHasZBit = 0x10;
constexpr unsigned char kInlineTextBit = 0x20;
constexpr unsigned char kNextLineBit = 0x40;
// A number, or a point's Z, that is +0.0 (not -0.0) is not kept: most
// drawings are flat, and a flat line has two such Zs.
constexpr unsigned char kZeroBit = 0x80;
// Codes are kept from -5 on (the lowest a file uses) as small numbers: the
// common ones take a byte.
constexpr int kCodeBias = 5;
// The lane of a packed list is in the low bits of its leading count.
constexpr unsigned kLaneBits = 3;
static_assert(OdDxfGroupPack::kLanes == 1u << kLaneBits, "a lane fits its bits");

inline unsigned char* putVarint(unsigned char* p, uint64_t value)
{
    while (value >= 0x80) {
        *p++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *p++ = static_cast<unsigned char>(value);
    return p;
}

inline const unsigned char* getVarint(const unsigned char* p, uint64_t& value)
{
    value = 0;
    int shift = 0;
    for (;;) {
        const unsigned char byte = *p++;
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return p;
        shift += 7;
    }
}

inline uint64_t zigzag(int64_t value)
{
    return (uint64_t(value) << 1) ^ uint64_t(value >> 63);
}

inline int64_t unzigzag(uint64_t value)
{
    return int64_t(value >> 1) ^ -int64_t(value & 1);
}

// The lines a group of this header spans in the file: a code and a value, a
// line pair per coordinate for a point.
inline int64_t linesOf(unsigned char header)
{
    if (OdDxfGroup::Kind(header & 0x0F) != OdDxfGroup::Kind::Point)
        return 2;
    return (header & kHasZBit) ? 6 : 4;
}

// A text that only its group holds is kept in place, its characters beside
// its group's other bytes; one others share (a pooled name) by its index.
inline bool keptInPlace(const QString& text)
{
    return !text.isEmpty() && text.isDetached();
}

// Characters kept in place start at an even address, so that they can be
// read where they lie.
inline unsigned char* evenUp(unsigned char* p)
{
    return p + (reinterpret_cast<std::uintptr_t>(p) & 1);
}
inline const unsigned char* evenUp(const unsigned char* p)
{
    return p + (reinterpret_cast<std::uintptr_t>(p) & 1);
}

inline bool isPlusZero(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0;
}

// Whether a group packs as "zero": a number, or a point's Z, that is +0.0 and
// so is left out of the packed bytes.
inline bool packsAsZero(OdDxfGroup::Kind kind, const OdDxfGroup& g)
{
    return (kind == OdDxfGroup::Kind::Double && isPlusZero(g.toDouble()))
           || (kind == OdDxfGroup::Kind::Point && g.hasZ() && isPlusZero(g.z()));
}

inline unsigned char* putDoubles(unsigned char* p, const double* values, std::size_t count)
{
    std::memcpy(p, values, count * sizeof(double));
    return p + count * sizeof(double);
}

// A group's header, code and line: the header takes the bits for a zero
// value and for a group on the line after the last one's; line and nextLine
// move on to this group.
inline unsigned char* putGroupHead(unsigned char* p, const OdDxfGroup& g, unsigned char& header, int64_t& line,
                                   int64_t& nextLine)
{
    if (packsAsZero(g.kind(), g))
        header |= kZeroBit;
    if (int64_t(g.line()) == nextLine)
        header |= kNextLineBit;
    *p++ = header;
    p = putVarint(p, uint32_t(g.code() + kCodeBias));
    if (!(header & kNextLineBit))
        p = putVarint(p, zigzag(int64_t(g.line()) - line));
    line = int64_t(g.line());
    nextLine = line + linesOf(header);
    return p;
}

// A text kept in the packed bytes themselves: its length, then its
// characters from the next even place.
inline unsigned char* putInlineText(unsigned char* p, const QString& text)
{
    p = evenUp(putVarint(p, uint64_t(text.size())));
    std::memcpy(p, text.constData(), std::size_t(text.size()) * sizeof(QChar));
    return p + std::size_t(text.size()) * sizeof(QChar);
}

// The value of a group that is neither text nor byte chunk: a real, a
// handle, a point or an integer (a zero real or Z is left to its header).
inline unsigned char* putNumber(unsigned char* p, const OdDxfGroup& g, unsigned char header)
{
    switch (g.kind()) {
    case OdDxfGroup::Kind::Double: {
        const double value = g.toDouble();
        return header & kZeroBit ? p : putDoubles(p, &value, 1);
    }
    case OdDxfGroup::Kind::Handle:
        return putVarint(p, g.toHandle());
    case OdDxfGroup::Kind::Point: {
        const double xyz[3] = {g.x(), g.y(), g.z()};
        return putDoubles(p, xyz, g.hasZ() && !(header & kZeroBit) ? 3 : 2);
    }
    default:
        return putVarint(p, zigzag(g.toInt()));
    }
}
} // namespace

void OdDxfGroupPack::BlockFree::operator()(unsigned char* block) const
{
    std::free(block);
}

OdDxfGroupPack::OdDxfGroupPack() = default;
OdDxfGroupPack::~OdDxfGroupPack() = default;

void OdDxfGroupPack::clear()
{
    for (Lane& lane : m_lanes) {
        lane.blocks.clear();
        lane.blockSizes.clear();
        lane.at = nullptr;
        lane.left = 0;
        lane.texts.clear();
        lane.sharedTexts.clear();
        lane.bytes.clear();
    }
}

std::size_t OdDxfGroupPack::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const Lane& lane : m_lanes) {
        for (const std::size_t size : lane.blockSizes)
            bytes += size;
        bytes += lane.texts.capacityBytes() + lane.bytes.capacityBytes();
        for (std::size_t i = 0; i < lane.texts.size(); ++i)
            bytes += std::size_t(lane.texts[i].capacity()) * sizeof(QChar);
        for (std::size_t i = 0; i < lane.bytes.size(); ++i)
            bytes += std::size_t(lane.bytes[i].capacity());
    }
    return bytes;
}

void OdDxfGroupPack::trimLane(std::size_t lane)
{
    const Lane& l = m_lanes[lane];
    if (!l.blocks.empty())
        odReleaseUnusedPages(l.at, l.left);
}

unsigned char* OdDxfGroupPack::Lane::room(std::size_t bytes)
{
    if (bytes > left) {
        void* block = odAllocateLargeBlock(bytes, kFirstBlock, blockSizes);
        blocks.emplace_back(static_cast<unsigned char*>(block));
        at = static_cast<unsigned char*>(block);
        left = blockSizes.back();
    }
    return at;
}

uint32_t OdDxfGroupPack::Lane::textIndex(const QString& text)
{
    // A text whose characters others share (a pooled name) is kept once.
    const bool shared = !text.isEmpty() && !text.isDetached();
    if (shared) {
        const auto found = sharedTexts.find(text.constData());
        if (found != sharedTexts.end())
            return found->second;
    }
    const uint32_t index = uint32_t(texts.size());
    texts.push_back(text);
    if (shared)
        sharedTexts.emplace(text.constData(), index);
    return index;
}

const unsigned char* OdDxfGroupPack::packInLane(std::size_t laneIndex, const OdDxfGroup* first, std::size_t count,
                                                std::size_t skip)
{
    Lane& lane = m_lanes[laneIndex];
    const std::size_t kept = count - (skip < count ? 1 : 0);
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (i != skip && first[i].kind() == OdDxfGroup::Kind::String && keptInPlace(first[i].toString()))
            textBytes += 1 + std::size_t(first[i].toString().size()) * sizeof(QChar);
    unsigned char* const start = lane.room(20 + kept * kLargestGroup + textBytes);
    // The count and the lane whose tables hold the texts and byte chunks.
    unsigned char* p = putVarint(start, (uint64_t(kept) << kLaneBits) | laneIndex);
    int64_t line = 0;
    int64_t nextLine = -1;  // where the group after the last starts: none yet
    for (std::size_t i = 0; i < count; ++i) {
        if (i == skip)
            continue;
        const OdDxfGroup& g = first[i];
        const OdDxfGroup::Kind kind = g.kind();
        unsigned char header = static_cast<unsigned char>(unsigned(kind) | (g.hasZ() ? kHasZBit : 0));
        const bool inPlace = kind == OdDxfGroup::Kind::String && keptInPlace(g.toString());
        if (inPlace)
            header |= kInlineTextBit;
        p = putGroupHead(p, g, header, line, nextLine);
        switch (kind) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            if (inPlace) {
                p = putInlineText(p, g.toString());
            } else {
                p = putVarint(p, lane.textIndex(g.toString()));
            }
            break;
        case OdDxfGroup::Kind::Binary:
            p = putVarint(p, lane.bytes.size());
            lane.bytes.push_back(g.toBinary());
            break;
        default:
            p = putNumber(p, g, header);
            break;
        }
    }
    const std::size_t used = std::size_t(p - start);
    lane.at += used;
    lane.left -= used;
    return start;
}

namespace {

// Reads the group at p, whose line follows from line and nextLine (both move
// on to it), into g; texts and byte chunks are made from the lane and index
// by the functions given. Returns where the next group starts.
template <class Lane, class MakeText, class MakeTextInPlace, class MakeBytes>
inline const unsigned char* decodeGroup(const Lane& lane, const unsigned char* p, int64_t& line, int64_t& nextLine,
                                        OdDxfGroup& g, MakeText& makeText, MakeTextInPlace& makeTextInPlace,
                                        MakeBytes& makeBytes)
{
    const unsigned char header = *p++;
    const auto kind = static_cast<OdDxfGroup::Kind>(header & 0x0F);
    uint64_t value = 0;
    p = getVarint(p, value);
    const int code = int(uint32_t(value)) - kCodeBias;
    if (header & kNextLineBit) {
        line = nextLine;
    } else {
        p = getVarint(p, value);
        line += unzigzag(value);
    }
    nextLine = line + linesOf(header);
    switch (kind) {
    case OdDxfGroup::Kind::None:
        g = OdDxfGroup();
        break;
    case OdDxfGroup::Kind::String:
        p = getVarint(p, value);
        if (header & kInlineTextBit) {
            p = evenUp(p);
            const auto* chars = reinterpret_cast<const QChar*>(p);
            p += std::size_t(value) * sizeof(QChar);
            g = OdDxfGroup::fromString(code, makeTextInPlace(chars, qsizetype(value)));
        } else {
            g = OdDxfGroup::fromString(code, makeText(lane, std::size_t(value)));
        }
        break;
    case OdDxfGroup::Kind::Binary:
        p = getVarint(p, value);
        g = OdDxfGroup::fromBinary(code, makeBytes(lane, std::size_t(value)));
        break;
    case OdDxfGroup::Kind::Double: {
        double real = 0.0;
        if (!(header & kZeroBit)) {
            std::memcpy(&real, p, sizeof(double));
            p += sizeof(double);
        }
        g = OdDxfGroup::fromDouble(code, real);
        break;
    }
    case OdDxfGroup::Kind::Handle:
        p = getVarint(p, value);
        g = OdDxfGroup::fromHandle(code, value);
        break;
    case OdDxfGroup::Kind::Point: {
        double xyz[3] = {0.0, 0.0, 0.0};
        const bool hasZ = (header & kHasZBit) != 0;
        const std::size_t kept = hasZ && !(header & kZeroBit) ? 3 : 2;
        std::memcpy(xyz, p, kept * sizeof(double));
        p += kept * sizeof(double);
        g = hasZ ? OdDxfGroup::fromPoint(code, xyz[0], xyz[1], xyz[2]) : OdDxfGroup::fromPoint2d(code, xyz[0], xyz[1]);
        break;
    }
    default:
        p = getVarint(p, value);
        g = OdDxfGroup::fromInteger(code, kind, unzigzag(value));
        break;
    }
    g.setLine(uint32_t(line));
    return p;
}

// Appends the groups packed at packed to groups; texts and byte chunks are
// made from their lane and index by the functions given.
template <class Lanes, class MakeText, class MakeTextInPlace, class MakeBytes>
void decodeGroups(const Lanes& lanes, const unsigned char* packed, std::vector<OdDxfGroup>& groups,
                  MakeText makeText, MakeTextInPlace makeTextInPlace, MakeBytes makeBytes)
{
    uint64_t head = 0;
    const unsigned char* p = getVarint(packed, head);
    const uint64_t count = head >> kLaneBits;
    const auto& lane = lanes[head & (OdDxfGroupPack::kLanes - 1)];
    groups.reserve(groups.size() + std::size_t(count));
    int64_t line = 0;
    int64_t nextLine = -1;
    for (uint64_t i = 0; i < count; ++i) {
        OdDxfGroup g;
        p = decodeGroup(lane, p, line, nextLine, g, makeText, makeTextInPlace, makeBytes);
        groups.push_back(std::move(g));
    }
}

// Makers of groups that refer to the pack's own characters and bytes.
template <class Lane>
QString borrowedText(const Lane& lane, std::size_t index)
{
    const QString& text = lane.texts[index];
    return QString::fromRawData(text.constData(), text.size());
}

inline QString borrowedTextInPlace(const QChar* chars, qsizetype size)
{
    return QString::fromRawData(chars, size);
}

template <class Lane>
QByteArray borrowedBytes(const Lane& lane, std::size_t index)
{
    const QByteArray& bytes = lane.bytes[index];
    return QByteArray::fromRawData(bytes.constData(), bytes.size());
}

} // namespace

void OdDxfGroupPack::unpack(const unsigned char* packed, std::vector<OdDxfGroup>& groups) const
{
    decodeGroups(
        m_lanes, packed, groups, [](const Lane& lane, std::size_t index) { return lane.texts[index]; },
        [](const QChar* chars, qsizetype size) { return QString(chars, size); },
        [](const Lane& lane, std::size_t index) { return lane.bytes[index]; });
}

// ---- reading in place ----
// Read-only: decodes as unpack does, without taking references on the
// pack's texts and byte chunks.

void OdDxfGroupPack::unpackBorrowed(const unsigned char* packed, std::vector<OdDxfGroup>& groups) const
{
    decodeGroups(m_lanes, packed, groups, borrowedText<Lane>, borrowedTextInPlace, borrowedBytes<Lane>);
}

namespace {

// Where the group after the one whose header and value start at p begins;
// the value is read only as far as its length.
inline const unsigned char* skipValue(unsigned char header, const unsigned char* p)
{
    uint64_t value = 0;
    switch (static_cast<OdDxfGroup::Kind>(header & 0x0F)) {
    case OdDxfGroup::Kind::None:
        return p;
    case OdDxfGroup::Kind::String:
        p = getVarint(p, value);
        return header & kInlineTextBit ? evenUp(p) + std::size_t(value) * sizeof(QChar) : p;
    case OdDxfGroup::Kind::Double:
        return header & kZeroBit ? p : p + sizeof(double);
    case OdDxfGroup::Kind::Point:
        return p + ((header & kHasZBit) && !(header & kZeroBit) ? 3 : 2) * sizeof(double);
    default:
        // Byte chunks by index, handles and integers: one number each.
        return getVarint(p, value);
    }
}

// Walks the groups packed at packed, handing visit each one's header, code
// and where its value starts, until visit returns false.
template <class Visit>
void walkCodes(const unsigned char* packed, Visit visit)
{
    uint64_t head = 0;
    const unsigned char* p = getVarint(packed, head);
    const uint64_t count = head >> kLaneBits;
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char header = *p++;
        uint64_t value = 0;
        p = getVarint(p, value);
        const int code = int(uint32_t(value)) - kCodeBias;
        if (!(header & kNextLineBit))
            p = getVarint(p, value);
        if (!visit(header, code, p))
            return;
        p = skipValue(header, p);
    }
}

} // namespace

bool OdDxfGroupPack::samePacked(const unsigned char* first, const unsigned char* second) const
{
    if (first == second)
        return true;
    uint64_t firstHead = 0;
    uint64_t secondHead = 0;
    const unsigned char* p = getVarint(first, firstHead);
    const unsigned char* q = getVarint(second, secondHead);
    const uint64_t count = firstHead >> kLaneBits;
    if (count != secondHead >> kLaneBits)
        return false;
    const std::size_t firstLaneIndex = firstHead & (kLanes - 1);
    const std::size_t secondLaneIndex = secondHead & (kLanes - 1);
    const Lane& firstLane = m_lanes[firstLaneIndex];
    const Lane& secondLane = m_lanes[secondLaneIndex];
    auto makeText = borrowedText<Lane>;
    auto makeTextInPlace = borrowedTextInPlace;
    auto makeBytes = borrowedBytes<Lane>;
    // Lines are not compared, but each list's are followed so that a group
    // can be decoded where its bytes alone do not tell.
    int64_t firstLine = 0;
    int64_t firstNext = -1;
    int64_t secondLine = 0;
    int64_t secondNext = -1;
    OdDxfGroup a;
    OdDxfGroup b;
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* const groupP = p;
        const unsigned char* const groupQ = q;
        const int64_t lineP = firstLine;
        const int64_t nextP = firstNext;
        const int64_t lineQ = secondLine;
        const int64_t nextQ = secondNext;
        const unsigned char headerP = *p++;
        const unsigned char headerQ = *q++;
        uint64_t codeP = 0;
        uint64_t codeQ = 0;
        p = getVarint(p, codeP);
        q = getVarint(q, codeQ);
        if (codeP != codeQ || (headerP & 0x0F) != (headerQ & 0x0F))
            return false;
        uint64_t value = 0;
        if (headerP & kNextLineBit) {
            firstLine = firstNext;
        } else {
            p = getVarint(p, value);
            firstLine += unzigzag(value);
        }
        firstNext = firstLine + linesOf(headerP);
        if (headerQ & kNextLineBit) {
            secondLine = secondNext;
        } else {
            q = getVarint(q, value);
            secondLine += unzigzag(value);
        }
        secondNext = secondLine + linesOf(headerQ);
        const auto kind = static_cast<OdDxfGroup::Kind>(headerP & 0x0F);
        const unsigned char* const endP = skipValue(headerP, p);
        const unsigned char* const endQ = skipValue(headerQ, q);
        const bool sameForm = ((headerP ^ headerQ) & ~kNextLineBit) == 0;
        bool told = false;
        bool same = false;
        if (sameForm && kind != OdDxfGroup::Kind::String && kind != OdDxfGroup::Kind::Binary) {
            // Numbers are kept in one way only: equal bytes, equal values.
            told = true;
            same = endP - p == endQ - q && std::memcmp(p, q, std::size_t(endP - p)) == 0;
        } else if (sameForm && (kind == OdDxfGroup::Kind::Binary || !(headerP & kInlineTextBit))) {
            // The same index of the same lane's table is the same text or chunk.
            uint64_t indexP = 0;
            uint64_t indexQ = 0;
            getVarint(p, indexP);
            getVarint(q, indexQ);
            told = firstLaneIndex == secondLaneIndex && indexP == indexQ;
            same = told;
        } else if (sameForm) {
            // Texts kept in place: their lengths and characters.
            uint64_t sizeP = 0;
            uint64_t sizeQ = 0;
            const unsigned char* charsP = evenUp(getVarint(p, sizeP));
            const unsigned char* charsQ = evenUp(getVarint(q, sizeQ));
            told = true;
            same = sizeP == sizeQ && std::memcmp(charsP, charsQ, std::size_t(sizeP) * sizeof(QChar)) == 0;
        }
        if (!told) {
            int64_t line = lineP;
            int64_t next = nextP;
            decodeGroup(firstLane, groupP, line, next, a, makeText, makeTextInPlace, makeBytes);
            line = lineQ;
            next = nextQ;
            decodeGroup(secondLane, groupQ, line, next, b, makeText, makeTextInPlace, makeBytes);
            same = a == b;
        }
        if (!same)
            return false;
        p = endP;
        q = endQ;
    }
    return true;
}


bool OdDxfGroupPack::hasCode(const unsigned char* packed, int code, int stopCode) const
{
    bool found = false;
    walkCodes(packed, [&](unsigned char, int groupCode, const unsigned char*) {
        found = groupCode == code;
        return !found && groupCode != stopCode;
    });
    return found;
}

bool OdDxfGroupPack::leadingHandle(const unsigned char* packed, int code, uint64_t& handle) const
{
    bool told = true;
    handle = 0;
    walkCodes(packed, [&](unsigned char header, int groupCode, const unsigned char* value) {
        if (groupCode == 100 || groupCode == 1001)
            return false;
        if (groupCode == 102) {
            told = false;
            return false;
        }
        if (groupCode != code)
            return true;
        if (static_cast<OdDxfGroup::Kind>(header & 0x0F) == OdDxfGroup::Kind::Handle)
            getVarint(value, handle);
        return false;
    });
    return told;
}

// ---- numbers and points changed in place ----

const unsigned char* OdDxfGroupPack::repackValuesInLane(std::size_t laneIndex, const unsigned char* packed,
                                                        const OdDxfGroup* groups, std::size_t count)
{
    uint64_t head = 0;
    const unsigned char* p = getVarint(packed, head);
    if ((head >> kLaneBits) != count)
        return nullptr;
    const Lane& tables = m_lanes[head & (kLanes - 1)];
    std::size_t bound = 20;
    for (std::size_t i = 0; i < count; ++i)
        bound += kLargestGroup
            + (groups[i].kind() == OdDxfGroup::Kind::String ? 1 + std::size_t(groups[i].toString().size()) * 2 : 0);
    Lane& lane = m_lanes[laneIndex];
    unsigned char* const start = lane.room(bound);
    // The count and the lane of the tables stay: the texts are where they were.
    unsigned char* out = putVarint(start, head);
    // The lines of the groups as the list has them (a polyline's vertices
    // written anew have none), kept as pack() keeps them.
    int64_t oldLine = 0;
    int64_t oldNextLine = -1;
    int64_t line = 0;
    int64_t nextLine = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const OdDxfGroup& g = groups[i];
        const unsigned char oldHeader = *p++;
        const auto kind = static_cast<OdDxfGroup::Kind>(oldHeader & 0x0F);
        uint64_t value = 0;
        p = getVarint(p, value);
        if (int(uint32_t(value)) - kCodeBias != g.code() || kind != g.kind()
            || ((oldHeader & kHasZBit) != 0) != g.hasZ())
            return nullptr;
        if (oldHeader & kNextLineBit) {
            oldLine = oldNextLine;
        } else {
            p = getVarint(p, value);
            oldLine += unzigzag(value);
        }
        oldNextLine = oldLine + linesOf(oldHeader);
        unsigned char header = static_cast<unsigned char>(oldHeader & ~(kZeroBit | kNextLineBit));
        if (packsAsZero(kind, g))
            header |= kZeroBit;
        else if (kind != OdDxfGroup::Kind::Double && kind != OdDxfGroup::Kind::Point)
            header |= oldHeader & kZeroBit;
        if (int64_t(g.line()) == nextLine)
            header |= kNextLineBit;
        *out++ = header;
        out = putVarint(out, uint32_t(g.code() + kCodeBias));
        if (!(header & kNextLineBit))
            out = putVarint(out, zigzag(int64_t(g.line()) - line));
        line = int64_t(g.line());
        nextLine = line + linesOf(header);
        switch (kind) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String: {
            p = getVarint(p, value);
            const QString& text = g.toString();
            if (header & kInlineTextBit) {
                p = evenUp(p);
                const auto* chars = reinterpret_cast<const QChar*>(p);
                p += std::size_t(value) * sizeof(QChar);
                if (QStringView(text) != QStringView(chars, qsizetype(value)))
                    return nullptr;
                out = evenUp(putVarint(out, value));
                std::memcpy(out, chars, std::size_t(value) * sizeof(QChar));
                out += std::size_t(value) * sizeof(QChar);
            } else {
                if (text != tables.texts[std::size_t(value)])
                    return nullptr;
                out = putVarint(out, value);
            }
            break;
        }
        case OdDxfGroup::Kind::Binary:
            p = getVarint(p, value);
            if (g.toBinary() != tables.bytes[std::size_t(value)])
                return nullptr;
            out = putVarint(out, value);
            break;
        case OdDxfGroup::Kind::Double: {
            if (!(oldHeader & kZeroBit))
                p += sizeof(double);
            const double real = g.toDouble();
            if (!(header & kZeroBit))
                out = putDoubles(out, &real, 1);
            break;
        }
        case OdDxfGroup::Kind::Handle:
            p = getVarint(p, value);
            if (value != g.toHandle())
                return nullptr;
            out = putVarint(out, value);
            break;
        case OdDxfGroup::Kind::Point: {
            p += (g.hasZ() && !(oldHeader & kZeroBit) ? 3 : 2) * sizeof(double);
            const double xyz[3] = {g.x(), g.y(), g.z()};
            out = putDoubles(out, xyz, g.hasZ() && !(header & kZeroBit) ? 3 : 2);
            break;
        }
        default:
            p = getVarint(p, value);
            if (unzigzag(value) != g.toInt())
                return nullptr;
            out = putVarint(out, value);
            break;
        }
    }
    const std::size_t used = std::size_t(out - start);
    lane.at += used;
    lane.left -= used;
    return start;
}

// ---- any change but to byte chunks ----

const unsigned char* OdDxfGroupPack::repackChangedInLane(std::size_t laneIndex, const unsigned char* packed,
                                                         const OdDxfGroup* groups, std::size_t count)
{
    uint64_t head = 0;
    const unsigned char* p = getVarint(packed, head);
    const uint64_t oldCount = head >> kLaneBits;
    const std::size_t tablesLane = std::size_t(head & (kLanes - 1));
    const Lane& tables = m_lanes[tablesLane];
    // The texts and byte chunks of the packed groups that the tables hold,
    // in order: the list may have them still. The new packed groups refer to
    // the same tables.
    struct Held
    {
        int code;
        bool text;
        uint64_t index;
    };
    thread_local std::vector<Held> held;
    held.clear();
    for (uint64_t i = 0; i < oldCount; ++i) {
        const unsigned char header = *p++;
        uint64_t value = 0;
        p = getVarint(p, value);
        const int code = int(uint32_t(value)) - kCodeBias;
        if (!(header & kNextLineBit))
            p = getVarint(p, value);
        switch (static_cast<OdDxfGroup::Kind>(header & 0x0F)) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            p = getVarint(p, value);
            if (header & kInlineTextBit)
                p = evenUp(p) + std::size_t(value) * sizeof(QChar);
            else
                held.push_back({code, true, value});
            break;
        case OdDxfGroup::Kind::Binary:
            p = getVarint(p, value);
            held.push_back({code, false, value});
            break;
        case OdDxfGroup::Kind::Double:
            if (!(header & kZeroBit))
                p += sizeof(double);
            break;
        case OdDxfGroup::Kind::Point:
            p += ((header & kHasZBit) && !(header & kZeroBit) ? 3 : 2) * sizeof(double);
            break;
        default:
            p = getVarint(p, value);
            break;
        }
    }
    // The held text or byte chunk equal to the group's, looked for a few on
    // from the one after the last found (the list keeps the packed order,
    // give or take the groups a change added or took away); npos if none.
    std::size_t next = 0;
    const auto heldOf = [&](const OdDxfGroup& g, bool text) {
        for (std::size_t k = next; k < held.size() && k < next + 8; ++k) {
            const Held& h = held[k];
            if (h.code != g.code() || h.text != text)
                continue;
            if (text ? tables.texts[std::size_t(h.index)] == g.toString()
                     : tables.bytes[std::size_t(h.index)] == g.toBinary()) {
                next = k + 1;
                return k;
            }
        }
        return npos;
    };

    std::size_t bound = 20;
    for (std::size_t i = 0; i < count; ++i)
        bound += kLargestGroup
            + (groups[i].kind() == OdDxfGroup::Kind::String ? 1 + std::size_t(groups[i].toString().size()) * 2 : 0);
    Lane& lane = m_lanes[laneIndex];
    unsigned char* const start = lane.room(bound);
    unsigned char* out = putVarint(start, (uint64_t(count) << kLaneBits) | tablesLane);
    int64_t line = 0;
    int64_t nextLine = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const OdDxfGroup& g = groups[i];
        const OdDxfGroup::Kind kind = g.kind();
        unsigned char header = static_cast<unsigned char>(unsigned(kind) | (g.hasZ() ? kHasZBit : 0));
        std::size_t found = npos;
        if (kind == OdDxfGroup::Kind::String) {
            found = heldOf(g, true);
            if (found == npos)
                header |= kInlineTextBit;
        } else if (kind == OdDxfGroup::Kind::Binary) {
            found = heldOf(g, false);
            if (found == npos)
                return nullptr;
        }
        out = putGroupHead(out, g, header, line, nextLine);
        switch (kind) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            if (found != npos) {
                out = putVarint(out, held[found].index);
            } else {
                out = putInlineText(out, g.toString());
            }
            break;
        case OdDxfGroup::Kind::Binary:
            out = putVarint(out, held[found].index);
            break;
        default:
            out = putNumber(out, g, header);
            break;
        }
    }
    const std::size_t used = std::size_t(out - start);
    lane.at += used;
    lane.left -= used;
    return start;
}
