// Undo and redo of the application's records in a real drawing: a command
// that changes an application variable, a drawing object and per-drawing
// variables goes back and forth with its "Undo"/"Redo" line; records the
// replay ignores stay out of the way of the ones it applies; reference-edit
// records restore and end an edit, and are dropped where there is nothing to
// work on.

#include "ApplicationUndoTestSupport.h"

#include "document/CHmHistoryStacks.h"
#include "host/CHmHostAppServicesImpl.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

#include <gtest/gtest.h>

using namespace ApplicationUndoTest;

namespace {

// Plays application undo records back in a real drawing and checks what they change, print and
// leave for redo. The fixture connects a site, through which the replay prints, sets application
// variables and reaches the document, and an environment that names the drawing in which variable
// setters record. Most tests open a group, write records, close it by opening the next and then
// call undo or redo. An applied record leaves its inverse, so replays can alternate, while a
// dropped one leaves nothing. CodeOf turns a thrown library error into a code to compare.
OdResult CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

class ApplicationUndoReplayTest : public ::testing::Test
{
protected:
    OdStaticRxObject<CHmHostAppServicesImpl> host;
    // Shared by the site and the drawing, so one list shows the order of events across both.
    QStringList log;
    Site site;
    // Declared after the site it refers to, and the other scope after its environment. Members are
    // destroyed in reverse, so a scope ends before the object it points to.
    CHmApplicationUndoSiteScope siteScope{site};
    Environment environment;
    CHmSysVarEnvironmentScope environmentScope{environment};
    DrawingPtr db = Drawing::Create();

    void SetUp() override
    {
        site.log = &log;
        db->log = &log;
        // Application variables belong to no drawing; this tells their setters where to record the
        // old value.
        environment.drawing = db.get();
        db->startUndoRecord();
    }

    void Marker(const char* name)
    {
        // Opens a new group, so the marker is its first record. Undo therefore reaches it last,
        // after the changes are taken back.
        db->startUndoRecord();
        ApplicationUndoRecord::WriteCommandMarker(db.get(), CHmCommandUndoMarker{OdString(name), true});
    }

    OdDbObjectId AddLine(double endX)
    {
        // The block table record stays open for writing only until the function returns; the tests
        // need it closed before they undo.
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(endX, 0, 0));
        return space->appendOdDbEntity(line);
    }

    CHmRefEditHistory& Stack(const char* name)
    {
        // The cast is to a reference, so a stack of another type throws instead of giving a null
        // pointer.
        return dynamic_cast<CHmRefEditHistory&>(*db->history->GetHistory(CHmString(name)));
    }

    CHmRefEditSettings& TopOf(const char* name)
    {
        // Refers to the entry on the stack itself, so a test can change it in place.
        return dynamic_cast<CHmRefEditSettings&>(Stack(name).Top());
    }
};

double EndX(const OdDbObjectId& id)
{
    return OdDbLinePtr(id.safeOpenObject())->endPoint().x;
}

} // namespace

