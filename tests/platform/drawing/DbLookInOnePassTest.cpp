// A text's look, a polyline's shape, a line's points, a circle and an arc,
// read in one walk over their groups, give each value exactly as the
// getters do: for texts, attributes and attribute definitions with every
// property set or none, polylines, lines, circles and arcs with every
// property set or none, groups of odd kinds, entities made here, read from
// our files (packed groups) and from another program's.

#include "drawing/OdDbArc.h"
#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntityUtil.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdDbText.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool same(double a, double b)
{
    // Bit for bit: the look must give what the getter gives, not nearly.
    return a == b || (a != a && b != b);
}

bool same(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

bool same(const OdGeVector3d& a, const OdGeVector3d& b)
{
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

// The look against each getter; where names the text for a failure.
void expectLookAsGetters(const OdDbText& text, const std::string& where)
{
    OdDbText::Look look;
    text.getLook(look);
    EXPECT_TRUE(same(look.position, text.position())) << where;
    EXPECT_TRUE(same(look.alignmentPoint, text.alignmentPoint())) << where;
    EXPECT_TRUE(same(look.normal, text.normal())) << where;
    EXPECT_TRUE(same(look.thickness, text.thickness())) << where;
    EXPECT_TRUE(same(look.height, text.height())) << where;
    EXPECT_TRUE(same(look.widthFactor, text.widthFactor())) << where;
    EXPECT_TRUE(same(look.oblique, text.oblique())) << where;
    EXPECT_TRUE(same(look.rotation, text.rotation())) << where;
    EXPECT_EQ(look.horizontalMode, text.horizontalMode()) << where;
    EXPECT_EQ(look.verticalMode, text.verticalMode()) << where;
    EXPECT_EQ(look.mirroredInX, text.isMirroredInX()) << where;
    EXPECT_EQ(look.mirroredInY, text.isMirroredInY()) << where;
    EXPECT_EQ(look.textString.qString(), text.textString().qString()) << where;
}

// Every text, attribute and attribute definition of the drawing, in model
// space and in blocks, checked; how many there were.
int expectEveryTextLookAsGetters(OdDbDatabase* db)
{
    int checked = 0;
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr b = blocks->newIterator(); !b->done(); b->step()) {
        OdDbBlockTableRecordPtr block = b->getRecordId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
            OdDbEntityPtr entity = it->objectId().safeOpenObject();
            const std::string where = entity->isA()->name().qString().toStdString() + " "
                + entity->objectId().getHandle().ascii().qString().toStdString();
            if (const OdDbText* text = dynamic_cast<const OdDbText*>(entity.get())) {
                expectLookAsGetters(*text, where);
                ++checked;
            }
            if (OdDbBlockReference* reference = dynamic_cast<OdDbBlockReference*>(entity.get())) {
                for (OdDbObjectIteratorPtr a = reference->attributeIterator(); !a->done(); a->step()) {
                    OdDbAttributePtr attribute = a->objectId().safeOpenObject();
                    expectLookAsGetters(*attribute, where + " attribute");
                    ++checked;
                }
            }
        }
    }
    return checked;
}

