#pragma once

// The coordinate display's text: the three components in the drawing's
// linear units (LUNITS) and precision (LUPREC), separated by ", ". A
// relative display shows the point minus the reference, marked with "@" as
// relative points are typed.

#include "drawing/OdGe.h"

#include <QString>

struct HmLinearUnits
{
    int mode = 2;
    int precision = 4;
};

QString HmCoordinateText(const OdGePoint3d& point, const OdGePoint3d* reference, const HmLinearUnits& units);
