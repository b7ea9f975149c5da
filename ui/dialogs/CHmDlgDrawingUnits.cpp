/*
 * Maps unit types and precisions to form rows and back. The position of a text in its list stands
 * for the type's number, so reordering the texts would change what Chosen returns.
 */
#include "ui/dialogs/CHmDlgDrawingUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

CHmDlgDrawingUnits::CHmDlgDrawingUnits(const Values& values, QWidget* parent)
    : CHmDlgStdForm(tr("Drawing Units"), parent)
{
    setObjectName(QStringLiteral("CHmDlgDrawingUnits"));
    const QStringList lengths{tr("Scientific"), tr("Decimal"), tr("Engineering"), tr("Architectural"),
                              tr("Fractional")};
    const QStringList angles{tr("Decimal Degrees"), tr("Deg/Min/Sec"), tr("Grads"), tr("Radians"),
                             tr("Surveyor's Units")};
    // The combo box counts from 0 but lengthType from 1: type 2 selects index 1, "Decimal", and
    // Chosen adds the 1 back. The angle types already start at 0 and need no shift.
    m_lengthType = AddChoice(tr("Length type:"), lengths, values.lengthType - 1);
    m_lengthPrecision = AddInteger(tr("Length precision:"), values.lengthPrecision, 0, 8);
    m_angleType = AddChoice(tr("Angle type:"), angles, values.angleType);
    m_anglePrecision = AddInteger(tr("Angle precision:"), values.anglePrecision, 0, 8);
    m_clockwise = AddCheck(tr("Clockwise"), values.clockwise);
    m_lengthType->setFocus();
}

CHmDlgDrawingUnits::Values CHmDlgDrawingUnits::Chosen() const
{
    Values values;
    values.lengthType = m_lengthType->currentIndex() + 1;
    values.lengthPrecision = Integer(m_lengthPrecision);
    values.angleType = m_angleType->currentIndex();
    values.anglePrecision = Integer(m_anglePrecision);
    values.clockwise = m_clockwise->isChecked();
    return values;
}
