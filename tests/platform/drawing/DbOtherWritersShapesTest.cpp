// What the drawing library reads of modelEntities other writers leave as ezdxf
// writes them: the direction of paragraph texts that give none, the texts
// that hold a set's later columns, and the shapes of the modelEntities it keeps
// as proxies (meshes, multileaders, arc and jogged radius dimensions).

#include "DbTestSupport.h"

#include "drawing/OdDbMText.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbProxyShapes.h"

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

// Texts by their contents, each with its direction (11) or rotation (50)
// given or not, in planes of several normals; the second set of columns
// is edited after ezdxf writes it so that its direction lies in the
// section after its own alone.
const char* const kTextsScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2018")
msp = doc.modelspace()
def text(name, **attribs):
    attribs.setdefault("insert", (0, 0))
    msp.add_mtext(name, dxfattribs=attribs)
text("PLAIN")
text("DOWN", extrusion=(0, 0, -1))
text("DOWN_GIVEN", extrusion=(0, 0, -1), text_direction=(0, 1, 0))
text("ROTATED", rotation=90)
text("DOWN_ROTATED", extrusion=(0, 0, -1), rotation=90)
text("SIDEWAYS", extrusion=(1, 0, 0))
text("TILTED", extrusion=(0, 1, 1))
msp.add_mtext_static_columns(["COLUMNS", "MORE"], width=20, gutter_width=2, height=30,
                             dxfattribs={"insert": (0, 0), "char_height": 2.5})
doc.saveas(sys.argv[1])
text = open(sys.argv[1]).read()
head = text.index("101\nEmbedded Object\n")
at = text.index(" 10\n1.0\n 20\n0.0\n", head)
open(sys.argv[1], "w").write(text[:at] + " 10\n0.0\n 20\n1.0\n" + text[at + 16:])
)";

// A drawing of tests/look/author_drawings.py, written by ezdxf into the
// folder; prints its path.
const char* const kAuthorDrawingScript = R"(
import sys
sys.path.insert(0, sys.argv[1])
import author_drawings
print(author_drawings.save(sys.argv[2], sys.argv[3]))
)";

OdDbDatabasePtr shapesDatabase(const char* script, const char* folder, std::string& why)
{
    const QByteArray dxf = ezdxfDrawing(script, QString::fromLatin1(folder), why);
    return dxf.isEmpty() ? OdDbDatabasePtr() : readDxf(dxf);
}

std::vector<OdDbEntityPtr> modelEntities(OdDbDatabase* db)
{
    std::vector<OdDbEntityPtr> found;
    for (const OdDbObjectId& id : modelSpace(db))
        found.push_back(OdDbEntity::cast(id.openObject()));
    return found;
}

OdDbEntityPtr proxyOfName(OdDbDatabase* db, const char* name)
{
    for (const OdDbEntityPtr& entity : modelEntities(db))
        if (odDbProxyDxfName(*entity) == QLatin1String(name))
            return entity;
    return OdDbEntityPtr();
}

bool shapeNear(const OdGeVector3d& a, const OdGeVector3d& b)
{
    return (a - b).length() < 1e-9;
}

bool shapeNear(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return (a - b).length() < 1e-6;
}

} // namespace

// The drawings other writers leave (tests/look/author_drawings.py), each
// written and read once for the tests below.
class DbOtherWritersShapes : public ::testing::Test
{
protected:
    static OdDbDatabase* Drawing(const char* name)
    {
        OdDbDatabasePtr& db = Read()[name];
        if (db.isNull()) {
            const QString python = OrlixTest::PythonWithEzdxf();
            if (python.isEmpty())
                return nullptr;
            const QString made = OrlixTest::RunPython(
                python, kAuthorDrawingScript,
                {OrlixTest::DataPath(QStringLiteral("../look")), QString::fromLatin1(name),
                 OrlixTest::MakeFolder(QString::fromLatin1(name))});
            EXPECT_FALSE(made.startsWith(QLatin1String("failed"))) << made.toStdString();
            const QByteArray dxf = readAll(made.trimmed());
            if (dxf.isEmpty())
                return nullptr;
            db = readDxf(dxf);
        }
        return db.get();
    }
    static void TearDownTestSuite() { Read().clear(); }

private:
    static std::map<std::string, OdDbDatabasePtr>& Read()
    {
        static std::map<std::string, OdDbDatabasePtr> read;
        return read;
    }
};

