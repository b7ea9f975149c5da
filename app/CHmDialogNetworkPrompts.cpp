/*
 * Asks the user for network credentials in a modal dialog built on the spot, and shows warnings
 * through the system services. Both questions share Ask, whose proxy flag adds the host and port
 * rows. The caller's details serve as the initial field values and are written back only when the
 * user accepts, so a cancelled question leaves them as they were.
 */
#include "app/CHmDialogNetworkPrompts.h"

#include "app/CHmMessageBox.h"
#include "app/CHmSystemServicesImpl.h"
#include "kernel/CHmSystemServices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cstdio>

bool CHmDialogNetworkPrompts::AskSiteCredentials(const QString& title, const QString& description, Details& details)
{
    return Ask(title, description, details, false);
}

bool CHmDialogNetworkPrompts::AskProxyDetails(const QString& title, const QString& description, Details& details)
{
    return Ask(title, description, details, true);
}

void CHmDialogNetworkPrompts::ShowWarning(const QString& title, const QString& text)
{
    m_services.MessageBox(CHmString(text), CHmString(title),
                          CHmSystemServices::kMbOk | CHmSystemServices::kMbIconWarning);
}

bool CHmDialogNetworkPrompts::Ask(const QString& title, const QString& description, Details& details, bool proxy)
{
    if (HmIsHeadless()) {
        std::fprintf(stderr, "Orlix: no screen to ask for %s (%s); taken as cancelled\n",
                     title.toUtf8().constData(), description.toUtf8().constData());
        return false;
    }
    QDialog dialog(HmMainWindowWidget(&m_services));
    dialog.setWindowTitle(title);
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(description, &dialog));
    // These two stay null without the proxy rows, so they may be used only under the same proxy
    // test.
    QLineEdit* host = nullptr;
    QSpinBox* port = nullptr;
    if (proxy) {
        host = new QLineEdit(details.host, &dialog);
        port = new QSpinBox(&dialog);
        // The range must come before the value: a spin box starts with a maximum of 99 and would
        // cut a port such as 8080 down to it.
        port->setRange(0, 65535);
        port->setValue(details.port);
        form->addRow(QObject::tr("Host:"), host);
        form->addRow(QObject::tr("Port:"), port);
    }
    auto* user = new QLineEdit(details.user, &dialog);
    auto* password = new QLineEdit(details.password, &dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QObject::tr("User name:"), user);
    form->addRow(QObject::tr("Password:"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // exec runs its own event loop until the dialog closes; the widgets belong to the dialog and
    // live until this function returns, so their texts can still be read below.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (proxy) {
        // Blanks around a host name are dropped, while user name and password are taken exactly as
        // typed, since blanks may belong to them.
        details.host = host->text().trimmed();
        details.port = port->value();
    }
    details.user = user->text();
    details.password = password->text();
    return true;
}