// Texts as files hold them: every property set, none, in the old layout
// without markers, and with groups of kinds or values the getters refuse.
QByteArray textsDrawing()
{
    QByteArray entities;
    const auto text = [&entities](const char* handle, const QByteArray& groups) {
        entities += QByteArray("  0\nTEXT\n  5\n") + handle + "\n" + groups;
    };
    // Every property, on a tilted plane, mirrored both ways.
    text("100", "100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 39\n0.25\n 10\n1.5\n 20\n-2\n 30\n0.75\n 40\n2.5\n"
                "  1\nEvery property\n 50\n33\n 41\n0.8\n 51\n12\n  7\nStandard\n 71\n6\n 72\n4\n"
                " 11\n3\n 21\n4\n 31\n0.75\n210\n0.6\n220\n0\n230\n0.8\n100\nAcDbText\n 73\n2\n");
    // Nothing but the position and the height: every default.
    text("101", "100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n0\n 20\n0\n 30\n0\n 40\n1\n  1\n\n100\nAcDbText\n");
    // Fitted between two points, mirrored in x only.
    text("102", "100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n1\n 20\n1\n 30\n0\n 40\n1\n  1\nfit\n 71\n2\n"
                " 72\n5\n 11\n9\n 21\n1\n 31\n0\n100\nAcDbText\n 73\n0\n");
    // Modes out of range and a zero normal: the getters' fallbacks.
    text("103", "100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n2\n 20\n3\n 30\n0\n 40\n1\n  1\nodd\n 72\n9\n"
                "210\n0\n220\n0\n230\n0\n100\nAcDbText\n 73\n7\n");
    // Centred on the alignment point, which the file leaves out.
    text("104", "100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n5\n 20\n6\n 30\n0\n 40\n1\n  1\nno point\n 72\n1\n"
                "100\nAcDbText\n 73\n1\n");
    // The old layout: no markers at all.
    text("105", "  8\n0\n 10\n7\n 20\n8\n 30\n0\n 40\n0.5\n  1\nold\n 50\n90\n 72\n2\n 11\n9\n 21\n8\n 31\n0\n"
                " 73\n3\n");
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

TEST(DbTextLook, EveryPropertyOfTextsReadFromAFileAsTheGettersGiveIt)
{
    OdDbDatabasePtr db = DbTest::readDxf(textsDrawing());
    EXPECT_EQ(expectEveryTextLookAsGetters(db), 6);
}

TEST(DbTextLook, TextsAttributesAndDefinitionsMadeHereAndSavedAndReadBack)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    {
        OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString("TAG"));
        const OdDbObjectId blockId = blocks->add(block);
        OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
        definition->setTag(OdString("NAME"));
        definition->setTextString(OdString("default"));
        definition->setHeight(0.7);
        definition->setHorizontalMode(OdDb::kTextRight);
        definition->setVerticalMode(OdDb::kTextTop);
        definition->setAlignmentPoint(OdGePoint3d(4, 1, 0));
        definition->setRotation(0.4);
        definition->mirrorInY(true);
        block->appendOdDbEntity(definition);

        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbTextPtr text = OdDbText::createObject();
        text->setTextString(OdString(QStringLiteral("Made here \u00e9")));
        text->setPosition(OdGePoint3d(1, 2, 3));
        text->setHeight(1.25);
        text->setWidthFactor(1.5);
        text->setOblique(0.2);
        text->setThickness(0.5);
        text->setHorizontalMode(OdDb::kTextMid);
        text->setVerticalMode(OdDb::kTextVertMid);
        text->setAlignmentPoint(OdGePoint3d(6, 2, 3));
        text->setNormal(OdGeVector3d(0, -0.6, 0.8));
        text->mirrorInX(true);
        ms->appendOdDbEntity(text);

        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(blockId);
        reference->setPosition(OdGePoint3d(10, 10, 0));
        ms->appendOdDbEntity(reference);
        OdDbAttributePtr attribute = OdDbAttribute::createObject();
        attribute->setAttributeFromBlock(definition, reference->blockTransform());
        attribute->setTextString(OdString("value"));
        attribute->setVerticalMode(OdDb::kTextBottom);
        reference->appendAttribute(attribute);
    }
    // As made (each its own list), then as read back (packed groups).
    EXPECT_EQ(expectEveryTextLookAsGetters(db), 3);
    OdDbDatabasePtr read = DbTest::readDxf(DbTest::writeDxf(db));
    EXPECT_EQ(expectEveryTextLookAsGetters(read), 3);
}

const char* const kEzdxfTexts = R"PY(
import sys, ezdxf
from ezdxf.enums import TextEntityAlignment
doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_text("plain", dxfattribs={"insert": (1, 1), "height": 0.4})
every = {"height": 1.5, "rotation": 30, "width": 0.75, "oblique": 15, "thickness": 0.2,
         "text_generation_flag": 6, "extrusion": (0, 0.6, 0.8)}
