/*
 * Edits the properties of one text style. The constructor fills the fields from the given values,
 * Chosen gathers them back into the same structure, and Refusal judges that structure when OK is
 * pressed. Refusal is static and touches no widget, so values can be tested without opening the
 * dialog.
 */
#include "ui/dialogs/CHmDlgTextStyleProperties.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cmath>

CHmDlgTextStyleProperties::CHmDlgTextStyleProperties(const QString& style, const Values& values, QWidget* parent)
    : CHmDlgStdForm(tr("Text Style - %1").arg(style), parent)
{
    setObjectName(QStringLiteral("CHmDlgTextStyleProperties"));
    m_height = AddReal(tr("Height:"), values.height);
    m_width = AddReal(tr("Width factor:"), values.width);
    m_oblique = AddReal(tr("Oblique angle:"), values.oblique);
    m_backwards = AddCheck(tr("Backwards"), values.backwards);
    m_upsideDown = AddCheck(tr("Upside down"), values.upsideDown);
    SetCheck([this] { return Refusal(Chosen()); });
    m_height->setFocus();
    m_height->selectAll();
}

CHmDlgTextStyleProperties::Values CHmDlgTextStyleProperties::Chosen() const
{
    Values values;
    values.height = Real(m_height);
    values.width = Real(m_width);
    values.oblique = Real(m_oblique);
    values.backwards = m_backwards->isChecked();
    values.upsideDown = m_upsideDown->isChecked();
    return values;
}

// Reports the first broken rule only. The limits differ at their edges: a height of 0 passes, a
// width factor of 0 does not, and oblique angles of exactly 85 and -85 pass while 85.1 is refused.
QString CHmDlgTextStyleProperties::Refusal(const Values& values)
{
    if (values.height < 0.0)
        return tr("The height cannot be below zero.");
    if (values.width <= 0.0)
        return tr("The width factor must be above zero.");
    if (std::abs(values.oblique) > 85.0)
        return tr("The oblique angle lies between -85 and 85 degrees.");
    return QString();
}
