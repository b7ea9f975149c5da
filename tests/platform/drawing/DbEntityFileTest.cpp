// A drawing with an entity of every kind, written and read: by the other
// program's reader (python3-ezdxf, skipped where it is missing), which
// audits it and reports what it understood, and by our own reader.

#include "DbEntityTestSupport.h"
#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbEntities.h"
#include "drawing/OdDbEntityClassList.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdStreamBuf.h"

#include <QProcess>

#include <map>

using namespace DbEntityTest;

namespace {

// Angle setters in these entities take radians, so degrees are multiplied by this: 30 * kDeg is
// about 0.5236.
const double kDeg = M_PI / 180.0;

// Appends one entity of every kind; returns the handles by DXF subclass.
struct EveryKind
{
    // The tests release d.modelSpace before they write the database, because building the drawing
    // leaves it held.
    Drawing d;
    // Keyed by the name passed to add(), which must be unique: a second add() under one name would
    // replace the first handle and drop that entity from the checks. The map iterates in name
    // order, not in the order of creation.
    std::map<std::string, OdDbHandle> handles;

    // Appends to the given space or, without one, through d.append(), and only then asks the id
    // for its handle. The handle is what the tests keep, because it is written to the file and
    // finds the same entity in another program or another database, which an object id cannot do.
    OdDbObjectId add(const char* name, OdDbEntity* entity, OdDbBlockTableRecord* space = nullptr)
    {
        const OdDbObjectId id = space ? space->appendOdDbEntity(entity) : d.append(entity);
        handles[name] = id.getHandle();
        return id;
    }

    // The order inside matters: a polyline or mesh is appended before its vertices, a block is in
    // the block table before anything refers to it, and an insert is in the drawing before its
    // attribute is attached.
    EveryKind()
    {
        OdDbDatabase* db = d.db;
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(1, 1, 0));
        add("line", line);

        OdDbXlinePtr xline = OdDbXline::createObject();
        xline->setBasePoint(OdGePoint3d(1, 2, 0));
        xline->setUnitDir(OdGeVector3d(1, 1, 0));
        add("xline", xline);
        OdDbRayPtr ray = OdDbRay::createObject();
        ray->setUnitDir(OdGeVector3d(0, 1, 0));
        add("ray", ray);

        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(2, 3, 0));
        circle->setRadius(1.5);
        circle->setThickness(0.25);
        add("circle", circle);
        OdDbArcPtr arc = OdDbArc::createObject();
        // The normal points down, so the plane of the arc is seen from below. The 30 and 120
        // degrees belong to that plane and must come out of the file as they are, next to an
        // extrusion z of -1.
        arc->setNormal(OdGeVector3d(0, 0, -1));
        arc->setCenter(OdGePoint3d(1, 1, 0));
        arc->setRadius(2.0);
        arc->setStartAngle(30 * kDeg);
        arc->setEndAngle(120 * kDeg);
        add("arc", arc);
        OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
        // Half an ellipse: the major half axis is 3 long, the ratio 0.5 makes the minor one 1.5,
        // and the parameters run from 0 to pi.
        ellipse->set(OdGePoint3d(5, 5, 0), OdGeVector3d::kZAxis, OdGeVector3d(3, 0, 0), 0.5, 0.0, M_PI);
        add("ellipse", ellipse);
        OdDbPointPtr point = OdDbPoint::createObject();
        point->setPosition(OdGePoint3d(7, 8, 9));
        point->setEcsRotation(15 * kDeg);
        add("point", point);

        OdDbPolylinePtr lw = OdDbPolyline::createObject();
        // The numbers after the point are the bulge, the start width and the end width. The reader
        // is asked for the first and the last, so they differ from each other and from the
        // defaults of the other vertices.
        lw->addVertexAt(0, OdGePoint2d(0, 0), 0.5, 0.1, 0.2);
        lw->addVertexAt(1, OdGePoint2d(4, 0));
        lw->addVertexAt(2, OdGePoint2d(4, 3));
        lw->setClosed(true);
        lw->setElevation(1.0);
        add("lwpolyline", lw);

