/*
 * Edits a rectangle and a flag through the rows of the standard form. The constructor fills the
 * rows from the given values and Chosen reads the same rows back, both for the check and for the
 * caller.
 */
#include "ui/dialogs/CHmDlgDrawingLimits.h"

#include <QCheckBox>
#include <QLineEdit>

CHmDlgDrawingLimits::CHmDlgDrawingLimits(const Values& values, QWidget* parent)
    : CHmDlgStdForm(tr("Drawing Limits"), parent)
{
    setObjectName(QStringLiteral("CHmDlgDrawingLimits"));
    m_left = AddReal(tr("Lower left X:"), values.left);
    m_bottom = AddReal(tr("Lower left Y:"), values.bottom);
    m_right = AddReal(tr("Upper right X:"), values.right);
    m_top = AddReal(tr("Upper right Y:"), values.top);
    m_check = AddCheck(tr("Refuse points outside the limits"), values.check);
    // An empty text means no objection. Both comparisons are strict, so a width of 0 to 420 passes
    // and one of 420 to 420 is refused.
    SetCheck([this] {
        const Values chosen = Chosen();
        return chosen.left < chosen.right && chosen.bottom < chosen.top
                   ? QString()
                   : tr("The upper right corner must lie above and right of the lower left.");
    });
    m_left->setFocus();
    m_left->selectAll();
}

CHmDlgDrawingLimits::Values CHmDlgDrawingLimits::Chosen() const
{
    Values values;
    values.left = Real(m_left);
    values.bottom = Real(m_bottom);
    values.right = Real(m_right);
    values.top = Real(m_top);
    values.check = m_check->isChecked();
    return values;
}
