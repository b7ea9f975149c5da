#pragma once

// The progress window of the per-user data refresh (CHmAppDataManager). The
// refresh declares its number of steps, shows the window, steps once per step
// and finishes; finishing repaints the splash, which the refresh may have
// covered. The window shows only once enabled; until then showing and
// stepping do nothing.

#include <QDialog>
#include <QPointer>
#include <QSplashScreen>

class QLabel;
class QProgressBar;

class CHmAppDataManager : public QDialog
{
    Q_OBJECT

public:
    // The one instance, made on first use and deleted as the application ends.
    static CHmAppDataManager* GetInstance();

    CHmAppDataManager();
    ~CHmAppDataManager() override;

    // Not owned; forgotten by Finish, and when it is destroyed.
    void SetSplashScreen(QSplashScreen* splash) { m_splash = splash; }
    QSplashScreen* GetSplashScreen() const { return m_splash; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    // Counts below 1 count as 1.
    void SetStepCount(int count) { m_stepCount = count; }
    int GetStepCount() const { return m_stepCount; }
    int GetCurrentStep() const { return m_currentStep; }

    // Makes and centres the window with its text and bar at 0 percent.
    void ShowProgress();
    // Moves the bar to the share of the steps done, at most 100 percent.
    void Step();
    // Closes the window, repaints and forgets the splash, and starts over:
    // disabled, one step.
    void Finish();

private:
    QPointer<QProgressBar> m_progressBar;
    QPointer<QLabel> m_label;
    QPointer<QSplashScreen> m_splash;
    int m_stepCount = 1;
    int m_currentStep = 1;
    bool m_enabled = false;
};
