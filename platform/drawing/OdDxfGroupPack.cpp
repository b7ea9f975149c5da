#include "drawing/OdDxfGroupPack.h"

#include "drawing/OdLargeBlock.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <numeric>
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
// A packed list leads with a number: its lane in the low bits, then whether
// the list names a shape in the lane's table (its groups' headers and codes
// are kept there), then the shape's index, or the count of groups of a plain
// list (whose headers and codes lie before each group's line and value).
constexpr unsigned kLaneBits = 3;
static_assert(OdDxfGroupPack::kLanes == 1u << kLaneBits, "a lane fits its bits");
constexpr uint64_t kShapedBit = uint64_t(1) << kLaneBits;
constexpr unsigned kLeadBits = kLaneBits + 1;
// Longer lists stay plain (a polyline's many vertices seldom repeat a shape),
// and so do lists once a lane has this many shapes.
constexpr uint64_t kMostShapedGroups = 64;
constexpr std::size_t kMostShapesPerLane = 4096;

// The shapes a thread named last, by lane and a hash of their heads, found
// again without the lane's lock. Valid while no pack has been cleared, made
// or destroyed since (the epoch): until then a lane's shapes only grow.
std::atomic<uint64_t> g_shapeEpoch{1};
struct RecentShape
{
    const void* lane = nullptr;
    uint64_t epoch = 0;
    uint64_t hash = 0;
    uint32_t index = 0;
};
constexpr std::size_t kRecentShapes = 16;
thread_local RecentShape t_recentShapes[kRecentShapes];

inline uint64_t hashOf(std::string_view bytes)
{
    uint64_t hash = bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    for (; i < bytes.size(); ++i)
        hash = (hash ^ uint64_t(static_cast<unsigned char>(bytes[i]))) * 0x100000001B3ull;
    return hash;
}

// The index in the lane of the shape of these heads: that of index reuse - 1
// when it is the one (none when reuse is 0), else one the thread named last,
// else one found or added under the lane's lock. False when the lane holds
// as many shapes as it may.
template <class Lane>
bool findShape(Lane& lane, uint64_t reuse, std::string_view heads, uint32_t count, uint64_t& index)
{
    const auto sameAs = [&](std::size_t i) { return std::string_view(lane.shapes[i].heads) == heads; };
    if (reuse != 0 && sameAs(std::size_t(reuse - 1))) {
        index = reuse - 1;
        return true;
    }
    const uint64_t hash = hashOf(heads);
    const uint64_t epoch = g_shapeEpoch.load(std::memory_order_relaxed);
    RecentShape& recent = t_recentShapes[hash % kRecentShapes];
    if (recent.lane == &lane && recent.epoch == epoch && recent.hash == hash && sameAs(recent.index)) {
        index = recent.index;
        return true;
    }
    {
        // Taken by the lane's packing thread and by threads repacking its
        // lists alike, so that each adds what the others then find.
        const std::lock_guard<std::mutex> lock(lane.shapeMutex);
        const auto found = lane.shapeIndex.find(heads);
        if (found != lane.shapeIndex.end()) {
            index = found->second;
        } else {
            if (lane.shapes.size() >= kMostShapesPerLane)
                return false;
            index = lane.shapes.size();
            lane.shapes.push_back({std::string(heads), count});
            lane.shapeIndex.emplace(std::string_view(lane.shapes[std::size_t(index)].heads), uint32_t(index));
        }
    }
    recent = RecentShape{&lane, epoch, hash, uint32_t(index)};
    return true;
}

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

// Where the headers and codes of a list's groups are read from: its shape,
// or the list's own bytes before each group's line and value.
struct ListHeads
{
    const unsigned char* shape = nullptr;

    // The next group's header and code; p is where the list's bytes are read.
    const unsigned char* next(const unsigned char* p, unsigned char& header, int& code)
    {
        uint64_t value = 0;
        if (shape) {
            header = *shape++;
            shape = getVarint(shape, value);
        } else {
            header = *p++;
            p = getVarint(p, value);
        }
        code = int(uint32_t(value)) - kCodeBias;
        return p;
    }
};

