#pragma once

// Bitmaps modules load from files (LoadBitmapW): read through Qt's image
// readers and kept by number, since no native bitmap handle exists here and
// no pointer crosses to a module. The module paints one into pixels the
// program hands it (an image tracker's) with DrawBitmap. The module owns
// what it loaded and gives it back with ReleaseBitmap; what is left goes
// with the process.

#include "api/include/orlix_addon.h"

#include <QImage>

#include <cstdint>

namespace ZebBitmaps {

// The image of a handle; a null image for one not (or no longer) given out.
QImage Find(uint64_t handle);

} // namespace ZebBitmaps

int Slot_LoadBitmapA(ZebApi api, const char* file, uint64_t* image);
int Slot_LoadBitmapW(ZebApi api, const zeb_wchar* file, uint64_t* image);
int Slot_ReleaseBitmap(ZebApi api, uint64_t image);
int Slot_DrawBitmap(ZebApi api, uint64_t image, uint32_t* pixels, int width, int height, int stride);
