// A drawing's history stacks: the names registered, the UCS stacks per space
// with erased named UCSs validated (and the check ending), the reference-edit
// stack with its lock and its listening, and the file-search cache.

#include "document/CHmDatabaseHistoryImpl.h"
#include "document/CHmHistoryStacks.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Opens model space for write because appending changes the block. The returned id outlives the
// smart pointers, so tests can erase the line later or use its id where a named UCS or a polyline
// is expected.
OdDbObjectId addLine(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr line = OdDbLine::createObject();
    return ms->appendOdDbEntity(line);
}

void erase(const OdDbObjectId& id)
{
    id.safeOpenObject(OdDb::kForWrite)->erase();
}

// The x of the origin tells the entries apart in the checks. Without a second argument the named
// id is null, which makes an unnamed UCS.
CHmCCSInfo ucsAt(double x, const OdDbObjectId& named = OdDbObjectId())
{
    CHmCCSInfo info;
    info.origin = OdGePoint3d(x, 0, 0);
    info.SetNamedCCS(named);
    return info;
}

class HistoryStacks : public ::testing::Test
{
protected:
    OdDbDatabasePtr db = oddbCreateDatabase();
    // Declared after db because it is built from the raw pointer; members are destroyed in reverse
    // order, so the history goes before the drawing's reference does.
    CHmDatabaseHistoryImpl history{db.get()};

    // Null when the name is not registered, so a test may dereference the result only for a name
    // known to be there.
    CHmHistoryStack* stack(const char* name) { return history.GetHistory(CHmString(QString::fromLatin1(name))); }
};

} // namespace

TEST_F(HistoryStacks, TheApplicationsStacksAreRegisteredAndOthersCanBeAdded)
{
    for (const char* name : {"VERTEXMARKER", "CCS", "REFEDIT", "REFEDITUNDO", "FINDFILEDATA", "LASTDIM", "AUTOSAVE"})
        EXPECT_NE(stack(name), nullptr) << name;
    // The lookup minds case: "CCS" is registered, "ccs" is not found.
    EXPECT_EQ(stack("ccs"), nullptr);
    EXPECT_EQ(stack("MYSTACK"), nullptr);

    // The history takes ownership through the unique_ptr, and any stack type can go under a new
    // name.
    history.SetHistory(CHmString(QStringLiteral("MYSTACK")), std::make_unique<CHmFindFileDatabaseCache>());
    EXPECT_NE(stack("MYSTACK"), nullptr);
}

TEST_F(HistoryStacks, TheUcsStackKeepsOneOfEqualNeighboursPerSpace)
{
    CHmHistoryStack& ucs = *stack("CCS");
    // Pushing 1, 1, 2, 1 leaves 1, 2, 1: the second 1 equals the entry on top and is dropped,
    // while the last one has 2 below it and stays.
    ucs.Push(ucsAt(1));
    ucs.Push(ucsAt(1));
    ucs.Push(ucsAt(2));
    ucs.Push(ucsAt(1));
    EXPECT_EQ(ucs.GetStackDepth(), 3);
    EXPECT_DOUBLE_EQ(dynamic_cast<CHmCCSInfo&>(ucs.Top()).origin.x, 1.0);

    // Leaving model space makes the same stack object show the entries of the other space, which
    // has none yet. The reference in ucs stays good across the switch.
    db->setTILEMODE(false);
    EXPECT_TRUE(ucs.IsEmpty());
    ucs.Push(ucsAt(7));
    EXPECT_EQ(ucs.GetStackDepth(), 1);
    ucs.Pop();
    // One pop more than there are entries: popping an empty stack does nothing.
    ucs.Pop();
    EXPECT_TRUE(ucs.IsEmpty());

    db->setTILEMODE(true);
    // The pushes and pops made in the other space did not touch the three entries here.
    EXPECT_EQ(ucs.GetStackDepth(), 3);
}

TEST_F(HistoryStacks, ErasedNamedUcsAreForgottenAndTheCheckEndsEvenWhenAllAreErased)
{
    CHmHistoryStack& ucs = *stack("CCS");
    const OdDbObjectId a = addLine(db), b = addLine(db), c = addLine(db);
    ucs.Push(ucsAt(1, a));
    ucs.Push(ucsAt(2, b));
    ucs.Push(ucsAt(3, c));
    // Erased only after all three are pushed, so the check meets a stack in which no entry has a
    // valid name left to stop at.
    for (const OdDbObjectId& id : {a, b, c})
        erase(id);

    for (double x : {3.0, 2.0, 1.0}) {
        ASSERT_FALSE(ucs.IsEmpty());
        // The entry itself survives with its origin; just its named id is reset to null. The tops
        // therefore come out as 3, 2, 1, the reverse of the pushes.
        const CHmCCSInfo& top = dynamic_cast<CHmCCSInfo&>(ucs.Top());
        EXPECT_DOUBLE_EQ(top.origin.x, x);
        EXPECT_TRUE(top.GetNamedCCS().isNull());
        ucs.Pop();
    }
    EXPECT_TRUE(ucs.IsEmpty());

    // A named UCS that is still there stays named.
    const OdDbObjectId kept = addLine(db);
    ucs.Push(ucsAt(4, kept));
    EXPECT_EQ(dynamic_cast<CHmCCSInfo&>(ucs.Top()).GetNamedCCS(), kept);
}

