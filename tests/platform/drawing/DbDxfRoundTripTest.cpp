// DXF files read and written back: group by group the same, and what the
// database makes of them.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

QString fixture(const char* name)
{
    return dataPath(QStringLiteral("dxf/") + QLatin1String(name));
}

} // namespace

// The parameter is a file name under dxf/, handed to fixture(). The class body is empty because
// the cases share no state; TEST_P only needs a type to hang the parameter on.
class DbDxfRoundTripTest : public ::testing::TestWithParam<const char*>
{
};

// Goes round twice: the fixture against its first copy, then that copy against a second one made
// from it. compareDxf answers with text describing a difference, so the empty string means the two
// files agree.
TEST_P(DbDxfRoundTripTest, WritesBackWhatItRead)
{
    const QByteArray original = readAll(fixture(GetParam()));
    // Stops here with the file's name, so that a missing fixture does not show up as a reader's
    // error.
    ASSERT_FALSE(original.isEmpty()) << GetParam();
    OdDbDatabasePtr db = readDxf(original);
    const QByteArray written = writeDxf(db);
    EXPECT_EQ(compareDxf(original, written), std::string());

    // And once more from what was written.
    OdDbDatabasePtr again = readDxf(written);
    // Measured against the first copy, not the fixture: this catches anything the writer puts out
    // that the reader then loses or changes.
    EXPECT_EQ(compareDxf(written, writeDxf(again)), std::string());
}

// Each name becomes a test of its own, numbered by position: rich_2013.dxf is /0 and
// r12_no_handles.dxf is /3. Add new names at the end to keep those numbers.
INSTANTIATE_TEST_SUITE_P(Fixtures, DbDxfRoundTripTest,
                         ::testing::Values("rich_2013.dxf", "rich_2000.dxf", "unknown_classes.dxf", "r12_no_handles.dxf"));

TEST(DbDxfReadTest, RichDrawingContent)
{
    OdDbDatabasePtr db = readDxf(readAll(fixture("rich_2013.dxf")));
    EXPECT_EQ(db->originalFileVersion(), OdDb::vAC1027);
    EXPECT_EQ(db->getINSBASE(), OdGePoint3d(1.5, 2.5, 0));

    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject();
    // Asked for in small letters although the line further down gives its layer as WALLS: finding
    // a table record must not depend on case.
    OdDbLayerTableRecordPtr walls = layers->getAt(OdString("walls"), OdDb::kForRead);
    ASSERT_FALSE(walls.isNull());
    EXPECT_EQ(walls->colorIndex(), 3);
    OdDbLayerTableRecordPtr hidden = layers->getAt(OdString("HIDDEN_LAYER"), OdDb::kForRead);
    ASSERT_FALSE(hidden.isNull());
    EXPECT_TRUE(hidden->isOff());

    // The line on WALLS with its extended data and extension dictionary.
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    OdDbLinePtr line;
    // There is no break, so the last line on WALLS is the one kept. A second such line added to
    // the fixture would change what the checks below look at.
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
        if (OdDbLinePtr candidate = OdDbLine::cast(it->entity()))
            if (candidate->layer() == OdString("WALLS"))
                line = candidate;
    ASSERT_FALSE(line.isNull());
    EXPECT_EQ(line->endPoint(), OdGePoint3d(10, 5, 0));
    EXPECT_EQ(line->colorIndex(), 1);
    OdResBufPtr xdata = line->xData(OdString("ORLIX_TEST"));
    ASSERT_FALSE(xdata.isNull());
    // Extended data opens with the application's name, so the first value is in the second node.
    // The xrecord's chain below has no such head, and its first node is already the value.
    EXPECT_EQ(xdata->next()->getString(), OdString("tagged line"));
    OdDbDictionaryPtr xdict = line->extensionDictionary().safeOpenObject();
    OdDbXrecordPtr data = xdict->getAt(OdString("ORLIX_DATA"), OdDb::kForRead);
    ASSERT_FALSE(data.isNull());
    OdResBufPtr chain = data->rbChain();
    ASSERT_FALSE(chain.isNull());
    EXPECT_EQ(chain->getString(), OdString("kept"));

    // The block reference's attributes follow it.
    int references = 0;
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (entity->dxfName() != OdString("INSERT"))
            continue;
        ++references;
        // The attributes hang on the reference as subentities, with the closing SEQEND held by its
        // own id, so neither is counted as an entity of its own here.
        EXPECT_EQ(entity->subentityIds().size(), 2u);
        EXPECT_FALSE(entity->sequenceEndId().isNull());
    }
    // Without this count the loop would pass on a drawing whose reference had been lost.
    EXPECT_EQ(references, 1);

    // Layouts: Model, Layout1 and the one made by name.
    EXPECT_FALSE(db->findLayoutNamed(OdString("Second")).isNull());
    OdDbLayoutPtr second = db->findLayoutNamed(OdString("Second")).safeOpenObject();
    OdDbBlockTableRecordPtr secondBlock = second->getBlockTableRecordId().safeOpenObject();
    // A new iterator already stands on the first entity, so no step is needed; an empty block
    // would fail here.
    EXPECT_EQ(secondBlock->newIterator()->entity()->dxfName(), OdString("LINE"));
    OdDbBlockTableRecordPtr door = OdDbSymbolTablePtr(db->getBlockTableId().safeOpenObject())
                                       ->getAt(OdString("DOOR"), OdDb::kForRead);
    ASSERT_FALSE(door.isNull());
    EXPECT_TRUE(door->hasAttributeDefinitions());
}

