/*
 * Shows a block's entities at a place in the drawing, once or as a grid of rows and columns. The
 * block name, insertion point, scales, angle and normal are kept as coded groups; blockTransform()
 * composes a matrix from them and placeBy() splits a matrix back into them. Extents, curves and
 * snap points go through the virtual placements(), so the grid class mainly supplies more
 * matrices. The insertion point is stored in the coordinate system of the normal, so the normal
 * has to be written before the point. Attributes are separate entities already in place, and are
 * moved and measured apart from the block's contents.
 */
#include "drawing/OdDbBlockReference.h"

#include <iterator>

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdDbMInsertBlock.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdError.h"
#include "drawing/OdGePlane.h"

#include <algorithm>
#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbBlockReference)
ODDB_DEFINE_MEMBERS(OdDbMInsertBlock)

namespace {

// Sequence of the group codes under the reference's marker. The setters pass it when they write
// and groupOrder() hands it out, so both follow one list; 70, 71, 44 and 45 belong to the grid.
const int kOrder[] = {66, 2, 10, 41, 42, 43, 50, 70, 71, 44, 45, 210};
// Blocks that (wrongly) contain themselves stop here.
const int kMaxDepth = 16;

bool viewDirection(const OdGeMatrix3d& viewXform, OdGeVector3d& dir)
{
    // Carries the eye's z axis back into the world; an identity view gives (0, 0, 1). A view
    // matrix without an inverse has no direction, and the caller then snaps without one.
    OdGeMatrix3d eyeToWorld;
    if (!viewXform.inverse(eyeToWorld, 1e-12))
        return false;
    dir = (eyeToWorld * OdGeVector3d::kZAxis).normal();
    return !dir.isZeroLength();
}

// Snap modes whose points move with the block (ends, centers...); the
// others depend on the pick point and are found on the placed curves.
bool movesWithBlock(OdDb::OsnapMode mode)
{
    return mode == OdDb::kOsModeEnd || mode == OdDb::kOsModeMid || mode == OdDb::kOsModeCen
           || mode == OdDb::kOsModeNode || mode == OdDb::kOsModeQuad || mode == OdDb::kOsModeIns;
}

// The entities of the block that a reference shows, open for read: not the
// erased ones, and not the attribute definitions, whose attributes stand in
// for them (but constant ones, which have none).
std::vector<OdDbEntityPtr> blockEntities(const OdDbObjectId& blockId)
{
    std::vector<OdDbEntityPtr> result;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject());
    // An unknown block gives an empty list, so a reference to it has no contents rather than
    // raising an error.
    if (block.isNull())
        return result;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (entity.isNull())
            continue;
        const OdDbAttributeDefinition* def = dynamic_cast<const OdDbAttributeDefinition*>(entity.get());
        if (def && !def->isConstant())
            continue;
        result.push_back(entity);
    }
    return result;
}

OdGePoint3d blockOrigin(const OdDbObjectId& blockId)
{
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject());
    // An unknown block counts as having the default origin, so blockTransform() still gives a
    // matrix.
    return block.isNull() ? OdGePoint3d() : block->origin();
}

} // namespace

void OdDbBlockReference::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(referenceMarker())));
    // The name starts empty, to be filled by setBlockTableRecord(). Scales are not composed,
    // because scaleFactors() reads 1.0 for a missing 41, 42 or 43.
    groups.push_back(OdDxfGroup::fromString(2, QString()));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
}

OdDbObject::GroupOrder OdDbBlockReference::groupOrder(const QString& marker) const
{
    if (marker == QLatin1String(referenceMarker()))
        return {kOrder, std::size(kOrder)};
    return OdDbEntity::groupOrder(marker);
}

OdString OdDbBlockReference::blockName() const
{
    return getString(referenceMarker(), 2);
}

