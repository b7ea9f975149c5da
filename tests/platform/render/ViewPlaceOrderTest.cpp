// A frame of the whole drawing reads the cache's items in place order (as
// they lie in memory) and keeps the drawing's order per pixel. Its picture
// must be the one a cache left in the drawing's order gives, pixel for
// pixel: overlapping colours, curves, texts, items under a pixel,
// see-through and masking entities, highlighting, entities changed,
// added and erased after the fill, and drawings in one colour (whose frames
// keep no depths, and whose items the threads take as they come free)
// among gradients and see-through entities.

#include "RenderTestDrawing.h"
#include "RenderTestPictures.h"
#include "TestEnvironment.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include "drawing/OdCmColor.h"
#include "drawing/OdDbSolid.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdGeMatrix3d.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

using RenderTest::Differences;
using RenderTest::Drawing;

namespace {

// Both caches fill on several threads, as a large drawing does.
struct FillOnThreads
{
    FillOnThreads() { CHmDrawingCache::SetFillThreads(4, 64); }
    ~FillOnThreads()
    {
        CHmDrawingCache::SetFillThreads(0);
        CHmDrawingCache::SetPlacing(true);
    }
};

// A view of the whole drawing, its cache filled placed or in the drawing's
// order.
struct Viewed
{
    std::shared_ptr<CHmDrawingCache> cache;
    std::unique_ptr<CHmView> view;

    Viewed(Drawing& drawing, bool placing)
        : cache(std::make_shared<CHmDrawingCache>(drawing.db.get())),
          view(std::make_unique<CHmView>(cache))
    {
        CHmDrawingCache::SetPlacing(placing);
        view->SetBackground(Qt::black);
        view->SetDeviceSize(QSize(320, 300));
        view->ZoomExtents();
        view->Image();
        CHmDrawingCache::SetPlacing(true);
    }
};

// Items whose number is not their index, or that no slot holds once.
int MisNumbered(const CHmDrawingCache& cache)
{
    int wrong = 0;
    std::vector<int> held(cache.ItemCount(), 0);
    for (uint32_t i = 0; i < cache.ItemCount(); ++i) {
        wrong += cache.ItemAt(i).number != i;
        const uint32_t number = cache.ItemInSlot(i).number;
        if (number < held.size())
            ++held[number];
    }
    for (int count : held)
        wrong += count != 1;
    return wrong;
}

// Entities strewn over 200 units square, of colours 1 to 6 (or all of one
// colour); sizes from far under a pixel to a third of the drawing.
struct Strewn
{
    std::mt19937 random{7};
    int only = 0;

    double Coordinate() { return std::uniform_real_distribution<double>(-100.0, 100.0)(random); }
    double Size(double most) { return std::uniform_real_distribution<double>(0.05, most)(random); }
    int Colour() { return only != 0 ? only : std::uniform_int_distribution<int>(1, 6)(random); }

    OdDbObjectId Line(Drawing& drawing, double most)
    {
        const double x = Coordinate();
        const double y = Coordinate();
        return drawing.Line(OdGePoint3d(x, y, 0.0), OdGePoint3d(x + Size(most) - most / 2.0, y + Size(most), 0.0),
                            Colour());
    }
    OdDbObjectId Circle(Drawing& drawing, double most)
    {
        return drawing.Circle(OdGePoint3d(Coordinate(), Coordinate(), 0.0), Size(most), Colour());
    }
    OdDbObjectId Arc(Drawing& drawing, double most)
    {
        return drawing.Arc(OdGePoint3d(Coordinate(), Coordinate(), 0.0), Size(most), Size(3.0), Size(6.0), Colour());
    }
    OdDbObjectId Text(Drawing& drawing)
    {
        return drawing.Text(OdGePoint3d(Coordinate(), Coordinate(), 0.0), Size(8.0), "Room 12", Colour());
    }
    OdDbObjectId Solid(Drawing& drawing, double most)
    {
        OdDbSolidPtr solid = OdDbSolid::createObject();
        const double x = Coordinate();
        const double y = Coordinate();
        const double w = Size(most);
        const double h = Size(most);
        const OdGePoint3d corners[] = {{x, y, 0}, {x + w, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}};
        for (OdUInt16 i = 0; i < 4; ++i)
            solid->setPointAt(i, corners[i]);
        return drawing.Append(solid.get(), Colour());
    }
    void SeeThrough(const OdDbObjectId& id)
    {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite));
        entity->setTransparency(OdCmTransparency(OdUInt8(std::uniform_int_distribution<int>(40, 200)(random))));
    }
};

