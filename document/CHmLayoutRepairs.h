#pragma once

// What the program does for a paper layout: the viewport an empty layout
// gets, and the paper that bounds a layout's limits. Start-up installs both
// (HmInstallLayoutRepairs).

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdString.h"
#include "drawing/OdArray.h"

class OdDbDatabase;

// A paper layout whose block holds no viewport gets one covering its paper,
// switched on; zoom fits it to what it shows. The new viewport's id, or the
// null id when the layout is not a paper layout or has a viewport already.
OdDbObjectId HmAddLayoutViewport(const OdString& layoutName, OdDbDatabase* database, bool zoom, int* result);

// The corners of the layout's paper in its own units, where the plot puts
// it: the sheet's origin at the printable area's lower left corner moved by
// the plot origin, the paper across or upright as its size says whatever the
// plot's rotation. False for a layout without a paper size.
bool HmLayoutPaperPoints(const OdDbDatabase* database, const OdDbObjectId& layoutId,
                         OdArray<OdGePoint2d>& points);

// Installs both for the running program.
void HmInstallLayoutRepairs();
