// The selection engine on a small drawing: window, crossing, box, polygons,
// fence, point, last, previous and all select exactly the expected objects;
// filters by type, layer and colour; remove and toggle modes; the index
// following appended and erased objects; a sheet's own viewport never taken.

#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmSelectionSet.h"
#include "render/CHmView.h"

#include "drawing/OdDbHandle.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using RenderTest::Drawing;

namespace {

// Puts a point on the plane z = 0, so that the drawings and picks below can be written as plain x
// and y.
OdGePoint3d P(double x, double y)
{
    return OdGePoint3d(x, y, 0.0);
}

// Keeps the order of the list, which gives the legs of a fence or the edges of a polygon. The
// polygons below name each corner once; the first is not repeated at the end.
OdArray<OdGePoint3d> points(std::initializer_list<OdGePoint3d> list)
{
    OdArray<OdGePoint3d> result;
    for (const OdGePoint3d& p : list)
        result.push_back(p);
    return result;
}

// Builds a chain of group codes and texts, linked in the order given, and returns its head; an
// empty list gives a null pointer. It makes text values only, so a test that filters by a number
// builds that link itself.
OdResBufPtr filter(std::initializer_list<std::pair<int, const char*>> texts)
{
    OdResBufPtr head;
    OdResBuf* last = nullptr;
    for (const auto& item : texts) {
        OdResBufPtr rb = OdResBuf::newRb(item.first, item.second);
        if (!last) {
            head = rb;
            last = rb.get();
        } else {
            // The local pointer to this link ends with the pass, so from here on the link lives by
            // the chain alone. The caller must in turn hold the head for as long as the filter is
            // in use.
            last = last->setNext(rb.get());
        }
    }
    return head;
}

class SelectionTest : public ::testing::Test
{
protected:
    // Five objects far enough apart for a small rectangle to pick out one. Their order matters: T1
    // is appended last, which SelectLast() is tested against, and L1 first. L3 is the only one on
    // the layer that is off. The cache is made after them, so whatever a test appends later must
    // reach it as a change to the drawing.
    void SetUp() override
    {
        l1 = d.Line(P(0, 0), P(10, 0), 1);
        l2 = d.Line(P(20, 0), P(30, 10), 3);
        c1 = d.Circle(P(50, 50), 5, 1);
        const OdDbObjectId off = d.Layer("OFF", 2, true);
        l3 = d.Line(P(0, 20), P(10, 20), -1, off);
        t1 = d.Text(P(0, 40), 2, "AB");
        cache = std::make_shared<CHmDrawingCache>(d.db.get());
        view = std::make_unique<CHmView>(cache);
        engine = std::make_unique<CHmSelectionSetImplPrivate>(cache);
    }

    // The handles of the selected objects, as names of this fixture.
    std::set<std::string> selected() const
    {
        // The id named NEW is null until a test sets it.
        const std::pair<OdDbObjectId, const char*> names[] = {
            {l1, "L1"}, {l2, "L2"}, {c1, "C1"}, {l3, "L3"}, {t1, "T1"}, {added, "NEW"}};
        std::set<std::string> result;
        for (uint32_t i = 0; i < engine->GetLength(); ++i) {
            // An object the fixture does not know shows as "?" instead of being dropped, so an
            // unexpected member makes the comparison fail. Several unknown objects share the one
            // "?", and a set of names shows neither order nor duplicates; tests that care about
            // those ask for the length or the ids as well.
            std::string name = "?";
            for (const auto& n : names)
                if (n.first == engine->GetId(i))
                    name = n.second;
            result.insert(name);
        }
        return result;
    }

    // Declared first and so destroyed last: the cache works on a plain pointer to this drawing's
    // database, and the view and the engine are made from the cache.
    Drawing d;
    OdDbObjectId l1, l2, c1, l3, t1, added;
    std::shared_ptr<CHmDrawingCache> cache;
    std::unique_ptr<CHmView> view;
    std::unique_ptr<CHmSelectionSetImplPrivate> engine;
};

typedef std::set<std::string> Names;

} // namespace

