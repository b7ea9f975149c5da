/*
 * Computes the eye coordinate system, twist and zoom of a view from the few values its extension
 * reports, and copies views between objects. eyeAxes fixes the untwisted axes of a direction;
 * upVectorOf and twistOf build on it and must keep to its sign of rotation. The instance methods
 * hold no view state: they ask the virtual getters about the object passed in, and zoomExtents and
 * setProps hand the result to setView in one call. The viewport data class adds grid and snap
 * defaults that derived classes may override.
 */
#include "drawing/OdAbstractViewPE.h"

#include "drawing/OdError.h"
#include "drawing/OdRxLazyClass.h"

#include <algorithm>
#include <cmath>

ODRX_DEFINE_LAZY_MEMBERS(OdAbstractViewPE, OdRxObject);
ODRX_DEFINE_LAZY_MEMBERS(OdDbAbstractViewportData, OdAbstractViewPE);

// ---- eye axes ----

void OdAbstractViewPE::eyeAxes(const OdGeVector3d& direction, double twist, OdGeVector3d& xAxis,
                               OdGeVector3d& yAxis)
{
    // A zero direction cannot be normalized, so it is taken as a view from straight above.
    // eyeToWorld makes the same choice, which keeps both in agreement.
    const OdGeVector3d zAxis = direction.isZeroLength() ? OdGeVector3d(0, 0, 1) : direction.normal();
    OdGeVector3d x0;
    OdGeVector3d y0;
    OdGeMatrix3d::planeAxes(zAxis, x0, y0);
    const double c = std::cos(twist);
    const double s = std::sin(twist);
    // Turning the axes by -twist turns the picture by +twist.
    xAxis = x0 * c - y0 * s;
    // A twist of 90 degrees gives x = -y0 and y = x0: the up vector has moved clockwise onto the
    // old x axis.
    yAxis = y0 * c + x0 * s;
}

OdGeVector3d OdAbstractViewPE::upVectorOf(const OdGeVector3d& direction, double twist)
{
    OdGeVector3d x;
    OdGeVector3d y;
    eyeAxes(direction, twist, x, y);
    return y;
}

double OdAbstractViewPE::twistOf(const OdGeVector3d& direction, const OdGeVector3d& upVector)
{
    OdGeVector3d x0;
    OdGeVector3d y0;
    eyeAxes(direction, 0.0, x0, y0);
    // The inverse of eyeAxes: the up vector is y0 * cos + x0 * sin, so its x0 part is the sine and
    // its y0 part the cosine. Only their ratio counts, so the up vector need not have unit length,
    // and any part of it along the direction drops out.
    const double a = std::atan2(upVector.dotProduct(x0), upVector.dotProduct(y0));
    // atan2 answers from -pi to pi; negative angles gain a full turn, so -pi/2 becomes 3*pi/2.
    return a < 0 ? a + 2 * M_PI : a;
}

double OdAbstractViewPE::viewTwist(const OdRxObject* view) const
{
    return twistOf(direction(view), upVector(view));
}

OdGeMatrix3d OdAbstractViewPE::eyeToWorld(const OdRxObject* view) const
{
    OdGeVector3d zAxis = direction(view);
    zAxis = zAxis.isZeroLength() ? OdGeVector3d(0, 0, 1) : zAxis.normal();
    OdGeVector3d yAxis = upVector(view);
    // An up vector along the direction says nothing: take the untwisted one.
    yAxis = yAxis - zAxis * yAxis.dotProduct(zAxis);
    // The part along z was taken off above, so the axes are perpendicular even for a slanted up
    // vector: with z = (0,0,1), an up vector of (0,1,1) becomes (0,1,0). What is left is zero if
    // the up vector was zero or parallel to z, and normalizing that would give no axis.
    if (yAxis.isZeroLength())
        yAxis = upVectorOf(zAxis, 0.0);
    yAxis = yAxis.normal();
    // The order of the factors makes the system right-handed: y cross z is x.
    const OdGeVector3d xAxis = yAxis.crossProduct(zAxis);
    OdGeMatrix3d m;
    m.setCoordSystem(target(view), xAxis, yAxis, zAxis);
    return m;
}

