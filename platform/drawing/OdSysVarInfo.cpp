/*
 * Supplies the run-time class members that the header's ODRX_DECLARE_MEMBERS declares.
 */
#include "drawing/OdSysVarInfo.h"

#include "drawing/OdDbHostAppServicesRx.h"

ODDB_HB_DEFINE_MEMBERS(OdSysVarInfo, OdRxObject, &odrxPseudoConstructor<OdSysVarInfo>)
