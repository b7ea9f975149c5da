/*
 * Checks how user data of an older program version reaches a newer one, from single rules up to a
 * whole start of the profile manager. The first tests call the version comparison, the settings
 * patch and the alias merge directly on small files they write themselves. The fixture tests lay
 * out a complete old version folder, start a manager against an installation and then read the
 * resulting files. One three-way rule runs through both halves: the user's file is compared with
 * its old reference copy, and the differences go over the newly shipped file.
 */
#include "settings/CHmProfileManagerImpl.h"
#include "settings/CHmUserDataUpgrade.h"

#include "ProfileManagerTestSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>

using namespace ProfileManagerTest;

namespace {

// Alias and command are pasted in without XML escaping, so neither may hold a quote, an ampersand
// or a less-than sign. Records keep the order given.
QByteArray AliasFile(const std::vector<std::pair<const char*, const char*>>& records)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<aliases>\n";
    for (const auto& [alias, command] : records)
        xml += QByteArray("  <record alias=\"") + alias + "\" command=\"" + command + "\"/>\n";
    return xml + "</aliases>\n";
}

// Alias to command, as the file holds them.
std::map<QString, QString> ReadAliases(const QString& path)
{
    // The map's keys are case-sensitive, so a record "p" would show up beside "P" instead of
    // merging with it. When an alias occurs twice, the later record wins.
    QDomDocument document;
    document.setContent(ReadText(path));
    std::map<QString, QString> aliases;
    for (QDomElement record = document.documentElement().firstChildElement("record");
         !record.isNull(); record = record.nextSiblingElement("record"))
        aliases[record.attribute("alias")] = record.attribute("command");
    return aliases;
}

// Stands in for the real migration of customization files: it leaves a patch file behind and notes
// the call, so a test can check both which files were paired and that the patch was cleaned up.
class RecordingUpgradeHooks final : public CHmProfileManagerHooks
{
public:
    void MigrateCustomizationFile(const QString& userFile, const QString& backupFile,
                                  const QString& patchFile, const QString& targetFile) override
    {
        // The patch passes through a file the upgrade removes afterwards.
        WriteText(patchFile, "patch");
        // Bare file names keep the expected text free of the run's temporary folders. The full
        // patch paths go into a list of their own, because checking for leftovers needs them.
        calls << QFileInfo(userFile).fileName() + " " + QFileInfo(backupFile).fileName() + " "
                     + QFileInfo(patchFile).fileName() + " -> " + QFileInfo(targetFile).fileName();
        patchFiles << patchFile;
    }
    QStringList calls;
    QStringList patchFiles;
};

} // namespace

TEST(UserDataVersions, NewerIsDecidedByTheFirstDifferingNumber)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool newer;
    };
    // The pairs rule out simpler comparisons. As text "2.10.0" would sort before "2.9.0", but 10
    // is greater than 9. The twenty-digit numbers exceed 64 bits, so they must be told apart
    // without being cut to such an integer. "01" equals "1", and equal versions are not newer.
    const Case cases[] = {
        {"10.0.0", "9.5.0", true},
        {"1.5.0", "2.0.0", false},
        {"2.0.0", "1.5.0", true},
        {"1.0.0.1", "1.0.0", false}, // parts past the shorter list do not count
        {"1.0.0", "1.0.0.1", false},
        {"2.1.0", "2.1.0", false},
        {"2.10.0", "2.9.0", true},
        {"01.2.0", "1.2.0", false},
        {"3.0.0-beta", "3.0.0", false}, // reading stops at the first non-digit
        {"3.x.0", "3.0.0", false},
        {"99999999999999999999.0.0", "99999999999999999998.0.0", true},
        {"", "1.0.0", false},
    };
    for (const Case& c : cases) {
        // Names the pair in a failure message, since the cases share one expectation line and the
        // loop carries on after a failure.
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(IsNewerVersion(c.a, c.b), c.newer);
    }
}

