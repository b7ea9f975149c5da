#pragma once

// The view commands of "HMCommands", all transparent:
//
// ZOOM: a point starts a window (the opposite corner follows); a typed
// scale zooms by it (n, nX, nXP: render/CHmZoomScale.h); Enter zooms in
// real time (HmRealTimeView.h); or an option: All (the extents and the
// limits together), Center (a centre, then a magnification nX or a
// height), Extents, Previous (back one step), Scale (a typed scale),
// Window (two corners), Object (the extents of the objects selected).
// PAN: a base point and a second point move the drawing by their
// difference (Enter at the second takes the base point as the
// displacement); Enter at the first pans in real time.
// -PAN: the two points only.
//
// They change the view of the drawing's window, and each change is a step
// that ZOOM Previous goes back over. A drawing shown in no window (a run
// without the interface) is zoomed and panned through its active viewport,
// which takes every change at once; real time needs a window. Input that
// is no point, scale or option is refused with a message and asked again.

class CHmViewWidget;
class OdDbDatabase;
class OdEdCommandStack;

// The drawing window that zoom and pan act on: the drawing widget of the
// database's document; null when the drawing is shown in none.
CHmViewWidget* GetHmViewForZoomPan(OdDbDatabase* database);

void RegisterHmViewCommands(OdEdCommandStack* stack);
