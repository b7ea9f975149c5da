#pragma once

// Patch records built in memory and written in one go, so a record is
// written only once it is known to carry a difference.

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QXmlStreamWriter;

struct CHmUIPatchRecord
{
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<CHmUIPatchRecord> children;
    // Writes the complete item element of an "added" record.
    std::function<void(QXmlStreamWriter&)> item;

    CHmUIPatchRecord& Set(const QString& key, const QString& value)
    {
        attributes.emplace_back(key, value);
        return *this;
    }
    void Write(QXmlStreamWriter& writer) const;
};

// The string-list records ("added", "removed" with "value") of new against
// old; true when any was made.
bool CHmUIWriteStringListPatch(CHmUIPatchRecord& section, const QStringList& current, const QStringList& older);
void CHmUIApplyStringListPatch(const QDomElement& section, QStringList& list);

// The children of an element with a tag name, in order.
std::vector<QDomElement> CHmUIChildren(const QDomElement& parent, const QString& tag);
