#pragma once

// "Password": asks for the password a drawing needs to open. The entered text
// is handed over as typed (no stored format this program reads compares it
// in one case only), and the field is emptied as soon as it has been read.

#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;

class CHmDlgPassword : public QDialog
{
    Q_OBJECT

public:
    CHmDlgPassword(const QString& drawingName, QWidget* parent);
    ~CHmDlgPassword() override;

    // The entered password; the field is empty afterwards.
    QString TakePassword();
    QLineEdit* PasswordField() const { return lePassword; }
    QLabel* DrawingNameLabel() const { return label_drawingName; }

private:
    void SetupUi();
    void RetranslateUi();

    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* label_drawingName = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QLineEdit* lePassword = nullptr;
};

// Shows the dialog for the drawing; true with the password on OK, false (the
// password left as it was) on Cancel.
bool HmAskDrawingPassword(const QString& drawingName, QWidget* parent, QString& password);