OdGeMatrix3d OdAbstractViewPE::worldToEye(const OdRxObject* view) const
{
    return eyeToWorld(view).inverse();
}

// ---- zoom ----

bool OdAbstractViewPE::zoomExtents(OdRxObject* view, const OdGeExtents3d* extents, double marginFactor) const
{
    OdGeExtents3d box;
    if (extents)
        box = *extents;
    else if (!viewExtents(view, box))
        return false;
    // Every refusal comes before setView, so a false return leaves the view as it was.
    if (!box.isValidExtents())
        return false;
    // Written as a negation so that NaN, which fails every comparison, also falls back to 1.
    if (!(marginFactor > 0))
        marginFactor = 1.0;

    const double currentWidth = fieldWidth(view);
    const double currentHeight = fieldHeight(view);
    double width = (box.maxPoint().x - box.minPoint().x) * marginFactor;
    double height = (box.maxPoint().y - box.minPoint().y) * marginFactor;
    // A point or a line along one axis has no proportions of its own.
    const double aspect = (currentWidth > 0 && currentHeight > 0) ? currentWidth / currentHeight : 1.0;
    // A single point has no size to fit, so the field keeps its size and only its centre moves.
    if (width <= 0 && height <= 0) {
        width = currentWidth;
        height = currentHeight;
    } else if (width > height * aspect) {
        // The field only grows to reach the view's proportions. With a 20 by 10 view (aspect 2)
        // and no margin, a 40 by 10 box gets height 20, while a 10 by 10 box gets width 20.
        height = width / aspect;
    } else {
        width = height * aspect;
    }
    // The box is in eye coordinates, so its centre's x and y serve directly as the view offset,
    // and the target stays where it is.
    const OdGePoint3d centre = box.center();
    setView(view, target(view), direction(view), upVector(view), width, height, isPerspective(view),
            OdGeVector2d(centre.x, centre.y));
    return true;
}

// ---- viewport data ----

bool OdDbAbstractViewportData::isGridOn(const OdRxObject*) const
{
    return false;
}

// setProps calls the setters whatever the kind of viewport, so an empty body lets one without a
// grid pass through it.
void OdDbAbstractViewportData::setGridOn(OdRxObject*, bool) const {}

OdGeVector2d OdDbAbstractViewportData::gridIncrement(const OdRxObject*) const
{
    return OdGeVector2d();
}

void OdDbAbstractViewportData::setGridIncrement(OdRxObject*, const OdGeVector2d&) const {}

bool OdDbAbstractViewportData::isSnapOn(const OdRxObject*) const
{
    return false;
}

void OdDbAbstractViewportData::setSnapOn(OdRxObject*, bool) const {}

OdGeVector2d OdDbAbstractViewportData::snapIncrement(const OdRxObject*) const
{
    return OdGeVector2d();
}

void OdDbAbstractViewportData::setSnapIncrement(OdRxObject*, const OdGeVector2d&) const {}

void OdDbAbstractViewportData::setProps(OdRxObject* viewport, const OdRxObject* source) const
{
    // Looked up before anything is set: if the source has no view, the exception leaves the
    // viewport unchanged.
    OdAbstractViewPEPtr sourceView = OdAbstractViewPE::cast(source);
    if (sourceView.isNull())
        throw OdError(eNotApplicable);
    setView(viewport, sourceView->target(source), sourceView->direction(source), sourceView->upVector(source),
            sourceView->fieldWidth(source), sourceView->fieldHeight(source), sourceView->isPerspective(source),
            sourceView->viewOffset(source));
    setRenderMode(viewport, sourceView->renderMode(source));
    // A source may have a view without being a viewport of a drawing. The view and render mode are
    // then already carried over, and the viewport keeps its own grid and snap.
    OdDbAbstractViewportDataPtr sourceData = OdDbAbstractViewportData::cast(source);
    if (sourceData.isNull())
        return;
    setGridOn(viewport, sourceData->isGridOn(source));
    setGridIncrement(viewport, sourceData->gridIncrement(source));
    setSnapOn(viewport, sourceData->isSnapOn(source));
    setSnapIncrement(viewport, sourceData->snapIncrement(source));
}
