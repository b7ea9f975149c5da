#pragma once

// What the preference pages act on in the running program: the document
// windows' scroll bars and layout tabs, the command window's font and
// colours, the status bar's model and sheet buttons, the tool bars and the
// active drawing's layout. The main window installs one for its lifetime.

#include "kernel/CHmPreferences.h"

#include <QPointer>

class CHmMainWindowImpl;
class QMainWindow;

class CHmWindowPreferencesEnvironment final : public CHmPreferencesEnvironment
{
public:
    explicit CHmWindowPreferencesEnvironment(QMainWindow* window);

    int GetDocumentCount() const override;
    void SetDocumentScrollBarsVisible(int index, bool visible) override;
    void SetDocumentLayoutTabsVisible(int index, bool visible) override;
    bool HasMainWindow() const override;
    void ApplyCommandWindowDisplaySettings() override;
    void SetModelLayoutButtonVisible(bool visible) override;
    void RefreshToolbars() override;
    LayoutSpace GetCurrentLayoutSpace() const override;

private:
    QPointer<QMainWindow> m_window;
};

// Gives the window an environment that lives as long as it does.
void HmInstallPreferencesEnvironment(QMainWindow* window);
