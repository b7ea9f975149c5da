// Entities that live with others in a drawing: block references and their
// attributes, polylines and meshes made of vertices, dimensions drawn by
// blocks; and what a drawing of every kind looks like in a file.

#include "DbEntityTestSupport.h"
#include "DbTestSupport.h"

#include "drawing/OdDbEntities.h"
#include "drawing/OdDbSymbolTable.h"

using namespace DbEntityTest;

namespace {

// Rotations are set and read back in radians, so the tests write degrees times this factor.
const double kDeg = M_PI / 180.0;

// A block of the given entities with its base point.
OdDbObjectId makeBlock(OdDbDatabase* db, const char* name, const OdGePoint3d& origin,
                       std::initializer_list<OdDbEntityPtr> entities)
{
    // Opened for writing because a record is about to be added to it.
    OdDbBlockTablePtr table = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    // The record is named before it goes into the table, where blocks are looked up by name.
    block->setName(OdString(name));
    const OdDbObjectId id = table->add(block);
    block->setOrigin(origin);
    // The entities join the block itself and not a copy, so a pointer the caller still holds, such
    // as the attribute definition in a later test, refers to the object in the drawing.
    for (const OdDbEntityPtr& e : entities)
        block->appendOdDbEntity(e);
    return id;
}

OdDbLinePtr line(const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbLinePtr l = OdDbLine::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
}

OdDbCirclePtr circle(const OdGePoint3d& center, double radius)
{
    OdDbCirclePtr c = OdDbCircle::createObject();
    c->setCenter(center);
    c->setRadius(radius);
    return c;
}

} // namespace

