#include "ini/CHmIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QString Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(CHmIniFile, SectionNamesWithSlashesAreKeptWholeAndTheFileAndFolderAreMadeOnSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/folder/APPDATA.INI");
    CHmIniFile file(path);
    file.SetValue("APPDATA/Tools", "Width", "3");
    file.SetValue("APPDATA", "Name", " spaced ");
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(Read(path), QString("[APPDATA/Tools]\nWidth=3\n[APPDATA]\nName=spaced\n"));

    const CHmIniFile again(path);
    EXPECT_EQ(again.Sections(), QStringList({"APPDATA/Tools", "APPDATA"}));
    EXPECT_EQ(again.Value("appdata/tools", "WIDTH"), QString("3"));
    EXPECT_EQ(again.Value("APPDATA", "Missing", "fallback"), QString("fallback"));
}

TEST(CHmIniFile, RemovingKeysAndSectionsKeepsCommentsAndTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    Write(path, "; made by hand\r\n[One]\na=1\n; about b\nb = 2\n\n[Two]\nc=3\n");
    CHmIniFile file(path);
    EXPECT_EQ(file.Keys("one"), QStringList({"a", "b"}));
    EXPECT_EQ(file.Value("One", "b"), QString("2"));
    EXPECT_TRUE(file.RemoveKey("ONE", "A"));
    EXPECT_FALSE(file.RemoveKey("One", "a"));
    EXPECT_TRUE(file.RemoveSection("two"));
    EXPECT_FALSE(file.RemoveSection("Two"));
    file.SetValue("One", "d", "4");
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(Read(path), QString("; made by hand\n[One]\n; about b\nb=2\nd=4\n\n"));
}

TEST(CHmIniFile, ValuesStayOnOneLineAndAnEqualsSignInAValueIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.ini");
    CHmIniFile file(path);
    file.SetValue("S", "k", "x=y\nz");
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(CHmIniFile(path).Value("S", "k"), QString("x=y z"));
    EXPECT_EQ(CHmIniFile(path).Keys("S"), QStringList({"k"}));
}

TEST(CHmIniFile, ANameThatCannotBeReadIsNeverWrittenOver)
{
    QTemporaryDir dir;
    // A folder where the file should be: it exists, yet reads as no file.
    const QString path = dir.filePath("taken.ini");
    ASSERT_TRUE(QDir().mkdir(path));
    CHmIniFile file(path);
    EXPECT_FALSE(file.IsReadable());
    file.SetValue("S", "k", "v");
    EXPECT_FALSE(file.Save());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// What stands in the file's place is read and written as the user's other
// files are: a named pipe is refused at once (it was waited on for good),
// as is a file larger than a file of its kind, and neither is written over;
// each says why, naming the file.
TEST(CHmIniFile, ANamedPipeOrAFileTooLargeIsRefusedWithAReasonAndLeft)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.filePath("large.ini");
    Write(large, "[S]\nk=" + QByteArray(CHmIniFile::kLargestFile, 'x') + "\n");
    for (const QString& path : {pipe, large}) {
        SCOPED_TRACE(path.toStdString());
        CHmIniFile file(path);
        EXPECT_FALSE(file.IsReadable());
        EXPECT_TRUE(file.Error().contains(QFileInfo(path).fileName())) << file.Error().toStdString();
        EXPECT_TRUE(file.SetValue("S", "k", "v"));
        EXPECT_FALSE(file.Save());
    }
    struct stat facts {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &facts), 0);
    EXPECT_TRUE(S_ISFIFO(facts.st_mode));
    EXPECT_EQ(QFileInfo(large).size(), CHmIniFile::kLargestFile + 7);

    // A file that would grow past the bound is left as it was.
    const QString full = dir.filePath("full.ini");
    Write(full, "[S]\nk=v\n");
    CHmIniFile grown(full);
    ASSERT_TRUE(grown.IsReadable());
    grown.SetValue("S", "big", QString(int(CHmIniFile::kLargestFile), QLatin1Char('y')));
    EXPECT_FALSE(grown.Save());
    EXPECT_FALSE(grown.Error().isEmpty());
    EXPECT_EQ(Read(full), QString("[S]\nk=v\n"));
}

// A name the file cannot hold as given is refused, and nothing changes: a
// line break would start a line (a section) of its own, "=" would end the
// name early, ";" and "[" would begin a comment or a section.
TEST(CHmIniFile, NamesThatWouldReadBackAsOthersAreRefused)
{
    struct Case
    {
        const char* section;
        const char* key;
        bool refused;
    };
    const Case cases[] = {
        {"APPDATA/Tools", "Width", false},
        {"APPDATA/Tools", "", false},
        {"APPDATA/Tools", "two words", false},
        {"APPDATA/Tools", "a\n[APPDATA/Injected]\nb", true},
        {"APPDATA/Tools", "cr\rhere", true},
        {"APPDATA/To\nols", "k", true},
        {"APPDATA/Tools", "c=d", true},
        {"APPDATA/Tools", ";comment", true},
        {"APPDATA/Tools", " [section", true},
        {"APPDATA/Tools", "a;b[c]", false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("names.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(!CHmIniFile::NameRefusal(section, key).isEmpty(), c.refused);
        const QString before = Read(path);
        CHmIniFile file(path);
        EXPECT_EQ(file.SetValue(section, key, "v"), !c.refused);
        ASSERT_TRUE(file.Save());
        if (c.refused)
            EXPECT_EQ(Read(path), before);
        else
            EXPECT_EQ(CHmIniFile(path).Value(section, key), QString("v"));
    }
    EXPECT_EQ(CHmIniFile(path).Keys("APPDATA/Tools"), QStringList({"Width", "", "two words", "a;b[c]"}));
}

} // namespace
