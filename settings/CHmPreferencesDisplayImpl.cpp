/*
 * Carries changed Display settings out to the windows through whichever environment is current at
 * that moment. Assign stores a value first and then calls Apply, which reads it back through the
 * getter or asks the environment to refresh. Without an environment the value is stored and
 * nothing else happens; the command window and the tool bars also need a main window.
 */
#include "settings/CHmPreferencesDisplayImpl.h"

namespace {

// Null stands for both a missing environment and a missing main window, so callers need one test.
CHmPreferencesEnvironment* MainWindowEnvironment()
{
    CHmPreferencesEnvironment* environment = CHmPreferencesEnvironment::Current();
    return environment && environment->HasMainWindow() ? environment : nullptr;
}

void ApplyToCommandWindow()
{
    if (CHmPreferencesEnvironment* environment = MainWindowEnvironment())
        environment->ApplyCommandWindowDisplaySettings();
}

// The document count is asked again after each window: a window may close a
// document while it lays itself out again.
template <class Action>
void ForEachDocumentWindow(Action action)
{
    CHmPreferencesEnvironment* environment = CHmPreferencesEnvironment::Current();
    if (!environment)
        return;
    for (int index = 0; index < environment->GetDocumentCount(); ++index)
        action(*environment, index);
}

} // namespace

// The generated Load fills the members directly, not through the setters, so loading a page leaves
// the windows alone until ApplyDisplayPreferences runs.
HM_DEFINE_PREFERENCES_LOAD_SAVE(CHmPreferencesDisplayImpl, HM_PREFERENCES_DISPLAY)

bool CHmPreferencesDisplayImpl::ActsOnlyWhenChanged(Property property)
{
    // For these, Assign returns before storing when the value is the same, which spares a needless
    // refresh. Scroll bars and layout tabs are left out, so setting them to the value they have
    // still applies it to every document window.
    switch (property) {
    case Property::TextWinBackgrndColor_:
    case Property::TextWinTextColor_:
    case Property::TextFont_:
    case Property::TextFontSize_:
    case Property::UseLargeToolbarsButtons_:
        return true;
    default:
        return false;
    }
}

void CHmPreferencesDisplayImpl::Apply(Property property, bool changed)
{
    switch (property) {
    case Property::DisplayScrollBars_: {
        const bool visible = GetDisplayScrollBars();
        ForEachDocumentWindow([visible](CHmPreferencesEnvironment& environment, int index) {
            environment.SetDocumentScrollBarsVisible(index, visible);
        });
        break;
    }
    case Property::DisplayLayoutTabs_: {
        const bool visible = GetDisplayLayoutTabs();
        // The lambda holds a copy of the flag, so all the windows get the same state even if the
        // setting changes during the loop.
        ForEachDocumentWindow([visible](CHmPreferencesEnvironment& environment, int index) {
            environment.SetDocumentLayoutTabsVisible(index, visible);
        });
        // Without the tabs the status bar offers the way between model and layouts.
        if (CHmPreferencesEnvironment* environment = MainWindowEnvironment())
            environment->SetModelLayoutButtonVisible(!visible);
        break;
    }
    case Property::TextWinBackgrndColor_:
    case Property::TextWinTextColor_:
    case Property::TextFont_:
    case Property::TextFontSize_:
        if (changed)
            ApplyToCommandWindow();
        break;
    case Property::UseLargeToolbarsButtons_:
        if (changed)
            RefreshToolbarsForPreferences();
        break;
    default:
        break;
    }
}

void RefreshToolbarsForPreferences()
{
    if (CHmPreferencesEnvironment* environment = MainWindowEnvironment())
        environment->RefreshToolbars();
}

void ApplyDisplayPreferences()
{
    // Both calls run unconditionally, since a change of profile passes through no setter that
    // could tell what differs.
    RefreshToolbarsForPreferences();
    ApplyToCommandWindow();
}
