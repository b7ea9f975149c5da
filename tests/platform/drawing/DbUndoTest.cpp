// Undo and redo of a drawing database: objects and header variables put back
// exactly, groups in order, redo data kept and dropped, recording switched
// off, and what the database reactors hear.

#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbFace.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbRay.h"
#include "drawing/OdDbSolid.h"
#include "drawing/OdDbXline.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHandOver.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbUndoFollowing.h"
#include "drawing/OdDbUndoMemoryController.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include "DbTestSupport.h"
#include "SampleEntities.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

OdDbObjectId lineBetween(OdDbDatabase* db, const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(a);
    line->setEndPoint(b);
    return ms->appendOdDbEntity(line);
}

void setEnd(const OdDbObjectId& id, const OdGePoint3d& end)
{
    OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
    line->setEndPoint(end);
}

OdGePoint3d endOf(const OdDbObjectId& id)
{
    OdDbLinePtr line = id.safeOpenObject(OdDb::kForRead, true);
    return line->endPoint();
}

OdResult errorCodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

// Everything a drawing holds: its DXF text, and every object record with
// its groups and erased flag (erased objects are not in the DXF). The handle
// seed is left out of the text: handles of objects an undo takes back stay
// taken, so that a redo brings them back under the same handle. So are the
// editing timers, which count the time the test takes.
struct DrawingState
{
    QByteArray dxf;
    std::map<OdUInt64, std::pair<bool, OdDxfGroupList>> objects;
};

DrawingState stateOf(OdDbDatabase* db)
{
    DrawingState state;
    QString text = QString::fromLatin1(DbTest::writeDxf(db));
    text.replace(QRegularExpression(QStringLiteral("(\\$HANDSEED\\r?\\n *5\\r?\\n)[0-9A-Fa-f]+")),
                 QStringLiteral("\\g<1>0"));
    text.replace(QRegularExpression(QStringLiteral("(\\$(?:TDINDWG|TDUSRTIMER)\\r?\\n *40\\r?\\n)[^\\r\\n]+")),
                 QStringLiteral("\\g<1>0"));
    state.dxf = text.toLatin1();
    for (OdUInt64 h = 1; h < db->handseed().value(); ++h) {
        const OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(h));
        OdDbObjectPtr object = id.openObject(OdDb::kForRead, true);
        if (object.get())
            state.objects[h] = {id.isErased(), object->groups()};
    }
    return state;
}

// The drawing is as it was: the same text, every object of then with the
// same groups and erased flag, and objects made since erased.
void expectSameDrawing(const DrawingState& expected, const DrawingState& actual)
{
    EXPECT_EQ(DbTest::compareDxf(expected.dxf, actual.dxf), std::string());
    EXPECT_TRUE(expected.dxf == actual.dxf);
    for (const auto& [handle, object] : expected.objects) {
        const auto found = actual.objects.find(handle);
        ASSERT_NE(found, actual.objects.end()) << "handle " << std::hex << handle;
        EXPECT_EQ(found->second.first, object.first) << "erased flag of handle " << std::hex << handle;
        EXPECT_TRUE(found->second.second == object.second) << "groups of handle " << std::hex << handle;
    }
    for (const auto& [handle, object] : actual.objects) {
        if (!expected.objects.count(handle)) {
            EXPECT_TRUE(object.first) << "handle " << std::hex << handle << " should be gone";
        }
    }
}

class UndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = oddbCreateDatabase();
        lineA = lineBetween(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
        lineB = lineBetween(db, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0));
    }

    OdDbDatabasePtr db;
    OdDbObjectId lineA;
    OdDbObjectId lineB;
};

} // namespace

