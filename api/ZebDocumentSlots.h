/*
 * Plain functions that take the module's ZebApi first and return an int. Operations that carry
 * text or lists come in pairs, A for char and W for zeb_wchar; in the document group both forms
 * end in one shared function, so a change there reaches both. That group runs inside
 * ZebSystem::Call with ZEB_RTERROR as the fallback, and saving and closing act on whichever
 * document is active at the call.
 */
#pragma once

// The slots of the operations on documents and their views (ZebDocuments.cpp,
// ZebViews.cpp), customization groups and tool bars (ZebToolbars.cpp), and
// finding and picking files and menu commands (ZebFileDialogs.cpp). The
// table (ZebTable.cpp) takes them by name.

#include "api/include/orlix_addon.h"

#include <QString>

// ZebDocuments.cpp
int Slot_NewDocumentA(ZebApi api, const char* name, const char* templateFile);
// With an empty template name the drawing starts from nothing; a template the support search
// misses prints a line and ends in ZEB_RTERROR. ZMTEMPLATE takes the full path only after the
// document was made, so a failure leaves it unchanged.
int Slot_NewDocumentW(ZebApi api, const zeb_wchar* name, const zeb_wchar* templateFile);
// Only readOnly == 1 opens read-only; 0, 2 or -1 open plainly. The support search must find the
// file and CanAccessFile must accept it before the manager is asked.
int Slot_OpenDocumentA(ZebApi api, const char* file, int readOnly);
int Slot_OpenDocumentW(ZebApi api, const zeb_wchar* file, int readOnly);
// A read-only drawing is refused. An untitled one, or one whose file type lies outside kDwg to
// kDxb, is saved through the Save As path under its current name.
int Slot_QSave(ZebApi api);
// Works on a copy of the drawing's file data. The suffix picks the type, ignoring case: "plan.DXF"
// keeps its name, while "plan.v2" becomes "plan.v2.dxf" because "v2" names no type.
int Slot_SaveAsA(ZebApi api, const char* file);
int Slot_SaveAsW(ZebApi api, const zeb_wchar* file);
// Mode 1 saves first, and a failed save returns its code with the document still open. ZEB_RTNORM
// means only that the request was posted.
int Slot_CloseDocument(ZebApi api, int mode);
// Two records per drawing, number then file name, so two named drawings give four. Unnamed
// drawings are skipped, hence success can come with an empty list.
int Slot_GetDocumentsA(ZebApi api, zeb_resbufA** list);
int Slot_GetDocumentsW(ZebApi api, zeb_resbufW** list);
// Having no active document is an error, but an unnamed active drawing gives success and an empty
// list.
int Slot_GetActiveDocumentA(ZebApi api, zeb_resbufA** list);
int Slot_GetActiveDocumentW(ZebApi api, zeb_resbufW** list);

// ZebColors.cpp
int Slot_AciToRgb(ZebApi api, int index);
int Slot_AciToRgbInDrawing(ZebApi api, int index, int32_t* colour);
int Slot_GetBackgroundColor(ZebApi api, int32_t* colour);
int Slot_GetScreenColor(ZebApi api, int element, short* index);
int Slot_SetScreenColor(ZebApi api, int element, int index);

// ZebViews.cpp
int Slot_GetDocumentViewState(ZebApi api, short* document, short* viewport);
int Slot_SetDocumentViewState(ZebApi api, int document, int viewport);
int Slot_SetViewA(ZebApi api, const zeb_resbufA* view, int viewport);
int Slot_SetViewW(ZebApi api, const zeb_resbufW* view, int viewport);
int Slot_ZoomExtents(ZebApi api, int document);
// The bounds [3] are not checked by the compiler: each array arrives as a bare pointer.
int Slot_SetViewParameters(ZebApi api, int document, int view, const double direction[3], const double second[3],
                           const double third[3], double height);
int Slot_ActivateDocument(ZebApi api, int document);
int Slot_PolylineSplineFit(ZebApi api, const ZebName* entity);
int Slot_PolylineDecurve(ZebApi api, const ZebName* entity);
int Slot_PolylineDecurveCheck(ZebApi api, const ZebName* entity);
int Slot_EraseActiveSpace(ZebApi api);
int Slot_GetPickfirstSetA(ZebApi api, zeb_resbufA** unused, zeb_resbufA** selection);
int Slot_GetPickfirstSetW(ZebApi api, zeb_resbufW** unused, zeb_resbufW** selection);
int Slot_SsSetFirst(ZebApi api, const ZebName* set, const ZebName* unused);
int Slot_ClearUndo(ZebApi api);

