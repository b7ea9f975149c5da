// The drawing database class: made through its run-time class, its defaults,
// file facts, marked objects, times, spaces, paper limits, the command undo
// marker and the header setters that record undo.

#include "DatabaseTestFixture.h"
#include "TestEnvironment.h"

#include "document/CHmDatabaseStartup.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmDatabaseHistory.h"
#include "kernel/CHmRecentlyErased.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdSysVarDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// Takes the year first, while setDate wants month, day, year. Date(2024, 5, 6, 7) is the sixth of
// May 2024 at seven o'clock.
OdDbDate Date(int year, int month, int day, int hour = 0)
{
    OdDbDate date;
    date.setDate(month, day, year);
    date.setTime(hour, 0, 0, 0);
    return date;
}

} // namespace

using DatabaseClass = DatabaseTest;

TEST_F(DatabaseClass, TheLibraryMakesEveryDatabaseOfTheRegisteredClass)
{
    OdDbDatabasePtr made = oddbCreateDatabase(CHmDatabaseImpl::desc(), false);
    ASSERT_FALSE(made.isNull());
    // isA has to be the exact class, whereas the isKindOf checks below accept any ancestor.
    // Together with the parent check at the end they pin the chain from the implementation class
    // through CHmDatabase to the library's class.
    EXPECT_EQ(made->isA(), CHmDatabaseImpl::desc());
    EXPECT_TRUE(made->isKindOf(CHmDatabase::desc()));
    EXPECT_TRUE(made->isKindOf(OdDbDatabase::desc()));
    EXPECT_NE(HmDatabaseOf(made.get()), nullptr);
    EXPECT_EQ(odrxFindClass(OdString(u"CHmDatabaseImpl")), CHmDatabaseImpl::desc());
    EXPECT_EQ(CHmDatabaseImpl::desc()->myParent(), CHmDatabase::desc());

    // Nothing has asked for these histories before, so they must exist from the moment the
    // database is made. The loop prints the name of one that is missing.
    CHmDatabaseHistory* history = HmDatabaseOf(made.get())->GetHmDatabaseHistory();
    ASSERT_NE(history, nullptr);
    for (const char* name : {"VERTEXMARKER", "CCS", "REFEDIT", "REFEDITUNDO", "FINDFILEDATA", "LASTDIM", "AUTOSAVE"})
        EXPECT_NE(history->GetHistory(CHmString(QString::fromLatin1(name))), nullptr) << name;
}

TEST_F(DatabaseClass, AFreshDrawingReadsEveryProgramVariableAtItsDefault)
{
    // Without a document the computed ones read their no-document answers,
    // which are the defaults as well.
#define HM_SYSVAR_DB(NAME, ...)                                                                    \
    EXPECT_TRUE(HmSysVarUnchanged(db->get##NAME(), HmSysVarTraits<HmSysVar_##NAME>::Default())) << #NAME;
#include "kernel/HmSysVarTable.def"
    // The expansion above compares the getters with defaults taken from the same table, so it
    // cannot notice a wrong default in the table itself. These literals can. 21 is 16 + 4 + 1, so
    // the grouping bit that the marker test switches is on in a fresh drawing.
    EXPECT_EQ(db->getUNDOCTL(), 21);
    EXPECT_EQ(Text(db->getHPNAME()), "ANSI31");
    EXPECT_EQ(Text(db->getLOGFILENAME()), "output.log");
    EXPECT_TRUE(db->IsTitled());
    EXPECT_TRUE(db->getDWGTITLED());
    EXPECT_NE(db->GetHmFileData(), nullptr);
    EXPECT_NE(db->GetRecentlyErased(), nullptr);
    EXPECT_NE(db->GetHmDatabaseHistory(), nullptr);
    EXPECT_TRUE(db->GetMarkedObjectIds().empty());
}

// The class is already registered when the test body starts, so the first rxInit here is the
// second registration. FAIL returns from the test instead of throwing, so the catch blocks cannot
// swallow it.
TEST_F(DatabaseClass, RegisteringTwiceAndRemovingUnregisteredAreErrors)
{
    try {
        CHmDatabaseImpl::rxInit();
        FAIL() << "a second registration was accepted";
    } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eExtendedError);
    }
    // One removal is enough to unregister the class, which shows that the refused registration
    // above was not counted.
    CHmDatabaseImpl::rxUninit();
    try {
        CHmDatabaseImpl::rxUninit();
        FAIL() << "an unregistered class was removed";
    } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eNotInitializedYet);
    }
    // Puts the registration back, so the test leaves the class as it found it while the fixture's
    // database is still alive.
    CHmDatabaseImpl::rxInit();
}