// Follows points from the block through the reference: the base point is subtracted, then come the
// scale, the rotation and the shift to the position.
TEST(DbEntityDatabase, BlockReferenceExtentsComeFromTheBlockScaledAndTurned)
{
    Drawing d;
    // In the block's own coordinates, from its base point (1, 0): a line
    // along x and a circle above the base point.
    const OdDbObjectId blockId = makeBlock(d.db, "PART", OdGePoint3d(1, 0, 0),
                                           {line(OdGePoint3d(1, 0, 0), OdGePoint3d(3, 0, 0)),
                                            circle(OdGePoint3d(1, 1, 0), 0.5)});
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(blockId);
    ref->setPosition(OdGePoint3d(10, 10, 0));
    // Unequal scales turn the circle into an ellipse. Its centre (1, 1) becomes (0, 1) from the
    // base point, (0, 3) scaled, (-3, 0) turned and (7, 10) placed.
    ref->setScaleFactors(OdGeScale3d(2, 3, 1));
    ref->setRotation(90 * kDeg);
    d.append(ref);
    EXPECT_EQ(ref->blockTableRecord(), blockId);
    EXPECT_EQ(ref->blockName(), OdString("PART"));
    // Whatever the scale and rotation, the block's base point lands on the reference's position.
    EXPECT_TRUE(Near(ref->blockTransform() * OdGePoint3d(1, 0, 0), OdGePoint3d(10, 10, 0)));

    // Line: (10,10)-(10,14). Circle: an ellipse about (7,10), 1.5 across in
    // x (from the y scale) and 1 in y.
    OdGeExtents3d extents;
    ASSERT_EQ(ref->getGeomExtents(extents), eOk);
    // The ellipse supplies the left and lower sides, 7 - 1.5 and 10 - 1, and the line supplies the
    // right and upper ones.
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(5.5, 9, 0), OdGePoint3d(10, 14, 0)));

    // The placed curves snap and intersect as drawn.
    OdGePoint3dArray ends;
    // The circle has no end points, so the two ends of the placed line are the complete answer.
    ASSERT_EQ(ref->getOsnapPoints(OdDb::kOsModeEnd, 0, OdGePoint3d(), OdGePoint3d(), OdGeMatrix3d::kIdentity, ends),
              eOk);
    EXPECT_TRUE(SamePoints(toVector(ends), {OdGePoint3d(10, 10, 0), OdGePoint3d(10, 14, 0)}));
    OdGePoint3dArray crossings;
    // At y = 12 the probe passes above the ellipse, whose top is at 11, and meets just the line.
    // The probe is not added to the drawing, so intersecting does not need that.
    OdDbLinePtr probe = line(OdGePoint3d(0, 12, 0), OdGePoint3d(20, 12, 0));
    ASSERT_EQ(probe->intersectWith(ref, OdDb::kOnBothOperands, crossings), eOk);
    EXPECT_TRUE(SamePoints(toVector(crossings), {OdGePoint3d(10, 12, 0)}));

    // Moving the reference moves what it shows.
    const OdGeMatrix3d m = OdGeMatrix3d::rotation(-90 * kDeg, OdGeVector3d::kZAxis, OdGePoint3d(10, 10, 0))
                           * OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d(10, 0, 0), OdGeVector3d::kXAxis));
    // Sampled before the move, because afterwards the reference can give only its new points. The
    // old samples, moved by the same matrix, must lie on the result.
    const std::vector<OdGePoint3d> before = samplePoints(ref);
    ASSERT_EQ(ref->transformBy(m), eOk);
    EXPECT_TRUE(AllOnEntity(ref, transformed(before, m)));
    // The rightmost matrix applies first, so the reference is mirrored and then turned. The normal
    // stays along z, which means the reflection has to be carried by a negative scale factor and
    // not by a flipped plane.
    EXPECT_TRUE(Near(ref->normal(), OdGeVector3d::kZAxis));

    // A multiple insert is its grid of copies.
    OdDbMInsertBlockPtr grid = OdDbMInsertBlock::createObject();
    // Each copy covers x from -0.5 to 2 and y from 0 to 1.5 about its insertion point. The last of
    // the 3 by 2 copies sits at (20, 5), so the whole reaches (22, 6.5).
    grid->setBlockTableRecord(blockId);
    grid->setPosition(OdGePoint3d(0, 0, 0));
    grid->setColumns(3);
    grid->setRows(2);
    grid->setColumnSpacing(10.0);
    grid->setRowSpacing(5.0);
    d.append(grid);
    // In DXF a multiple insert has no name of its own; it is written as an INSERT.
    EXPECT_EQ(grid->dxfName(), OdString("INSERT"));
    // The variable still holds the first reference's box, which reached y = 14. The expected top
    // of 6.5 shows that the call replaces the box and does not add to it.
    ASSERT_EQ(grid->getGeomExtents(extents), eOk);
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(-0.5, 0, 0), OdGePoint3d(22, 6.5, 0)));
}

