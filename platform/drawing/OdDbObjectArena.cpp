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

OdDbObjectArena::Scope::Scope(OdDbObjectArena* arena) : m_previous(t_current)
{
    t_current = arena;
}

OdDbObjectArena::Scope::~Scope()
{
    t_current = m_previous;
}

void OdDbObjectArena::drop() noexcept
{
    if (m_holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::size_t OdDbObjectArena::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const std::size_t size : m_blockSizes)
        bytes += size;
    return bytes;
}

void* OdDbObjectArena::take(std::size_t size)
{
    // m_at stays a word short of alignment: the word is the object's header.
    const std::size_t bytes = (kWord + size + kAlign - 1) / kAlign * kAlign;
    if (bytes + kAlign > m_left) {
        void* block = odAllocateLargeBlock(bytes + kAlign, kFirstBlock, m_blockSizes);
        m_blocks.push_back(block);
        const std::size_t blockSize = m_blockSizes.back();
        m_at = static_cast<char*>(block) + (kAlign - kWord);
        m_left = blockSize - (kAlign - kWord);
    }
    void* object = m_at + kWord;
    m_at += bytes;
    m_left -= bytes;
    m_holds.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void* OdDbObjectArena::allocate(std::size_t size)
{
    OdDbObjectArena* arena = t_current;
    void* object = nullptr;
    if (arena) {
        object = arena->take(size);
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
