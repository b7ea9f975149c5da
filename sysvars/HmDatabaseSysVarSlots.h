#pragma once

// The drawing library's own accessors of the variables it defines itself and
// the program shadows (BACKZ .. OLEFRAME). When the program takes those names
// over in the variable dictionary, it keeps the library's getter and setter
// here, once for the whole process; a drawing's shadow then reads and sets
// through them. A slot is null when the library had no entry of that name or
// the entry had no such function (a read-only variable has no setter).

#include "drawing/OdSysVarInfo.h"
#include "kernel/HmSysVarId.h"

struct CHmLibrarySysVarSlots
{
    OdSysVarInfo::GetFunc getter = nullptr;
    OdSysVarInfo::SetFunc setter = nullptr;
};

// The slots of a shadow's identifier; for any other identifier a pair that
// stays null.
CHmLibrarySysVarSlots& HmLibrarySysVarSlots(HmSysVarId id);

// Empties every slot (when the library's entries are given back).
void HmClearLibrarySysVarSlots();
