#pragma once

// A registry of our own: four roots, each a tree of keys; a key holds named
// typed values (the name "" is the key's default value). Key and value names
// are matched without regard to case and keep the case they were made in.
//
// Each root is one file (JSON) that is read on every call and written whole,
// atomically, on every change, so two programs of the user see each other's
// writes. HKEY_CURRENT_USER and HKEY_CLASSES_ROOT live in the user's folder
// and are written; HKEY_LOCAL_MACHINE and HKEY_USERS come from the machine
// folder (beside the program) and are read only: empty unless an
// administrator ships their files there.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

enum class HmRegistryRoot
{
    CurrentUser,
    LocalMachine,
    ClassesRoot,
    Users
};

// Value types, by their numbers.
enum HmRegistryType : uint32_t
{
    kRegNone = 0,
    kRegString = 1,
    kRegExpandString = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegDwordBigEndian = 5,
    kRegMultiString = 7,
    kRegQword = 11
};

struct CHmRegistryValue
{
    uint32_t type = kRegNone;
    QByteArray data; // as stored: texts are UTF-16 (little-endian) with their zeros

    static CHmRegistryValue Text(const QString& text, uint32_t type = kRegString);
    static CHmRegistryValue Dword(uint32_t value, bool bigEndian = false);
    static CHmRegistryValue Qword(int64_t value);
    static CHmRegistryValue Multi(const QStringList& texts);
    static CHmRegistryValue Binary(const QByteArray& bytes, uint32_t type = kRegBinary);

    // The text up to its first zero, never past the data.
    QString ToText() const;
    // The texts up to the first empty one.
    QStringList ToTexts() const;
    // The first four bytes as stored (no byte swap); 0 when shorter.
    uint32_t ToDword() const;
    // The number the value stands for: a dword in its byte order, a qword.
    int64_t ToNumber() const;
};

class CHmRegistryStore
{
public:
    // userFolder holds the written roots, machineFolder the read-only ones.
    CHmRegistryStore(const QString& userFolder, const QString& machineFolder);
    // The user's store: the "registry" folders under the configuration
    // folder and beside the program.
    static CHmRegistryStore ForUser();

    // "HKEY_CURRENT_USER" and the others, without regard to case.
    static bool RootOf(const QString& name, HmRegistryRoot& root);
    static QString NameOf(HmRegistryRoot root);
    static bool IsWritable(HmRegistryRoot root);
    // The file a root is kept in.
    QString FileOf(HmRegistryRoot root) const;

    // key paths are "a\b\c" ("/" is an ordinary character of a name); the
    // empty path is the root itself.
    bool KeyExists(HmRegistryRoot root, const QString& key) const;
    // Makes the key and the keys above it; true when it exists afterwards.
    bool CreateKey(HmRegistryRoot root, const QString& key);
    // Removes a key without sub-keys (with its values); false otherwise.
    bool DeleteKey(HmRegistryRoot root, const QString& key);
    bool ReadValue(HmRegistryRoot root, const QString& key, const QString& name, CHmRegistryValue& value) const;
    // Makes the key when missing.
    bool WriteValue(HmRegistryRoot root, const QString& key, const QString& name, const CHmRegistryValue& value);
    bool DeleteValue(HmRegistryRoot root, const QString& key, const QString& name);
    // Names in the store's order (alphabetical); false when the key is missing.
    bool SubKeys(HmRegistryRoot root, const QString& key, QStringList& names) const;
    bool ValueNames(HmRegistryRoot root, const QString& key, QStringList& names) const;

private:
    QString m_userFolder;
    QString m_machineFolder;
};