// The result is the same whether or not the set changes: marking twice and unmarking an id that
// was not marked both return what a first marking returns. A caller therefore cannot tell from it
// whether anything happened.
TEST_F(DatabaseClass, MarkingKeepsEachIdOnce)
{
    const OdDbObjectId layer0 = db->getLayerZeroId();
    const OdDbObjectId modelSpace = db->getModelSpaceId();
    EXPECT_EQ(db->MarkObjectId(layer0, true), 5100);
    EXPECT_EQ(db->MarkObjectId(layer0, true), 5100);
    EXPECT_EQ(db->MarkObjectId(modelSpace, false), 5100);
    EXPECT_EQ(db->GetMarkedObjectIds(), std::set<OdDbObjectId>{layer0});
    EXPECT_EQ(db->MarkObjectId(layer0, false), 5100);
    EXPECT_TRUE(db->GetMarkedObjectIds().empty());
}

TEST_F(DatabaseClass, TheFileNameComesFromTheFileFacts)
{
    // Until the file facts hold a name, the class answers with the library's own file name. The
    // qualified call goes past the override to get it.
    EXPECT_EQ(Text(db->getFilename()), Text(db->OdDbDatabase::getFilename()));
    EXPECT_TRUE(db->getDWGNAME().isEmpty());
    // The path need not exist: the full name is returned as given, and DWGNAME is its last
    // component.
    db->GetHmFileData()->SetFileName(OdString(u"/nowhere/plans/site.dwg"));
    EXPECT_EQ(Text(db->getFilename()), "/nowhere/plans/site.dwg");
    EXPECT_EQ(Text(db->getDWGNAME()), "site.dwg");
    db->SetTitled(false);
    EXPECT_FALSE(db->getDWGTITLED());
}

TEST_F(DatabaseClass, ATitledDrawingsPrefixIsItsCanonicalFolder)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("prefix"));
    QFile file(folder + QStringLiteral("/plan.dwg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Through a detour, so that only the canonical form gives the folder.
    db->GetHmFileData()->SetFileName(OdString(folder + QStringLiteral("/../prefix/plan.dwg")));
    // The expected folder is made canonical too, since the test folder may itself lie behind a
    // symbolic link. The prefix ends with a separator, so a file name can be appended directly.
    const QString expected = QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath()) + QDir::separator();
    EXPECT_EQ(db->getDWGPREFIX().qString(), expected);
    EXPECT_EQ(Text(db->getDWGNAME()), "plan.dwg");

    // Untitled, or titled without an existing file, it is not the file's folder.
    db->SetTitled(false);
    EXPECT_NE(db->getDWGPREFIX().qString(), expected);
    db->SetTitled(true);
    db->GetHmFileData()->SetFileName(OdString(folder + QStringLiteral("/missing/plan.dwg")));
    // What the prefix falls back to is left open here. The check just rules out the folder that
    // does not exist.
    EXPECT_FALSE(db->getDWGPREFIX().qString().startsWith(expected + QStringLiteral("missing")));
}

TEST_F(DatabaseClass, TheInUseClaimGoesToTheFileFacts)
{
    db->ForwardToFileData(true);
    EXPECT_TRUE(db->GetHmFileData()->IsOpenForWriting());
    db->ForwardToFileData(false);
    EXPECT_FALSE(db->GetHmFileData()->IsOpenForWriting());
}

TEST_F(DatabaseClass, ADrawingThatIsNotActiveReportsItsStoredTimes)
{
    // No document is active: the stored times stand, not zero.
    const OdDbDate editing(0, 3 * 3600 * 1000);
    // Goes through the library's function instead of the class's own setter, to put a bare stored
    // value in place. The date is a duration: day 0 and 3 * 3600 * 1000 = 10800000 milliseconds,
    // three hours.
    odDbSetTDINDWG(db.get(), editing);
    EXPECT_EQ(db->getTDINDWG(), editing);
    const OdDbDate timer = Date(2024, 5, 6, 7);
    odDbSetTDUSRTIMER(db.get(), timer);
    EXPECT_EQ(db->getTDUSRTIMER(), timer);
}

