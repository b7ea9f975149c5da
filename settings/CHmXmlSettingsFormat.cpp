#include "settings/CHmXmlSettingsFormat.h"

#include "kernel/CHmIncrementalTimer.h"
#include "settings/CHmSettingsHost.h"
#include "drawing/HmUserFile.h"

#include <QCoreApplication>
#include <QDir>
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
    std::set<QString> emptyReported;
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

// Remembers an empty file reported; true the first time.
bool MarkEmptyReported(const QString& path)
{
    FormatState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.emptyReported.insert(path).second;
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

// The limits past which a file is no settings file: the reader refuses it
// as it refuses one that does not parse. Settings nest a few levels and
// profiles stay well below a megabyte.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr int kMaxDepth = 64;

// True when text converted to an integer type does not spell the number it
// became: the conversion cut a number past the type's range ("4294967296"
// as a short becomes 0).
bool LosesTheNumber(const QVariant& text, const QVariant& converted)
{
    switch (converted.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const QString spelled = text.toString().trimmed();
        const QString number = converted.toString();
        return spelled != number && spelled != QLatin1Char('+') + number;
    }
    default:
        return false;
    }
}

class SettingsReader
{
public:
    explicit SettingsReader(const QByteArray& content)
        : m_xml(content),
          // The keys of a file repeat the names of their groups: a sound file
          // never spells out many times its own size.
          m_keyBudget(16 * qint64(content.size()) + 1024 * 1024)
    {
        m_xml.setNamespaceProcessing(false);
        m_spellings.push_back(Spelling {});
    }

    bool Read()
    {
        if (!m_xml.readNextStartElement())
            return false;
        ReadElement(0);
        // Whatever follows the root must still be well-formed.
        while (!m_xml.atEnd() && !m_xml.hasError())
            m_xml.readNext();
        return !m_xml.hasError();
    }

    const QSettings::SettingsMap& Map() const { return m_map; }
    const QXmlStreamReader& Xml() const { return m_xml; }

private:
    // The names met below one path: keys met again in another letter case
    // take the spelling met first, so the store sees one key, as the writer
    // would have made one element. Each name is kept once, under its parent,
    // so the memory grows with the file and not with the length of its paths.
    struct Spelling
    {
        QString name;
        QHash<QString, int> children; // case-folded name -> index in m_spellings
    };

    // Enters the child of that name below the spelling, appending its segment
    // to the current path; returns the child's spelling.
    int EnterChild(int parent, const QString& name)
    {
        const QString folded = name.toCaseFolded();
        int child = 0;
        const auto known = m_spellings[parent].children.constFind(folded);
        if (known != m_spellings[parent].children.constEnd()) {
            child = *known;
        } else {
            child = int(m_spellings.size());
            m_spellings.push_back(Spelling {name, {}});
            m_spellings[parent].children.insert(folded, child);
        }
        if (!m_path.isEmpty())
            m_path += QLatin1Char('/');
        m_path += m_spellings[child].name;
        return child;
    }

    void ReadChildren(int spelling, QVariantList* list)
    {
        while (!m_xml.hasError() && m_xml.readNextStartElement()) {
            const qsizetype length = m_path.size();
            const int child = EnterChild(spelling, m_xml.attributes().value(kNameAttribute).toString());
            ReadElement(child);
            if (list) {
                const auto stored = m_map.constFind(m_path);
                if (stored != m_map.constEnd())
                    list->append(*stored);
            }
            m_path.truncate(length);
        }
    }

    // Reads the element at the reader's position up to its end tag.
    void ReadElement(int spelling)
    {
        // A file nested deeper than any settings file is refused before it
        // can exhaust the stack.
        if (m_depth >= kMaxDepth) {
            m_xml.raiseError(QCoreApplication::translate("CHmSettingsImpl", "elements nested too deep"));
            return;
        }
        ++m_depth;
        ReadElementContent(spelling);
        --m_depth;
    }

