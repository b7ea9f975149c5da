#pragma once

// Keyword lists of input requests and the matching of typed text against
// them.
//
// A keyword is a pair: a global name, which begins with "_" and is what
// callers compare, and a local name, shown to and typed by the user. The
// capital letters of a name mark what must be typed: its abbreviation is
// its capital letters in order ("CRossline" -> "CR", "eXit" -> "X"); a name
// without capitals is typed whole.
//
// The matching rule (FindKeyword), decided once for every request:
//   - Blanks around the text are ignored; case is ignored. An empty text,
//     and a text holding a blank or a comma, fits nothing.
//   - A text that begins with "_" is matched against the global names (the
//     "_" compared too); any other text against the local names. A global
//     name written all in capitals that is its local name in other letters
//     ("_MAKE" for "Make") is matched with the local name's capitals, so
//     "_M" names it as "M" does.
//   - A text fits a name when it equals the name's abbreviation, or when it
//     is the beginning of the name and reaches at least to the name's last
//     capital letter ("CR", "CRO", "Crossline" fit "CRossline"; "C" does
//     not). So "A" fits "Add" but not "ALL", and "ALL" fits "ALL".
//   - When several keywords fit and exactly one of them fits exactly (the
//     text is its whole name or its abbreviation), that one is the match.
//     Otherwise all that fit are reported and the caller asks which one was
//     meant.

#include "kernel/CHmString.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// (global name, local name) pairs in their given order.
class CHmKeywordArray : public std::vector<std::pair<CHmString, CHmString>>
{
public:
    void push_back(const CHmString& global, const CHmString& local) { emplace_back(global, local); }
    using std::vector<std::pair<CHmString, CHmString>>::push_back;
};

class CHmKeywordsResolver
{
public:
    CHmKeywordsResolver() = default;

    // Two parallel lists; a shorter local list is completed with the global
    // names without their "_".
    void SetKeywords(const QStringList& globals, const QStringList& locals);
    void SetKeywords(const CHmKeywordArray& keywords);
    void Clear();
    bool IsEmpty() const { return m_globals.isEmpty(); }

    const QStringList& GetKeywords() const { return m_globals; }
    const QStringList& GetKeywordsLocal() const { return m_locals; }
    // The abbreviation of each local name (its capitals, or the whole name).
    QStringList GetAbbreviations() const;
    static QString Abbreviation(const QString& name);

    // "Yes / No", with the Enter choice, when given, last: "Yes / No /
    // <Enter>". Empty without keywords.
    QString GetKeywordsPrompt(const QString& enterChoice = QString()) const;
    // "Yes or No", "Left, Center or Right".
    QString GetKeywordsPromptInclOr() const;
    // The keywords of a prompt written with them in brackets: the words of
    // its last "[...]" between "/" ("Next point or [Undo/Close]" gives Undo
    // and Close).
    static QStringList GetKeywordsFromPrompt(const QString& prompt);

    // The rule above. indices receives every fitting keyword; with exactly
    // one, global receives its global name as registered and the result is
    // true.
    bool FindKeyword(const QString& text, QString& global, std::vector<int>& indices) const;

private:
    static bool Fits(const QString& text, const QString& name, bool& exact);

    QStringList m_globals;
    QStringList m_locals;
};
