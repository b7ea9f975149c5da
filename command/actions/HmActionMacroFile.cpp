/*
 * Turns a tree of action records into an XML macro file and back. Saving lets each record fill its
 * own element, writes the tree out as bytes and merges in what the user had added to the file
 * before it is replaced. Loading limits size and nesting on the raw bytes, then parses, checks the
 * macro's name and builds the records. The nesting of the records is tracked in two variables
 * shared by the whole file, which the loader resets before it reads and checks afterwards, so one
 * load must end before another begins.
 */
#include "command/actions/HmActionMacroFile.h"

#include "command/actions/CHmActionRecordsImpl.h"
#include "drawing/HmUserFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmActionMacroImpl", text);
}

// Commands nest eleven deep at most; a file that nests actions much deeper
// was not written by a recording.
constexpr int kMaxActionDepth = 64;
// The root, the actions, and a selection's interaction and point elements.
constexpr int kMaxElementDepth = kMaxActionDepth + 4;
// A recording of hours of work stays far below this.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// The number of action levels being read at the moment; HmReadActionElements raises it while it
// works through a parent's children.
int g_readDepth = 0;
// Set when actions were left out because they lay below the depth limit. The reader still returns
// a list then, so its caller has to look here to tell a complete tree from a cut one.
bool g_tooDeep = false;

// A null result marks a type the file format does not know, and the reader passes over that
// element.
CHmActionRecordPtr MakeRecord(const QString& type)
{
    if (type == QLatin1String("command"))
        return CHmActionRecordPtr(new CHmUserCommandImpl(), kOdRxObjAttach);
    if (type == QLatin1String("input"))
        return CHmActionRecordPtr(new CHmUserInteractionImpl(), kOdRxObjAttach);
    if (type == QLatin1String("selection"))
        return CHmActionRecordPtr(new CHmUserSelectionImpl(), kOdRxObjAttach);
    if (type == QLatin1String("property"))
        return CHmActionRecordPtr(new CHmPropertyChangedImpl(), kOdRxObjAttach);
    return CHmActionRecordPtr();
}

// Writes the element and its child elements, attributes in a fixed order so
// that saving the same macro twice gives the same file.
void WriteElement(QXmlStreamWriter& writer, const QDomElement& element)
{
    static const QStringList order = {
        QStringLiteral("type"),     QStringLiteral("name"),         QStringLiteral("mode"),
        QStringLiteral("return_status"), QStringLiteral("raw_input"), QStringLiteral("result"),
        QStringLiteral("action_macro"), QStringLiteral("restore_selection"), QStringLiteral("category"),
        QStringLiteral("value"),    QStringLiteral("tag"),          QStringLiteral("data")};
    writer.writeStartElement(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    // Listed names sort by their place in the list, from 0 for "type" to 11 for "data". Unlisted
    // ones share rank 12 and follow in alphabetical order. The sort is needed because the DOM's
    // attribute map promises no order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const qsizetype rankA = order.contains(a) ? order.indexOf(a) : order.size();
        const qsizetype rankB = order.contains(b) ? order.indexOf(b) : order.size();
        return rankA != rankB ? rankA < rankB : a < b;
    });
    for (const QString& name : names)
        writer.writeAttribute(name, element.attribute(name));
    // Only child elements are followed, so a record has to keep its data in attributes or
    // elements; plain text in an element would not reach the file.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        WriteElement(writer, child);
    writer.writeEndElement();
}

} // namespace

bool HmIsValidActionMacroName(const CHmString& name)
{
    const QString& text = name.qstring();
    if (text.isEmpty() || text.contains(QLatin1String("..")))
        return false;
    // With separators and ".." excluded, a single dot remains allowed: "A.B" passes and "A..B"
    // does not.
    for (const QChar ch : text)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control)
            return false;
    return true;
}

bool HmActionMacroFilePath(const CHmString& folder, const CHmString& name, CHmString& path)
{
    path.Empty();
    if (!HmIsValidActionMacroName(name))
        return false;
    // Both paths are made absolute and cleaned the same way, so the comparison below can be one of
    // plain text. Folder "/m/x/.." and name "LINE" give "/m/LINE.am", whose folder "/m" matches.
    const QString cleanFolder = QDir::cleanPath(QDir(folder.qstring()).absolutePath());
    const QString file = QDir::cleanPath(cleanFolder + QLatin1Char('/') + name.qstring() + QLatin1String(".am"));
    // The file must sit in the folder itself.
    if (QFileInfo(file).absolutePath() != cleanFolder)
        return false;
    path = file;
    return true;
}

// Stops at the first record that cannot be saved. Elements appended before it stay under the
// parent, so the caller has to discard the tree on failure.
bool HmWriteActionElements(QDomElement& parent, const CHmActionRecordArray& records, CHmString& problem)
{
    QDomDocument document = parent.ownerDocument();
    for (CHmActionRecordArray::size_type i = 0; i < records.size(); ++i) {
        const auto* saver = dynamic_cast<const CHmActionSaver*>(records[i].get());
        if (!saver)
            continue;
        QDomElement action = document.createElement(QStringLiteral("action"));
        if (!saver->SaveXml(action, problem))
            return false;
        parent.appendChild(action);
    }
    return true;
}

