#pragma once

// An entry of the system-variable dictionary "ODDB_SYSVARDICT"
// (OdSysVarDictionary.h): the three plain functions through which a variable
// is read and set by name.
//
// - getter: the variable's value for a drawing, as a new result buffer;
// - setter: sets the variable from a result buffer; null makes the variable
//   read-only by name;
// - type-mapping hook: rewrites a value in place between the form the
//   accessors keep and the form users see (CTAB: a layout's id and its name);
//   null means the two forms are the same.
//
// Entries are counted objects: OdRxObjectImpl<OdSysVarInfo>, or createObject().
// A new entry has all three functions null.

#include "drawing/OdResBuf.h"
#include "drawing/OdRxObjectImpl.h"

class OdDbDatabase;

class OdSysVarInfo : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdSysVarInfo);

public:
    typedef OdResBufPtr (*GetFunc)(const OdDbDatabase* database);
    typedef void (*SetFunc)(OdDbDatabase* database, const OdResBuf* value);
    // direction: OdSysVarInfo::kToUser (0) from the kept form to the one users
    // see, kToKept (1) back.
    typedef void (*MapFunc)(const OdDbDatabase* database, OdResBuf* value, int direction);
    enum MapDirection { kToUser = 0, kToKept = 1 };

    explicit OdSysVarInfo(GetFunc getter = nullptr, SetFunc setter = nullptr, MapFunc mapper = nullptr)
        : m_getFunc(getter), m_setFunc(setter), m_mapFunc(mapper)
    {
    }

    bool isReadOnly() const { return m_setFunc == nullptr; }

    // Public, in this order, because the application's registration fills them in.
    GetFunc m_getFunc;
    SetFunc m_setFunc;
    MapFunc m_mapFunc;
};
typedef OdSmartPtr<OdSysVarInfo> OdSysVarInfoPtr;
