#pragma once

// What every preference page is made of, expanded from the property tables of
// kernel/CHmPreferences.h: a member per property, its getter and setter, and
// the page's load and save. A page reads each key with its default when the
// key or the whole group is missing, and writes every key it holds.

#include "kernel/CHmPreferences.h"
#include "settings/CHmSettingsImpl.h"

#include <QString>

#include <cstdint>

// How a value of each kind is held in a page and kept in the settings store.
template <class Kind>
struct CHmPreferenceStorage;

struct CHmPreferenceIntegerStorage
{
    using Held = int32_t;
    static Held Read(CHmSettingsImpl& settings, const QString& group, const QString& key)
    {
        return settings.GetIntValue(group, key);
    }
    static void Write(CHmSettingsImpl& settings, const QString& group, const QString& key, Held value)
    {
        settings.SetIntValue(group, key, value);
    }
};

// A flag keeps whatever integer it was read as (a stored 5 is written back as
// 5) until a setter replaces it with 0 or 1.
template <>
struct CHmPreferenceStorage<HmPreferenceKind::Flag> : CHmPreferenceIntegerStorage
{
    static Held Hold(bool value) { return value ? 1 : 0; }
    static bool Value(Held held) { return held != 0; }
    static bool Same(Held held, bool value) { return (held != 0) == value; }
};

template <>
struct CHmPreferenceStorage<HmPreferenceKind::Int> : CHmPreferenceIntegerStorage
{
    static Held Hold(int32_t value) { return value; }
    static int32_t Value(Held held) { return held; }
    static bool Same(Held held, int32_t value) { return held == value; }
};

template <>
struct CHmPreferenceStorage<HmPreferenceKind::Colour> : CHmPreferenceStorage<HmPreferenceKind::Int>
{
};

// A code comes in as 16 bits and is held zero-extended; a wider value read from
// the file is kept whole and written back unchanged, while the getter hands out
// its low 16 bits.
template <>
struct CHmPreferenceStorage<HmPreferenceKind::Code> : CHmPreferenceIntegerStorage
{
    static Held Hold(int16_t value) { return Held(uint16_t(value)); }
    static int16_t Value(Held held) { return int16_t(uint16_t(held & 0xFFFF)); }
    static bool Same(Held held, int16_t value) { return held == Hold(value); }
};

template <>
struct CHmPreferenceStorage<HmPreferenceKind::Real>
{
    using Held = double;
    static Held Hold(double value) { return value; }
    static double Value(Held held) { return held; }
    static bool Same(Held held, double value) { return held == value; }
    static Held Read(CHmSettingsImpl& settings, const QString& group, const QString& key)
    {
        return settings.GetDoubleValue(group, key);
    }
    static void Write(CHmSettingsImpl& settings, const QString& group, const QString& key, Held value)
    {
        settings.SetDoubleValue(group, key, value);
    }
};

// A handle is written unsigned, as drawing handles are, and read back signed.
template <>
struct CHmPreferenceStorage<HmPreferenceKind::Handle>
{
    using Held = int64_t;
    static Held Hold(int64_t value) { return value; }
    static int64_t Value(Held held) { return held; }
    static bool Same(Held held, int64_t value) { return held == value; }
    static Held Read(CHmSettingsImpl& settings, const QString& group, const QString& key)
    {
        return Held(settings.GetLongLongValue(group, key));
    }
    static void Write(CHmSettingsImpl& settings, const QString& group, const QString& key, Held value)
    {
        settings.SetULongLongValue(group, key, uint64_t(value));
    }
};

template <>
struct CHmPreferenceStorage<HmPreferenceKind::Text>
{
    using Held = QString;
    static Held Hold(const CHmString& value) { return value.qstring(); }
    static CHmString Value(const Held& held) { return CHmString(held); }
    // Case matters: a font name in other letters is another value.
    static bool Same(const Held& held, const CHmString& value) { return held == value.qstring(); }
    static Held Read(CHmSettingsImpl& settings, const QString& group, const QString& key)
    {
        return settings.GetStringValue(group, key);
    }
    static void Write(CHmSettingsImpl& settings, const QString& group, const QString& key, const Held& value)
    {
        settings.SetStringValue(group, key, value);
    }
};

// Reads a page's keys from its group, each with its default when missing.
class CHmPreferencesPageReader
{
public:
    CHmPreferencesPageReader(CHmSettingsImpl& settings, const QString& group)
        : m_settings(settings), m_group(group), m_groupExists(settings.GroupExists(group))
    {
    }