msp.add_text("every", dxfattribs=every).set_placement((2, 3), (8, 3), align=TextEntityAlignment.FIT)
for i, align in enumerate(TextEntityAlignment):
    msp.add_text(align.name, dxfattribs={"height": 0.5}).set_placement((0, i), (4, i), align=align)
block = doc.blocks.new("LABEL")
block.add_attdef("NAME", (0, 0), dxfattribs={"height": 0.3, "rotation": 45, "halign": 1, "valign": 2,
                                             "align_point": (1, 1)})
ref = msp.add_blockref("LABEL", (5, 5))
ref.add_auto_attribs({"NAME": "a value"})
doc.saveas(sys.argv[1])
)PY";

TEST(DbTextLook, EveryTextOfAnotherProgramAsTheGettersGiveIt)
{
    std::string why;
    const QByteArray dxf = DbTest::ezdxfDrawing(kEzdxfTexts, QStringLiteral("text-look"), why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    OdDbDatabasePtr db = DbTest::readDxf(dxf);
    // Two texts, one for each alignment, the definition and the attribute.
    EXPECT_GE(expectEveryTextLookAsGetters(db), 2 + 12 + 2);
}

// The shape against each getter.
void expectShapeAsGetters(const OdDbPolyline& polyline, const std::string& where)
{
    OdDbPolyline::Shape shape;
    polyline.getShape(shape);
    const std::vector<OdDbPolyline::Vertex> vertices = polyline.vertices();
    ASSERT_EQ(shape.vertices.size(), vertices.size()) << where;
    for (size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_TRUE(same(shape.vertices[i].point.x, vertices[i].point.x)) << where << " vertex " << i;
        EXPECT_TRUE(same(shape.vertices[i].point.y, vertices[i].point.y)) << where << " vertex " << i;
        EXPECT_TRUE(same(shape.vertices[i].startWidth, vertices[i].startWidth)) << where << " vertex " << i;
        EXPECT_TRUE(same(shape.vertices[i].endWidth, vertices[i].endWidth)) << where << " vertex " << i;
        EXPECT_TRUE(same(shape.vertices[i].bulge, vertices[i].bulge)) << where << " vertex " << i;
        EXPECT_EQ(shape.vertices[i].identifier, vertices[i].identifier) << where << " vertex " << i;
    }
    EXPECT_TRUE(same(shape.normal, polyline.normal())) << where;
    EXPECT_TRUE(same(shape.elevation, polyline.elevation())) << where;
    EXPECT_TRUE(same(shape.declaredConstantWidth, polyline.declaredConstantWidth())) << where;
    EXPECT_EQ(shape.closed, polyline.isClosed()) << where;
    EXPECT_EQ(shape.plinegen, polyline.hasPlinegen()) << where;
}

int expectEveryPolylineShapeAsGetters(OdDbDatabase* db)
{
    int checked = 0;
    // One shape read into again and again, as the display cache does, gives
    // what a fresh one does: nothing of the polyline before stays in it.
    OdDbPolyline::Shape reused;
    for (const OdDbObjectId& id : DbTest::modelSpace(db)) {
        OdDbEntityPtr entity = id.safeOpenObject();
        if (const OdDbPolyline* polyline = dynamic_cast<const OdDbPolyline*>(entity.get())) {
            const std::string where = "LWPOLYLINE " + id.getHandle().ascii().qString().toStdString();
            expectShapeAsGetters(*polyline, where);
            OdDbPolyline::Shape fresh;
            polyline->getShape(fresh);
            polyline->getShape(reused);
            EXPECT_EQ(reused.vertices.size(), fresh.vertices.size()) << where;
            for (size_t i = 0; i < std::min(fresh.vertices.size(), reused.vertices.size()); ++i) {
                EXPECT_TRUE(same(reused.vertices[i].point.x, fresh.vertices[i].point.x)) << where;
                EXPECT_TRUE(same(reused.vertices[i].point.y, fresh.vertices[i].point.y)) << where;
                EXPECT_TRUE(same(reused.vertices[i].bulge, fresh.vertices[i].bulge)) << where;
                EXPECT_TRUE(same(reused.vertices[i].startWidth, fresh.vertices[i].startWidth)) << where;
                EXPECT_TRUE(same(reused.vertices[i].endWidth, fresh.vertices[i].endWidth)) << where;
                EXPECT_EQ(reused.vertices[i].identifier, fresh.vertices[i].identifier) << where;
            }
            EXPECT_TRUE(same(reused.normal, fresh.normal)) << where;
            EXPECT_TRUE(same(reused.elevation, fresh.elevation)) << where;
            EXPECT_TRUE(same(reused.declaredConstantWidth, fresh.declaredConstantWidth)) << where;
            EXPECT_EQ(reused.closed, fresh.closed) << where;
            EXPECT_EQ(reused.plinegen, fresh.plinegen) << where;
            ++checked;
        }
    }
    return checked;
}

QByteArray polylinesDrawing()
{
    QByteArray entities;
    const auto polyline = [&entities](const char* handle, const QByteArray& groups) {
        entities += QByteArray("  0\nLWPOLYLINE\n  5\n") + handle + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n"
            + groups;
    };
    // Every property: closed, generated line type, elevation, constant
    // width, a tilted plane, bulges, widths and identifiers.
    polyline("200", " 90\n3\n 70\n129\n 43\n0.5\n 38\n2.5\n 39\n1\n 10\n0\n 20\n0\n 91\n7\n 10\n4\n 20\n0\n"
                    " 40\n0.1\n 41\n0.3\n 42\n0.4\n 10\n4\n 20\n3\n 42\n-1\n210\n0\n220\n0.6\n230\n0.8\n");
    // Nothing but two vertices: every default.
    polyline("201", " 90\n2\n 10\n1\n 20\n1\n 10\n2\n 20\n2\n");
    // Open, flags without generation, a zero normal.
    polyline("202", " 90\n2\n 70\n0\n 10\n1\n 20\n1\n 10\n2\n 20\n5\n210\n0\n220\n0\n230\n0\n");
    // Groups in a brace block of the section: the getters skip them, the
    // vertices do not; then the groups that count.
    polyline("203", "102\n{ODD_BLOCK\n 70\n1\n 38\n9\n 43\n4\n210\n1\n220\n0\n230\n0\n 10\n8\n 20\n8\n 42\n0.5\n"
                    "102\n}\n 90\n2\n 70\n128\n 38\n-1\n 10\n0\n 20\n0\n 42\n0.25\n 10\n3\n 20\n1\n");
    // A vertex's groups before any vertex, and repeated flags: the first counts.
    polyline("204", " 90\n2\n 42\n0.7\n 70\n1\n 70\n128\n 10\n0\n 20\n0\n 10\n1\n 20\n0\n 43\n0\n 43\n2\n");
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

TEST(DbPolylineShape, EveryPropertyOfPolylinesReadFromAFileAsTheGettersGiveIt)
{
    OdDbDatabasePtr db = DbTest::readDxf(polylinesDrawing());
    EXPECT_EQ(expectEveryPolylineShapeAsGetters(db), 5);
    // And saved and read back.
    OdDbDatabasePtr read = DbTest::readDxf(DbTest::writeDxf(db));
    EXPECT_EQ(expectEveryPolylineShapeAsGetters(read), 5);
}

TEST(DbPolylineShape, PolylinesMadeHereAndOfAnotherProgramAsTheGettersGiveIt)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        for (unsigned v = 0; v < 5; ++v)
            polyline->addVertexAt(v, OdGePoint2d(v * 1.5, (v % 2) * 2.0), v == 1 ? 0.5 : 0.0);
        polyline->setClosed(true);
        polyline->setPlinegen(true);
        polyline->setElevation(3.0);
        polyline->setNormal(OdGeVector3d(0.6, 0, 0.8));
        ms->appendOdDbEntity(polyline);
    }
    EXPECT_EQ(expectEveryPolylineShapeAsGetters(db), 1);

    std::string why;
    const QByteArray dxf = DbTest::ezdxfDrawing(R"PY(
import sys, ezdxf
doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (3, 0), (3, 2)])
msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.5), (3, 0, 0.2, 0.1, 0), (4, 4, 0, 0, -0.3)], format="xyseb", close=True,
                   dxfattribs={"const_width": 0.0, "elevation": 1.5, "extrusion": (0, 0, -1), "flags": 128})
