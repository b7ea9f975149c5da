#pragma once

// The callbacks through which the variable dictionary "ODDB_SYSVARDICT"
// reaches the per-drawing variables (sysvars/HmSysVarRegistration.h enters
// them): a getter that calls the drawing's get<NAME> and a setter that
// converts the value to the variable's type and calls set<NAME>. A value
// of the wrong kind, out of the type's range, or refused by the variable's
// rule raises OdError_InvalidSysvarValue with the name, as the application
// variables do.
//
// A drawing that is not of the program's class still reads and sets the
// shadows through the library's accessors saved at registration; the
// program's own variables raise OdError_NotThatKindOfClass for it.

#include "sysvars/HmSysVarRegistration.h"

// The pair of a per-drawing variable (Db and Shadow rows of the table); a
// pair of nulls for any other identifier.
CHmSysVarCallbacks HmDatabaseSysVarCallbacks(HmSysVarId id);