        OdDb2dPolylinePtr p2 = OdDb2dPolyline::createObject();
        add("polyline2d", p2);
        for (int i = 0; i < 3; ++i) {
            OdDb2dVertexPtr v = OdDb2dVertex::createObject();
            v->setPosition(OdGePoint3d(i, i * i, 0));
            // Just the first segment is curved; a bulge belongs to the vertex where its segment
            // starts.
            v->setBulge(i == 0 ? 0.25 : 0.0);
            p2->appendVertex(v);
        }
        OdDb3dPolylinePtr p3 = OdDb3dPolyline::createObject();
        add("polyline3d", p3);
        for (int i = 0; i < 3; ++i) {
            OdDb3dPolylineVertexPtr v = OdDb3dPolylineVertex::createObject();
            v->setPosition(OdGePoint3d(i, 1, i));
            p3->appendVertex(v);
        }
        OdDbPolyFaceMeshPtr pface = OdDbPolyFaceMesh::createObject();
        add("polyface", pface);
        // A polyface mesh keeps its corner points first and then the records that join them to
        // faces. Both kinds count as vertices of the POLYLINE, so three points and one face give
        // the reader 4.
        for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)}) {
            OdDbPolyFaceMeshVertexPtr v = OdDbPolyFaceMeshVertex::createObject();
            v->setPosition(p);
            pface->appendVertex(v);
        }
        OdDbFaceRecordPtr face = OdDbFaceRecord::createObject();
        // Face records count vertices from 1, so slot 0 holds 1 and slot 2 holds 3. The fourth
        // slot stays unset, which makes the face a triangle.
        for (OdUInt16 i = 0; i < 3; ++i)
            face->setVertexAt(i, OdInt16(i + 1));
        pface->appendFaceRecord(face);
        OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::createObject();
        // The number of vertices appended below must be M times N, here 2 * 2 = 4.
        mesh->setMSize(2);
        mesh->setNSize(2);
        add("mesh", mesh);
        for (int i = 0; i < 4; ++i) {
            OdDbPolygonMeshVertexPtr v = OdDbPolygonMeshVertex::createObject();
            // Integer division and remainder walk the grid with N running fastest: (0,0), (0,1),
            // (1,0), (1,1).
            v->setPosition(OdGePoint3d(i / 2, i % 2, 0));
            mesh->appendVertex(v);
        }

        OdDbSplinePtr spline = OdDbSpline::createObject();
        OdGePoint3dArray fit;
        for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(6, 2, 0)})
            fit.append(p);
        // Degree 3 through four fit points with a tangent given at each end: a cubic then needs
        // two control points more than it has fit points, so the reader must find 6 control points
        // and 4 fit points.
        spline->setFitData(fit, 3, 1e-10, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
        add("spline", spline);

        OdDbTextPtr text = OdDbText::createObject();
        text->setDatabaseDefaults(db);
        // The umlaut and the sharp s leave ASCII, so this string also tests the text encoding of
        // the file in both directions.
        text->setTextString(OdString("Grüße"));
        text->setHeight(2.5);
        text->setHorizontalMode(OdDb::kTextCenter);
        text->setVerticalMode(OdDb::kTextTop);
        text->setAlignmentPoint(OdGePoint3d(10, 10, 0));
        // With a centred, top-aligned text the alignment point decides the place and the position
        // follows from the text's size. This call therefore comes after the string, the height and
        // both modes are set.
        text->adjustAlignment(db);
        add("text", text);
        OdDbMTextPtr mtext = OdDbMText::createObject();
        // DXF carries a long MTEXT in pieces of at most 250 characters, so 300 letters force the
        // contents to be split and joined again. The \P is a paragraph break that counts as one
        // character in plain text: 300 + 1 + 3 for "end" makes 304.
        mtext->setContents(OdString(QString(300, QLatin1Char('x')) + QStringLiteral("\\Pend")));
        mtext->setTextHeight(1.0);
        mtext->setWidth(40.0);
        mtext->setAttachment(OdDbMText::kMiddleCenter);
        mtext->setRotation(30 * kDeg);
        add("mtext", mtext);

        OdDbAttributeDefinitionPtr def = OdDbAttributeDefinition::createObject();
        def->setTag(OdString("TAG"));
        def->setPrompt(OdString("Value?"));
        def->setVerticalMode(OdDb::kTextVertMid);
        def->setHorizontalMode(OdDb::kTextCenter);
        // Stays open for writing until the constructor ends, since dimensionBlock below adds its
        // blocks through the same pointer.
        OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString("WITHTAG"));
        // The id comes from adding the block to the table, and both the insert and the multiple
        // insert below refer to the block by it.
        const OdDbObjectId blockId = blocks->add(block);
        block->appendOdDbEntity(def);
        OdDbCirclePtr inner = OdDbCircle::createObject();
        inner->setRadius(1.0);
        block->appendOdDbEntity(inner);
        OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
        ref->setBlockTableRecord(blockId);
        ref->setPosition(OdGePoint3d(20, 0, 0));
        ref->setScaleFactors(OdGeScale3d(2, 2, 2));
        add("insert", ref);
        OdDbAttributePtr att = OdDbAttribute::createObject();
        // Takes the attribute over from the definition, placed by the insert's transformation
        // (twice the size, moved to x 20). The tag is set nowhere else, so TAG in the reader's
        // answer shows that it came from here. The value is set afterwards, as it is the insert's
        // own.
        att->setAttributeFromBlock(def, ref->blockTransform());
        att->setTextString(OdString("forty-two"));
        ref->appendAttribute(att);
        // Gets no attribute, unlike the insert above. In DXF it is an INSERT as well, told apart
        // by its array of columns and rows, so the reader names it INSERT with nothing after the
        // block name.
        OdDbMInsertBlockPtr minsert = OdDbMInsertBlock::createObject();
        minsert->setBlockTableRecord(blockId);
        minsert->setColumns(2);
        minsert->setColumnSpacing(5.0);
        add("minsert", minsert);

        // Dimensions are drawn by blocks of their own.
        auto dimensionBlock = [&](const char* name) {
            OdDbBlockTableRecordPtr drawn = OdDbBlockTableRecord::createObject();
            drawn->setName(OdString(name));
            const OdDbObjectId id = blocks->add(drawn);
            OdDbLinePtr stroke = OdDbLine::createObject();
            stroke->setEndPoint(OdGePoint3d(5, 0, 0));
            drawn->appendOdDbEntity(stroke);
            return id;
        };
        OdDbRotatedDimensionPtr dim = OdDbRotatedDimension::createObject();
        dim->setDimBlockId(dimensionBlock("*D1"));
        dim->setXLine1Point(OdGePoint3d(0, 0, 0));
        dim->setXLine2Point(OdGePoint3d(5, 0, 0));
        dim->setDimLinePoint(OdGePoint3d(0, -2, 0));
        dim->setTextPosition(OdGePoint3d(2.5, -2, 0));
        add("dimension", dim);
        OdDbRadialDimensionPtr radial = OdDbRadialDimension::createObject();
        radial->setDimBlockId(dimensionBlock("*D2"));
        radial->setCenter(OdGePoint3d(2, 3, 0));
        // Lies on the circle drawn earlier: its center is (2,3) and its radius 1.5, so the
        // rightmost point is x 3.5.
        radial->setChordPoint(OdGePoint3d(3.5, 3, 0));
        add("radial", radial);

        OdDbHatchPtr hatch = OdDbHatch::createObject();
        OdGePoint2dArray loop;
        OdGeDoubleArray bulges;
        // One bulge is kept for each loop vertex, so the two arrays have to grow together.
        for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(3, 0), OdGePoint2d(3, 3)}) {
            loop.append(p);
            bulges.append(0.0);
        }
        // Curves the segment that starts at the second vertex, from (3,0) to (3,3); the other two
        // stay straight.
        bulges[1] = 0.3;
        hatch->appendLoop(OdDbHatch::kExternal, loop, bulges);
        hatch->setPattern(OdDbHatch::kPreDefined, OdString("ANSI31"));
        add("hatch", hatch);

        OdDbSolidPtr solid = OdDbSolid::createObject();
        // Point 0 keeps its default. The corners of a solid or trace run in a zigzag, not around
        // the outline: (1,0), then (0,1), then (1,1), so the last two lie side by side on the far
        // edge.
        solid->setPointAt(1, OdGePoint3d(1, 0, 0));
        solid->setPointAt(2, OdGePoint3d(0, 1, 0));
        solid->setPointAt(3, OdGePoint3d(1, 1, 0));
        add("solid", solid);
        OdDbTracePtr trace = OdDbTrace::createObject();
        trace->setPointAt(1, OdGePoint3d(2, 0, 0));
        trace->setPointAt(2, OdGePoint3d(0, 0.5, 0));
        trace->setPointAt(3, OdGePoint3d(2, 0.5, 0));
        add("trace", trace);
        OdDbFacePtr face3d = OdDbFace::createObject();
        face3d->setVertexAt(1, OdGePoint3d(1, 0, 1));
        face3d->setVertexAt(2, OdGePoint3d(1, 1, 1));
        face3d->setVertexAt(3, OdGePoint3d(0, 1, 0));
        // Edges count from 0 and are stored as bits, so edge 2 becomes 1 << 2 = 4 in the file. The
        // corners of a face, unlike those of a solid, go around the outline.
        face3d->makeEdgeInvisibleAt(2);
        add("3dface", face3d);

        OdDbLeaderPtr leader = OdDbLeader::createObject();
        leader->appendVertex(OdGePoint3d(0, 0, 0));
        leader->appendVertex(OdGePoint3d(2, 2, 0));
        add("leader", leader);
        OdDbMlinePtr mline = OdDbMline::createObject();
        mline->setDatabaseDefaults(db);
        mline->appendSeg(OdGePoint3d(0, 0, 0));
        mline->appendSeg(OdGePoint3d(5, 0, 0));
        add("mline", mline);

        OdDbOle2FramePtr ole = OdDbOle2Frame::createObject();
        OdRectangle3d frame;
        frame.upLeft = OdGePoint3d(0, 5, 0);
        frame.lowRight = OdGePoint3d(4, 2, 0);
        ole->setPosition(frame);
        QByteArray blob(300, '\0');
        // A pattern that shows shifted or lost bytes. The cast keeps the low eight bits: byte 7 is
        // 49, byte 37 is 259 - 256 = 3.
        for (int i = 0; i < blob.size(); ++i)
            blob[i] = char(i * 7);
        OdSmartPtr<OdFlatMemStream> in = OdFlatMemStream::createNew(blob.data(), OdUInt64(blob.size()));
        ole->setCompoundDocument(OdUInt32(blob.size()), *in);
        add("ole", ole);

        OdDbTablePtr table = OdDbTable::createObject();
        table->setSize(2, 3);
        table->setPosition(OdGePoint3d(30, 30, 0));
        add("table", table);
        // The region and the solid are appended with no shape set, so what the tests check of them
        // is the kind and the groups.
        OdDbRegionPtr region = OdDbRegion::createObject();
        add("region", region);
        OdDb3dSolidPtr solid3d = OdDb3dSolid::createObject();
        add("3dsolid", solid3d);
        // The viewport is the one entity that goes to paper space, hence the explicit space in its
        // add() call.
        OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setCenterPoint(OdGePoint3d(5, 4, 0));
        viewport->setWidth(8.0);
        viewport->setHeight(6.0);
        // 12 drawing units in a frame 6 high: the view is shown at half size. The reader is asked
        // for the width and this value, 8 and 12.
        viewport->setViewHeight(12.0);
        add("viewport", viewport, paper);
    }
};

