#pragma once

// The update check: asks an update feed for the newest release and compares
// it with the running version.
//
// The feed is an RSS list whose items carry their version in an "enclosure"
// element's "version" attribute (any namespace prefix) or in a "version"
// element. It is asked only when the user allows it (the System preference
// CheckForVantelUpdates) and a feed address is set, and never by the
// start-up itself: the start-up's request is only noted, and the network is
// reached when the user asks for a check (CheckNow).

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class CHmAutoUpdateManager
{
public:
    // true: the feed's text was fetched into the array.
    using Fetch = std::function<bool(const QUrl& feed, QByteArray& text)>;

    enum Outcome
    {
        kNotAllowed,  // the preference is off
        kNoFeed,      // no feed address, or nothing to fetch it with
        kNoted,       // the start-up's request, kept for later
        kFetchFailed, // the feed could not be read, or lists no version
        kUpToDate,
        kNewer
    };

    void SetPermission(std::function<bool()> allowed) { m_allowed = std::move(allowed); }
    void SetFeed(QUrl feed, Fetch fetch);

    // reason -1 is the start-up's request: it never reaches the network.
    Outcome StartAppCast(int reason);
    bool IsStartupRequestPending() const { return m_pending; }
    // The check the user asked for; newest is set from a feed that lists one.
    Outcome CheckNow(const QString& runningVersion, QString& newest);

    // The highest version the feed lists; empty when none (or not XML).
    static QString NewestVersion(const QByteArray& feed);
    // Dotted numbers compared part by part ("1.10" > "1.9", "2" == "2.0");
    // negative, 0 or positive. Text after a part's digits is ignored.
    static int CompareVersions(const QString& a, const QString& b);

private:
    bool Allowed() const { return m_allowed && m_allowed(); }

    std::function<bool()> m_allowed;
    QUrl m_feed;
    Fetch m_fetch;
    bool m_pending = false;
};

// The process's manager.
CHmAutoUpdateManager& GetHmAutoUpdateManager();
