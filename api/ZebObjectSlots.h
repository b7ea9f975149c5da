/*
 * Declares the functions through which a module works on drawing objects, variables, messages,
 * list items and library chains. Each takes the module's handle first. Where a slot has two forms,
 * W takes UTF-16 text and wide lists, A takes UTF-8 text and ANSI lists. The four EntGet slots
 * return the list itself; the others return a status and hand results back through pointers.
 * OnWrapper is the way from a handle to its wrapper.
 */
#pragma once

// The table's slots for drawing objects as lists, variables by name,
// application names and messages (ZebObjectSlots.cpp); ZebTable.cpp puts
// them in the table.

#include "api/CZEBWrapper.h"
#include "api/ZebSlotSupport.h"
#include "api/include/orlix_addon.h"

// Runs work on the handle's wrapper; fallback for a dead handle or an exception.
template <class Result, class Work> Result OnWrapper(ZebApi api, Result fallback, Work work)
{
    // Result is deduced from fallback, which is why callers write int(ZEB_RTERROR) or a null
    // pointer cast to the list type: a bare nullptr would give the wrong return type.
    return ZebSlot::Guarded(api, fallback, work);
}

int Slot_RegAppW(ZebApi api, const zeb_wchar* name);
int Slot_RegAppA(ZebApi api, const char* name);
// The text may be null; the message then goes out without a list.
int Slot_NotifyApps(ZebApi api, int message, const zeb_wchar* text);
int Slot_NotifyAppsInt(ZebApi api, int message, int value);
int Slot_GetVarW(ZebApi api, const zeb_wchar* name, zeb_resbufW* value);
// When the value is text, rstring is a new string block that the caller must release; its previous
// contents are overwritten, not freed.
int Slot_GetVarA(ZebApi api, const char* name, zeb_resbufA* value);
int Slot_SetVarW(ZebApi api, const zeb_wchar* name, const zeb_resbufW* value);
// Only the first record of value is used, whatever is linked behind it.
int Slot_SetVarA(ZebApi api, const char* name, const zeb_resbufA* value);
int Slot_EntNext(ZebApi api, const ZebName* name, ZebName* next);
int Slot_EntWalk(ZebApi api, int mode, ZebName* name);
int Slot_IsEntityNameOrErased(ZebApi api, const ZebName* name);
int Slot_EntLast(ZebApi api, ZebName* last);
int Slot_EntDel(ZebApi api, const ZebName* name);
zeb_resbufW* Slot_EntGetW(ZebApi api, const ZebName* name);
zeb_resbufA* Slot_EntGetA(ZebApi api, const ZebName* name);
zeb_resbufW* Slot_EntGetXW(ZebApi api, const ZebName* name, const zeb_resbufW* applications);
zeb_resbufA* Slot_EntGetXA(ZebApi api, const ZebName* name, const zeb_resbufA* applications);
int Slot_EntModW(ZebApi api, const zeb_resbufW* list);
int Slot_EntModA(ZebApi api, const zeb_resbufA* list);
int Slot_EntMakeW(ZebApi api, const zeb_resbufW* list);
int Slot_EntMakeA(ZebApi api, const zeb_resbufA* list);
// The name may be null. If given, it is zero after a failure, so it can be tested without looking
// at the status.
int Slot_EntMakeXW(ZebApi api, const zeb_resbufW* list, ZebName* name);
int Slot_EntMakeXA(ZebApi api, const zeb_resbufA* list, ZebName* name);
// Refuses a list that describes anything other than a table record, where the EntMake slots take
// both.
int Slot_TblMakeW(ZebApi api, const zeb_resbufW* list);
int Slot_TblMakeA(ZebApi api, const zeb_resbufA* list);
int Slot_HandEntW(ZebApi api, const zeb_wchar* handle, ZebName* name);
int Slot_HandEntA(ZebApi api, const char* handle, ZebName* name);

// List edits and single list items (ZebListItems.cpp).
int Slot_AppendRb(ZebApi api, zeb_resbufW** link, int type, const zeb_resvalW* value);
int Slot_SetResBufName(ZebApi api, zeb_resbufW* list, const ZebName* name);
int Slot_RemoveRb(ZebApi api, zeb_resbufW** head, int type);
int Slot_AddStringItem(ZebApi api, int code, const zeb_wchar* text, zeb_resbufW** out);
int Slot_AddStringItemChecked(ZebApi api, int code, const zeb_wchar* text, zeb_resbufW** out);
// The length is passed apart from the bytes because binary data may contain zero bytes.
int Slot_AddBinaryItem(ZebApi api, int code, const char* bytes, int length, zeb_resbufW** out);
int Slot_AddShortItem(ZebApi api, int code, short value, zeb_resbufW** out);
int Slot_AddLongItem(ZebApi api, int code, int32_t value, zeb_resbufW** out);
int Slot_AddRealItem(ZebApi api, int code, double value, zeb_resbufW** out);
// The compiler treats the array as a plain pointer and does not check its size; the caller must
// supply three doubles.
int Slot_AddPointItem(ZebApi api, int code, const double point[3], zeb_resbufW** out);
int Slot_AddNameItem(ZebApi api, int code, const ZebName* name, zeb_resbufW** out);
int Slot_AddEmptyItem(ZebApi api, int code, zeb_resbufW** out);

// Lists as the drawing library's chains, held by modules by number
// (ZebLibraryChains.cpp); ResBufToOdResBuf gives the chain back.
int Slot_ListToOdResBuf(ZebApi api, const zeb_resbufW* list, uint64_t* chain);
int Slot_OdResBufToList(ZebApi api, uint64_t chain, zeb_resbufW** list, int extendedData, int marker);
int Slot_ResBufToOdResBuf(ZebApi api, uint64_t chain, zeb_resbufW** list, int extendedData, int marker);
