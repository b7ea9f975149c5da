#pragma once

// Tablet menus made live: the tablet's menu areas (the Tablet preferences'
// sections one to eight, each given by its lower-left and upper-right
// corners) carry the tablet menus of the customization, the first area the
// first menu. A pen pressed inside an area runs the command of the cell it
// points at, as a menu entry runs it.
//
// Qt maps the whole tablet onto the screen, so the program sees the pen at
// a point of the screen. A point of the tablet is that point as a fraction
// of the screen, from (0,0) at its lower left to (1,1) at its upper right;
// the corners of the areas are written the same way ("0.6,0.1").

#include <QPointF>

class QObject;

namespace HmTabletMenus {

// The cell of a grid of rows by columns laid over the area between the
// corners, rows counted from the top; false outside the area or for an
// area without extent.
bool CellAt(const QPointF& at, const QPointF& lowerLeft, const QPointF& upperRight, int rows, int columns, int& row,
            int& column);

// Runs the command of the tablet-menu cell under a point of the tablet;
// false when the point lies in no menu area, or its cell is empty.
bool RunCellAt(const QPointF& tabletPoint);

// Watches the application's tablet events from now on (once).
void Follow();

} // namespace HmTabletMenus
