// Entity classes as views over their groups: registration and DXF names,
// setters and getters where the stored form differs from the given one
// (plane coordinates, degrees, split texts, repeated groups), and refusals.

#include "DbEntityTestSupport.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbEntities.h"
#include "drawing/OdDbEntityClassList.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeNurbCurve3d.h"
#include "drawing/OdStreamBuf.h"

#include <functional>

using namespace DbEntityTest;

namespace {

// The setters and getters for angles work in radians, while some groups store degrees.
// Expectations on getters are therefore multiplied by kDeg, and those on such groups use the plain
// number.
const double kDeg = M_PI / 180.0;

// The subclass markers of a list of groups, in order.
std::vector<std::string> markersOf(const OdDxfGroupList& groups)
{
    // Repeated markers are kept, because TEXT is expected to list AcDbText twice.
    std::vector<std::string> markers;
    for (const OdDxfGroup& g : groups)
        if (g.code() == 100)
            markers.push_back(g.toString().toStdString());
    return markers;
}

// The value of the first group of a code after a marker (its occurrence-th
// section).
const OdDxfGroup* groupAfter(const OdDxfGroupList& groups, const char* marker, int code, int occurrence = 0)
{
    // The flag is set anew at each marker, so a section ends where the next one begins. Groups
    // ahead of the first marker are passed over.
    bool inside = false;
    for (const OdDxfGroup& g : groups) {
        if (g.code() == 100) {
            // The count goes down only when the name matches, since && skips its right side
            // otherwise. With occurrence 1, the first AcDbText compares 1 with 0 and fails, the
            // second compares 0 with 0 and opens the section. After that the count is negative, so
            // later sections of the same name stay closed.
            inside = g.toString() == QLatin1String(marker) && occurrence-- == 0;
            continue;
        }
        if (inside && g.code() == code)
            return &g;
    }
    // Null means that either the section or the code is absent, and some tests below expect it as
    // proof that a group was not written. A non-null result points into the caller's list and
    // lives no longer than that list's elements.
    return nullptr;
}

// Gathers the codes of a section in stored order, without the 100 itself, so a test can compare a
// whole layout at once. Unlike groupAfter it has no occurrence: sections that share the marker are
// joined into one list.
std::vector<int> codesAfter(const OdDxfGroupList& groups, const char* marker)
{
    std::vector<int> codes;
    bool inside = false;
    for (const OdDxfGroup& g : groups) {
        if (g.code() == 100) {
            inside = g.toString() == QLatin1String(marker);
            continue;
        }
        if (inside)
            codes.push_back(g.code());
    }
    return codes;
}

} // namespace

