// Settings modules keep: configuration values in "<user data>/Support/
// <application>.ini", environment values in "<user data>/APPDATA.INI" (the
// user's data folder, as the program's folder is not the user's to write),
// and the registry store.
//
// The registry path names its root; a path without a known root is refused
// (it is not taken as the machine root), and writes and deletes report what
// the store did.

#include "api/ZebSystemCalls.h"
#include "api/ZebSystemSlots.h"

#include "api/ZebLists.h"

#include "ini/CHmIniFile.h"
#include "registry/CHmRegistryStore.h"

#include <QCoreApplication>

using namespace ZebSystem;

namespace {

// Counted in UTF-16 units, separately for the section and the name; exactly 255 is still accepted.
const int kNameLimit = 255;

// Empty when the user data folder is not known, which callers must test before they open anything.
// An application called "App" gives "<user data>/Support/App.ini".
QString ConfigFile()
{
    const QString data = UserDataFolder();
    return data.isEmpty() ? QString()
                          : data + QStringLiteral("/Support/") + QCoreApplication::applicationName()
                                + QStringLiteral(".ini");
}

// Empty under the same condition as ConfigFile. ReadEnvironment tests for it itself;
// WriteEnvironment leaves the test to WriteProfileString.
QString EnvironmentFile()
{
    const QString data = UserDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/APPDATA.INI");
}

// An ANSI argument whose null means something of its own.
QString Nullable(const char* text)
{
    // Null stays a null QString, which the isNull tests further down tell apart from an empty one:
    // a null text removes a key, an empty text is stored as a value.
    return text ? Text(text) : QString();
}

// What an initialisation-file read gives: the value (or fallback), or with a
// null section the section names, with a null key the key names, each name
// ended by a zero (the buffer's own zero ends the list).
QString ProfileString(const QString& file, const QString& section, const QString& key, const QString& fallback)
{
    // The file is opened anew for each call, so nothing is cached between reads.
    const CHmIniFile ini(file);
    if (section.isNull() || key.isNull()) {
        // A null section wins over a null key: with both null the section names are listed.
        const QStringList names = section.isNull() ? ini.Sections() : ini.Keys(section);
        QString list;
        // Names "A" and "B" give A, zero, B, zero; with the buffer's closing zero the list ends in
        // two zeros, which is how a reader finds its end.
        for (const QString& name : names)
            list += name + QChar(0);
        return list;
    }
    return ini.Value(section, key, fallback);
}

// Writes, removes a key (null text) or a section (null key); false with
// why (when given) for names the file cannot hold or a file that cannot be
// read or written.
bool WriteProfileString(const QString& file, const QString& section, const QString& key, const QString& text,
                        QString* why = nullptr)
{
    // Gives false in every case, so a failing step can store its reason and leave in one
    // statement.
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // These two refusals carry an empty reason, so a caller that shows why must be ready for an
    // empty text.
    if (file.isEmpty() || section.isNull())
        return refuse(QString());
    // Names are checked only when a value is to be stored; removing a key or section skips the
    // check.
    if (!key.isNull() && !text.isNull()) {
        const QString refusal = CHmIniFile::NameRefusal(section, key);
        if (!refusal.isEmpty())
            return refuse(refusal);
    }
    // The whole file is read first, then changed in memory and saved. An unreadable file stops the
    // work before Save is reached, so its contents are not replaced from a failed read.
    CHmIniFile ini(file);
    if (!ini.IsReadable())
        return refuse(ini.Error());
    // The key is tested before the text, so a null key removes the whole section whatever the text
    // holds.
    if (key.isNull())
        ini.RemoveSection(section);
    else if (text.isNull())
        ini.RemoveKey(section, key);
    else
        ini.SetValue(section, key, text);
    // A successful Save ends the expression with true; otherwise refuse runs, stores the error and
    // supplies the false.
    return ini.Save() || refuse(ini.Error());
}

// The number at the start of a text: "12abc" is 12, "abc" is 0.
int LeadingNumber(const QString& text)
{
    // Leading blanks are dropped, one sign is let through and digits are taken up to the first
    // other character: " -12abc" becomes "-12".
    const QString trimmed = text.trimmed();
    int end = trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')) ? 1 : 0;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    // A lone sign or no digits fails the conversion and gives 0. A number that fits 64 bits but
    // not int is clamped, so "3000000000" gives 2147483647; one too long even for 64 bits fails
    // the conversion and gives 0.
    bool ok = false;
    const qlonglong value = trimmed.left(end).toLongLong(&ok);
    return ok ? int(qBound(qlonglong(INT32_MIN), value, qlonglong(INT32_MAX))) : 0;
}

// ---- configuration values ---------------------------------------------------

template <class Char>
int GetCfgString(const QString& section, const QString& key, const QString& fallback, Char* buffer, int size)
{
    // Nothing can be written without a buffer of at least one character, so this test comes before
    // any file access.
    if (!buffer || size < 1)
        return ZEB_RTERROR;
    const QString file = ConfigFile();
    // Without a user data folder the fallback is answered as if the key were missing. Null section
    // or key requests are answered with name lists by ProfileString, which needs the file.
    const QString text = file.isEmpty() ? fallback : ProfileString(file, section, key, fallback);
    CopyOut(text, buffer, size);
    // The copy is made before the result is decided, so the buffer is written even when
    // ZEB_RTERROR comes back. An empty text counts as an error, and so does a size of 1, which has
    // room for the closing zero alone.
    return text.isEmpty() || size < 2 ? ZEB_RTERROR : ZEB_RTNORM;
}

// Presence is asked separately from the value: a missing key gives the fallback, while a key that
// holds "abc" gives 0.
int GetCfgInt(const QString& section, const QString& key, int fallback)
{
    const QString file = ConfigFile();
    if (file.isEmpty() || section.isNull() || key.isNull())
        return fallback;
    const CHmIniFile ini(file);
    return ini.Contains(section, key) ? LeadingNumber(ini.Value(section, key)) : fallback;
}

// A null text removes the key and a null key the section, as WriteProfileString decides. The
// reason of a refusal is dropped here.
int SetCfgString(const QString& section, const QString& key, const QString& text)
{
    return WriteProfileString(ConfigFile(), section, key, text) ? ZEB_RTNORM : ZEB_RTERROR;
}

// ---- the environment file -----------------------------------------------------

// "APPDATA/a/b/c": section "APPDATA/a/b", value "c"; false for another key.
bool SplitEnvironmentKey(const QString& key, QString& section, QString& name)
{
    // The prefix is matched without regard to case, and the section keeps the spelling the caller
    // gave.
    if (!key.startsWith(QStringLiteral("APPDATA/"), Qt::CaseInsensitive))
        return false;
    // The prefix itself holds a slash, so one is always found. "APPDATA/x" splits into section
    // "APPDATA" and name "x".
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    section = key.left(slash);
    name = key.mid(slash + 1);
    // Names that long are refused before the file is touched.
    return section.size() <= kNameLimit && name.size() <= kNameLimit;
}

// Adds the buffer handling to ReadEnvironment. A size of 1 is accepted and its buffer cleared, yet
// it answers ZEB_RTERROR.
template <class Char> int GetEnv(const QString& key, Char* buffer, int size)
{
    if (!buffer || size < 1)
        return ZEB_RTERROR;
    // Cleared before the lookup, so a failed read leaves an empty text and not the caller's old
    // contents.
    CopyOut(QString(), buffer, size);
    QString value;
    if (ReadEnvironment(key, value) != ZEB_RTNORM)
        return ZEB_RTERROR;
    CopyOut(value, buffer, size);
    return size < 2 ? ZEB_RTERROR : ZEB_RTNORM;
}

// A null value removes the entry. The reason of a refusal is not asked for, so slot callers learn
// only that it failed.
int SetEnv(const QString& key, const QString& value)
{
    return WriteEnvironment(key, value);
}

// ---- the registry -------------------------------------------------------------

// "[\]ROOT[\sub\key]": false for a path without a known root.
bool SplitRegistryPath(const QString& path, HmRegistryRoot& root, QString& key)
{
    // One leading backslash is optional. "\ROOT\a\b" and "ROOT\a\b" both give the key "a\b", and a
    // bare "ROOT" gives an empty key, which means the root itself.
    QString rest = path.startsWith(QLatin1Char('\\')) ? path.mid(1) : path;
    const int slash = rest.indexOf(QLatin1Char('\\'));
    if (!CHmRegistryStore::RootOf(slash < 0 ? rest : rest.left(slash), root))
        return false;
    key = slash < 0 ? QString() : rest.mid(slash + 1);
    return true;
}

// The value as a list: its type (5003), then the records its type gives.
zeb_resbufW* ValueList(const CHmRegistryValue& value)
{
    // Every append hangs on ok, so after the first failure the rest are skipped and the partial
    // list is released at the end. Callers get a full list or null.
    zeb_resbufW* list = nullptr;
    const short type = short(value.type);
    bool ok = ZebLists::AppendW(list, ZEB_RTSHORT, &type);
    switch (value.type) {
    case kRegString:
    case kRegExpandString: ok = ok && ZebLists::AppendW(list, ZEB_RTSTR, value.ToText().utf16()); break;
    case kRegDword:
    case kRegDwordBigEndian: {
        // The 32 bits are handed over as a signed number, so 4294967295 arrives as -1.
        const int32_t raw = int32_t(value.ToDword());
        ok = ok && ZebLists::AppendW(list, ZEB_RTLONG, &raw);
        break;
    }
    // Empty data still gets its record, with a null pointer and no length, so the list keeps its
    // type-then-value shape.
    case kRegNone:
    case kRegBinary:
        // The chunk's count is 16 bits: a longer value is not given at all.
        ok = ok && value.data.size() <= 32767
             && (value.data.isEmpty() ? ZebLists::AppendW(list, ZEB_RTBINARY, nullptr)
                                      : ZebLists::AppendW(list, ZEB_RTBINARY, value.data.constData(),
                                                          short(value.data.size())));
        break;
    // One record for each text; a value without texts leaves the type record alone in the list.
    case kRegMultiString:
        for (const QString& text : value.ToTexts())
            ok = ok && ZebLists::AppendW(list, ZEB_RTSTR, text.utf16());
        break;
    // A 64-bit number does not fit the 32-bit long record, so it goes out as decimal text. The
    // type record in front tells the reader that this text is a number.
    case kRegQword:
        ok = ok && ZebLists::AppendW(list, ZEB_RTSTR, QString::number(value.ToNumber()).utf16());
        break;
    // A type not listed above gives no list at all, not one with the bare type.
    default: ok = false;
    }
    if (!ok) {
        ZebLists::RelRbW(list);
        return nullptr;
    }
    return list;
}

// Null stands for each failure alike: a null path, an unknown root, a value the store did not
// read, or one ValueList cannot express.
zeb_resbufW* RegistryRead(const QString& path, const QString& name)
{
    HmRegistryRoot root;
    QString key;
    CHmRegistryValue value;
    // The order matters: root and key are filled by SplitRegistryPath and must not be used before
    // it has succeeded.
    if (path.isNull() || !SplitRegistryPath(path, root, key)
        || !CHmRegistryStore::ForUser().ReadValue(root, key, name, value))
        return nullptr;
    return ValueList(value);
}

int RegistryWrite(const QString& path, const QString& name, const QString& text)
{
    HmRegistryRoot root;
    QString key;
    // Whether the root may be written is asked before the store is touched, so a refused root
    // changes nothing.
    if (path.isNull() || !SplitRegistryPath(path, root, key) || !CHmRegistryStore::IsWritable(root))
        return ZEB_RTERROR;
    const bool written = CHmRegistryStore::ForUser().WriteValue(root, key, name, CHmRegistryValue::Text(text));
    return written ? ZEB_RTNORM : ZEB_RTERROR;
}

int RegistryDelete(const QString& path, const QString& name)
{
    HmRegistryRoot root;
    QString key;
    if (path.isNull() || !SplitRegistryPath(path, root, key))
        return ZEB_RTERROR;
    CHmRegistryStore store = CHmRegistryStore::ForUser();
    // A null name deletes the key itself; any other name, even an empty one, deletes a single
    // value. Callers must keep null and empty apart here.
    const bool deleted = name.isNull() ? store.DeleteKey(root, key) : store.DeleteValue(root, key, name);
    return deleted ? ZEB_RTNORM : ZEB_RTERROR;
}

// The names come back in one list. A null result covers a null path, an unknown root and a failed
// listing.
zeb_resbufW* RegistryDescendents(const QString& path)
{
    HmRegistryRoot root;
    QString key;
    QStringList names;
    if (path.isNull() || !SplitRegistryPath(path, root, key) || !CHmRegistryStore::ForUser().SubKeys(root, key, names))
        return nullptr;
    return StringList(names);
}

// The registry functions build wide lists only; this turns one into the record type the slot
// returns. Starting from null keeps the result defined should HandOut write nothing.
template <class Rb> Rb* Handed(zeb_resbufW* list)
{
    Rb* out = nullptr;
    HandOut(list, &out);
    return out;
}

} // namespace

