#pragma once

// Variables by name for add-on modules. Names match in any case.

#include "api/include/orlix_addon.h"

class CZEBWrapper;

namespace ZebVariables {

// Fills out in place (a string value is the caller's to free with
// FreeStringW): 5100, or -5001 for no drawing, an unknown name or a value
// the interface cannot carry.
int GetVarW(CZEBWrapper& wrapper, const char16_t* name, zeb_resbufW* out);
// Sets the variable from the list's first record: 5100 (also when the value
// is the one it has, which opens no undo record), 5019 with a message for a
// read-only variable, -5001 for anything refused.
int SetVarW(CZEBWrapper& wrapper, const char16_t* name, const zeb_resbufW* value);

} // namespace ZebVariables
