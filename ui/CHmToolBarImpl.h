#pragma once

// A tool bar of the customization shown in the main window. It keeps its
// customization item up to date as the user works with it (shown, docked
// area or floating, floating position), shows a small close button at its
// end while it floats, hides its combo boxes while it is vertical, honours
// the tool-bar lock LOCKUI (1 docked, 4 floating tool bars) and passes typed
// keys on to the command line.

#include <QAbstractButton>
#include <QToolBar>

// What a tool bar reads and writes of its customization item.
class CHmToolBarItem
{
public:
    virtual ~CHmToolBarItem();
    // 1 left, 2 right, 4 top, 8 bottom, 16 floating.
    virtual int GetOrientation() const = 0;
    virtual void SetOrientation(int orientation) = 0;
    virtual int GetDefaultX() const = 0;
    virtual int GetDefaultY() const = 0;
    virtual void SetDefaultX(int x) = 0;
    virtual void SetDefaultY(int y) = 0;
    virtual int GetDockRow() const = 0;
    virtual int GetDockColumn() const = 0;
    virtual void SetDockRow(int row) = 0;
    virtual void SetDockColumn(int column) = 0;
    virtual void SetShown(bool shown) = 0;
    virtual bool IsInToolMatrix() const { return false; }
    // False for a tool bar its customization keeps in its place.
    virtual bool IsMovable() const { return true; }
    // Called as the tool bar is about to be seen: fills it when its buttons
    // were left for later.
    virtual void BeforeShown(QToolBar& /*toolBar*/) {}
};

class CHmCloseButton : public QAbstractButton
{
    Q_OBJECT

public:
    // Half as wide as the tool bar's icons are high.
    CHmCloseButton(QWidget* toolBar, int iconHeight);
    QSize sizeHint() const override { return QSize(m_width, m_height); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect ActiveSquare() const { return QRect(0, 0, m_width, m_width); }

    int m_width;
    int m_height;
};

class CHmToolBarImpl : public QToolBar
{
    Q_OBJECT

public:
    // The item is borrowed and outlives the tool bar; it may be null.
    CHmToolBarImpl(QWidget* parent, CHmToolBarItem* item);

    CHmToolBarItem* GetItem() const { return m_item; }
    CHmCloseButton* GetCloseButton() const { return m_closeButton; }
    // Movable as its item and LOCKUI allow: bit 1 holds docked tool bars and
    // those of the Tool Matrix, bit 4 floating ones, which then cannot dock
    // either while bit 1 is set.
    void ApplyLock();
    // Whether the point (global) lies over the shown Tool Matrix and the
    // tool bar may be dropped there: never while LOCKUI holds the docked
    // tool bars. Off the Tool Matrix its drop marker goes.
    bool IsOverToolMatrix(const QPoint& globalPosition) const;
    // While dragged over the Tool Matrix the tool bar offers no docking
    // place of the main window; off it, or dropped, it offers them again.
    void HoldAllowedAreas(bool over);

public slots:
    void toggleView(bool visible);
    void setVisible(bool visible) override;
    void OnMovableChanged(bool);
    void OnOrientationChanged(Qt::Orientation orientation);
    void OnIconSizeChanged(const QSize&);
    void OnTopLevelChanged(bool floating);
    void ChangeDefaultAction(QAction* action);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAction* CloseButtonAction() const;

    CHmToolBarItem* m_item;
    CHmCloseButton* m_closeButton = nullptr;
    // The allowed areas put aside while over the Tool Matrix; -1 when none.
    int m_savedAllowedAreas = -1;
};

// LOCKUI of the application's variables; 0 when there are none.
int HmLockUI();
