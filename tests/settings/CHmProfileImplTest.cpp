/*
 * Drives CHmProfileImpl through naming, saving, loading, copying and deleting, against real files
 * in a user data folder that is wiped before each test. The fixture sets up a test host and a
 * fixed profile first, because giving a named profile its name enters that name in the fixed
 * profile's table. Tests typically set values on one profile, save it, and read a copy of the
 * written file through a separate CHmSettingsImpl or a second profile. A save alone does not
 * settle what is on disk, so the profile is either destroyed or its store flushed before the file
 * is copied.
 */
#include "settings/CHmProfileImpl.h"

#include "settings/CHmProfilePaths.h"
#include "settings/CHmUserFolders.h"

#include "SettingsTestHost.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

namespace {

// Each test starts with a known version, no files from earlier tests and a fixed profile the host
// can reach. The host only borrows its profile pointers; ownership stays with the fixture or with
// the test that sets them.
class Profiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The version must be known before a path is asked for: without one, a profile name
        // resolves to no file.
        m_host.SetVersion("1.0.0");
        // Leftovers would change results: a reference copy is written only once, so one from an
        // earlier test would survive the next save.
        QDir(GetUserDataFolder(true, true, false).qstring()).removeRecursively();
        m_profiles = GetProfilesFolder(kProfilesLocation, true).qstring();
        m_fixed = std::make_unique<CHmProfileImpl>(CHmString(), true);
        m_host.fixedProfile = m_fixed.get();
    }
    void TearDown() override
    {
        // Both pointers would dangle otherwise. An active profile is a local of the test that set
        // it and is already destroyed here, and m_fixed goes as soon as the fixture does.
        m_host.fixedProfile = nullptr;
        m_host.activeProfile = nullptr;
    }

    QString ProfileFile(const QString& folder, const char* name = "profile.xml") const
    {
        return m_profiles + QLatin1Char('/') + folder + QLatin1Char('/') + QLatin1String(name);
    }

    // A store on a file that this process has not opened before, so what it
    // reads comes from the disk.
    std::unique_ptr<CHmSettingsImpl> ReadBack(const QString& path)
    {
        // The counter gives every read its own folder, so the path is new to this process and the
        // target of QFile::copy, which refuses to overwrite, does not exist yet.
        const QString copy = OrlixTest::MakeFolder(QStringLiteral("readback%1").arg(++m_readBacks))
                             + QStringLiteral("/file.xml");
        EXPECT_TRUE(QFile::copy(path, copy)) << qPrintable(path);
        return std::make_unique<CHmSettingsImpl>(kUserDataLocation, copy, false);
    }

    // Declared before m_fixed because members are destroyed in reverse order: the host is still
    // alive while the fixed profile goes.
    TestSettingsHost m_host;
    QString m_profiles;
    std::unique_ptr<CHmProfileImpl> m_fixed;
    int m_readBacks = 0;
};

// Reaches the fields of the fake behind GetSections. The cast is unchecked, so it holds only while
// the test host hands out FakeSections.
FakeSections& Sections(CHmProfileImpl& profile)
{
    return static_cast<FakeSections&>(*profile.GetSections());
}

} // namespace

