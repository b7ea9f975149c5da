// The per-drawing variables: their rules, their set path with its undo record
// and notifications, the computed ones, the shadows of library variables and
// their entries in the variable dictionary.

#include "DatabaseTestFixture.h"
#include "DefaultApplicationVariables.h"
#include "SysVarDictionaryState.h"

#include "document/CHmDatabaseSysVarRegistration.h"
#include "sysvars/CHmSavedSysVars.h"
#include "sysvars/HmDatabaseSysVarSlots.h"
#include "sysvars/HmSysVarTable.h"

#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdSysVarDictionary.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace {

// One set of a variable: whether its rule takes the value, and whether the
// variable then reads it (the computed ones read something else).
struct RuleCase
{
    const char* title;
    HmSysVarId id;
    // The callbacks take the drawing as an argument and capture nothing, because the loop below
    // makes a new drawing for each case.
    std::function<bool(CHmDatabaseImpl&)> set;
    std::function<bool(const CHmDatabaseImpl&)> readsNewValue;
    std::function<bool(const CHmDatabaseImpl&)> readsDefault;
    bool accepted;
    // Looked at for accepted values only, so a refused case may carry either setting. For
    // CMDACTIVE it is false: the set succeeds and is recorded, yet the getter goes on computing
    // its answer.
    bool readsBack;
};

// VALUE is pasted as an expression and evaluated anew at each use, and its text becomes part of
// the title. For the comparison it is first converted to the variable's own type, so that
// HmSysVarUnchanged gets two operands of the same kind, tolerances included.
#define RULE_CASE(NAME, VALUE, ACCEPTED, READS_BACK)                                               \
    RuleCase{#NAME " = " #VALUE, HmSysVar_##NAME,                                                  \
        [](CHmDatabaseImpl& db) { return db.set##NAME(VALUE); },                                   \
        [](const CHmDatabaseImpl& db) {                                                            \
            return HmSysVarUnchanged(db.get##NAME(), HmSysVarType_t<HmSysVar_##NAME>(VALUE));      \
        },                                                                                         \
        [](const CHmDatabaseImpl& db) {                                                            \
            return HmSysVarUnchanged(db.get##NAME(), HmSysVarTraits<HmSysVar_##NAME>::Default());  \
        },                                                                                         \
        ACCEPTED, READS_BACK}

// Adds one reactor on the drawing and one on the editor, both writing to the same log, so a test
// can check the order between the two sources as well as within each.
class DatabaseVariables : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it starts the editor and makes the drawing that the
        // reactors are attached to.
        DatabaseTest::SetUp();
        odedEditor()->addReactor(&editorReactor);
        db->addReactor(&databaseReactor);
    }
    void TearDown() override
    {
        // The reactors are members of the fixture and are registered by address, so they have to
        // be detached while the drawing and the editor still exist. The base tear-down releases
        // the one and shuts down the other.
        db->removeReactor(&databaseReactor);
        odedEditor()->removeReactor(&editorReactor);
        DatabaseTest::TearDown();
    }

    // Declared before the reactors, which keep a reference to it: members are built in this order
    // and destroyed in reverse, so the log outlives both.
    std::vector<std::string> log;
    OdStaticRxObject<LoggingDatabaseReactor> databaseReactor{log};
    OdStaticRxObject<LoggingEditorReactor> editorReactor{log};
};

} // namespace

