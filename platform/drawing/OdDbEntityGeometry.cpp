// The geometric queries every entity answers from its curves: snap points,
// intersections, planarity and the drawing of a preview. Entity classes with
// more to say override them.

#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdGiConveyorGeometry.h"
#include "drawing/OdGiWorldDraw.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGePlane.h"

namespace {

// The direction the view looks along, in world coordinates, from a
// world-to-eye transformation; null when there is none.
bool viewDirection(const OdGeMatrix3d& viewXform, OdGeVector3d& dir)
{
    OdGeMatrix3d eyeToWorld;
    // A matrix that cannot be inverted within the tolerance returns false and leaves dir as it
    // was.
    if (!viewXform.inverse(eyeToWorld, 1e-12))
        return false;
    // The eye's Z axis carried back to world space: an identity view gives (0, 0, 1).
    dir = (eyeToWorld * OdGeVector3d::kZAxis).normal();
    return !dir.isZeroLength();
}

// Shared by both intersectWith overloads; a null projectionDir means no projection. Results are
// added to whatever points already holds, and finding none is still eOk. eNotApplicable means that
// one of the two entities has no curves.
OdResult intersectPaths(const OdDbEntity* self, const OdDbEntity* other, OdDb::Intersect intType,
                        const OdGeVector3d* projectionDir, OdGePoint3dArray& points)
{
    if (!other)
        return eInvalidInput;
    OdDbCurvePath a, b;
    if (!self->getCurvePath(a) || !other->getCurvePath(b))
        return eNotApplicable;
    std::vector<OdGePoint3d> found;
    // The mode is passed as a plain integer, so the values of OdDb::Intersect must agree with what
    // OdDbCurvePath expects.
    a.intersectWith(b, int(intType), found, projectionDir);
    for (const OdGePoint3d& p : found)
        points.append(p);
    return eOk;
}

// Chains of a curved piece: enough for a preview at any zoom a preview is
// looked at.
constexpr int kCurveSegments = 96;

} // namespace

bool OdDbEntity::getCurvePath(OdDbCurvePath& path) const
{
    // Lines are answered here in the base; another class has to override this to have curves. The
    // new segment is handed over to the path. A false result makes intersectWith and getPlane
    // return eNotApplicable, getOsnapPoints find nothing and worldDraw try the extents.
    if (const OdDbLine* line = dynamic_cast<const OdDbLine*>(this)) {
        path.setCurve(std::make_unique<OdGeLineSeg3d>(line->startPoint(), line->endPoint()));
        return true;
    }
    return false;
}

bool OdDbEntity::worldDraw(OdGiWorldDraw* worldDraw) const
{
    OdGiConveyorGeometry* geometry = worldDraw ? worldDraw->geometry() : nullptr;
    // Every way out of this method returns true, also when nothing could be drawn.
    if (!geometry)
        return true;
    OdDbCurvePath path;
    std::vector<OdGePoint3d> points;
    // A path without bounds cannot be sampled from end to end, so it goes on to the extents box
    // like an entity without curves.
    if (getCurvePath(path) && path.isBounded()) {
        for (size_t i = 0; i < path.numPieces(); ++i) {
            const OdGeCurve3d& piece = path.piece(i);
            // One chord reproduces a straight piece exactly; other pieces are drawn with
            // kCurveSegments chords.
            const bool straight = piece.type() == OdGeCurve3d::kLineSeg;
            piece.getSamplePoints(straight ? 1 : kCurveSegments, points);
            if (points.size() >= 2)
                geometry->polylineProc(int32_t(points.size()), points.data());
        }
        return true;
    }
    OdGeExtents3d box;
    if (getGeomExtents(box) != eOk || !box.isValidExtents())
        return true;
    const OdGePoint3d low = box.minPoint();
    const OdGePoint3d high = box.maxPoint();
    // The outline at the lowest Z, with the first corner repeated to close it; the height is not
    // drawn. A box from (0, 0, 0) to (4, 2, 3) gives (0, 0, 0), (4, 0, 0), (4, 2, 0), (0, 2, 0),
    // (0, 0, 0).
    const OdGePoint3d corners[] = {low, OdGePoint3d(high.x, low.y, low.z), OdGePoint3d(high.x, high.y, low.z),
                                   OdGePoint3d(low.x, high.y, low.z), low};
    geometry->polylineProc(5, corners);
    return true;
}

