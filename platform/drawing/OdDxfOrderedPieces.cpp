#include "drawing/OdDxfOrderedPieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Pieces a thread may format ahead of the one being written, per thread.
constexpr std::size_t kAheadPerThread = 4;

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
        for (std::size_t at = 0; at < m_pieces.size(); ++at) {
            QByteArray bytes;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [&] { return m_pieces[at].done; });
                if (m_pieces[at].error)
                    std::rethrow_exception(m_pieces[at].error);
                bytes.swap(m_pieces[at].bytes);
                m_written = at + 1;
            }
            m_room.notify_all();
            write(bytes);
            // Its memory goes to a piece to come.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_spare.push_back(std::move(bytes));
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
                m_room.wait(lock, [&] {
                    return m_stop || m_next >= m_pieces.size() || m_next < m_written + m_window;
                });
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
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_pieces[at].bytes.swap(bytes);
                m_pieces[at].error = error;
                m_pieces[at].done = true;
                // A failed piece ends the work: later ones would not be written.
                if (error)
                    m_stop = true;
            }
            m_ready.notify_one();
            if (error)
                m_room.notify_all();
        }
    }

    std::vector<Piece> m_pieces;
    const std::size_t m_window;
    const OdDxfPieceFormat& m_format;
    std::mutex m_mutex;
    std::condition_variable m_ready;  // a piece is done
    std::condition_variable m_room;  // a piece was written, or the work stops
    std::size_t m_next = 0;
    std::size_t m_written = 0;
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