// A layer made see-through as a drawing keeps it: in its extended data.
void SeeThroughLayer(Drawing& drawing, const OdDbObjectId& layer, OdUInt8 alpha)
{
    const OdString app("AcCmTransparency");
    OdDbSymbolTablePtr apps = drawing.db->getRegAppTableId().safeOpenObject(OdDb::kForWrite);
    if (!apps->has(app)) {
        OdDbRegAppTableRecordPtr record = OdDbRegAppTableRecord::createObject();
        record->setName(app);
        apps->add(record.get());
    }
    OdResBufPtr data = OdResBuf::newRb(1001, app);
    data->setNext(
        OdResBuf::newRb(1071, OdInt32((OdUInt32(OdCmTransparency::kByAlpha) << 24) | alpha)).get());
    OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::cast(layer.openObject(OdDb::kForWrite));
    record->setXData(data.get());
}

struct Case
{
    const char* name;
    // Makes the drawing; returns the entities to highlight, if any.
    std::function<std::vector<OdDbObjectId>(Drawing&, Strewn&)> make;
    // Changes the drawing after both pictures were drawn once, if given.
    std::function<void(Drawing&, Strewn&, const std::vector<OdDbObjectId>&)> change;
    // A layer both views leave out, if named.
    const char* hiddenLayer = nullptr;
};

std::vector<OdDbObjectId> Mixed(Drawing& drawing, Strewn& strewn, int count)
{
    std::vector<OdDbObjectId> ids;
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0:
            ids.push_back(strewn.Line(drawing, 20.0));
            break;
        case 1:
            ids.push_back(strewn.Circle(drawing, 12.0));
            break;
        case 2:
            ids.push_back(strewn.Arc(drawing, 12.0));
            break;
        case 3:
            ids.push_back(strewn.Solid(drawing, 6.0));
            break;
        default:
            ids.push_back(strewn.Text(drawing));
            break;
        }
    }
    return ids;
}

// Green lines, then gradient hatches from green to blue (their first colour
// the lines' own), as ezdxf writes them.
constexpr const char* kWriteGradients = R"(
import random, sys, ezdxf
random.seed(5)
doc = ezdxf.new('R2018')
msp = doc.modelspace()
for i in range(600):
    x, y = random.uniform(-100, 100), random.uniform(-100, 100)
    msp.add_line((x, y), (x + random.uniform(-15, 15), y + random.uniform(0, 15)), dxfattribs={'color': 3})
for i in range(16):
    x, y, w = random.uniform(-100, 80), random.uniform(-100, 80), random.uniform(4, 40)
    hatch = msp.add_hatch()
    hatch.set_gradient((0, 255, 0), (0, 0, 255), rotation=30, name='LINEAR')
    hatch.paths.add_polyline_path([(x, y), (x + w, y), (x + w, y + w), (x, y + w)], is_closed=True)
doc.saveas(sys.argv[1])
)";

// The drawing kWriteGradients writes, read.
void ReadGradients(Drawing& drawing)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    ASSERT_FALSE(python.isEmpty());
    const QString path = OrlixTest::MakeFolder(QStringLiteral("place-order-gradients")) + QStringLiteral("/g.dxf");
    const QString said = OrlixTest::RunPython(python, kWriteGradients, {path});
    ASSERT_FALSE(said.startsWith(QStringLiteral("failed"))) << said.toStdString();
    drawing.db = oddbCreateDatabase(nullptr, false);
    drawing.db->readFile(OdString(path));
}

