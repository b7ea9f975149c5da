#pragma once

// Reads a large section of objects (ENTITIES, BLOCKS) of an ASCII DXF file on
// several threads, and hands the objects to one thread in file order.
//
// The section is cut into pieces at object starts: a line "0" followed by a
// line that is no group code can only be the code of a 0 group in a sound
// file. Each thread reads its piece with a token reader of its own, starting
// from the lines counted before the piece, so every group has the line a
// reading on one thread gives it. What a thread can do for an object without
// the database (classes, handles, packing its groups) a preparer does there.
//
// A piece is only handed out once the piece before it ended where it began:
// where a file fools the cut (a fault, a line that only looks like a 0
// group), the reading on several threads stops there and the caller's token
// reader is set to go on alone from the last object start known for sure. A
// fault of the file is thrown where the caller meets it, so its message and
// line are those of a reading on one thread.

#include "drawing/OdDxfGroup.h"
#include "drawing/OdDxfTextCodec.h"
#include "drawing/OdRxObject.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class OdDxfTokenReader;
class OdRxClass;

// An object a reading thread made ready: what the thread that joins the
// pieces needs to make it, its groups already packed.
struct OdDxfReadyObject
{
    OdDxfGroup head;  // its 0 group: the type, and the line
    const unsigned char* packed = nullptr;  // null: the groups are handed out as they are
    OdRxClass* rxClass = nullptr;  // null: a name no class reads
    OdRxObjectPtr made;  // the object made of it, for the joining thread to take
    uint64_t handle = 0;
    uint64_t owner = 0;  // the owner its groups name, 0 for none
    int leading = 0;  // the code of a leading handle group left out of the packed groups
    uint8_t role = 0;  // what the preparer made of its type, for the joining thread
    bool subclassed = false;  // it holds subclass markers
    bool attributes = false;  // a block reference that says attributes follow
};

class OdDxfObjectPreparer
{
public:
    virtual ~OdDxfObjectPreparer() = default;
    // Called on reading thread lane (1 to 7, one thread each) with an
    // object's groups, its 0 group first. True when ready holds the object,
    // its head taken from groups; false leaves the groups to the caller.
    virtual bool prepare(std::vector<OdDxfGroup>& groups, std::size_t lane, OdDxfReadyObject& ready) = 0;
};

class OdDxfParallelSection
{
public:
    // Starts reading the section the token reader stands at the start of
    // (right after its name), when that is worth it: an ASCII file, enough
    // bytes left, more than one core. Null otherwise. data and size are the
    // reader's; the preparer lives longer than the section. versionName and
    // codePage are the file's $ACADVER and $DWGCODEPAGE so far.
    static std::unique_ptr<OdDxfParallelSection> start(OdDxfTokenReader& tokens, const char* data, std::size_t size,
                                                       OdDxfObjectPreparer& preparer, const QByteArray& versionName,
                                                       const QByteArray& codePage);
    // Stops the threads and waits for them.
    ~OdDxfParallelSection();
    OdDxfParallelSection(const OdDxfParallelSection&) = delete;
    OdDxfParallelSection& operator=(const OdDxfParallelSection&) = delete;

    // The next object: ready is set (valid until the next call; its object
    // is the caller's to take) when it was made ready, else its groups are swapped into groups and ready is null.
    // False when the threads have nothing more: the token reader is then set
    // at the next object for reading on alone (the end of the section, or
    // where the pieces could not be trusted). A fault is thrown in its place.
    bool next(OdDxfReadyObject*& ready, std::vector<OdDxfGroup>& groups);
    // The bytes of the data read up to the piece being handed out.
    std::size_t offset() const { return m_offset; }

    // For tests: 0 keeps the usual rule; SIZE_MAX never reads on several
    // threads; any other size always does, with pieces of about that size.
    static void setPieceBytesForTests(std::size_t bytes);
    // For benchmarks: the most threads a section is read on (1 to 7); 0
    // keeps the usual number.
    static void setMostThreads(unsigned threads);

    // The byte offset of the first object start at or after from, or size
    // when there is none. Exposed for tests.
    static std::size_t objectStartAfter(const char* data, std::size_t size, std::size_t from);
    // The line ends in [from, to).
    static int64_t countLines(const char* from, const char* to);

private:
    struct Piece
    {
        std::size_t index = 0;  // in the section
        std::size_t begin = 0;
        std::size_t end = 0;
        int64_t lines = 0;  // lines before begin, once linesKnown
        int64_t count = -1;  // lines in the piece, -1 until counted
        bool linesKnown = false;
        std::vector<OdDxfReadyObject> ready;
        std::size_t readyCount = 0;
        std::vector<std::vector<OdDxfGroup>> kept;
        std::size_t keptCount = 0;
        std::exception_ptr fault;
        bool sectionEnds = false;  // an object that ends the section stands at next
        std::size_t next = 0;  // where the object after the piece's last starts
        int64_t nextLines = 0;
        bool done = false;
    };

    OdDxfParallelSection(OdDxfTokenReader& tokens, const char* data, std::size_t size, OdDxfObjectPreparer& preparer,
                         std::size_t pieceBytes);
    void run(std::size_t lane, const QByteArray& versionName, const QByteArray& codePage, bool utf8);
    void read(Piece& piece, OdDxfTokenReader& reader, std::size_t lane);
    void stop();
    // Works out the lines before the pieces whose earlier pieces are counted.
    void resolveLines();
    // Sets the caller's reader at an object start and ends the handing out.
    void finishAt(std::size_t offset, int64_t lines);

    OdDxfTokenReader& m_tokens;
    const char* m_data;
    std::size_t m_size;
    OdDxfObjectPreparer& m_preparer;
    std::size_t m_pieceBytes;
    std::size_t m_firstPieceBytes = 0;
    std::size_t m_lastPieceBytes = 0;
    std::vector<Piece> m_pieces;  // a ring: piece k is m_pieces[k % size]

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_taken = 0;  // pieces handed to threads
    std::size_t m_consumed = 0;  // pieces handed out by next()
    std::size_t m_nextBegin = 0;  // where the next piece to take begins
    // Pieces before m_resolvedPiece have their lines counted; m_resolvedLines
    // are the lines before it.
    std::size_t m_resolvedPiece = 0;
    int64_t m_resolvedLines = 0;
    bool m_allTaken = false;  // the last piece reaches the end of the data
    bool m_stop = false;
    std::atomic<bool> m_stopping{false};  // m_stop, for the threads to look at without the lock
    // The last piece of use: the first that ends the reading.
    std::atomic<std::size_t> m_lastUseful{SIZE_MAX};

    std::size_t m_at = 0;  // in the piece being handed out
    std::size_t m_keptAt = 0;
    bool m_pieceDone = false;  // the piece being handed out is read
    bool m_finished = false;
    std::size_t m_offset = 0;
    std::vector<std::thread> m_threads;
};
