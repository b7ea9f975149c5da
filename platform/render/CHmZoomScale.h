#pragma once

// A zoom scale typed at a prompt, in its three forms: a bare number n shows
// the drawing's extents and limits together at 1/n of the view (1 fits them
// into it), nX magnifies the current view n times, and nXP scales relative
// to paper-space units (the model space shown in a layout viewport; this
// build shows no model space through layout viewports, so nXP acts as nX).
// Letter case does not matter; blanks before the number are taken, and
// nothing may follow the form.

#include "drawing/OdGeExtents2d.h"

#include <QString>

class CHmView;
class OdDbDatabase;

// What the view's drawing holds together with its limits (LIMMIN and
// LIMMAX, PLIMMIN and PLIMMAX for a sheet view): what ZOOM All shows and a
// bare number measures. The limits alone when nothing is drawn; the extents
// alone when the limits cannot be read. db as below.
OdGeExtents2d HmExtentsAndLimits(const CHmView& view, OdDbDatabase* db);

// The factor to zoom the view by (above 1 magnifies); false for text of no
// form above, a number that is not finite and positive, or a bare number
// without a view to measure. db gives the limits (LIMMIN and LIMMAX, PLIMMIN
// and PLIMMAX for a sheet view): the view's drawing when null.
bool HmZoomScaleFactor(const QString& text, const CHmView* view, OdDbDatabase* db, double& factor);

// A user-input object that reads a typed zoom scale itself (commands find it
// beside their OdDbUserIO, a cross cast).
class CHmZoomScaleText
{
public:
    virtual ~CHmZoomScaleText() = default;
    // 5100 with the factor stored, -5001 for a text that is no scale.
    virtual int ParseScaleText(double* factor, const QString& text, const CHmView* view) const = 0;
};

// The factor of a scale typed for the view: read by the user-input object
// when it reads scales itself (reader not null), else by HmZoomScaleFactor.
bool HmTypedZoomScale(const CHmZoomScaleText* reader, const QString& text, const CHmView* view, OdDbDatabase* db,
                      double& factor);
