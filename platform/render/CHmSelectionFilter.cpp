/*
 * Turns a chain of result buffers into a tree of tests and logical groups, then decides whether an
 * entity passes it. The constructor parses the chain once; a malformed one leaves the filter
 * invalid, and it then matches nothing. Matches needs each top-level node to hold, Evaluate walks
 * the groups, and Test fetches the entity's value for one group code. Values are compared as
 * wildcard text through MatchWildcard or as numbers through compareNumbers.
 */
#include "render/CHmSelectionFilter.h"

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupConvert.h"
#include "drawing/OdError.h"

#include <QStringList>

#include <cmath>

namespace {

enum { kOperatorCode = -4 };

// One alternative of a pattern against the text; both upper-cased.
bool matchOne(const QString& text, int t, const QString& pattern, int p)
{
    while (p < pattern.size()) {
        const QChar c = pattern[p];
        if (c == QLatin1Char('*')) {
            // Tries each possible length for the star, including none and the whole rest of the
            // text. For "A*1" against "AB1" the tail "B1" fails and the tail "1" succeeds. The
            // recursive call handles the rest of the pattern, so failing here is final.
            for (int k = t; k <= text.size(); ++k)
                if (matchOne(text, k, pattern, p + 1))
                    return true;
            return false;
        }
        if (t >= text.size())
            return false;
        const QChar ch = text[t];
        if (c == QLatin1Char('?')) {
        } else if (c == QLatin1Char('#')) {
            if (!ch.isDigit())
                return false;
        } else if (c == QLatin1Char('@')) {
            if (!ch.isLetter())
                return false;
        } else if (c == QLatin1Char('.')) {
            if (ch.isLetterOrNumber())
                return false;
        } else if (c == QLatin1Char('[')) {
            const int close = pattern.indexOf(QLatin1Char(']'), p + 1);
            if (close < 0)
                return false;
            QString set = pattern.mid(p + 1, close - p - 1);
            const bool negate = set.startsWith(QLatin1Char('~'));
            if (negate)
                set.remove(0, 1);
            bool inside = false;
            for (int i = 0; i < set.size(); ++i) {
                // A dash makes a range only with a character on both sides: "A-C" takes A, B and
                // C, while in "A-" or "-A" the dash stands for itself.
                if (i + 2 < set.size() && set[i + 1] == QLatin1Char('-')) {
                    inside = inside || (ch >= set[i] && ch <= set[i + 2]);
                    i += 2;
                } else {
                    inside = inside || ch == set[i];
                }
            }
            // Fails when a plain set lacks the character or a set opened with a tilde contains it.
            if (inside == negate)
                return false;
            // The whole bracket consumes one text character, so p jumps past the closing bracket
            // and the shared step at the loop's end is skipped.
            p = close + 1;
            ++t;
            continue;
        } else if (c == QLatin1Char('`') && p + 1 < pattern.size()) {
            // Moves onto the escaped character, which is compared literally; the shared step below
            // then passes it.
            ++p;
            if (ch != pattern[p])
                return false;
        } else if (ch != c) {
            return false;
        }
        ++p;
        ++t;
    }
    // The match covers the whole text: "LINE" does not match "LINES".
    return t == text.size();
}

// Splits at commas that are not escaped.
QStringList alternatives(const QString& pattern)
{
    QStringList parts;
    QString current;
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('`') && i + 1 < pattern.size()) {
            // The backquote stays with its character because matchOne still has to see the escape.
            // "A`,B,C" gives "A`,B" and "C".
            current += pattern[i];
            current += pattern[++i];
        } else if (pattern[i] == QLatin1Char(',')) {
            parts << current;
            current.clear();
        } else {
            current += pattern[i];
        }
    }
    parts << current;
    return parts;
}

