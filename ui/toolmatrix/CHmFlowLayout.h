#pragma once

// Equally sized cells (tool buttons) laid out left to right in rows that
// wrap to the width of the parent widget. Hidden widgets take no cell.

#include <QLayout>
#include <QList>
#include <QSize>

class CHmFlowLayout : public QLayout
{
public:
    // A negative cell size takes the size hint of a tool button at the
    // current tool-bar icon size (a menu button while the Tool Matrix shows
    // its small view).
    CHmFlowLayout(QWidget* parent, int margin, int spacing, int rowSpacing, int cellSize);
    ~CHmFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // Cells from the tool-button size hint are menu-button sized while this
    // is set (the owner shows the Tool Matrix's small view).
    void SetMenuCells(bool menuCells) { m_menuCells = menuCells; }
    int GetRowSpacing() const { return m_rowSpacing; }
    void SetRowSpacing(int spacing) { m_rowSpacing = spacing; }
    // The cell in use (see the constructor).
    QSize CellSize() const;
    // How many cells fit side by side in a width (always at least one).
    int ColumnsFor(int width) const;
    // The rows that the visible items need at a width; 0 without items.
    int RowsFor(int width) const;

private:
    int VisibleCount() const;
    int Margin() const;

    QList<QLayoutItem*> m_items;
    int m_rowSpacing;
    int m_cellSize;
    bool m_menuCells = false;
};