// Each row creates an entity through its class object, compares name, ancestry and markers, then
// goes the other way and looks the class up from what the new entity carries. A class added to the
// table is thus checked in both directions.
TEST(DbEntityProperties, ClassesAreRegisteredWithTheirNamesAndSections)
{
    struct Case
    {
        OdRxClass* cls;
        // The name registered for the class, which may be empty: OdDbMInsertBlock has none of its
        // own here.
        const char* dxfName;
        OdRxClass* parent;
        // The markers expected on a newly created entity, in order and with repeats.
        std::vector<std::string> markers;
    };
    const std::vector<Case> cases = {
        {OdDbXline::desc(), "XLINE", OdDbCurve::desc(), {"AcDbEntity", "AcDbXline"}},
        {OdDbRay::desc(), "RAY", OdDbCurve::desc(), {"AcDbEntity", "AcDbRay"}},
        {OdDbCircle::desc(), "CIRCLE", OdDbCurve::desc(), {"AcDbEntity", "AcDbCircle"}},
        {OdDbArc::desc(), "ARC", OdDbCurve::desc(), {"AcDbEntity", "AcDbCircle", "AcDbArc"}},
        {OdDbEllipse::desc(), "ELLIPSE", OdDbCurve::desc(), {"AcDbEntity", "AcDbEllipse"}},
        {OdDbPoint::desc(), "POINT", OdDbEntity::desc(), {"AcDbEntity", "AcDbPoint"}},
        {OdDbPolyline::desc(), "LWPOLYLINE", OdDbCurve::desc(), {"AcDbEntity", "AcDbPolyline"}},
        {OdDb2dPolyline::desc(), "POLYLINE", OdDbCurve::desc(), {"AcDbEntity", "AcDb2dPolyline"}},
        {OdDb3dPolyline::desc(), "POLYLINE", OdDbCurve::desc(), {"AcDbEntity", "AcDb3dPolyline"}},
        {OdDbPolyFaceMesh::desc(), "POLYLINE", OdDbEntity::desc(), {"AcDbEntity", "AcDbPolyFaceMesh"}},
        {OdDbPolygonMesh::desc(), "POLYLINE", OdDbEntity::desc(), {"AcDbEntity", "AcDbPolygonMesh"}},
        {OdDb2dVertex::desc(), "VERTEX", OdDbVertex::desc(), {"AcDbEntity", "AcDbVertex", "AcDb2dVertex"}},
        {OdDb3dPolylineVertex::desc(), "VERTEX", OdDbVertex::desc(),
         {"AcDbEntity", "AcDbVertex", "AcDb3dPolylineVertex"}},
        {OdDbPolyFaceMeshVertex::desc(), "VERTEX", OdDbVertex::desc(),
         {"AcDbEntity", "AcDbVertex", "AcDbPolyFaceMeshVertex"}},
        {OdDbPolygonMeshVertex::desc(), "VERTEX", OdDbVertex::desc(),
         {"AcDbEntity", "AcDbVertex", "AcDbPolygonMeshVertex"}},
        {OdDbFaceRecord::desc(), "VERTEX", OdDbVertex::desc(), {"AcDbEntity", "AcDbFaceRecord"}},
        {OdDbSpline::desc(), "SPLINE", OdDbCurve::desc(), {"AcDbEntity", "AcDbSpline"}},
        {OdDbText::desc(), "TEXT", OdDbEntity::desc(), {"AcDbEntity", "AcDbText", "AcDbText"}},
        {OdDbAttributeDefinition::desc(), "ATTDEF", OdDbText::desc(),
         {"AcDbEntity", "AcDbText", "AcDbAttributeDefinition"}},
        {OdDbAttribute::desc(), "ATTRIB", OdDbText::desc(), {"AcDbEntity", "AcDbText", "AcDbAttribute"}},
        {OdDbMText::desc(), "MTEXT", OdDbEntity::desc(), {"AcDbEntity", "AcDbMText"}},
        {OdDbBlockReference::desc(), "INSERT", OdDbEntity::desc(), {"AcDbEntity", "AcDbBlockReference"}},
        {OdDbMInsertBlock::desc(), "", OdDbBlockReference::desc(), {"AcDbEntity", "AcDbMInsertBlock"}},
        {OdDbTable::desc(), "ACAD_TABLE", OdDbBlockReference::desc(),
         {"AcDbEntity", "AcDbBlockReference", "AcDbTable"}},
        {OdDbRotatedDimension::desc(), "DIMENSION", OdDbDimension::desc(),
         {"AcDbEntity", "AcDbDimension", "AcDbAlignedDimension", "AcDbRotatedDimension"}},
        {OdDbAlignedDimension::desc(), "DIMENSION", OdDbDimension::desc(),
         {"AcDbEntity", "AcDbDimension", "AcDbAlignedDimension"}},
        {OdDb2LineAngularDimension::desc(), "DIMENSION", OdDbDimension::desc(),
         {"AcDbEntity", "AcDbDimension", "AcDb2LineAngularDimension"}},
        {OdDb3PointAngularDimension::desc(), "DIMENSION", OdDbDimension::desc(),
         {"AcDbEntity", "AcDbDimension", "AcDb3PointAngularDimension"}},
        {OdDbRadialDimension::desc(), "DIMENSION", OdDbDimension::desc(),
         {"AcDbEntity", "AcDbDimension", "AcDbRadialDimension"}},
        {OdDbDiametricDimension::desc(), "DIMENSION", OdDbDimension::desc(),
         {"AcDbEntity", "AcDbDimension", "AcDbDiametricDimension"}},
        {OdDbOrdinateDimension::desc(), "DIMENSION", OdDbDimension::desc(),
         {"AcDbEntity", "AcDbDimension", "AcDbOrdinateDimension"}},
        {OdDbHatch::desc(), "HATCH", OdDbEntity::desc(), {"AcDbEntity", "AcDbHatch"}},
        {OdDbSolid::desc(), "SOLID", OdDbEntity::desc(), {"AcDbEntity", "AcDbTrace"}},
        {OdDbTrace::desc(), "TRACE", OdDbEntity::desc(), {"AcDbEntity", "AcDbTrace"}},
        {OdDbFace::desc(), "3DFACE", OdDbEntity::desc(), {"AcDbEntity", "AcDbFace"}},
        {OdDbViewport::desc(), "VIEWPORT", OdDbEntity::desc(), {"AcDbEntity", "AcDbViewport"}},
        {OdDbRasterImage::desc(), "IMAGE", OdDbEntity::desc(), {"AcDbEntity", "AcDbRasterImage"}},
        {OdDbOle2Frame::desc(), "OLE2FRAME", OdDbEntity::desc(), {"AcDbEntity", "AcDbOle2Frame"}},
        {OdDbMline::desc(), "MLINE", OdDbEntity::desc(), {"AcDbEntity", "AcDbMline"}},
        {OdDbLeader::desc(), "LEADER", OdDbCurve::desc(), {"AcDbEntity", "AcDbLeader"}},
        {OdDbRegion::desc(), "REGION", OdDbEntity::desc(), {"AcDbEntity", "AcDbModelerGeometry"}},
        {OdDb3dSolid::desc(), "3DSOLID", OdDbEntity::desc(),
         {"AcDbEntity", "AcDbModelerGeometry", "AcDb3dSolid"}},
        {OdDbBody::desc(), "BODY", OdDbEntity::desc(), {"AcDbEntity", "AcDbModelerGeometry"}},
    };
    for (const Case& c : cases) {
        // The next line already calls through the pointer, so a null class has to end the test
        // here rather than merely be recorded.
        ASSERT_NE(c.cls, nullptr);
        SCOPED_TRACE(c.cls->name().qString().toStdString());
        EXPECT_EQ(c.cls->dxfName(), OdString(c.dxfName));
        EXPECT_TRUE(c.cls->isDerivedFrom(c.parent));
        // create() yields a general object; the cast gives null if the class makes something that
        // is not an entity, which the assertion below catches before it is used.
        OdDbEntityPtr entity = OdDbEntity::cast(c.cls->create());
        ASSERT_FALSE(entity.isNull());
        EXPECT_EQ(entity->isA(), c.cls);
        EXPECT_EQ(markersOf(entity->groups()), c.markers);
        // The kind is found again from the groups where names are shared.
        const QString name = entity->dxfName().qString();
        // classForGroups gives null where the groups have nothing to decide, as for CIRCLE below,
        // and then the name alone must lead to the class. The name comes from the entity and not
        // from the table, whose entry is empty for OdDbMInsertBlock.
        OdRxClass* found = OdDbEntityClasses::classForGroups(name, entity->groups());
        EXPECT_EQ(found ? found : OdDbClasses::classForDxfName(name), c.cls);
    }
    // With nothing but a shared name to go by, one class has to stand for it: the plain reference
    // for INSERT, the 2d kinds for POLYLINE and VERTEX.
    EXPECT_EQ(OdDbClasses::classForDxfName(QStringLiteral("INSERT")), OdDbBlockReference::desc());
    EXPECT_EQ(OdDbClasses::classForDxfName(QStringLiteral("POLYLINE")), OdDb2dPolyline::desc());
    EXPECT_EQ(OdDbClasses::classForDxfName(QStringLiteral("VERTEX")), OdDb2dVertex::desc());
    EXPECT_EQ(OdDbClasses::classForDxfName(QStringLiteral("ACAD_TABLE")), OdDbTable::desc());
    EXPECT_EQ(OdDbClasses::classForDxfName(QStringLiteral("3DFACE")), OdDbFace::desc());
    // Null is the answer that sends a caller on to classForDxfName.
    EXPECT_EQ(OdDbEntityClasses::classForGroups(QStringLiteral("CIRCLE"), {}), nullptr);
}