TEST_F(DatabaseClass, AFrozenUserTimerStaysFrozen)
{
    db->setUSRTIMER(false);
    // Two readings of a stopped timer must be identical. Once it runs again the comparison allows
    // equality, because both readings may fall within the same clock tick.
    const OdTimeStamp frozen = db->GetUserTimerElapsed();
    EXPECT_EQ(db->GetUserTimerElapsed(), frozen);
    db->setUSRTIMER(true);
    EXPECT_GE(db->GetUserTimerElapsed(), frozen);
}

TEST_F(DatabaseClass, SettingTheUserTimerDateRestartsTheTimer)
{
    const OdDbDate start = Date(2020, 1, 2, 3);
    // Stopping the timer first makes the exact zero below testable. A running timer could already
    // have counted on between the restart and the reading.
    db->setUSRTIMER(false);
    EXPECT_TRUE(db->setTDUSRTIMER(start));
    EXPECT_EQ(db->getTDUSRTIMER(), start);
    EXPECT_TRUE(db->GetUserTimerElapsed().isZero());
}

// Unlike a set path that skips equal values, the header setters write a record on each call, even
// when the new value equals the old one.
TEST_F(DatabaseClass, TheHeaderSettersRecordTheOldValueEveryTime)
{
    const OdGePoint3d origin = db->getUCSORG();
    const OdGePoint3d moved(1.0, 2.0, 3.0);
    EXPECT_TRUE(db->setUCSORG(moved));
    EXPECT_TRUE(db->setUCSORG(moved));
    EXPECT_TRUE(db->setPSTYLEMODE(!db->getPSTYLEMODE()));
    EXPECT_EQ(db->getUCSORG(), moved);

    // Records come back newest first: the plot style mode, then the second UCSORG call with the
    // old value moved, then the first with the original origin. Undoing in that order ends on the
    // original origin.
    const std::vector<ReplayedRecord> records = UndoGroup();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, kHmUndoPSTYLEMODE);
    EXPECT_EQ(records[1].id, OdInt16(HmSysVarUndo_UCSORG));
    EXPECT_EQ(records[1].value.GetPoint3d(), moved);
    EXPECT_EQ(records[2].id, OdInt16(HmSysVarUndo_UCSORG));
    EXPECT_EQ(records[2].value.GetPoint3d(), origin);
}

TEST_F(DatabaseClass, HeaderSettersWithoutUndoRecordingStillSet)
{
    // With recording off, the setter must still store the value and report success. Recording is
    // on again before the group is read, so the empty group means that no record was written at
    // that time.
    db->disableUndoRecording(true);
    const OdDbDate created = Date(2019, 9, 9);
    EXPECT_TRUE(db->setTDUCREATE(created));
    EXPECT_EQ(db->getTDUCREATE(), created);
    db->disableUndoRecording(false);
    EXPECT_TRUE(UndoGroup().empty());
}

TEST_F(DatabaseClass, RecordsOfOtherClassesGoToTheLibrary)
{
    // A record of the database class below the program's range is the
    // library's: the database's own replay is not asked.
    db->assertWriteEnabled(false, true);
    // The record is built by hand: the class it belongs to, then the identifier 12, with no value
    // after it. The library's own undo of the object was turned off in the call above, so it adds
    // nothing to the group.
    OdDbDwgFiler* filer = db->undoFiler();
    ASSERT_NE(filer, nullptr);
    filer->wrAddress(OdDbDatabase::desc());
    filer->wrInt16(12);
    db->startUndoRecord();
    // The list may still hold records from earlier replays, so it is emptied to make the last
    // check speak for this undo alone.
    ReplayedRecords().clear();
    // The throw shows that the record got as far as the library, which does not accept it. The
    // empty list shows that the program's replay did not see it.
    EXPECT_THROW(db->undo(), OdError);
    EXPECT_TRUE(ReplayedRecords().empty());
}

// ---- command markers ----

struct MarkerCase
{
    const char* title;
    bool grouping;                       // bit 16 of UNDOCTL
    // Markers in the order written; a name ending in '*' is a command that
    // changes the drawing after its marker, any other changes nothing.
    std::vector<const char16_t*> names;
    // Per undo group, newest group first: the names of its markers.
    std::vector<std::vector<std::string>> groups;
    // This is not simply the last of the names. A marker that is skipped leaves the earlier name
    // in place: INTELLI3DMOUSE right after INTELLIZOOM writes nothing, and INTELLIZOOM stays
    // remembered.
    const char* remembered;
};

