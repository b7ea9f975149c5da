// An entity's layer and line type records, found by the names its groups
// hold: the answers must follow every change of the tables (added, renamed
// and erased records, undo and redo), however often they are asked.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbSymbolTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Tables whose records name no owner, as in old files.
const char kTables[] = R"(  0
SECTION
  2
TABLES
  0
TABLE
  2
LTYPE
 70
3
  0
LTYPE
  2
ByLayer
 70
0
  0
LTYPE
  2
Continuous
 70
0
  0
LTYPE
  2
Dashed
 70
0
  0
ENDTAB
  0
TABLE
  2
LAYER
 70
2
  0
LAYER
  2
0
 70
0
 62
7
  6
Continuous
  0
LAYER
  2
Walls
 70
0
 62
1
  6
Continuous
  0
ENDTAB
  0
ENDSEC
)";

// A drawing of those tables and one line for each entry: its layer and line
// type names (null: no group).
QByteArray drawing(std::initializer_list<std::pair<const char*, const char*>> lines)
{
    QByteArray dxf(kTables);
    dxf += "  0\nSECTION\n  2\nENTITIES\n";
    for (const auto& [layer, linetype] : lines) {
        dxf += "  0\nLINE\n";
        if (layer)
            dxf += QByteArray("  8\n") + layer + "\n";
        if (linetype)
            dxf += QByteArray("  6\n") + linetype + "\n";
        dxf += " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n";
    }
    return dxf + "  0\nENDSEC\n  0\nEOF\n";
}

class EntityTableLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = DbTest::readDxf(drawing({{"Walls", nullptr}, {"walls", "DASHED"}, {"Missing", "Nowhere"}, {nullptr, nullptr}}));
        ASSERT_FALSE(db.isNull());
        OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
            entities.push_back(it->objectId());
        ASSERT_EQ(entities.size(), 4u);
    }

    OdDbObjectId record(const OdDbObjectId& tableId, const char* name) const
    {
        OdDbSymbolTablePtr table = tableId.safeOpenObject();
        return table->getAt(OdString(name));
    }
    OdDbObjectId layer(const char* name) const { return record(db->getLayerTableId(), name); }
    OdDbObjectId linetype(const char* name) const { return record(db->getLinetypeTableId(), name); }

    void rename(const OdDbObjectId& id, const char* name)
    {
        OdDbSymbolTableRecordPtr record = id.safeOpenObject(OdDb::kForWrite);
        record->setName(OdString(name));
    }
    OdDbObjectId addLayer(const char* name)
    {
        OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
        record->setName(OdString(name));
        return layers->add(record);
    }

    // Asks each entity twice, so that an answer kept from the first asking
    // is checked as well.
    void expectLayers(const std::vector<OdDbObjectId>& expected)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < entities.size(); ++i) {
                OdDbEntityPtr entity = entities[i].safeOpenObject();
                EXPECT_EQ(entity->layerId(), expected[i]) << "entity " << i << ", pass " << pass;
            }
    }

    OdDbDatabasePtr db;
    std::vector<OdDbObjectId> entities;
};

} // namespace

TEST_F(EntityTableLookupTest, NamesResolveWithoutRegardToCaseAndMissingOnesGiveNull)
{
    const OdDbObjectId walls = layer("Walls");
    ASSERT_FALSE(walls.isNull());
    expectLayers({walls, walls, OdDbObjectId(), layer("0")});

    const struct
    {
        size_t entity;
        const char* linetype;  // null: no record
    } cases[] = {{0, "ByLayer"}, {1, "Dashed"}, {2, nullptr}, {3, "ByLayer"}};
    for (const auto& c : cases) {
        OdDbEntityPtr entity = entities[c.entity].safeOpenObject();
        const OdDbObjectId expected = c.linetype ? linetype(c.linetype) : OdDbObjectId();
        EXPECT_EQ(entity->linetypeId(), expected) << "entity " << c.entity;
        EXPECT_EQ(entity->linetypeId(), expected) << "entity " << c.entity << ", asked again";
        if (c.linetype) {
            EXPECT_FALSE(expected.isNull());
        }
    }
}

TEST_F(EntityTableLookupTest, AnswersFollowRenamedAddedAndErasedRecords)
{
    const OdDbObjectId walls = layer("Walls");
    const OdDbObjectId zero = layer("0");
    expectLayers({walls, walls, OdDbObjectId(), zero});

    // A name asked for before its record existed.
    const OdDbObjectId missing = addLayer("MISSING");
    expectLayers({walls, walls, missing, zero});

    // The entities keep the old name, which now names nothing; a record that
    // takes the old name over is found instead.
    rename(walls, "Rooms");
    expectLayers({OdDbObjectId(), OdDbObjectId(), missing, zero});
    rename(missing, "wALLS");
    expectLayers({missing, missing, OdDbObjectId(), zero});

    ASSERT_EQ(missing.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    expectLayers({OdDbObjectId(), OdDbObjectId(), OdDbObjectId(), zero});

    // A line type renamed under an entity that names it, and back. The
    // records of this file name no owner, as in old files: their table is
    // found all the same.
    const OdDbObjectId dashed = linetype("Dashed");
    rename(dashed, "Hidden");
    OdDbEntityPtr second = entities[1].safeOpenObject();
    EXPECT_TRUE(second->linetypeId().isNull());
    rename(dashed, "Dashed");
    EXPECT_EQ(second->linetypeId(), dashed);
}

TEST_F(EntityTableLookupTest, UndoAndRedoOfTableChangesAreFollowed)
{
    const OdDbObjectId walls = layer("Walls");
    const OdDbObjectId zero = layer("0");
    expectLayers({walls, walls, OdDbObjectId(), zero});

    db->startUndoRecord();
    rename(walls, "Rooms");
    const OdDbObjectId missing = addLayer("Missing");
    expectLayers({OdDbObjectId(), OdDbObjectId(), missing, zero});

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        db->undo();
        expectLayers({walls, walls, OdDbObjectId(), zero});
        db->redo();
        expectLayers({OdDbObjectId(), OdDbObjectId(), missing, zero});
    }

    db->startUndoRecord();
    ASSERT_EQ(missing.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    expectLayers({OdDbObjectId(), OdDbObjectId(), OdDbObjectId(), zero});
    db->undo();
    expectLayers({OdDbObjectId(), OdDbObjectId(), missing, zero});
}

TEST_F(EntityTableLookupTest, AnEntityRenamedToAnotherLayerIsFollowed)
{
    const OdDbObjectId walls = layer("Walls");
    OdDbEntityPtr entity = entities[3].safeOpenObject(OdDb::kForWrite);
    EXPECT_EQ(entity->layerId(), layer("0"));
    entity->setLayer(walls);
    EXPECT_EQ(entity->layerId(), walls);
    entity->setLayer(OdString("0"));
    EXPECT_EQ(entity->layerId(), layer("0"));
}