// The group lists built here hold no 100 group, so the class has to follow from the entity's name
// and one number.
TEST(DbEntityProperties, OldFilesWithoutMarkersAreToldApartByTheirFlags)
{
    struct Case
    {
        const char* dxfName;
        // The group that carries the number. It is 70 except in the last row, where an INSERT with
        // just a 71 of 1 must remain a plain block reference.
        int code;
        // For POLYLINE and VERTEX these are bits: 8 | 1 is still a 3d polyline although another
        // bit is set, and 192 is 128 + 64, a mesh vertex, while 128 alone is a face record. For
        // DIMENSION the low three bits choose the kind and higher bits are ignored, so 33 = 32 + 1
        // is aligned and 3 is diametric. For INSERT the 70 is a column count, and 3 columns make
        // an OdDbMInsertBlock.
        int flags;
        OdRxClass* expected;
    };
    const Case cases[] = {
        {"POLYLINE", 70, 0, OdDb2dPolyline::desc()},
        {"POLYLINE", 70, 8 | 1, OdDb3dPolyline::desc()},
        {"POLYLINE", 70, 16, OdDbPolygonMesh::desc()},
        {"POLYLINE", 70, 64, OdDbPolyFaceMesh::desc()},
        {"VERTEX", 70, 0, OdDb2dVertex::desc()},
        {"VERTEX", 70, 32, OdDb3dPolylineVertex::desc()},
        {"VERTEX", 70, 64, OdDbPolygonMeshVertex::desc()},
        {"VERTEX", 70, 192, OdDbPolyFaceMeshVertex::desc()},
        {"VERTEX", 70, 128, OdDbFaceRecord::desc()},
        {"DIMENSION", 70, 32, OdDbRotatedDimension::desc()},
        {"DIMENSION", 70, 33, OdDbAlignedDimension::desc()},
        {"DIMENSION", 70, 34, OdDb2LineAngularDimension::desc()},
        {"DIMENSION", 70, 3, OdDbDiametricDimension::desc()},
        {"DIMENSION", 70, 36, OdDbRadialDimension::desc()},
        {"DIMENSION", 70, 5, OdDb3PointAngularDimension::desc()},
        {"DIMENSION", 70, 6 | 64, OdDbOrdinateDimension::desc()},
        {"INSERT", 70, 3, OdDbMInsertBlock::desc()},
        {"INSERT", 71, 1, OdDbBlockReference::desc()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dxfName) + " " + std::to_string(c.flags));
        // A layer and a point come first, so the lookup has to search for its code instead of
        // taking the first group.
        const OdDxfGroupList groups = {OdDxfGroup::fromString(8, QStringLiteral("0")),
                                       OdDxfGroup::fromPoint(10, 0, 0, 0),
                                       OdDxfGroup::fromInteger(c.code, OdDxfGroup::Kind::Int16, c.flags)};
        EXPECT_EQ(OdDbEntityClasses::classForGroups(QString::fromLatin1(c.dxfName), groups), c.expected);
    }
}

TEST(DbEntityProperties, PlanarEntitiesKeepPlaneCoordinatesAndDegrees)
{
    // With a tilted plane the plane coordinates differ from the world ones, so storing the given
    // point unchanged would not pass the checks below.
    const OdGeVector3d tilted = OdGeVector3d(0, 1, 1).normal();
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setNormal(tilted);
    circle->setCenter(OdGePoint3d(1, 2, 3));
    circle->setRadius(2.0);
    EXPECT_TRUE(Near(circle->center(), OdGePoint3d(1, 2, 3)));
    const OdDxfGroup* stored = groupAfter(circle->groups(), "AcDbCircle", 10);
    ASSERT_NE(stored, nullptr);
    // The getter hands back world coordinates, but group 10 must hold the point as seen in the
    // circle's plane. The pointer is asserted first because it is dereferenced here.
    EXPECT_TRUE(Near(OdGePoint3d(stored->x(), stored->y(), stored->z()),
                     OdDbEntityUtil::wcsToOcs(OdGePoint3d(1, 2, 3), tilted)));
    // A thickness goes where files have it, and leaves again at 0.
    circle->setThickness(0.5);
    EXPECT_EQ(codesAfter(circle->groups(), "AcDbCircle"), (std::vector<int>{39, 10, 40, 210}));
    circle->setThickness(0.0);
    EXPECT_EQ(codesAfter(circle->groups(), "AcDbCircle"), (std::vector<int>{10, 40, 210}));
    // Changing the plane keeps the center where it is.
    circle->setNormal(OdGeVector3d::kXAxis);
    // The stored group 10 depends on the normal, so setNormal has to convert it for the new plane;
    // left as it was, the same numbers would mean another world point.
    EXPECT_TRUE(Near(circle->center(), OdGePoint3d(1, 2, 3)));
    EXPECT_THROW(circle->setRadius(-1.0), OdError);

    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setStartAngle(-90 * kDeg);
    arc->setEndAngle(450 * kDeg);
    // Angles are brought into one turn: -90 + 360 = 270 and 450 - 360 = 90. The sweep runs
    // counterclockwise from 270 through 0 to 90, which is 180 and not -180.
    EXPECT_NEAR(arc->startAngle(), 270 * kDeg, 1e-12);
    EXPECT_NEAR(arc->endAngle(), 90 * kDeg, 1e-12);
    EXPECT_NEAR(arc->totalAngle(), 180 * kDeg, 1e-12);
    EXPECT_NEAR(groupAfter(arc->groups(), "AcDbArc", 50)->toDouble(), 270.0, 1e-12);

    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    // The major axis is 2 long and the ratio 0.5, so the minor axis is 1 long. The given 45
    // degrees is a direction, while group 41 holds the ellipse parameter t with tan t = tan 45 /
    // 0.5 = 2, about 1.107. This group is in radians, unlike the angle of an arc.
    ellipse->set(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d(2, 0, 0), 0.5, 45 * kDeg, 180 * kDeg);
    EXPECT_NEAR(ellipse->startAngle(), 45 * kDeg, 1e-12);
    // The parameter of a direction sees the ellipse stretched to a circle.
    EXPECT_NEAR(groupAfter(ellipse->groups(), "AcDbEllipse", 41)->toDouble(), std::atan(2.0), 1e-12);
    EXPECT_TRUE(Near(ellipse->minorAxis(), OdGeVector3d(0, 1, 0)));
    // A ratio above 1 would make the minor axis the longer one.
    EXPECT_THROW(ellipse->setRadiusRatio(1.5), OdError);
    // The major axis has to lie in the ellipse's plane; here it runs along the normal.
    EXPECT_THROW(ellipse->set(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d(0, 0, 1), 0.5), OdError);

    OdDbPointPtr point = OdDbPoint::createObject();
    point->setEcsRotation(30 * kDeg);
    EXPECT_NEAR(groupAfter(point->groups(), "AcDbPoint", 50)->toDouble(), 30.0, 1e-12);

    OdDbSolidPtr solid = OdDbSolid::createObject();
    solid->setNormal(tilted);
    // Corners are numbered 0 to 3. The point goes in and comes out in world coordinates although
    // the normal is tilted, and index 4 is refused below.
    solid->setPointAt(3, OdGePoint3d(4, 5, 6));
    OdGePoint3d corner;
    solid->getPointAt(3, corner);
    EXPECT_TRUE(Near(corner, OdGePoint3d(4, 5, 6)));
    EXPECT_THROW(solid->getPointAt(4, corner), OdError_InvalidIndex);

    OdDbFacePtr face = OdDbFace::createObject();
    face->makeEdgeInvisibleAt(1);
    face->makeEdgeInvisibleAt(3);
    // Edge i is hidden by bit 1 << i, so edges 1 and 3 give 2 + 8 = 10. Showing edge 3 again must
    // clear the 8 and leave the 2, which the last check confirms.
    EXPECT_EQ(groupAfter(face->groups(), "AcDbFace", 70)->toInt(), 10);
    EXPECT_FALSE(face->isEdgeVisibleAt(3));
    face->makeEdgeVisibleAt(3);
    EXPECT_TRUE(face->isEdgeVisibleAt(3));
    EXPECT_FALSE(face->isEdgeVisibleAt(1));
}

