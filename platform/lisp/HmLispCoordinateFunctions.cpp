// Points between coordinate systems and points found on the drawing:
// (trans point from to [displacement]), (osnap point modes) and the plain
// geometry of (inters a b c d [bounded]). A program's points are in the
// current user coordinate system; entity lists keep the file's own systems,
// and trans moves points between them. The document answers trans and
// osnap (CHmLispDrawing); without one they answer nil.

#include "lisp/HmLispInterpreter.h"

#include "drawing/OdResBuf.h"
#include "kernel/CHmLispDrawing.h"
#include "kernel/CVaVUVOKernel.h"

#include <algorithm>
#include <cmath>

namespace HmLisp {

namespace {

CHmLispDrawing* AnsweringDrawing(Interpreter& lisp)
{
    return lisp.Kernel() ? lisp.Kernel()->GetLispDrawing() : nullptr;
}

OdGePoint3d GivenPoint(const Value& v, int* count = nullptr)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    if (!IsPointList(v, xyz, count))
        Fail(Tr("bad argument type: 2D/3D point: %1").arg(Prin1(v)));
    return OdGePoint3d(xyz[0], xyz[1], xyz[2]);
}

// A system of trans: a code, an entity or a normal.
OdResBufPtr SystemArg(const Value& v)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    int count = 0;
    if (IsKind(v, Kind::Int))
        return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(v->integer));
    if (IsKind(v, Kind::Ename))
        return OdResBuf::newRb(OdResBuf::kRtEntName, v->id);
    if (IsPointList(v, xyz, &count) && count == 3)
        return OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(xyz[0], xyz[1], xyz[2]));
    Fail(Tr("bad argument type: coordinate system: %1").arg(Prin1(v)));
}

Value Trans(Interpreter& lisp, const Args& args)
{
    int count = 0;
    const OdGePoint3d point = GivenPoint(args[0], &count);
    const OdResBufPtr from = SystemArg(args[1]);
    const OdResBufPtr to = SystemArg(args[2]);
    const bool displacement = args.size() > 3 && bool(args[3]);
    CHmLispDrawing* drawing = AnsweringDrawing(lisp);
    OdGePoint3d out;
    if (!drawing || drawing->Trans(point, from.get(), to.get(), displacement, out) != CHmLispDrawing::kDone)
        return Value();
    return PointList(out);
}

Value Osnap(Interpreter& lisp, const Args& args)
{
    const OdGePoint3d point = GivenPoint(args[0]);
    const QString& modes = StringArg(args[1]);
    CHmLispDrawing* drawing = AnsweringDrawing(lisp);
    OdGePoint3d out;
    if (!drawing || drawing->Osnap(point, modes, out) != CHmLispDrawing::kDone)
        return Value();
    return PointList(out);
}

// Where the line through a and b meets the line through c and d; nil when
// they are parallel, do not meet (lines in space) or, bounded (the default),
// meet outside either segment. Four 3-D points meet in space; otherwise the
// lines are seen from above and the answer is a 2-D point.
Value Inters(Interpreter&, const Args& args)
{
    OdGePoint3d p[4];
    bool space = true;
    for (int i = 0; i < 4; ++i) {
        int count = 0;
        p[i] = GivenPoint(args[i], &count);
        space = space && count == 3;
    }
    if (!space)
        for (OdGePoint3d& each : p)
            each.z = 0.0;
    const bool bounded = args.size() < 5 || bool(args[4]);
    const OdGeVector3d u = p[1] - p[0];
    const OdGeVector3d v = p[3] - p[2];
    const OdGeVector3d w = p[0] - p[2];
    const double uu = u.dotProduct(u), uv = u.dotProduct(v), vv = v.dotProduct(v);
    const double uw = u.dotProduct(w), vw = v.dotProduct(w);
    const double denominator = uu * vv - uv * uv;
    constexpr double kTolerance = 1e-10;
    if (uu <= kTolerance || vv <= kTolerance || std::fabs(denominator) <= kTolerance * uu * vv)
        return Value();
    const double s = (uv * vw - vv * uw) / denominator;
    const double t = (uu * vw - uv * uw) / denominator;
    const OdGePoint3d onFirst = p[0] + u * s;
    const OdGePoint3d onSecond = p[2] + v * t;
    const double scale = std::max({1.0, std::sqrt(uu), std::sqrt(vv)});
    if (onFirst.distanceTo(onSecond) > kTolerance * scale)
        return Value();
    if (bounded && (s < -kTolerance || s > 1.0 + kTolerance || t < -kTolerance || t > 1.0 + kTolerance))
        return Value();
    return PointList(onFirst, space ? 3 : 2);
}

const Builtin kCoordinates[] = {
    {"trans", &Trans, nullptr, 3, 4},
    {"osnap", &Osnap, nullptr, 2, 2},
    {"inters", &Inters, nullptr, 4, 5},
};

} // namespace

void RegisterCoordinateFunctions(Interpreter& lisp)
{
    lisp.Define(kCoordinates, int(sizeof(kCoordinates) / sizeof(kCoordinates[0])));
}

} // namespace HmLisp
