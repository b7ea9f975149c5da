/*
 * Checks how the program reads and saves its users' files without harming whatever else may stand
 * at the path. Saving is allowed where there is nothing or a regular file, also behind a link;
 * folders, pipes, devices and dangling links are refused and stay as they were. Reading is bounded
 * by a size limit and XML by a nesting depth, both with a time limit in the test. The last tests
 * merge newly written XML with the previous file, so that what the program does not know survives
 * a save.
 */
#include "NamedPipe.h"
#include "TestEnvironment.h"

#include "drawing/HmUserFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

QString WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

QByteArray ReadBack(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Equal results mean that the same file object is still in place, while a file renamed over it
// would bring another number. lstat looks at a link itself and not at its target; a failure gives
// 0.
ino_t Inode(const QString& path)
{
    struct stat facts {};
    return ::lstat(QFile::encodeName(path).constData(), &facts) == 0 ? facts.st_ino : 0;
}

struct Place
{
    const char* what;
    QString path;
    bool writable;
};

// Makes one path of each kind that a save may meet, together with the verdict expected for it.
std::vector<Place> Places()
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("user-file"));
    const QString regular = WriteFile(folder + QStringLiteral("/regular.xml"), "<a/>");
    const QString pipe = OrlixTest::MakeNamedPipe(QStringLiteral("user-file-pipe"), QStringLiteral("pipe.xml"));
    const QString subfolder = folder + QStringLiteral("/sub");
    QDir().mkpath(subfolder);
    const auto link = [&folder](const char* name, const QString& target) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        // QFile::link fails when the name is taken, so a link left by an earlier call has to go
        // first. Removing it deletes the link and not its target.
        QFile::remove(path);
        EXPECT_TRUE(QFile::link(target, path)) << name;
        return path;
    };
    // A link is judged by its target. One that points to nothing is refused, although a plain path
    // with nothing at it may be written.
    return {
        {"nothing", folder + QStringLiteral("/missing.xml"), true},
        {"a regular file", regular, true},
        {"a link to a regular file beside it", link("to-regular.xml", regular), true},
        {"a folder", subfolder, false},
        {"a named pipe", pipe, false},
        {"a link to a named pipe", link("to-pipe.xml", pipe), false},
        {"a link to a folder", link("to-folder.xml", subfolder), false},
        {"a link to a device", link("to-device.xml", QStringLiteral("/dev/null")), false},
        {"a link to nothing", link("to-nothing.xml", folder + QStringLiteral("/gone.xml")), false},
    };
}

TEST(HmUserFile, WritesOnlyWhereARegularFileOrNothingIs)
{
    for (const Place& place : Places()) {
        const QString refusal = HmUserFile::WriteRefusal(place.path);
        EXPECT_EQ(refusal.isEmpty(), place.writable) << place.what << ": " << refusal.toStdString();
        if (!place.writable) {
            // The message has to show the path in the platform's notation, so that the user can
            // tell which file was refused.
            EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(place.path))) << place.what;
        }
    }
}

TEST(HmUserFile, ARefusedSaveLeavesTheLinkAndWhatItPointsAt)
{
    for (const Place& place : Places()) {
        // Writable places are skipped; the missing one among them would also fail the lstat below.
        if (place.writable)
            continue;
        // lstat describes the link and not what it points at, and st_mode includes the file type,
        // so a link replaced by a regular file shows up in the comparison below.
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(place.path).constData(), &before), 0) << place.what;
        QString why;
        EXPECT_EQ(HmUserFile::Save(place.path, "<settings/>", &why), HmUserFile::Saved::kRefused) << place.what;
        EXPECT_FALSE(why.isEmpty()) << place.what;
        // Opening a QSaveFile is the second way to save and has to refuse the same places as Save.
        QSaveFile file;
        EXPECT_FALSE(HmUserFile::OpenForSave(file, place.path)) << place.what;
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(place.path).constData(), &after), 0) << place.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << place.what;
        EXPECT_EQ(after.st_mode, before.st_mode) << place.what;
    }
    // The lstat checks see only the link, so the device behind to-device.xml is looked at
    // separately.
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists());
}

