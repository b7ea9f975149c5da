#pragma once

// TRACE: a wide line segment of old drawings, kept as SOLID is.

#include "drawing/OdDbSolid.h"

class OdDbTrace : public OdDbTraceData
{
    ODRX_DECLARE_MEMBERS(OdDbTrace);
};
typedef OdSmartPtr<OdDbTrace> OdDbTracePtr;
