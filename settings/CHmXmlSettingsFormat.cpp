#include "settings/CHmXmlSettingsFormat.h"

#include "kernel/CHmIncrementalTimer.h"
#include "settings/CHmSettingsHost.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QMetaType>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <mutex>
#include <set>
#include <vector>

namespace {

const QString kRootTag = QStringLiteral("settings");
const QString kGroupTag = QStringLiteral("group");
const QString kSettingTag = QStringLiteral("setting");
const QString kNameAttribute = QStringLiteral("name");
const QString kTypeAttribute = QStringLiteral("type");
const QString kValueAttribute = QStringLiteral("value");
const QString kListElementPrefix = QStringLiteral("list_element_");
const char* const kListTypeName = "QVariantList";
const char* const kBytesTypeName = "QByteArray";

struct FormatState
{
    std::mutex mutex;
    QSettings::Format format = QSettings::NativeFormat;
    bool registered = false;
    std::set<QString> unreadable;
};

FormatState& State()
{
    static FormatState state;
    return state;
}

QString FilePathOf(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (!file || file->fileName().isEmpty())
        return QString();
    return QFileInfo(file->fileName()).absoluteFilePath();
}

// Remembers a file that does not parse; true when it was not known yet, so
// the user hears of it once.
bool MarkUnreadable(const QString& path)
{
    FormatState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.unreadable.insert(path).second;
}

void MarkReadable(const QString& path)
{
    FormatState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.unreadable.erase(path);
}

bool IsBlankText(const QByteArray& content)
{
    for (char c : content)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// Characters that XML 1.0 cannot carry at all, not even as references, are
// dropped, so that whatever a caller stores the file still parses.
QString XmlSafe(const QString& text)
{
    auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
               || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    };
    bool clean = true;
    for (QChar c : text)
        if (c.isSurrogate() || !allowed(c.unicode())) {
            clean = false;
            break;
        }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    const auto ucs4 = text.toUcs4();
    for (char32_t c : ucs4)
        if (allowed(c) && !(c >= 0xD800 && c <= 0xDFFF))
            out += QString::fromUcs4(&c, 1);
    return out;
}

// ---------------------------------------------------------------- writing

// One element of the file being written. Children are found by name without
// regard to case, whatever their tag, so keys that share leading segments
// share elements.
struct Node
{
    QString tag;
    QString name;
    QString type;
    QString value;
    bool hasType = false;
    bool hasValue = false;
    std::vector<Node> children;
    QHash<QString, size_t> index; // case-folded name -> position in children

    Node& Child(const QString& childName, const QString& tagWhenNew)
    {
        const QString folded = childName.toCaseFolded();
        const auto found = index.constFind(folded);
        if (found != index.constEnd())
            return children[*found];
        index.insert(folded, children.size());
        children.push_back(Node {tagWhenNew, childName, {}, {}, false, false, {}, {}});
        return children.back();
    }
};

void AddSetting(Node& parent, const QString& path, const QVariant& value)
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return;
    Node* current = &parent;
    for (qsizetype i = 0; i < segments.size(); ++i)
        current = &current->Child(segments[i], i + 1 < segments.size() ? kGroupTag : kSettingTag);

    const char* typeName = value.typeName();
    current->type = QString::fromLatin1(typeName ? typeName : "");
    current->hasType = true;
    if (value.metaType().id() == QMetaType::QVariantList) {
        current->hasValue = false;
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            AddSetting(*current, kListElementPrefix + QString::number(i), list[i]);
    } else if (value.metaType().id() == QMetaType::QByteArray) {
        current->value = QString::fromLatin1(value.toByteArray().toBase64());
        current->hasValue = true;
    } else {
        current->value = XmlSafe(value.toString());
        current->hasValue = true;
    }
}

void WriteNode(QXmlStreamWriter& writer, const Node& node)
{
    writer.writeStartElement(node.tag);
    if (!node.name.isNull())
        writer.writeAttribute(kNameAttribute, XmlSafe(node.name));
    if (node.hasType)
        writer.writeAttribute(kTypeAttribute, node.type);
    if (node.hasValue)
        writer.writeAttribute(kValueAttribute, node.value);
    for (const Node& child : node.children)
        WriteNode(writer, child);
    writer.writeEndElement();
}

// ---------------------------------------------------------------- reading

class SettingsReader
{
public:
    explicit SettingsReader(const QByteArray& content) : m_xml(content)
    {
        m_xml.setNamespaceProcessing(false);
    }

    bool Read()
    {
        if (!m_xml.readNextStartElement())
            return false;
        ReadElement(QString());
        // Whatever follows the root must still be well-formed.
        while (!m_xml.atEnd())
            m_xml.readNext();
        return !m_xml.hasError();
    }

