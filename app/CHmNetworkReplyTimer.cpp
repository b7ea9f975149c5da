/*
 * Each progress signal restarts a single-shot timer, so it runs out only after a full interval
 * without one, and timeout then aborts a reply that is still running.
 */
#include "app/CHmNetworkReplyTimer.h"

#include "app/CHmNetworkAccessManagerImpl.h"

#include <QNetworkReply>

CHmNetworkReplyTimer::CHmNetworkReplyTimer(QNetworkReply* reply,
                                           const CHmNetworkAccessManagerImpl& manager,
                                           int intervalMs)
    : QObject(reply), m_reply(reply), m_manager(manager)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CHmNetworkReplyTimer::timeout);
    // A slow transfer is not a hang: only silence counts.
    connect(reply, &QNetworkReply::downloadProgress, &m_timer, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::uploadProgress, &m_timer, qOverload<>(&QTimer::start));
    m_timer.start();
}

CHmNetworkReplyTimer* CHmNetworkReplyTimer::Of(QNetworkReply* reply)
{
    return reply ? reply->findChild<CHmNetworkReplyTimer*>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void CHmNetworkReplyTimer::Deactivate()
{
    // Progress signals stay connected and can start the timer again after the stop; the cleared
    // flag is what keeps timeout from aborting.
    m_active = false;
    m_timer.stop();
}

void CHmNetworkReplyTimer::timeout()
{
    if (m_manager.IsPromptShowing()) {
        // The timer is single-shot, so without this start the reply would go unwatched once the
        // prompt closes.
        m_timer.start();
        return;
    }
    if (m_active && m_reply->isRunning())
        m_reply->abort();
}