OdDbObjectId OdDbBlockReference::blockTableRecord() const
{
    OdDbDatabase* db = database();
    // The block is looked up by name on each call, in the reference's own database; without a
    // database the result is a null id.
    return db ? OdDbEntityUtil::recordId(db->getBlockTableId(), blockName()) : OdDbObjectId();
}

void OdDbBlockReference::setBlockTableRecord(const OdDbObjectId& blockId)
{
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject());
    if (block.isNull())
        throw OdError(eInvalidInput);
    // Only the name is stored, not the id, so blockTableRecord() later searches this reference's
    // database for it.
    putString(referenceMarker(), 2, block->getName(), kOrder);
}

OdGePoint3d OdDbBlockReference::position() const
{
    return getOcsPoint(referenceMarker(), 10, normal());
}

void OdDbBlockReference::setPosition(const OdGePoint3d& position)
{
    // The conversion uses the normal as it is now, so a new normal must be in place before this
    // call.
    putPoint(referenceMarker(), 10, OdDbEntityUtil::wcsToOcs(position, normal()), kOrder);
}

OdGeScale3d OdDbBlockReference::scaleFactors() const
{
    const char* m = referenceMarker();
    return OdGeScale3d(getDouble(m, 41, 1.0), getDouble(m, 42, 1.0), getDouble(m, 43, 1.0));
}

void OdDbBlockReference::setScaleFactors(const OdGeScale3d& scale)
{
    // A zero scale would flatten the block and leave blockTransform() without an inverse, which
    // snapping needs. Negative scales are allowed and mean a mirror.
    if (scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0)
        throw OdError(eInvalidInput);
    const char* m = referenceMarker();
    putOptionalDouble(m, 41, scale.sx, 1.0, kOrder);
    putOptionalDouble(m, 42, scale.sy, 1.0, kOrder);
    putOptionalDouble(m, 43, scale.sz, 1.0, kOrder);
}

double OdDbBlockReference::rotation() const
{
    return getAngle(referenceMarker(), 50);
}

void OdDbBlockReference::setRotation(double angle)
{
    putOptionalAngle(referenceMarker(), 50, OdDbEntityUtil::normalizeAngle(angle), kOrder);
}

OdGeVector3d OdDbBlockReference::normal() const
{
    return getNormal(referenceMarker());
}

void OdDbBlockReference::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    // Group 10 is relative to the normal, so the world position is read under the old normal and
    // written again under the new one. Otherwise the block would jump when its normal changes.
    const OdGePoint3d p = position();
    putNormal(referenceMarker(), normal, kOrder);
    setPosition(p);
}

OdGeMatrix3d OdDbBlockReference::blockTransform() const
{
    const OdGeScale3d s = scaleFactors();
    // The raw stored point, not position(): planeToWorld() below already takes it to the world,
    // and position() would convert it twice.
    const OdGePoint3d ocs = getPoint3d(referenceMarker(), 10);
    // The factors act on a block point from the last to the first. With origin (1,0,0), scale 2, a
    // quarter turn, insertion at (10,0,0) and normal Z, the point (3,0,0) becomes (2,0,0),
    // (4,0,0), (0,4,0) and at last (10,4,0).
    OdGeMatrix3d m = OdGeMatrix3d::planeToWorld(normal());
    m *= OdGeMatrix3d::translation(ocs.asVector());
    m *= OdGeMatrix3d::rotation(rotation(), OdGeVector3d::kZAxis);
    m *= OdGeMatrix3d().setToScaling(OdGeVector3d(s.sx, s.sy, s.sz));
    m *= OdGeMatrix3d::translation(-blockOrigin(blockTableRecord()).asVector());
    return m;
}

OdResult OdDbBlockReference::setBlockTransform(const OdGeMatrix3d& transform)
{
    // The present normal picks the side, so a matrix that mirrors within the plane leaves the
    // normal alone.
    return placeBy(transform, normal());
}

