#include "ui/dialogs/CHmDlgOptions.h"

#include "kernel/CHmPreferences.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QColor ColourOf(int32_t colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int32_t ColourValue(const QColor& colour)
{
    return int32_t(colour.red()) | (int32_t(colour.green()) << 8) | (int32_t(colour.blue()) << 16);
}

} // namespace

CHmDlgOptions::CHmDlgOptions(CHmPreferencesDisplay* display, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_display(display)
{
    setObjectName(QStringLiteral("CHmDlgOptions"));
    setWindowTitle(tr("Options"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);

    auto* window = new QGroupBox(tr("Command window"), page);
    auto* form = new QFormLayout(window);
    m_font = new QFontComboBox(window);
    m_fontSize = new QSpinBox(window);
    m_fontSize->setRange(4, 72);
    m_backgroundButton = new QPushButton(window);
    m_textButton = new QPushButton(window);
    form->addRow(tr("Font:"), m_font);
    form->addRow(tr("Font size:"), m_fontSize);
    form->addRow(tr("Background colour:"), m_backgroundButton);
    form->addRow(tr("Text colour:"), m_textButton);
    pageLayout->addWidget(window);

    auto* elements = new QGroupBox(tr("Window elements"), page);
    auto* elementsLayout = new QVBoxLayout(elements);
    m_layoutTabs = new QCheckBox(tr("Display Layout and Model tabs"), elements);
    m_scrollBars = new QCheckBox(tr("Display scroll bars in drawing window"), elements);
    elementsLayout->addWidget(m_layoutTabs);
    elementsLayout->addWidget(m_scrollBars);
    pageLayout->addWidget(elements);
    pageLayout->addStretch();
    pages->addTab(page, tr("Display"));
    layout->addWidget(pages);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHmDlgOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_backgroundButton, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(m_textButton, &QPushButton::clicked, this, [this] { ChooseColour(false); });

    if (m_display) {
        m_font->setCurrentFont(QFont(m_display->GetTextFont().qstring()));
        m_fontSize->setValue(m_display->GetTextFontSize());
        SetBackgroundColour(m_display->GetTextWinBackgrndColor());
        SetTextColour(m_display->GetTextWinTextColor());
        m_layoutTabs->setChecked(m_display->GetDisplayLayoutTabs());
        m_scrollBars->setChecked(m_display->GetDisplayScrollBars());
    }
}

void CHmDlgOptions::ShowColour(QPushButton* button, int32_t colour)
{
    const QColor shown = ColourOf(colour);
    button->setText(QStringLiteral("%1, %2, %3").arg(shown.red()).arg(shown.green()).arg(shown.blue()));
    QPixmap swatch(16, 16);
    swatch.fill(shown);
    button->setIcon(QIcon(swatch));
}

void CHmDlgOptions::SetBackgroundColour(int32_t colour)
{
    m_background = colour & 0xFFFFFF;
    ShowColour(m_backgroundButton, m_background);
}

void CHmDlgOptions::SetTextColour(int32_t colour)
{
    m_text = colour & 0xFFFFFF;
    ShowColour(m_textButton, m_text);
}

void CHmDlgOptions::ChooseColour(bool background)
{
    const QColor chosen = QColorDialog::getColor(ColourOf(background ? m_background : m_text), this);
    if (!chosen.isValid())
        return;
    background ? SetBackgroundColour(ColourValue(chosen)) : SetTextColour(ColourValue(chosen));
}

void CHmDlgOptions::accept()
{
    Apply();
    QDialog::accept();
}

void CHmDlgOptions::Apply()
{
    if (!m_display)
        return;
    // The font keeps the stored name while the box shows the same family.
    const QString family = m_font->currentFont().family();
    if (QFont(m_display->GetTextFont().qstring()).family() != family)
        m_display->SetTextFont(CHmString(family));
    m_display->SetTextFontSize(m_fontSize->value());
    m_display->SetTextWinBackgrndColor(m_background);
    m_display->SetTextWinTextColor(m_text);
    if (m_display->GetDisplayLayoutTabs() != m_layoutTabs->isChecked())
        m_display->SetDisplayLayoutTabs(m_layoutTabs->isChecked());
    if (m_display->GetDisplayScrollBars() != m_scrollBars->isChecked())
        m_display->SetDisplayScrollBars(m_scrollBars->isChecked());
}
