// A large file's bytes are read into memory whose pages several threads took
// first: whatever the size, the bytes are the device's, and a file that
// shrinks or grows while it is read gives what it holds, as readAll() does.

#include "drawing/OdFileBuf.h"
#include "drawing/OdFileBytes.h"
#include "drawing/OdRxObjectImpl.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <iterator>

#include <gtest/gtest.h>

namespace {

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4096) & 0xFF);
    return bytes;
}

} // namespace

TEST(FileBytesTest, TheBytesAreTheDevicesWhateverTheSizeAndAFileThatChangesGivesWhatItHolds)
{
    // Sizes about a page and about the size from which threads take pages.
    const qsizetype sizes[] = {0, 1, 4095, 4097, (8 << 20) - 1, (8 << 20) + 4097, (20 << 20) + 3};
    // How many bytes the device says are left beside those it holds.
    const qsizetype saidMinusHeld[] = {0, 5000, -5000};
    for (const qsizetype size : sizes) {
        const QByteArray held = pattern(size);
        for (const qsizetype said : saidMinusHeld) {
            SCOPED_TRACE(testing::Message() << size << " held, " << said << " more said");
            QBuffer device;
            device.setData(held);
            ASSERT_TRUE(device.open(QIODevice::ReadOnly));
            EXPECT_TRUE(odReadRemaining(device, std::max<qint64>(size + said, 0)) == held);
        }
        const QByteArray fresh = odFreshBytes(size);
        EXPECT_EQ(fresh.size(), size);
    }
}

TEST(FileBytesTest, AFileReadOnThreadsIsItsBytesFromTheOffsetAndAShortOneGivesWhatItHolds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray held = pattern((20 << 20) + 4097);
    const QString path = folder.filePath(QStringLiteral("bytes.dxf"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(held), held.size());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    struct Case
    {
        qint64 offset;
        qsizetype size;  // asked for
    };
    // Sizes below and above the size from which threads share the work,
    // offsets off a page, and asks that reach beyond the file's end.
    const Case cases[] = {{0, 0},           {0, 1},
                          {0, 4095},        {3, (8 << 20) - 1},
                          {0, held.size()}, {4097, held.size() - 4097},
                          {5000, (9 << 20)}, {0, held.size() + 5000},
                          {(12 << 20) + 1, (12 << 20)}, {held.size(), 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes asked from " << c.offset);
        const QByteArray expected = held.mid(c.offset, c.size);
        EXPECT_TRUE(odReadFileAt(file.handle(), c.offset, c.size) == expected);
        // The device's position is untouched.
        EXPECT_EQ(file.pos(), 0);
    }
    // Read through the device from a position, the position moves to its end.
    ASSERT_TRUE(file.seek(12345));
    EXPECT_TRUE(odReadRemaining(file, held.size() - 12345) == held.mid(12345));
    EXPECT_EQ(file.pos(), held.size());
    // The device saying more than the file holds, or less.
    for (const qint64 said : {qint64(held.size()) + 5000, qint64(held.size()) - (10 << 20)}) {
        ASSERT_TRUE(file.seek(0));
        EXPECT_TRUE(odReadRemaining(file, said) == held);
    }
}

// A file's bytes read ahead are taken by a later read of the same file as it
// was when they were read, once; a read of another file leaves them for
// their own; a file changed, replaced or emptied since is read afresh.
TEST(FileBytesTest, BytesReadAheadAreTakenOnlyByAReadOfTheSameUnchangedFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto place = [&folder](const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(out.write(bytes), bytes.size());
        return path;
    };
    // Above and below the size read on several threads.
    for (const qsizetype size : {qsizetype(5000), qsizetype((9 << 20) + 17)}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const QByteArray held = pattern(size);
        const QByteArray otherHeld = pattern(size + 1).mid(1);
        const QString plan = place(QStringLiteral("plan.dxf"), held);
        const QString other = place(QStringLiteral("other.dxf"), otherHeld);
        const auto take = [](const QString& path, QByteArray& bytes) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            return odTakeFileBytesAhead(file.handle(), bytes);
        };

        // Taken by its file, once; another file's read leaves them.
        odReadFileBytesAhead(plan);
        QByteArray bytes;
        EXPECT_FALSE(take(other, bytes));
        EXPECT_TRUE(bytes.isNull());
        ASSERT_TRUE(take(plan, bytes));
        EXPECT_TRUE(bytes == held);
        QByteArray again;
        EXPECT_FALSE(take(plan, again));

        // Changed since: its time of change alone, its size, replaced by
        // another file of the same bytes, dropped.
        const std::function<void()> changes[] = {
            [&] {
                QFile file(plan);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(QFileInfo(plan).lastModified().addSecs(5),
                                             QFileDevice::FileModificationTime));
            },
            [&] { place(QStringLiteral("plan.dxf"), held + "more"); },
            [&] {
                const QString copy = place(QStringLiteral("copy.dxf"), held);
                ASSERT_TRUE(QFile::remove(plan));
                ASSERT_TRUE(QFile::rename(copy, plan));
            },
            [] { odDropFileBytesAhead(); },
        };
        for (size_t change = 0; change < std::size(changes); ++change) {
            SCOPED_TRACE(testing::Message() << "change " << change);
            place(QStringLiteral("plan.dxf"), held);
            odReadFileBytesAhead(plan);
            changes[change]();
            QByteArray stale;
            EXPECT_FALSE(take(plan, stale));
            EXPECT_TRUE(stale.isNull());
        }

        // Nothing to take of a file not there or empty.
        odReadFileBytesAhead(folder.filePath(QStringLiteral("missing.dxf")));
        bytes = QByteArray();
        EXPECT_FALSE(take(plan, bytes));
        const QString empty = place(QStringLiteral("empty.dxf"), QByteArray());
        odReadFileBytesAhead(empty);
        EXPECT_FALSE(take(empty, bytes));

        // A file stream reading the file whole takes them; from a position
        // it reads its own.
        place(QStringLiteral("plan.dxf"), held);
        for (const qint64 from : {qint64(0), qint64(100)}) {
            odReadFileBytesAhead(plan);
            OdSmartPtr<OdFileBuf> stream = OdRxObjectImpl<OdFileBuf>::createObject();
            stream->open(OdString(plan), Oda::kShareDenyNo, Oda::kFileRead, Oda::kOpenExisting);
            stream->seek(from, OdDb::kSeekFromStart);
            QByteArray copy;
            ASSERT_TRUE(stream->copyRemaining(copy));
            EXPECT_TRUE(copy == held.mid(from));
            EXPECT_EQ(stream->tell(), OdUInt64(from));
            // Taken by the stream when it read the whole file.
            QByteArray left;
            EXPECT_EQ(take(plan, left), from != 0);
            odDropFileBytesAhead();
        }
    }
}
