#pragma once

// Where drawn geometry goes: a sink that receives primitives in drawing
// coordinates. Whoever draws (an entity, the text engine) calls the sink;
// the sink decides what becomes of the primitives (pixels, a recording,
// extents). Only the primitives the text engine and the previews need.

#include "drawing/OdGe.h"

#include <cstdint>

// Marks the sub-entity a primitive belongs to; -1 for none.
typedef std::intptr_t OdGsMarker;

class OdGiConveyorGeometry
{
public:
    OdGiConveyorGeometry() = default;
    OdGiConveyorGeometry(const OdGiConveyorGeometry&) = delete;
    OdGiConveyorGeometry& operator=(const OdGiConveyorGeometry&) = delete;
    virtual ~OdGiConveyorGeometry() = default;

    // An open chain of numPoints points (a closed one repeats its first
    // point). normal: the plane the chain lies in, may be null; extrusion:
    // the thickness direction and length, null for none.
    virtual void polylineProc(int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal = nullptr,
                              const OdGeVector3d* extrusion = nullptr, OdGsMarker baseSubEntMarker = -1) = 0;
    // A filled area bounded by numPoints points, closed implicitly.
    virtual void polygonProc(int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal = nullptr,
                             const OdGeVector3d* extrusion = nullptr) = 0;
};