TEST_F(Profiles, ProfileNamesBecomeFolderNamesInsideTheProfilesFolder)
{
    // Each character that cannot stand in a file name turns into one underscore, and so does each
    // dot of a leading run, while later dots stay. For "../../etc" the two leading dots give "__",
    // the slash "_", the next dots stay and the second slash gives "_", which makes "___.._etc".
    const std::pair<const char*, const char*> cases[] = {
        {"Work", "Work"},
        {"My/Profile:1", "My_Profile_1"},
        {"a\\b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"<<unnamed profile>>", "__unnamed profile__"},
        {"v1.2", "v1.2"},
        {".", "_"},
        {"..", "__"},
        {".hidden", "_hidden"},
        {"../../etc", "___.._etc"},
    };
    for (const auto& [name, folder] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MakeProfileFolderName(name).qstring(), QString::fromUtf8(folder));
        const QString file = GetProfileFilePath(kProfilesLocation, name, false).qstring();
        EXPECT_EQ(file, ProfileFile(QString::fromUtf8(folder)));
        // The parent of the profile's folder resolves to the profiles folder itself, so even a
        // name made of dots and slashes cannot climb out of it.
        EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).canonicalPath(),
                  QFileInfo(m_profiles).canonicalFilePath());
    }
    // An empty name stands for the fixed profile, whose file lies directly in the location's
    // folder and not in one of its own. The last argument picks the reference copy.
    EXPECT_EQ(GetProfileFilePath(kProfilesLocation, "", false).qstring(),
              m_profiles + QStringLiteral("/profile_fixed.xml"));
    EXPECT_EQ(GetProfileFilePath(kProfilesLocation, "", true).qstring(),
              m_profiles + QStringLiteral("/profile_fixed_copy.xml"));
    EXPECT_EQ(GetProfileFilePath(kUserDataLocation, "", false).qstring(),
              GetUserDataFolder(true, false, false).qstring() + QStringLiteral("/profile_fixed.xml"));
}

TEST_F(Profiles, ProfileSavesAndLoadsWithItsAliases)
{
    const QString aliases = OrlixTest::MakeFolder(QStringLiteral("aliases"));
    WriteTextFile(aliases + QStringLiteral("/b.xml"),
                  "<aliases><record alias=\"l\" command=\"line\"/>"
                  "<record alias=\"c\" command=\"circle\"/></aliases>");
    // Only the element name "record" counts, not the root's name. "c" is given twice here and once
    // more in b.xml, so both orders, within a file and between files, are put to the test.
    WriteTextFile(aliases + QStringLiteral("/A.xml"),
                  "<any><record alias=\"c\" command=\"copy\"/><record alias=\"_co\" command=\"copy\"/>"
                  "<other alias=\"z\" command=\"zoom\"/><record alias=\"c\" command=\"cut\"/></any>");
    // Cut off inside an attribute, so that one of the alias files does not parse.
    WriteTextFile(aliases + QStringLiteral("/c.xml"), "<aliases><record alias=\"x\" command=");
    WriteTextFile(aliases + QStringLiteral("/notes.txt"), "<aliases/>");

    const QString displayName = QStringLiteral("Work/Main: 2");
    const QString folder = QStringLiteral("Work_Main_ 2");
    {
        // The inner scope destroys the profile before its file is copied; no flush is called here.
        CHmProfileImpl profile(CHmString(), false);
        profile.SetName(displayName);
        profile.SetDescription("for drawings");
        profile.SetCurrentWorkspace("Drafting");
        profile.GetSystemFilesImpl().SetAliasPath(aliases);
        profile.GetSystemFilesImpl().SetTempPath("/t");
        Sections(profile).additionalSupportPaths = QStringLiteral("/extra");
        EXPECT_EQ(profile.SaveProfileFiles(), profile.GetSettingsStore());
    }
    EXPECT_TRUE(QFileInfo::exists(ProfileFile(folder, "profile_copy.xml")));
    // The table is asked by folder name, ignoring case, and answers with the display name as it
    // was set, slash and colon included.
    EXPECT_EQ(m_fixed->GetProfileNameForFolder(folder.toUpper()).qstring(), displayName);

    auto written = ReadBack(ProfileFile(folder));
    EXPECT_EQ(written->GetStringValue("profile", "name"), displayName);
    EXPECT_EQ(written->GetStringValue("Current Workspace", "Workspace Name"), QStringLiteral("Drafting"));
    EXPECT_EQ(written->GetStringValue("files", "temp_path"), QStringLiteral("/t"));

    // Built from the folder name, so the display name can only come out of the file.
    CHmProfileImpl loaded(folder, false);
    EXPECT_EQ(loaded.LoadProfileFile(), loaded.GetSettingsStore());
    CHmString text;
    loaded.GetName(text);
    EXPECT_EQ(text.qstring(), displayName);
    loaded.GetDescription(text);
    EXPECT_EQ(text.qstring(), QStringLiteral("for drawings"));
    loaded.GetCurrentWorkspace(text);
    EXPECT_EQ(text.qstring(), QStringLiteral("Drafting"));
    // The closing slash is added on reading: the file holds "/t", as checked above.
    EXPECT_EQ(loaded.GetSystemFiles()->GetTempPath().qstring(), QStringLiteral("/t/"));
    EXPECT_EQ(loaded.GetSystemFilesImpl().GetAdditionalSupportFolders().qstring(),
              QStringLiteral("/extra"));

    // The alias folder was never set on this object; it came from the profile file just loaded.
    loaded.ReloadCommandAliases();
    const std::pair<const char*, const char*> lookups[] = {
        {" l\n", "LINE"},     // trimmed, any case
        {"c", "CIRCLE"},      // the later file in name order wins
        {"co", "COPY"},       // found with the leading underscore
        {" xyz ", " xyz "},   // no alias: unchanged
        {"\n l \n", "\n l \n"}, // spaces inside the line feeds stay
    };
    for (const auto& [typed, command] : lookups) {
        loaded.FindCommandAlias(text, typed);
        EXPECT_EQ(text.qstring(), QString::fromLatin1(command)) << typed;
    }
    // "z" stands in an element that is not a record, so it is skipped. The table is keyed in upper
    // case, hence "Z".
    EXPECT_EQ(loaded.GetCommandAliases().count("Z"), 0u);

    // A first copy of each alias file is kept, but none of one that does not
    // parse; that one is reported.
    EXPECT_EQ(ReadTextFile(aliases + QStringLiteral("/A.bak")), ReadTextFile(aliases + QStringLiteral("/A.xml")));
    EXPECT_TRUE(QFileInfo::exists(aliases + QStringLiteral("/b.bak")));
    EXPECT_FALSE(QFileInfo::exists(aliases + QStringLiteral("/c.bak")));
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_TRUE(m_host.reports[0].contains(QStringLiteral("c.xml")));
}

