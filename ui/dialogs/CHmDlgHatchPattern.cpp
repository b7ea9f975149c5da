/*
 * Offers pattern names in an editable combo box. The check and Pattern both trim the typed text,
 * so blanks around a name do no harm.
 */
#include "ui/dialogs/CHmDlgHatchPattern.h"

#include <QComboBox>
#include <QRegularExpression>

CHmDlgHatchPattern::CHmDlgHatchPattern(const QStringList& names, const QString& current, QWidget* parent)
    : CHmDlgStdForm(tr("Hatch Pattern"), parent)
{
    setObjectName(QStringLiteral("CHmDlgHatchPattern"));
    m_pattern = AddChoice(tr("Pattern:"), names, IndexOfName(names, current));
    m_pattern->setEditable(true);
    m_pattern->setInsertPolicy(QComboBox::NoInsert);
    // Set after the box is made editable, as it needs the edit field; it also shows a current name
    // that is not among those offered.
    m_pattern->setEditText(current);
    m_pattern->setFocus();
    SetCheck([this] {
        static const QRegularExpression separators(QStringLiteral("[\\s,;]"));
        const QString name = m_pattern->currentText().trimmed();
        return name.isEmpty() || name.contains(separators) ? tr("A pattern name is one word.") : QString();
    });
}

QString CHmDlgHatchPattern::Pattern() const
{
    return m_pattern->currentText().trimmed().toUpper();
}