TEST_F(DatabaseVariables, RulesDecideAndARefusedValueLeavesEverythingAlone)
{
    // The values sit close to both sides of a limit. HPANG takes 6.283185307179586, a full turn in
    // radians, and refuses 6.2832, which is barely larger; HPDRAWORDER takes 4 and refuses 5 and
    // -1. An accepted value must also differ from the variable's default, because setting an equal
    // value writes no record and the count of one below would fail.
    const std::vector<RuleCase> cases = {
        RULE_CASE(CIRCLERAD, 0.0 + 2.5, true, true),
        RULE_CASE(CIRCLERAD, -0.001, false, true),
        RULE_CASE(HPSCALE, 0.0, true, true),
        RULE_CASE(HPSCALE, -0.001, false, true),
        RULE_CASE(HPSPACE, 0.0, true, true),
        RULE_CASE(HPSPACE, -0.001, false, true),
        RULE_CASE(DONUTID, 0.0, true, true),
        RULE_CASE(DONUTID, -0.001, false, true),
        RULE_CASE(DONUTOD, 0.0, true, true),
        RULE_CASE(DONUTOD, -0.001, false, true),
        RULE_CASE(FILLETRAD3D, 0.0, true, true),
        RULE_CASE(FILLETRAD3D, -0.001, false, true),
        RULE_CASE(HPANG, 6.283185307179586, true, true),
        RULE_CASE(HPANG, 6.2832, false, true),
        RULE_CASE(HPANG, -0.0001, false, true),
        RULE_CASE(HPDRAWORDER, OdInt16(4), true, true),
        RULE_CASE(HPDRAWORDER, OdInt16(5), false, true),
        RULE_CASE(HPDRAWORDER, OdInt16(-1), false, true),
        RULE_CASE(CMDECHO, OdInt16(0), true, true),
        RULE_CASE(CMDECHO, OdInt16(2), false, true),
        RULE_CASE(HPBOUND, OdInt16(-1), false, true),
        RULE_CASE(HPDOUBLE, OdInt16(1), true, true),
        RULE_CASE(WRITESTAT, OdInt16(0), true, true),
        RULE_CASE(WRITESTAT, OdInt16(2), false, true),
        RULE_CASE(OFFSETDIST, -7.5, true, true),
        RULE_CASE(HPNAME, OdString(u"ansi31"), true, true),
        RULE_CASE(LASTPOINT, OdGePoint3d(1.0, 2.0, 3.0), true, true),
        // Read-only by name, still set by the program's own code.
        RULE_CASE(AREA, 12.0, true, true),
        // Computed: the store changes, the reading does not.
        RULE_CASE(CMDACTIVE, OdInt16(127), true, false),
        RULE_CASE(CMDACTIVE, OdInt16(128), false, false),
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.title);
        // The drawing reactor has to move from the old drawing to the new one, while the editor
        // reactor hears every drawing and stays where it is. A fresh drawing gives each case the
        // default values and an empty undo history.
        db->removeReactor(&databaseReactor);
        db = MakeDatabase();
        db->addReactor(&databaseReactor);
        log.clear();

        EXPECT_EQ(c.set(*db), c.accepted);
        // Undoing here does not disturb the checks that follow: the fixture's replay only logs the
        // records and does not write the old values back, so the variable still reads what was
        // set.
        const std::vector<ReplayedRecord> records = UndoGroup();
        if (c.accepted) {
            if (c.readsBack) {
                EXPECT_TRUE(c.readsNewValue(*db)) << "not stored";
            }
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].id, OdInt16(c.id));
            EXPECT_FALSE(log.empty());
        } else {
            // A refused set must leave no trace at all: the default is still read, no record was
            // written, and not even a "will change" notice went out, so the rule is applied before
            // the first notification.
            EXPECT_TRUE(c.readsDefault(*db));
            EXPECT_TRUE(records.empty());
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(DatabaseVariables, TheUndoRecordCarriesTheOldValueAndTheStoreTheNew)
{
    EXPECT_TRUE(db->setCIRCLERAD(2.5));
    EXPECT_EQ(db->getCIRCLERAD(), 2.5);
    EXPECT_TRUE(db->setHPNAME(OdString(u"NET")));
    EXPECT_TRUE(db->setAREA(4.0));
    // All three sets fall into one undo group, and undoing replays it newest first: AREA, HPNAME,
    // CIRCLERAD. The records hold 0.0, ANSI31 and 0.0, the values from before the sets, although
    // the store already reads 2.5 for CIRCLERAD.
    const std::vector<ReplayedRecord> records = UndoGroup();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, OdInt16(HmSysVar_AREA));
    EXPECT_EQ(records[0].value.GetDouble(), 0.0);
    EXPECT_EQ(records[1].id, OdInt16(HmSysVar_HPNAME));
    EXPECT_EQ(Text(records[1].value.GetString()), "ANSI31");
    EXPECT_EQ(records[2].id, OdInt16(HmSysVar_CIRCLERAD));
    EXPECT_EQ(records[2].value.GetDouble(), 0.0);
}

TEST_F(DatabaseVariables, AnEqualValueChangesNothing)
{
    // A true result means that the value is acceptable, not that something was stored: the setter
    // compares first and returns early when nothing would change.
    EXPECT_TRUE(db->setCIRCLERAD(db->getCIRCLERAD()));
    EXPECT_TRUE(db->setHPNAME(OdString(u"ANSI31")));
    // Within the global tolerance a point is the same point.
    EXPECT_TRUE(db->setLASTPOINT(OdGePoint3d(1e-12, 0.0, 0.0)));
    // An equal value is accepted even where the rule would not take it.
    EXPECT_TRUE(db->setCMDACTIVE(0));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(UndoGroup().empty());
}

TEST_F(DatabaseVariables, LetterCaseMakesADifferentString)
{
    // Strings are compared exactly, so Ansi31 replaces ANSI31 and costs an undo record. The rule
    // case that sets HPNAME to ansi31 relies on this too.
    EXPECT_TRUE(db->setHPNAME(OdString(u"Ansi31")));
    EXPECT_EQ(Text(db->getHPNAME()), "Ansi31");
    EXPECT_EQ(UndoGroup().size(), 1u);
}