TEST(UserDataVersions, TheNewestVersionFolderIsFoundAmongOtherFolders)
{
    const QString base = OrlixTest::MakeFolder(QStringLiteral("versions"));
    // Made while the folder is still empty and asked again after folders appear, so the second
    // lookup has to read the disk anew.
    const CHmUserDataUpgrade upgrade(base, nullptr);
    EXPECT_EQ(upgrade.FindNewestVersionFolder(), "");

    // By number 10.0.0 beats 2.1.0, though as text it would sort first. "11.x" and "v12.0.0" would
    // outrank it if their digits alone counted, so a name that is not made up of numbers and dots
    // must be passed over.
    for (const char* folder : {"1.0.0", "10.0.0", "2.1.0", "notes", "11.x", "v12.0.0"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(folder));
    // Carries the highest number of all, so it would win if plain files were considered.
    WriteText(base + QStringLiteral("/12.0.0"), "a file, not a folder");
    EXPECT_EQ(upgrade.FindNewestVersionFolder(), "10.0.0");
    // The expected path ends in a separator, so a file name can be appended directly.
    EXPECT_EQ(upgrade.GetVersionFolderPath("10.0.0", "Profiles"),
              QDir::toNativeSeparators(base + QStringLiteral("/10.0.0/Profiles/")));
}

TEST(UserDataPatches, TheUsersChangesGoOverTheNewFileAndTheHelpFileIsCleared)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("patches"));
    const QString user = folder + "/user.xml";
    const QString base = folder + "/base.xml";
    const QString target = folder + "/new.xml";
    const QString patch = folder + "/patch.xml";
    // The reference copy: what the old version shipped. A value the user's file shares with it
    // counts as unchanged, whatever the new version holds.
    WriteSettings(base, {{"files/help_file", "/old/help.chm"},
                         {"files/temp_path", "/tmp/"},
                         {"Display/Colour", 7},
                         {"Display/Font", "Courier"},
                         {"old/Obsolete", "x"}});
    // Against the base, Colour went from 7 to 3, Extra was added, and Font and Obsolete are gone.
    // Temp_Path differs in letter case alone and must not count as a change.
    WriteSettings(user, {{"files/help_file", "/old/help.chm"},
                         {"Files/Temp_Path", "/tmp/"}, // the same key, spelled otherwise
                         {"Display/Colour", 3},
                         {"Display/Extra", true}});
    WriteSettings(target, {{"files/help_file", "/new/help.chm"},
                           {"files/temp_path", "/var/tmp/"},
                           {"display/colour", 9},
                           {"display/font", "Mono"},
                           {"Display/NewKey", "fresh"}});

    // The target plays no part here: the patch records the user's changes alone. A failure ends
    // the test, as the rest depends on the patch file.
    ASSERT_TRUE(CreateSettingsPatch(user, base, patch));
    // The first part of a key tells what happened to it, and a removed key carries an empty value.
    // The help file and temporary path have no entry because user and base agree on them.
    EXPECT_EQ(ReadSettings(patch), (Values{{"added/display/extra", true},
                                           {"changed/display/colour", 3},
                                           {"removed/display/font", QString()},
                                           {"removed/old/obsolete", QString()}}));

    ASSERT_TRUE(ApplySettingsPatch(target, patch));
    // Colour 3 replaces the new 9, and font is taken out although the new version ships "Mono".
    // Removing old/obsolete, which the target never had, does no harm. The help file is emptied
    // without any entry in the patch, so applying a patch does that by itself.
    EXPECT_EQ(ReadSettings(target), (Values{{"files/help_file", QString()},
                                            {"files/temp_path", "/var/tmp/"},
                                            {"display/colour", 3},
                                            {"display/extra", true},
                                            {"display/newkey", "fresh"}}));
}

