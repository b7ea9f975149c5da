// A database's records keep no address of their database: each finds it
// from the segment of the blocks it lies in. Every record of every database
// finds its own, across block sizes, segment ends and reused nodes.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbStubAllocator.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

OdDbObjectId addLine(OdDbBlockTableRecord* space, double at)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(space->database());
    line->setEndPoint(OdGePoint3d(at, 1, 0));
    return space->appendOdDbEntity(line);
}

using Records = std::deque<OdDbStub, OdDbStubAllocator<OdDbStub>>;

// Stand-ins for databases: only their addresses are compared.
OdDbDatabase* fakeDatabase(int n)
{
    static char places[4];
    return reinterpret_cast<OdDbDatabase*>(places + n);
}

// The first record whose database is not the one given, or -1.
long firstStranger(const Records& records, const OdDbDatabase* db)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (static_cast<OdDbDatabase*>(records[i].m_pDb) != db)
            return long(i);
    return -1;
}

TEST(DbStubPool, EveryRecordFindsItsDatabaseThroughEveryBlockSize)
{
    static_assert(sizeof(OdDbStub) == 32, "a record takes 32 bytes");
    Records first;
    Records second;
    first.get_allocator().pool()->setDatabase(fakeDatabase(1));
    second.get_allocator().pool()->setDatabase(fakeDatabase(2));
    // Enough records for blocks of every size up to the largest and several
    // of those, made by turns so that the two pools' blocks interleave.
    const size_t count = 300000;
    for (size_t i = 0; i < count; ++i) {
        first.emplace_back().m_handle = i;
        if (i % 3 == 0)
            second.emplace_back().m_handle = i;
    }
    EXPECT_GE(first.size() * sizeof(OdDbStub), 4 * kOdLargestBlock);
    EXPECT_EQ(firstStranger(first, fakeDatabase(1)), -1);
    EXPECT_EQ(firstStranger(second, fakeDatabase(2)), -1);
    for (size_t i = 0; i < count; i += 997)
        EXPECT_EQ(first[i].m_handle, i);

    // No record crosses from one segment into the next.
    for (const OdDbStub& stub : first) {
        const auto from = reinterpret_cast<std::uintptr_t>(&stub);
        EXPECT_EQ(from / kOdDbStubSegment, (from + sizeof(OdDbStub) - 1) / kOdDbStubSegment);
        EXPECT_GE(from % kOdDbStubSegment, OdDbStubPool::kSegmentHeader);
    }

    // Nodes given back and taken again (records dropped and made anew)
    // still find their database, once its pages were given back too.
    first.resize(1000);
    first.get_allocator().pool()->trim();
    for (size_t i = 0; i < count; ++i)
        first.emplace_back().m_handle = i;
    EXPECT_EQ(firstStranger(first, fakeDatabase(1)), -1);
}

TEST(DbStubPool, ObjectsOfDrawingsSideBySideNameTheirOwn)
{
    OdDbDatabasePtr a = oddbCreateDatabase(nullptr, true);
    OdDbDatabasePtr b = oddbCreateDatabase(nullptr, true);
    OdDbBlockTableRecordPtr spaceA = a->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr spaceB = b->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    std::vector<OdDbObjectId> ofA;
    std::vector<OdDbObjectId> ofB;
    for (int i = 0; i < 5000; ++i) {
        ofA.push_back(addLine(spaceA, i));
        ofB.push_back(addLine(spaceB, i));
    }
    spaceA.release();
    spaceB.release();
    for (size_t i = 0; i < ofA.size(); ++i) {
        ASSERT_EQ(ofA[i].database(), a.get()) << i;
        ASSERT_EQ(ofB[i].database(), b.get()) << i;
        ASSERT_EQ(ofA[i].safeOpenObject()->database(), a.get()) << i;
    }
}

} // namespace
