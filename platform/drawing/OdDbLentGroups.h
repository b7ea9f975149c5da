#pragma once

// An object's packed groups lent while it is read on a thread of a fill or a
// save (see OdDbObjectAccess::lendGroups): read in place, so no count shared
// with other objects (their common texts) changes. Nothing is lent for a null
// object or one that cannot lend.

#include "drawing/OdDbObject.h"

class OdDbLentGroups
{
public:
    OdDbLentGroups(const OdDbObject* object, OdDxfGroupList& list)
        : m_object(object), m_list(list), m_lent(object && OdDbObjectAccess::lendGroups(object, list))
    {
    }
    ~OdDbLentGroups()
    {
        if (m_lent)
            OdDbObjectAccess::returnLentGroups(m_object, m_list);
    }
    OdDbLentGroups(const OdDbLentGroups&) = delete;
    OdDbLentGroups& operator=(const OdDbLentGroups&) = delete;

private:
    const OdDbObject* m_object;
    OdDxfGroupList& m_list;
    bool m_lent;
};
