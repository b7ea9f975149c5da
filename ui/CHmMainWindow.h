#pragma once

// The application's main window: one document window per open drawing in a
// multiple-document area. It is the kernel's main frame (CHmMainFrame.h): the
// parent of dialogs and the receiver of the custom events (CHmCustomEvent.h)
// that run queued requests, open the start-up drawing and drawings handed
// over by a second start, close documents and end the run. Its close box
// does not close it: it runs "_EXIT", which ends the run.
//
// Menus, tool bars, palettes and the command line are added as their
// subsystems arrive.

#include "kernel/CHmMainFrame.h"

#include <QMainWindow>
#include <QStringList>

class QMdiArea;

class CHmMainWindowImpl : public QMainWindow, public CHmMainFrame
{
    Q_OBJECT

public:
    // Registers itself with the application object.
    explicit CHmMainWindowImpl(QWidget* parent = nullptr);
    ~CHmMainWindowImpl() override;

    // CHmMainFrame
    QWidget* GetWidget() override { return this; }
    QMdiArea* GetWorkspace() override { return m_mdiArea; }
    CHmCommandWindow* GetCommandWindow() override;
    CHmStatusBar* GetStatusBar() override;
    void SetTitle(const CHmString& text) override;
    void SetWindowShown(bool shown) override { m_shown = shown; }
    bool IsWindowShown() const override { return m_shown; }

    QMdiArea* GetMdiArea() const { return m_mdiArea; }

    // Runs the first pending request of the application in the active document.
    void RunPendingExpression();

    // The arguments of a second start's message, each exactly as it was
    // sent; none when the message is not a list of arguments.
    static QStringList SplitHandOverMessage(const QString& message);

public slots:
    // A second start's message: when its arguments name a drawing, the
    // running command is cancelled, the drawing is opened and the window
    // comes to the front.
    void handleMessage(const QString& message, bool& handled);

signals:
    void needToShow();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void HandleCustomEvent(QEvent* event);

    QMdiArea* m_mdiArea = nullptr;
    bool m_shown = false;
};
