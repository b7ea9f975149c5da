/*
 * Builds each page class by expanding its property table once for the accessors and once for the
 * members, so a new table row brings its getter, setter and stored value together. The expansions
 * come from CHmPreferencesPage.h, where a row's name also serves as its key in the settings group.
 * Load and Save are only declared here; HM_DEFINE_PREFERENCES_LOAD_SAVE expands to such bodies and
 * takes the group from GroupName().
 */
#pragma once

// The preference pages whose setters only store the value. Each page lives in
// its own settings group; the Display page, whose setters also act on the
// windows, is in CHmPreferencesDisplayImpl.h.

#include "settings/CHmPreferencesPage.h"

// Changes no access level, so it has to stand under public: CHmPreferencesImpl calls both methods
// on its pages.
#define HM_PREFERENCES_PAGE_STORAGE() \
    void Load(CHmSettingsImpl* settings); \
    void Save(CHmSettingsImpl* settings) const;

class CHmPreferencesDraftingImpl final : public CHmPreferencesDrafting
{
public:
    // Part of the stored format: under a changed name the page reader finds no group and gives
    // every key its default.
    static QString GroupName() { return QStringLiteral("preferences_drafting"); }
    // The pair is marked override, so a row without a matching virtual in the interface does not
    // compile.
    HM_PREFERENCES_DRAFTING(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    // Each member starts with its table default, so the page can be used before any Load.
    HM_PREFERENCES_DRAFTING(HM_PREFERENCE_MEMBER)
};

class CHmPreferencesOpenSaveImpl final : public CHmPreferencesOpenSave
{
public:
    static QString GroupName() { return QStringLiteral("preferences_opensave"); }
    HM_PREFERENCES_OPENSAVE(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    HM_PREFERENCES_OPENSAVE(HM_PREFERENCE_MEMBER)
};

class CHmPreferencesOutputImpl final : public CHmPreferencesOutput
{
public:
    static QString GroupName() { return QStringLiteral("preferences_output"); }
    // Values pass through CHmPreferenceStorage both ways: a row of kind Code set to -1 is held as
    // 65535 and comes back as -1.
    HM_PREFERENCES_OUTPUT(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    HM_PREFERENCES_OUTPUT(HM_PREFERENCE_MEMBER)
};

// The model-space and paper-space pages hold the same values in two groups.
class CHmPreferencesPlotSettingsImpl : public CHmPreferencesPlotSettings
{
public:
    HM_PREFERENCES_PLOTSETTINGS(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

protected:
    // Virtual, unlike the static GroupName of the other pages, because one Load and Save serve
    // both derived pages and must find the group of the object they run on. They must therefore
    // not be called from this class's constructor, where the derived override is not yet in place.
    virtual QString GroupName() const = 0;

private:
    HM_PREFERENCES_PLOTSETTINGS(HM_PREFERENCE_MEMBER)
};

class CHmModelSpacePreferencesPlotSettingsImpl final : public CHmPreferencesPlotSettingsImpl
{
protected:
    QString GroupName() const override { return QStringLiteral("preferences_plotsettings_model"); }
};

class CHmPaperSpacePreferencesPlotSettingsImpl final : public CHmPreferencesPlotSettingsImpl
{
protected:
    // Has to differ from the model-space group: the paper page is saved second and would overwrite
    // the model page's values.
    QString GroupName() const override { return QStringLiteral("preferences_plotsettings_paper"); }
};

class CHmPreferencesSelectionImpl final : public CHmPreferencesSelection
{
public:
    static QString GroupName() { return QStringLiteral("preferences_selection"); }
    HM_PREFERENCES_SELECTION(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    HM_PREFERENCES_SELECTION(HM_PREFERENCE_MEMBER)
};

// The interface offers less than the page: the setter of the file-location
// setting and the saved system language are the page's own.
class CHmPreferencesSystemImpl final : public CHmPreferencesSystem
{
public:
    static QString GroupName() { return QStringLiteral("preferences_system"); }
    // The table is taken in parts because the file-location row gets only an overriding getter
    // here; the interface has no setter for it to override.
    HM_PREFERENCES_SYSTEM_HEAD(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_SYSTEM_FILE_LOCATION(HM_PREFERENCE_IMPLEMENT_GETTER)
    HM_PREFERENCES_SYSTEM_TAIL(HM_PREFERENCE_IMPLEMENT_PAIR)
    virtual ~CHmPreferencesSystemImpl() = default;
    // These are new virtuals without override, so callers need the page type itself, which
    // GetSystem() of CHmPreferencesImpl returns.
    HM_PREFERENCES_SYSTEM_FILE_LOCATION(HM_PREFERENCE_ADD_SETTER)
    HM_PREFERENCES_SYSTEM_LANGUAGE(HM_PREFERENCE_ADD_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    // The whole table must cover the rows of all the parts above, language included, because their
    // accessors use these members.
    HM_PREFERENCES_SYSTEM(HM_PREFERENCE_MEMBER)
};

class CHmPreferencesUserImpl final : public CHmPreferencesUser
{
public:
    static QString GroupName() { return QStringLiteral("preferences_user"); }
    HM_PREFERENCES_USER(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    HM_PREFERENCES_USER(HM_PREFERENCE_MEMBER)
};

class CHmPreferencesEnterpointImpl final : public CHmPreferencesEnterpoint
{
public:
    static QString GroupName() { return QStringLiteral("preferences_enterpoint"); }
    HM_PREFERENCES_ENTERPOINT(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    HM_PREFERENCES_ENTERPOINT(HM_PREFERENCE_MEMBER)
};

class CHmPreferencesMatrixToolbarImpl final : public CHmPreferencesMatrixToolbar
{
public:
    static QString GroupName() { return QStringLiteral("preferences_matrixtoolbar"); }
    HM_PREFERENCES_MATRIXTOOLBAR(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    HM_PREFERENCES_MATRIXTOOLBAR(HM_PREFERENCE_MEMBER)
};

class CHmPreferencesHatchImpl final : public CHmPreferencesHatch
{
public:
    static QString GroupName() { return QStringLiteral("preferences_hatch"); }
    // These setters store without comparing, unlike Assign on the Display page: a flag read as 5
    // and set to true becomes 1.
    HM_PREFERENCES_HATCH(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    HM_PREFERENCES_HATCH(HM_PREFERENCE_MEMBER)
};

class CHmPreferencesPackAndGoImpl final : public CHmPreferencesPackAndGo
{
public:
    static QString GroupName() { return QStringLiteral("preferences_packandgo"); }
    HM_PREFERENCES_PACKANDGO(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    HM_PREFERENCES_PACKANDGO(HM_PREFERENCE_MEMBER)
};

class CHmPreferencesTabletImpl final : public CHmPreferencesTablet
{
public:
    static QString GroupName() { return QStringLiteral("preferences_tablet"); }
    HM_PREFERENCES_TABLET(HM_PREFERENCE_IMPLEMENT_PAIR)
    HM_PREFERENCES_PAGE_STORAGE()

private:
    // A row added here is missing from settings files already written; the page reader then gives
    // it the default, and the next save writes it.
    HM_PREFERENCES_TABLET(HM_PREFERENCE_MEMBER)
};

#undef HM_PREFERENCES_PAGE_STORAGE
