/*
 * Runs the profile manager against shipped profiles and a user data folder made for each test,
 * then checks its result codes, its list of names, the files it leaves and the order of its
 * notifications. A test first ships profiles, then calls Start, which seeds the user's folder and
 * picks the current profile; later changes are read back from disk. The host and the reactors
 * write to one shared log, so their calls can be compared in sequence. Restart puts a new manager
 * on the same user data, which shows what really survived.
 */
#include "settings/CHmProfileManagerImpl.h"

#include "ProfileManagerTestSupport.h"

#include <gtest/gtest.h>

using namespace ProfileManagerTest;

namespace {

// The name is what the manager gets when it asks for a profile requested at start-up; an empty one
// requests nothing. The counter shows how often a rebuild was scheduled, without carrying one out.
class TestHooks final : public CHmProfileManagerHooks
{
public:
    CHmString GetStartupProfileName() override { return startupProfile; }
    void ScheduleUserInterfaceRebuild() override { ++rebuilds; }

    CHmString startupProfile;
    int rebuilds = 0;
};

// SetUp creates the manager but doesn't start it, because the shipped profiles have to be on disk
// before Initialize looks for them. TearDown shuts it down only if m_started says that it is
// running.
class ProfileManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_base = FreshUserDataBase();
        MakeManager();
    }
    void TearDown() override
    {
        if (m_started)
            m_manager->Uninitialize();
    }

    // The host holds a reference to the manager, so it goes first and is made again last. Hooks
    // and host are both in place before Start, as start-up already uses them.
    void MakeManager()
    {
        m_host.reset();
        m_manager = std::make_unique<CHmProfileManagerImpl>();
        m_manager->SetHooks(&m_hooks);
        m_host = std::make_unique<RecordingHost>(*m_manager, m_log);
    }
    void Start()
    {
        m_manager->Initialize();
        m_started = true;
    }
    // The user data folder isn't renewed here, so the new manager finds exactly what the old one
    // wrote on shutting down.
    void Restart()
    {
        m_manager->Uninitialize();
        MakeManager();
        Start();
    }

    // Shipped profiles, each with its name and a marker of its own.
    void ShipProfiles(const QStringList& names, const QString& current)
    {
        // The marker equals the shipped name and stays in the content when a profile is copied,
        // imported or renamed, so it tells later where that content came from.
        for (const QString& name : names)
            WriteSettings(
                m_installation.Shipped(QStringLiteral("Profiles/%1/profile.xml").arg(name)),
                {{QStringLiteral("profile/name"), name},
                 {QStringLiteral("profile/description"), QStringLiteral("shipped")},
                 {QStringLiteral("test/marker"), name}});
        // CPROFILE in the shipped fixed profile names the profile to start with. It may name one
        // that isn't shipped, which a test uses.
        WriteSettings(m_installation.Shipped(QStringLiteral("Profiles/profile_fixed.xml")),
                      {{QStringLiteral("variables/CPROFILE"), current}});
    }

    // The version folder is the one given to m_installation below; the two must be changed
    // together.
    QString Profiles(const QString& relative = QString()) const
    {
        return m_base + QStringLiteral("/3.0.0/Profiles/") + relative;
    }

    // Keeps the manager's own order, which matters to callers: after start-up it is folder order,
    // while profiles added later stand at the end.
    QStringList Names()
    {
        std::vector<CHmString> names;
        const int count = m_manager->GetAllProfileNames(names);
        EXPECT_EQ(count, int(names.size()));
        QStringList result;
        for (const CHmString& name : names)
            result << name.qstring();
        return result;
    }

    QString ActiveName()
    {
        return m_manager->GetActiveProfile() ? m_manager->GetActiveProfile()->GetName().qstring()
                                             : QStringLiteral("<none>");
    }

    // What the profile's file holds now, pending changes included.
    QString Stored(const QString& profile, const QString& key)
    {
        // Changes wait in the store until they are flushed, so the file alone could be out of
        // date. An unknown profile gives a text no setting would hold, which makes the failure
        // message clear.
        CHmProfileImpl* found = m_manager->FindByName(profile);
        if (!found)
            return QStringLiteral("<no profile>");
        found->GetSettingsStore()->Flush();
        return ReadSetting(found->GetSettingsStore()->GetFilePath(), key);
    }

    // Members are destroyed in reverse order: the host before the manager it refers to, and both
    // before the hooks, the log and the installation that they use.
    Installation m_installation{QStringLiteral("3.0.0")};
    QString m_base;
    QStringList m_log;
    TestHooks m_hooks;
    std::unique_ptr<CHmProfileManagerImpl> m_manager;
    std::unique_ptr<RecordingHost> m_host;
    bool m_started = false;
};

} // namespace

