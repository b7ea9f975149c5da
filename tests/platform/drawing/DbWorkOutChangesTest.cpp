// A property set on thousands of entities read from a file, worked out on
// threads and then taken by each entity in order, leaves the drawing as
// setting it on one entity after another does: after the change, after U and
// after REDO, whether the change adds groups or changes values only.

#include "DbTestSupport.h"
#include "SampleEntities.h"

#include "drawing/OdCmColor.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbUndoEngine.h"
#include "drawing/OdDbWorkOutChanges.h"
#include "drawing/OdUsableCores.h"

#include "drawing/OdDbCircle.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbUndoState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <sched.h>

using namespace DbTest;

namespace {

QByteArray thousandsOfKinds(int count = 5000)
{
    OdDbDatabasePtr made = oddbCreateDatabase();
    OdDbBlockTableRecordPtr ms = made->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    for (int i = 0; i < count; ++i) {
        OdDbEntityPtr entity = MakeSampleEntity(i);
        // Some have a colour of their own: the change is then of a value.
        if (i % 3 == 0)
            entity->setColorIndex(OdInt16(1 + i % 200));
        ms->appendOdDbEntity(entity);
    }
    ms = nullptr;
    return writeDxf(made);
}

struct States
{
    QByteArray set, undone, redone;
    size_t takenWorkedOut = 0;
};

// Gives every entity colour 5, one after another, or worked out first.
States colourEverything(const QByteArray& dxf, bool workedOut)
{
    States states;
    OdDbDatabasePtr db = readDxf(dxf);
    db->startUndoRecord();
    const std::vector<OdDbObjectId> all = modelSpace(db);
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : all)
        ids.push_back(id);
    OdCmColor colour;
    colour.setColorIndex(5);
    const OdDbWorkedOutList worked =
        workedOut ? odDbWorkOutEntityChanges(
                        ids,
                        [&](OdDbEntity* entity) {
                            entity->setColor(colour);
                            return true;
                        },
                        true)
                  : OdDbWorkedOutList();
    for (size_t i = 0; i < ids.size(); ++i) {
        OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite).get());
        if (i < worked.size() && worked[i].to && entity->takeWorkedOutGroups(worked[i].from, worked[i].to)) {
            ++states.takenWorkedOut;
            continue;
        }
        entity->setColor(colour);
    }
    db->startUndoRecord();
    states.set = savedText(db);
    db->undo();
    states.undone = savedText(db);
    db->redo();
    states.redone = savedText(db);
    return states;
}

} // namespace

TEST(DbWorkOutChangesTest, AColourWorkedOutOnThreadsComesOutAsSetOneByOne)
{
    if (odUsableCores() < 2)
        GTEST_SKIP() << "one core: nothing is worked out on threads";
    const QByteArray dxf = thousandsOfKinds();
    const States oneByOne = colourEverything(dxf, false);
    const States workedOut = colourEverything(dxf, true);
    // All but the ellipses, whose kind is left to the calling thread.
    EXPECT_EQ(workedOut.takenWorkedOut, 5000u - 5000u / 7);
    EXPECT_FALSE(oneByOne.set == oneByOne.undone);
    EXPECT_TRUE(workedOut.set == oneByOne.set);
    EXPECT_TRUE(workedOut.undone == oneByOne.undone);
    EXPECT_TRUE(workedOut.redone == oneByOne.redone);
    EXPECT_TRUE(oneByOne.redone == oneByOne.set);
}

TEST(DbWorkOutChangesTest, FewEntitiesAreLeftToTheCallingThread)
{
    OdDbDatabasePtr db = readDxf(thousandsOfKinds());
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : modelSpace(db))
        if (ids.size() < kOdDbWorkOutFrom - 1)
            ids.push_back(id);
    bool ran = false;
    EXPECT_TRUE(odDbWorkOutEntityChanges(
                    ids,
                    [&](OdDbEntity*) {
                        ran = true;
                        return true;
                    },
                    true)
                    .empty());
    EXPECT_FALSE(ran);
}

