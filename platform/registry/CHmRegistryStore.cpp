/*
 * Keeps a tree of named keys and typed values for each root in a JSON file. A call that reads or
 * changes keys finds the root's file, loads the whole tree, goes down the path and, after a
 * change, writes the whole file back. No tree is kept between calls; the store holds only its two
 * folder names. Reads descend with Walk and changes with Edit, and both match names through
 * StoredName. Values are a type number plus raw bytes, encoded by the static builders and decoded
 * by the To functions.
 */
#include "registry/CHmRegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>
#include <functional>

namespace {

// These four words are the file format: a node is {"keys": {name: node}, "values": {name: {"type":
// n, "data": base64}}}. With another spelling, existing files would load but seem empty.
const QString kKeys = QStringLiteral("keys");
const QString kValues = QStringLiteral("values");
const QString kType = QStringLiteral("type");
const QString kData = QStringLiteral("data");

// Empty parts are dropped, so "\a\\b\" gives a, b and an empty path gives no steps, which means
// the root. No step is ever empty, so an empty StoredName result for a step can only mean a
// missing key.
QStringList Steps(const QString& key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The stored spelling of a name in a map, matched without regard to case.
QString StoredName(const QJsonObject& map, const QString& name)
{
    // QJsonObject looks names up by exact case, hence the scan.
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    // Empty means not found, but it is also the name of a default value, so callers looking for
    // values must tell the two apart.
    return QString();
}

// A root's tree; false when its file exists but does not parse (nothing is
// read from it, and it is never written over).
bool Load(const QString& file, QJsonObject& tree)
{
    tree = QJsonObject();
    QFile in(file);
    // A root without a file is an empty tree, not an error; the first change creates the file.
    if (!in.exists())
        return true;
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    tree = document.object();
    return true;
}

bool Save(const QString& file, const QJsonObject& tree)
{
    // QSaveFile does not create folders, so the path has to exist before it opens.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(tree).toJson(QJsonDocument::Indented);
    // The bytes go to a temporary file that replaces the real one only in commit. After a short
    // write commit is skipped and the old file stays as it was.
    return out.write(bytes) == bytes.size() && out.commit();
}

// The node at the path, or false when a key on the way is missing.
bool Walk(const QJsonObject& tree, const QStringList& steps, QJsonObject& node)
{
    node = tree;
    for (const QString& step : steps) {
        // A node without "keys" yields an empty object here, so a leaf needs no special case.
        const QJsonObject keys = node.value(kKeys).toObject();
        const QString stored = StoredName(keys, step);
        if (stored.isEmpty())
            return false;
        node = keys.value(stored).toObject();
    }
    return true;
}

// Runs edit on the node at the path (made on the way when create is set) and
// puts the changed nodes back; false when a key is missing or edit refuses.
bool Edit(QJsonObject& node, const QStringList& steps, int at, bool create,
          const std::function<bool(QJsonObject&)>& edit)
{
    if (at == steps.size())
        return edit(node);
    // QJsonObject hands out copies, so each level edits its copy and puts it back on return. For
    // a\b the edit runs on b, then b goes into a's keys and a into the root's.
    QJsonObject keys = node.value(kKeys).toObject();
    QString stored = StoredName(keys, steps[at]);
    if (stored.isEmpty()) {
        if (!create)
            return false;
        stored = steps[at];
    }
    QJsonObject child = keys.value(stored).toObject();
    // Returning before the inserts leaves this node unchanged, so keys made on the way to a
    // refused edit vanish with their copies.
    if (!Edit(child, steps, at + 1, create, edit))
        return false;
    keys.insert(stored, child);
    node.insert(kKeys, keys);
    return true;
}

// Low byte first on any host, then a two-byte zero: "A" becomes 41 00 00 00.
QByteArray Utf16(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xff)).append(char(unit >> 8));
    }
    return bytes.append(2, '\0');
}

} // namespace

// ---- values ---------------------------------------------------------------

CHmRegistryValue CHmRegistryValue::Text(const QString& text, uint32_t type)
{
    return {type, Utf16(text)};
}

CHmRegistryValue CHmRegistryValue::Dword(uint32_t value, bool bigEndian)
{
    QByteArray bytes(4, '\0');
    // The number 1 is stored as 00 00 00 01 in big-endian form and as 01 00 00 00 otherwise; the
    // type records which.
    if (bigEndian)
        qToBigEndian(value, bytes.data());
    else
        qToLittleEndian(value, bytes.data());
    return {bigEndian ? uint32_t(kRegDwordBigEndian) : uint32_t(kRegDword), bytes};
}

