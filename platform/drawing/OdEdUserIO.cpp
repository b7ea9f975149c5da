/*
 * Supplies the fallback answers of the user-input interface and the matching of typed text against
 * a request's keywords. The requests that take a base point drop it and ask the plain request,
 * while the remaining optional slots return neutral values without asking anything. For keywords,
 * odedParseKeywords turns the request's string into pairs, and odedFindKeyword searches these for
 * a typed text, whole names first and abbreviations second. The index found is a position in the
 * parsed list, so it means something only beside the string that list came from.
 */
#include "drawing/OdEdUserIO.h"

#include "drawing/OdRxClass.h"

#include <QStringList>

ODRX_DEFINE_ABSTRACT_MEMBERS(OdEdInputTracker, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdEdPointTracker, OdEdInputTracker)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdEdUserIO, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdDbUserIO, OdEdUserIO)

OdGePoint3d OdDbUserIO::lastPoint() const
{
    return OdGePoint3d();
}

void OdDbUserIO::setLastPoint(const OdGePoint3d&) {}

void OdDbUserIO::setPickfirst(OdSelectionSet*) {}

OdSelectionSetPtr OdDbUserIO::pickfirst()
{
    return OdSelectionSetPtr();
}

// getPoint is pure virtual in this class, so the call lands in the implementation's own override,
// and an implementation with only the plain request still answers this one.
OdGePoint3d OdDbUserIO::getPointFrom(const OdGePoint3d&, const OdString& prompt, int options,
                                     const OdGePoint3d* defaultValue, const OdString& keywords,
                                     OdEdPointTracker* tracker)
{
    return getPoint(prompt, options, defaultValue, keywords, tracker);
}

double OdDbUserIO::getAngleFrom(const OdGePoint3d&, const OdString& prompt, int options, double defaultValue,
                                const OdString& keywords, OdEdInputTracker* tracker)
{
    return getAngle(prompt, options, defaultValue, keywords, tracker);
}

// odedGetScaleFactorFrom also arrives here when the object neither has a scale-factor request nor
// overrides this method.
double OdDbUserIO::getDistFrom(const OdGePoint3d&, const OdString& prompt, int options, double defaultValue,
                               const OdString& keywords, OdEdInputTracker* tracker)
{
    return getDist(prompt, options, defaultValue, keywords, tracker);
}

OdSelectionSetPtr OdDbUserIO::previousSelection()
{
    return OdSelectionSetPtr();
}

OdEdInputTrackerPtr OdDbUserIO::currentTracker()
{
    return OdEdInputTrackerPtr();
}

// Nothing is asked: no prompt is shown, and neither a keyword nor a cancel can be raised from
// here.
int OdDbUserIO::getColorIndex(const OdString&, int, int defaultValue, const OdString&, OdEdInputTracker*)
{
    return defaultValue;
}

// Cuts at the first underscore only: "Oui Non_Yes No" gives _Yes/Oui and _No/Non. The underscore
// itself is dropped and put back in front of each global name.
std::vector<OdEdKeywordPair> odedParseKeywords(const OdString& keywords)
{
    const QString text = keywords.qString();
    const auto words = [](const QString& part) { return part.split(QLatin1Char(' '), Qt::SkipEmptyParts); };
    std::vector<OdEdKeywordPair> pairs;
    const qsizetype divider = text.indexOf(QLatin1Char('_'));
    if (divider < 0) {
        for (const QString& word : words(text))
            pairs.push_back(OdEdKeywordPair{QLatin1Char('_') + word, word});
        return pairs;
    }
    const QStringList local = words(text.left(divider));
    const QStringList global = words(text.mid(divider + 1));
    // Pairing stops here altogether, since a partial list could join a local name to the wrong
    // global one. The caller gets the same empty list as for an empty string.
    if (local.size() != global.size())
        return pairs;
    for (qsizetype i = 0; i < local.size(); ++i)
        pairs.push_back(OdEdKeywordPair{QLatin1Char('_') + global[i], local[i]});
    return pairs;
}

QString odedKeywordAbbreviation(const QString& name)
{
    QString capitals;
    // Digits and signs are not upper case and drop out, so "3Point" is abbreviated to "P".
    for (const QChar c : name)
        if (c.isUpper())
            capitals += c;
    return capitals.isEmpty() ? name : capitals;
}

bool odedKeywordFits(const QString& text, const QString& name, bool& exact)
{
    exact = false;
    if (name.isEmpty() || text.isEmpty())
        return false;
    // The abbreviation needs a test of its own because capitals may be scattered: "LW" names
    // "LineWeight" without being its beginning.
    if (text.compare(name, Qt::CaseInsensitive) == 0
        || text.compare(odedKeywordAbbreviation(name), Qt::CaseInsensitive) == 0) {
        exact = true;
        return true;
    }
    if (!name.startsWith(text, Qt::CaseInsensitive))
        return false;
    // In "LineWeight" the last capital has index 4, so a beginning needs at least five letters:
    // "LineW" fits, "Line" does not.
    int lastCapital = -1;
    for (int i = 0; i < name.size(); ++i)
        if (name[i].isUpper())
            lastCapital = i;
    // Without capitals the whole name must be typed (the exact case above).
    return lastCapital >= 0 && text.size() > lastCapital;
}

QString odedGlobalKeywordSpelling(const QString& global, const QString& local)
{
    // One small letter shows that the global name carries its own marks. "YES" beside "Oui" has
    // none and differs from the local name, so it stays as it is and must be typed whole.
    for (const QChar c : global)
        if (c.isLower())
            return global;
    return global.compare(local, Qt::CaseInsensitive) == 0 ? local : global;
}

int odedFindKeyword(const std::vector<OdEdKeywordPair>& keywords, const OdString& text)
{
    const QString wanted = text.qString().trimmed();
    if (wanted.isEmpty())
        return -1;
    // Whole names are tried over the entire list before any abbreviation, so a full name wins over
    // another keyword's short form. Of duplicate names the first is returned.
    for (size_t i = 0; i < keywords.size(); ++i) {
        const QString global = keywords[i].globalName.qString();
        if (wanted.compare(global, Qt::CaseInsensitive) == 0
            || wanted.compare(global.mid(1), Qt::CaseInsensitive) == 0
            || wanted.compare(keywords[i].localName.qString(), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    // Abbreviations: the global names for a text with "_", else the local ones.
    const bool globalForm = wanted.startsWith(QLatin1Char('_'));
    const QString typed = globalForm ? wanted.mid(1) : wanted;
    std::vector<int> fitting;
    std::vector<int> exact;
    for (size_t i = 0; i < keywords.size(); ++i) {
        const QString local = keywords[i].localName.qString();
        const QString name = globalForm ? odedGlobalKeywordSpelling(keywords[i].globalName.qString().mid(1), local)
                                        : local;
        bool isExact = false;
        if (odedKeywordFits(typed, name, isExact)) {
            fitting.push_back(int(i));
            if (isExact)
                exact.push_back(int(i));
        }
    }
    // "LA" fits both "Last" and "LAyer", but exactly only the latter, which wins. "S" is the exact
    // abbreviation of both "Save" and "Set", so the result is -1.
    if (fitting.size() == 1)
        return fitting.front();
    return exact.size() == 1 ? exact.front() : -1;
}
