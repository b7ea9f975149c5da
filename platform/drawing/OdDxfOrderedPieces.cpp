#include "drawing/OdDxfOrderedPieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Pieces a thread may format ahead of the one being written, per thread:
// enough that the others keep busy while one of them waits for a processor
// on a loaded machine, holding the piece to be written next.
constexpr std::size_t kAheadPerThread = 8;

struct Piece
{
    QByteArray bytes;
    std::exception_ptr error;
    bool done = false;
};

class OrderedPieces
{
public:
    OrderedPieces(std::size_t count, unsigned threads, const OdDxfPieceFormat& format)
        : m_pieces(count), m_window(std::max<std::size_t>(threads, 1) * kAheadPerThread), m_format(format)
    {
        m_threads.reserve(threads);
        try {
            for (unsigned worker = 0; worker < threads; ++worker)
                m_threads.emplace_back([this, worker] { work(worker); });
        } catch (...) {
            stopAndJoin();
            throw;
        }
    }
    // Stops whatever is left and joins: no thread outlives the pieces.
    ~OrderedPieces() { stopAndJoin(); }
    OrderedPieces(const OrderedPieces&) = delete;
    OrderedPieces& operator=(const OrderedPieces&) = delete;

    void stopAndJoin()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_room.notify_all();
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

    void writeAll(const OdDxfPieceWrite& write)
    {
        QByteArray bytes;
        for (std::size_t at = 0; at < m_pieces.size(); ++at) {
            bool wake = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The memory of the piece written last goes to a piece to come.
                if (at > 0)
                    m_spare.push_back(std::move(bytes));
                if (!m_pieces[at].done) {
                    m_writerWaitsFor = at;
                    m_ready.wait(lock, [&] { return m_pieces[at].done; });
                    m_writerWaitsFor = kNoPiece;
                }
                if (m_pieces[at].error)
                    std::rethrow_exception(m_pieces[at].error);
                bytes = std::move(m_pieces[at].bytes);
                m_written = at + 1;
                wake = m_roomWaiters > 0;
            }
            // One more piece may be formatted now: one thread is enough to
            // wake, and none when all are busy. Waking them all for every
            // piece kept the writer waiting on the wake-ups themselves.
            if (wake)
                m_room.notify_one();
            write(bytes);
        }
    }

private:
    void work(unsigned worker)
    {
        for (;;) {
            std::size_t at = 0;
            QByteArray bytes;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                const auto mayGo = [&] {
                    return m_stop || m_next >= m_pieces.size() || m_next < m_written + m_window;
                };
                if (!mayGo()) {
                    ++m_roomWaiters;
                    m_room.wait(lock, mayGo);
                    --m_roomWaiters;
                }
                if (m_stop || m_next >= m_pieces.size())
                    return;
                at = m_next++;
                if (!m_spare.empty()) {
                    bytes.swap(m_spare.back());
                    m_spare.pop_back();
                }
            }
            std::exception_ptr error;
            try {
                m_format(worker, at, bytes);
            } catch (...) {
                error = std::current_exception();
            }
            bool wakeWriter = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_pieces[at].bytes.swap(bytes);
                m_pieces[at].error = error;
                m_pieces[at].done = true;
                wakeWriter = m_writerWaitsFor == at;
                // A failed piece ends the work: later ones would not be written.
                if (error)
                    m_stop = true;
            }
            if (wakeWriter)
                m_ready.notify_one();
            if (error)
                m_room.notify_all();
        }
    }

    static constexpr std::size_t kNoPiece = ~std::size_t(0);

    std::vector<Piece> m_pieces;
    const std::size_t m_window;
    const OdDxfPieceFormat& m_format;
    std::mutex m_mutex;
    std::condition_variable m_ready;  // a piece is done
    std::condition_variable m_room;  // a piece was written, or the work stops
    std::size_t m_next = 0;
    std::size_t m_written = 0;
    // The piece the writing thread waits for, and how many formatting
    // threads wait for room: each side wakes the other only when it waits.
    std::size_t m_writerWaitsFor = kNoPiece;
    std::size_t m_roomWaiters = 0;
    bool m_stop = false;
    // The memory of pieces written, for pieces to come.
    std::vector<QByteArray> m_spare;
    std::vector<std::thread> m_threads;
};

} // namespace

void odDxfWriteOrderedPieces(std::size_t pieces, unsigned threads, const OdDxfPieceFormat& format,
                             const OdDxfPieceWrite& write)
{
    if (threads == 0) {
        QByteArray bytes;
        for (std::size_t at = 0; at < pieces; ++at) {
            format(0, at, bytes);
            write(bytes);
        }
        return;
    }
    OrderedPieces work(pieces, threads, format);
    work.writeAll(write);
}
