#pragma once

// "Select Layer", "Select Linetype", "Select Text Style", "Select Block",
// "Select Dimension Style": a name from a list of the drawing's names, the
// current one selected; the text style's also asks for a height above zero.

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgNameChoice : public CHmDlgStdForm
{
    Q_OBJECT

public:
    CHmDlgNameChoice(const QString& title, const QString& label, const QStringList& names, const QString& current,
                     QWidget* parent);

    // Adds the height field below the list.
    void AskHeight(double height);

    QString Name() const;
    int Row() const;
    double Height() const;

private:
    QListWidget* m_names;
    QLineEdit* m_height = nullptr;
};
