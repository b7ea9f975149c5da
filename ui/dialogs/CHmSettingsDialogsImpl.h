#pragma once

// The settings dialogs of the running program, over its main window.

#include "kernel/CHmSettingsDialogs.h"

#include <QPointer>

class QMainWindow;

class CHmSettingsDialogsImpl final : public CHmSettingsDialogs
{
public:
    explicit CHmSettingsDialogsImpl(QMainWindow* window);

    bool CanShowDialogs() const override;
    bool ShowLineweightSettings(CHmLineweightSettings& settings) override;
    bool ShowDraftingOptions(CHmDraftingSettings& settings, DraftingPage page) override;
    bool ShowOptions() override;

private:
    QPointer<QMainWindow> m_window;
};

// Gives the window settings dialogs that live as long as it does.
void HmInstallSettingsDialogs(QMainWindow* window);
