#pragma once

// Inside the variable-dictionary sources only: the library's own entries, in
// three groups that fill a new dictionary in this order (a later group's
// entry replaces an earlier one of the same name).

#include "drawing/OdRxDictionary.h"
#include "drawing/OdSysVarInfo.h"

namespace OdSysVarSeed {

// Enters a new entry under the name, replacing any.
void put(OdRxDictionary* dictionary, const char* name, OdSysVarInfo::GetFunc getter,
         OdSysVarInfo::SetFunc setter, OdSysVarInfo::MapFunc mapper = nullptr);

// The database's header variables and DIMFIT.
void addHeaderVariables(OdRxDictionary* dictionary);
// The current view and layout, the drawing's file, the date and the user.
void addDrawingVariables(OdRxDictionary* dictionary);
// The registry variables of the host services.
void addRegistryVariables(OdRxDictionary* dictionary);

} // namespace OdSysVarSeed
