#pragma once

// The drawing's symbol tables and its group, layout and APPDATA dictionaries
// for add-on modules, by table name (any letter case): a walk record by
// record, a search by name and a record's entity name. Each record comes as
// its table's list: (0 table) (2 name) and the groups that table gives.
// Reading never creates a dictionary: a drawing only read stays unmodified.

#include "api/include/orlix_addon.h"

#include "drawing/OdDbObjectId.h"

class OdDbDictionary;

class CZEBWrapper;

namespace ZebTables {

// The next record of the table: from the first with rewind, else after the
// record the last walk or moving search reached when it is this table's.
// Null past the last record, for an unknown table or without a drawing.
zeb_resbufW* TblNextW(CZEBWrapper& wrapper, const char16_t* table, int rewind);
// The record of that name; with next, the following walk continues after it.
zeb_resbufW* TblSearchW(CZEBWrapper& wrapper, const char16_t* table, const char16_t* name, int next);
int TblObjNameW(CZEBWrapper& wrapper, const char16_t* table, const char16_t* name, ZebName* out);
// 5100 when the drawing needs the record (referenced, current or always
// kept), 5000 when it could be purged; -5001 for viewports, layouts, a
// dictionary entry or an unknown record.
int TblCanPurgeW(CZEBWrapper& wrapper, const char16_t* table, const char16_t* name);

// The dictionary's entry after resume (or its first) in name order; null at
// the end or when resume is no entry of it.
OdDbObjectId NextEntry(const OdDbDictionary* dictionary, const OdDbObjectId& resume);

} // namespace ZebTables
