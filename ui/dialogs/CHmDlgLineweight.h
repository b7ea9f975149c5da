#pragma once

// "Lineweight Settings": the default line weight, whether line weights show,
// and the units they are listed in.

#include "kernel/CHmSettingsDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

class CHmDlgLineweight : public QDialog
{
    Q_OBJECT

public:
    CHmDlgLineweight(const CHmLineweightSettings& settings, QWidget* parent);

    // The values as the dialog shows them.
    CHmLineweightSettings Settings() const;

    QComboBox* DefaultBox() const { return m_default; }
    QCheckBox* DisplayBox() const { return m_display; }
    QRadioButton* InchesButton() const { return m_inches; }

    // The standard line weights, in hundredths of a millimetre.
    static const QList<int>& StandardWeights();
    // "0.25 mm", or "0.010 in" with inches.
    static QString WeightText(int hundredths, bool inches);

private:
    void FillWeights();

    QComboBox* m_default = nullptr;
    QCheckBox* m_display = nullptr;
    QRadioButton* m_millimetres = nullptr;
    QRadioButton* m_inches = nullptr;
};
