#pragma once

// Points between the world and the drawing's current user coordinate system
// (UCSORG, UCSXDIR, UCSYDIR), as the add-on input and transform operations
// hand them across.

#include "drawing/OdGe.h"
#include "kernel/CHmUcs.h"

namespace ZebCoords {

using Ucs = CHmUcs;

inline OdGePoint3d PointOf(const double p[3])
{
    return OdGePoint3d(p[0], p[1], p[2]);
}
inline void Store(const OdGePoint3d& point, double out[3])
{
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}

} // namespace ZebCoords
