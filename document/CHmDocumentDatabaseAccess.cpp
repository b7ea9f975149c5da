#include "document/CHmDocumentDatabaseAccess.h"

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
    return access.getDbmod ? access.getDbmod(database) : OdInt16(0);
}

void HmSetDbmod(OdDbDatabase& database, OdInt16 value)
{
    const CHmDocumentDatabaseAccess& access = Access();
    if (access.setDbmod)
        access.setDbmod(database, value);
}

CHmDatabaseHistory* HmGetDatabaseHistory(const OdDbDatabase& database)
{
    const CHmDocumentDatabaseAccess& access = Access();
    return access.getHistory ? access.getHistory(database) : nullptr;
}
