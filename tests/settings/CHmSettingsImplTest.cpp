/*
 * Checks CHmSettingsImpl, which keeps typed values by group and key in an XML settings file, for
 * its conversions, its case-blind names and its treatment of damaged files. The fixture installs a
 * host that records reports and gives each test its own folder. Stores on one path share their
 * values inside the process, before anything reaches the disk. Tests that mean to check the file
 * therefore let the store go or flush it, then open a copy under a new name. The name lookup is
 * also compared with a slow reference that walks the same file through plain QSettings.
 */
#include "settings/CHmSettingsImpl.h"

#include "settings/CHmProfilePaths.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmXmlSettingsFormat.h"

#include "SettingsTestData.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace {

// Keeps every report in order, since the tests check how many there were as well as what they
// said.
class RecordingHost : public CHmSettingsHost
{
public:
    void ReportSettingsFileProblem(const CHmString& message) override
    {
        reports.push_back(message.qstring());
    }
    std::vector<QString> reports;
};

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a caller that
    // needs the content has to check for that.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // ASSERT_TRUE returns from this helper only, which is why it must be void; the calling test
    // runs on after a failure. The file is closed, and so written out, when the QFile goes out of
    // scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

std::vector<QString> Names(const std::vector<CHmString>& names)
{
    return std::vector<QString>(names.begin(), names.end());
}

class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before a store is opened, because opening is what reports a bad file.
        SetSettingsHost(&m_host);
        m_folder = OrlixTest::MakeFolder(QStringLiteral("store"));
    }
    // The host is a member of the fixture and dies with it, so the global pointer is taken back
    // first.
    void TearDown() override { SetSettingsHost(nullptr); }

    QString PathOf(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    std::unique_ptr<CHmSettingsImpl> Open(const QString& name)
    {
        return std::make_unique<CHmSettingsImpl>(kUserDataLocation, PathOf(name), false);
    }

    // A copy of a written file under a new name, so the next store reads it
    // from disk and not from what this process remembers of the original.
    std::unique_ptr<CHmSettingsImpl> OpenFreshCopy(const QString& name)
    {
        // The counter goes in front of the name, so "typed.xml" is opened as "copy1-typed.xml",
        // then "copy2-typed.xml", and no copy is ever opened under a name already used in this
        // test.
        const QString copy = QStringLiteral("copy%1-").arg(++m_copies) + name;
        EXPECT_TRUE(QFile::copy(PathOf(name), PathOf(copy)));
        return Open(copy);
    }

    RecordingHost m_host;
    QString m_folder;
    int m_copies = 0;
};

} // namespace

TEST_F(SettingsStore, TypedValuesReadBackFromTheFile)
{
    {
        auto store = Open(QStringLiteral("typed.xml"));
        ASSERT_TRUE(store->IsOpen());
        store->SetStringValue("g", "string", QStringLiteral("text with ; and \"quotes\""));
        store->SetStringValueFromString("g", "kstring", CHmString("kernel text"));
        store->SetIntValue("g", "int", -123456);
        // A signed char is stored as the number it holds, so -5 comes back through the int getter
        // with its sign.
        store->SetValueAsInt("g", "char", static_cast<signed char>(-5));
        store->SetBoolValue("g", "bool", true);
        store->SetShortValue("g", "short", -32000);
        // Needs more than 32 bits, so a detour through int would show.
        store->SetLongValue("g", "long", -7000000000L);
        store->SetULongValue("g", "ulong", 4000000000UL);
        store->SetULongLongValue("g", "ulonglong", 18446744073709551615ULL);
        // The sum is 0.30000000000000004, not 0.3. It takes 17 significant digits to bring it back
        // exactly, and the comparison below is exact.
        store->SetDoubleValue("g", "double", 0.1 + 0.2);
        // The length is given because the data starts with a zero byte; taken as a C string it
        // would be empty.
        store->SetBinaryValue("g", "binary", QByteArray("\x00\xff\x10", 3));
    }
    auto store = OpenFreshCopy(QStringLiteral("typed.xml"));
    EXPECT_EQ(store->GetStringValue("g", "string"), QStringLiteral("text with ; and \"quotes\""));
    EXPECT_EQ(store->GetStringValue("g", "kstring"), QStringLiteral("kernel text"));
    EXPECT_EQ(store->GetIntValue("g", "int"), -123456);
    EXPECT_EQ(store->GetIntValue("g", "char"), -5);
    EXPECT_TRUE(store->GetBoolValue("g", "bool"));
    EXPECT_EQ(store->GetShortValue("g", "short"), -32000);
    EXPECT_EQ(store->GetLongValue("g", "long"), -7000000000L);
    EXPECT_EQ(store->GetLongValue("g", "ulong"), 4000000000L);
    // The cast makes the comparison unsigned: in 64 bits, 18446744073709551615 and -1 have the
    // same bit pattern.
    EXPECT_EQ(static_cast<unsigned long long>(store->GetLongLongValue("g", "ulonglong")),
              18446744073709551615ULL);
    EXPECT_EQ(store->GetDoubleValue("g", "double"), 0.1 + 0.2);
    EXPECT_EQ(store->GetBinaryValue("g", "binary"), QByteArray("\x00\xff\x10", 3));

    // Absent keys and values that do not convert give zero values.
    EXPECT_EQ(store->GetIntValue("g", "absent"), 0);
    // The key exists but its text is no number, which gives the same 0 as an absent key. Callers
    // that must tell the two apart need Contains.
    EXPECT_EQ(store->GetIntValue("g", "string"), 0);
    EXPECT_FALSE(store->GetBoolValue("absent", "absent"));
    EXPECT_EQ(store->GetDoubleValue("g", "absent"), 0.0);
    EXPECT_TRUE(store->GetStringValue("g", "absent").isEmpty());
    EXPECT_TRUE(store->GetBinaryValue("g", "absent").isEmpty());
}

