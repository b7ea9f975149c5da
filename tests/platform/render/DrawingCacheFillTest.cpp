// The first fill of a block on several threads makes the cache a fill on one
// thread makes, on a drawing read from another program's file (so that its
// entities keep their data packed, as large drawings do).

#include "render/CHmDrawingCache.h"
#include "render/CHmRegenAbort.h"

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbText.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdStreamBuf.h"

#include "RenderTestDrawing.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace {

// Every kind the cache draws, many times over, on layers off, frozen and
// spelt in another case, in line types by layer, by block and dashed, with
// colours by block inside blocks.
const char* kWriteScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2010", setup=True)
doc.layers.add("Dashed", color=3, linetype="DASHED")
doc.layers.add("Off", color=4).off()
doc.layers.add("Frozen", color=5).freeze()
tag = doc.blocks.new("TAG")
tag.add_circle((0, 0), 1, dxfattribs={"color": 0})
tag.add_line((0, 0), (2, 1), dxfattribs={"linetype": "BYBLOCK"})
tag.add_text("in block", dxfattribs={"height": 0.5, "color": 0})
tag.add_attdef("NAME", (0, -1), dxfattribs={"height": 0.4})
msp = doc.modelspace()
for i in range(500):
    x = i * 10.0
    layer = ["0", "Dashed", "dashed", "Off", "Frozen"][i % 5]
    a = {"layer": layer}
    msp.add_line((x, 0), (x + 5, 3), dxfattribs=a)
    msp.add_circle((x, 10), 2, dxfattribs=dict(a, color=i % 256))
    msp.add_arc((x, 20), 3, 10, 200, dxfattribs=a)
    msp.add_lwpolyline([(x, 30, 0, 0, 0.5), (x + 3, 31), (x + 4, 35)], format="xyseb", close=(i % 2 == 0), dxfattribs=a)
    msp.add_text("T%d" % i, dxfattribs=dict(a, height=1.5, rotation=i % 90)).set_placement((x, 40))
    msp.add_mtext("first\\Psecond %d" % i, dxfattribs=dict(a, char_height=1.0)).set_location((x, 50))
    msp.add_point((x, 60), dxfattribs=a)
    msp.add_line((x, 70), (x, 75), dxfattribs={"linetype": "DASHED"})
    if i % 10 == 0:
        msp.add_blockref("TAG", (x, 80), dxfattribs=dict(a, color=i % 7 + 1)).add_auto_attribs({"NAME": "N%d" % i})
        msp.add_linear_dim(base=(x, 95), p1=(x, 90), p2=(x + 8, 90)).render()
        msp.add_ellipse((x, 100), major_axis=(3, 1), ratio=0.5)
        msp.add_spline([(x, 110), (x + 2, 113), (x + 4, 109), (x + 6, 112)])
        msp.add_line((x, 120), (x + 1, 121), dxfattribs={"invisible": 1})
    looks = dict(a, true_color=(i * 7919) % 0x1000000, lineweight=[-3, -2, -1, 0, 35, 211][i % 6],
                 transparency=[0x2000000 | (i % 256), 0x1000000][i % 2], ltscale=[1.0, 0.5, 3.0][i % 3],
                 linetype=["BYLAYER", "BYBLOCK", "DASHED", "Continuous"][i % 4])
    if i % 4 == 1:
        del looks["true_color"]
        looks["color"] = [0, 256, 3][i % 3]
    msp.add_line((x, 130), (x + 1, 131), dxfattribs=looks)
doc.saveas(sys.argv[1])
)";

// What the cache holds, item by item, with the pools read through the items:
// where in the pools a primitive stands is no part of it.
struct Snapshot
{
    std::vector<CHmDrawingCache::Item> items;
    std::vector<CHmDrawingCache::Primitive> primitives;
    std::vector<std::vector<OdGePoint2d>> points;
    std::vector<QString> texts;
    std::vector<CHmDrawingCache::Curve> curves;
    std::vector<OdDbObjectId> layers;
};

Snapshot Take(const CHmDrawingCache& cache,
              const std::function<bool(const CHmDrawingCache::Item&)>& leftOut = nullptr)
{
    Snapshot s;
    for (uint32_t i = 0; i < cache.ItemCount(); ++i) {
        CHmDrawingCache::Item item = cache.ItemAt(i);
        if (leftOut && leftOut(item))
            continue;
        for (uint32_t k = 0; k < item.primitiveCount; ++k) {
            CHmDrawingCache::Primitive p = cache.PrimitiveAt(item.firstPrimitive + k);
            if (p.kind == CHmDrawingCache::kText) {
                const CHmDrawingCache::TextLine& t = cache.Text(p);
                s.texts.push_back(QStringLiteral("%1@%2,%3,%4,%5,%6,%7,%8")
                                      .arg(t.text)
                                      .arg(t.origin.x)
                                      .arg(t.origin.y)
                                      .arg(t.height)
                                      .arg(t.Direction().x)
                                      .arg(t.quad[2].x)
                                      .arg(t.quad[2].y)
                                      .arg(s.primitives.size()));
            } else if (p.kind == CHmDrawingCache::kCurve) {
                s.curves.push_back(cache.CurveOf(p));
            } else {
                s.points.emplace_back(cache.Points(p), cache.Points(p) + p.count);
            }
            p.first = 0;
            s.primitives.push_back(p);
        }
        item.firstPrimitive = 0;
        s.items.push_back(item);
    }
    for (uint16_t i = 0; i < cache.LayerCount(); ++i)
        s.layers.push_back(cache.LayerAt(i).id);
    return s;
}

// Empty ranges (an empty vector's data may be null) are the same.
bool SameBytes(const void* a, const void* b, size_t size)
{
    return size == 0 || std::memcmp(a, b, size) == 0;
}

struct ThreadsReset
{
    ~ThreadsReset() { CHmDrawingCache::SetFillThreads(0); }
};

// What a fill on one thread puts into a cache of the drawing's model space.
Snapshot FilledOnOneThread(OdDbDatabase* db)
{
    CHmDrawingCache::SetFillThreads(1);
    const CHmDrawingCache alone(db);
    return Take(alone);
}

