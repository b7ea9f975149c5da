#pragma once

// Works the next modal window of a kind once it shows, for as long as this
// object lives. A modal window that still blocks the test after the bound
// (one of another kind, or one the work left open) is a failure and is
// closed, so that a test never waits for a dialog for ever.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace OrlixTest {

// For holding answers to windows of different kinds in one place.
class ModalAnswerBase
{
public:
    virtual ~ModalAnswerBase() = default;
};

template <class Window>
class ModalAnswer : public ModalAnswerBase
{
public:
    static constexpr int kBoundMs = 20000;

    explicit ModalAnswer(std::function<void(Window&)> work, int boundMs = kBoundMs)
        : m_state(std::make_shared<State>())
    {
        m_poll = new QTimer(qApp);
        m_poll->setInterval(10);
        m_state->sinceStart.start();
        std::shared_ptr<State> state = m_state;
        QObject::connect(m_poll, &QTimer::timeout, m_poll, [state, work, boundMs] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!state->shown) {
                if (auto* window = qobject_cast<Window*>(modal)) {
                    state->shown = true;
                    state->sinceStart.restart();
                    work(*window);
                    return;
                }
            }
            if (!modal || state->sinceStart.elapsed() < boundMs)
                return;
            ADD_FAILURE() << "a modal window was still open after " << boundMs << " ms; it was closed";
            modal->close();
            state->sinceStart.restart();
        });
        m_poll->start();
    }
    ~ModalAnswer() override
    {
        if (m_poll)
            m_poll->deleteLater();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // True once a window of the kind was shown and worked.
    bool Shown() const { return m_state->shown; }

private:
    struct State
    {
        bool shown = false;
        QElapsedTimer sinceStart;
    };
    std::shared_ptr<State> m_state;
    QPointer<QTimer> m_poll;
};

} // namespace OrlixTest
