/*
 * Keeps a table's grid as runs of numbers in the object's own group list and derives its lines,
 * extents and transforms from them. Nothing is cached: sizes reads the 141 groups (row heights) or
 * the 142 groups (column widths) afresh, and a change reads the whole run, edits the copy and
 * hands it to setSizes, which rewrites the run together with its count. The numbers of rows and
 * columns are the lengths of those runs, so a table without such groups has an empty grid, and its
 * extents then come from the block reference.
 */
#include "drawing/OdDbTable.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"

ODDB_DEFINE_MEMBERS(OdDbTable)

namespace {

const int kOrder[] = {280, 342, 343, 11, 90, 91, 92, 93, 94, 95, 96, 141, 142};

} // namespace

// No 141 or 142 group is written, so a new table has no rows or columns until they are set. The
// counts in 91 and 92 start at 0 to agree with that.
void OdDbTable::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbBlockReference::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kTableMarker)));
    groups.push_back(OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, 0));
    groups.push_back(OdDxfGroup::fromPoint(11, 1.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromInt32(90, 0));
    groups.push_back(OdDxfGroup::fromInt32(91, 0));
    groups.push_back(OdDxfGroup::fromInt32(92, 0));
    groups.push_back(OdDxfGroup::fromInt32(93, 0));
    groups.push_back(OdDxfGroup::fromInt32(94, 0));
    groups.push_back(OdDxfGroup::fromInt32(95, 0));
    groups.push_back(OdDxfGroup::fromInt32(96, 0));
}

std::vector<double> OdDbTable::sizes(int code) const
{
    std::vector<double> result;
    size_t begin = 0, end = 0;
    if (!sectionRange(kTableMarker, begin, end))
        return result;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i)
        if (list[i].code() == code)
            result.push_back(list[i].toDouble());
    return result;
}

// Replaces the groups of sizeCode in the table section by values and writes their number under
// countCode. The list is rebuilt in one pass and the other groups keep their order: going from 3
// heights to 2 drops three 141 groups and inserts two.
void OdDbTable::setSizes(int countCode, int sizeCode, const std::vector<double>& values)
{
    assertWriteEnabled();
    putInt32(kTableMarker, countCode, OdInt32(values.size()), kOrder);
    size_t begin = 0, end = 0;
    if (!sectionRange(kTableMarker, begin, end))
        return;
    OdDxfGroupList& list = groupsForWrite();
    size_t at = end;
    // Column widths follow the row heights.
    for (size_t i = begin; i < end; ++i) {
        const int code = list[i].code();
        // 280 is above 142 but stands at the front of the section, so it must not end the search.
        // Without a match, at stays at the section's end.
        if (code == sizeCode || (sizeCode == 141 && code == 142) || (code > 142 && code != 280)) {
            at = i;
            break;
        }
    }
    OdDxfGroupList rebuilt;
    rebuilt.reserve(list.size() + values.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // The new run goes in before the group at this index is looked at, so at may point to an
        // old size that is itself dropped below.
        if (i == at)
            for (double v : values)
                rebuilt.push_back(OdDxfGroup::fromDouble(sizeCode, v));
        if (i >= begin && i < end && list[i].code() == sizeCode)
            continue;
        rebuilt.push_back(std::move(list[i]));
    }
    // When the section is the last of the list, at equals the list's size and the loop does not
    // reach it; the run is appended here.
    if (at >= list.size())
        for (double v : values)
            rebuilt.push_back(OdDxfGroup::fromDouble(sizeCode, v));
    list.swap(rebuilt);
}

// Counts the stored heights and does not read 91, so a count that disagrees with them has no
// effect.
OdUInt32 OdDbTable::numRows() const
{
    return OdUInt32(sizes(141).size());
}

OdUInt32 OdDbTable::numColumns() const
{
    return OdUInt32(sizes(142).size());
}

// Shrinking drops the last rows: from heights 2, 3, 4 a call with 2 keeps 2, 3, and a call with 4
// appends a 1.
void OdDbTable::setNumRows(OdUInt32 rows)
{
    std::vector<double> heights = sizes(141);
    heights.resize(rows, 1.0);
    setSizes(91, 141, heights);
}

void OdDbTable::setNumColumns(OdUInt32 columns)
{
    std::vector<double> widths = sizes(142);
    widths.resize(columns, 1.0);
    setSizes(92, 142, widths);
}

void OdDbTable::setSize(OdUInt32 rows, OdUInt32 columns)
{
    setNumRows(rows);
    setNumColumns(columns);
}

double OdDbTable::rowHeight(OdUInt32 row) const
{
    const std::vector<double> heights = sizes(141);
    if (row >= heights.size())
        throw OdError_InvalidIndex();
    return heights[row];
}

