// The file, alias, configuration and registry operations as a module calls
// them through the table, on the interface of a new drawing: name splitting,
// temporary names, alias values that do not fit, the registry's lists, and
// the ANSI forms.
#include "AddOnTestSupport.h"

#include "api/CZEBWrapper.h"
#include "document/CHmDocumentImpl.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class AddOnFiles : public AddOnTest::Interface
{
protected:
    AddOnFiles() : Interface(u"ADDON_FILES_TESTS") {}
};

std::u16string W(const QString& text)
{
    return text.toStdU16String();
}
// The pointer goes into the string's own storage, so the string must outlive the call that reads
// it. A temporary, as in Z(W("long/folder/x")), lasts until the end of the full expression, which
// is long enough for one call but not for a pointer kept in a variable.
const zeb_wchar* Z(const std::u16string& text)
{
    return reinterpret_cast<const zeb_wchar*>(text.c_str());
}
// Reads up to the terminating zero, so it may be used only on a buffer that a successful call has
// filled.
QString Q(const zeb_wchar* text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
}

TEST_F(AddOnFiles, FileNamesSplitIntoFolderBaseAndExtensionInBothForms)
{
    // The base ends at the first dot and the extension starts after the last, so "site.tar.gz"
    // gives "site" and "gz" and the "tar" shows up in neither. A bare name has the folder ".",
    // backslashes come back as slashes, and a trailing slash leaves base and extension empty.
    const struct
    {
        const char* name;
        const char* folder;
        const char* base;
        const char* extension;
    } cases[] = {
        {"plans/site.tar.gz", "plans", "site", "gz"},
        {"name", ".", "name", ""},
        {"C:\\jobs\\a.dxf", "C:/jobs", "a", "dxf"},
        {"/abs/dir/", "/abs/dir", "", ""},
    };
    for (const auto& c : cases) {
        zeb_wchar wide[64];
        char narrow[64];
        const std::u16string name = W(c.name);
        ASSERT_EQ(t.FilenameDirectoryW(api, Z(name), wide, 64), ZEB_RTNORM) << c.name;
        EXPECT_EQ(Q(wide), QString(c.folder)) << c.name;
        ASSERT_EQ(t.FilenameBaseW(api, Z(name), wide, 64), ZEB_RTNORM) << c.name;
        EXPECT_EQ(Q(wide), QString(c.base)) << c.name;
        // The extension is asked for through the ANSI form and the other two parts through the
        // wide one, so one table covers both kinds of conversion.
        ASSERT_EQ(t.FilenameExtensionA(api, c.name, narrow, 64), ZEB_RTNORM) << c.name;
        EXPECT_STREQ(narrow, c.extension) << c.name;
    }
    // Room for two characters and the terminator, while the folder "long/folder" needs eleven and
    // the terminator. The call must fail and leave an empty string, not a shortened folder that
    // looks valid.
    zeb_wchar small[3];
    EXPECT_EQ(t.FilenameDirectoryW(api, Z(W("long/folder/x")), small, 3), ZEB_RTERROR);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(t.FilenameBaseW(api, nullptr, small, 3), ZEB_RTERROR);
}

TEST_F(AddOnFiles, TemporaryNamesAreMadeAsTheyAreHandedOutAndNeverTwice)
{
    // Removes the folder with everything in it when the test ends, so the files made below need no
    // cleanup of their own.
    QTemporaryDir dir;
    const std::u16string folder = W(dir.path());
    // The extension is appended as given, with no dot supplied: "tmp" yields job#tmp. A pattern
    // that has its own extension keeps it and the argument is passed over, and the folder part of
    // the pattern is dropped, so "sub/notes.txt" becomes notes#.txt directly in the given folder.
    const struct
    {
        const char* pattern;
        const char* extension;
        const char* shape; // the name after the folder, the counter as #
    } cases[] = {
        {"job", ".tmp", "job#.tmp"},
        {"job", "tmp", "job#tmp"},
        {"sub/notes.txt", ".ignored", "notes#.txt"},
    };
    for (const auto& c : cases) {
        zeb_wchar name[512];
        const std::u16string pattern = W(c.pattern), extension = W(c.extension);
        ASSERT_EQ(t.FilenameMktempW(api, Z(pattern), Z(folder), Z(extension), name, 512), ZEB_RTNORM);
        const QString made = Q(name);
        // The file must exist on return, since its presence is what reserves the name against the
        // next request.
        EXPECT_TRUE(QFileInfo(made).isFile()) << made.toStdString();
        EXPECT_EQ(QFileInfo(made).absolutePath(), dir.path());
        QString shape = QFileInfo(made).fileName();
        // The counter differs from run to run, so a run of three or more digits is reduced to #
        // before comparing. A shorter counter would stay as it is and fail the comparison.
        shape.replace(QRegularExpression("\\d{3,}"), "#");
        EXPECT_EQ(shape, QString(c.shape));
    }
    // A name taken by someone else is passed over.
    zeb_wchar first[512], second[512];
    const std::u16string pattern = W("same");
    // The extension may be null. The file of the first call stays on disk, so the same pattern
    // must lead to another name the second time.
    ASSERT_EQ(t.FilenameMktempW(api, Z(pattern), Z(folder), nullptr, first, 512), ZEB_RTNORM);
    ASSERT_EQ(t.FilenameMktempW(api, Z(pattern), Z(folder), nullptr, second, 512), ZEB_RTNORM);
    EXPECT_NE(Q(first), Q(second));
    // A folder that cannot hold files gives no name, and does not spin.
    const std::u16string missing = W(dir.filePath("no/such/folder"));
    EXPECT_EQ(t.FilenameMktempW(api, Z(pattern), Z(missing), nullptr, first, 512), ZEB_RTERROR);
}