msp.add_lwpolyline([(1, 1), (2, 3)], dxfattribs={"const_width": 0.25})
doc.saveas(sys.argv[1])
)PY", QStringLiteral("polyline-shape"), why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    EXPECT_EQ(expectEveryPolylineShapeAsGetters(DbTest::readDxf(dxf)), 3);
}

// A line's points, a circle and an arc read at once against each getter
// (an arc as its getters made it before it was read at once).
int expectEveryCurveAsGetters(OdDbDatabase* db)
{
    int checked = 0;
    for (const OdDbObjectId& id : DbTest::modelSpace(db)) {
        OdDbEntityPtr entity = id.safeOpenObject();
        const std::string where = entity->isA()->name().qString().toStdString() + " "
            + id.getHandle().ascii().qString().toStdString();
        if (const OdDbLine* line = dynamic_cast<const OdDbLine*>(entity.get())) {
            OdGePoint3d start(9, 9, 9);
            OdGePoint3d end(9, 9, 9);
            line->getPoints(start, end);
            EXPECT_TRUE(same(start, line->startPoint())) << where;
            EXPECT_TRUE(same(end, line->endPoint())) << where;
            ++checked;
        } else if (const OdDbCircle* circle = dynamic_cast<const OdDbCircle*>(entity.get())) {
            OdGePoint3d center(9, 9, 9);
            double radius = 9.0;
            OdGeVector3d normal(9, 9, 9);
            circle->getCircle(center, radius, normal);
            EXPECT_TRUE(same(center, circle->center())) << where;
            EXPECT_TRUE(same(radius, circle->radius())) << where;
            EXPECT_TRUE(same(normal, circle->normal())) << where;
            ++checked;
        } else if (const OdDbArc* arc = dynamic_cast<const OdDbArc*>(entity.get())) {
            OdGeCircArc3d read;
            const bool drawn = arc->getGeArc(read);
            EXPECT_EQ(drawn, arc->radius() > 0.0) << where;
            if (drawn) {
                const OdGeVector3d n = arc->normal();
                OdGeCircArc3d expected;
                expected.set(arc->center(), n, OdDbEntityUtil::ocsDirection(0.0, n), arc->radius(),
                             arc->startAngle(), arc->startAngle() + arc->totalAngle());
                EXPECT_TRUE(same(read.center(), expected.center())) << where;
                EXPECT_TRUE(same(read.normal(), expected.normal())) << where;
                EXPECT_TRUE(same(read.refVec(), expected.refVec())) << where;
                EXPECT_TRUE(same(read.radius(), expected.radius())) << where;
                EXPECT_TRUE(same(read.startAng(), expected.startAng())) << where;
                EXPECT_TRUE(same(read.endAng(), expected.endAng())) << where;
            }
            ++checked;
        }
    }
    return checked;
}

