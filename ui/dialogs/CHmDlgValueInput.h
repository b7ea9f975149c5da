#pragma once

// A number asked for under the caller's title and prompt: a real number or a
// whole one.

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgValueInput : public CHmDlgStdForm
{
    Q_OBJECT

public:
    CHmDlgValueInput(const QString& title, const QString& prompt, double value, QWidget* parent);
    CHmDlgValueInput(const QString& title, const QString& prompt, int value, QWidget* parent);

    double RealValue() const;
    int IntegerValue() const;

private:
    CHmDlgValueInput(const QString& title, const QString& prompt, QWidget* parent);

    QLineEdit* m_value = nullptr;
};
