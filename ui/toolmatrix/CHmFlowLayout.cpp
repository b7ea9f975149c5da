/*
 * Lays out equally sized cells in wrapping rows, skipping widgets hidden on purpose.
 * heightForWidth and setGeometry share the column arithmetic, so the height asked for matches the
 * rows placed. The layout owns its items from addItem until takeAt hands them back.
 */
#include "ui/toolmatrix/CHmFlowLayout.h"

#include "ui/toolmatrix/CHmToolMatrixSupport.h"

#include <QWidget>

#include <algorithm>

CHmFlowLayout::CHmFlowLayout(QWidget* parent, int margin, int spacing, int rowSpacing, int cellSize)
    : QLayout(parent), m_rowSpacing(rowSpacing), m_cellSize(cellSize)
{
    setContentsMargins(margin, margin, margin, margin);
    setSpacing(spacing);
}

CHmFlowLayout::~CHmFlowLayout()
{
    // Deletes the layout items, not the widgets they wrap.
    qDeleteAll(m_items);
}

void CHmFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* CHmFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* CHmFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize CHmFlowLayout::CellSize() const
{
    if (m_cellSize >= 0)
        return QSize(m_cellSize, m_cellSize);
    return HmToolMatrix::ToolButtonSize(HmToolMatrix::ToolbarIconSize(), m_menuCells);
}

int CHmFlowLayout::Margin() const
{
    return contentsMargins().left();
}

int CHmFlowLayout::ColumnsFor(int width) const
{
    const int cell = CellSize().width();
    // The first cell needs no spacing, hence the leading 1. Width 100, margin 2, cell 20 and
    // spacing 4 give 1 + 76 / 24 = 4 columns.
    return 1 + std::max(width - 2 * Margin() - cell, 0) / std::max(spacing() + cell, 1);
}

int CHmFlowLayout::VisibleCount() const
{
    int visible = 0;
    for (QLayoutItem* item : m_items) {
        if (!HmToolMatrix::IsHiddenOnPurpose(item->widget()))
            ++visible;
    }
    return visible;
}

int CHmFlowLayout::RowsFor(int width) const
{
    if (m_items.isEmpty())
        return 0;
    const int perRow = ColumnsFor(width);
    // Rounds up: 9 visible items at 4 per row give 12 / 4 = 3 rows.
    return (perRow - 1 + VisibleCount()) / perRow;
}

int CHmFlowLayout::heightForWidth(int width) const
{
    const int rows = RowsFor(width);
    if (rows == 0)
        return 0;
    return 2 * Margin() + rows * CellSize().height() + (rows - 1) * m_rowSpacing;
}

QSize CHmFlowLayout::sizeHint() const
{
    QWidget* parent = parentWidget();
    // The height depends on the width, so the parent's present width is used for both.
    const int width = parent ? parent->width() : 0;
    return QSize(width, heightForWidth(width));
}

QSize CHmFlowLayout::minimumSize() const
{
    QWidget* parent = parentWidget();
    return parent ? parent->minimumSize() : QSize(0, 0);
}

void CHmFlowLayout::setGeometry(const QRect& rect)
{
    const QSize cell = CellSize();
    const int perRow = ColumnsFor(rect.width());
    const int margin = Margin();
    int k = 0;
    for (QLayoutItem* item : m_items) {
        // Skipped before k advances, so the next visible item closes the gap.
        if (HmToolMatrix::IsHiddenOnPurpose(item->widget()))
            continue;
        const int column = k % perRow;
        const int row = k / perRow;
        const QRect place(rect.x() + margin + (spacing() + cell.width()) * column,
                          rect.y() + margin + (cell.height() + m_rowSpacing) * row, cell.width(), cell.height());
        if (item->geometry() != place)
            item->setGeometry(place);
        ++k;
    }
    // Records the height the rows need, which may differ from that of the given rectangle.
    QLayout::setGeometry(QRect(rect.topLeft(), QSize(rect.width(), heightForWidth(rect.width()))));
}
