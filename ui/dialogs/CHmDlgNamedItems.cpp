/*
 * Builds a dialog at run time from an optional name list and a column of typed fields, each known
 * to the caller by the index its Add call returned. Those calls all end in Add, which records the
 * widget in m_fields, where setters and getters look it up by that index. On OK, accept() checks
 * the list, then the fields in order, then asks the caller's m_check, and stops at the first
 * refusal. SetNames belongs before the first field, because the list label's text decides whether
 * that field takes the focus.
 */
#include "ui/dialogs/CHmDlgNamedItems.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString NamedItemsNumber(double value)
{
    // The C locale writes a decimal point whatever the system's settings, which is the form Real
    // and CheckNumber read back. Twelve digits hide rounding noise: 0.1 + 0.2 shows as 0.3.
    return QLocale::c().toString(value, 'g', 12);
}

} // namespace

CHmDlgNamedItems::CHmDlgNamedItems(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("CHmDlgNamedItems"));
    setWindowTitle(title);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    m_listLabel = new QLabel(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("names"));
    m_listLabel->setBuddy(m_list);
    // The list and its label stay hidden unless SetNames is called, so a dialog of fields alone
    // shows no empty box.
    m_listLabel->hide();
    m_list->hide();
    layout->addWidget(m_listLabel);
    layout->addWidget(m_list);
    m_form = new QFormLayout();
    layout->addLayout(m_form);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons = buttons;
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHmDlgNamedItems::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHmDlgNamedItems::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CHmDlgNamedItems::accept);
    // The handler is looked up at each signal, as it may be set later or not at all.
    connect(m_list, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (m_onSelection)
            m_onSelection(name);
    });
}

void CHmDlgNamedItems::SetNames(const QString& label, const QStringList& names, const QString& current,
                                bool multiple)
{
    m_listLabel->setText(label);
    m_listLabel->show();
    m_list->show();
    m_list->clear();
    m_list->addItems(names);
    m_list->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    int row = names.isEmpty() ? -1 : 0;
    // Without a match the row stays 0, or -1 for an empty list. Among names that differ only in
    // letter case the last one wins.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(current, Qt::CaseInsensitive) == 0)
            row = i;
    // With several choices allowed and no match, the first row becomes current but not selected,
    // so pressing OK untouched gives no names rather than the first one.
    if (multiple && row >= 0 && names[row].compare(current, Qt::CaseInsensitive) != 0)
        m_list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    else
        m_list->setCurrentRow(row);
    m_list->setFocus();
}

QString CHmDlgNamedItems::Chosen() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QStringList CHmDlgNamedItems::ChosenNames() const
{
    QStringList names;
    // Walking the rows gives the names in list order, whatever order they were clicked in.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            names << m_list->item(i)->text();
    return names;
}

void CHmDlgNamedItems::OnSelection(std::function<void(const QString&)> handler)
{
    m_onSelection = std::move(handler);
    // Catches up on a current item that SetNames set before there was a handler to tell.
    if (m_onSelection && m_list->currentItem())
        m_onSelection(m_list->currentItem()->text());
}

int CHmDlgNamedItems::Add(Kind kind, const QString& label, QWidget* widget, double low, double high)
{
    // Taken before the field is stored, the size equals the index returned below: the first field
    // is "field0" and returns 0.
    widget->setObjectName(QStringLiteral("field%1").arg(m_fields.size()));
    // Tab walks the list, the fields in their order, then OK and Cancel;
    // without a list the first field has the focus.
    QWidget* before = m_fields.empty() ? static_cast<QWidget*>(m_list) : m_fields.back().widget;
    setTabOrder(before, widget);
    // Repeated for each field, so that OK and Cancel move behind the latest one.
    setTabOrder(widget, m_buttons->button(QDialogButtonBox::Ok));
    setTabOrder(m_buttons->button(QDialogButtonBox::Ok), m_buttons->button(QDialogButtonBox::Cancel));
    if (m_fields.empty() && m_listLabel->text().isEmpty())
        widget->setFocus();
    m_form->addRow(label, widget);
    m_fields.push_back(Field{kind, label, widget, low, high});
    return int(m_fields.size()) - 1;
}

int CHmDlgNamedItems::AddText(const QString& label, const QString& text)
{
    auto* edit = new QLineEdit(text, this);
    return Add(kText, label, edit);
}

int CHmDlgNamedItems::AddReal(const QString& label, double value, double low, double high)
{
    auto* edit = new QLineEdit(NamedItemsNumber(value), this);
    return Add(kReal, label, edit, low, high);
}

