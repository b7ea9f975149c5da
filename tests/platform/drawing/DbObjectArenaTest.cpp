// Objects read from a file share their database's memory blocks: an object
// someone still holds outlives both a new read into its database and the
// database itself, with its data intact.

#include "DbTestSupport.h"

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbLine.h"

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

OdDbLinePtr firstLine(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
        if (OdDbLinePtr line = OdDbLine::cast(it->entity()))
            return line;
    return OdDbLinePtr();
}

} // namespace

TEST(DbObjectArenaTest, HeldObjectsOutliveTheirDatabase)
{
    const QByteArray dxf = readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf")));
    ASSERT_FALSE(dxf.isEmpty());
    enum class Then { ReadAgain, Destroy };
    for (const Then then : {Then::ReadAgain, Then::Destroy}) {
        SCOPED_TRACE(then == Then::ReadAgain ? "read again" : "destroyed");
        OdDbDatabasePtr db = readDxf(dxf);
        OdDbLinePtr line = firstLine(db);
        ASSERT_FALSE(line.isNull());
        const OdGePoint3d end = line->endPoint();
        const OdString layer = line->layer();
        if (then == Then::ReadAgain)
            db->readFile(OdMemoryStream::createNew(dxf));
        else
            db.release();
        // The object left its database but kept its data.
        EXPECT_FALSE(line->isDBRO());
        EXPECT_EQ(line->endPoint(), end);
        OdDbLinePtr copy = OdDbLine::cast(line->clone());
        ASSERT_FALSE(copy.isNull());
        EXPECT_EQ(copy->endPoint(), end);
        if (db) {
            EXPECT_EQ(firstLine(db)->layer(), layer);
        }
    }
}

namespace {

class GoodbyeCounter : public OdDbDatabaseReactor
{
public:
    int goodbyes = 0;
    void goodbye(const OdDbDatabase*) override { ++goodbyes; }
};

} // namespace

TEST(DbObjectArenaTest, ADatabaseDestroyedAsTheProcessEndsSaysGoodbyeAndLetsHeldObjectsGo)
{
    const QByteArray dxf = readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf")));
    ASSERT_FALSE(dxf.isEmpty());
    OdDbDatabasePtr db = readDxf(dxf);
    OdDbLinePtr line = firstLine(db);
    ASSERT_FALSE(line.isNull());
    const OdGePoint3d end = line->endPoint();
    OdStaticRxObject<GoodbyeCounter> counter;
    db->addReactor(&counter);

    oddbLeaveMemoryToProcessEnd();
    db.release();
    oddbLeaveMemoryToProcessEnd(false);

    EXPECT_EQ(counter.goodbyes, 1);
    // The held object left its database with its data, as in a usual end.
    EXPECT_FALSE(line->isDBRO());
    EXPECT_EQ(line->endPoint(), end);
    OdDbLinePtr copy = OdDbLine::cast(line->clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy->endPoint(), end);
}
