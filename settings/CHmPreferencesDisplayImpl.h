#pragma once

// The Display page. Most of its setters only store the value; a few also act on
// the windows at once: the document windows' scroll bars and layout tabs, the
// command window's font and colours, and the tool bars' icon size.

#include "settings/CHmPreferencesPage.h"

class CHmPreferencesDisplayImpl final : public CHmPreferencesDisplay
{
public:
    static QString GroupName() { return QStringLiteral("preferences_display"); }

#define HM_PREFERENCE_DISPLAY_SETTER(Kind, Name, Default) \
    HM_PREFERENCE_IMPLEMENT_GETTER(Kind, Name, Default) \
    void Set##Name(const HmPreferenceKind::Kind::Value& value) override \
    { \
        Assign<HmPreferenceKind::Kind>(Property::Name##_, m_##Name, value); \
    }
    HM_PREFERENCES_DISPLAY(HM_PREFERENCE_DISPLAY_SETTER)
#undef HM_PREFERENCE_DISPLAY_SETTER

    void Load(CHmSettingsImpl* settings);
    void Save(CHmSettingsImpl* settings) const;

private:
#define HM_PREFERENCE_DISPLAY_ENUMERATOR(Kind, Name, Default) Name##_,
    enum class Property { HM_PREFERENCES_DISPLAY(HM_PREFERENCE_DISPLAY_ENUMERATOR) };
#undef HM_PREFERENCE_DISPLAY_ENUMERATOR

    template <class Kind>
    void Assign(Property property, typename CHmPreferenceStorage<Kind>::Held& member,
                const typename Kind::Value& value)
    {
        const bool changed = !CHmPreferenceStorage<Kind>::Same(member, value);
        if (!changed && ActsOnlyWhenChanged(property))
            return;
        member = CHmPreferenceStorage<Kind>::Hold(value);
        Apply(property, changed);
    }
    static bool ActsOnlyWhenChanged(Property property);
    void Apply(Property property, bool changed);

    HM_PREFERENCES_DISPLAY(HM_PREFERENCE_MEMBER)
};

// Rebuilds the tool bars with the current icon size, when there is a main window.
void RefreshToolbarsForPreferences();

// Brings the tool bars and the command window in line with the current
// profile's Display page, after another profile has become current.
void ApplyDisplayPreferences();
