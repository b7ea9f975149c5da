#include "document/CHmDocumentDatabaseAccess.h"

#include "kernel/CHmDatabase.h"

#include <utility>

namespace {

CHmDocumentDatabaseAccess& Access()
{
    static CHmDocumentDatabaseAccess access;
    return access;
}

// The drawing as our own database class. The modified bits are asked for
// every object a change modifies, a million of them: the class's own chain
// is asked, as CHmDatabase::cast asks it, rather than a dynamic_cast, which
// compares the classes' names.
const CHmDatabase* OwnOf(const OdDbDatabase& database)
{
    const OdRxClass* kind = CHmDatabase::desc();
    if (!kind)
        return HmDatabaseOf(&database);
    return database.isKindOf(kind) ? static_cast<const CHmDatabase*>(&database) : nullptr;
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
    const CHmDatabase* own = OwnOf(database);
    return own ? own->getDBMOD() : OdInt16(0);
}

void HmSetDbmod(OdDbDatabase& database, OdInt16 value)
{
    const CHmDocumentDatabaseAccess& access = Access();
    if (access.setDbmod)
        access.setDbmod(database, value);
    else if (const CHmDatabase* own = OwnOf(database))
        const_cast<CHmDatabase*>(own)->setDBMOD(value);
}

CHmDatabaseHistory* HmGetDatabaseHistory(const OdDbDatabase& database)
{
    const CHmDocumentDatabaseAccess& access = Access();
    if (access.getHistory)
        return access.getHistory(database);
    const CHmDatabase* own = HmDatabaseOf(&database);
    return own ? own->GetHmDatabaseHistory() : nullptr;
}
