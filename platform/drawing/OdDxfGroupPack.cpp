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

// Group header byte: the kind in the low four bits, then whether a point has Z.
constexpr unsigned char kHasZBit = 0x10;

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

inline unsigned char* putDoubles(unsigned char* p, const double* values, std::size_t count)
{
    std::memcpy(p, values, count * sizeof(double));
    return p + count * sizeof(double);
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
    m_blocks.clear();
    m_blockSizes.clear();
    m_at = nullptr;
    m_left = 0;
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_sharedTexts.clear();
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

std::size_t OdDxfGroupPack::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const std::size_t size : m_blockSizes)
        bytes += size;
    bytes += m_texts.capacity() * sizeof(QString) + m_bytes.capacity() * sizeof(QByteArray);
    for (const QString& text : m_texts)
        bytes += std::size_t(text.capacity()) * sizeof(QChar);
    for (const QByteArray& chunk : m_bytes)
        bytes += std::size_t(chunk.capacity());
    return bytes;
}

unsigned char* OdDxfGroupPack::room(std::size_t bytes)
{
    if (bytes > m_left) {
        void* block = odAllocateLargeBlock(bytes, kFirstBlock, m_blockSizes);
        m_blocks.emplace_back(static_cast<unsigned char*>(block));
        m_at = static_cast<unsigned char*>(block);
        m_left = m_blockSizes.back();
    }
    return m_at;
}

uint32_t OdDxfGroupPack::textIndex(const QString& text)
{
    // A text whose characters others share (a pooled name) is kept once.
    const bool shared = !text.isEmpty() && !text.isDetached();
    if (shared) {
        const auto found = m_sharedTexts.find(text.constData());
        if (found != m_sharedTexts.end())
            return found->second;
    }
    const uint32_t index = uint32_t(m_texts.size());
    m_texts.push_back(text);
    if (shared)
        m_sharedTexts.emplace(m_texts.back().constData(), index);
    return index;
}

const unsigned char* OdDxfGroupPack::pack(const OdDxfGroup* first, std::size_t count, std::size_t skip)
{
    const std::size_t kept = count - (skip < count ? 1 : 0);
    unsigned char* const start = room(20 + kept * kLargestGroup);
    unsigned char* p = putVarint(start, kept);
    int64_t line = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i == skip)
            continue;
        const OdDxfGroup& g = first[i];
        const OdDxfGroup::Kind kind = g.kind();
        *p++ = static_cast<unsigned char>(unsigned(kind) | (g.hasZ() ? kHasZBit : 0));
        p = putVarint(p, zigzag(g.code()));
        p = putVarint(p, zigzag(int64_t(g.line()) - line));
        line = int64_t(g.line());
        switch (kind) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            p = putVarint(p, textIndex(g.toString()));
            break;
        case OdDxfGroup::Kind::Binary:
            p = putVarint(p, m_bytes.size());
            m_bytes.push_back(g.toBinary());
            break;
        case OdDxfGroup::Kind::Double: {
            const double value = g.toDouble();
            p = putDoubles(p, &value, 1);
            break;
        }
        case OdDxfGroup::Kind::Handle:
            p = putVarint(p, g.toHandle());
            break;
        case OdDxfGroup::Kind::Point: {
            const double xyz[3] = {g.x(), g.y(), g.z()};
            p = putDoubles(p, xyz, g.hasZ() ? 3 : 2);
            break;
        }
        default:
            p = putVarint(p, zigzag(g.toInt()));
            break;
        }
    }
    const std::size_t used = std::size_t(p - start);
    m_at += used;
    m_left -= used;
    return start;
}

namespace {

// Appends the groups packed at packed to groups; texts and byte chunks are
// made from their index by the functions given.
template <class MakeText, class MakeBytes>
void decodeGroups(const unsigned char* packed, std::vector<OdDxfGroup>& groups, MakeText makeText,
                  MakeBytes makeBytes)
{
    uint64_t count = 0;
    const unsigned char* p = getVarint(packed, count);
    groups.reserve(groups.size() + std::size_t(count));
    int64_t line = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char header = *p++;
        const auto kind = static_cast<OdDxfGroup::Kind>(header & 0x0F);
        uint64_t value = 0;
        p = getVarint(p, value);
        const int code = int(unzigzag(value));
        p = getVarint(p, value);
        line += unzigzag(value);
        OdDxfGroup g;
        switch (kind) {
        case OdDxfGroup::Kind::None:
            break;
        case OdDxfGroup::Kind::String:
            p = getVarint(p, value);
            g = OdDxfGroup::fromString(code, makeText(std::size_t(value)));
            break;
        case OdDxfGroup::Kind::Binary:
            p = getVarint(p, value);
            g = OdDxfGroup::fromBinary(code, makeBytes(std::size_t(value)));
            break;
        case OdDxfGroup::Kind::Double: {
            double real;
            std::memcpy(&real, p, sizeof(double));
            p += sizeof(double);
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
            std::memcpy(xyz, p, (hasZ ? 3 : 2) * sizeof(double));
            p += (hasZ ? 3 : 2) * sizeof(double);
            g = hasZ ? OdDxfGroup::fromPoint(code, xyz[0], xyz[1], xyz[2]) : OdDxfGroup::fromPoint2d(code, xyz[0], xyz[1]);
            break;
        }
        default:
            p = getVarint(p, value);
            g = OdDxfGroup::fromInteger(code, kind, unzigzag(value));
            break;
        }
        g.setLine(uint32_t(line));
        groups.push_back(std::move(g));
    }
}

} // namespace

void OdDxfGroupPack::unpack(const unsigned char* packed, std::vector<OdDxfGroup>& groups) const
{
    decodeGroups(
        packed, groups, [this](std::size_t index) { return m_texts[index]; },
        [this](std::size_t index) { return m_bytes[index]; });
}

// ---- reading in place ----
// Read-only: decodes as unpack does, without taking references on the
// pack's texts and byte chunks.

void OdDxfGroupPack::unpackBorrowed(const unsigned char* packed, std::vector<OdDxfGroup>& groups) const
{
    decodeGroups(
        packed, groups,
        [this](std::size_t index) {
            const QString& text = m_texts[index];
            return QString::fromRawData(text.constData(), text.size());
        },
        [this](std::size_t index) {
            const QByteArray& bytes = m_bytes[index];
            return QByteArray::fromRawData(bytes.constData(), bytes.size());
        });
}
