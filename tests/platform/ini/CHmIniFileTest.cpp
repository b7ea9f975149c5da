#include "ini/CHmIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

} // namespace
