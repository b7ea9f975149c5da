/*
 * Keeps one shared progress dialog and moves its bar as steps are reported. A run enables the
 * dialog and sets its step count, then calls ShowProgress, Step and Finish in that order. Step
 * does nothing until ShowProgress has built the bar, and Finish resets the counters for another
 * run.
 */
#include "app/CHmSplashProgress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplashScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The QPointer turns null when the dialog is destroyed, so GetInstance can make a new one and
// DeleteInstance then deletes null harmlessly.
QPointer<CHmAppDataManager>& Instance()
{
    static QPointer<CHmAppDataManager> instance;
    return instance;
}

// Widgets must go while the application object still exists.
void DeleteInstance()
{
    delete Instance().data();
}

} // namespace

CHmAppDataManager* CHmAppDataManager::GetInstance()
{
    if (!Instance()) {
        Instance() = new CHmAppDataManager;
        qAddPostRoutine(&DeleteInstance);
    }
    return Instance();
}

CHmAppDataManager::CHmAppDataManager() : QDialog(nullptr, Qt::WindowFlags())
{
    // Closing the progress window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
}

CHmAppDataManager::~CHmAppDataManager() = default;

void CHmAppDataManager::ShowProgress()
{
    if (!m_enabled)
        return;
    // Built once and reused, since Finish only closes the window.
    if (!m_progressBar) {
        m_progressBar = new QProgressBar(this);
        m_label = new QLabel(this);
        m_label->setText(tr("Application data is being updated. This can take some time."));
        m_progressBar->setMaximum(100);
        m_progressBar->setMinimumWidth(400);
        auto* layout = new QVBoxLayout;
        layout->addWidget(m_label);
        layout->addWidget(m_progressBar);
        setLayout(layout);
    }
    m_progressBar->setValue(0);
    // Changing the flags hides a widget, so show() must come after this.
    setWindowFlags(Qt::SplashScreen);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize hint = sizeHint();
        move((available.width() - hint.width()) / 2, (available.height() - hint.height()) / 2);
    }
    show();
}

void CHmAppDataManager::Step()
{
    if (!m_enabled || !m_progressBar)
        return;
    // Scaled by the whole count, so a refresh of more than a hundred steps
    // still moves the bar.
    const long long count = std::max(m_stepCount, 1);
    // The counter starts at 1 and rises after use: of 4 steps the first shows 25 and the fourth
    // 100, while a fifth, at 125, is held at 100.
    const long long percent = std::min<long long>(100, 100LL * m_currentStep / count);
    m_progressBar->setValue(int(percent));
    ++m_currentStep;
}

void CHmAppDataManager::Finish()
{
    close();
    if (m_splash)
        m_splash->repaint();
    m_splash = nullptr;
    m_currentStep = 1;
    m_stepCount = 1;
    m_enabled = false;
}