OdResult OdDbBlockReference::placeBy(const OdGeMatrix3d& transform, const OdGeVector3d& nearNormal)
{
    // The linear part is planeToWorld(n) * rotation * scale.
    const OdGeVector3d x = transform * OdGeVector3d::kXAxis;
    // The images of the unit axes are the columns of the linear part; translation does not affect
    // vectors.
    const OdGeVector3d y = transform * OdGeVector3d::kYAxis;
    const OdGeVector3d z = transform * OdGeVector3d::kZAxis;
    OdGeVector3d n = x.crossProduct(y);
    if (n.length() <= 1e-300 || transform.isSingular())
        return eCannotTransformByNonOrthoMatrix;
    n.normalize();
    // Keep the side of the given normal; a mirror then shows as a negative
    // y scale.
    if (n.dotProduct(nearNormal) < 0.0)
        n = -n;
    // The angle is measured from the axes that planeAxes() gives for n, the system in which the
    // rotation is stored.
    OdGeVector3d ax, ay;
    OdGeMatrix3d::planeAxes(n, ax, ay);
    const double r = std::atan2(x.dotProduct(ay), x.dotProduct(ax));
    // sx is a length and so is not negative; a mirror shows up in the signs of sy and sz. For x to
    // -x with normal Z, ax = X and ay = Y, r is half a turn, sx is 1, yDir is -Y and sy is -1.
    const double sx = std::hypot(x.dotProduct(ax), x.dotProduct(ay));
    const OdGeVector3d yDir = ax * -std::sin(r) + ay * std::cos(r);
    const double sy = y.dotProduct(yDir);
    const double sz = z.dotProduct(n);
    if (sx == 0.0 || sy == 0.0 || sz == 0.0)
        return eCannotTransformByNonOrthoMatrix;
    // The insertion point is where the block's origin lands, because blockTransform() subtracts
    // that origin first.
    const OdGePoint3d base = transform * blockOrigin(blockTableRecord());
    // All refusals come before this line, so a rejected matrix leaves the groups as they were. The
    // normal goes first, since setPosition() converts with it.
    assertWriteEnabled();
    putNormal(referenceMarker(), n, kOrder);
    setPosition(base);
    setRotation(r);
    setScaleFactors(OdGeScale3d(sx, sy, sz));
    return eOk;
}

OdSmartPtr<OdDbObjectIterator> OdDbBlockReference::attributeIterator() const
{
    return OdDbEntityUtil::subentityIterator(this);
}

OdDbObjectId OdDbBlockReference::appendAttribute(OdDbAttribute* attribute)
{
    if (!attribute)
        throw OdError(eNullEntityPointer);
    const OdDbObjectId id = appendSubentity(attribute);
    // In DXF this flag announces that attributes follow the insert. It is set after the append, so
    // an append that throws does not leave it behind.
    putInt16(referenceMarker(), 66, 1, kOrder);
    return id;
}

OdDbObjectPtr OdDbBlockReference::openSequenceEnd(OdDb::OpenMode mode) const
{
    return sequenceEndId().openObject(mode);
}

std::vector<OdGeMatrix3d> OdDbBlockReference::placements() const
{
    // One copy here; the grid class returns one matrix for each cell. The first must be
    // blockTransform() itself, as transformedExtents() measures the other copies from it.
    return {blockTransform()};
}