bool isNumberKind(OdResBuf::Kind kind)
{
    return kind == OdResBuf::kBool || kind == OdResBuf::kInt8 || kind == OdResBuf::kInt16
        || kind == OdResBuf::kInt32 || kind == OdResBuf::kInt64 || kind == OdResBuf::kDouble;
}

double numberOf(const OdResBuf& value)
{
    switch (value.valueKind()) {
    case OdResBuf::kBool: return value.getBool() ? 1.0 : 0.0;
    case OdResBuf::kInt8: return value.getInt8();
    case OdResBuf::kInt16: return value.getInt16();
    case OdResBuf::kInt32: return value.getInt32();
    case OdResBuf::kInt64: return double(value.getInt64());
    case OdResBuf::kDouble: return value.getDouble();
    default: return NAN;
    }
}

bool compareNumbers(double have, double want, const QString& relation)
{
    // A test with no relation before it means equality, compared exactly with no tolerance.
    if (relation.isEmpty() || relation == QLatin1String("="))
        return have == want;
    if (relation == QLatin1String("!=") || relation == QLatin1String("/=") || relation == QLatin1String("<>"))
        return have != want;
    if (relation == QLatin1String("<"))
        return have < want;
    if (relation == QLatin1String("<="))
        return have <= want;
    if (relation == QLatin1String(">"))
        return have > want;
    if (relation == QLatin1String(">="))
        return have >= want;
    return relation == QLatin1String("*");
}

} // namespace

CHmSelectionFilter::CHmSelectionFilter(const OdResBuf* list)
{
    const OdResBuf* cursor = list;
    // A null list parses to no nodes and is valid, so such a filter passes every entity.
    m_valid = Parse(cursor, m_nodes, QString()) && cursor == nullptr;
    if (!m_valid)
        m_nodes.clear();
}

// Reads items into nodes until the closing word or the end of the list. The cursor is shared by
// reference with nested calls, so after a group the outer call resumes just past that group's
// closing word. At the top level closing is empty, so a stray closing word fails the parse.
bool CHmSelectionFilter::Parse(const OdResBuf*& cursor, std::vector<Node>& nodes, const QString& closing)
{
    QString relation;
    while (cursor) {
        const OdResBuf& item = *cursor;
        cursor = item.next().get();
        if (item.restype() == kOperatorCode) {
            if (item.valueKind() != OdResBuf::kString)
                return false;
            const QString word = QString(item.getString()).trimmed().toUpper();
            // A letter after the bracket tells a group opening such as "<OR" from a relation such
            // as "<=" or "<>", which falls through and is kept for a later test.
            if (word.startsWith(QLatin1Char('<')) && word.size() > 1 && word[1].isLetter()) {
                Node group;
                const QString name = word.mid(1);
                if (name == QLatin1String("AND"))
                    group.kind = Node::kAnd;
                else if (name == QLatin1String("OR"))
                    group.kind = Node::kOr;
                else if (name == QLatin1String("XOR"))
                    group.kind = Node::kXor;
                else if (name == QLatin1String("NOT"))
                    group.kind = Node::kNot;
                else
                    return false;
                // The group must end with its own name: "<OR" is closed by "OR>", and "AND>" there
                // fails the whole parse.
                if (!Parse(cursor, group.children, name + QLatin1Char('>')))
                    return false;
                // Evaluate indexes the children of XOR and NOT without checking, so their counts
                // must be settled here. Empty groups are refused too.
                if ((group.kind == Node::kXor && group.children.size() != 2)
                    || (group.kind == Node::kNot && group.children.size() != 1) || group.children.empty())
                    return false;
                nodes.push_back(std::move(group));
                continue;
            }
            if (word.endsWith(QLatin1Char('>')) && word.size() > 1 && word[0].isLetter())
                return word == closing;
            relation = word;
            continue;
        }
        Node test;
        test.value = OdResBuf::newRb(item.restype());
        test.value->copyFrom(&item);
        test.relation = relation;
        // A relation applies to one test only; the next one goes back to equality unless it has
        // its own.
        relation.clear();
        nodes.push_back(std::move(test));
    }
    // The list ran out: right only at the top level.
    return closing.isEmpty();
}

