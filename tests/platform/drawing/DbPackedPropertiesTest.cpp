// Properties set on entities read from a file (colour, layer, linetype,
// linetype scale, lineweight, transparency, visibility) are set on their
// packed groups: the result is the same, group for group and byte for byte
// in the saved file, as when the entity's own list is changed, for every
// common kind in drawings of our own and of another program, whether the
// entity was made yet or not, or is held open for read; the listeners hear
// the same; the entities keep no list of their own; undo and redo put back
// each state exactly.

#include "drawing/OdCmColor.h"
#include "drawing/OdCmTransparency.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdRxObjectImpl.h"

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every common kind, some with properties of their own already, and a layer
// to move them to.
QByteArray ownDrawing()
{
    OdDbDatabasePtr made = oddbCreateDatabase();
    {
        OdDbLayerTablePtr layers = made->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr walls = OdDbLayerTableRecord::createObject();
        walls->setName(OdString("Walls"));
        layers->add(walls);
    }
    OdDbBlockTableRecordPtr ms = made->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    std::vector<OdDbEntityPtr> entities;
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(1, 2, 0));
    line->setEndPoint(OdGePoint3d(7.5, -3, 2));
    entities.push_back(line);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(3, 4, 0.5));
    circle->setRadius(2.25);
    entities.push_back(circle);
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(OdGePoint3d(-2, 1, 0));
    arc->setRadius(1.5);
    arc->setStartAngle(0.3);
    arc->setEndAngle(2.9);
    entities.push_back(arc);
    OdDbTextPtr text = OdDbText::createObject();
    text->setPosition(OdGePoint3d(1, 2, 0));
    text->setHeight(0.5);
    text->setTextString(OdString(QStringLiteral("Text \u00e9")));
    entities.push_back(text);
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    for (unsigned v = 0; v < 4; ++v)
        polyline->addVertexAt(v, OdGePoint2d(v * 1.5, (v % 2) * 2.0), v == 1 ? 0.5 : 0.0);
    entities.push_back(polyline);
    OdDbPointPtr point = OdDbPoint::createObject();
    point->setPosition(OdGePoint3d(5, 6, 7));
    entities.push_back(point);
    for (size_t i = 0; i < entities.size(); ++i) {
        ms->appendOdDbEntity(entities[i]);
        // Every other one with properties of its own, to be replaced or taken away.
        if (i % 2 == 1) {
            OdCmColor color;
            color.setRGB(10, 200, 30);
            color.setColorName(OdString("Green book$Leaf"));
            entities[i]->setColor(color);
            entities[i]->setLinetypeScale(3.0);
            entities[i]->setLineWeight(OdDb::LineWeight(35));
            entities[i]->setLinetype(OdString("Continuous"));
            entities[i]->setVisibility(OdDb::kInvisible);
        }
    }
    entities.clear();
    ms = nullptr;
    return DbTest::writeDxf(made);
}

// The same kinds as another program writes them, some with a colour, a
// lineweight or a linetype of their own.
const char* const kEzdxfScript = R"PY(
import sys, ezdxf
doc = ezdxf.new("R2018")
doc.layers.add("Walls")
msp = doc.modelspace()
own = {"color": 3, "lineweight": 50, "linetype": "Continuous", "ltscale": 2.0, "true_color": 0x102030}
msp.add_line((0, 0, 0), (4.5, 2, 1))
msp.add_line((1, 0, 0), (4.5, 3, 1), dxfattribs=own)
msp.add_circle((1, 2), 1.75, dxfattribs={"color": 5})
msp.add_arc((3, 1), 2.5, 15, 250, dxfattribs={"extrusion": (0, 0, -1)})
msp.add_text("plain", dxfattribs={"insert": (1, 1), "height": 0.4})
msp.add_text("own", dxfattribs=dict(own, insert=(1, 3), height=0.4))
msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.5), (3, 0, 0.2, 0.1, 0)], format="xyseb", close=True)
msp.add_point((1, 2, 3), dxfattribs={"lineweight": 13})
msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, -6)])
msp.add_ellipse((0, 0), (3, 1), 0.5)
doc.saveas(sys.argv[1])
)PY";

QByteArray ezdxfDrawing(std::string& why)
{
    return DbTest::ezdxfDrawing(kEzdxfScript, QStringLiteral("packed-properties"), why);
}

using DbTest::modelSpace;
using DbTest::savedText;

int packedCount(OdDbDatabase* db)
{
    int packed = 0;
    for (const OdDbObjectId& id : modelSpace(db))
        packed += id.stub()->m_packedGroups != nullptr;
    return packed;
}