// Every other entity of a mixed drawing on the layer.
void OnLayer(Drawing& drawing, Strewn& strewn, const OdDbObjectId& layer, int count)
{
    const std::vector<OdDbObjectId> ids = Mixed(drawing, strewn, count);
    for (size_t i = 0; i < ids.size(); i += 2)
        OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite))->setLayer(layer);
}

} // namespace

TEST(ViewPlaceOrder, TheWholeDrawingDrawnInPlaceOrderIsTheDrawingsOrderPixelForPixel)
{
    const FillOnThreads threads;
    const std::vector<Case> cases = {
        {"overlapping colours", [](Drawing& d, Strewn& s) { return Mixed(d, s, 3000), std::vector<OdDbObjectId>(); },
         nullptr},
        {"curves", [](Drawing& d, Strewn& s) {
             for (int i = 0; i < 1500; ++i) {
                 s.Circle(d, 30.0);
                 s.Arc(d, 30.0);
             }
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"texts among lines", [](Drawing& d, Strewn& s) {
             for (int i = 0; i < 800; ++i) {
                 s.Line(d, 30.0);
                 s.Text(d);
             }
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"items under a pixel over larger ones", [](Drawing& d, Strewn& s) {
             for (int i = 0; i < 2000; ++i) {
                 s.Solid(d, 10.0);
                 s.Line(d, 0.4);
                 s.Circle(d, 0.3);
             }
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"tall entities over small ones", [](Drawing& d, Strewn& s) {
             Mixed(d, s, 2000);
             for (int i = 0; i < 60; ++i) {
                 const double x = s.Coordinate();
                 d.Line(OdGePoint3d(x, -100.0, 0.0), OdGePoint3d(-x, 100.0, 0.0), s.Colour());
                 Mixed(d, s, 20);
             }
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"see-through ones among solid ones", [](Drawing& d, Strewn& s) {
             const std::vector<OdDbObjectId> ids = Mixed(d, s, 3000);
             for (size_t i = 0; i < ids.size(); i += 3)
                 s.SeeThrough(ids[i]);
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"see-through by their layer", [](Drawing& d, Strewn& s) {
             const OdDbObjectId glass = d.Layer("GLASS", 5);
             SeeThroughLayer(d, glass, 110);
             OnLayer(d, s, glass, 3000);
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"a layer made see-through after the fill", [](Drawing& d, Strewn& s) {
             OnLayer(d, s, d.Layer("GLASS", 5), 3000);
             return std::vector<OdDbObjectId>();
         },
         [](Drawing& d, Strewn&, const std::vector<OdDbObjectId>&) {
             OdDbSymbolTablePtr layers = d.db->getLayerTableId().safeOpenObject();
             SeeThroughLayer(d, layers->getAt(OdString("GLASS")), 90);
         }},
        {"masks", [](Drawing& d, Strewn& s) {
             Mixed(d, s, 1500);
             for (int i = 0; i < 20; ++i) {
                 OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
                 wipeout->setOrientation(OdGePoint3d(s.Coordinate(), s.Coordinate(), 0.0), OdGeVector3d(20, 0, 0),
                                         OdGeVector3d(0, 15, 0));
                 d.Append(wipeout.get(), 3);
                 Mixed(d, s, 50);
             }
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"layers off, frozen and left out, dashed and heavy lines", [](Drawing& d, Strewn& s) {
             d.db->setLWDISPLAY(true);
             const OdDbObjectId dashes = d.Linetype("DASHES", {4.0, -2.0});
             OnLayer(d, s, d.Layer("OFF", 2, true), 600);
             OnLayer(d, s, d.Layer("FROZEN", 3, false, true), 600);
             OnLayer(d, s, d.Layer("LEFT OUT", 4), 600);
             OnLayer(d, s, d.Layer("SHOWN", 5), 600);
             const std::vector<OdDbObjectId> ids = Mixed(d, s, 2000);
             for (size_t i = 0; i < ids.size(); i += 4) {
                 OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite));
                 if (i % 8 == 0)
                     entity->setLinetype(dashes);
                 else
                     entity->setLineWeight(OdDb::kLnWt070);
             }
             return std::vector<OdDbObjectId>();
         },
         nullptr, "LEFT OUT"},
        {"highlighted ones", [](Drawing& d, Strewn& s) {
             const std::vector<OdDbObjectId> ids = Mixed(d, s, 2000);
             std::vector<OdDbObjectId> chosen;
             for (size_t i = 0; i < ids.size(); i += 7)
                 chosen.push_back(ids[i]);
             return chosen;
         },
         nullptr},
        {"moved, added and erased after the fill", [](Drawing& d, Strewn& s) { return Mixed(d, s, 3000); },
         [](Drawing& d, Strewn& s, const std::vector<OdDbObjectId>& ids) {
             // Moved across the drawing (into other rows of cells), erased,
             // recoloured, and new ones over the old.
             for (size_t i = 0; i < ids.size(); i += 5) {
                 OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite));
                 entity->transformBy(OdGeMatrix3d::translation(OdGeVector3d(-s.Coordinate() / 2.0, 90.0, 0.0)));
             }
             for (size_t i = 1; i < ids.size(); i += 9)
                 OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite))->erase();
             for (size_t i = 2; i < ids.size(); i += 11)
                 if (i % 9 != 1)
                     OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite))->setColorIndex(7);
             Mixed(d, s, 400);
         }},
        {"one colour", [](Drawing& d, Strewn& s) {
             s.only = 3;
             Mixed(d, s, 3000);
             for (int i = 0; i < 2000; ++i)
                 s.Line(d, 0.4);
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"one colour, some see-through", [](Drawing& d, Strewn& s) {
             s.only = 3;
             const std::vector<OdDbObjectId> ids = Mixed(d, s, 3000);
             for (size_t i = 0; i < ids.size(); i += 3)
                 s.SeeThrough(ids[i]);
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"one colour over and under gradients", [](Drawing& d, Strewn& s) {
             ReadGradients(d);
             s.only = 3;
             Mixed(d, s, 1500);
             return std::vector<OdDbObjectId>();
         },
         nullptr},
        {"one colour, then another added after the fill", [](Drawing& d, Strewn& s) {
             s.only = 3;
             return Mixed(d, s, 3000);
         },
         [](Drawing& d, Strewn& s, const std::vector<OdDbObjectId>& ids) {
             for (size_t i = 0; i < ids.size(); i += 7)
                 OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite))->setColorIndex(5);
             s.only = 1;
             Mixed(d, s, 400);
         }},
        {"one colour, thousands moved after the fill (lying apart from their cells)",
         [](Drawing& d, Strewn& s) {
             s.only = 3;
             std::vector<OdDbObjectId> ids;
             for (int i = 0; i < 10000; ++i) {
                 ids.push_back(s.Line(d, 12.0));
                 ids.push_back(s.Circle(d, 6.0));
             }
             return ids;
         },
         [](Drawing&, Strewn& s, const std::vector<OdDbObjectId>& ids) {
             // Fewer than an eighth, which the cache keeps apart rather
             // than placing all its items again.
             for (size_t i = 0; i < ids.size(); i += 9) {
                 OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite));
                 entity->transformBy(OdGeMatrix3d::translation(OdGeVector3d(s.Coordinate() / 4.0, 30.0, 0.0)));
             }
         }},
        {"most moved after the fill (the pools made compact again)",
         [](Drawing& d, Strewn& s) { return Mixed(d, s, 7000); },
         [](Drawing&, Strewn& s, const std::vector<OdDbObjectId>& ids) {
             for (size_t i = 0; i < ids.size(); ++i)
                 if (i % 4 != 3) {
                     OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite));
                     entity->transformBy(OdGeMatrix3d::translation(OdGeVector3d(s.Coordinate() / 4.0, -40.0, 0.0)));
                 }
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Drawing drawing;
        Strewn strewn;
        const std::vector<OdDbObjectId> made = test.make(drawing, strewn);
        Viewed placed(drawing, true);
        Viewed plain(drawing, false);
        ASSERT_TRUE(placed.cache->IsPlaced());
        ASSERT_FALSE(plain.cache->IsPlaced());
        EXPECT_EQ(MisNumbered(*placed.cache), 0);
        EXPECT_EQ(MisNumbered(*plain.cache), 0);
        if (test.hiddenLayer) {
            OdDbSymbolTablePtr layers = drawing.db->getLayerTableId().safeOpenObject();
            OdDbObjectIdArray hidden;
            hidden.push_back(layers->getAt(OdString(test.hiddenLayer)));
            placed.view->SetHiddenLayers(hidden);
            plain.view->SetHiddenLayers(hidden);
        }
        if (!test.change && !made.empty()) {
            OdDbObjectIdArray ids;
            for (const OdDbObjectId& id : made)
                ids.push_back(id);
            placed.view->SetHighlighted(ids);
            plain.view->SetHighlighted(ids);
        }
        const QImage first = placed.view->Image().copy();
        EXPECT_EQ(Differences(first, plain.view->Image()), 0);
        // Not an empty picture: most of the drawing shows.
        EXPECT_GT(RenderTest::Inked(first, 0xFF000000u), 2000);
        if (test.change) {
            test.change(drawing, strewn, made);
            const QImage changed = placed.view->Image().copy();
            EXPECT_GT(Differences(first, changed), 100) << "the change shows";
            EXPECT_EQ(Differences(changed, plain.view->Image()), 0);
            EXPECT_EQ(MisNumbered(*placed.cache), 0);
            EXPECT_EQ(MisNumbered(*plain.cache), 0);
        }
        // Zoomed in: the placed cache's bands walk the cells they meet.
        placed.view->Zoom(3.0);
        plain.view->Zoom(3.0);
        EXPECT_EQ(Differences(placed.view->Image(), plain.view->Image()), 0) << "zoomed in";
        // Further in, about a point off the middle: cut rows and columns of
        // cells at every side of the picture.
        const OdGePoint2d aside(31.0, -17.0);
        placed.view->Zoom(2.0, aside);
        plain.view->Zoom(2.0, aside);
        EXPECT_EQ(Differences(placed.view->Image(), plain.view->Image()), 0) << "zoomed in off the middle";
        // Deep in, where the bands ask the index.
        placed.view->Zoom(4.0, aside);
        plain.view->Zoom(4.0, aside);
        EXPECT_EQ(Differences(placed.view->Image(), plain.view->Image()), 0) << "deep in";
    }
}

