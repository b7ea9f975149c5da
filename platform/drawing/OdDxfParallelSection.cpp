/*
 * Worker threads cut a text section into pieces at likely object starts and parse them side by
 * side, while next() hands out the results in file order. Under m_mutex a worker takes a slot of
 * the m_pieces ring; it counts the piece's lines, waits until the counts before it give its first
 * line number, then reads without the lock. The piece is the worker's until done is set, then the
 * caller's until m_consumed moves on. At the section's end, or where a piece did not stop at its
 * cut, the threads are joined and the caller's token reader is placed to go on from there.
 */
#include "drawing/OdDxfParallelSection.h"

#include "drawing/OdDxfGroupPack.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdUsableCores.h"

#include <QLatin1String>

#include <algorithm>
#include <atomic>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Below this a section is read on one thread: threads cost more than they save.
constexpr std::size_t kWorthwhileBytes = 4 << 20;
// Pieces small enough to keep the threads evenly busy to the end of the
// section, large enough that cutting and counting lines are a trifle.
constexpr std::size_t kPieceBytes = 1 << 20;
// The first pieces are smaller: the joining thread starts sooner, and a short
// section (the BLOCKS of most drawings) reads little past its end.
constexpr std::size_t kFirstPieceBytes = 32 << 10;
// More threads than this gain little: the thread that joins is the limit.
constexpr unsigned kMostThreads = 4;
static_assert(kMostThreads < OdDxfGroupPack::kLanes, "each thread has a lane of its own, lane 0 is the caller's");

std::atomic<std::size_t> g_testPieceBytes{0};
std::atomic<unsigned> g_mostThreads{0};

// Carriage return is a blank here, so the line "0\r" of a file with \r\n line ends still trims to
// "0".
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line at from without its end and the blanks a code may have about it.
std::string_view trimmedLine(const char* from, const char* end)
{
    while (from != end && isBlank(*from))
        ++from;
    while (end != from && isBlank(end[-1]))
        --end;
    return std::string_view(from, std::size_t(end - from));
}

// Whether the token reader would read the line as a group code.
bool isCode(std::string_view s)
{
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const char* lineEnd(const char* from, const char* end)
{
    const void* found = std::memchr(from, '\n', std::size_t(end - from));
    return found ? static_cast<const char*>(found) : end;
}

bool endsSection(const std::vector<OdDxfGroup>& object)
{
    if (object.empty() || object.front().code() != 0)
        return true;
    const QString& type = object.front().toString();
    return type == QLatin1String("ENDSEC") || type == QLatin1String("SECTION") || type == QLatin1String("EOF");
}

} // namespace

void OdDxfParallelSection::setPieceBytesForTests(std::size_t bytes)
{
    g_testPieceBytes = bytes;
}

// Zero brings back the default of kMostThreads. The cap leaves lane 0 to the caller, as run() is
// given lanes from 1 up.
void OdDxfParallelSection::setMostThreads(unsigned threads)
{
    g_mostThreads = std::min<unsigned>(threads, OdDxfGroupPack::kLanes - 1);
}

std::size_t OdDxfParallelSection::objectStartAfter(const char* data, std::size_t size, std::size_t from)
{
    const char* const end = data + size;
    if (from >= size)
        return size;
    // From the start of the next line on.
    const char* line = lineEnd(data + from, end);
    while (line != end) {
        ++line;
        const char* const lineStop = lineEnd(line, end);
        if (lineStop == end)
            break;
        if (trimmedLine(line, lineStop) == "0") {
            const char* const value = lineStop + 1;
            if (value != end && !isCode(trimmedLine(value, lineEnd(value, end))))
                return std::size_t(line - data);
        }
        line = lineStop;
    }
    return size;
}