    const QSettings::SettingsMap& Map() const { return m_map; }
    const QXmlStreamReader& Xml() const { return m_xml; }

private:
    // Keys met again in another letter case take the spelling met first, so
    // the store sees one key, as the writer would have made one element.
    QString ChildPath(const QString& path, const QString& name)
    {
        const QString child = path.isEmpty() ? name : path + QLatin1Char('/') + name;
        const QString folded = child.toCaseFolded();
        const auto known = m_spelling.constFind(folded);
        if (known != m_spelling.constEnd())
            return *known;
        m_spelling.insert(folded, child);
        return child;
    }

    void ReadChildren(const QString& path, QVariantList* list)
    {
        while (m_xml.readNextStartElement()) {
            const QString childPath =
                ChildPath(path, m_xml.attributes().value(kNameAttribute).toString());
            ReadElement(childPath);
            if (list) {
                const auto stored = m_map.constFind(childPath);
                if (stored != m_map.constEnd())
                    list->append(*stored);
            }
        }
    }

    // Reads the element at the reader's position up to its end tag.
    void ReadElement(const QString& path)
    {
        // Settings nest a few levels; a file nested thousands deep is no
        // settings file and must not exhaust the stack.
        if (m_depth >= kMaxDepth) {
            m_xml.raiseError(QCoreApplication::translate("CHmSettingsImpl", "elements nested too deep"));
            return;
        }
        ++m_depth;
        ReadElementContent(path);
        --m_depth;
    }

    void ReadElementContent(const QString& path)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(kTypeAttribute)) {
            ReadChildren(path, nullptr);
            return;
        }
        const QByteArray typeName = attributes.value(kTypeAttribute).toLatin1();
        const QMetaType type = QMetaType::fromName(typeName);
        QVariant value;
        if (typeName == kListTypeName) {
            QVariantList list;
            ReadChildren(path, &list);
            value = list;
        } else {
            if (typeName == kBytesTypeName)
                value = QByteArray::fromBase64(attributes.value(kValueAttribute).toLatin1());
            else
                value = attributes.value(kValueAttribute).toString();
            // A key may also lead other keys ("A" beside "A/B"); their
            // elements sit inside this one.
            ReadChildren(path, nullptr);
        }
        if (type.isValid() && value.metaType() != type && value.canConvert(type))
            value.convert(type);
        if (!path.isEmpty())
            m_map.insert(path, value);
    }

    static constexpr int kMaxDepth = 256;

    QXmlStreamReader m_xml;
    QSettings::SettingsMap m_map;
    QHash<QString, QString> m_spelling;
    int m_depth = 0;
};

void ReportUnreadable(const QString& path, const QXmlStreamReader& xml)
{
    const QString reason = xml.hasError()
                               ? xml.errorString()
                               : QCoreApplication::translate("CHmSettingsImpl", "no root element");
    const QString message =
        QCoreApplication::translate(
            "CHmSettingsImpl",
            "The settings file \"%1\" cannot be read (%2, line %3, column %4). "
            "It is kept as it is, and settings changed now are not saved to it.")
            .arg(path, reason)
            .arg(xml.lineNumber())
            .arg(xml.columnNumber());
    GetSettingsHost().ReportSettingsFileProblem(message);
}

} // namespace

QSettings::Format RegisterXmlSettingsFormat()
{
    FormatState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.registered) {
        state.format = QSettings::registerFormat(QStringLiteral("xml"), ReadXmlSettingsFile,
                                                 WriteXmlSettingsFile, Qt::CaseInsensitive);
        state.registered = true;
    }
    return state.format;
}

QSettings::Format GetXmlSettingsFormat()
{
    FormatState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.format;
}

bool IsUnreadableSettingsFile(const QString& path)
{
    FormatState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.unreadable.count(QFileInfo(path).absoluteFilePath()) != 0;
}

bool ReadXmlSettingsFile(QIODevice& device, QSettings::SettingsMap& map)
{
    CHmIncrementalTimerHelper timer("ReadXmlFile", true, true, false);
    const QString path = FilePathOf(device);
    const QByteArray content = device.readAll();

    // An empty file holds no settings but loses nothing when written over.
    if (IsBlankText(content)) {
        if (!path.isEmpty())
            MarkReadable(path);
        return false;
    }

    SettingsReader reader(content);
    if (!reader.Read()) {
        if (!path.isEmpty() && MarkUnreadable(path))
            ReportUnreadable(path, reader.Xml());
        return false;
    }
    if (!path.isEmpty())
        MarkReadable(path);
    for (auto it = reader.Map().constBegin(); it != reader.Map().constEnd(); ++it)
        map.insert(it.key(), it.value());
    return true;
}

bool WriteXmlSettingsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    CHmIncrementalTimerHelper timer("WriteXmlFile", true, true, false);
    const QString path = FilePathOf(device);
    if (!path.isEmpty() && IsUnreadableSettingsFile(path)) {
        if (QFileInfo::exists(path))
            return false;
        MarkReadable(path); // removed meanwhile: nothing left to keep
    }

    Node root {kRootTag, QString(), {}, {}, false, false, {}, {}};
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        AddSetting(root, it.key(), it.value());

    QXmlStreamWriter writer(&device);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    WriteNode(writer, root);
    writer.writeEndDocument();
    return !writer.hasError();
}