// Moved vertices keep their groups code for code; a change of their layout
// (a width or bulge given or taken) lays them out anew, as before.
TEST(DbEntityProperties, PolylineVertexGroupsAfterMovesAndLayoutChanges)
{
    struct Case
    {
        // Labels the failure messages, and the text "moved" also selects the expected shift
        // further down, so renaming that case means changing the comparison too.
        const char* what;
        std::function<void(OdDbPolyline&)> change;
        // The full layout expected after the change: 90 and 70 first, then a 10 for each vertex
        // followed by the optional groups it has.
        std::vector<int> codes;
    };
    // Before the change the three vertices lay out as 10, then 10 40 41 42, then 10 91. Giving
    // widths to vertex 0 adds 40 41 after its 10, taking the bulge of vertex 1 drops its 42 but
    // keeps the widths, and an added plain vertex is a lone 10 at the end.
    const std::vector<Case> cases = {
        {"moved", [](OdDbPolyline& p) { p.transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 5, 0))); },
         {90, 70, 10, 10, 40, 41, 42, 10, 91}},
        {"width given", [](OdDbPolyline& p) { p.setWidthsAt(0, 0.5, 0.5); },
         {90, 70, 10, 40, 41, 10, 40, 41, 42, 10, 91}},
        {"bulge taken", [](OdDbPolyline& p) { p.setBulgeAt(1, 0.0); }, {90, 70, 10, 10, 40, 41, 10, 91}},
        {"vertex added", [](OdDbPolyline& p) { p.addVertexAt(3, OdGePoint2d(9, 9)); },
         {90, 70, 10, 10, 40, 41, 42, 10, 91, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbPolylinePtr p = OdDbPolyline::createObject();
        p->addVertexAt(0, OdGePoint2d(0, 0));
        // The values after the point are bulge, start width, end width and identifier. The three
        // vertices differ in which of them they set, so that groups given to the wrong vertex show
        // up in the code list.
        p->addVertexAt(1, OdGePoint2d(4, 0), 0.5, 0.2, 0.3);
        p->addVertexAt(2, OdGePoint2d(2, 1), 0.0, 0.0, 0.0, 7);
        // A copy, so it still holds the old vertices after the polyline has changed.
        std::vector<OdDbPolyline::Vertex> before = p->vertices();
        c.change(*p);
        EXPECT_EQ(codesAfter(p->groups(), "AcDbPolyline"), c.codes);
        const std::vector<OdDbPolyline::Vertex> after = p->vertices();
        // The added vertex goes to the end, so the old ones keep their indexes and can be compared
        // pairwise. The assertion keeps the loop below within the new list.
        ASSERT_GE(after.size(), before.size());
        // Matches the translation of the "moved" case; in the others the vertices must stay where
        // they were.
        const OdGeVector2d moved = std::string(c.what) == "moved" ? OdGeVector2d(10, 5) : OdGeVector2d();
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].point, before[i].point + moved) << i;
            EXPECT_EQ(after[i].identifier, before[i].identifier) << i;
        }
    }
}

