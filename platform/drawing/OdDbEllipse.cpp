/*
 * Keeps an ellipse or elliptical arc as DXF groups in one marked section, and the getters read
 * those groups on each call. Two kinds of angle occur: the stored start and end are parameters,
 * and paramAtAngle and angleAtParam convert between these and directions using the current ratio.
 * Extents, curve paths and transforms first build an OdGeEllipArc3d through getGeEllipse, and a
 * transform then writes its result back as groups.
 */
#include "drawing/OdDbEllipse.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdError.h"
#include "drawing/OdGeEllipArc3d.h"

ODDB_DEFINE_MEMBERS(OdDbEllipse)

namespace {
// Lists the codes in the same sequence as composeDefaultGroups; keep the two in step.
const int kOrder[] = {10, 11, 210, 40, 41, 42};
} // namespace

void OdDbEllipse::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(11, 1.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(210, 0.0, 0.0, 1.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 1.0));
    groups.push_back(OdDxfGroup::fromDouble(41, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(42, 2.0 * M_PI));
}

OdGePoint3d OdDbEllipse::center() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbEllipse::setCenter(const OdGePoint3d& center)
{
    putPoint(kMarker, 10, center, kOrder);
}

OdGeVector3d OdDbEllipse::normal() const
{
    return getNormal(kMarker);
}

OdGeVector3d OdDbEllipse::majorAxis() const
{
    return getVector3d(kMarker, 11, OdGeVector3d::kXAxis);
}

// With normal (0,0,1), major axis (4,0,0) and ratio 0.5 this gives (0,2,0). The length is right
// only while the normal is a unit vector perpendicular to the major axis, which set() enforces.
OdGeVector3d OdDbEllipse::minorAxis() const
{
    return normal().crossProduct(majorAxis()) * radiusRatio();
}

double OdDbEllipse::radiusRatio() const
{
    return getDouble(kMarker, 40, 1.0);
}

void OdDbEllipse::setRadiusRatio(double ratio)
{
    // The negated test refuses NaN too. A ratio a hair above 1 from rounding passes and is stored
    // as 1.
    if (!(ratio > 0.0 && ratio <= 1.0 + 1e-12))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 40, std::min(ratio, 1.0), kOrder);
}

void OdDbEllipse::set(const OdGePoint3d& center, const OdGeVector3d& unitNormal, const OdGeVector3d& majorAxis,
                      double radiusRatio, double startAngle, double endAngle)
{
    const OdGeVector3d n = unitNormal.normal();
    if (n.isZeroLength() || majorAxis.isZeroLength()
        || std::fabs(n.dotProduct(majorAxis.normal())) > 1e-9)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    setCenter(center);
    putVector(kMarker, 11, majorAxis, kOrder);
    putVector(kMarker, 210, n, kOrder);
    // The ratio has to be stored before paramAtAngle runs below, because that conversion reads it
    // back.
    setRadiusRatio(radiusRatio);
    // A span of a turn or more becomes exactly one turn of parameter. Equal angles also give a
    // whole ellipse, since endParam lifts an end that equals the start.
    const bool full = std::fabs(endAngle - startAngle) >= 2.0 * M_PI - 1e-12;
    const double start = paramAtAngle(startAngle);
    setStartParam(start);
    setEndParam(full ? start + 2.0 * M_PI : paramAtAngle(endAngle));
}

double OdDbEllipse::startParam() const
{
    return getDouble(kMarker, 41, 0.0);
}

double OdDbEllipse::endParam() const
{
    const double start = startParam();
    double end = getDouble(kMarker, 42, 2.0 * M_PI);
    // Brings the end into the turn after the start: start 5.5 with stored end 1.0 gives about
    // 7.283.
    while (end <= start + 1e-12)
        end += 2.0 * M_PI;
    while (end > start + 2.0 * M_PI + 1e-12)
        end -= 2.0 * M_PI;
    return end;
}

void OdDbEllipse::setStartParam(double param)
{
    putDouble(kMarker, 41, param, kOrder);
}

void OdDbEllipse::setEndParam(double param)
{
    putDouble(kMarker, 42, param, kOrder);
}