int64_t OdDxfParallelSection::countLines(const char* from, const char* to)
{
    int64_t count = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time: each byte lane counts its line ends (down from
    // 0, a match being -1) for up to 255 rounds before they are added up.
    const __m128i newline = _mm_set1_epi8('\n');
    while (to - from >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (int i = 0; i < 255 && to - from >= 16; ++i, from += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            lanes = _mm_add_epi8(lanes, _mm_cmpeq_epi8(bytes, newline));
        }
        // Subtracting from zero turns the steps of -1 into counts of up to 255. Each half then
        // sums to at most 8 * 255 = 2040, so the sixteen bits at index 4 hold the whole upper sum.
        const __m128i sums = _mm_sad_epu8(_mm_sub_epi8(_mm_setzero_si128(), lanes), _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    // Eight bytes at a time: a byte of the word is 0x80 where it is a line end.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    while (to - from >= 8) {
        // Byte sums of up to 255 words before they are added up.
        uint64_t sums = 0;
        for (int i = 0; i < 255 && to - from >= 8; ++i, from += 8) {
            uint64_t word;
            std::memcpy(&word, from, 8);
            const uint64_t x = word ^ (kOnes * '\n');
            // A line end gives x = 0 in its byte, and 0 + 0x7F leaves the top bit clear. An 'A'
            // gives 0x41 ^ 0x0A = 0x4B, and 0x4B + 0x7F = 0xCA sets it. No byte sum exceeds 0xFE,
            // so nothing carries into the next byte.
            const uint64_t nonZero = ((x & kLow7) + kLow7) | x;
            sums += (~nonZero >> 7) & kOnes;
        }
        const uint64_t pairs = (sums & 0x00FF00FF00FF00FFull) + ((sums >> 8) & 0x00FF00FF00FF00FFull);
        // The multiplication gathers the four 16-bit sums in the top sixteen bits; their total is
        // at most 2040 and cannot overflow them.
        count += int64_t((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; from != to; ++from)
        count += *from == '\n';
    return count;
}

std::unique_ptr<OdDxfParallelSection> OdDxfParallelSection::start(OdDxfTokenReader& tokens, const char* data,
                                                                  std::size_t size, OdDxfObjectPreparer& preparer,
                                                                  const QByteArray& versionName,
                                                                  const QByteArray& codePage)
{
    // Cuts are looked for by text lines, and the first piece begins at the reader's offset, which
    // therefore has to be the start of a group.
    if (tokens.isBinary() || !tokens.isBetweenGroups())
        return nullptr;
    const std::size_t forced = g_testPieceBytes;
    const unsigned cores = odUsableCores();
    const unsigned most = g_mostThreads;
    unsigned threads = std::min(cores, most ? most : kMostThreads);
    std::size_t pieceBytes = kPieceBytes;
    // SIZE_MAX as the test size turns parallel reading off. Another nonzero size is used as the
    // piece size with three threads, whatever the cores and the length of the data.
    if (forced == SIZE_MAX)
        return nullptr;
    if (forced) {
        pieceBytes = forced;
        threads = 3;
    } else if (cores < 2 || size - tokens.offset() < kWorthwhileBytes) {
        return nullptr;
    }
    std::unique_ptr<OdDxfParallelSection> section(new OdDxfParallelSection(tokens, data, size, preparer, pieceBytes));
    section->m_firstPieceBytes = std::min(pieceBytes, kFirstPieceBytes);
    // Sized before the first thread starts and not changed here afterwards, because workers keep
    // pointers into the ring. Four threads get 2 * 4 + 2 = 10 slots.
    section->m_pieces.resize(2 * threads + 2);
    const bool utf8 = tokens.textCodec().isUtf8();
    // If a thread cannot be created, the section's destructor stops and joins those already
    // running.
    for (unsigned i = 0; i < threads; ++i)
        section->m_threads.emplace_back(
            [s = section.get(), i, versionName, codePage, utf8] { s->run(i + 1, versionName, codePage, utf8); });
    return section;
}

OdDxfParallelSection::OdDxfParallelSection(OdDxfTokenReader& tokens, const char* data, std::size_t size,
                                           OdDxfObjectPreparer& preparer, std::size_t pieceBytes)
    : m_tokens(tokens), m_data(data), m_size(size), m_preparer(preparer), m_pieceBytes(pieceBytes),
      m_nextBegin(tokens.offset()), m_resolvedLines(tokens.linesRead()), m_offset(tokens.offset())
{
}

OdDxfParallelSection::~OdDxfParallelSection()
{
    stop();
}

void OdDxfParallelSection::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Two flags for one purpose: m_stop is tested under the mutex by waiting threads,
        // m_stopping by read(), which runs without it. Calling stop() again does no harm, since
        // joined threads are skipped.
        m_stop = true;
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void OdDxfParallelSection::run(std::size_t lane, const QByteArray& versionName, const QByteArray& codePage, bool utf8)
{
    // The reader spans all the data and not one piece, because an object that begins before a cut
    // may run past it.
    OdDxfTokenReader reader(m_data, m_size);
    // A code page's converter keeps state while it converts: one per thread.
    if (!utf8)
        reader.setTextEncoding(versionName, codePage);
    reader.setKeepRawStrings(m_tokens.keepsRawStrings());
    for (;;) {
        Piece* piece = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_allTaken || m_taken - m_consumed < m_pieces.size(); });
            if (m_stop || m_allTaken)
                return;
            piece = &m_pieces[m_taken % m_pieces.size()];
            piece->begin = m_nextBegin;
            piece->count = -1;
            piece->linesKnown = false;
            // Sizes double up to the limit: after a piece of 32 KiB come 64 KiB, 128 KiB and so on
            // to 1 MiB.
            const std::size_t bytes = std::min(m_pieceBytes, std::max(m_firstPieceBytes, m_lastPieceBytes * 2));
            m_lastPieceBytes = bytes;
            piece->index = m_taken;
            // The cut is made under the lock, as the next piece taken begins where this one ends.
            piece->end = m_size - m_nextBegin <= bytes ? m_size : objectStartAfter(m_data, m_size, m_nextBegin + bytes);
            piece->done = false;
            m_nextBegin = piece->end;
            m_allTaken = piece->end >= m_size;
            ++m_taken;
        }
        // The lines before a piece are those before the one before it and in
        // it: each thread counts its own piece, the first touch of its bytes.
        const int64_t count = countLines(m_data + piece->begin, m_data + piece->end);
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            piece->count = count;
            resolveLines();
            m_changed.notify_all();
            // Pieces before this one are counted by their threads before those wait here, so the
            // line number comes without waiting for any piece to be read. All waits share
            // m_changed with different conditions, which is why notify_all is used.
            m_changed.wait(lock, [this, piece] { return piece->linesKnown || m_stop; });
            if (!piece->linesKnown)
                return;
        }
        read(*piece, reader, lane);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            piece->done = true;
            // Nothing after a piece that ends the reading is of use.
            if (piece->fault || piece->sectionEnds || piece->next != piece->end) {
                m_allTaken = true;
                // The mark is only lowered: if piece 5 fails and piece 3 then meets the section's
                // end, it goes from 5 to 3. Pieces after the mark break off in read(), while those
                // before it are still read in full because the caller needs them.
                if (piece->index < m_lastUseful)
                    m_lastUseful = piece->index;
            }
        }
        m_changed.notify_all();
    }
}