TEST_F(HistoryStacks, TheRefEditNameLocksTheTopEntryAndOpensItToTheDrawingsEvents)
{
    auto& refEdit = dynamic_cast<CHmRefEditHistory&>(*stack("REFEDIT"));
    // With no entry to lock, the name is still stored, and setting it does not create an entry.
    refEdit.SetString(OdString(u"WHEEL"));
    EXPECT_EQ(refEdit.GetString(), OdString(u"WHEEL"));
    EXPECT_TRUE(refEdit.IsEmpty());

    // Cleared before the push so that the new entry starts unlocked; the line added next must then
    // stay out of its working set.
    refEdit.SetString(OdString());
    refEdit.Push(CHmRefEditSettings());
    const OdDbObjectId before = addLine(db);
    // This reference is used through all the name changes below, so the entry must stay in place
    // until the Pop at the end.
    auto& top = dynamic_cast<CHmRefEditSettings&>(refEdit.Top());
    EXPECT_TRUE(top.GetWorkingSet().isEmpty());
    EXPECT_FALSE(top.IsXRefLocked());

    refEdit.SetString(OdString(u"WHEEL"));
    EXPECT_TRUE(top.IsXRefLocked());
    // Added while the name is set, the line enters the working set and counts as new; erasing it
    // takes it out again.
    const OdDbObjectId added = addLine(db);
    EXPECT_EQ(top.GetWorkingSet(), OdDbObjectIdArray({added}));
    EXPECT_TRUE(top.IsNewObject(added));
    erase(added);
    EXPECT_TRUE(top.GetWorkingSet().isEmpty());

    refEdit.SetString(OdString());
    EXPECT_FALSE(top.IsXRefLocked());
    // With the name cleared the entry no longer listens, so erasing an older line leaves the set
    // empty.
    erase(before);
    EXPECT_TRUE(top.GetWorkingSet().isEmpty());

    // The undo copy hears nothing.
    CHmHistoryStack& forUndo = *stack("REFEDITUNDO");
    // Pushed before the Pop because Top() refers to the entry about to go; the undo stack keeps
    // its own entry afterwards.
    forUndo.Push(refEdit.Top());
    refEdit.Pop();
    EXPECT_TRUE(refEdit.IsEmpty());
    EXPECT_EQ(forUndo.GetStackDepth(), 1);
}

TEST_F(HistoryStacks, ThePlainStacksKeepCopiesNewestOnTopAndRefuseOtherEntries)
{
    CHmHistoryStack& vertices = *stack("VERTEXMARKER");
    const OdDbObjectId polyline = addLine(db.get());
    CHmPLineVertexInfo vertex;
    vertex.polylineId = polyline;
    // Unlike the UCS stack, this one keeps equal neighbours: 2, 2, 5 gives a depth of three.
    for (int index : {2, 2, 5}) {
        vertex.vertexIndex = index;
        vertices.Push(vertex);
    }
    // Changing the local after the pushes shows that the stack holds copies: the top still reads
    // 5, not 9.
    vertex.vertexIndex = 9;
    ASSERT_EQ(vertices.GetStackDepth(), 3);
    EXPECT_EQ(dynamic_cast<CHmPLineVertexInfo&>(vertices.Top()).vertexIndex, 5);
    EXPECT_EQ(dynamic_cast<CHmPLineVertexInfo&>(vertices.Top()).polylineId, polyline);
    vertices.Pop();
    EXPECT_EQ(dynamic_cast<CHmPLineVertexInfo&>(vertices.Top()).vertexIndex, 2);
    vertices.Pop();
    vertices.Pop();
    vertices.Pop();
    EXPECT_TRUE(vertices.IsEmpty());

    // An entry of another type is refused with an exception, and the stack stays as it was.
    EXPECT_THROW(stack("LASTDIM")->Push(vertex), std::bad_cast);
    EXPECT_TRUE(stack("LASTDIM")->IsEmpty());
    CHmAutoSaveHistoryEntry saved;
    saved.savedPath = OdString(u"/tmp/a.sv$");
    stack("AUTOSAVE")->Push(saved);
    EXPECT_EQ(dynamic_cast<CHmAutoSaveHistoryEntry&>(stack("AUTOSAVE")->Top()).savedPath, OdString(u"/tmp/a.sv$"));
}

TEST_F(HistoryStacks, TheFileSearchCacheIsAlwaysOneEntry)
{
    CHmHistoryStack& cache = *stack("FINDFILEDATA");
    auto& entry = dynamic_cast<CHmFindFileDatabaseEntry&>(cache.Top());
    entry.GetData().Store(QStringLiteral("a.dwg"), QStringLiteral("/x/a.dwg"));
    // Neither the Pop nor the Push of a blank entry replaces the one there: its address stays the
    // same and the stored path can still be looked up.
    cache.Pop();
    cache.Push(CHmFindFileDatabaseEntry());
    EXPECT_FALSE(cache.IsEmpty());
    EXPECT_EQ(cache.GetStackDepth(), 1);
    EXPECT_EQ(&cache.Top(), &entry);
    EXPECT_EQ(entry.GetData().Lookup(QStringLiteral("a.dwg")), QStringLiteral("/x/a.dwg"));
}
