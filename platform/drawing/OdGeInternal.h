#pragma once

// Shared helpers of the geometry sources; not for use outside them.

#include "drawing/OdGe.h"

#include <functional>
#include <vector>

namespace OdGeInternal {

// Raises the library's error for geometry that cannot be handled
// (a singular matrix to invert, a projection along a direction in the plane).
[[noreturn]] void raiseInvalidInput(const char* what);

// Integral of f over [a, b], adaptive Gauss-Legendre to a relative precision.
double integrate(const std::function<double(double)>& f, double a, double b, double relTol = 1e-12);

// A root of f in [a, b] where f(a) and f(b) differ in sign (or one is 0).
double findRoot(const std::function<double(double)>& f, double a, double b, double tol = 1e-15);

// The angle a brought into [from, from + 2 pi).
double normalizeAngle(double a, double from = 0.0);

constexpr double kTwoPi = 2.0 * M_PI;

}  // namespace OdGeInternal

namespace OdGeInternal {

// Where the infinite line through p along d meets the full circle (center c,
// unit normal n, radius r): a line in the circle's plane gives up to two
// points (one when it touches within tol), a line across the plane at most
// the point where it pierces it.
void lineMeetsCircle(const OdGePoint3d& c, const OdGeVector3d& n, double r, const OdGePoint3d& p,
                     const OdGeVector3d& d, double tol, std::vector<OdGePoint3d>& points);

// Appends p unless a point within tol is already there.
void addUnique(std::vector<OdGePoint3d>& points, const OdGePoint3d& p, double tol);

}  // namespace OdGeInternal

namespace OdGeInternal {

// The point tolerance for geometry at a given distance from the origin:
// far from it, doubles cannot place points closer than a few units in the
// last place, so the tolerance never drops below that.
inline double pointTol(const OdGeTol& tol, double magnitude)
{
    return std::fmax(tol.equalPoint(), 1e-14 * magnitude);
}

inline double magnitude(const OdGePoint3d& p)
{
    return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

}  // namespace OdGeInternal
