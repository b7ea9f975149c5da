/*
 * Answers each request to draw paper, border or margins with true, drawing nothing and ignoring
 * the arguments.
 */
#include "document/CHmLayoutPaper.h"

bool CHmLayoutPaper::drawPaper(const OdDbLayout*, OdGiWorldDraw*, OdGePoint3d*)
{
    return true;
}

bool CHmLayoutPaper::drawBorder(const OdDbLayout*, OdGiWorldDraw*, OdGePoint3d*)
{
    return true;
}

bool CHmLayoutPaper::drawMargins(const OdDbLayout*, OdGiWorldDraw*, OdGePoint3d*)
{
    return true;
}