TEST_F(DatabaseVariables, DirectStoresNeitherNotifyNorRecord)
{
    // These setters write straight to the store. LASTPOINT has both ways: setLASTPOINT takes the
    // full path with record and notices, SetLastPointDirect skips both.
    EXPECT_TRUE(db->setERRNO(7));
    EXPECT_TRUE(db->setDBMOD(5));
    EXPECT_TRUE(db->setERRNO(7));
    EXPECT_TRUE(db->SetLastPointDirect(OdGePoint3d(4.0, 5.0, 6.0)));
    EXPECT_EQ(db->getERRNO(), 7);
    EXPECT_EQ(db->getDBMOD(), 5);
    EXPECT_EQ(db->getLASTPOINT(), OdGePoint3d(4.0, 5.0, 6.0));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(UndoGroup().empty());
}

TEST_F(DatabaseVariables, NotificationsComeInOrderAroundTheStore)
{
    std::vector<double> seen;
    // Overrides both editor hooks to sample the variable instead of logging, so it adds no lines
    // to the shared log and the expected list below stays that of the fixture's two reactors.
    struct ValueReader : LoggingEditorReactor
    {
        ValueReader(std::vector<std::string>& log, std::vector<double>& seen, CHmDatabaseImpl* db)
            : LoggingEditorReactor(log), seen(seen), db(db)
        {
        }
        void sysVarWillChange(OdDbDatabase*, const OdString&) override { seen.push_back(db->getCIRCLERAD()); }
        void sysVarChanged(OdDbDatabase*, const OdString&) override { seen.push_back(db->getCIRCLERAD()); }
        std::vector<double>& seen;
        CHmDatabaseImpl* db;
    };
    OdStaticRxObject<ValueReader> reader(log, seen, db.get());
    odedEditor()->addReactor(&reader);

    EXPECT_TRUE(db->setCIRCLERAD(3.0));
    // The reader lives on the stack and the editor knows it by address, so it must be detached
    // before the test returns.
    odedEditor()->removeReactor(&reader);

    const std::vector<std::string> expected = {
        "database will CIRCLERAD", "own will CIRCLERAD", "editor will CIRCLERAD",
        "database changed CIRCLERAD", "own changed CIRCLERAD", "editor changed CIRCLERAD"};
    // Each phase runs from the generic drawing notice over the variable's own notice to the
    // editor's. The store happens between the two phases, which is why the reader sees 0.0 in the
    // first and 3.0 in the second.
    EXPECT_EQ(log, expected);
    EXPECT_EQ(seen, (std::vector<double>{0.0, 3.0}));
}

TEST_F(DatabaseVariables, AReactorAddedTwiceHearsTwiceAndGoesAtOnce)
{
    // The fixture has already added this reactor once, so this is the second registration.
    db->addReactor(&databaseReactor);
    EXPECT_TRUE(db->setHPSCALE(2.0));
    EXPECT_EQ(std::count(log.begin(), log.end(), "own will HPSCALE"), 2);
    // One removal drops both registrations. The next set uses 3.0 rather than 2.0, since an equal
    // value would notify nobody and the zero count would prove nothing.
    db->removeReactor(&databaseReactor);
    log.clear();
    EXPECT_TRUE(db->setHPSCALE(3.0));
    EXPECT_EQ(std::count(log.begin(), log.end(), "own will HPSCALE"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "editor will HPSCALE"), 1);
    // Puts back the single registration that the fixture's tear-down expects to remove.
    db->addReactor(&databaseReactor);
}

TEST_F(DatabaseVariables, AReactorRemovedDuringANotificationIsNotCalledAgain)
{
    std::vector<std::string> laterLog;
    OdStaticRxObject<LoggingDatabaseReactor> later(laterLog);
    struct Remover : CHmDatabaseReactor
    {
        CHmDatabaseImpl* db = nullptr;
        OdDbDatabaseReactor* victim = nullptr;
        void headerSysVarWillChange(const OdDbDatabase*, const OdString&) override { db->removeReactor(victim); }
    };
    OdStaticRxObject<Remover> remover;
    remover.db = db.get();
    remover.victim = &later;
    db->removeReactor(&databaseReactor);
    // The order of adding matters: the remover has to be called before its victim, so that the
    // victim is already gone when its turn comes in the very same round of notifications.
    db->addReactor(&remover);
    db->addReactor(&later);

    EXPECT_TRUE(db->setDONUTOD(2.0));
    // An empty log covers the whole set: the generic notice under way, the variable's own notice
    // and the later "changed" phase.
    EXPECT_TRUE(laterLog.empty());
    // Only the remover is left to detach, as it has already taken the victim off the drawing.
    db->removeReactor(&remover);
    db->addReactor(&databaseReactor);
}