// The drawing of kWriteScript, written by ezdxf and read; null (and the
// test skipped) without ezdxf.
OdDbDatabasePtr ReadMixedDrawing(const char* folder)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        return OdDbDatabasePtr();
    const QString path = OrlixTest::MakeFolder(QString::fromLatin1(folder)) + QStringLiteral("/mixed.dxf");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(kWriteScript), path});
    EXPECT_TRUE(process.waitForFinished(120000) && process.exitCode() == 0) << process.readAll().toStdString();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdMemoryStream::createNew(file.readAll()));
    return db;
}

// The groups an entity's look is read from in one walk are those its own
// getters read, one by one.
TEST(DrawingCacheFill, AnEntitysGroupsFoundInOneWalkAreThoseItsGettersFind)
{
    OdDbDatabasePtr db = ReadMixedDrawing("cache-groups");
    if (db.isNull())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    static const int codes[] = {8, 6, 62, 420, 370, 440, 48, 60, 100, 102, 999};
    constexpr size_t count = sizeof(codes) / sizeof(codes[0]);
    size_t entities = 0, trueColours = 0, weights = 0, transparent = 0, scaled = 0, invisible = 0;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    // Hidden here (the file's writer leaves the group out): these then hold
    // groups of their own, the others still the file's.
    size_t n = 0;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        if (n++ % 9 == 0)
            OdDbEntity::cast(it->objectId().openObject(OdDb::kForWrite))->setVisibility(OdDb::kInvisible);
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        const OdDxfGroup* found[count];
        entity->findGroups(OdDbEntity::kMarker, codes, count, found);
        ++entities;
        const auto number = [&](size_t k, OdInt64 otherwise) { return found[k] ? found[k]->toInt() : otherwise; };
        const auto text = [&](size_t k, const char* otherwise) {
            return found[k] ? found[k]->toString() : QString::fromLatin1(otherwise);
        };
        ASSERT_EQ(text(0, "0"), entity->layerSpelling());
        ASSERT_EQ(text(1, "ByLayer"), entity->linetypeSpelling());
        OdCmEntityColor colour;
        if (found[3])
            colour.setRGB(OdUInt8(found[3]->toInt() >> 16), OdUInt8(found[3]->toInt() >> 8), OdUInt8(found[3]->toInt()));
        else
            colour.setColorIndex(OdInt16(number(2, OdCmEntityColor::kACIbyLayer)));
        ASSERT_EQ(colour.color(), entity->entityColor().color());
        ASSERT_EQ(number(4, OdDb::kLnWtByLayer), entity->lineWeight());
        ASSERT_EQ(found[5] ? OdCmTransparency::serializeIn(OdUInt32(found[5]->toInt())).serializeOut()
                           : OdCmTransparency().serializeOut(),
                  entity->transparency().serializeOut());
        ASSERT_EQ(found[6] ? found[6]->toDouble() : 1.0, entity->linetypeScale());
        ASSERT_EQ(number(7, 0) != 0, entity->visibility() == OdDb::kInvisible);
        // A marker ends the section; blocks of their own are passed over.
        ASSERT_EQ(found[8], nullptr);
        ASSERT_EQ(found[10], nullptr);
        trueColours += found[3] != nullptr;
        weights += found[4] != nullptr;
        transparent += found[5] != nullptr;
        scaled += found[6] != nullptr;
        invisible += found[7] != nullptr;
    }
    EXPECT_GT(entities, 4000u);
    EXPECT_GT(trueColours, 300u);
    EXPECT_GT(weights, 400u);
    EXPECT_GT(transparent, 400u);
    EXPECT_GT(scaled, 300u);
    EXPECT_GT(invisible, 50u);
}

// The two hold the same items drawn the same, wherever in the pools they
// stand when samePlaces is false.
// The entities of model space a command changes; attributes left out, as
// they move with their references.
std::vector<OdDbObjectId> ChangeableIds(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        if (!it->objectId().openObject()->isKindOf(OdDbAttribute::desc()))
            ids.push_back(it->objectId());
    return ids;
}

// The index and the place order find the items meeting each box, as a
// walk of all the items does.
void ExpectFoundWhereTheyAre(CHmDrawingCache& shared, std::initializer_list<CHmBox> boxes)
{
    for (const CHmBox& box : boxes) {
        std::vector<uint32_t> walked, queried, placed;
        shared.ItemsMeeting(box, walked);
        shared.Query(box, queried);
        std::sort(walked.begin(), walked.end());
        std::sort(queried.begin(), queried.end());
        EXPECT_EQ(queried, walked);
        if (shared.PlacedSlotsMeeting(box, placed)) {
            for (uint32_t& slot : placed)
                slot = shared.ItemInSlot(slot).number;
            std::sort(placed.begin(), placed.end());
            EXPECT_EQ(placed, walked);
        }
    }
}

// count lines, perRow a row, of seven colours; a text on every other
// (short texts kept in the record, long ones beside it) and a circle on
// every third.
void AddLinesTextsAndCircles(RenderTest::Drawing& drawing, int count, int perRow)
{
    for (int i = 0; i < count; ++i) {
        const double x = i % perRow;
        const double y = i / perRow;
        drawing.Line(OdGePoint3d(x, y, 0), OdGePoint3d(x + 0.5, y + 0.25, 0), i % 7);
        if (i % 2 == 0) {
            const std::string text = (i % 4 == 0 ? "T" : "a text too long to keep inline ") + std::to_string(i);
            drawing.Text(OdGePoint3d(x, y + 0.5, 0), 0.2, text.c_str(), i % 5);
        }
        if (i % 3 == 0)
            drawing.Circle(OdGePoint3d(x + 0.25, y + 0.25, 0), 0.2, i % 9);
    }
}

