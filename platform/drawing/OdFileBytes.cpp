#include "drawing/OdFileBytes.h"

#include "drawing/OdUsableCores.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Below this one thread takes the pages: threads cost more than they save.
constexpr qsizetype kWorthwhileBytes = qsizetype(8) << 20;
// More threads gain little: the system's page lists are shared.
constexpr unsigned kMostThreads = 4;

// Pages taken by one call at most: while a call takes them it holds the
// process's address space for reading, and a thread that maps or unmaps
// memory (the program making its windows meanwhile, loading a library, the
// heap growing) waits for it, and so then do the other threads taking
// pages. A huge page at a time lets them in between.
constexpr std::size_t kPagesAtOnce = std::size_t(2) << 20;

void takePages(char* from, std::size_t bytes, std::size_t page)
{
#ifdef MADV_POPULATE_WRITE
    std::size_t taken = 0;
    while (taken < bytes) {
        // Up to the next huge page's start.
        const std::size_t into = (reinterpret_cast<std::uintptr_t>(from) + taken) % kPagesAtOnce;
        const std::size_t step = std::min(kPagesAtOnce - into, bytes - taken);
        if (::madvise(from + taken, step, MADV_POPULATE_WRITE) != 0)
            break;
        taken += step;
    }
    if (taken == bytes)
        return;
    from += taken;
    bytes -= taken;
#endif
    // A system without it: a write to each page takes it.
    for (std::size_t at = 0; at < bytes; at += page)
        static_cast<volatile char*>(from)[at] = 0;
}

} // namespace

QByteArray odFreshBytes(qsizetype size)
{
    // Exactly that size: resize() would round the block up to the next
    // power of two (256 MiB for a file of 181 MB).
    QByteArray bytes(size, Qt::Uninitialized);
    const unsigned threads = std::min(odUsableCores(), kMostThreads);
    if (size < kWorthwhileBytes || threads < 2)
        return bytes;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    char* const data = bytes.data();
    // Whole pages only: the partial ones at the ends are taken by the copy.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(data) + std::size_t(size)) / page * page;
    const std::size_t pages = (last - first) / page;
    // Large pages where the system offers them: a page taken, cleared and
    // first read costs about the same whatever its size, so fewer is cheaper.
    const std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t hugeFirst = (first + huge - 1) / huge * huge;
    const std::uintptr_t hugeLast = last / huge * huge;
    if (hugeLast > hugeFirst)
        ::madvise(reinterpret_cast<void*>(hugeFirst), hugeLast - hugeFirst, MADV_HUGEPAGE);
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; ++t) {
            const std::size_t begin = pages * t / threads;
            const std::size_t end = pages * (t + 1) / threads;
            helpers.emplace_back(takePages, reinterpret_cast<char*>(first + begin * page), (end - begin) * page, page);
        }
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do the rest.
    }
    takePages(reinterpret_cast<char*>(first), pages / threads * page, page);
    const std::size_t started = helpers.size() + 1;
    if (started < threads)
        takePages(reinterpret_cast<char*>(first + pages * started / threads * page),
                  (pages - pages * started / threads) * page, page);
    for (std::thread& helper : helpers)
        helper.join();
    return bytes;
}

QByteArray odReadRemaining(QIODevice& device, qint64 expected)
{
    if (expected <= 0)
        return device.readAll();
    QByteArray bytes = odFreshBytes(qsizetype(expected));
    qint64 done = 0;
    while (done < expected) {
        const qint64 read = device.read(bytes.data() + done, expected - done);
        if (read <= 0)
            break;
        done += read;
    }
    // A file another program shortens meanwhile gives what it still holds;
    // one that grows, all it holds now.
    bytes.truncate(qsizetype(done));
    if (done == expected)
        bytes += device.readAll();
    return bytes;
}
