#pragma once

// The view a drawing window shows through one of the drawing's viewports:
// model space's active viewport record, or a layout's viewport entity (the
// sheet's own, number 1, for a window onto the paper). Only plan views are
// shown: the view is a centre on the drawing's x-y plane and the height and
// width of the field around it.
//
// A window keeps its view in the viewport, so that the view variables
// (VIEWCTR, VIEWSIZE), the pictures of the current view and a saved drawing
// see what the window shows. Zooming and panning do not edit the drawing:
// the viewport takes the view without an undo record, a modified mark or a
// notification.

#include "drawing/OdGe.h"

#include <functional>

class OdDbDatabase;
class OdDbObject;

struct OdDbViewState
{
    OdGePoint2d center;
    double height = 0.0;
    double width = 0.0;
};

// The viewport's view. A record's centre is kept relative to its target; the
// state has it on the plane. A viewport entity's width follows its shape on
// the sheet. False, state untouched, for an object that is no viewport or a
// view with no finite positive height.
bool odDbGetViewState(const OdDbObject* viewport, OdDbViewState& state);

// Keeps the view in the viewport (open in any mode). An entity keeps its
// shape: it takes the centre and the height. False, viewport untouched, for
// an object that is no viewport or a view that is not finite with a positive
// height.
bool odDbKeepViewState(OdDbObject* viewport, const OdDbViewState& state);

// A window may show the drawing otherwise than its viewport keeps it (the
// look at everything a window takes on its own before anyone places its
// view): the window tells what it shows through a source, which VIEWCTR and
// VIEWSIZE ask first. The source answers false when the viewport has the
// view. An empty source removes the drawing's.
using OdDbShownViewSource = std::function<bool(OdDbViewState&)>;
void odDbSetShownViewSource(const OdDbDatabase* db, OdDbShownViewSource source);
// The view the drawing's window shows in place of its active viewport's;
// false when none does.
bool odDbGetShownViewState(const OdDbDatabase* db, OdDbViewState& state);
