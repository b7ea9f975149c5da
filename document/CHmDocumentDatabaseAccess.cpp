#include "document/CHmDocumentDatabaseAccess.h"

#include "kernel/CHmDatabase.h"

#include <utility>

namespace {

CHmDocumentDatabaseAccess& Access()
{
    static CHmDocumentDatabaseAccess access;
    return access;
}

} // namespace

void SetHmDocumentDatabaseAccess(CHmDocumentDatabaseAccess access)
{
    Access() = std::move(access);
}

OdInt16 HmGetDbmod(const OdDbDatabase& database)
{
    const CHmDocumentDatabaseAccess& access = Access();
    if (access.getDbmod)
        return access.getDbmod(database);
    const CHmDatabase* own = HmDatabaseOf(&database);
    return own ? own->getDBMOD() : OdInt16(0);
}

void HmSetDbmod(OdDbDatabase& database, OdInt16 value)
{
    const CHmDocumentDatabaseAccess& access = Access();
    if (access.setDbmod)
        access.setDbmod(database, value);
    else if (CHmDatabase* own = HmDatabaseOf(&database))
        own->setDBMOD(value);
}

CHmDatabaseHistory* HmGetDatabaseHistory(const OdDbDatabase& database)
{
    const CHmDocumentDatabaseAccess& access = Access();
    if (access.getHistory)
        return access.getHistory(database);
    const CHmDatabase* own = HmDatabaseOf(&database);
    return own ? own->GetHmDatabaseHistory() : nullptr;
}
