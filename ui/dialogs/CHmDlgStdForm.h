#pragma once

// A small modal dialog of labelled fields with OK and Cancel, the shape of
// the standard dialogs modules open: a list of names (typing selects, Enter
// takes the selection), texts, numbers, check boxes and choices. OK reads
// every number field first: one that does not read (or lies outside its
// range) is named below the fields, gets the focus and the dialog stays open.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;

class CHmDlgStdForm : public QDialog
{
    Q_OBJECT

public:
    CHmDlgStdForm(const QString& title, QWidget* parent);

    // A list of names with the one named current (any letter case)
    // selected, else the first.
    QListWidget* AddNames(const QString& label, const QStringList& names, const QString& current);
    QLineEdit* AddText(const QString& label, const QString& text);
    // A real number, or a whole number between low and high.
    QLineEdit* AddReal(const QString& label, double value);
    QLineEdit* AddInteger(const QString& label, int value, int low, int high);
    QCheckBox* AddCheck(const QString& label, bool checked);
    QComboBox* AddChoice(const QString& label, const QStringList& items, int current);
    // A line of explanation above the fields that follow.
    void AddNote(const QString& text);
    // Asked on OK once every number reads: a refusal (empty when none) is
    // shown and the dialog stays open.
    void SetCheck(std::function<QString()> check) { m_check = std::move(check); }

    // What the user left, read after exec() answered Accepted.
    static QString Selected(const QListWidget* list);
    double Real(const QLineEdit* field) const;
    int Integer(const QLineEdit* field) const;
    QString LastMessage() const;

    // Pure readings of the fields' texts.
    static bool ReadReal(const QString& text, double& value);
    static bool ReadInteger(const QString& text, int low, int high, int& value);
    static int IndexOfName(const QStringList& names, const QString& name);
    // A number as a field shows it: no exponent, no trailing zeros.
    static QString Shown(double value);

public slots:
    void accept() override;

private:
    struct Number
    {
        QLineEdit* field;
        QString label;
        bool integer;
        int low;
        int high;
    };

    QFormLayout* m_form;
    QLabel* m_message;
    std::vector<Number> m_numbers;
    std::function<QString()> m_check;

    void Refuse(const QString& text, QLineEdit* field);
};
