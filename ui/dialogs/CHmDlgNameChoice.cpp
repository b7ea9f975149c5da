/*
 * Offers a list of names built with the CHmDlgStdForm helpers, and a height field with its check
 * only when AskHeight is called.
 */
#include "ui/dialogs/CHmDlgNameChoice.h"

#include <QLineEdit>
#include <QListWidget>

CHmDlgNameChoice::CHmDlgNameChoice(const QString& title, const QString& label, const QStringList& names,
                                   const QString& current, QWidget* parent)
    : CHmDlgStdForm(title, parent)
{
    setObjectName(QStringLiteral("CHmDlgNameChoice"));
    m_names = AddNames(label, names, current);
    m_names->setFocus();
}

void CHmDlgNameChoice::AskHeight(double height)
{
    m_height = AddReal(tr("Height:"), height);
    SetCheck([this] { return Real(m_height) > 0.0 ? QString() : tr("The height must be above zero."); });
}

QString CHmDlgNameChoice::Name() const
{
    return Selected(m_names);
}

int CHmDlgNameChoice::Row() const
{
    return m_names->currentRow();
}

double CHmDlgNameChoice::Height() const
{
    // The field is null until AskHeight runs; the answer is then 0.0, a height the check would
    // refuse.
    return m_height ? Real(m_height) : 0.0;
}
