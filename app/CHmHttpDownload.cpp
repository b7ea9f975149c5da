/*
 * Downloads a web file into memory and saves it under a local name, while the caller waits in a
 * local event loop. Download sends the request and waits; ReplyFinished stores the data, follows a
 * redirect with a new request, or fails. Either end sets m_ok or m_failed and emits
 * singleQueryDone, which ends the wait. A redirect does neither, so the same wait covers the whole
 * chain.
 */
#include "app/CHmHttpDownload.h"
#include "drawing/HmUserFile.h"

#include "app/CHmNetworkAccessManagerImpl.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QScopedValueRollback>

namespace {

bool IsWebScheme(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString Caption(const QString& address)
{
    return HTTPServices::tr("Downloading file: %1").arg(address);
}

} // namespace

void CHmDownloadProgress::StartProgress(const QString&) {}
void CHmDownloadProgress::SetProgress(int) {}
void CHmDownloadProgress::StopProgress() {}

HTTPServices::HTTPServices(CHmNetworkAccessManagerImpl& manager, CHmDownloadProgress* progress)
    : m_manager(manager), m_progress(progress)
{
}

HTTPServices::~HTTPServices()
{
    // A reply that arrives later must not be delivered to a destroyed receiver.
    m_manager.ForgetReceiver(this);
}

CHmDownloadProgress& HTTPServices::Progress()
{
    // The shared silent object does nothing in its methods, so callers need no null test.
    static CHmDownloadProgress silent;
    return m_progress ? *m_progress : silent;
}

QUrl HTTPServices::RedirectTarget(const QUrl& from, const QUrl& location)
{
    if (location.isEmpty() || !location.isValid())
        return QUrl();
    // The location may be relative: "c" seen from the path /a/b becomes /a/c. Scheme and host are
    // therefore tested on the resolved address.
    const QUrl target = from.resolved(location);
    if (!IsWebScheme(target) || target.host().isEmpty())
        return QUrl();
    // A download begun over https must not go on unencrypted. The empty address returned is
    // invalid, which ReplyFinished treats as a failure.
    if (from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https"))
        return QUrl();
    return target;
}

bool HTTPServices::Send(const QUrl& url)
{
    CHmNetworkRequestData data;
    data.receiver = this;
    data.request.setUrl(url);
    data.request.setHeader(QNetworkRequest::UserAgentHeader,
                           CHmNetworkAccessManagerImpl::GetUserAgent());
    data.wait = false;
    return m_manager.Get(data) != nullptr;
}

void HTTPServices::Fail()
{
    m_ok = false;
    m_failed = true;
    emit singleQueryDone();
}

int32_t HTTPServices::Download(const QString& address, const QString& localFile)
{
    // One download at a time per object: the wait below lets other code run.
    if (m_busy)
        return kFail;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !IsWebScheme(url) || url.host().isEmpty())
        return kFail;

    // Puts m_busy back to false on every return below, so a failed download does not block the
    // next one.
    QScopedValueRollback<bool> busy(m_busy, true);
    m_ok = false;
    m_failed = false;
    m_redirects = 0;
    m_data.clear();

    QEventLoop loop;
    // Connected before sending, so that an early end is not missed. quit has no effect on a loop
    // that is not running yet, hence the flag test before exec.
    connect(this, &HTTPServices::singleQueryDone, &loop, &QEventLoop::quit);
    if (!Send(url))
        return kFail;
    Progress().StartProgress(Caption(address));
    if (!m_ok && !m_failed)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    Progress().StopProgress();
    // A loop left for another reason (the application quitting) leaves a
    // reply behind; it must not call back into an object that is done.
    m_manager.ForgetReceiver(this);

    // Also covers a loop left without any reply, where both flags are still false.
    if (!m_ok)
        return kFail;
    if (HmUserFile::Save(localFile, m_data) == HmUserFile::Saved::kRefused)
        return kFail;
    return 0;
}

void HTTPServices::ReplyFinished(QNetworkReply* reply)
{
    // Without an HTTP answer the attribute is empty and gives 0, which ends in Fail. Of the
    // success codes only 200 is accepted, so a partial answer (206) is not saved.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200 && reply->error() == QNetworkReply::NoError) {
        m_data = reply->readAll();
        m_ok = true;
        m_failed = false;
        emit singleQueryDone();
        return;
    }
    if (IsRedirect(status) && m_redirects < kMaxRedirects) {
        const QUrl target = RedirectTarget(
            reply->url(), reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        if (target.isValid() && Send(target)) {
            ++m_redirects;
            Progress().StartProgress(Caption(target.toString()));
            return;
        }
    }
    Fail();
}

void HTTPServices::DownloadProgress(qint64 received, qint64 total)
{
    // The total is -1 while the size is unknown, and zero would divide by zero. The product is
    // 64-bit, so large files do not overflow it: 50 of 200 bytes gives 25.
    if (total > 0)
        Progress().SetProgress(int(received * 100 / total));
}
