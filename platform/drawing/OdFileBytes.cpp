#include "drawing/OdFileBytes.h"

#include "drawing/HmFileName.h"

#include "drawing/OdUsableCores.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// Runs work(share, begin, end) over shares of [0, size) on up to threads threads,
// this one among them, each share but the last a whole number of pages from
// data's first whole page; the first share takes the bytes before it too.
template <typename Work>
void shareOut(const char* data, std::size_t size, unsigned threads, std::size_t page, const Work& work)
{
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (base + page - 1) / page * page;
    const std::size_t head = std::min<std::size_t>(first - base, size);
    const std::size_t pages = (size - head) / page;
    std::vector<std::size_t> bounds(threads + 1);
    for (unsigned t = 0; t <= threads; ++t)
        bounds[t] = head + pages * t / threads * page;
    bounds[0] = 0;
    bounds[threads] = size;
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work, std::size_t(t), bounds[t], bounds[t + 1]);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do the rest.
    }
    work(std::size_t(0), bounds[0], bounds[1]);
    const std::size_t started = helpers.size() + 1;
    if (started < threads)
        work(started, bounds[started], bounds[threads]);
    for (std::thread& helper : helpers)
        helper.join();
}

// Large pages where the system offers them: a page taken, cleared and first
// read costs about the same whatever its size, so fewer is cheaper.
void adviseHugePages(char* data, std::size_t size)
{
    const std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t hugeFirst = (base + huge - 1) / huge * huge;
    const std::uintptr_t hugeLast = (base + size) / huge * huge;
    if (hugeLast > hugeFirst)
        ::madvise(reinterpret_cast<void*>(hugeFirst), hugeLast - hugeFirst, MADV_HUGEPAGE);
}

// The whole pages of [from, from + bytes), taken.
void takeWholePages(char* from, std::size_t bytes, std::size_t page)
{
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(from);
    const std::uintptr_t first = (base + page - 1) / page * page;
    const std::uintptr_t last = (base + bytes) / page * page;
    if (last > first)
        takePages(reinterpret_cast<char*>(first), last - first, page);
}

unsigned threadsFor(qsizetype size)
{
    const unsigned threads = std::min(odUsableCores(), kMostThreads);
    return size < kWorthwhileBytes ? 1 : threads;
}

} // namespace

QByteArray odFreshBytes(qsizetype size)
{
    // Exactly that size: resize() would round the block up to the next
    // power of two (256 MiB for a file of 181 MB).
    QByteArray bytes(size, Qt::Uninitialized);
    const unsigned threads = threadsFor(size);
    if (threads < 2)
        return bytes;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    char* const data = bytes.data();
    adviseHugePages(data, std::size_t(size));
    // Whole pages only: the partial ones at the ends are taken by the copy.
    shareOut(data, std::size_t(size), threads, page,
             [data, page](std::size_t, std::size_t begin, std::size_t end) {
                 takeWholePages(data + begin, end - begin, page);
             });
    return bytes;
}

