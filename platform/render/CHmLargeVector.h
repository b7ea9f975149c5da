#pragma once

// Vectors for the display cache's pools, which run to hundreds of megabytes
// on large drawings: a block of 4 MB or more is mapped on its own, aligned to
// the huge page and offered to the kernel as huge pages, so that filling it
// takes a fault per 2 MB instead of one per 4 KB page. A block of 256 KB or
// more is mapped on its own too, in plain pages: the heap keeps what is
// freed of blocks that size, and the threads of a fill free their pools'
// parts one after another while the cache's pools grow, so that the parts
// would stay resident until the fill ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "drawing/OdLargeBuffer.h"

// Set on a thread while a vector of the cache grows there by elements the
// caller writes next (see CHmGrowUnwritten).
inline thread_local bool t_hmGrowUnwritten = false;

template <class T>
struct CHmLargeAllocator
{
    using value_type = T;

    static constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    static constexpr std::size_t kLarge = 2 * kHugePage;
    static constexpr std::size_t kMapped = 256 * 1024;
    static constexpr std::size_t kPage = 4096;

    CHmLargeAllocator() noexcept = default;
    template <class U>
    CHmLargeAllocator(const CHmLargeAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T) - kHugePage)
            throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kMapped) {
            void* block = std::malloc(bytes ? bytes : 1);
            if (!block)
                throw std::bad_alloc();
            return static_cast<T*>(block);
        }
        if (bytes < kLarge) {
            void* mapped = ::mmap(nullptr, PageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(mapped);
        }
        // Mapped of its own, so that freeing it gives the memory back at
        // once: a size the heap kept would stay resident.
        void* const room = odMapHugeAligned(Rounded(bytes));
        if (!room)
            throw std::bad_alloc();
        return static_cast<T*>(room);
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kMapped)
            std::free(block);
        else if (bytes < kLarge)
            ::munmap(block, PageRounded(bytes));
        else
            ::munmap(block, Rounded(bytes));
    }

    // An element made without a value (a vector grown by resize) is
    // value-initialised, unless the vector grows through CHmGrowUnwritten.
    template <class U>
    void construct(U* at)
    {
        if (!t_hmGrowUnwritten)
            ::new (static_cast<void*>(at)) U();
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    static std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
    static std::size_t PageRounded(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

    template <class U>
    bool operator==(const CHmLargeAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const CHmLargeAllocator<U>&) const noexcept
    {
        return false;
    }
};

template <class T>
using CHmLargeVector = std::vector<T, CHmLargeAllocator<T>>;

// Grows vector to count elements without writing the new ones: they hold
// whatever the memory holds (zeros, on pages taken fresh) until the caller
// writes each of them, as it must before any is read. Growing a large table
// element by element on one thread, only for threads to write every element
// again, kept the other threads waiting. For elements copied as bytes and
// destroyed without work.
template <class T>
void CHmGrowUnwritten(CHmLargeVector<T>& vector, std::size_t count)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    struct Growing
    {
        Growing() { t_hmGrowUnwritten = true; }
        ~Growing() { t_hmGrowUnwritten = false; }
    } growing;
    vector.resize(count);
}

// Gives back the resident memory of the room a vector has set aside beyond
// its elements, which stays its own: a page written again becomes resident
// again (zeroed). For a vector shrunk in place whose room was mapped on its
// own; the heap's blocks are left as they are.
template <class T>
void CHmReleaseSpare(CHmLargeVector<T>& vector)
{
    const std::size_t room = vector.capacity() * sizeof(T);
    if (room < CHmLargeAllocator<T>::kMapped)
        return;
    constexpr std::size_t kPage = CHmLargeAllocator<T>::kPage;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(vector.data());
    const std::uintptr_t used = (start + vector.size() * sizeof(T) + kPage - 1) / kPage * kPage;
    const std::uintptr_t end = start + room / kPage * kPage;
    if (used < end)
        ::madvise(reinterpret_cast<void*>(used), end - used, MADV_DONTNEED);
}
