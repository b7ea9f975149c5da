#include "settings/CHmSystemFilesImpl.h"

#include "settings/CHmProfilePaths.h"
#include "settings/CHmSettingsImpl.h"
#include "settings/CHmUserFolders.h"

#include "SettingsTestHost.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

namespace {

// The range constructor converts each CHmString to a QString, so whole lists can be compared with
// one EXPECT_EQ, order included.
std::vector<QString> Texts(const std::vector<CHmString>& values)
{
    return std::vector<QString>(values.begin(), values.end());
}

class SystemFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must match the version folder spelled out in m_userData below, or User() would point at
        // a folder the code under test doesn't use.
        m_host.SetVersion("1.0.0");
        m_userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + QStringLiteral("/Orlix/1.0.0");
        // Files left by an earlier test would count as the user's own and be kept by LoadDefaults,
        // so each test starts with no folder for this version.
        QDir(m_userData).removeRecursively();
        m_install = std::make_unique<FakeInstallation>(OrlixTest::MakeFolder(QStringLiteral("install")));
    }

    // An empty argument gives the user data folder itself with a trailing slash, which some of the
    // defaults are compared with.
    QString User(const QString& relative) const { return m_userData + QLatin1Char('/') + relative; }

    std::unique_ptr<CHmSettingsImpl> Store(const QString& name)
    {
        return std::make_unique<CHmSettingsImpl>(
            kUserDataLocation, OrlixTest::MakeFolder(QStringLiteral("stores")) + QLatin1Char('/') + name,
            false);
    }

    // Declared first, so the host is built before the installation and outlives it.
    TestSettingsHost m_host;
    QString m_userData;
    std::unique_ptr<FakeInstallation> m_install;
};

} // namespace

TEST_F(SystemFiles, PathListsLoadWithoutRepeatsAndGiveOneTrailingSeparator)
{
    auto store = Store(QStringLiteral("lists.xml"));
    // Six entries shrink to three: "/x/a/" repeats "/x/a" once separators are evened out, "/x/./b"
    // cleans to the same folder as "/x/b//", and the empty entry is dropped. The first occurrence
    // decides the position.
    store->SetStringValue("files", "support_paths", QStringLiteral("/x/a;/x/b//;/x/a/;;/x/A;/x/./b"));
    CHmSystemFilesImpl files;
    files.Load(*store);
    // Paths are case-sensitive here: "/x/A" is another folder.
    EXPECT_EQ(Texts(files.GetSupportPaths()),
              (std::vector<QString> {"/x/a/", "/x/b/", "/x/A/"}));
}

TEST_F(SystemFiles, FolderGettersGiveExactlyOneTrailingSeparator)
{
    // Pairs of stored and expected text. Empty stays empty rather than becoming "/", the root is
    // not doubled, and the two trailing backslashes of the fifth case collapse into one forward
    // slash.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},           {"/a/b", "/a/b/"},   {"/a/b/", "/a/b/"},
        {"/a/b//", "/a/b/"}, {"/a\\\\", "/a/"}, {"/", "/"},
    };
    CHmSystemFilesImpl files;
    for (const auto& [stored, expected] : cases) {
        files.SetTempPath(stored);
        EXPECT_EQ(files.GetTempPath().qstring(), QString::fromLatin1(expected)) << stored;
        files.SetXrefPath(stored);
        EXPECT_EQ(files.GetXrefPath().qstring(), QString::fromLatin1(expected)) << stored;
    }
}

TEST_F(SystemFiles, LanguageFolderSettersStoreCleanedFoldersAndEmptyClears)
{
    using Setter = void (CHmSystemFilesImpl::*)(const CHmString&);
    using Getter = CHmString (CHmSystemFilesImpl::*)();
    // Pointers to members let one loop put each setter and its matching getter through the same
    // checks.
    const std::pair<Setter, Getter> folders[] = {
        {&CHmSystemFilesImpl::SetPlotStyleTablesPath, &CHmSystemFilesImpl::GetPlotStyleTablesPath},
        {&CHmSystemFilesImpl::SetMultilineStylePath, &CHmSystemFilesImpl::GetMultilineStylePath},
        {&CHmSystemFilesImpl::SetLinetypesPath, &CHmSystemFilesImpl::GetLinetypesPath},
        {&CHmSystemFilesImpl::SetAliasPath, &CHmSystemFilesImpl::GetAliasPath},
        {&CHmSystemFilesImpl::SetTemplateDwgPath, &CHmSystemFilesImpl::GetTemplateDwgPath},
    };
    for (const auto& [set, get] : folders) {
        // A new object for each pair, so a value set through one setter can't show up through
        // another getter.
        CHmSystemFilesImpl files;
        (files.*set)("C:\\styles\\.\\line");
        // Backslashes become slashes and the "." step disappears; a drive letter is kept as plain
        // text.
        EXPECT_EQ((files.*get)().qstring(), QStringLiteral("C:/styles/line/"));
        (files.*set)("/styles//x/../y/");
        // The double slash collapses and "x/.." cancels out, leaving "/styles/y/".
        EXPECT_EQ((files.*get)().qstring(), QStringLiteral("/styles/y/"));
        (files.*set)("");
        EXPECT_EQ((files.*get)().qstring(), QString());
    }
    // The help and menu files are files: stored as given.
    CHmSystemFilesImpl files;
    files.SetHelpFile("/help//x.chm");
    EXPECT_EQ(files.GetHelpFile().qstring(), QStringLiteral("/help//x.chm"));
}