TEST_F(Profiles, LaterRecordsOfOneAliasFileWin)
{
    const QString file = OrlixTest::MakeFolder(QStringLiteral("one")) + QStringLiteral("/a.xml");
    WriteTextFile(file, "<r><record alias=\"c\" command=\"copy\"/><record alias=\"C\" command=\"cut\"/>"
                        "<record command=\"nothing\"/></r>");
    CHmNameTable table;
    CHmProfileImpl::LoadCommandAliasFile(file, table);
    // "c" and "C" are one entry, upper-cased, and the second record replaces COPY with CUT. A
    // record without an alias is not dropped but filed under the empty name.
    EXPECT_EQ(table, (CHmNameTable {{"C", "CUT"}, {"", "NOTHING"}}));
}

TEST_F(Profiles, FixedProfileKeepsTheSharedData)
{
    // Neither named profile is saved in this test: SetName alone puts the entry in the fixed
    // profile's table.
    CHmProfileImpl first(CHmString(), false);
    first.SetName("First");
    CHmProfileImpl second(CHmString(), false);
    second.SetName("Second:Two");
    m_host.activeProfile = &second;
    m_host.SetPreviousUserVersion("0.9.0");
    Sections(*m_fixed).recentFile = QStringLiteral("/d/a.dxf");
    m_fixed->SaveProfileFiles();
    m_fixed->GetSettingsStore()->Flush();
    // The fixed profile gets no reference copy, unlike the named ones.
    EXPECT_FALSE(QFileInfo::exists(m_profiles + QStringLiteral("/profile_fixed_copy.xml")));

    auto written = ReadBack(m_profiles + QStringLiteral("/profile_fixed.xml"));
    EXPECT_EQ(written->GetStringValue("profile_names", "First"), QStringLiteral("First"));
    // The key is the folder name and the value the display name, so "Second:Two" can be recovered
    // from "Second_Two".
    EXPECT_EQ(written->GetStringValue("profile_names", "Second_Two"), QStringLiteral("Second:Two"));
    EXPECT_EQ(written->GetStringValue("variables", "CPROFILE"), QStringLiteral("Second:Two"));
    EXPECT_EQ(written->GetStringValue("version", "prev_user_version"), QStringLiteral("0.9.0"));
    EXPECT_EQ(written->GetStringValue("Recent Files", "File 1"), QStringLiteral("/d/a.dxf"));

    // Emptied so that the version found after the load can only have come from the file.
    m_host.SetPreviousUserVersion("");
    CHmProfileImpl reloaded(written->GetFilePath(), true);
    reloaded.LoadProfileFile();
    EXPECT_EQ(reloaded.GetProfileNameForFolder("second_two").qstring(), QStringLiteral("Second:Two"));
    EXPECT_EQ(m_host.GetPreviousUserVersion().qstring(), QStringLiteral("0.9.0"));
    EXPECT_EQ(Sections(reloaded).recentFile, QStringLiteral("/d/a.dxf"));

    // A name taken out of the table leaves the file at the next save.
    m_fixed->RemoveProfileName("Second:Two");
    EXPECT_TRUE(m_fixed->GetProfileNameForFolder("Second_Two").isEmpty());
    m_fixed->SaveProfileFiles();
    m_fixed->GetSettingsStore()->Flush();
    auto rewritten = ReadBack(m_profiles + QStringLiteral("/profile_fixed.xml"));
    EXPECT_FALSE(rewritten->Contains("profile_names", "Second_Two"));
    EXPECT_TRUE(rewritten->Contains("profile_names", "First"));
}

