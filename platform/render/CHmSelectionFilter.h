#pragma once

// Group-code filters of selections: a result-buffer list of (group code,
// value) pairs that an entity must match, as selection requests pass them.
//
//   0   entity type (the DXF name: "LINE", "CIRCLE", "INSERT", ...)
//   8   layer name
//   6   line type name ("BYLAYER" when the entity has none of its own)
//   62  colour number (0 by block, 256 by layer)
//   67  1 for paper space, 0 for model space
//   any other code: a group of that code in the entity's stored data
//
// Texts are compared as wildcard patterns, ignoring case: "*" any run, "?"
// one character, "#" a digit, "@" a letter, "." a character that is neither,
// "[...]" one of, "[~...]" none of, "`" takes the next character literally,
// "," separates alternatives and a leading "~" matches what the rest does
// not. Numbers and points compare equal exactly.
//
// All pairs must match (an implied AND). Code -4 groups them: "<AND" ...
// "AND>", "<OR" ... "OR>", "<XOR" (exactly two) ... "XOR>", "<NOT" (one)
// ... "NOT>". Relational operators of -4 ("=", "<", ">", "!=", ...) apply to
// the pair that follows; "*" matches anything.
//
// A list that does not hold together (an unclosed or unknown -4 group) is
// refused: IsValid is false and the filter matches nothing, so a mistyped
// filter never selects more than asked for.

#include "drawing/OdResBuf.h"

#include <QString>

#include <vector>

class OdDbEntity;

class CHmSelectionFilter
{
public:
    CHmSelectionFilter() = default;
    explicit CHmSelectionFilter(const OdResBuf* list);

    bool IsEmpty() const { return m_nodes.empty() && m_valid; }
    bool IsValid() const { return m_valid; }
    bool Matches(const OdDbEntity& entity) const;

    // The wildcard rule above, for other callers that match names.
    static bool MatchWildcard(const QString& text, const QString& pattern);

private:
    struct Node
    {
        enum Kind { kTest, kAnd, kOr, kXor, kNot } kind = kTest;
        OdResBufPtr value;           // kTest
        QString relation;            // kTest: "" for equal (or wildcard)
        std::vector<Node> children;  // groups
    };

    bool Parse(const OdResBuf*& cursor, std::vector<Node>& nodes, const QString& closing);
    bool Evaluate(const Node& node, const OdDbEntity& entity) const;
    bool Test(const Node& node, const OdDbEntity& entity) const;

    std::vector<Node> m_nodes;
    bool m_valid = true;
};
