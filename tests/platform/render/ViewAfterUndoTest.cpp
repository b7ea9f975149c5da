// A view whose cache followed a step on most of a drawing read from a file
// and its undo and redo draws what a cache filled afresh draws, pixel for
// pixel: the items of the changed entities drawn again on threads, all at
// once, take the places of the old ones in the drawing's order.

#include "RenderTestDrawing.h"
#include "RenderTestPictures.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSolid.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdStreamBuf.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using RenderTest::Differences;
using RenderTest::Drawing;

namespace {

// Both the followed cache and the fresh one draw on several threads from a
// few hundred entities on, as a large drawing does.
struct ThreadsFromFewEntities
{
    ThreadsFromFewEntities() { CHmDrawingCache::SetFillThreads(4, 64); }
    ~ThreadsFromFewEntities() { CHmDrawingCache::SetFillThreads(0); }
};

struct Viewed
{
    std::shared_ptr<CHmDrawingCache> cache;
    std::unique_ptr<CHmView> view;

    explicit Viewed(OdDbDatabase* db)
        : cache(std::make_shared<CHmDrawingCache>(db)), view(std::make_unique<CHmView>(cache))
    {
        view->SetBackground(Qt::black);
        view->SetDeviceSize(QSize(320, 300));
    }
};

// Overlapping entities of colours 1 to 6 over 200 units square, written to
// DXF and read back, so that they wait on their packed groups as a large
// drawing's do (or, not read back, made here).
OdDbDatabasePtr StrewnDrawing(int count, bool readBack = true)
{
    Drawing drawing;
    std::mt19937 random(11);
    const auto coordinate = [&] { return std::uniform_real_distribution<double>(-100.0, 100.0)(random); };
    const auto size = [&](double most) { return std::uniform_real_distribution<double>(0.2, most)(random); };
    const auto colour = [&] { return std::uniform_int_distribution<int>(1, 6)(random); };
    for (int i = 0; i < count; ++i) {
        const double x = coordinate();
        const double y = coordinate();
        switch (i % 6) {
        case 0:
            drawing.Line(OdGePoint3d(x, y, 0), OdGePoint3d(x + size(20.0) - 10.0, y + size(20.0), 0), colour());
            break;
        case 1:
            drawing.Circle(OdGePoint3d(x, y, 0), size(12.0), colour());
            break;
        case 2:
            drawing.Arc(OdGePoint3d(x, y, 0), size(12.0), size(3.0), size(6.0), colour());
            break;
        case 3: {
            OdDbSolidPtr solid = OdDbSolid::createObject();
            const double w = size(8.0);
            const double h = size(8.0);
            const OdGePoint3d corners[] = {{x, y, 0}, {x + w, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}};
            for (OdUInt16 c = 0; c < 4; ++c)
                solid->setPointAt(c, corners[c]);
            drawing.Append(solid.get(), colour());
            break;
        }
        case 4:
            drawing.Text(OdGePoint3d(x, y, 0), size(8.0), "Room 12", colour());
            break;
        default: {
            OdDbPolylinePtr polyline = OdDbPolyline::createObject();
            for (unsigned v = 0; v < 4; ++v)
                polyline->addVertexAt(v, OdGePoint2d(x + v * size(4.0), y + (v % 2) * size(4.0)), v == 1 ? 0.5 : 0.0);
            drawing.Append(polyline.get(), colour());
            break;
        }
        }
    }
    if (!readBack)
        return drawing.db;
    OdMemoryStreamPtr written = OdMemoryStream::createNew();
    drawing.db->writeFile(written, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
    OdDbDatabasePtr read = oddbCreateDatabase(nullptr, false);
    read->readFile(OdMemoryStream::createNew(written->bytes()), false, nullptr);
    return read;
}

OdDbObjectIdArray ModelSpace(OdDbDatabase* db)
{
    OdDbObjectIdArray ids;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

struct Case
{
    const char* name;
    int count;
    // Whether the view draws between the step and its undo (a user watching)
    // or only after both (a script): then every entity is heard of twice.
    bool drawnBetween;
    // The step erases one entity in so many (none: 0) besides moving the
    // others.
    unsigned erasedEvery;
};

} // namespace

TEST(ViewAfterUndo, ACacheThatFollowedAStepOnMostEntitiesAndItsUndoDrawsAsAFreshOne)
{
    const ThreadsFromFewEntities threads;
    const Case cases[] = {
        {"moved, drawn between", 3000, true, 0},
        {"moved, drawn after undo only", 3000, false, 0},
        {"moved and erased, drawn between", 3000, true, 7},
        {"moved and erased, drawn after undo only", 3000, false, 7},
        // Its undo brings half the items back into the place order.
        {"half erased, the rest moved, drawn between", 3000, true, 2},
        {"a few moved", 40, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbDatabasePtr db = StrewnDrawing(c.count);
        db->startUndoRecord();
        Viewed followed(db.get());
        ASSERT_TRUE(followed.view->ZoomExtents());
        const QImage read = followed.view->Image().copy();
        // Compared with a cache filled afresh in the same window.
        const auto fresh = [&] {
            Viewed afresh(db.get());
            afresh.view->SetView(followed.view->Center(), followed.view->FieldHeight());
            return afresh.view->Image().copy();
        };
        EXPECT_EQ(Differences(read, fresh()), 0) << "as read";

        // Most entities moved across the drawing (into other cells of the
        // place order), a few of them moved again, some erased.
        const OdDbObjectIdArray all = ModelSpace(db.get());
        OdDbObjectIdArray most;
        OdDbObjectIdArray again;
        for (unsigned i = 0; i < all.size(); ++i) {
            if (c.erasedEvery > 0 && i % c.erasedEvery == c.erasedEvery / 2)
                OdDbEntity::cast(all[i].openObject(OdDb::kForWrite))->erase();
            else if (i % 9 != 0)
                most.push_back(all[i]);
            if (i % 11 == 1)
                again.push_back(all[i]);
        }
        odDbTransformEntities(most, OdGeMatrix3d::translation(OdGeVector3d(-30.0, 45.0, 0.0)));
        odDbTransformEntities(again, OdGeMatrix3d::translation(OdGeVector3d(12.5, -3.0, 0.0)));
        db->startUndoRecord();
        if (c.drawnBetween) {
            const QImage stepped = followed.view->Image().copy();
            EXPECT_GT(Differences(read, stepped), 100) << "the step shows";
            EXPECT_EQ(Differences(stepped, fresh()), 0) << "after the step";
        }
        const QImage stepped = fresh();

        db->undo();
        const QImage undone = followed.view->Image().copy();
        EXPECT_EQ(Differences(undone, fresh()), 0) << "after undo";
        EXPECT_EQ(Differences(undone, read), 0) << "undo gives back the drawing as read";

        db->redo();
        const QImage redone = followed.view->Image().copy();
        EXPECT_EQ(Differences(redone, fresh()), 0) << "after redo";
        EXPECT_EQ(Differences(redone, stepped), 0) << "redo gives back the step";

        db->undo();
        EXPECT_EQ(Differences(followed.view->Image(), read), 0) << "after undo again";
        // Zoomed in, where the frames ask the index.
        followed.view->Zoom(3.0);
        Viewed afresh(db.get());
        afresh.view->SetView(followed.view->Center(), followed.view->FieldHeight());
        EXPECT_EQ(Differences(followed.view->Image(), afresh.view->Image()), 0) << "zoomed in";
    }
}

namespace {

// Live entities of the model space whose items do not follow the items of
// the live entities before them: those a view draws out of the drawing's
// order.
int OutOfOrder(const CHmDrawingCache& cache, OdDbDatabase* db)
{
    int wrong = 0;
    int64_t last = -1;
    for (const OdDbObjectId& id : ModelSpace(db)) {
        const int64_t index = cache.IndexOf(id);
        if (index < 0)
            continue;
        wrong += index <= last;
        last = index;
    }
    return wrong;
}

struct RegenCase
{
    const char* name;
    int count;
    // Read from a file (packed) or made here.
    bool readBack;
    // Erases every fifth entity, or moves them.
    bool erases;
    // Whether the cache was filled before the step, or first after it (a
    // script run before anything is shown).
    bool filledBefore;
    // REDO after the undo, the cache rebuilt again, and U once more.
    bool redoes;
};

} // namespace

// A cache rebuilt (REGEN) after entities were erased or moved reads the
// block as it then is; the undo that follows brings the entities back at
// their places in the drawing's order, not on top of the entities after
// them: the picture is the one a cache filled afresh draws.
TEST(ViewAfterUndo, ACacheRebuiltBetweenAStepAndItsUndoDrawsAsAFreshOne)
{
    const ThreadsFromFewEntities threads;
    const RegenCase cases[] = {
        {"erased, read from a file", 3000, true, true, true, false},
        {"erased, made here", 3000, false, true, true, false},
        {"erased, then redone", 3000, true, true, true, true},
        {"a few erased, on one thread", 40, true, true, true, false},
        {"erased before the first fill", 3000, true, true, false, false},
        {"erased before the first fill, then redone", 40, false, true, false, true},
        {"moved", 3000, true, false, true, false},
        {"moved, then redone", 3000, false, false, true, true},
    };
    for (const RegenCase& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbDatabasePtr db = StrewnDrawing(c.count, c.readBack);
        db->startUndoRecord();
        // The window every picture is drawn in: the drawing's extents as read.
        QImage read;
        OdGePoint2d centre;
        double height = 0.0;
        {
            Viewed first(db.get());
            ASSERT_TRUE(first.view->ZoomExtents());
            centre = first.view->Center();
            height = first.view->FieldHeight();
            read = first.view->Image().copy();
        }
        const auto fresh = [&] {
            Viewed afresh(db.get());
            afresh.view->SetView(centre, height);
            return afresh.view->Image().copy();
        };
        std::unique_ptr<Viewed> followed;
        const auto follow = [&] {
            followed = std::make_unique<Viewed>(db.get());
            followed->view->SetView(centre, height);
            followed->view->Image();
        };
        if (c.filledBefore)
            follow();

        const OdDbObjectIdArray all = ModelSpace(db.get());
        OdDbObjectIdArray moved;
        for (unsigned i = 0; i < all.size(); ++i) {
            if (i % 5 != 2)
                continue;
            if (c.erases)
                OdDbEntity::cast(all[i].openObject(OdDb::kForWrite))->erase();
            else
                moved.push_back(all[i]);
        }
        if (!moved.empty())
            odDbTransformEntities(moved, OdGeMatrix3d::translation(OdGeVector3d(35.0, -20.0, 0.0)));
        db->startUndoRecord();
        if (!followed)
            follow();
        const QImage stepped = followed->view->Image().copy();
        EXPECT_GT(Differences(read, stepped), 100) << "the step shows";

        followed->cache->Rebuild();
        EXPECT_EQ(Differences(followed->view->Image(), stepped), 0) << "rebuilt";

        db->undo();
        const QImage undone = followed->view->Image().copy();
        EXPECT_EQ(OutOfOrder(*followed->cache, db.get()), 0) << "after undo";
        EXPECT_EQ(Differences(undone, fresh()), 0) << "after undo";
        EXPECT_EQ(Differences(undone, read), 0) << "undo gives back the drawing as read";
        if (c.redoes) {
            db->redo();
            EXPECT_EQ(Differences(followed->view->Image(), stepped), 0) << "redo gives back the step";
            followed->cache->Rebuild();
            db->undo();
            EXPECT_EQ(OutOfOrder(*followed->cache, db.get()), 0) << "after undo again";
            EXPECT_EQ(Differences(followed->view->Image(), read), 0) << "after undo again";
        }
        // Zoomed in, where the frames ask the index.
        followed->view->Zoom(3.0);
        Viewed afresh(db.get());
        afresh.view->SetView(followed->view->Center(), followed->view->FieldHeight());
        EXPECT_EQ(Differences(followed->view->Image(), afresh.view->Image()), 0) << "zoomed in";
    }
}

namespace {

struct EveryCase
{
    const char* name;
    // Whether the entities are read from a file (packed) or made here.
    bool readBack;
    // Whether a refresh of the step is one that lays the pools out anew
    // (when the entities drawn again are not written over their old
    // primitives).
    bool laidOutAnew;
    // Whether it writes entities drawn again over their old primitives.
    bool rewrites;
    std::function<void(const OdDbObjectIdArray&)> step;
};

} // namespace

// A view whose cache followed a change of every entity (or of half) and its
// undo and redo draws what a cache filled afresh draws, pixel for pixel, at
// each of them: the pools laid out anew from the items drawn again match a
// fill, whatever the step changed.
TEST(ViewAfterUndo, ACacheThatFollowedAChangeOfEveryEntityDrawsAsAFreshOne)
{
    const ThreadsFromFewEntities threads;
    const auto move = [](const OdDbObjectIdArray& ids, unsigned every) {
        OdDbObjectIdArray moved;
        for (unsigned i = 0; i < ids.size(); ++i)
            if (i % every == 0)
                moved.push_back(ids[i]);
        odDbTransformEntities(moved, OdGeMatrix3d::translation(OdGeVector3d(40.0, -25.0, 0.0)));
    };
    const auto colour = [](const OdDbObjectIdArray& ids) {
        for (unsigned i = 0; i < ids.size(); ++i)
            OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite))->setColorIndex(OdInt16(i % 3 + 1));
    };
    const auto erase = [](const OdDbObjectIdArray& ids, unsigned every) {
        for (unsigned i = 0; i < ids.size(); ++i)
            if (i % every == 0)
                OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite))->erase();
    };
    const EveryCase cases[] = {
        {"every entity moved", true, true, true, [&](const OdDbObjectIdArray& ids) { move(ids, 1); }},
        {"every entity moved, made here", false, true, true, [&](const OdDbObjectIdArray& ids) { move(ids, 1); }},
        {"every entity coloured", true, true, true, colour},
        {"every entity coloured and moved", true, true, true,
         [&](const OdDbObjectIdArray& ids) {
             colour(ids);
             move(ids, 1);
         }},
        {"half erased", true, false, false, [&](const OdDbObjectIdArray& ids) { erase(ids, 2); }},
        {"a third moved", true, false, true, [&](const OdDbObjectIdArray& ids) { move(ids, 3); }},
    };
    for (const bool rewriting : {false, true})
    for (const EveryCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (rewriting ? ", rewritten where they lay" : ""));
        CHmDrawingCache::SetRewriting(rewriting);
        OdDbDatabasePtr db = StrewnDrawing(3000, c.readBack);
        db->startUndoRecord();
        Viewed followed(db.get());
        ASSERT_TRUE(followed.view->ZoomExtents());
        // Zoomed out a little: what moved stays in the picture.
        followed.view->Zoom(0.7);
        const QImage read = followed.view->Image().copy();
        const auto fresh = [&] {
            Viewed afresh(db.get());
            afresh.view->SetView(followed.view->Center(), followed.view->FieldHeight());
            return afresh.view->Image().copy();
        };
        const uint64_t before = CHmDrawingCache::ChangesLaidOutAnew();
        const uint64_t rewrittenBefore = CHmDrawingCache::ItemsRewritten();
        c.step(ModelSpace(db.get()));
        db->startUndoRecord();
        const QImage stepped = followed.view->Image().copy();
        EXPECT_EQ(CHmDrawingCache::ChangesLaidOutAnew() - before, c.laidOutAnew && !rewriting ? 1u : 0u);
        EXPECT_EQ(CHmDrawingCache::ItemsRewritten() > rewrittenBefore, c.rewrites && rewriting);
        EXPECT_GT(Differences(read, stepped), 100) << "the step shows";
        EXPECT_EQ(Differences(stepped, fresh()), 0) << "after the step";

        db->undo();
        const QImage undone = followed.view->Image().copy();
        EXPECT_EQ(Differences(undone, fresh()), 0) << "after undo";
        EXPECT_EQ(Differences(undone, read), 0) << "undo gives back the drawing as read";
        EXPECT_EQ(OutOfOrder(*followed.cache, db.get()), 0) << "after undo";

        db->redo();
        EXPECT_EQ(Differences(followed.view->Image(), stepped), 0) << "redo gives back the step";
        // Zoomed in, where the frames ask the index, and in again.
        for (const double zoom : {3.0, 4.0}) {
            followed.view->Zoom(zoom);
            Viewed afresh(db.get());
            afresh.view->SetView(followed.view->Center(), followed.view->FieldHeight());
            EXPECT_EQ(Differences(followed.view->Image(), afresh.view->Image()), 0) << "zoomed in " << zoom;
        }
    }
    CHmDrawingCache::SetRewriting(true);
}

