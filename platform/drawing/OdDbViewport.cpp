/*
 * Stores a paper-space viewport as DXF groups under one marker: its rectangle on the sheet, the
 * view it shows, and its state. The getters read the groups directly, while most setters go
 * through an ordered put, some after refusing values that would leave no usable size or direction.
 * Whether the viewport is on is held in two groups that setOn and setOff change together. The
 * border, the extents and the transform are worked out from the centre, width and height alone.
 */
#include "drawing/OdDbViewport.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGePlane.h"

ODDB_DEFINE_MEMBERS(OdDbViewport)

namespace {

// The codes the ordered setters may write, in the order passed to them, which is not numeric. The
// frozen layers (331) and the clip entity (340) are only read here and so are not listed.
const int kOrder[] = {10, 40, 41, 68, 69, 12, 13, 14, 15, 16, 17, 42, 43, 44, 45, 50, 51, 72, 90, 281, 71, 74,
                      110, 111, 112, 79, 146, 170};
// Bits of group 90, which holds other flags as well; changes must keep those.
const int kViewportOff = 0x20000;
const int kNonRectClip = 0x10000;

} // namespace

void OdDbViewport::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    // The marker opens the viewport's section. The groups after it belong to it, and the getters
    // look for them under this name.
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 1.0));
    groups.push_back(OdDxfGroup::fromDouble(41, 1.0));
    // Status 1 shows the viewport from the start, while number 0 means that it has not been
    // numbered.
    groups.push_back(OdDxfGroup::fromInteger(68, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromInteger(69, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromPoint2d(12, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint2d(13, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint2d(14, 0.5, 0.5));
    groups.push_back(OdDxfGroup::fromPoint2d(15, 0.5, 0.5));
    groups.push_back(OdDxfGroup::fromPoint(16, 0.0, 0.0, 1.0));
    groups.push_back(OdDxfGroup::fromPoint(17, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(42, 50.0));
    groups.push_back(OdDxfGroup::fromDouble(43, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(44, 0.0));
    // With the sheet height of 1 above, a view height of 1 makes the initial scale 1.
    groups.push_back(OdDxfGroup::fromDouble(45, 1.0));
    groups.push_back(OdDxfGroup::fromDouble(50, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(51, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 1000));
    // Has neither the off bit nor the clip bit set, so with status 1 a new viewport is on and cut
    // at its rectangle.
    groups.push_back(OdDxfGroup::fromInt32(90, 0x8060));
    groups.push_back(OdDxfGroup::fromInteger(281, OdDxfGroup::Kind::Int8, 0));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromInteger(74, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromPoint(110, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(111, 1.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(112, 0.0, 1.0, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(79, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromDouble(146, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(170, OdDxfGroup::Kind::Int16, 0));
}

OdGePoint3d OdDbViewport::centerPoint() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbViewport::setCenterPoint(const OdGePoint3d& center)
{
    putPoint(kMarker, 10, center, kOrder);
}

double OdDbViewport::width() const
{
    return getDouble(kMarker, 40);
}

void OdDbViewport::setWidth(double width)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative sizes. Nothing has been written yet when this throws.
    if (!(width > 0.0))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 40, width, kOrder);
}

double OdDbViewport::height() const
{
    return getDouble(kMarker, 41);
}

void OdDbViewport::setHeight(double height)
{
    if (!(height > 0.0))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 41, height, kOrder);
}

OdGePoint2d OdDbViewport::viewCenter() const
{
    return getPoint2d(kMarker, 12);
}

void OdDbViewport::setViewCenter(const OdGePoint2d& center)
{
    putPoint2d(kMarker, 12, center, kOrder);
}

double OdDbViewport::viewHeight() const
{
    // The second number is the fallback for a missing group, which keeps customScale from dividing
    // by 0 in that case.
    return getDouble(kMarker, 45, 1.0);
}

void OdDbViewport::setViewHeight(double height)
{
    if (!(height > 0.0))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 45, height, kOrder);
}

// Does not check the height as setViewHeight does. Callers must pass a positive, finite one;
// odDbKeepViewState tests the whole view before it calls this.
void OdDbViewport::keepView(const OdGePoint2d& center, double height)
{
    // putGroup, not putOrdered: no assertWriteEnabled.
    putGroup(kMarker, OdDxfGroup::fromPoint2d(12, center.x, center.y));
    putGroup(kMarker, OdDxfGroup::fromDouble(45, height));
}

OdGePoint3d OdDbViewport::viewTarget() const
{
    return getPoint3d(kMarker, 17);
}

void OdDbViewport::setViewTarget(const OdGePoint3d& target)
{
    putPoint(kMarker, 17, target, kOrder);
}

OdGeVector3d OdDbViewport::viewDirection() const
{
    return getVector3d(kMarker, 16, OdGeVector3d::kZAxis);
}

void OdDbViewport::setViewDirection(const OdGeVector3d& direction)
{
    // A zero vector gives no view plane to look onto.
    if (direction.isZeroLength())
        throw OdError(eInvalidInput);
    putVector(kMarker, 16, direction, kOrder);
}

void OdDbViewport::getFrozenLayerList(OdDbObjectIdArray& layers) const
{
    // The caller's array is replaced, not added to.
    layers.clear();
    // Runs until there is no further 331 group. A null id is passed over without ending the loop,
    // so the layers after it are still found: A, null, B gives A and B.
    for (int i = 0; findGroup(331, kMarker, i); ++i) {
        const OdDbObjectId id = getObjectId(kMarker, 331, i);
        if (!id.isNull())
            layers.append(id);
    }
}

double OdDbViewport::twistAngle() const
{
    return getAngle(kMarker, 51);
}

void OdDbViewport::setTwistAngle(double angle)
{
    // Stored in degrees, given in radians: pi is written as 180.
    putDouble(kMarker, 51, OdDbEntityUtil::toDegrees(angle), kOrder);
}

double OdDbViewport::lensLength() const
{
    return getDouble(kMarker, 42, 50.0);
}

void OdDbViewport::setLensLength(double length)
{
    if (!(length > 0.0))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 42, length, kOrder);
}

double OdDbViewport::customScale() const
{
    const double h = viewHeight();
    // A sheet height of 5 showing 100 model units gives 0.05. A stored view height that is not
    // positive gives 1 instead of a division by zero.
    return h > 0.0 ? height() / h : 1.0;
}

OdInt16 OdDbViewport::status() const
{
    return getInt16(kMarker, 68);
}

void OdDbViewport::setStatus(OdInt16 status)
{
    putInt16(kMarker, 68, status, kOrder);
}

bool OdDbViewport::isOn() const
{
    // Both places must agree: a status of 0 or the off bit is enough to hide the viewport.
    return status() != 0 && (getInt32(kMarker, 90) & kViewportOff) == 0;
}

void OdDbViewport::setOn()
{
    assertWriteEnabled();
    // A status other than 0 is kept, because it also orders the viewports.
    if (status() == 0)
        setStatus(1);
    putInt32(kMarker, 90, getInt32(kMarker, 90) & ~kViewportOff, kOrder);
}

void OdDbViewport::setOff()
{
    assertWriteEnabled();
    // The former status is overwritten: a viewport with status 3 that is switched off and on again
    // comes back with status 1.
    setStatus(0);
    putInt32(kMarker, 90, getInt32(kMarker, 90) | kViewportOff, kOrder);
}

bool OdDbViewport::isNonRectClipOn() const
{
    // The bit alone is not enough: without an entity to cut at, the viewport falls back to its
    // rectangle.
    return (getInt32(kMarker, 90) & kNonRectClip) != 0 && !nonRectClipEntityId().isNull();
}

OdDbObjectId OdDbViewport::nonRectClipEntityId() const
{
    return getObjectId(kMarker, 340);
}

OdInt16 OdDbViewport::number() const
{
    return getInt16(kMarker, 69);
}

void OdDbViewport::setNumber(OdInt16 number)
{
    putInt16(kMarker, 69, number, kOrder);
}

bool OdDbViewport::getCurvePath(OdDbCurvePath& path) const
{
    if (isNonRectClipOn())
        return false;
    const OdGePoint3d c = centerPoint();
    const double w = width() / 2.0, h = height() / 2.0;
    // Leaves the path untouched when there is no rectangle to draw; NaN sizes end here too.
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    // The corners run counter-clockwise from the lower left: centre (5, 5), width 4 and height 2
    // give (3, 4), (7, 4), (7, 6), (3, 6).
    const OdGePoint3d p[4] = {c + OdGeVector3d(-w, -h, 0.0), c + OdGeVector3d(w, -h, 0.0),
                              c + OdGeVector3d(w, h, 0.0), c + OdGeVector3d(-w, h, 0.0)};
    // The remainder takes the last piece from corner 3 back to corner 0, so the border really
    // closes before it is marked closed.
    for (int i = 0; i < 4; ++i)
        path.appendPiece(std::make_unique<OdGeLineSeg3d>(p[i], p[(i + 1) % 4]));
    path.setClosed(true);
    path.setPlane(OdGePlane(c, OdGeVector3d::kZAxis));
    return true;
}

// Gives the viewport's own rectangle even while the model is cut at another entity's outline.
OdResult OdDbViewport::getGeomExtents(OdGeExtents3d& extents) const
{
    const OdGePoint3d c = centerPoint();
    const OdGeVector3d half(width() / 2.0, height() / 2.0, 0.0);
    extents.set(c - half, c + half);
    return eOk;
}

OdResult OdDbViewport::transformBy(const OdGeMatrix3d& transform)
{
    // The scales are the lengths of the transformed x and y axes. A rotation gives 1 and 1, so
    // only the centre moves and the rectangle stays parallel to the sheet's axes.
    const double xScale = (transform * OdGeVector3d::kXAxis).length();
    const double yScale = (transform * OdGeVector3d::kYAxis).length();
    // Tested before the first write; otherwise setWidth or setHeight could throw with the centre
    // already moved.
    if (!(xScale > 0.0) || !(yScale > 0.0))
        return eCannotTransformByNonOrthoMatrix;
    assertWriteEnabled();
    setCenterPoint(transform * centerPoint());
    setWidth(width() * xScale);
    // The view height is left alone, so customScale follows the sheet: scaling by 2 doubles it.
    setHeight(height() * yScale);
    return eOk;
}
