#pragma once

// The protocol extensions through which callers reach the view of anything
// that has one (a graphics view, a viewport entity, a viewport or view table
// record) without knowing which it is: take the object's extension with
// OdAbstractViewPE::cast(object) (or queryX) and pass the object back to it.
//
// Eye coordinates: origin at the target, z from the target towards the
// camera (the view direction), y along the up vector, x to the right. The
// view offset is where the centre of the shown field lies in the eye plane.
// Field width and height are measured in that plane.

#include "drawing/OdGe.h"
#include "drawing/OdGeExtents3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdRxObject.h"

class OdAbstractViewPE : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdAbstractViewPE);

public:
    enum RenderMode {
        k2DOptimized = 0,
        kWireframe = 1,
        kHiddenLine = 2,
        kFlatShaded = 3,
        kGouraudShaded = 4,
        kFlatShadedWithWireframe = 5,
        kGouraudShadedWithWireframe = 6
    };

    virtual OdGePoint3d target(const OdRxObject* view) const = 0;
    // From the target towards the camera; not necessarily of unit length.
    virtual OdGeVector3d direction(const OdRxObject* view) const = 0;
    virtual OdGeVector3d upVector(const OdRxObject* view) const = 0;
    virtual double fieldWidth(const OdRxObject* view) const = 0;
    virtual double fieldHeight(const OdRxObject* view) const = 0;
    virtual bool isPerspective(const OdRxObject* view) const = 0;
    virtual double lensLength(const OdRxObject* view) const = 0;
    virtual OdGeVector2d viewOffset(const OdRxObject* view) const = 0;
    virtual RenderMode renderMode(const OdRxObject* view) const = 0;
    virtual void setRenderMode(OdRxObject* view, RenderMode mode) const = 0;
    // Sets the whole view at once. An object whose shape fixes its
    // proportions (a viewport on the sheet) keeps them and takes the height.
    virtual void setView(OdRxObject* view, const OdGePoint3d& target, const OdGeVector3d& direction,
                         const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                         const OdGeVector2d& viewOffset = OdGeVector2d()) const = 0;
    // What the view shows, in its eye coordinates; false when there is
    // nothing to show (extents then untouched).
    virtual bool viewExtents(const OdRxObject* view, OdGeExtents3d& extents) const = 0;

    // Fits the view to the extents (eye coordinates; the view's own extents
    // when null), enlarged by the margin factor and widened to the view's
    // proportions. The direction, up vector and projection stay. False, and
    // the view unchanged, when there are no extents.
    virtual bool zoomExtents(OdRxObject* view, const OdGeExtents3d* extents = nullptr,
                             double marginFactor = 1.02) const;

    // Counter-clockwise turn of the picture from the up vector that the view
    // direction gives by itself (see eyeAxes).
    double viewTwist(const OdRxObject* view) const;
    // Eye coordinates to world coordinates and back (the view offset is not
    // part of them).
    OdGeMatrix3d eyeToWorld(const OdRxObject* view) const;
    OdGeMatrix3d worldToEye(const OdRxObject* view) const;

    // The eye x and y axes of a direction and twist: those of the drawing
    // format's arbitrary-axis rule for the direction, turned by -twist about
    // it. Views with no twist show their direction's plane the way entities
    // with that normal are drawn.
    static void eyeAxes(const OdGeVector3d& direction, double twist, OdGeVector3d& xAxis, OdGeVector3d& yAxis);
    static OdGeVector3d upVectorOf(const OdGeVector3d& direction, double twist);
    static double twistOf(const OdGeVector3d& direction, const OdGeVector3d& upVector);
};
typedef OdSmartPtr<OdAbstractViewPE> OdAbstractViewPEPtr;

// The extension of the objects that are viewports of a drawing (viewport
// entities, viewport and view table records): their view, and the drawing
// aids that travel with it. The aids a kind of object does not keep answer
// off and ignore settings.
class OdDbAbstractViewportData : public OdAbstractViewPE
{
    ODRX_DECLARE_MEMBERS(OdDbAbstractViewportData);

public:
    virtual bool isGridOn(const OdRxObject* viewport) const;
    virtual void setGridOn(OdRxObject* viewport, bool on) const;
    virtual OdGeVector2d gridIncrement(const OdRxObject* viewport) const;
    virtual void setGridIncrement(OdRxObject* viewport, const OdGeVector2d& increment) const;
    virtual bool isSnapOn(const OdRxObject* viewport) const;
    virtual void setSnapOn(OdRxObject* viewport, bool on) const;
    virtual OdGeVector2d snapIncrement(const OdRxObject* viewport) const;
    virtual void setSnapIncrement(OdRxObject* viewport, const OdGeVector2d& increment) const;

    // Gives the viewport the view (and the drawing aids both keep) of another
    // object that has an OdAbstractViewPE; eNotApplicable (OdError) when the
    // source has none.
    virtual void setProps(OdRxObject* viewport, const OdRxObject* source) const;
};
typedef OdSmartPtr<OdDbAbstractViewportData> OdDbAbstractViewportDataPtr;
