/*
 * Bit and flag arithmetic that derives one variable from others, touching no stored value.
 */
#include "sysvars/HmSysVarDerived.h"

OdInt32 HmOsnapHatchFromOsOptions(OdInt32 osOptions)
{
    return osOptions == 0 || osOptions == 2 ? 1 : 0;
}

OdInt32 HmOsOptionsWithOsnapHatch(OdInt32 osOptions, OdInt32 osnapHatch)
{
    if (osnapHatch == 0)
        return osOptions | 1;
    // OSOPTIONS 3 set to 1 becomes 2, which reads back as 1.
    if (osnapHatch == 1)
        return osOptions & ~1;
    return osOptions;
}

OdInt16 HmUosnapFrom(bool pdfOsnap, bool dwfOsnap, bool dgnOsnap)
{
    if (pdfOsnap == dwfOsnap && dwfOsnap == dgnOsnap)
        return pdfOsnap ? 1 : 0;
    return 2;
}