TEST(DbEntityProperties, LightweightPolylineVertices)
{
    OdDbPolylinePtr p = OdDbPolyline::createObject();
    p->addVertexAt(0, OdGePoint2d(0, 0));
    p->addVertexAt(1, OdGePoint2d(4, 0), 0.5);
    // Inserting at 1 pushes the vertex at (4, 0) to index 2, and its bulge of 0.5 has to travel
    // with it.
    p->addVertexAt(1, OdGePoint2d(2, 1), 0.0, 0.2, 0.3, 7);
    ASSERT_EQ(p->numVerts(), 3u);
    OdGePoint2d at;
    p->getPointAt(1, at);
    EXPECT_EQ(at, OdGePoint2d(2, 1));
    EXPECT_EQ(p->getBulgeAt(2), 0.5);
    EXPECT_EQ(p->getVertexIdentifierAt(1), 7);
    EXPECT_EQ(groupAfter(p->groups(), "AcDbPolyline", 90)->toInt(), 3);
    EXPECT_EQ(p->segType(0), OdDbPolyline::kLine);
    // The segment of the last vertex exists only in a closed polyline. While open it is empty;
    // once closed it runs from (4, 0) back to (0, 0) and is an arc because vertex 2 has a bulge.
    EXPECT_EQ(p->segType(2), OdDbPolyline::kEmpty);
    p->setClosed(true);
    EXPECT_EQ(p->segType(2), OdDbPolyline::kArc);
    OdGeCircArc3d arc;
    p->getArcSegAt(2, arc);
    EXPECT_TRUE(Near(arc.startPoint(), OdGePoint3d(4, 0, 0)));
    // Vertex 0 has no bulge, so its segment is a line and there is no arc to hand out.
    EXPECT_THROW(p->getArcSegAt(0, arc), OdError);

    double w0 = 0.0, w1 = 0.0, constant = 0.0;
    // Vertex 1 was given widths 0.2 and 0.3, so no single width holds for the whole polyline. This
    // is reported as a status, not thrown.
    EXPECT_EQ(p->getConstantWidth(constant), eNotApplicable);
    p->setConstantWidth(0.25);
    ASSERT_EQ(p->getConstantWidth(constant), eOk);
    EXPECT_EQ(constant, 0.25);
    // The constant width replaces the 0.2 that vertex 1 had of its own.
    p->getWidthsAt(1, w0, w1);
    EXPECT_EQ(w0, 0.25);
    // An own width ends the constant one; the others keep its value.
    p->setWidthsAt(0, 0.0, 1.0);
    EXPECT_EQ(p->getConstantWidth(constant), eNotApplicable);
    p->getWidthsAt(2, w0, w1);
    EXPECT_EQ(w0, 0.25);
    EXPECT_EQ(w1, 0.25);

    p->setNormal(OdGeVector3d(0, 0, -1));
    p->setElevation(2.0);
    OdGePoint3d world;
    p->getPointAt(1, world);
    // With the normal along -Z the plane's X axis is world -X and its Y axis is world Y. The
    // vertex (2, 1) at elevation 2 therefore lies at (-2, 1, -2).
    EXPECT_TRUE(Near(world, OdGePoint3d(-2, 1, -2)));
    p->removeVertexAt(0);
    EXPECT_EQ(p->numVerts(), 2u);
    // Two vertices are left, so 0 and 1 are the valid indexes. Adding also accepts the index just
    // past the end, as the appends above do, but not 5.
    EXPECT_THROW(p->getBulgeAt(2), OdError_InvalidIndex);
    EXPECT_THROW(p->addVertexAt(5, OdGePoint2d()), OdError_InvalidIndex);
    // The normal stays the last group, after the vertices.
    EXPECT_EQ(codesAfter(p->groups(), "AcDbPolyline").back(), 210);
    p->reset(true, 1);
    EXPECT_EQ(p->numVerts(), 1u);
}

TEST(DbEntityProperties, SplinesThroughTheirFitPoints)
{
    OdDbSplinePtr spline = OdDbSpline::createObject();
    OdGePoint3dArray fit;
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 3, 0), OdGePoint3d(4, 2, 0),
                                 OdGePoint3d(5, 5, 0), OdGePoint3d(8, 4, 0)})
        fit.append(p);
    // Arguments after the points are the degree, the fit tolerance and the directions at start and
    // end.
    spline->setFitData(fit, 3, 1e-10, OdGeVector3d(0, 1, 0), OdGeVector3d(1, 0, 0));
    EXPECT_EQ(spline->numFitPoints(), 5);
    // A cubic through 5 points with both end directions given has 5 + 2 = 7 control points.
    EXPECT_EQ(spline->numControlPoints(), 7);
    EXPECT_TRUE(spline->isPlanar());
    EXPECT_TRUE(AllOnEntity(spline, toVector(fit), 1e-9));
    OdGeVector3d startDir, endDir;
    double start = 0.0, end = 0.0;
    ASSERT_EQ(spline->getStartParam(start), eOk);
    ASSERT_EQ(spline->getEndParam(end), eOk);
    ASSERT_EQ(spline->getFirstDeriv(start, startDir), eOk);
    ASSERT_EQ(spline->getFirstDeriv(end, endDir), eOk);
    // The length of the derivative depends on how the curve is parametrized, so just the
    // directions are compared.
    EXPECT_TRUE(Near(startDir.normal(), OdGeVector3d(0, 1, 0)));
    EXPECT_TRUE(Near(endDir.normal(), OdGeVector3d(1, 0, 0)));
    OdGePoint3d p;
    ASSERT_EQ(spline->getFitPointAt(2, p), eOk);
    EXPECT_TRUE(Near(p, OdGePoint3d(4, 2, 0)));
    // The valid indexes are 0 to 4. The spline answers with a status here, where the polyline's
    // index methods throw.
    EXPECT_EQ(spline->getFitPointAt(5, p), eInvalidIndex);
    // Moving a fit point refits.
    ASSERT_EQ(spline->setFitPointAt(2, OdGePoint3d(4, -2, 0)), eOk);
    // The local list follows the same change, so the check covers the moved point as well as the
    // four that must still be met.
    fit[2] = OdGePoint3d(4, -2, 0);
    EXPECT_TRUE(AllOnEntity(spline, toVector(fit), 1e-9));
    // Editing the frame leaves the fit data behind.
    ASSERT_EQ(spline->setControlPointAt(1, OdGePoint3d(0, 9, 0)), eOk);
    EXPECT_FALSE(spline->hasFitData());

    OdGePoint3dArray points;
    points.append(OdGePoint3d(0, 0, 0));
    points.append(OdGePoint3d(1, 1, 1));
    OdGeDoubleArray knots, weights;
    for (double k : {0.0, 0.0, 1.0})
        knots.append(k);
    // A spline needs control points + degree + 1 knots, here 2 + 1 + 1 = 4, and three were given.
    // The fourth, appended next, completes 0 0 1 1.
    EXPECT_THROW(spline->setNurbsData(1, false, false, false, points, knots, weights), OdError);
    knots.append(1.0);
    weights.append(1.0);
    weights.append(3.0);
    // A rational spline takes one weight for each control point, so two are given.
    spline->setNurbsData(1, true, false, false, points, knots, weights);
    EXPECT_TRUE(spline->isRational());
    EXPECT_EQ(spline->weightAt(1), 3.0);
    EXPECT_FALSE(spline->isPlanar());
}

