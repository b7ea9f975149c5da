#pragma once

// Inside the database code only: the checks that reading, recovering and
// auditing share. Each problem found is handed to a callback that either
// fixes it (returns true), leaves it (false) or throws.

#include "drawing/OdDbDatabase.h"

#include <QString>

#include <functional>

namespace OdDbFileCheck {

// problem(what, fix): what is wrong, fix what would be done about it.
typedef std::function<bool(const QString& what, const QString& fix)> Problem;

// Tables, the named-objects dictionary, the standard records, model and paper
// space with their layouts, BLOCK/ENDBLK of every block. withLayouts: the
// drawing's version has layouts (2000 and later). implied: what is made
// completes an old file (it is marked so, and table counts stay).
void standardContent(OdDbDatabase* db, bool withLayouts, const Problem& problem, bool implied = false);

// Objects whose owner handle names no object.
void owners(OdDbDatabase* db, const Problem& problem);

// Header variables that name missing records.
void headerReferences(OdDbDatabase* db, const Problem& problem);

} // namespace OdDbFileCheck
