#pragma once

// Inside the host-services and variable-dictionary sources only: run-time
// classes that register themselves on first use, so that they exist before
// any application code asks for them and need no start-up call. rxUninit()
// removes such a class; the next desc() registers it again.

#include "drawing/OdRxLazyClass.h"

#define ODDB_HB_DEFINE_MEMBERS(ClassName, ParentName, PseudoConstructor)                           \
    ODRX_DEFINE_LAZY_MEMBERS_EX(ClassName, ParentName, PseudoConstructor);
