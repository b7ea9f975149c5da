#pragma once

// A synchronous download of one web address into a local file. Download
// returns when the transfer is over; meanwhile a local event loop keeps the
// windows painting (user input waits). The request goes through the program's
// network access manager, so its proxy, watchdog, prompts and retry apply.
//
// Redirects are followed up to kMaxRedirects, relative targets are resolved
// against the address that answered, and https never leads to http. The file
// is written through a temporary file renamed into place, so a failed
// download leaves an existing file as it was.

#include "app/CHmNetworkAccessManager.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>

class CHmNetworkAccessManagerImpl;

// The status bar's progress bar, as the window layer installs it; the
// defaults show nothing.
class CHmDownloadProgress
{
public:
    virtual ~CHmDownloadProgress() = default;
    virtual void StartProgress(const QString& caption);
    virtual void SetProgress(int percent);
    virtual void StopProgress();
};

class HTTPServices : public QObject, public CHmNetworkReply
{
    Q_OBJECT

public:
    // The COM failure code, which callers compare against.
    static constexpr int32_t kFail = int32_t(0x80004005u);
    static constexpr int kMaxRedirects = 10;

    // progress: not owned, may be null.
    explicit HTTPServices(CHmNetworkAccessManagerImpl& manager,
                          CHmDownloadProgress* progress = nullptr);
    ~HTTPServices() override;

    // 0 when the address answered 200 and its body is in the local file;
    // kFail for anything else (no http or https address, another final
    // status, a network failure or abort, a file that cannot be written).
    int32_t Download(const QString& address, const QString& localFile);

    // Where a redirect answer leads from an address; an invalid URL when it
    // must not be followed (no target, not http or https, https to http).
    static QUrl RedirectTarget(const QUrl& from, const QUrl& location);

    // CHmNetworkReply
    void ReplyFinished(QNetworkReply* reply) override;
    void DownloadProgress(qint64 received, qint64 total) override;

signals:
    void singleQueryDone();

private:
    bool Send(const QUrl& url);
    void Fail();
    CHmDownloadProgress& Progress();

    CHmNetworkAccessManagerImpl& m_manager;
    CHmDownloadProgress* m_progress;
    bool m_ok = false;
    bool m_failed = false;
    bool m_busy = false;
    int m_redirects = 0;
    QByteArray m_data;
};
