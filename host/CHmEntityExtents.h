#pragma once

// Extents of entities worked out from their data, one computation per kind
// of geometry, and the per-object cache that keeps what was worked out.
//
// The computations read the entity's groups, so they serve the typed entity
// classes and the entities kept generically alike; the kind is told by the
// entity's type name ("CIRCLE").

#include "drawing/OdGeExtents3d.h"
#include "drawing/OdResult.h"

#include <unordered_map>

class OdDbEntity;
class OdDbObject;

namespace CHmEntityExtents
{

enum Kind
{
    kOther = 0,
    kLine = 2,
    kXline = 3,
    kRay = 4,
    kArc = 5,
    kCircle = 6,
    kEllipse = 7,
    kLightweightPolyline = 8,
    k2dPolyline = 9,
    k3dPolyline = 10,
    kSpline = 11,
    kText = 20,
    kBlockReference = 28
};

Kind KindOf(const OdDbEntity* entity);

// Each sets the extents empty first. eOk, eNotApplicable when the geometry
// cannot be made, eInvalidExtents when it has no finite extents.
OdResult Line(const OdDbEntity* entity, OdGeExtents3d& extents);
// Without exact an unbounded line has no extents (eInvalidExtents); with it,
// the box of its base point and one unit along its direction.
OdResult UnboundedLine(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact);
OdResult Circle(const OdDbEntity* entity, OdGeExtents3d& extents);
OdResult Arc(const OdDbEntity* entity, OdGeExtents3d& extents);
OdResult Ellipse(const OdDbEntity* entity, OdGeExtents3d& extents);
// Without exact the box of the control points, which holds the curve.
OdResult Spline(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact);
OdResult LightweightPolyline(const OdDbEntity* entity, OdGeExtents3d& extents);
// Both kinds of heavy polyline: 2-D (bulges, thickness) and 3-D, meshes.
OdResult Polyline(const OdDbEntity* entity, OdGeExtents3d& extents);
// An estimate from the height, width factor and the number of characters.
OdResult Text(const OdDbEntity* entity, OdGeExtents3d& extents);

// Widens the extents along the normal by the thickness (when it is not
// within the point tolerance of 0).
void ApplyThickness(OdGeExtents3d& extents, double thickness, const OdGeVector3d& normal);

} // namespace CHmEntityExtents

// Extents computed per object, kept apart for the two settings of the exact
// flag. An entry lives until the object changes (OnObjectChanged) or goes away.
class CHmExtentsCache
{
public:
    bool Read(const OdDbObject* object, bool exact, OdGeExtents3d& extents) const;
    void Write(const OdDbObject* object, bool exact, const OdGeExtents3d& extents);
    void Reset(const OdDbObject* object);
    void Clear();
    size_t Size() const { return m_records.size(); }

private:
    struct Record
    {
        OdGeExtents3d extents[2];
        bool held[2] = {false, false};
    };
    std::unordered_map<const OdDbObject*, Record> m_records;
};
