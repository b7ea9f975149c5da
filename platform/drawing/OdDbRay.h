#pragma once

// RAY: a half-infinite line from its base point along unitDir. Its
// parameter is the distance from the base point. The end point of a ray is
// its base point.

#include "drawing/OdDbEntitySharedLine.h"
#include "drawing/OdGeLinearEnt3d.h"

class OdDbRay : public OdDbUnboundedLine<OdDbRay, OdDb::kOsModeEnd, OdGeRay3d>
{
    ODRX_DECLARE_MEMBERS(OdDbRay);

public:
    static constexpr const char* kMarker = "AcDbRay";
};
typedef OdSmartPtr<OdDbRay> OdDbRayPtr;
