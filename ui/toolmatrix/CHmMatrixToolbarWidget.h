#pragma once

// One tool bar of the Tool Matrix: a header with the tool bar's name and an
// expand/collapse arrow, the buttons in a wrapping grid for the expanded
// view, and a compact row of group buttons for the small view (the first
// tool of each group between separators, the others in its drop-down). The
// buttons carry the same actions as the main window's tool bars, so a click
// runs the customization's definition.

#include "ui/customization/CHmUIItems.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class CHmFlowLayout;
class QAction;
class QLabel;
class QToolButton;

class CHmMatrixToolbarWidgetHeader : public QFrame
{
    Q_OBJECT

public:
    explicit CHmMatrixToolbarWidgetHeader(QWidget* parent = nullptr) : QFrame(parent) {}

signals:
    // A click on the header (not the start of a drag).
    void signal_HeaderPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint m_pressPoint;
};

class CHmMatrixToolbarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CHmMatrixToolbarWidget(bool noSeparator = false, QWidget* parent = nullptr);
    ~CHmMatrixToolbarWidget() override;

    // Binds the tool bar shown; its buttons are built at once.
    void SetToolbarItem(const std::shared_ptr<CHmUIToolbarItemImpl>& item);
    std::shared_ptr<CHmUIToolbarItemImpl> GetToolbarItem() const { return m_item.lock(); }
    bool IsExpanded() const { return m_expanded; }
    bool IsSmallView() const { return m_smallView; }

    CHmFlowLayout* GetButtonLayout() const { return m_buttonLayout; }
    CHmFlowLayout* GetGroupLayout() const { return m_groupLayout; }
    QWidget* GetButtonWidget() const { return m_buttonWidget; }
    QWidget* GetGroupButtonWidget() const { return m_groupButtonWidget; }
    QToolButton* GetArrowButton() const { return m_arrow; }
    CHmMatrixToolbarWidgetHeader* GetHeader() const { return m_header; }
    // The buttons of one view, in layout order.
    std::vector<QToolButton*> Buttons(bool group) const;

signals:
    // The widget was dragged and let go at a point on the screen; the Tool
    // Matrix gives the tool bar back to the main window when that point is
    // outside it.
    void DraggedTo(const QPoint& globalPosition);

public slots:
    void setSmallView(bool small);
    void syncToolbar();
    void toggleToolbar();
    void expandToolbar(bool expand = true);
    void OnIconSizeChanged();
    void changeIcon(QAction* action);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void SetupUi();
    void SetupToolButton(QToolButton* button, bool menuSizing) const;
    void ClearButtons();
    void SetArrow(bool expanded);

    QFrame* m_frame = nullptr;
    CHmMatrixToolbarWidgetHeader* m_header = nullptr;
    QLabel* m_name = nullptr;
    QToolButton* m_arrow = nullptr;
    QWidget* m_buttonWidget = nullptr;
    QWidget* m_separator = nullptr;
    QWidget* m_groupButtonWidget = nullptr;
    CHmFlowLayout* m_buttonLayout = nullptr;
    CHmFlowLayout* m_groupLayout = nullptr;

    std::weak_ptr<CHmUIToolbarItemImpl> m_item;
    QPointer<QObject> m_iconSizeSource;
    bool m_expanded = false;
    bool m_smallView = false;
    bool m_noSeparator;
    QPoint m_pressPosition;
    int m_layoutMargin = 1;
};
