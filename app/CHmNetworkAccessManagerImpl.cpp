/*
 * Sends web requests through one QNetworkAccessManager and gives a failed one a second try through
 * the system's proxy. Get and Post go through SendTracked, which enters the reply in m_pending and
 * starts its watchdog. When the reply ends, finished() removes the entry and either retries or
 * tells the receiver; for a waiting request it steps back and SendTracked does the retry itself.
 * The proxy is shared state: a retry changes it for everybody, keeps it on success and puts the
 * old one back on failure. Probe stays outside m_pending, so finished() ignores its replies.
 */
#include "app/CHmNetworkAccessManagerImpl.h"

#include "app/CHmNetworkProxyConfig.h"
#include "app/CHmNetworkReplyTimer.h"
#include "settings/CHmUserFolders.h"
#include "drawing/HmUserFile.h"

#include <QAuthenticator>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include <cstdio>
#include <exception>

namespace {

constexpr int kAccepted = 5100;
constexpr int kCancelled = -5002;

// Failures where another route may help: the network itself failed, or the
// watchdog aborted the reply.
bool IsRetryable(const QNetworkReply* reply)
{
    return reply->error() == QNetworkReply::UnknownNetworkError
           || reply->error() == QNetworkReply::OperationCanceledError;
}

// The proxy type as the credentials dialog lists it; -1 leaves the dialog's own.
int DialogTypeOfProxy(QNetworkProxy::ProxyType type)
{
    // DefaultProxy and NoProxy share entry 0, and ProxyTypeOfDialog turns 0 into NoProxy. A
    // DefaultProxy therefore comes back as NoProxy when the dialog is accepted with its type
    // untouched, while -1 brings back the type passed as unchanged.
    switch (type) {
    case QNetworkProxy::DefaultProxy:
    case QNetworkProxy::NoProxy: return 0;
    case QNetworkProxy::Socks5Proxy: return 1;
    case QNetworkProxy::HttpProxy: return 2;
    case QNetworkProxy::HttpCachingProxy: return 3;
    case QNetworkProxy::FtpCachingProxy: return 4;
    }
    return -1;
}

QNetworkProxy::ProxyType ProxyTypeOfDialog(int dialogType, QNetworkProxy::ProxyType unchanged)
{
    switch (dialogType) {
    case 0: return QNetworkProxy::NoProxy;
    case 1: return QNetworkProxy::Socks5Proxy;
    case 2: return QNetworkProxy::HttpProxy;
    case 3: return QNetworkProxy::HttpCachingProxy;
    case 4: return QNetworkProxy::FtpCachingProxy;
    default: return unchanged;
    }
}

void Deactivate(QNetworkReply* reply)
{
    if (CHmNetworkReplyTimer* timer = CHmNetworkReplyTimer::Of(reply))
        timer->Deactivate();
}

} // namespace

CHmNetworkAccessManagerImpl::CHmNetworkAccessManagerImpl(CHmNetworkPrompts* prompts,
                                                         QObject* parent)
    : CHmNetworkAccessManager(parent),
      m_manager(std::make_unique<QNetworkAccessManager>()),
      m_prompts(prompts),
      m_credentialKey(CHmNetworkProxyConfig::DefaultCredentialKey())
{
    // Redirect answers come back as ordinary finished replies, so the receiver decides whether to
    // follow them, as HTTPServices does with RedirectTarget.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(m_manager.get(), &QNetworkAccessManager::finished, this,
            &CHmNetworkAccessManagerImpl::finished);
    connect(m_manager.get(), &QNetworkAccessManager::authenticationRequired, this,
            &CHmNetworkAccessManagerImpl::authenticationRequired);
    connect(m_manager.get(), &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &CHmNetworkAccessManagerImpl::proxyAuthenticationRequired);
}

CHmNetworkAccessManagerImpl::~CHmNetworkAccessManagerImpl()
{
    // Replies and their watchdogs are children of the access manager; no
    // receiver hears of them once the manager goes.
    m_manager->disconnect(this);
    // Progress handlers look their reply up in m_pending, so emptying it silences them before the
    // manager deletes the replies. Resetting the manager here does that while the other members
    // still exist.
    m_pending.clear();
    m_manager.reset();
}

