// The tolerance of a view: half a device pixel as a world length, whatever
// the view's offset; matrices that show no length leave it as it was.

#include "kernel/CHmUtils.h"

#include "drawing/OdGe.h"
#include "drawing/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// World to device: scale pixels per unit, then moved by (dx, dy); the
// device's y axis points down.
OdGeMatrix3d Device(double scale, double dx, double dy)
{
    OdGeMatrix3d m;
    m(0, 0) = scale;
    m(1, 1) = -scale;
    m(0, 3) = dx;
    m(1, 3) = dy;
    return m;
}

TEST(ViewportTolerance, IsHalfADevicePixelInWorldUnits)
{
    const struct
    {
        double scale;
        double dx;
        double dy;
        double point;
    } cases[] = {
        {1.0, 0.0, 0.0, 0.5},    {10.0, 400.0, 300.0, 0.05}, {0.001, -5e6, 2e6, 500.0},
        {2.5e6, 1e3, 1e3, 2e-7}, {0.5, 0.0, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        OdGeTol tolerance(1e-10, 1e-10);
        EXPECT_TRUE(CHmUtils::GetViewportTolerance(Device(c.scale, c.dx, c.dy), tolerance)) << c.scale;
        EXPECT_NEAR(tolerance.equalPoint(), c.point, c.point * 1e-9) << c.scale;
        EXPECT_EQ(tolerance.equalVector(), 1e-10) << c.scale;
    }
}

TEST(ViewportTolerance, AMatrixThatShowsNoLengthLeavesTheToleranceAsItWas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    OdGeMatrix3d notFinite = Device(1.0, 0.0, 0.0);
    notFinite(0, 0) = nan;
    OdGeMatrix3d infinite = Device(1.0, 0.0, 0.0);
    infinite(1, 3) = inf;
    OdGeMatrix3d zero;
    for (int i = 0; i < 4; ++i)
        zero(i, i) = 0.0;
    const OdGeMatrix3d matrices[] = {Device(0.0, 10.0, 10.0), notFinite, infinite, zero};
    for (const OdGeMatrix3d& matrix : matrices) {
        OdGeTol tolerance(3e-10, 4e-10);
        EXPECT_FALSE(CHmUtils::GetViewportTolerance(matrix, tolerance));
        EXPECT_EQ(tolerance.equalPoint(), 3e-10);
        EXPECT_EQ(tolerance.equalVector(), 4e-10);
    }
}

} // namespace
