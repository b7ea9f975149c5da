/*
 * Keeps a stack of tool bars, a stretching spacer and a chevron in one vertical layout and works
 * out what fits in the column's height. The layout mixes tool bars with other items, so a layout
 * index and a tool bar position are separate counts, and methods that need a position walk the
 * layout and pick out CHmMatrixToolbarWidget entries. Inserting or removing a tool bar resizes the
 * spacer and then rereads the cached first and last matrix index. A press on the chevron flips the
 * expanded state and passes it to the matrix for the next column.
 */
#include "ui/toolmatrix/CHmToolMatrixColumn.h"

#include "ui/toolmatrix/CHmMatrixToolbar.h"
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"
#include "ui/toolmatrix/CHmToolMatrixSupport.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>


CHmToolMatrixColumn::CHmToolMatrixColumn(bool withSeparator, QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    m_columnLayout = new QVBoxLayout;
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->setSizeConstraint(QLayout::SetNoConstraint);
    if (withSeparator) {
        // The row becomes the widget's own layout and the column layout is nested in it, so
        // layout() is the row here and the column layout in the other branch.
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->setSizeConstraint(QLayout::SetNoConstraint);
        m_separator = new QFrame(this);
        m_separator->setFrameShape(QFrame::VLine);
        m_separator->setFrameShadow(QFrame::Raised);
        m_separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        row->addWidget(m_separator);
        row->addLayout(m_columnLayout);
    } else {
        setLayout(m_columnLayout);
    }
    m_spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_columnLayout->addItem(m_spacer);
    m_chevron = new QToolButton(this);
    m_chevron->setIconSize(QSize(60, 15));
    m_chevron->setAutoRaise(true);
    m_chevron->resize(60, 30);
    m_chevron->setMinimumHeight(30);
    m_chevron->setMaximumHeight(30);
    m_chevron->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Needs the chevron to exist already, since it sets the arrow image on it.
    SetExpanded(false);
    connect(m_chevron, &QToolButton::pressed, this, &CHmToolMatrixColumn::OnChevronPressed);
    m_columnLayout->addWidget(m_chevron);
    m_chevron->hide();
}

CHmToolMatrixColumn::~CHmToolMatrixColumn() = default;

void CHmToolMatrixColumn::SetMatrix(CHmMatrixToolbar* matrix)
{
    m_matrix = matrix;
}

// Gives 0 when the widget is no matrix tool bar or its item has expired, which can't be told apart
// from a real index 0.
int CHmToolMatrixColumn::MatrixIndexOf(QWidget* toolbar)
{
    auto* widget = qobject_cast<CHmMatrixToolbarWidget*>(toolbar);
    const auto item = widget ? widget->GetToolbarItem() : nullptr;
    return item ? item->toolMatrixIndex : 0;
}

bool CHmToolMatrixColumn::IsShownToolbar(QWidget* widget)
{
    return qobject_cast<CHmMatrixToolbarWidget*>(widget) && !HmToolMatrix::IsHiddenOnPurpose(widget);
}

// A negative heightForWidth means the height does not depend on the width, and the size hint is
// taken instead.
int CHmToolMatrixColumn::HeightOf(QWidget* toolbar, int width) const
{
    const int height = toolbar->heightForWidth(width);
    return height >= 0 ? height : toolbar->sizeHint().height();
}

void CHmToolMatrixColumn::InsertToolbar(int index, QWidget* toolbar, bool* overflow)
{
    if (!toolbar)
        return;
    m_columnLayout->insertWidget(index, toolbar);
    UpdateSpacer(height());
    UpdateMatrixRange();
    if (!overflow)
        return;
    *overflow = false;
    // Tool bars stack from the top, so those before the insertion point are unaffected and only
    // later ones are tested. CanFit wants a position among tool bars, hence the separate counter
    // that skips the spacer and the chevron.
    int position = 0;
    for (int i = 0; i < m_columnLayout->count(); ++i) {
        QWidget* widget = m_columnLayout->itemAt(i)->widget();
        if (!qobject_cast<CHmMatrixToolbarWidget*>(widget))
            continue;
        if (i >= index && !CanFit(widget, position, minimumWidth())) {
            *overflow = true;
            return;
        }
        ++position;
    }
}

void CHmToolMatrixColumn::RemoveToolbar(QWidget* toolbar)
{
    if (!toolbar || !Contains(toolbar))
        return;
    // Taking the widget out of the layout leaves it a child of the column, so the parent is
    // cleared as well. The tool bar is not deleted; from here on it belongs to whoever holds it.
    m_columnLayout->removeWidget(toolbar);
    toolbar->setParent(nullptr);
    UpdateSpacer(height());
    UpdateMatrixRange();
}

void CHmToolMatrixColumn::RemoveAllToolbars()
{
    for (auto* toolbar : findChildren<CHmMatrixToolbarWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        m_columnLayout->removeWidget(toolbar);
        toolbar->setParent(nullptr);
    }
    UpdateMatrixRange();
}

