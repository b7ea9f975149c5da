#pragma once

// The settings store over one XML settings file (CHmXmlSettingsFormat.h).
// A store is opened when it is made and writes its changes when the event
// loop next runs, when it is reopened and when it is destroyed.
//
// Group and key names are matched without regard to case against what the
// file already holds: a new key takes the spelling of the groups it lands in.

#include "kernel/CHmSettings.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <type_traits>

class QSettings;

class CHmSettingsImpl : public CHmSettings
{
public:
    // locationKind: 0 for a profile's file in the Profiles folder, 1 for a
    // file directly in the per-user data folder (CHmProfilePaths.h). name: the
    // path of a settings file, or a profile's folder name (empty: the fixed
    // profile). copy: the profile's reference copy instead of its file.
    CHmSettingsImpl(int locationKind, const CHmString& name, bool copy);
    ~CHmSettingsImpl() override;

    CHmSettingsImpl(const CHmSettingsImpl&) = delete;
    CHmSettingsImpl& operator=(const CHmSettingsImpl&) = delete;

    int GetLocationKind() const { return m_locationKind; }
    const CHmString& GetName() const { return m_name; }
    bool IsCopy() const { return m_copy; }

    // Opens the file that the name resolves to. A name that is a path (it
    // holds a separator) is used as it is, existing or not; any other name is
    // a profile's folder name. The store stays closed when no file can be had.
    void Open();
    // Writes pending changes and opens the file again.
    void Reopen();
    // Writes pending changes now.
    void Flush();
    bool IsOpen() const { return m_settings != nullptr; }
    // The file the store is open on; empty while closed.
    QString GetFilePath() const;

    // CHmSettings
    bool GroupExists(const CHmString& path) override;
    bool Contains(const CHmString& group, const CHmString& key) override;
    std::vector<CHmString> GetChildGroups(const CHmString& group) override;
    std::vector<CHmString> GetChildKeys(const CHmString& group) override;
    int GetValueType(const CHmString& group, const CHmString& key) override;
    OdResBufPtr GetValue(const CHmString& group, const CHmString& key, int expectedKind) override;
    void SetValue(const CHmString& group, const CHmString& key, OdResBufPtr value) override;
    void RemoveKey(const CHmString& group, const CHmString& key) override;
    void RemoveGroup(const CHmString& group) override;
    bool IsEmpty() override;
    bool HasChildGroup(const CHmString& group, const CHmString& name) override;

    // Typed values. A getter of an absent key, or of a value that does not
    // convert, gives the type's zero value.
    void SetStringValue(const CHmString& group, const CHmString& key, const QString& value);
    QString GetStringValue(const CHmString& group, const CHmString& key);
    void SetStringValueFromString(const CHmString& group, const CHmString& key,
                                  const CHmString& value);
    OdString GetOdStringValue(const CHmString& group, const CHmString& key);
    void SetIntValue(const CHmString& group, const CHmString& key, int value);
    int GetIntValue(const CHmString& group, const CHmString& key);
    // Enumerations and 8-bit integers are stored as "int".
    void SetValueAsInt(const CHmString& group, const CHmString& key, signed char value)
    {
        SetIntValue(group, key, int(value));
    }
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetValueAsInt(const CHmString& group, const CHmString& key, Enum value)
    {
        SetIntValue(group, key, int(value));
    }
    void SetBoolValue(const CHmString& group, const CHmString& key, bool value);
    bool GetBoolValue(const CHmString& group, const CHmString& key);
    void SetShortValue(const CHmString& group, const CHmString& key, short value);
    short GetShortValue(const CHmString& group, const CHmString& key);
    void SetLongValue(const CHmString& group, const CHmString& key, long value);
    long GetLongValue(const CHmString& group, const CHmString& key);
    void SetULongValue(const CHmString& group, const CHmString& key, unsigned long value);
    long long GetLongLongValue(const CHmString& group, const CHmString& key);
    void SetULongLongValue(const CHmString& group, const CHmString& key, unsigned long long value);
    void SetDoubleValue(const CHmString& group, const CHmString& key, double value);
    double GetDoubleValue(const CHmString& group, const CHmString& key);
    void SetBinaryValue(const CHmString& group, const CHmString& key, const QByteArray& value);
    QByteArray GetBinaryValue(const CHmString& group, const CHmString& key);
    // A point stored as text, "x,y" or "x,y,z" (z is dropped); parts that are
    // missing or no number read as 0.
    OdGePoint2d GetPointValue(const CHmString& group, const CHmString& key);

    // The stored variant itself (invalid when absent), and a variant stored
    // as it is.
    QVariant GetVariant(const CHmString& group, const CHmString& key);
    void SetVariant(const CHmString& group, const CHmString& key, const QVariant& value);

private:
    // The path group + "/" + key in the spelling the store already uses.
    QString Resolve(const CHmString& group, const CHmString& key) const;
    QString ResolvePath(const QString& path) const;
    void NoteWritten(const QString& resolvedPath);
    // After anything that may read the file again.
    void ForgetNames();
    // After the path (and what lies beneath it) was removed.
    void ForgetNamesAround(const QString& resolvedPath);

    int m_locationKind;
    CHmString m_name;
    bool m_copy;
    std::unique_ptr<QSettings> m_settings;
};
