/*
 * Reads and writes an arc as DXF groups in two sections, the circle's and the arc's own, and keeps
 * no second copy in fields. Getters turn the stored degrees and plane coordinates into radians and
 * world points, and setters turn them back. The stored center depends on the normal, so code that
 * changes both writes the normal first. getGeArc gathers the groups into geometry, on which
 * getCurvePath and transformBy build.
 */
#include "drawing/OdDbArc.h"

#include <iterator>

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdError.h"
#include "drawing/OdGeCircArc3d.h"

ODDB_DEFINE_MEMBERS(OdDbArc)

namespace {
// Group codes of the two sections in sequence, handed to the put calls and returned by groupOrder.
// 39 is listed although composeDefaultGroups writes none, because setThickness treats it as
// optional.
const int kCircleOrder[] = {39, 10, 40, 210};
const int kArcOrder[] = {50, 51};
} // namespace

// A fresh arc has radius 0, so getGeArc refuses it until a positive radius is set. Its two equal
// angles already read as a full turn.
void OdDbArc::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kCircleMarker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 0.0));
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromDouble(50, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(51, 0.0));
}

OdDbObject::GroupOrder OdDbArc::groupOrder(const QString& marker) const
{
    if (marker == QLatin1String(kMarker))
        return {kArcOrder, std::size(kArcOrder)};
    if (marker == QLatin1String("AcDbCircle"))
        return {kCircleOrder, std::size(kCircleOrder)};
    return OdDbCurve::groupOrder(marker);
}

OdGePoint3d OdDbArc::center() const
{
    return getOcsPoint(kCircleMarker, 10, normal());
}

void OdDbArc::setCenter(const OdGePoint3d& center)
{
    putPoint(kCircleMarker, 10, OdDbEntityUtil::wcsToOcs(center, normal()), kCircleOrder);
}

double OdDbArc::radius() const
{
    return getDouble(kCircleMarker, 40);
}

void OdDbArc::setRadius(double radius)
{
    if (radius < 0.0)
        throw OdError(eNegativeValueNotAllowed);
    putDouble(kCircleMarker, 40, radius, kCircleOrder);
}

double OdDbArc::thickness() const
{
    return getDouble(kCircleMarker, 39);
}

void OdDbArc::setThickness(double thickness)
{
    putOptionalDouble(kCircleMarker, 39, thickness, 0.0, kCircleOrder);
}

OdGeVector3d OdDbArc::normal() const
{
    return getNormal(kCircleMarker);
}

void OdDbArc::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    // The center is read under the old normal and written back under the new one, which keeps its
    // world position. With center (5,0,0) and the normal turned from +z to -z, the plane's x axis
    // becomes -x; stored numbers left alone would then read as (-5,0,0).
    const OdGePoint3d c = center();
    putNormal(kCircleMarker, normal, kCircleOrder);
    setCenter(c);
}

double OdDbArc::startAngle() const
{
    return OdDbEntityUtil::normalizeAngle(getAngle(kMarker, 50));
}

void OdDbArc::setStartAngle(double angle)
{
    putDouble(kMarker, 50, OdDbEntityUtil::toDegrees(OdDbEntityUtil::normalizeAngle(angle)), kArcOrder);
}

double OdDbArc::endAngle() const
{
    return OdDbEntityUtil::normalizeAngle(getAngle(kMarker, 51));
}

void OdDbArc::setEndAngle(double angle)
{
    putDouble(kMarker, 51, OdDbEntityUtil::toDegrees(OdDbEntityUtil::normalizeAngle(angle)), kArcOrder);
}

double OdDbArc::totalAngle() const
{
    double sweep = endAngle() - startAngle();
    // The sweep runs counter-clockwise across 0 where needed: from 270 to 90 degrees gives -180,
    // plus 360 is 180. Equal angles give a full turn, not an empty arc.
    if (sweep <= 0.0)
        sweep += 2.0 * M_PI;
    return sweep;
}

