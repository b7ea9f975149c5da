/*
 * A modal form filled once from a settings struct and read back through Settings(); it stores
 * nothing elsewhere itself. Weights are integers in hundredths of a millimetre, kept as item data
 * in the combo box, while the item text is only their rendering in the chosen unit. Switching
 * units therefore rewrites the texts and leaves the data and the selection alone.
 */
#include "ui/dialogs/CHmDlgLineweight.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CHmDlgLineweight::CHmDlgLineweight(const CHmLineweightSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("CHmDlgLineweight"));
    setWindowTitle(tr("Lineweight Settings"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* units = new QGroupBox(tr("Units for listing"), this);
    auto* unitsLayout = new QVBoxLayout(units);
    m_millimetres = new QRadioButton(tr("Millimetres (mm)"), units);
    m_inches = new QRadioButton(tr("Inches (in)"), units);
    unitsLayout->addWidget(m_millimetres);
    unitsLayout->addWidget(m_inches);
    layout->addWidget(units);
    auto* form = new QFormLayout;
    m_default = new QComboBox(this);
    m_default->setObjectName(QStringLiteral("lwDefault"));
    form->addRow(tr("Default:"), m_default);
    layout->addLayout(form);
    m_display = new QCheckBox(tr("Display lineweight"), this);
    m_display->setObjectName(QStringLiteral("lwDisplay"));
    layout->addWidget(m_display);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    (settings.lwUnits == 0 ? m_inches : m_millimetres)->setChecked(true);
    m_display->setChecked(settings.lwDisplay);
    // Needs the unit button checked already, since the item texts are built from the state of
    // m_inches.
    FillWeights();
    // A default outside the list is shown as it is, so OK keeps it.
    int index = m_default->findData(settings.lwDefault);
    if (index < 0) {
        // A default of 33, for example, is not in the list, so "0.33 mm" is appended as the last
        // entry.
        m_default->addItem(WeightText(settings.lwDefault, m_inches->isChecked()), settings.lwDefault);
        index = m_default->count() - 1;
    }
    m_default->setCurrentIndex(index);
    // One button is enough to watch: the two share a parent and exclude each other, so a change of
    // unit toggles m_inches too.
    connect(m_inches, &QRadioButton::toggled, this, [this] {
        for (int i = 0; i < m_default->count(); ++i)
            m_default->setItemText(i, WeightText(m_default->itemData(i).toInt(), m_inches->isChecked()));
    });
}

const QList<int>& CHmDlgLineweight::StandardWeights()
{
    static const QList<int> weights = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                       53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    return weights;
}

QString CHmDlgLineweight::WeightText(int hundredths, bool inches)
{
    // An inch is 2540 hundredths of a millimetre, so 211 gives 0.083 in, or 2.11 mm below.
    if (inches)
        return tr("%1 in").arg(hundredths / 2540.0, 0, 'f', 3);
    return tr("%1 mm").arg(hundredths / 100.0, 0, 'f', 2);
}

void CHmDlgLineweight::FillWeights()
{
    for (const int weight : StandardWeights())
        m_default->addItem(WeightText(weight, m_inches->isChecked()), weight);
}

CHmLineweightSettings CHmDlgLineweight::Settings() const
{
    CHmLineweightSettings settings;
    settings.lwDefault = m_default->currentData().toInt();
    settings.lwDisplay = m_display->isChecked();
    // The constructor takes any unit but 0 as millimetres, so such a value comes back as 1.
    settings.lwUnits = m_inches->isChecked() ? 0 : 1;
    return settings;
}