TEST_F(ProfileManager, FirstStartWithoutShippedProfilesMakesTheUnnamedProfileCurrent)
{
    // Other programs' data beside ours, but no version folder.
    QDir().mkpath(m_base + QStringLiteral("/notes"));
    Start();

    EXPECT_EQ(m_manager->GetVersion(), "3.0.0");
    // With no folder of an earlier version to be found, the previous version equals the running
    // one.
    EXPECT_EQ(m_manager->GetPreviousUserVersion(), "3.0.0");
    EXPECT_EQ(Names(), QStringList{QStringLiteral("<<unnamed profile>>")});
    EXPECT_EQ(ActiveName(), "<<unnamed profile>>");
    EXPECT_EQ(m_manager->FindProfile("<<UNNAMED PROFILE>>"), m_manager->GetActiveProfile());
    ASSERT_NE(m_manager->GetFixedProfile(), nullptr);

    // Shut down by hand, because the current profile's name is read from the file after shutdown.
    // Clearing m_started keeps TearDown from doing it a second time.
    m_manager->Uninitialize();
    m_started = false;
    EXPECT_EQ(m_manager->GetActiveProfile(), nullptr);
    EXPECT_EQ(m_manager->GetFixedProfile(), nullptr);
    EXPECT_EQ(ReadSetting(Profiles("profile_fixed.xml"), "variables/CPROFILE"),
              "<<unnamed profile>>");
    // The folder has underscores where the profile's name has angle brackets, so "<<unnamed
    // profile>>" is kept in "__unnamed profile__".
    EXPECT_TRUE(QFileInfo(Profiles("__unnamed profile__/profile.xml")).isFile());
    // The reference copy a later version's upgrade needs is the first fixed
    // profile written; later runs keep it as it is.
    EXPECT_EQ(ReadSetting(Profiles("profile_fixed_copy.xml"), "variables/CPROFILE"), "<<unnamed profile>>");
    // Nothing was taken for an earlier version of the user's data.
    EXPECT_EQ(QDir(m_base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("3.0.0"), QStringLiteral("notes")}));
}

TEST_F(ProfileManager, ShippedProfilesAreSeededWithReferenceCopiesUnderTheirWholeFolderNames)
{
    // The name "v1.2" has a dot. Taken for a file name with a suffix, it would shrink to "v1", and
    // the check below makes sure that no such folder appears.
    ShipProfiles({QStringLiteral("Default"), QStringLiteral("v1.2"), QStringLiteral("work")},
                 QStringLiteral("work"));
    Start();

    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Default"), QStringLiteral("v1.2"),
                                    QStringLiteral("work")}));
    EXPECT_EQ(ActiveName(), "work");
    EXPECT_FALSE(QFileInfo::exists(Profiles("v1")));
    // The reference copy is the shipped profile completed with the default
    // support files, so those never count as the user's changes.
    const Values copy = ReadSettings(Profiles("v1.2/profile_copy.xml"));
    EXPECT_EQ(copy.at("test/marker").toString(), "v1.2");
    EXPECT_FALSE(copy.at("files/temp_path").toString().isEmpty());
    EXPECT_TRUE(QFileInfo(Profiles("profile_fixed_copy.xml")).isFile());
}

