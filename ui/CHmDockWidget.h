#pragma once

// The shells that hold the palettes of the main window. What both shells
// share is CHmDockWidgetImpl: the palette's object name (the key of its
// saved state), its remembered size limits, holding a size until the dock
// layout has settled, the close handling with the command-window question
// and the saved state. In the multiple-document mode a palette is a dock
// widget (CHmDockWidgetWin); in top-level mode a small tool window of its own
// (CHmDockWidgetMac).

#include "kernel/CHmString.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

class QAction;

class CHmDockWidgetImpl
{
public:
    CHmDockWidgetImpl() = default;
    virtual ~CHmDockWidgetImpl();

    virtual void setVisible(bool visible) = 0;
    virtual QWidget* GetWidget() = 0;
    virtual void SetContentWidget(QWidget* widget) = 0;
    virtual QWidget* GetContentWidget() = 0;
    virtual QAction* GetToggleViewAction() = 0;

    const CHmString& GetObjectName() const { return m_objectName; }
    void SetObjectName(const CHmString& name);
    void SetMinimumSize(int width, int height);
    void SetMaximumSize(int width, int height);
    // Fixes the shell at the size until the next release of held sizes.
    void HoldSize(int width, int height);
    bool IsOnTop() const { return m_onTop; }
    void SetShowPending(bool pending) { m_showPending = pending; }
    bool IsShowPending() const { return m_showPending; }
    bool IsRestoring() const { return m_restoring; }

    // 19 bytes: visible, floating, x, y, width, height, on top.
    QByteArray SaveState();
    // A state of another length, or a placement off every screen, is not
    // applied as it stands: the first is ignored, the second brought onto a
    // screen. False when nothing was applied.
    bool RestoreState(const QByteArray& state);

    // Shows and raises the shell when the sender, an action, is checked;
    // closes it otherwise.
    void ToggleFromAction(QObject* sender);

    // Gives back the remembered limits.
    void ReleaseHeldSize();

    // Shows and raises each palette whose showing waits, then raises again
    // those that were in front when their state was saved, so that of
    // palettes sharing a tab group the one left in front comes back in front
    // rather than the last one shown.
    static void ShowPending(const QList<CHmDockWidgetImpl*>& palettes);

protected:
    void ImplHideEvent();
    // False when the close was refused.
    void ImplCloseEvent(QCloseEvent* event);
    void ImplResizeEvent(QResizeEvent* event);
    void ImplKeyPressEvent(QKeyEvent* event);
    // True when the event was one of the palette's own.
    bool ImplEvent(QEvent* event, bool& result);
    void OnVisibilityChangedImpl(bool visible) { m_onTop = visible; }

    CHmString m_objectName;
    int m_minimumHeight = 0;
    int m_maximumHeight = QWIDGETSIZE_MAX;
    int m_minimumWidth = 0;
    int m_maximumWidth = QWIDGETSIZE_MAX;
    int m_storedWidth = -1;
    int m_storedHeight = -1;
    QSize m_lastFloatingSize;
    bool m_showPending = false;
    bool m_onTop = false;
    bool m_restoring = false;
};

class CHmDockWidgetWin : public QDockWidget, public CHmDockWidgetImpl
{
    Q_OBJECT

public:
    CHmDockWidgetWin(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());

    void setVisible(bool visible) override;
    QWidget* GetWidget() override { return this; }
    void SetContentWidget(QWidget* widget) override { setWidget(widget); }
    QWidget* GetContentWidget() override { return widget(); }
    QAction* GetToggleViewAction() override { return toggleViewAction(); }

signals:
    void tabified(bool tabbed);
    void positionChanged(QPoint before, QPoint now);

public slots:
    void OnToggleViewAction() { ToggleFromAction(sender()); }
    void OnTopLevelChanged(bool floating);
    void OnVisibilityChanged(bool visible) { OnVisibilityChangedImpl(visible); }

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ApplyVisibility();
};

class CHmDockWidgetMac : public QMainWindow, public CHmDockWidgetImpl
{
    Q_OBJECT

public:
    CHmDockWidgetMac(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());

    void setVisible(bool visible) override;
    QWidget* GetWidget() override { return this; }
    void SetContentWidget(QWidget* widget) override { setCentralWidget(widget); }
    QWidget* GetContentWidget() override { return centralWidget(); }
    QAction* GetToggleViewAction() override;

signals:
    void topLevelChanged(bool floating);
    void visibilityChanged(bool visible);
    void dockLocationChanged(Qt::DockWidgetArea area);
    void tabified(bool tabbed);
    void positionChanged(QPoint before, QPoint now);

public slots:
    void OnToggleViewAction() { ToggleFromAction(sender()); }
    void OnTopLevelChanged(bool) {}
    void OnVisibilityChanged(bool visible) { OnVisibilityChangedImpl(visible); }

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QAction* m_toggleAction = nullptr;
};