void ExpectSameContent(const Snapshot& one, const Snapshot& several, const CHmDrawingCache& shared, bool samePlaces)
{
    ASSERT_EQ(several.items.size(), one.items.size());
    for (size_t i = 0; i < one.items.size(); ++i) {
        const CHmDrawingCache::Item& a = one.items[i];
        const CHmDrawingCache::Item& b = several.items[i];
        ASSERT_TRUE(a.id == b.id && a.alive == b.alive && a.compound == b.compound && a.layer == b.layer
                    && (!samePlaces || a.firstPrimitive == b.firstPrimitive) && a.primitiveCount == b.primitiveCount
                    && SameBytes(&a.bounds, &b.bounds, sizeof(CHmBox)))
            << "item " << i;
        // The layer is the one the entity names, however it spells it.
        OdDbEntityPtr entity = OdDbEntity::cast(b.id.openObject());
        if (!b.alive && entity.isNull())
            continue; // erased
        ASSERT_FALSE(entity.isNull());
        ASSERT_EQ(shared.LayerAt(b.layer).id, entity->layerId()) << "item " << i;
    }
    ASSERT_EQ(several.primitives.size(), one.primitives.size());
    for (size_t i = 0; i < one.primitives.size(); ++i) {
        const CHmDrawingCache::Primitive& a = one.primitives[i];
        const CHmDrawingCache::Primitive& b = several.primitives[i];
        // The threads share one table of styles: each primitive reads back
        // the look it was drawn with.
        ASSERT_TRUE(a.first == b.first && a.count == b.count && a.colour == b.colour && a.layer == b.layer
                    && a.linetype == b.linetype && a.kind == b.kind && a.mask == b.mask && a.weight == b.weight
                    && a.opacity == b.opacity)
            << "primitive " << i;
    }
    EXPECT_EQ(several.points, one.points);
    EXPECT_EQ(several.texts, one.texts);
    ASSERT_EQ(several.curves.size(), one.curves.size());
    EXPECT_TRUE(
        SameBytes(several.curves.data(), one.curves.data(), one.curves.size() * sizeof(CHmDrawingCache::Curve)));
    EXPECT_EQ(several.layers, one.layers);
}

TEST(DrawingCacheFill, SeveralThreadsFillTheCacheOneThreadFills)
{
    OdDbDatabasePtr db = ReadMixedDrawing("cache-fill");
    if (db.isNull())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";

    ThreadsReset reset;
    const Snapshot one = FilledOnOneThread(db.get());
    CHmDrawingCache::SetFillThreads(4, 64);
    CHmDrawingCache shared(db.get());
    const Snapshot several = Take(shared);

    // The drawing holds what the comparison is about.
    size_t texts = 0, curves = 0, compounds = 0, hidden = 0;
    for (const CHmDrawingCache::Item& item : one.items) {
        compounds += item.compound;
        const CHmDrawingCache::Layer& layer = shared.LayerAt(item.layer);
        hidden += layer.off || layer.frozen;
    }
    size_t weighted = 0, seeThrough = 0;
    std::set<std::tuple<OdUInt32, uint16_t, uint16_t, uint8_t, uint8_t>> looks;
    for (const CHmDrawingCache::Primitive& p : one.primitives) {
        texts += p.kind == CHmDrawingCache::kText;
        curves += p.kind == CHmDrawingCache::kCurve;
        weighted += p.weight != 0 && p.weight != CHmDrawingCache::kWeightByLayer;
        seeThrough += p.opacity != 0 && p.opacity != 255;
        looks.emplace(p.colour, p.layer, p.linetype, p.weight, p.opacity);
    }
    ASSERT_GT(one.items.size(), 4000u);
    EXPECT_GT(weighted, 100u);
    EXPECT_GT(seeThrough, 100u);
    EXPECT_GT(looks.size(), 300u) << "primitives drawn in many different looks";
    EXPECT_GT(texts, 1000u);
    EXPECT_GT(curves, 1000u);
    EXPECT_EQ(compounds, 100u) << "references and dimensions";
    EXPECT_GT(hidden, 1000u);
    ExpectSameContent(one, several, shared, true);

    // The cache filled on several threads keeps up with changes as before.
    const uint32_t last = uint32_t(shared.LastItem());
    OdDbEntityPtr entity = OdDbEntity::cast(shared.ItemAt(last).id.openObject(OdDb::kForWrite));
    entity->erase();
    entity.release();
    EXPECT_LT(shared.LastItem(), int64_t(last));
}

// What the runs keep in pools of their own (here everything: the cache's
// pools take none of their batches) is joined into the cache's a slice at a
// time, each slice's memory given back once copied (texts moved up what is
// left of their part): the cache holds what one thread fills, with slices
// of the usual size and with slices of a few elements, the parts large
// enough to lie in pages of their own; on two threads, the runs' points,
// curves and texts large enough to lie in huge pages.
TEST(DrawingCacheFill, PartsJoinedASliceAtATimeHoldWhatOneThreadFills)
{
    RenderTest::Drawing drawing;
    AddLinesTextsAndCircles(drawing, 40000, 200);
    ThreadsReset reset;
    struct SliceReset
    {
        ~SliceReset()
        {
            CHmDrawingCache::SetJoinSlice(0);
            CHmDrawingCache::SetFillBatches(0);
        }
    } sliceReset;
    const Snapshot one = FilledOnOneThread(drawing.db.get());
    ASSERT_EQ(one.items.size(), 40000u + 20000u + 13334u);
    ASSERT_EQ(one.texts.size(), 20000u);

    const std::pair<unsigned, size_t> cases[] = {{4, 0}, {4, 65536}, {4, 4096}, {2, 0}};
    for (const auto& [threads, slice] : cases) {
        SCOPED_TRACE(std::to_string(threads) + " threads, slice " + std::to_string(slice));
        CHmDrawingCache::SetJoinSlice(slice);
        CHmDrawingCache::SetFillBatches(0, 1);
        CHmDrawingCache::SetFillThreads(threads, 64);
        CHmDrawingCache shared(drawing.db.get());
        ExpectSameContent(one, Take(shared), shared, true);
    }
}

