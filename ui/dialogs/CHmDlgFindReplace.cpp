/*
 * Collects a search text, its replacement and two option bits, and carries out the replacement on
 * a string. ReplaceIn is static and takes the same bits that ChosenOptions returns, so it works
 * without a dialog.
 */
#include "ui/dialogs/CHmDlgFindReplace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>

CHmDlgFindReplace::CHmDlgFindReplace(const QString& find, const QString& replace, int options, QWidget* parent)
    : CHmDlgStdForm(tr("Find and Replace"), parent)
{
    setObjectName(QStringLiteral("CHmDlgFindReplace"));
    m_find = AddText(tr("Find what:"), find);
    m_replace = AddText(tr("Replace with:"), replace);
    m_matchCase = AddCheck(tr("Match case"), options & kMatchCase);
    m_wholeWords = AddCheck(tr("Find whole words only"), options & kWholeWords);
    SetCheck([this] { return Find().isEmpty() ? tr("Nothing to find.") : QString(); });
    m_find->setFocus();
    m_find->selectAll();
}

QString CHmDlgFindReplace::Find() const
{
    return m_find->text();
}

QString CHmDlgFindReplace::Replacement() const
{
    return m_replace->text();
}

int CHmDlgFindReplace::ChosenOptions() const
{
    return (m_matchCase->isChecked() ? kMatchCase : 0) | (m_wholeWords->isChecked() ? kWholeWords : 0);
}

int CHmDlgFindReplace::ReplaceIn(QString& text, const QString& find, const QString& replace, int options)
{
    // An empty pattern would match at every position, so it counts as no match.
    if (find.isEmpty())
        return 0;
    // Escaping makes the search literal: "a.b" finds only "a.b", not "axb".
    QString pattern = QRegularExpression::escape(find);
    if (options & kWholeWords)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    const QRegularExpression expression(pattern, options & kMatchCase ? QRegularExpression::NoPatternOption
                                                                     : QRegularExpression::CaseInsensitiveOption);
    // The replacement is taken as it stands: a backslash in it is no reference.
    QString result;
    int count = 0;
    qsizetype from = 0;
    // Each round copies the text between two matches and then the replacement. For "cat Cat" with
    // "dog", ignoring case, the rounds append "dog" and " dog", from goes to 3 and then 7, and the
    // count is 2.
    for (auto it = expression.globalMatch(text); it.hasNext(); ++count) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from) + replace;
        from = match.capturedEnd();
    }
    // Without a match the caller's text stays untouched; otherwise the tail after the last match
    // is added.
    if (count)
        text = result + text.mid(from);
    return count;
}