TEST_F(Profiles, LoadKeepsANameThatTheFileLeavesEmpty)
{
    CHmProfileImpl profile("Keep", false);
    profile.SetName("Keep");
    profile.SetDescription("old");
    auto store = std::make_unique<CHmSettingsImpl>(
        kUserDataLocation, OrlixTest::MakeFolder(QStringLiteral("load")) + QStringLiteral("/p.xml"), false);
    store->SetStringValue("profile", "name", QString());
    store->SetStringValue("profile", "description", QString());
    // An empty name in the store is passed over, while an empty description is taken and replaces
    // "old".
    profile.Load(*store);
    CHmString text;
    profile.GetName(text);
    EXPECT_EQ(text.qstring(), QStringLiteral("Keep"));
    profile.GetDescription(text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(Profiles, LoadWithoutPathInformationDropsFilesAndWorkspace)
{
    auto store = std::make_unique<CHmSettingsImpl>(
        kUserDataLocation, OrlixTest::MakeFolder(QStringLiteral("import")) + QStringLiteral("/p.xml"), false);
    store->SetStringValue("files", "temp_path", QStringLiteral("/elsewhere"));
    store->SetStringValue("Current Workspace", "Workspace Name", QStringLiteral("Theirs"));
    store->SetStringValue("preferences_system", "AdditionalSupportPaths", QStringLiteral("/x"));

    CHmProfileImpl profile("Imported", false);
    profile.SetIncludePathInfo(false);
    profile.Load(*store);
    // The choice holds for one load only: Load sets it back to true. It also removes the two
    // groups from the store it was given, so that store is changed by the call.
    EXPECT_TRUE(profile.GetIncludePathInfo());
    EXPECT_FALSE(store->GroupExists("files"));
    EXPECT_FALSE(store->GroupExists("current workspace"));
    EXPECT_TRUE(profile.GetSystemFiles()->GetTempPath().isEmpty());
    CHmString workspace;
    profile.GetCurrentWorkspace(workspace);
    EXPECT_TRUE(workspace.isEmpty());
    // Paths kept by the sections are not covered by the choice and are loaded all the same.
    EXPECT_EQ(Sections(profile).additionalSupportPaths, QStringLiteral("/x"));
}

TEST_F(Profiles, ReferenceCopyIsWrittenOnceAndCanBeTakenBack)
{
    CHmProfileImpl profile(CHmString(), false);
    profile.SetName("Copied");
    profile.SetDescription("first");
    profile.SaveProfileFiles();
    profile.SetDescription("second");
    // The second save rewrites profile.xml alone; the copy keeps the state of the first save.
    profile.SaveProfileFiles();
    profile.GetSettingsStore()->Flush();
    profile.GetCopyStore()->Flush();
    EXPECT_EQ(ReadBack(ProfileFile("Copied"))->GetStringValue("profile", "description"),
              QStringLiteral("second"));
    EXPECT_EQ(ReadBack(ProfileFile("Copied", "profile_copy.xml"))->GetStringValue("profile", "description"),
              QStringLiteral("first"));

    // Reverting also reloads the live object, so the description is back without a further load.
    EXPECT_TRUE(profile.RevertToCopy());
    CHmString description;
    profile.GetDescription(description);
    EXPECT_EQ(description.qstring(), QStringLiteral("first"));
}

TEST_F(Profiles, CopyFromTakesTheSourceUnderTheOwnName)
{
    CHmProfileImpl source(CHmString(), false);
    source.SetName("Source");
    source.SetDescription("from source");
    source.GetSystemFilesImpl().SetTextEditor("vi");
    source.SaveProfileFiles();

    CHmProfileImpl target(CHmString(), false);
    target.SetName("Target");
    EXPECT_TRUE(target.CopyFrom(source));
    CHmString text;
    target.GetName(text);
    EXPECT_EQ(text.qstring(), QStringLiteral("Target"));
    target.GetDescription(text);
    EXPECT_EQ(text.qstring(), QStringLiteral("from source"));
    EXPECT_EQ(target.GetSystemFiles()->GetTextEditor().qstring(), QStringLiteral("vi"));
    target.GetCopyStore()->Flush();
    // The reference copy of the target is brought to the source's values as well, so a later
    // revert does not undo the copying.
    EXPECT_EQ(ReadBack(ProfileFile("Target", "profile_copy.xml"))->GetStringValue("files", "text_editor"),
              QStringLiteral("vi"));
}

TEST_F(Profiles, DeleteFilesRemovesTheFolderOnlyWhenEmpty)
{
    for (bool extraFile : {false, true}) {
        SCOPED_TRACE(extraFile);
        CHmProfileImpl profile(CHmString(), false);
        profile.SetName("Gone");
        profile.SaveProfileFiles();
        if (extraFile)
            WriteTextFile(ProfileFile("Gone", "notes.txt"), "keep");
        // The result tells whether the folder went too. Both profile files are removed either way;
        // with notes.txt beside them the folder stays and the result is false.
        EXPECT_EQ(profile.DeleteFiles(), !extraFile);
        EXPECT_FALSE(QFileInfo::exists(ProfileFile("Gone")));
        EXPECT_FALSE(QFileInfo::exists(ProfileFile("Gone", "profile_copy.xml")));
        EXPECT_EQ(QFileInfo::exists(m_profiles + QStringLiteral("/Gone")), extraFile);
        QDir(m_profiles + QStringLiteral("/Gone")).removeRecursively();
    }
}

TEST_F(Profiles, StorageIsMadeOnRequestAndOnlyTheFixedProfileHasRecentFiles)
{
    CHmProfileImpl profile("Plain", false);
    EXPECT_EQ(profile.GetStorage(false), nullptr);
    CHmProfileStorage* storage = profile.GetStorage(true);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(profile.GetStorage(false), storage);
    CHmString value;
    EXPECT_EQ(storage->ReadValue("k", value), 0);
    EXPECT_EQ(profile.GetRecentFiles(), nullptr);
    profile.SetName("Renamed");
    // A rename drops the storage, so a pointer fetched earlier must not be kept across SetName.
    EXPECT_EQ(profile.GetStorage(false), nullptr);
}
