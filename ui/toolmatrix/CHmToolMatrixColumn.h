#pragma once

// One column of the Tool Matrix's small view: its tool bars stacked from the
// top, a spacer for the rest of the height and, at the bottom, a chevron
// that shows the next column or hides every column after this one. The
// column answers whether a tool bar fits at a place within its height.

#include <QFrame>
#include <QPointer>
#include <QWidget>

class CHmMatrixToolbar;
class CHmMatrixToolbarWidget;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

class CHmToolMatrixColumn : public QWidget
{
    Q_OBJECT

public:
    // Every column but the first has a separator line at its left edge.
    explicit CHmToolMatrixColumn(bool withSeparator, QWidget* parent = nullptr);
    ~CHmToolMatrixColumn() override;

    // Inserts a tool bar at a layout index; overflow, when given, tells
    // whether a tool bar from that index on no longer fits.
    void InsertToolbar(int index, QWidget* toolbar, bool* overflow = nullptr);
    void RemoveToolbar(QWidget* toolbar);
    void RemoveAllToolbars();
    // Whether the tool bar fits at a position (counting tool bars) for a width.
    bool CanFit(QWidget* toolbar, int position, int width) const;
    void UpdateSpacer(int availableHeight);
    void UpdateMatrixRange();
    CHmMatrixToolbarWidget* ToolbarAt(int index) const;
    int GetToolbarCount() const;
    bool IsEmpty() const { return GetToolbarCount() == 0; }
    bool Contains(QWidget* widget) const;
    int GetFirstMatrixIndex() const { return m_firstMatrixIndex; }
    int GetLastMatrixIndex() const { return m_lastMatrixIndex; }
    int GetMinimumHeight() const;
    void SetChevronVisible(bool visible);
    bool IsExpanded() const { return m_expanded; }
    QToolButton* GetChevron() const { return m_chevron; }
    QSpacerItem* GetSpacer() const { return m_spacer; }
    QVBoxLayout* GetColumnLayout() const { return m_columnLayout; }
    // The Tool Matrix whose chevron requests this column passes on.
    void SetMatrix(CHmMatrixToolbar* matrix);
    // Where the tool bars of the column are, for a drop marker.
    int LayoutIndexOf(QWidget* widget) const;

    void setVisible(bool visible) override;
    QSize sizeHint() const override;
    int heightForWidth(int) const override { return -1; }

public slots:
    void OnChevronPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetExpanded(bool expanded);
    // The position of a tool bar in the Tool Matrix, as its item keeps it.
    static int MatrixIndexOf(QWidget* toolbar);
    static bool IsShownToolbar(QWidget* widget);
    int HeightOf(QWidget* toolbar, int width) const;

    QVBoxLayout* m_columnLayout = nullptr;
    QToolButton* m_chevron = nullptr;
    QSpacerItem* m_spacer = nullptr;
    QFrame* m_separator = nullptr;
    QPointer<QWidget> m_matrix; // the CHmMatrixToolbar
    bool m_expanded = false;
    int m_firstMatrixIndex = 0;
    int m_lastMatrixIndex = 0;
};
