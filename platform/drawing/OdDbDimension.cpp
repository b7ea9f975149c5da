/*
 * Stores each kind of dimension as DXF groups in marked sections and derives its measurement from
 * the definition points. The base class handles the common section, text, style and block, while
 * each subclass lists its own points through definitionPoints and works out its value in
 * computeMeasurement. Point setters go through setWorldPoint, which refreshes the stored
 * measurement in group 42. Transforming and changing the normal read the points in world
 * coordinates first, write the new normal, then write the points back, because some of them are
 * stored in the plane of the normal. Extents, snaps and curve paths come from the dimension's
 * block.
 */
#include "drawing/OdDbDimension.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdGePlane.h"

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbDimension)
ODDB_DEFINE_MEMBERS(OdDbRotatedDimension)
ODDB_DEFINE_MEMBERS(OdDbAlignedDimension)
ODDB_DEFINE_MEMBERS(OdDb2LineAngularDimension)
ODDB_DEFINE_MEMBERS(OdDb3PointAngularDimension)
ODDB_DEFINE_MEMBERS(OdDbRadialDimension)
ODDB_DEFINE_MEMBERS(OdDbDiametricDimension)
ODDB_DEFINE_MEMBERS(OdDbOrdinateDimension)

namespace {

// The order of group codes within the common section, handed to the put calls so that a group
// added later takes its usual place. The lists below do the same for the subclass sections.
const int kOrder[] = {280, 2, 3, 10, 11, 12, 70, 71, 72, 41, 42, 73, 74, 75, 1, 52, 53, 51, 210};
const int kAlignedOrder[] = {12, 13, 14, 50, 52};
const int kAngularOrder[] = {13, 14, 15, 16};
const int kRadialOrder[] = {15, 40};
const int kOrdinateOrder[] = {13, 14};

// Group 70 holds both the kind, in its low three bits, and the flags above them: an ordinate
// dimension along X with its own block is 6 + 64 + 32 = 102. Changes to a flag must therefore keep
// the other bits.
enum DimensionFlags { kTypeMask = 7, kOwnBlock = 32, kOrdinateX = 64, kUserTextPosition = 128 };
enum DimensionType { kRotated = 0, kAligned = 1, kAngular = 2, kDiameter = 3, kRadius = 4, kAngular3Point = 5, kOrdinate = 6 };

// Collects the entities before anything is done with them, so callers can change them without a
// block iterator still running. A block that cannot be opened gives an empty list, which callers
// treat as a dimension without graphics.
std::vector<OdDbEntityPtr> blockEntities(const OdDbObjectId& blockId, OdDb::OpenMode mode = OdDb::kForRead)
{
    std::vector<OdDbEntityPtr> result;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject());
    if (block.isNull())
        return result;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity(mode);
        if (!entity.isNull())
            result.push_back(entity);
    }
    return result;
}

// The angle carried by a transformation, in the plane of the new normal.
double turnedAngle(double angle, const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal,
                   const OdGeVector3d& newNormal)
{
    // The angle becomes a world direction in the old plane, is transformed as a vector, and is
    // read back in the new plane. With the normal along Z, 30 degrees under a quarter turn about Z
    // becomes 120 degrees.
    const OdGeVector3d dir = transform * OdDbEntityUtil::ocsDirection(angle, oldNormal);
    // A direction that collapses to nothing has no angle, so the old one is kept.
    return dir.isZeroLength() ? angle : OdDbEntityUtil::ocsAngle(dir, newNormal);
}

} // namespace

// ---- OdDbDimension ----

void OdDbDimension::composeDimension(OdDxfGroupList& groups, int type) const
{
    // Groups are added in the order of kOrder, and the common section stands before the marker of
    // the subclass, which the caller appends afterwards.
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromString(2, QString()));
    groups.push_back(OdDxfGroup::fromString(3, QStringLiteral("Standard")));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(11, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, type));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 5));
    groups.push_back(OdDxfGroup::fromDouble(42, 0.0));
    groups.push_back(OdDxfGroup::fromString(1, QString()));
}