// A fill the user stops (CHmRegenAbort) ends between entities, on one
// thread or on several: the cache holds the items of fewer entities, each
// as a whole fill makes it, and the next fill holds them all again.
TEST(DrawingCacheFill, AFillTheUserStopsHoldsFewerItemsEachWholeUntilTheNextFill)
{
    RenderTest::Drawing drawing;
    AddLinesTextsAndCircles(drawing, 40000, 200);
    ThreadsReset reset;
    struct CheckReset
    {
        ~CheckReset() { CHmRegenAbort::SetCheck(nullptr); }
    } checkReset;
    const Snapshot one = FilledOnOneThread(drawing.db.get());
    CHmRegenAbort::SetCheck([] { return true; });
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        CHmDrawingCache::SetFillThreads(threads, 64);
        CHmDrawingCache shared(drawing.db.get());
        {
            CHmRegenAbort abort;
            shared.Rebuild();
            EXPECT_TRUE(abort.Stopped());
        }
        const Snapshot stopped = Take(shared);
        // How far the other runs get before they see the stop depends on the
        // machine's load; that they stopped short is what counts.
        EXPECT_LT(stopped.items.size(), one.items.size());
        size_t primitive = 0;
        for (const CHmDrawingCache::Item& item : stopped.items) {
            const auto whole = std::find_if(one.items.begin(), one.items.end(),
                                            [&](const CHmDrawingCache::Item& made) { return made.id == item.id; });
            ASSERT_NE(whole, one.items.end());
            EXPECT_EQ(item.primitiveCount, whole->primitiveCount);
            primitive += item.primitiveCount;
        }
        EXPECT_EQ(primitive, stopped.primitives.size());
        // Without a stop, the next fill is whole.
        shared.Rebuild();
        ExpectSameContent(one, Take(shared), shared, true);
    }
}

// The runs of a fill put what they draw into the cache's pools a batch at a
// time, each where it claims room, and keep in pools of their own what the
// cache's have no room left for, joined after the runs: the cache holds what
// one thread fills, item for item, with batches of the usual size, with
// batches of a few elements (the runs' batches interleaved in every pool),
// with room for only some of the batches (the runs keep the rest, some of
// them after a batch claimed room in one pool and found none in another),
// and with room for none.
TEST(DrawingCacheFill, BatchesPutIntoTheCachesPoolsHoldWhatOneThreadFills)
{
    RenderTest::Drawing drawing;
    AddLinesTextsAndCircles(drawing, 12000, 120);
    ThreadsReset reset;
    struct BatchesReset
    {
        ~BatchesReset() { CHmDrawingCache::SetFillBatches(0); }
    } batchesReset;
    const Snapshot one = FilledOnOneThread(drawing.db.get());
    ASSERT_EQ(one.items.size(), 12000u + 6000u + 4000u);
    ASSERT_EQ(one.texts.size(), 6000u);

    struct Case
    {
        const char* name;
        size_t elements;
        size_t room;
    };
    const Case cases[] = {
        {"usual batches", 0, 0},
        {"batches of a few elements", 5, 0},
        {"room for some of the batches", 7, 9000},
        {"room for none", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHmDrawingCache::SetFillBatches(c.elements, c.room);
        CHmDrawingCache::SetFillThreads(4, 64);
        CHmDrawingCache shared(drawing.db.get());
        ExpectSameContent(one, Take(shared), shared, true);
        ExpectFoundWhereTheyAre(shared, {CHmBox{10.0f, 10.0f, 30.0f, 40.0f}, CHmBox{-1.0f, -1.0f, 200.0f, 200.0f}});
    }
}

// The compaction lays the points, the curves and the primitives out in place
// order where they lie, along the cycles of where each goes: every item reads
// back the points, curves and texts of a cache left in the drawing's order,
// on one thread and on several, and after a fill whose hatches were drawn
// again (dead points among the live ones).
TEST(DrawingCacheFill, PointsAndPrimitivesLaidOutInPlaceAreThoseOfTheDrawingsOrder)
{
    OdDbDatabasePtr db = ReadMixedDrawing("cache-fill-in-place");
    if (db.isNull())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    ThreadsReset reset;
    struct PlacingReset
    {
        ~PlacingReset() { CHmDrawingCache::SetPlacing(true); }
    } placingReset;
    CHmDrawingCache::SetFillThreads(1);
    CHmDrawingCache::SetPlacing(false);
    auto unplaced = std::make_unique<CHmDrawingCache>(db.get());
    const Snapshot inDrawingsOrder = Take(*unplaced);
    unplaced.reset();
    CHmDrawingCache::SetPlacing(true);
    ASSERT_GT(inDrawingsOrder.points.size(), 3000u) << "primitives of points";

    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        CHmDrawingCache::SetFillThreads(threads, 64);
        const uint64_t before = CHmDrawingCache::PoolsLaidInPlace();
        CHmDrawingCache placed(db.get());
        placed.Refresh();
        EXPECT_EQ(CHmDrawingCache::PoolsLaidInPlace() - before, 3u)
            << "the points, the curves and the primitives were laid out in place";
        // The slots are not the drawing's order: the points moved.
        size_t moved = 0;
        for (uint32_t slot = 0; slot < placed.ItemCount(); ++slot)
            moved += placed.ItemInSlot(slot).number != slot;
        EXPECT_GT(moved, placed.ItemCount() / 2);
        ExpectSameContent(inDrawingsOrder, Take(placed), placed, false);
        // The points pool holds the live points alone, one after another in
        // the place order.
        size_t points = 0;
        uint32_t next = 0;
        bool inOrder = true;
        // And the primitives pool the items' primitives, in the same order.
        size_t primitives = 0;
        bool primitivesInOrder = true;
        // And the curves pool the curves' words, in the same order.
        uint32_t nextCurve = 0;
        bool curvesInOrder = true;
        for (uint32_t slot = 0; slot < placed.ItemCount(); ++slot) {
            const CHmDrawingCache::Item& item = placed.ItemInSlot(slot);
            primitivesInOrder = primitivesInOrder && item.firstPrimitive == primitives;
            primitives += item.primitiveCount;
            for (uint32_t k = 0; k < item.primitiveCount; ++k) {
                const CHmDrawingCache::Primitive p = placed.PrimitiveAt(item.firstPrimitive + k);
                if (p.kind == CHmDrawingCache::kCurve) {
                    curvesInOrder = curvesInOrder && p.first == nextCurve;
                    nextCurve = p.first + p.count;
                }
                if (p.kind == CHmDrawingCache::kText || p.kind == CHmDrawingCache::kCurve)
                    continue;
                inOrder = inOrder && p.first == next;
                next = p.first + p.count;
                points += p.count;
            }
        }
        EXPECT_TRUE(inOrder);
        EXPECT_TRUE(primitivesInOrder);
        EXPECT_TRUE(curvesInOrder);
        EXPECT_GT(nextCurve, 0u) << "curves";
        for (const CHmDrawingCache::MemoryPart& part : placed.MemoryParts()) {
            if (std::string(part.name) == "points") {
                EXPECT_EQ(part.bytes, points * sizeof(OdGePoint2d));
            }
        }
    }
}

