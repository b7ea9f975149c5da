#pragma once

// The editor a double click puts over a sheet's tab: the tab follows the
// typing, and Return, Enter or a move of the focus by the user asks the
// sheet-control command to rename the sheet of this bar's drawing. Escape, an
// empty text or the unchanged name put the tab back and send nothing.

#include <QLineEdit>

class CHmTabBar;

class CHmLayoutRenameControl : public QLineEdit
{
    Q_OBJECT

public:
    CHmLayoutRenameControl(const QString& text, int tabIndex, CHmTabBar* bar);

    // Places the editor over its tab, shows it with the text selected and
    // gives it the focus.
    void Start();
    void UpdateGeometry();
    void Commit();

public slots:
    void Destroy(int);
    void OnTextChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QRect EditRect(int left, int width) const;
    void Restore();

    CHmTabBar* m_bar;
    QString m_startText;
    int32_t m_tabIndex;
    bool m_menuOpen = false;
    bool m_committing = false;
};