// Follows one attribute from its definition in the block to the reference that owns it, then
// through a move, a change of visibility and a trip through a DXF file.
TEST(DbEntityDatabase, AttributesBelongToTheirReferenceAndTheFile)
{
    Drawing d;
    OdDbAttributeDefinitionPtr def = OdDbAttributeDefinition::createObject();
    def->setTag(OdString("NAME"));
    def->setPrompt(OdString("Name?"));
    def->setTextString(OdString("anon"));
    def->setPosition(OdGePoint3d(1, 0, 0));
    def->setHeight(0.5);
    const OdDbObjectId blockId = makeBlock(d.db, "TAGGED", OdGePoint3d(), {def, circle(OdGePoint3d(), 1.0)});

    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(blockId);
    ref->setPosition(OdGePoint3d(5, 5, 0));
    ref->setRotation(90 * kDeg);
    // The reference joins the drawing before it gets its attribute, so it already has the id that
    // the attribute must report as its owner.
    const OdDbObjectId refId = d.append(ref);
    OdDbAttributePtr att = OdDbAttribute::createObject();
    // Takes the definition's tag, place and height into the drawing: (1, 0) turned by 90 degrees
    // is (0, 1), and from the position (5, 5) that gives (5, 6).
    att->setAttributeFromBlock(def, ref->blockTransform());
    // Set after the copy from the definition, so this text stands in place of the default. The
    // letter outside ASCII makes the file check below cover text encoding too.
    att->setTextString(OdString("Käse"));
    ref->appendAttribute(att);

    EXPECT_EQ(att->tag(), OdString("NAME"));
    EXPECT_TRUE(Near(att->position(), OdGePoint3d(5, 6, 0)));
    EXPECT_NEAR(att->rotation(), 90 * kDeg, 1e-12);
    EXPECT_NEAR(att->height(), 0.5, 1e-12);
    EXPECT_EQ(att->ownerId(), refId);

    // The attribute has world coordinates of its own, so the reference must pass its transform on;
    // otherwise the text would stay behind at (5, 6).
    ASSERT_EQ(ref->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 0))), eOk);
    EXPECT_TRUE(Near(att->position(), OdGePoint3d(6, 8, 0)));

    // Hidden attributes do not widen the reference.
    OdGeExtents3d withText, withoutText;
    ASSERT_EQ(ref->getGeomExtents(withText), eOk);
    att->setInvisible(true);
    ASSERT_EQ(ref->getGeomExtents(withoutText), eOk);
    // With the attribute hidden, just the circle of radius 1 about (6, 7) is left. The definition
    // inside the block does not count towards the box either.
    EXPECT_TRUE(SameExtents(withoutText, OdGePoint3d(5, 6, 0), OdGePoint3d(7, 8, 0)));
    // The text starts at y = 8 and runs upward, so showing it must raise the top beyond the
    // circle's.
    EXPECT_GT(withText.maxPoint().y, withoutText.maxPoint().y);
    att->setInvisible(false);
    // Taken while the reference is still open. A handle is stored in the file and identifies the
    // same object in the database read back, which an object id cannot do.
    const OdDbHandle refHandle = ref->getDbHandle();
    // The pointers are let go before writing, so that these objects are no longer held open by the
    // test when the database is saved.
    ref.release();
    att.release();
    def.release();
    d.modelSpace.release();

    // The file has INSERT (with its attributes-follow flag), ATTRIB, SEQEND;
    // read back, the reference still owns its attribute.
    const QByteArray dxf = DbTest::writeDxf(d.db);
    // Matches INSERT as a complete line, with either kind of line ending, so that a longer word
    // beginning the same way is not taken for the entity.
    const int insert = dxf.indexOf("\nINSERT\r\n") >= 0 ? dxf.indexOf("\nINSERT\r\n") : dxf.indexOf("\nINSERT\n");
    ASSERT_GE(insert, 0);
    // Both searches start at the INSERT, because the order of the records after it is what counts.
    const int attrib = dxf.indexOf("ATTRIB", insert), seqend = dxf.indexOf("SEQEND", insert);
    EXPECT_LT(attrib, seqend);
    EXPECT_LT(dxf.indexOf("AcDbAttribute", insert), seqend);
    OdDbDatabasePtr copy = DbTest::readDxf(dxf);
    OdDbBlockReferencePtr readRef = copy->getOdDbObjectId(refHandle).safeOpenObject();
    OdDbObjectIteratorPtr it = readRef->attributeIterator();
    // Exactly one entity is expected: the iterator has something at first and is done after one
    // step, so the closing SEQEND is not handed out as an attribute.
    ASSERT_FALSE(it->done());
    OdDbAttributePtr readAtt = it->entity();
    EXPECT_EQ(readAtt->tag(), OdString("NAME"));
    EXPECT_EQ(readAtt->textString(), OdString("Käse"));
    EXPECT_TRUE(Near(readAtt->position(), OdGePoint3d(6, 8, 0)));
    it->step();
    EXPECT_TRUE(it->done());
    EXPECT_EQ(readRef->blockName(), OdString("TAGGED"));
}

