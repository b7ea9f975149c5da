#pragma once

// The watchdog of one reply: aborts it when it has been silent for the
// interval (no data moved either way), unless a credentials prompt is open,
// in which case it waits another interval. It is a child of its reply and
// goes with it.

#include <QObject>
#include <QTimer>

class CHmNetworkAccessManagerImpl;
class QNetworkReply;

class CHmNetworkReplyTimer : public QObject
{
    Q_OBJECT

public:
    CHmNetworkReplyTimer(QNetworkReply* reply, const CHmNetworkAccessManagerImpl& manager,
                         int intervalMs);

    // The watchdog of a reply, or null.
    static CHmNetworkReplyTimer* Of(QNetworkReply* reply);

    bool IsActive() const { return m_active; }
    // An inactive watchdog never aborts.
    void Deactivate();

public slots:
    void timeout();

private:
    QNetworkReply* m_reply;
    const CHmNetworkAccessManagerImpl& m_manager;
    QTimer m_timer;
    bool m_active = true;
};
