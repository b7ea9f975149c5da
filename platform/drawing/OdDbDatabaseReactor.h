#pragma once

// Hears about changes in one database: objects appended, erased, modified,
// and header variables set. Added with OdDbDatabase::addReactor; the database
// does not own its reactors, and tells them over a snapshot, so a reactor may
// remove itself (or another one) while it is told.

#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

class OdDbDatabase;
class OdDbObject;

class OdDbDatabaseReactor : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbDatabaseReactor);

public:
    virtual void objectAppended(const OdDbDatabase* db, const OdDbObject* object);
    // An append undone.
    virtual void objectUnAppended(const OdDbDatabase* db, const OdDbObject* object);
    // An undone append redone.
    virtual void objectReAppended(const OdDbDatabase* db, const OdDbObject* object);
    virtual void objectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object);
    virtual void objectModified(const OdDbDatabase* db, const OdDbObject* object);
    virtual void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased = true);
    // name is the variable's name without "$" ("TEXTSIZE").
    virtual void headerSysVarWillChange(const OdDbDatabase* db, const OdString& name);
    virtual void headerSysVarChanged(const OdDbDatabase* db, const OdString& name);
    // The database is being destroyed.
    virtual void goodbye(const OdDbDatabase* db);

    // One pair per header variable, after the generic one:
    // headerSysVar_TILEMODE_WillChange(db), headerSysVar_TILEMODE_Changed(db), ...
#define ODDB_HVAR(Name, ...)                                                                       \
    virtual void headerSysVar_##Name##_WillChange(const OdDbDatabase* db);                         \
    virtual void headerSysVar_##Name##_Changed(const OdDbDatabase* db);
#define ODDB_HDIM(Name, ...) ODDB_HVAR(Name)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
};

typedef OdSmartPtr<OdDbDatabaseReactor> OdDbDatabaseReactorPtr;