bool CHmSelectionFilter::Matches(const OdDbEntity& entity) const
{
    if (!m_valid)
        return false;
    for (const Node& node : m_nodes)
        if (!Evaluate(node, entity))
            return false;
    return true;
}

bool CHmSelectionFilter::Evaluate(const Node& node, const OdDbEntity& entity) const
{
    switch (node.kind) {
    case Node::kTest:
        return Test(node, entity);
    case Node::kAnd:
        for (const Node& child : node.children)
            if (!Evaluate(child, entity))
                return false;
        return true;
    case Node::kOr:
        for (const Node& child : node.children)
            if (Evaluate(child, entity))
                return true;
        return false;
    case Node::kXor:
        return Evaluate(node.children[0], entity) != Evaluate(node.children[1], entity);
    case Node::kNot:
        return !Evaluate(node.children[0], entity);
    }
    return false;
}

bool CHmSelectionFilter::Test(const Node& node, const OdDbEntity& entity) const
{
    const OdResBuf& want = *node.value;
    const int code = want.restype();
    // Text tests ignore the relation and go by the wildcard pattern alone.
    auto matchText = [&](const QString& have) {
        if (want.valueKind() != OdResBuf::kString)
            return false;
        return MatchWildcard(have, QString(want.getString()));
    };
    auto matchNumber = [&](double have) {
        // A wanted value that is not a number can pass only under the "*" relation, which accepts
        // whatever number the entity has.
        if (!isNumberKind(want.valueKind()))
            return node.relation == QLatin1String("*");
        return compareNumbers(have, numberOf(want), node.relation);
    };
    switch (code) {
    case 0:
        return matchText(QString(entity.dxfName()));
    case 8:
        return matchText(QString(entity.layer()));
    case 6: {
        const QString name = QString(entity.linetype());
        // An empty linetype name is tested as BYLAYER, so a filter for that name finds these
        // entities.
        return matchText(name.isEmpty() ? QStringLiteral("BYLAYER") : name);
    }
    case 62:
        return matchNumber(entity.colorIndex());
    case 67:
        return matchNumber(entity.isInPaperSpace() ? 1 : 0);
    default:
        break;
    }
    // Other codes are looked up in the entity's own groups. A code may occur several times, and
    // one matching occurrence is enough; with no occurrence the test fails, even under "*".
    for (const OdDxfGroup& group : entity.groups()) {
        if (group.code() != code)
            continue;
        OdResBufPtr have;
        try {
            have = OdDbGroupConvert::toResBuf(group, entity.database());
        } catch (const OdError&) {
            // A group that cannot be converted is passed over, so it neither matches nor ends the
            // search.
            continue;
        }
        if (have.isNull())
            continue;
        if (have->valueKind() == OdResBuf::kString) {
            if (matchText(QString(have->getString())))
                return true;
        } else if (isNumberKind(have->valueKind())) {
            if (matchNumber(numberOf(*have)))
                return true;
        } else if (node.relation == QLatin1String("*") || *have == want) {
            return true;
        }
    }
    return false;
}

bool CHmSelectionFilter::MatchWildcard(const QString& text, const QString& pattern)
{
    const QString upperText = text.toUpper();
    QString upperPattern = pattern.toUpper();
    bool negate = false;
    // A leading tilde negates the whole comma list, not just its first alternative: "~A,B" rejects
    // both A and B and accepts C.
    if (upperPattern.startsWith(QLatin1Char('~'))) {
        negate = true;
        upperPattern.remove(0, 1);
    }
    bool matched = false;
    for (const QString& alternative : alternatives(upperPattern))
        if (matchOne(upperText, 0, alternative, 0)) {
            matched = true;
            break;
        }
    return matched != negate;
}
