#pragma once

// The base of every variable object: the entry type of the drawing library's
// system-variable dictionary. The dictionary keeps entries of its own; a
// variable object only shares the class, with its three callbacks null.

#include "drawing/OdSysVarInfo.h"
