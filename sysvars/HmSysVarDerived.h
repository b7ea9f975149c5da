#pragma once

// Variables whose value is another variable's, seen another way.

#include "drawing/OdTypes.h"

// OSNAPHATCH as OSOPTIONS shows it: 1 when OSOPTIONS is 0 or 2 (its bit 0,
// ignore hatches, clear), else 0.
OdInt32 HmOsnapHatchFromOsOptions(OdInt32 osOptions);

// OSOPTIONS after OSNAPHATCH is set: bit 0 set when the value is 0, cleared
// when it is 1, the other bits kept; any other value leaves OSOPTIONS as it is.
OdInt32 HmOsOptionsWithOsnapHatch(OdInt32 osOptions, OdInt32 osnapHatch);

// UOSNAP: the common value of PDFOSNAP, DWFOSNAP and DGNOSNAP when the three
// agree, else 2.
OdInt16 HmUosnapFrom(bool pdfOsnap, bool dwfOsnap, bool dgnOsnap);
