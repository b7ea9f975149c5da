// Transforms of entities read from a file run on their packed groups: the
// result is the same, group for group and byte for byte in the saved file,
// as when the entity's own list is transformed, for every common kind (with
// extrusions other than +Z, widths, bulges, elevation, attributes, mirrored
// texts), in drawings of our own and of another program; the entities keep
// no list of their own; undo and redo put back each state exactly.

#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbText.h"
#include "drawing/OdGePlane.h"
#include "drawing/OdRxObjectImpl.h"

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Unit length, as 0.36 + 0.64 = 1, and off every axis, so a transform of an entity with this
// normal has to deal with a plane that is neither the world's XY plane nor its reverse.
const OdGeVector3d kTilted = OdGeVector3d(0.6, 0.0, 0.8);
const OdGeVector3d kDown = OdGeVector3d(0.0, 0.0, -1.0);

// Every common kind, flat and tilted, written and read back.
QByteArray ownDrawing(int copies = 1)
{
    // Each copy adds nine entities for each of three normals (a line, a circle, an arc, four
    // texts, a polyline and a point), so 27 a copy. The tests that need a certain number of
    // entities rest on this: 200 copies give 5400.
    OdDbDatabasePtr made = oddbCreateDatabase();
    OdDbBlockTableRecordPtr ms = made->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    const auto add = [&](const OdDbEntityPtr& entity) { ms->appendOdDbEntity(entity); };
    for (int copy = 0; copy < copies; ++copy)
    for (const OdGeVector3d& normal : {OdGeVector3d::kZAxis, kTilted, kDown}) {
        OdDbLinePtr line = OdDbLine::createObject();
        // The first copy starts at x = -0.0, which equals 0.0 as a number but has its own sign
        // bit. Later copies step by a half, so copy 3 starts at 1.5.
        line->setStartPoint(OdGePoint3d(copy == 0 ? -0.0 : copy * 0.5, 1.25, 0.0));
        line->setEndPoint(OdGePoint3d(7.5, -3.0, 2.0));
        // The downward normal gets no thickness, so lines both with and without one are in the
        // drawing.
        line->setThickness(normal == kDown ? 0.0 : 1.5);
        line->setNormal(normal);
        add(line);

        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(3, 4, 0.5));
        circle->setRadius(2.25);
        circle->setNormal(normal);
        circle->setThickness(0.75);
        add(circle);

        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setCenter(OdGePoint3d(-2, 1, 0));
        arc->setRadius(1.5);
        arc->setStartAngle(0.3);
        arc->setEndAngle(2.9);
        arc->setNormal(normal);
        add(arc);

        // The counter's two low bits choose the mirroring: 0 none, 1 in X, 2 in Y, 3 both. The
        // rotation grows with it, from 0 to 1.2 radians, so no two texts of a normal are alike.
        for (int mirror = 0; mirror < 4; ++mirror) {
            OdDbTextPtr text = OdDbText::createObject();
            text->setPosition(OdGePoint3d(1, 2, 0));
            text->setHeight(0.5);
            text->setRotation(0.4 * mirror);
            text->setTextString(OdString(QStringLiteral("Text \u00e9 %1").arg(mirror)));
            text->setNormal(normal);
            text->mirrorInX(mirror & 1);
            text->mirrorInY(mirror & 2);
            // Only the text mirrored both ways is centred on an alignment point, slanted and
            // narrowed. The other three have a position alone.
            if (mirror == 3) {
                text->setHorizontalMode(OdDb::kTextCenter);
                text->setAlignmentPoint(OdGePoint3d(4, 2, 0));
                text->setOblique(0.2);
                text->setWidthFactor(0.8);
            }
            add(text);
        }

        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        // The points zigzag through (0, 0), (1.5, 2), (3, 0), (4.5, 2), (6, 0). Bulges of both
        // signs sit at vertices 1 and 3, and the start widths differ at each vertex, so values put
        // at the wrong vertex would show.
        for (unsigned v = 0; v < 5; ++v)
            polyline->addVertexAt(v, OdGePoint2d(v * 1.5, (v % 2) * 2.0), v == 1 ? 0.5 : v == 3 ? -1.0 : 0.0,
                                  0.1 * v, 0.2);
        polyline->setClosed(true);
        polyline->setElevation(normal == kDown ? -2.5 : 1.0);
        polyline->setNormal(normal);
        add(polyline);

        OdDbPointPtr point = OdDbPoint::createObject();
        point->setPosition(OdGePoint3d(5, 6, 7));
        point->setNormal(normal);
        add(point);
    }
    // Lets go of the model space, held open for write since the top, before the drawing is written
    // out.
    ms = nullptr;
    return DbTest::writeDxf(made);
}

