/*
 * Hands loading and saving on to the pages, which are members of this object, and chooses the plot
 * page by the space of the current layout. The pages do not depend on one another here; each reads
 * and writes its own group.
 */
#include "settings/CHmPreferencesImpl.h"

// The choice is made at each call. A pointer kept from model space still leads to the model page
// after a switch to a layout, so ask again.
CHmPreferencesPlotSettingsImpl* CHmPreferencesImpl::GetPlotSettings()
{
    const CHmPreferencesEnvironment* environment = CHmPreferencesEnvironment::Current();
    if (environment
        && environment->GetCurrentLayoutSpace() == CHmPreferencesEnvironment::LayoutSpace::Paper)
        return &m_paperSpacePlotSettings;
    return &m_modelSpacePlotSettings;
}

void CHmPreferencesImpl::LoadPreferences(CHmSettingsImpl* settings)
{
    m_display.Load(settings);
    m_drafting.Load(settings);
    m_openSave.Load(settings);
    m_output.Load(settings);
    m_modelSpacePlotSettings.Load(settings);
    m_paperSpacePlotSettings.Load(settings);
    m_selection.Load(settings);
    m_system.Load(settings);
    m_user.Load(settings);
    m_enterpoint.Load(settings);
    m_matrixToolbar.Load(settings);
    m_hatch.Load(settings);
    m_packAndGo.Load(settings);
    m_tablet.Load(settings);
}

// Both plot pages are written, whichever space is current.
void CHmPreferencesImpl::SavePreferences(CHmSettingsImpl* settings) const
{
    m_display.Save(settings);
    m_drafting.Save(settings);
    m_openSave.Save(settings);
    m_output.Save(settings);
    m_modelSpacePlotSettings.Save(settings);
    m_paperSpacePlotSettings.Save(settings);
    m_selection.Save(settings);
    m_system.Save(settings);
    m_user.Save(settings);
    m_enterpoint.Save(settings);
    m_matrixToolbar.Save(settings);
    m_hatch.Save(settings);
    m_packAndGo.Save(settings);
    m_tablet.Save(settings);
}
