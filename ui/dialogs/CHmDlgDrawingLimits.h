#pragma once

// "Drawing Limits": the lower left and upper right corners of the drawing's
// limits (LIMMIN, LIMMAX), the upper right above and right of the lower
// left, and whether points outside them are refused (LIMCHECK).

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgDrawingLimits : public CHmDlgStdForm
{
    Q_OBJECT

public:
    struct Values
    {
        double left = 0.0;
        double bottom = 0.0;
        double right = 420.0;
        double top = 297.0;
        bool check = false;
    };

    CHmDlgDrawingLimits(const Values& values, QWidget* parent);

    Values Chosen() const;

private:
    QLineEdit* m_left;
    QLineEdit* m_bottom;
    QLineEdit* m_right;
    QLineEdit* m_top;
    QCheckBox* m_check;
};
