#pragma once

// The real main window, shown, with the shipped customization live (menus,
// tool bars, shortcut and temporary override keys), and the steps that answer
// the prompts of a command waiting in it.

#include "MainWindowTestSupport.h"

#include "command/diesel/HmDiesel.h"
#include "input/CHmModalEventLoop.h"
#include "kernel/HmCommandExecution.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QTimer>

#include <functional>
#include <vector>

namespace UiTest {

class LiveMainWindow : public MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        services->InitializeUI();
        Settle();
        ui = HmLiveUI::Manager();
        ASSERT_NE(ui, nullptr);
        group = ui->GetMainGroup();
        if (!group) {
            // The test profile names no main file: the shipped one, loaded as a partial file.
            ASSERT_TRUE(ui->LoadPartialFile(QStringLiteral(ORLIX_SHIPPED_DEFAULTS "/UI/english/orlix.xml"), &group));
        }
        ASSERT_NE(group, nullptr);
        RegisterHmDieselEvaluator();
        mainWindow->resize(900, 700);
        mainWindow->show();
        Settle();
        view = document->GetWidget();
        ASSERT_NE(view, nullptr);
    }

    // Runs a line as typed, and, while a prompt waits, hands it the line.
    void Run(const QString& line)
    {
        OdResBufPtr result;
        ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(line.utf16()), OdResBuf::kRtNone);
    }

    CHmUIImpl* ui = nullptr;
    CHmUIGroupImpl* group = nullptr;
    QWidget* view = nullptr;
};

// A fixture whose commands wait at their prompts: each step runs, from a
// timer that turns inside the nested event loops, once a prompt waits. A
// prompt left waiting with no step for it is cancelled after a while and
// counted, so a faulty test fails instead of hanging.
template <class Fixture>
class InACommand : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start();
    }
    void TearDown() override
    {
        m_timer.stop();
        Fixture::TearDown();
    }
    void Then(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    // The next prompt gets the line as typed.
    void ThenType(const QString& line)
    {
        Then([this, line] { this->Run(line); });
    }

    // Prompts that were left waiting and cancelled.
    int stuck = 0;

private:
    void Step()
    {
        CHmEventFilter* filter = CHmEventFilter::Instance();
        if (!filter || filter->Loops().empty() || filter->Loops().back()->IsResultTaken()) {
            m_idle = 0;
            return;
        }
        if (m_steps.empty()) {
            if (++m_idle > 400) {
                ++stuck;
                m_idle = 0;
                filter->Loops().back()->Finish(OdResBuf::newRb(OdResBuf::kRtCancel));
            }
            return;
        }
        m_idle = 0;
        auto step = std::move(m_steps.front());
        m_steps.erase(m_steps.begin());
        step();
    }

    QTimer m_timer;
    std::vector<std::function<void()>> m_steps;
    int m_idle = 0;
};

} // namespace UiTest