CHmRegistryValue CHmRegistryValue::Qword(int64_t value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return {kRegQword, bytes};
}

CHmRegistryValue CHmRegistryValue::Multi(const QStringList& texts)
{
    QByteArray bytes;
    // An empty text would read back as the end of the list, so it is left out: "a", "", "b" is
    // stored as a, zero, b, zero and a closing zero.
    for (const QString& text : texts)
        if (!text.isEmpty())
            bytes += Utf16(text);
    return {kRegMultiString, bytes.append(2, '\0')};
}

CHmRegistryValue CHmRegistryValue::Binary(const QByteArray& bytes, uint32_t type)
{
    return {type, bytes};
}

QStringList CHmRegistryValue::ToTexts() const
{
    QStringList texts;
    QString current;
    // An odd last byte is no whole character and is left out.
    for (int i = 0; i + 1 < data.size(); i += 2) {
        // The casts stop a signed char from spreading its sign: E9 00 must give 00E9, not FFE9.
        const char16_t unit = char16_t(uint8_t(data[i]) | (uint8_t(data[i + 1]) << 8));
        if (unit != 0) {
            current += QChar(unit);
            continue;
        }
        if (current.isEmpty())
            return texts;
        texts << current;
        current.clear();
    }
    if (!current.isEmpty())
        texts << current; // stored without its final zero
    return texts;
}

QString CHmRegistryValue::ToText() const
{
    const QStringList texts = ToTexts();
    return texts.isEmpty() ? QString() : texts.front();
}

uint32_t CHmRegistryValue::ToDword() const
{
    if (data.size() < 4)
        return 0;
    // The result follows the host's byte order: a big-endian 1 reads as 16777216 on a
    // little-endian machine, where ToNumber gives 1.
    uint32_t raw = 0;
    std::memcpy(&raw, data.constData(), 4);
    return raw;
}

int64_t CHmRegistryValue::ToNumber() const
{
    // A qword with fewer than eight bytes falls through and is read as a dword.
    if (type == kRegQword && data.size() >= 8)
        return qFromLittleEndian<int64_t>(data.constData());
    if (data.size() < 4)
        return 0;
    // Both readings are unsigned, so FF FF FF FF gives 4294967295, not -1.
    return type == kRegDwordBigEndian ? qFromBigEndian<uint32_t>(data.constData())
                                      : qFromLittleEndian<uint32_t>(data.constData());
}

// ---- the store ------------------------------------------------------------

CHmRegistryStore::CHmRegistryStore(const QString& userFolder, const QString& machineFolder)
    : m_userFolder(userFolder), m_machineFolder(machineFolder)
{
}

