#pragma once

// Helpers the entity classes share: object coordinate systems, angles in the
// file's degrees, transformation of planar entities, and edits of repeated
// groups.

#include "drawing/OdDxfGroup.h"
#include "drawing/OdGe.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdSmartPtr.h"

#include <vector>

class OdDbCurve;
class OdGeExtents3d;
class OdDbEntity;
class OdDbObjectId;
class OdDbObjectIterator;
class OdString;

namespace OdDbEntityUtil {

inline double toRadians(double degrees) { return degrees * M_PI / 180.0; }
inline double toDegrees(double radians) { return radians * 180.0 / M_PI; }
// The angle brought into [0, 2 pi).
double normalizeAngle(double angle);

// Points of planar entities are kept in the object coordinate system of
// their normal (the arbitrary-axis rule); the typed accessors speak world.
OdGePoint3d ocsToWcs(const OdGePoint3d& p, const OdGeVector3d& normal);
OdGePoint3d wcsToOcs(const OdGePoint3d& p, const OdGeVector3d& normal);
OdGeVector3d ocsToWcs(const OdGeVector3d& v, const OdGeVector3d& normal);
OdGeVector3d wcsToOcs(const OdGeVector3d& v, const OdGeVector3d& normal);
// The world direction at an angle in the plane of normal, from its x axis.
OdGeVector3d ocsDirection(double angle, const OdGeVector3d& normal);
// The angle of a world direction seen in the plane of normal.
double ocsAngle(const OdGeVector3d& direction, const OdGeVector3d& normal);

// The normal of a plane carried by m: the image of the plane's axes. When m
// mirrors, the normal is turned back to the side m sends the old normal to
// and mirrored is set: the entity's sense of rotation then reverses. False
// when m flattens the plane.
bool transformNormal(const OdGeMatrix3d& m, const OdGeVector3d& normal, OdGeVector3d& result, bool& mirrored);
// The factor of a transformation that scales all directions alike (with
// rotation and mirroring); false otherwise.
bool uniformScale(const OdGeMatrix3d& m, double& scale);
// Both of the above for a planar entity that can only be scaled alike in
// all directions (circles and arcs): false when m cannot carry it.
bool uniformPlanarTransform(const OdGeMatrix3d& m, const OdGeVector3d& normal, double& scale, OdGeVector3d& result,
                            bool& mirrored);

// The extents of a round curve: its curve path (its center alone when it
// has none), stretched along the normal by the thickness.
void roundCurveExtents(const OdDbCurve& curve, const OdGePoint3d& center, const OdGeVector3d& normal,
                       double thickness, OdGeExtents3d& extents);

// Points (code 10...) in a section of a group list: each group of the code,
// in order.
// points[index]; OdError_InvalidIndex when index is outside them.
OdGePoint3d pointAt(const std::vector<OdGePoint3d>& points, int index);

std::vector<size_t> indicesOf(const std::vector<OdDxfGroup>& groups, size_t begin, size_t end, int code);

// The record of that name in a symbol table (null when none), and the name
// of a record (empty when the id names none).
OdDbObjectId recordId(const OdDbObjectId& tableId, const OdString& name);
OdString recordName(const OdDbObjectId& recordId);

// An iterator over the sub-entities of a complex entity (vertices,
// attributes), erased ones skipped.
OdSmartPtr<OdDbObjectIterator> subentityIterator(const OdDbEntity* owner);

} // namespace OdDbEntityUtil
