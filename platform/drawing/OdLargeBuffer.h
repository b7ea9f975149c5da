#pragma once

// Large buffers filled at once, such as the undo data of a step on many
// objects: the system is asked to back them with huge pages, so that touching
// them the first time costs a fault every 2 MiB rather than every 4 KiB (a
// step on a million objects touches hundreds of megabytes). Only the whole
// huge pages inside the buffer are concerned; elsewhere this does nothing.

#include "drawing/OdLargeBlock.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

inline void odAdviseLargeBuffer(void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

// Room of bytes (a whole number of huge pages) mapped of its own and
// aligned to a huge page, asked to be backed by huge pages; its pages read
// as zeros. A huge page more is mapped and the parts before and after the
// aligned room are given back. Null when the system has no room; freed by
// munmap of the same bytes.
inline void* odMapHugeAligned(std::size_t bytes)
{
#if defined(__linux__)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    void* const block = ::mmap(nullptr, bytes + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
    if (aligned > start)
        ::munmap(block, aligned - start);
    ::munmap(reinterpret_cast<void*>(aligned + bytes), start + kHuge - aligned);
#if defined(MADV_HUGEPAGE)
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
#else
    (void)bytes;
    return nullptr;
#endif
}

// Gives bytes room for capacity bytes; a large new allocation is advised as
// above before anything touches it.
inline void odReserveLargeBuffer(QByteArray& bytes, qsizetype capacity)
{
    if (capacity <= bytes.capacity())
        return;
    QByteArray larger;
    larger.reserve(capacity);
    if (capacity >= (qsizetype(2) << 20))
        odAdviseLargeBuffer(larger.data(), std::size_t(capacity));
    if (!bytes.isEmpty())
        larger.append(bytes.constData(), bytes.size());
    bytes = std::move(larger);
}

// Gives bytes the size, the bytes added left as they come, to be written
// over at once.
inline void odResizeLargeBuffer(QByteArray& bytes, qsizetype size)
{
    odReserveLargeBuffer(bytes, size);
    bytes.resize(size);
}

// Room ahead in a list a read appends to one item at a time, where the rest
// of the read may bring up to more items: once the list is long and full,
// room for them all in one go (at least as many again as it holds). A long
// list is then not copied into one twice its size again and again, taking
// the pages of each copy anew; room never reached costs no memory. The room
// lies in large pages, a fault every 2 MiB instead of every 4 KiB as the
// read appends; odReleaseRoomAhead gives back what the read left unused of
// the last one it touched.
template <class T, class Alloc>
void odReserveAhead(std::vector<T, Alloc>& list, std::size_t more)
{
    constexpr std::size_t kLongList = std::size_t(1) << 14;
    if (list.size() < kLongList || list.size() < list.capacity())
        return;
    // Advised before anything is copied in: a page of it touched before
    // would keep its huge page's span in small pages.
    std::vector<T, Alloc> larger(list.get_allocator());
    larger.reserve(list.size() + std::max(list.size(), more));
    odAdviseLargeBuffer(larger.data(), larger.capacity() * sizeof(T));
    larger.insert(larger.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list.swap(larger);
}

// Gives the pages of a list's room past its last item back to the system.
template <class T, class Alloc>
void odReleaseRoomAhead(std::vector<T, Alloc>& list)
{
    if (list.capacity() > list.size())
        odReleaseUnusedPages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}
