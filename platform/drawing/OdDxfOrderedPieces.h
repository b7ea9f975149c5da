#pragma once

// Formats the numbered pieces of a file on several threads and hands their
// bytes to the calling thread in order, so that what is written is the same
// as formatting them one after the other. Only a few pieces are ahead of the
// one being written at any time, so the memory held stays small whatever the
// file's size.
//
// A piece that fails (its formatter throws) or a write that fails stops the
// work: the threads are joined and the first failure in file order is thrown
// on the calling thread; nothing after it is written.

#include <QByteArray>

#include <cstddef>
#include <functional>

// Formats piece into bytes on formatting thread worker (0 .. threads - 1);
// called for each piece exactly once. On entry bytes holds memory of a piece
// written before, to be reused: its content has no meaning.
using OdDxfPieceFormat = std::function<void(unsigned worker, std::size_t piece, QByteArray& bytes)>;
// Hands on a piece's bytes, on the calling thread, in the pieces' order.
using OdDxfPieceWrite = std::function<void(const QByteArray& bytes)>;

void odDxfWriteOrderedPieces(std::size_t pieces, unsigned threads, const OdDxfPieceFormat& format,
                             const OdDxfPieceWrite& write);
