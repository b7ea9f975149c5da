#include "settings/CHmSettingsImpl.h"

#include "settings/CHmProfilePaths.h"
#include "settings/CHmXmlSettingsFormat.h"

#include "drawing/HmUserFile.h"
#include "drawing/OdDxfCode.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>

#include <mutex>

namespace {

QString JoinPath(const CHmString& group, const CHmString& key)
{
    if (group.isEmpty())
        return key.qstring();
    if (key.isEmpty())
        return group.qstring();
    return group.qstring() + QLatin1Char('/') + key.qstring();
}

std::vector<CHmString> ToVector(const QStringList& names)
{
    return std::vector<CHmString>(names.cbegin(), names.cend());
}

// The names under each group of a file (its groups, then its keys) by their
// case-folded spelling, so that finding the stored spelling of a path does
// not list the whole store at every level, and which of them are groups.
// Listed from the store once and kept in step with writes; shared by every
// store open on the same file, as the toolkit shares the file's contents
// among them.
using NameList = QHash<QString, QString>;
struct GroupListing
{
    NameList names;
    // The case-folded names of the groups among the names.
    QSet<QString> groups;
};
using FileListing = QHash<QString, GroupListing>;
std::mutex g_namesMutex;
QHash<QString, FileListing> g_names;

// The first spelling entered wins.
void AddName(NameList& names, const QString& name)
{
    const QString folded = name.toCaseFolded();
    if (!names.contains(folded))
        names.insert(folded, name);
}

void AddGroup(GroupListing& listing, const QString& name)
{
    AddName(listing.names, name);
    listing.groups.insert(name.toCaseFolded());
}

QString ChildPath(const QString& group, const QString& name)
{
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// Every group of the file with its names, from one list of all its keys:
// asking the store for the children of each group one by one goes through
// all of its keys every time, which made a start list a profile's keys once
// per group it looked into. Each group's names are entered as the store
// would list them, its groups before its keys, each in their sorted order,
// so the same spelling wins.
void ListEveryGroup(const QSettings& settings, FileListing& listing)
{
    listing.insert(QString(), GroupListing {});
    const QStringList keys = settings.allKeys();
    QStringList previous;
    for (const QString& key : keys) {
        const QStringList segments = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString group;
        bool sameGroup = true;
        for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
            // Keys in sorted order share their groups with the key before,
            // whose groups are entered already; entered again they would
            // change nothing.
            sameGroup = sameGroup && i + 1 < previous.size() && previous[i] == segments[i];
            if (!sameGroup)
                AddGroup(listing[group], segments[i]);
            group = ChildPath(group, segments[i]);
        }
        previous = segments;
    }
    for (const QString& key : keys) {
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        AddName(listing[slash < 0 ? QString() : key.left(slash)].names, key.mid(slash + 1));
    }
}

// Opens a group for the length of a scope.
class GroupScope
{
public:
    GroupScope(QSettings& settings, const QString& group) : m_settings(settings)
    {
        m_settings.beginGroup(group);
    }
    ~GroupScope() { m_settings.endGroup(); }

private:
    QSettings& m_settings;
};

// The names of a group, the group given in its stored spelling; with the
// names' lock held.
const GroupListing& ListingOf(QSettings& settings, const QString& resolvedGroup)
{
    FileListing& groups = g_names[settings.fileName()];
    if (groups.isEmpty())
        ListEveryGroup(settings, groups);
    auto listed = groups.find(resolvedGroup);
    if (listed == groups.end()) {
        // A group written since the file was listed, or none at all.
        GroupListing listing;
        GroupScope scope(settings, resolvedGroup);
        for (const QString& name : settings.childGroups())
            AddGroup(listing, name);
        for (const QString& name : settings.childKeys())
            AddName(listing.names, name);
        listed = groups.insert(resolvedGroup, std::move(listing));
    }
    return *listed;
}

} // namespace

CHmSettingsImpl::CHmSettingsImpl(int locationKind, const CHmString& name, bool copy)
    : m_locationKind(locationKind), m_name(name), m_copy(copy)
{
    Open();
}

CHmSettingsImpl::~CHmSettingsImpl() = default;

