/*
 * Defines the runtime class members of OdDbLayoutPaperPE, with OdRxObject as parent.
 */
#include "drawing/OdDbLayoutPaperPE.h"

#include "drawing/OdRxLazyClass.h"

ODRX_DEFINE_LAZY_MEMBERS(OdDbLayoutPaperPE, OdRxObject);