// A command that changes many entities (moves, recolours and erases them)
// has their items drawn again on threads: the cache then holds what one
// thread draws, and what a cache filled afresh holds.
TEST(DrawingCacheFill, ChangesOfManyEntitiesAreDrawnOnThreadsAsOnOne)
{
    OdDbDatabasePtr db = ReadMixedDrawing("cache-change");
    if (db.isNull())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    ThreadsReset reset;
    CHmDrawingCache::SetFillThreads(1);
    CHmDrawingCache alone(db.get());
    CHmDrawingCache shared(db.get());
    ASSERT_GT(alone.ItemCount(), 4000u);
    ASSERT_EQ(shared.ItemCount(), alone.ItemCount());

    const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(1000.0, -500.0, 0.0));
    const std::vector<OdDbObjectId> ids = ChangeableIds(db.get());
    for (size_t i = 0; i < ids.size(); ++i) {
        OdDbEntityPtr entity = ids[i].safeOpenObject(OdDb::kForWrite);
        if (i % 7 == 3) {
            entity->erase();
            continue;
        }
        entity->transformBy(move);
        if (i % 5 == 1)
            entity->setColorIndex(OdInt16(i % 255 + 1));
    }
    CHmDrawingCache::SetFillThreads(1);
    alone.Refresh();
    CHmDrawingCache::SetFillThreads(4, 64);
    shared.Refresh();
    const Snapshot one = Take(alone);
    const Snapshot several = Take(shared);
    ExpectSameContent(one, several, shared, false);

    // Alive items as a cache filled now has them (it has no dead ones).
    // Attributes are left out: a reference's attribute that changed gets an
    // item of its own, on one thread as on several, which a fill does not
    // give it.
    CHmDrawingCache::SetFillThreads(1);
    CHmDrawingCache fresh(db.get());
    const auto gone = [](const CHmDrawingCache::Item& item) {
        return !item.alive || item.id.openObject(OdDb::kForRead, true)->isKindOf(OdDbAttribute::desc());
    };
    const Snapshot now = Take(fresh, gone);
    const Snapshot changed = Take(shared, gone);
    ExpectSameContent(now, changed, shared, false);

    // The index finds the moved entities where they went.
    std::vector<uint32_t> walked, queried;
    const CHmBox box = CHmBox::Around(OdGePoint2d(900, -600), OdGePoint2d(2500, -300));
    shared.ItemsMeeting(box, walked);
    shared.Query(box, queried);
    std::sort(walked.begin(), walked.end());
    std::sort(queried.begin(), queried.end());
    EXPECT_EQ(queried, walked);
    EXPECT_GT(walked.size(), 1000u);
}

} // namespace

namespace {

// A change of many entities, made to a drawing: the entities' ids, the
// attributes of references left out (they move with their references).
struct ManyChange
{
    const char* name;
    // Whether the cache lays the items out in place order.
    bool placing;
    // Whether the refresh lays the pools out anew (most of them dead, or
    // many items with their geometry brought back into the place order),
    // or puts the items drawn again after the others.
    enum Lay { kGrown, kLaidOutUnlessRewritten, kLaidOut } lay;
    std::function<void(OdDbDatabase*, const std::vector<OdDbObjectId>&)> change;
    // A change made and refreshed before the one timed, if any.
    std::function<void(OdDbDatabase*, const std::vector<OdDbObjectId>&)> earlier = nullptr;
};

void MoveEach(const std::vector<OdDbObjectId>& ids, const std::function<bool(size_t)>& which, double dx, double dy)
{
    const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(dx, dy, 0.0));
    for (size_t i = 0; i < ids.size(); ++i)
        if (which(i))
            OdDbEntityPtr(ids[i].safeOpenObject(OdDb::kForWrite))->transformBy(move);
}

void ColourEach(const std::vector<OdDbObjectId>& ids, const std::function<bool(size_t)>& which)
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (which(i))
            OdDbEntityPtr(ids[i].safeOpenObject(OdDb::kForWrite))->setColorIndex(OdInt16(i % 6 + 1));
}

void EraseEach(const std::vector<OdDbObjectId>& ids, const std::function<bool(size_t)>& which)
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (which(i))
            OdDbEntityPtr(ids[i].safeOpenObject(OdDb::kForWrite))->erase();
}

} // namespace

