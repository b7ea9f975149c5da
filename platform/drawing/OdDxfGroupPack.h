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
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class OdDxfGroupPack
{
public:
    // Threads that read parts of a file at once pack into lanes of their
    // own, one thread to a lane; lane 0 is the one pack() uses.
    static constexpr std::size_t kLanes = 8;

    OdDxfGroupPack();
    ~OdDxfGroupPack();
    OdDxfGroupPack(const OdDxfGroupPack&) = delete;
    OdDxfGroupPack& operator=(const OdDxfGroupPack&) = delete;

    // Packs count groups from first, leaving out the one at index skip (npos
    // for none); the bytes stay valid until clear().
    static constexpr std::size_t npos = std::size_t(-1);
    const unsigned char* pack(const OdDxfGroup* first, std::size_t count, std::size_t skip = npos)
    {
        return packInLane(0, first, count, skip);
    }
    const unsigned char* packInLane(std::size_t lane, const OdDxfGroup* first, std::size_t count,
                                    std::size_t skip = npos);
    // The groups packed at packed with their numbers, points and lines as
    // the list has them, packed anew in the lane's blocks (texts and byte chunks stay
    // where they are kept): a transform of an object changes no more. Null,
    // and nothing packed, when the list differs from the packed groups in
    // anything else (a group added, a text changed). Threads may repack at
    // once, each in a lane of its own, while nothing packs.
    const unsigned char* repackValuesInLane(std::size_t lane, const unsigned char* packed, const OdDxfGroup* groups,
                                            std::size_t count);
    // The groups packed at packed as the list has them after any change but
    // to its byte chunks (a property set: groups added, taken away, numbers
    // and texts changed), packed anew in the lane's blocks. A text the list
    // still has from the packed groups keeps its place in their tables; a
    // new one is kept in place. Null, and nothing packed, when a byte chunk
    // is not one of the packed groups'. Threads may repack at once, each in
    // a lane of its own, while nothing packs.
    const unsigned char* repackChangedInLane(std::size_t lane, const unsigned char* packed, const OdDxfGroup* groups,
                                             std::size_t count);
    // Appends the groups packed at packed to groups.
    void unpack(const unsigned char* packed, std::vector<OdDxfGroup>& groups) const;

    // Gives the unused end of a lane's last block back to the system (its
    // pages are taken again if the lane packs more).
    void trimLane(std::size_t lane);

    // ---- reading in place ----
    // As unpack, but the groups' texts and byte chunks refer to the pack's
    // own characters and bytes instead of sharing them: no reference count
    // changes, so several threads may read the pack at once. Such groups
    // must not outlive the pack nor be handed on (a copy refers too).
    void unpackBorrowed(const unsigned char* packed, std::vector<OdDxfGroup>& groups) const;
    // Whether the groups packed at first and at second are equal as lists
    // (each group's code, kind and value; lines are not compared), told
    // from the first group that differs without making either list.
    bool samePacked(const unsigned char* first, const unsigned char* second) const;
    // Whether the groups packed at packed have one of this code before the
    // first of stopCode, read without making a group.
    bool hasCode(const unsigned char* packed, int code, int stopCode) const;
    // The same for any of count codes, in one walk.
    bool hasAnyCode(const unsigned char* packed, const int* codes, std::size_t count, int stopCode) const;
    // The handle of the first group of this code ahead of the first subclass
    // marker (100) or extended data (1001), 0 when there is none, as
    // OdDbObject finds its owner; false, telling nothing, when a brace block
    // (102) comes first, in which such a group may stand for something else.
    bool leadingHandle(const unsigned char* packed, int code, uint64_t& handle) const;

    // Drops everything packed.
    void clear();
    // The bytes held: blocks, tables and the texts' characters.
    std::size_t memoryBytes() const;
    // What those bytes are made of.
    struct Usage
    {
        std::size_t blockBytes = 0;  // the blocks taken
        std::size_t listBytes = 0;   // of them, up to where each lane packs next
        std::size_t texts = 0;       // texts and byte chunks kept by index
        std::size_t textBytes = 0;   // their table and characters
        std::size_t shapes = 0;      // shapes kept once for the lists of each
        std::size_t shapeBytes = 0;  // their tables
    };
    Usage usage() const;

private:
    struct BlockFree
    {
        void operator()(unsigned char* block) const;
    };
    // A list whose items never move: a lane's thread adds to it while the
    // thread that makes the objects reads what was added before. Blocks
    // double in size; their unused ends are never touched.
    template <class T>
    class StableList
    {
    public:
        StableList() = default;
        ~StableList() { clear(); }
        StableList(const StableList&) = delete;
        StableList& operator=(const StableList&) = delete;

        std::size_t size() const { return m_size; }
        const T& operator[](std::size_t i) const
        {
            std::size_t at;
            const unsigned block = locate(i, at);
            return m_blocks[block][at];
        }
        void push_back(const T& value)
        {
            std::size_t at;
            const unsigned block = locate(m_size, at);
            if (!m_blocks[block]) {
                m_blocks[block] = static_cast<T*>(std::malloc(sizeof(T) * (kFirst << block)));
                if (!m_blocks[block])
                    throw std::bad_alloc();
            }
            new (m_blocks[block] + at) T(value);
            ++m_size;
        }
        void clear()
        {
            for (std::size_t i = 0; i < m_size; ++i) {
                std::size_t at;
                const unsigned block = locate(i, at);
                m_blocks[block][at].~T();
            }
            for (T*& block : m_blocks) {
                std::free(block);
                block = nullptr;
            }
            m_size = 0;
        }
        // The bytes of the blocks taken.
        std::size_t capacityBytes() const
        {
            std::size_t bytes = 0;
            for (unsigned b = 0; b < kBlocks && m_blocks[b]; ++b)
                bytes += sizeof(T) * (kFirst << b);
            return bytes;
        }

    private:
        static constexpr std::size_t kFirst = 256;
        static constexpr unsigned kBlocks = 48;
        // Block b holds kFirst << b items from (2^b - 1) * kFirst on.
        static unsigned locate(std::size_t i, std::size_t& at)
        {
            const std::size_t j = i / kFirst + 1;
            const unsigned block = unsigned(63 - __builtin_clzll(j));
            at = i - ((std::size_t(1) << block) - 1) * kFirst;
            return block;
        }

        T* m_blocks[kBlocks] = {};
        std::size_t m_size = 0;
    };

    // The headers and codes of a list's groups, as a plain list keeps them
    // before each group's line and value. Lists of one shape (the lines of a
    // layer, the circles) keep it once in their lane's table and name it.
    struct Shape
    {
        std::string heads;
        uint32_t count = 0;
    };

    // A lane of its own cache lines, so that threads side by side do not
    // contend for one.
    struct alignas(64) Lane
    {
        unsigned char* room(std::size_t bytes);
        uint32_t textIndex(const QString& text);

        std::vector<std::unique_ptr<unsigned char, BlockFree>> blocks;
        std::vector<std::size_t> blockSizes;
        unsigned char* at = nullptr;
        std::size_t left = 0;

        StableList<QString> texts;
        // Texts shared through the string pool are kept once, found by their
        // characters' address.
        std::unordered_map<const void*, uint32_t> sharedTexts;
        StableList<QByteArray> bytes;
        // Shapes are looked for and added under shapeMutex: threads that
        // repack lists of the lane may add them at once. Lists name them by
        // index; they never move.
        StableList<Shape> shapes;
        std::unordered_map<std::string_view, uint32_t> shapeIndex;
        std::mutex shapeMutex;
    };
    // Turns the plain list just written at start (used bytes) into one that
    // names its shape in the lane shapes when that takes fewer bytes; the
    // bytes it takes then. The shape of index reuse - 1 (none when reuse is
    // 0), the old list's, is tried first; another is looked for, and added
    // when the lane lacks it.
    static std::size_t shapeList(Lane& shapes, uint64_t reuse, unsigned char* start, std::size_t used);
    Lane m_lanes[kLanes];
};