CHmNetworkPrompts& CHmNetworkAccessManagerImpl::Prompts()
{
    static CHmNetworkPrompts fallback;
    return m_prompts ? *m_prompts : fallback;
}

QString CHmNetworkAccessManagerImpl::GetUserAgent()
{
    // Both values go into one arg call, which replaces the markers in a single pass, so a percent
    // sign in the product name is not taken for a marker.
    return QStringLiteral("Orlix/%1 (%2)")
        .arg(QStringLiteral(ORLIX_VERSION), QSysInfo::prettyProductName());
}

QByteArray CHmNetworkAccessManagerImpl::EncodeForm(
    const std::vector<std::pair<CHmString, QByteArray>>& fields)
{
    // The fields "a b" = "x&y" and "c" = "" become "a%20b=x%26y&c=". Every field adds at least its
    // equals sign, so a non-empty body reliably means that a separator is due, even after an empty
    // key.
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key.qstring());
        body += '=';
        body += value.toPercentEncoding();
    }
    return body;
}

// ---- proxy ------------------------------------------------------------------------------

QNetworkProxy CHmNetworkAccessManagerImpl::GetProxy() const
{
    return m_manager->proxy();
}

void CHmNetworkAccessManagerImpl::SetProxy(const QNetworkProxy& proxy)
{
    // The manager's proxy serves the requests sent here, the application proxy the other Qt
    // sockets of the process that name none of their own.
    m_manager->setProxy(proxy);
    QNetworkProxy::setApplicationProxy(proxy);
}

QString CHmNetworkAccessManagerImpl::GetProxyConfigPath() const
{
    if (!m_proxyConfigPath.isEmpty())
        return m_proxyConfigPath;
    // The user's data folder is consulted only when no path has been set; an empty result means
    // there is no place for the file.
    const QString folder = GetUserDataFolder(true, true, false).qstring();
    if (folder.isEmpty())
        return QString();
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + CHmNetworkProxyConfig::FileName());
}

void CHmNetworkAccessManagerImpl::ReadProxyConfig()
{
    QNetworkProxy proxy;
    QString problem;
    if (CHmNetworkProxyConfig::Read(GetProxyConfigPath(), m_credentialKey, proxy, &problem))
        SetProxy(proxy);
    // A file that cannot be read is kept: it is not written over while the
    // proxy stays as it was, and copied aside before it is.
    m_unreadProxy = problem.isEmpty() ? std::optional<QNetworkProxy>() : GetProxy();
    if (!problem.isEmpty())
        std::fprintf(stderr, "Orlix: %s\n", qUtf8Printable(problem));

    const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cacheFolder.isEmpty()) {
        // Without a writable cache folder the manager simply works uncached. The manager owns the
        // cache and deletes an earlier one when a new one is set.
        auto* cache = new QNetworkDiskCache(m_manager.get());
        cache->setCacheDirectory(cacheFolder);
        m_manager->setCache(cache);
    }
}

void CHmNetworkAccessManagerImpl::WriteProxyConfig()
{
    const QString path = GetProxyConfigPath();
    // A set value means that the last read failed, and it holds the proxy in force at that moment.
    // An equal proxy now means there is nothing new to save, so the file stays untouched. After a
    // change the copy must come before Write replaces the file; the reset lets later calls write
    // directly.
    if (m_unreadProxy) {
        if (*m_unreadProxy == GetProxy())
            return;
        HmUserFile::KeepUnreadableCopy(path);
        m_unreadProxy.reset();
    }
    QString problem;
    if (!CHmNetworkProxyConfig::Write(path, GetProxy(), m_credentialKey, &problem) && !problem.isEmpty())
        std::fprintf(stderr, "Orlix: %s\n", qUtf8Printable(problem));
}

