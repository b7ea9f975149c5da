/*
 * Reads and writes polyline and mesh vertices, and polyface face records, as DXF groups stored
 * under each class's subclass marker. Getters look up a group code in the class's own section, and
 * setters put the new value back there with a shared order of codes. A new object starts from
 * composeDefaultGroups, which lays down the entity's groups first and then those of the vertex.
 * Group 70 holds the kind of vertex and its curve-fit state together, so changes to it go through
 * a read, a change of bits and a write of the whole value.
 */
#include "drawing/OdDbVertex.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdError.h"

#include <cstdlib>

ODDB_DEFINE_MEMBERS(OdDbVertex)
ODDB_DEFINE_MEMBERS(OdDb2dVertex)
ODDB_DEFINE_MEMBERS(OdDb3dPolylineVertex)
ODDB_DEFINE_MEMBERS(OdDbPolygonMeshVertex)
ODDB_DEFINE_MEMBERS(OdDbPolyFaceMeshVertex)
ODDB_DEFINE_MEMBERS(OdDbFaceRecord)

namespace {

// Handed to each ordered put in these classes. It holds every code their setters write and does
// not run in numeric order: 70 stands before 50. A setter for a new code needs that code here too.
const int kOrder[] = {10, 40, 41, 42, 70, 50, 71, 72, 73, 74, 91};

// Bits of group 70, which may be combined: a polyface mesh vertex carries 64 + 128 = 192, a face
// record 128 alone.
enum VertexFlags {
    kCurveFitExtra = 1,
    kTangentUsed = 2,
    kSplineFit = 8,
    kSplineFrame = 16,
    k3dPolylineVertex = 32,
    kMeshVertex = 64,
    kFaceVertex = 128
};

// Appends the vertex groups after whatever the list already holds. The order counts, since in DXF
// the groups that follow a 100 marker belong to that marker's section: the point and the flags
// must come after the class's own marker to be found there.
void composeVertex(OdDxfGroupList& groups, const char* marker, int flags, bool withVertexMarker = true)
{
    if (withVertexMarker)
        groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(OdDbVertex::kVertexMarker)));
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(marker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, flags));
}

// The control bit is tested first, so flags with both bits set (8 + 16) count as a control vertex.
OdDb::Vertex3dType type3dOf(int flags)
{
    if (flags & kSplineFrame)
        return OdDb::k3dControlVertex;
    if (flags & kSplineFit)
        return OdDb::k3dFitVertex;
    return OdDb::k3dSimpleVertex;
}

// Clears both spline bits before setting one, so that the two types never end up together, and
// leaves the others alone: a 3-D polyline's fit vertex, 32 + 8 = 40, made a control vertex becomes
// 32 + 16 = 48.
int flagsFor3dType(int flags, OdDb::Vertex3dType type)
{
    flags &= ~(kSplineFrame | kSplineFit);
    if (type == OdDb::k3dControlVertex)
        flags |= kSplineFrame;
    else if (type == OdDb::k3dFitVertex)
        flags |= kSplineFit;
    return flags;
}

OdResult pointExtents(const OdGePoint3d& p, OdGeExtents3d& extents)
{
    // Starts from empty extents, so the caller's earlier box is replaced and not enlarged; the
    // result is a box of no size at the point.
    extents = OdGeExtents3d();
    extents.addPoint(p);
    return eOk;
}

} // namespace

// Replaces the whole of group 70. Callers start from vertexFlags and change only their own bits,
// otherwise the bit that tells the kind of vertex would be lost.
void OdDbVertex::setVertexFlags(const char* marker, int flags)
{
    putInt16(marker, 70, flags, kOrder);
}

// ---- OdDb2dVertex ----

void OdDb2dVertex::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    composeVertex(groups, kMarker, 0);
}

OdGePoint3d OdDb2dVertex::position() const
{
    return getPoint3d(kMarker, 10);
}

void OdDb2dVertex::setPosition(const OdGePoint3d& position)
{
    putPoint(kMarker, 10, position, kOrder);
}

double OdDb2dVertex::bulge() const
{
    return getDouble(kMarker, 42);
}

void OdDb2dVertex::setBulge(double bulge)
{
    putOptionalDouble(kMarker, 42, bulge, 0.0, kOrder);
}

double OdDb2dVertex::startWidth() const
{
    return getDouble(kMarker, 40);
}

void OdDb2dVertex::setStartWidth(double width)
{
    putOptionalDouble(kMarker, 40, width, 0.0, kOrder);
}

bool OdDb2dVertex::hasStartWidth() const
{
    // Asks whether the group is there, not what it holds: a stored width of 0 still counts as the
    // vertex's own.
    return hasGroup(kMarker, 40);
}

