#pragma once

// The network access that every web request of the program shares: one
// manager for the run, handed out by the system services. Callers outside
// this executable reach it through this interface.

#include "kernel/CHmString.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QObject>

#include <utility>
#include <vector>

class QNetworkReply;

// Told when a reply sent for it has finished. The reply is deleted once the
// event loop runs again: take what is needed inside ReplyFinished.
class CHmNetworkReply
{
public:
    virtual ~CHmNetworkReply() = default;
    virtual void ReplyFinished(QNetworkReply* reply) = 0;
    virtual void DownloadProgress(qint64 received, qint64 total) = 0;
};

// One request as the caller hands it over.
struct CHmNetworkRequestData
{
    CHmNetworkReply* receiver = nullptr; // may be null
    QNetworkRequest request;
    // Sent by Post as a form, each key and value percent-encoded.
    std::vector<std::pair<CHmString, QByteArray>> formFields;
    // The call returns only when the reply has finished; the receiver is not
    // told, and the caller owns the returned reply.
    bool wait = false;
    // Set by the manager itself: true in Get, false in Post.
    bool get = false;
};

class CHmNetworkAccessManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Returns the reply, or null when nothing could be sent.
    virtual QNetworkReply* Post(const CHmNetworkRequestData& data) = 0;
    virtual QNetworkReply* Get(const CHmNetworkRequestData& data) = 0;
    virtual QNetworkProxy GetProxy() const = 0;
    // Also made the application-wide proxy.
    virtual void SetProxy(const QNetworkProxy& proxy) = 0;
    // Whether the program's web address answers, retrying through the
    // system's proxy once; warns the user when it does not.
    virtual bool CheckConnection() = 0;
    // Lets the user edit the proxy: 5100 when accepted, -5002 when cancelled.
    virtual int EditProxySettings() = 0;
};
