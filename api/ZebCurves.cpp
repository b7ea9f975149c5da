// Curve queries for add-on modules: each asks the named curve entity one
// question and writes the answer through the caller's pointer. A question
// the curve refuses, and an entity that is no curve, answer -5001 with the
// output left as it was, so a caller never reads an answer that was not given.

#include "api/ZebQuerySlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebNames.h"
#include "api/ZebSlotSupport.h"

#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"

namespace {

// ERRNO for a name that names no curve.
constexpr int kErrnoNotCurve = 2;

// Runs ask on the curve of the name; inputs and the output must be given.
template <class Ask> int OnCurve(ZebApi api, const ZebName* name, bool given, Ask ask)
{
    // All curve slots pass through here: state reset, argument check, opening the entity, then the
    // question. ask runs only once each of these has succeeded, so the lambdas need no null checks
    // of their own.
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        // given gathers the caller's pointer checks. A missing argument or drawing answers
        // ZEB_RTERROR without setting ERRNO, which is kept for names that are no curve.
        if (!w.GetDatabase() || !given || !name)
            return int(ZEB_RTERROR);
        // A name whose object cannot be opened and an entity of another kind both end as a null
        // pointer here. The smart pointer holds the curve open until ask has returned.
        OdDbCurvePtr curve = OdDbCurve::cast(ZebNames::ObjectOf(*name).openObject().get());
        if (curve.isNull()) {
            w.SetErrno(kErrnoNotCurve);
            return int(ZEB_RTERROR);
        }
        // A curve may refuse by result code or by throwing OdError; both become the same
        // ZEB_RTERROR. Other exceptions pass on to Guarded.
        try {
            return ask(*curve) == eOk ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
        } catch (const OdError&) {
            return int(ZEB_RTERROR);
        }
    });
}

OdGePoint3d Point(const double p[3])
{
    return OdGePoint3d(p[0], p[1], p[2]);
}

// Writes the three reals only when the question was answered.
template <class Triple> OdResult Out(OdResult result, const Triple& value, double out[3])
{
    if (result == eOk) {
        out[0] = value.x;
        out[1] = value.y;
        out[2] = value.z;
    }
    return result;
}

// Chosen for a single real: for equal matches a plain function wins over a template, so the
// version that reads x, y and z is not used for a double.
OdResult Out(OdResult result, double value, double* out)
{
    if (result == eOk)
        *out = value;
    return result;
}

// A real the curve answers through its out argument.
// inputs: the caller's input points are given.
template <class Query> int RealOf(ZebApi api, const ZebName* name, double* out, Query query, bool inputs = true)
{
    // The pointer checks are evaluated before OnCurve is entered and only their outcome is passed
    // on, so a null pointer is refused before the query could read it.
    return OnCurve(api, name, out != nullptr && inputs, [&](const OdDbCurve& c) {
        // The curve writes into a local, and Out copies it over only on eOk. Passing the caller's
        // pointer straight to the query could leave a half-made answer behind after a refusal.
        double value = 0;
        const OdResult result = query(c, value);
        return Out(result, value, out);
    });
}

// Works as RealOf does, with a point as the local. inputs is true by default, for questions that
// take no point from the caller.
template <class Query> int PointOf(ZebApi api, const ZebName* name, double out[3], Query query, bool inputs = true)
{
    return OnCurve(api, name, out != nullptr && inputs, [&](const OdDbCurve& c) {
        OdGePoint3d value;
        const OdResult result = query(c, value);
        return Out(result, value, out);
    });
}

// Has no inputs flag, as its two callers pass only a number, which cannot be null.
template <class Query> int VectorOf(ZebApi api, const ZebName* name, double out[3], Query query)
{
    return OnCurve(api, name, out != nullptr, [&](const OdDbCurve& c) {
        OdGeVector3d value;
        const OdResult result = query(c, value);
        return Out(result, value, out);
    });
}

// For tests that give a plain yes or no and have no result code. If the test throws, the
// assignment is not reached and the flag keeps its old value.
template <class Test> int FlagOf(ZebApi api, const ZebName* name, int32_t* out, Test test)
{
    return OnCurve(api, name, out != nullptr, [&](const OdDbCurve& c) {
        *out = test(c) ? 1 : 0;
        // With no refusal possible by code, a test that returns is always reported as answered,
        // also when the answer is no.
        return eOk;
    });
}

} // namespace