TEST_F(SystemFiles, SaveWritesStoredValuesAndLoadReadsThemBack)
{
    CHmSystemFilesImpl files;
    files.SetSupportPaths({"/s/one/", "/s/two"});
    files.SetTempPath("/t");
    files.SetTextEditor("vi");
    files.SetLinetypesPath("/lt");
    files.SetPrintSettingsPath("/print");
    auto store = Store(QStringLiteral("save.xml"));
    files.Save(*store);

    // The list is joined with semicolons exactly as it was set: the second folder has no trailing
    // slash here and gains one only when read back. The linetypes folder differs, because its
    // setter has already cleaned it.
    EXPECT_EQ(store->GetStringValue("files", "support_paths"), QStringLiteral("/s/one/;/s/two"));
    EXPECT_EQ(store->GetStringValue("files", "temp_path"), QStringLiteral("/t"));
    EXPECT_EQ(store->GetStringValue("files", "linetypes_path"), QStringLiteral("/lt/"));
    // This path was never set, so the entry's presence shows that empty values are written too.
    EXPECT_TRUE(store->Contains("files", "texture_map_path"));
    // Kept only where plot configurations are print settings.
    EXPECT_FALSE(store->Contains("files", "print_settings_path"));

    CHmSystemFilesImpl loaded;
    loaded.Load(*store);
    EXPECT_EQ(Texts(loaded.GetSupportPaths()), (std::vector<QString> {"/s/one/", "/s/two/"}));
    EXPECT_EQ(loaded.GetTempPath().qstring(), QStringLiteral("/t/"));
    EXPECT_EQ(loaded.GetTextEditor().qstring(), QStringLiteral("vi"));

    // The print folder stayed in the object although the first Save left it out, so saving again
    // under this storage type writes it.
    m_host.plotStorageType = 4;
    files.Save(*store);
    loaded.Load(*store);
    EXPECT_EQ(loaded.GetPrintSettingsPath().qstring(), QStringLiteral("/print/"));
}

