// Walking a block's entities (and a table's records): an iterator asked for
// erased entities as well gives every entity of the block, in its order,
// forwards and backwards; one that skips them gives the others. Whether the
// entities were made here or read from a file and not made yet, and after
// the erases are undone and redone.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr int kLines = 6;

// Six lines in model space, made here or written out and read back.
OdDbDatabasePtr sixLines(bool readBack)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < kLines; ++i) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(i, 0, 0));
            line->setEndPoint(OdGePoint3d(i, 1, 0));
            ms->appendOdDbEntity(line);
        }
    }
    return readBack ? DbTest::readDxf(DbTest::writeDxf(db)) : db;
}

std::vector<OdDbObjectId> blockOrder(const OdDbBlockTableRecord* block)
{
    std::vector<OdDbObjectId> ids;
    for (OdDbStub* stub : block->entityStubs())
        ids.push_back(OdDbObjectId(stub));
    return ids;
}

// The entities the iterator gives, stepped as it was made.
std::vector<OdDbObjectId> walk(const OdDbBlockTableRecord* block, bool forward, bool skipErased)
{
    std::vector<OdDbObjectId> ids;
    for (OdDbObjectIteratorPtr it = block->newIterator(forward, skipErased); !it->done();
         it->step(forward, skipErased))
        ids.push_back(it->objectId());
    return ids;
}

std::vector<OdDbObjectId> reversed(std::vector<OdDbObjectId> ids)
{
    std::reverse(ids.begin(), ids.end());
    return ids;
}

struct Case
{
    const char* name;
    std::set<int> erased;
};

} // namespace

TEST(DbBlockIterator, AnIteratorOfErasedEntitiesGivesEveryOneInOrder)
{
    const Case cases[] = {
        {"none erased", {}},
        {"the first erased", {0}},
        {"the last erased", {kLines - 1}},
        {"two in the middle erased", {2, 3}},
        {"every other one erased", {0, 2, 4}},
        {"all erased", {0, 1, 2, 3, 4, 5}},
    };
    for (const bool readBack : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (readBack ? ", read from a file" : ", made here"));
            OdDbDatabasePtr db = sixLines(readBack);
            OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
            const std::vector<OdDbObjectId> all = blockOrder(ms);
            ASSERT_EQ(all.size(), size_t(kLines));
            std::vector<OdDbObjectId> live;
            for (int i = 0; i < kLines; ++i)
                if (!c.erased.count(i))
                    live.push_back(all[size_t(i)]);

            db->startUndoRecord();
            for (int i : c.erased)
                ASSERT_EQ(all[size_t(i)].safeOpenObject(OdDb::kForWrite)->erase(), eOk);
            db->startUndoRecord();
            const auto check = [&](const char* when, const std::vector<OdDbObjectId>& shown) {
                SCOPED_TRACE(when);
                EXPECT_EQ(walk(ms, true, false), all);
                EXPECT_EQ(walk(ms, false, false), reversed(all));
                EXPECT_EQ(walk(ms, true, true), shown);
                EXPECT_EQ(walk(ms, false, true), reversed(shown));
            };
            check("erased", live);
            {
                // Each step says for itself whether it passes over erased
                // entities: stepped with the defaults, an iterator made to
                // give them passes over them from its second entity on.
                std::vector<OdDbObjectId> expected;
                for (size_t i = 0; i < all.size(); ++i)
                    if (i == 0 || !c.erased.count(int(i)))
                        expected.push_back(all[i]);
                std::vector<OdDbObjectId> stepped;
                for (OdDbObjectIteratorPtr it = ms->newIterator(true, false); !it->done(); it->step())
                    stepped.push_back(it->objectId());
                EXPECT_EQ(stepped, expected);
            }
            if (readBack) {
                // Walking makes no entity: those not erased wait on their
                // packed groups still.
                for (const OdDbObjectId& id : live)
                    EXPECT_TRUE(id.stub()->isUnmade());
            }
            if (c.erased.empty())
                continue; // nothing to undo
            db->undo();
            check("undone", all);
            db->redo();
            check("redone", live);
        }
    }
}

TEST(DbBlockIterator, ATableIteratorOfErasedRecordsGivesEveryOneInOrder)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    std::vector<OdDbObjectId> added;
    for (const char* name : {"Walls", "Doors", "Roof", "Grid"}) {
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(name));
        added.push_back(layers->add(layer));
    }
    const auto walk = [&](bool skipErased) {
        std::vector<OdDbObjectId> ids;
        for (OdDbSymbolTableIteratorPtr it = layers->newIterator(true, skipErased); !it->done();
             it->step(true, skipErased))
            ids.push_back(it->getRecordId());
        return ids;
    };
    const std::vector<OdDbObjectId> all = walk(false);
    ASSERT_EQ(all.size(), added.size() + 1) << "layer 0 and the four";
    ASSERT_EQ(std::vector<OdDbObjectId>(all.end() - 4, all.end()), added);
    db->startUndoRecord();
    for (size_t i : {size_t(0), size_t(3)})
        ASSERT_EQ(added[i].safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    db->startUndoRecord();
    EXPECT_EQ(walk(false), all);
    EXPECT_EQ(walk(true), (std::vector<OdDbObjectId>{all[0], added[1], added[2]}));
    db->undo();
    EXPECT_EQ(walk(true), all);
    db->redo();
    EXPECT_EQ(walk(false), all);
    EXPECT_EQ(walk(true), (std::vector<OdDbObjectId>{all[0], added[1], added[2]}));
}
