#pragma once

// INSERT: a placement of a block: the block (by name in the file), the
// position of the block's base point (kept in the object coordinate system
// of the normal), scale factors, rotation about the normal. Its attributes
// are sub-entities that follow it in the file, closed by SEQEND.
//
// Geometry (extents, snaps, intersections) comes from the block's entities
// under blockTransform().

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"
#include "drawing/OdGeScale3d.h"

class OdDbAttribute;
class OdDbObjectIterator;

class OdDbBlockReference : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbBlockReference);

public:
    static constexpr const char* kMarker = "AcDbBlockReference";

    // The block's record (null outside a database or for an unknown name).
    OdDbObjectId blockTableRecord() const;
    // eInvalidInput (OdError) for an id that names no block record.
    void setBlockTableRecord(const OdDbObjectId& blockId);
    OdString blockName() const;
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    OdGeScale3d scaleFactors() const;
    // eInvalidInput (OdError) for a factor of 0.
    void setScaleFactors(const OdGeScale3d& scale);
    double rotation() const;
    void setRotation(double angle);
    OdGeVector3d normal() const;
    // The position stays where it is in the world.
    void setNormal(const OdGeVector3d& normal);

    // Block coordinates to world coordinates: the base point to the position,
    // then scaling, rotation and the plane of the normal.
    OdGeMatrix3d blockTransform() const;
    // Takes position, normal, rotation and scale from a transformation
    // (shear is lost); eCannotTransformByNonOrthoMatrix when it is singular.
    OdResult setBlockTransform(const OdGeMatrix3d& transform);

    OdSmartPtr<OdDbObjectIterator> attributeIterator() const;
    // Appends an attribute that is in no database; eNoDatabase (OdError)
    // when the reference is in none.
    OdDbObjectId appendAttribute(OdDbAttribute* attribute);
    OdDbObjectPtr openSequenceEnd(OdDb::OpenMode mode) const;

    // The block's entities transformed, and the visible attributes;
    // eInvalidExtents for an empty or unknown block.
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Moves the attributes too.
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // Insertion: the position and the attributes' insertion points; other
    // modes: the block's entities as placed.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    // The curves of the block's entities as placed.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;

    // Extents of an entity of a block placed by transform (nested block
    // references included), for the geometry of block references.
    static OdResult transformedExtents(const OdDbEntity* entity, const OdGeMatrix3d& transform,
                                       OdGeExtents3d& extents, int depth = 0);

    // The placements of the block (one; a grid for multiple inserts).
    virtual std::vector<OdGeMatrix3d> placements() const;

protected:
    // The section of the reference's data: AcDbBlockReference, or
    // AcDbMInsertBlock for multiple inserts.
    virtual const char* referenceMarker() const { return kMarker; }
    // The extents of the block's content under each placement.
    OdResult contentExtents(OdGeExtents3d& extents, int depth) const;
    // setBlockTransform with the normal on the side of nearNormal.
    OdResult placeBy(const OdGeMatrix3d& transform, const OdGeVector3d& nearNormal);
};
typedef OdSmartPtr<OdDbBlockReference> OdDbBlockReferencePtr;
