/*
 * Gives equal texts one shared QString, looking first in a small cache with one entry per slot,
 * then in a table keyed by bytes. Short ASCII texts given as UTF-16 are narrowed to take the same
 * path, and the others go to a separate set. The keys of cache and table are views into an arena
 * that is freed as a whole. Lookups change the pool without a lock, so threads must not share one
 * unguarded.
 */
#include "drawing/OdDxfStringPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
constexpr std::size_t kArenaChunk = 64 * 1024;
}

OdDxfStringPool::OdDxfStringPool() = default;
OdDxfStringPool::~OdDxfStringPool() = default;

QString OdDxfStringPool::intern(QStringView text)
{
    char ascii[256];
    if (std::size_t(text.size()) <= sizeof(ascii)) {
        bool allAscii = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                allAscii = false;
                break;
            }
            ascii[i] = char(c);
        }
        if (allAscii)
            return internAscii(std::string_view(ascii, std::size_t(text.size())));
    }
    const QString key = text.toString();
    const auto found = m_other.constFind(key);
    if (found != m_other.constEnd())
        return *found;
    m_other.insert(key);
    return key;
}

std::size_t OdDxfStringPool::recentSlot(std::string_view ascii)
{
    // The length and the first and last eight bytes (or all of a shorter
    // text) tell the names of a drawing apart well enough.
    const std::size_t size = ascii.size();
    uint64_t head = 0;
    uint64_t tail = 0;
    if (size >= 8) {
        std::memcpy(&head, ascii.data(), 8);
        std::memcpy(&tail, ascii.data() + size - 8, 8);
    } else {
        std::memcpy(&head, ascii.data(), size);
    }
    uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail + size);
    hash *= 0xC2B2AE3D27D4EB4Full;
    // The top byte of the hash is 0 to 255, which just covers the 256 slots; a larger kRecent
    // would leave the added slots unused.
    return std::size_t(hash >> 56) % kRecent;
}

QString OdDxfStringPool::internAscii(std::string_view ascii)
{
    if (ascii.empty())
        return QString();
    if (!m_recent)
        m_recent = std::make_unique<Recent[]>(kRecent);
    Recent& recent = m_recent[recentSlot(ascii)];
    // Texts with the same hash share a slot and replace each other, so the bytes are compared in
    // full.
    if (recent.bytes == ascii)
        return recent.text;
    const auto found = m_ascii.find(ascii);
    if (found != m_ascii.end()) {
        // The slot takes the table's key, not the caller's view, whose bytes may be gone by the
        // next call.
        recent = Recent{found->first, found->second};
        return found->second;
    }
    QString text = QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
    const std::string_view kept = keep(ascii);
    m_ascii.emplace(kept, text);
    recent = Recent{kept, text};
    return text;
}

void OdDxfStringPool::clear()
{
    // Cache and table go before the arena their views point into.
    m_recent.reset();
    m_ascii.clear();
    m_other.clear();
    m_arena.clear();
    m_arenaUsed = m_arenaSize = 0;
}

std::string_view OdDxfStringPool::keep(std::string_view bytes)
{
    // A text that does not fit leaves the rest of the chunk unused: with 65530 of 65536 bytes
    // taken, 10 more open a new chunk. One above 64 KiB gets a chunk of its own size.
    if (m_arenaUsed + bytes.size() > m_arenaSize) {
        m_arenaSize = std::max(kArenaChunk, bytes.size());
        m_arena.push_back(std::make_unique<char[]>(m_arenaSize));
        m_arenaUsed = 0;
    }
    char* to = m_arena.back().get() + m_arenaUsed;
    std::memcpy(to, bytes.data(), bytes.size());
    m_arenaUsed += bytes.size();
    return std::string_view(to, bytes.size());
}
