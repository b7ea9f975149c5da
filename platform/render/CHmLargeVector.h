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
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "drawing/OdLargeBuffer.h"

// An element CHmGrowUnwritten adds to a vector of T: the vector's allocator
// makes nothing of it (see CHmLargeAllocator::construct).
template <class T>
struct CHmUnwritten
{
    // Only for the vector's code to compile: the elements it would assign
    // from (those of a vector grown in its middle) never exist here.
    operator T() const noexcept { return T(); }
};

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
        const std::size_t rounded = Rounded(bytes);
        void* const room = odMapHugeAligned(rounded);
        if (!room)
            throw std::bad_alloc();
#if defined(MADV_NOHUGEPAGE)
        // The last huge page, when the block ends inside it, in small pages:
        // a huge page there would make its part beyond the block resident
        // too.
        const std::size_t whole = bytes / kHugePage * kHugePage;
        if (whole < rounded)
            ::madvise(static_cast<char*>(room) + whole, rounded - whole, MADV_NOHUGEPAGE);
#endif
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

    // An element of a vector grown through CHmGrowUnwritten is left as the
    // memory holds it. Every other element is made as the vector makes it
    // (value-initialised when it grows by resize): this is no match for them.
    template <class U>
    void construct(U*, CHmUnwritten<U>) noexcept
    {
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
namespace CHmLargeVectorDetail {

// count elements that are CHmUnwritten<T>, for a vector to insert: the
// vector takes its room at once and steps its end over them, each made by
// the allocator's construct that makes nothing.
template <class T>
class UnwrittenRun
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = CHmUnwritten<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = const CHmUnwritten<T>*;
    using reference = CHmUnwritten<T>;

    explicit UnwrittenRun(std::size_t at) : m_at(difference_type(at)) {}

    reference operator*() const { return {}; }
    reference operator[](difference_type) const { return {}; }
    UnwrittenRun& operator++() { ++m_at; return *this; }
    UnwrittenRun operator++(int) { UnwrittenRun was = *this; ++m_at; return was; }
    UnwrittenRun& operator--() { --m_at; return *this; }
    UnwrittenRun operator--(int) { UnwrittenRun was = *this; --m_at; return was; }
    UnwrittenRun& operator+=(difference_type steps) { m_at += steps; return *this; }
    UnwrittenRun& operator-=(difference_type steps) { m_at -= steps; return *this; }
    friend UnwrittenRun operator+(UnwrittenRun run, difference_type steps) { return run += steps; }
    friend UnwrittenRun operator+(difference_type steps, UnwrittenRun run) { return run += steps; }
    friend UnwrittenRun operator-(UnwrittenRun run, difference_type steps) { return run -= steps; }
    friend difference_type operator-(const UnwrittenRun& a, const UnwrittenRun& b) { return a.m_at - b.m_at; }
    friend bool operator==(const UnwrittenRun& a, const UnwrittenRun& b) { return a.m_at == b.m_at; }
    friend bool operator!=(const UnwrittenRun& a, const UnwrittenRun& b) { return a.m_at != b.m_at; }
    friend bool operator<(const UnwrittenRun& a, const UnwrittenRun& b) { return a.m_at < b.m_at; }
    friend bool operator>(const UnwrittenRun& a, const UnwrittenRun& b) { return a.m_at > b.m_at; }
    friend bool operator<=(const UnwrittenRun& a, const UnwrittenRun& b) { return a.m_at <= b.m_at; }
    friend bool operator>=(const UnwrittenRun& a, const UnwrittenRun& b) { return a.m_at >= b.m_at; }

private:
    difference_type m_at;
};

} // namespace CHmLargeVectorDetail

// Grows vector to count elements without writing the new ones: they hold
// whatever the memory holds (zeros, on pages taken fresh) until the caller
// writes each of them, as it must before any is read. Growing a large table
// element by element on one thread, only for threads to write every element
// again, kept the other threads waiting. For elements copied as bytes and
// destroyed without work. The room is taken as any growth takes it (the
// elements there before are kept); only the new elements are left unmade.
template <class T>
void CHmGrowUnwritten(CHmLargeVector<T>& vector, std::size_t count)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (count <= vector.size()) {
        vector.resize(count);
        return;
    }
    using Run = CHmLargeVectorDetail::UnwrittenRun<T>;
    vector.insert(vector.end(), Run(vector.size()), Run(count));
}

// Gives back the resident memory of the room a vector has set aside beyond
// its elements, which stays its own: a page written again becomes resident
// again (zeroed). For a vector whose room was mapped on its own; the heap's
// blocks are left as they are. The room reaches to the end of its mapping:
// a block in huge pages is mapped to a whole number of them, and the last
// one, taken whole by the first write into it, holds on average a megabyte
// beyond the elements of a table made to its size.
template <class T>
void CHmReleaseSpare(CHmLargeVector<T>& vector)
{
    using Allocator = CHmLargeAllocator<T>;
    const std::size_t room = vector.capacity() * sizeof(T);
    if (room < Allocator::kMapped)
        return;
    constexpr std::size_t kPage = Allocator::kPage;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(vector.data());
    const std::uintptr_t used = (start + vector.size() * sizeof(T) + kPage - 1) / kPage * kPage;
    const std::uintptr_t end
        = start + (room >= Allocator::kLarge ? Allocator::Rounded(room) : Allocator::PageRounded(room));
    if (used < end)
        ::madvise(reinterpret_cast<void*>(used), end - used, MADV_DONTNEED);
}
