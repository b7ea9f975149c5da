#pragma once

// A compact dialog over the drawing's named things: a list of names with the
// current one selected (typing its first letters selects it), then a few
// fields (texts, numbers, choices), OK and Cancel. The standard dialogs of
// the add-on interface build their layer, linetype, style, unit and point
// dialogs from it.
//
// OK checks every field first: a number outside its range or a name the
// checker refuses is shown in the dialog, which stays open with what was
// typed. Enter presses OK, Escape cancels, Tab walks the fields.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;

class CHmDlgNamedItems : public QDialog
{
    Q_OBJECT

public:
    CHmDlgNamedItems(const QString& title, QWidget* parent);

    // The list of names and the one selected (matched in any letter case;
    // the first when none matches). Multiple lets several be chosen, none
    // selected at first but current.
    void SetNames(const QString& label, const QStringList& names, const QString& current, bool multiple = false);
    // The selected name; empty when none.
    QString Chosen() const;
    QStringList ChosenNames() const;
    // Called with the name each time the selection changes, and once now.
    void OnSelection(std::function<void(const QString&)> handler);

    // Fields, numbered in the order they are added.
    int AddText(const QString& label, const QString& text);
    int AddReal(const QString& label, double value, double low, double high);
    int AddInt(const QString& label, int value, int low, int high);
    int AddChoice(const QString& label, const QStringList& items, int index);

    void SetReal(int field, double value);
    void SetInt(int field, int value);
    void SetChoice(int field, int index);
    QString Text(int field) const;
    double Real(int field) const;
    int Int(int field) const;
    int Choice(int field) const;

    // A further check at OK: the refusal to show, or empty to accept.
    void SetCheck(std::function<QString()> check);
    // What the dialog last refused; empty when nothing.
    QString Refusal() const { return m_refusal; }

    // The refusal of a field's text, or empty when the number is in range.
    static QString CheckNumber(const QString& label, const QString& text, double low, double high, bool whole);

public slots:
    void accept() override;

private:
    enum Kind
    {
        kText,
        kReal,
        kInt,
        kChoice
    };
    struct Field
    {
        Kind kind;
        QString label;
        QWidget* widget;
        double low;
        double high;
    };
    int Add(Kind kind, const QString& label, QWidget* widget, double low = 0, double high = 0);
    QLineEdit* Edit(int field) const;

    QLabel* m_listLabel = nullptr;
    QListWidget* m_list = nullptr;
    QFormLayout* m_form = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QLabel* m_message = nullptr;
    std::vector<Field> m_fields;
    std::function<void(const QString&)> m_onSelection;
    std::function<QString()> m_check;
    QString m_refusal;
};