void CHmSettingsImpl::Open()
{
    const QString name = m_name.qstring();
    QString path;
    if (QFileInfo(name).isFile() || name.contains(QLatin1Char('/')))
        path = name;
    else
        path = GetProfileFilePath(m_locationKind, m_name, m_copy).qstring();
    // Without a file of its own the store stays closed rather than writing
    // into whatever the working folder happens to be.
    if (path.isEmpty()) {
        m_settings.reset();
        return;
    }
    // A named pipe would block the start while the file is read, and a link
    // to a device or a folder would be replaced by the first save: the store
    // stays closed on such a name, which is left as it is.
    const QString refusal = HmUserFile::WriteRefusal(path);
    if (!refusal.isEmpty()) {
        ReportUnusableSettingsFile(path, refusal);
        m_settings.reset();
        return;
    }
    if (const QFileInfo facts(path); facts.isFile() && facts.size() == 0)
        ReportEmptySettingsFile(path);
    m_settings = std::make_unique<QSettings>(path, RegisterXmlSettingsFormat());
    ForgetNames();
}

void CHmSettingsImpl::Reopen()
{
    m_settings.reset();
    Open();
}

void CHmSettingsImpl::Flush()
{
    if (m_settings)
        m_settings->sync();
    // The file may have brought changes from elsewhere.
    ForgetNames();
}

QString CHmSettingsImpl::GetFilePath() const
{
    return m_settings ? m_settings->fileName() : QString();
}

QString CHmSettingsImpl::ResolvePath(const QString& path) const
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!m_settings)
        return segments.join(QLatin1Char('/'));
    QString resolved;
    qsizetype i = 0;
    const std::lock_guard<std::mutex> lock(g_namesMutex);
    for (; i < segments.size(); ++i) {
        const NameList& names = ListingOf(*m_settings, resolved).names;
        const auto known = names.constFind(segments[i].toCaseFolded());
        if (known == names.constEnd())
            break;
        resolved = ChildPath(resolved, *known);
    }
    for (; i < segments.size(); ++i)
        resolved = ChildPath(resolved, segments[i]);
    return resolved;
}

void CHmSettingsImpl::NoteWritten(const QString& resolvedPath)
{
    const std::lock_guard<std::mutex> lock(g_namesMutex);
    const auto file = g_names.find(m_settings->fileName());
    if (file == g_names.end())
        return;
    const QStringList segments = resolvedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString group;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const auto listed = file->find(group);
        if (listed != file->end()) {
            // Every segment but the last names a group.
            if (i + 1 < segments.size())
                AddGroup(*listed, segments[i]);
            else
                AddName(listed->names, segments[i]);
        }
        group = ChildPath(group, segments[i]);
    }
}

void CHmSettingsImpl::ForgetNamesAround(const QString& resolvedPath)
{
    if (resolvedPath.isEmpty()) {
        ForgetNames();
        return;
    }
    const std::lock_guard<std::mutex> lock(g_namesMutex);
    const auto file = g_names.find(m_settings->fileName());
    if (file == g_names.end())
        return;
    // What lay beneath the path is gone.
    const QStringList segments = resolvedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString path = segments.join(QLatin1Char('/'));
    const QString beneath = path + QLatin1Char('/');
    for (auto listed = file->begin(); listed != file->end();) {
        if (listed.key() == path || listed.key().startsWith(beneath))
            listed = file->erase(listed);
        else
            ++listed;
    }
    // The group that held it lost a name, and so did each group above whose
    // only content it was; the groups above one that still holds anything
    // keep their names. Asking the store whether a group holds anything
    // looks at that group's keys alone, where listing the top group anew
    // would go through every key of the file.
    file->remove(QStringList(segments.mid(0, segments.size() - 1)).join(QLatin1Char('/')));
    for (qsizetype depth = segments.size() - 1; depth > 0; --depth) {
        const QString group = QStringList(segments.mid(0, depth)).join(QLatin1Char('/'));
        if (m_settings->contains(group))
            break;
        {
            GroupScope scope(*m_settings, group);
            if (!m_settings->allKeys().isEmpty())
                break;
        }
        file->remove(QStringList(segments.mid(0, depth - 1)).join(QLatin1Char('/')));
    }
}

void CHmSettingsImpl::ForgetNames()
{
    if (!m_settings)
        return;
    const std::lock_guard<std::mutex> lock(g_namesMutex);
    g_names.remove(m_settings->fileName());
}

QString CHmSettingsImpl::Resolve(const CHmString& group, const CHmString& key) const
{
    return ResolvePath(JoinPath(group, key));
}

bool CHmSettingsImpl::GroupExists(const CHmString& path)
{
    if (!m_settings)
        return false;
    const QString text = path.qstring();
    const qsizetype last = text.lastIndexOf(QLatin1Char('/'));
    if (last < 0)
        return HasChildGroup(CHmString(), path);
    return HasChildGroup(text.left(last), text.mid(last + 1));
}

