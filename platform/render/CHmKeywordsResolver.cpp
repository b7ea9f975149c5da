/*
 * Keeps the keywords of an input request as two lists of equal length, so that one index names the
 * same keyword in both. Both forms of SetKeywords end in the one taking string lists, which is
 * where the lengths are made equal. The prompts are built from the local names alone, while
 * FindKeyword searches one list and answers from the global one. Abbreviating and comparing names
 * is left to the oded functions.
 */
#include "render/CHmKeywordsResolver.h"

#include "drawing/OdEdUserIO.h"

#include <QCoreApplication>

void CHmKeywordsResolver::SetKeywords(const QStringList& globals, const QStringList& locals)
{
    m_globals = globals;
    // Local names beyond the last global one are dropped: an index found in m_locals is used on
    // m_globals in FindKeyword and must exist there.
    m_locals = locals.mid(0, globals.size());
    // Globals "_Yes", "_No" with the one local "Oui" give the locals "Oui", "No".
    for (int i = m_locals.size(); i < m_globals.size(); ++i) {
        QString local = m_globals[i];
        if (local.startsWith(QLatin1Char('_')))
            local.remove(0, 1);
        m_locals << local;
    }
}

void CHmKeywordsResolver::SetKeywords(const CHmKeywordArray& keywords)
{
    QStringList globals;
    QStringList locals;
    for (const auto& keyword : keywords) {
        globals << QString(keyword.first);
        locals << QString(keyword.second);
    }
    SetKeywords(globals, locals);
}

void CHmKeywordsResolver::Clear()
{
    m_globals.clear();
    m_locals.clear();
}

QString CHmKeywordsResolver::Abbreviation(const QString& name)
{
    return odedKeywordAbbreviation(name);
}

QStringList CHmKeywordsResolver::GetAbbreviations() const
{
    QStringList abbreviations;
    for (const QString& local : m_locals)
        abbreviations << Abbreviation(local);
    return abbreviations;
}

QString CHmKeywordsResolver::GetKeywordsPrompt(const QString& enterChoice) const
{
    if (m_locals.isEmpty())
        return QString();
    QStringList parts = m_locals;
    if (!enterChoice.isEmpty())
        parts << enterChoice;
    return parts.join(QLatin1String(" / "));
}

QString CHmKeywordsResolver::GetKeywordsPromptInclOr() const
{
    // value(0) gives an empty string when there are no keywords, where last() below needs at least
    // one.
    if (m_locals.size() <= 1)
        return m_locals.value(0);
    const QString orWord = QCoreApplication::translate("CHmKeywordsResolver", "or");
    return m_locals.mid(0, m_locals.size() - 1).join(QLatin1String(", ")) + QLatin1Char(' ') + orWord
        + QLatin1Char(' ') + m_locals.last();
}

QStringList CHmKeywordsResolver::GetKeywordsFromPrompt(const QString& prompt)
{
    const int open = prompt.lastIndexOf(QLatin1Char('['));
    const int close = prompt.indexOf(QLatin1Char(']'), open + 1);
    // Only the last "[" counts: "[A] or [B" gives no words, as no "]" follows the second one.
    if (open < 0 || close < 0)
        return QStringList();
    QStringList words;
    for (const QString& word : prompt.mid(open + 1, close - open - 1).split(QLatin1Char('/'))) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty())
            words << trimmed;
    }
    return words;
}

bool CHmKeywordsResolver::Fits(const QString& text, const QString& name, bool& exact)
{
    return odedKeywordFits(text, name, exact);
}

bool CHmKeywordsResolver::FindKeyword(const QString& text, QString& global, std::vector<int>& indices) const
{
    indices.clear();
    const QString typed = text.trimmed();
    if (typed.isEmpty() || typed.contains(QLatin1Char(' ')) || typed.contains(QLatin1Char(',')))
        return false;
    const bool globalForm = typed.startsWith(QLatin1Char('_'));
    const QStringList& names = globalForm ? m_globals : m_locals;
    std::vector<int> exact;
    for (int i = 0; i < names.size(); ++i) {
        QString name = names[i];
        QString candidate = typed;
        if (globalForm) {
            // The "_" is no capital: compare what follows it.
            if (!name.startsWith(QLatin1Char('_')))
                continue;
            // Local names serve here only to settle the capitals; the letters compared are still
            // the global name's.
            name = odedGlobalKeywordSpelling(name.mid(1), m_locals.value(i));
            candidate.remove(0, 1);
            if (candidate.isEmpty())
                continue;
        }
        bool isExact = false;
        if (Fits(candidate, name, isExact)) {
            indices.push_back(i);
            if (isExact)
                exact.push_back(i);
        }
    }
    // With "Undo" and "UNdo", "un" fits both but is the abbreviation of the second only, so
    // indices shrinks from {0, 1} to {1}. Two exact fits leave the whole list.
    if (indices.size() > 1 && exact.size() == 1)
        indices = exact;
    // On false, global is left untouched, and indices tells the cases apart: empty when nothing
    // fits, several entries when the text is ambiguous.
    if (indices.size() != 1)
        return false;
    global = m_globals[indices.front()];
    return true;
}
