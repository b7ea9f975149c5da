// A text's look, read in one walk over its groups, gives each value exactly
// as its own getter does: for texts, attributes and attribute definitions
// with every property set or none, groups of odd kinds, texts made here,
// read from our files (packed groups) and from another program's.

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbText.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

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
    if (dxf.isEmpty())
        GTEST_SKIP() << why;
    OdDbDatabasePtr db = DbTest::readDxf(dxf);
    // Two texts, one for each alignment, the definition and the attribute.
    EXPECT_GE(expectEveryTextLookAsGetters(db), 2 + 12 + 2);
}

} // namespace
