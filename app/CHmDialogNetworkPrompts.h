#pragma once

// The network prompts of the running program: credential and proxy dialogs
// over the main window, and warnings as message boxes of the system
// services. On a platform without a screen nobody can answer: the dialogs
// are taken as cancelled and say so on the error channel.

#include "app/CHmNetworkPrompts.h"

class CHmSystemServices;

class CHmDialogNetworkPrompts : public CHmNetworkPrompts
{
public:
    // The services outlive the prompts.
    explicit CHmDialogNetworkPrompts(CHmSystemServices& services) : m_services(services) {}

    bool AskSiteCredentials(const QString& title, const QString& description, Details& details) override;
    bool AskProxyDetails(const QString& title, const QString& description, Details& details) override;
    void ShowWarning(const QString& title, const QString& text) override;

private:
    bool Ask(const QString& title, const QString& description, Details& details, bool proxy);

    CHmSystemServices& m_services;
};
