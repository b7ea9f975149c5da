#pragma once

// Memory for a large file's bytes, read whole before a drawing is made of
// them. Most of the cost of reading a file into fresh memory is the system
// clearing each new page on first touch, one page after another on the
// reading thread: here the pages are taken on several threads at once before
// the bytes are copied in.

#include <QByteArray>

class QIODevice;

// size bytes, uninitialised, their pages taken.
QByteArray odFreshBytes(qsizetype size);

// Up to size bytes of the open file fd from offset on, read without moving
// its position into memory taken as odFreshBytes takes it, each thread
// copying the bytes of the pages it took; fewer when the file ends sooner
// (the bytes up to where it first came short).
QByteArray odReadFileAt(int fd, qint64 offset, qsizetype size);

// The bytes of device from its position to its end, as readAll() gives
// them, into memory taken by odFreshBytes; expected: the bytes the device
// says are left.
QByteArray odReadRemaining(QIODevice& device, qint64 expected);
