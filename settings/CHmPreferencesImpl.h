#pragma once

// A profile's fourteen preference pages, each kept in its own settings group.
// A setter changes the page in memory; the value reaches the settings file when
// the profile next saves its pages.

#include "settings/CHmPreferencesDisplayImpl.h"
#include "settings/CHmPreferencesPages.h"

class CHmPreferencesImpl final : public CHmPreferences
{
public:
    CHmPreferencesImpl() = default;
    CHmPreferencesImpl(const CHmPreferencesImpl&) = delete;
    CHmPreferencesImpl& operator=(const CHmPreferencesImpl&) = delete;

    CHmPreferencesDisplayImpl* GetDisplay() override { return &m_display; }
    CHmPreferencesDraftingImpl* GetDrafting() override { return &m_drafting; }
    CHmPreferencesOpenSaveImpl* GetOpenSave() override { return &m_openSave; }
    CHmPreferencesOutputImpl* GetOutput() override { return &m_output; }
    // The model-space page also while no drawing is open.
    CHmPreferencesPlotSettingsImpl* GetPlotSettings() override;
    CHmPreferencesSelectionImpl* GetSelection() override { return &m_selection; }
    CHmPreferencesSystemImpl* GetSystem() override { return &m_system; }
    CHmPreferencesUserImpl* GetUser() override { return &m_user; }
    CHmPreferencesEnterpointImpl* GetEnterpoint() override { return &m_enterpoint; }
    CHmPreferencesMatrixToolbarImpl* GetMatrixToolbar() override { return &m_matrixToolbar; }
    CHmPreferencesHatchImpl* GetHatch() override { return &m_hatch; }
    CHmPreferencesPackAndGoImpl* GetPackAndGo() override { return &m_packAndGo; }
    CHmPreferencesTabletImpl* GetTablet() override { return &m_tablet; }

    CHmModelSpacePreferencesPlotSettingsImpl* GetModelSpacePlotSettings() { return &m_modelSpacePlotSettings; }
    CHmPaperSpacePreferencesPlotSettingsImpl* GetPaperSpacePlotSettings() { return &m_paperSpacePlotSettings; }

    // Every page, Display first and Tablet last.
    void LoadPreferences(CHmSettingsImpl* settings);
    void SavePreferences(CHmSettingsImpl* settings) const;

private:
    CHmPreferencesDisplayImpl m_display;
    CHmPreferencesDraftingImpl m_drafting;
    CHmPreferencesOpenSaveImpl m_openSave;
    CHmPreferencesOutputImpl m_output;
    CHmModelSpacePreferencesPlotSettingsImpl m_modelSpacePlotSettings;
    CHmPaperSpacePreferencesPlotSettingsImpl m_paperSpacePlotSettings;
    CHmPreferencesSelectionImpl m_selection;
    CHmPreferencesSystemImpl m_system;
    CHmPreferencesUserImpl m_user;
    CHmPreferencesEnterpointImpl m_enterpoint;
    CHmPreferencesMatrixToolbarImpl m_matrixToolbar;
    CHmPreferencesHatchImpl m_hatch;
    CHmPreferencesPackAndGoImpl m_packAndGo;
    CHmPreferencesTabletImpl m_tablet;
};