TEST(DbEntityProperties, SplinesThroughFitPointsAloneLeaveBothEndsAsEstimated)
{
    // A file that gives fit points without tangents: each end's direction
    // is estimated from the five points nearest it (for these points,
    // ezdxf's "5-points" estimate), the start's from a made-up chord
    // before the start, not past the far end.
    const std::vector<OdGePoint3d> fit{OdGePoint3d(0, 0, 0), OdGePoint3d(30, 60, 0), OdGePoint3d(60, 20, 0),
                                       OdGePoint3d(100, 70, 0), OdGePoint3d(140, 10, 0)};
    OdGeNurbCurve3d curve;
    // Zero vectors stand for directions that are not given and ask for the estimate.
    ASSERT_TRUE(OdDbSpline::curveThroughFitPoints(fit, OdGeVector3d(), OdGeVector3d(), curve));
    const std::vector<OdGePoint3d>& cv = curve.controlPoints();
    // With four control points or more, the first and the last leg read below are separate.
    ASSERT_GE(cv.size(), 4u);
    EXPECT_TRUE(Near(cv.front(), fit.front()));
    EXPECT_TRUE(Near(cv.back(), fit.back()));
    // The first control leg points along the start tangent. The chords are (30, 60) and (30, -40),
    // so the made-up one before the start is 2 * (30, 60) - (30, -40) = (30, 160). Halfway between
    // it and the first chord lies (30, 110), which has this direction when normalized.
    EXPECT_TRUE(Near((cv[1] - cv[0]).normal(), OdGeVector3d(0.2631174057921088, 0.9647638212377322, 0)));
    // The same at the far end: the last chords are (40, 50) and (40, -60), the made-up one beyond
    // them is (40, -170), and halfway between the last two lies (40, -115).
    EXPECT_TRUE(Near((cv[cv.size() - 1] - cv[cv.size() - 2]).normal(),
                     OdGeVector3d(0.32852062494127265, -0.9444967967061589, 0)));
}

TEST(DbEntityProperties, TextsAndTheirAlignment)
{
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OdString("abcd"));
    text->setHeight(1.0);
    text->setHorizontalMode(OdDb::kTextRight);
    text->setVerticalMode(OdDb::kTextTop);
    text->setAlignmentPoint(OdGePoint3d(10, 5, 0));
    // The position is worked out here from the alignment point, so it is read after this call. At
    // height 1 the text is 4 wide, and right and top alignment give 10 - 4 = 6 and 5 - 1 = 4.
    text->adjustAlignment();
    // Four characters as wide as high, hanging from the top.
    EXPECT_TRUE(Near(text->position(), OdGePoint3d(6, 4, 0)));
    EXPECT_TRUE(Near(text->alignmentPoint(), OdGePoint3d(10, 5, 0)));
    EXPECT_FALSE(text->isDefaultAlignment());
    // The vertical mode lives in the text's second section.
    EXPECT_EQ(groupAfter(text->groups(), "AcDbText", 73, 1)->toInt(), 3);
    // Null is the wanted result: the first AcDbText section must not carry a vertical mode of its
    // own.
    EXPECT_EQ(groupAfter(text->groups(), "AcDbText", 73, 0), nullptr);
    EXPECT_THROW(text->setHeight(0.0), OdError);

    OdDbTextPtr fitted = OdDbText::createObject();
    fitted->setTextString(OdString("ab"));
    fitted->setHeight(1.0);
    fitted->setPosition(OdGePoint3d(0, 0, 0));
    fitted->setHorizontalMode(OdDb::kTextFit);
    fitted->setAlignmentPoint(OdGePoint3d(0, 6, 0));
    // The text is fitted between its position and the alignment point. They are 6 apart straight
    // up, which gives the rotation of 90 degrees, and two characters of height 1 are 2 wide, so
    // the width factor becomes 6 / 2 = 3.
    fitted->adjustAlignment();
    EXPECT_NEAR(fitted->rotation(), 90 * kDeg, 1e-12);
    EXPECT_NEAR(fitted->widthFactor(), 3.0, 1e-12);

    OdDbAttributeDefinitionPtr def = OdDbAttributeDefinition::createObject();
    def->setVerticalMode(OdDb::kTextVertMid);
    def->setConstant(true);
    def->setPreset(true);
    EXPECT_EQ(def->verticalMode(), OdDb::kTextVertMid);
    // Attribute definitions keep the vertical mode under 74 in their own section, not under 73 as
    // a plain text does.
    EXPECT_EQ(groupAfter(def->groups(), "AcDbAttributeDefinition", 74)->toInt(), 2);
    // Constant is 2 and preset is 8, together 10. The bit for invisible, 1, stays clear.
    EXPECT_EQ(groupAfter(def->groups(), "AcDbAttributeDefinition", 70)->toInt(), 10);
    EXPECT_TRUE(def->isConstant());
    EXPECT_FALSE(def->isInvisible());

    OdDbMTextPtr mtext = OdDbMText::createObject();
    // 260 letters and 33 characters of formatted tail make 293, enough to force a split.
    const QString longText = QString(260, QLatin1Char('a')) + QStringLiteral("{\\fArial|b1;bold}\\Pnext \\S1^2; \\\\");
    mtext->setContents(OdString(longText));
    EXPECT_EQ(mtext->contents(), OdString(longText));
    const std::vector<int> codes = codesAfter(mtext->groups(), "AcDbMText");
    // The first 250 characters go into one group 3, and the remaining 43 fit into the closing
    // group, so there is no second 3. contents() must join them without a seam.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 3), 1);
    EXPECT_EQ(groupAfter(mtext->groups(), "AcDbMText", 3)->toString().size(), 250);
    // In the plain text the braces and the font switch vanish, \P becomes a line break, the
    // stacked 1^2 reads 1/2 and the doubled backslash becomes one.
    EXPECT_EQ(mtext->text(), OdString(QString(260, QLatin1Char('a')) + QStringLiteral("bold\nnext 1/2 \\")));
    mtext->setRotation(90 * kDeg);
    EXPECT_TRUE(Near(mtext->direction(), OdGeVector3d(0, 1, 0)));
    // Attachment points run from 1 to 9.
    EXPECT_THROW(mtext->setAttachment(OdDbMText::AttachmentPoint(10)), OdError);
}

