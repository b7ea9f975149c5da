/*
 * Edits two separate stores in one dialog: the display preferences behind m_display and the
 * variables of m_drawing. Either pointer may be null, and its values are then neither loaded nor
 * written; both objects must outlive the dialog's use of them. The constructor builds the pages
 * and loads the values, and the Add functions register each variable's editor in m_variables. On
 * OK, accept() calls Apply(), which writes changed variables first and the display page after
 * them, and closes the dialog only when no variable was refused.
 */
#include "ui/dialogs/CHmDlgOptions.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmPreferences.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QColor ColourOf(int32_t colour)
{
    // Red is the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int32_t ColourValue(const QColor& colour)
{
    // The reverse of ColourOf. Each component is 0 to 255, so the bytes do not overlap and the top
    // byte stays 0.
    return int32_t(colour.red()) | (int32_t(colour.green()) << 8) | (int32_t(colour.blue()) << 16);
}

// A variable's value, null when the drawing has no such variable.
OdResBufPtr VariableOf(OdDbDatabase* drawing, const char16_t* name)
{
    try {
        return drawing->getSysVar(OdString(name));
    } catch (const OdError&) {
        // The exception becomes a null pointer, on which the Add functions leave out the row and
        // ApplyVariables skips the variable, so one unknown name does not stop the dialog from
        // opening.
        return OdResBufPtr();
    }
}

int NumberOf(const OdResBuf& value)
{
    switch (value.valueKind()) {
    case OdResBuf::kBool:
        return value.getBool() ? 1 : 0;
    case OdResBuf::kInt8:
        return value.getInt8();
    case OdResBuf::kInt16:
        return value.getInt16();
    case OdResBuf::kDouble:
        // A fraction is cut off, so 2.5 is shown as 2.
        return int(value.getDouble());
    default:
        return int(value.getInt32());
    }
}

// The number as a value of the kind the variable holds.
OdResBufPtr NumberLike(const OdResBuf& current, int number)
{
    // Both the result type code and the kind follow the current value, so that setSysVar gets the
    // sort of value the variable already holds. The editors work in plain int, whatever that kind
    // is.
    switch (current.valueKind()) {
    case OdResBuf::kBool:
        return OdResBuf::newRb(current.restype(), number != 0);
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
        return OdResBuf::newRb(current.restype(), OdInt16(number));
    case OdResBuf::kDouble:
        return OdResBuf::newRb(current.restype(), double(number));
    default:
        return OdResBuf::newRb(current.restype(), OdInt32(number));
    }
}

} // namespace

CHmDlgOptions::CHmDlgOptions(CHmPreferencesDisplay* display, QWidget* parent, OdDbDatabase* drawing)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_display(display), m_drawing(drawing)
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
    pages->addTab(page, tr("&Display"));
    // Follows the Display tab, because the Files page is moved in front of it. It uses m_drawing,
    // which the initialiser list has already set.
    AddVariablePages(pages);
    layout->addWidget(pages);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHmDlgOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_backgroundButton, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(m_textButton, &QPushButton::clicked, this, [this] { ChooseColour(false); });

    // Runs after all the widgets exist, as the colour setters draw on their buttons. Without
    // preferences the controls keep their own defaults, which Apply does not write.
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
    // Bits above blue are dropped, so what Apply later writes back is at most 0xFFFFFF.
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
    // Cancelling the colour dialog returns an invalid colour; the present one is kept.
    if (!chosen.isValid())
        return;
    background ? SetBackgroundColour(ColourValue(chosen)) : SetTextColour(ColourValue(chosen));
}

// The pages' mnemonics stay clear of the tabs' (i, d, o, r, s, u).
void CHmDlgOptions::AddVariablePages(QTabWidget* pages)
{
    if (!m_drawing)
        return;
    QWidget* files = VariablePage(pages, tr("F&iles"), tr("File locations"));
    AddText(files, u"SAVEFILEPATH", tr("&Automatic save file location:"));
    // The page just added is last, so it goes from index 1 to 0, in front of Display. The pages
    // below are appended after both.
    pages->tabBar()->moveTab(pages->count() - 1, 0);

    QWidget* saving = VariablePage(pages, tr("&Open and Save"), tr("File safety"));
    AddNumber(saving, u"SAVETIME", tr("&Minutes between automatic saves (0: none):"), 0, 600);
    AddCheck(saving, u"ISAVEBAK", tr("Create &backup copy with each save"));

    QWidget* drafting = VariablePage(pages, tr("D&rafting"), tr("Object snap"));
    AddNumber(drafting, u"APERTURE", tr("&Aperture size (pixels):"), 1, 50);

    QWidget* selection = VariablePage(pages, tr("&Selection"), tr("Selection and grips"));
    AddNumber(selection, u"PICKBOX", tr("&Pickbox size (pixels):"), 0, 50);
    AddCheck(selection, u"PICKFIRST", tr("&Noun/verb selection"));
    // On and off are swapped: the box is ticked when PICKADD is 0, and clearing it writes 1.
    AddCheck(selection, u"PICKADD", tr("Use S&hift to add to selection"), 0, 1);
    AddCheck(selection, u"PICKDRAG", tr("Press and dr&ag"));
    AddCheck(selection, u"GRIPS", tr("&Enable grips"));
    AddNumber(selection, u"GRIPSIZE", tr("&Grip size (pixels):"), 1, 255);

    QWidget* user = VariablePage(pages, tr("&User Preferences"), tr("Windows standard behaviour"));
    AddCheck(user, u"DBLCLKEDIT", tr("Double click &editing"));
    AddNumber(user, u"SHORTCUTMENU", tr("Shortcut &menus (SHORTCUTMENU):"), 0, 31);
    AddNumber(user, u"ZOOMFACTOR", tr("&Wheel zoom factor:"), 3, 100);
    // Moving a tab does not change which page is current, so Files is chosen here as the page to
    // open on.
    pages->setCurrentIndex(0);
}