    template <class Kind, class Default>
    void Read(const QString& key, const Default& fallback,
              typename CHmPreferenceStorage<Kind>::Held& member) const
    {
        using Storage = CHmPreferenceStorage<Kind>;
        if (m_groupExists && m_settings.Contains(m_group, key))
            member = Storage::Read(m_settings, m_group, key);
        else
            member = Storage::Hold(fallback);
    }

private:
    CHmSettingsImpl& m_settings;
    const QString m_group;
    const bool m_groupExists;
};

// Writes a page's keys into its group; keys the page does not know stay as they are.
class CHmPreferencesPageWriter
{
public:
    CHmPreferencesPageWriter(CHmSettingsImpl& settings, const QString& group)
        : m_settings(settings), m_group(group)
    {
    }

    template <class Kind>
    void Write(const QString& key, const typename CHmPreferenceStorage<Kind>::Held& member) const
    {
        CHmPreferenceStorage<Kind>::Write(m_settings, m_group, key, member);
    }

private:
    CHmSettingsImpl& m_settings;
    const QString m_group;
};

// ---------------------------------------------------------------------------
// Expansions of a table row X(kind, name, default) inside a page class.

#define HM_PREFERENCE_STORAGE(Kind) CHmPreferenceStorage<HmPreferenceKind::Kind>

#define HM_PREFERENCE_MEMBER(Kind, Name, Default) \
    HM_PREFERENCE_STORAGE(Kind)::Held m_##Name = HM_PREFERENCE_STORAGE(Kind)::Hold(Default);

#define HM_PREFERENCE_GETTER_(Kind, Name, Specifier) \
    HmPreferenceKind::Kind::Value Get##Name() const Specifier \
    { \
        return HM_PREFERENCE_STORAGE(Kind)::Value(m_##Name); \
    }
#define HM_PREFERENCE_SETTER_(Kind, Name, Specifier) \
    void Set##Name(const HmPreferenceKind::Kind::Value& value) Specifier \
    { \
        m_##Name = HM_PREFERENCE_STORAGE(Kind)::Hold(value); \
    }

// Accessors that implement the kernel interface.
#define HM_PREFERENCE_IMPLEMENT_GETTER(Kind, Name, Default) HM_PREFERENCE_GETTER_(Kind, Name, override)
#define HM_PREFERENCE_IMPLEMENT_SETTER(Kind, Name, Default) HM_PREFERENCE_SETTER_(Kind, Name, override)
#define HM_PREFERENCE_IMPLEMENT_PAIR(Kind, Name, Default) \
    HM_PREFERENCE_IMPLEMENT_GETTER(Kind, Name, Default) \
    HM_PREFERENCE_IMPLEMENT_SETTER(Kind, Name, Default)

// Accessors that the page class adds to its interface.
#define HM_PREFERENCE_ADD_GETTER(Kind, Name, Default) virtual HM_PREFERENCE_GETTER_(Kind, Name, )
#define HM_PREFERENCE_ADD_SETTER(Kind, Name, Default) virtual HM_PREFERENCE_SETTER_(Kind, Name, )
#define HM_PREFERENCE_ADD_PAIR(Kind, Name, Default) \
    HM_PREFERENCE_ADD_GETTER(Kind, Name, Default) \
    HM_PREFERENCE_ADD_SETTER(Kind, Name, Default)

#define HM_PREFERENCE_LOAD(Kind, Name, Default) \
    reader.Read<HmPreferenceKind::Kind>(QStringLiteral(#Name), Default, m_##Name);
#define HM_PREFERENCE_SAVE(Kind, Name, Default) \
    writer.Write<HmPreferenceKind::Kind>(QStringLiteral(#Name), m_##Name);

// The Load and Save of a page class whose group is GroupName().
#define HM_DEFINE_PREFERENCES_LOAD_SAVE(Class, Table) \
    void Class::Load(CHmSettingsImpl* settings) \
    { \
        if (!settings) \
            return; \
        const CHmPreferencesPageReader reader(*settings, GroupName()); \
        Table(HM_PREFERENCE_LOAD) \
    } \
    void Class::Save(CHmSettingsImpl* settings) const \
    { \
        if (!settings) \
            return; \
        const CHmPreferencesPageWriter writer(*settings, GroupName()); \
        Table(HM_PREFERENCE_SAVE) \
    }