TEST_F(SettingsStore, ValueTypeFollowsTheStoredVariant)
{
    auto store = Open(QStringLiteral("kinds.xml"));
    store->SetIntValue("k", "int", 1);
    // SetVariant stores the Qt type as it is, which the typed setters do not offer for this type.
    store->SetVariant("k", "longlong", QVariant::fromValue(qlonglong(1)));
    store->SetULongLongValue("k", "ulonglong", 1);
    store->SetDoubleValue("k", "double", 1.0);
    store->SetStringValue("k", "string", QStringLiteral("1"));
    store->SetBinaryValue("k", "bytes", QByteArray("1"));
    store->SetBoolValue("k", "bool", true);
    store->SetShortValue("k", "short", 1);
    store->SetVariant("k", "uint", QVariant::fromValue(1u));
    store->SetVariant("k", "list", QVariantList {1});

    // Signed and unsigned 64-bit values share one kind. A bool, short, unsigned int or list is
    // held in the file but has no kind, so it answers the same as an absent key.
    const std::pair<const char*, int> cases[] = {
        {"int", CHmSettings::kInt32},    {"longlong", CHmSettings::kInt64},
        {"ulonglong", CHmSettings::kInt64}, {"double", CHmSettings::kReal},
        {"string", CHmSettings::kString}, {"bytes", CHmSettings::kBytes},
        {"bool", CHmSettings::kNone},    {"short", CHmSettings::kNone},
        {"uint", CHmSettings::kNone},    {"list", CHmSettings::kNone},
        {"absent", CHmSettings::kNone},
    };
    for (const auto& [key, kind] : cases)
        EXPECT_EQ(store->GetValueType("K", key), kind) << key;
}

TEST_F(SettingsStore, SettingWhatIsHeldLeavesTheFileAlone)
{
    const QString name = QStringLiteral("steady.xml");
    // Run twice with the same number, it must leave the store with nothing to write. The double
    // and the bytes are there because they would differ after a lossy trip through text.
    const auto fill = [](CHmSettingsImpl& store, int number) {
        store.SetIntValue("s", "int", number);
        store.SetDoubleValue("s", "double", 0.1 + 0.2);
        store.SetStringValue("s", "string", QStringLiteral("text"));
        store.SetBinaryValue("s", "bytes", QByteArray("\x00\x01", 2));
        store.SetBoolValue("s", "bool", true);
    };
    // The file is replaced whole when written: its inode tells a rewrite.
    const auto inode = [&] {
        struct stat facts {};
        // A failed stat gives 0, which the assertion after the first write catches, so two missing
        // files cannot pass as an unchanged one.
        return ::stat(QFile::encodeName(PathOf(name)).constData(), &facts) == 0 ? facts.st_ino : ino_t(0);
    };
    {
        auto store = Open(name);
        fill(*store, 1);
    }
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    {
        auto store = Open(name);
        fill(*store, 1);
        store->Flush();
        EXPECT_EQ(inode(), written) << "the same values rewrote the file";
        // The same number as another type is a change of what is stored.
        store->SetVariant("s", "int", QVariant::fromValue(qlonglong(1)));
        // QVariant's own comparison takes 1 as an int and 1 as a qlonglong for equal, so the test
        // for an unchanged value has to look at the type too.
        store->Flush();
        EXPECT_NE(inode(), written);
        EXPECT_EQ(store->GetValueType("s", "int"), CHmSettings::kInt64);
    }
    auto store = OpenFreshCopy(name);
    EXPECT_EQ(store->GetStringValue("s", "string"), QStringLiteral("text"));
    EXPECT_EQ(store->GetValueType("s", "int"), CHmSettings::kInt64);
}

