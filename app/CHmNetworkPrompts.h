#pragma once

// What the network access asks of the user: site and proxy credentials and a
// warning. The window layer installs dialogs; without them the prompts are
// cancelled and warnings go to the log, so nothing here needs a window.

#include <QString>

class CHmNetworkPrompts
{
public:
    // The fields of the credentials dialog. dialogType: 0 no proxy, 1 SOCKS5,
    // 2 HTTP, 3 HTTP caching, 4 FTP caching; -1 leaves the dialog's own choice.
    struct Details
    {
        QString host;
        int port = 0;
        QString user;
        QString password;
        int dialogType = -1;
    };

    virtual ~CHmNetworkPrompts() = default;

    // Site credentials (only user and password are shown) or proxy details
    // (all fields). True when the user accepts; details then hold the answer.
    virtual bool AskSiteCredentials(const QString& title, const QString& description,
                                    Details& details);
    virtual bool AskProxyDetails(const QString& title, const QString& description,
                                 Details& details);
    virtual void ShowWarning(const QString& title, const QString& text);
};
