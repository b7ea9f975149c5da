#pragma once

// ACAD_TABLE: rows and columns of cells placed like a block reference. Only
// the grid is interpreted here: its position (the top left corner), the
// direction of its rows, the row heights and column widths. Cell contents
// and styles are kept as they were read.

#include "drawing/OdDbBlockReference.h"

#include <vector>

class OdDbTable : public OdDbBlockReference
{
    ODRX_DECLARE_MEMBERS(OdDbTable);

public:
    static constexpr const char* kTableMarker = "AcDbTable";

    OdUInt32 numRows() const;
    OdUInt32 numColumns() const;
    // New rows and columns get a height or width of 1.
    void setNumRows(OdUInt32 rows);
    void setNumColumns(OdUInt32 columns);
    void setSize(OdUInt32 rows, OdUInt32 columns);
    // OdError_InvalidIndex for an index out of range; eInvalidInput
    // (OdError) for a size that is not positive.
    double rowHeight(OdUInt32 row) const;
    void setRowHeight(OdUInt32 row, double height);
    double columnWidth(OdUInt32 column) const;
    void setColumnWidth(OdUInt32 column, double width);
    // The sums of the column widths and row heights.
    double width() const;
    double height() const;
    // Along the rows, in the table's plane.
    OdGeVector3d direction() const;
    void setDirection(const OdGeVector3d& direction);

    // The outline of the grid when the table has no block of its own.
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // The grid lines.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

private:
    std::vector<double> sizes(int code) const;
    void setSizes(int countCode, int sizeCode, const std::vector<double>& values);
};
typedef OdSmartPtr<OdDbTable> OdDbTablePtr;
