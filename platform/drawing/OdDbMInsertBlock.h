#pragma once

// INSERT with rows and columns: the block placed on a grid, columns along the
// reference's x axis and rows along its y axis (spacings in the reference's
// plane, before its scaling).

#include "drawing/OdDbBlockReference.h"

class OdDbMInsertBlock : public OdDbBlockReference
{
    ODRX_DECLARE_MEMBERS(OdDbMInsertBlock);

public:
    static constexpr const char* kMInsertMarker = "AcDbMInsertBlock";

    OdUInt16 columns() const;
    // eInvalidInput (OdError) for 0.
    void setColumns(OdUInt16 columns);
    OdUInt16 rows() const;
    void setRows(OdUInt16 rows);
    double columnSpacing() const;
    void setColumnSpacing(double spacing);
    double rowSpacing() const;
    void setRowSpacing(double spacing);

    // INSERT, as block references.
    OdString dxfName() const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    const char* referenceMarker() const override { return kMInsertMarker; }
    std::vector<OdGeMatrix3d> placements() const override;
};
typedef OdSmartPtr<OdDbMInsertBlock> OdDbMInsertBlockPtr;
