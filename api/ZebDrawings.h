#pragma once

// The drawing of the active document replaced by a new or a loaded one
// (ZebDrawings.cpp), and the documents looked up by number.

#include "api/include/orlix_addon.h"

int Slot_NewDrawingA(ZebApi api, const char* name, const char* templateFile);
int Slot_NewDrawingW(ZebApi api, const zeb_wchar* name, const zeb_wchar* templateFile);
int Slot_LoadDrawingA(ZebApi api, const char* file, int readOnly);
int Slot_LoadDrawingW(ZebApi api, const zeb_wchar* file, int readOnly);
int Slot_TouchDocument(ZebApi api, int document, int unused);
int Slot_DocumentByNumber(ZebApi api, int document, int unused, int unused2);