TEST_F(SettingsStore, GroupsAndKeysIgnoreCase)
{
    {
        auto store = Open(QStringLiteral("case.xml"));
        store->SetIntValue("Files", "Temp_Path", 1);
        // Lands on the entry made by the line before: the value becomes 2 and the first spelling,
        // "Files/Temp_Path", stays.
        store->SetIntValue("FILES", "temp_path", 2);
        store->SetIntValue("files/Sub", "Other", 3);
        EXPECT_EQ(store->GetIntValue("fIlEs", "TEMP_PATH"), 2);
        EXPECT_TRUE(store->Contains("files", "temp_PATH"));
        EXPECT_TRUE(store->GroupExists("FILES"));
        EXPECT_TRUE(store->GroupExists("FILES/SUB"));
        EXPECT_TRUE(store->HasChildGroup("files", "sub"));
        // A key of that name exists, but only groups count here.
        EXPECT_FALSE(store->GroupExists("files/temp_path"));
        EXPECT_EQ(Names(store->GetChildGroups("")), std::vector<QString> {QStringLiteral("Files")});
        EXPECT_EQ(Names(store->GetChildKeys("files")),
                  std::vector<QString> {QStringLiteral("Temp_Path")});
        EXPECT_EQ(Names(store->GetChildGroups("FILES")),
                  std::vector<QString> {QStringLiteral("Sub")});
    }
    const QByteArray written = ReadBytes(PathOf(QStringLiteral("case.xml")));
    // Two groups in all, Files and Sub: the spellings "FILES" and "files" opened no element of
    // their own.
    EXPECT_EQ(written.count("<group"), 2);
    EXPECT_EQ(written.count("name=\"Temp_Path\""), 1);

    auto store = OpenFreshCopy(QStringLiteral("case.xml"));
    EXPECT_EQ(store->GetIntValue("FILES", "TEMP_PATH"), 2);
    EXPECT_EQ(store->GetIntValue("files/sub", "other"), 3);
}

TEST_F(SettingsStore, StoresOnOneFileAgreeOnTheSpellingOfNames)
{
    {
        auto first = Open(QStringLiteral("shared.xml"));
        // Both stores stay open on one path, and no flush comes between their calls below, so what
        // one writes must reach the other in memory.
        auto second = Open(QStringLiteral("shared.xml"));
        // The second has looked at the group before the first wrote into it.
        EXPECT_FALSE(second->Contains("Files", "Temp_Path"));
        first->SetIntValue("Files", "Temp_Path", 1);
        second->SetIntValue("FILES", "TEMP_PATH", 2);
        EXPECT_EQ(first->GetIntValue("files", "temp_path"), 2);
        EXPECT_EQ(Names(second->GetChildKeys("files")), std::vector<QString> {QStringLiteral("Temp_Path")});

        // A name taken away and entered again takes its new spelling.
        first->RemoveGroup("files");
        // The second store used "Files/Temp_Path" before. It has to forget that spelling when the
        // first removes the group, or the new names would come out in the old form.
        second->SetIntValue("FILES", "TEMP_PATH", 3);
        EXPECT_EQ(Names(first->GetChildGroups("")), std::vector<QString> {QStringLiteral("FILES")});
        EXPECT_EQ(Names(first->GetChildKeys("Files")), std::vector<QString> {QStringLiteral("TEMP_PATH")});
        first->RemoveKey("files", "temp_path");
        second->SetIntValue("files", "Temp_Path", 4);
        EXPECT_EQ(Names(first->GetChildKeys("files")), std::vector<QString> {QStringLiteral("Temp_Path")});
    }
    const QByteArray written = ReadBytes(PathOf(QStringLiteral("shared.xml")));
    // The group was written to as "Files", "FILES" and "files". More than one element would mean
    // that a store had gone by a spelling it remembered on its own.
    EXPECT_EQ(written.count("<group"), 1);
    EXPECT_EQ(written.count("name=\"Temp_Path\""), 1);
}

