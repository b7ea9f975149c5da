#pragma once

// "Layer Properties - NAME": a layer's colour index, lineweight and whether
// it is off, frozen or locked. The current layer cannot be frozen.

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgLayerProperties : public CHmDlgStdForm
{
    Q_OBJECT

public:
    struct Values
    {
        int colour = 7;
        int weight = -3; // hundredths of a millimetre; -3 the default
        bool off = false;
        bool frozen = false;
        bool locked = false;
    };

    CHmDlgLayerProperties(const QString& layer, const Values& values, bool current, QWidget* parent);

    Values Chosen() const;
    // The weights offered, in their order.
    static const std::vector<int>& Weights();

private:
    QLineEdit* m_colour;
    QComboBox* m_weight;
    QCheckBox* m_off;
    QCheckBox* m_frozen;
    QCheckBox* m_locked;
};