double OdDbEllipse::paramAtAngle(double angle) const
{
    // The point at parameter p is (cos p, ratio * sin p) in units of the major radius, so the
    // tangent of its direction is ratio * tan p, and this inverts that. With ratio 0.5, 45 degrees
    // gives about 63.4 degrees.
    const double param = std::atan2(std::sin(angle), radiusRatio() * std::cos(angle));
    // Keep whole turns of the angle.
    return param + 2.0 * M_PI * std::round((angle - param) / (2.0 * M_PI));
}

double OdDbEllipse::angleAtParam(double param) const
{
    const double angle = std::atan2(radiusRatio() * std::sin(param), std::cos(param));
    return angle + 2.0 * M_PI * std::round((param - angle) / (2.0 * M_PI));
}

double OdDbEllipse::startAngle() const
{
    return angleAtParam(startParam());
}

void OdDbEllipse::setStartAngle(double angle)
{
    setStartParam(paramAtAngle(angle));
}

double OdDbEllipse::endAngle() const
{
    return angleAtParam(endParam());
}

void OdDbEllipse::setEndAngle(double angle)
{
    setEndParam(paramAtAngle(angle));
}

bool OdDbEllipse::isClosed() const
{
    return endParam() - startParam() >= 2.0 * M_PI - 1e-10;
}

bool OdDbEllipse::getGeEllipse(OdGeEllipArc3d& ellipse) const
{
    const OdGeVector3d major = majorAxis();
    const double ratio = radiusRatio();
    // The getters do not validate what is stored, so a zero axis or unusable ratio is caught here
    // and the output stays untouched.
    if (major.isZeroLength() || !(ratio > 0.0))
        return false;
    const double majorRadius = major.length();
    const OdGeVector3d minor = normal().crossProduct(major).normal();
    ellipse.set(center(), major / majorRadius, minor, majorRadius, majorRadius * ratio, startParam(), endParam());
    return true;
}

bool OdDbEllipse::getCurvePath(OdDbCurvePath& path) const
{
    auto ellipse = std::make_unique<OdGeEllipArc3d>();
    if (!getGeEllipse(*ellipse))
        return false;
    // The plane is read before the move below gives the ellipse away.
    path.setPlane(ellipse->plane());
    path.setCurve(std::move(ellipse));
    return true;
}

OdResult OdDbEllipse::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    OdGeEllipArc3d ellipse;
    extents = OdGeExtents3d();
    if (getGeEllipse(ellipse))
        extents = ellipse.extents();
    else
        extents.addPoint(center());
    return eOk;
}

// Each refusal comes before the first write, so an error return leaves the groups as they were.
OdResult OdDbEllipse::transformBy(const OdGeMatrix3d& transform)
{
    OdGeEllipArc3d ellipse;
    if (!getGeEllipse(ellipse))
        return eDegenerateGeometry;
    OdGeVector3d n;
    bool mirrored = false;
    if (!OdDbEntityUtil::transformNormal(transform, normal(), n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    ellipse.transformBy(transform);
    if (!(ellipse.minorRadius() > 0.0) || !(ellipse.majorRadius() > 0.0))
        return eCannotTransformByNonOrthoMatrix;
    double start = ellipse.startAng(), end = ellipse.endAng();
    OdGeVector3d geNormal = ellipse.normal();
    if (geNormal.dotProduct(n) < 0.0) {
        // Seen from the other side the parameter runs backwards.
        geNormal = -geNormal;
        // Parameter p becomes -p, so the ends swap as well: 0 to 1.5 turns into -1.5 to 0, which
        // keeps the start below the end.
        const double oldStart = start;
        start = -end;
        end = -oldStart;
    }
    assertWriteEnabled();
    setCenter(ellipse.center());
    putVector(kMarker, 11, ellipse.majorAxis() * ellipse.majorRadius(), kOrder);
    putVector(kMarker, 210, geNormal.normal(), kOrder);
    putDouble(kMarker, 40, std::min(1.0, ellipse.radiusRatio()), kOrder);
    setStartParam(start);
    setEndParam(end);
    return eOk;
}