TEST_F(UndoTest, UndoAndRedoRestoreObjectsAndVariablesExactly)
{
    const DrawingState original = stateOf(db);

    db->startUndoRecord();
    setEnd(lineA, OdGePoint3d(5, 5, 0));
    EXPECT_EQ(lineB.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    // The third entity goes on a new layer, which becomes current.
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString("Undone"));
    const OdDbObjectId layerId = layers->add(layer);
    layer.release();
    layers.release();
    const OdDbObjectId lineC = lineBetween(db, OdGePoint3d(2, 2, 0), OdGePoint3d(3, 3, 0));
    {
        OdDbLinePtr c = lineC.safeOpenObject(OdDb::kForWrite);
        c->setLayer(layerId);
    }
    db->setCLAYER(layerId);
    db->setTEXTSIZE(7.25);
    // Made and erased in the same group: a redo brings it back erased.
    const OdDbObjectId lineD = lineBetween(db, OdGePoint3d(4, 4, 0), OdGePoint3d(5, 5, 0));
    EXPECT_EQ(lineD.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    const DrawingState changed = stateOf(db);
    ASSERT_FALSE(changed.dxf == original.dxf);

    auto layerNamed = [&](const char* name) {
        OdDbSymbolTablePtr table = db->getLayerTableId().safeOpenObject();
        return table->getAt(OdString(name));
    };

    // Twice round, so that what undo and redo record is itself exact.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(db->hasUndo());
        db->undo();
        expectSameDrawing(original, stateOf(db));
        EXPECT_TRUE(lineC.isErased());
        EXPECT_TRUE(layerNamed("Undone").isNull());
        EXPECT_EQ(db->getCLAYER(), db->getLayerZeroId());
        EXPECT_FALSE(db->hasUndo());

        ASSERT_TRUE(db->hasRedo());
        db->redo();
        expectSameDrawing(changed, stateOf(db));
        EXPECT_EQ(layerNamed("Undone"), layerId);
        EXPECT_EQ(db->getCLAYER(), layerId);
        EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 7.25);
        EXPECT_FALSE(db->hasRedo());
    }
}

TEST_F(UndoTest, AnObjectThatHandsItsIdentityOverComesBackByUndoAndGoesAgainByRedo)
{
    OdDbObjectId lightId;
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbPolylinePtr light = OdDbPolyline::createObject();
        light->addVertexAt(0, OdGePoint2d(0, 0));
        light->addVertexAt(1, OdGePoint2d(4, 4));
        lightId = ms->appendOdDbEntity(light);
    }
    // What refers to it: a persistent reactor (as a group is) and its extension dictionary.
    {
        OdDbObjectPtr light = lightId.safeOpenObject(OdDb::kForWrite);
        light->addPersistentReactor(lineA);
        light->createExtensionDictionary();
    }
    const OdDbObjectId dictionary = lightId.safeOpenObject()->extensionDictionary();
    const OdDbHandle handle = lightId.getHandle();
    const DrawingState original = stateOf(db);

    db->startUndoRecord();
    {
        OdDbPolylinePtr light = lightId.safeOpenObject(OdDb::kForWrite);
        OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
        polyline->setDatabaseDefaults(db);
        EXPECT_EQ(odDbHandOver(light.get(), light.get()), eInvalidInput);
        ASSERT_EQ(odDbHandOver(light.get(), polyline.get()), eOk);
        EXPECT_FALSE(light->isDBRO());
        EXPECT_EQ(polyline->objectId(), lightId);
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(OdGePoint3d(7, 7, 0));
        polyline->appendVertex(vertex.get());
    }
    ASSERT_TRUE(OdDb2dPolyline::cast(lightId.openObject().get()).get());
    EXPECT_EQ(lightId.getHandle(), handle);
    EXPECT_TRUE(lightId.safeOpenObject()->hasPersistentReactor(lineA));
    EXPECT_EQ(lightId.safeOpenObject()->extensionDictionary(), dictionary);
    EXPECT_EQ(lightId.safeOpenObject()->ownerId(), db->getModelSpaceId());
    const DrawingState changed = stateOf(db);
    EXPECT_TRUE(changed.dxf.contains("POLYLINE"));
    EXPECT_FALSE(changed.dxf.contains("LWPOLYLINE"));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        db->undo();
        expectSameDrawing(original, stateOf(db));
        ASSERT_TRUE(OdDbPolyline::cast(lightId.openObject().get()).get());
        db->redo();
        expectSameDrawing(changed, stateOf(db));
        ASSERT_TRUE(OdDb2dPolyline::cast(lightId.openObject().get()).get());
    }
}

TEST(UndoHeaderTest, AVariableTheDrawingLackedIsTakenAwayAgain)
{
    OdDbDatabasePtr db = DbTest::readDxf(DbTest::readAll(DbTest::dataPath(QStringLiteral("dxf/r12_no_handles.dxf"))));
    ASSERT_TRUE(db->headerVarGroups(OdString("TEXTSIZE")).empty());
    const DrawingState original = stateOf(db);

    db->startUndoRecord();
    db->setTEXTSIZE(3.0);
    const DrawingState changed = stateOf(db);
    ASSERT_FALSE(changed.dxf == original.dxf);

    db->undo();
    expectSameDrawing(original, stateOf(db));
    EXPECT_TRUE(db->headerVarGroups(OdString("TEXTSIZE")).empty());
    db->redo();
    expectSameDrawing(changed, stateOf(db));
}

