#pragma once

// Shares one copy of texts that recur across a drawing (layer names, subclass
// markers, class and application names), so a large drawing holds each of them
// once instead of once per object.

#include <QSet>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class OdDxfStringPool
{
public:
    OdDxfStringPool();
    ~OdDxfStringPool();
    OdDxfStringPool(const OdDxfStringPool&) = delete;
    OdDxfStringPool& operator=(const OdDxfStringPool&) = delete;

    // The shared copy of text, made on first use.
    QString intern(QStringView text);
    // The same for text given as ASCII bytes; looks up without allocating.
    // Bytes of 0x80 and above are read as Latin-1.
    QString internAscii(std::string_view ascii);

    std::size_t size() const { return m_ascii.size() + m_other.size(); }
    void clear();

private:
    std::string_view keep(std::string_view bytes);
    static std::size_t recentSlot(std::string_view ascii);

    // The texts asked for lately by their bytes, a slot for each hash: most
    // are found here before the table is looked in.
    static constexpr std::size_t kRecent = 256;
    struct Recent
    {
        std::string_view bytes;  // in m_arena
        QString text;
    };
    std::unique_ptr<Recent[]> m_recent;

    // Keys point into m_arena, which never moves what it has handed out.
    std::unordered_map<std::string_view, QString> m_ascii;
    QSet<QString> m_other;
    std::vector<std::unique_ptr<char[]>> m_arena;
    std::size_t m_arenaUsed = 0;
    std::size_t m_arenaSize = 0;
};