// Works on three files: the old .bak as shipped, the old .xml as the user left it, and the new
// .xml. The string literals break after \x9c because a hex escape takes in every hex digit that
// follows, and B is one.
TEST(UserDataAliases, MergeKeepsWhatTheUserAddedOrChangedAndWritesUtf8)
{
    const QString oldFolder = OrlixTest::MakeFolder(QStringLiteral("alias-old"));
    const QString newFolder = OrlixTest::MakeFolder(QStringLiteral("alias-new"));
    // L is the same here and in the user's file, so it counts as untouched and takes the new
    // LINE3D. C was CIRCLE here and is COPY there, so COPY must survive.
    WriteText(oldFolder + "/aliases.bak",
              AliasFile({{"L", "LINE"}, {"C", "CIRCLE"}, {"E", "ERASE"}, {"P", "PAN"}}));
    // "p" is "P" as shipped in other letters; the new version drops it.
    WriteText(oldFolder + "/aliases.xml", AliasFile({{"L", "LINE"},
                                                     {"C", "COPY"},
                                                     {"p", "pan"},
                                                     {"ZZ", "ZOOM"},
                                                     {"\xc3\x9c"
                                                      "B",
                                                      "\xc3\x9c"
                                                      "BERSICHT"}}));
    const QByteArray shipped =
        AliasFile({{"L", "LINE3D"}, {"C", "CIRCLE"}, {"E", "ERASE"}, {"M", "MOVE"}});
    WriteText(newFolder + "/aliases.xml", shipped);

    CHmUserDataUpgrade::UpgradeAliasFolder(oldFolder, newFolder);

    const QString merged = newFolder + "/aliases.xml";
    EXPECT_EQ(ReadAliases(merged), (std::map<QString, QString>{
                                       {"C", "COPY"},   // changed by the user
                                       {"E", "ERASE"},  // removed by the user: back
                                       {"L", "LINE3D"}, // left alone: the new command
                                       {"M", "MOVE"},   // new
                                       {"ZZ", "ZOOM"},  // added by the user
                                       {QString::fromUtf8("\xc3\x9c"
                                                          "B"),
                                        QString::fromUtf8("\xc3\x9c"
                                                          "BERSICHT")},
                                   }));
    // The raw bytes are checked as well, because an XML reader follows whatever encoding the file
    // declares and would hide a file written in another one.
    const QByteArray bytes = ReadText(merged);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains("\xc3\x9c"
                               "BERSICHT"));
    // The shipped file stays the reference for the next upgrade.
    EXPECT_EQ(ReadText(newFolder + "/aliases.bak"), shipped);
}

TEST(UserDataAliases, AFileOfTheUsersOwnGoesAlongWhole)
{
    const QString oldFolder = OrlixTest::MakeFolder(QStringLiteral("alias-own-old"));
    const QString newFolder = OrlixTest::MakeFolder(QStringLiteral("alias-own-new"));
    const QByteArray own = AliasFile({{"QQ", "CIRCLE"}, {"C", "LINE"}});
    WriteText(oldFolder + "/mine.xml", own);
    // The reference equals the user's file, so a comparison finds no change at all. The file must
    // still come along, as the new version has none of that name.
    WriteText(oldFolder + "/mine.bak", own);
    const QByteArray shipped = AliasFile({{"C", "CIRCLE"}});
    // Its C differs from the C in mine.xml, which shows that records do not cross from one file
    // into another.
    WriteText(newFolder + "/aliases.xml", shipped);

    CHmUserDataUpgrade::UpgradeAliasFolder(oldFolder, newFolder);

    EXPECT_EQ(ReadText(newFolder + "/mine.xml"), own);
    EXPECT_EQ(ReadText(newFolder + "/aliases.xml"), shipped);
}

// Gives both tests a fresh data base folder. The writers only lay out files, so they must run
// before the manager is initialized.
class UserDataUpgrade : public ::testing::Test
{
protected:
    void SetUp() override { m_base = FreshUserDataBase(); }

    // The versions are fixed here: an installation of 3.0.0 makes this the older folder, one of
    // 2.1.0 makes it the current one. Relative paths start without a slash.
    QString Old(const QString& relative) const { return m_base + "/2.1.0/" + relative; }
    QString New(const QString& relative) const { return m_base + "/3.0.0/" + relative; }