TEST(UndoHeaderTest, AVariableOfNoTableIsAddedAndTakenAwayAgain)
{
    OdDbDatabasePtr db = DbTest::readDxf(DbTest::readAll(DbTest::dataPath(QStringLiteral("dxf/r12_no_handles.dxf"))));
    const OdString name("$ISOLINES");
    ASSERT_TRUE(db->headerVarGroups(name).empty());
    const DrawingState original = stateOf(db);

    db->startUndoRecord();
    db->recordHeaderVarForUndo(name, OdDxfGroupList());
    db->restoreHeaderVarGroups(name, {OdDxfGroup::fromInt16(70, 12)});
    ASSERT_EQ(1u, db->headerVarGroups(name).size());
    EXPECT_EQ(12, db->headerVarGroups(name).front().toInt());
    const DrawingState changed = stateOf(db);
    ASSERT_FALSE(changed.dxf == original.dxf);

    db->undo();
    expectSameDrawing(original, stateOf(db));
    EXPECT_TRUE(db->headerVarGroups(name).empty());
    db->redo();
    expectSameDrawing(changed, stateOf(db));
}

TEST_F(UndoTest, GroupsAreUndoneAndRedoneInOrder)
{
    std::vector<DrawingState> states{stateOf(db)};
    for (int i = 1; i <= 3; ++i) {
        db->startUndoRecord();
        setEnd(lineA, OdGePoint3d(i, i, 0));
        db->setTEXTSIZE(i * 10.0);
        states.push_back(stateOf(db));
    }
    // An empty group is no step.
    db->startUndoRecord();
    db->startUndoRecord();

    for (int i = 2; i >= 0; --i) {
        db->undo();
        expectSameDrawing(states[size_t(i)], stateOf(db));
    }
    EXPECT_FALSE(db->hasUndo());
    EXPECT_EQ(errorCodeOf([&] { db->undo(); }), eUndoOperationIsNotAvailable);

    for (int i = 1; i <= 3; ++i) {
        db->redo();
        expectSameDrawing(states[size_t(i)], stateOf(db));
    }
    EXPECT_FALSE(db->hasRedo());
    EXPECT_EQ(errorCodeOf([&] { db->redo(); }), eUndoOperationIsNotAvailable);
}

TEST_F(UndoTest, RedoSurvivesEmptyGroupsButNotANewChange)
{
    db->startUndoRecord();
    setEnd(lineA, OdGePoint3d(9, 9, 0));
    db->undo();
    db->startUndoRecord();
    db->startUndoRecord();
    EXPECT_TRUE(db->hasRedo());

    db->setTEXTSIZE(3.5);
    EXPECT_FALSE(db->hasRedo());
    db->undo();
    EXPECT_EQ(endOf(lineA), OdGePoint3d(1, 0, 0));
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 0.2);
    EXPECT_FALSE(db->hasUndo());
}

// Records that follow (what a save writes: the editing time) stand for no
// step of the user's: they leave REDO its steps and go with the step before.
TEST_F(UndoTest, RecordsThatFollowKeepRedoAndGoWithTheStepBefore)
{
    const auto follow = [&](double size) {
        const OdDbUndoFollowingScope following(db.get());
        db->setTEXTSIZE(size);
    };
    // A step, then a save that joins the step still open.
    db->startUndoRecord();
    setEnd(lineA, OdGePoint3d(5, 5, 0));
    follow(1.0);
    EXPECT_FALSE(odDbUndoRecordsFollow(db.get()));

    // U, then a save: REDO still has the step.
    db->undo();
    EXPECT_EQ(endOf(lineA), OdGePoint3d(1, 0, 0));
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 0.2);
    follow(2.0);
    ASSERT_TRUE(db->hasRedo());
    // Only the save's record is there to undo: no step.
    EXPECT_FALSE(db->hasUndo());
    db->redo();
    EXPECT_EQ(endOf(lineA), OdGePoint3d(5, 5, 0));
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 1.0);

    // A save after REDO, then U: the step is taken back, not the save alone.
    follow(3.0);
    ASSERT_TRUE(db->hasUndo());
    db->undo();
    EXPECT_EQ(endOf(lineA), OdGePoint3d(1, 0, 0));
    EXPECT_FALSE(db->hasUndo());
    // REDO brings back the step and the save after it.
    db->redo();
    EXPECT_EQ(endOf(lineA), OdGePoint3d(5, 5, 0));
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 3.0);
    EXPECT_FALSE(db->hasRedo());
}