struct Setting
{
    const char* name;
    std::function<void(OdDbEntity&)> set;
};

std::vector<Setting> settings()
{
    OdCmColor trueColor;
    trueColor.setRGB(200, 100, 50);
    OdCmColor named = trueColor;
    named.setColorName(OdString("Book$Orange"));
    OdCmTransparency half;
    half.setAlphaPercent(0.5);
    return {
        {"colour 1", [](OdDbEntity& e) { e.setColorIndex(1); }},
        {"colour ByLayer", [](OdDbEntity& e) { e.setColorIndex(256); }},
        {"colour ByBlock", [](OdDbEntity& e) { e.setColorIndex(0); }},
        {"true colour", [=](OdDbEntity& e) { e.setColor(trueColor); }},
        {"named colour", [=](OdDbEntity& e) { e.setColor(named); }},
        {"layer", [](OdDbEntity& e) { e.setLayer(OdString("Walls")); }},
        {"layer 0", [](OdDbEntity& e) { e.setLayer(OdString("0")); }},
        {"linetype", [](OdDbEntity& e) { e.setLinetype(OdString("Continuous")); }},
        {"linetype ByLayer", [](OdDbEntity& e) { e.setLinetype(OdString("ByLayer")); }},
        {"linetype scale", [](OdDbEntity& e) { e.setLinetypeScale(2.5); }},
        {"linetype scale 1", [](OdDbEntity& e) { e.setLinetypeScale(1.0); }},
        {"lineweight", [](OdDbEntity& e) { e.setLineWeight(OdDb::LineWeight(50)); }},
        {"lineweight ByLayer", [](OdDbEntity& e) { e.setLineWeight(OdDb::kLnWtByLayer); }},
        {"transparency", [=](OdDbEntity& e) { e.setTransparency(half); }},
        {"invisible", [](OdDbEntity& e) { e.setVisibility(OdDb::kInvisible); }},
        {"visible", [](OdDbEntity& e) { e.setVisibility(OdDb::kVisible); }},
        {"two at once",
         [](OdDbEntity& e) {
             e.setColorIndex(4);
             e.setLayer(OdString("Walls"));
         }},
    };
}

// How the entities stand when the property is set.
enum class Before
{
    Unmade,   // as read: not made yet
    Made,     // made by an opening for read, closed again
    HeldRead, // held open for read by a selection that read them
};

// What the drawing's listeners hear, in order.
class Heard : public OdDbDatabaseReactor
{
public:
    void objectOpenedForModify(const OdDbDatabase*, const OdDbObject* object) override
    {
        events.push_back(3 * object->getDbHandle().value());
    }
    void objectModified(const OdDbDatabase*, const OdDbObject* object) override
    {
        events.push_back(3 * object->getDbHandle().value() + 1);
    }
    void objectErased(const OdDbDatabase*, const OdDbObject* object, bool) override
    {
        events.push_back(3 * object->getDbHandle().value() + 2);
    }
    std::vector<OdUInt64> events;
};

// Sets the property on every model-space entity, open for write one by one;
// with ownLists each takes its list as its own first, as every entity did
// before properties were set on packed groups. What the listeners heard.
std::vector<OdUInt64> setAll(OdDbDatabase* db, const Setting& setting, Before before, bool ownLists)
{
    OdStaticRxObject<Heard> heard;
    db->addReactor(&heard);
    {
        std::vector<OdDbObjectPtr> held;
        for (const OdDbObjectId& id : modelSpace(db)) {
            if (before == Before::Made)
                (void)id.safeOpenObject()->isErased();
            if (before == Before::HeldRead) {
                held.push_back(id.safeOpenObject());
                EXPECT_FALSE(held.back()->groups().empty());
            }
        }
        for (const OdDbObjectId& id : modelSpace(db)) {
            OdDbEntityPtr entity = id.safeOpenObject(OdDb::kForWrite);
            if (ownLists)
                (void)entity->groupsForWrite();
            setting.set(*entity);
        }
    }
    db->removeReactor(&heard);
    return heard.events;
}