bool CHmNetworkAccessManagerImpl::UseSystemProxy(const CHmNetworkRequestData& data)
{
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(data.request.url()));
    // Only the first proxy, the system's preferred one, is considered. If it is already in use a
    // retry would take the same route, so the answer is false and nothing changes. True means the
    // shared proxy has been switched, and the caller has to restore the old one if the retry
    // fails.
    if (proxies.isEmpty() || proxies.first() == GetProxy())
        return false;
    SetProxy(proxies.first());
    return true;
}

int CHmNetworkAccessManagerImpl::EditProxySettings()
{
    const QNetworkProxy current = GetProxy();
    // The stored password is not handed to the dialog. On acceptance the proxy is built anew from
    // the details, so whatever password they then hold replaces the old one.
    CHmNetworkPrompts::Details details;
    details.host = current.hostName();
    details.port = current.port();
    details.user = current.user();
    details.dialogType = DialogTypeOfProxy(current.type());
    if (!Prompts().AskProxyDetails(tr("Proxy Authentication Required"), tr("Connect to proxy server"),
                                   details))
        return kCancelled;
    QNetworkProxy edited(ProxyTypeOfDialog(details.dialogType, current.type()), details.host,
                         quint16(details.port), details.user, details.password);
    SetProxy(edited);
    return kAccepted;
}

// ---- sending and waiting ------------------------------------------------------------------

QNetworkReply* CHmNetworkAccessManagerImpl::SendGet(const CHmNetworkRequestData& data)
{
    return m_manager->get(data.request);
}

QNetworkReply* CHmNetworkAccessManagerImpl::SendPost(const CHmNetworkRequestData& data)
{
    // Works on a copy because the caller's request is const. A content type chosen by the caller
    // is kept; the form type only fills the gap.
    QNetworkRequest request = data.request;
    if (!request.header(QNetworkRequest::ContentTypeHeader).isValid())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    return m_manager->post(request, EncodeForm(data.formFields));
}

QNetworkReply* CHmNetworkAccessManagerImpl::Send(const CHmNetworkRequestData& data)
{
    return data.get ? SendGet(data) : SendPost(data);
}

void CHmNetworkAccessManagerImpl::Track(QNetworkReply* reply, const CHmNetworkRequestData& data,
                                        bool retried)
{
    // The entry makes finished() and the progress handler recognise the reply. The retried flag
    // limits a request to one second try: a retry that fails is reported, not sent again. A
    // waiting request's receiver still hears progress, though not the end.
    m_pending[reply] = Pending{data, retried};
    new CHmNetworkReplyTimer(reply, *this, m_watchdogInterval);
    // Looked up when it happens: the receiver may have been forgotten since.
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) {
                const auto found = m_pending.find(reply);
                if (found != m_pending.end() && found->second.data.receiver)
                    found->second.data.receiver->DownloadProgress(received, total);
            });
}