// The same kinds as another program writes them, with 2D and 3D polylines
// and a block reference with attributes.
const char* const kEzdxfScript = R"PY(
import sys, ezdxf
doc = ezdxf.new("R2018")
msp = doc.modelspace()
block = doc.blocks.new(name="TAG")
block.add_line((0, 0), (1, 1))
block.add_attdef("NAME", (0, 0.5), dxfattribs={"height": 0.25})
for ext in [(0, 0, 1), (0.6, 0, 0.8), (0, 0, -1)]:
    msp.add_line((0, -0.0, 0), (4.5, 2, 1), dxfattribs={"extrusion": ext, "thickness": 0.5})
    msp.add_circle((1, 2), 1.75, dxfattribs={"extrusion": ext})
    msp.add_arc((3, 1), 2.5, 15, 250, dxfattribs={"extrusion": ext, "thickness": 1.0})
    msp.add_text("plain", dxfattribs={"insert": (1, 1), "height": 0.4, "extrusion": ext})
    t = msp.add_text("backwards", dxfattribs={"insert": (2, 1), "height": 0.4, "rotation": 30, "extrusion": ext})
    t.dxf.text_generation_flag = 6
    a = msp.add_text("aligned", dxfattribs={"height": 0.3, "extrusion": ext})
    a.set_placement((0, 5), (6, 5), align=ezdxf.enums.TextEntityAlignment.ALIGNED)
    msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.5), (3, 0, 0.2, 0.1, 0), (3, 2, 0, 0, -0.4)], format="xyseb",
                       close=True, dxfattribs={"elevation": 2.0, "extrusion": ext, "const_width": 0})
    msp.add_point((1, 2, 3), dxfattribs={"extrusion": ext})
    p2 = msp.add_polyline2d([(0, 0), (2, 1), (4, 0)], dxfattribs={"extrusion": ext, "elevation": (0, 0, 1.5)})
    p2.vertices[0].dxf.bulge = 0.5
    p2.vertices[1].dxf.start_width = 0.25
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, -6)])
    ref = msp.add_blockref("TAG", (5, 5), dxfattribs={"extrusion": ext, "rotation": 20, "xscale": 2, "yscale": 2})
    ref.add_auto_attribs({"NAME": "first"})
doc.saveas(sys.argv[1])
)PY";

// An empty result means that the drawing could not be made, and why then holds the reason, so the
// caller checks for it before reading.
QByteArray ezdxfDrawing(std::string& why)
{
    return DbTest::ezdxfDrawing(kEzdxfScript, QStringLiteral("packed-transform"), why);
}

using DbTest::modelSpace;
using DbTest::savedText;

// The name is more than a label for traces: tests pick out the plain translations by its first
// four letters, "move". A new transform whose name starts so must be one that leaves entities on
// their packed groups.
struct Transform
{
    const char* name;
    OdGeMatrix3d matrix;
};