void OdDbDimension::subSetDatabaseDefaults(OdDbDatabase* db)
{
    // Styles are kept by name, not by id. When the database's current style has no name, the
    // "Standard" written by composeDimension stays.
    const OdString style = OdDbEntityUtil::recordName(db->getDIMSTYLE());
    if (!style.isEmpty())
        putString(kMarker, 3, style, kOrder);
}

OdGePoint3d OdDbDimension::worldPoint(const char* marker, int code) const
{
    return getPoint3d(marker, code);
}

// Writes the coordinates as given. Points stored in the dimension's plane must be converted first,
// which setPointOf does.
void OdDbDimension::setWorldPoint(const char* marker, int code, const OdGePoint3d& point)
{
    // Each section's points keep the order files give them.
    const QLatin1String name(marker);
    if (name == QLatin1String(kMarker))
        putPoint(marker, code, point, kOrder);
    else if (name == QLatin1String(OdDbAlignedDimension::kAlignedMarker))
        putPoint(marker, code, point, kAlignedOrder);
    else if (name == QLatin1String(OdDbOrdinateDimension::kOrdinateMarker))
        putPoint(marker, code, point, kOrdinateOrder);
    else if (name == QLatin1String(OdDbRadialDimension::kRadialMarker)
             || name == QLatin1String(OdDbDiametricDimension::kDiametricMarker))
        putPoint(marker, code, point, kRadialOrder);
    else
        putPoint(marker, code, point, kAngularOrder);
    // Any point may affect the value, so group 42 is brought up to date after each write.
    updateMeasurement();
}

// In-plane points are stored relative to the axes of the current normal, so the result depends on
// which normal is set at the time of the call.
OdGePoint3d OdDbDimension::pointOf(const PointGroup& point) const
{
    const OdGePoint3d p = getPoint3d(point.marker, point.code);
    return point.inPlane ? OdDbEntityUtil::ocsToWcs(p, normal()) : p;
}

// The reverse of pointOf, also using the current normal: when the normal changes, it must be
// written before this is called.
void OdDbDimension::setPointOf(const PointGroup& point, const OdGePoint3d& world)
{
    setWorldPoint(point.marker, point.code, point.inPlane ? OdDbEntityUtil::wcsToOcs(world, normal()) : world);
}

// The list of points that setNormal, transformBy, extents and node snaps work through. Overrides
// call the base and add their own; a point left out would stay behind when the dimension is moved.
// The last member tells whether the point is stored in the dimension's plane.
void OdDbDimension::definitionPoints(std::vector<PointGroup>& points) const
{
    points.push_back({kMarker, 10, false});
    points.push_back({kMarker, 11, true});
}

void OdDbDimension::updateMeasurement()
{
    double value = 0.0;
    // When the points give no value, group 42 keeps what it had, and measurement() falls back on
    // it.
    if (computeMeasurement(value))
        putDouble(kMarker, 42, value, kOrder);
}

OdDbObjectId OdDbDimension::dimBlockId() const
{
    OdDbDatabase* db = database();
    const OdString name = getString(kMarker, 2);
    // The block is looked up by name at each call, so a dimension outside a database, or one with
    // an empty name, has none.
    return db && !name.isEmpty() ? OdDbEntityUtil::recordId(db->getBlockTableId(), name) : OdDbObjectId();
}

// Giving a block also sets the own-block flag, so transformBy will move that block's entities with
// the dimension. A null id clears both the name and the flag.
void OdDbDimension::setDimBlockId(const OdDbObjectId& blockId)
{
    const int flags = getInt16(kMarker, 70);
    if (blockId.isNull()) {
        putString(kMarker, 2, OdString(), kOrder);
        putInt16(kMarker, 70, flags & ~kOwnBlock, kOrder);
        return;
    }
    const OdString name = OdDbEntityUtil::recordName(blockId);
    // Checked before any write, so a refused block leaves name and flag as they were.
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    putString(kMarker, 2, name, kOrder);
    putInt16(kMarker, 70, flags | kOwnBlock, kOrder);
}

OdGePoint3d OdDbDimension::textPosition() const
{
    return pointOf({kMarker, 11, true});
}

