#pragma once

// The program's one network access manager. Over Qt's access manager it adds
// what every web request shares: the proxy kept in "ProxyServerConfig.xml", a
// disk cache, a watchdog that aborts a silent reply, one retry through the
// operating system's proxy when a request fails at the network level, prompts
// for site and proxy credentials, and a warning when the web cannot be reached.
//
// Redirects are not followed here (manual redirect policy): the caller sees
// the redirect answer and decides, as the download does.

#include "app/CHmNetworkAccessManager.h"
#include "app/CHmNetworkPrompts.h"

#include <QNetworkProxy>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QAuthenticator;
class QNetworkAccessManager;

class CHmNetworkAccessManagerImpl : public CHmNetworkAccessManager
{
    Q_OBJECT

public:
    // The dialogs to ask through; null: every prompt is cancelled and
    // warnings go to the log. Not owned.
    explicit CHmNetworkAccessManagerImpl(CHmNetworkPrompts* prompts = nullptr,
                                         QObject* parent = nullptr);
    ~CHmNetworkAccessManagerImpl() override;

    // CHmNetworkAccessManager
    QNetworkReply* Post(const CHmNetworkRequestData& data) override;
    QNetworkReply* Get(const CHmNetworkRequestData& data) override;
    QNetworkProxy GetProxy() const override;
    void SetProxy(const QNetworkProxy& proxy) override;
    bool CheckConnection() override;
    int EditProxySettings() override;

    // The proxy file: read right after the manager is made (it also sets up
    // the disk cache), written at shutdown.
    void ReadProxyConfig();
    void WriteProxyConfig();
    // The file in the per-user data folder of this version, or the path set
    // below; empty when there is no such folder.
    QString GetProxyConfigPath() const;
    void SetProxyConfigPath(const QString& path) { m_proxyConfigPath = path; }
    // The key that enciphers the stored proxy credentials.
    void SetCredentialKey(const QByteArray& key) { m_credentialKey = key; }

    void SetPrompts(CHmNetworkPrompts* prompts) { m_prompts = prompts; }
    // Null when none were given (the prompts then answer as cancelled).
    CHmNetworkPrompts* GetPrompts() const { return m_prompts; }
    // How long a reply may stay silent before it is aborted (20 s).
    void SetWatchdogInterval(int milliseconds) { m_watchdogInterval = milliseconds; }
    // The host (and port) whose answer CheckConnection tests.
    void SetWebAddress(const QString& address) { m_webAddress = address; }

    // Switches to the operating system's proxy for the request's address;
    // false when the system names none or names the proxy already in force,
    // since a retry along the same route cannot help.
    bool UseSystemProxy(const CHmNetworkRequestData& data);
    // Send only: no watchdog, no retry.
    QNetworkReply* SendGet(const CHmNetworkRequestData& data);
    QNetworkReply* SendPost(const CHmNetworkRequestData& data);

    // Drops the receiver's pending requests and aborts their replies, so that
    // a receiver that goes away is never called.
    void ForgetReceiver(CHmNetworkReply* receiver);

    bool IsPromptShowing() const { return m_promptShowing; }
    bool IsProxyPromptCancelled() const { return m_proxyPromptCancelled; }

    // The User-Agent of every request of the program.
    static QString GetUserAgent();
    // A form body: percent-encoded keys and values, "=" within a pair and "&"
    // between pairs.
    static QByteArray EncodeForm(const std::vector<std::pair<CHmString, QByteArray>>& fields);

public slots:
    void authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void proxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void finished(QNetworkReply* reply);

private:
    struct Pending
    {
        CHmNetworkRequestData data;
        bool retried = false;
    };

    QNetworkReply* Send(const CHmNetworkRequestData& data);
    QNetworkReply* SendTracked(const CHmNetworkRequestData& data);
    void Track(QNetworkReply* reply, const CHmNetworkRequestData& data, bool retried);
    // Runs a local event loop until the reply has finished.
    static void Wait(QNetworkReply* reply);
    // A probe of CheckConnection: sent without a pending entry.
    bool Probe(const QNetworkRequest& request);
    void ShowConnectionWarning();
    CHmNetworkPrompts& Prompts();

    std::unique_ptr<QNetworkAccessManager> m_manager;
    CHmNetworkPrompts* m_prompts;
    QNetworkProxy m_savedProxy;
    std::map<QNetworkReply*, Pending> m_pending;
    bool m_proxyPromptCancelled = false;
    bool m_storedCredentialsUsed = false;
    bool m_promptShowing = false;
    int m_watchdogInterval = 20000;
    QString m_proxyConfigPath;
    // The proxy when the file could not be read (set only then).
    std::optional<QNetworkProxy> m_unreadProxy;
    QByteArray m_credentialKey;
    QString m_webAddress;
};