TEST(DbDxfReadTest, UnknownClassesAreKept)
{
    OdDbDatabasePtr db = readDxf(readAll(fixture("unknown_classes.dxf")));
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    bool sawShape = false;
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
        OdDbProxyEntityPtr proxy = OdDbProxyEntity::cast(it->entity());
        // The cast gives null for entities of known classes, which are passed over; sawShape then
        // proves that at least one proxy was met.
        if (proxy.isNull())
            continue;
        sawShape = true;
        EXPECT_EQ(proxy->originalDxfName(), OdString("ORLIX_SHAPE"));
        EXPECT_EQ(proxy->originalClassName(), OdString("OrlixShape"));
        EXPECT_FALSE(proxy->xData(OdString("ACAD")).isNull());
    }
    EXPECT_TRUE(sawShape);
    OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().safeOpenObject();
    OdDbProxyObjectPtr widget = OdDbProxyObject::cast(nod->getAt(OdString("ORLIX_WIDGETS"), OdDb::kForRead));
    ASSERT_FALSE(widget.isNull());
    // The kept object still answers with the file's own type name, not with a name for proxies.
    EXPECT_EQ(widget->dxfName(), OdString("ORLIX_WIDGET"));
}

// The whole body is a try block, so an OdError from reading, opening or writing is reported with
// its description.
TEST(DbDxfReadTest, OldFileGetsHandlesAndStructure)
try {
    OdDbDatabasePtr db = readDxf(readAll(fixture("r12_no_handles.dxf")));
    EXPECT_EQ(db->originalFileVersion(), OdDb::vAC1009);
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    int lines = 0;
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
        OdDbLinePtr line = OdDbLine::cast(it->entity());
        // Asserted inside the loop: anything but a line in model space ends the test.
        ASSERT_FALSE(line.isNull());
        EXPECT_FALSE(line->objectId().getHandle().isNull());
        // The seed is the next handle to be given out. One at or above it could later be given to
        // a second object.
        EXPECT_LT(line->objectId().getHandle().value(), db->handseed().value());
        ++lines;
    }
    EXPECT_EQ(lines, 2);
    // Release 12 has no layout objects, so the reader has to make the current layout itself.
    EXPECT_FALSE(db->currentLayoutId().isNull());

    // Written as 2013, it has what that version needs; and reads back.
    const QByteArray modern = writeDxf(db, OdDb::vAC1027);
    OdDbDatabasePtr again = readDxf(modern);
    EXPECT_EQ(again->originalFileVersion(), OdDb::vAC1027);
    OdDbBlockTableRecordPtr ms2 = again->getModelSpaceId().safeOpenObject();
    OdDbLinePtr first = ms2->newIterator()->entity();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->endPoint(), OdGePoint3d(10, 0, 0));
    EXPECT_EQ(first->layer(), OdString("EDGES"));
} catch (const OdError& e) {
    FAIL() << e.description().toStdString();
}
