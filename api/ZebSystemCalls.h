#pragma once

// What the operations that reach beyond the drawing (files, folders,
// configuration values, the registry, path aliases, the environment file,
// support paths, plot devices and dialogs) share: the call frame, texts in
// and out of module buffers, string lists, and the current profile.
//
// Each operation has one body working on QString (a null QString for a null
// argument); its W and A slots only convert.

#include "api/CZEBWrapper.h"
#include "api/ZebSlotSupport.h"
#include "api/include/orlix_addon.h"

#include <QString>
#include <QStringList>

class CHmProfile;
class CHmSystemFiles;

namespace ZebSystem {

// Resolves the handle, clears ERRNO and runs work; fallback for a dead handle
// or an exception (ERRNO internal then).
template <class Result, class Work> Result Call(ZebApi api, Result fallback, Work work)
{
    return ZebSlot::Guarded(api, fallback, [&](CZEBWrapper& wrapper) {
        wrapper.ResetCallState();
        return work(wrapper);
    });
}

// A wide argument; null stays null.
QString Text(const zeb_wchar* text);
// An ANSI (UTF-8) argument: null becomes an empty text, as for every ANSI form.
QString Text(const char* text);

// Copies the text with its zero into the buffer, cut to size - 1 units (a
// UTF-8 text at a whole character); nothing for a null buffer or size < 1.
void CopyOut(const QString& text, zeb_wchar* buffer, int size);
void CopyOut(const QString& text, char* buffer, int size);
// Whether the text and its zero fit a buffer of size units of that form.
bool Fits(const QString& text, const zeb_wchar*, int size);
bool Fits(const QString& text, const char*, int size);

// A chain of string records (5005), null for no names.
zeb_resbufW* StringList(const QStringList& names);
// Hands a wide list out in the form asked: *out receives it (an A form
// receives the converted list, the wide one is freed).
void HandOut(zeb_resbufW* list, zeb_resbufW** out);
void HandOut(zeb_resbufW* list, zeb_resbufA** out);

// The current profile and its folders; null without one.
CHmProfile* ActiveProfile();
CHmSystemFiles* ActiveSystemFiles();
// The per-user data folder of the current profile, empty without one.
QString UserDataFolder();

// Paths compared the way the file system does: cleaned, "/" separators, no
// trailing separator (but for the root).
QString NormalFolder(const QString& folder);

// The environment file ("<user data>/APPDATA.INI"), addressed by keys
// "APPDATA/section/name". A value longer than this is not written: the file
// stays small enough to be read whole.
constexpr int kLongestEnvironmentValue = 65535;
// The value of a key, whole: -5001 for a key without the prefix, a missing
// or empty value, and (with why saying so) a file that cannot be read.
int ReadEnvironment(const QString& key, QString& value, QString* why = nullptr);
// Writes the value (a null value removes the entry): -5001 for a key
// without the prefix and, with why saying so, for names the file cannot
// hold, a value too long and a file that cannot be read or written.
int WriteEnvironment(const QString& key, const QString& value, QString* why = nullptr);

} // namespace ZebSystem
