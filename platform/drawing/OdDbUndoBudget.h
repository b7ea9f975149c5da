#pragma once

// How much memory a drawing's undo data may take: a share of the machine's
// memory, from the least budget up to what a 32-bit count of bytes holds, so
// that a step on every entity of a drawing of millions stays undoable where
// there is memory for it. The undo store and the redo store keep to it alike.

#include "drawing/OdTypes.h"

// One byte under 96 MiB: the least budget.
constexpr OdUInt32 kOdDbUndoLeastBudget = 0x5FFFFFF;
constexpr OdUInt32 kOdDbUndoLargestBudget = 0xFFFFFFFF;
constexpr OdUInt64 kOdDbUndoMemoryShare = 8;

// The budget on a machine of physicalBytes (0: not known).
OdUInt32 odDbUndoBudgetFor(OdUInt64 physicalBytes);
// The budget on this machine.
OdUInt32 odDbMachineUndoBudget();