// Moves the text point only. Whether the text counts as placed by the user is a separate flag, set
// by useSetTextPosition.
void OdDbDimension::setTextPosition(const OdGePoint3d& position)
{
    setPointOf({kMarker, 11, true}, position);
}

bool OdDbDimension::isUsingDefaultTextPosition() const
{
    // The flag marks a user position, so the default position is the flag being clear.
    return (getInt16(kMarker, 70) & kUserTextPosition) == 0;
}

void OdDbDimension::useSetTextPosition()
{
    putInt16(kMarker, 70, getInt16(kMarker, 70) | kUserTextPosition, kOrder);
}

void OdDbDimension::useDefaultTextPosition()
{
    putInt16(kMarker, 70, getInt16(kMarker, 70) & ~kUserTextPosition, kOrder);
}

OdString OdDbDimension::dimensionText() const
{
    return getString(kMarker, 1);
}

void OdDbDimension::setDimensionText(const OdString& text)
{
    putString(kMarker, 1, text, kOrder);
}

double OdDbDimension::textRotation() const
{
    return getAngle(kMarker, 53);
}

void OdDbDimension::setTextRotation(double angle)
{
    putOptionalAngle(kMarker, 53, angle, kOrder);
}

double OdDbDimension::horizontalRotation() const
{
    return getAngle(kMarker, 51);
}

void OdDbDimension::setHorizontalRotation(double angle)
{
    putOptionalAngle(kMarker, 51, angle, kOrder);
}

OdInt16 OdDbDimension::textAttachment() const
{
    return getInt16(kMarker, 71, 5);
}

void OdDbDimension::setTextAttachment(OdInt16 attachment)
{
    // Nine attachment points are allowed, 1 to 9; anything else is refused before the group is
    // written.
    if (attachment < 1 || attachment > 9)
        throw OdError(eInvalidInput);
    putInt16(kMarker, 71, attachment, kOrder);
}

OdGeVector3d OdDbDimension::normal() const
{
    return getNormal(kMarker);
}

// Turns the plane while the points stay where they are in the world. Going from normal (0,0,1) to
// (0,0,-1), a text point at world (1,2,3) is stored as (-1,2,-3) afterwards.
void OdDbDimension::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    // World positions must be taken while the old normal is still set; after putNormal the same
    // stored numbers would mean other places.
    std::vector<PointGroup> points;
    definitionPoints(points);
    std::vector<OdGePoint3d> world;
    for (const PointGroup& p : points)
        world.push_back(pointOf(p));
    putNormal(kMarker, normal, kOrder);
    // World-stored points need no rewriting. The text point is always in the list as an in-plane
    // one, so at least one write follows the new normal and refreshes the measurement.
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].inPlane)
            setPointOf(points[i], world[i]);
}

OdString OdDbDimension::dimensionStyleName() const
{
    return getString(kMarker, 3, OdString("Standard"));
}

OdDbObjectId OdDbDimension::dimensionStyle() const
{
    OdDbDatabase* db = database();
    return db ? OdDbEntityUtil::recordId(db->getDimStyleTableId(), dimensionStyleName()) : OdDbObjectId();
}

void OdDbDimension::setDimensionStyle(const OdDbObjectId& styleId)
{
    const OdString name = OdDbEntityUtil::recordName(styleId);
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    putString(kMarker, 3, name, kOrder);
}

// Judges the present points only: degenerate ones give an error here, where the other overload
// returns the stored group 42.
OdResult OdDbDimension::measurement(double& value) const
{
    return computeMeasurement(value) ? eOk : eDegenerateGeometry;
}

double OdDbDimension::measurement() const
{
    double value = 0.0;
    if (!computeMeasurement(value))
        value = getDouble(kMarker, 42);
    return value;
}

// Dimensions of these classes are never constraints, so both outputs are cleared as well.
bool OdDbDimension::isConstraintObject(bool& hasExpression, bool& isReferenceConstraint) const
{
    hasExpression = false;
    isReferenceConstraint = false;
    return false;
}

