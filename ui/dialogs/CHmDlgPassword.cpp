/*
 * Runs a modal prompt that hands a typed password to the caller as a plain string.
 * HmAskDrawingPassword is the entry point: it builds the dialog on the stack, blocks in exec and
 * then either takes the text or leaves the caller's string alone. The constructor has SetupUi
 * create all widgets, since everything after it dereferences them. The password lives in the line
 * edit until it is taken or cleared.
 */
#include "ui/dialogs/CHmDlgPassword.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CHmDlgPassword::CHmDlgPassword(const QString& drawingName, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // Must come first, because the label and the field are null until SetupUi has created them. It
    // also fills the name label with placeholder text, which the next line replaces.
    SetupUi();
    label_drawingName->setText(drawingName);
    // The button box is created before the field and so precedes it in the tab order; explicit
    // focus lets the user type at once.
    lePassword->setFocus();
    setAttribute(Qt::WA_QuitOnClose, false);
}

CHmDlgPassword::~CHmDlgPassword()
{
    // Nothing typed outlives the dialog in its field.
    if (lePassword)
        lePassword->setText(QString());
}

void CHmDlgPassword::SetupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CHmDlgPasswordClass"));
    resize(285, 109);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 0, 0);
    label_drawingName = new QLabel(this);
    label_drawingName->setObjectName(QStringLiteral("label_drawingName"));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A fresh QSizePolicy has its height-for-width flag off, so the label's own flag is carried
    // over before the policy is replaced.
    policy.setHeightForWidth(label_drawingName->sizePolicy().hasHeightForWidth());
    label_drawingName->setSizePolicy(policy);
    label_drawingName->setWordWrap(true);
    label_drawingName->setText(QStringLiteral("drawingname"));
    gridLayout->addWidget(label_drawingName, 1, 0);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 3, 0);
    lePassword = new QLineEdit(this);
    lePassword->setObjectName(QStringLiteral("lePassword"));
    lePassword->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(lePassword, 2, 0);
    RetranslateUi();
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

// Needs the widgets to exist, so SetupUi calls it after creating them. The translation context is
// "CHmDlgPasswordClass", not the class name, so entries filed under CHmDlgPassword would not be
// found.
void CHmDlgPassword::RetranslateUi()
{
    setWindowTitle(QCoreApplication::translate("CHmDlgPasswordClass", "Password"));
    label->setText(QCoreApplication::translate("CHmDlgPasswordClass", "Enter password to open drawing:"));
    lePassword->setInputMask(QString());
}

// Copies the text before emptying the field, so a second call returns an empty string.
QString CHmDlgPassword::TakePassword()
{
    QString password = lePassword->text();
    // setText also drops the field's undo history.
    lePassword->setText(QString());
    return password;
}

bool HmAskDrawingPassword(const QString& drawingName, QWidget* parent, QString& password)
{
    CHmDlgPassword dialog(drawingName, parent);
    if (dialog.exec() != QDialog::Accepted) {
        dialog.PasswordField()->setText(QString());
        return false;
    }
    password = dialog.TakePassword();
    return true;
}