TEST_F(UndoTest, ARecordThatFollowsAnUndoneStepGoesWithTheStepBeforeIt)
{
    db->startUndoRecord();
    setEnd(lineB, OdGePoint3d(0, 2, 0));
    db->startUndoRecord();
    setEnd(lineA, OdGePoint3d(2, 0, 0));
    db->undo();
    {
        const OdDbUndoFollowingScope following(db.get());
        db->setTEXTSIZE(4.0);
    }
    EXPECT_TRUE(db->hasRedo());
    // A new step drops the redo data as ever.
    db->startUndoRecord();
    setEnd(lineB, OdGePoint3d(0, 3, 0));
    EXPECT_FALSE(db->hasRedo());

    db->undo();
    EXPECT_EQ(endOf(lineB), OdGePoint3d(0, 2, 0));
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 4.0);
    // The next U takes the first step back with the record that followed it.
    db->undo();
    EXPECT_EQ(endOf(lineB), OdGePoint3d(0, 1, 0));
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 0.2);
    EXPECT_FALSE(db->hasUndo());
    // REDO, twice, in the order they were done.
    db->redo();
    EXPECT_EQ(endOf(lineB), OdGePoint3d(0, 2, 0));
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 4.0);
    db->redo();
    EXPECT_EQ(endOf(lineB), OdGePoint3d(0, 3, 0));
    EXPECT_FALSE(db->hasRedo());
}

TEST_F(UndoTest, ARolledBackGroupTakesItsChangesBackAndLeavesNoStep)
{
    db->startUndoRecord();
    setEnd(lineA, OdGePoint3d(5, 5, 0));
    db->startUndoRecord();
    const DrawingState before = stateOf(db);
    setEnd(lineA, OdGePoint3d(7, 7, 0));
    db->setTEXTSIZE(6.0);
    const OdDbObjectId added = lineBetween(db, OdGePoint3d(0, 0, 0), OdGePoint3d(3, 3, 0));
    EXPECT_TRUE(db->rollbackUndoRecord());
    expectSameDrawing(before, stateOf(db));
    EXPECT_TRUE(added.isErased());
    EXPECT_FALSE(db->hasRedo());
    // The step before the rolled-back group is the next one undone.
    db->undo();
    EXPECT_EQ(endOf(lineA), OdGePoint3d(1, 0, 0));
    EXPECT_FALSE(db->hasUndo());

    // Blocked recording holds other changes in the group: nothing is taken.
    db->blockUndoRecording(true);
    setEnd(lineA, OdGePoint3d(8, 8, 0));
    EXPECT_FALSE(db->rollbackUndoRecord());
    EXPECT_EQ(endOf(lineA), OdGePoint3d(8, 8, 0));
    db->blockUndoRecording(false);
}

TEST_F(UndoTest, BlockedRecordingMakesOneGroup)
{
    const DrawingState original = stateOf(db);
    db->startUndoRecord();
    db->blockUndoRecording(true);
    EXPECT_TRUE(db->isUndoBlockStarted());
    setEnd(lineA, OdGePoint3d(2, 0, 0));
    db->startUndoRecord();
    db->setTEXTSIZE(4.0);
    db->startUndoRecord();
    setEnd(lineB, OdGePoint3d(0, 2, 0));
    db->blockUndoRecording(false);
    EXPECT_FALSE(db->isUndoBlockStarted());
    db->startUndoRecord();

    db->undo();
    expectSameDrawing(original, stateOf(db));
    EXPECT_FALSE(db->hasUndo());
}

TEST_F(UndoTest, NothingIsRecordedBeforeTheFirstGroupOrWhileRecordingIsOff)
{
    // A database as made or read has nothing to undo.
    EXPECT_EQ(db->undoFiler(), nullptr);
    setEnd(lineA, OdGePoint3d(3, 0, 0));
    EXPECT_FALSE(db->hasUndo());

    db->startUndoRecord();
    EXPECT_NE(db->undoFiler(), nullptr);
    db->disableUndoRecording(true);
    EXPECT_EQ(db->undoFiler(), nullptr);
    setEnd(lineA, OdGePoint3d(4, 0, 0));
    db->setTEXTSIZE(1.5);
    lineBetween(db, OdGePoint3d(), OdGePoint3d(1, 1, 1));
    EXPECT_FALSE(db->hasUndo());
    db->disableUndoRecording(false);
    db->startUndoRecord();
    EXPECT_FALSE(db->hasUndo());
}

