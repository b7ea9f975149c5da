/*
 * Answers a leader's properties straight from the groups of its AcDbLeader section and keeps no
 * separate copy of its geometry. The vertices are the run of 10 groups: the vertex accessors, the
 * extents, the plane and the curve path read them through vertices(), and edits read the whole
 * run, change it and write it back with setVertices(). The flags and the style name are single
 * groups, with a default for where the group is absent. A transform rewrites the normal, the
 * stored direction and offset vectors and the vertices together.
 */
#include "drawing/OdDbLeader.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGePlane.h"

ODDB_DEFINE_MEMBERS(OdDbLeader)

namespace {

// The section's codes in the order composeDefaultGroups writes them, passed along with the put
// calls. 221 and 231 follow 211 directly because each of these vectors is stored as three groups;
// the same goes for 212 and 213.
const int kOrder[] = {3, 71, 72, 73, 74, 75, 40, 41, 76, 10, 77, 340, 210, 211, 221, 231, 212, 222, 232, 213, 223, 233};

// The file keeps these vectors as three separate reals (x, y and z codes
// ten apart), unlike points.
void pushTriple(OdDxfGroupList& groups, int code, const OdGeVector3d& v)
{
    groups.push_back(OdDxfGroup::fromDouble(code, v.x));
    groups.push_back(OdDxfGroup::fromDouble(code + 10, v.y));
    groups.push_back(OdDxfGroup::fromDouble(code + 20, v.z));
}

} // namespace

