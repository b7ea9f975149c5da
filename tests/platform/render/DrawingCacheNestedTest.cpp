// Blocks inserted in blocks many times over: the display cache draws at most
// so many of the entities inside them for one reference and for one fill or
// refresh, says what it left out, and lets the user stop the drawing of
// them. The limits are made small here; the end-to-end scenario
// test_nested_blocks.py opens a drawing of a hundred million lines.

#include "render/CHmDrawingCache.h"
#include "render/CHmRegenAbort.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbDatabase.h"

#include "RenderTestDrawing.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using RenderTest::NewLine;

// K0 inserts K1 `fan` times, ... and K<levels> holds one line. The entities
// inside K0's blocks: c(levels) = 1, c(n) = fan * (1 + c(n + 1)).
OdDbObjectId NestedBlocks(RenderTest::Drawing& drawing, int levels, int fan = 10)
{
    OdDbObjectId inner = drawing.Block(("K" + std::to_string(levels)).c_str(),
                                       {NewLine(OdGePoint3d(0, 0, 0), OdGePoint3d(0.5, 0.5, 0), 3)});
    for (int n = levels - 1; n >= 0; --n) {
        const OdDbObjectId block = drawing.Block(("K" + std::to_string(n)).c_str(), {});
        OdDbBlockTableRecordPtr record = block.safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < fan; ++i) {
            OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
            reference->setBlockTableRecord(inner);
            reference->setPosition(OdGePoint3d(i * (n % 2 == 0 ? 1.0 : 0.0), i * (n % 2 == 0 ? 0.0 : 1.0), 0));
            record->appendOdDbEntity(reference);
        }
        inner = block;
    }
    return inner;
}

size_t Inside(int levels, int fan = 10)
{
    size_t count = 1;
    for (int n = levels - 1; n >= 0; --n)
        count = size_t(fan) * (1 + count);
    return count;
}

// The lines among the first `visits` entities met inside K0's blocks,
// walked depth first as the cache draws them.
size_t LinesWithin(int levels, size_t visits, int fan = 10)
{
    size_t left = visits;
    std::function<size_t(int)> walk = [&](int n) -> size_t {
        if (n == levels) {
            if (left == 0)
                return 0;
            --left;
            return 1;
        }
        size_t lines = 0;
        for (int i = 0; i < fan && left > 0; ++i) {
            --left;
            lines += walk(n + 1);
        }
        return lines;
    };
    return walk(0);
}

size_t Lines(const CHmDrawingCache& cache)
{
    size_t primitives = 0;
    for (uint32_t i = 0; i < cache.ItemCount(); ++i)
        primitives += cache.ItemAt(i).alive ? cache.ItemAt(i).primitiveCount : 0;
    return primitives;
}

// What the cache tells, and the limits, as a test leaves them.
struct Told
{
    QStringList lines;
    Told()
    {
        CHmRegenAbort::SetReport([this](const QString& text) { lines << text; });
    }
    ~Told()
    {
        CHmRegenAbort::SetReport(nullptr);
        CHmRegenAbort::SetCheck(nullptr);
        CHmDrawingCache::SetNestedLimits(0, 0, 0);
        CHmDrawingCache::SetFillThreads(0);
    }
};

TEST(DrawingCacheNested, AReferenceDrawsAtMostItsLimitAndTheFillSaysWhatWasLeftOut)
{
    RenderTest::Drawing drawing;
    const OdDbObjectId k0 = NestedBlocks(drawing, 3);
    ASSERT_EQ(Inside(3), 2110u);
    drawing.Insert(k0, OdGePoint3d(0, 0, 0), 1.0);
    for (int i = 0; i < 300; ++i)
        drawing.Line(OdGePoint3d(i, -5, 0), OdGePoint3d(i + 1, -6, 0));
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        Told told;
        CHmDrawingCache::SetFillThreads(threads, 64);
        {
            CHmDrawingCache whole(drawing.db.get());
            whole.Rebuild();
            EXPECT_EQ(Lines(whole), 1000u + 300u);
            EXPECT_TRUE(told.lines.isEmpty()) << told.lines.join('|').toStdString();
        }
        CHmDrawingCache::SetNestedLimits(500, 0);
        CHmDrawingCache cut(drawing.db.get());
        cut.Rebuild();
        // The first 500 entities met inside blocks; the plain lines are all
        // there.
        EXPECT_EQ(Lines(cut), 300u + LinesWithin(3, 500));
        ASSERT_EQ(told.lines.size(), 1) << told.lines.join('|').toStdString();
        EXPECT_TRUE(told.lines[0].startsWith(QStringLiteral(
            "Block K0 was not drawn in full: 1610 of the 2110 objects inside its blocks were left out")))
            << told.lines[0].toStdString();
        // A refresh that draws nothing tells nothing.
        told.lines.clear();
        OdGeExtents2d extents;
        cut.Extents(extents);
        EXPECT_TRUE(told.lines.isEmpty());
    }
}