TEST(DbMTextDirection, AParagraphTextWithoutADirectionRunsAlongTheWorldsXAxisWhateverItsNormal)
{
    std::string why;
    OdDbDatabasePtr db = shapesDatabase(kTextsScript, "mtext-directions", why);
    ASSERT_FALSE(db.isNull()) << why;
    struct Case
    {
        const char* text;
        OdGeVector3d direction;
    };
    // 50 is an angle in the text's own plane; 11 and the section after the
    // text's own are vectors in the world; without any, the world's x axis
    // (in the plane; along the plane's own x axis where the world's x axis
    // stands out of it).
    const Case cases[] = {
        {"PLAIN", OdGeVector3d(1, 0, 0)},
        {"DOWN", OdGeVector3d(1, 0, 0)},
        {"DOWN_GIVEN", OdGeVector3d(0, 1, 0)},
        {"ROTATED", OdGeVector3d(0, 1, 0)},
        {"DOWN_ROTATED", OdGeVector3d(0, 1, 0)},
        {"SIDEWAYS", OdGeVector3d(0, 1, 0)},
        {"TILTED", OdGeVector3d(1, 0, 0)},
        {"COLUMNS\\NMORE", OdGeVector3d(0, 1, 0)},
    };
    std::map<QString, OdGeVector3d> found;
    for (const OdDbEntityPtr& entity : modelEntities(db))
        if (const OdDbMText* text = dynamic_cast<const OdDbMText*>(entity.get()))
            found[QString(text->contents())] = text->direction();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(found.count(QString::fromLatin1(c.text)));
        const OdGeVector3d got = found[QString::fromLatin1(c.text)];
        EXPECT_TRUE(shapeNear(got, c.direction)) << got.x << " " << got.y << " " << got.z;
    }
}

TEST(DbMTextDirection, ATextUpIsItsNormalAcrossItsDirection)
{
    // A text turned over keeps the direction it was given, and moving it
    // keeps it so; its up is the normal across the direction.
    std::string why;
    OdDbDatabasePtr db = shapesDatabase(kTextsScript, "mtext-directions-moved", why);
    ASSERT_FALSE(db.isNull()) << why;
    for (const OdDbEntityPtr& entity : modelEntities(db)) {
        OdDbMText* text = dynamic_cast<OdDbMText*>(entity.get());
        if (!text || text->contents() != OdString("DOWN"))
            continue;
        const OdGeVector3d up = text->normal().crossProduct(text->direction());
        EXPECT_TRUE(shapeNear(up, OdGeVector3d(0, -1, 0)));
        OdDbEntityPtr writable = OdDbEntity::cast(text->objectId().openObject(OdDb::kForWrite));
        ASSERT_EQ(writable->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 5, 0))), eOk);
        EXPECT_TRUE(shapeNear(static_cast<OdDbMText*>(writable.get())->direction(), OdGeVector3d(1, 0, 0)));
        return;
    }
    FAIL() << "no text DOWN";
}

TEST_F(DbOtherWritersShapes, ASetsFirstTextNamesTheTextsOfItsLaterColumns)
{
    OdDbDatabase* db = Drawing("author_mtext_linked_columns");
    ASSERT_TRUE(db);
    std::map<QString, OdDbObjectId> texts;
    const OdDbMText* first = nullptr;
    const std::vector<OdDbEntityPtr> all = modelEntities(db);
    for (const OdDbEntityPtr& entity : all)
        if (const OdDbMText* text = dynamic_cast<const OdDbMText*>(entity.get())) {
            texts[QString(text->text()).section(QLatin1Char(' '), 0, 0)] = text->objectId();
            if (QString(text->contents()).startsWith(QLatin1String("First")))
                first = text;
        }
    ASSERT_NE(first, nullptr);
    const std::vector<OdDbObjectId> linked = first->linkedColumns();
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked[0], texts[QStringLiteral("Second")]);
    EXPECT_EQ(linked[1], texts[QStringLiteral("Third")]);
    for (const OdDbEntityPtr& entity : all) {
        const OdDbMText* text = dynamic_cast<const OdDbMText*>(entity.get());
        if (text && text != first) {
            EXPECT_TRUE(text->linkedColumns().empty());
        }
    }
}

TEST_F(DbOtherWritersShapes, AMeshGivesTheFacesOfItsFirstLevel)
{
    OdDbDatabase* db = Drawing("author_mesh_and_multileader");
    ASSERT_TRUE(db);
    OdDbEntityPtr mesh = proxyOfName(db, "MESH");
    ASSERT_FALSE(mesh.isNull());
    OdDbMeshShape shape;
    ASSERT_TRUE(odDbReadMeshShape(*mesh, shape));
    ASSERT_EQ(shape.vertices.size(), 6u);
    EXPECT_TRUE(shapeNear(shape.vertices[4], OdGePoint3d(80, 0, 0)));
    const std::vector<std::vector<uint32_t>> faces = {{0, 1, 2, 3}, {1, 4, 5, 2}};
    EXPECT_EQ(shape.faces, faces);
    // Nothing of a multileader reads as a mesh.
    EXPECT_FALSE(odDbReadMeshShape(*proxyOfName(db, "MULTILEADER"), shape));
}

