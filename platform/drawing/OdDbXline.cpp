/*
 * Expands the member-definition macro once each for OdDbXline and OdDbRay.
 */
#include "drawing/OdDbXline.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbRay.h"

ODDB_DEFINE_MEMBERS(OdDbXline)
ODDB_DEFINE_MEMBERS(OdDbRay)