// Here the points are entities owned by the polyline. The curve queries must gather them first and
// leave out those that merely control the shape.
TEST(DbEntityDatabase, PolylinesOfVertexEntities)
{
    Drawing d;
    OdDb2dPolylinePtr pline = OdDb2dPolyline::createObject();
    // Vertex positions are in the polyline's plane, which faces down here, so the world
    // coordinates differ from the numbers given below.
    pline->setNormal(OdGeVector3d(0, 0, -1));
    pline->setElevation(2.0);
    d.append(pline);
    struct V
    {
        double x, y, bulge;
    };
    for (const V& v : {V{0, 0, 0}, V{4, 0, 1}, V{4, 4, 0}}) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(OdGePoint3d(v.x, v.y, 0));
        vertex->setBulge(v.bulge);
        pline->appendVertex(vertex);
    }
    // A spline-frame vertex is not on the curve.
    OdDb2dVertexPtr frame = OdDb2dVertex::createObject();
    frame->setPosition(OdGePoint3d(100, 100, 0));
    // The type is what keeps this vertex off the curve. If it counted, its place at (100, 100)
    // would upset the end parameter, length and extents checked below.
    frame->setVertexType(OdDb::k2dSplineCtlVertex);
    pline->appendVertex(frame);

    std::vector<OdGePoint3d> positions;
    for (OdDbObjectIteratorPtr it = pline->vertexIterator(); !it->done(); it->step()) {
        OdDb2dVertexPtr v = it->entity();
        // Converts from the polyline's plane to the world, which the vertex cannot do alone
        // because normal and elevation belong to its owner.
        positions.push_back(pline->vertexPosition(*v));
    }
    // Seen from below, the plane's x axis is the world's -x.
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_TRUE(Near(positions[1], OdGePoint3d(-4, 0, -2)));
    double length = 0.0, end = 0.0;
    ASSERT_EQ(pline->getEndParam(end), eOk);
    // Three vertices on the curve make two segments, and each takes one unit of parameter.
    EXPECT_DOUBLE_EQ(end, 2.0);
    ASSERT_EQ(pline->getDistAtParam(end, length), eOk);
    EXPECT_NEAR(length, 4.0 + 2.0 * M_PI, 1e-9);
    OdGeExtents3d extents;
    ASSERT_EQ(pline->getGeomExtents(extents), eOk);
    // The half circle's far side is (6, 2) in the plane, hence -6 in the world. Elevation 2 along
    // the downward normal gives z = -2.
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(-6, 0, -2), OdGePoint3d(0, 4, -2)));

    const std::vector<OdGePoint3d> before = samplePoints(pline);
    // Tilts the plane and scales evenly. An even scale keeps the arc circular, so it can still be
    // expressed by a bulge.
    const OdGeMatrix3d m = OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 1, 0)) * OdGeMatrix3d::scaling(1.5);
    ASSERT_EQ(pline->transformBy(m), eOk);
    EXPECT_TRUE(AllOnEntity(pline, transformed(before, m)));

    OdDb3dPolylinePtr path = OdDb3dPolyline::createObject();
    d.append(path);
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 2), OdGePoint3d(1, 2, 5)}) {
        OdDb3dPolylineVertexPtr v = OdDb3dPolylineVertex::createObject();
        v->setPosition(p);
        path->appendVertex(v);
    }
    ASSERT_EQ(path->getEndParam(end), eOk);
    ASSERT_EQ(path->getDistAtParam(end, length), eOk);
    // The segments measure 3, from (1, 2, 2), and 3 straight up.
    EXPECT_NEAR(length, 6.0, 1e-12);
    EXPECT_FALSE(path->isPlanar());
    OdDb3dPolylineVertexPtr first = path->vertexIterator()->entity();
    EXPECT_EQ(first->vertexType(), OdDb::k3dSimpleVertex);
}