TEST_F(SystemFiles, UserDataFolderNeedsAVersion)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/Orlix");
    EXPECT_EQ(GetUserDataFolder(false, false, false).qstring(), base);
    // The flags, judged by the results: the first adds the version, the second creates the folder,
    // the third asks for the previous version. Without the second, a missing folder gives an empty
    // path, so this check has to come before the one that creates it.
    EXPECT_EQ(GetUserDataFolder(true, false, false).qstring(), QString()); // not made yet
    EXPECT_EQ(GetUserDataFolder(true, true, false).qstring(), base + QStringLiteral("/1.0.0"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/1.0.0")).isDir());

    m_host.SetPreviousUserVersion("0.9.0");
    EXPECT_EQ(GetUserDataFolder(true, false, true).qstring(), QString());
    EXPECT_EQ(GetUserDataFolder(true, true, true).qstring(), base + QStringLiteral("/0.9.0"));
    m_host.SetPreviousUserVersion("");
    // With no previous version set, the current version's folder is returned; it exists because of
    // the creating call above.
    EXPECT_EQ(GetUserDataFolder(true, false, true).qstring(), base + QStringLiteral("/1.0.0"));

    // The version becomes a single folder name, so an empty one, ".." or one containing a slash is
    // refused even when creation is asked for. Otherwise "../elsewhere" would lead out of the base
    // folder.
    for (const char* version : {"", "..", "../elsewhere", "a/b"}) {
        m_host.SetVersion(version);
        EXPECT_EQ(GetUserDataFolder(true, true, false).qstring(), QString()) << version;
    }
    // The host still holds "a/b", the last value of the loop, so the profiles folder is refused as
    // well.
    EXPECT_EQ(GetProfilesFolder(kProfilesLocation, true).qstring(), QString());
}

TEST_F(SystemFiles, DefaultsSeedUserFoldersWithoutReplacingTheUsersFiles)
{
    WriteTextFile(m_install->Shipped("Support/cad.pat"), "shipped");
    // A folder with a dot in its name, to show that it is copied as a folder and not mistaken for
    // a file.
    WriteTextFile(m_install->Shipped("Support/v1.2/inner.txt"), "inner");
    WriteTextFile(m_install->Shipped("UI/english/orlix.xml"), "shipped ui");
    WriteTextFile(m_install->Shipped("UI/english/extra.xml"), "extra");
    WriteTextFile(m_install->Shipped("Linestyles/std.lin"), "lin");
    WriteTextFile(m_install->Shipped("Linestyles/german/std.lin"), "lin de");
    WriteTextFile(m_install->Shipped("Template/english/t.dwt"), "dwt");
    // Written before LoadDefaults, under the same name as a shipped file, to stand for a file the
    // user has changed.
    WriteTextFile(User("UI/english/orlix.xml"), "mine");
    m_host.language = 7;
    m_host.foundFiles[{QStringLiteral("sample.cus"), 0}] = QStringLiteral("/found/sample.cus");

    CHmSystemFilesImpl files;
    // One relative, one empty and one absolute entry: the relative one is resolved against the
    // installation's bin folder, the empty one is skipped and the absolute one is kept.
    files.SetAdditionalSupportFolders("relative/extra;;/abs/extra2");
    files.LoadDefaults();

    // Seeding works file by file: the existing file keeps its text while its missing neighbour is
    // still copied into the same folder.
    EXPECT_EQ(ReadTextFile(User("UI/english/orlix.xml")), QByteArray("mine"));
    EXPECT_EQ(ReadTextFile(User("UI/english/extra.xml")), QByteArray("extra"));
    EXPECT_EQ(ReadTextFile(User("Support/cad.pat")), QByteArray("shipped"));
    EXPECT_EQ(ReadTextFile(User("Support/v1.2/inner.txt")), QByteArray("inner"));

    // The order matters as much as the content: the user's folder comes before the shipped one,
    // and the additional folders come last.
    EXPECT_EQ(Texts(files.GetSupportPaths()),
              (std::vector<QString> {User("Support/"), m_install->Shipped("Support/"),
                                     m_install->Root() + QStringLiteral("/bin/relative/extra/"),
                                     QStringLiteral("/abs/extra2/")}));
    EXPECT_EQ(Texts(files.GetMenusPaths()), std::vector<QString> {User("UI/")});
    EXPECT_EQ(Texts(files.GetFontsPaths()),
              (std::vector<QString> {m_install->Root() + QStringLiteral("/Fonts/"), User("Fonts/")}));
    EXPECT_EQ(files.GetMenuFile().qstring(), User("UI/english/orlix.xml"));

    // Language defaults: French has no folder of its own, German has.
    EXPECT_EQ(files.GetLinetypesPath().qstring(), User("Linestyles/"));
    // The fallbacks differ: linetypes fall back to the folder above the language folders,
    // templates to the English folder.
    EXPECT_EQ(files.GetTemplateDwgPath().qstring(), User("Template/english/"));
    m_host.language = 1;
    // LoadDefaults isn't run again here, so the getter works out the language folder at each call
    // instead of keeping the one found earlier.
    EXPECT_EQ(files.GetLinetypesPath().qstring(), User("Linestyles/german/"));
    files.SetLinetypesPath("/own/");
    EXPECT_EQ(files.GetLinetypesPath().qstring(), QStringLiteral("/own/"));
    // Clearing removes the user's own choice and brings the language default back.
    files.SetLinetypesPath("");
    EXPECT_EQ(files.GetLinetypesPath().qstring(), User("Linestyles/german/"));

    const QString drawings = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             + QStringLiteral("/My Drawings/");
    EXPECT_TRUE(QFileInfo(drawings).isDir());
    EXPECT_EQ(Texts(files.GetDrawingsPaths()), std::vector<QString> {drawings});
    EXPECT_EQ(files.GetPlotFile().qstring(), drawings + QLatin1Char('.'));
    EXPECT_EQ(files.GetWblockPath().qstring(), drawings);
    EXPECT_EQ(files.GetXrefPath().qstring(), drawings);

    EXPECT_EQ(files.GetTextEditor().qstring(), QStringLiteral("Internal"));
    EXPECT_EQ(files.GetMainDictionary().qstring(), QStringLiteral("enu"));
    EXPECT_EQ(files.GetCustomDictionary().qstring(), QStringLiteral("/found/sample.cus"));
    EXPECT_EQ(files.GetFontFileMap().qstring(), QStringLiteral("fonts.fmp"));
    EXPECT_EQ(files.GetAltFontFile().qstring(), QStringLiteral("ivsimp.shx"));
    EXPECT_EQ(files.GetEnterpriseMenuFile().qstring(), QStringLiteral("."));
    EXPECT_EQ(Texts(files.GetDriversPath()), std::vector<QString> {User("")});
    EXPECT_EQ(Texts(files.GetTextureMapPath()), std::vector<QString> {User("")});
    EXPECT_EQ(files.GetXLoadPath().qstring(), User(""));
    EXPECT_EQ(files.GetPrintSettingsPath().qstring(), QString());
    // The steps reported must add up to the total announced, so a step added to LoadDefaults has
    // to be counted in both.
    EXPECT_EQ(m_host.progressDone, m_host.progressSteps);

    // Run again, nothing grows.
    const auto support = files.GetSupportPaths();
    files.LoadDefaults();
    EXPECT_EQ(Texts(files.GetSupportPaths()), Texts(support));
}

TEST_F(SystemFiles, TemporaryAndAutoSaveFoldersArePrivateToTheUser)
{
    CHmSystemFilesImpl files;
    files.LoadDefaults();
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                         + QStringLiteral("/Orlix/temp/");
    const QString autoSave = OrlixTest::HomeFolder() + QStringLiteral("/.local/state/Orlix/autosave/");
    EXPECT_EQ(files.GetTempPath().qstring(), temp);
    EXPECT_EQ(files.GetAutoSavePath().qstring(), autoSave);
    const auto privateOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& folder : {temp, autoSave}) {
        const QFileInfo info(folder);
        EXPECT_TRUE(info.isDir()) << qPrintable(folder);
        // Qt may report the owner's rights a second time as the current user's, so those bits are
        // masked out. What remains must be exactly the owner's bits, with nothing for group or
        // others.
        EXPECT_EQ(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser
                                         | QFileDevice::ExeUser),
                  privateOnly)
            << qPrintable(folder);
    }
    // Only the temporary folder is passed to the host as a lock folder, and only once.
    EXPECT_EQ(m_host.lockFolders, std::vector<QString> {temp});
}