bool OdDbArc::getGeArc(OdGeCircArc3d& arc) const
{
    // As radius, normal, center and the angles read them, with their
    // defaults, in one walk over each section.
    enum { kCenter, kRadius, kNormal, kCircleCount };
    static const int kCircleCodes[kCircleCount] = {10, 40, 210};
    const OdDxfGroup* circle[kCircleCount];
    findGroups(kCircleMarker, kCircleCodes, kCircleCount, circle);
    const double r = circle[kRadius] ? circle[kRadius]->toDouble() : 0.0;
    // Written as a negation so that a NaN radius is refused too; r <= 0.0 would let it through.
    if (!(r > 0.0))
        return false;
    enum { kStart, kEnd, kArcCount };
    static const int kArcCodes[kArcCount] = {50, 51};
    const OdDxfGroup* angles[kArcCount];
    findGroups(kMarker, kArcCodes, kArcCount, angles);
    const auto angle = [](const OdDxfGroup* g) {
        return OdDbEntityUtil::normalizeAngle(OdDbEntityUtil::toRadians(g ? g->toDouble() : 0.0));
    };
    const double start = angle(angles[kStart]);
    double sweep = angle(angles[kEnd]) - start;
    if (sweep <= 0.0)
        sweep += 2.0 * M_PI;
    const OdGeVector3d n = normalOf(circle[kNormal]);
    // The reference direction is the plane's x axis, from which the stored angles count. The end
    // is passed as start plus sweep to stay above the start: 270 to 90 degrees becomes 270 to 450.
    arc.set(OdDbEntityUtil::ocsToWcs(pointOf(circle[kCenter]), n), n, OdDbEntityUtil::ocsDirection(0.0, n), r, start, start + sweep);
    return true;
}

void OdDbArc::setFromGeArc(const OdGeCircArc3d& arc)
{
    assertWriteEnabled();
    const OdGeVector3d n = arc.normal();
    // The normal goes first, because setCenter converts through the normal stored at that moment.
    putNormal(kCircleMarker, n, kCircleOrder);
    setCenter(arc.center());
    setRadius(arc.radius());
    // The geometry may count its angles from any reference vector, so they can't be stored as they
    // are. The directions to the two end points are measured again from the plane's x axis.
    const OdGeVector3d toStart = arc.evalPoint(arc.startAng()) - arc.center();
    const OdGeVector3d toEnd = arc.evalPoint(arc.endAng()) - arc.center();
    setStartAngle(OdDbEntityUtil::ocsAngle(toStart, n));
    setEndAngle(OdDbEntityUtil::ocsAngle(toEnd, n));
}

bool OdDbArc::getCurvePath(OdDbCurvePath& path) const
{
    auto arc = std::make_unique<OdGeCircArc3d>();
    if (!getGeArc(*arc))
        return false;
    // The plane is taken before the move, which hands the arc to the path and leaves this pointer
    // empty.
    path.setPlane(arc->plane());
    path.setCurve(std::move(arc));
    return true;
}

OdResult OdDbArc::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    OdDbEntityUtil::roundCurveExtents(*this, center(), normal(), thickness(), extents);
    return eOk;
}

OdResult OdDbArc::transformBy(const OdGeMatrix3d& transform)
{
    // Only numbers and points change, as a rule: on the packed groups.
    OdResult packed = eOk;
    // The lambda enters this same method again; in that inner call changePackedGroups has to
    // answer false for the body below to run.
    if (this->changePackedGroups([&] { return OdDbArc::transformBy(transform); }, packed))
        return packed;
    double scale = 1.0;
    OdGeVector3d n;
    bool mirrored = false;
    // Tested before the first write, so a refused transform leaves the arc as it was.
    if (!OdDbEntityUtil::uniformPlanarTransform(transform, normal(), scale, n, mirrored))
        return eCannotTransformByNonUniformScalingMatrix;
    OdGeCircArc3d arc;
    const bool hasArc = getGeArc(arc);
    assertWriteEnabled();
    const OdGePoint3d c = transform * center();
    if (hasArc) {
        // With the normal kept at +z, mirroring x to -x takes an arc from 0 to 90 degrees to
        // directions 180 and 90; swapped, they give the arc from 90 to 180.
        OdGeVector3d toStart = transform * (arc.startPoint() - arc.center());
        OdGeVector3d toEnd = transform * (arc.endPoint() - arc.center());
        // A mirror image runs the other way round.
        if (mirrored)
            std::swap(toStart, toEnd);
        setStartAngle(OdDbEntityUtil::ocsAngle(toStart, n));
        setEndAngle(OdDbEntityUtil::ocsAngle(toEnd, n));
    }
    putNormal(kCircleMarker, n, kCircleOrder);
    setCenter(c);
    setRadius(radius() * scale);
    setThickness(thickness() * scale);
    return eOk;
}
