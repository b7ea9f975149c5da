#pragma once

// The view a drawing window shows through one of the drawing's viewports:
// model space's active viewport record, or a layout's viewport entity (the
// sheet's own, number 1, for a window onto the paper). The view is a centre
// on its view plane and the height and width of the field around it, and
// the direction it looks from with the twist about that direction. The view
// plane's coordinates are the world's turned to look along the direction
// (its x and y axes as an entity's own system of that normal has them) and
// then turned by the twist; a plan view without twist has the world's x
// and y.
//
// A window keeps its view in the viewport, so that the view variables
// (VIEWCTR, VIEWSIZE), the pictures of the current view and a saved drawing
// see what the window shows. Zooming and panning do not edit the drawing:
// the viewport takes the view without an undo record, a modified mark or a
// notification.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdGeMatrix3d.h"

#include <functional>

class OdDbDatabase;
class OdDbObject;

struct OdDbViewState
{
    OdGePoint2d center;
    double height = 0.0;
    double width = 0.0;
    // From the target towards the viewer; the twist in radians, the drawing
    // turning counter-clockwise on the screen.
    OdGeVector3d direction = OdGeVector3d::kZAxis;
    double twist = 0.0;
};

// Whether a view along the direction with the twist is the plan view (the
// world's x-y plane seen from above, x to the right).
bool odDbIsPlanView(const OdGeVector3d& direction, double twist);
// World to view-plane coordinates for the direction and twist (a rotation;
// the identity for the plan view). The direction must not be zero.
OdGeMatrix3d odDbWorldToViewPlane(const OdGeVector3d& direction, double twist);

// The viewport's view. A record's centre is kept relative to its target; the
// state has it on the view plane. A viewport entity's width follows its shape on
// the sheet. False, state untouched, for an object that is no viewport or a
// view with no finite positive height.
bool odDbGetViewState(const OdDbObject* viewport, OdDbViewState& state);

// Keeps the view in the viewport (open in any mode). An entity keeps its
// shape: it takes the centre and the height. A record also keeps the
// direction and the twist. False, viewport untouched, for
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

// What the drawing's window shows through one of the drawing's viewports
// (model space's active record, a sheet's overall viewport): the view on
// the screen, whether the viewport keeps it yet or not, with the window's
// own width. The source answers false for a viewport the window does not
// show through. An empty source removes the drawing's.
using OdDbWindowViewSource = std::function<bool(const OdDbObjectId& viewport, OdDbViewState& state)>;
void odDbSetWindowViewSource(const OdDbDatabase* db, OdDbWindowViewSource source);
// The view on the screen of the window that shows the drawing through the
// viewport; false when no window does.
bool odDbGetWindowViewState(const OdDbObject* viewport, OdDbViewState& state);