void CHmNetworkAccessManagerImpl::Wait(QNetworkReply* reply)
{
    // A reply that has already ended does not emit finished again, and the loop below would then
    // never quit.
    if (!reply->isRunning())
        return;
    // The loop handles all events, user input included, so other requests and handlers can run
    // before this returns. Callers must not count on shared state, such as the proxy, being
    // unchanged afterwards.
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

QNetworkReply* CHmNetworkAccessManagerImpl::Get(const CHmNetworkRequestData& data)
{
    CHmNetworkRequestData request = data;
    request.get = true;
    return SendTracked(request);
}

QNetworkReply* CHmNetworkAccessManagerImpl::Post(const CHmNetworkRequestData& data)
{
    CHmNetworkRequestData request = data;
    request.get = false;
    return SendTracked(request);
}

QNetworkReply* CHmNetworkAccessManagerImpl::SendTracked(const CHmNetworkRequestData& data)
{
    QNetworkReply* reply = Send(data);
    if (!reply)
        return nullptr;
    Track(reply, data, false);
    // Without waiting, the retry happens in finished(), which may replace this reply with another;
    // the pointer the receiver gets can then differ from the one returned here.
    if (!data.wait)
        return reply;

    Wait(reply);
    if (!IsRetryable(reply))
        return reply;
    // Taken before UseSystemProxy, which overwrites the shared proxy. The cancelled flag is tested
    // first for the same reason: once the user has declined the proxy prompt, the proxy must not
    // be switched at all.
    const QNetworkProxy remembered = GetProxy();
    if (m_proxyPromptCancelled || !UseSystemProxy(data))
        return reply;
    QNetworkReply* retry = Send(data);
    if (!retry) {
        SetProxy(remembered);
        return reply;
    }
    Track(retry, data, true);
    Wait(retry);
    // Any error of the retry counts, not just the retryable ones. On success the system's proxy
    // stays in force for later requests.
    if (retry->error() != QNetworkReply::NoError) {
        SetProxy(remembered);
        ShowConnectionWarning();
    }
    // The caller owns just the reply it is given, so the first one is disposed of here.
    reply->deleteLater();
    return retry;
}

void CHmNetworkAccessManagerImpl::finished(QNetworkReply* reply)
{
    const auto found = m_pending.find(reply);
    // Replies of Probe and those dropped by ForgetReceiver have no entry and end here.
    if (found == m_pending.end())
        return;
    // Copied before the erase, which destroys the original. The receiver may also send new
    // requests from ReplyFinished and so change m_pending while this entry is still in use.
    const Pending entry = found->second;
    m_pending.erase(found);
    Deactivate(reply);
    if (entry.data.wait)
        return; // the waiting caller takes it from here

    // A first failure of the network or an abort may be retried; other errors, such as a 404
    // answer, go straight to the receiver with the proxy untouched. The second branch restores the
    // proxy after a failed retry, and a successful one keeps the new proxy.
    if (IsRetryable(reply) && !entry.retried) {
        m_savedProxy = GetProxy();
        if (!m_proxyPromptCancelled && UseSystemProxy(entry.data)) {
            if (QNetworkReply* retry = Send(entry.data)) {
                // The receiver hears only of the retry.
                Track(retry, entry.data, true);
                reply->deleteLater();
                return;
            }
            SetProxy(m_savedProxy);
        }
    } else if (reply->error() != QNetworkReply::NoError && entry.retried) {
        SetProxy(m_savedProxy);
    }

    if (entry.data.receiver) {
        // An exception must not travel through Qt's signal delivery. Catching it here also makes
        // sure that the reply is still released below.
        try {
            entry.data.receiver->ReplyFinished(reply);
        } catch (const std::exception& e) {
            qWarning("Network reply handler failed: %s", e.what());
        } catch (...) {
            qWarning("Network reply handler failed");
        }
    }
    // Deferred because this runs inside the reply's own finished signal, where deleting it at once
    // would pull it from under its caller.
    reply->deleteLater();
}

void CHmNetworkAccessManagerImpl::ForgetReceiver(CHmNetworkReply* receiver)
{
    if (!receiver)
        return;
    // Collected first and aborted in a second loop, because abort() calls back into finished() and
    // handlers could touch m_pending during the iteration. The watchdog is stopped by hand, since
    // finished() returns early for a reply without an entry.
    std::vector<QNetworkReply*> dropped;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.data.receiver == receiver) {
            dropped.push_back(it->first);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Aborting finishes the reply at once; with its entry gone, nobody is told.
    for (QNetworkReply* reply : dropped) {
        Deactivate(reply);
        reply->abort();
        reply->deleteLater();
    }
}

// ---- connection test ----------------------------------------------------------------------

bool CHmNetworkAccessManagerImpl::Probe(const QNetworkRequest& request)
{
    QNetworkReply* reply = m_manager->get(request);
    new CHmNetworkReplyTimer(reply, *this, m_watchdogInterval);
    Wait(reply);
    // finished() does not know this reply, so its watchdog has to be stopped here.
    Deactivate(reply);
    // An HTTP error status such as 404 is an error too and counts as no answer, whereas a
    // redirect, which is not followed, counts as one.
    const bool answered = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return answered;
}

bool CHmNetworkAccessManagerImpl::CheckConnection()
{
    const QNetworkProxy remembered = GetProxy();
    CHmNetworkRequestData data;
    data.request.setUrl(QUrl(QStringLiteral("http://%1/").arg(m_webAddress)));
    data.request.setHeader(QNetworkRequest::UserAgentHeader, GetUserAgent());
    // With no web address set nothing is sent, and the call goes straight to the warning and
    // false.
    if (!m_webAddress.isEmpty()) {
        if (Probe(data.request))
            return true;
        // The order matters: UseSystemProxy switches the proxy, so it runs only after the direct
        // probe failed and if no proxy prompt was cancelled. A successful second probe leaves the
        // switched proxy in place.
        if (!m_proxyPromptCancelled && UseSystemProxy(data) && Probe(data.request))
            return true;
    }
    SetProxy(remembered);
    ShowConnectionWarning();
    return false;
}

void CHmNetworkAccessManagerImpl::ShowConnectionWarning()
{
    Prompts().ShowWarning(
        tr("Network Access Manager"),
        tr("Warning: Unable to send requests to the web. This can be caused by a proxy server or "
           "your firewall. If you are using some proxy server you can set up the details in "
           "Options -> System Options -> General -> Proxy server settings."));
}

// ---- credentials ----------------------------------------------------------------------------

void CHmNetworkAccessManagerImpl::authenticationRequired(QNetworkReply* reply,
                                                         QAuthenticator* authenticator)
{
    // Puts the previous value back on leaving, so a prompt nested in another does not clear the
    // flag too early.
    QScopedValueRollback<bool> showing(m_promptShowing, true);
    CHmNetworkPrompts::Details details;
    const QString description = tr("Specify username and password for \"%1\".")
                                    .arg(reply->url().toString().toHtmlEscaped());
    // On cancel the authenticator stays unfilled, and Qt then ends the request with an
    // authentication error.
    if (Prompts().AskSiteCredentials(tr("Authentication Required"), description, details)) {
        authenticator->setUser(details.user);
        authenticator->setPassword(details.password);
    }
}

void CHmNetworkAccessManagerImpl::proxyAuthenticationRequired(const QNetworkProxy& proxy,
                                                              QAuthenticator* authenticator)
{
    const bool usedBefore = m_storedCredentialsUsed;
    QScopedValueRollback<bool> showing(m_promptShowing, true);
    // Stored credentials are offered once without asking. If the proxy refuses them Qt emits the
    // signal again, the flag is found set and the user is asked instead of the same pair being
    // sent over and over.
    if (!usedBefore && !proxy.password().isEmpty() && !proxy.user().isEmpty()) {
        authenticator->setUser(proxy.user());
        authenticator->setPassword(proxy.password());
        m_storedCredentialsUsed = true;
        return;
    }

    CHmNetworkPrompts::Details details;
    details.host = proxy.hostName();
    details.port = proxy.port();
    details.user = proxy.user();
    details.dialogType = DialogTypeOfProxy(proxy.type());
    if (Prompts().AskProxyDetails(tr("Proxy Authentication Required"), tr("Connect to proxy server"),
                                  details)) {
        authenticator->setUser(details.user);
        authenticator->setPassword(details.password);
        // The authenticator serves only the current challenge; storing the details in the proxy
        // lets later requests use them. Starting from a copy keeps the settings the dialog does
        // not cover.
        QNetworkProxy current = GetProxy();
        current.setHostName(details.host);
        current.setPort(quint16(details.port));
        current.setUser(details.user);
        current.setPassword(details.password);
        current.setType(ProxyTypeOfDialog(details.dialogType, current.type()));
        SetProxy(current);
    } else {
        // From here on the retries and CheckConnection leave the system's proxy alone.
        m_proxyPromptCancelled = true;
    }
    // Cleared after each prompt, so newly entered credentials get their own single silent try at
    // the next challenge.
    m_storedCredentialsUsed = false;
}
