/*
 * Holds three independent factors, all 1 by default, and compares them per axis within a
 * tolerance, so == is not exact: a may equal b and b equal c while a differs from c.
 */
#pragma once

// Scale factors along x, y and z, as block references keep them.

#include "drawing/OdGe.h"

class OdGeScale3d
{
public:
    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;

    OdGeScale3d() = default;
    explicit constexpr OdGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
    constexpr OdGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}

    bool isEqualTo(const OdGeScale3d& s, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return std::fabs(sx - s.sx) <= tol.equalVector() && std::fabs(sy - s.sy) <= tol.equalVector()
               && std::fabs(sz - s.sz) <= tol.equalVector();
    }
    bool isProportional(const OdGeTol& tol = OdGeContext::gTol) const
    {
        // Tests sy and sz against sx only, so they may differ from each other by up to twice the
        // tolerance. Signs count: (1, 1, -1) fails at ordinary tolerances.
        return std::fabs(sx - sy) <= tol.equalVector() && std::fabs(sx - sz) <= tol.equalVector();
    }
    OdGeScale3d operator*(const OdGeScale3d& s) const { return {sx * s.sx, sy * s.sy, sz * s.sz}; }
    bool operator==(const OdGeScale3d& s) const { return isEqualTo(s); }
    bool operator!=(const OdGeScale3d& s) const { return !isEqualTo(s); }

    static const OdGeScale3d kIdentity;
};

inline const OdGeScale3d OdGeScale3d::kIdentity{1.0, 1.0, 1.0};