TEST_F(DatabaseClass, CommandMarkersGroupZoomsAndPansWhileAskedTo)
{
    // To trace the second case: LINE opens a group, PAN opens another because the command before
    // it was no zoom or pan, and INTELLIZOOM joins PAN. Undo therefore yields INTELLIZOOM and PAN
    // together, then LINE alone.
    const std::vector<MarkerCase> cases = {
        {"every command its own group", false, {u"LINE*", u"INTELLIZOOM*", u"INTELLIZOOM*", u"PAN*"},
            {{"PAN"}, {"INTELLIZOOM"}, {"INTELLIZOOM"}, {"LINE"}}, "PAN"},
        {"pan then wheel zoom share a group", true, {u"LINE*", u"PAN*", u"INTELLIZOOM*"},
            {{"INTELLIZOOM", "PAN"}, {"LINE"}}, "INTELLIZOOM"},
        {"a run of wheel zooms writes one marker", true, {u"LINE*", u"INTELLIZOOM*", u"INTELLI3DMOUSE*"},
            {{"INTELLIZOOM"}, {"LINE"}}, "INTELLIZOOM"},
        {"a command after a pan opens a group", true, {u"PAN*", u"LINE*"}, {{"LINE"}, {"PAN"}}, "LINE"},
        {"a longer name with PAN in it counts as a pan", true, {u"PAN*", u"_3DPAN*"},
            {{"_3DPAN", "PAN"}}, "_3DPAN"},
        {"the first zoom after a command opens a group", true, {u"LINE*", u"INTELLIZOOM*"},
            {{"INTELLIZOOM"}, {"LINE"}}, "INTELLIZOOM"},
        // A command that changes nothing (refused, failed or cancelled at
        // once) leaves no undo step.
        {"a marker alone is no step", false, {u"LINE"}, {}, "LINE"},
        {"a marker alone between two steps", false, {u"LINE*", u"ERASE", u"CIRCLE*"},
            {{"CIRCLE"}, {"LINE"}}, "CIRCLE"},
        {"a pan that changed nothing goes with the zoom after it", true, {u"PAN", u"INTELLIZOOM*"},
            {{"INTELLIZOOM", "PAN"}}, "INTELLIZOOM"},
        {"a zoom that changes nothing joins the pan's step", true, {u"PAN*", u"INTELLIZOOM"},
            {{"INTELLIZOOM", "PAN"}}, "INTELLIZOOM"},
        {"grouped zooms that change nothing are no step", true, {u"PAN", u"INTELLIZOOM"}, {}, "INTELLIZOOM"},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new database for each case, because the remembered name and the undo groups of the
        // previous one would decide how the first marker is grouped.
        db = MakeDatabase();
        const OdInt16 undoctl = db->SysVars().m_UNDOCTL.value;
        // Changes just the grouping bit and writes past the setter, so the change leaves no undo
        // record of its own. Starting from 21, grouping on keeps 21 and grouping off gives 5.
        db->SysVars().m_UNDOCTL.value = c.grouping ? OdInt16(undoctl | 0x10) : OdInt16(undoctl & ~0x10);
        double size = 1.0;
        for (const char16_t* name : c.names) {
            QString text = QString::fromUtf16(name);
            const bool changes = text.endsWith(QLatin1Char('*'));
            // Takes off the star, which is the table's notation and not part of the command name.
            text.chop(changes ? 1 : 0);
            db->WriteCommandUndoMarker(CHmString(text));
            // The size grows with each change, 2.0, then 3.0 and so on, so the setter always gets
            // a different value and the step really changes the drawing.
            if (changes)
                db->setTEXTSIZE(size += 1.0);
        }
        EXPECT_EQ(db->GetLastCommandName().qstring().toStdString(), c.remembered);

        std::vector<std::vector<std::string>> groups;
        // Groups and the records within them both come newest first, so a PAN followed by a zoom
        // reads as zoom, then PAN.
        for (const std::vector<ReplayedRecord>& group : UndoAllGroups()) {
            std::vector<std::string> names;
            for (const ReplayedRecord& record : group) {
                // The text size changes must not appear in this list: the markers are the only
                // records the program's replay is expected to see here.
                EXPECT_EQ(record.id, kHmCommandUndoMarkerId);
                EXPECT_TRUE(record.beforeCommand);
                names.push_back(Text(record.commandName));
            }
            groups.push_back(names);
        }
        EXPECT_EQ(groups, c.groups);
    }
}