bool CHmSettingsImpl::HasChildGroup(const CHmString& group, const CHmString& name)
{
    if (!m_settings)
        return false;
    const QString resolved = Resolve(group, CHmString());
    const std::lock_guard<std::mutex> lock(g_namesMutex);
    return ListingOf(*m_settings, resolved).groups.contains(name.qstring().toCaseFolded());
}

bool CHmSettingsImpl::Contains(const CHmString& group, const CHmString& key)
{
    return m_settings && m_settings->contains(Resolve(group, key));
}

std::vector<CHmString> CHmSettingsImpl::GetChildGroups(const CHmString& group)
{
    if (!m_settings)
        return {};
    GroupScope scope(*m_settings, Resolve(group, CHmString()));
    return ToVector(m_settings->childGroups());
}

std::vector<CHmString> CHmSettingsImpl::GetChildKeys(const CHmString& group)
{
    if (!m_settings)
        return {};
    GroupScope scope(*m_settings, Resolve(group, CHmString()));
    return ToVector(m_settings->childKeys());
}

int CHmSettingsImpl::GetValueType(const CHmString& group, const CHmString& key)
{
    switch (GetVariant(group, key).metaType().id()) {
    case QMetaType::Int: return kInt32;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return kInt64;
    case QMetaType::Double: return kReal;
    case QMetaType::QString: return kString;
    case QMetaType::QByteArray: return kBytes;
    default: return kNone;
    }
}

namespace {

const int kInt64Code = 160;
const int kBinaryChunkCode = 310;

OdResBufPtr MakeBuffer(int restype)
{
    return OdResBuf::newRb(restype);
}

OdResBufPtr Int64Buffer(qlonglong value)
{
    OdResBufPtr buffer = MakeBuffer(kInt64Code);
    buffer->setInt64(value);
    return buffer;
}

OdResBufPtr BytesBuffer(const QByteArray& bytes)
{
    OdResBufPtr buffer = MakeBuffer(kBinaryChunkCode);
    buffer->setBinaryChunk(bytes.constData(), OdUInt32(bytes.size()));
    return buffer;
}

} // namespace

OdResBufPtr CHmSettingsImpl::GetValue(const CHmString& group, const CHmString& key,
                                      int expectedKind)
{
    const QVariant value = GetVariant(group, key);
    switch (value.metaType().id()) {
    case QMetaType::Int: return OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value.toInt()));
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Int64Buffer(value.toLongLong());
    case QMetaType::Double: return OdResBuf::newRb(OdResBuf::kRtDouble, value.toDouble());
    case QMetaType::QString: return OdResBuf::newRb(OdResBuf::kRtString, OdString(value.toString()));
    case QMetaType::QByteArray: return BytesBuffer(value.toByteArray());
    default: break;
    }
    switch (expectedKind) {
    case kInt32: return OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(0));
    case kInt64: return Int64Buffer(0);
    case kReal: return OdResBuf::newRb(OdResBuf::kRtDouble, 0.0);
    case kString: return OdResBuf::newRb(OdResBuf::kRtString, OdString());
    case kBytes: return BytesBuffer(QByteArray());
    default: return MakeBuffer(OdResBuf::kRtNone);
    }
}

void CHmSettingsImpl::SetValue(const CHmString& group, const CHmString& key, OdResBufPtr value)
{
    if (value.isNull())
        return;
    QVariant stored;
    switch (OdDxfCode::_getType(value->restype())) {
    case OdDxfCode::String: stored = value->getString().qString(); break;
    case OdDxfCode::Bool: stored = value->getBool() ? 1 : 0; break;
    case OdDxfCode::Integer8: stored = int(value->getInt8()); break;
    case OdDxfCode::Integer16: stored = int(value->getInt16()); break;
    case OdDxfCode::Integer32: stored = int(value->getInt32()); break;
    case OdDxfCode::Double:
    case OdDxfCode::Angle: stored = value->getDouble(); break;
    case OdDxfCode::BinaryChunk: {
        const OdBinaryData bytes = value->getBinaryChunk();
        stored = QByteArray(reinterpret_cast<const char*>(bytes.asArrayPtr()), qsizetype(bytes.size()));
        break;
    }
    case OdDxfCode::Integer64: stored = QVariant::fromValue(qlonglong(value->getInt64())); break;
    default: return;
    }
    SetVariant(group, key, stored);
}

void CHmSettingsImpl::RemoveKey(const CHmString& group, const CHmString& key)
{
    if (!m_settings)
        return;
    const QString path = Resolve(group, key);
    m_settings->remove(path);
    ForgetNamesAround(path);
}

void CHmSettingsImpl::RemoveGroup(const CHmString& group)
{
    if (!m_settings)
        return;
    const QString path = Resolve(group, CHmString());
    {
        GroupScope scope(*m_settings, path);
        m_settings->remove(QString());
    }
    ForgetNamesAround(path);
}