// Placing on threads puts each item in the slot one thread would, for
// drawings whose items split unevenly between the threads' runs: each cell
// keeps the drawing's order across the runs' borders.
TEST(ViewPlaceOrder, PlacingOnThreadsGivesTheSlotsOfOneThread)
{
    struct PlaceCase
    {
        const char* name;
        int count;
        unsigned threads;
    };
    const PlaceCase cases[] = {{"a few items a thread", 300, 4}, {"many items", 5000, 4}, {"more threads", 2999, 7}};
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing drawing;
        Strewn strewn;
        Mixed(drawing, strewn, c.count);
        // The same entities again in the drawing's second half, so that the
        // cells hold items from several runs.
        Strewn again;
        Mixed(drawing, again, c.count);
        const auto slotsOf = [&drawing](unsigned threads) {
            CHmDrawingCache::SetFillThreads(threads, 16);
            CHmDrawingCache cache(drawing.db.get());
            cache.Refresh();
            CHmDrawingCache::SetFillThreads(0);
            std::vector<uint32_t> numbers;
            EXPECT_TRUE(cache.IsPlaced());
            EXPECT_EQ(MisNumbered(cache), 0);
            for (uint32_t slot = 0; slot < cache.ItemCount(); ++slot)
                numbers.push_back(cache.ItemInSlot(slot).number);
            return numbers;
        };
        const std::vector<uint32_t> alone = slotsOf(1);
        ASSERT_EQ(alone.size(), size_t(2 * c.count));
        EXPECT_EQ(slotsOf(c.threads), alone);
    }
}