namespace {

// Overlapping kinds a large drawing has beside lines and circles, read back
// from DXF: hatches solid and patterned, polylines with widths, texts short
// and longer than a text record holds inline, references of a block whose
// entities go by block with an attribute each, entities by layer on a
// coloured layer and by block at the top level.
OdDbDatabasePtr KindsDrawing(int count)
{
    Drawing drawing;
    std::mt19937 random(23);
    const auto coordinate = [&] { return std::uniform_real_distribution<double>(-100.0, 100.0)(random); };
    const auto size = [&](double most) { return std::uniform_real_distribution<double>(0.5, most)(random); };
    const OdDbObjectId layer = drawing.Layer("Green", 3);
    const OdDbObjectId block = drawing.Block(
        "MARK", {RenderTest::NewLine(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0), 0),
                 RenderTest::NewCircle(OdGePoint3d(0, 0, 0), 1.5, 0)});
    for (int i = 0; i < count; ++i) {
        const double x = coordinate();
        const double y = coordinate();
        // By layer, by block, or a colour of its own.
        const int colour = i % 3 == 0 ? 256 : i % 3 == 1 ? 0 : i % 6 + 1;
        switch (i % 5) {
        case 0: {
            OdDbHatchPtr hatch = OdDbHatch::createObject();
            hatch->setPattern(OdDbHatch::kPreDefined, OdString(i % 2 ? "SOLID" : "ANSI31"));
            const double w = size(10.0);
            OdGePoint2dArray loop;
            for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, w * 0.6}, {0.0, w * 0.8}})
                loop.append(OdGePoint2d(x + dx, y + dy));
            hatch->appendLoop(OdDbHatch::kExternal, loop, OdGeDoubleArray());
            drawing.Append(hatch.get(), colour, layer);
            break;
        }
        case 1: {
            OdDbPolylinePtr polyline = OdDbPolyline::createObject();
            for (unsigned v = 0; v < 4; ++v)
                polyline->addVertexAt(v, OdGePoint2d(x + v * size(5.0), y + (v % 2) * size(5.0)), v == 2 ? 0.4 : 0.0);
            if (i % 2)
                polyline->setConstantWidth(size(1.5));
            else
                polyline->setWidthsAt(0, 0.2, size(2.0));
            drawing.Append(polyline.get(), colour, layer);
            break;
        }
        case 2:
            drawing.Text(OdGePoint3d(x, y, 0), size(5.0), i % 2 ? "Room 12" : "A longer name than lies inline", colour);
            break;
        case 3: {
            const OdDbObjectId id = drawing.Insert(block, OdGePoint3d(x, y, 0), size(3.0), i % 6 + 1);
            OdDbBlockReferencePtr reference = id.safeOpenObject(OdDb::kForWrite);
            OdDbAttributePtr attribute = OdDbAttribute::createObject();
            attribute->setTag(OdString("NAME"));
            attribute->setTextString(OdString(i % 2 ? "N1" : "a name of the mark"));
            attribute->setPosition(OdGePoint3d(x, y - 2.0, 0));
            attribute->setHeight(1.5);
            reference->appendAttribute(attribute.get());
            break;
        }
        default:
            drawing.Line(OdGePoint3d(x, y, 0), OdGePoint3d(x + size(20.0) - 10.0, y + size(20.0), 0), colour, layer);
            break;
        }
    }
    OdMemoryStreamPtr written = OdMemoryStream::createNew();
    drawing.db->writeFile(written, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
    OdDbDatabasePtr read = oddbCreateDatabase(nullptr, false);
    read->readFile(OdMemoryStream::createNew(written->bytes()), false, nullptr);
    return read;
}

} // namespace