// Takes the path and then the handles. Findings of the audit are printed as lines that start with
// "error" or "fix"; after them comes one line for each handle, the handle itself, a space and a
// description such as "CIRCLE 2 3 1.5 0.25". The audit runs first, so an entity it removed is
// reported as "missing". Six significant digits turn pi into 3.14159, which the expected strings
// rely on.
const char* const kReadScript = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors:
    print("error", e.code, e.message)
for f in auditor.fixes:
    print("fix", f.code, f.message)
def show(h):
    e = doc.entitydb.get(h)
    if e is None or not e.is_alive: return "missing"
    t = e.dxftype()
    if t == "CIRCLE": return "%s %.6g %.6g %.6g %.6g" % (t, e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.thickness)
    if t == "ARC": return "%s %.6g %.6g %.6g" % (t, e.dxf.start_angle, e.dxf.end_angle, e.dxf.extrusion.z)
    if t == "ELLIPSE": return "%s %.6g %.6g" % (t, e.dxf.ratio, e.dxf.end_param)
    if t == "LWPOLYLINE": return "%s %d %s %.6g %.6g" % (t, len(e), e.closed, e.get_points()[0][4], e.get_points()[0][3])
    if t == "POLYLINE": return "%s %s %d" % (t, e.get_mode(), len(e.vertices))
    if t == "SPLINE": return "%s %d %d %d" % (t, e.dxf.degree, len(e.control_points), len(e.fit_points))
    if t == "TEXT": return "%s %s %.6g %d %d" % (t, e.dxf.text, e.dxf.height, e.dxf.halign, e.dxf.valign)
    if t == "MTEXT": return "%s %d %d" % (t, len(e.plain_text()), e.dxf.attachment_point)
    if t == "INSERT": return "%s %s %s" % (t, e.dxf.name, ",".join(a.dxf.tag + "=" + a.dxf.text for a in e.attribs))
    if t == "DIMENSION": return "%s %d" % (t, e.dimtype)
    if t == "HATCH": return "%s %s %d" % (t, e.dxf.pattern_name, len(e.paths))
    if t == "3DFACE": return "%s %d" % (t, e.dxf.invisible)
    if t == "VIEWPORT": return "%s %.6g %.6g" % (t, e.dxf.width, e.dxf.view_height)
    if t == "OLE2FRAME": return "%s %d %d" % (t, len(e.binary_data()), e.binary_data()[7])
    if t == "LEADER": return "%s %d" % (t, len(e.vertices))
    return t
