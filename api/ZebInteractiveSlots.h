#pragma once

// The slots of the status texts modules write (ZebStatusText.cpp) and of the
// rubber band they set on the cursor (ZebRubberBand.cpp). The table
// (ZebTable.cpp) takes them by name.

#include "api/include/orlix_addon.h"

int Slot_GrTextA(ZebApi api, const char* text, int* box, int highlight);
int Slot_GrTextW(ZebApi api, const zeb_wchar* text, int* box, int highlight);
int Slot_SetRubberBandA(ZebApi api, int mode, const struct zeb_resbufA* points);
int Slot_SetRubberBandW(ZebApi api, int mode, const struct zeb_resbufW* points);
int Slot_ClearRubberBand(ZebApi api);
