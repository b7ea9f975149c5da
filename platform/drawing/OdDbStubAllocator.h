#pragma once

// Memory for a database's records (OdDbStub), which it keeps in a deque: the
// deque's nodes are carved out of large blocks instead of each being a heap
// block of its own, so the records of a drawing of a million objects take a
// few dozen blocks (and page faults) instead of a hundred thousand. A node
// given back is kept for the next; the blocks go with the last copy of the
// allocator, that is with the deque.
//
// Only nodes of one size (the deque's) come from the blocks; anything else
// (the deque's map) is an ordinary heap block.

#include "drawing/OdDbStub.h"
#include "drawing/OdLargeBlock.h"

#include <cstddef>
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

    void* take(std::size_t bytes)
    {
        if (!freeNodes.empty()) {
            void* node = freeNodes.back();
            freeNodes.pop_back();
            return node;
        }
        if (bytes > left) {
            constexpr std::size_t kFirstBlock = 64 * 1024;
            at = static_cast<char*>(odAllocateLargeBlock(bytes, kFirstBlock, sizes));
            blocks.push_back(at);
            left = sizes.back();
        }
        void* node = at;
        at += bytes;
        left -= bytes;
        return node;
    }

    // Gives the unused end of the last block back to the system (its pages
    // are taken again when more records are made).
    void trim() const
    {
        if (!blocks.empty())
            odReleaseUnusedPages(at, left);
    }

    std::size_t nodeBytes = 0;  // the size the blocks serve, set by the first node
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
        if (m_pool->nodeBytes == 0)
            m_pool->nodeBytes = bytes;
        if (bytes != m_pool->nodeBytes)
            return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(m_pool->take(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (!std::is_same<T, OdDbStub>::value || n * sizeof(T) != m_pool->nodeBytes) {
            ::operator delete(p);
            return;
        }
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