TEST_F(ApplicationUndoReplayTest, ACommandGoesBackAndForthWithItsLine)
{
    // Lets the application value set by the replay reach the host, where getAPERTURE can see it.
    site.forward = true;
    // Added before the marker's group, so undo moves the end point back but keeps the line.
    const OdDbObjectId line = AddLine(1.0);
    Marker("LINE");
    host.setAPERTURE(20);
    OdDbLinePtr(line.safeOpenObject(OdDb::kForWrite))->setEndPoint(OdGePoint3d(5, 0, 0));
    db->setCIRCLERAD(2.5);
    db->setHPNAME(OdString(u"NET"));
    db->setUCSORG(OdGePoint3d(1, 2, 3));
    // Closes the command's group; without it the changes would still be in the open one.
    db->startUndoRecord();

    db->undo();
    EXPECT_EQ(host.getAPERTURE(), 10);
    EXPECT_DOUBLE_EQ(EndX(line), 1.0);
    EXPECT_DOUBLE_EQ(db->circleRad, 1.0);
    EXPECT_EQ(db->hpName, OdString(u"ANSI31"));
    EXPECT_EQ(db->ucsOrigin, OdGePoint3d());
    // The setters ran in the order APERTURE, CIRCLERAD, HPNAME, UCSORG, and the log below shows
    // their identifiers 4137, 4099, 4105 and 4491 backwards. The moved line is not in the log, as
    // the drawing library restores it by itself.
    EXPECT_EQ(site.printed, QStringList{QStringLiteral("\nUndo LINE")});
    // Newest first: the marker that opened the group comes last.
    EXPECT_EQ(log, (QStringList{QStringLiteral("restore 4491"), QStringLiteral("restore 4105"),
                                QStringLiteral("restore 4099"), QStringLiteral("app 4137"),
                                QStringLiteral("print")}));
    // The name in the marker is used for the printed line and is not stored as the drawing's last
    // command.
    EXPECT_TRUE(db->lastCommandName.isEmpty());

    log.clear();
    db->redo();
    EXPECT_EQ(host.getAPERTURE(), 20);
    EXPECT_DOUBLE_EQ(EndX(line), 5.0);
    EXPECT_DOUBLE_EQ(db->circleRad, 2.5);
    EXPECT_EQ(db->hpName, OdString(u"NET"));
    EXPECT_EQ(db->ucsOrigin, OdGePoint3d(1, 2, 3));
    EXPECT_EQ(site.printed.last(), QStringLiteral("\nRedo LINE"));
    // Redo prints first: undo handled the marker last, so its inverse is the newest record and is
    // replayed first.
    EXPECT_EQ(log.first(), QStringLiteral("print"));

    // And again: each replay left the inverse of what it applied.
    db->undo();
    EXPECT_EQ(host.getAPERTURE(), 10);
    EXPECT_DOUBLE_EQ(db->circleRad, 1.0);
    db->redo();
    EXPECT_DOUBLE_EQ(db->circleRad, 2.5);
    EXPECT_EQ(site.printed, (QStringList{QStringLiteral("\nUndo LINE"), QStringLiteral("\nRedo LINE"),
                                         QStringLiteral("\nUndo LINE"), QStringLiteral("\nRedo LINE")}));
}

TEST_F(ApplicationUndoReplayTest, AnApplicationVariableSetWithoutADrawingLeavesNothingToUndo)
{
    // Without a drawing the setter has nowhere to record, so the new value stays. The marker is
    // written straight into the drawing and still prints its line.
    environment.drawing = nullptr;
    Marker("APERTURE");
    host.setAPERTURE(30);
    db->startUndoRecord();
    db->undo();
    EXPECT_EQ(host.getAPERTURE(), 30);
    EXPECT_EQ(site.printed, QStringList{QStringLiteral("\nUndo APERTURE")});
    EXPECT_TRUE(site.appSets.empty());
}

TEST_F(ApplicationUndoReplayTest, UndoingBackToAMarkPrintsNothingButStillLeavesTheRedoMarker)
{
    Marker("LINE");
    db->setCIRCLERAD(2.0);
    Marker("CIRCLE");
    db->setCIRCLERAD(3.0);
    db->startUndoRecord();

    // Takes back both groups in one call, from 3 over 2 to 1, without a line for either.
    db->undoBack();
    EXPECT_DOUBLE_EQ(db->circleRad, 1.0);
    EXPECT_TRUE(site.printed.isEmpty());
    db->redo();
    // One redo brings back only the first command. Its line is printed, so the silent undo must
    // have left a marker for redo.
    EXPECT_DOUBLE_EQ(db->circleRad, 2.0);
    EXPECT_EQ(site.printed, QStringList{QStringLiteral("\nRedo LINE")});
}