// The spelling a name resolves to, group by group, as the store lists the
// names of one group at a time: its groups, then its keys, the first of
// each spelling winning.
QString ResolvedOneGroupAtATime(QSettings& settings, const QString& path)
{
    // Walks down one segment at a time, each looked up under the spelling found so far. On the
    // first pass that is empty and the listing is of the top level.
    QString resolved;
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype i = 0;
    for (; i < segments.size(); ++i) {
        settings.beginGroup(resolved);
        QStringList names = settings.childGroups();
        // Groups come before keys, so where a group and a key differ only in case the group's
        // spelling wins.
        names += settings.childKeys();
        settings.endGroup();
        const auto found = std::find_if(names.cbegin(), names.cend(), [&](const QString& name) {
            return name.compare(segments[i], Qt::CaseInsensitive) == 0;
        });
        // Nothing can lie below a name that does not exist, so the search ends here.
        if (found == names.cend())
            break;
        resolved += (resolved.isEmpty() ? QString() : QStringLiteral("/")) + *found;
    }
    // The part not found keeps the spelling it was asked with. If only "Files" exists,
    // "files/fresh/key" becomes "Files/fresh/key".
    for (; i < segments.size(); ++i)
        resolved += (resolved.isEmpty() ? QString() : QStringLiteral("/")) + segments[i];
    return resolved;
}