TEST_F(SelectionTest, EachAreaModeSelectsExactlyTheExpectedObjects)
{
    // One call on the engine and the names it must leave selected. An empty set of names also
    // means that the call must return false.
    struct Case
    {
        const char* what;
        std::function<bool(CHmSelectionSetImplPrivate&, const CHmView*)> select;
        Names expected;
    };
    // The rectangles are chosen against L1, from (0, 0) to (10, 0), and L2, from (20, 0) to (30,
    // 10). A right edge at x = 25 cuts L2 at (25, 5), so a window leaves it out while a crossing
    // takes it. The same two corners given to SelectByBox() show both: from x = -1 to 25 only L1
    // is taken, from 25 to -1 both are.
    const Case cases[] = {
        {"window round L1", [](auto& e, auto v) { return e.SelectByWindow(P(-1, -1), P(11, 1), v); }, {"L1"}},
        {"window over L1 and L2", [](auto& e, auto v) { return e.SelectByWindow(P(-1, -1), P(31, 11), v); },
         {"L1", "L2"}},
        {"window cutting L2 takes only L1",
         [](auto& e, auto v) { return e.SelectByWindow(P(-1, -1), P(25, 11), v); }, {"L1"}},
        {"crossing over parts of L1 and L2",
         [](auto& e, auto v) { return e.SelectByCrossingWindow(P(5, -1), P(25, 5), v); }, {"L1", "L2"}},
        {"crossing inside the circle touches nothing",
         [](auto& e, auto v) { return e.SelectByCrossingWindow(P(49, 49), P(51, 51), v); }, {}},
        {"crossing over the rim of the circle",
         [](auto& e, auto v) { return e.SelectByCrossingWindow(P(54, 49), P(56, 51), v); }, {"C1"}},
        {"crossing over a layer that is off", [](auto& e, auto v) {
             // The rectangle holds the whole of L3, which runs along y = 20 from x = 0 to 10, so
             // only its layer can keep it out.
             return e.SelectByCrossingWindow(P(-1, 19), P(11, 21), v); }, {}},
        {"box left to right is a window", [](auto& e, auto v) { return e.SelectByBox(P(-1, -1), P(25, 11), v); },
         {"L1"}},
        {"box right to left is a crossing", [](auto& e, auto v) { return e.SelectByBox(P(25, 11), P(-1, -1), v); },
         {"L1", "L2"}},
        {"crossing over the text's box", [](auto& e, auto v) {
             // A small rectangle inside the text, which starts at (0, 40) and is 2 high. It takes
             // the text, whereas the rectangle inside the circle took nothing: a text counts as a
             // filled area, a circle as its rim.
             return e.SelectByCrossingWindow(P(0.5, 40.5), P(1, 41), v); }, {"T1"}},
        {"window polygon round L2", [](auto& e, auto v) {
             // L2 lies wholly inside; L1 ends at x = 10, short of the polygon's left side at x =
             // 15.
             return e.SelectByPolygon(points({P(15, -2), P(35, -2), P(35, 15), P(15, 15)}), v); }, {"L2"}},
        {"concave window polygon whose notch cuts L1", [](auto& e, auto v) {
             // Both ends of L1 are inside, but the notch comes down to (5, -1) and leaves the line
             // outside the polygon between about x = 4.67 and 5.33. A test of the end points alone
             // would take L1 wrongly.
             return e.SelectByPolygon(points({P(-2, -2), P(12, -2), P(12, 2), P(6, 2), P(5, -1), P(4, 2),
                                              P(-2, 2)}), v); }, {}},
        {"crossing polygon through L1", [](auto& e, auto v) {
             // The triangle covers L1 from x = 3.5 to 6.5 only. Neither end of the line is inside,
             // so it has to be found by its crossing the edges.
             return e.SelectByCrossingPolygon(points({P(5, -3), P(8, 3), P(2, 3)}), v); }, {"L1"}},
        {"fence across L1 and L2", [](auto& e, auto v) {
             // The first leg cuts L1 at (5, 0). L2 passes exactly through the fence's corner at
             // (25, 5), so touching at the end of a leg counts as a hit.
             return e.SelectByFence(points({P(5, -5), P(5, 5), P(25, 5), P(25, -5)}), v); }, {"L1", "L2"}},
        {"fence that misses", [](auto& e, auto v) {
             // This fence stands at x = 12, in the gap between the end of L1 at 10 and the start
             // of L2 at 20.
             return e.SelectByFence(points({P(12, -5), P(12, 5)}), v); }, {}},
        {"point near L1", [](auto& e, auto v) { return e.SelectByPoint(P(5, 0.3), 0.5, v, nullptr); }, {"L1"}},
        {"point near nothing", [](auto& e, auto v) { return e.SelectByPoint(P(15, 5), 0.5, v, nullptr); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one engine, and a step adds to what is already selected, so each must
        // start from an empty set.
        engine->Clear();
        EXPECT_EQ(c.select(*engine, view.get()), !c.expected.empty());
        EXPECT_EQ(selected(), c.expected);
        EXPECT_EQ(engine->GetFound(), c.expected.size());
    }
}

TEST_F(SelectionTest, AllLastAndPreviousTakeTheBlockAsAWhole)
{
    EXPECT_TRUE(engine->SelectAll());
    EXPECT_EQ(selected(), (Names{"L1", "L2", "C1", "T1"}));
    // As the interactive "ALL" asks: layers that are off count too.
    engine->Clear();
    // L3 is the one object this adds to the result above.
    engine->SetRemoveFlags(CHmSelectionSetImplPrivate::kRemoveIncludeOff);
    EXPECT_TRUE(engine->SelectAll());
    EXPECT_EQ(selected(), (Names{"L1", "L2", "C1", "L3", "T1"}));

    engine->Clear();
    EXPECT_TRUE(engine->SelectLast());
    EXPECT_EQ(selected(), Names{"T1"});

    engine->Clear();
    // Nothing has been stored for this database yet, so the call must report failure and not
    // merely select nothing.
    EXPECT_FALSE(engine->SelectPrevious());
    OdDbObjectIdArray previous;
    previous.push_back(l2);
    previous.push_back(c1);
    // The previous selection is set by a static call that names the database, not the engine. It
    // is forgotten again at the end of the test, before the fixture destroys that database.
    CHmSelectionSetImplPrivate::SetPrevious(d.db.get(), previous);
    EXPECT_TRUE(engine->SelectPrevious());
    EXPECT_EQ(selected(), (Names{"L2", "C1"}));
    CHmSelectionSetImplPrivate::ForgetPrevious(d.db.get());
}

// Objects on locked layers leave the set, also one moved onto a locked layer
// after the display cache was filled, and one appended since.
TEST_F(SelectionTest, RemovingLockedTakesWhatLiesOnLockedLayers)
{
    const OdDbObjectId locked = d.Layer("LOCKED", 4);
    {
        // The inner blocks in this test end the write access before the engine has to look at the
        // same objects.
        OdDbLayerTableRecordPtr layer = locked.safeOpenObject(OdDb::kForWrite);
        layer->setIsLocked(true);
    }
    const OdDbObjectId hidden = d.Line(P(0, 60), P(10, 60), -1, locked);
    engine->SetRemoveFlags(CHmSelectionSetImplPrivate::kRemoveIncludeOff);
    EXPECT_TRUE(engine->SelectAll());
    // The five objects of the fixture and the line on the locked layer.
    EXPECT_EQ(engine->GetLength(), 6u);
    {
        OdDbEntityPtr line = l2.safeOpenObject(OdDb::kForWrite);
        // Both changes are made to objects that are already members: L2 moves onto the locked
        // layer, and the line that lay there is erased but keeps its place in the set.
        line->setLayer(locked);
        OdDbEntityPtr gone = hidden.safeOpenObject(OdDb::kForWrite);
        gone->erase();
    }
    // A text on a locked layer that the cache has not read yet.
    added = d.Text(P(0, 80), 2, "CD");
    {
        OdDbEntityPtr text = added.safeOpenObject(OdDb::kForWrite);
        text->setLayer(locked);
    }
    OdDbObjectIdArray more;
    more.push_back(added);
    // With true the ids are added to the set; with false they would replace it. The set now has
    // seven members.
    engine->SetIdArray(more, true);
    engine->Remove(CHmSelectionSetImplPrivate::kRemoveLocked);
    // L2 and the new text have left, five of the seven remain, and the "?" is the erased line,
    // which has no name in the fixture.
    EXPECT_EQ(selected(), (Names{"L1", "C1", "L3", "T1", "?"})) << "an erased object is not opened for its layer and stays";
    engine->Remove(0);
    EXPECT_EQ(engine->GetLength(), 5u) << "without the flag nothing leaves";
}

TEST_F(SelectionTest, FiltersNarrowEveryStep)
{
    struct Case
    {
        const char* what;
        OdResBufPtr filter;
        Names expected;
    };
    // Colours are compared as 16-bit numbers, so this link cannot come from filter(), which makes
    // texts.
    OdResBufPtr red = OdResBuf::newRb(62, OdInt16(1));
    OdResBufPtr redLines = filter({{0, "LINE"}});
    // The chain has a single link so far, so setting the next one on its head appends. Links in a
    // row must all hold: L2 is a line but has colour 3, C1 has colour 1 but is no line, and only
    // L1 passes.
    redLines->setNext(OdResBuf::newRb(62, OdInt16(1)).get());
    // Without the group both types would be demanded of the same object and nothing could match.
    OdResBufPtr either = filter({{-4, "<OR"}, {0, "CIRCLE"}, {0, "TEXT"}, {-4, "OR>"}});
    // The layer cases also show that names match whatever their case, as "off" finds the layer
    // OFF, and that "~" turns a pattern round.
    const Case cases[] = {
        {"type", filter({{0, "LINE"}}), {"L1", "L2", "L3"}},
        {"types by wildcard list", filter({{0, "CIR*,TEXT"}}), {"C1", "T1"}},
        {"layer", filter({{8, "off"}}), {"L3"}},
        {"not layer 0", filter({{8, "~0"}}), {"L3"}},
        {"colour", red, {"L1", "C1"}},
        {"type and colour", redLines, {"L1"}},
        {"or group", either, {"C1", "T1"}},
        {"unclosed group matches nothing", filter({{-4, "<OR"}, {0, "LINE"}}), {}},
    };
    // Set once for all the cases: the flag survives Clear(). Without it L3 could not appear in the
    // results for lines and for layers.
    engine->SetRemoveFlags(CHmSelectionSetImplPrivate::kRemoveIncludeOff);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->Clear();
        engine->SelectAll(c.filter.get());
        EXPECT_EQ(selected(), c.expected);
    }
    // A window with a filter.
    engine->Clear();
    // The temporary filter lives until the end of this statement, which is long enough for the
    // call.
    engine->SelectByWindow(P(-1, -1), P(31, 11), view.get(), filter({{0, "LINE"}, {8, "0"}}).get());
    EXPECT_EQ(selected(), (Names{"L1", "L2"}));
}

TEST_F(SelectionTest, RemoveAndToggleModesTakeObjectsAway)
{
    engine->SelectByWindow(P(-1, -1), P(31, 11), view.get());
    EXPECT_EQ(engine->ResultsText(), QStringLiteral("2 found"));
    engine->SetRemoveMode(true);
    // In remove mode the pick is still counted as found, then taken out of the set: L1 goes and L2
    // stays.
    engine->SelectByPoint(P(5, 0), 0.5, view.get(), nullptr);
    EXPECT_EQ(selected(), Names{"L2"});
    EXPECT_EQ(engine->ResultsText(), QStringLiteral("1 found, 1 removed, 1 total"));
    engine->SetRemoveMode(false);
    // L2 is still a member and counts as the duplicate; L1 comes back, which makes two in total.
    engine->SelectByWindow(P(-1, -1), P(31, 11), view.get());
    EXPECT_EQ(engine->ResultsText(), QStringLiteral("2 found (1 duplicate), 2 total"));
    engine->SetToggleMode(true);
    // The point lies on L2. The first pick takes it out because it is a member, and the same pick
    // again puts it back.
    engine->SelectByPoint(P(25, 5), 0.5, view.get(), nullptr);
    EXPECT_EQ(selected(), Names{"L1"});
    engine->SelectByPoint(P(25, 5), 0.5, view.get(), nullptr);
    EXPECT_EQ(selected(), (Names{"L1", "L2"}));
}

// Many members taken away in one step leave the others in the order they
// came in; a toggle over a band takes its members away and adds the rest
// at the end, in one step each.
TEST_F(SelectionTest, RemoveAndToggleStepsOverManyMembersKeepTheOrder)
{
    std::vector<OdDbObjectId> row;
    // Line i runs from x = 100 + i to 100.5 + i, which leaves a gap of 0.5 before the next. A
    // window edge placed in a gap splits the row without cutting a line.
    for (int i = 0; i < 20000; ++i)
        row.push_back(d.Line(P(100 + i, 100), P(100.5 + i, 101)));
    engine->SelectByWindow(P(99, 99), P(20101, 102), view.get());
    ASSERT_EQ(engine->GetLength(), 20000u);
    engine->SetRemoveMode(true);
    engine->SelectByWindow(P(99, 99), P(10099.9, 102), view.get());
    EXPECT_EQ(engine->ResultsText(), QStringLiteral("10000 found, 10000 removed, 10000 total"));
    ASSERT_EQ(engine->GetLength(), 10000u);
    for (uint32_t i = 0; i < 10000; ++i)
        ASSERT_EQ(engine->GetId(i), row[10000 + i]) << i;
    engine->SetRemoveMode(false);
    engine->SetToggleMode(true);
    // Lines 5000 to 14999: the first half comes in, the second goes.
    engine->SelectByWindow(P(5099.9, 99), P(15099.9, 102), view.get());
    ASSERT_EQ(engine->GetLength(), 10000u);
    for (uint32_t i = 0; i < 5000; ++i) {
        ASSERT_EQ(engine->GetId(i), row[15000 + i]) << i;
        ASSERT_EQ(engine->GetId(5000 + i), row[5000 + i]) << i;
    }
    // Asks by id as well, since membership must agree with the list after removals in bulk.
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(engine->IsMember(row[size_t(i)]), (i >= 5000 && i < 10000) || i >= 15000) << i;
}

TEST_F(SelectionTest, TheIndexFollowsTheDrawing)
{
    added = d.Line(P(100, 100), P(110, 100));
    EXPECT_TRUE(engine->SelectByWindow(P(99, 99), P(111, 101), view.get()));
    EXPECT_EQ(selected(), Names{"NEW"});
    engine->Clear();
    // The line appended after the cache was made now counts as the last object, in place of T1.
    EXPECT_TRUE(engine->SelectLast());
    EXPECT_EQ(selected(), Names{"NEW"});

    EXPECT_EQ(added.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    engine->Clear();
    EXPECT_FALSE(engine->SelectByWindow(P(99, 99), P(111, 101), view.get()));
    {
        // L1 moves from the origin into the window that has just found nothing. The block closes
        // the line before the next selection looks for it.
        OdDbLinePtr line = l1.safeOpenObject(OdDb::kForWrite);
        line->setStartPoint(P(100, 100));
        line->setEndPoint(P(105, 100));
    }
    EXPECT_TRUE(engine->SelectByWindow(P(99, 99), P(111, 101), view.get()));
    EXPECT_EQ(selected(), Names{"L1"});
}

// "ALL", or a window, into an empty set takes the members without testing
// each; every later step finds them members as it would have after taking
// them one by one (the same step given to a set that held one of them
// already).
TEST_F(SelectionTest, AllIntoAnEmptySetLeavesTheSameMembersForEveryLaterStep)
{
    // Both ways find the same four objects, as L3 is on a layer that is off and the flag that
    // includes it is not set.
    const std::pair<const char*, std::function<bool(CHmSelectionSetImplPrivate&)>> intoEmpty[] = {
        {"ALL", [](CHmSelectionSetImplPrivate& set) { return set.SelectAll(); }},
        {"a window round everything",
         [&](CHmSelectionSetImplPrivate& set) { return set.SelectByWindow(P(-100, -100), P(100, 100), view.get()); }},
    };
    struct Case
    {
        const char* what;
        std::function<void(CHmSelectionSetImplPrivate&)> step;
        // Whether the step is counted anew (its results text is its own).
        bool counted;
    };
    // L2 is a member already, so adding it must be recognised as a duplicate in both sets.
    OdDbObjectIdArray againL2;
    againL2.push_back(l2);
    const Case cases[] = {
        {"nothing more", [](CHmSelectionSetImplPrivate&) {}, false},
        {"all again", [](CHmSelectionSetImplPrivate& set) { set.SelectAll(); }, true},
        {"a window removed",
         [&](CHmSelectionSetImplPrivate& set) {
             set.SetRemoveMode(true);
             set.SelectByWindow(P(-1, -1), P(31, 11), view.get());
             set.SetRemoveMode(false);
         },
         true},
        {"a point toggled",
         [&](CHmSelectionSetImplPrivate& set) {
             set.SetToggleMode(true);
             set.SelectByPoint(P(25, 5), 0.5, view.get(), nullptr);
             set.SetToggleMode(false);
         },
         true},
        {"a member added by id", [&](CHmSelectionSetImplPrivate& set) { set.SetIdArray(againL2, true); }, true},
        {"the locked removed",
         [](CHmSelectionSetImplPrivate& set) { set.Remove(CHmSelectionSetImplPrivate::kRemoveLocked); }, false},
    };
    // Includes L3, which neither set may claim as a member.
    const OdDbObjectId everyId[] = {l1, l2, c1, l3, t1};
    for (const auto& [how, take] : intoEmpty) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(how) + ", then " + c.what);
            CHmSelectionSetImplPrivate bulk(cache);
            EXPECT_TRUE(take(bulk));
            EXPECT_EQ(bulk.ResultsText(), QStringLiteral("4 found"));
            CHmSelectionSetImplPrivate oneByOne(cache);
            OdDbObjectIdArray first;
            // L1 is the first object in the drawing, so starting from it leaves both sets in the
            // same order, and their id arrays can be compared directly.
            first.push_back(l1);
            oneByOne.SetIdArray(first, false);
            EXPECT_TRUE(take(oneByOne));
            EXPECT_EQ(oneByOne.ResultsText(), QStringLiteral("4 found (1 duplicate), 4 total"));
            c.step(bulk);
            c.step(oneByOne);
            EXPECT_EQ(bulk.GetIdArray(), oneByOne.GetIdArray());
            // Where the step does not count anew, the texts still tell of the first selection, and
            // those differ by the duplicate.
            if (c.counted) {
                EXPECT_EQ(bulk.ResultsText(), oneByOne.ResultsText());
            }
            for (const OdDbObjectId& id : everyId)
                EXPECT_EQ(bulk.IsMember(id), oneByOne.IsMember(id));
        }
    }
}

