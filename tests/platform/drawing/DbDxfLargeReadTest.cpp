// Large drawings, whose ENTITIES and BLOCKS sections are read ahead on a
// second thread: the drawing, its order and the faults named are those of
// a reading on one thread.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdLargeBuffer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

using namespace DbTest;

namespace {

// Enough entities of padding to make a section worth reading ahead.
constexpr int kPadding = 14000;

QByteArray points(int count, OdUInt64 firstHandle, const char* owner)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += "  0\nPOINT\n  5\n" + QByteArray::number(firstHandle + OdUInt64(i), 16).toUpper() + "\n330\n" + owner
            + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n" + QByteArray::number(i) + ".5\n 20\n-2.25\n 30\n0.0\n";
    }
    return text;
}

// The rich fixture with padding after its first entity and inside its first
// block, and the handle seed moved past the handles added.
QByteArray padded(int count = kPadding)
{
    QByteArray dxf = readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf")));
    const OdUInt64 seed = 0xA6;
    const QByteArray seedText = "$HANDSEED\n  5\nA6\n";
    if (!dxf.contains(seedText))
        return QByteArray();
    dxf.replace(seedText, "$HANDSEED\n  5\n" + QByteArray::number(seed + 2 * count, 16).toUpper() + "\n");
    // After the first entity of ENTITIES (the line owned by model space, 17).
    const qsizetype entities = dxf.indexOf("\nENTITIES\n");
    const qsizetype second = dxf.indexOf("\n  0\n", dxf.indexOf("\n  0\n", entities) + 1);
    if (entities < 0 || second < 0)
        return QByteArray();
    dxf.insert(second + 1, points(count, seed, "17"));
    // Into the DOOR block (record 93), between its line and its attribute
    // definitions.
    const qsizetype door = dxf.indexOf("\n  2\nDOOR\n", dxf.indexOf("\nBLOCKS\n"));
    const qsizetype afterLine = dxf.indexOf("\n  0\n", dxf.indexOf("\n  0\n", door) + 1);
    if (door < 0 || afterLine < 0 || afterLine > entities)
        return QByteArray();
    dxf.insert(afterLine + 1, points(count, seed + count, "93"));
    return dxf;
}

} // namespace

TEST(DbDxfLargeReadTest, WritesBackWhatItRead)
{
    const QByteArray original = padded();
    ASSERT_GT(original.size(), 2 << 20);
    OdDbDatabasePtr db = readDxf(original);
    EXPECT_EQ(compareDxf(original, writeDxf(db)), std::string());

    // Model space lists its entities in file order, the padding included.
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    int points = 0;
    OdUInt64 last = 0;
    bool ordered = true;
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
        if (it->entity()->dxfName() != OdString("POINT"))
            continue;
        const OdUInt64 handle = it->objectId().getHandle().value();
        ordered = ordered && handle > last;
        last = handle;
        ++points;
    }
    EXPECT_EQ(points, kPadding);
    EXPECT_TRUE(ordered);
}

TEST(DbDxfLargeReadTest, FaultsNameTheirLine)
{
    const QByteArray good = padded();
    ASSERT_FALSE(good.isEmpty());
    const QByteArray entitiesMark = "\nENTITIES\n";
    struct Case
    {
        const char* name;
        QByteArray dxf;
        qsizetype faultAt;  // the byte where the faulty line starts
        const char* message;
    };
    std::vector<Case> cases;
    {
        // A coordinate that is no number, deep in the padding of ENTITIES.
        QByteArray dxf = good;
        const qsizetype at = dxf.indexOf("\n10000.5\n", dxf.indexOf(entitiesMark)) + 1;
        dxf.replace(at, 7, "1x000.5");
        cases.push_back({"bad number in ENTITIES", dxf, at, "needs a real value"});
    }
    {
        // The same in the padding of the block.
        QByteArray dxf = good;
        const qsizetype at = dxf.indexOf("\n9000.5\n", dxf.indexOf("\nBLOCKS\n")) + 1;
        dxf.replace(at, 6, "9z00.5");
        cases.push_back({"bad number in BLOCKS", dxf, at, "needs a real value"});
    }
    {
        // The file cut in the middle of ENTITIES.
        QByteArray dxf = good.left(good.indexOf("\n12000.5\n", good.indexOf(entitiesMark)) + 1);
        cases.push_back({"cut in ENTITIES", dxf, -1, "ends"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readDxf(c.dxf);
            ADD_FAILURE() << "read without a fault";
        } catch (const OdError& e) {
            const QString text = e.description().qString();
            EXPECT_TRUE(text.contains(QLatin1String(c.message))) << text.toStdString();
            if (c.faultAt >= 0) {
                const int line = int(c.dxf.left(c.faultAt).count('\n')) + 1;
                EXPECT_TRUE(text.startsWith(QStringLiteral("line %1:").arg(line))) << text.toStdString();
            }
        }
    }
}

namespace {

// How many whole pages from the end of list's items to the end of its room
// hold memory.
std::size_t pagesHeldPastTheEnd(const std::vector<void*>& list)
{
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(list.data() + list.size()) + page - 1) / page * page;
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(list.data() + list.capacity()) / page * page;
    if (to <= from)
        return 0;
    std::vector<unsigned char> resident((to - from) / page);
    if (::mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0)
        return SIZE_MAX;
    std::size_t held = 0;
    for (const unsigned char r : resident)
        held += r & 1;
    return held;
}

} // namespace

