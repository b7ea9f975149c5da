#pragma once

// The application's paper extension of layouts: the drawing library asks it
// to draw a paper-space layout's sheet, border and margins, and it draws
// none of them (the display draws the sheet itself) while telling the
// library that the drawing is done. Used as a static object: the system
// services keep the one instance for the run.

#include "drawing/OdDbLayoutPaperPE.h"
#include "drawing/OdRxObjectImpl.h"

class CHmLayoutPaper : public OdDbLayoutPaperPE
{
public:
    bool drawPaper(const OdDbLayout* layout, OdGiWorldDraw* worldDraw, OdGePoint3d* points) override;
    bool drawBorder(const OdDbLayout* layout, OdGiWorldDraw* worldDraw, OdGePoint3d* points) override;
    bool drawMargins(const OdDbLayout* layout, OdGiWorldDraw* worldDraw, OdGePoint3d* points) override;
};