TEST_F(SystemFiles, ValidValuesStayAndMissingFoldersGetDefaultsAppended)
{
    const QString own = OrlixTest::MakeFolder(QStringLiteral("own"));
    CHmSystemFilesImpl files;
    files.SetMenusPaths({own});
    // One folder exists and one doesn't. The missing one stays in the list, but it causes the
    // default folders to be appended, whereas the menu list, whose only folder exists, is left
    // alone.
    files.SetSupportPaths({own, own + QStringLiteral("/missing")});
    files.SetTempPath(own);
    files.SetTextEditor("ed");
    files.LoadDefaults();
    EXPECT_EQ(Texts(files.GetMenusPaths()), std::vector<QString> {own + QLatin1Char('/')});
    EXPECT_EQ(Texts(files.GetSupportPaths()),
              (std::vector<QString> {own + QLatin1Char('/'), own + QStringLiteral("/missing/"),
                                     User("Support/"), m_install->Shipped("Support/")}));
    EXPECT_EQ(files.GetTempPath().qstring(), own + QLatin1Char('/'));
    EXPECT_EQ(files.GetTextEditor().qstring(), QStringLiteral("ed"));
}

TEST_F(SystemFiles, PrintSettingsFolderIsDefaultedOnlyWhenUsed)
{
    // Has to be set before LoadDefaults, which gives the print settings folder a default only for
    // this storage type.
    m_host.plotStorageType = 4;
    CHmSystemFilesImpl files;
    files.LoadDefaults();
    EXPECT_EQ(files.GetPrintSettingsPath().qstring(), User("Print Settings/"));
    // The extra folder must not upset the balance between announced and completed steps.
    EXPECT_EQ(m_host.progressDone, m_host.progressSteps);
}

TEST_F(SystemFiles, InstalledFilesAreResolved)
{
    WriteTextFile(m_install->Root() + QStringLiteral("/Fonts/fonts.fmp"), "map");
    WriteTextFile(User("Template/standard.dwt"), "dwt");
    CHmSystemFilesImpl files;
    // Given without a trailing slash; the setter adds it, so the file name can be joined on
    // directly.
    files.SetTemplateDwgPath(User("Template"));
    files.SetFontFileMap("fonts.fmp");
    // Runs without LoadDefaults: the template is found in the folder set above, and the bare font
    // map name becomes a full path in the installation's Fonts folder.
    files.ResolveInstalledFiles();
    EXPECT_EQ(files.GetSmartnewTemplateFile().qstring(), User("Template/standard.dwt"));
    EXPECT_EQ(files.GetFontFileMap().qstring(), m_install->Root() + QStringLiteral("/Fonts/fonts.fmp"));
}
