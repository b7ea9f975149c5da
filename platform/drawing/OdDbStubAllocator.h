#pragma once

// Memory for a database's records (OdDbStub), which it keeps in a deque: the
// deque's nodes are carved out of large blocks instead of each being a heap
// block of its own, so the records of a drawing of a million objects take a
// few dozen blocks (and page faults) instead of a hundred thousand. A node
// given back is kept for the next; the blocks go with the last copy of the
// allocator, that is with the deque.
//
// Every node of records comes from the blocks, each segment of which names
// the database (see OdDbStub); only nodes of one size (the deque's) are
// reused. Anything else (the deque's map) is an ordinary heap block.

#include "drawing/OdDbStub.h"
#include "drawing/OdLargeBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

struct OdDbStubPool
{
    OdDbStubPool() = default;
    ~OdDbStubPool()
    {
        for (void* block : blocks)
            std::free(block);
    }
    OdDbStubPool(const OdDbStubPool&) = delete;
    OdDbStubPool& operator=(const OdDbStubPool&) = delete;

    // Each segment of a block begins with the database's address (see
    // OdDbStub::m_pDb); nodes never cross from one segment into the next.
    static constexpr std::size_t kSegmentHeader = 64;

    // Names the database the records belong to, in the segments made so far
    // (the deque makes its first node before the database can say) and in
    // those to come.
    void setDatabase(OdDbDatabase* db)
    {
        database = db;
        for (std::size_t b = 0; b < blocks.size(); ++b)
            for (std::size_t offset = 0; offset < sizes[b]; offset += kOdDbStubSegment)
                *reinterpret_cast<OdDbDatabase**>(static_cast<char*>(blocks[b]) + offset) = db;
    }

    void* take(std::size_t bytes)
    {
        if (bytes == nodeBytes && !freeNodes.empty()) {
            void* node = freeNodes.back();
            freeNodes.pop_back();
            return node;
        }
        if (bytes > kOdDbStubSegment - kSegmentHeader)
            throw std::bad_alloc();
        for (;;) {
            if (left >= bytes) {
                const std::size_t offset = reinterpret_cast<std::uintptr_t>(at) & (kOdDbStubSegment - 1);
                if (offset == 0) {
                    *reinterpret_cast<OdDbDatabase**>(at) = database;
                    at += kSegmentHeader;
                    left -= kSegmentHeader;
                    continue;
                }
                if (offset + bytes <= kOdDbStubSegment) {
                    void* node = at;
                    at += bytes;
                    left -= bytes;
                    return node;
                }
                // Blocks are whole segments: the next one starts within.
                at += kOdDbStubSegment - offset;
                left -= kOdDbStubSegment - offset;
                continue;
            }
            at = static_cast<char*>(allocateBlock());
            blocks.push_back(at);
            left = sizes.back();
        }
    }

    // A block of whole segments, aligned to one; from the largest size on,
    // in huge pages where the system offers them.
    void* allocateBlock()
    {
        constexpr std::size_t kFirstBlock = kOdDbStubSegment;
        static_assert(kOdLargestBlock % kOdDbStubSegment == 0, "the largest block is whole segments");
        if (!sizes.empty() && sizes.back() * 2 >= kOdLargestBlock)
            return odAllocateLargeBlock(kOdLargestBlock, kFirstBlock, sizes);
        const std::size_t size = sizes.empty() ? kFirstBlock : sizes.back() * 2;
        void* block = std::aligned_alloc(kOdDbStubSegment, size);
        if (!block)
            throw std::bad_alloc();
        sizes.push_back(size);
        return block;
    }

    // Gives the unused end of the last block back to the system (its pages
    // are taken again when more records are made).
    void trim() const
    {
        if (!blocks.empty())
            odReleaseUnusedPages(at, left);
    }

    OdDbDatabase* database = nullptr;
    std::size_t nodeBytes = 0;  // the size of the nodes given back for reuse, set by the first node
    std::vector<void*> blocks;
    std::vector<std::size_t> sizes;
    char* at = nullptr;
    std::size_t left = 0;
    std::vector<void*> freeNodes;
};

template <class T>
class OdDbStubAllocator
{
public:
    using value_type = T;

    OdDbStubAllocator() : m_pool(std::make_shared<OdDbStubPool>()) {}
    template <class U>
    OdDbStubAllocator(const OdDbStubAllocator<U>& other) noexcept : m_pool(other.pool())
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (!std::is_same<T, OdDbStub>::value)
            return static_cast<T*>(::operator new(bytes));
        // Every record lies in the blocks, where it finds its database.
        if (m_pool->nodeBytes == 0)
            m_pool->nodeBytes = bytes;
        return static_cast<T*>(m_pool->take(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (!std::is_same<T, OdDbStub>::value) {
            ::operator delete(p);
            return;
        }
        // Another size than the deque's nodes stays with the blocks.
        if (n * sizeof(T) != m_pool->nodeBytes)
            return;
        try {
            m_pool->freeNodes.push_back(p);
        } catch (...) {
            // Kept with the blocks until they go.
        }
    }

    const std::shared_ptr<OdDbStubPool>& pool() const noexcept { return m_pool; }

    template <class U>
    bool operator==(const OdDbStubAllocator<U>& other) const noexcept
    {
        return m_pool == other.pool();
    }
    template <class U>
    bool operator!=(const OdDbStubAllocator<U>& other) const noexcept
    {
        return m_pool != other.pool();
    }

private:
    std::shared_ptr<OdDbStubPool> m_pool;
};