TEST(HmUserFile, ContentAlreadyHeldIsNotWrittenAndALinkedFileIsWrittenThroughTheLink)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("user-file-save"));
    const QString path = folder + QStringLiteral("/kept.xml");
    EXPECT_EQ(HmUserFile::Save(path, "first"), HmUserFile::Saved::kWritten);
    // The inode is the evidence: a save that renames a new file into place changes it, so an equal
    // number after the second save shows that the file was not replaced.
    const ino_t written = Inode(path);
    EXPECT_EQ(HmUserFile::Save(path, "first"), HmUserFile::Saved::kUnchanged);
    EXPECT_EQ(Inode(path), written) << "an unchanged file was replaced";

    const QString link = folder + QStringLiteral("/link.xml");
    ASSERT_TRUE(QFile::link(path, link));
    // The content has to land in kept.xml while link.xml stays a link. A rename onto the link's
    // own path would replace the link and leave kept.xml at "first".
    EXPECT_EQ(HmUserFile::Save(link, "second"), HmUserFile::Saved::kWritten);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced by a file";
    EXPECT_EQ(ReadBack(path), QByteArray("second"));
}

TEST(HmUserFile, ReadsRegularFilesWithinTheLimitWithoutWaiting)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("user-file-read"));
    const QString small = WriteFile(folder + QStringLiteral("/small.xml"), "12345");
    const QString pipe = OrlixTest::MakeNamedPipe(QStringLiteral("user-file-read-pipe"), QStringLiteral("p.xml"));
    const QString zero = folder + QStringLiteral("/zero.xml");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    struct Case
    {
        const char* what;
        QString path;
        qint64 limit;
        bool read;
        bool exists;
    };
    // small.xml holds 5 bytes, so a limit of 5 reads it and a limit of 4 does not: the limit is
    // inclusive. The exists flag separates a file that was turned away from one that is not there,
    // as with the pipe and none.xml, which both fail to read.
    const Case cases[] = {
        {"within the limit", small, 5, true, true},
        {"beyond the limit", small, 4, false, true},
        {"a named pipe", pipe, 1024, false, true},
        {"a link to an endless device", zero, 1024, false, true},
        {"nothing", folder + QStringLiteral("/none.xml"), 1024, false, false},
    };
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        QByteArray content;
        QString why;
        // Starts as false, so the rows that expect true show that Read sets it, also when it
        // returns false.
        bool exists = false;
        EXPECT_EQ(HmUserFile::Read(c.path, c.limit, content, &why, &exists), c.read) << c.what;
        EXPECT_EQ(exists, c.exists) << c.what;
        // /dev/zero has no end, so reading it to the end could not finish within any time.
        EXPECT_LT(timer.elapsed(), 5000) << c.what;
        if (c.read)
            EXPECT_EQ(content, QByteArray("12345")) << c.what;
        else
            EXPECT_TRUE(why.contains(QDir::toNativeSeparators(c.path))) << c.what << ": " << why.toStdString();
    }
}

namespace {

// The most address space the process has held, in kB.
long PeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // In a line such as "VmPeak:   123456 kB", mid(7) drops the label, trimmed() the blanks around
    // the rest, and the first word is the number 123456. Without such a line the result is -1,
    // which the caller's ASSERT_GT rejects.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

TEST(HmUserFile, ASmallFileUnderALargeLimitTakesRoomForItselfOnly)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("user-file-room"));
    const QString small = WriteFile(folder + QStringLiteral("/small.xml"), "12345");
    // The peak never falls, so the difference taken later counts only room beyond the highest mark
    // so far. Keep other large allocations out of the stretch between the two samples.
    const long before = PeakKilobytes();
    ASSERT_GT(before, 0);
    QByteArray content;
    // qint64(1) << 31 is 2147483648 bytes, or 2 GiB. The cast comes before the shift because that
    // value does not fit a 32-bit int. The growth allowed below is 64 * 1024 kB, or 64 MiB.
    ASSERT_TRUE(HmUserFile::Read(small, qint64(1) << 31, content));
    EXPECT_EQ(content, QByteArray("12345"));
    // Asking for the whole limit at once held 2 GiB of address space.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