TEST_F(DbOtherWritersShapes, AMultileaderGivesItsLeadersAndItsTextFromItsContextData)
{
    OdDbDatabase* db = Drawing("author_mesh_and_multileader");
    ASSERT_TRUE(db);
    OdDbEntityPtr leader = proxyOfName(db, "MULTILEADER");
    ASSERT_FALSE(leader.isNull());
    OdDbMLeaderShape shape;
    ASSERT_TRUE(odDbReadMLeaderShape(*leader, shape));
    EXPECT_EQ(shape.leaderType, 1);
    EXPECT_TRUE(shape.dogleg);
    EXPECT_DOUBLE_EQ(shape.arrowSize, 4.0);
    ASSERT_EQ(shape.leaders.size(), 1u);
    const OdDbMLeaderShape::Leader& branch = shape.leaders.front();
    EXPECT_TRUE(branch.horizontal);
    EXPECT_TRUE(shapeNear(branch.lastPoint, OdGePoint3d(120, 38, 0)));
    EXPECT_TRUE(shapeNear(branch.dogleg, OdGeVector3d(1, 0, 0)));
    EXPECT_DOUBLE_EQ(branch.doglegLength, 8.0);
    ASSERT_EQ(branch.lines.size(), 1u);
    ASSERT_EQ(branch.lines.front().vertices.size(), 1u);
    EXPECT_TRUE(shapeNear(branch.lines.front().vertices.front(), OdGePoint3d(110, 10, 0)));
    EXPECT_TRUE(shape.hasText);
    EXPECT_FALSE(shape.hasBlock);
    EXPECT_EQ(shape.text, QStringLiteral("Leader text"));
    EXPECT_TRUE(shapeNear(shape.textLocation, OdGePoint3d(130, 40, 0)));
    EXPECT_TRUE(shapeNear(shape.textDirection, OdGeVector3d(1, 0, 0)));
    EXPECT_DOUBLE_EQ(shape.textHeight, 4.0);
    EXPECT_EQ(shape.attachment, 1);
    EXPECT_FALSE(shape.textStyle.isNull());

    // The other one holds a block and its leader line is a spline.
    OdDbMLeaderShape block;
    int blocks = 0;
    for (const OdDbEntityPtr& entity : modelEntities(db))
        if (entity != leader && odDbProxyDxfName(*entity) == QLatin1String("MULTILEADER")) {
            ASSERT_TRUE(odDbReadMLeaderShape(*entity, block));
            ++blocks;
        }
    ASSERT_EQ(blocks, 1);
    EXPECT_EQ(block.leaderType, 2);
    EXPECT_FALSE(block.hasText);
    ASSERT_TRUE(block.hasBlock);
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.block.openObject());
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(QString(record->getName()), QStringLiteral("MARK"));
    EXPECT_NEAR(block.blockScale.x, 1.5, 1e-9);
    ASSERT_EQ(block.leaders.size(), 1u);
    ASSERT_EQ(block.leaders.front().lines.size(), 1u);
    EXPECT_EQ(block.leaders.front().lines.front().vertices.size(), 2u);
}

TEST_F(DbOtherWritersShapes, DimensionsKeptAsProxiesNameTheirBlocks)
{
    OdDbDatabase* db = Drawing("author_arc_and_radius_dimensions");
    ASSERT_TRUE(db);
    for (const char* name : {"ARC_DIMENSION", "LARGE_RADIAL_DIMENSION"}) {
        SCOPED_TRACE(name);
        OdDbEntityPtr dimension = proxyOfName(db, name);
        ASSERT_FALSE(dimension.isNull());
        const OdDbObjectId block = odDbProxyDimensionBlock(*dimension);
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject());
        ASSERT_FALSE(record.isNull());
        EXPECT_TRUE(QString(record->getName()).startsWith(QLatin1String("*D")));
        OdDbObjectIteratorPtr it = record->newIterator();
        EXPECT_FALSE(it->done()) << "the dimension's block is empty";
    }
    // A circle names none.
    for (const OdDbEntityPtr& entity : modelEntities(db)) {
        if (QString(entity->dxfName()) == QLatin1String("CIRCLE")) {
            EXPECT_TRUE(odDbProxyDimensionBlock(*entity).isNull());
        }
    }
}

TEST(DbMeshShape, DamagedGroupsGiveNoShape)
{
    // A face naming a vertex the mesh lacks, and a face list cut short: no
    // shape, rather than one that reads past its vertices.
    const QByteArray mesh = QByteArrayLiteral(
        "  0\nSECTION\n  2\nENTITIES\n  0\nMESH\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbSubDMesh\n"
        " 71\n2\n 72\n0\n 91\n0\n 92\n3\n 10\n0\n 20\n0\n 30\n0\n 10\n1\n 20\n0\n 30\n0\n 10\n1\n 20\n1\n 30\n0\n"
        " 93\n4\n 90\n3\n 90\n0\n 90\n1\n 90\n7\n  0\nMESH\n  5\n31\n100\nAcDbEntity\n  8\n0\n100\nAcDbSubDMesh\n"
        " 71\n2\n 72\n0\n 91\n0\n 92\n3\n 10\n0\n 20\n0\n 30\n0\n 10\n1\n 20\n0\n 30\n0\n 10\n1\n 20\n1\n 30\n0\n"
        " 93\n4\n 90\n3\n 90\n0\n 90\n1\n  0\nENDSEC\n  0\nEOF\n");
    OdDbDatabasePtr db = readDxf(mesh);
    const std::vector<OdDbEntityPtr> read = modelEntities(db.get());
    ASSERT_EQ(read.size(), 2u);
    for (const OdDbEntityPtr& entity : read) {
        OdDbMeshShape shape;
        EXPECT_FALSE(odDbReadMeshShape(*entity, shape));
    }
}
