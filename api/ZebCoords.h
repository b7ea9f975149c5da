#pragma once

// Points between the world and the drawing's current user coordinate system
// (UCSORG, UCSXDIR, UCSYDIR), as the add-on input and transform operations
// hand them across.

#include "drawing/OdGe.h"

class OdDbDatabase;

namespace ZebCoords {

struct Ucs
{
    OdGePoint3d origin;
    OdGeVector3d x = OdGeVector3d(1, 0, 0);
    OdGeVector3d y = OdGeVector3d(0, 1, 0);
    OdGeVector3d z = OdGeVector3d(0, 0, 1);

    // The drawing's current system; the world for a null drawing or axes
    // that do not make one.
    static Ucs Of(const OdDbDatabase* database);
    OdGePoint3d ToWorld(const OdGePoint3d& point) const;
    OdGePoint3d FromWorld(const OdGePoint3d& point) const;
};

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