OdResult OdDbDimension::getGeomExtents(OdGeExtents3d& extents) const
{
    extents = OdGeExtents3d();
    for (const OdDbEntityPtr& e : blockEntities(dimBlockId())) {
        OdGeExtents3d part;
        // The block's entities are already in world coordinates, hence the identity matrix. An
        // entity without extents is passed over.
        if (OdDbBlockReference::transformedExtents(e.get(), OdGeMatrix3d::kIdentity, part) == eOk)
            extents.addExt(part);
    }
    if (extents.isValidExtents())
        return eOk;
    // Without usable graphics, the box of the definition points, text position included, stands in
    // for them.
    std::vector<PointGroup> points;
    definitionPoints(points);
    for (const PointGroup& p : points)
        extents.addPoint(pointOf(p));
    return eOk;
}

void OdDbDimension::transformAngles(const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal,
                                    const OdGeVector3d& newNormal, double)
{
    // These two angles are optional groups. They are turned only when present, so that a
    // transformation does not add them to a dimension that had none.
    if (findGroup(53, kMarker))
        setTextRotation(turnedAngle(textRotation(), transform, oldNormal, newNormal));
    if (findGroup(51, kMarker))
        setHorizontalRotation(turnedAngle(horizontalRotation(), transform, oldNormal, newNormal));
}

// Everything that depends on the old normal is read before the first write. The order after that
// matters too: normal, points, angles, block, measurement.
OdResult OdDbDimension::transformBy(const OdGeMatrix3d& transform)
{
    const OdGeVector3d oldNormal = normal();
    OdGeVector3d n;
    bool mirrored = false;
    // A matrix that does not keep the plane's geometry is refused here, before anything has
    // changed.
    if (!OdDbEntityUtil::transformNormal(transform, oldNormal, n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    OdGeVector3d xAxis, yAxis;
    OdGeMatrix3d::planeAxes(oldNormal, xAxis, yAxis);
    // The two unit axes span a square of area 1; the root of its transformed area is the length
    // scale in the plane. A uniform scale by 2 gives area 4 and so 2. Subclasses use it for leader
    // lengths.
    const double scale = std::sqrt((transform * xAxis).crossProduct(transform * yAxis).length());
    std::vector<PointGroup> points;
    definitionPoints(points);
    std::vector<OdGePoint3d> world;
    for (const PointGroup& p : points)
        world.push_back(transform * pointOf(p));
    assertWriteEnabled();
    putNormal(kMarker, n, kOrder);
    // Unlike setNormal, this writes all the points, because world-stored ones have moved as well.
    for (size_t i = 0; i < points.size(); ++i)
        setPointOf(points[i], world[i]);
    transformAngles(transform, oldNormal, n, scale);
    // A block that only this dimension uses moves with it.
    if (getInt16(kMarker, 70) & kOwnBlock)
        for (const OdDbEntityPtr& e : blockEntities(dimBlockId(), OdDb::kForWrite))
            e->transformBy(transform);
    // The point writes above measured with the old rotation still in place. For a rotated
    // dimension of 10 along X under a quarter turn, they gave 0, as the points then lay along Y;
    // with the angle now 90 degrees the value is 10 again.
    updateMeasurement();
    return eOk;
}

OdResult OdDbDimension::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark,
                                       const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                       const OdGeMatrix3d& viewXform, OdGePoint3dArray& snapPoints) const
{
    // Node snaps are the definition points without the text position (11), which is not a point
    // being measured. Other modes ask the block's entities, each adding to the same array.
    if (osnapMode == OdDb::kOsModeNode) {
        std::vector<PointGroup> points;
        definitionPoints(points);
        for (const PointGroup& p : points)
            if (!(p.marker == kMarker && p.code == 11))
                snapPoints.append(pointOf(p));
        return eOk;
    }
    for (const OdDbEntityPtr& e : blockEntities(dimBlockId()))
        e->getOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
    return eOk;
}

OdResult OdDbDimension::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    // The plane passes through point 10, which each kind of dimension has, whatever it stands for
    // there.
    plane.set(pointOf({kMarker, 10, false}), normal());
    planarity = OdDb::kPlanar;
    return eOk;
}

