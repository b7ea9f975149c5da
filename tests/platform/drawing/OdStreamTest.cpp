/*
 * Runs the drawing streams over memory, a fixed buffer and files on disk through the same put,
 * get, seek, copy and lend calls, then checks the file services built beside them. A stream
 * reports failure by throwing OdError, and one helper turns that into a result code so that it can
 * be compared like a value. File contents are checked by reading the disk with Qt, not with the
 * stream under test. Tests that need files ask for a folder by name and write their own input
 * first.
 */
#include "drawing/OdError.h"
#include "drawing/OdFileBuf.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdRxSystemServices.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <functional>

namespace {

// Only OdError is caught. Another exception type leaves this function and fails the test, and an
// action that returns normally counts as eOk.
OdResult codeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

// The marker text keeps a file that cannot be opened apart from one that opens and is empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(OdStreamTest, MemoryStreamWritesReadsSeeksAndTruncates)
{
    OdMemoryStreamPtr s = OdMemoryStream::createNew();
    s->putBytes("hello", 5);
    s->putByte('!');
    EXPECT_EQ(s->length(), 6u);
    // Six bytes were written, so the position equals the length, and that is what counts as the
    // end.
    EXPECT_TRUE(s->isEof());
    EXPECT_EQ(s->seek(1, OdDb::kSeekFromStart), 1u);
    EXPECT_EQ(s->getByte(), 'e');
    // An offset from the end is added to the length: 6 - 2 = 4, which leaves "o!" to read.
    EXPECT_EQ(s->seek(-2, OdDb::kSeekFromEnd), 4u);
    char two[2];
    s->getBytes(two, 2);
    EXPECT_EQ(QByteArray(two, 2), QByteArray("o!"));
    EXPECT_EQ(codeOf([&] { s->getByte(); }), eUnexpectedEndOfFile);
    // Positions run from 0 up to and including the length. Here -1 lies before the start, and one
    // past the end would be 7 in a stream of 6.
    EXPECT_EQ(codeOf([&] { s->seek(-1, OdDb::kSeekFromStart); }), eInvalidInput);
    EXPECT_EQ(codeOf([&] { s->seek(1, OdDb::kSeekFromEnd); }), eInvalidInput);

    s->seek(2, OdDb::kSeekFromStart);
    s->putBytes("LL", 2); // overwrite in the middle
    // The cut is made at the current position, 2 + 2 = 4, so "heLLo!" loses its last two
    // characters.
    s->truncate();
    EXPECT_EQ(s->bytes(), QByteArray("heLL"));

    // A short read reads nothing and keeps the position.
    s->seek(2, OdDb::kSeekFromStart);
    char many[10];
    EXPECT_EQ(codeOf([&] { s->getBytes(many, 10); }), eUnexpectedEndOfFile);
    EXPECT_EQ(s->tell(), 2u);
}

TEST(OdStreamTest, FlatStreamStaysInsideItsBuffer)
{
    // One byte and then seven fill the block exactly, so the ninth byte is the first to be
    // refused.
    char block[8] = {};
    OdFlatMemStreamPtr s = OdFlatMemStream::createNew(block, sizeof block);
    s->putByte(0x2A);
    s->putBytes("1234567", 7);
    EXPECT_EQ(codeOf([&] { s->putByte(0); }), eBufferTooSmall);
    EXPECT_EQ(block[0], 0x2A);
    EXPECT_EQ(QByteArray(block + 1, 7), QByteArray("1234567"));
    EXPECT_EQ(codeOf([&] { s->seek(9, OdDb::kSeekFromStart); }), eInvalidInput);
    s->seek(0, OdDb::kSeekFromStart);
    EXPECT_EQ(s->getByte(), 0x2A);
}

// An undo block: a flag byte followed by data, copied out of a library stream
// into a flat stream over the block and back again.
TEST(OdStreamTest, CopyDataToCopiesARangeAndEndsAtItsEnd)
{
    OdMemoryStreamPtr source = OdMemoryStream::createNew(QByteArray("....DATA...."));
    source->seek(4, OdDb::kSeekFromStart);
    const OdUInt64 from = source->tell();

    // One byte for the flag and four for the copied range.
    QByteArray block(1 + 4, '\0');
    OdFlatMemStreamPtr flat = OdFlatMemStream::createNew(block.data(), OdUInt64(block.size()));
    flat->putByte(7);
    // The end offset is exclusive: 4 to 8 copies four bytes, and the source is left standing at 8.
    source->copyDataTo(flat, from, from + 4);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the D
    // and A of DATA are hex digits.
    EXPECT_EQ(block, QByteArray("\x07" "DATA", 5));
    EXPECT_EQ(source->tell(), 8u);

    OdMemoryStreamPtr back = OdMemoryStream::createNew();
    flat->seek(0, OdDb::kSeekFromStart);
    EXPECT_EQ(flat->getByte(), 7);
    // Reading the flag moved the position to 1, so the range 1 to 5 holds just the data.
    flat->copyDataTo(back, flat->tell(), flat->length());
    EXPECT_EQ(back->bytes(), QByteArray("DATA"));

    // Refused are a range that ends before it starts and one that runs past the 12 bytes of the
    // source.
    EXPECT_EQ(codeOf([&] { source->copyDataTo(back, 5, 4); }), eInvalidInput);
    EXPECT_EQ(codeOf([&] { source->copyDataTo(back, 0, 99); }), eInvalidInput);
}

TEST(OdStreamTest, FileStreamsWriteAndReadBack)
{
    const QString path = OrlixTest::MakeFolder("streams") + "/Grüße.bin";
    {
        // No flush or close is called in this block. Letting go of the stream at its end must be
        // enough to put the bytes on disk.
        OdWrFileBufPtr out = OdWrFileBuf::createObject();
        out->open(path);
        EXPECT_EQ(out->fileName(), OdString(path));
        out->putBytes("abcdef", 6);
        out->seek(2, OdDb::kSeekFromStart);
        out->putByte('C');
    }
    EXPECT_EQ(readAll(path), QByteArray("abCdef"));

    OdRdFileBufPtr in = OdRdFileBuf::createObject();
    in->open(path);
    EXPECT_EQ(in->length(), 6u);
    in->seek(-1, OdDb::kSeekFromEnd);
    EXPECT_EQ(in->getByte(), 'f');
    EXPECT_TRUE(in->isEof());
    EXPECT_EQ(codeOf([&] { in->getByte(); }), eUnexpectedEndOfFile);

    // Writing again with "create always" starts from an empty file.
    OdWrFileBufPtr again = OdWrFileBuf::createObject();
    again->open(path);
    again->putByte('x');
    // The stream is still open when the file is read below, so the byte has to be pushed out
    // first.
    again->flush();
    EXPECT_EQ(readAll(path), QByteArray("x"));
}

TEST(OdStreamTest, AFileOpenForReadingLendsItsBytesFromWhereItStands)
{
    const QString path = OrlixTest::MakeFolder("mapped") + "/mapped.bin";
    {
        OdWrFileBufPtr out = OdWrFileBuf::createObject();
        out->open(path);
        // Written and read: no bytes are lent, they may still change.
        out->putBytes("0123456789", 10);
        // Starts at a wrong value to show that a refusal also sets the size to 0.
        OdUInt64 size = 99;
        EXPECT_EQ(out->mapRemaining(size), nullptr);
        EXPECT_EQ(size, 0u);
    }
    OdRdFileBufPtr in = OdRdFileBuf::createObject();
    in->open(path);
    in->seek(3, OdDb::kSeekFromStart);
    OdUInt64 size = 0;
    // Standing at 3 in a file of 10 bytes lends the remaining 7. Lending does not move the
    // position.
    const char* bytes = in->mapRemaining(size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(QByteArray(bytes, qsizetype(size)), QByteArray("3456789"));
    EXPECT_EQ(in->tell(), 3u);
    // Reading on by seeking: the block stays where it was.
    in->seek(8, OdDb::kSeekFromStart);
    EXPECT_EQ(in->getByte(), '8');
    // After reading the byte at 8 the position is 9, which is 9 - 3 = 6 bytes beyond the first
    // pointer, with 10 - 9 = 1 byte left.
    EXPECT_EQ(in->mapRemaining(size), bytes + 6);
    EXPECT_EQ(size, 1u);

    char buffer[4] = {'a', 'b', 'c', 'd'};
    // The third argument is the starting position, so 4 - 1 = 3 bytes remain.
    OdFlatMemStreamPtr flat = OdFlatMemStream::createNew(buffer, sizeof(buffer), 1);
    EXPECT_EQ(flat->mapRemaining(size), buffer + 1);
    EXPECT_EQ(size, 3u);

    // Streams that cannot lend their bytes say so.
    OdMemoryStreamPtr memory = OdMemoryStream::createNew(QByteArray("xyz"));
    EXPECT_EQ(memory->mapRemaining(size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(OdStreamTest, BytesLentStayReadableWhenAnotherProgramShortensTheFile)
{
    // A mapped file faults (a bus error) where another program has cut it
    // off; the bytes lent are the file's bytes as they were when lent.
    const QString path = OrlixTest::MakeFolder("shortened") + "/shortened.bin";
    const QByteArray content(256 * 1024, 'a');
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    OdRdFileBufPtr in = OdRdFileBuf::createObject();
    in->open(path);
    OdUInt64 size = 0;
    const char* bytes = in->mapRemaining(size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, OdUInt64(content.size()));
    // The stream stays open across the cut, since the lent pointer is still read afterwards.
    ASSERT_TRUE(QFile::resize(path, 0));
    EXPECT_EQ(QByteArray(bytes, qsizetype(size)), content);
}

TEST(OdStreamTest, FileOpenFailures)
{
    const QString folder = OrlixTest::MakeFolder("streams-fail");
    OdRdFileBufPtr in = OdRdFileBuf::createObject();
    EXPECT_EQ(codeOf([&] { in->open(folder + "/missing.dxf"); }), eCantOpenFile);
    // An empty name gets its own code, distinct from a file that is not there.
    EXPECT_EQ(codeOf([&] { in->open(OdString()); }), eNoFilename);

    QFile existing(folder + "/there.txt");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    OdWrFileBufPtr out = OdWrFileBuf::createObject();
    EXPECT_EQ(codeOf([&] { out->open(folder + "/there.txt", Oda::kShareDenyNo, Oda::kFileWrite, Oda::kCreateNew); }),
              eCantOpenFile);
    EXPECT_EQ(readAll(folder + "/there.txt"), QByteArray("keep"));

    // Opening an existing file for writing without truncation keeps its tail.
    out->open(folder + "/there.txt", Oda::kShareDenyNo, Oda::kFileWrite, Oda::kOpenExisting);
    // The stream starts at offset 0 and replaces one byte, so "keep" becomes "Keep". It is the
    // same object whose earlier open failed, so a failed open must leave it usable.
    out->putByte('K');
    out->close();
    EXPECT_EQ(readAll(folder + "/there.txt"), QByteArray("Keep"));
}

TEST(OdBasicSystemServicesTest, FilesAndFileFacts)
{
    OdStaticRxObject<OdBasicSystemServices> services;
    const QString folder = OrlixTest::MakeFolder("services");
    const QString empty = folder + "/empty.dxf";
    const QString missing = folder + "/missing.dxf";
    // Opening the temporary for writing creates the file, and its destructor closes it at the end
    // of the statement, leaving zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);

    EXPECT_EQ(codeOf([&] { services.createFile(OdString(), Oda::kFileRead, Oda::kShareDenyNo, Oda::kOpenExisting); }),
              eNoFilename);
    EXPECT_EQ(codeOf([&] { services.createFile(missing, Oda::kFileRead, Oda::kShareDenyNo, Oda::kOpenExisting); }),
              eCantOpenFile);
    EXPECT_FALSE(QFile::exists(missing)); // a failed read open creates nothing

    OdStreamBufPtr written = services.createFile(folder + "/new.bin", Oda::kFileWrite, Oda::kShareDenyNo,
                                                 Oda::kCreateAlways);
    written->putBytes("12345", 5);
    // The stream must be let go before the size is asked for, so that all five bytes are in the
    // file.
    written.release();
    EXPECT_EQ(services.getFileSize(folder + "/new.bin"), 5);
    EXPECT_EQ(services.getFileSize(empty), 0);
    // Absence is -1, for the size and both times, because 0 is a valid size.
    EXPECT_EQ(services.getFileSize(missing), -1);
    EXPECT_EQ(services.getFileMTime(missing), -1);
    EXPECT_EQ(services.getFileCTime(missing), -1);
    const OdInt64 now = QDateTime::currentSecsSinceEpoch();
    // An hour of slack tolerates differing clocks, yet a time given in milliseconds would still
    // fail.
    EXPECT_LE(std::llabs(services.getFileMTime(empty) - now), 3600);

    EXPECT_TRUE(services.accessFile(empty, Oda::kFileRead));
    EXPECT_TRUE(services.accessFile(empty, int(Oda::kFileWrite)));
    EXPECT_FALSE(services.accessFile(missing, Oda::kFileRead));
    EXPECT_TRUE(services.accessFile(missing, int(Oda::kFileWrite))); // can be created
    EXPECT_TRUE(services.accessFile(empty, 0));

    const OdString guid = services.createGuid();
    // 32 hex digits, 4 hyphens and 2 braces make 38.
    EXPECT_EQ(guid.getLength(), 38);
    EXPECT_EQ(guid.getAt(0), u'{');
    EXPECT_NE(guid, services.createGuid());
}

} // namespace
