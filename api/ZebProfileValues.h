#pragma once

// The slots of the profile values: a named value of the current profile's
// settings read and written by modules (ZebProfileValues.cpp).

#include "api/include/orlix_addon.h"

#include <QString>

class CHmSettingsImpl;

// One value of a settings store as a new record: (5010 . integer),
// (5001 . real), (5005 . text) or (5022 . bytes); -5001 for a missing group
// or key, a 64-bit number or any other kind (and no record).
int ZebReadProfileValue(CHmSettingsImpl& store, const QString& group, const QString& key, zeb_resbufW** out);
// Writes the record's value under a key the store holds, when it is of the
// kind the key holds (a real, a text, a 32-bit integer or bytes); -5001 otherwise.
int ZebWriteProfileValue(CHmSettingsImpl& store, const QString& group, const QString& key, const zeb_resbufW* value);

int Slot_GetProfileValueW(ZebApi api, const zeb_wchar* group, const zeb_wchar* key, zeb_resbufW** value);
int Slot_GetProfileValueA(ZebApi api, const char* group, const char* key, zeb_resbufA** value);
int Slot_SetProfileValueW(ZebApi api, const zeb_wchar* group, const zeb_wchar* key, const zeb_resbufW* value);
int Slot_SetProfileValueA(ZebApi api, const char* group, const char* key, const zeb_resbufA* value);
