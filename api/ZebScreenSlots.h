#pragma once

// The add-on operations that switch the text window, drive the status bar's
// progress display and answer the reserved slots of the input, graphics,
// snap and dragging families.

#include "api/include/orlix_addon.h"

int Slot_GraphScr(ZebApi api);
int Slot_TextScr(ZebApi api);
int Slot_TextPage(ZebApi api);
int Slot_ClearTextScreen(ZebApi api);
int Slot_SetStatusTextA(ZebApi api, const char* text);
int Slot_SetStatusTextW(ZebApi api, const zeb_wchar* text);
int Slot_ClearStatusText(ZebApi api);
int Slot_SetStatusProgress(ZebApi api, int value);
// Palettes of the module's own: area 0 floats, 1, 2, 4 and 8 dock left,
// right, top and bottom.
int Slot_AddPaletteW(ZebApi api, const zeb_wchar* name, const zeb_wchar* title, int area, const zeb_wchar* text);
int Slot_RemovePaletteW(ZebApi api, const zeb_wchar* name);
// The main window's title and the active drawing window's scroll bars (ZebWindowParts.cpp).
int Slot_SetTitleW(ZebApi api, const zeb_wchar* text);
int Slot_GetScrollBarsW(ZebApi api, int* horizontal, int* vertical);
int Slot_SetScrollBarsW(ZebApi api, int horizontal, int vertical);
// Right-click menu entries and tool-bar buttons of the module's own (ZebWindowParts.cpp).
int Slot_AddContextMenuW(ZebApi api, int kind, const zeb_wchar* name, const zeb_wchar* label, const zeb_wchar* macro);
int Slot_RemoveContextMenuW(ZebApi api, int kind, const zeb_wchar* name);
int Slot_AddToolbarButtonW(ZebApi api, const zeb_wchar* toolbar, const zeb_wchar* definition);

namespace ZebWindowParts {
// The module's menu entries and tool bars go with it.
void ModuleUnloaded(const void* module);
}

int Slot_ReservedSlot279(ZebApi api);
int Slot_ReservedSlot280(ZebApi api);
int Slot_ReservedSlot286(ZebApi api);
int Slot_ReservedSlot292(ZebApi api, const void* first, const void* second, const void* third);
int Slot_ReservedSlot301(ZebApi api, const void* value);
int Slot_ReservedSlot302(ZebApi api, const void* value);
int Slot_ReservedSlot353(ZebApi api, const void* first, const void* second, const void* third, const void* fourth);
int Slot_ReservedSlot354A(ZebApi api, const char* text, int document, const void* v1, const void* v2,
                          const void* v3, const void* v4, const void* v5, const void* v6);
int Slot_ReservedSlot355(ZebApi api, const zeb_wchar* text, int document, const void* v1, const void* v2,
                         const void* v3, const void* v4, const void* v5, const void* v6);