OdResult OdDbEntity::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker, const OdGePoint3d& pickPoint,
                                    const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                                    OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    OdDbCurvePath path;
    // Having no curves is no error here, unlike in intersectWith: the result is eOk with
    // snapPoints unchanged.
    if (!getCurvePath(path))
        return eOk;
    OdGeVector3d dir;
    const bool hasDir = viewDirection(viewXform, dir);
    std::vector<OdGePoint3d> found;
    // Without a usable view direction the path gets null instead of an unset vector.
    path.snapPoints(int(osnapMode), pickPoint, lastPoint, hasDir ? &dir : nullptr, found);
    for (const OdGePoint3d& p : found)
        snapPoints.append(p);
    return eOk;
}

OdResult OdDbEntity::intersectWith(const OdDbEntity* entity, OdDb::Intersect intType, OdGePoint3dArray& points,
                                   OdGsMarker, OdGsMarker) const
{
    assertReadEnabled();
    return intersectPaths(this, entity, intType, nullptr, points);
}

OdResult OdDbEntity::intersectWith(const OdDbEntity* entity, OdDb::Intersect intType, const OdGePlane& projPlane,
                                   OdGePoint3dArray& points, OdGsMarker, OdGsMarker) const
{
    assertReadEnabled();
    // Only the plane's normal is used, so moving the plane along it changes nothing.
    const OdGeVector3d dir = projPlane.normal();
    return intersectPaths(this, entity, intType, &dir, points);
}

bool OdDbEntity::isPlanar() const
{
    OdGePlane plane;
    OdDb::Planarity planarity = OdDb::kNonPlanar;
    // Linear entities count as planar too; an entity without curves does not, because getPlane
    // fails for it.
    return getPlane(plane, planarity) == eOk && planarity != OdDb::kNonPlanar;
}

// eOk alone does not promise a usable plane: callers must also check planarity, since kNonPlanar
// comes back with eOk. The path's own plane is preferred, then that of a single curve, then one
// made up for a line.
OdResult OdDbEntity::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    assertReadEnabled();
    OdDbCurvePath path;
    if (!getCurvePath(path))
        return eNotApplicable;
    if (path.hasPlane()) {
        plane = path.plane();
        planarity = OdDb::kPlanar;
        return eOk;
    }
    if (path.numPieces() == 1) {
        const OdGeCurve3d& c = path.piece(0);
        if (c.isPlanar(plane)) {
            planarity = OdDb::kPlanar;
            return eOk;
        }
        // These three types are the ones treated as OdGeLinearEnt3d, which the static_cast below
        // relies on.
        if (c.type() == OdGeCurve3d::kLineSeg || c.type() == OdGeCurve3d::kLine || c.type() == OdGeCurve3d::kRay) {
            // A line lies in many planes: one of them, through its start.
            const auto& line = static_cast<const OdGeLinearEnt3d&>(c);
            // The normal is perpendicular to the line, so the plane contains it. A line of zero
            // length has no direction to be perpendicular to and takes the Z axis.
            const OdGeVector3d n = line.direction().isZeroLength() ? OdGeVector3d::kZAxis
                                                                   : line.direction().perpVector();
            plane.set(line.pointOnLine(), n);
            planarity = OdDb::kLinear;
            return eOk;
        }
    }
    // Reached by a single curve that fits no plane, and by a path with several pieces, or none,
    // that has no plane of its own.
    planarity = OdDb::kNonPlanar;
    return eOk;
}
