// The queries of curve entities, answered from the entity's curves
// (getCurvePath): parameters, points, distances, derivatives, the nearest
// point and the area.

#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEntity.h"

namespace {

// Read access is asserted before the entity is asked for its curves. A path without pieces counts
// as no path, so a query run through onPath has at least one piece to work on.
OdResult pathOf(const OdDbCurve* curve, OdDbCurvePath& path)
{
    curve->assertReadEnabled();
    return curve->getCurvePath(path) && !path.isEmpty() ? eOk : eNotApplicable;
}

// The query's answer on the curve's path, or why the curve has none.
template <typename Query>
OdResult onPath(const OdDbCurve* curve, Query query)
{
    // The path is built anew for each query and dies with it. Nothing goes stale when the entity
    // changes, but a caller with many questions pays for the build each time.
    OdDbCurvePath path;
    const OdResult res = pathOf(curve, path);
    return res == eOk ? query(path) : res;
}

} // namespace

OdResult OdDbCurve::getStartParam(double& startParam) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        startParam = path.startParam();
        return eOk;
    });
}

OdResult OdDbCurve::getEndParam(double& endParam) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        endParam = path.endParam();
        return eOk;
    });
}

OdResult OdDbCurve::getStartPoint(OdGePoint3d& startPoint) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        // pointAt refuses a parameter that is not finite, so a curve running to infinity at this
        // end gives eNotApplicable instead of a point.
        return path.pointAt(path.startParam(), startPoint) ? eOk : eNotApplicable;
    });
}

OdResult OdDbCurve::getEndPoint(OdGePoint3d& endPoint) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        return path.pointAt(path.endParam(), endPoint) ? eOk : eNotApplicable;
    });
}

OdResult OdDbCurve::getPointAtParam(double param, OdGePoint3d& pointOnCurve) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        // Here the parameter is the caller's, so a refusal is reported as bad input and not as a
        // property of the curve.
        return path.pointAt(param, pointOnCurve) ? eOk : eInvalidInput;
    });
}

OdResult OdDbCurve::getParamAtPoint(const OdGePoint3d& pointOnCurve, double& param) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        // param is written only when the point lies on the curve within tolerance; otherwise it
        // keeps the caller's value.
        return path.paramAt(pointOnCurve, param) ? eOk : ePointNotOnEntity;
    });
}

OdResult OdDbCurve::getDistAtParam(double param, double& dist) const
{
    return onPath(this, [&](OdDbCurvePath& path) { return path.distAt(param, dist) ? eOk : eInvalidInput; });
}

OdResult OdDbCurve::getParamAtDist(double dist, double& param) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        return path.paramAtDist(dist, param) ? eOk : eInvalidInput;
    });
}

// Goes from point to parameter to distance on a single path. Where the curve passes through the
// point more than once, the distance belongs to the one pass that paramAt picks.
OdResult OdDbCurve::getDistAtPoint(const OdGePoint3d& pointOnCurve, double& dist) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        double param = 0.0;
        if (!path.paramAt(pointOnCurve, param))
            return ePointNotOnEntity;
        return path.distAt(param, dist) ? eOk : eInvalidInput;
    });
}

OdResult OdDbCurve::getPointAtDist(double dist, OdGePoint3d& pointOnCurve) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        double param = 0.0;
        // The distance is checked here, against the length of the path; the parameter found then
        // goes to pointAt for the position.
        if (!path.paramAtDist(dist, param))
            return eInvalidInput;
        return path.pointAt(param, pointOnCurve) ? eOk : eInvalidInput;
    });
}

OdResult OdDbCurve::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        return path.derivAt(param, 1, firstDeriv) ? eOk : eInvalidInput;
    });
}

OdResult OdDbCurve::getFirstDeriv(const OdGePoint3d& pointOnCurve, OdGeVector3d& firstDeriv) const
{
    double param = 0.0;
    // The parameter is found first and handed to the overload that takes one. Each of the two
    // steps builds its own path, and a point off the curve ends the query with the first step's
    // error.
    const OdResult res = getParamAtPoint(pointOnCurve, param);
    return res == eOk ? getFirstDeriv(param, firstDeriv) : res;
}

OdResult OdDbCurve::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        return path.derivAt(param, 2, secondDeriv) ? eOk : eInvalidInput;
    });
}

OdResult OdDbCurve::getSecondDeriv(const OdGePoint3d& pointOnCurve, OdGeVector3d& secondDeriv) const
{
    double param = 0.0;
    const OdResult res = getParamAtPoint(pointOnCurve, param);
    return res == eOk ? getSecondDeriv(param, secondDeriv) : res;
}

OdResult OdDbCurve::getClosestPointTo(const OdGePoint3d& givenPoint, OdGePoint3d& pointOnCurve, bool extend) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        pointOnCurve = path.closestPoint(givenPoint, extend);
        return eOk;
    });
}

OdResult OdDbCurve::getClosestPointTo(const OdGePoint3d& givenPoint, const OdGeVector3d& direction,
                                      OdGePoint3d& pointOnCurve, bool extend) const
{
    // The path would answer a zero direction with the plain nearest point, so it has to be turned
    // away before the path is asked.
    if (direction.isZeroLength())
        return eInvalidInput;
    return onPath(this, [&](OdDbCurvePath& path) {
        pointOnCurve = path.closestPoint(givenPoint, direction, extend);
        return eOk;
    });
}

OdResult OdDbCurve::getArea(double& area) const
{
    return onPath(this, [&](OdDbCurvePath& path) {
        // The area goes through a local, so the caller's variable stays as it was when the path
        // encloses no measurable area.
        double value = 0.0;
        if (!path.area(value))
            return eNotApplicable;
        area = value;
        return eOk;
    });
}