std::vector<Transform> transforms()
{
    // The base point is off the origin, so the turns, the scaling, the mirror and the stretch also
    // shift what they change.
    const OdGePoint3d at(2.5, -1.0, 0.5);
    OdGeMatrix3d stretch;
    // Twice as long in X alone. A circle does not stay a circle under this, so it is the case
    // where kinds may answer transformBy differently.
    stretch.setToScaling(OdGeVector3d(2.0, 1.0, 1.0), at);
    return {
        {"move", OdGeMatrix3d::translation(OdGeVector3d(10.0, -5.5, 3.25))},
        {"move flat", OdGeMatrix3d::translation(OdGeVector3d(-0.1, 0.7, 0.0))},
        {"turn about z", OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis, at)},
        {"turn about x", OdGeMatrix3d::rotation(1.1, OdGeVector3d::kXAxis, at)},
        {"scale", OdGeMatrix3d::scaling(2.5, at)},
        {"mirror", OdGeMatrix3d::mirroring(OdGePlane(at, OdGeVector3d::kXAxis))},
        {"stretch", stretch},
    };
}

// Transforms every entity of the drawing, open for write one by one; with
// ownLists each unpacks its list first, as every entity did before
// transforms ran on packed groups. The results of transformBy in order.
std::vector<OdResult> transformAll(OdDbDatabase* db, const OdGeMatrix3d& matrix, bool ownLists)
{
    std::vector<OdResult> results;
    for (const OdDbObjectId& id : modelSpace(db)) {
        // The pointer lives for one pass of the loop, so each entity is closed again before the
        // next one is opened.
        OdDbEntityPtr entity = id.safeOpenObject(OdDb::kForWrite);
        // The call is made for its effect, not its result: asking for the groups while the entity
        // is open for write gives it its own list before the transform.
        if (ownLists)
            (void)entity->groups();
        // A result other than success does not end the loop. It is kept at the entity's place, so
        // two runs can be compared entity by entity.
        results.push_back(entity->transformBy(matrix));
    }
    return results;
}

int packedCount(OdDbDatabase* db)
{
    int packed = 0;
    // Looks at the stub without opening the object, so counting does not itself change what is
    // counted. The comparison adds 1 or 0.
    for (const OdDbObjectId& id : modelSpace(db))
        packed += id.stub()->m_packedGroups != nullptr;
    return packed;
}

void expectSameAsOwnLists(const QByteArray& dxf)
{
    for (const Transform& t : transforms()) {
        SCOPED_TRACE(t.name);
        // Both drawings are read afresh from the same bytes for each transform, so transforms do
        // not pile up and the two sides differ only in the way they are transformed.
        OdDbDatabasePtr own = DbTest::readDxf(dxf);
        OdDbDatabasePtr packed = DbTest::readDxf(dxf);
        const std::vector<OdResult> ownResults = transformAll(own, t.matrix, true);
        const std::vector<OdResult> packedResults = transformAll(packed, t.matrix, false);
        // A transform that a kind refuses must be refused on both ways, with the same result.
        EXPECT_EQ(ownResults, packedResults);
        // Both are saved before the group lists are asked for below, so the files come from the
        // state that the transforms left.
        const QByteArray expected = savedText(own);
        const QByteArray actual = savedText(packed);
        // The first check gives a readable difference when it fails; the second asks for equal
        // bytes.
        EXPECT_EQ(DbTest::compareDxf(expected, actual), std::string());
        EXPECT_TRUE(expected == actual);
        const std::vector<OdDbObjectId> ownIds = modelSpace(own);
        const std::vector<OdDbObjectId> packedIds = modelSpace(packed);
        // Stops here if the counts differ, as the loop below uses one index for both lists.
        ASSERT_EQ(ownIds.size(), packedIds.size());
        for (size_t i = 0; i < ownIds.size(); ++i) {
            OdDbObjectPtr a = ownIds[i].safeOpenObject();
            OdDbObjectPtr b = packedIds[i].safeOpenObject();
            EXPECT_TRUE(a->groups() == b->groups()) << "entity " << i;
        }
    }
}

} // namespace