TEST(DbEntityProperties, HatchLoopsAndPattern)
{
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    EXPECT_TRUE(hatch->isSolidFill());
    OdGePoint2dArray square, triangle;
    OdGeDoubleArray bulges;
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4)})
        square.append(p);
    for (const OdGePoint2d& p : {OdGePoint2d(1, 1), OdGePoint2d(2, 1), OdGePoint2d(1, 2)}) {
        triangle.append(p);
        bulges.append(0.5);
    }
    // An empty bulge array stands for straight edges; otherwise there is one bulge for each
    // vertex, as in the next call.
    hatch->appendLoop(OdDbHatch::kExternal, square, OdGeDoubleArray());
    hatch->appendLoop(OdDbHatch::kDefault, triangle, bulges);
    hatch->setPattern(OdDbHatch::kPreDefined, OdString("ANSI31"));
    hatch->setPatternScale(2.0);
    hatch->setPatternAngle(45 * kDeg);
    // A new hatch is solid, and naming a line pattern has to end that.
    EXPECT_FALSE(hatch->isSolidFill());
    EXPECT_EQ(hatch->numLoops(), 2);
    // The caller passed just kExternal; the hatch adds the polyline flag because the loop came as
    // vertices and bulges.
    EXPECT_EQ(hatch->loopTypeAt(0), OdDbHatch::kExternal | OdDbHatch::kPolyline);
    OdInt32 type = 0;
    OdGePoint2dArray vertices;
    OdGeDoubleArray readBulges;
    hatch->getLoopAt(1, type, vertices, readBulges);
    EXPECT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[1], OdGePoint2d(2, 1));
    EXPECT_EQ(readBulges[2], 0.5);
    EXPECT_NEAR(hatch->patternAngle(), 45 * kDeg, 1e-12);
    EXPECT_EQ(hatch->patternScale(), 2.0);
    // The pattern's groups stand after the loops, the loops' count before.
    const std::vector<int> codes = codesAfter(hatch->groups(), "AcDbHatch");
    // 92 opens a loop, 91 is the number of loops and 52 the pattern angle. A reader needs the
    // count before it meets the loops.
    const auto loopsAt = std::find(codes.begin(), codes.end(), 92);
    EXPECT_LT(std::find(codes.begin(), codes.end(), 91), loopsAt);
    EXPECT_GT(std::find(codes.begin(), codes.end(), 52), loopsAt);
    EXPECT_THROW(hatch->getLoopAt(2, type, vertices, readBulges), OdError_InvalidIndex);

    hatch->removeLoopAt(0);
    EXPECT_EQ(hatch->numLoops(), 1);
    hatch->getLoopAt(0, type, vertices, readBulges);
    // After the square is removed the triangle moves down to index 0.
    EXPECT_EQ(vertices[0], OdGePoint2d(1, 1));
    hatch->setPattern(OdDbHatch::kPreDefined, OdString("SOLID"));
    EXPECT_TRUE(hatch->isSolidFill());
    // Going back to solid must also take away the pattern's angle, not just switch the flag.
    EXPECT_EQ(groupAfter(hatch->groups(), "AcDbHatch", 52), nullptr);
    OdGeExtents3d extents;
    ASSERT_EQ(hatch->getGeomExtents(extents), eOk);
    // The corners reach x = 2, but the edge from (2, 1) to (1, 2) bulges outward as an arc of
    // radius about 0.884 around (1.125, 1.125). Its rightmost point is near 2.009, so extents
    // taken from the corners alone would fail.
    EXPECT_GT(extents.maxPoint().x, 2.0) << "the bulges widen the triangle";
}

TEST(DbEntityProperties, RastersFramesAndTables)
{
    OdDbRasterImagePtr image = OdDbRasterImage::createObject();
    image->setImageSize(100, 50);
    // The two vectors span the whole image, not one pixel: 10 units over 100 pixels and 5 over 50
    // make a pixel 0.1 wide and high.
    ASSERT_TRUE(image->setOrientation(OdGePoint3d(1, 1, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 5, 0)));
    // Parallel vectors span no area. The refusal is a false return, not an exception.
    EXPECT_FALSE(image->setOrientation(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(2, 0, 0)));
    OdGePoint3dArray outline;
    image->getVertices(outline);
    EXPECT_TRUE(SamePoints(toVector(outline), {{1, 1, 0}, {11, 1, 0}, {11, 6, 0}, {1, 6, 0}, {1, 1, 0}}));
    // Clipped to the pixels 0..49 across and the top 25 rows.
    OdGePoint2dArray corners;
    // Pixel centers have whole coordinates, so the image's edge is at -0.5, and rows count down
    // from the top. 50 columns are 5 units, from x = 1 to 6, and 25 rows are 2.5 units, from y = 6
    // down to 3.5.
    corners.append(OdGePoint2d(-0.5, -0.5));
    corners.append(OdGePoint2d(49.5, 24.5));
    ASSERT_EQ(image->setClipBoundary(OdDbRasterImage::kRect, corners), eOk);
    EXPECT_TRUE(image->isClipped());
    image->getVertices(outline);
    EXPECT_TRUE(SamePoints(toVector(outline), {{1, 6, 0}, {6, 6, 0}, {6, 3.5, 0}, {1, 3.5, 0}, {1, 6, 0}}, 1e-9));
    // Two corners are enough for a rectangle but not for a polygon.
    EXPECT_EQ(image->setClipBoundary(OdDbRasterImage::kPoly, corners), eInvalidInput);
    EXPECT_THROW(image->setBrightness(101), OdError);

    OdDbOle2FramePtr ole = OdDbOle2Frame::createObject();
    // 400 bytes counting down from 255 and wrapping round cover all byte values, including zero,
    // so a copy that stopped at a zero byte would show.
    QByteArray data(400, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(255 - i % 256);
    OdSmartPtr<OdFlatMemStream> in = OdFlatMemStream::createNew(data.data(), OdUInt64(data.size()));
    ole->setCompoundDocument(OdUInt32(data.size()), *in);
    EXPECT_EQ(ole->getCompoundDocumentDataSize(), 400u);
    EXPECT_EQ(ole->compoundDocument(), data);
    int chunks = 0;
    for (const OdDxfGroup& g : ole->groups())
        if (g.code() == 310) {
            ++chunks;
            EXPECT_LE(g.toBinary().size(), 127);
        }
    // At 127 bytes at most in a group, 400 bytes take three full ones, 381 bytes, and a fourth
    // with the remaining 19.
    EXPECT_EQ(chunks, 4);
    EXPECT_EQ(codesAfter(ole->groups(), "AcDbOle2Frame").back(), 1) << "the data end with the OLE marker";
    OdSmartPtr<OdMemoryStream> out = OdMemoryStream::createNew();
    ole->getCompoundDocument(*out);
    EXPECT_EQ(out->bytes(), data);
    EXPECT_EQ(ole->getItemHandler(), nullptr);
    OdRectangle3d frame;
    frame.upLeft = OdGePoint3d(0, 3, 0);
    frame.lowRight = OdGePoint3d(4, 0, 0);
    // Only two opposite corners are set; position() must supply the other two from them.
    ole->setPosition(frame);
    OdRectangle3d readFrame;
    ole->position(readFrame);
    EXPECT_TRUE(Near(readFrame.upRight, OdGePoint3d(4, 3, 0)));
    EXPECT_TRUE(Near(readFrame.lowLeft, OdGePoint3d(0, 0, 0)));

    OdDbTablePtr table = OdDbTable::createObject();
    table->setSize(3, 2);
    table->setRowHeight(1, 2.0);
    table->setColumnWidth(0, 5.0);
    table->setPosition(OdGePoint3d(10, 10, 0));
    EXPECT_EQ(table->numRows(), 3u);
    EXPECT_EQ(table->numColumns(), 2u);
    // Sizes not set count as 1: the rows give 1 + 2 + 1 = 4 and the columns 5 + 1 = 6.
    EXPECT_EQ(table->height(), 4.0);
    EXPECT_EQ(table->width(), 6.0);
    EXPECT_THROW(table->rowHeight(3), OdError_InvalidIndex);
    EXPECT_THROW(table->setColumnWidth(1, 0.0), OdError);
    OdGeExtents3d extents;
    ASSERT_EQ(table->getGeomExtents(extents), eOk);
    // The position is the table's upper left corner, so from (10, 10) it extends 6 to the right
    // and 4 down.
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(10, 6, 0), OdGePoint3d(16, 10, 0)));
    table->setNumRows(1);
    // The rows are cut from the end, so the row of height 2 goes and row 0 with height 1 remains.
    EXPECT_EQ(table->height(), 1.0);

    OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setHeight(4.0);
    viewport->setViewHeight(40.0);
    // The scale is paper height over view height, 4 / 40.
    EXPECT_DOUBLE_EQ(viewport->customScale(), 0.1);
    EXPECT_TRUE(viewport->isOn());
    viewport->setOff();
    EXPECT_FALSE(viewport->isOn());
    viewport->setOn();
    EXPECT_TRUE(viewport->isOn());
    EXPECT_THROW(viewport->setWidth(-1.0), OdError);
}