// Covers two kinds of mesh: one whose faces name their corners by number, and one whose edges
// follow from the grid order of its vertices.
TEST(DbEntityDatabase, MeshesAreTheirVerticesAndFaces)
{
    Drawing d;
    OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
    d.append(mesh);
    // The vertices go in before the faces, which refer to them by position in this order, counting
    // from 1.
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 1)}) {
        OdDbPolyFaceMeshVertexPtr v = OdDbPolyFaceMeshVertex::createObject();
        v->setPosition(p);
        mesh->appendVertex(v);
    }
    // Two triangles sharing the edge 1-3, drawn once (hidden on the second).
    for (std::initializer_list<OdInt16> corners : {std::initializer_list<OdInt16>{1, 2, 3},
                                                   std::initializer_list<OdInt16>{3, 4, 1}}) {
        OdDbFaceRecordPtr face = OdDbFaceRecord::createObject();
        OdUInt16 i = 0;
        for (OdInt16 c : corners)
            face->setVertexAt(i++, c);
        // Picks out the second triangle by its first corner. Edge 2 runs from its third corner, 1,
        // back to its first, 3, which is the edge the first triangle already draws.
        if (*corners.begin() == 3)
            face->makeEdgeInvisibleAt(2);
        mesh->appendFaceRecord(face);
    }
    EXPECT_EQ(mesh->numVertices(), 4);
    EXPECT_EQ(mesh->numFaces(), 2);
    // Once there are faces, a further vertex is refused with an exception.
    EXPECT_THROW(mesh->appendVertex(OdDbPolyFaceMeshVertex::createObject()), OdError);
    OdDbCurvePath edges;
    ASSERT_TRUE(mesh->getCurvePath(edges));
    // Three edges from the first triangle and two from the second. Without the hidden edge there
    // would be six.
    EXPECT_EQ(edges.numPieces(), 5u);
    OdGeExtents3d extents;
    ASSERT_EQ(mesh->getGeomExtents(extents), eOk);
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1)));

    OdDbPolygonMeshPtr grid = OdDbPolygonMesh::createObject();
    // The sizes tell how to read the flat run of vertices: 2 rows in M with 3 vertices each in N.
    // The loop below therefore lets N run fastest; swapping the loops would join the wrong points.
    grid->setMSize(2);
    grid->setNSize(3);
    d.append(grid);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            OdDbPolygonMeshVertexPtr v = OdDbPolygonMeshVertex::createObject();
            v->setPosition(OdGePoint3d(j, i, i * j));
            grid->appendVertex(v);
        }
    OdDbCurvePath gridEdges;
    ASSERT_TRUE(grid->getCurvePath(gridEdges));
    // Two edges along each of the 2 rows make 4, and 3 edges between the rows make 7.
    EXPECT_EQ(gridEdges.numPieces(), 7u);
    // Closing in N joins the last vertex of a row to its first, one more edge for each of the 2
    // rows.
    grid->makeNClosed();
    OdDbCurvePath closedEdges;
    ASSERT_TRUE(grid->getCurvePath(closedEdges));
    EXPECT_EQ(closedEdges.numPieces(), 9u);
    ASSERT_EQ(grid->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 10))), eOk);
    ASSERT_EQ(grid->getGeomExtents(extents), eOk);
    // The height is i * j, at most 1 * 2, so after the shift z runs from 10 to 12.
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(0, 0, 10), OdGePoint3d(2, 1, 12)));
}

