/*
 * Keeps the two object lists of a reference edit free of duplicates and compares saved coordinate
 * systems. Both lists go through the same helpers, which search by id from front to back. Removing
 * an id rebuilds the list, so the other ids keep their order.
 */
#include "document/CHmHistoryEntries.h"

#include <algorithm>

void CHmCCSInfo::Validate()
{
    if (!m_namedCCS.isNull() && m_namedCCS.isErased())
        m_namedCCS = OdDbObjectId();
}

bool CHmCCSInfo::operator==(const CHmCCSInfo& other) const
{
    // isEqualTo compares points and vectors within the library's tolerance, while orthoView and
    // the named id must match exactly.
    return origin.isEqualTo(other.origin) && xAxis.isEqualTo(other.xAxis) && yAxis.isEqualTo(other.yAxis)
           && orthoView == other.orthoView && m_namedCCS == other.m_namedCCS;
}

namespace {

bool Contains(const OdDbObjectIdArray& ids, const OdDbObjectId& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Remove(OdDbObjectIdArray& ids, const OdDbObjectId& id)
{
    OdDbObjectIdArray kept;
    for (const OdDbObjectId& each : ids)
        if (each != id)
            kept.append(each);
    ids = kept;
}

} // namespace

void CHmRefEditSettings::AppendObject(const OdDbObjectId& id, bool newObject)
{
    if (!Contains(m_workingSet, id))
        m_workingSet.append(id);
    if (newObject && !Contains(m_newObjects, id))
        m_newObjects.append(id);
}

void CHmRefEditSettings::RemoveObject(const OdDbObjectId& id)
{
    Remove(m_workingSet, id);
    Remove(m_newObjects, id);
}

// m_newObjects is left alone, so an object made during the edit still counts as new after an erase
// and unerase.
void CHmRefEditSettings::ObjectErased(const OdDbObjectId& id, bool erased)
{
    // An erased object leaves the working set; unerasing brings it back.
    if (erased)
        Remove(m_workingSet, id);
    else if (!Contains(m_workingSet, id))
        m_workingSet.append(id);
}

bool CHmRefEditSettings::IsNewObject(const OdDbObjectId& id) const
{
    return Contains(m_newObjects, id);
}