TEST_F(DatabaseVariables, UndoControlShowsTheUndoState)
{
    // The reading follows the live undo state without a set in between: blocking adds 8, from 21
    // to 29, and disabling takes away 1, from 21 to 20. The 20 also shows that the earlier block
    // was lifted, otherwise it would be 28.
    EXPECT_EQ(db->getUNDOCTL(), 21);
    db->blockUndoRecording(true);
    EXPECT_EQ(db->getUNDOCTL(), 29);
    db->blockUndoRecording(false);
    db->disableUndoRecording(true);
    EXPECT_EQ(db->getUNDOCTL(), 20);
    db->disableUndoRecording(false);
}

TEST_F(DatabaseVariables, TurningUndoOffWritesNoRecordAndOnAgainWritesOne)
{
    EXPECT_TRUE(db->setUNDOCTL(20));
    EXPECT_TRUE(db->isUndoRecordingDisabled());
    EXPECT_EQ(db->getUNDOCTL(), 20);
    // Everyone still hears the change.
    EXPECT_NE(std::find(log.begin(), log.end(), "editor changed UNDOCTL"), log.end());
    // A change made while recording is off is stored but cannot be undone, and the switch to 20
    // itself left no record either.
    EXPECT_TRUE(db->setCIRCLERAD(1.0));
    EXPECT_TRUE(UndoGroup().empty());

    EXPECT_TRUE(db->setUNDOCTL(21));
    EXPECT_FALSE(db->isUndoRecordingDisabled());
    // Recording is already on again when the record of this set is written, so the group holds
    // exactly one entry, with the old value 20.
    const std::vector<ReplayedRecord> records = UndoGroup();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, OdInt16(HmSysVar_UNDOCTL));
    EXPECT_EQ(records[0].value.GetInt16(), 20);
}

TEST_F(DatabaseVariables, WithoutADocumentTheCommandVariablesAreEmpty)
{
    EXPECT_TRUE(db->getCMDNAMES().isEmpty());
    EXPECT_TRUE(db->getPREVCMD().isEmpty());
    EXPECT_EQ(db->getCMDACTIVE(), 0);
    EXPECT_EQ(db->getOPENFORMATVERSION(), 0);
}

// This fixture registers no dictionary entries, so the library slots are empty and a shadow
// behaves like a variable of the program's own, with its own store, rule and undo record.
TEST_F(DatabaseVariables, AShadowWithoutTheLibrarysAccessorsTakesThePathWithItsRule)
{
    // Nothing registered: the stand-by value and the ordinary path.
    ASSERT_EQ(HmLibrarySysVarSlots(HmSysVar_CTAB).setter, nullptr);
    EXPECT_TRUE(db->getCTAB().isNull());
    EXPECT_TRUE(db->setCTAB(db->currentLayoutId()));
    EXPECT_EQ(db->getCTAB(), db->currentLayoutId());
    EXPECT_TRUE(db->setSNAPANG(0.5));
    EXPECT_EQ(db->getSNAPANG(), 0.5);
    const std::vector<ReplayedRecord> records = UndoGroup();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, OdInt16(HmSysVar_SNAPANG));
    EXPECT_EQ(records[1].id, OdInt16(HmSysVar_CTAB));
    EXPECT_TRUE(records[1].value.GetObjectId().isNull());
}

TEST_F(DatabaseVariables, AnIdThatDoesNotOpenIsNoCurrentLayout)
{
    const OdDbObjectId layout = db->currentLayoutId();
    // A new drawing's CTAB starts out null, and setting null then would count as an unchanged
    // value and be accepted. Storing a real layout first makes the null id below a true change
    // that reaches the rule.
    ASSERT_TRUE(db->setCTAB(layout));
    log.clear();
    EXPECT_FALSE(db->setCTAB(OdDbObjectId()));
    EXPECT_EQ(db->getCTAB(), layout);
    EXPECT_TRUE(log.empty());
}

// ---- the variable dictionary ----

namespace {

class DatabaseSysVarDictionary : public DatabaseVariables
{
protected:
    void SetUp() override
    {
        DatabaseVariables::SetUp();
        Register();
    }
    void TearDown() override
    {
        // Unregistering comes before the base tear-down, while the drawing and the library that
        // owns the dictionary are still up.
        UnregisterSystemVariables();
        DatabaseVariables::TearDown();
    }
    void Register() { RegisterSystemVariables(application, &HmDatabaseSysVarCallbacks); }

    DefaultApplicationVariables application;
};

OdResBufPtr RealBuffer(double value)
{
    // The caller gets an owning pointer. Passing its get() straight into a call is fine, because
    // the temporary lives until the end of the full expression; storing the raw pointer would
    // leave it dangling.
    return OdResBuf::newRb(5001, value);
}

} // namespace