TEST_F(ApplicationUndoReplayTest, RecordsTheReplayIgnoresChangeAndWriteNothing)
{
    struct Case
    {
        const char* what;
        OdInt16 id;
        // True for the identifiers of variables, whose payload is a value that can be read past;
        // the others get a bare integer.
        bool withValue;
    };
    const Case cases[] = {
        {"ignored shadow VIEWSIZE", HmSysVar_VIEWSIZE, true},
        {"ignored shadow DATE", HmSysVar_DATE, true},
        {"unassigned", 4468, false},
        {"the bare base", 4096, false},
        {"beyond the last", 4600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->startUndoRecord();
        OdDbDwgFiler* filer = ApplicationUndoRecord::Begin(db.get(), c.id);
        ASSERT_NE(filer, nullptr);
        if (c.withValue)
            CHmResBufVariant(12.0).Write(filer);
        else
            filer->wrInt32(77);
        db->startUndoRecord();
        db->undo();
        // No inverse was written. A useless redo step would otherwise appear after each ignored
        // record.
        EXPECT_FALSE(db->hasRedo());
        // The record was not passed to the drawing library either; it is simply consumed.
        EXPECT_TRUE(db->handedOn.empty());
        EXPECT_TRUE(log.isEmpty());
    }
}

TEST_F(ApplicationUndoReplayTest, RecordsOfOthersGoBackToTheDrawingLibraryAtTheirIdentifier)
{
    // An identifier below the application's, and the application's
    // identifier under another class: neither is the replay's.
    db->startUndoRecord();
    // The class is the application's, but the identifier lies below its range.
    ApplicationUndoRecord::Begin(db.get(), 100)->wrInt32(1);
    db->startUndoRecord();
    // The error comes from the drawing library, which does not know the record, and passes through
    // undo.
    EXPECT_EQ(CodeOf([&] { db->undo(); }), eNotApplicable);
    // Position 8 is just behind the class address, so the filer was set back to the identifier and
    // the library can read the record from there.
    EXPECT_EQ(db->handedOn, std::vector<OdUInt64>{8});

    db->startUndoRecord();
    // The record is written by hand because Begin would use the application's class. The write
    // assertion must come before undoFiler; its false turns off the automatic recording of the
    // whole object.
    db->assertWriteEnabled(false, true);
    OdDbDwgFiler* filer = db->undoFiler();
    // Only the class differs here; the identifier alone would match a variable the replay knows.
    filer->wrAddress(OdDbObject::desc());
    filer->wrInt16(HmSysVar_CIRCLERAD);
    CHmResBufVariant(7.0).Write(filer);
    db->startUndoRecord();
    EXPECT_EQ(CodeOf([&] { db->undo(); }), eNotApplicable);
    EXPECT_EQ(db->handedOn, (std::vector<OdUInt64>{8, 8}));
    // The 7 in the record was not applied.
    EXPECT_DOUBLE_EQ(db->circleRad, 1.0);
}

// Records written back to back under one write assertion share what the
// replay is handed: an ignored record's payload must be read past for the
// next record to be found.
TEST_F(ApplicationUndoReplayTest, AnIgnoredRecordDoesNotMisalignTheRecordAfterIt)
{
    // Begin writes only the first head. The second is written by hand as class address, identifier
    // and value, since another Begin would give the record a write assertion of its own.
    auto writeInOne = [&](OdInt16 firstId, const CHmResBufVariant& firstValue, double circleRad) {
        db->startUndoRecord();
        OdDbDwgFiler* filer = ApplicationUndoRecord::Begin(db.get(), firstId);
        firstValue.Write(filer);
        filer->wrAddress(OdDbDatabase::desc());
        filer->wrInt16(HmSysVar_CIRCLERAD);
        CHmResBufVariant(circleRad).Write(filer);
        db->startUndoRecord();
    };

    writeInOne(HmSysVar_VIEWSIZE, CHmResBufVariant(99.0), 4.0);
    // A point is longer than the double before it, so the replay has to read past the real payload
    // and not a fixed number of bytes. This group is the newer one, so its 5 is applied first and
    // the 4 comes with the next undo.
    writeInOne(HmSysVar_TARGET, CHmResBufVariant(OdGePoint3d(1, 2, 3)), 5.0);
    db->undo();
    EXPECT_DOUBLE_EQ(db->circleRad, 5.0);
    db->undo();
    EXPECT_DOUBLE_EQ(db->circleRad, 4.0);
    // The setter recorded what it replaced, so redo goes back.
    db->redo();
    EXPECT_DOUBLE_EQ(db->circleRad, 5.0);

    // Bytes too few for another record after the last one are left alone.
    db->startUndoRecord();
    OdDbDwgFiler* filer = ApplicationUndoRecord::Begin(db.get(), HmSysVar_CIRCLERAD);
    CHmResBufVariant(6.0).Write(filer);
    // Two bytes are less than the address a record begins with. They must be neither read as a
    // record nor cause an error.
    filer->wrInt8(1);
    filer->wrInt8(2);
    db->startUndoRecord();
    EXPECT_EQ(CodeOf([&] { db->undo(); }), eOk);
    EXPECT_DOUBLE_EQ(db->circleRad, 6.0);
}

TEST_F(ApplicationUndoReplayTest, AfterAnUnknownIdentifierNothingMoreIsReadButTheNextRecordApplies)
{
    db->setCIRCLERAD(2.0);
    db->startUndoRecord();
    // 4600 has no known payload, so the replay cannot tell where a record after it would begin.
    OdDbDwgFiler* filer = ApplicationUndoRecord::Begin(db.get(), 4600);
    filer->wrDouble(1.0);
    // Inside the unknown record's bytes: must not be taken for a record.
    filer->wrAddress(OdDbDatabase::desc());
    filer->wrInt16(HmSysVar_CIRCLERAD);
    CHmResBufVariant(9.0).Write(filer);
    // This setter makes a record of its own in the same group. It is newer, so undo first goes
    // from 3 to 2 and then meets the unknown record.
    db->setCIRCLERAD(3.0);
    db->startUndoRecord();

    db->undo();
    // A 9 here would mean that the bytes inside the unknown record had been applied.
    EXPECT_DOUBLE_EQ(db->circleRad, 2.0);
    db->undo();
    EXPECT_DOUBLE_EQ(db->circleRad, 1.0);
}

TEST_F(ApplicationUndoReplayTest, AReferenceEditThatEndedComesBackAndEndsAgain)
{
    Document document;
    site.document = &document;
    const OdDbObjectId a = AddLine(1);
    const OdDbObjectId b = AddLine(2);
    CHmRefEditSettings entry;
    entry.blockId = db->getModelSpaceId();
    // The replay needs an entry on this stack to work on; with an empty one the record would be
    // dropped.
    Stack("REFEDIT").Push(entry);

    // Written as the inverse of a start that keeps the stacks: applying it
    // ends the edit.
    db->startUndoRecord();
    ApplicationUndoRecord::WriteRefEditState(db.get(), CHmRefEditUndoState{true, true, OdString(u"DOOR"), {a, b}});
    db->startUndoRecord();
    db->undo();
    // One set only: the name is emptied, which marks the end of the edit.
    ASSERT_EQ(site.appSets.size(), 1u);
    EXPECT_EQ(site.appSets[0].first, HmSysVar_REFEDITNAME);
    EXPECT_TRUE(site.appSets[0].second == CHmSysVarValue(OdString()));
    EXPECT_EQ(document.calls, (QStringList{QStringLiteral("clear working set"), QStringLiteral("background model"),
                                           QStringLiteral("redraw block 0 8")}));
    // The second flag of the record is true, so the entry stays where it is and nothing goes to
    // the other stack.
    EXPECT_EQ(Stack("REFEDIT").GetStackDepth(), 1);
    EXPECT_EQ(Stack("REFEDITUNDO").GetStackDepth(), 0);

    document.calls.clear();
    db->redo();
    ASSERT_EQ(site.appSets.size(), 2u);
    // Redo applies the inverse: the name returns, both lines go back into the working set, and the
    // redraw has its two numbers swapped.
    EXPECT_TRUE(site.appSets[1].second == CHmSysVarValue(OdString(u"DOOR")));
    EXPECT_EQ(document.calls, (QStringList{QStringLiteral("working set 2"), QStringLiteral("background refedit"),
                                           QStringLiteral("redraw block 8 0")}));
    EXPECT_EQ(Stack("REFEDIT").GetStackDepth(), 1);

    // In a layout the ended edit gives the layout's background back.
    db->disableUndoRecording(true);
    // Changed with recording off, so that the next undo takes the edit's record and not this
    // switch.
    db->setTILEMODE(false);
    db->disableUndoRecording(false);
    document.calls.clear();
    db->undo();
    // value(1) gives an empty string when the list is too short, so a lost call fails the check
    // without stopping the test run.
    EXPECT_EQ(document.calls.value(1), QStringLiteral("background layout"));
}

TEST_F(ApplicationUndoReplayTest, AnEditMovesBetweenTheLiveAndTheKeptStack)
{
    Document document;
    site.document = &document;
    CHmRefEditSettings entry;
    entry.blockId = db->getModelSpaceId();
    // Marks the entry, so the check after the move can tell that the same data arrived on the
    // other stack.
    entry.SetBaseTranslation(OdGeVector3d(1, 0, 0));
    Stack("REFEDITUNDO").Push(entry);

    db->startUndoRecord();
    // With the second flag false the entry has to move: undo takes it from the kept stack to the
    // live one and sets the name.
    ApplicationUndoRecord::WriteRefEditState(db.get(), CHmRefEditUndoState{true, false, OdString(u"DOOR"), {}});
    db->startUndoRecord();
    db->undo();
    EXPECT_EQ(Stack("REFEDIT").GetStackDepth(), 1);
    EXPECT_EQ(Stack("REFEDITUNDO").GetStackDepth(), 0);
    EXPECT_EQ(TopOf("REFEDIT").GetBaseTranslation(), OdGeVector3d(1, 0, 0));
    EXPECT_TRUE(site.appSets.back().second == CHmSysVarValue(OdString(u"DOOR")));

    db->redo();
    // Redo goes the other way, and with the entry the name is taken away again.
    EXPECT_EQ(Stack("REFEDIT").GetStackDepth(), 0);
    EXPECT_EQ(Stack("REFEDITUNDO").GetStackDepth(), 1);
    EXPECT_TRUE(site.appSets.back().second == CHmSysVarValue(OdString()));
}

TEST_F(ApplicationUndoReplayTest, ReferenceEditRecordsWithNothingToWorkOnAreDroppedWithoutInverse)
{
    Document document;
    struct Case
    {
        const char* what;
        bool withDocument;
        // Called later, so that the record falls into the group opened inside the loop.
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"state, empty stacks", true,
         [&] { ApplicationUndoRecord::WriteRefEditState(db.get(), {true, true, OdString(u"X"), {}}); }},
        {"state from the kept stack, which is empty", true,
         [&] { ApplicationUndoRecord::WriteRefEditState(db.get(), {true, false, OdString(u"X"), {}}); }},
        {"working set, empty stack", true,
         [&] { ApplicationUndoRecord::WriteRefEditWorkingSet(db.get(), {true, {db->getModelSpaceId()}}); }},
        {"base translation, empty stack", true,
         [&] { ApplicationUndoRecord::WriteRefEditBaseTranslation(db.get(), OdGeVector3d(1, 1, 1)); }},
        {"state, no document", false, [&] {
             // Here an entry exists, so the absent document is the only reason to drop the record.
             // The case must stay last, because it leaves the stack filled and the others rely on
             // empty ones.
             Stack("REFEDIT").Push(CHmRefEditSettings());
             ApplicationUndoRecord::WriteRefEditState(db.get(), {true, true, OdString(u"X"), {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.document = c.withDocument ? &document : nullptr;
        db->startUndoRecord();
        c.write();
        db->startUndoRecord();
        db->undo();
        // A record that changed nothing must not leave an inverse, or redo would apply a change
        // that was never undone.
        EXPECT_FALSE(db->hasRedo());
        EXPECT_TRUE(site.appSets.empty());
        EXPECT_TRUE(document.calls.isEmpty());
    }
}

TEST_F(ApplicationUndoReplayTest, WorkingSetAndBaseTranslationRecordsAlternate)
{
    const OdDbObjectId a = AddLine(1);
    const OdDbObjectId b = AddLine(2);
    CHmRefEditSettings entry;
    // The working set starts as a, b, which matters for the order checked after redo.
    entry.AppendObject(a, false);
    entry.AppendObject(b, false);
    entry.SetBaseTranslation(OdGeVector3d(0, 0, 0));
    Stack("REFEDIT").Push(entry);

    db->startUndoRecord();
    // True means remove: applying this record takes a out, and its inverse puts it in.
    ApplicationUndoRecord::WriteRefEditWorkingSet(db.get(), {true, {a}});
    ApplicationUndoRecord::WriteRefEditBaseTranslation(db.get(), OdGeVector3d(5, 5, 0));
    db->startUndoRecord();

    db->undo();
    EXPECT_EQ(TopOf("REFEDIT").GetWorkingSet(), OdDbObjectIdArray{b});
    EXPECT_EQ(TopOf("REFEDIT").GetBaseTranslation(), OdGeVector3d(5, 5, 0));
    db->redo();
    // The object is appended and does not return to its old place, so a, b becomes b, a.
    EXPECT_EQ(TopOf("REFEDIT").GetWorkingSet(), (OdDbObjectIdArray{b, a}));
    EXPECT_EQ(TopOf("REFEDIT").GetBaseTranslation(), OdGeVector3d(0, 0, 0));
    db->undo();
    EXPECT_EQ(TopOf("REFEDIT").GetWorkingSet(), OdDbObjectIdArray{b});

    // An erased object does not come back into the working set.
    OdDbLinePtr(a.safeOpenObject(OdDb::kForWrite))->erase();
    // A new group keeps the erasure out of the undo below, which would otherwise bring the line
    // back before the check.
    db->startUndoRecord();
    // False means add, but a is erased by now and is skipped, so the set stays as it was.
    ApplicationUndoRecord::WriteRefEditWorkingSet(db.get(), {false, {a}});
    db->startUndoRecord();
    db->undo();
    EXPECT_EQ(TopOf("REFEDIT").GetWorkingSet(), OdDbObjectIdArray{b});
}

TEST_F(ApplicationUndoReplayTest, AnExternalReferenceWhoseDrawingIsNotThereRedrawsNoBlock)
{
    Document document;
    site.document = &document;
    OdDbObjectId referenceBlock;
    {
        // The inner block closes the table and the new record before anything is replayed. The
        // block is an ordinary one, with no external drawing behind it.
        OdDbSymbolTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject();
        record->setName(OdString(u"XREF1"));
        referenceBlock = blocks->add(record);
    }
    CHmRefEditSettings entry;
    // The edited block differs from the reference's block, so the replay has to look for it in the
    // reference's drawing.
    entry.blockId = db->getModelSpaceId();
    entry.xrefBlockId = referenceBlock;
    Stack("REFEDIT").Push(entry);

    db->startUndoRecord();
    ApplicationUndoRecord::WriteRefEditState(db.get(), CHmRefEditUndoState{true, true, OdString(u"DOOR"), {}});
    db->startUndoRecord();
    db->undo();
    // The look-up fails and the redraw gets no block, yet the rest of the replay runs and the
    // entry keeps its block id.
    EXPECT_EQ(document.calls.value(2), QStringLiteral("redraw null 0 8"));
    EXPECT_EQ(TopOf("REFEDIT").blockId, db->getModelSpaceId());
    // The edit of the reference's own block needs no look-up.
    TopOf("REFEDIT").blockId = referenceBlock;
    // Cleared so that index 2 means the redraw of the redo. With both ids equal the block is used
    // directly.
    document.calls.clear();
    db->redo();
    EXPECT_EQ(document.calls.value(2), QStringLiteral("redraw block 8 0"));
}