// ---- U and REDO of a change to thousands of entities ----
// A replay of many records compares each object's groups with its state on
// threads before it puts any back; the drawing, and what every reactor
// hears, must come out as the replay on one core gives them.

namespace {

struct Heard
{
    std::vector<std::string> told;
    void tell(const char* what, const OdDbObject* object)
    {
        told.push_back(std::string(what) + " " + std::to_string(object->getDbHandle().value())
                       + (object->isUndoing() ? " undoing" : ""));
    }
};

class DatabaseHeard : public OdDbDatabaseReactor
{
public:
    Heard* heard = nullptr;
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override { heard->tell("modified", o); }
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool erased) override
    {
        heard->tell(erased ? "erased" : "unerased", o);
    }
    void objectUnAppended(const OdDbDatabase*, const OdDbObject* o) override { heard->tell("unappended", o); }
    void objectReAppended(const OdDbDatabase*, const OdDbObject* o) override { heard->tell("reappended", o); }
};

class EntityHeard : public OdDbObjectReactor
{
public:
    Heard* heard = nullptr;
    void modified(const OdDbObject* o) override { heard->tell("entity modified", o); }
    void modifyUndone(const OdDbObject* o) override { heard->tell("entity modify undone", o); }
    void erased(const OdDbObject* o, bool erasing) override { heard->tell(erasing ? "entity erased" : "entity unerased", o); }
};

struct Replayed
{
    QByteArray before, changed, undone, redone;
    std::vector<std::string> undoHeard, redoHeard;
    size_t comparedAhead = 0;
};

// How the entities of the drawing are changed before U and REDO.
enum class Change
{
    Move,                 // every entity, worked out on threads where it suits
    MoveByNothingAndErase, // every entity moved by nothing, every fifth erased
    MoveAndErase          // every entity moved, every fifth then erased
};

// Holds the process to its first core while it lives.
class OneCore
{
public:
    explicit OneCore(bool hold)
    {
        EXPECT_EQ(sched_getaffinity(0, sizeof(m_cores), &m_cores), 0);
        if (!hold)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_cores)) {
                CPU_SET(cpu, &one);
                break;
            }
        EXPECT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    }
    ~OneCore() { sched_setaffinity(0, sizeof(m_cores), &m_cores); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t m_cores;
};

Replayed changeUndoRedo(const QByteArray& dxf, Change change, bool oneCore)
{
    Replayed replayed;
    OdDbDatabasePtr db = readDxf(dxf);
    const std::vector<OdDbObjectId> all = modelSpace(db);
    Heard heard;
    OdStaticRxObject<DatabaseHeard> dbHeard;
    dbHeard.heard = &heard;
    OdStaticRxObject<EntityHeard> entityHeard;
    entityHeard.heard = &heard;
    const OdDbObjectId dictionary = db->getNamedObjectsDictionaryId();
    // Some entities are heard by a reactor of their own, some by an object
    // of the drawing: they take the change on the calling thread.
    std::vector<OdDbObjectId> withReactor;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 9 == 4) {
            OdDbObjectPtr object = all[i].openObject(OdDb::kForWrite);
            object->addReactor(&entityHeard);
            withReactor.push_back(all[i]);
        } else if (i % 11 == 6) {
            OdDbObjectPtr object = all[i].openObject(OdDb::kForWrite);
            object->addPersistentReactor(dictionary);
        }
    }
    db->startUndoRecord();
    replayed.before = savedText(db);
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : all)
        ids.push_back(id);
    const OdGeVector3d by = change == Change::MoveByNothingAndErase ? OdGeVector3d() : OdGeVector3d(10, 10, 0);
    odDbTransformEntities(ids, OdGeMatrix3d::translation(by));
    if (change != Change::Move) {
        for (size_t i = 0; i < all.size(); i += 5)
            EXPECT_EQ(all[i].openObject(OdDb::kForWrite)->erase(), eOk);
    }
    db->startUndoRecord();
    replayed.changed = savedText(db);

    {
        const OneCore held(oneCore);
        const size_t comparedBefore = odDbUndoComparisonsMadeAhead();
        db->addReactor(&dbHeard);
        db->undo();
        replayed.undoHeard = std::move(heard.told);
        heard.told.clear();
        replayed.undone = savedText(db);
        db->redo();
        replayed.redoHeard = std::move(heard.told);
        db->removeReactor(&dbHeard);
        replayed.comparedAhead = odDbUndoComparisonsMadeAhead() - comparedBefore;
        replayed.redone = savedText(db);
    }
    for (const OdDbObjectId& id : withReactor)
        id.openObject(OdDb::kForRead, true)->removeReactor(&entityHeard);
    return replayed;
}

} // namespace

