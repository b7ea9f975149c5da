// Objects read from a file share their database's memory blocks: an object
// someone still holds outlives both a new read into its database and the
// database itself, with its data intact.

#include "DbTestSupport.h"

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbObjectArena.h"
#include "drawing/OdLargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

TEST(DbObjectArenaTest, ALaneToldToExpectManyObjectsTakesAHugePageAtOnceAndHoldsThemAsAnyLane)
{
    // 20 000 objects of 48 bytes take 1.3 MB: a lane grows to them through
    // blocks of 64 KB to 1 MB, or takes one block of a huge page when told.
    constexpr int kObjects = 20000;
    constexpr std::size_t kLane = 3;
    enum class Told { Nothing, Many, WithRoomLeft };
    for (const Told told : {Told::Nothing, Told::Many, Told::WithRoomLeft}) {
        SCOPED_TRACE(int(told));
        OdDbObjectArena* arena = OdDbObjectArena::create();
        std::vector<void*> objects;
        {
            const OdDbObjectArena::Scope scope(arena, kLane);
            if (told == Told::Many)
                arena->expectInLane(kLane, kOdLargestBlock);
            objects.push_back(OdDbObjectArena::allocate(48));
            const std::size_t first = arena->memoryBytes();
            if (told == Told::WithRoomLeft) {
                // The lane's block has room for that: no block is taken.
                arena->expectInLane(kLane, 4096);
                objects.push_back(OdDbObjectArena::allocate(48));
                EXPECT_EQ(arena->memoryBytes(), first);
            }
            EXPECT_EQ(first, told == Told::Many ? kOdLargestBlock : std::size_t(64 * 1024));
            while (objects.size() < std::size_t(kObjects))
                objects.push_back(OdDbObjectArena::allocate(48));
        }
        if (told == Told::Many) {
            EXPECT_EQ(arena->memoryBytes(), kOdLargestBlock);
        } else {
            EXPECT_LT(arena->memoryBytes(), kOdLargestBlock);
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(objects[i]) % alignof(std::max_align_t), 0u) << i;
            std::memset(objects[i], int(i & 0xff), 48);
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto* bytes = static_cast<const unsigned char*>(objects[i]);
            ASSERT_TRUE(bytes[0] == (i & 0xff) && bytes[47] == (i & 0xff)) << i;
        }
        arena->trimLane(kLane);
        for (void* object : objects)
            OdDbObjectArena::deallocate(object);
        arena->release();
    }
}