TEST_F(DatabaseClass, AMarkerWithoutRecordingIsStillRemembered)
{
    // Remembering the name does not depend on the undo record. The name is kept although no group
    // exists afterwards, and it stays until it is cleared explicitly.
    db->disableUndoRecording(true);
    db->WriteCommandUndoMarker(CHmString("MOVE"));
    db->disableUndoRecording(false);
    EXPECT_EQ(db->GetLastCommandName().qstring(), QStringLiteral("MOVE"));
    EXPECT_TRUE(UndoAllGroups().empty());
    db->ClearLastCommandName();
    EXPECT_TRUE(db->GetLastCommandName().qstring().isEmpty());
}

// ---- spaces and paper ----

TEST_F(DatabaseClass, SwitchingTileModeMakesTheSpacesLayoutCurrent)
{
    ASSERT_TRUE(db->getTILEMODE());
    const OdDbObjectId modelLayout = db->currentLayoutId();
    // Setting the mode it already has must not move the current layout.
    db->setTILEMODE(true);
    EXPECT_EQ(db->currentLayoutId(), modelLayout);

    db->setTILEMODE(false);
    EXPECT_FALSE(db->getTILEMODE());
    // The paper layout is reached through the paper space block record, so the check follows the
    // link between space and layout and does not rely on a layout name.
    OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject();
    EXPECT_EQ(db->currentLayoutId(), paper->getLayoutId());

    db->setTILEMODE(true);
    EXPECT_TRUE(db->getTILEMODE());
    EXPECT_EQ(db->currentLayoutId(), modelLayout);
}

namespace {

// The provider is a plain function pointer and can carry no state, so the test hands it the points
// through this variable.
OdArray<OdGePoint2d> g_paper;

// Reports success even with no points, so an empty outline reaches the limits code as an answer it
// has to handle.
bool PaperPoints(const OdDbDatabase*, const OdDbObjectId&, OdArray<OdGePoint2d>& points)
{
    points = g_paper;
    return true;
}

} // namespace

TEST_F(DatabaseClass, PaperLimitsBoundThePaperAndKeepTheLibrarysWithoutIt)
{
    const OdGePoint2d libraryMin = db->OdDbDatabase::getPLIMMIN();
    const OdGePoint2d libraryMax = db->OdDbDatabase::getPLIMMAX();
    EXPECT_EQ(db->getPLIMMIN(), libraryMin);

    // The provider is set on the class, not on one database, so the previous one is kept and put
    // back at the end for the tests that follow.
    const auto previous = CHmDatabaseImpl::SetPaperPointsProvider(&PaperPoints);
    g_paper.clear();
    // An empty outline bounds nothing, and the library's limits stand as if no provider were set.
    EXPECT_EQ(db->getPLIMMIN(), libraryMin);
    EXPECT_EQ(db->getPLIMMAX(), libraryMax);

    g_paper.push_back(OdGePoint2d(5.0, -1.0));
    g_paper.push_back(OdGePoint2d(-2.0, 7.0));
    g_paper.push_back(OdGePoint2d(3.0, 3.0));
    // The limits are taken per coordinate: the smallest x is -2 and the smallest y is -1, the
    // largest are 5 and 7. Neither corner is one of the three points, so picking a whole point
    // would fail.
    EXPECT_EQ(db->getPLIMMIN(), OdGePoint2d(-2.0, -1.0));
    EXPECT_EQ(db->getPLIMMAX(), OdGePoint2d(5.0, 7.0));
    CHmDatabaseImpl::SetPaperPointsProvider(previous);
}

// A plain TEST, because the class must not be registered yet when it starts.
TEST(DatabaseStartup, StartUpRegistersTheClassAndShutdownRemovesIt)
{
    ASSERT_EQ(CHmDatabaseImpl::desc(), nullptr);
    HmInitializeDatabaseClass();
    EXPECT_NE(CHmDatabaseImpl::desc(), nullptr);
    EXPECT_NE(CHmDatabase::desc(), nullptr);
    // The variables by name are the system-variable registration's, which
    // start-up runs once the class is there.
    EXPECT_TRUE(oddbSysVarInfo(OdString(u"HPNAME")).isNull());
    {
        // The inner scope releases the database before the class is removed, so no object outlives
        // its class description.
        OdDbDatabasePtr made = oddbCreateDatabase(CHmDatabaseImpl::desc());
        EXPECT_EQ(Text(CHmDatabaseImpl::cast(made.get())->getHPNAME()), "ANSI31");
    }
    HmUninitializeDatabaseClass();
    EXPECT_EQ(CHmDatabaseImpl::desc(), nullptr);
    EXPECT_EQ(CHmDatabase::desc(), nullptr);
}
