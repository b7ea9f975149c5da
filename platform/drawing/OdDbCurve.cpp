// The queries of curve entities, answered from the entity's curves
// (getCurvePath): parameters, points, distances, derivatives, the nearest
// point and the area.

#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEntity.h"

namespace {

OdResult pathOf(const OdDbCurve* curve, OdDbCurvePath& path)
{
    curve->assertReadEnabled();
    return curve->getCurvePath(path) && !path.isEmpty() ? eOk : eNotApplicable;
}

} // namespace

OdResult OdDbCurve::getStartParam(double& startParam) const
{
    OdDbCurvePath path;
    const OdResult res = pathOf(this, path);
    if (res == eOk)
        startParam = path.startParam();
    return res;
}

OdResult OdDbCurve::getEndParam(double& endParam) const
{
    OdDbCurvePath path;
    const OdResult res = pathOf(this, path);
    if (res == eOk)
        endParam = path.endParam();
    return res;
}

OdResult OdDbCurve::getStartPoint(OdGePoint3d& startPoint) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    return path.pointAt(path.startParam(), startPoint) ? eOk : eNotApplicable;
}

OdResult OdDbCurve::getEndPoint(OdGePoint3d& endPoint) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    return path.pointAt(path.endParam(), endPoint) ? eOk : eNotApplicable;
}

OdResult OdDbCurve::getPointAtParam(double param, OdGePoint3d& pointOnCurve) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    return path.pointAt(param, pointOnCurve) ? eOk : eInvalidInput;
}

OdResult OdDbCurve::getParamAtPoint(const OdGePoint3d& pointOnCurve, double& param) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    return path.paramAt(pointOnCurve, param) ? eOk : ePointNotOnEntity;
}

OdResult OdDbCurve::getDistAtParam(double param, double& dist) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    return path.distAt(param, dist) ? eOk : eInvalidInput;
}

OdResult OdDbCurve::getParamAtDist(double dist, double& param) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    return path.paramAtDist(dist, param) ? eOk : eInvalidInput;
}

OdResult OdDbCurve::getDistAtPoint(const OdGePoint3d& pointOnCurve, double& dist) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    double param = 0.0;
    if (!path.paramAt(pointOnCurve, param))
        return ePointNotOnEntity;
    return path.distAt(param, dist) ? eOk : eInvalidInput;
}

OdResult OdDbCurve::getPointAtDist(double dist, OdGePoint3d& pointOnCurve) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    double param = 0.0;
    if (!path.paramAtDist(dist, param))
        return eInvalidInput;
    return path.pointAt(param, pointOnCurve) ? eOk : eInvalidInput;
}

OdResult OdDbCurve::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    return path.derivAt(param, 1, firstDeriv) ? eOk : eInvalidInput;
}

OdResult OdDbCurve::getFirstDeriv(const OdGePoint3d& pointOnCurve, OdGeVector3d& firstDeriv) const
{
    double param = 0.0;
    const OdResult res = getParamAtPoint(pointOnCurve, param);
    return res == eOk ? getFirstDeriv(param, firstDeriv) : res;
}

OdResult OdDbCurve::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    return path.derivAt(param, 2, secondDeriv) ? eOk : eInvalidInput;
}

OdResult OdDbCurve::getSecondDeriv(const OdGePoint3d& pointOnCurve, OdGeVector3d& secondDeriv) const
{
    double param = 0.0;
    const OdResult res = getParamAtPoint(pointOnCurve, param);
    return res == eOk ? getSecondDeriv(param, secondDeriv) : res;
}

OdResult OdDbCurve::getClosestPointTo(const OdGePoint3d& givenPoint, OdGePoint3d& pointOnCurve, bool extend) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    pointOnCurve = path.closestPoint(givenPoint, extend);
    return eOk;
}

OdResult OdDbCurve::getClosestPointTo(const OdGePoint3d& givenPoint, const OdGeVector3d& direction,
                                      OdGePoint3d& pointOnCurve, bool extend) const
{
    if (direction.isZeroLength())
        return eInvalidInput;
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    pointOnCurve = path.closestPoint(givenPoint, direction, extend);
    return eOk;
}

OdResult OdDbCurve::getArea(double& area) const
{
    OdDbCurvePath path;
    OdResult res = pathOf(this, path);
    if (res != eOk)
        return res;
    double value = 0.0;
    if (!path.area(value))
        return eNotApplicable;
    area = value;
    return eOk;
}