bool OdDbDimension::getCurvePath(OdDbCurvePath& path) const
{
    for (const OdDbEntityPtr& e : blockEntities(dimBlockId())) {
        OdDbCurvePath part;
        if (e->getCurvePath(part) && !part.isEmpty())
            path.appendPath(std::move(part));
    }
    // Parts are appended to what the caller passed in, so the answer is true as well when the path
    // already held something.
    return !path.isEmpty();
}

// ---- OdDbLinearDimensionPoints ----

void OdDbLinearDimensionPoints::composeLinear(OdDxfGroupList& groups, int type) const
{
    // Shared by rotated and aligned dimensions, which both keep their two measured points in the
    // aligned section.
    composeDimension(groups, type);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kAlignedMarker)));
    groups.push_back(OdDxfGroup::fromPoint(13, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(14, 0.0, 0.0, 0.0));
}

void OdDbLinearDimensionPoints::definitionPoints(std::vector<PointGroup>& points) const
{
    OdDbDimension::definitionPoints(points);
    points.push_back({kAlignedMarker, 13, false});
    points.push_back({kAlignedMarker, 14, false});
}

OdGePoint3d OdDbLinearDimensionPoints::xLine1Point() const { return worldPoint(kAlignedMarker, 13); }
void OdDbLinearDimensionPoints::setXLine1Point(const OdGePoint3d& point) { setWorldPoint(kAlignedMarker, 13, point); }
OdGePoint3d OdDbLinearDimensionPoints::xLine2Point() const { return worldPoint(kAlignedMarker, 14); }
void OdDbLinearDimensionPoints::setXLine2Point(const OdGePoint3d& point) { setWorldPoint(kAlignedMarker, 14, point); }
// The dimension line point is group 10 of the common section, so it has a different marker from
// the two points above.
OdGePoint3d OdDbLinearDimensionPoints::dimLinePoint() const { return worldPoint(kMarker, 10); }
void OdDbLinearDimensionPoints::setDimLinePoint(const OdGePoint3d& point) { setWorldPoint(kMarker, 10, point); }

double OdDbLinearDimensionPoints::oblique() const
{
    return getAngle(kAlignedMarker, 52);
}

void OdDbLinearDimensionPoints::setOblique(double angle)
{
    putOptionalAngle(kAlignedMarker, 52, angle, kAlignedOrder);
}

// ---- OdDbRotatedDimension ----

void OdDbRotatedDimension::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeLinear(groups, kRotated);
    // The rotation has to come before the rotated marker, because rotation() looks for it in the
    // aligned section.
    groups.push_back(OdDxfGroup::fromDouble(50, 0.0));
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kRotatedMarker)));
}

double OdDbRotatedDimension::rotation() const
{
    return getAngle(kAlignedMarker, 50);
}

void OdDbRotatedDimension::setRotation(double angle)
{
    // Callers use radians, the group holds degrees: a rotation of pi/2 is stored as 90.
    putDouble(kAlignedMarker, 50, OdDbEntityUtil::toDegrees(OdDbEntityUtil::normalizeAngle(angle)), kAlignedOrder);
    // The distance is measured along this direction, so the value changes with it even though no
    // point has moved.
    updateMeasurement();
}

// Projects the line between the points onto the dimension direction. From (0,0) to (3,4) this
// gives 3 at rotation 0 and 4 at 90 degrees, where an aligned dimension gives 5. The absolute
// value makes the order of the points irrelevant.
bool OdDbRotatedDimension::computeMeasurement(double& value) const
{
    const OdGeVector3d dir = OdDbEntityUtil::ocsDirection(rotation(), normal());
    value = std::fabs((xLine2Point() - xLine1Point()).dotProduct(dir));
    return true;
}

void OdDbRotatedDimension::transformAngles(const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal,
                                           const OdGeVector3d& newNormal, double scale)
{
    OdDbDimension::transformAngles(transform, oldNormal, newNormal, scale);
    // Written directly rather than through setRotation, since transformBy measures once more at
    // the end. Group 50 is written even when it was missing.
    putDouble(kAlignedMarker, 50,
              OdDbEntityUtil::toDegrees(turnedAngle(rotation(), transform, oldNormal, newNormal)), kAlignedOrder);
}