OdResult OdDbBlockReference::transformedExtents(const OdDbEntity* entity, const OdGeMatrix3d& transform,
                                                OdGeExtents3d& extents, int depth)
{
    extents = OdGeExtents3d();
    if (const OdDbBlockReference* ref = dynamic_cast<const OdDbBlockReference*>(entity)) {
        // A block that contains itself is expanded at depths 0 to 15; at 16 the part is refused
        // and its caller leaves it out.
        if (depth >= kMaxDepth)
            return eInvalidExtents;
        const std::vector<OdGeMatrix3d> placements = ref->placements();
        for (const OdGeMatrix3d& placement : placements) {
            for (const OdDbEntityPtr& e : blockEntities(ref->blockTableRecord())) {
                OdGeExtents3d part;
                // The placement acts first, then the transform of the reference around it, so
                // nested blocks multiply up level by level. A part without extents is skipped and
                // does not spoil the whole.
                if (transformedExtents(e.get(), transform * placement, part, depth + 1) == eOk)
                    extents.addExt(part);
            }
        }
        // Attributes stand at the first copy; a multiple insert repeats them
        // at every copy.
        const OdGeMatrix3d fromFirst = placements.empty() ? OdGeMatrix3d() : placements.front().inverse();
        for (const OdDbObjectId& id : ref->subentityIds()) {
            OdDbAttributePtr attribute = OdDbAttribute::cast(id.openObject());
            // Hidden attributes do not widen the box.
            if (attribute.isNull() || attribute->isInvisible())
                continue;
            // Attributes are stored where they stand, so the first copy needs no placement. The
            // others get the step from the first cell: with columns 10 apart, placements[2] *
            // fromFirst is a shift of 20. The minimum of 1 keeps attributes counted even if there
            // are no placements.
            for (size_t k = 0; k < std::max<size_t>(placements.size(), 1); ++k) {
                OdGeExtents3d part;
                const OdGeMatrix3d copy = k == 0 ? transform : transform * placements[k] * fromFirst;
                if (transformedExtents(attribute.get(), copy, part, depth + 1) == eOk)
                    extents.addExt(part);
            }
        }
        return extents.isValidExtents() ? eOk : eInvalidExtents;
    }
    // Corners are moved before they are boxed, which keeps the box tight. A text 10 by 2 standing
    // at 45 degrees and turned back gives 10 by 2; turning its upright box, about 8.49 square,
    // would give 12 by 12.
    OdGePoint3dArray corners;
    if (const OdDbText* text = dynamic_cast<const OdDbText*>(entity))
        text->getBoundingPoints(corners);
    else if (const OdDbMText* mtext = dynamic_cast<const OdDbMText*>(entity))
        mtext->getBoundingPoints(corners);
    if (!corners.isEmpty()) {
        for (const OdGePoint3d& p : corners)
            extents.addPoint(transform * p);
        return eOk;
    }
    OdDbCurvePath path;
    // Curves are also moved before they are measured. Unbounded ones have no finite box of their
    // own and are left to getGeomExtents() below.
    if (entity->getCurvePath(path) && path.isBounded()) {
        path.transformBy(transform);
        extents = path.extents();
        return extents.isValidExtents() ? eOk : eInvalidExtents;
    }
    // The last resort boxes first and transforms the box, so under a rotation the result can be
    // larger than the entity.
    const OdResult res = entity->getGeomExtents(extents);
    if (res == eOk)
        extents.transformBy(transform);
    return res;
}

OdResult OdDbBlockReference::contentExtents(OdGeExtents3d& extents, int depth) const
{
    return transformedExtents(this, OdGeMatrix3d::kIdentity, extents, depth);
}

OdResult OdDbBlockReference::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    // When the hook answers, its result and extents stand, and the contents are not measured.
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    return contentExtents(extents, 0);
}

OdResult OdDbBlockReference::transformBy(const OdGeMatrix3d& transform)
{
    // Only numbers and points change, as a rule: on the packed groups.
    OdResult packed = eOk;
    // When this returns true the change is done, with its result in packed. The call inside is
    // qualified so that a grid insert's override is not entered again, which would adjust its
    // spacings twice.
    if (this->changePackedGroups([&] { return OdDbBlockReference::transformBy(transform); }, packed))
        return packed;
    // The transformed normal picks the side. After half a turn about X, normal Z becomes -Z and
    // the scales stay positive; with the old normal the same turn would be stored as negative y
    // and z scales.
    const OdResult res = placeBy(transform * blockTransform(), transform * normal());
    if (res != eOk)
        return res;
    // The attributes do not hang on the block transform, so they are moved one by one, and only
    // once the reference itself has accepted the matrix.
    for (const OdDbObjectId& id : subentityIds()) {
        OdDbAttributePtr attribute = OdDbAttribute::cast(id.openObject(OdDb::kForWrite));
        if (!attribute.isNull())
            attribute->transformBy(transform);
    }
    return eOk;
}

