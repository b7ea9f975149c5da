#pragma once

// REGION, 3DSOLID and BODY: shapes described by modeler data, which is kept
// as the file has it (lines of encoded text). There is no modeler here: they
// have no extents and do not move.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

// The data the three share; not a class of its own at run time.
class OdDbModelerData : public OdDbGroupView<OdDbEntity>
{
public:
    static constexpr const char* kModelerMarker = "AcDbModelerGeometry";

    // The lines of the modeler data (a line longer than the file allows is
    // continued in the next group and comes back whole).
    OdArray<OdString> acisData() const;
    void setAcisData(const OdArray<OdString>& lines);
    bool isNull() const { return acisData().isEmpty(); }

    // Without a modeler: eInvalidExtents, eNotApplicable.
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};

class OdDbRegion : public OdDbModelerData
{
    ODRX_DECLARE_MEMBERS(OdDbRegion);
};
typedef OdSmartPtr<OdDbRegion> OdDbRegionPtr;

class OdDb3dSolid : public OdDbModelerData
{
    ODRX_DECLARE_MEMBERS(OdDb3dSolid);

public:
    static constexpr const char* kSolidMarker = "AcDb3dSolid";
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDb3dSolid> OdDb3dSolidPtr;

class OdDbBody : public OdDbModelerData
{
    ODRX_DECLARE_MEMBERS(OdDbBody);
};
typedef OdSmartPtr<OdDbBody> OdDbBodyPtr;