TEST(HmUserFile, NestingIsBoundedInOnePassAndNamesTheFile)
{
    // nested(2) gives <a><a></a></a>, so the argument is the depth of the innermost element.
    const auto nested = [](int depth) {
        return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    };
    // A depth equal to the limit passes and one level more is refused; an empty text means no
    // objection.
    EXPECT_TRUE(HmUserFile::XmlNestingRefusal(nested(3), 3, QStringLiteral("/x/f.xml")).isEmpty());
    EXPECT_TRUE(HmUserFile::XmlNestingRefusal(nested(4), 3, QStringLiteral("/x/f.xml")).contains(QStringLiteral("f.xml")));
    // Broken text is left to the parser that reports it.
    EXPECT_TRUE(HmUserFile::XmlNestingRefusal("<a><b></a>", 3, QStringLiteral("/x/f.xml")).isEmpty());
    QElapsedTimer timer;
    timer.start();
    // Each level takes 3 + 4 characters, so 200000 levels make 1.4 million. Work that grew with
    // the square of the depth would not end within the time allowed below.
    EXPECT_FALSE(HmUserFile::XmlNestingRefusal(nested(200000), 32, QStringLiteral("/x/f.xml")).isEmpty());
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(HmUserFile, AnUnreadableFileIsCopiedAsideOnce)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("user-file-keep"));
    const QString path = WriteFile(folder + QStringLiteral("/broken.xml"), "<not xml");
    const QString copy = HmUserFile::KeepUnreadableCopy(path);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(ReadBack(copy), QByteArray("<not xml"));
    // Asking again for unchanged content has to give the earlier copy, so repeated attempts on a
    // broken file do not pile up copies.
    EXPECT_EQ(HmUserFile::KeepUnreadableCopy(path), copy) << "the same content was copied twice";
    WriteFile(path, "<other");
    const QString second = HmUserFile::KeepUnreadableCopy(path);
    // Other content gets a copy of its own, and the checks that follow show that the first copy
    // was not overwritten.
    EXPECT_NE(second, copy);
    EXPECT_EQ(ReadBack(copy), QByteArray("<not xml"));
    EXPECT_EQ(ReadBack(second), QByteArray("<other"));
}

} // namespace

// KeepForeignXml works on three texts: the content to be written, the previous file, and what the
// program itself would have written for that file. What previous has and known lacks is the user's
// and is carried over; what known has and content lacks was removed by the program and stays away.
TEST(HmUserFile, WhatTheProgramDoesNotUnderstandIsKeptWhereItStood)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // What the program wrote when it read the file: the words it knows.
    const QByteArray known = head + "<ui>\n    <menus>\n        <menu uid=\"A\" name=\"File\" gone=\"1\"/>\n"
                                    "        <menu uid=\"B\" name=\"Edit\"/>\n    </menus>\n</ui>\n";
    // The program's new content: Edit renamed, File removed, View added.
    const QByteArray content = head + "<ui>\n    <menus>\n        <menu uid=\"B\" name=\"Change\"/>\n"
                                      "        <menu uid=\"C\" name=\"View\"/>\n    </menus>\n</ui>\n";
    struct Case
    {
        const char* what;
        QByteArray previous;
        QByteArray expected;
    };
    // In the second case A is known and gone from content, so it goes; B is recognised in spite of
    // its new name, and the note that stood after B ends up between B and the new C. In the third,
    // colour occurs nowhere in known and stays, while gone is dropped from B because known has it
    // on another menu, A. A previous text that cannot be parsed offers nothing to carry over, so
    // the content is used unchanged.
    const Case cases[] = {
        {"nothing foreign: the content as it is", known, content},
        {"a comment and an element of the user's, before and after known ones",
         head + "<!-- top -->\n<ui>\n    <!-- mine -->\n    <menus>\n        <menu uid=\"A\" name=\"File\"/>\n"
                "        <menu uid=\"B\" name=\"Edit\"/>\n        <note by=\"me\">keep <b>this</b></note>\n"
                "    </menus>\n</ui>\n",
         head + "<!-- top -->\n<ui>\n    <!-- mine -->\n    <menus>\n        <menu uid=\"B\" name=\"Change\"/>\n"
                "        <note by=\"me\">keep <b>this</b></note>\n        <menu uid=\"C\" name=\"View\"/>\n"
                "    </menus>\n</ui>\n"},
        {"an attribute the program never writes stays; one it knows and dropped does not",
         head + "<ui>\n    <menus>\n        <menu uid=\"B\" name=\"Edit\" colour=\"red\" gone=\"2\"/>\n"
                "    </menus>\n</ui>\n",
         head + "<ui>\n    <menus>\n        <menu uid=\"B\" name=\"Change\" colour=\"red\"/>\n"
                "        <menu uid=\"C\" name=\"View\"/>\n    </menus>\n</ui>\n"},
        {"a known element removed by the program stays removed",
         head + "<ui>\n    <menus>\n        <menu uid=\"A\" name=\"File\"/>\n    </menus>\n</ui>\n", content},
        {"a previous file that does not parse gives the content",
         head + "<ui>\n    <!-- open\n", content},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as std::string, the texts appear as readable XML in a failure message.
        EXPECT_EQ(HmUserFile::KeepForeignXml(content, c.previous, known).toStdString(), c.expected.toStdString());
    }
}

