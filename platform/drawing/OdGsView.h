#pragma once

// A graphics view: the camera of one drawing window (position, target, up
// vector, the field it shows and its projection) and how it renders. The
// display library implements it; the drawing library knows only this
// interface, so that protocol extensions can be attached to its class.

#include "drawing/OdGe.h"
#include "drawing/OdGeExtents3d.h"
#include "drawing/OdRxObject.h"

class OdGiDrawable;

class OdGsView : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdGsView);

public:
    enum Projection { kParallel = 0, kPerspective = 1 };
    enum RenderMode {
        k2DOptimized = 0,
        kWireframe = 1,
        kHiddenLine = 2,
        kFlatShaded = 3,
        kGouraudShaded = 4,
        kFlatShadedWithWireframe = 5,
        kGouraudShadedWithWireframe = 6
    };

    virtual OdGePoint3d position() const = 0;
    virtual OdGePoint3d target() const = 0;
    virtual OdGeVector3d upVector() const = 0;
    virtual double fieldWidth() const = 0;
    virtual double fieldHeight() const = 0;
    virtual bool isPerspective() const = 0;
    virtual double lensLength() const = 0;
    virtual void setLensLength(double lensLength) = 0;
    virtual void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                         double fieldWidth, double fieldHeight, Projection projection = kParallel) = 0;
    virtual RenderMode mode() const = 0;
    virtual void setMode(RenderMode mode) = 0;
    // What the view shows, in its eye coordinates; false when it shows nothing.
    virtual bool viewExtents(OdGeExtents3d& extents) const = 0;

    // Transient graphics (a command's preview while it tracks the cursor): the
    // drawable is shown over the view's picture until it is erased. The view
    // does not own it. A view that shows no transient graphics refuses both
    // (false).
    virtual bool add(OdGiDrawable* drawable);
    virtual bool erase(OdGiDrawable* drawable);
};
typedef OdSmartPtr<OdGsView> OdGsViewPtr;