void expectSameAsOwnLists(const QByteArray& dxf)
{
    for (const Setting& setting : settings()) {
        SCOPED_TRACE(setting.name);
        for (const Before before : {Before::Unmade, Before::Made, Before::HeldRead}) {
            SCOPED_TRACE(int(before));
            OdDbDatabasePtr own = DbTest::readDxf(dxf);
            const std::vector<OdUInt64> heardOwn = setAll(own, setting, before, true);
            const QByteArray expected = savedText(own);
            OdDbDatabasePtr packed = DbTest::readDxf(dxf);
            packed->startUndoRecord();
            const QByteArray read = savedText(packed);
            const std::vector<OdUInt64> heard = setAll(packed, setting, before, false);
            packed->startUndoRecord();
            EXPECT_TRUE(heard == heardOwn);
            const int count = int(modelSpace(packed).size());
            EXPECT_EQ(packedCount(packed), count) << "an entity took a list of its own";
            const QByteArray changed = savedText(packed);
            EXPECT_EQ(DbTest::compareDxf(expected, changed), std::string());
            EXPECT_TRUE(expected == changed);
            const std::vector<OdDbObjectId> ownIds = modelSpace(own);
            const std::vector<OdDbObjectId> ids = modelSpace(packed);
            ASSERT_EQ(ids.size(), ownIds.size());
            for (size_t i = 0; i < ids.size(); ++i) {
                OdDbObjectPtr a = ownIds[i].safeOpenObject();
                OdDbObjectPtr b = ids[i].safeOpenObject();
                EXPECT_TRUE(a->groups() == b->groups()) << "entity " << i;
                EXPECT_EQ(a->leadingHandleCode(), b->leadingHandleCode()) << "entity " << i;
            }
            for (int round = 0; round < 2; ++round) {
                packed->undo();
                EXPECT_TRUE(savedText(packed) == read);
                packed->redo();
                EXPECT_TRUE(savedText(packed) == changed);
            }
        }
    }
}

} // namespace

TEST(PackedPropertiesTest, EveryCommonKindOfOurOwnComesOutAsFromItsOwnList)
{
    expectSameAsOwnLists(ownDrawing());
}

TEST(PackedPropertiesTest, EveryCommonKindOfAnotherProgramComesOutAsFromItsOwnList)
{
    std::string why;
    const QByteArray dxf = ezdxfDrawing(why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    expectSameAsOwnLists(dxf);
}

TEST(PackedPropertiesTest, ARefusedValueChangesNothingAndAnEntityMadeHereKeepsItsList)
{
    OdDbDatabasePtr db = DbTest::readDxf(ownDrawing());
    const QByteArray read = savedText(db);
    const std::vector<OdDbObjectId> ids = modelSpace(db);
    {
        OdDbEntityPtr entity = ids[0].safeOpenObject(OdDb::kForWrite);
        EXPECT_THROW(entity->setLayer(OdString("No such layer")), OdError);
        EXPECT_THROW(entity->setLinetypeScale(-1.0), OdError);
        EXPECT_THROW(entity->setColorIndex(300), OdError);
    }
    EXPECT_TRUE(savedText(db) == read);
    EXPECT_EQ(packedCount(db), int(ids.size()));

    // A new entity has no packed groups: it takes the property on its list.
    OdDbLinePtr line = OdDbLine::createObject();
    line->setColorIndex(2);
    line->setLinetypeScale(4.0);
    EXPECT_EQ(line->colorIndex(), 2);
    EXPECT_EQ(line->linetypeScale(), 4.0);
}

TEST(PackedPropertiesTest, ErasedEntitiesKeepTheirPackedGroupsAndComeBackAsRead)
{
    const QByteArray dxf = ownDrawing();
    for (const Before before : {Before::Unmade, Before::Made, Before::HeldRead}) {
        SCOPED_TRACE(int(before));
        const Setting erase{"erase", [](OdDbEntity& e) { EXPECT_EQ(e.erase(), eOk); }};
        OdDbDatabasePtr own = DbTest::readDxf(dxf);
        const std::vector<OdUInt64> heardOwn = setAll(own, erase, before, true);
        OdDbDatabasePtr packed = DbTest::readDxf(dxf);
        const std::vector<OdDbObjectId> ids = modelSpace(packed);
        const int count = int(ids.size());
        packed->startUndoRecord();
        const QByteArray read = savedText(packed);
        const std::vector<OdUInt64> heard = setAll(packed, erase, before, false);
        packed->startUndoRecord();
        EXPECT_TRUE(heard == heardOwn);
        EXPECT_EQ(modelSpace(packed).size(), 0u);
        int stillPacked = 0;
        for (const OdDbObjectId& id : ids) {
            EXPECT_TRUE(id.isErased());
            stillPacked += id.stub()->m_packedGroups != nullptr;
        }
        EXPECT_EQ(stillPacked, count) << "an erased entity took a list of its own";
        const QByteArray erased = savedText(packed);
        EXPECT_TRUE(savedText(own) == erased);
        packed->undo();
        EXPECT_TRUE(savedText(packed) == read);
        EXPECT_EQ(packedCount(packed), count);
        packed->redo();
        EXPECT_TRUE(savedText(packed) == erased);
    }
}