TEST(DbWorkOutChangesTest, UndoAndRedoOfThousandsComparedOnThreadsComeOutAsOnOneCore)
{
    if (odUsableCores() < 2)
        GTEST_SKIP() << "one core: nothing is compared on threads";
    const QByteArray dxf = thousandsOfKinds();
    for (const Change change : {Change::Move, Change::MoveByNothingAndErase, Change::MoveAndErase}) {
        SCOPED_TRACE(int(change));
        const Replayed oneCore = changeUndoRedo(dxf, change, true);
        const Replayed threaded = changeUndoRedo(dxf, change, false);
        EXPECT_EQ(oneCore.comparedAhead, 0u);
        // Most entities are compared ahead, at U and again at REDO.
        EXPECT_GE(threaded.comparedAhead, 3000u);
        EXPECT_TRUE(threaded.before == oneCore.before);
        EXPECT_TRUE(threaded.changed == oneCore.changed);
        EXPECT_FALSE(oneCore.changed == oneCore.before);
        EXPECT_TRUE(oneCore.undone == oneCore.before);
        EXPECT_TRUE(threaded.undone == oneCore.before);
        EXPECT_TRUE(threaded.redone == oneCore.redone);
        EXPECT_TRUE(oneCore.redone == oneCore.changed);
        EXPECT_FALSE(oneCore.undoHeard.empty());
        EXPECT_EQ(threaded.undoHeard, oneCore.undoHeard);
        EXPECT_EQ(threaded.redoHeard, oneCore.redoHeard);
    }
}

TEST(DbWorkOutChangesTest, EntitiesNotYetMadeAreMadeOnThreadsOnceEachAsOnTheCallingThread)
{
    if (odUsableCores() < 2)
        GTEST_SKIP() << "one core: nothing is made on threads";
    const QByteArray dxf = thousandsOfKinds();
    OdDbDatabasePtr onThreads = readDxf(dxf);
    OdDbDatabasePtr oneByOne = readDxf(dxf);
    const std::vector<OdDbObjectId> threadsAll = modelSpace(onThreads);
    const std::vector<OdDbObjectId> oneAll = modelSpace(oneByOne);
    ASSERT_EQ(threadsAll.size(), oneAll.size());
    // Listed twice: each is made once.
    OdDbObjectIdArray ids;
    for (int twice = 0; twice < 2; ++twice)
        for (const OdDbObjectId& id : threadsAll)
            ids.push_back(id);
    size_t unmade = 0;
    for (const OdDbObjectId& id : threadsAll)
        unmade += id.stub()->isUnmade() ? 1 : 0;
    EXPECT_GT(unmade, threadsAll.size() / 2);
    // A change every entity refuses: the drawing stays as it was.
    odDbWorkOutEntityChanges(ids, [](OdDbEntity*) { return false; }, false);
    for (size_t i = 0; i < threadsAll.size(); ++i) {
        const OdDbStub* stub = threadsAll[i].stub();
        ASSERT_FALSE(stub->isUnmade()) << i;
        const OdDbObject* made = stub->madeObject();
        OdDbObjectPtr other = oneAll[i].openObject();
        ASSERT_FALSE(other.isNull());
        EXPECT_EQ(made->objectId(), threadsAll[i]);
        EXPECT_EQ(made->database(), onThreads.get());
        EXPECT_EQ(made->isA(), other->isA()) << i;
        EXPECT_EQ(made->leadingHandleCode(), other->leadingHandleCode()) << i;
        EXPECT_TRUE(made->groups() == other->groups()) << i;
    }
    EXPECT_TRUE(savedText(onThreads) == savedText(oneByOne));
}

