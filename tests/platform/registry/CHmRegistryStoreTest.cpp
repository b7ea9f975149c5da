#include "registry/CHmRegistryStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Stores
{
    QTemporaryDir dir;
    CHmRegistryStore store{dir.filePath("user"), dir.filePath("machine")};
};

TEST(CHmRegistryStore, AValueOfEachTypeComesBackAsItWasWritten)
{
    Stores s;
    const struct
    {
        const char* name;
        CHmRegistryValue value;
    } cases[] = {
        {"text", CHmRegistryValue::Text("hello")},
        {"expand", CHmRegistryValue::Text("%HOME%/x", kRegExpandString)},
        {"little", CHmRegistryValue::Dword(0x01020304)},
        {"big", CHmRegistryValue::Dword(0x01020304, true)},
        {"qword", CHmRegistryValue::Qword(-1234567890123LL)},
        {"binary", CHmRegistryValue::Binary(QByteArray("\x00\x01\xff", 3))},
        {"multi", CHmRegistryValue::Multi({"one", "two"})},
        {"none", CHmRegistryValue::Binary(QByteArray(), kRegNone)},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(s.store.WriteValue(HmRegistryRoot::CurrentUser, "Software\\Tools", c.name, c.value)) << c.name;
    for (const auto& c : cases) {
        CHmRegistryValue read;
        ASSERT_TRUE(s.store.ReadValue(HmRegistryRoot::CurrentUser, "software\\TOOLS", c.name, read)) << c.name;
        EXPECT_EQ(read.type, c.value.type) << c.name;
        EXPECT_EQ(read.data, c.value.data) << c.name;
    }
    CHmRegistryValue read;
    ASSERT_TRUE(s.store.ReadValue(HmRegistryRoot::CurrentUser, "Software\\Tools", "multi", read));
    EXPECT_EQ(read.ToTexts(), QStringList({"one", "two"}));
    ASSERT_TRUE(s.store.ReadValue(HmRegistryRoot::CurrentUser, "Software\\Tools", "big", read));
    EXPECT_EQ(read.ToNumber(), 0x01020304);
    ASSERT_TRUE(s.store.ReadValue(HmRegistryRoot::CurrentUser, "Software\\Tools", "qword", read));
    EXPECT_EQ(read.ToNumber(), -1234567890123LL);
}

TEST(CHmRegistryStore, EnumeratingKeysAndValuesGivesWhatWasWritten)
{
    Stores s;
    const auto root = HmRegistryRoot::ClassesRoot;
    ASSERT_TRUE(s.store.CreateKey(root, "A\\B"));
    ASSERT_TRUE(s.store.CreateKey(root, "A\\C\\D"));
    ASSERT_TRUE(s.store.WriteValue(root, "A", "x", CHmRegistryValue::Text("1")));
    ASSERT_TRUE(s.store.WriteValue(root, "A", "", CHmRegistryValue::Text("default")));
    QStringList names;
    ASSERT_TRUE(s.store.SubKeys(root, "a", names));
    EXPECT_EQ(names, QStringList({"B", "C"}));
    ASSERT_TRUE(s.store.ValueNames(root, "A", names));
    EXPECT_EQ(names, QStringList({"", "x"}));
    ASSERT_TRUE(s.store.SubKeys(root, "A\\B", names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(s.store.SubKeys(root, "A\\Missing", names));
}

TEST(CHmRegistryStore, DeletingAKeyWithSubKeysIsRefusedAndValuesAreDeletedByName)
{
    Stores s;
    const auto root = HmRegistryRoot::CurrentUser;
    ASSERT_TRUE(s.store.WriteValue(root, "P\\Q", "v", CHmRegistryValue::Dword(7)));
    EXPECT_FALSE(s.store.DeleteKey(root, "P"));
    EXPECT_TRUE(s.store.KeyExists(root, "P"));
    EXPECT_TRUE(s.store.DeleteValue(root, "P\\Q", "V"));
    EXPECT_FALSE(s.store.DeleteValue(root, "P\\Q", "V"));
    EXPECT_TRUE(s.store.DeleteKey(root, "p\\q"));
    EXPECT_FALSE(s.store.KeyExists(root, "P\\Q"));
    EXPECT_TRUE(s.store.DeleteKey(root, "P"));
    EXPECT_FALSE(s.store.DeleteKey(root, "P"));
}

TEST(CHmRegistryStore, MachineAndUsersRootsAreReadOnlyAndEmptyUntilShipped)
{
    Stores s;
    for (const auto root : {HmRegistryRoot::LocalMachine, HmRegistryRoot::Users}) {
        EXPECT_FALSE(CHmRegistryStore::IsWritable(root));
        EXPECT_FALSE(s.store.WriteValue(root, "Software", "x", CHmRegistryValue::Text("1")));
        EXPECT_FALSE(s.store.CreateKey(root, "Software"));
        EXPECT_FALSE(QFile::exists(s.store.FileOf(root)));
        EXPECT_TRUE(s.store.KeyExists(root, ""));
        EXPECT_FALSE(s.store.KeyExists(root, "Software"));
    }
    // An administrator's file beside the program is read.
    CHmRegistryStore shipped(s.dir.filePath("machine"), s.dir.filePath("machine"));
    ASSERT_TRUE(shipped.WriteValue(HmRegistryRoot::CurrentUser, "Software", "x", CHmRegistryValue::Text("1")));
    QDir(s.dir.path()).rename("machine/HKEY_CURRENT_USER.json", "machine/HKEY_LOCAL_MACHINE.json");
    CHmRegistryValue value;
    ASSERT_TRUE(s.store.ReadValue(HmRegistryRoot::LocalMachine, "SOFTWARE", "X", value));
    EXPECT_EQ(value.ToText(), QString("1"));
}

TEST(CHmRegistryStore, AFileThatDoesNotParseGivesNothingAndIsNotWrittenOver)
{
    Stores s;
    const QString file = s.store.FileOf(HmRegistryRoot::CurrentUser);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("{ not json");
    out.close();
    EXPECT_FALSE(s.store.KeyExists(HmRegistryRoot::CurrentUser, ""));
    EXPECT_FALSE(s.store.WriteValue(HmRegistryRoot::CurrentUser, "K", "v", CHmRegistryValue::Text("x")));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("{ not json"));
}

TEST(CHmRegistryStore, RootNamesMatchWithoutRegardToCase)
{
    const struct
    {
        const char* name;
        bool known;
        HmRegistryRoot root;
    } cases[] = {
        {"hkey_current_user", true, HmRegistryRoot::CurrentUser},
        {"HKEY_LOCAL_MACHINE", true, HmRegistryRoot::LocalMachine},
        {"Hkey_Classes_Root", true, HmRegistryRoot::ClassesRoot},
        {"HKEY_USERS", true, HmRegistryRoot::Users},
        {"HKCU", false, HmRegistryRoot::CurrentUser},
        {"", false, HmRegistryRoot::CurrentUser},
    };
    for (const auto& c : cases) {
        HmRegistryRoot root = HmRegistryRoot::CurrentUser;
        EXPECT_EQ(CHmRegistryStore::RootOf(c.name, root), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(root, c.root) << c.name;
        }
    }
}

TEST(CHmRegistryStore, ATextWithoutItsZeroIsReadWithinItsBytes)
{
    CHmRegistryValue value{kRegString, QByteArray("a\0b", 3)};
    EXPECT_EQ(value.ToText(), QString("a"));
    value.data = QByteArray("a\0b\0c", 5);
    EXPECT_EQ(value.ToText(), QString("ab"));
}

} // namespace