bool CHmSettingsImpl::IsEmpty()
{
    if (m_settings)
        return m_settings->allKeys().isEmpty();
    Open();
    const bool empty = !m_settings || m_settings->allKeys().isEmpty();
    m_settings.reset();
    return empty;
}

QVariant CHmSettingsImpl::GetVariant(const CHmString& group, const CHmString& key)
{
    return m_settings ? m_settings->value(Resolve(group, key)) : QVariant();
}

void CHmSettingsImpl::SetVariant(const CHmString& group, const CHmString& key,
                                 const QVariant& value)
{
    if (!m_settings)
        return;
    const QString path = Resolve(group, key);
    // Setting what is held already would still mark the store changed, and
    // the next sync would rewrite the whole file (and sync it to disk) for
    // nothing; the start and quit set many values to what they were.
    const QVariant held = m_settings->value(path);
    if (!(held.isValid() && held.metaType() == value.metaType() && held == value))
        m_settings->setValue(path, value);
    NoteWritten(path);
}

void CHmSettingsImpl::SetStringValue(const CHmString& group, const CHmString& key,
                                     const QString& value)
{
    SetVariant(group, key, value);
}

QString CHmSettingsImpl::GetStringValue(const CHmString& group, const CHmString& key)
{
    return GetVariant(group, key).toString();
}

void CHmSettingsImpl::SetStringValueFromString(const CHmString& group, const CHmString& key,
                                               const CHmString& value)
{
    SetStringValue(group, key, value.qstring());
}

OdString CHmSettingsImpl::GetOdStringValue(const CHmString& group, const CHmString& key)
{
    return OdString(GetStringValue(group, key));
}

void CHmSettingsImpl::SetIntValue(const CHmString& group, const CHmString& key, int value)
{
    SetVariant(group, key, value);
}

int CHmSettingsImpl::GetIntValue(const CHmString& group, const CHmString& key)
{
    return GetVariant(group, key).toInt();
}

void CHmSettingsImpl::SetBoolValue(const CHmString& group, const CHmString& key, bool value)
{
    SetVariant(group, key, value);
}

bool CHmSettingsImpl::GetBoolValue(const CHmString& group, const CHmString& key)
{
    return GetVariant(group, key).toBool();
}

void CHmSettingsImpl::SetShortValue(const CHmString& group, const CHmString& key, short value)
{
    SetVariant(group, key, QVariant::fromValue(value));
}

short CHmSettingsImpl::GetShortValue(const CHmString& group, const CHmString& key)
{
    return GetVariant(group, key).value<short>();
}

void CHmSettingsImpl::SetLongValue(const CHmString& group, const CHmString& key, long value)
{
    SetVariant(group, key, QVariant::fromValue(value));
}

long CHmSettingsImpl::GetLongValue(const CHmString& group, const CHmString& key)
{
    return GetVariant(group, key).value<long>();
}

void CHmSettingsImpl::SetULongValue(const CHmString& group, const CHmString& key,
                                    unsigned long value)
{
    SetVariant(group, key, QVariant::fromValue(value));
}

long long CHmSettingsImpl::GetLongLongValue(const CHmString& group, const CHmString& key)
{
    return GetVariant(group, key).toLongLong();
}

void CHmSettingsImpl::SetULongLongValue(const CHmString& group, const CHmString& key,
                                        unsigned long long value)
{
    SetVariant(group, key, QVariant::fromValue(qulonglong(value)));
}

void CHmSettingsImpl::SetDoubleValue(const CHmString& group, const CHmString& key, double value)
{
    SetVariant(group, key, value);
}

double CHmSettingsImpl::GetDoubleValue(const CHmString& group, const CHmString& key)
{
    return GetVariant(group, key).toDouble();
}

void CHmSettingsImpl::SetBinaryValue(const CHmString& group, const CHmString& key,
                                     const QByteArray& value)
{
    SetVariant(group, key, value);
}

QByteArray CHmSettingsImpl::GetBinaryValue(const CHmString& group, const CHmString& key)
{
    return GetVariant(group, key).toByteArray();
}

OdGePoint2d CHmSettingsImpl::GetPointValue(const CHmString& group, const CHmString& key)
{
    const QStringList parts = GetStringValue(group, key).split(QLatin1Char(','));
    auto coordinate = [&](qsizetype i) {
        return i < parts.size() ? parts[i].trimmed().toDouble() : 0.0;
    };
    return OdGePoint2d(coordinate(0), coordinate(1));
}
