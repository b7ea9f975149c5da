#pragma once

// What the program does for a paper layout: the viewports a layout gets
// when it is shown, and the paper that bounds a layout's limits. Start-up
// installs both (HmInstallLayoutRepairs).

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdString.h"
#include "drawing/OdArray.h"

class OdDbDatabase;

// A paper layout shown gets what it needs to be shown: its own (overall)
// viewport, numbered 1 and active when no viewport of its own is, added when
// it has none; and, when it held no viewport at all and the display option
// "LayoutCreateViewport" is on, a second viewport onto the model over its
// printable area, which zoom fits to the model. The model viewport's id, or
// the null id when none was made.
OdDbObjectId HmAddLayoutViewport(const OdString& layoutName, OdDbDatabase* database, bool zoom, int* result);
// The same, with the display option given.
OdDbObjectId HmFixSheetViewports(const OdString& layoutName, OdDbDatabase* database, bool zoom, bool modelViewport);

// The corners of the layout's paper in its own units, where the plot puts
// it: the sheet's origin at the printable area's lower left corner moved by
// the plot origin, the paper across or upright as its size says whatever the
// plot's rotation. False for a layout without a paper size.
bool HmLayoutPaperPoints(const OdDbDatabase* database, const OdDbObjectId& layoutId,
                         OdArray<OdGePoint2d>& points);

// Installs both for the running program.
void HmInstallLayoutRepairs();