// ---- OdDbAlignedDimension ----

void OdDbAlignedDimension::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeLinear(groups, kAligned);
}

bool OdDbAlignedDimension::computeMeasurement(double& value) const
{
    value = xLine1Point().distanceTo(xLine2Point());
    return true;
}

// ---- OdDb2LineAngularDimension ----

void OdDb2LineAngularDimension::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeDimension(groups, kAngular);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kAngularMarker)));
    for (int code = 13; code <= 16; ++code)
        groups.push_back(OdDxfGroup::fromPoint(code, 0.0, 0.0, 0.0));
}

// Four points stand here, but the end of the second line is group 10 of the common section. Only
// the arc point (16) is stored in the dimension's plane.
void OdDb2LineAngularDimension::definitionPoints(std::vector<PointGroup>& points) const
{
    OdDbDimension::definitionPoints(points);
    points.push_back({kAngularMarker, 13, false});
    points.push_back({kAngularMarker, 14, false});
    points.push_back({kAngularMarker, 15, false});
    points.push_back({kAngularMarker, 16, true});
}

OdGePoint3d OdDb2LineAngularDimension::xLine1Start() const { return worldPoint(kAngularMarker, 13); }
void OdDb2LineAngularDimension::setXLine1Start(const OdGePoint3d& point) { setWorldPoint(kAngularMarker, 13, point); }
OdGePoint3d OdDb2LineAngularDimension::xLine1End() const { return worldPoint(kAngularMarker, 14); }
void OdDb2LineAngularDimension::setXLine1End(const OdGePoint3d& point) { setWorldPoint(kAngularMarker, 14, point); }
OdGePoint3d OdDb2LineAngularDimension::xLine2Start() const { return worldPoint(kAngularMarker, 15); }
void OdDb2LineAngularDimension::setXLine2Start(const OdGePoint3d& point) { setWorldPoint(kAngularMarker, 15, point); }
OdGePoint3d OdDb2LineAngularDimension::xLine2End() const { return worldPoint(kMarker, 10); }
void OdDb2LineAngularDimension::setXLine2End(const OdGePoint3d& point) { setWorldPoint(kMarker, 10, point); }
OdGePoint3d OdDb2LineAngularDimension::arcPoint() const { return pointOf({kAngularMarker, 16, true}); }
void OdDb2LineAngularDimension::setArcPoint(const OdGePoint3d& point) { setPointOf({kAngularMarker, 16, true}, point); }

bool OdDb2LineAngularDimension::computeMeasurement(double& value) const
{
    const OdGeVector3d a = xLine1End() - xLine1Start(), b = xLine2End() - xLine2Start();
    // A line with coinciding ends has no direction, so there is no angle and the stored value is
    // left alone.
    if (a.isZeroLength() || b.isZeroLength())
        return false;
    // The angle between the two directions lies from 0 to pi, and it depends on which end of a
    // line is its start: reversing one line turns 60 degrees into 120. The arc point takes no
    // part.
    value = a.angleTo(b);
    return true;
}

// ---- OdDb3PointAngularDimension ----

void OdDb3PointAngularDimension::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeDimension(groups, kAngular3Point);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kAngularMarker)));
    for (int code = 13; code <= 15; ++code)
        groups.push_back(OdDxfGroup::fromPoint(code, 0.0, 0.0, 0.0));
}

void OdDb3PointAngularDimension::definitionPoints(std::vector<PointGroup>& points) const
{
    OdDbDimension::definitionPoints(points);
    points.push_back({kAngularMarker, 13, false});
    points.push_back({kAngularMarker, 14, false});
    points.push_back({kAngularMarker, 15, false});
}