    // The user's data of version 2.1.0: the current profile "Work" with
    // changes against its reference copy, a profile named like a version,
    // changed aliases, a workspace and customization files.
    void WriteOldVersion()
    {
        WriteSettings(Old("Profiles/profile_fixed.xml"), {{"variables/CPROFILE", "Work"},
                                                          {"profile_names/Work", "Work"},
                                                          {"profile_names/v1.2", "v1.2"},
                                                          {"version/prev_user_version", "2.1.0"}});
        WriteSettings(Old("Profiles/profile_fixed_copy.xml"), {{"variables/CPROFILE", "Default"}});
        // The last two values are the opposite of what an upgrade sets, so the tests can tell
        // whether one took place.
        WriteSettings(Old("Profiles/Work/profile.xml"),
                      {{"profile/name", "Work"},
                       {"test/setting", "the user's"},
                       {"files/help_file", "/old/help.chm"},
                       {"preferences_opensave/ForceOpenWithCodepage", 0},
                       {"preferences_system/CheckBackBufferIssues", false}});
        // Against this copy the user changed test/setting and removed test/dropped, so both
        // differences have to reach the new profile.
        WriteSettings(Old("Profiles/Work/profile_copy.xml"), {{"profile/name", "Default"},
                                                              {"test/setting", "shipped"},
                                                              {"test/dropped", "shipped"}});
        WriteSettings(Old("Profiles/v1.2/profile.xml"),
                      {{"profile/name", "v1.2"}, {"test/setting", "v1.2's own"}});
        WriteSettings(Old("Profiles/v1.2/profile_copy.xml"), {{"profile/name", "v1.2"}});

        WriteText(Old("Alias/aliases.xml"), AliasFile({{"C", "COPY"}, {"ZZ", "ZOOM"}}));
        WriteText(Old("Alias/aliases.bak"), AliasFile({{"C", "CIRCLE"}}));
        WriteText(Old("Workspace/mine.xml"), "<workspace name=\"mine\"/>");
        WriteText(Old("UI/orlix.xml"), "<ui/>");
        WriteText(Old("UI/orlix.bak"), "<ui/>");
        // This pair has no counterpart among the files 3.0.0 ships, so it should be neither
        // migrated nor copied.
        WriteText(Old("UI/only-old.xml"), "<ui/>");
        WriteText(Old("UI/only-old.bak"), "<ui/>");
    }

    // What version 3.0.0 ships: its own current profile "Default".
    void ShipNewVersion(const Installation& installation)
    {
        WriteSettings(installation.Shipped("Profiles/profile_fixed.xml"),
                      {{"variables/CPROFILE", "Default"}});
        // Ships test/dropped again, so its absence later proves that the user's removal was
        // applied. test/new is in neither old file and must come through.
        WriteSettings(installation.Shipped("Profiles/Default/profile.xml"),
                      {{"profile/name", "Default"},
                       {"test/setting", "shipped"},
                       {"test/dropped", "shipped"},
                       {"test/new", "new in 3.0.0"}});
        WriteText(installation.Shipped("Alias/aliases.xml"),
                  AliasFile({{"C", "CIRCLE"}, {"M", "MOVE"}}));
        WriteText(installation.Shipped("Workspace/standard.xml"), "<workspace name=\"standard\"/>");
        WriteText(installation.Shipped("UI/orlix.xml"), "<ui/>");
    }

    QString m_base;
    QStringList m_log;
};