for h in sys.argv[2:]:
    print(h, show(h))
)";

} // namespace

// Writes the drawing to a file, lets the script describe each handle, sorts the answers into a map
// and compares them with literal strings. A change to a value in EveryKind or to a format in the
// script therefore needs the matching string changed here.
TEST(DbEntityFile, AnotherReaderUnderstandsAndAuditsEveryKind)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    // GTEST_FAIL also returns, so nothing below runs without the interpreter.
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    EveryKind drawing;
    const QString path = OrlixTest::MakeFolder(QStringLiteral("every-kind")) + QStringLiteral("/every.dxf");
    {
        // The inner scope closes the file by destroying it. Without that, the other process could
        // open a file whose last bytes are still in the buffer.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        drawing.d.modelSpace.release();
        file.write(DbTest::writeDxf(drawing.d.db));
    }
    // With -c the script sees the path as argv[1] and the handles from argv[2] on.
    QStringList arguments = {QStringLiteral("-c"), QString::fromLatin1(kReadScript), path};
    for (const auto& [name, handle] : drawing.handles)
        arguments << handle.ascii().qString();
    QProcess process;
    // Puts a Python traceback into the same output, so a failed expectation shows it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, arguments);
    // Two minutes at most. The exit code and the output mean nothing for a process that did not
    // start or finish, so the test ends here in that case.
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    // The space after the word matches what print() puts between its arguments in the script. The
    // same holds for "fix " below.
    EXPECT_FALSE(output.contains(QStringLiteral("error "))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("fix "))) << output.toStdString();
    std::map<std::string, std::string> seen;
    for (const QString& lineText : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Splits at the first space only, since descriptions contain spaces too. Lines of the
        // audit would land in the map under their first word and do no harm.
        const int space = lineText.indexOf(QLatin1Char(' '));
        seen[lineText.left(space).toStdString()] = lineText.mid(space + 1).toStdString();
    }
    // Goes from name to handle to description. A handle that the script did not report gives an
    // empty string, so its comparison fails instead of throwing.
    auto of = [&](const char* name) { return seen[drawing.handles[name].ascii().qString().toStdString()]; };
    EXPECT_EQ(of("line"), "LINE");
    EXPECT_EQ(of("xline"), "XLINE");
    EXPECT_EQ(of("ray"), "RAY");
    EXPECT_EQ(of("circle"), "CIRCLE 2 3 1.5 0.25");
    // Seen from below: angles in the arc's own plane.
    EXPECT_EQ(of("arc"), "ARC 30 120 -1");
    EXPECT_EQ(of("ellipse"), "ELLIPSE 0.5 3.14159");
    EXPECT_EQ(of("point"), "POINT");
    // Vertices, closed, then bulge and end width of the first vertex: the reader's tuples hold x,
    // y, start width, end width, bulge.
    EXPECT_EQ(of("lwpolyline"), "LWPOLYLINE 3 True 0.5 0.2");
    EXPECT_EQ(of("polyline2d"), "POLYLINE AcDb2dPolyline 3");
    EXPECT_EQ(of("polyline3d"), "POLYLINE AcDb3dPolyline 3");
    EXPECT_EQ(of("polyface"), "POLYLINE AcDbPolyFaceMesh 4");
    EXPECT_EQ(of("mesh"), "POLYLINE AcDbPolygonMesh 4");
    EXPECT_EQ(of("spline"), "SPLINE 3 6 4");
    // The last two numbers are the DXF codes for centred (1) and top (3).
    EXPECT_EQ(of("text"), "TEXT Grüße 2.5 1 3");
    EXPECT_EQ(of("mtext"), "MTEXT 304 5");
    EXPECT_EQ(of("insert"), "INSERT WITHTAG TAG=forty-two");
    EXPECT_EQ(of("minsert"), "INSERT WITHTAG ");
    // 0 is the type of a rotated dimension, and 4 below that of a radius.
    EXPECT_EQ(of("dimension"), "DIMENSION 0");
    EXPECT_EQ(of("radial"), "DIMENSION 4");
    EXPECT_EQ(of("hatch"), "HATCH ANSI31 1");
    EXPECT_EQ(of("solid"), "SOLID");
    EXPECT_EQ(of("trace"), "TRACE");
    EXPECT_EQ(of("3dface"), "3DFACE 4");
    EXPECT_EQ(of("leader"), "LEADER 2");
    EXPECT_EQ(of("mline"), "MLINE");
    EXPECT_EQ(of("ole"), "OLE2FRAME 300 49");
    EXPECT_EQ(of("viewport"), "VIEWPORT 8 12");
    EXPECT_EQ(of("table"), "ACAD_TABLE");
    EXPECT_EQ(of("region"), "REGION");
    EXPECT_EQ(of("3dsolid"), "3DSOLID");
}