TEST(DrawingCacheNested, AFillDrawsAtMostItsLimitOverAllItsReferencesAndAReferenceDrawnAgainIsCutAlike)
{
    RenderTest::Drawing drawing;
    const OdDbObjectId k0 = NestedBlocks(drawing, 3);
    OdDbObjectId last;
    for (int i = 0; i < 3; ++i)
        last = drawing.Insert(k0, OdGePoint3d(100.0 * i, 0, 0), 1.0);
    Told told;
    CHmDrawingCache::SetNestedLimits(2000, 3000);
    CHmDrawingCache cache(drawing.db.get());
    cache.Rebuild();
    // 2000 of the first, the 1000 left of the second, none of the third.
    EXPECT_EQ(Lines(cache), LinesWithin(3, 2000) + LinesWithin(3, 1000));
    ASSERT_EQ(told.lines.size(), 1) << told.lines.join('|').toStdString();
    EXPECT_TRUE(told.lines[0].startsWith(QStringLiteral("3 block references were not drawn in full, the first of "
                                                        "block K0: 3330 of the 6330 objects inside their blocks were "
                                                        "left out")))
        << told.lines[0].toStdString();
    // Moved, the last is drawn again within the limit of one reference.
    told.lines.clear();
    {
        OdDbBlockReferencePtr reference = last.safeOpenObject(OdDb::kForWrite);
        reference->setPosition(OdGePoint3d(500, 0, 0));
    }
    OdGeExtents2d extents;
    cache.Extents(extents);
    EXPECT_EQ(Lines(cache), 2 * LinesWithin(3, 2000) + LinesWithin(3, 1000));
    ASSERT_EQ(told.lines.size(), 1);
    EXPECT_TRUE(told.lines[0].startsWith(QStringLiteral("Block K0 was not drawn in full: 110 of the 2110")))
        << told.lines[0].toStdString();
}

TEST(DrawingCacheNested, ABlockInsideItselfEndsAtTheDepthLimit)
{
    RenderTest::Drawing drawing;
    const OdDbObjectId self = drawing.Block("SELF", {NewLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), 2)});
    for (int i = 0; i < 2; ++i) {
        OdDbBlockTableRecordPtr record = self.safeOpenObject(OdDb::kForWrite);
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(self);
        reference->setPosition(OdGePoint3d(i, 2, 0));
        record->appendOdDbEntity(reference);
    }
    drawing.Insert(self, OdGePoint3d(0, 0, 0), 1.0);
    Told told;
    CHmDrawingCache::SetNestedLimits(1000, 0);
    CHmDrawingCache cache(drawing.db.get());
    cache.Rebuild();
    EXPECT_GT(Lines(cache), 0u);
    ASSERT_EQ(told.lines.size(), 1);
    // Sixteen deep, two in each: 2 * (2^16 - 1) references and 2^16 - 1 lines.
    EXPECT_TRUE(told.lines[0].contains(QStringLiteral("of the 196605 objects"))) << told.lines[0].toStdString();
}

TEST(DrawingCacheNested, AStoppedRegenerationStopsInsideAReferenceAndSaysNoMore)
{
    RenderTest::Drawing drawing;
    const OdDbObjectId k0 = NestedBlocks(drawing, 5);
    drawing.Insert(k0, OdGePoint3d(0, 0, 0), 1.0);
    Told told;
    int asked = 0;
    // The fill asks as it begins, and is slow to be answered: inside the
    // reference the next question comes at once, and its answer stops it.
    CHmRegenAbort::SetCheck([&asked] {
        if (++asked > 1)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * CHmRegenAbort::kIntervalMs));
        return false;
    });
    CHmDrawingCache cache(drawing.db.get());
    {
        CHmRegenAbort abort;
        cache.Rebuild();
        EXPECT_TRUE(abort.Stopped());
    }
    EXPECT_GT(asked, 1);
    EXPECT_LT(Lines(cache), 100000u);
    // REGEN says it was stopped itself.
    EXPECT_TRUE(told.lines.isEmpty()) << told.lines.join('|').toStdString();
}

TEST(DrawingCacheNested, WithoutARegenerationTheUserMayStopTheBlocksOfALongFillButNotItsOtherEntities)
{
    RenderTest::Drawing drawing;
    const OdDbObjectId k0 = NestedBlocks(drawing, 3);
    drawing.Insert(k0, OdGePoint3d(0, 0, 0), 1.0);
    for (int i = 0; i < 300; ++i)
        drawing.Line(OdGePoint3d(i, -5, 0), OdGePoint3d(i + 1, -6, 0));
    drawing.Insert(k0, OdGePoint3d(0, 100, 0), 1.0);
    Told told;
    int begun = 0;
    CHmRegenAbort::SetCheck([] { return true; }, [&begun] { ++begun; });
    {
        // A fill that has not drawn many entities inside blocks yet is not
        // stopped.
        CHmDrawingCache cache(drawing.db.get());
        cache.Rebuild();
        EXPECT_EQ(Lines(cache), 2000u + 300u);
        EXPECT_EQ(begun, 0);
        EXPECT_TRUE(told.lines.isEmpty());
    }
    CHmDrawingCache::SetNestedLimits(0, 0, 1024);
    CHmDrawingCache cache(drawing.db.get());
    cache.Rebuild();
    // What the user did before does not count: the input is reset first.
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(Lines(cache), 300u + LinesWithin(3, 1024));
    ASSERT_EQ(told.lines.size(), 1) << told.lines.join('|').toStdString();
    EXPECT_EQ(told.lines[0].toStdString(), "The drawing of blocks was stopped: 2 block references, the first of "
                                           "block K0, are not drawn in full. REGEN draws them again.");
    // The next fill asks afresh.
    CHmRegenAbort::SetCheck([] { return false; });
    told.lines.clear();
    cache.Rebuild();
    EXPECT_EQ(Lines(cache), 2000u + 300u);
    EXPECT_TRUE(told.lines.isEmpty());
}

} // namespace