// A refresh after a change of most entities lays every pool out anew from
// the items drawn again on threads and the others: the cache holds what a
// cache that drew each changed entity again on one thread holds, item for
// item, and what a cache filled afresh holds; the index finds the items
// where they went. A change of a few keeps the cheap path.
TEST(DrawingCacheFill, ChangesOfMostEntitiesLaidOutAnewAreThoseOfOneThreadAndOfAFreshFill)
{
    OdDbDatabasePtr read = ReadMixedDrawing("cache-lay-out");
    if (read.isNull())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    OdMemoryStreamPtr written = OdMemoryStream::createNew();
    read->writeFile(written, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
    read.release();

    const auto all = [](size_t) { return true; };
    const ManyChange cases[] = {
        {"every entity moved", true, ManyChange::kLaidOutUnlessRewritten,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) { MoveEach(ids, all, 1000.0, -500.0); }},
        {"every entity coloured", true, ManyChange::kLaidOutUnlessRewritten,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) { ColourEach(ids, all); }},
        {"most moved, some left, some erased", true, ManyChange::kLaidOutUnlessRewritten,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) {
             EraseEach(ids, [](size_t i) { return i % 7 == 3; });
             MoveEach(ids, [](size_t i) { return i % 7 != 3 && i % 5 != 0; }, -300.0, 700.0);
         }},
        {"every entity moved, no place order", false, ManyChange::kLaidOutUnlessRewritten,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) { MoveEach(ids, all, 1000.0, -500.0); }},
        {"every entity moved, then undone", true, ManyChange::kLaidOutUnlessRewritten,
         [&](OdDbDatabase* db, const std::vector<OdDbObjectId>& ids) {
             MoveEach(ids, all, 1000.0, -500.0);
             db->startUndoRecord();
             db->undo();
         }},
        {"half erased, then undone", true, ManyChange::kGrown,
         [&](OdDbDatabase* db, const std::vector<OdDbObjectId>& ids) {
             EraseEach(ids, [](size_t i) { return i % 2 == 0; });
             db->startUndoRecord();
             db->undo();
         }},
        {"a tenth moved", true, ManyChange::kGrown,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) {
             MoveEach(ids, [](size_t i) { return i % 10 == 4; }, 50.0, 50.0);
         }},
        // The entities brought back by the undo are drawn again after the
        // ERASE was refreshed: nothing dead, but half the items, with half
        // the geometry, back in the place order.
        {"half erased and refreshed, then undone", true, ManyChange::kLaidOut,
         [&](OdDbDatabase* db, const std::vector<OdDbObjectId>&) {
             db->startUndoRecord();
             db->undo();
         },
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) {
             EraseEach(ids, [](size_t i) { return i % 2 == 0; });
         }},
        // A seventh of the items displaced, with no geometry: placed anew,
        // the pools left as they are.
        {"a seventh erased", true, ManyChange::kGrown,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) {
             EraseEach(ids, [](size_t i) { return i % 7 == 2; });
         }},
    };
    ThreadsReset reset;
    // Drawn again over the old primitives, where the entities keep their
    // shape (see EntitiesDrawnAgainInTheirShapeAreRewrittenWhereTheyLay),
    // or not, which has the pools laid out anew.
    for (const bool rewriting : {false, true})
    for (const ManyChange& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (rewriting ? ", rewritten where they lay" : ""));
        CHmDrawingCache::SetRewriting(rewriting);
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        db->readFile(OdMemoryStream::createNew(written->bytes()), false, nullptr);
        db->startUndoRecord();
        CHmDrawingCache::SetPlacing(c.placing);
        CHmDrawingCache::SetFillThreads(1);
        CHmDrawingCache alone(db.get());
        CHmDrawingCache::SetFillThreads(4, 64);
        CHmDrawingCache shared(db.get());
        ASSERT_GT(alone.ItemCount(), 4000u);
        ASSERT_EQ(shared.ItemCount(), alone.ItemCount());
        ASSERT_EQ(shared.IsPlaced(), c.placing);

        const std::vector<OdDbObjectId> ids = ChangeableIds(db.get());
        if (c.earlier) {
            c.earlier(db.get(), ids);
            CHmDrawingCache::SetFillThreads(1);
            alone.Refresh();
            CHmDrawingCache::SetFillThreads(4, 64);
            shared.Refresh();
            db->startUndoRecord();
        }
        c.change(db.get(), ids);
        CHmDrawingCache::SetFillThreads(1);
        alone.Refresh();
        CHmDrawingCache::SetFillThreads(4, 64);
        const uint64_t before = CHmDrawingCache::ChangesLaidOutAnew();
        shared.Refresh();
        // Most cases keep most entities' shapes: rewritten, none is laid
        // out anew.
        const bool laidOut =
            c.lay == ManyChange::kLaidOut || (c.lay == ManyChange::kLaidOutUnlessRewritten && !rewriting);
        EXPECT_EQ(CHmDrawingCache::ChangesLaidOutAnew() - before, laidOut ? 1u : 0u);
        // No frame reads more than an eighth of the items apart from the
        // place order: beyond that they are placed anew.
        if (shared.IsPlaced()) {
            EXPECT_LE(shared.DisplacedItemCount() * 8, shared.PlacedItemCount());
        }
        ExpectSameContent(Take(alone), Take(shared), shared, false);

        // Alive items as a cache filled now has them; attributes left out
        // (see ChangesOfManyEntitiesAreDrawnOnThreadsAsOnOne).
        CHmDrawingCache fresh(db.get());
        const auto gone = [](const CHmDrawingCache::Item& item) {
            return !item.alive || item.id.openObject(OdDb::kForRead, true)->isKindOf(OdDbAttribute::desc());
        };
        ExpectSameContent(Take(fresh, gone), Take(shared, gone), shared, false);
        OdGeExtents2d extents, freshExtents;
        ASSERT_TRUE(shared.Extents(extents));
        ASSERT_TRUE(fresh.Extents(freshExtents));
        EXPECT_TRUE(extents.minPoint() == freshExtents.minPoint() && extents.maxPoint() == freshExtents.maxPoint());

        // The index and the place order find the items where they are.
        ExpectFoundWhereTheyAre(shared, {CHmBox::Around(OdGePoint2d(900, -600), OdGePoint2d(2500, -300)),
                                         CHmBox::Around(OdGePoint2d(-100, -100), OdGePoint2d(1500, 60)),
                                         CHmBox::Around(OdGePoint2d(-400, 650), OdGePoint2d(2000, 900))});
        CHmDrawingCache::SetPlacing(true);
    }
    CHmDrawingCache::SetRewriting(true);
}

namespace {

// Every text line of the cache as its bytes (the numbers exactly, which the
// snapshot prints to six places), item by item in the drawing's order.
std::vector<std::string> ExactTexts(const CHmDrawingCache& cache,
                                    const std::function<bool(const CHmDrawingCache::Item&)>& leftOut)
{
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < cache.ItemCount(); ++i) {
        const CHmDrawingCache::Item& item = cache.ItemAt(i);
        if (leftOut(item))
            continue;
        for (uint32_t k = 0; k < item.primitiveCount; ++k) {
            const CHmDrawingCache::Primitive p = cache.PrimitiveAt(item.firstPrimitive + k);
            if (p.kind != CHmDrawingCache::kText)
                continue;
            const CHmDrawingCache::TextLine t = cache.Text(p);
            std::string bytes = t.text.toStdString();
            for (const OdGePoint2d& point : {t.origin, t.end, t.quad[0], t.quad[1], t.quad[2], t.quad[3]})
                bytes.append(reinterpret_cast<const char*>(&point), sizeof(point));
            for (const OdGeVector2d& axis : {t.xAxis, t.yAxis})
                bytes.append(reinterpret_cast<const char*>(&axis), sizeof(axis));
            bytes.append(reinterpret_cast<const char*>(&t.height), sizeof(t.height));
            bytes += char('0' + t.horizontal);
            bytes += char('0' + t.vertical);
            texts.push_back(bytes);
        }
    }
    return texts;
}

