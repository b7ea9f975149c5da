/*
 * Gathers slots whose bodies lie in several sources, grouped by the source that defines them, so
 * that the function table can be filled from one include. Each takes the module's handle first.
 * Forms ending in A take char texts and zeb_resbufA lists, those ending in W take zeb_wchar and
 * zeb_resbufW. In ZebServices.cpp the A forms only convert and call their W twins.
 */
#pragma once

// Slots of the table implemented outside ZebTable.cpp, for its MakeTable.

#include "api/include/orlix_addon.h"

// ZebHooksMore.cpp
int Slot_AddSelectHookA(ZebApi api, ZebHookCallback callback, const char* application);
int Slot_AddSelectHookW(ZebApi api, ZebHookCallback callback, const zeb_wchar* application);
int Slot_SetSelectHookState(ZebApi api, ZebHookCallback callback, ZebHookCallback* previous);
int Slot_RemoveSelectHook(ZebApi api, ZebHookCallback callback);
int Slot_ResetSelectHook(ZebApi api);
int Slot_RemoveAllSelectHooks(ZebApi api);
int Slot_SetMouseHook(ZebApi api, ZebMouseCallback callback, int flags);
int Slot_RemoveMouseHook(ZebApi api);
int Slot_GetMouseHookMode(ZebApi api);
zeb_resbufA* Slot_GetHookDataA(ZebApi api, const ZebName* name, int openErased);
zeb_resbufW* Slot_GetHookDataW(ZebApi api, const ZebName* name, int openErased);
int Slot_SetHookFilterA(ZebApi api, const zeb_resbufA* list);
int Slot_SetHookFilterW(ZebApi api, const zeb_resbufW* list);

// ZebServices.cpp
int Slot_InvokeA(ZebApi api, const zeb_resbufA* call, zeb_resbufA** result);
// result may be null if the answer is not wanted.
int Slot_InvokeW(ZebApi api, const zeb_resbufW* call, zeb_resbufW** result);
int Slot_LoadAppA(ZebApi api, const char* file);
int Slot_LoadAppW(ZebApi api, const zeb_wchar* file);
int Slot_UnloadAppA(ZebApi api, const char* application);
int Slot_UnloadAppW(ZebApi api, const zeb_wchar* application);
int Slot_GetSymA(ZebApi api, const char* name, zeb_resbufA** value);
// value is required. ZEB_RTNORM with a null list means that the engine had no value to list.
int Slot_GetSymW(ZebApi api, const zeb_wchar* name, zeb_resbufW** value);
int Slot_PutSymA(ZebApi api, const char* name, const zeb_resbufA* value);
int Slot_PutSymW(ZebApi api, const zeb_wchar* name, const zeb_resbufW* value);
int Slot_IsValidSymbolNameA(ZebApi api, const char* name, int mode);
// mode must be 0 or 1.
int Slot_IsValidSymbolNameW(ZebApi api, const zeb_wchar* name, int mode);
// Neither pointer may be null.
int Slot_GetMainWindowHandles(ZebApi api, uint64_t* mainWindow, uint64_t* documentArea);
int Slot_RegisterLispCommandA(ZebApi api, const char* command, const char* helpFile, const char* helpTopic);
// helpFile may be null or empty; command and helpTopic may not.
int Slot_RegisterLispCommandW(ZebApi api, const zeb_wchar* command, const zeb_wchar* helpFile,
                              const zeb_wchar* helpTopic);
int Slot_AddImageLibA(ZebApi api, const char* library, const char* image, const char* file, short type);
int Slot_AddImageLibW(ZebApi api, const zeb_wchar* library, const zeb_wchar* image, const zeb_wchar* file, short type);
int Slot_GetImageTypeA(ZebApi api, const char* library, const char* image);
// Answers a type number where its neighbours answer a result code.
int Slot_GetImageTypeW(ZebApi api, const zeb_wchar* library, const zeb_wchar* image);
int Slot_DelImageLibA(ZebApi api, const char* library, const char* image);
int Slot_DelImageLibW(ZebApi api, const zeb_wchar* library, const zeb_wchar* image);
int Slot_GetLoadedAppsA(ZebApi api, int flags, zeb_resbufA** list);
// flags adds up kinds, 2 for loaded modules and 4 for the registry's applications; 0x100 shortens
// paths to file names. The caller releases the list.
int Slot_GetLoadedAppsW(ZebApi api, int flags, zeb_resbufW** list);
// Can be called before each change, as an open record is not opened twice.
int Slot_StartUndoRecord(ZebApi api);

// ZebItems.cpp
zeb_resbufW* Slot_ConvertToWList(ZebApi api, const zeb_resbufA* list);
zeb_resbufA* Slot_ConvertToAList(ZebApi api, const zeb_resbufW* list);
int Slot_ResetCallState(ZebApi api);

// ZebCommandNames.cpp
int Slot_SetCommandMode(ZebApi api, int32_t mode);
int Slot_UndefineCommandA(ZebApi api, const char* name);
int Slot_UndefineCommandW(ZebApi api, const zeb_wchar* name);
int Slot_RedefineCommandA(ZebApi api, const char* name);
int Slot_RedefineCommandW(ZebApi api, const zeb_wchar* name);
int Slot_GetCommandNameA(ZebApi api, const char* name, char** out);
int Slot_GetCommandNameW(ZebApi api, const zeb_wchar* name, zeb_wchar** out);
