#pragma once

// "Text Style - NAME": a text style's height (0 asks for one at each text),
// width factor, oblique angle in degrees and whether its texts run backwards
// or upside down.

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgTextStyleProperties : public CHmDlgStdForm
{
    Q_OBJECT

public:
    struct Values
    {
        double height = 0.0;
        double width = 1.0;
        double oblique = 0.0;
        bool backwards = false;
        bool upsideDown = false;
    };

    CHmDlgTextStyleProperties(const QString& style, const Values& values, QWidget* parent);

    Values Chosen() const;
    // Why the values cannot be a style's; empty when they can.
    static QString Refusal(const Values& values);

private:
    QLineEdit* m_height;
    QLineEdit* m_width;
    QLineEdit* m_oblique;
    QCheckBox* m_backwards;
    QCheckBox* m_upsideDown;
};
