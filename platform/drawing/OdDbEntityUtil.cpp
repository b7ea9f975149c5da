/*
 * Gives the entity classes their geometry helpers and a few lookups by object id. A change between
 * world and object coordinates goes through the plane matrix of the entity's normal, and the angle
 * functions rest on that same change, so angles and points agree on one x axis. For a planar
 * entity under a transformation, the uniform scale is tested first and the new normal with its
 * mirror flag is derived after it. The functions keep no state; what they find goes out by return
 * value or reference parameter.
 */
#include "drawing/OdDbEntityUtil.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include <cmath>

namespace OdDbEntityUtil {

double normalizeAngle(double angle)
{
    // fmod keeps the sign of its first operand: -pi/2 stays -pi/2 here, and the next step lifts it
    // to 3 pi/2.
    double a = std::fmod(angle, 2.0 * M_PI);
    if (a < 0.0)
        a += 2.0 * M_PI;
    // A tiny negative angle such as -1e-20 plus 2 pi rounds to 2 pi itself, which the half-open
    // range excludes, so it becomes 0.
    if (a >= 2.0 * M_PI)
        a = 0.0;
    return a;
}

OdGePoint3d ocsToWcs(const OdGePoint3d& p, const OdGeVector3d& normal)
{
    // By the arbitrary-axis rule the plane of +Z has the world axes, so no matrix is needed.
    if (normal.isEqualTo(OdGeVector3d::kZAxis))
        return p;
    return OdGeMatrix3d::planeToWorld(normal) * p;
}

OdGePoint3d wcsToOcs(const OdGePoint3d& p, const OdGeVector3d& normal)
{
    if (normal.isEqualTo(OdGeVector3d::kZAxis))
        return p;
    return OdGeMatrix3d::worldToPlane(normal) * p;
}

OdGeVector3d ocsToWcs(const OdGeVector3d& v, const OdGeVector3d& normal)
{
    if (normal.isEqualTo(OdGeVector3d::kZAxis))
        return v;
    return OdGeMatrix3d::planeToWorld(normal) * v;
}

OdGeVector3d wcsToOcs(const OdGeVector3d& v, const OdGeVector3d& normal)
{
    if (normal.isEqualTo(OdGeVector3d::kZAxis))
        return v;
    return OdGeMatrix3d::worldToPlane(normal) * v;
}

OdGeVector3d ocsDirection(double angle, const OdGeVector3d& normal)
{
    return ocsToWcs(OdGeVector3d(std::cos(angle), std::sin(angle), 0.0), normal);
}

double ocsAngle(const OdGeVector3d& direction, const OdGeVector3d& normal)
{
    const OdGeVector3d v = wcsToOcs(direction, normal);
    // With normal +Z, the direction (0, -1, 0) gives atan2 = -pi/2, returned as 3 pi/2. Only the
    // part within the plane counts, since v.z is ignored.
    return normalizeAngle(std::atan2(v.y, v.x));
}

bool transformNormal(const OdGeMatrix3d& m, const OdGeVector3d& normal, OdGeVector3d& result, bool& mirrored)
{
    OdGeVector3d xAxis, yAxis;
    OdGeMatrix3d::planeAxes(normal.normal(), xAxis, yAxis);
    // The images of two axes in the plane give a normal that stays perpendicular under shear or
    // uneven scaling, where m * normal may not.
    OdGeVector3d n = (m * xAxis).crossProduct(m * yAxis);
    if (n.length() <= 1e-300)
        return false;
    n.normalize();
    // Mirroring x with normal +Z turns the axes into (-1, 0, 0) and (0, 1, 0), whose product is
    // -Z; the negative determinant flips it back to +Z. Mirroring z leaves both axes alone, and
    // the product +Z is flipped to -Z.
    mirrored = m.det() < 0.0;
    if (mirrored)
        n = -n;
    result = n;
    return true;
}

bool uniformScale(const OdGeMatrix3d& m, double& scale)
{
    if (!m.isUniScaledOrtho())
        return false;
    // All directions scale alike at this point, so the image of one unit axis measures the factor.
    scale = (m * OdGeVector3d::kXAxis).length();
    return scale > 0.0;
}

bool uniformPlanarTransform(const OdGeMatrix3d& m, const OdGeVector3d& normal, double& scale, OdGeVector3d& result,
                            bool& mirrored)
{
    // The scale may already be written when the normal then fails, so the outputs count only when
    // the result is true.
    return uniformScale(m, scale) && transformNormal(m, normal, result, mirrored);
}

void roundCurveExtents(const OdDbCurve& curve, const OdGePoint3d& center, const OdGeVector3d& normal,
                       double thickness, OdGeExtents3d& extents)
{
    OdDbCurvePath path;
    extents = OdGeExtents3d();
    if (curve.getCurvePath(path))
        extents = path.extents();
    else
        extents.addPoint(center);
    // The thickness is signed: a negative one stretches against the normal. The normal's length
    // multiplies it, so a unit normal is expected.
    if (thickness != 0.0)
        extents.expandBy(normal * thickness);
}

OdGePoint3d pointAt(const std::vector<OdGePoint3d>& points, int index)
{
    if (index < 0 || index >= int(points.size()))
        throw OdError_InvalidIndex();
    return points[size_t(index)];
}

// Searches from begin up to but not including end, which must not exceed the list's size. The
// indices come out ascending, so erasing from the last one back keeps the earlier ones valid.
std::vector<size_t> indicesOf(const std::vector<OdDxfGroup>& groups, size_t begin, size_t end, int code)
{
    std::vector<size_t> result;
    for (size_t i = begin; i < end; ++i)
        if (groups[i].code() == code)
            result.push_back(i);
    return result;
}

OdDbObjectId recordId(const OdDbObjectId& tableId, const OdString& name)
{
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObject());
    return table.isNull() ? OdDbObjectId() : table->getAt(name);
}

OdString recordName(const OdDbObjectId& recordId)
{
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(recordId.openObject());
    return record.isNull() ? OdString() : record->getName();
}

OdSmartPtr<OdDbObjectIterator> subentityIterator(const OdDbEntity* owner)
{
    // The ids are gathered up front, so the iterator is made over the list as it stands at this
    // moment.
    std::vector<OdDbStub*> stubs;
    for (const OdDbObjectId& id : owner->subentityIds(false))
        stubs.push_back(id.stub());
    OdSmartPtr<OdDbObjectIterator> it = OdRxObjectImpl<OdDbObjectIterator>::createObject(std::move(stubs), true);
    it->start();
    return it;
}

} // namespace OdDbEntityUtil
