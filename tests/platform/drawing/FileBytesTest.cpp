// A large file's bytes are read into memory whose pages several threads took
// first: whatever the size, the bytes are the device's, and a file that
// shrinks or grows while it is read gives what it holds, as readAll() does.

#include "drawing/OdFileBytes.h"

#include <QBuffer>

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