QWidget* CHmDlgOptions::VariablePage(QTabWidget* pages, const QString& title, const QString& group)
{
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* box = new QGroupBox(group, page);
    // The layout installs itself on the box and is owned by it. The Add functions cast the layout
    // of the returned box to QFormLayout without a check, so it must stay of that type.
    new QFormLayout(box);
    pageLayout->addWidget(box);
    pageLayout->addStretch();
    pages->addTab(page, title);
    return box;
}

void CHmDlgOptions::AddCheck(QWidget* page, const char16_t* name, const QString& text, int on, int off)
{
    OdResBufPtr value = VariableOf(m_drawing, name);
    if (value.isNull())
        return;
    auto* check = new QCheckBox(text, page);
    check->setChecked(NumberOf(*value) == on);
    static_cast<QFormLayout*>(page->layout())->addRow(check);
    // Only the pointer to the name is kept, so the name must outlive the dialog, as the string
    // literals passed here do.
    m_variables.push_back({name, check, on, off});
}

void CHmDlgOptions::AddNumber(QWidget* page, const char16_t* name, const QString& text, int least, int most)
{
    OdResBufPtr value = VariableOf(m_drawing, name);
    if (value.isNull())
        return;
    auto* number = new QSpinBox(page);
    // The range goes first: a spin box starts at 0 to 99 and would cut a SAVETIME of 120 down to
    // 99.
    number->setRange(least, most);
    number->setValue(NumberOf(*value));
    static_cast<QFormLayout*>(page->layout())->addRow(text, number);
    m_variables.push_back({name, number});
}

void CHmDlgOptions::AddText(QWidget* page, const char16_t* name, const QString& text)
{
    OdResBufPtr value = VariableOf(m_drawing, name);
    // Only string variables get a text field, which lets ApplyVariables call getString for it.
    if (value.isNull() || value->valueKind() != OdResBuf::kString)
        return;
    auto* field = new QLineEdit(value->getString().qString(), page);
    field->setMinimumWidth(320);
    static_cast<QFormLayout*>(page->layout())->addRow(text, field);
    m_variables.push_back({name, field});
}

bool CHmDlgOptions::ApplyVariables()
{
    for (const VariableField& field : m_variables) {
        // The value is read afresh instead of remembered from opening, so the comparison is with
        // what the drawing holds now.
        OdResBufPtr current = VariableOf(m_drawing, field.name);
        if (current.isNull())
            continue;
        OdResBufPtr wanted;
        if (auto* check = qobject_cast<QCheckBox*>(field.editor)) {
            // The comparison is of ticked or not, not of numbers. A PICKADD of 2 shows unticked,
            // and as long as the box stays so it remains 2 instead of becoming 1.
            const bool was = NumberOf(*current) == field.on;
            if (was != check->isChecked())
                wanted = NumberLike(*current, check->isChecked() ? field.on : field.off);
        } else if (auto* number = qobject_cast<QSpinBox*>(field.editor)) {
            // Compared as shown, so a variable holding 2.5 keeps its fraction while the box still
            // says 2.
            if (NumberOf(*current) != number->value())
                wanted = NumberLike(*current, number->value());
        } else if (auto* text = qobject_cast<QLineEdit*>(field.editor)) {
            if (current->getString().qString() != text->text())
                wanted = OdResBuf::newRb(current->restype(), OdString(text->text()));
        }
        // Still null when the editor agrees with the variable; nothing is set then.
        if (wanted.isNull())
            continue;
        try {
            m_drawing->setSysVar(OdString(field.name), wanted.get());
        } catch (const OdError&) {
            const QString name = QString::fromUtf16(field.name);
            QMessageBox::warning(this, windowTitle(), tr("Invalid value for %1.").arg(name));
            field.editor->setFocus();
            // Stops at the first refusal. Variables set before it keep their new values, and a
            // second OK finds them equal and passes over them.
            return false;
        }
    }
    return true;
}

void CHmDlgOptions::accept()
{
    if (Apply())
        QDialog::accept();
}

bool CHmDlgOptions::Apply()
{
    // Variables come first because they can be refused; a refusal returns before any display
    // preference has changed.
    if (!ApplyVariables())
        return false;
    if (!m_display)
        return true;
    // The font keeps the stored name while the box shows the same family.
    const QString family = m_font->currentFont().family();
    if (QFont(m_display->GetTextFont().qstring()).family() != family)
        m_display->SetTextFont(CHmString(family));
    m_display->SetTextFontSize(m_fontSize->value());
    m_display->SetTextWinBackgrndColor(m_background);
    m_display->SetTextWinTextColor(m_text);
    // The two window elements are set only when they differ, since their setters act on the open
    // windows at once. The size and colours above are written each time.
    if (m_display->GetDisplayLayoutTabs() != m_layoutTabs->isChecked())
        m_display->SetDisplayLayoutTabs(m_layoutTabs->isChecked());
    if (m_display->GetDisplayScrollBars() != m_scrollBars->isChecked())
        m_display->SetDisplayScrollBars(m_scrollBars->isChecked());
    return true;
}