TEST(DbDxfLargeReadTest, RoomAheadInLargePagesKeepsItsItemsAndGivesBackWhatIsLeft)
{
    // A read that may bring a million more items to a long list: the room
    // spans several large pages, of which the items fill a part.
    std::vector<void*> list;
    for (std::size_t i = 0; i < 700000; ++i) {
        odReserveAhead(list, (std::size_t(1) << 20) - i);
        list.push_back(reinterpret_cast<void*>(i * 8 + 8));
    }
    ASSERT_GE(list.capacity(), std::size_t(1) << 20);
    const std::size_t heldBefore = pagesHeldPastTheEnd(list);
    odReleaseRoomAhead(list);
    EXPECT_EQ(pagesHeldPastTheEnd(list), 0u) << heldBefore << " pages held before";
    for (std::size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i], reinterpret_cast<void*>(i * 8 + 8)) << i;
    // Items added after it take the room given back, which reads as naught.
    const std::size_t room = list.capacity();
    while (list.size() < room)
        list.push_back(nullptr);
    EXPECT_EQ(list.capacity(), room);
    EXPECT_EQ(list[699999], reinterpret_cast<void*>(699999 * 8 + 8));
}

TEST(DbDxfLargeReadTest, RoomKeptAheadForALongListOfEntitiesIsGivenBackAfterTheRead)
{
    // Enough entities for the read to keep room ahead in model space's list.
    constexpr int kMany = 60000;
    const QByteArray original = padded(kMany);
    ASSERT_GT(original.size(), 8 << 20);
    OdDbDatabasePtr db = readDxf(original);
    EXPECT_EQ(compareDxf(original, writeDxf(db)), std::string());
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    const std::vector<OdDbStub*>& list = ms->entityStubs();
    ASSERT_GT(list.size(), std::size_t(kMany));
    ASSERT_GT(list.capacity(), list.size() + 4096);

    // No page past the last entity holds memory.
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(list.data() + list.size()) + page - 1) / page * page;
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(list.data() + list.capacity()) / page * page;
    ASSERT_GT(to, from);
    std::vector<unsigned char> resident((to - from) / page);
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(from), to - from, resident.data()), 0);
    std::size_t held = 0;
    for (const unsigned char r : resident)
        held += r & 1;
    EXPECT_EQ(held, 0u);

    // The room given back takes entities added after the read.
    const std::size_t before = list.size();
    OdDbPointPtr point = OdDbPoint::createObject();
    point->setPosition(OdGePoint3d(7.0, 8.0, 9.0));
    const OdDbObjectId added = ms->appendOdDbEntity(point);
    point.release();
    ms.release();
    OdDbBlockTableRecordPtr again = db->getModelSpaceId().safeOpenObject();
    ASSERT_EQ(again->entityStubs().size(), before + 1);
    EXPECT_EQ(again->entityStubs().back(), added.stub());
    const QByteArray written = writeDxf(db);
    EXPECT_TRUE(written.contains("\n 10\n7.0\n 20\n8.0\n 30\n9.0\n"));
}
