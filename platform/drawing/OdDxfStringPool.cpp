#include "drawing/OdDxfStringPool.h"

#include <algorithm>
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

QString OdDxfStringPool::internAscii(std::string_view ascii)
{
    if (ascii.empty())
        return QString();
    const auto found = m_ascii.find(ascii);
    if (found != m_ascii.end())
        return found->second;
    QString text = QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
    m_ascii.emplace(keep(ascii), text);
    return text;
}

void OdDxfStringPool::clear()
{
    m_ascii.clear();
    m_other.clear();
    m_arena.clear();
    m_arenaUsed = m_arenaSize = 0;
}

std::string_view OdDxfStringPool::keep(std::string_view bytes)
{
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