// ZebToolbars.cpp
int Slot_MenuLoadA(ZebApi api, const char* file);
int Slot_MenuLoadW(ZebApi api, const zeb_wchar* file);
int Slot_ToolbarShowA(ZebApi api, const char* name);
int Slot_ToolbarShowW(ZebApi api, const zeb_wchar* name);
int Slot_ToolbarHideA(ZebApi api, const char* name);
int Slot_ToolbarHideW(ZebApi api, const zeb_wchar* name);
int Slot_ToolbarGetDockA(ZebApi api, const char* name, int* place);
int Slot_ToolbarGetDockW(ZebApi api, const zeb_wchar* name, int* place);
int Slot_ToolbarPlaceA(ZebApi api, const char* name, int place);
int Slot_ToolbarPlaceW(ZebApi api, const zeb_wchar* name, int place);
int Slot_ToolbarExistsA(ZebApi api, const char* name, int* exists);
int Slot_ToolbarExistsW(ZebApi api, const zeb_wchar* name, int* exists);
int Slot_ToolbarVSTA(ZebApi api, int flag);
int Slot_ToolbarVSTAW(ZebApi api, int flag);
int Slot_GetMenuFileA(ZebApi api, char* buffer, int size);
int Slot_GetMenuFileW(ZebApi api, zeb_wchar* buffer, int size);
int Slot_GetMenuGroupsA(ZebApi api, zeb_resbufA** list);
int Slot_GetMenuGroupsW(ZebApi api, zeb_resbufW** list);
int Slot_GetToolbarsA(ZebApi api, zeb_resbufA** list);
int Slot_GetToolbarsW(ZebApi api, zeb_resbufW** list);
int Slot_MenuRemoveA(ZebApi api, const char* name);
int Slot_MenuRemoveW(ZebApi api, const zeb_wchar* name);
int Slot_ToolbarConfig(ZebApi api);
int Slot_ToolbarDockA(ZebApi api, const char* name, int position);
int Slot_ToolbarDockW(ZebApi api, const zeb_wchar* name, int position);
int Slot_ToolbarCloseA(ZebApi api, const char* name);
int Slot_ToolbarCloseW(ZebApi api, const zeb_wchar* name);
int Slot_ToolbarIsVisibleA(ZebApi api, const char* name, int* visible);
int Slot_ToolbarIsVisibleW(ZebApi api, const zeb_wchar* name, int* visible);
int Slot_ToolbarExpandA(ZebApi api, const char* name, int flag);
int Slot_ToolbarExpandW(ZebApi api, const zeb_wchar* name, int flag);
int Slot_ToolbarSetPositionA(ZebApi api, const char* name, int place, int x, int y, int unused1, int unused2);
int Slot_ToolbarSetPositionW(ZebApi api, const zeb_wchar* name, int place, int x, int y, int unused1, int unused2);
int Slot_ToolMatrixGetDock(ZebApi api, int* dock);
int Slot_ToolMatrixGetDockW(ZebApi api, int* dock);
int Slot_ToolMatrixSetDock(ZebApi api, int dock);
int Slot_ToolMatrixSetDockW(ZebApi api, int dock);

// ZebFileDialogs.cpp
int Slot_MenuCmdA(ZebApi api, const char* text);
int Slot_MenuCmdW(ZebApi api, const zeb_wchar* text);
int Slot_FindFileA(ZebApi api, const char* name, char* buffer);
int Slot_FindFileW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer);
int Slot_GetFiledA(ZebApi api, const char* title, const char* defaultName, const char* extensions, int flags,
                   zeb_resbufA* result);
int Slot_GetFiledW(ZebApi api, const zeb_wchar* title, const zeb_wchar* defaultName, const zeb_wchar* extensions,
                   int flags, zeb_resbufW* result);

namespace ZebFileDialogs {
// The file dialog's filter for an extension list cut at line feeds, else at
// ";", else at ",": one entry per extension, all files for an empty list.
QString FileFilter(const QString& extensions);
} // namespace ZebFileDialogs
