/*
 * Defines the shared empty box and the transform that rebuilds a box around its moved corners.
 */
#include "drawing/OdGeExtents3d.h"

#include "drawing/OdGeMatrix3d.h"

const OdGeExtents3d OdGeExtents3d::kInvalid;

OdGeExtents3d& OdGeExtents3d::transformBy(const OdGeMatrix3d& m)
{
    if (!isValidExtents())
        return *this;
    const OdGePoint3d a = m_min, b = m_max;
    reset();
    // The bits of i choose between a and b per axis: i = 5 gives (b.x, a.y, b.z).
    for (int i = 0; i < 8; ++i)
        addPoint(m * OdGePoint3d(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z));
    return *this;
}