TEST_F(DatabaseSysVarDictionary, ByNameReachesTheTypedAccessors)
{
    db->setSysVar(OdString(u"CIRCLERAD"), RealBuffer(2.0).get());
    EXPECT_EQ(db->getCIRCLERAD(), 2.0);
    // The lookup by name ignores letter case. Reading adds no undo record, so the one record found
    // at the end comes from the set by name.
    EXPECT_EQ(db->getSysVar(OdString(u"circlerad"))->getDouble(), 2.0);
    EXPECT_EQ(Text(db->getSysVar(OdString(u"HPNAME"))->getString()), "ANSI31");
    EXPECT_EQ(db->getSysVar(OdString(u"UNDOCTL"))->getInt16(), 21);
    EXPECT_EQ(UndoGroup().size(), 1u);
}

// USERS1 to USERS5 are the library's header variables: the database's typed
// pair reaches them by name, and by-name access reaches the same values.
TEST_F(DatabaseSysVarDictionary, TheUserStringsAreTheLibrarysVariablesByName)
{
    EXPECT_EQ(Text(db->getUSERS1()), "");
    EXPECT_TRUE(db->setUSERS1(OdString(u"42")));
    EXPECT_TRUE(db->setUSERS5(OdString(u"line\nbreak")));
    EXPECT_EQ(Text(db->getSysVar(OdString(u"users1"))->getString()), "42");
    db->setSysVar(OdString(u"USERS3"), OdResBuf::newRb(5005, OdString(u"by name")).get());
    EXPECT_EQ(Text(db->getUSERS3()), "by name");
    EXPECT_EQ(Text(db->getUSERS5()), "line\nbreak");
    // The neighbours that were not set must still be empty; a pair wired to the wrong number would
    // show up here.
    EXPECT_EQ(Text(db->getUSERS2()), "");
    EXPECT_EQ(Text(db->getUSERS4()), "");
}

TEST_F(DatabaseSysVarDictionary, AValueTheRuleRefusesByNameIsAnError)
{
    try {
        // A typed setter reports a refusal by returning false, but the by-name path has no result
        // to return, so the entry's setter turns the refusal into an exception that carries the
        // variable's name.
        db->setSysVar(OdString(u"CIRCLERAD"), RealBuffer(-1.0).get());
        FAIL() << "the refused value was taken";
    } catch (const OdError_InvalidSysvarValue& error) {
        EXPECT_EQ(Text(error.name()), "CIRCLERAD");
    }
    EXPECT_EQ(db->getCIRCLERAD(), 0.0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(UndoGroup().empty());
}

TEST_F(DatabaseSysVarDictionary, ExactlyTheReadOnlyVariablesHaveNoSetterByName)
{
    const std::set<std::string> readOnly = {"UNDOCTL", "AREA", "CMDACTIVE", "CMDNAMES", "DIASTAT",
        "DISTANCE", "HANDLES", "LASTANGLE", "LOGFILENAME", "OPENFORMATVERSION", "PERIMETER", "PREVCMD",
        "VSMAX", "VSMIN", "WRITESTAT", "DBMOD", "BACKZ", "DWGNAME", "DWGPREFIX", "DWGTITLED", "FRONTZ",
        "SYSCODEPAGE", "TARGET", "VIEWCTR", "VIEWDIR", "VIEWMODE", "VIEWSIZE", "VIEWTWIST", "WORLDUCS",
        "LOGINNAME", "DATE", "CDATE"};
    int entries = 0;
// Expanded once for each variable in the table, and checked in both directions: a listed variable
// must be read-only and an unlisted one must not. A new variable therefore needs the count below
// raised, and its name added above if it is read-only.
#define HM_SYSVAR_DB(NAME, ...)                                                                        {                                                                                                      OdSysVarInfoPtr entry = oddbSysVarInfo(OdString(#NAME));                                           ASSERT_FALSE(entry.isNull()) << #NAME;                                                             EXPECT_EQ(entry->isReadOnly(), readOnly.count(#NAME) == 1) << #NAME;                               ++entries;                                                                                     }
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"
    EXPECT_EQ(entries, 66);
    try {
        // The write protection belongs to the dictionary entry only; setAREA still works for the
        // program's own code, as the tests above use it.
        db->setSysVar(OdString(u"AREA"), RealBuffer(3.0).get());
        FAIL() << "AREA was set by name";
    } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eIsWriteProtected);
    }
}

TEST_F(DatabaseSysVarDictionary, AShadowForwardsToTheLibrarysOwnAccessors)
{
    // Registration found the library's entry and kept its accessors in the slots. The rest of the
    // test depends on that, because with empty slots the shadow would use its own store.
    ASSERT_NE(HmLibrarySysVarSlots(HmSysVar_SNAPANG).setter, nullptr);
    EXPECT_TRUE(db->setSNAPANG(0.25));
    EXPECT_DOUBLE_EQ(db->getSNAPANG(), 0.25);
    // The stand-by value stays and the program writes no record or notice.
    EXPECT_EQ(db->SysVars().m_SNAPANG.value, 0.0);
    // Other lines are allowed in the log; only the program's own notice for this variable must be
    // missing.
    EXPECT_TRUE(log.empty() || std::find(log.begin(), log.end(), "own will SNAPANG") == log.end());
    EXPECT_TRUE(UndoGroup().empty());

    EXPECT_EQ(db->getGRIDMODE(), db->getSysVar(OdString(u"GRIDMODE"))->getInt16() != 0);
    // CTAB reads the library's current layout and keeps its name mapping.
    EXPECT_EQ(db->getCTAB(), db->currentLayoutId());
    EXPECT_NE(oddbSysVarInfo(OdString(u"CTAB"))->m_mapFunc, nullptr);
}