// The parent must already be resolved, as QSettings is given it letter for letter. Keys are not
// listed, so a key of that name does not count as a group.
bool HasGroupOneGroupAtATime(QSettings& settings, const QString& resolvedGroup, const QString& name)
{
    settings.beginGroup(resolvedGroup);
    const QStringList groups = settings.childGroups();
    settings.endGroup();
    return std::any_of(groups.cbegin(), groups.cend(), [&](const QString& group) {
        return group.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// A store finds the spellings of a whole file from one list of its keys;
// every name must resolve as listing one group at a time would, with names
// spelt in several ways, names that lead others ("A" beside "A-B/..."), a
// key beside a group of the same name, and names found only after a write.
TEST_F(SettingsStore, NamesResolveAsListingOneGroupAtATimeWould)
{
    // Several spellings of one top group stand side by side. The first one listed wins for the
    // whole path, so a key held only under another spelling is not found, and the store must miss
    // it as well.
    const QStringList keys = {
        QStringLiteral("Files/Temp_Path"), QStringLiteral("FILES/Other"), QStringLiteral("files/Sub/Deep"),
        QStringLiteral("FILES/sub/Deeper"), QStringLiteral("A-B/x"), QStringLiteral("A/x"), QStringLiteral("A"),
        QStringLiteral("a/B/c"), QStringLiteral("A.b/y"), QStringLiteral("Top"), QStringLiteral("TOP/Inner"),
        QStringLiteral("z/1/2/3/4"), QStringLiteral("Z/1/2/three")};
    const QString name = QStringLiteral("spellings.xml");
    {
        // Written through QSettings directly, because a store would fold the spellings into the
        // first one and the file could not hold them side by side.
        QSettings raw(PathOf(name), RegisterXmlSettingsFormat());
        for (const QString& key : keys)
            raw.setValue(key, key);
    }
    const QStringList paths = {
        QStringLiteral("files/temp_path"), QStringLiteral("files/other"), QStringLiteral("FILES/SUB/DEEP"),
        QStringLiteral("files/sub/deeper"), QStringLiteral("a-b/X"), QStringLiteral("a/X"), QStringLiteral("a"),
        QStringLiteral("A/b/C"), QStringLiteral("a.B/Y"), QStringLiteral("top"), QStringLiteral("top/inner"),
        QStringLiteral("Z/1/2/3/4"), QStringLiteral("z/1/2/THREE"), QStringLiteral("missing/key"),
        QStringLiteral("files/missing"), QStringLiteral("files/fresh/group/key"), QStringLiteral("brand/new/key"),
        QStringLiteral("files/sub/new")};
    // Besides real groups this has a key path, a name that is never there, and groups that exist
    // only between the writes and the removals, so the answers change from one check to the next.
    const QStringList groups = {QStringLiteral("files"), QStringLiteral("files/sub"), QStringLiteral("a"),
                                QStringLiteral("a/b"), QStringLiteral("top"), QStringLiteral("z/1/2"),
                                QStringLiteral("files/temp_path"), QStringLiteral("nothing"),
                                QStringLiteral("files/fresh"), QStringLiteral("files/fresh/group"),
                                QStringLiteral("brand"), QStringLiteral("brand/new"), QStringLiteral("z/1")};
    auto store = OpenFreshCopy(name);
    QSettings reference(store->GetFilePath(), RegisterXmlSettingsFormat());
    // Expected values are worked out afresh on each call, so the same lists serve for all three
    // states of the file. A path that leads nowhere gives an empty string on both sides.
    auto check = [&](const char* when) {
        for (const QString& path : paths) {
            const QString expected = ResolvedOneGroupAtATime(reference, path);
            // Each key holds its own spelling.
            EXPECT_EQ(store->GetStringValue(CHmString(), path), reference.value(expected).toString())
                << when << ": " << path.toStdString() << " should be " << expected.toStdString();
        }
        for (const QString& group : groups) {
            // Splits off the last segment: "z/1/2" is looked up as "2" in "z/1". Without a slash
            // the index is -1, the parent is empty and mid(0) gives the whole name.
            const qsizetype slash = group.lastIndexOf(QLatin1Char('/'));
            const QString parent = slash < 0 ? QString() : group.left(slash);
            EXPECT_EQ(store->GroupExists(group),
                      HasGroupOneGroupAtATime(reference, ResolvedOneGroupAtATime(reference, parent),
                                              group.mid(slash + 1)))
                << when << ": " << group.toStdString();
        }
    };
    check("as read");
    // Names written after the file was listed: into a listed group, a new
    // group under a listed one, and a new group at the top.
    store->SetStringValue("files/sub", "New", QStringLiteral("files/Sub/New"));
    // The text stored is the path where the key has to end up: the new group goes under the
    // existing spelling "FILES", although "files" was asked for.
    store->SetStringValue("files/Fresh/Group", "key", QStringLiteral("FILES/Fresh/Group/key"));
    store->SetStringValue("Brand/New", "key", QStringLiteral("Brand/New/key"));
    // Synced on both sides of the flush, so that the reference has taken in what the store wrote
    // before the two are compared.
    reference.sync();
    store->Flush();
    reference.sync();
    EXPECT_EQ(store->GetStringValue("FILES/FRESH/group", "KEY"), QStringLiteral("FILES/Fresh/Group/key"));
    EXPECT_TRUE(store->GroupExists("files/fresh"));
    EXPECT_TRUE(store->HasChildGroup("files/fresh", "GROUP"));
    EXPECT_TRUE(store->GroupExists("brand"));
    EXPECT_FALSE(store->GroupExists("brand/new/key"));
    check("after writes");
    // Removals: the only key of a nested group (its groups above hold
    // nothing more), a key whose top group then holds nothing while another
    // spelling of it stays, a key beside others, and a whole group.
    store->RemoveKey("files/fresh/group", "KEY");
    store->RemoveKey("z/1/2", "three");
    store->RemoveKey("files/sub", "new");
    store->RemoveGroup("BRAND");
    // A group exists only through the keys below it. With its one key gone, "files/fresh/group"
    // and "files/fresh" vanish, while "files/sub" still has others.
    EXPECT_FALSE(store->GroupExists("files/fresh"));
    EXPECT_FALSE(store->GroupExists("brand"));
    EXPECT_TRUE(store->GroupExists("files/sub"));
    // With "Z/1/2/three" gone nothing is left under "Z", so "Z/1/2/3/4" must now resolve to
    // "z/1/2/3/4", which the other spelling hid before.
    check("after removals");
}

TEST_F(SettingsStore, KeyBesideALongerKeyKeepsBoth)
{
    {
        auto store = Open(QStringLiteral("nested.xml"));
        // An empty group means the top level. The key "A" and the group "A" then share one name
        // and must not replace each other.
        store->SetStringValue("", "A", QStringLiteral("outer"));
        store->SetStringValue("A", "B", QStringLiteral("inner"));
    }
    auto store = OpenFreshCopy(QStringLiteral("nested.xml"));
    EXPECT_EQ(store->GetStringValue("", "A"), QStringLiteral("outer"));
    EXPECT_EQ(store->GetStringValue("A", "B"), QStringLiteral("inner"));
}

TEST_F(SettingsStore, RemovingKeysAndGroups)
{
    auto store = Open(QStringLiteral("remove.xml"));
    // Called again before each removal, as the one before has taken part of the data away.
    auto fill = [&] {
        store->SetIntValue("files", "a", 1);
        store->SetIntValue("files/sub", "b", 2);
        store->SetIntValue("", "top", 3);
        store->SetIntValue("other", "c", 4);
    };

    fill();
    // An empty key stands for the whole group, so this does the same as RemoveGroup and takes the
    // subgroup along.
    store->RemoveKey("FILES", "");
    EXPECT_FALSE(store->GroupExists("files"));
    EXPECT_TRUE(store->Contains("", "top"));

    fill();
    store->RemoveGroup("Files");
    EXPECT_FALSE(store->Contains("files", "a"));
    EXPECT_FALSE(store->Contains("files/sub", "b"));
    EXPECT_EQ(store->GetIntValue("other", "c"), 4);

    fill();
    store->RemoveKey("", "TOP");
    EXPECT_FALSE(store->Contains("", "top"));
    // A named key goes alone: "files/sub" below the same group stays.
    store->RemoveKey("files", "A");
    EXPECT_FALSE(store->Contains("files", "a"));
    EXPECT_TRUE(store->Contains("files/sub", "b"));
    EXPECT_FALSE(store->IsEmpty());
}

TEST_F(SettingsStore, UnreadableFileIsReportedOnceAndNeverWrittenOver)
{
    const QString path = PathOf(QStringLiteral("broken.xml"));
    const QByteArray original = ReadBytes(SettingsTestData(QStringLiteral("truncated.xml")));
    // Guards the test itself: ReadBytes gives an empty array for a missing file, and an empty file
    // is handled differently, being written to instead of kept.
    ASSERT_FALSE(original.isEmpty());
    WriteBytes(path, original);
    {
        auto store = Open(QStringLiteral("broken.xml"));
        EXPECT_TRUE(store->IsEmpty());
        store->SetStringValue("files", "temp_path", QStringLiteral("/new"));
        // Changes stay in memory for the session.
        EXPECT_EQ(store->GetStringValue("files", "temp_path"), QStringLiteral("/new"));
        // Reopening meets the same broken file again. That must neither add a second report nor
        // lose the value set above.
        store->Reopen();
        store->SetIntValue("more", "x", 1);
    }
    // Compared once the store is gone, since its destruction is the last chance for the changes to
    // be written.
    EXPECT_EQ(ReadBytes(path), original);
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_TRUE(m_host.reports[0].contains(path)) << qPrintable(m_host.reports[0]);
    // The mark belongs to the path and not to the store, which no longer exists here.
    EXPECT_TRUE(IsUnreadableSettingsFile(path));

    // Once the user mends the file it is read again, and what the session
    // changed meanwhile is written into it.
    WriteBytes(path, "<settings><group name=\"files\"><setting name=\"support_paths\" "
                     "type=\"QString\" value=\"/mended\"/></group></settings>");
    {
        auto store = Open(QStringLiteral("broken.xml"));
        EXPECT_EQ(store->GetStringValue("files", "support_paths"), QStringLiteral("/mended"));
        // Set through a store that is already destroyed: the unsaved changes were kept for the
        // path and are laid over the mended content.
        EXPECT_EQ(store->GetStringValue("files", "temp_path"), QStringLiteral("/new"));
    }
    EXPECT_FALSE(IsUnreadableSettingsFile(path));
    // The copy shows that the merged values reached the disk and are not only remembered by this
    // process.
    auto reread = OpenFreshCopy(QStringLiteral("broken.xml"));
    EXPECT_EQ(reread->GetStringValue("files", "support_paths"), QStringLiteral("/mended"));
    EXPECT_EQ(reread->GetStringValue("files", "temp_path"), QStringLiteral("/new"));
    EXPECT_EQ(reread->GetIntValue("more", "x"), 1);
    EXPECT_EQ(m_host.reports.size(), 1u);
}

TEST_F(SettingsStore, EmptyFileIsReportedOnceCopiedAndWritten)
{
    // A zero-byte file and one of blanks alike: the settings it held are lost.
    for (const QByteArray& content : {QByteArray(), QByteArray(" \n\t\n")}) {
        // The length names the case and also the file: 0 bytes give "empty0.xml" and the 4 blanks
        // "empty4.xml", so the second pass does not meet the first one's path.
        SCOPED_TRACE(content.size());
        m_host.reports.clear();
        const QString path = PathOf(QStringLiteral("empty%1.xml").arg(content.size()));
        WriteBytes(path, content);
        {
            auto store = Open(QFileInfo(path).fileName());
            EXPECT_TRUE(store->IsEmpty());
            store->SetIntValue("g", "k", 5);
        }
        ASSERT_EQ(m_host.reports.size(), 1u);
        EXPECT_TRUE(m_host.reports[0].contains(QStringLiteral("is empty"))) << qPrintable(m_host.reports[0]);
        EXPECT_TRUE(m_host.reports[0].contains(path + QStringLiteral(".unreadable")))
            << qPrintable(m_host.reports[0]);
        // The old content is set aside under this name, so the file itself may be written, unlike
        // one that does not parse.
        EXPECT_EQ(ReadBytes(path + QStringLiteral(".unreadable")), content);
        EXPECT_EQ(OpenFreshCopy(QFileInfo(path).fileName())->GetIntValue("g", "k"), 5);
        EXPECT_EQ(m_host.reports.size(), 1u) << "the written file is no longer empty";
    }
}

TEST_F(SettingsStore, StoreWithoutAFileStaysClosed)
{
    // No version is known yet, so a profile name resolves to no file.
    CHmSettingsImpl store(kProfilesLocation, "Some Profile", false);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_FALSE(store.GroupExists("files"));
    store.SetIntValue("g", "k", 1);
    // With no file behind it the store does not keep the value even in memory, unlike a store on
    // an unreadable file.
    EXPECT_EQ(store.GetIntValue("g", "k"), 0);
}

TEST_F(SettingsStore, ResultBuffersAreStoredByTheKindOfTheirCode)
{
    auto store = Open(QStringLiteral("buffers.xml"));
    auto int64 = OdResBuf::newRb(160);
    int64->setInt64(-5000000000LL);
    auto bytes = OdResBuf::newRb(310);
    bytes->setBinaryChunk("\x01\x00\xff", 3);
    auto int8 = OdResBuf::newRb(280);
    int8->setInt8(-3);
    // Holds the buffer to store and the variant expected for it. The bool and the 8, 16 and 32-bit
    // integers all become a plain int, so true is stored as 1 and the original width is not kept.
    const struct
    {
        const char* key;
        OdResBufPtr buffer;
        QVariant stored; // invalid: nothing is stored
    } cases[] = {
        {"text", OdResBuf::newRb(1, "words"), QStringLiteral("words")},
        {"string", OdResBuf::newRb(OdResBuf::kRtString, "s"), QStringLiteral("s")},
        {"bool", OdResBuf::newRb(290, true), 1},
        {"int8", int8, -3},
        {"int16", OdResBuf::newRb(70, OdInt16(-2)), -2},
        {"int32", OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(70000)), 70000},
        {"real", OdResBuf::newRb(OdResBuf::kRtDouble, 2.5), 2.5},
        {"angle", OdResBuf::newRb(50, 1.25), 1.25},
        {"bytes", bytes, QByteArray("\x01\x00\xff", 3)},
        {"int64", int64, QVariant::fromValue(qlonglong(-5000000000LL))},
        {"point", OdResBuf::newRb(10, OdGePoint3d(1, 2, 3)), QVariant()},
        {"name", OdResBuf::newRb(0, "LINE"), QVariant()},
        {"null", OdResBufPtr(), QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        store->SetValue("rb", c.key, c.buffer);
        // Where nothing was stored, for the point, the name and the null buffer, this is an
        // invalid variant, which matches the empty QVariant in the table.
        const QVariant stored = store->GetVariant("rb", c.key);
        // Checked apart from the value, because equal numbers of different types would compare as
        // equal below.
        EXPECT_EQ(stored.metaType(), c.stored.metaType());
        EXPECT_EQ(stored, c.stored);
    }

    // Read back: the stored kind decides the code, whatever is expected.
    EXPECT_EQ(store->GetValue("rb", "bool", CHmSettings::kString)->restype(), 5010);
    // The bool went in under code 290 and comes back as a 32-bit integer under 5010: the code it
    // was written with is not remembered.
    EXPECT_EQ(store->GetValue("rb", "bool", CHmSettings::kString)->getInt32(), 1);
    EXPECT_EQ(store->GetValue("rb", "int64", CHmSettings::kNone)->getInt64(), -5000000000LL);
    EXPECT_EQ(store->GetValue("rb", "int64", CHmSettings::kNone)->restype(), 160);
    EXPECT_EQ(store->GetValue("rb", "real", CHmSettings::kNone)->restype(), 5001);
    EXPECT_EQ(store->GetValue("rb", "text", CHmSettings::kNone)->getString(), OdString("words"));
    const OdBinaryData chunk = store->GetValue("rb", "bytes", CHmSettings::kNone)->getBinaryChunk();
    EXPECT_EQ(chunk.size(), 3u);
    EXPECT_EQ(store->GetValue("rb", "bytes", CHmSettings::kNone)->restype(), 310);

    // A bool written by the typed setter is no kind of its own: the zero
    // value of what the caller expects comes back.
    store->SetBoolValue("rb", "typedBool", true);
    // Pairs the kind a caller asks for with the code of the zero buffer it gets.
    const std::pair<int, int> expected[] = {
        {CHmSettings::kInt32, 5010}, {CHmSettings::kInt64, 160}, {CHmSettings::kReal, 5001},
        {CHmSettings::kString, 5005}, {CHmSettings::kBytes, 310}, {CHmSettings::kNone, 5000},
        {42, 5000},
    };
    for (const auto& [kind, code] : expected) {
        // Even 42, which is no known kind, yields a buffer; it carries code 5000, the same as for
        // kNone.
        const OdResBufPtr value = store->GetValue("rb", "typedBool", kind);
        EXPECT_EQ(value->restype(), code) << kind;
        if (code == 5010) {
            EXPECT_EQ(value->getInt32(), 0);
        }
        if (code == 5005) {
            EXPECT_TRUE(value->getString().isEmpty());
        }
    }
}

TEST_F(SettingsStore, PointsAreReadFromText)
{
    auto store = Open(QStringLiteral("points.xml"));
    // Blanks around the numbers are ignored, a third number is dropped and a missing one is 0.
    // Each part is read by itself: in "x,2" the x gives 0 and y is still 2.
    const std::tuple<const char*, double, double> cases[] = {
        {"1.5,-2", 1.5, -2.0}, {" 3 , 4 , 5", 3.0, 4.0}, {"7", 7.0, 0.0}, {"", 0.0, 0.0}, {"x,2", 0.0, 2.0},
    };
    for (const auto& [text, x, y] : cases) {
        store->SetStringValue("p", "pt", QString::fromLatin1(text));
        const OdGePoint2d point = store->GetPointValue("p", "pt");
        EXPECT_EQ(point.x, x) << text;
        EXPECT_EQ(point.y, y) << text;
    }
    store->SetStringValue("p", "od", QStringLiteral("od text"));
    EXPECT_EQ(store->GetOdStringValue("p", "od"), OdString("od text"));
}

// Files past what any settings file holds are refused like files that do not
// parse: reported once with the reason, kept as they are, never written over.
TEST_F(SettingsStore, FilesBeyondReasonAreReportedAndKept)
{
    // Repeats the opening and closing tags equally often, so the result is well-formed at any
    // depth and can be refused only for its nesting.
    const auto nested = [](int depth, const QByteArray& name) {
        return "<settings>" + ("<group name=\"" + name + "\">").repeated(depth)
               + "<setting name=\"k\" type=\"int\" value=\"1\"/>" + QByteArray("</group>").repeated(depth)
               + "</settings>";
    };
    // One group of a long name holding many keys: every key spells the name.
    QByteArray manyKeys = "<settings><group name=\"" + QByteArray(1 << 20, 'n') + "\">";
    // The file stays near one megabyte, but each key's full path repeats the group name of 1048576
    // characters. A hundred of them come to over 104 million characters, which only a check on the
    // expanded paths can notice.
    for (int i = 0; i < 100; ++i)
        manyKeys += "<setting name=\"k" + QByteArray::number(i) + "\" type=\"int\" value=\"1\"/>";
    manyKeys += "</group></settings>";
    // Past the size limit, padded with a comment.
    const QByteArray huge = "<settings><!--" + QByteArray(64 * 1024 * 1024, ' ') + "--></settings>";

    // The reason is a piece of the expected report, so that each file is seen to be refused by its
    // own limit and not by another.
    struct Case
    {
        const char* name;
        QByteArray content;
        const char* reason;
    };
    const Case cases[] = {
        {"deep.xml", nested(100, "a"), "nested too deep"},
        {"keys.xml", manyKeys, "key paths too long"},
        {"huge.xml", huge, "too large"},
    };
    for (const Case& c : cases) {
        // Each file must cause one report of its own, so those of the file before are cleared.
        m_host.reports.clear();
        const QString path = PathOf(QLatin1String(c.name));
        WriteBytes(path, c.content);
        {
            auto store = Open(QLatin1String(c.name));
            EXPECT_TRUE(store->IsEmpty()) << c.name;
            // Gives the store something to write when it closes, which must still not touch the
            // file.
            store->SetIntValue("more", "x", 1);
        }
        ASSERT_EQ(m_host.reports.size(), 1u) << c.name;
        EXPECT_TRUE(m_host.reports[0].contains(path)) << qPrintable(m_host.reports[0]);
        EXPECT_TRUE(m_host.reports[0].contains(QLatin1String(c.reason))) << qPrintable(m_host.reports[0]);
        EXPECT_EQ(QFileInfo(path).size(), c.content.size()) << c.name;
    }

    // Deep nesting of long names within the limits reads in full: the paths
    // are built once, not once per level.
    const QByteArray longName(40 * 1024, 'g');
    // Sixty levels pass where a hundred were refused above.
    WriteBytes(PathOf(QStringLiteral("long.xml")), nested(60, longName));
    m_host.reports.clear();
    auto store = Open(QStringLiteral("long.xml"));
    // The full path has 60 times 40960 characters and 59 slashes, 2457659 in all. Building it anew
    // at each level would add up to about 75 million.
    const QString group = QStringList(60, QString::fromLatin1(longName)).join(QLatin1Char('/'));
    EXPECT_EQ(store->GetIntValue(CHmString(group), CHmString("k")), 1);
    EXPECT_TRUE(m_host.reports.empty());
}