// ---- the environment file, for the slots and LISP ------------------------------

int ZebSystem::ReadEnvironment(const QString& key, QString& value, QString* why)
{
    // Both outputs are cleared first, so no text from an earlier call survives a failure.
    value.clear();
    if (why)
        why->clear();
    QString section, name;
    const QString file = EnvironmentFile();
    // A malformed key and a missing data folder fail with why left empty; only an unreadable file
    // gives a reason.
    if (!SplitEnvironmentKey(key, section, name) || file.isEmpty())
        return ZEB_RTERROR;
    const CHmIniFile ini(file);
    if (!ini.IsReadable()) {
        if (why)
            *why = ini.Error();
        return ZEB_RTERROR;
    }
    value = ini.Value(section, name);
    // A missing entry and one stored empty look the same to the caller: both answer ZEB_RTERROR.
    return value.isEmpty() ? ZEB_RTERROR : ZEB_RTNORM;
}

int ZebSystem::WriteEnvironment(const QString& key, const QString& value, QString* why)
{
    if (why)
        why->clear();
    QString section, name;
    // The key is checked first, then the length of the value, and the file last, so a bad argument
    // never leads to a file access.
    if (!SplitEnvironmentKey(key, section, name))
        return ZEB_RTERROR;
    // Counted in UTF-16 units; a value of exactly the limit passes. The message names both lengths
    // so the user can see how far to shorten it.
    if (value.size() > kLongestEnvironmentValue) {
        if (why)
            *why = QCoreApplication::translate("ZebConfig",
                                               "The value is %1 characters long, longer than the %2 a value of the "
                                               "environment file may be.")
                       .arg(value.size())
                       .arg(kLongestEnvironmentValue);
        return ZEB_RTERROR;
    }
    // A null value removes the entry. A missing data folder gives an empty file name, which
    // WriteProfileString refuses.
    return WriteProfileString(EnvironmentFile(), section, name, value, why) ? ZEB_RTNORM : ZEB_RTERROR;
}

