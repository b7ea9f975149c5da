/*
 * Registers the view class and gives views without transient graphics their refusals.
 */
#include "drawing/OdGsView.h"

#include "drawing/OdRxLazyClass.h"

ODRX_DEFINE_LAZY_MEMBERS(OdGsView, OdRxObject);

bool OdGsView::add(OdGiDrawable*)
{
    return false;
}

bool OdGsView::erase(OdGiDrawable*)
{
    return false;
}
