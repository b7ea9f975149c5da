// A property set on thousands of entities read from a file, worked out on
// threads and then taken by each entity in order, leaves the drawing as
// setting it on one entity after another does: after the change, after U and
// after REDO, whether the change adds groups or changes values only.

#include "DbTestSupport.h"
#include "SampleEntities.h"

#include "drawing/OdCmColor.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbWorkOutChanges.h"
#include "drawing/OdUsableCores.h"

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

QByteArray thousandsOfKinds()
{
    OdDbDatabasePtr made = oddbCreateDatabase();
    OdDbBlockTableRecordPtr ms = made->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    for (int i = 0; i < 5000; ++i) {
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
    const std::vector<OdDbWorkedOutGroups> worked =
        workedOut ? odDbWorkOutEntityChanges(
                        ids,
                        [&](OdDbEntity* entity) {
                            entity->setColor(colour);
                            return true;
                        },
                        true)
                  : std::vector<OdDbWorkedOutGroups>();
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