// Adds up the shown tool bars before the position and then the candidate. With zero spacing and
// margin, a column 400 high leaves 400 - 10 - 30 = 360; bars of 100 and 120 above leave room for a
// candidate of 139 but not 140, as the comparison is strict.
bool CHmToolMatrixColumn::CanFit(QWidget* toolbar, int position, int width) const
{
    const int spacing = m_columnLayout->spacing();
    int needed = spacing;
    int seen = 0;
    for (int i = 0; i < m_columnLayout->count() && seen < position; ++i) {
        QWidget* widget = m_columnLayout->itemAt(i)->widget();
        if (!qobject_cast<CHmMatrixToolbarWidget*>(widget))
            continue;
        // A candidate already in the column is skipped here because its height is added after the
        // loop. Hidden tool bars add no height but still count as positions.
        if (widget != toolbar && IsShownToolbar(widget))
            needed += HeightOf(widget, width) + spacing;
        ++seen;
    }
    needed += HeightOf(toolbar, width) + spacing;
    const int margin = m_columnLayout->contentsMargins().top();
    // The chevron counts even while hidden, so showing it never overflows.
    return needed < height() - 2 * margin - 10 - m_chevron->height();
}

// The spacer takes what the other widgets leave, never less than 0. In a column 400 high with 220
// of tool bars and a visible chevron of 30, it gets 150.
void CHmToolMatrixColumn::UpdateSpacer(int availableHeight)
{
    int used = 0;
    for (int i = 0; i < m_columnLayout->count(); ++i) {
        QWidget* widget = m_columnLayout->itemAt(i)->widget();
        if (!widget)
            continue;
        if (IsShownToolbar(widget))
            used += HeightOf(widget, width());
        else if (!HmToolMatrix::IsHiddenOnPurpose(widget))
            used += widget->height();
    }
    m_spacer->changeSize(0, std::max(availableHeight - used, 0), QSizePolicy::Minimum, QSizePolicy::Expanding);
    // A changed spacer size takes effect only once the layout is invalidated.
    layout()->invalidate();
}

// An empty column reports 0 and 0, so the range means something only when IsEmpty() is false.
void CHmToolMatrixColumn::UpdateMatrixRange()
{
    const int count = GetToolbarCount();
    m_firstMatrixIndex = count > 0 ? MatrixIndexOf(ToolbarAt(0)) : 0;
    m_lastMatrixIndex = count > 0 ? MatrixIndexOf(ToolbarAt(count - 1)) : 0;
}

CHmMatrixToolbarWidget* CHmToolMatrixColumn::ToolbarAt(int index) const
{
    if (index < 0)
        return nullptr;
    // The index counts down only at tool bars: for index 1 the first one lowers it to 0 and the
    // second is returned.
    for (int i = 0; i < m_columnLayout->count(); ++i)
        if (auto* toolbar = qobject_cast<CHmMatrixToolbarWidget*>(m_columnLayout->itemAt(i)->widget()))
            if (index-- == 0)
                return toolbar;
    return nullptr;
}

int CHmToolMatrixColumn::GetToolbarCount() const
{
    int count = 0;
    for (int i = 0; i < m_columnLayout->count(); ++i)
        if (qobject_cast<CHmMatrixToolbarWidget*>(m_columnLayout->itemAt(i)->widget()))
            ++count;
    return count;
}

bool CHmToolMatrixColumn::Contains(QWidget* widget) const
{
    return widget && m_columnLayout->indexOf(widget) >= 0;
}

int CHmToolMatrixColumn::LayoutIndexOf(QWidget* widget) const
{
    return widget ? m_columnLayout->indexOf(widget) : -1;
}

// Leaves room for the first tool bar and the chevron, the latter even while it is hidden.
int CHmToolMatrixColumn::GetMinimumHeight() const
{
    CHmMatrixToolbarWidget* first = ToolbarAt(0);
    return (first ? first->sizeHint().height() : 0) + m_chevron->height();
}

QSize CHmToolMatrixColumn::sizeHint() const
{
    return QSize(width(), GetMinimumHeight());
}

void CHmToolMatrixColumn::SetExpanded(bool expanded)
{
    m_expanded = expanded;
    if (expanded)
        HmToolMatrix::SetArrowImage(m_chevron, "downArrows.png", Qt::DownArrow);
    else
        HmToolMatrix::SetArrowImage(m_chevron, "upArrows.png", Qt::UpArrow);
}

// Hiding the chevron also collapses its state, and the spacer is recomputed because the chevron's
// height is gained or lost.
void CHmToolMatrixColumn::SetChevronVisible(bool visible)
{
    m_chevron->setVisible(visible);
    if (!visible)
        SetExpanded(false);
    UpdateSpacer(height());
}

// A hidden column falls back to collapsed, so it does not come back with the expanded arrow.
void CHmToolMatrixColumn::setVisible(bool visible)
{
    if (m_separator)
        m_separator->setVisible(visible);
    if (!visible)
        SetExpanded(false);
    QWidget::setVisible(visible);
}

void CHmToolMatrixColumn::resizeEvent(QResizeEvent* event)
{
    UpdateSpacer(event->size().height());
    QWidget::resizeEvent(event);
}

void CHmToolMatrixColumn::OnChevronPressed()
{
    // The state flips first because the new value is what the next column's visibility is set to.
    // In the last column only the arrow changes.
    SetExpanded(!m_expanded);
    auto* matrix = qobject_cast<CHmMatrixToolbar*>(m_matrix.data());
    if (CHmToolMatrixColumn* next = matrix ? matrix->NextColumn(this) : nullptr)
        matrix->SetExtraColumnsVisible(next, m_expanded);
}