// Reads a packed list's lead: the groups' count, the lane of its tables and
// where its heads are; returns where its groups begin.
template <class Lanes>
const unsigned char* openList(const Lanes& lanes, const unsigned char* packed, uint64_t& count, std::size_t& lane,
                              ListHeads& heads, uint64_t* shapeIndex = nullptr)
{
    uint64_t lead = 0;
    const unsigned char* p = getVarint(packed, lead);
    lane = std::size_t(lead & ((uint64_t(1) << kLaneBits) - 1));
    if (lead & kShapedBit) {
        const auto& shape = lanes[lane].shapes[std::size_t(lead >> kLeadBits)];
        count = shape.count;
        heads.shape = reinterpret_cast<const unsigned char*>(shape.heads.data());
        if (shapeIndex)
            *shapeIndex = lead >> kLeadBits;
    } else {
        count = lead >> kLeadBits;
        heads.shape = nullptr;
        if (shapeIndex)
            *shapeIndex = uint64_t(-1);
    }
    return p;
}

// The lines a group of this header spans in the file: a code and a value, a
// line pair per coordinate for a point.
inline int64_t linesOf(unsigned char header)
{
    if (OdDxfGroup::Kind(header & 0x0F) != OdDxfGroup::Kind::Point)
        return 2;
    return (header & kHasZBit) ? 6 : 4;
}

