#pragma once

// What the document needs of its drawing beyond the drawing library's
// database: the DBMOD flags and the drawing's named history stacks. By default
// both come from the drawing's own database class; a drawing of another class
// reads DBMOD 0, drops writes and has no history stacks. Tests may install
// accessors of their own.

#include "drawing/OdTypes.h"

#include <functional>

class CHmDatabaseHistory;
class OdDbDatabase;

struct CHmDocumentDatabaseAccess
{
    std::function<OdInt16(const OdDbDatabase& database)> getDbmod;
    // Stores directly: no notification, no undo record.
    std::function<void(OdDbDatabase& database, OdInt16 value)> setDbmod;
    std::function<CHmDatabaseHistory*(const OdDbDatabase& database)> getHistory;
};

// Replaces the accessors; empty ones restore the defaults.
void SetHmDocumentDatabaseAccess(CHmDocumentDatabaseAccess access);
OdInt16 HmGetDbmod(const OdDbDatabase& database);
void HmSetDbmod(OdDbDatabase& database, OdInt16 value);
// Null when the drawing has none.
CHmDatabaseHistory* HmGetDatabaseHistory(const OdDbDatabase& database);
