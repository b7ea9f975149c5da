/*
 * Checks file access that opens regular files only and turns away folders, pipes and devices,
 * where an open or a read might block or never end. Opens that could block on a named pipe run
 * inside OrlixTest::Bounded, whose false result fails the test. The tests go from classifying and
 * opening paths, through the library's file stream, to a name that is not UTF-8, which has to be
 * opened, renamed and removed by its own bytes.
 */
#include "NamedPipe.h"
#include "TestEnvironment.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "drawing/OdError.h"
#include "drawing/OdFileBuf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

using HmRegularFile::Kind;

// A failed open is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value.
QString WriteFile(const QString& folder, const char* name, const QByteArray& content)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(HmRegularFile, OnlyRegularFilesAreOpenedAndNothingWaits)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("regular"));
    const QString regular = WriteFile(folder, "plain.txt", "text");
    const QString pipe = OrlixTest::MakeNamedPipe(QStringLiteral("regular-pipe"), QStringLiteral("pipe.dxf"));
    ASSERT_FALSE(pipe.isEmpty());
    const QString link = folder + QStringLiteral("/link.dxf");
    ASSERT_TRUE(QFile::link(pipe, link));
    const QString replacementNamed = folder + QStringLiteral("/real\uFFFD.txt");
    {
        // The scope closes the file before its path is classified and opened below.
        QFile file(replacementNamed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The two flags are not opposites: a missing file is not refused, since it may be created by
    // writing, yet it cannot be opened for reading.
    struct Case
    {
        const char* what;
        QString path;
        Kind kind;
        bool refused;
        bool opens;
    };
    // A link counts by its target, so the link to the pipe is expected to be kOther like the pipe
    // itself. In the row with the NUL, the part before it names the existing plain.txt, so a
    // system call that stops at the NUL would reach a file nobody asked for.
    const Case cases[] = {
        {"regular file", regular, Kind::kRegular, false, true},
        {"missing file", folder + QStringLiteral("/none.dxf"), Kind::kMissing, false, false},
        {"folder", folder, Kind::kFolder, true, false},
        {"named pipe", pipe, Kind::kOther, true, false},
        {"link to a named pipe", link, Kind::kOther, true, false},
        {"character device", QStringLiteral("/dev/zero"), Kind::kOther, true, false},
        {"name with a NUL", regular + QChar(u'\0') + QStringLiteral(".dxf"), Kind::kMissing, true, false},
        // Read from bytes that were not UTF-8: no file has that name.
        {"name with undecoded bytes", folder + QStringLiteral("/caf\uFFFD.dxf"), Kind::kMissing, true, false},
        // A file really named with the replacement character is a file.
        {"file named with the replacement character", replacementNamed, Kind::kRegular, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HmRegularFile::KindOf(c.path), c.kind) << c.what;
        EXPECT_EQ(!HmRegularFile::Refusal(c.path).isEmpty(), c.refused) << c.what;
        bool opened = false;
        QString why;
        ASSERT_TRUE(OrlixTest::Bounded(pipe, [&] {
            QFile file;
            opened = HmRegularFile::Open(file, c.path, QIODevice::ReadOnly, &why);
        })) << c.what << ": the open waited on the pipe";
        EXPECT_EQ(opened, c.opens) << c.what;
        // A reason is given exactly when the open fails, so the missing file has one too, although
        // Refusal is empty for it.
        EXPECT_EQ(why.isEmpty(), c.opens) << c.what;
    }

    // No file is written by a name that stands for other bytes.
    QFile stray;
    // WriteOnly would normally create the file, so the check that follows makes sure that nothing
    // was left behind.
    EXPECT_FALSE(HmRegularFile::Open(stray, folder + QStringLiteral("/caf\uFFFD.dxf"), QIODevice::WriteOnly));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/caf\uFFFD.dxf")));

    // Writing creates a missing file, but never replaces what is no file.
    QFile created;
    ASSERT_TRUE(HmRegularFile::Open(created, folder + QStringLiteral("/new.txt"), QIODevice::WriteOnly));
    EXPECT_EQ(created.write("abc"), 3);
    // QFile buffers what is written; closing flushes it, so that the size on disk is 3.
    created.close();
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/new.txt")).size(), 3);
    ASSERT_TRUE(OrlixTest::Bounded(pipe, [&] {
        QFile file;
        EXPECT_FALSE(HmRegularFile::Open(file, pipe, QIODevice::WriteOnly));
    }));
    EXPECT_EQ(HmRegularFile::KindOf(pipe), Kind::kOther);
}

// The drawing library's file streams are where drawings are read and written.
TEST(HmRegularFile, FileStreamsRefuseWhatIsNoRegularFile)
{
    const QString pipe = OrlixTest::MakeNamedPipe(QStringLiteral("stream-pipe"), QStringLiteral("pipe.dxf"));
    ASSERT_FALSE(pipe.isEmpty());
    for (const QString& path : {pipe, QStringLiteral("/dev/zero"), OrlixTest::HomeFolder()}) {
        ASSERT_TRUE(OrlixTest::Bounded(pipe, [&] {
            OdRdFileBufPtr file = OdRdFileBuf::createObject();
            // EXPECT_THROW catches inside the lambda, so the expected exception does not have to
            // pass through Bounded.
            EXPECT_THROW(file->open(OdString(path)), OdError_CantOpenFile) << path.toStdString();
        })) << path.toStdString();
    }
}

// A name whose bytes are not UTF-8 reaches the file of those bytes, and
// never the one Qt would write for it (the replacement character's bytes).
TEST(HmRegularFile, ReachesANameThatIsNotUtf8ByItsOwnBytes)
{
    // The paths are put together as bytes, since Qt's own encoding of a QString could not produce
    // the single byte E9.
    const QByteArray folder = QFile::encodeName(OrlixTest::MakeFolder(QStringLiteral("bytes")));
    const QByteArray bytes = folder + "/caf\xe9.dxf";
    {
        QFile file;
        // Creating the file with ::open gives it exactly these bytes as its name. QFile takes over
        // the descriptor, and AutoCloseHandle closes it at the end of the scope.
        ASSERT_TRUE(file.open(::open(bytes.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644), QIODevice::WriteOnly,
                              QFileDevice::AutoCloseHandle));
        file.write("drawing");
    }
    const QString name = HmFileName::Decode(bytes);
    EXPECT_EQ(HmRegularFile::KindOf(name), Kind::kRegular);
    EXPECT_TRUE(HmRegularFile::Refusal(name).isEmpty());
    // The surrogate units have to come back unchanged, or the canonical name would no longer reach
    // the file.
    EXPECT_EQ(HmRegularFile::Canonical(name), name);
    QFile read;
    ASSERT_TRUE(HmRegularFile::Open(read, name, QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("drawing"));

    // The target holds two such bytes, EF and FF, so a rename has to encode the new name as well
    // as the old one.
    const QString other = HmFileName::Decode(folder + "/na\xefve\xff.dxf");
    ASSERT_TRUE(HmRegularFile::Rename(name, other));
    EXPECT_FALSE(HmRegularFile::Exists(name));
    // ::access looks at the raw bytes, so the result does not rest on the conversion being tested.
    EXPECT_EQ(::access((folder + "/na\xefve\xff.dxf").constData(), F_OK), 0);
    // Nothing under the names as Qt would write them.
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(folder) + QStringLiteral("/caf\uFFFD.dxf")));
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(folder) + QStringLiteral("/na\uFFFDve\uFFFD.dxf")));
    EXPECT_TRUE(HmRegularFile::Remove(other));
    EXPECT_NE(::access((folder + "/na\xefve\xff.dxf").constData(), F_OK), 0);
}

} // namespace