TEST_F(ProfileManager, TheRecordedOrTheSwitchedProfileBecomesCurrent)
{
    struct Case
    {
        const char* recorded;
        const char* startupSwitch;
        const char* current;
    };
    // The recorded name counts unless the start-up switch names a profile that exists, whatever
    // its case. A switch naming nobody is passed over. A recorded profile that is gone gives way
    // to "default", which comes before "Work" only when case is ignored.
    const Case cases[] = {
        {"Work", "", "Work"},
        {"Gone", "", "default"}, // the first in folder order, ignoring case
        {"Work", "DEFAULT", "default"},
        {"Work", "nobody", "Work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recorded) + " / " + c.startupSwitch);
        // The loop starts the manager several times in one test, so the running one is shut down
        // before its user data folder is replaced.
        if (m_started)
            m_manager->Uninitialize();
        m_started = false;
        // Data left by the case before would be used in place of the newly shipped profiles, so
        // both the user's folder and the shipped ones start afresh.
        m_base = FreshUserDataBase();
        QDir(m_installation.Shipped(QStringLiteral("Profiles"))).removeRecursively();
        ShipProfiles({QStringLiteral("Work"), QStringLiteral("default")},
                     QLatin1String(c.recorded));
        m_hooks.startupProfile = QLatin1String(c.startupSwitch);
        MakeManager();
        Start();
        EXPECT_EQ(ActiveName(), QLatin1String(c.current));
    }
}

TEST_F(ProfileManager, OperationsAnswerWithTheirResultCodesAndChangeNothingOnFailure)
{
    ShipProfiles({QStringLiteral("Current"), QStringLiteral("Other")}, QStringLiteral("Current"));
    Start();
    const QString exported = OrlixTest::MakeFolder(QStringLiteral("exports")) + "/other.xml";
    const QString missing = OrlixTest::HomeFolder() + QStringLiteral("/no such file.xml");
    const QString unwritable = OrlixTest::HomeFolder() + QStringLiteral("/no folder/x.xml");
    // A profile that was never given to the manager: a valid pointer alone isn't enough for
    // activation.
    CHmProfileImpl stranger(CHmString(), false);
    CHmProfileManagerImpl& pm = *m_manager;

    struct Case
    {
        const char* operation;
        std::function<OdResult()> run;
        OdResult expected;
    };
    // Nothing has been exported when these run, so importing onto the current profile gives
    // eProfileIsActive and not a file error. Names in other letters, such as "CURRENT", must still
    // be recognized as the current profile.
    const Case failures[] = {
        {"activate unknown name", [&] { return pm.SetActiveProfile("nobody"); }, eNotApplicable},
        {"activate unlisted profile", [&] { return pm.ActivateProfile(&stranger); },
         eNotApplicable},
        {"export unknown", [&] { return pm.ExportProfile("nobody", exported); }, eInvalidInput},
        {"export without file name", [&] { return pm.ExportProfile("Other", ""); }, eNoFilename},
        {"export into no folder", [&] { return pm.ExportProfile("Other", unwritable); },
         eCantOpenFile},
        {"import missing file", [&] { return pm.ImportProfile("New", missing, "", true); },
         eCantOpenFile},
        {"import onto current", [&] { return pm.ImportProfile("current", exported, "", true); },
         eProfileIsActive},
        {"delete unknown", [&] { return pm.DeleteProfile("nobody"); }, eNoSuchProfile},
        {"delete current", [&] { return pm.DeleteProfile("CURRENT"); }, eProfileIsActive},
        {"reset unknown", [&] { return pm.ResetProfile("nobody"); }, eNoSuchProfile},
        {"save unknown", [&] { return pm.SaveProfile("nobody"); }, eNoSuchProfile},
        {"copy from unknown", [&] { return pm.CopyProfile("New", "nobody", ""); }, eNoSuchProfile},
        {"copy onto current under another name",
         [&] { return pm.CopyProfile("Current", "Other", ""); }, eProfileIsActive},
        {"rename unknown", [&] { return pm.RenameProfile("New", "nobody", ""); }, eNoSuchProfile},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_EQ(Names(), (QStringList{QStringLiteral("Current"), QStringLiteral("Other")}));
        EXPECT_EQ(ActiveName(), "Current");
    }
    EXPECT_FALSE(QFileInfo::exists(Profiles("New")));
    EXPECT_FALSE(QFileInfo::exists(unwritable));

    // These build on one another and must keep their order: the import reads the file the export
    // made, and "Current" can be deleted only after another profile has been activated.
    const Case successes[] = {
        {"save", [&] { return pm.SaveProfile("other"); }, eOk},
        {"export", [&] { return pm.ExportProfile("Other", exported); }, eOk},
        {"import onto another", [&] { return pm.ImportProfile("OTHER", exported, "", true); }, eOk},
        {"reset", [&] { return pm.ResetProfile("Other"); }, eOk},
        {"copy onto current under its own name",
         [&] { return pm.CopyProfile("CURRENT", "current", "mine"); }, eOk},
        {"activate", [&] { return pm.SetActiveProfile("other"); }, eOk},
        {"delete the former current", [&] { return pm.DeleteProfile("Current"); }, eOk},
    };
    for (const Case& c : successes) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.run(), c.expected);
    }
    // Importing onto "Other" under the name "OTHER" replaced the profile and took over the new
    // spelling.
    EXPECT_EQ(Names(), QStringList{QStringLiteral("OTHER")});
}