QByteArray curvesDrawing()
{
    QByteArray entities;
    const auto entity = [&entities](const char* type, const char* handle, const QByteArray& groups) {
        entities += QByteArray("  0\n") + type + "\n  5\n" + handle + "\n" + groups;
    };
    // Every property, on a tilted plane.
    entity("LINE", "300", "100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 39\n0.5\n 10\n1\n 20\n2\n 30\n3\n 11\n4\n"
                          " 21\n5\n 31\n6\n210\n0\n220\n0.6\n230\n0.8\n");
    // No points at all: the origin for both.
    entity("LINE", "301", "100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n");
    // A point in a brace block of the section, which the getters skip, and
    // the old layout without markers.
    entity("LINE", "302", "100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n102\n{ODD\n 10\n7\n 20\n7\n 30\n7\n102\n}\n"
                          " 10\n1\n 20\n1\n 30\n0\n 11\n2\n 21\n2\n 31\n0\n");
    entity("LINE", "303", "  8\n0\n 10\n-1\n 20\n-2\n 30\n0\n 11\n-3\n 21\n-4\n 31\n0\n");
    entity("CIRCLE", "310", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 39\n1\n 10\n1\n 20\n2\n 30\n3\n 40\n2.5\n"
                            "210\n0.6\n220\n0\n230\n0.8\n");
    // Nothing but the marker; a zero normal; a negative radius.
    entity("CIRCLE", "311", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n");
    entity("CIRCLE", "312", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n4\n 20\n4\n 30\n0\n 40\n1\n"
                            "210\n0\n220\n0\n230\n0\n");
    entity("CIRCLE", "313", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n4\n 20\n4\n 30\n0\n 40\n-2\n");
    entity("ARC", "320", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 39\n1\n 10\n1\n 20\n2\n 30\n3\n 40\n2.5\n"
                         "210\n0\n220\n-0.6\n230\n0.8\n100\nAcDbArc\n 50\n30\n 51\n300\n");
    // Going past 360 degrees back round, start and end alike (a whole turn),
    // angles beyond a turn and below zero, none at all.
    entity("ARC", "321", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n0\n 20\n0\n 30\n0\n 40\n1\n"
                         "100\nAcDbArc\n 50\n300\n 51\n30\n");
    entity("ARC", "322", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n0\n 20\n0\n 30\n0\n 40\n1\n"
                         "100\nAcDbArc\n 50\n45\n 51\n45\n");
    entity("ARC", "323", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n0\n 20\n0\n 30\n0\n 40\n3\n"
                         "100\nAcDbArc\n 50\n-400\n 51\n725\n");
    entity("ARC", "324", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n5\n 20\n5\n 30\n0\n 40\n2\n");
    // No radius, and a negative one: not drawn.
    entity("ARC", "325", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n5\n 20\n5\n 30\n0\n"
                         "100\nAcDbArc\n 50\n0\n 51\n90\n");
    entity("ARC", "326", "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n5\n 20\n5\n 30\n0\n 40\n-1\n"
                         "100\nAcDbArc\n 50\n0\n 51\n90\n");
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

TEST(DbCurveInOnePass, EveryLineCircleAndArcReadFromAFileAsTheGettersGiveIt)
{
    OdDbDatabasePtr db = DbTest::readDxf(curvesDrawing());
    EXPECT_EQ(expectEveryCurveAsGetters(db), 15);
    OdDbDatabasePtr read = DbTest::readDxf(DbTest::writeDxf(db));
    EXPECT_EQ(expectEveryCurveAsGetters(read), 15);
}

TEST(DbCurveInOnePass, LinesCirclesAndArcsMadeHereAndOfAnotherProgramAsTheGettersGiveIt)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(1, 2, 3));
        line->setEndPoint(OdGePoint3d(-4, 5, 0.5));
        ms->appendOdDbEntity(line);
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setNormal(OdGeVector3d(0.6, 0, 0.8));
        circle->setCenter(OdGePoint3d(3, 1, 2));
        circle->setRadius(1.75);
        ms->appendOdDbEntity(circle);
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setNormal(OdGeVector3d(0, 0, -1));
        arc->setCenter(OdGePoint3d(-2, 1, 0));
        arc->setRadius(0.5);
        arc->setStartAngle(5.5);
        arc->setEndAngle(1.0);
        ms->appendOdDbEntity(arc);
    }
    EXPECT_EQ(expectEveryCurveAsGetters(db), 3);

    std::string why;
    const QByteArray dxf = DbTest::ezdxfDrawing(R"PY(
import sys, ezdxf
doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_line((0, 0, 1), (3, 4, 1), dxfattribs={"thickness": 2})
msp.add_circle((1, 2), 3)
msp.add_circle((1, 2, 0.5), 0.25, dxfattribs={"extrusion": (0, 0, -1)})
msp.add_arc((2, 2), 1.5, 350, 10)
msp.add_arc((0, 0), 4, 90, 270, dxfattribs={"extrusion": (0.6, 0, 0.8)})
doc.saveas(sys.argv[1])
)PY", QStringLiteral("curve-in-one-pass"), why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    EXPECT_EQ(expectEveryCurveAsGetters(DbTest::readDxf(dxf)), 5);
}

} // namespace