// Here the arc point is group 10 in world coordinates, unlike the two-line dimension, which keeps
// it in group 16 in the plane.
OdGePoint3d OdDb3PointAngularDimension::arcPoint() const { return worldPoint(kMarker, 10); }
void OdDb3PointAngularDimension::setArcPoint(const OdGePoint3d& point) { setWorldPoint(kMarker, 10, point); }
OdGePoint3d OdDb3PointAngularDimension::xLine1Point() const { return worldPoint(kAngularMarker, 13); }
void OdDb3PointAngularDimension::setXLine1Point(const OdGePoint3d& point) { setWorldPoint(kAngularMarker, 13, point); }
OdGePoint3d OdDb3PointAngularDimension::xLine2Point() const { return worldPoint(kAngularMarker, 14); }
void OdDb3PointAngularDimension::setXLine2Point(const OdGePoint3d& point) { setWorldPoint(kAngularMarker, 14, point); }
OdGePoint3d OdDb3PointAngularDimension::centerPoint() const { return worldPoint(kAngularMarker, 15); }
void OdDb3PointAngularDimension::setCenterPoint(const OdGePoint3d& point) { setWorldPoint(kAngularMarker, 15, point); }

bool OdDb3PointAngularDimension::computeMeasurement(double& value) const
{
    const OdGePoint3d c = centerPoint();
    const OdGeVector3d a = xLine1Point() - c, b = xLine2Point() - c;
    // A measured point lying on the centre gives no direction to measure from.
    if (a.isZeroLength() || b.isZeroLength())
        return false;
    const OdGeVector3d n = normal();
    // Angles run counter-clockwise about the normal from the first point. With the second at 90
    // degrees, an arc point at 45 gives 90, and one at 200 gives 360 - 90 = 270. An arc point on
    // the centre cannot choose a side, so the plain sweep is taken.
    const double sweep = a.angleTo(b, n);
    const OdGeVector3d arc = arcPoint() - c;
    // The side of the arc point decides between the angle and its complement.
    value = arc.isZeroLength() || a.angleTo(arc, n) <= sweep ? sweep : 2.0 * M_PI - sweep;
    return true;
}

// ---- OdDbRadialDimension ----

void OdDbRadialDimension::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeDimension(groups, kRadius);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kRadialMarker)));
    groups.push_back(OdDxfGroup::fromPoint(15, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 0.0));
}

void OdDbRadialDimension::definitionPoints(std::vector<PointGroup>& points) const
{
    OdDbDimension::definitionPoints(points);
    points.push_back({kRadialMarker, 15, false});
}

OdGePoint3d OdDbRadialDimension::center() const { return worldPoint(kMarker, 10); }
void OdDbRadialDimension::setCenter(const OdGePoint3d& point) { setWorldPoint(kMarker, 10, point); }
OdGePoint3d OdDbRadialDimension::chordPoint() const { return worldPoint(kRadialMarker, 15); }
void OdDbRadialDimension::setChordPoint(const OdGePoint3d& point) { setWorldPoint(kRadialMarker, 15, point); }

double OdDbRadialDimension::leaderLength() const
{
    return getDouble(kRadialMarker, 40);
}

void OdDbRadialDimension::setLeaderLength(double length)
{
    // The leader length plays no part in the measured value, so nothing is measured again here.
    putDouble(kRadialMarker, 40, length, kRadialOrder);
}

bool OdDbRadialDimension::computeMeasurement(double& value) const
{
    // The distance from the centre (10) to the point on the curve (15), so the value is the
    // radius: centre (0,0) and chord point (5,0) give 5.
    value = center().distanceTo(chordPoint());
    return true;
}

void OdDbRadialDimension::transformAngles(const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal,
                                          const OdGeVector3d& newNormal, double scale)
{
    OdDbDimension::transformAngles(transform, oldNormal, newNormal, scale);
    // A length does not follow from the transformed points, so it is scaled by the factor
    // transformBy found for the plane.
    setLeaderLength(leaderLength() * scale);
}

// ---- OdDbDiametricDimension ----

void OdDbDiametricDimension::composeDefaultGroups(OdDxfGroupList& groups) const
{
    composeDimension(groups, kDiameter);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kDiametricMarker)));
    groups.push_back(OdDxfGroup::fromPoint(15, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 0.0));
}

void OdDbDiametricDimension::definitionPoints(std::vector<PointGroup>& points) const
{
    OdDbDimension::definitionPoints(points);
    points.push_back({kDiametricMarker, 15, false});
}