TEST_F(UserDataUpgrade, AnOlderVersionsDataIsCarriedIntoTheNewVersion)
{
    Installation installation(QStringLiteral("3.0.0"));
    WriteOldVersion();
    ShipNewVersion(installation);

    // Declared before the manager, which is given its address, so it is destroyed after it. It is
    // set before Initialize because the migration calls happen in there.
    RecordingUpgradeHooks hooks;
    CHmProfileManagerImpl manager;
    manager.SetHooks(&hooks);
    RecordingHost host(manager, m_log);
    manager.Initialize();

    EXPECT_EQ(manager.GetPreviousUserVersion(), "2.1.0");
    std::vector<CHmString> names;
    manager.GetAllProfileNames(names);
    EXPECT_EQ(names, (std::vector<CHmString>{"v1.2", "Work"}));
    // Stops the test on null, since the next lines dereference the profile.
    ASSERT_NE(manager.GetActiveProfile(), nullptr);
    EXPECT_EQ(manager.GetActiveProfile()->GetName(), "Work");
    // After an upgrade drawings open with their code page, and the display is
    // checked again.
    CHmPreferences* preferences = manager.GetActiveProfile()->GetPreferences();
    EXPECT_EQ(preferences->GetOpenSave()->GetForceOpenWithCodepage(), 1);
    EXPECT_TRUE(preferences->GetSystem()->GetCheckBackBufferIssues());
    // The files below are read after this call, so they show what a finished session leaves
    // behind.
    manager.Uninitialize();

    // The current profile: the new version's, with the user's changes.
    const Values work = ReadSettings(New("Profiles/Work/profile.xml"));
    EXPECT_EQ(work.at("profile/name").toString(), "Work");
    EXPECT_EQ(work.at("test/setting").toString(), "the user's");
    EXPECT_EQ(work.at("test/new").toString(), "new in 3.0.0");
    EXPECT_EQ(work.count("test/dropped"), 0u);
    EXPECT_NE(work.at("files/help_file").toString(), "/old/help.chm");
    // The shipped profile became the base for "Work" and must not remain as a second profile.
    EXPECT_FALSE(QFileInfo::exists(New("Profiles/Default")));
    // A profile named like a version keeps its whole name and its content.
    EXPECT_EQ(ReadSetting(New("Profiles/v1.2/profile.xml"), "test/setting"), "v1.2's own");
    // "v1" is what would be left if the name were cut at its dot like a file extension.
    EXPECT_FALSE(QFileInfo::exists(New("Profiles/v1")));
    EXPECT_EQ(ReadSetting(New("Profiles/profile_fixed.xml"), "variables/CPROFILE"), "Work");
    EXPECT_FALSE(QFileInfo::exists(Old("Profiles/patch.xml")));

    EXPECT_EQ(ReadAliases(New("Alias/aliases.xml")),
              (std::map<QString, QString>{{"C", "COPY"}, {"M", "MOVE"}, {"ZZ", "ZOOM"}}));
    EXPECT_TRUE(QFileInfo(New("Workspace/mine.xml")).isFile());
    // Exactly one call is expected, which also keeps the loop below from passing on an empty list.
    EXPECT_EQ(hooks.calls, QStringList{"orlix.xml orlix.bak orlix.patch -> orlix.xml"});
    for (const QString& patch : hooks.patchFiles)
        EXPECT_FALSE(QFileInfo::exists(patch)) << qPrintable(patch);
    EXPECT_FALSE(QFileInfo::exists(New("UI/only-old.xml")));

    // The old version's folder stays, and no working folder is left beside the two.
    EXPECT_EQ(QDir(m_base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"2.1.0", "3.0.0"}));
}

TEST_F(UserDataUpgrade, TheSameVersionIsNotUpgradedAgain)
{
    Installation installation(QStringLiteral("2.1.0"));
    WriteOldVersion();
    // An older folder with another current profile, "X", lies ready. With 2.1.0 data already
    // present, it must not be picked up.
    WriteSettings(m_base + "/1.0.0/Profiles/profile_fixed_copy.xml", {{"variables/CPROFILE", "X"}});
    WriteSettings(m_base + "/1.0.0/Profiles/profile_fixed.xml", {{"variables/CPROFILE", "X"}});

    CHmProfileManagerImpl manager;
    RecordingHost host(manager, m_log);
    manager.Initialize();
    EXPECT_EQ(manager.GetVersion(), "2.1.0");
    EXPECT_EQ(manager.GetActiveProfile()->GetName(), "Work");
    CHmPreferences* preferences = manager.GetActiveProfile()->GetPreferences();
    // Still the user's 0 and false, where an upgrade would have given 1 and true.
    EXPECT_EQ(preferences->GetOpenSave()->GetForceOpenWithCodepage(), 0);
    EXPECT_FALSE(preferences->GetSystem()->GetCheckBackBufferIssues());
    manager.Uninitialize();

    EXPECT_EQ(ReadSetting(Old("Profiles/profile_fixed.xml"), "variables/CPROFILE"), "Work");
}
