/*
 * Implements the circle as a view over its groups: getters read the numbers each time and setters
 * write them back, with no separate fields. The center is stored relative to the normal, so each
 * method that changes the normal must read the center in world coordinates first and store it
 * again afterwards.
 */
#include "drawing/OdDbCircle.h"

#include <iterator>

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdError.h"
#include "drawing/OdGeCircArc3d.h"

ODDB_DEFINE_MEMBERS(OdDbCircle)

namespace {
// The order of the groups in the AcDbCircle section, handed to each setter. Thickness (39) and
// normal (210) are not among the default groups, so a setter may have to put them in.
const int kOrder[] = {39, 10, 40, 210};
} // namespace

void OdDbCircle::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 0.0));
}

OdDbObject::GroupOrder OdDbCircle::groupOrder(const QString& marker) const
{
    if (marker == QLatin1String(kMarker))
        return {kOrder, std::size(kOrder)};
    return OdDbCurve::groupOrder(marker);
}

OdGePoint3d OdDbCircle::center() const
{
    return getOcsPoint(kMarker, 10, normal());
}

void OdDbCircle::setCenter(const OdGePoint3d& center)
{
    putPoint(kMarker, 10, OdDbEntityUtil::wcsToOcs(center, normal()), kOrder);
}

double OdDbCircle::radius() const
{
    return getDouble(kMarker, 40);
}

void OdDbCircle::setRadius(double radius)
{
    if (radius < 0.0)
        throw OdError(eNegativeValueNotAllowed);
    putDouble(kMarker, 40, radius, kOrder);
}

double OdDbCircle::circumference() const
{
    return 2.0 * M_PI * radius();
}

double OdDbCircle::thickness() const
{
    return getDouble(kMarker, 39);
}

void OdDbCircle::setThickness(double thickness)
{
    putOptionalDouble(kMarker, 39, thickness, 0.0, kOrder);
}

OdGeVector3d OdDbCircle::normal() const
{
    return getNormal(kMarker);
}

void OdDbCircle::getCircle(OdGePoint3d& center, double& radius, OdGeVector3d& normal) const
{
    enum { kCenter, kRadius, kNormal, kCount };
    static const int kCodes[kCount] = {10, 40, 210};
    const OdDxfGroup* found[kCount];
    findGroups(kMarker, kCodes, kCount, found);
    // As getOcsPoint, getDouble and getNormal read them, with their defaults.
    normal = normalOf(found[kNormal]);
    center = OdDbEntityUtil::ocsToWcs(pointOf(found[kCenter]), normal);
    radius = found[kRadius] ? found[kRadius]->toDouble() : 0.0;
}

void OdDbCircle::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    // Read under the old normal and stored under the new one. For a world center (1, 2, 3),
    // turning the normal from (0, 0, 1) to (0, 0, -1) changes the stored point to (-1, 2, -3).
    const OdGePoint3d c = center();
    putNormal(kMarker, normal, kOrder);
    setCenter(c);
}

bool OdDbCircle::getCurvePath(OdDbCurvePath& path) const
{
    const double r = radius();
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(r > 0.0))
        return false;
    const OdGeVector3d n = normal();
    auto arc = std::make_unique<OdGeCircArc3d>(center(), n, OdDbEntityUtil::ocsDirection(0.0, n), r, 0.0, 2.0 * M_PI);
    // The plane has to be taken before the arc is moved away in the next statement.
    path.setPlane(arc->plane());
    path.setCurve(std::move(arc));
    return true;
}

OdResult OdDbCircle::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    // A hook that takes over decides the result too, errors included; the circle's own extents are
    // then not computed.
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    OdDbEntityUtil::roundCurveExtents(*this, center(), normal(), thickness(), extents);
    return eOk;
}

OdResult OdDbCircle::transformBy(const OdGeMatrix3d& transform)
{
    // Only numbers and points change, as a rule: on the packed groups.
    OdResult packed = eOk;
    // The qualified call runs this very method on the packed groups, even for an object of a
    // derived class.
    if (this->changePackedGroups([&] { return OdDbCircle::transformBy(transform); }, packed))
        return packed;
    double scale = 1.0;
    OdGeVector3d n;
    bool mirrored = false;
    // Checked before anything is written, so a refused transformation leaves the circle as it was.
    if (!OdDbEntityUtil::uniformPlanarTransform(transform, normal(), scale, n, mirrored))
        return eCannotTransformByNonUniformScalingMatrix;
    assertWriteEnabled();
    // Taken before putNormal, as center() depends on the stored normal. With a scale of 2, radius
    // 3 and thickness 1 become 6 and 2.
    const OdGePoint3d c = transform * center();
    putNormal(kMarker, n, kOrder);
    setCenter(c);
    setRadius(radius() * scale);
    setThickness(thickness() * scale);
    return eOk;
}