TEST(DbWorkOutChangesTest, EveryAnswerIsSetAndEmptyForNullIdsAndRefusals)
{
    if (odUsableCores() < 2)
        GTEST_SKIP() << "one core: nothing is worked out on threads";
    OdDbDatabasePtr db = readDxf(thousandsOfKinds());
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : modelSpace(db)) {
        ids.push_back(id);
        if (ids.size() % 10 == 0)
            ids.push_back(OdDbObjectId());
    }
    // The answers' room is not cleared: memory left dirty where it is likely
    // to be taken shows an answer no thread set.
    const std::size_t bytes = ids.size() * sizeof(OdDbWorkedOutGroups);
    void* dirty = std::malloc(bytes);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xab, bytes);
    std::free(dirty);
    // Circles refuse; every other kind that suits takes colour 5.
    const OdDbWorkedOutList worked = odDbWorkOutEntityChanges(
        ids,
        [](OdDbEntity* entity) {
            if (entity->isKindOf(OdDbCircle::desc()))
                return false;
            entity->setColorIndex(5);
            return true;
        },
        true);
    ASSERT_EQ(worked.size(), std::size_t(ids.size()));
    std::size_t taken = 0;
    for (std::size_t i = 0; i < worked.size(); ++i) {
        const OdDbStub* stub = ids[OdDbObjectIdArray::size_type(i)].stub();
        if (!stub || stub->madeObject()->isKindOf(OdDbCircle::desc())) {
            EXPECT_EQ(worked[i].from, nullptr) << i;
            EXPECT_EQ(worked[i].to, nullptr) << i;
            continue;
        }
        if (worked[i].to) {
            EXPECT_EQ(worked[i].from, stub->m_packedGroups) << i;
            ++taken;
        } else {
            EXPECT_EQ(worked[i].from, nullptr) << i;
        }
    }
    // All but the 715 circles and the 714 ellipses (left to the calling
    // thread) of the 5 000 entities, seven kinds in turn.
    EXPECT_EQ(taken, 5000u - 715u - 714u);
}

TEST(DbWorkOutChangesTest, TheUndoStateOfAnEntityStillPackedIsItsFieldsInOrderAndReadsBack)
{
    OdDbDatabasePtr db = readDxf(thousandsOfKinds(70));
    const std::vector<OdDbObjectId> all = modelSpace(db);
    ASSERT_EQ(all.size(), 70u);
    OdDxfGroupList scratch;
    for (size_t i = 0; i < all.size(); i += 3) {
        OdDbObjectPtr object = all[i].openObject();
        const unsigned char* packed = all[i].stub()->m_packedGroups;
        ASSERT_NE(packed, nullptr) << i;
        const OdInt16 code = OdInt16(object->leadingHandleCode());
        std::string out = "before";
        OdDbUndoState::appendObject(out, object.get(), scratch);
        // As one field after another: the erased flag, the form, the
        // address of the packed groups, the leading handle code.
        std::string expected = "before";
        expected.push_back(char(0));
        expected.push_back(char(1));
        expected.append(reinterpret_cast<const char*>(&packed), sizeof packed);
        expected.append(reinterpret_cast<const char*>(&code), sizeof code);
        ASSERT_EQ(out, expected) << i;
        EXPECT_TRUE(OdDbUndoState::isPackedForm(OdUInt8(out[7])));
        OdDbUndoState::RawReader reader(out.data() + 6, out.data() + out.size());
        const OdDbUndoState::ObjectState state = reader.readObject();
        EXPECT_FALSE(state.erased) << i;
        EXPECT_EQ(state.packed, packed) << i;
        EXPECT_EQ(state.leadingHandleCode, code) << i;
    }
}

