/*
 * Edits one layer's colour, lineweight and states. The table from Weights ties the combo box to
 * the values: the constructor turns a weight into its index there, and Chosen turns the index back
 * into a weight.
 */
#include "ui/dialogs/CHmDlgLayerProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>

const std::vector<int>& CHmDlgLayerProperties::Weights()
{
    static const std::vector<int> weights{-3, 0,  5,  9,  13,  15,  18,  20,  25,  30,  35,  40, 50,
                                          53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    return weights;
}

CHmDlgLayerProperties::CHmDlgLayerProperties(const QString& layer, const Values& values, bool current,
                                             QWidget* parent)
    : CHmDlgStdForm(tr("Layer Properties - %1").arg(layer), parent)
{
    setObjectName(QStringLiteral("CHmDlgLayerProperties"));
    QStringList texts;
    // The texts follow the table's order, so index and weight stay in step. A weight of 25 reads
    // "0.25 mm", and -3 reads "Default".
    for (int weight : Weights())
        texts << (weight < 0 ? tr("Default") : tr("%1 mm").arg(weight / 100.0, 0, 'f', 2));
    const auto at = std::find(Weights().begin(), Weights().end(), values.weight);
    // The sign is dropped, so -7 appears as 7 and Chosen returns 7; whether the layer is off
    // travels in its own field.
    m_colour = AddInteger(tr("Color index:"), std::abs(values.colour), 1, 255);
    // A weight missing from the table selects index 0, the default.
    m_weight = AddChoice(tr("Lineweight:"), texts, at == Weights().end() ? 0 : int(at - Weights().begin()));
    m_off = AddCheck(tr("Off"), values.off);
    m_frozen = AddCheck(tr("Frozen"), values.frozen);
    m_locked = AddCheck(tr("Locked"), values.locked);
    SetCheck([this, current] {
        return current && m_frozen->isChecked() ? tr("The current layer cannot be frozen.") : QString();
    });
    m_colour->setFocus();
    m_colour->selectAll();
}

CHmDlgLayerProperties::Values CHmDlgLayerProperties::Chosen() const
{
    Values values;
    values.colour = Integer(m_colour);
    // With nothing selected the index is -1, which would become a huge unsigned subscript; it
    // counts as 0 instead.
    values.weight = Weights()[std::size_t(std::max(0, m_weight->currentIndex()))];
    values.off = m_off->isChecked();
    values.frozen = m_frozen->isChecked();
    values.locked = m_locked->isChecked();
    return values;
}