bool OdDb2dVertex::hasEndWidth() const
{
    return hasGroup(kMarker, 41);
}

double OdDb2dVertex::endWidth() const
{
    return getDouble(kMarker, 41);
}

void OdDb2dVertex::setEndWidth(double width)
{
    putOptionalDouble(kMarker, 41, width, 0.0, kOrder);
}

double OdDb2dVertex::tangent() const
{
    return getAngle(kMarker, 50);
}

void OdDb2dVertex::setTangent(double tangent)
{
    assertWriteEnabled();
    // The group holds degrees while callers work in radians: a tangent of pi/2 is written as 90.
    putDouble(kMarker, 50, OdDbEntityUtil::toDegrees(tangent), kOrder);
    useTangent();
}

bool OdDb2dVertex::isTangentUsed() const
{
    return (vertexFlags(kMarker) & kTangentUsed) != 0;
}

void OdDb2dVertex::useTangent()
{
    setVertexFlags(kMarker, vertexFlags(kMarker) | kTangentUsed);
}

void OdDb2dVertex::ignoreTangent()
{
    // Only the flag goes; the angle stays in group 50, and useTangent puts it back in force.
    setVertexFlags(kMarker, vertexFlags(kMarker) & ~kTangentUsed);
}

// Where more than one bit is set, the spline frame wins over the spline fit, and that over the
// curve fit: flags 9 (8 + 1) give a spline fit vertex.
OdDb::Vertex2dType OdDb2dVertex::vertexType() const
{
    const int flags = vertexFlags(kMarker);
    if (flags & kSplineFrame)
        return OdDb::k2dSplineCtlVertex;
    if (flags & kSplineFit)
        return OdDb::k2dSplineFitVertex;
    if (flags & kCurveFitExtra)
        return OdDb::k2dCurveFitVertex;
    return OdDb::k2dVertex;
}

void OdDb2dVertex::setVertexType(OdDb::Vertex2dType type)
{
    // The tangent bit is not in the mask and so survives: flags 3 (curve fit and tangent) set to
    // spline fit become 2 + 8 = 10. A plain vertex has none of the three bits.
    int flags = vertexFlags(kMarker) & ~(kSplineFrame | kSplineFit | kCurveFitExtra);
    if (type == OdDb::k2dSplineCtlVertex)
        flags |= kSplineFrame;
    else if (type == OdDb::k2dSplineFitVertex)
        flags |= kSplineFit;
    else if (type == OdDb::k2dCurveFitVertex)
        flags |= kCurveFitExtra;
    setVertexFlags(kMarker, flags);
}

OdInt32 OdDb2dVertex::vertexIdentifier() const
{
    return getInt32(kMarker, 91);
}

void OdDb2dVertex::setVertexIdentifier(OdInt32 identifier)
{
    assertWriteEnabled();
    // Zero stands for no identifier, so the group is taken out instead of being stored as 0.
    if (identifier == 0)
        removeGroup(kMarker, 91);
    else
        putInt32(kMarker, 91, identifier, kOrder);
}

OdResult OdDb2dVertex::getGeomExtents(OdGeExtents3d& extents) const
{
    // The position is in the polyline's own coordinate system, and so are these extents.
    return pointExtents(position(), extents);
}

OdResult OdDb2dVertex::transformBy(const OdGeMatrix3d&)
{
    return eNotApplicable;
}

// ---- OdDb3dPolylineVertex and OdDbPolygonMeshVertex ----

namespace {

// The overload is picked by the pointer's type alone; the object is not looked at. Both overloads
// must stay above the template that calls them, because argument-dependent lookup does not reach
// into the unnamed namespace.
int kindFlags(const OdDb3dPolylineVertex*)
{
    return k3dPolylineVertex;
}

int kindFlags(const OdDbPolygonMeshVertex*)
{
    return kMeshVertex;
}

} // namespace

template <typename Derived>
void OdDbWorldVertex<Derived>::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    composeVertex(groups, Derived::kMarker, kindFlags(static_cast<const Derived*>(this)));
}

template <typename Derived>
OdGePoint3d OdDbWorldVertex<Derived>::position() const
{
    return getPoint3d(Derived::kMarker, 10);
}

template <typename Derived>
void OdDbWorldVertex<Derived>::setPosition(const OdGePoint3d& position)
{
    putPoint(Derived::kMarker, 10, position, kOrder);
}

template <typename Derived>
OdDb::Vertex3dType OdDbWorldVertex<Derived>::vertexType() const
{
    return type3dOf(vertexFlags(Derived::kMarker));
}

