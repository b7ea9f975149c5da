/*
 * Asks for a single number. Both public constructors delegate to the private one, which sets the
 * title and note, and then add the one field.
 */
#include "ui/dialogs/CHmDlgValueInput.h"

#include <QLineEdit>

#include <climits>

CHmDlgValueInput::CHmDlgValueInput(const QString& title, const QString& prompt, QWidget* parent)
    : CHmDlgStdForm(title.isEmpty() ? tr("Enter a Value") : title, parent)
{
    setObjectName(QStringLiteral("CHmDlgValueInput"));
    // Runs before the public constructors add the field, which puts the prompt above it.
    if (!prompt.isEmpty())
        AddNote(prompt);
}

CHmDlgValueInput::CHmDlgValueInput(const QString& title, const QString& prompt, double value, QWidget* parent)
    : CHmDlgValueInput(title, prompt, parent)
{
    m_value = AddReal(tr("Value:"), value);
    m_value->setFocus();
    m_value->selectAll();
}

CHmDlgValueInput::CHmDlgValueInput(const QString& title, const QString& prompt, int value, QWidget* parent)
    : CHmDlgValueInput(title, prompt, parent)
{
    // The full int range means only text that is no whole number, or does not fit an int, is
    // refused.
    m_value = AddInteger(tr("Value:"), value, INT_MIN, INT_MAX);
    m_value->setFocus();
    m_value->selectAll();
}

double CHmDlgValueInput::RealValue() const
{
    return Real(m_value);
}

// Meant for the int constructor: "2.5" typed into a real field would give 0 here.
int CHmDlgValueInput::IntegerValue() const
{
    return Integer(m_value);
}