TEST_F(UndoTest, UndoWithRecordingOffAppliesButWritesNoRedo)
{
    db->startUndoRecord();
    db->setTEXTSIZE(6.0);
    db->startUndoRecord();
    db->disableUndoRecording(true);
    // Not recorded, so the undo leaves it.
    setEnd(lineA, OdGePoint3d(8, 0, 0));

    db->undo();
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 0.2);
    EXPECT_EQ(endOf(lineA), OdGePoint3d(8, 0, 0));
    EXPECT_FALSE(db->hasRedo());
    EXPECT_FALSE(db->hasUndo());
}

namespace {

class ReactorLog : public OdDbDatabaseReactor
{
public:
    std::vector<std::string> events;

    std::string name(const OdDbObject* object) const
    {
        return QString::number(object->getDbHandle().value(), 16).toStdString()
            + (object->isUndoing() ? " undoing" : "");
    }
    void objectAppended(const OdDbDatabase*, const OdDbObject* o) override { events.push_back("appended " + name(o)); }
    void objectUnAppended(const OdDbDatabase*, const OdDbObject* o) override
    {
        events.push_back("unappended " + name(o));
    }
    void objectReAppended(const OdDbDatabase*, const OdDbObject* o) override
    {
        events.push_back("reappended " + name(o));
    }
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override { events.push_back("modified " + name(o)); }
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool erased) override
    {
        events.push_back((erased ? "erased " : "unerased ") + name(o));
    }
    void headerSysVarWillChange(const OdDbDatabase*, const OdString& n) override
    {
        events.push_back("will change " + n.qString().toStdString());
    }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& n) override
    {
        events.push_back("changed " + n.qString().toStdString());
    }
    void headerSysVar_TEXTSIZE_WillChange(const OdDbDatabase*) override { events.push_back("TEXTSIZE will change"); }
    void headerSysVar_TEXTSIZE_Changed(const OdDbDatabase*) override { events.push_back("TEXTSIZE changed"); }
};

} // namespace

TEST_F(UndoTest, ReactorsHearUnappendAndReappend)
{
    OdStaticRxObject<ReactorLog> log;
    db->startUndoRecord();
    const OdDbObjectId lineC = lineBetween(db, OdGePoint3d(), OdGePoint3d(1, 1, 0));
    db->addReactor(&log);
    const std::string c = QString::number(lineC.getHandle().value(), 16).toStdString();

    db->undo();
    EXPECT_EQ(log.events, std::vector<std::string>{"unappended " + c + " undoing"});
    EXPECT_TRUE(lineC.isErased());

    log.events.clear();
    db->redo();
    EXPECT_EQ(log.events, std::vector<std::string>{"reappended " + c + " undoing"});
    EXPECT_FALSE(lineC.isErased());
    db->removeReactor(&log);
}