// ---- slots ----------------------------------------------------------------------

int Slot_GetCfgStringW(ZebApi api, const zeb_wchar* section, const zeb_wchar* key, const zeb_wchar* fallback,
                       zeb_wchar* buffer, int size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return GetCfgString(Text(section), Text(key), Text(fallback), buffer, size);
    });
}
int Slot_GetCfgStringA(ZebApi api, const char* section, const char* key, const char* fallback, char* buffer, int size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return GetCfgString(Text(section), Text(key), Text(fallback), buffer, size);
    });
}
int Slot_GetCfgIntW(ZebApi api, const zeb_wchar* section, const zeb_wchar* key, int fallback)
{
    // The fallback is also what Call is given as its failure answer, so a call that cannot run
    // looks to the module like a missing key.
    return Call(api, fallback, [&](CZEBWrapper&) { return GetCfgInt(Text(section), Text(key), fallback); });
}
int Slot_GetCfgIntA(ZebApi api, const char* section, const char* key, int fallback)
{
    return Call(api, fallback, [&](CZEBWrapper&) { return GetCfgInt(Text(section), Text(key), fallback); });
}
int Slot_SetCfgStringW(ZebApi api, const zeb_wchar* section, const zeb_wchar* key, const zeb_wchar* text)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetCfgString(Text(section), Text(key), Text(text)); });
}
int Slot_SetCfgStringA(ZebApi api, const char* section, const char* key, const char* text)
{
    // Nullable keeps null arguments null, so a module can remove a key with a null text or a
    // section with a null key.
    return Call(api, int(ZEB_RTERROR),
                [&](CZEBWrapper&) { return SetCfgString(Nullable(section), Nullable(key), Nullable(text)); });
}
int Slot_SetCfgIntW(ZebApi api, const zeb_wchar* section, const zeb_wchar* key, int32_t value)
{
    // The number is stored as decimal text, the form GetCfgInt reads back through LeadingNumber.
    return Call(api, int(ZEB_RTERROR),
                [&](CZEBWrapper&) { return SetCfgString(Text(section), Text(key), QString::number(value)); });
}
int Slot_SetCfgIntA(ZebApi api, const char* section, const char* key, int32_t value)
{
    return Call(api, int(ZEB_RTERROR),
                [&](CZEBWrapper&) { return SetCfgString(Text(section), Text(key), QString::number(value)); });
}