TEST_F(DatabaseSysVarDictionary, AnotherClassOfDrawingKeepsTheLibrarysShadows)
{
    // Made without the program's class, so this drawing has no store for the program's variables.
    // The replaced SNAPANG entry must still serve it through the library's accessors, while
    // CIRCLERAD has nothing to read and throws.
    OdDbDatabasePtr plain = oddbCreateDatabase();
    plain->setSysVar(OdString(u"SNAPANG"), RealBuffer(0.75).get());
    EXPECT_DOUBLE_EQ(plain->getSysVar(OdString(u"SNAPANG"))->getDouble(), 0.75);
    EXPECT_THROW(plain->getSysVar(OdString(u"CIRCLERAD")), OdError);
}

TEST_F(DatabaseSysVarDictionary, UnregisteringGivesTheLibrarysEntriesBack)
{
    UnregisterSystemVariables();
    // A variable of the program's own disappears from the dictionary, a shadow gets the library's
    // entry back, and the slots are emptied so that nothing forwards any more.
    EXPECT_TRUE(oddbSysVarInfo(OdString(u"CIRCLERAD")).isNull());
    EXPECT_FALSE(oddbSysVarInfo(OdString(u"SNAPANG")).isNull());
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPANG).getter, nullptr);
    Register();
    EXPECT_FALSE(oddbSysVarInfo(OdString(u"CIRCLERAD")).isNull());
}

// ---- the library's own accessors behind the replaced entries ----

namespace {

// The library's accessors of two replaced variables, standing in for the
// real ones: they record every call and keep their values themselves.
struct LibraryCalls
{
    std::vector<std::string> calls;
    double snapAngle = 0.5;
    bool gridMode = true;
};

// The accessors are plain function pointers and cannot carry any state, so they share this one
// static object. It outlives a single test, and the fixture resets it in its set-up.
LibraryCalls& Library()
{
    static LibraryCalls library;
    return library;
}

OdResBufPtr LibraryGetSnapAngle(const OdDbDatabase*)
{
    Library().calls.push_back("get SNAPANG");
    return OdResBuf::newRb(OdResBuf::kRtDouble, Library().snapAngle);
}

void LibrarySetSnapAngle(OdDbDatabase*, const OdResBuf* value)
{
    Library().calls.push_back("set SNAPANG");
    Library().snapAngle = value->getDouble();
}

OdResBufPtr LibraryGetGridMode(const OdDbDatabase*)
{
    Library().calls.push_back("get GRIDMODE");
    // The flag is kept as a bool but travels as a 16-bit 1 or 0; on the way back, anything other
    // than 0 means on.
    return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(Library().gridMode ? 1 : 0));
}

void LibrarySetGridMode(OdDbDatabase*, const OdResBuf* value)
{
    Library().calls.push_back("set GRIDMODE");
    Library().gridMode = value->getInt16() != 0;
}

using OrlixTest::SysVarDictionaryState;
using EntryState = OrlixTest::SysVarEntryState;

// Registration over a library whose SNAPANG and GRIDMODE entries record
// their calls and which has no entry for UCSVP and SNAPMODE.
class ReplacedLibraryEntries : public DatabaseVariables
{
protected:
    void SetUp() override
    {
        DatabaseVariables::SetUp();
        Library() = LibraryCalls();
        OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
        snapAngle = OdRxObjectImpl<OdSysVarInfo>::createObject(&LibraryGetSnapAngle, &LibrarySetSnapAngle);
        gridMode = OdRxObjectImpl<OdSysVarInfo>::createObject(&LibraryGetGridMode, &LibrarySetGridMode);
        // Both putAt and remove hand back the object that was stored under the key, which is kept
        // for the tear-down. All four changes must come before the registration, since that is
        // when the library's accessors are picked up.
        previous.push_back({OdString(u"SNAPANG"), dictionary->putAt(OdString(u"SNAPANG"), snapAngle.get())});
        previous.push_back({OdString(u"GRIDMODE"), dictionary->putAt(OdString(u"GRIDMODE"), gridMode.get())});
        previous.push_back({OdString(u"UCSVP"), dictionary->remove(OdString(u"UCSVP"))});
        previous.push_back({OdString(u"SNAPMODE"), dictionary->remove(OdString(u"SNAPMODE"))});
        // Taken after the entries were exchanged and before the registration: this is the state
        // that unregistering has to bring back.
        library = SysVarDictionaryState();
        RegisterSystemVariables(application, &HmDatabaseSysVarCallbacks);
    }
    void TearDown() override
    {
        // Must come first. Unregistering puts the recording entries back, and the loop then lays
        // the real ones over them; the other way round, the recording entries would stay in the
        // dictionary.
        UnregisterSystemVariables();
        OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
        for (const auto& [key, object] : previous)
            dictionary->putAt(key, object.get());
        DatabaseVariables::TearDown();
    }

