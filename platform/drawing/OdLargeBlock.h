#pragma once

// The large blocks that hold many small things of a drawing at once (packed
// groups, objects read): they grow from small (a drawing of a few objects)
// to the size of a huge page, which the kernel may then hand out whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

constexpr std::size_t kOdLargestBlock = 2 * 1024 * 1024;

// A block for at least bytes, after blocks of the sizes given; freed with
// std::free. The size taken is added to sizes.
inline void* odAllocateLargeBlock(std::size_t bytes, std::size_t firstSize, std::vector<std::size_t>& sizes)
{
    std::size_t size = sizes.empty() ? firstSize : std::min(sizes.back() * 2, kOdLargestBlock);
    size = std::max(size, bytes);
    void* block = nullptr;
    if (size >= kOdLargestBlock && size % kOdLargestBlock == 0) {
        block = std::aligned_alloc(kOdLargestBlock, size);
        if (block)
            ::madvise(block, size, MADV_HUGEPAGE);
    } else {
        block = std::malloc(size);
    }
    if (!block)
        throw std::bad_alloc();
    sizes.push_back(size);
    return block;
}

// Gives the whole pages of [at, at + bytes), the unused end of a block, back
// to the system; they read as zeros when next touched.
inline void odReleaseUnusedPages(void* at, std::size_t bytes)
{
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(at) + page - 1) / page * page;
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(at) + bytes) / page * page;
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}
