#pragma once

// Memory for a large file's bytes, read whole before a drawing is made of
// them. Most of the cost of reading a file into fresh memory is the system
// clearing each new page on first touch, one page after another on the
// reading thread: here the pages are taken on several threads at once before
// the bytes are copied in.

#include <QByteArray>
#include <QString>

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

// The bytes of the file at path read ahead, on a thread of their own, for a
// read of the same file later in this process: the program reads the drawing
// it was started with into memory while it sets itself up, before anything
// can read the drawing. One file at a time; a file that cannot be opened is
// left to whoever reads it.
void odReadFileBytesAhead(const QString& path);

// The bytes read ahead, waited for, when the open file fd is the file they
// were read from as it was then (the same file, size and time of change) and
// its whole content was read: taken once. False, leaving bytes alone, else
// (the bytes of another file stay for their own read).
bool odTakeFileBytesAhead(int fd, QByteArray& bytes);

// The bytes read ahead that nobody took are given back.
void odDropFileBytesAhead();
