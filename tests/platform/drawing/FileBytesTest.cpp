// A large file's bytes are read into memory whose pages several threads took
// first: whatever the size, the bytes are the device's, and a file that
// shrinks or grows while it is read gives what it holds, as readAll() does.

#include "drawing/OdFileBytes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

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
