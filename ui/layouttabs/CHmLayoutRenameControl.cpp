/*
 * Edits a sheet's name in place over its tab. Start lays the editor over the tab, and each change
 * of the text then runs through OnTextChanged to the tab's text and a new layout of editor and
 * bar. A key, a loss of focus or a change of the current tab ends the editing by closing the
 * widget, which also deletes it. Two flags hold the focus handler back while a menu is open or a
 * rename is being sent.
 */
#include "ui/layouttabs/CHmLayoutRenameControl.h"

#include "ui/layouttabs/CHmTabBar.h"
#include "ui/layouttabs/HmSheetControl.h"

#include <QKeyEvent>

namespace {

// A longer text is not copied to the tab: after the 31st typed character the tab still shows the
// first 30.
constexpr int kMirroredLength = 30;

} // namespace

CHmLayoutRenameControl::CHmLayoutRenameControl(const QString& text, int tabIndex, CHmTabBar* bar)
    : QLineEdit(bar), m_bar(bar), m_startText(text), m_tabIndex(tabIndex)
{
    setObjectName(QStringLiteral("LayoutRenameControl"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Choosing another tab closes the editor through Destroy, which does not commit.
    connect(bar, &QTabBar::currentChanged, this, &CHmLayoutRenameControl::Destroy);
    connect(this, &QLineEdit::textChanged, this, &CHmLayoutRenameControl::OnTextChanged);
}

QRect CHmLayoutRenameControl::EditRect(int left, int width) const
{
    QRect rect = m_bar->tabRect(m_tabIndex);
    rect.setLeft(left);
    rect.setWidth(width);
    // A tab 24 high gives 24 / 3 + 2 = 10 pixels of inset on either side.
    const int inset = rect.height() / 3 + 2;
    return rect.adjusted(inset, 0, -inset, -1);
}

void CHmLayoutRenameControl::Start()
{
    const QRect tab = m_bar->tabRect(m_tabIndex);
    setGeometry(EditRect(tab.left(), tab.width()));
    setFrame(false);
    {
        // Filling in the start text must not emit textChanged, or OnTextChanged would write the
        // tab and resize the bar before any typing.
        const QSignalBlocker blocked(this);
        setText(m_startText);
    }
    selectAll();
    show();
    setFocus(Qt::OtherFocusReason);
}

void CHmLayoutRenameControl::Destroy(int)
{
    close();
}

void CHmLayoutRenameControl::OnTextChanged(const QString& text)
{
    if (text.size() > kMirroredLength)
        return;
    m_bar->setTabText(m_tabIndex, text);
    UpdateGeometry();
}

void CHmLayoutRenameControl::UpdateGeometry()
{
    int x = 0;
    for (int i = 0; i < m_tabIndex; ++i)
        x += m_bar->tabSizeHint(i).width();
    setGeometry(EditRect(x, m_bar->tabSizeHint(m_tabIndex).width()));
    int width = 0;
    for (int i = 0; i < m_bar->count(); ++i)
        width += m_bar->tabSizeHint(i).width();
    if (QWidget* window = m_bar->parentWidget())
        width = qMin(width, window->width());
    const int height = m_bar->count() > 0 ? m_bar->tabRect(m_bar->count() - 1).height() : m_bar->height();
    m_bar->resize(width, height);
}

void CHmLayoutRenameControl::Restore()
{
    m_bar->setTabText(m_tabIndex, m_startText);
    UpdateGeometry();
}

void CHmLayoutRenameControl::Commit()
{
    // The stored name is empty when the tab's layout can no longer be opened, and then there is
    // nothing to rename.
    const QString stored = HmSheetControl::LayoutName(m_bar->LayoutOfTab(m_tabIndex));
    if (stored.isEmpty())
        return;
    const QString typed = text();
    if (typed.isEmpty() || typed == stored) {
        Restore();
        return;
    }
    // If the command takes the focus while it runs, focusOutEvent sees this flag and neither
    // commits a second time nor closes the editor.
    m_committing = true;
    // The sheet of this bar's drawing, whichever drawing is active.
    HmSheetControl::Send(m_bar->GetDocument(), QStringLiteral("_RENAME"), {stored, typed});
    m_committing = false;
}

void CHmLayoutRenameControl::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Escape:
        Restore();
        clearFocus();
        close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Commit();
        event->accept();
        clearFocus();
        close();
        break;
    default:
        break;
    }
}

void CHmLayoutRenameControl::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_menuOpen || m_committing)
        return;
    // The key handler's clearFocus() arrives with OtherFocusReason, so Escape does not commit and
    // Return does not commit twice.
    if (event->reason() != Qt::OtherFocusReason)
        Commit();
    close();
}

void CHmLayoutRenameControl::contextMenuEvent(QContextMenuEvent* event)
{
    m_menuOpen = true;
    QLineEdit::contextMenuEvent(event);
    m_menuOpen = false;
}