// The measurement comes from the definition points, while the extents come from the block once
// there is one.
TEST(DbEntityDatabase, DimensionsMeasureAndCarryTheirBlocks)
{
    Drawing d;
    OdDbAlignedDimensionPtr aligned = OdDbAlignedDimension::createObject();
    aligned->setXLine1Point(OdGePoint3d(0, 0, 0));
    aligned->setXLine2Point(OdGePoint3d(4, 3, 0));
    aligned->setDimLinePoint(OdGePoint3d(-1, 2, 0));
    // The distance between the two extension line points, 4 across and 3 up. The dimension line
    // point does not affect it.
    EXPECT_DOUBLE_EQ(aligned->measurement(), 5.0);
    EXPECT_FALSE(aligned->isConstraintObject());
    d.append(aligned);
    // Without a block the definition points bound it.
    OdGeExtents3d extents;
    ASSERT_EQ(aligned->getGeomExtents(extents), eOk);
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(-1, 0, 0), OdGePoint3d(4, 3, 0)));

    const OdDbObjectId blockId = makeBlock(d.db, "*D1", OdGePoint3d(),
                                           {line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 5, 0)),
                                            line(OdGePoint3d(0, 5, 0), OdGePoint3d(8, 5, 0))});
    aligned->setDimBlockId(blockId);
    EXPECT_EQ(aligned->dimBlockId(), blockId);
    ASSERT_EQ(aligned->getGeomExtents(extents), eOk);
    // The left side is now 0 and no longer -1, so the block's lines replace the definition points
    // instead of being added to them.
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(0, 0, 0), OdGePoint3d(8, 5, 0)));
    // Both the picture and the points must follow the move, or the dimension would show one place
    // and measure another.
    ASSERT_EQ(aligned->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
    ASSERT_EQ(aligned->getGeomExtents(extents), eOk);
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(10, 0, 0), OdGePoint3d(18, 5, 0)));
    EXPECT_TRUE(Near(aligned->xLine2Point(), OdGePoint3d(14, 3, 0)));
    EXPECT_DOUBLE_EQ(aligned->measurement(), 5.0);

    OdDbRotatedDimensionPtr rotated = OdDbRotatedDimension::createObject();
    rotated->setXLine1Point(OdGePoint3d(0, 0, 0));
    rotated->setXLine2Point(OdGePoint3d(4, 3, 0));
    // Measures along its rotation, not straight between the points: 4 in x at angle zero, then 3
    // in y once turned to 90 degrees.
    EXPECT_DOUBLE_EQ(rotated->measurement(), 4.0);
    rotated->setRotation(90 * kDeg);
    EXPECT_NEAR(rotated->measurement(), 3.0, 1e-12);
    // Turning the whole dimension moves the second point to (-3, 4) and the rotation to 180
    // degrees, so the measured length stays 3.
    ASSERT_EQ(rotated->transformBy(OdGeMatrix3d::rotation(90 * kDeg, OdGeVector3d::kZAxis)), eOk);
    EXPECT_NEAR(rotated->rotation(), M_PI, 1e-12);
    EXPECT_NEAR(rotated->measurement(), 3.0, 1e-12);

    OdDb3PointAngularDimensionPtr angle = OdDb3PointAngularDimension::createObject();
    angle->setCenterPoint(OdGePoint3d(0, 0, 0));
    angle->setXLine1Point(OdGePoint3d(2, 0, 0));
    angle->setXLine2Point(OdGePoint3d(0, 3, 0));
    angle->setArcPoint(OdGePoint3d(1, 1, 0));
    EXPECT_NEAR(angle->measurement(), 90 * kDeg, 1e-12);
    // The same two rays enclose 90 degrees on one side and 270 on the other. The arc point
    // decides: (-1, -1) lies outside the first quadrant, so the larger angle is meant.
    angle->setArcPoint(OdGePoint3d(-1, -1, 0));
    EXPECT_NEAR(angle->measurement(), 270 * kDeg, 1e-12);

    OdDbOrdinateDimensionPtr ordinate = OdDbOrdinateDimension::createObject();
    ordinate->setOrigin(OdGePoint3d(1, 1, 0));
    ordinate->setDefiningPoint(OdGePoint3d(4, 6, 0));
    // Without a choice of axis the y difference from the origin is measured, 6 - 1. Choosing the x
    // axis gives 4 - 1.
    EXPECT_DOUBLE_EQ(ordinate->measurement(), 5.0);
    ordinate->useXAxis();
    EXPECT_DOUBLE_EQ(ordinate->measurement(), 3.0);
}
