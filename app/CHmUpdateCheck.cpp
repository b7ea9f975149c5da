/*
 * Fetches an update feed through a supplied function, picks its highest version and compares it
 * with the running one. SetPermission and SetFeed have to come first, otherwise StartAppCast and
 * CheckNow return before fetching. The start-up's request only sets a flag, which the next
 * CheckNow that passes those checks clears.
 */
#include "app/CHmUpdateCheck.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

void CHmAutoUpdateManager::SetFeed(QUrl feed, Fetch fetch)
{
    m_feed = std::move(feed);
    m_fetch = std::move(fetch);
}

CHmAutoUpdateManager::Outcome CHmAutoUpdateManager::StartAppCast(int reason)
{
    if (!Allowed())
        return kNotAllowed;
    if (!m_feed.isValid() || !m_fetch)
        return kNoFeed;
    if (reason == -1) {
        // A program that starts does not call out unasked.
        m_pending = true;
        return kNoted;
    }
    QString newest;
    return CheckNow(QString(), newest);
}

CHmAutoUpdateManager::Outcome CHmAutoUpdateManager::CheckNow(const QString& runningVersion, QString& newest)
{
    if (!Allowed())
        return kNotAllowed;
    if (!m_feed.isValid() || !m_fetch)
        return kNoFeed;
    // Cleared before the fetch, so a failed fetch also uses up the noted start-up request.
    m_pending = false;
    QByteArray text;
    if (!m_fetch(m_feed, text))
        return kFetchFailed;
    const QString offered = NewestVersion(text);
    // newest is left untouched on failure, so the caller's old text stays.
    if (offered.isEmpty())
        return kFetchFailed;
    newest = offered;
    return CompareVersions(offered, runningVersion) > 0 ? kNewer : kUpToDate;
}

QString CHmAutoUpdateManager::NewestVersion(const QByteArray& feed)
{
    QXmlStreamReader xml(feed);
    QString newest;
    auto consider = [&newest](const QString& version) {
        const QString trimmed = version.trimmed();
        if (!trimmed.isEmpty() && (newest.isEmpty() || CompareVersions(trimmed, newest) > 0))
            newest = trimmed;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        // Only an enclosure's attributes count, so a version attribute on the feed's root element
        // is not taken for a release.
        if (name == QLatin1String("enclosure")) {
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.name() == QLatin1String("version"))
                    consider(attribute.value().toString());
        } else if (name == QLatin1String("version")) {
            consider(xml.readElementText(QXmlStreamReader::SkipChildElements));
        }
    }
    // A parse error discards versions already found, so a cut-off feed gives no answer instead of
    // a partial one.
    return xml.hasError() ? QString() : newest;
}

int CHmAutoUpdateManager::CompareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    auto number = [](const QStringList& parts, int i) {
        if (i >= parts.size())
            return 0LL;
        const QString& part = parts[i];
        int digits = 0;
        while (digits < part.size() && part[digits].isDigit())
            ++digits;
        // A part without leading digits gives 0. "4b2" reads as 4, so "3.4b2" equals "3.4".
        return part.left(digits).toLongLong();
    };
    for (int i = 0; i < std::max(left.size(), right.size()); ++i) {
        const long long x = number(left, i);
        const long long y = number(right, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

CHmAutoUpdateManager& GetHmAutoUpdateManager()
{
    static CHmAutoUpdateManager manager;
    return manager;
}
