/*
 * Declares the selection and symbol-table operations that modules reach through the function
 * table, each with the module's handle as its first argument. Where a text or list has two forms,
 * A takes char and zeb_resbufA, and W takes zeb_wchar and zeb_resbufW.
 */
#pragma once

// The table's slots for selection sets, selection filters and symbol tables
// (ZebSelectSlots.cpp); ZebTable.cpp puts them in the table.

#include "api/include/orlix_addon.h"

int Slot_IsEntityName(ZebApi api, const ZebName* entity);
// The mode decides what first points to: for some modes two prompt pointers, for others a
// zeb_resbufW point list.
int Slot_SsGetW(ZebApi api, const zeb_wchar* mode, const void* first, const double second[3],
                const zeb_resbufW* filter, ZebName* set);
int Slot_SsGetA(ZebApi api, const char* mode, const void* first, const double second[3], const zeb_resbufA* filter,
                ZebName* set);
int Slot_SsFree(ZebApi api, const ZebName* set);
int Slot_SsLength(ZebApi api, const ZebName* set, int32_t* count);
int Slot_SsAdd(ZebApi api, const ZebName* entity, const ZebName* set, ZebName* out);
int Slot_SsName(ZebApi api, const ZebName* set, int32_t index, ZebName* entity);
int Slot_SsMemb(ZebApi api, const ZebName* entity, const ZebName* set);
int Slot_SsDel(ZebApi api, const ZebName* entity, const ZebName* set);
int Slot_SsRemoveFromAll(ZebApi api, const ZebName* entity);
int Slot_SsAddRef(ZebApi api, const ZebName* set);
int Slot_SsEraseAll(ZebApi api, const ZebName* set);
int Slot_SetPickfirstSet(ZebApi api, const ZebName* set);
// Answers 1 or 0 instead of a result code, and takes a wide filter only.
int Slot_SsFilterMatch(ZebApi api, const ZebName* entity, const zeb_resbufW* filter);
zeb_resbufW* Slot_TblNextW(ZebApi api, const zeb_wchar* table, int rewind);
// The list handed back is a converted copy that the caller must release.
zeb_resbufA* Slot_TblNextA(ZebApi api, const char* table, int rewind);
zeb_resbufW* Slot_TblSearchW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name, int next);
zeb_resbufA* Slot_TblSearchA(ZebApi api, const char* table, const char* name, int next);
int Slot_TblObjNameW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name, ZebName* record);
int Slot_TblObjNameA(ZebApi api, const char* table, const char* name, ZebName* record);
int Slot_TblCanPurgeW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name);
int Slot_TblCanPurgeA(ZebApi api, const char* table, const char* name);