bool OdDbBlockReference::getCurvePath(OdDbCurvePath& path) const
{
    for (const OdGeMatrix3d& placement : placements()) {
        // The entities are asked again for each placement, because part is moved in place and then
        // given away. Nested references answer through their own getCurvePath().
        for (const OdDbEntityPtr& e : blockEntities(blockTableRecord())) {
            OdDbCurvePath part;
            if (!e->getCurvePath(part) || part.isEmpty())
                continue;
            part.transformBy(placement);
            path.appendPath(std::move(part));
        }
    }
    // Curves are added to what path already holds, so the answer is about the whole path, not just
    // this reference's share.
    return !path.isEmpty();
}

OdResult OdDbBlockReference::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark,
                                            const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                            const OdGeMatrix3d& viewXform, OdGePoint3dArray& snapPoints) const
{
    if (osnapMode == OdDb::kOsModeIns) {
        // Each placement takes the block's origin to that copy's insertion point, so a grid of 3
        // columns and 2 rows gives six points.
        for (const OdGeMatrix3d& placement : placements())
            snapPoints.append(placement * blockOrigin(blockTableRecord()));
        for (const OdDbObjectId& id : subentityIds()) {
            OdDbAttributePtr attribute = OdDbAttribute::cast(id.openObject());
            if (!attribute.isNull() && !attribute->isInvisible())
                attribute->getOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
        }
        return eOk;
    }
    if (movesWithBlock(osnapMode)) {
        for (const OdGeMatrix3d& placement : placements()) {
            OdGeMatrix3d toBlock;
            // The entities live in block coordinates, so the pick and last points are taken back
            // there; a copy whose matrix has no inverse offers no points.
            if (!placement.inverse(toBlock, 1e-12))
                continue;
            for (const OdDbEntityPtr& e : blockEntities(blockTableRecord())) {
                OdGePoint3dArray found;
                // Multiplying the view by the placement makes the entity see the same picture from
                // block coordinates. The points found are then carried out by the same placement.
                e->getOsnapPoints(osnapMode, gsSelectionMark, toBlock * pickPoint, toBlock * lastPoint,
                                  viewXform * placement, found);
                for (const OdGePoint3d& p : found)
                    snapPoints.append(placement * p);
            }
        }
        return eOk;
    }
    // These modes are solved on curves already in the world, because unequal scales do not keep
    // right angles or distances: a perpendicular foot found inside the block would no longer be
    // one outside.
    OdDbCurvePath path;
    if (!getCurvePath(path))
        return eOk;
    OdGeVector3d dir;
    const bool hasDir = viewDirection(viewXform, dir);
    std::vector<OdGePoint3d> found;
    path.snapPoints(int(osnapMode), pickPoint, lastPoint, hasDir ? &dir : nullptr, found);
    for (const OdGePoint3d& p : found)
        snapPoints.append(p);
    return eOk;
}

OdResult OdDbBlockReference::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    // The plane is that of the insertion, whatever the block contains.
    plane.set(position(), normal());
    planarity = OdDb::kPlanar;
    return eOk;
}

// ---- OdDbMInsertBlock ----

namespace {
// The same codes in the same sequence as kOrder. The inherited setters write with that list and
// the ones below with this, so a change belongs in both.
const int kMInsertOrder[] = {66, 2, 10, 41, 42, 43, 50, 70, 71, 44, 45, 210};
} // namespace

void OdDbMInsertBlock::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbBlockReference::composeDefaultGroups(groups);
    // One column and one row with no spacing: a new grid shows a single copy.
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromDouble(44, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(45, 0.0));
}

OdString OdDbMInsertBlock::dxfName() const
{
    return OdString("INSERT");
}