TEST(PackedTransformTest, EveryCommonKindOfOurOwnComesOutAsFromItsOwnList)
{
    expectSameAsOwnLists(ownDrawing());
}

TEST(PackedTransformTest, EveryCommonKindOfAnotherProgramComesOutAsFromItsOwnList)
{
    std::string why;
    const QByteArray dxf = ezdxfDrawing(why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    expectSameAsOwnLists(dxf);
}

TEST(PackedTransformTest, MovedEntitiesKeepNoListOfTheirOwn)
{
    // Moved, every kind changes only numbers and points, time after time.
    OdDbDatabasePtr db = DbTest::readDxf(ownDrawing());
    const int count = int(modelSpace(db).size());
    // The starting point must hold first: all 27 entities are on packed groups straight after
    // reading. Otherwise the counts below would prove nothing about the moves.
    ASSERT_EQ(packedCount(db), count);
    for (const Transform& t : transforms()) {
        // Searching backwards from position 0 can match only at the start of the name, so this
        // keeps "move" and "move flat". Both run on the same drawing, one after the other, which
        // adds up to a shift of (9.9, -4.8, 3.25).
        if (std::string(t.name).rfind("move", 0) != 0)
            continue;
        SCOPED_TRACE(t.name);
        transformAll(db, t.matrix, false);
        EXPECT_EQ(packedCount(db), count);
    }
    // Also while a selection holds them open for read, having read them.
    const QByteArray before = savedText(db);
    {
        // These pointers keep each entity open for read while transformAll opens the same ones for
        // write. They must outlive that call, which is why they are collected instead of dropped
        // in the loop.
        std::vector<OdDbObjectPtr> held;
        for (const OdDbObjectId& id : modelSpace(db)) {
            held.push_back(id.safeOpenObject());
            EXPECT_FALSE(held.back()->groups().empty());
        }
        transformAll(db, OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)), false);
        EXPECT_EQ(packedCount(db), count);
        for (const OdDbObjectPtr& object : held)
            EXPECT_TRUE(object->isReadEnabled());
    }
    // Starts from the file saved just before the last move, so only that move has to be repeated
    // here, on own lists.
    OdDbDatabasePtr own = DbTest::readDxf(before);
    transformAll(own, OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)), true);
    EXPECT_TRUE(savedText(db) == savedText(own));
}

TEST(PackedTransformTest, UndoAndRedoOfMovesOnPackedGroupsPutBackEachSavedFile)
{
    for (const bool ownLists : {false, true}) {
        SCOPED_TRACE(ownLists ? "own lists" : "packed");
        OdDbDatabasePtr db = DbTest::readDxf(ownDrawing());
        // Each call ends one step and begins the next, so the move and the turn become two
        // separate steps with three saved states: read, moved and turned.
        db->startUndoRecord();
        const QByteArray read = savedText(db);
        transformAll(db, OdGeMatrix3d::translation(OdGeVector3d(10, 10, 0)), ownLists);
        db->startUndoRecord();
        const QByteArray moved = savedText(db);
        transformAll(db, OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis), ownLists);
        db->startUndoRecord();
        const QByteArray turned = savedText(db);
        // The states must differ from one another, or an undo that did nothing would pass.
        ASSERT_FALSE(read == moved);
        ASSERT_FALSE(moved == turned);
        DbTest::expectRoundsOfUndoAndRedo(db, read, moved, turned, 2);
    }
}

namespace {

// What the drawing's listeners hear, in order: each entity opened for
// modify and modified, by handle.
class Heard : public OdDbDatabaseReactor
{
public:
    void objectOpenedForModify(const OdDbDatabase*, const OdDbObject* object) override
    {
        // Twice the handle for opened, one more for modified: handle 42 gives 84 and then 85. One
        // list can so keep both kinds of event apart and in the order they came.
        events.push_back(2 * object->getDbHandle().value());
    }
    void objectModified(const OdDbDatabase*, const OdDbObject* object) override
    {
        events.push_back(2 * object->getDbHandle().value() + 1);
    }
    std::vector<OdUInt64> events;
};

// Keeps the order of the model space, which the comparison of events depends on.
OdDbObjectIdArray idArray(OdDbDatabase* db)
{
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : modelSpace(db))
        ids.push_back(id);
    return ids;
}

} // namespace

