#pragma once

// A tool-bar button that stands for a whole other tool bar (a flyout item,
// type 2). Holding it opens a small pop-up tool bar with the linked tool
// bar's tools; the tool chosen there runs and becomes the button's face, so
// the button always offers the tool last used. A quick click runs that tool.
// Flyouts nest; a chain of links that comes back to a tool bar already open
// above stops there.

#include "ui/customization/CHmUIItems.h"

#include <QBasicTimer>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

class CHmFlyoutToolBar;

class CHmFlyoutToolButton : public QToolButton
{
    Q_OBJECT

public:
    CHmFlyoutToolButton(const std::shared_ptr<CHmUIToolbarItemImpl>& item, bool large, QWidget* parent);
    ~CHmFlyoutToolButton() override;

    const QString& GetLinkedToolbarUid() const { return m_linkedUid; }
    // Null when the linked tool bar was not found or is obsolete.
    CHmFlyoutToolBar* GetFlyoutBar() const { return m_flyout; }

public slots:
    void showMenu();
    void hideMenu();
    void showFlyout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Fill(const CHmUIToolbarItemImpl& linked, bool large);
    // Whether this button or a flyout button that holds it opens the uid.
    bool IsOpenAbove(const QString& uid) const;

    QString m_linkedUid;
    QBasicTimer m_popupTimer;
    CHmFlyoutToolBar* m_flyout = nullptr; // a child of the button
};

class CHmFlyoutToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit CHmFlyoutToolBar(CHmFlyoutToolButton* owner);

    CHmFlyoutToolButton* GetOwner() const { return m_owner; }
    QAction* GetChosenAction() const { return m_chosen; }
    void SetChosenAction(QAction* action) { m_chosen = action; }
    // Forgets the hovered child and the chosen action; returns the action.
    QAction* TakeChosenAction();

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CHmFlyoutToolButton* m_owner;
    QPointer<QWidget> m_hovered;
    QPointer<QAction> m_chosen;
};