TEST(DbWorkOutChangesTest, ObjectsThatAreNoEntitiesAndErasedEntitiesAreGivenNoAnswer)
{
    if (odUsableCores() < 2)
        GTEST_SKIP() << "one core: nothing is worked out on threads";
    OdDbDatabasePtr db = readDxf(thousandsOfKinds());
    const OdDbObjectId others[] = {db->getLayerZeroId(), db->getModelSpaceId(), db->getNamedObjectsDictionaryId()};
    OdDbObjectIdArray ids;
    size_t at = 0;
    for (const OdDbObjectId& id : modelSpace(db)) {
        if (at % 11 == 0) {
            ASSERT_EQ(id.openObject(OdDb::kForWrite)->erase(), eOk) << at;
        }
        ids.push_back(id);
        // A layer, a block's record and a dictionary among the entities.
        if (at % 50 == 0)
            ids.push_back(others[(at / 50) % 3]);
        ++at;
    }
    const OdDbWorkedOutList worked = odDbWorkOutEntityChanges(
        ids,
        [](OdDbEntity* entity) {
            entity->setColorIndex(5);
            return true;
        },
        true);
    ASSERT_EQ(worked.size(), std::size_t(ids.size()));
    std::size_t taken = 0;
    std::size_t notTaken = 0;
    for (std::size_t i = 0; i < worked.size(); ++i) {
        const OdDbObjectId id = ids[OdDbObjectIdArray::size_type(i)];
        OdDbObjectPtr object = id.openObject(OdDb::kForRead, true);
        ASSERT_FALSE(object.isNull()) << i;
        // Ellipses are left to the calling thread.
        const bool suits = object->isKindOf(OdDbEntity::desc()) && !object->isErased()
            && !object->isKindOf(OdDbEllipse::desc());
        if (suits) {
            EXPECT_EQ(worked[i].from, id.stub()->m_packedGroups) << i;
            EXPECT_NE(worked[i].to, nullptr) << i;
            ++taken;
        } else {
            EXPECT_EQ(worked[i].from, nullptr) << i;
            EXPECT_EQ(worked[i].to, nullptr) << i;
            ++notTaken;
        }
    }
    // Of 5 000 entities, 455 erased and about 700 ellipses; 100 objects
    // that are no entities.
    EXPECT_GT(taken, 3500u);
    EXPECT_GT(notTaken, 455u + 100u);
    EXPECT_EQ(taken + notTaken, 5100u);
}

TEST(DbWorkOutChangesTest, RepeatedUAndRedoOfThousandsComparedOnThreadsGiveEachStateBack)
{
    if (odUsableCores() < 2)
        GTEST_SKIP() << "one core: nothing is compared on threads";
    // Each replay's verdicts take room the one before gave back: what a
    // replay did not set itself would be the last one's.
    OdDbDatabasePtr db = readDxf(thousandsOfKinds());
    const std::vector<OdDbObjectId> all = modelSpace(db);
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : all)
        ids.push_back(id);
    db->startUndoRecord();
    const QByteArray read = savedText(db);
    odDbTransformEntities(ids, OdGeMatrix3d::translation(OdGeVector3d(10, 10, 0)));
    db->startUndoRecord();
    const QByteArray moved = savedText(db);
    // Every fifth erased in a step of its own, then moved back by nothing.
    for (size_t i = 0; i < all.size(); i += 5)
        EXPECT_EQ(all[i].openObject(OdDb::kForWrite)->erase(), eOk);
    odDbTransformEntities(ids, OdGeMatrix3d::translation(OdGeVector3d()));
    db->startUndoRecord();
    const QByteArray erased = savedText(db);
    ASSERT_FALSE(read == moved);
    ASSERT_FALSE(moved == erased);
    const size_t comparedBefore = odDbUndoComparisonsMadeAhead();
    expectRoundsOfUndoAndRedo(db, read, moved, erased, 3);
    // At least the U and the REDO of the move in every round.
    EXPECT_GE(odDbUndoComparisonsMadeAhead() - comparedBefore, 3u * 2u * 3000u);
}
