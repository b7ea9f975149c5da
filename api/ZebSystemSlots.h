/*
 * Gives modules the functions that work with files, folders, settings and devices. Apart from the
 * two resource module slots, an operation comes as an A form on char text and a W form on
 * zeb_wchar text, with the parameters in the same order. Texts come back through a caller's buffer
 * of a given size, lists either as the returned record chain or through a pointer to a chain.
 * ZebTable.cpp joins Slot_ to a table member's name and needs the exact parameter types, so a
 * signature here must change together with its table member.
 */
#pragma once

// The slots of the operations that reach beyond the drawing: files and
// folders (ZebFiles.cpp), configuration values, the registry and the
// environment file (ZebConfig.cpp), path aliases and support paths
// (ZebPaths.cpp), plot devices (ZebPlotDevices.cpp) and modeless dialogs
// (ZebDialogHook.cpp). The table (ZebTable.cpp) takes them by name.

#include "api/include/orlix_addon.h"

int Slot_GetEnvA(ZebApi api, const char* key, char* buffer, int size);
int Slot_GetEnvW(ZebApi api, const zeb_wchar* key, zeb_wchar* buffer, int size);
// A null value is where the two forms can part: ZebSystem::Text makes an empty QString of a null
// char text but a null QString of a null wide one, and the removal rule of WriteEnvironment is
// tied to the null QString.
int Slot_SetEnvA(ZebApi api, const char* key, const char* value);
int Slot_SetEnvW(ZebApi api, const zeb_wchar* key, const zeb_wchar* value);
int Slot_GetPathAliasA(ZebApi api, const char* name, char* buffer, int size);
int Slot_GetPathAliasW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer, int size);
// Here size comes before buffer, the reverse of the other buffer slots in this header, so an
// argument list cannot be copied from a neighbouring call unchanged.
int Slot_GetAliasValueA(ZebApi api, const char* key, const char* section, const char* file, int size, char* buffer);
int Slot_GetAliasValueW(ZebApi api, const zeb_wchar* key, const zeb_wchar* section, const zeb_wchar* file, int size, zeb_wchar* buffer);
int Slot_SetPathAliasA(ZebApi api, const char* name, const char* value);
int Slot_SetPathAliasW(ZebApi api, const zeb_wchar* name, const zeb_wchar* value);
int Slot_GetCfgStringA(ZebApi api, const char* section, const char* key, const char* fallback, char* buffer, int size);
int Slot_GetCfgStringW(ZebApi api, const zeb_wchar* section, const zeb_wchar* key, const zeb_wchar* fallback, zeb_wchar* buffer, int size);
int Slot_GetCfgIntA(ZebApi api, const char* section, const char* key, int fallback);
int Slot_GetCfgIntW(ZebApi api, const zeb_wchar* section, const zeb_wchar* key, int fallback);
int Slot_SetCfgStringA(ZebApi api, const char* section, const char* key, const char* text);
int Slot_SetCfgStringW(ZebApi api, const zeb_wchar* section, const zeb_wchar* key, const zeb_wchar* text);
int Slot_SetCfgIntA(ZebApi api, const char* section, const char* key, int32_t value);
int Slot_SetCfgIntW(ZebApi api, const zeb_wchar* section, const zeb_wchar* key, int32_t value);
int Slot_RegistryDeleteA(ZebApi api, const char* path, const char* name);
int Slot_RegistryDeleteW(ZebApi api, const zeb_wchar* path, const zeb_wchar* name);
// The chain is the return value here, while the folder and plot device slots hand theirs out
// through a list parameter.
zeb_resbufA* Slot_RegistryDescendentsA(ZebApi api, const char* path, const char* unused);
zeb_resbufW* Slot_RegistryDescendentsW(ZebApi api, const zeb_wchar* path, const zeb_wchar* unused);
zeb_resbufA* Slot_RegistryReadA(ZebApi api, const char* path, const char* name);
zeb_resbufW* Slot_RegistryReadW(ZebApi api, const zeb_wchar* path, const zeb_wchar* name);
int Slot_RegistryWriteA(ZebApi api, const char* path, const char* name, const char* text);
int Slot_RegistryWriteW(ZebApi api, const zeb_wchar* path, const zeb_wchar* name, const zeb_wchar* text);
int Slot_FileDeleteA(ZebApi api, const char* name);
int Slot_FileDeleteW(ZebApi api, const zeb_wchar* name);
// A size passed through int32_t can reach at most 2147483647.
int Slot_FileCopyA(ZebApi api, const char* source, const char* destination, int append, int32_t* size);
int Slot_FileCopyW(ZebApi api, const zeb_wchar* source, const zeb_wchar* destination, int append, int32_t* size);
int Slot_FileRenameA(ZebApi api, const char* oldName, const char* newName);
int Slot_FileRenameW(ZebApi api, const zeb_wchar* oldName, const zeb_wchar* newName);
int Slot_FileSizeA(ZebApi api, const char* name, int32_t* size);
int Slot_FileSizeW(ZebApi api, const zeb_wchar* name, int32_t* size);
// The weekday stands between month and day. A caller that lists plain date parts in their usual
// order would shift each later value by one place.
int Slot_FileSysTimeA(ZebApi api, const char* name, int* year, int* month, int* dayOfWeek, int* day, int* hour, int* minute, int* second, int* milliseconds);
int Slot_FileSysTimeW(ZebApi api, const zeb_wchar* name, int* year, int* month, int* dayOfWeek, int* day, int* hour, int* minute, int* second, int* milliseconds);
int Slot_FileDirectoryPA(ZebApi api, const char* name);
int Slot_FileDirectoryPW(ZebApi api, const zeb_wchar* name);
// list points to a chain pointer, so the table's loop check takes it for an output and does not
// walk it before the call.
int Slot_DirectoryFilesA(ZebApi api, const char* folder, const char* pattern, int mode, zeb_resbufA** list);
int Slot_DirectoryFilesW(ZebApi api, const zeb_wchar* folder, const zeb_wchar* pattern, int mode, zeb_resbufW** list);
int Slot_FilenameDirectoryA(ZebApi api, const char* name, char* buffer, int size);
int Slot_FilenameDirectoryW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer, int size);
int Slot_FilenameBaseA(ZebApi api, const char* name, char* buffer, int size);
int Slot_FilenameBaseW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer, int size);
int Slot_FilenameExtensionA(ZebApi api, const char* name, char* buffer, int size);
int Slot_FilenameExtensionW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer, int size);
int Slot_FilenameMktempA(ZebApi api, const char* pattern, const char* folder, const char* extension, char* buffer, int size);
int Slot_FilenameMktempW(ZebApi api, const zeb_wchar* pattern, const zeb_wchar* folder, const zeb_wchar* extension, zeb_wchar* buffer, int size);
// Takes no text and so has a single form. The window is the one argument
// Slot_UnregisterResourceModule gets besides the handle, so a caller must keep it to undo the
// registration.
int Slot_RegisterResourceModule(ZebApi api, void* window, void* module);
int Slot_UnregisterResourceModule(ZebApi api, void* window);
int Slot_AddSupportPathA(ZebApi api, const char* folder);
int Slot_AddSupportPathW(ZebApi api, const zeb_wchar* folder);
int Slot_RemoveSupportPathA(ZebApi api, const char* folder);
int Slot_RemoveSupportPathW(ZebApi api, const zeb_wchar* folder);
int Slot_GetPlotDevicesA(ZebApi api, zeb_resbufA** list);
int Slot_GetPlotDevicesW(ZebApi api, zeb_resbufW** list);
int Slot_GetPlotMediaNamesA(ZebApi api, const char* device, zeb_resbufA** list);
int Slot_GetPlotMediaNamesW(ZebApi api, const zeb_wchar* device, zeb_resbufW** list);