int Slot_CurveGetArea(ZebApi api, const ZebName* curve, double* area)
{
    return RealOf(api, curve, area, [](const OdDbCurve& c, double& v) { return c.getArea(v); });
}
int Slot_CurveGetClosestPointTo(ZebApi api, const ZebName* curve, const double point[3], int extend, double out[3])
{
    // The point is converted inside the lambda, which runs only after the null check given as the
    // last argument. Converting it out here would read a null pointer before the check.
    return PointOf(
        api, curve, out,
        [&](const OdDbCurve& c, OdGePoint3d& v) { return c.getClosestPointTo(Point(point), v, extend != 0); },
        point != nullptr);
}
int Slot_CurveGetClosestPointToProjection(ZebApi api, const ZebName* curve, const double point[3],
                                          const double direction[3], int extend, double out[3])
{
    // Both input pointers go into the one inputs flag, so a missing point or direction is refused
    // before either array is read.
    return PointOf(
        api, curve, out,
        [&](const OdDbCurve& c, OdGePoint3d& v) {
            // A direction of no length gives nothing to project along, so (0, 0, 0) is refused
            // before the curve is asked and out stays untouched.
            const OdGeVector3d along(direction[0], direction[1], direction[2]);
            return along.isZeroLength() ? eInvalidInput : c.getClosestPointTo(Point(point), along, v, extend != 0);
        },
        point && direction);
}
// Capturing param by reference is sound because the lambda runs before this call returns. The same
// holds for the other slots that capture their arguments.
int Slot_CurveGetDistAtParam(ZebApi api, const ZebName* curve, double param, double* dist)
{
    return RealOf(api, curve, dist, [&](const OdDbCurve& c, double& v) { return c.getDistAtParam(param, v); });
}
int Slot_CurveGetDistAtPoint(ZebApi api, const ZebName* curve, const double point[3], double* dist)
{
    // Whether a point off the curve is accepted is left to the curve; its refusal comes back as
    // ZEB_RTERROR with dist unchanged.
    return RealOf(
        api, curve, dist, [&](const OdDbCurve& c, double& v) { return c.getDistAtPoint(Point(point), v); },
        point != nullptr);
}
int Slot_CurveGetEndParam(ZebApi api, const ZebName* curve, double* param)
{
    return RealOf(api, curve, param, [](const OdDbCurve& c, double& v) { return c.getEndParam(v); });
}
int Slot_CurveGetEndPoint(ZebApi api, const ZebName* curve, double point[3])
{
    return PointOf(api, curve, point, [](const OdDbCurve& c, OdGePoint3d& v) { return c.getEndPoint(v); });
}
int Slot_CurveGetStartParam(ZebApi api, const ZebName* curve, double* param)
{
    return RealOf(api, curve, param, [](const OdDbCurve& c, double& v) { return c.getStartParam(v); });
}
int Slot_CurveGetStartPoint(ZebApi api, const ZebName* curve, double point[3])
{
    return PointOf(api, curve, point, [](const OdDbCurve& c, OdGePoint3d& v) { return c.getStartPoint(v); });
}
// The counterpart of Slot_CurveGetDistAtParam. A distance the curve refuses leaves param as it
// was.
int Slot_CurveGetParamAtDist(ZebApi api, const ZebName* curve, double dist, double* param)
{
    return RealOf(api, curve, param, [&](const OdDbCurve& c, double& v) { return c.getParamAtDist(dist, v); });
}
int Slot_CurveGetPointAtDist(ZebApi api, const ZebName* curve, double dist, double point[3])
{
    return PointOf(api, curve, point, [&](const OdDbCurve& c, OdGePoint3d& v) { return c.getPointAtDist(dist, v); });
}
int Slot_CurveGetPointAtParam(ZebApi api, const ZebName* curve, double param, double point[3])
{
    return PointOf(api, curve, point,
                   [&](const OdDbCurve& c, OdGePoint3d& v) { return c.getPointAtParam(param, v); });
}
int Slot_CurveGetParamAtPoint(ZebApi api, const ZebName* curve, const double point[3], double* param)
{
    return RealOf(
        api, curve, param, [&](const OdDbCurve& c, double& v) { return c.getParamAtPoint(Point(point), v); },
        point != nullptr);
}
// The vector is handed over as the curve gives it, without scaling to unit length.
int Slot_CurveGetFirstDeriv(ZebApi api, const ZebName* curve, double param, double vector[3])
{
    return VectorOf(api, curve, vector,
                    [&](const OdDbCurve& c, OdGeVector3d& v) { return c.getFirstDeriv(param, v); });
}
int Slot_CurveGetSecondDeriv(ZebApi api, const ZebName* curve, double param, double vector[3])
{
    return VectorOf(api, curve, vector,
                    [&](const OdDbCurve& c, OdGeVector3d& v) { return c.getSecondDeriv(param, v); });
}
// The return value says whether the question was answered, the flag what the answer was: an open
// curve gives ZEB_RTNORM with flag 0. Callers must check the return value before they read the
// flag.
int Slot_CurveIsClosed(ZebApi api, const ZebName* curve, int32_t* flag)
{
    return FlagOf(api, curve, flag, [](const OdDbCurve& c) { return c.isClosed(); });
}
int Slot_CurveIsPeriodic(ZebApi api, const ZebName* curve, int32_t* flag)
{
    return FlagOf(api, curve, flag, [](const OdDbCurve& c) { return c.isPeriodic(); });
}
int Slot_CurveIsPlanar(ZebApi api, const ZebName* curve, int32_t* flag)
{
    return FlagOf(api, curve, flag, [](const OdDbCurve& c) { return c.isPlanar(); });
}