OdUInt16 OdDbMInsertBlock::columns() const
{
    // A stored count of zero or less reads as 1, so the grid has at least one cell and
    // placements() is not empty.
    return OdUInt16(std::max<int>(1, getInt16(kMInsertMarker, 70, 1)));
}

void OdDbMInsertBlock::setColumns(OdUInt16 columns)
{
    if (columns == 0)
        throw OdError(eInvalidInput);
    putInt16(kMInsertMarker, 70, columns, kMInsertOrder);
}

OdUInt16 OdDbMInsertBlock::rows() const
{
    return OdUInt16(std::max<int>(1, getInt16(kMInsertMarker, 71, 1)));
}

void OdDbMInsertBlock::setRows(OdUInt16 rows)
{
    if (rows == 0)
        throw OdError(eInvalidInput);
    putInt16(kMInsertMarker, 71, rows, kMInsertOrder);
}

double OdDbMInsertBlock::columnSpacing() const
{
    return getDouble(kMInsertMarker, 44);
}

void OdDbMInsertBlock::setColumnSpacing(double spacing)
{
    // The spacing is signed: a negative one runs the columns against the rotated x axis, and
    // transformBy() can produce such values.
    putDouble(kMInsertMarker, 44, spacing, kMInsertOrder);
}

double OdDbMInsertBlock::rowSpacing() const
{
    return getDouble(kMInsertMarker, 45);
}

void OdDbMInsertBlock::setRowSpacing(double spacing)
{
    putDouble(kMInsertMarker, 45, spacing, kMInsertOrder);
}

std::vector<OdGeMatrix3d> OdDbMInsertBlock::placements() const
{
    std::vector<OdGeMatrix3d> result;
    const OdGeMatrix3d base = blockTransform();
    // The grid runs along the rotated axes of the reference's plane.
    const OdGeVector3d n = normal();
    const OdGeVector3d xDir = OdDbEntityUtil::ocsDirection(rotation(), n);
    const OdGeVector3d yDir = n.crossProduct(xDir);
    // Row by row, starting with the unshifted copy. With 3 columns 10 apart, 2 rows 5 apart and no
    // rotation, the shifts are (0,0), (10,0), (20,0), (0,5), (10,5), (20,5). The shift stands left
    // of base, so the block's scales do not stretch the spacing.
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < columns(); ++c)
            result.push_back(OdGeMatrix3d::translation(xDir * (c * columnSpacing()) + yDir * (r * rowSpacing()))
                             * base);
    return result;
}

OdResult OdDbMInsertBlock::transformBy(const OdGeMatrix3d& transform)
{
    // Reads the normal and rotation as they are at the moment of the call, so it gives the old
    // axes before the base class transforms and the new ones after.
    auto axes = [this](OdGeVector3d& xDir, OdGeVector3d& yDir) {
        const OdGeVector3d n = normal();
        xDir = OdDbEntityUtil::ocsDirection(rotation(), n);
        yDir = n.crossProduct(xDir);
    };
    OdGeVector3d xOld, yOld, xNew, yNew;
    axes(xOld, yOld);
    // Taken together with the old axes before the call below, which rewrites the rotation and
    // normal they depend on.
    const double columnStep = columnSpacing(), rowStep = rowSpacing();
    const OdResult res = OdDbBlockReference::transformBy(transform);
    if (res != eOk)
        return res;
    // The grid's steps as the transformation carries them, along the new axes.
    axes(xNew, yNew);
    // The projection keeps the sign. Mirroring x to -x at rotation 0 and normal Z turns the stored
    // rotation by half a turn, so spacings 10 and 5 become 10 and -5, and the rows still run
    // upward. A uniform scale of 2 gives 20 and 10.
    setColumnSpacing(columnStep * (transform * xOld).dotProduct(xNew));
    setRowSpacing(rowStep * (transform * yOld).dotProduct(yNew));
    return eOk;
}