TEST_F(ProfileManager, DeleteThatCannotRemoveTheFolderReportsItAndTheProfileIsGone)
{
    ShipProfiles({QStringLiteral("Current"), QStringLiteral("Other")}, QStringLiteral("Current"));
    Start();
    // A file the manager didn't create keeps the folder from being removed. The profile's own file
    // is deleted and its name leaves the list, so the result code reports only the folder left
    // behind.
    WriteText(Profiles("Other/notes.txt"), "kept by the user");

    EXPECT_EQ(m_manager->DeleteProfile("Other"), eProfileNotRemoved);
    EXPECT_EQ(Names(), QStringList{QStringLiteral("Current")});
    EXPECT_FALSE(QFileInfo::exists(Profiles("Other/profile.xml")));
    EXPECT_TRUE(QFileInfo::exists(Profiles("Other/notes.txt")));
}

TEST_F(ProfileManager, DeleteByANameInAnotherCaseRemovesTheProfileItFinds)
{
    // "Workshop" begins with "Work", so a deletion that matched names or paths by their beginning
    // would take both.
    ShipProfiles({QStringLiteral("Current"), QStringLiteral("Work"), QStringLiteral("Workshop")},
                 QStringLiteral("Current"));
    Start();

    EXPECT_EQ(m_manager->DeleteProfile("wORK"), eOk);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Current"), QStringLiteral("Workshop")}));
    EXPECT_FALSE(QFileInfo::exists(Profiles("Work")));
    EXPECT_TRUE(QFileInfo::exists(Profiles("Workshop/profile.xml")));

    // The deleted profile is still among the shipped ones. A new start must not seed it again, nor
    // find its name in the fixed profile.
    Restart();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Current"), QStringLiteral("Workshop")}));
    EXPECT_EQ(ReadSettings(Profiles("profile_fixed.xml")).count("profile_names/work"), 0u);
}