void OdDbLeader::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // The base class's groups come first, then the 100 marker that opens this section; the groups
    // after it belong to the leader. The count in 76 starts at 0, matching the absence of 10
    // groups.
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromString(3, QStringLiteral("Standard")));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(73, OdDxfGroup::Kind::Int16, 3));
    groups.push_back(OdDxfGroup::fromInteger(74, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromInteger(75, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromDouble(40, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(41, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(76, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromPoint(210, 0.0, 0.0, 1.0));
    pushTriple(groups, 211, OdGeVector3d::kXAxis);
    pushTriple(groups, 212, OdGeVector3d());
    pushTriple(groups, 213, OdGeVector3d());
}

// Collects the 10 groups in stored order and does not consult the count in 76, so the result
// follows the points really present. Without the section it is empty.
std::vector<OdGePoint3d> OdDbLeader::vertices() const
{
    std::vector<OdGePoint3d> points;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return points;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i)
        if (list[i].code() == 10)
            points.emplace_back(list[i].x(), list[i].y(), list[i].z());
    return points;
}

// Rewrites the count and the whole run of points together, so that 76 and the number of 10 groups
// agree. Single vertex edits go through here for that reason.
void OdDbLeader::setVertices(const std::vector<OdGePoint3d>& points)
{
    assertWriteEnabled();
    putInt16(kMarker, 76, int(points.size()), kOrder);
    OdDxfGroupList run;
    for (const OdGePoint3d& p : points)
        run.push_back(OdDxfGroup::fromPoint(10, p.x, p.y, p.z));
    replaceRun(kMarker, 76, 10, run);
}

int OdDbLeader::numVertices() const
{
    return int(vertices().size());
}

OdGePoint3d OdDbLeader::vertexAt(int index) const
{
    return OdDbEntityUtil::pointAt(vertices(), index);
}

// An index outside the vertices is answered with false and changes nothing; vertexAt throws for
// the same index.
bool OdDbLeader::setVertexAt(int index, const OdGePoint3d& point)
{
    std::vector<OdGePoint3d> points = vertices();
    if (index < 0 || index >= int(points.size()))
        return false;
    points[size_t(index)] = point;
    setVertices(points);
    return true;
}

bool OdDbLeader::appendVertex(const OdGePoint3d& point)
{
    std::vector<OdGePoint3d> points = vertices();
    points.push_back(point);
    setVertices(points);
    return true;
}

void OdDbLeader::removeLastVertex()
{
    std::vector<OdGePoint3d> points = vertices();
    if (points.empty())
        throw OdError_InvalidIndex();
    points.pop_back();
    setVertices(points);
}

OdGePoint3d OdDbLeader::firstVertex() const
{
    return vertexAt(0);
}

// An empty leader asks for index -1 here and so gets the invalid index error of vertexAt, as
// firstVertex does with index 0.
OdGePoint3d OdDbLeader::lastVertex() const
{
    return vertexAt(numVertices() - 1);
}

// A missing 71 counts as an arrow head being there, while a missing 72 in isSplined counts as
// straight.
bool OdDbLeader::hasArrowHead() const
{
    return getInt16(kMarker, 71, 1) != 0;
}

void OdDbLeader::enableArrowHead()
{
    putInt16(kMarker, 71, 1, kOrder);
}

void OdDbLeader::disableArrowHead()
{
    putInt16(kMarker, 71, 0, kOrder);
}

bool OdDbLeader::isSplined() const
{
    return getInt16(kMarker, 72) != 0;
}

void OdDbLeader::setToSplineLeader()
{
    putInt16(kMarker, 72, 1, kOrder);
}

void OdDbLeader::setToStraightLeader()
{
    putInt16(kMarker, 72, 0, kOrder);
}

OdDbObjectId OdDbLeader::annotationObjId() const
{
    return getObjectId(kMarker, 340);
}

OdGeVector3d OdDbLeader::normal() const
{
    return getNormal(kMarker);
}

OdString OdDbLeader::dimensionStyleName() const
{
    return getString(kMarker, 3, OdString("Standard"));
}

void OdDbLeader::setDimensionStyleName(const OdString& name)
{
    putString(kMarker, 3, name, kOrder);
}

// Gives one segment for each pair of neighbouring vertices: three vertices make two segments. With
// fewer than two the path is left untouched and the answer is false.
bool OdDbLeader::getCurvePath(OdDbCurvePath& path) const
{
    const std::vector<OdGePoint3d> points = vertices();
    if (points.size() < 2)
        return false;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        path.appendPiece(std::make_unique<OdGeLineSeg3d>(points[i], points[i + 1]));
    path.setPlane(OdGePlane(points.front(), normal()));
    return true;
}

OdResult OdDbLeader::getGeomExtents(OdGeExtents3d& extents) const
{
    const std::vector<OdGePoint3d> points = vertices();
    // Reset before the test, so a leader without vertices hands back fresh extents with the error
    // and not the caller's old ones.
    extents = OdGeExtents3d();
    if (points.empty())
        return eInvalidExtents;
    extents.addPoints(points);
    return eOk;
}

OdResult OdDbLeader::transformBy(const OdGeMatrix3d& transform)
{
    // The normal is tested and the new points are worked out before the first write, so a refused
    // transform leaves the leader as it was.
    OdGeVector3d n;
    bool mirrored = false;
    if (!OdDbEntityUtil::transformNormal(transform, normal(), n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    std::vector<OdGePoint3d> points = vertices();
    for (OdGePoint3d& p : points)
        p = transform * p;
    assertWriteEnabled();
    putVector(kMarker, 210, n, kOrder);
    // Each code is the x part of a triple, with y at code + 10 and z at code + 20. A triple that
    // is absent stays absent.
    for (int code : {211, 212, 213}) {
        if (!findGroup(code, kMarker))
            continue;
        OdGeVector3d v(getDouble(kMarker, code), getDouble(kMarker, code + 10), getDouble(kMarker, code + 20));
        v = transform * v;
        // 211 is a direction and is kept at unit length. 212 and 213 keep the length the transform
        // gives them, so scaling by 2 doubles them.
        if (code == 211 && !v.isZeroLength())
            v.normalize();
        putDouble(kMarker, code, v.x, kOrder);
        putDouble(kMarker, code + 10, v.y, kOrder);
        putDouble(kMarker, code + 20, v.z, kOrder);
    }
    setVertices(points);
    return eOk;
}

OdResult OdDbLeader::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    const std::vector<OdGePoint3d> points = vertices();
    // Without vertices the plane goes through the origin, still with the leader's normal.
    plane.set(points.empty() ? OdGePoint3d() : points.front(), normal());
    planarity = OdDb::kPlanar;
    return eOk;
}
