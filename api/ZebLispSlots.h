#pragma once

// The table's slots for LISP functions under two names, LISP files, the
// list of module functions and single records converted between forms
// (ZebLispDefs.cpp); ZebTable.cpp puts them in the table.

#include "api/include/orlix_addon.h"

class CZEBWrapper;

namespace ZebLispDefs {

// Defines the function under the global name and, when given and different,
// the local one, with one code: both names or neither.
int DefunCodeW(CZEBWrapper& wrapper, const char16_t* global, const char16_t* local, int code);
// Loads a LISP file into the drawing's engine, as (load "file") does.
int LoadLispW(CZEBWrapper& wrapper, const char16_t* file);
// The names of the functions modules defined in the drawing, one text each.
zeb_resbufW* EngineListW(CZEBWrapper& wrapper);

} // namespace ZebLispDefs

int Slot_DefunExW(ZebApi api, const zeb_wchar* global, const zeb_wchar* local);
int Slot_DefunExA(ZebApi api, const char* global, const char* local);
int Slot_DefunCodeW(ZebApi api, const zeb_wchar* global, const zeb_wchar* local, int code);
int Slot_DefunCodeA(ZebApi api, const char* global, const char* local, int code);
int Slot_LoadLispW(ZebApi api, const zeb_wchar* file);
int Slot_LoadLispA(ZebApi api, const char* file);
zeb_resbufW* Slot_EngineListW(ZebApi api);
zeb_resbufA* Slot_EngineListA(ZebApi api);
// One record converted into the caller's record of the other form.
int Slot_ConvertToW(ZebApi api, const zeb_resbufA* source, zeb_resbufW* target);
int Slot_ConvertToA(ZebApi api, const zeb_resbufW* source, zeb_resbufA* target);