TEST(PackedTransformTest, ManyEntitiesWorkedOutOnThreadsComeOutHeardAndUndoneAsOneByOne)
{
    // Enough entities for threads, of every kind.
    const QByteArray dxf = ownDrawing(200);
    for (const Transform& t : transforms()) {
        SCOPED_TRACE(t.name);
        OdDbDatabasePtr own = DbTest::readDxf(dxf);
        OdDbDatabasePtr threaded = DbTest::readDxf(dxf);
        // 200 copies make 5400 entities, above the 4096 asked for here. Fewer copies or kinds in
        // ownDrawing could bring it below.
        ASSERT_GE(modelSpace(threaded).size(), 4096u);
        OdStaticRxObject<Heard> heardOwn;
        OdStaticRxObject<Heard> heardThreaded;
        own->addReactor(&heardOwn);
        threaded->addReactor(&heardThreaded);
        threaded->startUndoRecord();
        const QByteArray read = savedText(threaded);
        // Some listed twice are transformed twice, as one by one.
        transformAll(own, t.matrix, true);
        // A second pass over entities 0, 7, 14 and so on up to 343, after all have been
        // transformed once. The threaded side gets the same order by having these ids appended at
        // the end of its list.
        const std::vector<OdDbObjectId> ownIds = modelSpace(own);
        for (size_t i = 0; i < 50; ++i) {
            OdDbEntityPtr entity = ownIds[i * 7].safeOpenObject(OdDb::kForWrite);
            (void)entity->groups();
            entity->transformBy(t.matrix);
        }
        OdDbObjectIdArray ids = idArray(threaded);
        for (size_t i = 0; i < 50; ++i)
            ids.push_back(ids[unsigned(i * 7)]);
        odDbTransformEntities(ids, t.matrix);
        threaded->startUndoRecord();
        // Compares order as well as content: although the work is spread over threads, the
        // listeners must hear it in the sequence of the one by one run. It comes before undo and
        // redo, whose own events would be added to one side only.
        EXPECT_TRUE(heardOwn.events == heardThreaded.events);
        if (std::string(t.name).rfind("move", 0) == 0) {
            // Only the 50 entities listed twice may have lost their packed groups, so at least
            // 5350 of 5400 must still have them.
            EXPECT_GE(packedCount(threaded), int(modelSpace(threaded).size()) - 50);
        }
        const QByteArray expected = savedText(own);
        const QByteArray moved = savedText(threaded);
        EXPECT_EQ(DbTest::compareDxf(expected, moved), std::string());
        EXPECT_TRUE(expected == moved);
        // A single undo takes back the whole call, including the second transform of the entities
        // listed twice.
        threaded->undo();
        EXPECT_TRUE(savedText(threaded) == read);
        threaded->redo();
        EXPECT_TRUE(savedText(threaded) == moved);
        // The listeners are declared after the databases and so are destroyed before them; they
        // must be taken off while both still exist.
        own->removeReactor(&heardOwn);
        threaded->removeReactor(&heardThreaded);
    }
}

namespace {

// Each entity's changes as its listeners hear of them: times modified.
class Modified : public OdDbDatabaseReactor
{
public:
    void objectModified(const OdDbDatabase*, const OdDbObject* object) override
    {
        // A handle not heard of before starts at 0, so the first notice makes it 1 and a repeated
        // one shows as 2.
        ++times[object->getDbHandle().value()];
    }
    std::map<OdUInt64, int> times;
};

} // namespace

