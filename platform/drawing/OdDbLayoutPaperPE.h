#pragma once

// The protocol extension of the layout class through which a paper-space
// layout's sheet is drawn: the paper, its border and the margins of the
// printable area. Each operation gets the layout, the drawing context and the
// sheet's corner points (lower left, lower right, upper right, upper left) and
// answers whether it handled the drawing.

#include "drawing/OdGe.h"
#include "drawing/OdRxObject.h"

class OdDbLayout;
class OdGiWorldDraw;

class OdDbLayoutPaperPE : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbLayoutPaperPE);

public:
    virtual bool drawPaper(const OdDbLayout* layout, OdGiWorldDraw* worldDraw, OdGePoint3d* points) = 0;
    virtual bool drawBorder(const OdDbLayout* layout, OdGiWorldDraw* worldDraw, OdGePoint3d* points) = 0;
    virtual bool drawMargins(const OdDbLayout* layout, OdGiWorldDraw* worldDraw, OdGePoint3d* points) = 0;
};
typedef OdSmartPtr<OdDbLayoutPaperPE> OdDbLayoutPaperPEPtr;