TEST(DbEntityProperties, VerticesFacesMultilinesLeadersAndModelerData)
{
    OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setVertexType(OdDb::k2dSplineFitVertex);
    EXPECT_EQ(groupAfter(vertex->groups(), "AcDb2dVertex", 70)->toInt(), 8);
    vertex->setTangent(45 * kDeg);
    EXPECT_TRUE(vertex->isTangentUsed());
    // Setting a tangent adds its own bit, 2, to the 8 of the fit vertex and must not disturb the
    // type.
    EXPECT_EQ(vertex->vertexType(), OdDb::k2dSplineFitVertex);
    vertex->setVertexType(OdDb::k2dVertex);
    // Going back to a plain vertex clears the 8 but leaves the tangent's 2.
    EXPECT_EQ(groupAfter(vertex->groups(), "AcDb2dVertex", 70)->toInt(), 2);

    OdDbFaceRecordPtr face = OdDbFaceRecord::createObject();
    face->setVertexAt(0, 5);
    face->makeEdgeInvisibleAt(0);
    // A hidden edge is stored as the negative of its vertex number. The getter strips the sign,
    // and setting another vertex must carry the sign over, so the edge is still hidden after the
    // 6.
    EXPECT_EQ(groupAfter(face->groups(), "AcDbFaceRecord", 71)->toInt(), -5);
    EXPECT_EQ(face->getVertexAt(0), 5);
    face->setVertexAt(0, 6);
    EXPECT_FALSE(face->isEdgeVisibleAt(0));
    EXPECT_THROW(face->getVertexAt(4), OdError_InvalidIndex);

    OdDbMlinePtr mline = OdDbMline::createObject();
    mline->appendSeg(OdGePoint3d(0, 0, 0));
    mline->appendSeg(OdGePoint3d(4, 0, 0));
    mline->appendSeg(OdGePoint3d(4, 4, 0));
    EXPECT_EQ(mline->numVertices(), 3);
    OdGeExtents3d extents;
    ASSERT_EQ(mline->getGeomExtents(extents), eOk);
    // The two element lines, half a unit either side; mitred at the corner.
    EXPECT_TRUE(SameExtents(extents, OdGePoint3d(0, -0.5, 0), OdGePoint3d(4.5, 4, 0)));
    OdGePoint3d last;
    mline->removeLastSeg(last);
    // The removed vertex is handed back through the argument.
    EXPECT_TRUE(Near(last, OdGePoint3d(4, 4, 0)));
    EXPECT_EQ(mline->numVertices(), 2);

    OdDbLeaderPtr leader = OdDbLeader::createObject();
    leader->appendVertex(OdGePoint3d(0, 0, 0));
    leader->appendVertex(OdGePoint3d(1, 1, 0));
    // The stored vertex count has to keep step with the vertices appended.
    EXPECT_EQ(groupAfter(leader->groups(), "AcDbLeader", 76)->toInt(), 2);
    EXPECT_TRUE(leader->hasArrowHead());
    leader->disableArrowHead();
    EXPECT_FALSE(leader->hasArrowHead());
    leader->removeLastVertex();
    EXPECT_TRUE(Near(leader->lastVertex(), OdGePoint3d(0, 0, 0)));

    OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
    OdArray<OdString> lines;
    lines.append(OdString("400 0 1 0"));
    // 600 characters are more than a single 255-character group takes, so the line has to be split
    // in storage and joined again on reading. It must come back as one line, which the size of 2
    // checks before back[1] is read.
    lines.append(OdString(QString(600, QLatin1Char('z'))));
    solid->setAcisData(lines);
    const OdArray<OdString> back = solid->acisData();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1], lines[1]);
    // The modeler data are carried as text lines, so no extents come from them and a transform is
    // declined; both are told by status.
    EXPECT_EQ(solid->getGeomExtents(extents), eInvalidExtents);
    EXPECT_EQ(solid->transformBy(OdGeMatrix3d::scaling(2.0)), eNotApplicable);
}
