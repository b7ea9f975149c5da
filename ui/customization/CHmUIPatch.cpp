/*
 * Serializes trees of patch records, and for string lists both works out the difference between
 * two lists and replays it from the parsed section onto a list.
 */
#include "ui/customization/CHmUIPatch.h"

#include <QXmlStreamWriter>

void CHmUIPatchRecord::Write(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(name);
    for (const auto& [key, value] : attributes)
        writer.writeAttribute(key, value);
    if (item)
        item(writer);
    for (const CHmUIPatchRecord& child : children)
        child.Write(writer);
    writer.writeEndElement();
}

bool CHmUIWriteStringListPatch(CHmUIPatchRecord& section, const QStringList& current, const QStringList& older)
{
    QStringList unmatched = older;
    const size_t before = section.children.size();
    for (const QString& entry : current) {
        // Each match uses up one older entry, so duplicates count: current {A, A} against older
        // {A} leaves one "added" A. A mere change of order yields no record.
        if (unmatched.removeOne(entry))
            continue;
        section.children.push_back(CHmUIPatchRecord {QStringLiteral("added"), {}, {}, {}});
        section.children.back().Set(QStringLiteral("value"), entry);
    }
    for (const QString& entry : unmatched) {
        section.children.push_back(CHmUIPatchRecord {QStringLiteral("removed"), {}, {}, {}});
        section.children.back().Set(QStringLiteral("value"), entry);
    }
    return section.children.size() != before;
}

std::vector<QDomElement> CHmUIChildren(const QDomElement& parent, const QString& tag)
{
    std::vector<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        children.push_back(child);
    return children;
}

void CHmUIApplyStringListPatch(const QDomElement& section, QStringList& list)
{
    // One occurrence goes per "removed" record, and added entries land at the end, so applying a
    // patch restores which strings are present and how often, not their order.
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("removed")))
        list.removeOne(record.attribute(QStringLiteral("value")));
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("added")))
        list.append(record.attribute(QStringLiteral("value")));
}