CHmActionRecordArray HmReadActionElements(const QDomElement& parent)
{
    CHmActionRecordArray records;
    // The root's children are read at depth 0, so 64 levels of actions are taken in. A call at
    // depth 64 reads nothing and only notes whether a further level exists; an innermost command
    // without children is therefore no error.
    if (g_readDepth >= kMaxActionDepth) {
        if (!parent.firstChildElement(QStringLiteral("action")).isNull())
            g_tooDeep = true;
        return records;
    }
    ++g_readDepth;
    for (QDomElement action = parent.firstChildElement(QStringLiteral("action")); !action.isNull();
         action = action.nextSiblingElement(QStringLiteral("action"))) {
        CHmActionRecordPtr record = MakeRecord(action.attribute(QStringLiteral("type")));
        auto* saver = dynamic_cast<CHmActionSaver*>(record.get());
        if (!saver)
            continue;
        saver->LoadXml(action);
        records.append(record);
    }
    --g_readDepth;
    return records;
}

// Content is cleared first and is only complete when the result is true. The name is checked
// before anything is built because it goes into the root element.
bool HmActionMacroFileContent(const CHmString& name, const CHmActionRecordArray& records, QByteArray& content,
                              CHmString& problem)
{
    problem.Empty();
    content.clear();
    if (!HmIsValidActionMacroName(name)) {
        problem = Tr("\"%1\" is not a valid action macro name.").arg(name.qstring());
        return false;
    }
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("macro"));
    root.setAttribute(QStringLiteral("name"), name.qstring());
    document.appendChild(root);
    if (!HmWriteActionElements(root, records, problem))
        return false;

    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    WriteElement(writer, root);
    writer.writeEndDocument();
    if (writer.hasError()) {
        problem = Tr("The action macro \"%1\" cannot be written.").arg(name.qstring());
        return false;
    }
    return true;
}

// With keepFrom empty, the additions to keep are taken from the file about to be replaced.
bool HmWriteActionMacroFile(const CHmString& path, const QByteArray& content, CHmString& problem,
                            const QByteArray& known, const CHmString& keepFrom)
{
    problem.Empty();
    const QString folder = QFileInfo(path.qstring()).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem = Tr("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // What the user put in the file that a macro does not hold (comments,
    // elements and attributes of their own) stays.
    QByteArray previous;
    QByteArray written = content;
    const CHmString& source = keepFrom.isEmpty() ? path : keepFrom;
    // When there is no earlier file, or it cannot be read within the size limit, the content goes
    // out unmerged.
    if (HmUserFile::Read(source.qstring(), kMaxFileBytes, previous))
        written = HmUserFile::KeepForeignXml(content, previous, known);
    QString why;
    // Only a refusal is an error; any other outcome of the save counts as success.
    if (HmUserFile::Save(path.qstring(), written, &why) == HmUserFile::Saved::kRefused) {
        problem = Tr("The action macro file \"%1\" cannot be written: %2")
                      .arg(QDir::toNativeSeparators(path.qstring()), why);
        return false;
    }
    return true;
}

// Passes neither known content nor another source file, so the merge works with the target file
// alone.
bool HmSaveActionMacroFile(const CHmString& path, const CHmString& name, const CHmActionRecordArray& records,
                           CHmString& problem)
{
    QByteArray content;
    return HmActionMacroFileContent(name, records, content, problem) && HmWriteActionMacroFile(path, content, problem);
}

// Name and records are assigned at the very end, so a failed load leaves the caller's values as
// they were.
bool HmLoadActionMacroFile(const CHmString& path, CHmString& name, CHmActionRecordArray& records,
                           CHmString& problem)
{
    problem.Empty();
    QByteArray content;
    QString why;
    if (!HmUserFile::Read(path.qstring(), kMaxFileBytes, content, &why)) {
        problem = Tr("The action macro file \"%1\" cannot be opened: %2")
                      .arg(QDir::toNativeSeparators(path.qstring()), why);
        return false;
    }
    // Bounded before the tree is built: parsing a file nested a hundred
    // thousand deep would stall the start for minutes.
    why = HmUserFile::XmlNestingRefusal(content, kMaxElementDepth, path.qstring());
    if (!why.isEmpty()) {
        problem = why;
        return false;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(content, true, &error, &line)) {
        problem = Tr("The action macro file \"%1\" cannot be read: %2 (line %3).")
                      .arg(QDir::toNativeSeparators(path.qstring()), error)
                      .arg(line);
        return false;
    }
    const QDomElement root = document.documentElement();
    const CHmString fileName = root.attribute(QStringLiteral("name"));
    if (!HmIsValidActionMacroName(fileName)) {
        problem = Tr("The action macro file \"%1\" names its macro \"%2\", which is not a valid name.")
                      .arg(QDir::toNativeSeparators(path.qstring()), fileName.qstring());
        return false;
    }
    // Reset for each load, because an exception during an earlier one could have left the depth
    // raised.
    g_readDepth = 0;
    g_tooDeep = false;
    CHmActionRecordArray read = HmReadActionElements(root);
    if (g_tooDeep) {
        problem = Tr("The action macro file \"%1\" nests its actions too deeply.")
                      .arg(QDir::toNativeSeparators(path.qstring()));
        return false;
    }
    name = fileName;
    records = read;
    return true;
}
