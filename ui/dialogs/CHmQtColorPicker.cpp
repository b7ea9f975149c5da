/*
 * Lets the user choose a colour by swatch, button or typing, with the text in m_edit as the only
 * record of the choice. Swatches and buttons write that text through ShowChoice, and each change
 * of it repaints the sample and clears the message. Parse turns text into a Choice and TextOf
 * turns it back, so typed and clicked colours follow the same path. accept closes the dialog only
 * when Parse succeeds, and Answer parses the text again to return it in its standard spelling.
 */
#include "ui/dialogs/CHmQtColorPicker.h"

#include "drawing/OdCmColor.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kByBlock = 0;
const int kByLayer = 256;
// The palette is shown as rows of this many swatches.
const int kSwatchesARow = 24;

// The class has no Q_OBJECT, so its inherited tr would look under QDialog's context; this names
// the picker's own.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmQtColorPicker", text);
}

QColor ColorOfIndex(int index)
{
    // Unpacks red from the high byte, then green, then blue: 0xFF8000 becomes 255, 128, 0.
    const OdUInt32 rgb = OdCmEntityColor::lookUpRGB(OdUInt8(index));
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

QIcon Swatch(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

CHmQtColorPicker::CHmQtColorPicker(bool offerTrueColor, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_trueColor(offerTrueColor)
{
    setObjectName(QStringLiteral("CHmQtColorPicker"));
    setWindowTitle(Tr("Select Color"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);

    auto* palette = new QGridLayout;
    palette->setSpacing(1);
    for (int index = 1; index <= 255; ++index) {
        auto* button = new QToolButton(this);
        button->setIcon(Swatch(ColorOfIndex(index), 12));
        button->setIconSize(QSize(12, 12));
        button->setToolTip(QString::number(index));
        // Without focus of their own, the swatches leave the keyboard in the text field after a
        // click.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        // The index is captured by value, so each swatch keeps its own number after the loop moves
        // on.
        connect(button, &QToolButton::clicked, this, [this, index] { ShowChoice(QString::number(index)); });
        // Index 1 lands at row 0, column 0 and index 25 starts row 1. Index 255 is at row 10,
        // column 14, so the last row holds 15 swatches.
        palette->addWidget(button, (index - 1) / kSwatchesARow, (index - 1) % kSwatchesARow);
    }
    layout->addLayout(palette);

    auto* logical = new QHBoxLayout;
    auto* byLayer = new QPushButton(Tr("ByLayer"), this);
    auto* byBlock = new QPushButton(Tr("ByBlock"), this);
    for (QPushButton* button : {byLayer, byBlock}) {
        // Push buttons in a dialog are auto-default unless told otherwise; turning that off leaves
        // Enter to OK.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        logical->addWidget(button);
    }
    connect(byLayer, &QPushButton::clicked, this, [this] { ShowChoice(QStringLiteral("ByLayer")); });
    connect(byBlock, &QPushButton::clicked, this, [this] { ShowChoice(QStringLiteral("ByBlock")); });
    if (m_trueColor) {
        auto* trueColor = new QPushButton(Tr("True Color..."), this);
        trueColor->setAutoDefault(false);
        trueColor->setFocusPolicy(Qt::NoFocus);
        logical->addWidget(trueColor);
        connect(trueColor, &QPushButton::clicked, this, [this] {
            Choice choice;
            // The colour dialog opens on the colour now in the field, or on white when the text
            // does not parse.
            const QColor start = Parse(m_edit->text(), true, choice)
                                     ? (choice.trueColor ? QColor(choice.rgb) : ColorOfIndex(choice.index))
                                     : QColor(Qt::white);
            const QColor chosen = QColorDialog::getColor(start, this, Tr("True Color"));
            // Cancelling the colour dialog returns an invalid colour, and the field then keeps its
            // text.
            if (chosen.isValid())
                ShowChoice(QStringLiteral("%1,%2,%3").arg(chosen.red()).arg(chosen.green()).arg(chosen.blue()));
        });
    }
    logical->addStretch();
    layout->addLayout(logical);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr("Color:"), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("colorText"));
    row->addWidget(m_edit, 1);
    m_swatch = new QLabel(this);
    m_swatch->setFixedSize(32, 20);
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setAutoFillBackground(true);
    row->addWidget(m_swatch);
    layout->addLayout(row);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        Choice choice;
        QPalette colours = m_swatch->palette();
        const bool known = Parse(text, m_trueColor, choice);
        // Text that does not parse, such as "300", shows a transparent sample. ByLayer and ByBlock
        // have no fixed colour of their own and show white; other choices show their true colour
        // or palette colour.
        const QColor shown = !known || choice.index == kByLayer || choice.index == kByBlock
                                 ? (known && !choice.trueColor ? QColor(Qt::white) : QColor(Qt::transparent))
                                 : (choice.trueColor ? QColor(choice.rgb) : ColorOfIndex(choice.index));
        colours.setColor(QPalette::Window, shown);
        m_swatch->setPalette(colours);
        m_message->clear();
    });

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("colorMessage"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHmQtColorPicker::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Must follow the creation of the message label: setting the text fires the handler above,
    // which uses both m_swatch and m_message.
    SetColorIndex(kByLayer);
    m_edit->setFocus();
}

void CHmQtColorPicker::SetColorIndex(int index)
{
    Choice choice;
    // Anything outside 0 to 256 becomes ByLayer, so -1 and 300 both do.
    choice.index = index < kByBlock || index > kByLayer ? kByLayer : index;
    ShowChoice(TextOf(choice));
}

// Normalises what was typed: " bylayer " gives "ByLayer" and "007" gives "7". Text that does not
// parse gives an empty string. It reads the field whatever button closed the dialog, so callers
// need the result of exec to tell OK from Cancel.
QString CHmQtColorPicker::Answer() const
{
    Choice choice;
    return Parse(m_edit->text(), m_trueColor, choice) ? TextOf(choice) : QString();
}

void CHmQtColorPicker::ShowChoice(const QString& text)
{
    m_edit->setText(text);
    // Selecting the text lets the next keystroke replace the choice.
    m_edit->selectAll();
}

void CHmQtColorPicker::accept()
{
    Choice choice;
    if (Parse(m_edit->text(), m_trueColor, choice)) {
        QDialog::accept();
        return;
    }
    // The dialog stays with the text as typed, so nothing is lost.
    m_message->setText(m_trueColor ? Tr("Enter a color number from 1 to 255, ByLayer, ByBlock or red,green,blue "
                                        "from 0 to 255.")
                                   : Tr("Enter a color number from 1 to 255, ByLayer or ByBlock."));
    m_edit->setFocus();
    m_edit->selectAll();
}

// Tries the two names, then a single number, then a triple. On failure choice is left untouched,
// so callers must test the result before relying on it.
bool CHmQtColorPicker::Parse(const QString& text, bool offerTrueColor, Choice& choice)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0) {
        choice = Choice{kByLayer, false, 0};
        return true;
    }
    if (trimmed.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0) {
        choice = Choice{kByBlock, false, 0};
        return true;
    }
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}$"));
    if (number.match(trimmed).hasMatch()) {
        const int index = trimmed.toInt();
        // The logical colours are accepted by name only, so typed "0" and "256" are refused.
        if (index < 1 || index > 255)
            return false;
        choice = Choice{index, false, 0};
        return true;
    }
    static const QRegularExpression triple(QStringLiteral("^(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})$"));
    const QRegularExpressionMatch match = triple.match(trimmed);
    if (!offerTrueColor || !match.hasMatch())
        return false;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        parts[i] = match.captured(i + 1).toInt();
        // Three digits allow up to 999, so the upper bound needs a test; the pattern admits no
        // minus sign, so the lower one does not. This also makes the later casts to a byte
        // lossless.
        if (parts[i] > 255)
            return false;
    }
    choice.trueColor = true;
    choice.rgb = qRgb(parts[0], parts[1], parts[2]);
    // A true colour also carries the index looked up for it, so index alone does not tell what
    // kind of choice this is.
    choice.index = OdCmEntityColor::lookUpACI(OdUInt8(parts[0]), OdUInt8(parts[1]), OdUInt8(parts[2]));
    return true;
}

QString CHmQtColorPicker::TextOf(const Choice& choice)
{
    // Must be tested first: a true colour has an index too and would otherwise be written as that
    // number. "255,128,0" thus comes back from Parse and TextOf unchanged.
    if (choice.trueColor)
        return QStringLiteral("%1,%2,%3").arg(qRed(choice.rgb)).arg(qGreen(choice.rgb)).arg(qBlue(choice.rgb));
    if (choice.index == kByLayer)
        return QStringLiteral("ByLayer");
    if (choice.index == kByBlock)
        return QStringLiteral("ByBlock");
    return QString::number(choice.index);
}