void OdDbTable::setRowHeight(OdUInt32 row, double height)
{
    std::vector<double> heights = sizes(141);
    if (row >= heights.size())
        throw OdError_InvalidIndex();
    // Written as a negation so that NaN is refused too.
    if (!(height > 0.0))
        throw OdError(eInvalidInput);
    heights[row] = height;
    setSizes(91, 141, heights);
}

double OdDbTable::columnWidth(OdUInt32 column) const
{
    const std::vector<double> widths = sizes(142);
    if (column >= widths.size())
        throw OdError_InvalidIndex();
    return widths[column];
}

void OdDbTable::setColumnWidth(OdUInt32 column, double width)
{
    std::vector<double> widths = sizes(142);
    if (column >= widths.size())
        throw OdError_InvalidIndex();
    if (!(width > 0.0))
        throw OdError(eInvalidInput);
    widths[column] = width;
    setSizes(92, 142, widths);
}

double OdDbTable::width() const
{
    double sum = 0.0;
    for (double w : sizes(142))
        sum += w;
    return sum;
}

double OdDbTable::height() const
{
    double sum = 0.0;
    for (double h : sizes(141))
        sum += h;
    return sum;
}

// Gives a unit vector, as the grid lines rely on; a stored direction of zero length reads as the X
// axis.
OdGeVector3d OdDbTable::direction() const
{
    const OdGeVector3d v = getVector3d(kTableMarker, 11, OdGeVector3d::kXAxis);
    return v.isZeroLength() ? OdGeVector3d::kXAxis : v.normal();
}

// Removes the part along the normal. A direction parallel to the normal leaves nothing and is
// refused with eInvalidInput.
void OdDbTable::setDirection(const OdGeVector3d& direction)
{
    const OdGeVector3d v = direction.orthoProject(normal());
    if (v.isZeroLength())
        throw OdError(eInvalidInput);
    putVector(kTableMarker, 11, v.normal(), kOrder);
}

// Adds one line more than there are rows, and the same for columns: heights 1 and 2 give row lines
// at 0, 1 and 3 below the position. Without rows or without columns it returns false and leaves
// path untouched.
bool OdDbTable::getCurvePath(OdDbCurvePath& path) const
{
    const std::vector<double> heights = sizes(141), widths = sizes(142);
    if (heights.empty() || widths.empty())
        return false;
    const OdGePoint3d origin = position();
    const OdGeVector3d x = direction();
    // With normal Z and rows along X the cross product is Y, so the rows are stacked towards -Y.
    const OdGeVector3d down = -normal().crossProduct(x);
    const double w = width(), h = height();
    double y = 0.0;
    for (size_t r = 0; r <= heights.size(); ++r) {
        const OdGePoint3d a = origin + down * y;
        path.appendPiece(std::make_unique<OdGeLineSeg3d>(a, a + x * w));
        if (r < heights.size())
            y += heights[r];
    }
    double across = 0.0;
    for (size_t c = 0; c <= widths.size(); ++c) {
        const OdGePoint3d a = origin + x * across;
        path.appendPiece(std::make_unique<OdGeLineSeg3d>(a, a + down * h));
        if (c < widths.size())
            across += widths[c];
    }
    return true;
}

OdResult OdDbTable::getGeomExtents(OdGeExtents3d& extents) const
{
    OdDbCurvePath path;
    if (getCurvePath(path)) {
        extents = path.extents();
        return eOk;
    }
    return OdDbBlockReference::getGeomExtents(extents);
}

// The old values are read and the checks made before the first write, so a refused transform
// leaves the table unchanged. With rows along X, doubling X alone turns a column width of 3 into 6
// and keeps the row heights.
OdResult OdDbTable::transformBy(const OdGeMatrix3d& transform)
{
    const OdGeVector3d x = direction();
    const OdGeVector3d y = normal().crossProduct(x);
    const OdGeVector3d xNew = transform * x, yNew = transform * y;
    const OdGePoint3d origin = transform * position();
    OdGeVector3d n;
    bool mirrored = false;
    if (xNew.isZeroLength() || yNew.isZeroLength() || !OdDbEntityUtil::transformNormal(transform, normal(), n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    std::vector<double> heights = sizes(141), widths = sizes(142);
    for (double& h : heights)
        h *= yNew.length();
    for (double& w : widths)
        w *= xNew.length();
    assertWriteEnabled();
    putNormal(kMarker, n, kOrder);
    setPosition(origin);
    putVector(kTableMarker, 11, xNew.normal(), kOrder);
    setSizes(91, 141, heights);
    setSizes(92, 142, widths);
    return eOk;
}