    DefaultApplicationVariables application;
    OdSysVarInfoPtr snapAngle;
    OdSysVarInfoPtr gridMode;
    std::vector<std::pair<OdString, OdRxObjectPtr>> previous;
    std::map<QString, EntryState> library;
};

} // namespace

TEST_F(ReplacedLibraryEntries, TheShadowsForwardToTheLibrarysOwnAccessors)
{
    // The library's entry left; a new one of the program's took its key.
    const OdSysVarInfoPtr entry = oddbSysVarInfo(OdString(u"SNAPANG"));
    ASSERT_FALSE(entry.isNull());
    EXPECT_NE(entry.get(), snapAngle.get());
    EXPECT_NE(entry->m_getFunc, &LibraryGetSnapAngle);
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPANG).getter, &LibraryGetSnapAngle);
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPANG).setter, &LibrarySetSnapAngle);

    EXPECT_DOUBLE_EQ(db->getSysVar(OdString(u"SNAPANG"))->getDouble(), 0.5);
    db->setSysVar(OdString(u"SNAPANG"), OdResBuf::newRb(OdResBuf::kRtDouble, 0.25).get());
    EXPECT_DOUBLE_EQ(Library().snapAngle, 0.25);
    EXPECT_DOUBLE_EQ(db->getSNAPANG(), 0.25);
    // GRIDMODE reads through the library's getter, and sets through its setter.
    EXPECT_TRUE(db->getGRIDMODE());
    db->setSysVar(OdString(u"GRIDMODE"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(0)).get());
    EXPECT_FALSE(Library().gridMode);
    EXPECT_FALSE(db->getSysVar(OdString(u"GRIDMODE"))->getInt16() != 0);
    // One call for each access through the drawing, in order. Looking at Library() directly adds
    // none. A set shows no "get" before it, so forwarding does not fetch the old value for
    // comparison.
    EXPECT_EQ(Library().calls, (std::vector<std::string>{"get SNAPANG", "set SNAPANG", "get SNAPANG", "get GRIDMODE",
                                                         "set GRIDMODE", "get GRIDMODE"}));
    // The program itself records and announces nothing of the library's changes.
    EXPECT_TRUE(UndoGroup().empty());
}

TEST_F(ReplacedLibraryEntries, WithoutALibraryEntryTheShadowKeepsItsOwnValue)
{
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_UCSVP).getter, nullptr);
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPMODE).getter, nullptr);
    db->setSysVar(OdString(u"UCSVP"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1)).get());
    EXPECT_TRUE(db->getUCSVP());
    // With no library accessor to forward to, the set lands in the shadow's own store, converted
    // from the 16-bit 1 to true.
    EXPECT_EQ(db->SysVars().m_UCSVP.value, true);
    // SNAPMODE has no library getter to ask: it reads what it holds.
    EXPECT_FALSE(db->getSNAPMODE());
    db->setSysVar(OdString(u"SNAPMODE"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1)).get());
    EXPECT_TRUE(db->getSNAPMODE());
    EXPECT_EQ(db->getSysVar(OdString(u"SNAPMODE"))->getInt16(), 1);
}

TEST_F(ReplacedLibraryEntries, ASecondRunSavesNothingOfItsOwn)
{
    // The dictionary now holds the program's own entries. If this run saved their accessors as the
    // library's, a shadow would forward to itself instead of to the library.
    RegisterSystemVariables(application, &HmDatabaseSysVarCallbacks);
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPANG).getter, &LibraryGetSnapAngle);
    // The replacement run by itself over the program's own entry keeps the
    // library's accessors in the slots.
    OdRxObjectPtr holder;
    ReplaceSysVar(false, oddbSysVarDictionary(), holder, CHmString("SNAPANG"), HmDatabaseSysVarCallbacks(HmSysVar_SNAPANG),
                  HmLibrarySysVarSlots(HmSysVar_SNAPANG));
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPANG).getter, &LibraryGetSnapAngle);
    EXPECT_DOUBLE_EQ(db->getSNAPANG(), 0.5);
}

TEST_F(ReplacedLibraryEntries, UnregisteringLeavesTheDictionaryAsTheLibraryHadIt)
{
    EXPECT_NE(SysVarDictionaryState(), library);
    UnregisterSystemVariables();
    EXPECT_EQ(SysVarDictionaryState(), library);
    // Checks for the very same object, not merely for an entry with equal contents.
    EXPECT_EQ(oddbSysVarInfo(OdString(u"SNAPANG")).get(), snapAngle.get());
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPANG).getter, nullptr);
}