// On a sheet no step takes the sheet's own viewport, which stands for the
// paper (the display cache gives it no geometry), while the viewport onto
// the model and the sheet's other objects are taken as before: its own
// viewport numbered 1 first or last in the block, or left unnumbered first
// as some writers leave it.
TEST(SelectionOnASheet, NoStepTakesTheSheetsOwnViewport)
{
    const struct
    {
        const char* what;
        std::vector<int> numbers; // in the block's order; 1 or 0 is the sheet's own
    } sheets[] = {{"numbered 1 first", {1, 2}}, {"numbered 1 last", {2, 1}}, {"unnumbered first", {0, 2}}};
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.what);
        Drawing d;
        OdDbLayoutPtr layout = d.db->findLayoutNamed(OdString(u"Layout1")).safeOpenObject();
        const OdDbObjectId blockId = layout->getBlockTableRecordId();
        OdDbObjectId own, model, circle;
        for (int number : sheet.numbers) {
            // Its own over the paper, 300 by 200; the model's 80 by 60 round 100,80.
            const bool isOwn = number < 2;
            OdDbViewportPtr viewport = OdDbViewport::createObject();
            viewport->setDatabaseDefaults(d.db.get());
            viewport->setCenterPoint(isOwn ? P(150, 100) : P(100, 80));
            viewport->setWidth(isOwn ? 300 : 80);
            viewport->setHeight(isOwn ? 200 : 60);
            viewport->setNumber(OdInt16(number));
            OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
            (isOwn ? own : model) = block->appendOdDbEntity(viewport.get());
            // The circle goes in after the first viewport, so the block's order is viewport,
            // circle, viewport. When the sheet's own viewport comes last, the last object that may
            // be taken is therefore the circle.
            if (circle.isNull()) {
                OdDbCirclePtr onPaper = OdDbCircle::createObject();
                onPaper->setDatabaseDefaults(d.db.get());
                onPaper->setCenter(P(220, 100));
                onPaper->setRadius(10);
                circle = block->appendOdDbEntity(onPaper.get());
            }
        }
        // The steps below mean nothing unless the layout agrees on which viewport is its own,
        // numbered or not.
        ASSERT_EQ(layout->overallVportId(), own);
        const auto cache = std::make_shared<CHmDrawingCache>(d.db.get(), blockId);
        const CHmView view(cache, true);
        const OdArray<OdGePoint3d> round = points({P(-50, -50), P(350, -50), P(350, 250), P(-50, 250)});
        // The paper covers (0, 0) to (300, 200), the model's viewport (60, 50) to (140, 110). The
        // picks on the paper's edge, at x = 0, touch only the sheet's own border and must find
        // nothing. The fence follows y = 0.75x - 12.5: it crosses that border and the model's
        // viewport, but passes the circle's centre at a distance of 42, with a radius of 10.
        const struct
        {
            const char* what;
            std::function<void(CHmSelectionSetImplPrivate&)> select;
            std::vector<OdDbObjectId> expected;
        } steps[] = {
            {"ALL",
             [](auto& e) {
                 e.SetRemoveFlags(CHmSelectionSetImplPrivate::kRemoveIncludeOff);
                 e.SelectAll();
             },
             {model, circle}},
            {"window round the paper", [&](auto& e) { e.SelectByWindow(P(-50, -50), P(350, 250), &view); },
             {model, circle}},
            {"crossing round the paper",
             [&](auto& e) { e.SelectByCrossingWindow(P(-50, -50), P(350, 250), &view); }, {model, circle}},
            {"box right to left", [&](auto& e) { e.SelectByBox(P(350, 250), P(-50, -50), &view); }, {model, circle}},
            {"window polygon", [&](auto& e) { e.SelectByPolygon(round, &view); }, {model, circle}},
            {"crossing polygon", [&](auto& e) { e.SelectByCrossingPolygon(round, &view); }, {model, circle}},
            {"crossing on the paper's edge",
             [&](auto& e) { e.SelectByCrossingWindow(P(-1, 90), P(1, 110), &view); }, {}},
            {"fence across the paper", [&](auto& e) { e.SelectByFence(points({P(-50, -50), P(350, 250)}), &view); },
             {model}},
            {"point on the paper's edge", [&](auto& e) { e.SelectByPoint(P(0, 100), 1.0, &view, nullptr); }, {}},
            {"last", [](auto& e) { e.SelectLast(); }, {sheet.numbers.back() < 2 ? circle : model}},
            {"previous that held it",
             [&](auto& e) {
                 OdDbObjectIdArray previous;
                 // The sheet's own viewport is put into the stored selection on purpose; it must
                 // be dropped when the selection is taken up again.
                 for (const OdDbObjectId& id : {own, model, circle})
                     previous.push_back(id);
                 CHmSelectionSetImplPrivate::SetPrevious(d.db.get(), previous);
                 e.SelectPrevious();
                 CHmSelectionSetImplPrivate::ForgetPrevious(d.db.get());
             },
             {model, circle}},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            // A new engine for each step, so that no flags or members carry over from the one
            // before.
            CHmSelectionSetImplPrivate engine(cache);
            step.select(engine);
            EXPECT_FALSE(engine.IsMember(own));
            // The length together with the membership of each expected id proves that nothing else
            // was taken.
            EXPECT_EQ(engine.GetLength(), step.expected.size());
            for (const OdDbObjectId& id : step.expected)
                EXPECT_TRUE(engine.IsMember(id)) << (id == model ? "the model's viewport" : "the circle");
        }
    }
}
