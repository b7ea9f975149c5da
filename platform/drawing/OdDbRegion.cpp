/*
 * Converts modeler data between whole lines of text and the DXF groups that store them. A line
 * starts in a group 1 and runs on in groups 3; acisData joins them and setAcisData cuts them
 * again, both inside the range that sectionRange finds for the modeler marker. Extents and
 * transforms are refused, since the text is not interpreted.
 */
#include "drawing/OdDbRegion.h"

#include "drawing/OdDbClassList.h"

ODDB_DEFINE_MEMBERS(OdDbRegion)
ODDB_DEFINE_MEMBERS(OdDb3dSolid)
ODDB_DEFINE_MEMBERS(OdDbBody)

namespace {

// Characters per data group.
const int kLineLength = 255;

} // namespace

// Gives a new object its modeler section, which setAcisData needs: it returns without storing
// anything when the section is not found.
void OdDbModelerData::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kModelerMarker)));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 1));
}

// The base call comes first, so the solid's own section follows the modeler section and ends it.
void OdDb3dSolid::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbModelerData::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kSolidMarker)));
}

OdArray<OdString> OdDbModelerData::acisData() const
{
    OdArray<OdString> lines;
    size_t begin = 0, end = 0;
    if (!sectionRange(kModelerMarker, begin, end))
        return lines;
    const OdDxfGroupList& list = groups();
    QString line;
    // Tells a started line from none, which an empty string could not: an empty group 1 still
    // yields a line, while a group 3 before the first group 1 is dropped.
    bool open = false;
    for (size_t i = begin; i < end; ++i) {
        // 1 starts a line, 3 continues it.
        if (list[i].code() == 1) {
            if (open)
                lines.append(OdString(line));
            line = list[i].toString();
            open = true;
        } else if (list[i].code() == 3 && open) {
            line += list[i].toString();
        }
    }
    if (open)
        lines.append(OdString(line));
    return lines;
}

void OdDbModelerData::setAcisData(const OdArray<OdString>& lines)
{
    assertWriteEnabled();
    size_t begin = 0, end = 0;
    if (!sectionRange(kModelerMarker, begin, end))
        return;
    // A line of 600 characters becomes a group 1 of 255 and groups 3 of 255 and 90. An empty line
    // still gets its group 1, so the number of lines survives.
    OdDxfGroupList run;
    for (const OdString& line : lines) {
        const QString text = line.qString();
        run.push_back(OdDxfGroup::fromString(1, text.left(kLineLength)));
        for (int at = kLineLength; at < text.size(); at += kLineLength)
            run.push_back(OdDxfGroup::fromString(3, text.mid(at, kLineLength)));
    }
    OdDxfGroupList& list = groupsForWrite();
    OdDxfGroupList rebuilt;
    rebuilt.reserve(list.size() + run.size());
    // Drops the old text groups of the section and keeps the rest in order. With a section of 4 up
    // to but not including 9, the new run goes in just before group 9.
    for (size_t i = 0; i < list.size(); ++i) {
        if (i >= begin && i < end && (list[i].code() == 1 || list[i].code() == 3))
            continue;
        if (i == end)
            rebuilt.insert(rebuilt.end(), run.begin(), run.end());
        rebuilt.push_back(std::move(list[i]));
    }
    // When the section is the last one, the loop does not reach index end, so the run is added
    // here.
    if (end >= list.size())
        rebuilt.insert(rebuilt.end(), run.begin(), run.end());
    list.swap(rebuilt);
}

OdResult OdDbModelerData::getGeomExtents(OdGeExtents3d& extents) const
{
    // Resets the caller's box, so that no earlier extents remain in it after the failure.
    extents = OdGeExtents3d();
    return eInvalidExtents;
}

OdResult OdDbModelerData::transformBy(const OdGeMatrix3d&)
{
    return eNotApplicable;
}
