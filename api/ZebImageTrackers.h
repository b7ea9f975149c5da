#pragma once

// Images modules paint over the drawing's view (ZebImageTrackers.cpp): a
// tracker of the document's input per rectangle, known to the module by
// number.

#include "api/include/orlix_addon.h"

#include <cstdint>

struct CZEBModule;

namespace ZebImageTrackers {

// Takes away the trackers the module made: its painter goes with its code.
void ForgetModule(const CZEBModule* module);

} // namespace ZebImageTrackers

uint64_t Slot_CreateImageTracker(ZebApi api, double x1, double y1, double x2, double y2, int unused,
                                 ZebImageCallback callback, int32_t data);
int Slot_RemoveImageTracker(ZebApi api, uint64_t tracker);