// Needs m_mutex held. Carries the running line total over the pieces in order and stops at the
// first one not yet counted, whose own start is known by then. With 100 lines before and counts of
// 40, none yet and 25, the first two pieces start after 100 and 140 lines; once the second counts
// 10, the third starts after 150.
void OdDxfParallelSection::resolveLines()
{
    while (m_resolvedPiece < m_taken) {
        Piece& piece = m_pieces[m_resolvedPiece % m_pieces.size()];
        if (!piece.linesKnown) {
            piece.lines = m_resolvedLines;
            piece.linesKnown = true;
        }
        if (piece.count < 0)
            return;
        m_resolvedLines += piece.count;
        ++m_resolvedPiece;
    }
}

void OdDxfParallelSection::read(Piece& piece, OdDxfTokenReader& reader, std::size_t lane)
{
    piece.readyCount = 0;
    piece.keptCount = 0;
    piece.fault = nullptr;
    piece.sectionEnds = false;
    std::size_t at = piece.begin;
    int64_t lines = piece.lines;
    reader.restartAt(at, lines);
    std::vector<OdDxfGroup> groups;
    try {
        // An object that starts before the end is read whole, so at may pass piece.end. The
        // piece's next then differs from its end, which tells next() that the cut was not at an
        // object's start.
        while (at < piece.end) {
            if (m_stopping.load(std::memory_order_relaxed) || piece.index > m_lastUseful.load(std::memory_order_relaxed))
                break;
            // The ending object is not stored and at stays at its start, so the caller's token
            // reader will read it again itself.
            if (!reader.readObject(groups) || endsSection(groups)) {
                piece.sectionEnds = true;
                break;
            }
            if (piece.ready.size() <= piece.readyCount) {
                if (piece.ready.empty())
                    piece.ready.reserve(256);
                piece.ready.emplace_back();
            }
            OdDxfReadyObject& ready = piece.ready[piece.readyCount];
            // A null packed tells next() to take the object from kept, whose entries stand in the
            // same order. An object prepared with success must therefore have packed set, or the
            // later kept entries would be handed out in the wrong places.
            if (!m_preparer.prepare(groups, lane, ready)) {
                ready.packed = nullptr;
                if (piece.kept.size() <= piece.keptCount)
                    piece.kept.emplace_back();
                piece.kept[piece.keptCount++].swap(groups);
            }
            ++piece.readyCount;
            at = reader.nextObjectOffset();
            lines = reader.linesBeforeNextObject();
        }
    } catch (...) {
        piece.fault = std::current_exception();
    }
    piece.next = at;
    piece.nextLines = lines;
}