TEST_F(UndoTest, ReactorsHearModifiedErasedAndVariablesInReplayOrder)
{
    OdStaticRxObject<ReactorLog> log;
    db->startUndoRecord();
    setEnd(lineA, OdGePoint3d(5, 0, 0));
    EXPECT_EQ(lineB.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    db->setTEXTSIZE(2.0);
    db->addReactor(&log);
    const std::string a = QString::number(lineA.getHandle().value(), 16).toStdString();
    const std::string b = QString::number(lineB.getHandle().value(), 16).toStdString();
    const std::vector<std::string> variable{"will change TEXTSIZE", "TEXTSIZE will change", "changed TEXTSIZE",
                                            "TEXTSIZE changed"};

    // Undo: newest change first.
    db->undo();
    std::vector<std::string> expected = variable;
    expected.push_back("unerased " + b + " undoing");
    expected.push_back("modified " + a + " undoing");
    EXPECT_EQ(log.events, expected);

    // Redo: in the order of the changes.
    log.events.clear();
    db->redo();
    expected = {"modified " + a + " undoing", "erased " + b + " undoing"};
    expected.insert(expected.end(), variable.begin(), variable.end());
    EXPECT_EQ(log.events, expected);
    db->removeReactor(&log);
}

// ---- steps on many entities of a drawing read from a file ----

namespace {

// An undo store in memory that notes the size of every group it is given.
class MeasuringController : public OdDbUndoMemoryController
{
public:
    std::vector<OdUInt32> sizes;
    void pushData(OdStreamBuf* stream, OdUInt32 size, OdUInt8 flags) override
    {
        sizes.push_back(size);
        OdDbUndoMemoryController::pushData(stream, size, flags);
    }
};

class MeasuringServices : public OdDbHostAppServices
{
public:
    OdSmartPtr<MeasuringController> controller;
    OdDbUndoControllerPtr newUndoController() override
    {
        controller = OdRxObjectImpl<MeasuringController>::createObject();
        return OdDbUndoControllerPtr(controller.get());
    }
};

// Lines, circles, arcs, texts and polylines on a few layers, written as DXF
// and read back: the entities keep their groups packed, as in any drawing
// opened from a file.
OdDbDatabasePtr readMixedDrawing(int count)
{
    OdDbDatabasePtr made = oddbCreateDatabase();
    {
        OdDbBlockTableRecordPtr ms = made->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < count; ++i) {
            const double x = (i % 100) * 3.0;
            const double y = (i / 100) * 3.0;
            OdDbEntityPtr entity;
            switch (i % 5) {
            case 0: {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setStartPoint(OdGePoint3d(x, y, 0));
                line->setEndPoint(OdGePoint3d(x + 2, y + 1, 0));
                entity = line;
                break;
            }
            case 1: {
                OdDbCirclePtr circle = OdDbCircle::createObject();
                circle->setCenter(OdGePoint3d(x, y, 0));
                circle->setRadius(1.0 + i % 7);
                entity = circle;
                break;
            }
            case 2: {
                OdDbArcPtr arc = OdDbArc::createObject();
                arc->setCenter(OdGePoint3d(x, y, 0));
                arc->setRadius(1.5);
                arc->setStartAngle(0.25 * (i % 4));
                arc->setEndAngle(3.0);
                entity = arc;
                break;
            }
            case 3: {
                OdDbTextPtr text = OdDbText::createObject();
                text->setPosition(OdGePoint3d(x, y, 0));
                text->setHeight(0.5);
                text->setTextString(OdString(QStringLiteral("Text %1 \u00e9").arg(i)));
                entity = text;
                break;
            }
            default: {
                OdDbPolylinePtr polyline = OdDbPolyline::createObject();
                for (unsigned v = 0; v < 4 + unsigned(i % 3); ++v)
                    polyline->addVertexAt(v, OdGePoint2d(x + v, y + (v % 2)), v == 1 ? 0.5 : 0.0);
                entity = polyline;
                break;
            }
            }
            entity->setColorIndex(OdInt16(1 + i % 7));
            ms->appendOdDbEntity(entity);
        }
    }
    return DbTest::readDxf(DbTest::writeDxf(made));
}

std::vector<OdDbObjectId> modelSpaceEntities(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

void moveAll(const std::vector<OdDbObjectId>& ids, const OdGeVector3d& by)
{
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr entity = id.safeOpenObject(OdDb::kForWrite);
        ASSERT_EQ(entity->transformBy(OdGeMatrix3d::translation(by)), eOk);
    }
}

} // namespace

TEST(UndoLargeStepTest, StepsOnEveryEntityOfAReadDrawingUndoAndRedoExactlyAndCostLittleToKeep)
{
    OdStaticRxObject<MeasuringServices> services;
    const int count = 3000;
    OdDbDatabasePtr db = readMixedDrawing(count);
    const std::vector<OdDbObjectId> ids = modelSpaceEntities(db);
    ASSERT_EQ(ids.size(), size_t(count));
    db->startUndoRecord();
    const DrawingState read = stateOf(db);

    moveAll(ids, OdGeVector3d(10, 10, 0));
    db->startUndoRecord();
    const DrawingState moved = stateOf(db);
    ASSERT_FALSE(moved.dxf == read.dxf);
    // Each entity's state before the step is the packed groups it was read
    // with: a few bytes each, however many groups it has.
    ASSERT_NE(services.controller.get(), nullptr);
    ASSERT_EQ(services.controller->sizes.size(), 1u);
    EXPECT_LE(services.controller->sizes.back(), OdUInt32(32 * count));

    // Erasing half a drawing whose entities have lists of their own now.
    for (size_t i = 0; i < ids.size(); i += 2)
        ASSERT_EQ(OdDbEntityPtr(ids[i].safeOpenObject(OdDb::kForWrite))->erase(), eOk);
    db->startUndoRecord();
    const DrawingState erased = stateOf(db);

    // Back and forth twice: the second time the entities are bound to their
    // packed groups again by the undo, and the redo keeps those.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        db->undo();
        expectSameDrawing(moved, stateOf(db));
        db->undo();
        expectSameDrawing(read, stateOf(db));
        EXPECT_FALSE(db->hasUndo());
        db->redo();
        expectSameDrawing(moved, stateOf(db));
        db->redo();
        expectSameDrawing(erased, stateOf(db));
        EXPECT_FALSE(db->hasRedo());
    }
    // A step on entities bound to their packed groups again costs as little,
    // also when something held them open for read (as a selection does)
    // while they were undone.
    {
        std::vector<OdDbObjectPtr> held;
        for (const OdDbObjectId& id : ids)
            held.push_back(id.openObject(OdDb::kForRead, true));
        db->undo();
        db->undo();
    }
    db->startUndoRecord();
    services.controller->sizes.clear();
    moveAll(ids, OdGeVector3d(-5, 0, 0));
    db->startUndoRecord();
    ASSERT_EQ(services.controller->sizes.size(), 1u);
    EXPECT_LE(services.controller->sizes.back(), OdUInt32(32 * count));
    db->undo();
    expectSameDrawing(read, stateOf(db));
}