// Kinds the mixed drawing lacks: hatches solid and patterned, polylines
// with widths, a wipeout (whose fill and frame share their points), and
// texts longer than a text record holds inline.
void AddOtherKinds(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    for (int i = 0; i < 300; ++i) {
        const double x = 20.0 * i;
        OdDbHatchPtr hatch = OdDbHatch::createObject();
        hatch->setPattern(OdDbHatch::kPreDefined, OdString(i % 2 ? "SOLID" : "ANSI31"));
        OdGePoint2dArray square;
        for (const auto& [dx, dy] : {std::pair{0.0, 200.0}, {12.0, 200.0}, {12.0, 212.0}, {0.0, 212.0}})
            square.append(OdGePoint2d(x + dx, dy));
        hatch->appendLoop(OdDbHatch::kExternal, square, OdGeDoubleArray());
        hatch->setColorIndex(
            OdInt16(i % 3 == 0 ? int(OdCmEntityColor::kACIbyLayer) : i % 3 == 1 ? int(OdCmEntityColor::kACIbyBlock) : 5));
        model->appendOdDbEntity(hatch);

        OdDbPolylinePtr wide = OdDbPolyline::createObject();
        wide->addVertexAt(0, OdGePoint2d(x, 230.0), i % 4 == 0 ? 0.7 : 0.0);
        wide->addVertexAt(1, OdGePoint2d(x + 6.0, 233.0));
        wide->addVertexAt(2, OdGePoint2d(x + 9.0, 229.0));
        if (i % 2)
            wide->setConstantWidth(0.8);
        else
            wide->setWidthsAt(0, 0.2, 1.5);
        model->appendOdDbEntity(wide);

        OdDbTextPtr text = OdDbText::createObject();
        text->setPosition(OdGePoint3d(x, 250.0, 0.0));
        text->setHeight(2.0);
        text->setTextString(OdString(i % 2 ? "a text of more letters than lie inline" : "short"));
        model->appendOdDbEntity(text);

        if (i % 50 == 0) {
            OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
            wipeout->setOrientation(OdGePoint3d(x, 260.0, 0.0), OdGeVector3d(10.0, 0.0, 0.0), OdGeVector3d(0.0, 6.0, 0.0));
            model->appendOdDbEntity(wipeout);
        }
    }
}

} // namespace

// A refresh after a change that keeps most entities' shapes (a move, a
// colour, their undo and redo, other words of the same texts) writes each
// entity drawn again over its old primitives where they lie: the cache then
// holds what a cache that drew each changed entity again on one thread
// holds, item for item, and what a cache filled afresh holds, texts to the
// last bit; the index and the place order find the items where they went.
// Entities whose shape changed (erased, widths given, a vertex more) take
// the other paths beside them.
TEST(DrawingCacheFill, EntitiesDrawnAgainInTheirShapeAreRewrittenWhereTheyLay)
{
    OdDbDatabasePtr read = ReadMixedDrawing("cache-rewrite");
    if (read.isNull())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    AddOtherKinds(read.get());
    OdMemoryStreamPtr written = OdMemoryStream::createNew();
    read->writeFile(written, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
    read.release();

    const auto all = [](size_t) { return true; };
    const auto colourAll = [](const std::vector<OdDbObjectId>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) {
            OdDbEntityPtr entity = ids[i].safeOpenObject(OdDb::kForWrite);
            entity->setColorIndex(OdInt16(i % 4 == 0 ? int(OdCmEntityColor::kACIbyLayer)
                                          : i % 4 == 1 ? int(OdCmEntityColor::kACIbyBlock)
                                                       : int(i % 6 + 1)));
        }
    };
    const auto transform = [](const std::vector<OdDbObjectId>& ids, double dx, double dy) {
        OdDbObjectIdArray array;
        for (const OdDbObjectId& id : ids)
            array.push_back(id);
        odDbTransformEntities(array, OdGeMatrix3d::translation(OdGeVector3d(dx, dy, 0.0)));
    };
    struct Case
    {
        const char* name;
        // Whether most items are rewritten (else a few at least).
        bool most;
        std::function<void(OdDbDatabase*, const std::vector<OdDbObjectId>&)> change;
    };
    const Case cases[] = {
        {"every entity moved", true,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) { MoveEach(ids, all, 1000.0, -500.0); }},
        {"every entity moved as MOVE moves them", true,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) { transform(ids, 10.0, 10.0); }},
        {"every entity coloured, by layer and by block too", true,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) { colourAll(ids); }},
        {"every entity moved, then undone", true,
         [&](OdDbDatabase* db, const std::vector<OdDbObjectId>& ids) {
             transform(ids, 0.1, 1e7);
             db->startUndoRecord();
             db->undo();
         }},
        {"every entity moved and coloured, undone and redone", true,
         [&](OdDbDatabase* db, const std::vector<OdDbObjectId>& ids) {
             transform(ids, -3.25, 7.5);
             colourAll(ids);
             db->startUndoRecord();
             db->undo();
             db->redo();
         }},
        {"texts given other words, long and short", false,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) {
             for (size_t i = 0; i < ids.size(); ++i) {
                 OdDbTextPtr text = OdDbText::cast(ids[i].openObject(OdDb::kForWrite));
                 if (!text.isNull())
                     text->setTextString(OdString(i % 3 ? "now a much longer text than before" : "Wx"));
             }
             transform(ids, 5.0, 5.0);
         }},
        {"polylines given widths or a vertex more, the others moved", false,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) {
             for (size_t i = 0; i < ids.size(); ++i) {
                 OdDbPolylinePtr polyline = OdDbPolyline::cast(ids[i].openObject(OdDb::kForWrite));
                 if (polyline.isNull())
                     continue;
                 if (i % 3 == 0)
                     polyline->setConstantWidth(0.0);
                 else if (i % 3 == 1)
                     polyline->addVertexAt(0, OdGePoint2d(-5.0, -5.0));
                 else
                     polyline->setWidthsAt(0, 0.5, 0.1);
             }
             transform(ids, 2.0, -2.0);
         }},
        {"most moved, a seventh erased", true,
         [&](OdDbDatabase*, const std::vector<OdDbObjectId>& ids) {
             EraseEach(ids, [](size_t i) { return i % 7 == 3; });
             MoveEach(ids, [](size_t i) { return i % 7 != 3; }, -300.0, 700.0);
         }},
    };
    ThreadsReset reset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        db->readFile(OdMemoryStream::createNew(written->bytes()), false, nullptr);
        db->startUndoRecord();
        CHmDrawingCache::SetFillThreads(1);
        CHmDrawingCache alone(db.get());
        CHmDrawingCache::SetFillThreads(4, 64);
        CHmDrawingCache shared(db.get());
        ASSERT_GT(alone.ItemCount(), 4000u);
        ASSERT_EQ(shared.ItemCount(), alone.ItemCount());

        const std::vector<OdDbObjectId> ids = ChangeableIds(db.get());
        c.change(db.get(), ids);
        CHmDrawingCache::SetFillThreads(1);
        alone.Refresh();
        CHmDrawingCache::SetFillThreads(4, 64);
        const uint64_t before = CHmDrawingCache::ItemsRewritten();
        const uint64_t laidBefore = CHmDrawingCache::ChangesLaidOutAnew();
        shared.Refresh();
        const uint64_t rewritten = CHmDrawingCache::ItemsRewritten() - before;
        if (c.most) {
            EXPECT_GT(rewritten * 2, ids.size());
            EXPECT_EQ(CHmDrawingCache::ChangesLaidOutAnew() - laidBefore, 0u);
        } else {
            EXPECT_GT(rewritten, 1000u);
        }
        const auto none = [](const CHmDrawingCache::Item&) { return false; };
        ExpectSameContent(Take(alone), Take(shared), shared, false);
        EXPECT_EQ(ExactTexts(alone, none), ExactTexts(shared, none));

        // Alive items as a cache filled now has them; attributes left out
        // (see ChangesOfManyEntitiesAreDrawnOnThreadsAsOnOne).
        CHmDrawingCache fresh(db.get());
        const auto gone = [](const CHmDrawingCache::Item& item) {
            return !item.alive || item.id.openObject(OdDb::kForRead, true)->isKindOf(OdDbAttribute::desc());
        };
        ExpectSameContent(Take(fresh, gone), Take(shared, gone), shared, false);
        EXPECT_EQ(ExactTexts(fresh, gone), ExactTexts(shared, gone));
        OdGeExtents2d extents, freshExtents;
        ASSERT_TRUE(shared.Extents(extents));
        ASSERT_TRUE(fresh.Extents(freshExtents));
        EXPECT_TRUE(extents.minPoint() == freshExtents.minPoint() && extents.maxPoint() == freshExtents.maxPoint());

        // The index and the place order find the items where they are.
        ExpectFoundWhereTheyAre(shared, {CHmBox::Around(OdGePoint2d(900, -600), OdGePoint2d(2500, -300)),
                                         CHmBox::Around(OdGePoint2d(-100, -100), OdGePoint2d(1500, 60)),
                                         CHmBox::Around(OdGePoint2d(0, 190), OdGePoint2d(3000, 270)),
                                         CHmBox::Around(OdGePoint2d(-400, 650), OdGePoint2d(2000, 900))});
    }
}

