// The tolerance of a view: how far apart two points must be to show apart.

#include "kernel/CHmUtils.h"

#include "drawing/OdGe.h"
#include "drawing/OdGeMatrix3d.h"

#include <cmath>

bool CHmUtils::GetViewportTolerance(const OdGeMatrix3d& worldToDevice, OdGeTol& tolerance)
{
    OdGeMatrix3d deviceToWorld;
    if (!worldToDevice.inverse(deviceToWorld, 1e-14))
        return false;
    // Half a pixel along the device's x axis, as a world length.
    double squared = 0.0;
    for (int row = 0; row < 3; ++row)
        squared += deviceToWorld(row, 0) * deviceToWorld(row, 0);
    const double halfPixel = 0.5 * std::sqrt(squared);
    if (!std::isfinite(halfPixel) || halfPixel <= 0.0)
        return false;
    tolerance.setEqualPoint(halfPixel);
    return true;
}