OdGePoint3d OdDbDiametricDimension::chordPoint() const { return worldPoint(kDiametricMarker, 15); }
void OdDbDiametricDimension::setChordPoint(const OdGePoint3d& point) { setWorldPoint(kDiametricMarker, 15, point); }
OdGePoint3d OdDbDiametricDimension::farChordPoint() const { return worldPoint(kMarker, 10); }
void OdDbDiametricDimension::setFarChordPoint(const OdGePoint3d& point) { setWorldPoint(kMarker, 10, point); }

double OdDbDiametricDimension::leaderLength() const
{
    return getDouble(kDiametricMarker, 40);
}

void OdDbDiametricDimension::setLeaderLength(double length)
{
    putDouble(kDiametricMarker, 40, length, kRadialOrder);
}

bool OdDbDiametricDimension::computeMeasurement(double& value) const
{
    // Groups 15 and 10 are opposite ends here, so the distance is already the diameter: (5,0) and
    // (-5,0) give 10.
    value = chordPoint().distanceTo(farChordPoint());
    return true;
}

void OdDbDiametricDimension::transformAngles(const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal,
                                             const OdGeVector3d& newNormal, double scale)
{
    OdDbDimension::transformAngles(transform, oldNormal, newNormal, scale);
    setLeaderLength(leaderLength() * scale);
}

// ---- OdDbOrdinateDimension ----

void OdDbOrdinateDimension::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // The type is written without the X flag, so a new ordinate dimension measures along Y until
    // useXAxis is called.
    composeDimension(groups, kOrdinate);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kOrdinateMarker)));
    groups.push_back(OdDxfGroup::fromPoint(13, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(14, 0.0, 0.0, 0.0));
}

void OdDbOrdinateDimension::definitionPoints(std::vector<PointGroup>& points) const
{
    OdDbDimension::definitionPoints(points);
    points.push_back({kOrdinateMarker, 13, false});
    points.push_back({kOrdinateMarker, 14, false});
}

bool OdDbOrdinateDimension::isUsingXAxis() const
{
    return (getInt16(kMarker, 70) & kOrdinateX) != 0;
}

void OdDbOrdinateDimension::useXAxis()
{
    // Only the axis bit changes, leaving the type and the other flags in group 70; the value is
    // then measured along the other axis.
    putInt16(kMarker, 70, getInt16(kMarker, 70) | kOrdinateX, kOrder);
    updateMeasurement();
}

void OdDbOrdinateDimension::useYAxis()
{
    putInt16(kMarker, 70, getInt16(kMarker, 70) & ~kOrdinateX, kOrder);
    updateMeasurement();
}

OdGePoint3d OdDbOrdinateDimension::origin() const { return worldPoint(kMarker, 10); }
void OdDbOrdinateDimension::setOrigin(const OdGePoint3d& point) { setWorldPoint(kMarker, 10, point); }
OdGePoint3d OdDbOrdinateDimension::definingPoint() const { return worldPoint(kOrdinateMarker, 13); }
void OdDbOrdinateDimension::setDefiningPoint(const OdGePoint3d& point) { setWorldPoint(kOrdinateMarker, 13, point); }
OdGePoint3d OdDbOrdinateDimension::leaderEndPoint() const { return worldPoint(kOrdinateMarker, 14); }
void OdDbOrdinateDimension::setLeaderEndPoint(const OdGePoint3d& point) { setWorldPoint(kOrdinateMarker, 14, point); }

// Takes the offset from origin to defining point along one axis of the dimension's plane. With the
// normal along Z, origin (2,1) and point (7,4) give 5 for X and 3 for Y. The sign is dropped, and
// the leader end does not matter.
bool OdDbOrdinateDimension::computeMeasurement(double& value) const
{
    OdGeVector3d xAxis, yAxis;
    OdGeMatrix3d::planeAxes(normal(), xAxis, yAxis);
    const OdGeVector3d d = definingPoint() - origin();
    value = std::fabs(d.dotProduct(isUsingXAxis() ? xAxis : yAxis));
    return true;
}