int Slot_GetEnvW(ZebApi api, const zeb_wchar* key, zeb_wchar* buffer, int size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return GetEnv(Text(key), buffer, size); });
}
int Slot_GetEnvA(ZebApi api, const char* key, char* buffer, int size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return GetEnv(Text(key), buffer, size); });
}
int Slot_SetEnvW(ZebApi api, const zeb_wchar* key, const zeb_wchar* value)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetEnv(Text(key), Text(value)); });
}
int Slot_SetEnvA(ZebApi api, const char* key, const char* value)
{
    // Only the value goes through Nullable, since a null value removes the entry while a null key
    // has no such meaning.
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetEnv(Text(key), Nullable(value)); });
}

zeb_resbufW* Slot_RegistryReadW(ZebApi api, const zeb_wchar* path, const zeb_wchar* name)
{
    return Call(api, static_cast<zeb_resbufW*>(nullptr),
                [&](CZEBWrapper&) { return RegistryRead(Text(path), Text(name)); });
}
zeb_resbufA* Slot_RegistryReadA(ZebApi api, const char* path, const char* name)
{
    // The read is the same as for the wide slot; only the finished list is converted, so both
    // forms give the same records.
    return Call(api, static_cast<zeb_resbufA*>(nullptr),
                [&](CZEBWrapper&) { return Handed<zeb_resbufA>(RegistryRead(Nullable(path), Nullable(name))); });
}
int Slot_RegistryWriteW(ZebApi api, const zeb_wchar* path, const zeb_wchar* name, const zeb_wchar* text)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return RegistryWrite(Text(path), Text(name), Text(text)); });
}
int Slot_RegistryWriteA(ZebApi api, const char* path, const char* name, const char* text)
{
    return Call(api, int(ZEB_RTERROR),
                [&](CZEBWrapper&) { return RegistryWrite(Nullable(path), Nullable(name), Text(text)); });
}
int Slot_RegistryDeleteW(ZebApi api, const zeb_wchar* path, const zeb_wchar* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return RegistryDelete(Text(path), Text(name)); });
}
int Slot_RegistryDeleteA(ZebApi api, const char* path, const char* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return RegistryDelete(Nullable(path), Nullable(name)); });
}
// The second string is unnamed and ignored: the answer depends on the path alone.
zeb_resbufW* Slot_RegistryDescendentsW(ZebApi api, const zeb_wchar* path, const zeb_wchar*)
{
    return Call(api, static_cast<zeb_resbufW*>(nullptr), [&](CZEBWrapper&) { return RegistryDescendents(Text(path)); });
}
zeb_resbufA* Slot_RegistryDescendentsA(ZebApi api, const char* path, const char*)
{
    return Call(api, static_cast<zeb_resbufA*>(nullptr),
                [&](CZEBWrapper&) { return Handed<zeb_resbufA>(RegistryDescendents(Nullable(path))); });
}