TEST(UndoLargeStepTest, AnEntityChangedStepAfterStepComesBackToEachState)
{
    OdDbDatabasePtr db = readMixedDrawing(10);
    const std::vector<OdDbObjectId> ids = modelSpaceEntities(db);
    const OdDbObjectId line = ids[0];
    db->startUndoRecord();
    std::vector<DrawingState> states{stateOf(db)};
    // Opened for write and left unchanged first; then changed in steps in a
    // row with nothing else opened between: each step keeps the state the
    // one before left, not the one read from the file.
    {
        OdDbLinePtr opened = line.safeOpenObject(OdDb::kForWrite);
    }
    for (double x : {5.0, 6.0, 7.0}) {
        setEnd(line, OdGePoint3d(x, 0, 0));
        db->startUndoRecord();
        states.push_back(stateOf(db));
    }
    // And one on a second entity and the first together.
    moveAll({ids[1], line}, OdGeVector3d(1, 2, 3));
    db->startUndoRecord();
    states.push_back(stateOf(db));

    for (size_t i = states.size() - 1; i > 0; --i) {
        db->undo();
        expectSameDrawing(states[i - 1], stateOf(db));
    }
    for (size_t i = 1; i < states.size(); ++i) {
        db->redo();
        expectSameDrawing(states[i], stateOf(db));
    }
}

TEST(UndoLargeStepTest, ListsUndoHandsToRedoComeBackExactlyAlsoWhileASelectionHoldsTheEntities)
{
    OdDbDatabasePtr db = readMixedDrawing(500);
    const std::vector<OdDbObjectId> ids = modelSpaceEntities(db);
    db->startUndoRecord();
    const DrawingState read = stateOf(db);
    moveAll(ids, OdGeVector3d(3, 4, 0));
    db->startUndoRecord();
    const DrawingState moved = stateOf(db);

    // Back and forth with every entity open for read, as a selection keeps
    // them, and then with none open.
    {
        std::vector<OdDbObjectPtr> held;
        for (const OdDbObjectId& id : ids)
            held.push_back(id.openObject(OdDb::kForRead, true));
        db->undo();
        expectSameDrawing(read, stateOf(db));
        db->redo();
        expectSameDrawing(moved, stateOf(db));
        db->undo();
        expectSameDrawing(read, stateOf(db));
    }
    db->redo();
    expectSameDrawing(moved, stateOf(db));
    db->undo();
    expectSameDrawing(read, stateOf(db));

    // A new change drops what could be redone, the lists it held with it.
    moveAll({ids[0]}, OdGeVector3d(1, 0, 0));
    db->startUndoRecord();
    EXPECT_FALSE(db->hasRedo());
    db->undo();
    expectSameDrawing(read, stateOf(db));
}

namespace {

// Looks a name up in every table at each change it hears, as a palette of
// layers or styles does: each table's index is made again between the
// records a replay puts back.
class TableLookups : public OdDbDatabaseReactor
{
public:
    std::vector<OdDbObjectId> tables;
    size_t heard = 0;

    void objectModified(const OdDbDatabase*, const OdDbObject*) override
    {
        ++heard;
        for (const OdDbObjectId& id : tables) {
            OdDbSymbolTablePtr table = id.safeOpenObject();
            table->has(OdString("Nothing"));
        }
    }
};

} // namespace

