#include "drawing/OdGsView.h"

#include "drawing/OdRxLazyClass.h"

ODRX_DEFINE_LAZY_MEMBERS(OdGsView, OdRxObject);