// Both folders derive from the application object and its names, so these must be set up before
// the call.
CHmRegistryStore CHmRegistryStore::ForUser()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return CHmRegistryStore(config + QStringLiteral("/registry"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/registry"));
}

bool CHmRegistryStore::RootOf(const QString& name, HmRegistryRoot& root)
{
    for (HmRegistryRoot candidate : {HmRegistryRoot::CurrentUser, HmRegistryRoot::LocalMachine,
                                     HmRegistryRoot::ClassesRoot, HmRegistryRoot::Users})
        if (name.compare(NameOf(candidate), Qt::CaseInsensitive) == 0) {
            root = candidate;
            return true;
        }
    return false;
}

// The names also form the file names in FileOf; changing one would cut a root off from its stored
// file.
QString CHmRegistryStore::NameOf(HmRegistryRoot root)
{
    switch (root) {
    case HmRegistryRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case HmRegistryRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HmRegistryRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HmRegistryRoot::Users: return QStringLiteral("HKEY_USERS");
    }
    return QString();
}

// Decides both which folder FileOf picks and whether changes are allowed, so the two cannot
// disagree.
bool CHmRegistryStore::IsWritable(HmRegistryRoot root)
{
    return root == HmRegistryRoot::CurrentUser || root == HmRegistryRoot::ClassesRoot;
}

QString CHmRegistryStore::FileOf(HmRegistryRoot root) const
{
    return (IsWritable(root) ? m_userFolder : m_machineFolder) + QLatin1Char('/') + NameOf(root)
           + QStringLiteral(".json");
}

bool CHmRegistryStore::KeyExists(HmRegistryRoot root, const QString& key) const
{
    QJsonObject tree, node;
    return Load(FileOf(root), tree) && Walk(tree, Steps(key), node);
}

bool CHmRegistryStore::CreateKey(HmRegistryRoot root, const QString& key)
{
    // Comes before the write check, so an existing key in a read-only root also counts as success,
    // and nothing is rewritten.
    if (KeyExists(root, key))
        return true;
    QJsonObject tree;
    if (!IsWritable(root) || !Load(FileOf(root), tree))
        return false;
    // The edit itself does nothing; Edit makes the missing keys because create is set.
    return Edit(tree, Steps(key), 0, true, [](QJsonObject&) { return true; }) && Save(FileOf(root), tree);
}

bool CHmRegistryStore::DeleteKey(HmRegistryRoot root, const QString& key)
{
    QStringList steps = Steps(key);
    QJsonObject tree;
    // The root has no parent to be removed from, so an empty path is refused.
    if (steps.isEmpty() || !IsWritable(root) || !Load(FileOf(root), tree))
        return false;
    // A key is removed from its parent's map, so the edit runs one level up: for a\b\c it works on
    // a\b and removes c.
    const QString last = steps.takeLast();
    const bool removed = Edit(tree, steps, 0, false, [&last](QJsonObject& parent) {
        QJsonObject keys = parent.value(kKeys).toObject();
        const QString stored = StoredName(keys, last);
        if (stored.isEmpty() || !keys.value(stored).toObject().value(kKeys).toObject().isEmpty())
            return false;
        keys.remove(stored);
        parent.insert(kKeys, keys);
        return true;
    });
    return removed && Save(FileOf(root), tree);
}

bool CHmRegistryStore::ReadValue(HmRegistryRoot root, const QString& key, const QString& name,
                                 CHmRegistryValue& value) const
{
    QJsonObject tree, node;
    if (!Load(FileOf(root), tree) || !Walk(tree, Steps(key), node))
        return false;
    const QJsonObject values = node.value(kValues).toObject();
    const QString stored = name.isEmpty() ? QString() : StoredName(values, name);
    // A named value that is missing must fail here; otherwise its empty stored name would fetch
    // the default value. On failure the caller's value is left untouched.
    if ((!name.isEmpty() && stored.isEmpty()) || !values.contains(stored))
        return false;
    const QJsonObject entry = values.value(stored).toObject();
    value.type = uint32_t(entry.value(kType).toInteger());
    value.data = QByteArray::fromBase64(entry.value(kData).toString().toLatin1());
    return true;
}

bool CHmRegistryStore::WriteValue(HmRegistryRoot root, const QString& key, const QString& name,
                                  const CHmRegistryValue& value)
{
    QJsonObject tree;
    if (!IsWritable(root) || !Load(FileOf(root), tree))
        return false;
    const bool written = Edit(tree, Steps(key), 0, true, [&](QJsonObject& node) {
        QJsonObject values = node.value(kValues).toObject();
        const QString stored = name.isEmpty() ? QString() : StoredName(values, name);
        // An existing spelling wins: writing "PATH" over "Path" replaces that entry instead of
        // adding a second one that differs only in case.
        values.insert(stored.isEmpty() ? name : stored,
                      QJsonObject{{kType, qint64(value.type)}, {kData, QString::fromLatin1(value.data.toBase64())}});
        node.insert(kValues, values);
        return true;
    });
    return written && Save(FileOf(root), tree);
}

bool CHmRegistryStore::DeleteValue(HmRegistryRoot root, const QString& key, const QString& name)
{
    QJsonObject tree;
    if (!IsWritable(root) || !Load(FileOf(root), tree))
        return false;
    const bool removed = Edit(tree, Steps(key), 0, false, [&name](QJsonObject& node) {
        QJsonObject values = node.value(kValues).toObject();
        const QString stored = name.isEmpty() ? QString() : StoredName(values, name);
        // The second test keeps a missing named value from deleting the default one.
        if (!values.contains(stored) || (stored.isEmpty() && !name.isEmpty()))
            return false;
        values.remove(stored);
        node.insert(kValues, values);
        return true;
    });
    return removed && Save(FileOf(root), tree);
}

bool CHmRegistryStore::SubKeys(HmRegistryRoot root, const QString& key, QStringList& names) const
{
    QJsonObject tree, node;
    if (!Load(FileOf(root), tree) || !Walk(tree, Steps(key), node))
        return false;
    // A key without sub-keys gives an empty list and true; when the call fails, names keeps its
    // old content.
    names = node.value(kKeys).toObject().keys();
    return true;
}

bool CHmRegistryStore::ValueNames(HmRegistryRoot root, const QString& key, QStringList& names) const
{
    QJsonObject tree, node;
    if (!Load(FileOf(root), tree) || !Walk(tree, Steps(key), node))
        return false;
    // The list includes "" when the key has a default value.
    names = node.value(kValues).toObject().keys();
    return true;
}