TEST_F(ReplacedLibraryEntries, AFailureNamesTheVariableAndLeavesNothingRegistered)
{
    // The set-up has already registered, so that has to be taken back to have a first registration
    // that can fail.
    UnregisterSystemVariables();
    // Something that is no variable entry under a registry variable's name.
    OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
    OdRxObjectPtr osmode = dictionary->putAt(OdString(u"OSMODE"), OdRxDictionary::createObject().get());
    // Includes the foreign object under OSMODE, so the comparison after the failure also proves
    // that it was left in place.
    const std::map<QString, EntryState> before = SysVarDictionaryState();
    try {
        RegisterSystemVariables(application, &HmDatabaseSysVarCallbacks);
        // Records the failure without leaving the test, so that OSMODE is still put back at the
        // end.
        ADD_FAILURE() << "registered over a foreign object";
    } catch (const OdError& error) {
        EXPECT_TRUE(error.description().qString().contains(QStringLiteral("OSMODE")))
            << error.description().qString().toStdString();
    }
    EXPECT_FALSE(SystemVariablesRegistered());
    EXPECT_EQ(SysVarDictionaryState(), before);
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPANG).getter, nullptr);
    // The fixture restores only the four keys it changed itself; OSMODE is this test's own to
    // restore.
    dictionary->putAt(OdString(u"OSMODE"), osmode.get());
}

// ---- undo and redo through the setters ----

namespace {

// What the program's replay does with a variable record: the old value goes
// back through the setter, which records the value it replaces.
void ReplayThroughSetters(CHmDatabaseImpl& database, OdInt16 id, OdDbDwgFiler* filer)
{
    // A command marker carries a name and a flag but no variable value, so there is nothing to
    // set.
    if (id == kHmCommandUndoMarkerId)
        return;
    CHmResBufVariant value;
    if (ReadSysVarUndoValue(filer, value))
        database.SetSysVarById(id, value);
}

} // namespace

TEST_F(DatabaseVariables, UndoAndRedoAlternateThroughTheSetters)
{
    // Keeps the fixture's logging replay, to be put back at the end; the fixture's tear-down later
    // restores the one from before that.
    const auto logging = CHmDatabaseImpl::SetApplicationUndoReplay(&ReplayThroughSetters);
    const OdGePoint3d origin = db->getUCSORG();
    const OdGePoint3d moved(5.0, 6.0, 7.0);
    EXPECT_TRUE(db->setCIRCLERAD(2.5));
    EXPECT_TRUE(db->setHPNAME(OdString(u"DOTS")));
    EXPECT_TRUE(db->setUCSORG(moved));
    // Closes the group, so that a single undo takes back all three sets.
    db->startUndoRecord();

    db->undo();
    EXPECT_EQ(db->getCIRCLERAD(), 0.0);
    EXPECT_EQ(Text(db->getHPNAME()), "ANSI31");
    EXPECT_EQ(db->getUCSORG(), origin);
    ASSERT_TRUE(db->hasRedo());

    // Redo works only because the undo went through the setters, which recorded 2.5, DOTS and the
    // moved origin as they replaced them. The redo records in the same way, which makes the second
    // undo possible.
    db->redo();
    EXPECT_EQ(db->getCIRCLERAD(), 2.5);
    EXPECT_EQ(Text(db->getHPNAME()), "DOTS");
    EXPECT_EQ(db->getUCSORG(), moved);

    db->undo();
    EXPECT_EQ(db->getCIRCLERAD(), 0.0);
    CHmDatabaseImpl::SetApplicationUndoReplay(logging);
}

TEST_F(DatabaseVariables, AnIdentifierOfNoVariableIsNotSet)
{
    EXPECT_FALSE(db->SetSysVarById(4096, CHmResBufVariant(OdInt16(1))));
    EXPECT_FALSE(db->SetSysVarById(4468, CHmResBufVariant(OdInt16(1))));
    EXPECT_FALSE(db->SetSysVarById(4200, CHmResBufVariant(OdInt16(1))));
    // The result says whether the identifier belongs to a variable, not whether the value was
    // taken: 9 lies above the limit of 4, yet the call returns true and the variable keeps its 2.
    EXPECT_TRUE(db->SetSysVarById(HmSysVar_HPDRAWORDER, CHmResBufVariant(OdInt16(2))));
    EXPECT_EQ(db->getHPDRAWORDER(), 2);
    // A refused value is the setter's business.
    EXPECT_TRUE(db->SetSysVarById(HmSysVar_HPDRAWORDER, CHmResBufVariant(OdInt16(9))));
    EXPECT_EQ(db->getHPDRAWORDER(), 2);
}