// A step that renames two records of every symbol table, entities of many
// kinds changed between them: after U and REDO each table finds its records
// by the names they have then, though a reactor looked names up in every
// table at each change the replay told of.
TEST(UndoTableIndexTest, EveryTableFindsItsRecordsByNameAfterUAndRedoOfAStepAmongManyKinds)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    struct Table
    {
        OdDbObjectId table;
        OdDbSymbolTableRecordPtr (*make)();
    };
    const Table tables[] = {
        {db->getLayerTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbLayerTableRecord::createObject()); }},
        {db->getLinetypeTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbLinetypeTableRecord::createObject()); }},
        {db->getTextStyleTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbTextStyleTableRecord::createObject()); }},
        {db->getDimStyleTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbDimStyleTableRecord::createObject()); }},
        {db->getUCSTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbUCSTableRecord::createObject()); }},
        {db->getRegAppTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbRegAppTableRecord::createObject()); }},
        {db->getViewTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbViewTableRecord::createObject()); }},
        {db->getViewportTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbViewportTableRecord::createObject()); }},
        {db->getBlockTableId(), [] { return OdDbSymbolTableRecordPtr(OdDbBlockTableRecord::createObject()); }},
    };
    constexpr size_t kTables = std::size(tables);
    // Record r of table k: r * kTables + k.
    const auto oldName = [](size_t n) { return OdString(QStringLiteral("Old%1").arg(n)); };
    const auto newName = [](size_t n) { return OdString(QStringLiteral("New%1").arg(n)); };
    std::vector<OdDbObjectId> records;
    for (size_t r = 0; r < 2; ++r) {
        for (size_t k = 0; k < kTables; ++k) {
            OdDbSymbolTablePtr table = tables[k].table.safeOpenObject(OdDb::kForWrite);
            OdDbSymbolTableRecordPtr record = tables[k].make();
            record->setName(oldName(records.size()));
            records.push_back(table->add(record.get()));
        }
    }
    // Twelve kinds of entity: with the nine kinds of record, more classes
    // than a replay keeps the verdicts of.
    std::vector<OdDbEntityPtr> made;
    for (int i = 0; i < kSampleKindCount; ++i)
        made.push_back(MakeSampleEntity(i));
    made.push_back(OdDbMText::createObject());
    made.push_back(OdDbRay::createObject());
    made.push_back(OdDbXline::createObject());
    made.push_back(OdDbSolid::createObject());
    made.push_back(OdDbFace::createObject());
    std::vector<OdDbObjectId> entities;
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (const OdDbEntityPtr& entity : made)
            entities.push_back(ms->appendOdDbEntity(entity.get()));
    }
    made.clear();

    const auto expectNames = [&](bool renamed) {
        for (size_t n = 0; n < records.size(); ++n) {
            SCOPED_TRACE(n);
            OdDbSymbolTablePtr table = tables[n % kTables].table.safeOpenObject();
            EXPECT_EQ(table->getAt(renamed ? newName(n) : oldName(n)), records[n]);
            EXPECT_FALSE(table->has(renamed ? oldName(n) : newName(n)));
        }
    };
    const auto rename = [&](size_t r) {
        for (size_t k = 0; k < kTables; ++k) {
            const size_t n = r * kTables + k;
            OdDbSymbolTableRecordPtr record = records[n].safeOpenObject(OdDb::kForWrite);
            record->setName(newName(n));
        }
    };
    expectNames(false);

    // A replay, newest first, meets the second records, then the entities'
    // classes, then the first records, whose classes it has met.
    db->startUndoRecord();
    rename(0);
    for (const OdDbObjectId& id : entities) {
        OdDbEntityPtr entity = id.safeOpenObject(OdDb::kForWrite);
        entity->setColorIndex(3);
    }
    rename(1);
    db->startUndoRecord();
    expectNames(true);

    OdStaticRxObject<TableLookups> lookups;
    for (const Table& table : tables)
        lookups.tables.push_back(table.table);
    db->addReactor(&lookups);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        db->undo();
        expectNames(false);
        for (const OdDbObjectId& id : entities)
            EXPECT_NE(OdDbEntityPtr(id.safeOpenObject())->colorIndex(), 3);
        db->redo();
        expectNames(true);
        for (const OdDbObjectId& id : entities)
            EXPECT_EQ(OdDbEntityPtr(id.safeOpenObject())->colorIndex(), 3);
    }
    db->removeReactor(&lookups);
    EXPECT_GE(lookups.heard, 4 * (entities.size() + records.size()));
}