TEST_F(ProfileManager, ActivationSavesTheOldProfileThenLoadsTheNewOneTellingEveryReactorInTurn)
{
    ShipProfiles({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
    // Replaces the file that ShipProfiles wrote for B, before the start copies it. The menu file
    // differs from A's, which is what calls for a rebuild on activation.
    WriteSettings(m_installation.Shipped(QStringLiteral("Profiles/B/profile.xml")),
                  {{QStringLiteral("profile/name"), QStringLiteral("B")},
                   {QStringLiteral("files/menu_file"), QStringLiteral("/b/menu.xml")}});
    Start();
    EXPECT_EQ(m_hooks.rebuilds, 0);
    RecordingReactor first(QStringLiteral("1"), m_log);
    RecordingReactor second(QStringLiteral("2"), m_log);
    m_manager->AddReactor(&first);
    m_manager->AddReactor(&second);
    // Adding a reactor twice must not make it hear things twice; the expected log has one line per
    // event for "1".
    m_manager->AddReactor(&first);
    m_log.clear();

    EXPECT_EQ(m_manager->SetActiveProfile("b"), eOk);
    // The variables of A are saved before its reactors hear of it, and A is left before B's
    // variables are loaded. An event goes to both reactors, in the order they were added, before
    // the next event begins.
    EXPECT_EQ(m_log, (QStringList{
                         "SaveAppSysVars A",
                         "1 CurrentProfileSaved A",
                         "2 CurrentProfileSaved A",
                         "1 CurrentProfileSaveEnded A",
                         "2 CurrentProfileSaveEnded A",
                         "1 ProfileDeactivating A",
                         "2 ProfileDeactivating A",
                         "LoadAppSysVars B",
                         "1 CurrentProfileLoaded B",
                         "2 CurrentProfileLoaded B",
                         "1 CurrentProfileLoadEnded B",
                         "2 CurrentProfileLoadEnded B",
                         "1 ProfileBecameCurrent B",
                         "2 ProfileBecameCurrent B",
                     }));
    // B uses a main customization file of its own.
    EXPECT_EQ(m_hooks.rebuilds, 1);
    // The reactors are local and are gone before TearDown shuts the manager down, so they must be
    // taken off its list here or it could call objects that no longer exist.
    m_manager->RemoveReactor(&first);
    m_manager->RemoveReactor(&second);
}

TEST_F(ProfileManager, SavesAndResetsTellTheReactorsWhetherTheProfileIsCurrent)
{
    ShipProfiles({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
    Start();
    RecordingReactor reactor(QStringLiteral("r"), m_log);
    m_manager->AddReactor(&reactor);
    const QString exported = OrlixTest::MakeFolder(QStringLiteral("exports")) + "/b.xml";

    struct Case
    {
        const char* operation;
        std::function<OdResult()> run;
        QStringList log;
    };
    // The running program holds only the current profile's variables, so SaveAppSysVars appears
    // for "A" and not for "B". An export saves first and is therefore reported like a save. The
    // reactors get the profile's own spelling, even where it was asked for as "a" or "b".
    const Case cases[] = {
        {"save current",
         [&] { return m_manager->SaveProfile("a"); },
         {"SaveAppSysVars A", "r CurrentProfileSaved A", "r CurrentProfileSaveEnded A"}},
        {"save other",
         [&] { return m_manager->SaveProfile("B"); },
         {"r ProfileSaved B", "r ProfileSaveEnded B"}},
        {"export other",
         [&] { return m_manager->ExportProfile("B", exported); },
         {"r ProfileSaved B", "r ProfileSaveEnded B"}},
        {"reset current",
         [&] { return m_manager->ResetProfile("A"); },
         {"r CurrentProfilePreReset A", "r CurrentProfileReset A"}},
        {"reset other",
         [&] { return m_manager->ResetProfile("b"); },
         {"r ProfilePreReset B", "r ProfileReset B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        m_log.clear();
        EXPECT_EQ(c.run(), eOk);
        EXPECT_EQ(m_log, c.log);
    }
    m_manager->RemoveReactor(&reactor);
}

TEST_F(ProfileManager, AReactorMayRemoveItselfOrAnotherWhileItIsTold)
{
    ShipProfiles({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
    Start();
    RecordingReactor leaving(QStringLiteral("leaving"), m_log);
    RecordingReactor remover(QStringLiteral("remover"), m_log);
    RecordingReactor removed(QStringLiteral("removed"), m_log);
    RecordingReactor staying(QStringLiteral("staying"), m_log);
    // The first reactor leaves during its own call; the second takes away the third before its
    // turn comes. The second does so again at the next event, when the third is no longer on the
    // list, and this must do no harm.
    leaving.onNotify = [&](const QString&) { m_manager->RemoveReactor(&leaving); };
    remover.onNotify = [&](const QString&) { m_manager->RemoveReactor(&removed); };
    for (RecordingReactor* reactor : {&leaving, &remover, &removed, &staying})
        m_manager->AddReactor(reactor);
    m_log.clear();

    EXPECT_EQ(m_manager->SaveProfile("B"), eOk);
    // At ProfileSaved, "removed" has already gone when its turn comes, and "staying" must not be
    // skipped although the list shrank twice. At ProfileSaveEnded only "remover" and "staying" are
    // left.
    EXPECT_EQ(m_log, (QStringList{"leaving ProfileSaved B", "remover ProfileSaved B",
                                  "staying ProfileSaved B", "remover ProfileSaveEnded B",
                                  "staying ProfileSaveEnded B"}));
    m_manager->RemoveReactor(&remover);
    m_manager->RemoveReactor(&staying);
}

TEST_F(ProfileManager, ExportAndImportCarryAProfileWithOrWithoutItsPaths)
{
    ShipProfiles({QStringLiteral("Current"), QStringLiteral("Other")}, QStringLiteral("Current"));
    Start();
    const QString ownSupport = OrlixTest::MakeFolder(QStringLiteral("own support"));
    // This change is only in memory so far. The export has to save it first, which is why the
    // exported file and the profile's own file are compared as equal text.
    m_manager->FindByName("Other")->GetSystemFilesImpl().SetSupportPaths({ownSupport});
    const QString exported = OrlixTest::MakeFolder(QStringLiteral("exports")) + "/other.xml";

    ASSERT_EQ(m_manager->ExportProfile("Other", exported), eOk);
    EXPECT_EQ(ReadText(exported), ReadText(Profiles("Other/profile.xml")));
    ASSERT_EQ(m_manager->ImportProfile("With Paths", exported, "imported", true), eOk);
    ASSERT_EQ(m_manager->ImportProfile("No Paths", exported, "bare", false), eOk);

    // Imported profiles are added at the end in the order of import, so "With Paths" stands before
    // "No Paths".
    EXPECT_EQ(Names(), (QStringList{"Current", "Other", "With Paths", "No Paths"}));
    struct Case
    {
        const char* name;
        const char* description;
        bool ownSupportKept;
    };
    for (const Case& c : {Case{"With Paths", "imported", true}, Case{"No Paths", "bare", false}}) {
        SCOPED_TRACE(c.name);
        CHmProfileImpl* profile = m_manager->FindByName(c.name);
        ASSERT_NE(profile, nullptr);
        CHmString description;
        profile->GetDescription(description);
        EXPECT_EQ(description, c.description);
        // The name inside the file becomes that of the new profile, while the marker still says
        // "Other", where the content came from.
        EXPECT_EQ(Stored(c.name, "profile/name"), c.name);
        EXPECT_EQ(Stored(c.name, "test/marker"), "Other");
        EXPECT_EQ(Stored(c.name, "files/support_paths").contains(ownSupport), c.ownSupportKept);
        // Without the paths the defaults take their place.
        EXPECT_FALSE(Stored(c.name, "files/temp_path").isEmpty());
        // The reference copy must carry the new name too; otherwise the name would look like a
        // change made by the user. It has a store of its own, which needs its own flush before the
        // file is read.
        profile->GetCopyStore()->Flush();
        EXPECT_EQ(ReadSetting(profile->GetCopyStore()->GetFilePath(), "profile/name"), c.name);
    }
}

TEST_F(ProfileManager, CopyAndRenameKeepContentAndSurviveARestart)
{
    ShipProfiles({QStringLiteral("Current"), QStringLiteral("Other")}, QStringLiteral("Current"));
    Start();
    m_log.clear();

    ASSERT_EQ(m_manager->CopyProfile("Copy", "Other", "copied"), eOk);
    EXPECT_EQ(Stored("Copy", "test/marker"), "Other");
    EXPECT_EQ(Stored("Copy", "profile/name"), "Copy");
    EXPECT_EQ(Stored("Copy", "profile/description"), "copied");
    EXPECT_EQ(Stored("Other", "profile/name"), "Other");
    // The copy passes the source's variables through the running program;
    // those of the current profile are back when it is done.
    ASSERT_FALSE(m_log.filter("LoadAppSysVars").isEmpty());
    EXPECT_EQ(m_log.filter("LoadAppSysVars").last(), "LoadAppSysVars Current");

    // Renaming the current profile, here found by "current", keeps it current under its new name
    // and leaves no folder with the old one.
    ASSERT_EQ(m_manager->RenameProfile("Renamed", "current", ""), eOk);
    EXPECT_EQ(ActiveName(), "Renamed");
    EXPECT_FALSE(QFileInfo::exists(Profiles("Current")));
    EXPECT_EQ(Stored("Renamed", "test/marker"), "Current");

    // A change of letter case only takes the folder along.
    ASSERT_EQ(m_manager->RenameProfile("OTHER", "Other", "shouting"), eOk);
    EXPECT_TRUE(QFileInfo(Profiles("OTHER/profile_copy.xml")).isFile());
    EXPECT_FALSE(QFileInfo::exists(Profiles("Other")));

    const QStringList before = Names();
    // The two renames differ: "Renamed" went to the end of the list like a new profile, while the
    // change from "Other" to "OTHER" kept its place.
    EXPECT_EQ(before, (QStringList{"OTHER", "Copy", "Renamed"}));
    Restart();
    // After a restart the list comes from the folders again, in order of name, so the order built
    // up during the session is lost but the profiles aren't.
    EXPECT_EQ(Names(), (QStringList{"Copy", "OTHER", "Renamed"}));
    EXPECT_EQ(ActiveName(), "Renamed");
    EXPECT_EQ(Stored("other", "test/marker"), "Other");
}
