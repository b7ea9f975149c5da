/*
 * Shows a copy of the drafting settings in a modal dialog with three tabs and reads the widgets
 * back into a new value on request. The constructor builds the pages from m_settings, and each
 * page stores its widgets in members that Settings() later reads. m_settings itself keeps the
 * values the dialog was opened with: Settings() starts from it, so fields without a widget pass
 * through, and numbers the user left alone keep their full precision. OK and Cancel only end the
 * dialog; using the result is up to the caller.
 */
#include "ui/dialogs/CHmDlgDraftingOptions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QDoubleSpinBox* Spacing(double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    // Decimals and range come before the value, because setValue rounds and clamps to the limits
    // in force. With Qt's defaults a spacing of 250 would be cut to 99.99.
    box->setDecimals(4);
    box->setRange(0.0, 1.0e9);
    box->setValue(value);
    return box;
}

// The box's value, or the original when the box only shows it rounded.
double Taken(const QDoubleSpinBox* box, double original)
{
    // With 4 decimals the tolerance is 0.00005. An original of 1/3 shows as 0.3333, about 0.00003
    // away, so the exact 1/3 is returned. If the user types 0.3334, the difference is about
    // 0.00007 and the typed value is taken.
    return std::abs(box->value() - original) < 0.5 * std::pow(10.0, -box->decimals()) ? original : box->value();
}

} // namespace

CHmDlgDraftingOptions::CHmDlgDraftingOptions(const CHmDraftingSettings& settings,
                                             CHmSettingsDialogs::DraftingPage page, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_settings(settings)
{
    setObjectName(QStringLiteral("CHmDlgDraftingOptions"));
    setWindowTitle(tr("Drafting Settings"));
    setModal(true);
    // Closing this dialog must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    // The order of the tabs is the one PageIndex counts on; change both together.
    m_pages->addTab(SnapAndGridPage(), tr("Snap and Grid"));
    m_pages->addTab(PolarPage(), tr("Polar Tracking"));
    m_pages->addTab(ObjectSnapPage(), tr("Object Snap"));
    m_pages->setCurrentIndex(PageIndex(page));
    layout->addWidget(m_pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CHmDlgDraftingOptions::PageIndex(CHmSettingsDialogs::DraftingPage page)
{
    switch (page) {
    case CHmSettingsDialogs::kPolar:
        return 1;
    case CHmSettingsDialogs::kObjectSnap:
    // The tracking switch sits on the object snap page, so both requests open the same tab.
    case CHmSettingsDialogs::kTracking:
        return 2;
    default:
        return 0;
    }
}

QWidget* CHmDlgDraftingOptions::SnapAndGridPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // One group each: the switch, then the X and Y spacing.
    const auto group = [page, layout](const QString& title, const QString& on, bool checked, double x, double y,
                                      QCheckBox*& box, QDoubleSpinBox*& xBox, QDoubleSpinBox*& yBox,
                                      const QString& xLabel, const QString& yLabel) {
        auto* frame = new QGroupBox(title, page);
        auto* form = new QFormLayout(frame);
        // box, xBox and yBox are references to the member pointers, so one lambda fills the snap
        // members on its first call and the grid members on its second.
        box = new QCheckBox(on, frame);
        box->setChecked(checked);
        xBox = Spacing(x, frame);
        yBox = Spacing(y, frame);
        form->addRow(box);
        form->addRow(xLabel, xBox);
        form->addRow(yLabel, yBox);
        layout->addWidget(frame);
    };
    group(tr("Snap"), tr("Snap On (F9)"), m_settings.snapMode, m_settings.snapX, m_settings.snapY, m_snap, m_snapX,
          m_snapY, tr("Snap X spacing:"), tr("Snap Y spacing:"));
    group(tr("Grid"), tr("Grid On (F7)"), m_settings.gridMode, m_settings.gridX, m_settings.gridY, m_grid, m_gridX,
          m_gridY, tr("Grid X spacing:"), tr("Grid Y spacing:"));
    return page;
}

QWidget* CHmDlgDraftingOptions::PolarPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_polar = new QCheckBox(tr("Polar Tracking On (F10)"), page);
    m_polar->setChecked(m_settings.polar);
    m_polarAngle = new QDoubleSpinBox(page);
    m_polarAngle->setDecimals(4);
    // Set before the value for the same reason as in Spacing: Qt's default maximum of 99.99 would
    // cut off larger angles.
    m_polarAngle->setRange(0.0, 360.0);
    m_polarAngle->setValue(m_settings.polarAngle);
    form->addRow(m_polar);
    form->addRow(tr("Increment angle:"), m_polarAngle);
    return page;
}

QWidget* CHmDlgDraftingOptions::ObjectSnapPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_objectSnap = new QCheckBox(tr("Object Snap On (F3)"), page);
    // The switch is on only if some mode is set and kModesOff is not. With kModesOff set, the mode
    // boxes below still show which modes were chosen.
    m_objectSnap->setChecked(m_settings.osmode != 0 && !(m_settings.osmode & kModesOff));
    m_tracking = new QCheckBox(tr("Object Snap Tracking On (F11)"), page);
    m_tracking->setChecked(m_settings.tracking);
    layout->addWidget(m_objectSnap);
    layout->addWidget(m_tracking);
    auto* modes = new QGroupBox(tr("Object snap modes"), page);
    auto* grid = new QGridLayout(modes);
    // Each entry pairs one bit of osmode with its label. A bit without an entry gets no box, and
    // Settings() carries it over unchanged. QT_TR_NOOP only marks the label for translation; tr()
    // in the loop translates it.
    const struct
    {
        int bit;
        const char* label;
    } entries[] = {
        {1, QT_TR_NOOP("Endpoint")},        {2, QT_TR_NOOP("Midpoint")},     {4, QT_TR_NOOP("Center")},
        {8, QT_TR_NOOP("Node")},            {16, QT_TR_NOOP("Quadrant")},    {32, QT_TR_NOOP("Intersection")},
        {64, QT_TR_NOOP("Insertion")},      {128, QT_TR_NOOP("Perpendicular")}, {256, QT_TR_NOOP("Tangent")},
        {512, QT_TR_NOOP("Nearest")},       {2048, QT_TR_NOOP("Apparent intersection")},
        {4096, QT_TR_NOOP("Extension")},    {8192, QT_TR_NOOP("Parallel")},
    };
    int row = 0;
    for (const auto& entry : entries) {
        auto* box = new QCheckBox(tr(entry.label), modes);
        box->setChecked(m_settings.osmode & entry.bit);
        grid->addWidget(box, row / 2, row % 2);
        m_modes.append({entry.bit, box});
        ++row;
    }
    layout->addWidget(modes);
    return page;
}

