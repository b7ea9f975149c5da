#pragma once

// The per-drawing variables in the variable dictionary "ODDB_SYSVARDICT".
//
// Registration, once at start-up after the drawing library and before any
// drawing is opened:
// - each shadow (BACKZ .. OLEFRAME): the library's entry of that name, when
//   there is one, gives its getter and setter to the process-wide slots
//   (sysvars/HmDatabaseSysVarSlots.h) and is taken out; then
// - each of the 66 per-drawing variables gets the program's entry: a getter
//   that calls the drawing's get<NAME> and, unless the variable is read-only
//   by name, a setter that calls set<NAME>. A value the variable's rule
//   refuses raises OdError_InvalidSysvarValue with the name, as the
//   application variables do. CTAB keeps the mapping between a layout's id
//   and its name.
// A drawing that is not of the program's class still reads and sets the
// shadows through the library's accessors; the program's own variables
// raise OdError_NotThatKindOfClass for it.

// Registers the entries; a second call does nothing.
void HmRegisterDatabaseSysVars();

// Takes the program's entries out and gives the library's back (shutdown,
// tests); nothing when not registered.
void HmUnregisterDatabaseSysVars();
