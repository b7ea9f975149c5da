#pragma once

// Reads the objects of one section ahead, on a thread of its own, while the
// caller makes database objects of those already read: turning text into
// groups and making objects of groups then take about as long as the slower
// of the two, not their sum. The caller sees the objects, and any fault of
// the file, exactly where a reading on its own thread would have met them.
//
// The reading stops after the object that ends the section (0/ENDSEC, or a
// 0/SECTION or 0/EOF that stands in its place, or a first group that is no
// 0 group): the token reader is then where a plain reading would leave it.
// Until the prefetch is gone the token reader belongs to its thread.

#include "drawing/OdDxfGroup.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class OdDxfTokenReader;

class OdDxfObjectPrefetch
{
public:
    explicit OdDxfObjectPrefetch(OdDxfTokenReader& tokens);
    // Stops the reading thread (when it still runs) and waits for it.
    ~OdDxfObjectPrefetch();
    OdDxfObjectPrefetch(const OdDxfObjectPrefetch&) = delete;
    OdDxfObjectPrefetch& operator=(const OdDxfObjectPrefetch&) = delete;

    // The next object, as OdDxfTokenReader::readObject gives it; the list's
    // old content is taken back for reuse. False when the reader had no more
    // (see line()). A fault of the reader is thrown here, in its place.
    bool next(std::vector<OdDxfGroup>& groups);
    // The reader's line when next() answered false.
    int64_t line() const { return m_endLine; }
    // The bytes of the data read up to the objects handed out (by batches).
    std::size_t offset() const { return m_offset; }

    // Whether a section of that many bytes is better read ahead on this
    // machine (more than one core, and enough to read).
    static bool worthIt(std::size_t bytesLeft);

private:
    struct Batch
    {
        std::vector<std::vector<OdDxfGroup>> objects;
        std::size_t count = 0;
        std::exception_ptr fault;
        bool ended = false;  // readObject answered false after the objects
        int64_t endLine = 0;
        std::size_t offset = 0;
    };

    void run();
    static bool endsSection(const std::vector<OdDxfGroup>& object);

    OdDxfTokenReader& m_tokens;
    std::vector<Batch> m_batches;
    // Batches go round: the thread fills batch m_published % count, the
    // caller takes them in the same order and gives each back when it has
    // handed out its objects.
    std::size_t m_published = 0;
    std::size_t m_released = 0;
    std::size_t m_at = 0;  // the next object of the batch being taken
    bool m_stop = false;
    bool m_threadDone = false;  // the last batch is published
    bool m_finished = false;  // the caller has met the end or a fault
    int64_t m_endLine = 0;
    std::size_t m_offset = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};
