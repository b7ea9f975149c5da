#include "drawing/OdDbObjectArena.h"

#include "drawing/OdLargeBlock.h"

#include <algorithm>
#include <cstdlib>
#include <new>


namespace {

constexpr std::size_t kFirstBlock = 64 * 1024;
// Objects are aligned as the heap would align them, and each is preceded by
// the arena it came from (null: the heap), in the word just before it.
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kWord = sizeof(OdDbObjectArena*);
static_assert(kAlign % kWord == 0 && kAlign > kWord, "a word fits before an aligned object");

OdDbObjectArena*& arenaOf(void* object)
{
    return *reinterpret_cast<OdDbObjectArena**>(static_cast<char*>(object) - kWord);
}

thread_local OdDbObjectArena* t_current = nullptr;
thread_local std::size_t t_lane = 0;

} // namespace

OdDbObjectArena* OdDbObjectArena::create()
{
    return new OdDbObjectArena;
}

OdDbObjectArena::~OdDbObjectArena()
{
    for (void* block : m_blocks)
        std::free(block);
}

OdDbObjectArena::Scope::Scope(OdDbObjectArena* arena, std::size_t lane) : m_previous(t_current), m_previousLane(t_lane)
{
    t_current = arena;
    t_lane = lane;
}

OdDbObjectArena::Scope::~Scope()
{
    t_current = m_previous;
    t_lane = m_previousLane;
}

void OdDbObjectArena::drop() noexcept
{
    if (m_holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::size_t OdDbObjectArena::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const Lane& lane : m_lanes)
        for (const std::size_t size : lane.blockSizes)
            bytes += size;
    return bytes;
}

void OdDbObjectArena::trimLane(std::size_t lane)
{
    Lane& l = m_lanes[lane];
    if (l.heldAhead) {
        // Never the last hold: the arena's owner holds one while lanes work.
        m_holds.fetch_sub(l.heldAhead, std::memory_order_acq_rel);
        l.heldAhead = 0;
    }
    if (!l.blockSizes.empty())
        odReleaseUnusedPages(l.at, l.left);
}

void* OdDbObjectArena::take(std::size_t size, std::size_t laneIndex)
{
    Lane& lane = m_lanes[laneIndex];
    // lane.at stays a word short of alignment: the word is the object's header.
    const std::size_t bytes = (kWord + size + kAlign - 1) / kAlign * kAlign;
    if (bytes + kAlign > lane.left) {
        void* block = odAllocateLargeBlock(bytes + kAlign, kFirstBlock, lane.blockSizes);
        {
            const std::lock_guard<std::mutex> lock(m_blocksMutex);
            m_blocks.push_back(block);
        }
        const std::size_t blockSize = lane.blockSizes.back();
        lane.at = static_cast<char*>(block) + (kAlign - kWord);
        lane.left = blockSize - (kAlign - kWord);
    }
    void* object = lane.at + kWord;
    lane.at += bytes;
    lane.left -= bytes;
    if (laneIndex == 0) {
        m_holds.fetch_add(1, std::memory_order_relaxed);
    } else {
        // The threads of the other lanes share the count: they take holds
        // ahead, many at a time.
        constexpr std::size_t kHoldsAhead = 1024;
        if (lane.heldAhead == 0) {
            m_holds.fetch_add(kHoldsAhead, std::memory_order_relaxed);
            lane.heldAhead = kHoldsAhead;
        }
        --lane.heldAhead;
    }
    return object;
}

void* OdDbObjectArena::allocate(std::size_t size)
{
    OdDbObjectArena* arena = t_current;
    void* object = nullptr;
    if (arena) {
        object = arena->take(size, t_lane);
    } else {
        void* raw = std::malloc(kAlign + size);
        if (!raw)
            throw std::bad_alloc();
        object = static_cast<char*>(raw) + kAlign;
    }
    arenaOf(object) = arena;
    return object;
}

void OdDbObjectArena::deallocate(void* pointer) noexcept
{
    if (!pointer)
        return;
    if (OdDbObjectArena* arena = arenaOf(pointer))
        arena->drop();
    else
        std::free(static_cast<char*>(pointer) - kAlign);
}
