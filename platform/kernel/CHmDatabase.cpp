/*
 * Expands the variable table into empty reactor notifications, so a reactor overrides just the
 * ones it needs, and casts plain objects to CHmDatabase.
 */
#include "kernel/CHmDatabase.h"

#include "drawing/OdRxClass.h"

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmDatabaseReactor, OdDbDatabaseReactor)
ODRX_DEFINE_ABSTRACT_MEMBERS(CHmDatabase, OdDbDatabase)

#define HM_SYSVAR_DB(NAME, ...)                                                                    \
    void CHmDatabaseReactor::headerSysVar_##NAME##_WillChange(const OdDbDatabase*) {}              \
    void CHmDatabaseReactor::headerSysVar_##NAME##_Changed(const OdDbDatabase*) {}
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"

CHmDatabase* HmDatabaseOf(OdRxObject* object)
{
    // The result is null both for a null object and for one of another class.
    return dynamic_cast<CHmDatabase*>(object);
}

const CHmDatabase* HmDatabaseOf(const OdRxObject* object)
{
    return dynamic_cast<const CHmDatabase*>(object);
}