TEST(HmUserFile, TextTheUserTypedAndElementsTheProgramDidNotTakeInAreKept)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // What the program made of the file when it read it: two actions; the
    // third action's kind it does not know, so it did not take it in.
    const QByteArray known = head + "<macro name=\"OLD\">\n    <action type=\"command\" name=\"_LINE\"/>\n"
                                    "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n";
    // Differs from known only in the macro's name, OLD to NEW, so whatever else the expected texts
    // contain has to come from the previous file.
    const QByteArray content = head + "<macro name=\"NEW\">\n    <action type=\"command\" name=\"_LINE\"/>\n"
                                      "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n";
    struct Case
    {
        const char* what;
        QByteArray previous;
        QByteArray expected;
    };
    // Blanks are kept exactly where they may be content: the three in pad, the one between b and
    // i, and the poem's own indentation, which does not follow that of the file. The future action
    // has no counterpart in known and is carried over between _LINE and _CIRCLE. In the last case
    // _line corresponds to the known _LINE, so the program's spelling takes its place and the
    // action is not added a second time.
    const Case cases[] = {
        {"text inside an element the program writes no text in",
         head + "<macro name=\"OLD\">\n    <action type=\"command\" name=\"_LINE\">draws the wall</action>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n",
         head + "<macro name=\"NEW\">\n    <action type=\"command\" name=\"_LINE\">draws the wall</action>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n"},
        {"blanks that are an element's whole content, and blanks among text",
         head + "<macro name=\"OLD\">\n    <action type=\"command\" name=\"_LINE\"/>\n"
                "    <pad>   </pad>\n    <note><b>a</b> <i>b</i></note>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n",
         head + "<macro name=\"NEW\">\n    <action type=\"command\" name=\"_LINE\"/>\n"
                "    <pad>   </pad>\n    <note><b>a</b> <i>b</i></note>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n"},
        {"blanks an element asks to keep, and an instruction",
         head + "<?mine keep?>\n<macro name=\"OLD\">\n    <action type=\"command\" name=\"_LINE\"/>\n"
                "    <poem xml:space=\"preserve\">\n  <l>one</l>\n  <l>two</l>\n</poem>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n",
         head + "<?mine keep?>\n<macro name=\"NEW\">\n    <action type=\"command\" name=\"_LINE\"/>\n"
                "    <poem xml:space=\"preserve\">\n  <l>one</l>\n  <l>two</l>\n</poem>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n"},
        {"an action of a kind the program did not take in stays where it stood",
         head + "<macro name=\"OLD\">\n    <action type=\"command\" name=\"_LINE\"/>\n"
                "    <action type=\"future\" name=\"_MAGIC\" level=\"3\"/>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n",
         head + "<macro name=\"NEW\">\n    <action type=\"command\" name=\"_LINE\"/>\n"
                "    <action type=\"future\" name=\"_MAGIC\" level=\"3\"/>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n"},
        {"an action the program took in under another spelling is not doubled",
         head + "<macro name=\"OLD\">\n    <action type=\"command\" name=\"_line\"/>\n"
                "    <action type=\"command\" name=\"_CIRCLE\"/>\n</macro>\n",
         content},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HmUserFile::KeepForeignXml(content, c.previous, known).toStdString(), c.expected.toStdString());
    }
}