template <typename Derived>
void OdDbWorldVertex<Derived>::setVertexType(OdDb::Vertex3dType type)
{
    // The bit for the kind of vertex (32 or 64) passes through unchanged, since only the two
    // spline bits are cleared.
    setVertexFlags(Derived::kMarker, flagsFor3dType(vertexFlags(Derived::kMarker), type));
}

template <typename Derived>
OdResult OdDbWorldVertex<Derived>::getGeomExtents(OdGeExtents3d& extents) const
{
    return pointExtents(position(), extents);
}

template <typename Derived>
OdResult OdDbWorldVertex<Derived>::transformBy(const OdGeMatrix3d& transform)
{
    // Only numbers and points change, as a rule: on the packed groups.
    OdResult packed = eOk;
    // The callback is this same method, named with its class so that the call is not virtual. When
    // changePackedGroups answers true, its result is returned at once; going on would transform
    // the position a second time.
    if (this->changePackedGroups([&] { return OdDbWorldVertex<Derived>::transformBy(transform); }, packed))
        return packed;
    setPosition(transform * position());
    return eOk;
}

// The member bodies are in this source file only, so other sources link against these two
// instantiations. A further derived class needs a line here and a kindFlags overload.
template class OdDbWorldVertex<OdDb3dPolylineVertex>;
template class OdDbWorldVertex<OdDbPolygonMeshVertex>;

// ---- OdDbPolyFaceMeshVertex ----

void OdDbPolyFaceMeshVertex::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    composeVertex(groups, kMarker, kMeshVertex | kFaceVertex);
}

OdGePoint3d OdDbPolyFaceMeshVertex::position() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbPolyFaceMeshVertex::setPosition(const OdGePoint3d& position)
{
    putPoint(kMarker, 10, position, kOrder);
}

OdResult OdDbPolyFaceMeshVertex::getGeomExtents(OdGeExtents3d& extents) const
{
    return pointExtents(position(), extents);
}

OdResult OdDbPolyFaceMeshVertex::transformBy(const OdGeMatrix3d& transform)
{
    setPosition(transform * position());
    return eOk;
}

// ---- OdDbFaceRecord ----

void OdDbFaceRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    // Without the general vertex marker, and with 128 but not 64, which tells a face from a
    // polyface mesh vertex.
    composeVertex(groups, kMarker, kFaceVertex, false);
    // All four indices start at 0, a face without vertices.
    for (int code = 71; code <= 74; ++code)
        groups.push_back(OdDxfGroup::fromInteger(code, OdDxfGroup::Kind::Int16, 0));
}

int OdDbFaceRecord::codeOf(OdUInt16 faceIndex) const
{
    // The index is unsigned, so a caller's -1 arrives as 65535 and is refused here as well.
    // Indices 0 to 3 give codes 71 to 74.
    if (faceIndex > 3)
        throw OdError_InvalidIndex();
    return 71 + faceIndex;
}

OdInt16 OdDbFaceRecord::getVertexAt(OdUInt16 faceIndex) const
{
    return OdInt16(std::abs(getInt16(kMarker, codeOf(faceIndex))));
}

void OdDbFaceRecord::setVertexAt(OdUInt16 faceIndex, OdInt16 vertexIndex)
{
    const int code = codeOf(faceIndex);
    // The sign comes from the stored value and that of the argument is dropped: with -5 stored,
    // setting 7 writes -7. An empty place, 0, counts as visible.
    const bool visible = getInt16(kMarker, code) >= 0;
    const int value = std::abs(int(vertexIndex));
    putInt16(kMarker, code, visible ? value : -value, kOrder);
}

bool OdDbFaceRecord::isEdgeVisibleAt(OdUInt16 faceIndex) const
{
    return getInt16(kMarker, codeOf(faceIndex)) >= 0;
}

void OdDbFaceRecord::makeEdgeVisibleAt(OdUInt16 faceIndex)
{
    const int code = codeOf(faceIndex);
    putInt16(kMarker, code, std::abs(int(getInt16(kMarker, code))), kOrder);
}

void OdDbFaceRecord::makeEdgeInvisibleAt(OdUInt16 faceIndex)
{
    const int code = codeOf(faceIndex);
    // Zero has no sign, so an empty place stays visible: give it its vertex with setVertexAt
    // before hiding the edge.
    putInt16(kMarker, code, -std::abs(int(getInt16(kMarker, code))), kOrder);
}

OdResult OdDbFaceRecord::transformBy(const OdGeMatrix3d&)
{
    // Faces refer to vertices; they have no place of their own.
    return eOk;
}