void OdDxfParallelSection::finishAt(std::size_t offset, int64_t lines)
{
    m_finished = true;
    // The threads are joined before the token reader is moved.
    stop();
    m_tokens.restartAt(offset, lines);
}

bool OdDxfParallelSection::next(OdDxfReadyObject*& ready, std::vector<OdDxfGroup>& groups)
{
    for (;;) {
        if (m_finished)
            return false;
        Piece& piece = m_pieces[m_consumed % m_pieces.size()];
        // Remembered for the piece, so the lock is taken once per piece and not for each object.
        if (!m_pieceDone) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The test of m_taken keeps a done flag left in the slot from an earlier round from
            // being taken for the new piece's.
            m_changed.wait(lock, [&] { return (m_taken > m_consumed && piece.done) || (m_allTaken && m_taken == m_consumed); });
            if (m_taken == m_consumed) {
                // finishAt() locks the mutex again through stop(), so holding it here would block
                // this thread for good.
                lock.unlock();
                finishAt(m_nextBegin, m_resolvedLines);
                return false;
            }
            m_pieceDone = true;
        }
        if (m_at < piece.readyCount) {
            OdDxfReadyObject& object = piece.ready[m_at++];
            m_offset = piece.begin;
            if (object.packed) {
                // The pointer leads into the piece's slot and holds only until the next call,
                // which may give the slot back to the workers.
                ready = &object;
            } else {
                ready = nullptr;
                groups.swap(piece.kept[m_keptAt++]);
            }
            return true;
        }
        // Looked at after the objects are handed out, so a fault appears at its place in the file.
        // A fault in a piece behind the section's end is never thrown, as the caller finishes
        // before reaching it.
        if (piece.fault) {
            m_finished = true;
            stop();
            std::rethrow_exception(piece.fault);
        }
        if (piece.sectionEnds || piece.next != piece.end) {
            finishAt(piece.next, piece.nextLines);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_consumed;
        }
        m_at = 0;
        m_keptAt = 0;
        m_pieceDone = false;
        m_changed.notify_all();
    }
}
