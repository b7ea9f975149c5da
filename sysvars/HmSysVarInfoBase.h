#pragma once

// The base of every variable object: the entry type of the drawing library's
// system-variable dictionary. The dictionary keeps entries of its own; a
// variable object only shares the class, with its three callbacks null.
//
// Until the dictionary brings the class, a minimal one of the same name and
// fields stands here.

#if __has_include("drawing/OdSysVarInfo.h")
#include "drawing/OdSysVarInfo.h"
#else

#include "drawing/OdResBuf.h"
#include "drawing/OdRxObject.h"

class OdDbDatabase;

class OdSysVarInfo : public OdRxObject
{
public:
    // The value of the variable in a database (null for an application variable).
    typedef OdResBufPtr (*GetFunc)(OdDbDatabase* database);
    // Sets the value; an entry without one is read-only.
    typedef void (*SetFunc)(OdDbDatabase* database, const OdResBuf* value);
    // Converts between the value users see and the value kept (a layout's name
    // and its id, say); toKept says which way.
    typedef OdResBufPtr (*MapFunc)(OdDbDatabase* database, const OdResBuf* value, bool toKept);

    GetFunc m_getFunc = nullptr;
    SetFunc m_setFunc = nullptr;
    MapFunc m_mapFunc = nullptr;
};

#endif
