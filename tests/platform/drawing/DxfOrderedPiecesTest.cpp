// Pieces formatted on threads reach the writer whole and in order, however
// long each takes, and a failing piece stops the rest.

#include "drawing/OdDxfOrderedPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The text of piece n, long enough for its memory to be handed on.
QByteArray pieceText(std::size_t n)
{
    return QByteArray::number(qulonglong(n)).repeated(int(n % 7) + 1) + '\n';
}

// Some pieces take longer, so that later ones are done first.
void formatSlowly(std::size_t piece, QByteArray& bytes)
{
    if (piece % 13 == 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    bytes = pieceText(piece);
}

} // namespace

TEST(DxfOrderedPiecesTest, PiecesReachTheWriterInOrderOnAnyNumberOfThreads)
{
    const std::size_t kPieces = 500;
    for (const unsigned threads : {0u, 1u, 2u, 3u, 8u, 16u}) {
        SCOPED_TRACE(threads);
        std::vector<char> formatted(kPieces, 0);
        QByteArray written;
        odDxfWriteOrderedPieces(
            kPieces, threads,
            [&](unsigned worker, std::size_t piece, QByteArray& bytes) {
                EXPECT_LT(worker, std::max(threads, 1u));
                ++formatted[piece];
                formatSlowly(piece, bytes);
            },
            // Copied, as a file takes them: an empty array would otherwise
            // share the piece's memory, which goes on to a later piece.
            [&](const QByteArray& bytes) { written.append(bytes.constData(), bytes.size()); });
        QByteArray expected;
        for (std::size_t n = 0; n < kPieces; ++n)
            expected += pieceText(n);
        EXPECT_EQ(written, expected);
        // Each exactly once.
        EXPECT_EQ(std::count(formatted.begin(), formatted.end(), 1), std::ptrdiff_t(kPieces));
    }
}

TEST(DxfOrderedPiecesTest, AFailingPieceIsThrownAndNothingAfterItIsWritten)
{
    // Failing early, in the middle and as the last piece.
    for (const std::size_t failing : {std::size_t(0), std::size_t(137), std::size_t(299)}) {
        for (const unsigned threads : {1u, 4u, 8u}) {
            SCOPED_TRACE(std::to_string(failing) + " on " + std::to_string(threads));
            std::size_t writes = 0;
            QByteArray written;
            try {
                odDxfWriteOrderedPieces(
                    300, threads,
                    [&](unsigned, std::size_t piece, QByteArray& bytes) {
                        if (piece == failing)
                            throw std::runtime_error("piece " + std::to_string(piece));
                        formatSlowly(piece, bytes);
                    },
                    [&](const QByteArray& bytes) {
                        ++writes;
                        written.append(bytes.constData(), bytes.size());
                    });
                ADD_FAILURE() << "the failed piece was not reported";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "piece " + std::to_string(failing));
            }
            EXPECT_EQ(writes, failing);
            QByteArray expected;
            for (std::size_t n = 0; n < failing; ++n)
                expected += pieceText(n);
            EXPECT_EQ(written, expected);
        }
    }
}

TEST(DxfOrderedPiecesTest, AFailingWriteStopsTheThreadsAndIsThrown)
{
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        std::size_t writes = 0;
        EXPECT_THROW(odDxfWriteOrderedPieces(
                         1000, threads, [](unsigned, std::size_t piece, QByteArray& bytes) { bytes = pieceText(piece); },
                         [&](const QByteArray&) {
                             if (++writes == 40)
                                 throw std::runtime_error("disk full");
                         }),
                     std::runtime_error);
        EXPECT_EQ(writes, 40u);
    }
}