// The same with hatches, wide polylines, texts, references with attributes
// and colours by layer and by block: a view whose cache followed a MOVE of
// everything, a change of every colour, their undo and redo draws what a
// cache filled afresh draws at each, at several zooms, whether the entities
// drawn again were written over their old primitives or not.
TEST(ViewAfterUndo, KindsDrawnAgainWhereTheyLayDrawAsAFreshCacheAtEachStep)
{
    const ThreadsFromFewEntities threads;
    const auto move = [](const OdDbObjectIdArray& ids) {
        odDbTransformEntities(ids, OdGeMatrix3d::translation(OdGeVector3d(10.0, 10.0, 0.0)));
    };
    const auto colour = [](const OdDbObjectIdArray& ids) {
        for (unsigned i = 0; i < ids.size(); ++i)
            OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite))->setColorIndex(OdInt16(i % 2 ? 256 : 1));
    };
    for (const bool rewriting : {false, true}) {
        SCOPED_TRACE(rewriting ? "rewritten where they lay" : "drawn elsewhere");
        CHmDrawingCache::SetRewriting(rewriting);
        OdDbDatabasePtr db = KindsDrawing(2500);
        db->startUndoRecord();
        Viewed followed(db.get());
        ASSERT_TRUE(followed.view->ZoomExtents());
        followed.view->Zoom(0.8);
        const QImage read = followed.view->Image().copy();
        // The followed view against a fresh cache at the zoom it shows and
        // at three more, back at its own afterwards.
        const auto sameAsFresh = [&](const char* when) {
            const OdGePoint2d center = followed.view->Center();
            const double height = followed.view->FieldHeight();
            for (const double zoom : {1.0, 2.5, 4.0, 0.5}) {
                followed.view->SetView(center, height / zoom);
                Viewed afresh(db.get());
                afresh.view->SetView(center, height / zoom);
                EXPECT_EQ(Differences(followed.view->Image(), afresh.view->Image()), 0) << when << ", zoom " << zoom;
            }
            followed.view->SetView(center, height);
        };
        const uint64_t rewrittenBefore = CHmDrawingCache::ItemsRewritten();
        // Attributes go with their references.
        OdDbObjectIdArray all;
        for (const OdDbObjectId& id : ModelSpace(db.get()))
            if (!id.openObject()->isKindOf(OdDbAttribute::desc()))
                all.push_back(id);
        move(all);
        db->startUndoRecord();
        const QImage moved = followed.view->Image().copy();
        EXPECT_GT(Differences(read, moved), 100) << "the move shows";
        sameAsFresh("after MOVE");
        db->undo();
        EXPECT_EQ(Differences(followed.view->Image(), read), 0) << "U gives back the drawing as read";
        sameAsFresh("after U");
        db->redo();
        EXPECT_EQ(Differences(followed.view->Image(), moved), 0) << "REDO gives back the move";
        sameAsFresh("after REDO");
        colour(all);
        db->startUndoRecord();
        EXPECT_GT(Differences(followed.view->Image(), moved), 100) << "the colours show";
        sameAsFresh("after the colours");
        db->undo();
        EXPECT_EQ(Differences(followed.view->Image(), moved), 0) << "U gives back the colours";
        sameAsFresh("after U of the colours");
        EXPECT_EQ(CHmDrawingCache::ItemsRewritten() > rewrittenBefore, rewriting);
    }
    CHmDrawingCache::SetRewriting(true);
}
