#pragma once

// Application names that modules register in the bound drawing.

#include "api/include/orlix_addon.h"

class CZEBWrapper;

namespace ZebAppNames {

// Registers the name in upper case: 5100; -5001 with ERRNO 35 when the
// drawing has it already, ERRNO 1 for an empty name.
int RegAppW(CZEBWrapper& wrapper, const char16_t* name);

} // namespace ZebAppNames
