/*
 * Declares the functions through which add-on modules load dialog files, open and run dialogs,
 * read and set tiles, fill lists and draw images. Each takes the interface handle first and
 * returns an int result code, so handles, texts and sizes come back through pointers. Functions
 * with text parameters come in pairs, A for char and W for zeb_wchar, which differ only in the
 * text type. A usual run loads a file, makes a dialog from the handle it got, sets up the tiles,
 * starts the dialog and ends it from an action.
 */
#pragma once

// The slots of the dialog-language operations (ZebDialogs.cpp). The table
// (ZebTable.cpp) takes them by name.

#include "api/include/orlix_addon.h"

// data is the tile's client data read as an integer, 0 when that is no number. There is no context
// pointer, so data is what a module can use to tell tiles apart beyond their key.
typedef void (*ZebDialogActionW)(int dialog, const zeb_wchar* key, const zeb_wchar* value, int reason, int data);
// key and value are UTF-8 copies that are gone once the action returns; copy what has to be kept.
typedef void (*ZebDialogActionA)(int dialog, const char* key, const char* value, int reason, int data);

int Slot_LoadDialogA(ZebApi api, const char* file, int* handle);
int Slot_LoadDialogW(ZebApi api, const zeb_wchar* file, int* handle);
int Slot_UnloadDialog(ZebApi api, int handle);
// action may be null, which makes a dialog without a default callback; dialog must not be null.
int Slot_NewDialogA(ZebApi api, const char* name, int file, ZebDialogActionA action, int* dialog);
int Slot_NewDialogW(ZebApi api, const zeb_wchar* name, int file, ZebDialogActionW action, int* dialog);
int Slot_NewPositionedDialogA(ZebApi api, const char* name, int file, ZebDialogActionA action, int x, int y,
                              int* dialog);
int Slot_NewPositionedDialogW(ZebApi api, const zeb_wchar* name, int file, ZebDialogActionW action, int x, int y,
                              int* dialog);
// status may be null and is written only on success.
int Slot_StartDialog(ZebApi api, int dialog, int* status);
int Slot_DoneDialog(ZebApi api, int dialog, int status);
int Slot_DonePositionedDialog(ZebApi api, int dialog, int status, int* x, int* y);
int Slot_TermDialog(ZebApi api);
// Opens a list for the AddList calls that follow; these name no dialog or key, so EndList has to
// close one list before the next is started.
int Slot_StartListA(ZebApi api, int dialog, const char* key, int operation, int index);
int Slot_StartListW(ZebApi api, int dialog, const zeb_wchar* key, int operation, int index);
int Slot_AddListA(ZebApi api, const char* item);
int Slot_AddListW(ZebApi api, const zeb_wchar* item);
int Slot_EndList(ZebApi api);
int Slot_GetListStringA(ZebApi api, int dialog, const char* key, char* buffer, int size, int index);
int Slot_GetListStringW(ZebApi api, int dialog, const zeb_wchar* key, zeb_wchar* buffer, int size, int index);
int Slot_GetAttrA(ZebApi api, int dialog, const char* key, const char* attribute, char* buffer, int size);
int Slot_GetAttrW(ZebApi api, int dialog, const zeb_wchar* key, const zeb_wchar* attribute, zeb_wchar* buffer,
                  int size);
int Slot_GetTileA(ZebApi api, int dialog, const char* key, char* buffer, int size);
int Slot_GetTileW(ZebApi api, int dialog, const zeb_wchar* key, zeb_wchar* buffer, int size);
int Slot_SetTileA(ZebApi api, int dialog, const char* key, const char* value);
int Slot_SetTileW(ZebApi api, int dialog, const zeb_wchar* key, const zeb_wchar* value);
int Slot_ActionTileA(ZebApi api, int dialog, const char* key, ZebDialogActionA action);
int Slot_ActionTileW(ZebApi api, int dialog, const zeb_wchar* key, ZebDialogActionW action);
int Slot_ModeTileA(ZebApi api, int dialog, const char* key, int mode);
int Slot_ModeTileW(ZebApi api, int dialog, const zeb_wchar* key, int mode);
int Slot_DimensionsTileA(ZebApi api, int dialog, const char* key, int* width, int* height);
int Slot_DimensionsTileW(ZebApi api, int dialog, const zeb_wchar* key, int* width, int* height);
// The same pattern as for lists: the drawing calls name no tile and belong between StartImage and
// EndImage.
int Slot_StartImageA(ZebApi api, int dialog, const char* key);
int Slot_StartImageW(ZebApi api, int dialog, const zeb_wchar* key);
int Slot_FillImage(ZebApi api, int x, int y, int width, int height, int colour);
int Slot_VectorImage(ZebApi api, int x1, int y1, int x2, int y2, int colour);
int Slot_EndImage(ZebApi api);
int Slot_ClientDataTileA(ZebApi api, int dialog, const char* key, int data);
int Slot_ClientDataTileW(ZebApi api, int dialog, const zeb_wchar* key, int data);
// ZebDialogQueries.cpp: the tile of the running action, and slides.
int Slot_GetAttrStringA(ZebApi api, int dialog, const char* attribute, char* buffer, int size);
int Slot_GetAttrStringW(ZebApi api, int dialog, const zeb_wchar* attribute, zeb_wchar* buffer, int size);
int Slot_GetTileKeyA(ZebApi api, int dialog, char* buffer, int size);
int Slot_GetTileKeyW(ZebApi api, int dialog, zeb_wchar* buffer, int size);
int Slot_SlideImageA(ZebApi api, int x, int y, int width, int height, const char* slide);
int Slot_SlideImageW(ZebApi api, int x, int y, int width, int height, const zeb_wchar* slide);