// Moves line and nextLine on to the group of this header whose line (when
// not the next one) starts at p; returns where its value starts.
inline const unsigned char* followLine(unsigned char header, const unsigned char* p, int64_t& line,
                                       int64_t& nextLine)
{
    if (header & kNextLineBit) {
        line = nextLine;
    } else {
        uint64_t delta = 0;
        p = getVarint(p, delta);
        line += unzigzag(delta);
    }
    nextLine = line + linesOf(header);
    return p;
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

OdDxfGroupPack::OdDxfGroupPack()
{
    g_shapeEpoch.fetch_add(1, std::memory_order_relaxed);
}

OdDxfGroupPack::~OdDxfGroupPack()
{
    g_shapeEpoch.fetch_add(1, std::memory_order_relaxed);
}

void OdDxfGroupPack::clear()
{
    g_shapeEpoch.fetch_add(1, std::memory_order_relaxed);
    for (Lane& lane : m_lanes) {
        lane.blocks.clear();
        lane.blockSizes.clear();
        lane.at = nullptr;
        lane.left = 0;
        lane.texts.clear();
        lane.sharedTexts.clear();
        lane.bytes.clear();
        lane.shapeIndex.clear();
        lane.shapes.clear();
    }
}

std::size_t OdDxfGroupPack::memoryBytes() const
{
    const Usage used = usage();
    return used.blockBytes + used.textBytes + used.shapeBytes;
}

OdDxfGroupPack::Usage OdDxfGroupPack::usage() const
{
    Usage used;
    for (const Lane& lane : m_lanes) {
        for (const std::size_t size : lane.blockSizes)
            used.blockBytes += size;
        if (!lane.blockSizes.empty())
            used.listBytes += std::accumulate(lane.blockSizes.begin(), lane.blockSizes.end(), std::size_t(0)) - lane.left;
        used.texts += lane.texts.size() + lane.bytes.size();
        used.textBytes += lane.texts.capacityBytes() + lane.bytes.capacityBytes();
        for (std::size_t i = 0; i < lane.texts.size(); ++i)
            used.textBytes += std::size_t(lane.texts[i].capacity()) * sizeof(QChar);
        for (std::size_t i = 0; i < lane.bytes.size(); ++i)
            used.textBytes += std::size_t(lane.bytes[i].capacity());
        used.shapes += lane.shapes.size();
        used.shapeBytes += lane.shapes.capacityBytes();
        for (std::size_t i = 0; i < lane.shapes.size(); ++i)
            used.shapeBytes += lane.shapes[i].heads.capacity() > 15 ? lane.shapes[i].heads.capacity() + 1 : 0;
        // A node and a bucket of the index for each.
        used.shapeBytes += lane.shapeIndex.size() * (sizeof(void*) * 2 + sizeof(std::string_view) + sizeof(uint32_t) + 8)
                           + lane.shapeIndex.bucket_count() * sizeof(void*);
    }
    return used;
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
    // A list of a few groups names its shape in the lane's table: its heads
    // go aside while its lines and values are written from three bytes on,
    // the most its lead then takes. A longer list leads with its count and
    // the lane whose tables hold its texts and byte chunks, each group's
    // head before its line and value.
    // A head takes at most six bytes; a line is written after the last for
    // a moment.
    unsigned char heads[kMostShapedGroups * 6 + 10];
    std::size_t headBytes = 0;
    bool textInPlace = false;
    const auto write = [&](bool shaped) {
        headBytes = 0;
        textInPlace = false;
        unsigned char* p = shaped ? start + 3 : putVarint(start, (uint64_t(kept) << kLeadBits) | laneIndex);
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
            if (shaped) {
                unsigned char* const head = heads + headBytes;
                const unsigned char* const headEnd = putGroupHead(head, g, header, line, nextLine);
                // The line, when there is one, goes with the value.
                uint64_t codeValue = 0;
                const unsigned char* const code = getVarint(head + 1, codeValue);
                headBytes += std::size_t(code - head);
                std::memcpy(p, code, std::size_t(headEnd - code));
                p += headEnd - code;
            } else {
                p = putGroupHead(p, g, header, line, nextLine);
            }
            switch (kind) {
            case OdDxfGroup::Kind::None:
                break;
            case OdDxfGroup::Kind::String:
                if (inPlace) {
                    p = putInlineText(p, g.toString());
                    textInPlace = true;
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
        return p;
    };
    std::size_t used = 0;
    uint64_t index = 0;
    if (kept > 0 && kept <= kMostShapedGroups) {
        const unsigned char* const end = write(true);
        const std::string_view key(reinterpret_cast<const char*>(heads), headBytes);
        if (findShape(lane, 0, key, uint32_t(kept), index)) {
            const uint64_t lead = (index << kLeadBits) | kShapedBit | laneIndex;
            const std::size_t body = std::size_t(end - (start + 3));
            unsigned char leadBytes[10];
            const std::size_t leadSize = std::size_t(putVarint(leadBytes, lead) - leadBytes);
            if (leadSize == 2 && textInPlace) {
                // Moved by one, the characters kept in place would stand at an
                // odd address: the lead takes three bytes instead (a number
                // may be written with a last byte of naught).
                start[0] = static_cast<unsigned char>((lead & 0x7F) | 0x80);
                start[1] = static_cast<unsigned char>(((lead >> 7) & 0x7F) | 0x80);
                start[2] = static_cast<unsigned char>(lead >> 14);
                used = 3 + body;
            } else {
                std::memcpy(start, leadBytes, leadSize);
                std::memmove(start + leadSize, start + 3, body);
                used = leadSize + body;
            }
        }
    }
    if (!used)
        used = std::size_t(write(false) - start);
    lane.at += used;
    lane.left -= used;
    return start;
}

namespace {

// Reads the group of this header and code whose line and value start at p,
// and whose line follows from line and nextLine (both move on to it), into
// g; texts and byte chunks are made from the lane and index by the functions
// given. Returns where the next group starts.
template <class Lane, class MakeText, class MakeTextInPlace, class MakeBytes>
inline const unsigned char* decodeGroup(const Lane& lane, unsigned char header, int code, const unsigned char* p,
                                        int64_t& line, int64_t& nextLine, OdDxfGroup& g, MakeText& makeText,
                                        MakeTextInPlace& makeTextInPlace, MakeBytes& makeBytes)
{
    const auto kind = static_cast<OdDxfGroup::Kind>(header & 0x0F);
    uint64_t value = 0;
    p = followLine(header, p, line, nextLine);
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
    uint64_t count = 0;
    std::size_t laneIndex = 0;
    ListHeads heads;
    const unsigned char* p = openList(lanes, packed, count, laneIndex, heads);
    const auto& lane = lanes[laneIndex];
    groups.reserve(groups.size() + std::size_t(count));
    int64_t line = 0;
    int64_t nextLine = -1;
    for (uint64_t i = 0; i < count; ++i) {
        unsigned char header = 0;
        int code = 0;
        p = heads.next(p, header, code);
        OdDxfGroup g;
        p = decodeGroup(lane, header, code, p, line, nextLine, g, makeText, makeTextInPlace, makeBytes);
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
template <class Lanes, class Visit>
void walkCodes(const Lanes& lanes, const unsigned char* packed, Visit visit)
{
    uint64_t count = 0;
    std::size_t lane = 0;
    ListHeads heads;
    const unsigned char* p = openList(lanes, packed, count, lane, heads);
    for (uint64_t i = 0; i < count; ++i) {
        unsigned char header = 0;
        int code = 0;
        p = heads.next(p, header, code);
        uint64_t value = 0;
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
    uint64_t count = 0;
    uint64_t secondCount = 0;
    std::size_t firstLaneIndex = 0;
    std::size_t secondLaneIndex = 0;
    ListHeads firstHeads;
    ListHeads secondHeads;
    const unsigned char* p = openList(m_lanes, first, count, firstLaneIndex, firstHeads);
    const unsigned char* q = openList(m_lanes, second, secondCount, secondLaneIndex, secondHeads);
    if (count != secondCount)
        return false;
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
        unsigned char headerP = 0;
        unsigned char headerQ = 0;
        int codeP = 0;
        int codeQ = 0;
        p = firstHeads.next(p, headerP, codeP);
        q = secondHeads.next(q, headerQ, codeQ);
        if (codeP != codeQ || (headerP & 0x0F) != (headerQ & 0x0F))
            return false;
        const unsigned char* const groupP = p;
        const unsigned char* const groupQ = q;
        const int64_t lineP = firstLine;
        const int64_t nextP = firstNext;
        const int64_t lineQ = secondLine;
        const int64_t nextQ = secondNext;
        p = followLine(headerP, p, firstLine, firstNext);
        q = followLine(headerQ, q, secondLine, secondNext);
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
            decodeGroup(firstLane, headerP, codeP, groupP, line, next, a, makeText, makeTextInPlace, makeBytes);
            line = lineQ;
            next = nextQ;
            decodeGroup(secondLane, headerQ, codeQ, groupQ, line, next, b, makeText, makeTextInPlace, makeBytes);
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
    walkCodes(m_lanes, packed, [&](unsigned char, int groupCode, const unsigned char*) {
        found = groupCode == code;
        return !found && groupCode != stopCode;
    });
    return found;
}

bool OdDxfGroupPack::hasAnyCode(const unsigned char* packed, const int* codes, std::size_t count, int stopCode) const
{
    bool found = false;
    walkCodes(m_lanes, packed, [&](unsigned char, int groupCode, const unsigned char*) {
        found = std::find(codes, codes + count, groupCode) != codes + count;
        return !found && groupCode != stopCode;
    });
    return found;
}

bool OdDxfGroupPack::leadingHandle(const unsigned char* packed, int code, uint64_t& handle) const
{
    bool told = true;
    handle = 0;
    walkCodes(m_lanes, packed, [&](unsigned char header, int groupCode, const unsigned char* value) {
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
    uint64_t oldCount = 0;
    std::size_t tablesLane = 0;
    ListHeads heads;
    uint64_t shapeIndex = 0;
    const unsigned char* p = openList(m_lanes, packed, oldCount, tablesLane, heads, &shapeIndex);
    if (oldCount != count)
        return nullptr;
    const Lane& tables = m_lanes[tablesLane];
    std::size_t bound = 20;
    for (std::size_t i = 0; i < count; ++i)
        bound += kLargestGroup
            + (groups[i].kind() == OdDxfGroup::Kind::String ? 1 + std::size_t(groups[i].toString().size()) * 2 : 0);
    Lane& lane = m_lanes[laneIndex];
    unsigned char* const start = lane.room(bound);
    // The lane of the tables stays: the texts are where they were.
    unsigned char* out = putVarint(start, (uint64_t(count) << kLeadBits) | tablesLane);
    // The lines of the groups as the list has them (a polyline's vertices
    // written anew have none), kept as pack() keeps them.
    int64_t oldLine = 0;
    int64_t oldNextLine = -1;
    int64_t line = 0;
    int64_t nextLine = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const OdDxfGroup& g = groups[i];
        unsigned char oldHeader = 0;
        int oldCode = 0;
        p = heads.next(p, oldHeader, oldCode);
        const auto kind = static_cast<OdDxfGroup::Kind>(oldHeader & 0x0F);
        uint64_t value = 0;
        if (oldCode != g.code() || kind != g.kind()
            || ((oldHeader & kHasZBit) != 0) != g.hasZ())
            return nullptr;
        p = followLine(oldHeader, p, oldLine, oldNextLine);
        // Other kinds than numbers keep the zero bit they had.
        unsigned char header = static_cast<unsigned char>(oldHeader & ~(kZeroBit | kNextLineBit));
        if (kind != OdDxfGroup::Kind::Double && kind != OdDxfGroup::Kind::Point)
            header |= oldHeader & kZeroBit;
        out = putGroupHead(out, g, header, line, nextLine);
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
    const std::size_t used = shapeList(m_lanes[tablesLane], shapeIndex + 1, start, std::size_t(out - start));
    lane.at += used;
    lane.left -= used;
    return start;
}

// ---- any change but to byte chunks ----

const unsigned char* OdDxfGroupPack::repackChangedInLane(std::size_t laneIndex, const unsigned char* packed,
                                                         const OdDxfGroup* groups, std::size_t count)
{
    uint64_t oldCount = 0;
    std::size_t tablesLane = 0;
    ListHeads heads;
    uint64_t shapeIndex = 0;
    const unsigned char* p = openList(m_lanes, packed, oldCount, tablesLane, heads, &shapeIndex);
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
        unsigned char header = 0;
        int code = 0;
        p = heads.next(p, header, code);
        uint64_t value = 0;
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
    unsigned char* out = putVarint(start, (uint64_t(count) << kLeadBits) | tablesLane);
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
    const std::size_t used = shapeList(m_lanes[tablesLane], shapeIndex + 1, start, std::size_t(out - start));
    lane.at += used;
    lane.left -= used;
    return start;
}

// ---- lists of one shape ----

std::size_t OdDxfGroupPack::shapeList(Lane& shapes, uint64_t reuse, unsigned char* start, std::size_t used)
{
    uint64_t lead = 0;
    const unsigned char* const first = getVarint(start, lead);
    const uint64_t count = lead >> kLeadBits;
    if ((lead & kShapedBit) || count == 0 || count > kMostShapedGroups)
        return used;
    // The plain list copied aside, at an address of the same parity, so that
    // characters kept in place are found as they were.
    thread_local std::vector<unsigned char> copy;
    // A list with long texts leaves no large copy behind once the thread
    // packs shorter ones.
    constexpr std::size_t kLargeCopy = 64 * 1024;
    if (copy.capacity() > kLargeCopy && used < kLargeCopy)
        std::vector<unsigned char>().swap(copy);
    copy.resize(used + 1);
    unsigned char* const base =
        copy.data() + ((reinterpret_cast<std::uintptr_t>(copy.data()) ^ reinterpret_cast<std::uintptr_t>(start)) & 1);
    std::memcpy(base, start, used);

    // The heads (a header byte and a code of at most five bytes each), and
    // where the rest of each group lies: its line and value, and for a text
    // kept in place, the bytes before its characters and their count.
    struct Rest
    {
        const unsigned char* at;
        uint32_t size;
        uint32_t prefix;  // a text kept in place: its line and length; else 0
    };
    unsigned char heads[kMostShapedGroups * 6];
    Rest rests[kMostShapedGroups];
    std::size_t headBytes = 0;
    const unsigned char* p = base + (first - start);
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char header = *p;
        const unsigned char* const head = p;
        uint64_t value = 0;
        p = getVarint(p + 1, value);
        std::memcpy(heads + headBytes, head, std::size_t(p - head));
        headBytes += std::size_t(p - head);
        const unsigned char* const rest = p;
        if (!(header & kNextLineBit))
            p = getVarint(p, value);
        uint32_t prefix = 0;
        switch (static_cast<OdDxfGroup::Kind>(header & 0x0F)) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            p = getVarint(p, value);
            if (header & kInlineTextBit) {
                prefix = uint32_t(p - rest);
                p = evenUp(p) + std::size_t(value) * sizeof(QChar);
            }
            break;
        case OdDxfGroup::Kind::Double:
            p += header & kZeroBit ? 0 : sizeof(double);
            break;
        case OdDxfGroup::Kind::Point:
            p += ((header & kHasZBit) && !(header & kZeroBit) ? 3 : 2) * sizeof(double);
            break;
        default:  // byte chunks by index, handles and integers
            p = getVarint(p, value);
            break;
        }
        rests[i] = {rest, uint32_t(p - rest), prefix};
    }
    uint64_t index = 0;
    if (!findShape(shapes, reuse, std::string_view(reinterpret_cast<const char*>(heads), headBytes), uint32_t(count),
                   index))
        return used;
    // Written anew without the heads: each group's line and value, the
    // characters kept in place again from an even address.
    unsigned char* out = putVarint(start, (index << kLeadBits) | kShapedBit | (lead & (kShapedBit - 1)));
    for (uint64_t i = 0; i < count; ++i) {
        const Rest& rest = rests[i];
        if (rest.prefix) {
            std::memcpy(out, rest.at, rest.prefix);
            const unsigned char* const chars = evenUp(rest.at + rest.prefix);
            const std::size_t charBytes = std::size_t(rest.at + rest.size - chars);
            out = evenUp(out + rest.prefix);
            std::memcpy(out, chars, charBytes);
            out += charBytes;
        } else {
            std::memcpy(out, rest.at, rest.size);
            out += rest.size;
        }
    }
    const std::size_t shaped = std::size_t(out - start);
    if (shaped < used)
        return shaped;
    std::memcpy(start, base, used);
    return used;
}
