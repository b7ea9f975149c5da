#pragma once

// "Drawing Units": how lengths and angles are shown (LUNITS 1 to 5 and
// LUPREC, AUNITS 0 to 4 and AUPREC, 0 to 8 places) and whether angles turn
// clockwise (ANGDIR).

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgDrawingUnits : public CHmDlgStdForm
{
    Q_OBJECT

public:
    struct Values
    {
        int lengthType = 2;
        int lengthPrecision = 4;
        int angleType = 0;
        int anglePrecision = 0;
        bool clockwise = false;
    };

    CHmDlgDrawingUnits(const Values& values, QWidget* parent);

    Values Chosen() const;

private:
    QComboBox* m_lengthType;
    QLineEdit* m_lengthPrecision;
    QComboBox* m_angleType;
    QLineEdit* m_anglePrecision;
    QCheckBox* m_clockwise;
};
