#pragma once

// XLINE: a construction line, infinite both ways through its base point.
// Its parameter is the signed distance from the base point along unitDir.
// The midpoint of a construction line is its base point.

#include "drawing/OdDbEntitySharedLine.h"
#include "drawing/OdGeLinearEnt3d.h"

class OdDbXline : public OdDbUnboundedLine<OdDbXline, OdDb::kOsModeMid, OdGeLine3d>
{
    ODRX_DECLARE_MEMBERS(OdDbXline);

public:
    static constexpr const char* kMarker = "AcDbXline";
};
typedef OdSmartPtr<OdDbXline> OdDbXlinePtr;
