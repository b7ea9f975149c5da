#pragma once

// The groups of objects read from a file, kept packed in large blocks that
// the database owns: a few bytes of code, kind and line per group, numbers
// as they are, texts and byte chunks by index into shared tables. An object
// unpacks its list when it is first used and gives it back when it is closed
// unchanged, so a drawing opened, shown and saved keeps its entities in a
// fraction of the memory of one list per object. A list that changes stops
// using its packed copy for good.

#include "drawing/OdDxfGroup.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class OdDxfGroupPack
{
public:
    OdDxfGroupPack();
    ~OdDxfGroupPack();
    OdDxfGroupPack(const OdDxfGroupPack&) = delete;
    OdDxfGroupPack& operator=(const OdDxfGroupPack&) = delete;

    // Packs count groups from first, leaving out the one at index skip (npos
    // for none); the bytes stay valid until clear().
    static constexpr std::size_t npos = std::size_t(-1);
    const unsigned char* pack(const OdDxfGroup* first, std::size_t count, std::size_t skip = npos);
    // Appends the groups packed at packed to groups.
    void unpack(const unsigned char* packed, std::vector<OdDxfGroup>& groups) const;

    // ---- reading in place ----
    // As unpack, but the groups' texts and byte chunks refer to the pack's
    // own characters and bytes instead of sharing them: no reference count
    // changes, so several threads may read the pack at once. Such groups
    // must not outlive the pack nor be handed on (a copy refers too).
    void unpackBorrowed(const unsigned char* packed, std::vector<OdDxfGroup>& groups) const;

    // Drops everything packed.
    void clear();
    // The bytes held: blocks, tables and the texts' characters.
    std::size_t memoryBytes() const;

private:
    unsigned char* room(std::size_t bytes);
    uint32_t textIndex(const QString& text);

    struct BlockFree
    {
        void operator()(unsigned char* block) const;
    };
    std::vector<std::unique_ptr<unsigned char, BlockFree>> m_blocks;
    std::vector<std::size_t> m_blockSizes;
    unsigned char* m_at = nullptr;
    std::size_t m_left = 0;

    std::vector<QString> m_texts;
    // Texts shared through the string pool are kept once, found by their
    // characters' address.
    std::unordered_map<const void*, uint32_t> m_sharedTexts;
    std::vector<QByteArray> m_bytes;
};