    void ReadElementContent(int spelling)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(kTypeAttribute)) {
            ReadChildren(spelling, nullptr);
            return;
        }
        const QByteArray typeName = attributes.value(kTypeAttribute).toLatin1();
        const QMetaType type = QMetaType::fromName(typeName);
        QVariant value;
        if (typeName == kListTypeName) {
            QVariantList list;
            ReadChildren(spelling, &list);
            value = list;
        } else {
            if (typeName == kBytesTypeName)
                value = QByteArray::fromBase64(attributes.value(kValueAttribute).toLatin1());
            else
                value = attributes.value(kValueAttribute).toString();
            // A key may also lead other keys ("A" beside "A/B"); their
            // elements sit inside this one.
            ReadChildren(spelling, nullptr);
        }
        // A text that is no value of its type (a "short" of 4294967296)
        // stays text, so whoever reads it can tell what the file held.
        if (type.isValid() && value.metaType() != type && value.canConvert(type)) {
            QVariant converted = value;
            if (converted.convert(type) && !LosesTheNumber(value, converted))
                value = converted;
        }
        if (m_path.isEmpty() || m_xml.hasError())
            return;
        m_keyBudget -= m_path.size();
        if (m_keyBudget < 0) {
            m_xml.raiseError(QCoreApplication::translate("CHmSettingsImpl", "key paths too long"));
            return;
        }
        m_map.insert(m_path, value);
    }

    QXmlStreamReader m_xml;
    QSettings::SettingsMap m_map;
    std::vector<Spelling> m_spellings;
    // The path of the element being read, segments in their first spelling.
    QString m_path;
    qint64 m_keyBudget;
    int m_depth = 0;
};

void ReportUnreadable(const QString& path, const QString& reason, qint64 line, qint64 column)
{
    const QString message =
        QCoreApplication::translate(
            "CHmSettingsImpl",
            "The settings file \"%1\" cannot be read (%2, line %3, column %4). "
            "It is kept as it is, and settings changed now are not saved to it.")
            .arg(path, reason)
            .arg(line)
            .arg(column);
    GetSettingsHost().ReportSettingsFileProblem(message);
}

void ReportEmpty(const QString& path)
{
    const QString copy = HmUserFile::KeepUnreadableCopy(path);
    const QString message =
        copy.isEmpty()
            ? QCoreApplication::translate("CHmSettingsImpl",
                                          "The settings file \"%1\" is empty: the settings it held are lost, "
                                          "and the defaults are used. No copy of it could be kept.")
                  .arg(QDir::toNativeSeparators(path))
            : QCoreApplication::translate("CHmSettingsImpl",
                                          "The settings file \"%1\" is empty: the settings it held are lost, "
                                          "and the defaults are used. A copy of it is kept as \"%2\".")
                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(copy));
    GetSettingsHost().ReportSettingsFileProblem(message);
}

void ReportUnreadable(const QString& path, const QXmlStreamReader& xml)
{
    const QString reason = xml.hasError()
                               ? xml.errorString()
                               : QCoreApplication::translate("CHmSettingsImpl", "no root element");
    ReportUnreadable(path, reason, xml.lineNumber(), xml.columnNumber());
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
    // No settings file comes near this size; the rest is not read at all.
    const QByteArray content = device.read(kMaxFileBytes + 1);
    if (content.size() > kMaxFileBytes) {
        if (!path.isEmpty() && MarkUnreadable(path))
            ReportUnreadable(path, QCoreApplication::translate("CHmSettingsImpl", "the file is too large"), 0, 0);
        return false;
    }

    // An empty file holds no settings: those it held are lost already (a
    // write cut short, a full disk). The user hears of it once, and a copy
    // is kept beside it before the defaults are written in its place.
    if (IsBlankText(content)) {
        if (!path.isEmpty()) {
            MarkReadable(path);
            ReportEmptySettingsFile(path);
        }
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

void ReportEmptySettingsFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (MarkEmptyReported(absolute))
        ReportEmpty(absolute);
}

void ReportUnusableSettingsFile(const QString& path, const QString& reason)
{
    static std::mutex mutex;
    static std::set<QString> reported;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!reported.insert(QFileInfo(path).absoluteFilePath()).second)
            return;
    }
    GetSettingsHost().ReportSettingsFileProblem(
        QCoreApplication::translate("CHmSettingsImpl",
                                    "The settings file \"%1\" is not used: %2 Settings changed now are not saved.")
            .arg(QDir::toNativeSeparators(path), reason));
}

bool WriteXmlSettingsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    CHmIncrementalTimerHelper timer("WriteXmlFile", true, true, false);
    const QString path = FilePathOf(device);
    // The name may have become a link or a pipe since the store opened it.
    const QString refusal = path.isEmpty() ? QString() : HmUserFile::WriteRefusal(path);
    if (!refusal.isEmpty()) {
        ReportUnusableSettingsFile(path, refusal);
        return false;
    }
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
