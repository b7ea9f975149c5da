#include "drawing/HmUserFile.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace HmUserFile {

namespace {

// An XML tree as read, attributes in their order, comments and text kept.
struct Node
{
    enum class Kind { kElement, kComment, kText, kInstruction };
    Kind kind = Kind::kElement;
    QString name; // an element's name, an instruction's target
    QXmlStreamAttributes attributes;
    QString text;
    std::vector<Node> children;
};

bool IsBlank(const Node& node)
{
    return node.kind == Node::Kind::kText && node.text.trimmed().isEmpty();
}

// A writer's indentation: blanks that begin a new line.
bool IsIndentation(const Node& node)
{
    return IsBlank(node) && node.text.contains(QLatin1Char('\n'));
}

// Indentation between elements is no content; blanks are content where they
// are all an element holds, where they stand among text, where they break no
// line, and where the element asks for its blanks to be kept (xml:space).
void DropIndentation(Node& element, bool preserve)
{
    const bool text = std::any_of(element.children.begin(), element.children.end(),
                                  [](const Node& child) { return child.kind == Node::Kind::kText && !IsBlank(child); });
    const bool onlyText = std::all_of(element.children.begin(), element.children.end(),
                                      [](const Node& child) { return child.kind == Node::Kind::kText; });
    if (preserve || text || onlyText)
        return;
    element.children.erase(std::remove_if(element.children.begin(), element.children.end(), IsIndentation),
                           element.children.end());
}

// The whole document: its children are the comments and instructions around
// the root, and the root. Nothing when the content does not parse.
std::optional<Node> Parse(const QByteArray& content)
{
    QXmlStreamReader reader(content);
    reader.setNamespaceProcessing(false);
    Node document;
    std::vector<Node*> open{&document};
    std::vector<bool> preserve{false};
    const auto add = [&open](Node::Kind kind, const QString& name, const QString& text) {
        Node node;
        node.kind = kind;
        node.name = name;
        node.text = text;
        open.back()->children.push_back(std::move(node));
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Node element;
            element.name = reader.name().toString();
            element.attributes = reader.attributes();
            const QStringView space = element.attributes.value(QLatin1String("xml:space"));
            preserve.push_back(space.isNull() ? preserve.back() : space == QLatin1String("preserve"));
            open.back()->children.push_back(std::move(element));
            open.push_back(&open.back()->children.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            DropIndentation(*open.back(), preserve.back());
            preserve.pop_back();
            open.pop_back();
            break;
        case QXmlStreamReader::Comment:
            add(Node::Kind::kComment, QString(), reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            add(Node::Kind::kInstruction, reader.processingInstructionTarget().toString(),
                reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::Characters:
            // Outside the root only blanks can stand: they are layout.
            if (open.size() > 1)
                add(Node::Kind::kText, QString(), reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return document;
}

// What the program writes: the element names it uses, and the attribute
// names it uses on each.
struct Vocabulary
{
    QSet<QString> elements;
    // Elements in which the program writes text of its own.
    QSet<QString> holdingText;
    std::map<QString, QSet<QString>> attributes;

    void Learn(const Node& node)
    {
        if (node.kind != Node::Kind::kElement)
            return;
        elements.insert(node.name);
        for (const QXmlStreamAttribute& attribute : node.attributes)
            attributes[node.name].insert(attribute.qualifiedName().toString());
        for (const Node& child : node.children) {
            if (child.kind == Node::Kind::kText)
                holdingText.insert(node.name);
            Learn(child);
        }
    }
    bool KnowsAttribute(const QString& element, const QString& attribute) const
    {
        const auto found = attributes.find(element);
        return found != attributes.end() && found->second.contains(attribute);
    }
};

// What tells an element from its siblings of the same name.
QString Identity(const Node& node)
{
    for (const char* name : {"uid", "UID", "id", "name", "file_name"})
        if (node.attributes.hasAttribute(QLatin1String(name)))
            return node.name + QLatin1Char('\x1f') + node.attributes.value(QLatin1String(name)).toString();
    return node.name;
}

// For each child of `from`, the index of its counterpart among `to`'s
// children: the same identity, the same occurrence of it; -1 for none.
std::vector<int> Counterparts(const Node& from, const Node& to, bool isDocument)
{
    std::map<QString, std::vector<int>> byIdentity;
    for (size_t i = 0; i < to.children.size(); ++i)
        if (to.children[i].kind == Node::Kind::kElement)
            byIdentity[isDocument ? to.children[i].name : Identity(to.children[i])].push_back(int(i));
    std::map<QString, size_t> seen;
    std::vector<int> result(from.children.size(), -1);
    for (size_t i = 0; i < from.children.size(); ++i) {
        const Node& child = from.children[i];
        if (child.kind != Node::Kind::kElement)
            continue;
        // The root stays the root whatever its name attribute became.
        const QString identity = isDocument ? child.name : Identity(child);
        const auto found = byIdentity.find(identity);
        const size_t occurrence = seen[identity]++;
        if (found != byIdentity.end() && occurrence < found->second.size())
            result[i] = found->second[occurrence];
    }
    return result;
}

// Whether a child of old is something the program does not understand: a
// comment or an instruction; text in an element the program writes no text
// in; an element of a name it never writes, or one it did not take in when
// it read the file (with all it holds). An element it took in and no longer
// writes was removed by the program.
// Counterpart marks beside indices: none, or understood without one.
constexpr int kNotRead = -1;
constexpr int kUnderstood = -2;

bool IsForeign(const Node& child, const Node& parent, const Vocabulary& known, bool understood)
{
    switch (child.kind) {
    case Node::Kind::kComment:
    case Node::Kind::kInstruction:
        return true;
    case Node::Kind::kText:
        return !known.holdingText.contains(parent.name);
    case Node::Kind::kElement:
        return !understood || !known.elements.contains(child.name);
    }
    return false;
}

// Carries what `old` holds beyond the program's understanding into `fresh`;
// `read` is old's counterpart in what the program took in when it read the
// file, when that is known. Returns whether anything was carried.
bool Keep(Node& fresh, const Node& old, const Node* read, const Vocabulary& known, bool isDocument)
{
    bool kept = false;
    if (!isDocument)
        for (const QXmlStreamAttribute& attribute : old.attributes) {
            const QString name = attribute.qualifiedName().toString();
            if (!fresh.attributes.hasAttribute(name) && !known.KnowsAttribute(old.name, name)) {
                fresh.attributes.append(attribute);
                kept = true;
            }
        }
    const std::vector<int> counterparts = Counterparts(old, fresh, isDocument);
    std::vector<int> wasRead = read ? Counterparts(old, *read, isDocument) : std::vector<int>();
    if (read) {
        // Where the program took in as many elements of a name as the file
        // holds, it understood them all, whatever values it wrote them with.
        std::map<QString, int> held, taken;
        for (const Node& child : old.children)
            held[child.name] += child.kind == Node::Kind::kElement;
        for (const Node& child : read->children)
            taken[child.name] += child.kind == Node::Kind::kElement;
        for (size_t i = 0; i < old.children.size(); ++i)
            if (wasRead[i] < 0 && old.children[i].kind == Node::Kind::kElement
                && held[old.children[i].name] == taken[old.children[i].name])
                wasRead[i] = kUnderstood;
    }
    // Each foreign child goes after the counterpart of the nearest known
    // sibling before it in the old file, or first; counted from the end so
    // the indices stay valid.
    std::vector<std::pair<int, const Node*>> placed; // insert before index, node
    int anchor = 0;
    for (size_t i = 0; i < old.children.size(); ++i) {
        if (counterparts[i] >= 0)
            anchor = counterparts[i] + 1;
        else if (IsForeign(old.children[i], old, known, !read || wasRead[i] != kNotRead))
            placed.emplace_back(anchor, &old.children[i]);
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The recursion first, while the indices are the fresh ones.
    for (size_t i = 0; i < old.children.size(); ++i)
        if (counterparts[i] >= 0) {
            const Node* readChild = read && wasRead[i] >= 0 ? &read->children[size_t(wasRead[i])] : nullptr;
            kept = Keep(fresh.children[size_t(counterparts[i])], old.children[i], readChild, known, false) || kept;
        }
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        // Several before the same index keep their order: the later ones
        // went in first.
        fresh.children.insert(fresh.children.begin() + it->first, *it->second);
        kept = true;
    }
    return kept;
}

void Write(QXmlStreamWriter& writer, const Node& node)
{
    switch (node.kind) {
    case Node::Kind::kComment:
        writer.writeComment(node.text);
        return;
    case Node::Kind::kText:
        writer.writeCharacters(node.text);
        return;
    case Node::Kind::kInstruction:
        writer.writeProcessingInstruction(node.name, node.text);
        return;
    case Node::Kind::kElement:
        break;
    }
    writer.writeStartElement(node.name);
    writer.writeAttributes(node.attributes);
    // Text among elements is written as it stood: indenting would add to it.
    const bool mixed = writer.autoFormatting()
                       && std::any_of(node.children.begin(), node.children.end(),
                                      [](const Node& child) { return child.kind == Node::Kind::kText; });
    if (mixed)
        writer.setAutoFormatting(false);
    for (const Node& child : node.children)
        Write(writer, child);
    writer.writeEndElement();
    if (mixed)
        writer.setAutoFormatting(true);
}

} // namespace

QByteArray KeepForeignXml(const QByteArray& content, const QByteArray& previous, const QByteArray& known)
{
    if (previous.isEmpty() || content.isEmpty())
        return content;
    const std::optional<Node> old = Parse(previous);
    std::optional<Node> fresh = Parse(content);
    if (!old || !fresh)
        return content;
    Vocabulary vocabulary;
    const std::optional<Node> understood = Parse(known);
    if (understood)
        for (const Node& child : understood->children)
            vocabulary.Learn(child);
    for (Node& child : fresh->children)
        vocabulary.Learn(child);
    if (!Keep(*fresh, *old, understood ? &*understood : nullptr, vocabulary, true))
        return content;
    QByteArray merged;
    QXmlStreamWriter writer(&merged);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    for (const Node& child : fresh->children)
        Write(writer, child);
    writer.writeEndDocument();
    return writer.hasError() ? content : merged;
}

} // namespace HmUserFile
