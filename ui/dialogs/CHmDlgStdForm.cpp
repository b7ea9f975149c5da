/*
 * Supplies the form that the derived dialogs fill by calling the Add methods, which append rows in
 * call order and return the widget for later reading. Number fields are also recorded in
 * m_numbers, and that record is what accept validates. After the numbers comes the optional check
 * set by SetCheck, and only when both pass does QDialog::accept close the dialog. Failures go
 * through Refuse, which shows the reason. The static readers hold no state and serve both
 * validation and the getters.
 */
#include "ui/dialogs/CHmDlgStdForm.h"

#include "input/CHmInputText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

CHmDlgStdForm::CHmDlgStdForm(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CHmDlgStdForm"));
    setWindowTitle(title);
    setModal(true);
    // Closing this dialog must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* column = new QVBoxLayout(this);
    m_form = new QFormLayout;
    column->addLayout(m_form);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->hide();
    column->addWidget(m_message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // accept is virtual, so OK runs the validation here, or a derived override, rather than
    // closing the dialog directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &CHmDlgStdForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHmDlgStdForm::reject);
    column->addWidget(buttons);
}

QListWidget* CHmDlgStdForm::AddNames(const QString& label, const QStringList& names, const QString& current)
{
    auto* list = new QListWidget(this);
    list->addItems(names);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const int at = IndexOfName(names, current);
    // An empty list gets no current row, and Selected then returns an empty string.
    if (!names.isEmpty())
        list->setCurrentRow(at < 0 ? 0 : at);
    // A double click chooses as OK does.
    connect(list, &QListWidget::itemDoubleClicked, this, &CHmDlgStdForm::accept);
    m_form->addRow(label, list);
    return list;
}

QLineEdit* CHmDlgStdForm::AddText(const QString& label, const QString& text)
{
    auto* field = new QLineEdit(text, this);
    m_form->addRow(label, field);
    return field;
}

QLineEdit* CHmDlgStdForm::AddReal(const QString& label, double value)
{
    // The value passes through text, so even an untouched field reads back rounded to the eight
    // decimals Shown keeps.
    QLineEdit* field = AddText(label, Shown(value));
    // The two zeros fill low and high, which accept ignores for real numbers. The field pointer is
    // kept, so the widget must live as long as the dialog.
    m_numbers.push_back({field, label, false, 0, 0});
    return field;
}

QLineEdit* CHmDlgStdForm::AddInteger(const QString& label, int value, int low, int high)
{
    QLineEdit* field = AddText(label, QString::number(value));
    // The starting value is not compared with the range here; that happens when OK is pressed.
    m_numbers.push_back({field, label, true, low, high});
    return field;
}

QCheckBox* CHmDlgStdForm::AddCheck(const QString& label, bool checked)
{
    auto* box = new QCheckBox(label, this);
    box->setChecked(checked);
    m_form->addRow(QString(), box);
    return box;
}

QComboBox* CHmDlgStdForm::AddChoice(const QString& label, const QStringList& items, int current)
{
    auto* box = new QComboBox(this);
    box->addItems(items);
    // An index outside the items falls back to the first one: with three items, 3 and -1 both
    // select item 0.
    box->setCurrentIndex(current >= 0 && current < items.size() ? current : 0);
    m_form->addRow(label, box);
    return box;
}

void CHmDlgStdForm::AddNote(const QString& text)
{
    auto* note = new QLabel(text, this);
    note->setWordWrap(true);
    m_form->addRow(note);
}

QString CHmDlgStdForm::Selected(const QListWidget* list)
{
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item ? item->text() : QString();
}

// Ignores whether the reading succeeded, so the result is meaningful only for text that accept has
// already passed.
double CHmDlgStdForm::Real(const QLineEdit* field) const
{
    double value = 0.0;
    ReadReal(field->text(), value);
    return value;
}

int CHmDlgStdForm::Integer(const QLineEdit* field) const
{
    int value = 0;
    // The field's own range was enforced by accept, so the full int range is enough here. Text
    // that does not read gives 0.
    ReadInteger(field->text(), INT_MIN, INT_MAX, value);
    return value;
}

QString CHmDlgStdForm::LastMessage() const
{
    return m_message->text();
}

bool CHmDlgStdForm::ReadReal(const QString& text, double& value)
{
    return HmInputText::StringToReal(text, value);
}

bool CHmDlgStdForm::ReadInteger(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    // The C locale keeps the reading independent of regional settings. Reading into 64 bits first
    // lets 3000000000 be compared with the range and refused instead of overflowing an int.
    const qlonglong read = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (!ok || read < low || read > high)
        return false;
    // Written only on success; on failure the caller's value stays as it was.
    value = int(read);
    return true;
}

int CHmDlgStdForm::IndexOfName(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Formats with eight decimals, then trims: 2.5 gives "2.50000000" and ends as "2.5", while 100
// loses its zeros and then the point. The test for a point keeps "inf" and "nan" from being
// trimmed. A tiny negative such as -0.000000001 rounds to "-0" and is shown as "0".
QString CHmDlgStdForm::Shown(double value)
{
    QString text = QString::number(value, 'f', 8);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void CHmDlgStdForm::Refuse(const QString& text, QLineEdit* field)
{
    m_message->setText(text);
    m_message->show();
    if (field) {
        field->setFocus();
        field->selectAll();
    }
}

// Checks the number fields in the order they were added and stops at the first that fails, so one
// problem is reported at a time. The check function runs only after all of them read, which lets
// it call Real and Integer freely.
void CHmDlgStdForm::accept()
{
    for (const Number& number : m_numbers) {
        double real = 0.0;
        int whole = 0;
        const bool read = number.integer ? ReadInteger(number.field->text(), number.low, number.high, whole)
                                         : ReadReal(number.field->text(), real);
        if (read)
            continue;
        // The row label doubles as the subject of the message: "Width:" becomes "Width must be a
        // number."
        QString label = number.label;
        if (label.endsWith(QLatin1Char(':')))
            label.chop(1);
        const QString refusal = number.integer ? tr("%1 must be a whole number from %2 to %3.")
                                                     .arg(label)
                                                     .arg(number.low)
                                                     .arg(number.high)
                                               : tr("%1 must be a number.").arg(label);
        Refuse(refusal, number.field);
        return;
    }
    if (m_check) {
        const QString refusal = m_check();
        if (!refusal.isEmpty()) {
            // The check does not say which field is at fault, so the focus stays where it is.
            Refuse(refusal, nullptr);
            return;
        }
    }
    QDialog::accept();
}