int CHmDlgNamedItems::AddInt(const QString& label, int value, int low, int high)
{
    auto* edit = new QLineEdit(QString::number(value), this);
    return Add(kInt, label, edit, low, high);
}

int CHmDlgNamedItems::AddChoice(const QString& label, const QStringList& items, int index)
{
    auto* box = new QComboBox(this);
    box->addItems(items);
    // An index outside the items falls back to the first. With no items nothing becomes current
    // and Choice gives -1.
    box->setCurrentIndex(index >= 0 && index < items.size() ? index : 0);
    return Add(kChoice, label, box);
}

QLineEdit* CHmDlgNamedItems::Edit(int field) const
{
    // Null for an index out of range and also for a choice field, whose widget is no line edit;
    // Text then gives an empty string and Real and Int give 0.
    return field >= 0 && field < int(m_fields.size()) ? qobject_cast<QLineEdit*>(m_fields[field].widget) : nullptr;
}

void CHmDlgNamedItems::SetReal(int field, double value)
{
    if (QLineEdit* edit = Edit(field))
        edit->setText(NamedItemsNumber(value));
}

void CHmDlgNamedItems::SetInt(int field, int value)
{
    if (QLineEdit* edit = Edit(field))
        edit->setText(QString::number(value));
}

void CHmDlgNamedItems::SetChoice(int field, int index)
{
    if (field >= 0 && field < int(m_fields.size()))
        if (auto* box = qobject_cast<QComboBox*>(m_fields[field].widget))
            box->setCurrentIndex(index);
}

QString CHmDlgNamedItems::Text(int field) const
{
    QLineEdit* edit = Edit(field);
    return edit ? edit->text() : QString();
}

double CHmDlgNamedItems::Real(int field) const
{
    // Text that is no number reads as 0 here. After a successful OK that cannot be the reason for
    // a 0 from a number field, since CheckNumber has refused such text.
    return QLocale::c().toDouble(Text(field).trimmed());
}

int CHmDlgNamedItems::Int(int field) const
{
    return QLocale::c().toInt(Text(field).trimmed());
}

int CHmDlgNamedItems::Choice(int field) const
{
    if (field < 0 || field >= int(m_fields.size()))
        return -1;
    auto* box = qobject_cast<QComboBox*>(m_fields[field].widget);
    return box ? box->currentIndex() : -1;
}

void CHmDlgNamedItems::SetCheck(std::function<QString()> check)
{
    m_check = std::move(check);
}

QString CHmDlgNamedItems::CheckNumber(const QString& label, const QString& text, double low, double high, bool whole)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // A whole number is parsed as an int, so "2.5" fails even when it lies within the range. The
    // finite test also refuses "inf" where the upper limit is itself infinite.
    const double value = whole ? double(QLocale::c().toInt(trimmed, &ok)) : QLocale::c().toDouble(trimmed, &ok);
    if (ok && std::isfinite(value) && value >= low && value <= high)
        return QString();
    // The label is cleaned for use in a sentence: "&Height:" with limits 0 and 10 gives "Height
    // takes a number from 0 to 10."
    QString name = label;
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return tr("%1 takes a number from %2 to %3.").arg(name, NamedItemsNumber(low), NamedItemsNumber(high));
}

void CHmDlgNamedItems::accept()
{
    m_refusal.clear();
    // A single-selection list can lose its selection by a Ctrl+click, which is refused here. An
    // empty list, a list never set up and a multiple one pass with nothing chosen.
    if (!m_listLabel->text().isEmpty() && m_list->count() > 0 && Chosen().isEmpty()
        && m_list->selectionMode() == QAbstractItemView::SingleSelection)
        m_refusal = tr("Choose a name from the list.");
    // The loop ends at the first refusal, so the focus lands on the first bad field.
    for (int i = 0; i < int(m_fields.size()) && m_refusal.isEmpty(); ++i) {
        const Field& field = m_fields[i];
        if (field.kind == kReal || field.kind == kInt)
            m_refusal = CheckNumber(field.label, Text(i), field.low, field.high, field.kind == kInt);
        if (!m_refusal.isEmpty())
            field.widget->setFocus();
    }
    // Runs only when the number fields are in range, so the caller's check can rely on Real and
    // Int.
    if (m_refusal.isEmpty() && m_check)
        m_refusal = m_check();
    if (!m_refusal.isEmpty()) {
        m_message->setText(m_refusal);
        m_message->show();
        return;
    }
    QDialog::accept();
}