QByteArray odReadFileAt(int fd, qint64 offset, qsizetype size)
{
    if (size <= 0)
        return QByteArray();
    QByteArray bytes(size, Qt::Uninitialized);
    char* const data = bytes.data();
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const unsigned threads = threadsFor(size);
    if (threads > 1)
        adviseHugePages(data, std::size_t(size));
    // Where the file ended for each share (or failed), SIZE_MAX where it
    // did not: set aside before the threads start, which then ask the heap
    // for nothing (a thread that did would get a heap of its own).
    std::vector<std::size_t> reached(threads, SIZE_MAX);
    // Each thread takes the pages of its share and copies the file's bytes
    // into them: the copying is shared out as the clearing is.
    shareOut(data, std::size_t(size), threads, page, [&](std::size_t share, std::size_t begin, std::size_t end) {
        if (threads > 1)
            takeWholePages(data + begin, end - begin, page);
        std::size_t at = begin;
        while (at < end) {
            const ssize_t got = ::pread(fd, data + at, end - at, off_t(offset) + off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            at += std::size_t(got);
        }
        if (at < end)
            reached[share] = at;
    });
    // The bytes up to the first place the file ended: a file shortened
    // meanwhile gives what it still held there.
    const std::size_t first = *std::min_element(reached.begin(), reached.end());
    if (first != SIZE_MAX)
        bytes.truncate(qsizetype(first));
    return bytes;
}

QByteArray odReadRemaining(QIODevice& device, qint64 expected)
{
    if (expected <= 0)
        return device.readAll();
    auto* const file = qobject_cast<QFileDevice*>(&device);
    if (file && file->handle() >= 0 && !file->isSequential()) {
        // Read where the file lies, on several threads, and the position
        // moved past what was read as a read of the device would have.
        const qint64 at = file->pos();
        QByteArray bytes = odReadFileAt(file->handle(), at, qsizetype(expected));
        if (file->seek(at + bytes.size())) {
            if (bytes.size() == expected)
                bytes += device.readAll();
            return bytes;
        }
        // A position the device refuses: read through it below instead.
        if (!file->seek(at))
            return bytes;
    }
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

namespace {

// A file's bytes read ahead (odReadFileBytesAhead).
struct BytesAhead
{
    std::mutex lock;
    // Reads the bytes; joined before they are looked at.
    std::thread reader;
    // The file as it was opened for the read.
    struct stat facts = {};
    // Whole, or empty: written by the reader.
    QByteArray bytes;
};

BytesAhead& bytesAhead()
{
    static auto* const ahead = new BytesAhead; // outlives whoever reads
    return *ahead;
}

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_size == other.st_size
        && one.st_mtim.tv_sec == other.st_mtim.tv_sec && one.st_mtim.tv_nsec == other.st_mtim.tv_nsec;
}

// The bytes of another read given back; called with ahead.lock held.
void drop(BytesAhead& ahead)
{
    if (ahead.reader.joinable())
        ahead.reader.join();
    ahead.bytes = QByteArray();
    ahead.facts = {};
}

} // namespace

void odReadFileBytesAhead(const QString& path)
{
    BytesAhead& ahead = bytesAhead();
    const std::lock_guard<std::mutex> lock(ahead.lock);
    drop(ahead);
    const int fd = ::open(HmFileName::Encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat facts = {};
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size <= 0) {
        ::close(fd);
        return;
    }
    ahead.facts = facts;
    try {
        ahead.reader = std::thread([&ahead, fd, facts] {
            QByteArray bytes = odReadFileAt(fd, 0, qsizetype(facts.st_size));
            // A file changed while it was read is left to its own read.
            struct stat after = {};
            if (bytes.size() != facts.st_size || ::fstat(fd, &after) != 0 || !sameFile(facts, after))
                bytes = QByteArray();
            ::close(fd);
            ahead.bytes = std::move(bytes);
        });
    } catch (const std::system_error&) {
        ::close(fd);
        ahead.facts = {};
    }
}

bool odTakeFileBytesAhead(int fd, QByteArray& bytes)
{
    BytesAhead& ahead = bytesAhead();
    const std::lock_guard<std::mutex> lock(ahead.lock);
    if (!ahead.reader.joinable() && ahead.bytes.isNull())
        return false;
    struct stat now = {};
    if (::fstat(fd, &now) != 0 || !sameFile(now, ahead.facts))
        return false;
    if (ahead.reader.joinable())
        ahead.reader.join();
    QByteArray taken = std::move(ahead.bytes);
    drop(ahead);
    if (taken.size() != now.st_size)
        return false;
    bytes = std::move(taken);
    return true;
}

void odDropFileBytesAhead()
{
    BytesAhead& ahead = bytesAhead();
    const std::lock_guard<std::mutex> lock(ahead.lock);
    drop(ahead);
}