// Writes the drawing to memory, reads it into a second database and compares each pair of entities
// found under the same handle: first their DXF groups, then the class, then their sub-entities. It
// depends on the reader keeping handles.
TEST(DbEntityFile, OwnReaderGetsEveryGroupBackAndTheKindFromThem)
{
    EveryKind drawing;
    // An image too: other readers drop one without its definition object.
    OdDbRasterImagePtr image = OdDbRasterImage::createObject();
    // 640 by 480 pixels spread over 6.4 by 4.8 units, with the first corner at (1,2).
    image->setImageSize(640, 480);
    image->setOrientation(OdGePoint3d(1, 2, 0), OdGeVector3d(6.4, 0, 0), OdGeVector3d(0, 4.8, 0));
    drawing.add("image", image);
    drawing.d.modelSpace.release();
    const QByteArray dxf = DbTest::writeDxf(drawing.d.db);
    OdDbDatabasePtr copy = DbTest::readDxf(dxf);
    for (const auto& [name, handle] : drawing.handles) {
        SCOPED_TRACE(name);
        OdDbEntityPtr written = drawing.d.db->getOdDbObjectId(handle).safeOpenObject();
        OdDbEntityPtr read = copy->getOdDbObjectId(handle).safeOpenObject();
        EXPECT_TRUE(read->groups() == written->groups());
        // A DXF name alone does not settle the class: POLYLINE stands for 2D and 3D polylines,
        // polygon and polyface meshes, and INSERT for single and multiple inserts. The groups
        // decide. Where this lookup gives null, the class of the entity that was read is compared
        // instead.
        OdRxClass* kind = OdDbEntityClasses::classForGroups(written->dxfName().qString(), read->groups());
        if (kind)
            EXPECT_EQ(kind, written->isA());
        else
            EXPECT_EQ(read->isA(), written->isA());
        // Sub-entities come back in order with their own kinds.
        const OdDbObjectIdArray before = written->subentityIds(), after = read->subentityIds();
        // The loop uses one index for both arrays, so a difference in length has to end the test.
        ASSERT_EQ(before.size(), after.size());
        for (unsigned i = 0; i < before.size(); ++i) {
            OdDbEntityPtr a = before[i].safeOpenObject(), b = after[i].safeOpenObject();
            EXPECT_TRUE(a->groups() == b->groups());
            // Vertices share the name VERTEX in the same way, so the class must again follow from
            // the groups that were read.
            OdRxClass* member = OdDbEntityClasses::classForGroups(a->dxfName().qString(), b->groups());
            EXPECT_EQ(member ? member : b->isA(), a->isA());
        }
    }
    // Read back, the entities answer as they did.
    OdDbCirclePtr circle = copy->getOdDbObjectId(drawing.handles["circle"]).safeOpenObject();
    EXPECT_TRUE(Near(circle->center(), OdGePoint3d(2, 3, 0)));
    OdDbTextPtr text = copy->getOdDbObjectId(drawing.handles["text"]).safeOpenObject();
    EXPECT_EQ(text->verticalMode(), OdDb::kTextTop);
    EXPECT_EQ(text->textString(), OdString("Grüße"));
    OdDbRasterImagePtr readImage = copy->getOdDbObjectId(drawing.handles["image"]).safeOpenObject();
    OdGePoint3dArray outline;
    readImage->getVertices(outline);
    // Four corners and the first one again to close the outline.
    ASSERT_EQ(outline.size(), 5u);
    // Index 2 is the corner opposite the origin: (1,2) plus both sides gives 1 + 6.4 = 7.4 and 2 +
    // 4.8 = 6.8.
    EXPECT_TRUE(Near(outline[2], OdGePoint3d(7.4, 6.8, 0), 1e-9));
}
