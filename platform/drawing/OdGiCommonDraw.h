#pragma once

// What an object drawing itself is handed: the sink its geometry goes to,
// and the plane its texts lie in (the x-y plane of the drawing unless the
// context says otherwise).

#include "drawing/OdGe.h"

class OdGiConveyorGeometry;

class OdGiCommonDraw
{
public:
    OdGiCommonDraw() = default;
    OdGiCommonDraw(const OdGiCommonDraw&) = delete;
    OdGiCommonDraw& operator=(const OdGiCommonDraw&) = delete;
    virtual ~OdGiCommonDraw() = default;

    // Null when the context draws nothing (it only measures, say).
    virtual OdGiConveyorGeometry* geometry() const = 0;

    // The direction text runs along and the direction of its up; the
    // plane's normal is their cross product.
    virtual OdGeVector3d textDirection() const { return OdGeVector3d(1.0, 0.0, 0.0); }
    virtual OdGeVector3d textUpVector() const { return OdGeVector3d(0.0, 1.0, 0.0); }
};