TEST_F(AddOnFiles, ABareDestinationGoesIntoLastOpenFolderJoinedWithASeparator)
{
    QTemporaryDir dir;
    QFile source(dir.filePath("source.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("abc");
    // Closing writes out the buffered bytes. Copied while still open, the file could be shorter
    // than the three bytes expected below.
    source.close();
    const QString base = dir.filePath("base");
    ASSERT_TRUE(QDir().mkdir(base));
    // Without its trailing separator: the name must not be glued on.
    services->GetAppVariables()->SetString("LASTOPENFOLDER", base);
    // Starts at a value no file size can have, so the check for 3 proves that the call wrote it.
    int32_t size = -1;
    const std::u16string from = W(source.fileName()), to = W("copy.txt");
    ASSERT_EQ(t.FileCopyW(api, Z(from), Z(to), 0, &size), ZEB_RTNORM);
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(QFile::exists(base + "/copy.txt"));
    // Plain concatenation of the folder ending in "base" and the name "copy.txt" would put the
    // file here, beside the folder and not in it.
    EXPECT_FALSE(QFile::exists(dir.filePath("basecopy.txt")));
    // The rename takes the source away, so it has to come after the copy. A bare new name is
    // resolved against the same folder, which means that the file moves out of its own.
    EXPECT_EQ(t.FileRenameA(api, source.fileName().toUtf8().constData(), "moved.txt"), ZEB_RTNORM);
    EXPECT_TRUE(QFile::exists(base + "/moved.txt"));
}

TEST_F(AddOnFiles, AnAliasThatDoesNotFitCopiesNothingAndSetsErrno99)
{
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // Counted in UTF-16 units without the terminator, so the smallest wide buffer that holds the
    // value is length + 1.
    const int length = int(program.size());
    // The fill shows whether a refused call wrote anything, and the eight spare units keep a write
    // just past the stated size inside the vector.
    std::vector<zeb_wchar> buffer(std::size_t(length) + 8, zeb_wchar('x'));
    const std::u16string name = W("cadsys");
    // One unit short: the characters would fit but the terminator would not. This must count as
    // not fitting, with nothing copied, not even a part.
    EXPECT_EQ(t.GetAliasValueW(api, Z(name), nullptr, nullptr, length, buffer.data()), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 99);
    EXPECT_EQ(buffer[0], zeb_wchar('x'));
    // Same value and same rule as above, but here the buffer comes before its size, the reverse of
    // GetAliasValueW.
    EXPECT_EQ(t.GetPathAliasW(api, Z(name), buffer.data(), length), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 99);
    ASSERT_EQ(t.GetAliasValueW(api, Z(name), nullptr, nullptr, length + 1, buffer.data()), ZEB_RTNORM);
    EXPECT_EQ(Q(buffer.data()), program);
    // Success has to reset the 99 left by the two refusals, or a caller would take the old error
    // for a new one.
    EXPECT_EQ(Errno(), 0);
    std::vector<char> narrow(std::size_t(length) + 8);
    ASSERT_EQ(t.GetPathAliasA(api, "ZUMASYS", narrow.data(), length + 1), ZEB_RTNORM);
    EXPECT_EQ(QString::fromUtf8(narrow.data()), program);
}

TEST_F(AddOnFiles, AliasValuesComeFromANamedFileOrThePrefixedEnvironment)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("values.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Paths]\nHome=/srv/cad\nEmpty=\n");
    file.close();
    char buffer[64];
    // Section and key match without regard to case: "home" in "paths" finds Home under [Paths].
    EXPECT_EQ(t.GetAliasValueA(api, "home", "paths", ini.toUtf8().constData(), 64, buffer), ZEB_RTNORM);
    EXPECT_STREQ(buffer, "/srv/cad");
    // A key with an empty value answers an error just as a missing one does, and an empty section
    // name does not stand for a search through the sections.
    EXPECT_EQ(t.GetAliasValueA(api, "Empty", "Paths", ini.toUtf8().constData(), 64, buffer), ZEB_RTERROR);
    EXPECT_EQ(t.GetAliasValueA(api, "Home", "", ini.toUtf8().constData(), 64, buffer), ZEB_RTERROR);

    // Names without the add-on prefix are refused and the process environment stays as it was. The
    // check that follows also relies on the variable being unset when the test starts.
    EXPECT_EQ(t.SetPathAliasA(api, "LD_PRELOAD", "/tmp/evil.so"), ZEB_RTERROR);
    EXPECT_FALSE(qEnvironmentVariableIsSet("LD_PRELOAD"));
    EXPECT_EQ(t.SetPathAliasA(api, "ZUMAMNU", "/x"), ZEB_RTERROR);
    ASSERT_EQ(t.SetPathAliasA(api, ZEB_ADDON_VARIABLE_PREFIX "TOOL", "lathe"), ZEB_RTNORM);
    // Unlike the program folder above, an environment value that does not fit is cut and still
    // succeeds: four bytes take "lat" and the terminator out of "lathe".
    EXPECT_EQ(t.GetAliasValueA(api, ZEB_ADDON_VARIABLE_PREFIX "TOOL", nullptr, nullptr, 4, buffer), ZEB_RTNORM);
    EXPECT_STREQ(buffer, "lat");
}

TEST_F(AddOnFiles, RegistryListsTakeTheShapeOfTheirValueInBothForms)
{
    // A null value name addresses the value of the key itself, which is read back below with
    // another null name.
    ASSERT_EQ(t.RegistryWriteA(api, "HKEY_CLASSES_ROOT\\.zf", nullptr, "Zf.Document"), ZEB_RTNORM);
    // Keys are found whatever their case. A text value comes back as two records, a short holding
    // 1 and then the string, and the caller has to release the list.
    zeb_resbufA* list = t.RegistryReadA(api, "hkey_classes_root\\.ZF", nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->restype, ZEB_RTSHORT);
    EXPECT_EQ(list->resval.rint, 1);
    ASSERT_NE(list->rbnext, nullptr);
    EXPECT_STREQ(list->rbnext->resval.rstring, "Zf.Document");
    EXPECT_EQ(list->rbnext->rbnext, nullptr);
    t.RelRbA(api, list);

    // A missing value and a path that does not start with a root key both give a null pointer, not
    // an empty list, so there is nothing to release.
    EXPECT_EQ(t.RegistryReadA(api, "HKEY_CLASSES_ROOT\\.zf", "missing"), nullptr);
    EXPECT_EQ(t.RegistryReadA(api, ".zf", nullptr), nullptr);
    EXPECT_EQ(t.RegistryWriteA(api, nullptr, "x", "y"), ZEB_RTERROR);
    zeb_resbufA* keys = t.RegistryDescendentsA(api, "HKEY_CLASSES_ROOT", nullptr);
    ASSERT_NE(keys, nullptr);
    // Subkeys are listed by their name alone, without the root in front.
    EXPECT_STREQ(keys->resval.rstring, ".zf");
    t.RelRbA(api, keys);
    EXPECT_EQ(t.RegistryDeleteA(api, "HKEY_CLASSES_ROOT\\.zf", nullptr), ZEB_RTNORM);
    // With its one subkey deleted the root has nothing to list, which again gives null. This holds
    // only while nothing else has written under this root.
    EXPECT_EQ(t.RegistryDescendentsA(api, "HKEY_CLASSES_ROOT", nullptr), nullptr);
}

TEST_F(AddOnFiles, ListingAFolderIncludesHiddenEntriesAndLeavesTheListAloneWhenEmpty)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    QFile hidden(dir.filePath(".dot"));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    const std::u16string folder = W(dir.path());
    zeb_resbufW* list = nullptr;
    // With 1 as the last number the listing gives the file .dot and leaves out the folder sub, so
    // a single record is expected.
    ASSERT_EQ(t.DirectoryFilesW(api, Z(folder), nullptr, 1, &list), ZEB_RTNORM);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Q(list->resval.rstring), QString(".dot"));
    EXPECT_EQ(list->rbnext, nullptr);
    t.RelRbW(api, list);
    // A marker that is compared but never dereferenced. It shows that an empty result succeeds
    // without writing to the caller's pointer, so a caller must set that pointer to null
    // beforehand.
    zeb_resbufW* untouched = reinterpret_cast<zeb_resbufW*>(0x1);
    EXPECT_EQ(t.DirectoryFilesW(api, Z(folder), nullptr, 2, &untouched), ZEB_RTNORM);
    EXPECT_EQ(untouched, reinterpret_cast<zeb_resbufW*>(0x1));
    EXPECT_EQ(t.DirectoryFilesW(api, Z(folder), nullptr, 0, nullptr), ZEB_RTERROR);
    // The ANSI form behaves differently here: with no match it replaces the marker with null.
    zeb_resbufA* narrow = reinterpret_cast<zeb_resbufA*>(0x1);
    EXPECT_EQ(t.DirectoryFilesA(api, dir.path().toUtf8().constData(), "*.none", 0, &narrow), ZEB_RTNORM);
    EXPECT_EQ(narrow, nullptr);
}

} // namespace