namespace {

// Finds the one pattern file it is given, by the pattern's name.
class PatternServices : public OdDbHostAppServices
{
public:
    QString file;
    OdString findFileQuietly(const OdString& fileName, OdRxObject*, FindFileHint) override
    {
        return QString(fileName).compare(QStringLiteral("LOOKLINES"), Qt::CaseInsensitive) == 0 ? OdString(file)
                                                                                                  : OdString();
    }
};

// The primitives each item has, in order.
std::vector<uint32_t> PrimitiveCounts(CHmDrawingCache& cache)
{
    std::vector<uint32_t> items;
    cache.AllItems(items);
    std::vector<uint32_t> counts;
    for (uint32_t index : items)
        counts.push_back(cache.ItemAt(index).primitiveCount);
    return counts;
}

} // namespace

TEST(DrawingCacheFill, HatchesTakeTheUsersPatternFilledOnThreadsAsOnOne)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("cache-fill-pattern"));
    QFile file(folder + QStringLiteral("/looklines.pat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("*LOOKLINES\n0, 0,0, 0,5\n");
    file.close();
    OdStaticRxObject<PatternServices> services;
    services.file = file.fileName();

    // Squares 20 across: lines 5 apart cross each three times; our own
    // pattern crosses it more often.
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    {
        OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 200; ++i) {
            OdDbHatchPtr hatch = OdDbHatch::createObject();
            hatch->setPattern(OdDbHatch::kPreDefined, OdString(i % 2 ? "LOOKLINES" : "NOWHERE"));
            OdGePoint2dArray square;
            const double x = 30.0 * i;
            for (const auto& [dx, dy] : {std::pair{0.0, 0.5}, {20.0, 0.5}, {20.0, 20.5}, {0.0, 20.5}})
                square.append(OdGePoint2d(x + dx, dy));
            hatch->appendLoop(OdDbHatch::kExternal, square, OdGeDoubleArray());
            model->appendOdDbEntity(hatch);
        }
    }
    ThreadsReset reset;
    CHmDrawingCache::SetFillThreads(1);
    auto alone = std::make_unique<CHmDrawingCache>(db.get());
    const std::vector<uint32_t> one = PrimitiveCounts(*alone);
    const Snapshot drawnAlone = Take(*alone);
    alone.reset();
    CHmDrawingCache::SetFillThreads(4, 16);
    CHmDrawingCache shared(db.get());
    EXPECT_EQ(PrimitiveCounts(shared), one);
    // The hatches drawn again here with the file's pattern lie among those
    // the threads drew with ours, every line where one thread puts it.
    ExpectSameContent(drawnAlone, Take(shared), shared, true);
    // The same where the items are not placed: the hatches drawn again left
    // dead points among the live ones, which the layout in place drops.
    CHmDrawingCache::SetPlacing(false);
    CHmDrawingCache unplaced(db.get());
    unplaced.Refresh();
    CHmDrawingCache::SetPlacing(true);
    ExpectSameContent(drawnAlone, Take(unplaced), unplaced, false);
    ASSERT_EQ(one.size(), 200u);
    EXPECT_EQ(one[1], 4u) << "lines at 5, 10, 15 and 20";
    EXPECT_GT(one[0], 4u) << "our own pattern";
}