// Undo and redo of a step on many entities bound to packed groups tell
// exactly the entities whose groups differ, once each, as for a step on a
// few. In the step some entities are moved and some moved there and back
// (new packed groups, mostly the same values); undo and redo give back each
// saved file.
TEST(PackedTransformTest, UndoOfManyPackedEntitiesTellsOnlyThoseThatChanged)
{
    // 54 entities and 10800: the same expectations hold for a small step and for a large one.
    for (const int copies : {2, 400}) {
        SCOPED_TRACE(copies);
        OdDbDatabasePtr db = DbTest::readDxf(ownDrawing(copies));
        db->startUndoRecord();
        const QByteArray read = savedText(db);
        const OdDbObjectIdArray all = idArray(db);
        // Stores a copy of each entity's list, in the order of all, so that lists taken before and
        // after the step can be compared index by index.
        const auto groupsOf = [&] {
            std::vector<OdDxfGroupList> lists;
            for (unsigned i = 0; i < all.size(); ++i)
                lists.push_back(OdDbObjectPtr(all[i].safeOpenObject())->groups());
            return lists;
        };
        const std::vector<OdDxfGroupList> before = groupsOf();
        // Every third entity, 18 of 54 or 3600 of 10800, is moved back by the second call. No undo
        // record is started between the two calls, so both belong to one step.
        OdDbObjectIdArray there;
        for (unsigned i = 0; i < all.size(); i += 3)
            there.push_back(all[i]);
        const OdGeVector3d shift(0.5, 2.0, 0.0);
        odDbTransformEntities(all, OdGeMatrix3d::translation(shift));
        odDbTransformEntities(there, OdGeMatrix3d::translation(-shift));
        db->startUndoRecord();
        const QByteArray after = savedText(db);
        ASSERT_FALSE(after == read);
        const std::vector<OdDxfGroupList> now = groupsOf();
        // Worked out from the groups themselves, independently of any notice, so it can serve as
        // the measure for what undo and redo tell.
        std::set<OdUInt64> changed;
        for (unsigned i = 0; i < all.size(); ++i)
            if (!(before[i] == now[i]))
                changed.insert(all[i].getHandle().value());
        // Many of those moved there and back hold their values again (the
        // flat ones); tilted ones come back off by a rounding.
        ASSERT_LE(changed.size(), all.size() * 9 / 10);
        // The two thirds that are moved and not moved back, 36 of 54, already exceed half. The
        // upper limit of nine tenths, 48 of 54, makes sure that some entities end with their old
        // groups, or there would be none that must stay untold.
        ASSERT_GT(changed.size(), all.size() / 2);
        if (copies > 2) {
            // Checked for the large step only: at least 9720 of 10800 must still be bound to
            // packed groups, even after their lists were read twice for the comparison.
            ASSERT_GE(packedCount(db), int(all.size()) * 9 / 10) << "the step left them on packed groups";
        }
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // Undo has to come first, as the drawing stands after the step. Redo then brings it
            // back there, ready for the second round.
            for (const bool undo : {true, false}) {
                SCOPED_TRACE(undo ? "undo" : "redo");
                // A new listener for each direction, so its counts start from nothing and a 2 can
                // only mean that one undo or redo told the entity twice.
                OdStaticRxObject<Modified> heard;
                db->addReactor(&heard);
                if (undo)
                    db->undo();
                else
                    db->redo();
                db->removeReactor(&heard);
                EXPECT_TRUE(savedText(db) == (undo ? read : after));
                // Comparing whole sets catches both errors: a changed entity that was not told,
                // and one told though its groups came out the same.
                std::set<OdUInt64> told;
                for (const auto& entry : heard.times) {
                    told.insert(entry.first);
                    EXPECT_EQ(entry.second, 1) << "entity " << entry.first;
                }
                EXPECT_TRUE(told == changed) << told.size() << " told, " << changed.size() << " changed";
            }
        }
    }
}
