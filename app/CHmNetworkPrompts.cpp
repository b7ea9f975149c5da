/*
 * The answers in force when no dialogs are installed: both questions are declined with details
 * left untouched, and warnings are logged.
 */
#include "app/CHmNetworkPrompts.h"

#include <QtGlobal>

bool CHmNetworkPrompts::AskSiteCredentials(const QString&, const QString&, Details&)
{
    return false;
}

bool CHmNetworkPrompts::AskProxyDetails(const QString&, const QString&, Details&)
{
    return false;
}

void CHmNetworkPrompts::ShowWarning(const QString& title, const QString& text)
{
    qWarning("%s: %s", qPrintable(title), qPrintable(text));
}