QCheckBox* CHmDlgDraftingOptions::ModeBox(int bit) const
{
    for (const auto& mode : m_modes)
        if (mode.first == bit)
            return mode.second;
    // No box stands for this bit, so callers must be ready for null.
    return nullptr;
}

CHmDraftingSettings CHmDlgDraftingOptions::Settings() const
{
    CHmDraftingSettings settings = m_settings;
    settings.snapMode = m_snap->isChecked();
    settings.snapX = Taken(m_snapX, m_settings.snapX);
    settings.snapY = Taken(m_snapY, m_settings.snapY);
    settings.gridMode = m_grid->isChecked();
    settings.gridX = Taken(m_gridX, m_settings.gridX);
    settings.gridY = Taken(m_gridY, m_settings.gridY);
    settings.polar = m_polar->isChecked();
    settings.polarAngle = Taken(m_polarAngle, m_settings.polarAngle);
    settings.tracking = m_tracking->isChecked();
    // kModesOff is taken out first and decided anew below; the loop then sets or clears just the
    // bits that have a box.
    int osmode = m_settings.osmode & ~kModesOff;
    for (const auto& mode : m_modes)
        osmode = mode.second->isChecked() ? (osmode | mode.first) : (osmode & ~mode.first);
    // Switching object snap off keeps the chosen modes: Endpoint and Center give 1 + 4 = 5, stored
    // as 5 with kModesOff added, and both boxes are ticked again next time. With no mode chosen
    // the value stays 0, which already means off.
    if (!m_objectSnap->isChecked() && osmode != 0)
        osmode |= kModesOff;
    settings.osmode = osmode;
    return settings;
}
