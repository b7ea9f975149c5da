#include "settings/CHmSettingsImpl.h"

#include "settings/CHmProfilePaths.h"
#include "settings/CHmXmlSettingsFormat.h"

#include "drawing/HmUserFile.h"
#include "drawing/OdDxfCode.h"

#include <QFileInfo>
#include <QHash>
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

const QString* FindNoCase(const QStringList& names, const QString& name)
{
    for (const QString& candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return &candidate;
    return nullptr;
}

std::vector<CHmString> ToVector(const QStringList& names)
{
    return std::vector<CHmString>(names.cbegin(), names.cend());
}

// The names under each group of a file (its groups, then its keys) by their
// case-folded spelling, so that finding the stored spelling of a path does
// not list the whole store at every level. Listed from the store once and
// kept in step with writes; shared by every store open on the same file, as
// the toolkit shares the file's contents among them.
using NameList = QHash<QString, QString>;
std::mutex g_namesMutex;
QHash<QString, QHash<QString, NameList>> g_names;

// The first spelling entered wins.
void AddName(NameList& names, const QString& name)
{
    const QString folded = name.toCaseFolded();
    if (!names.contains(folded))
        names.insert(folded, name);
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
    QHash<QString, NameList>& groups = g_names[m_settings->fileName()];
    for (; i < segments.size(); ++i) {
        auto listed = groups.find(resolved);
        if (listed == groups.end()) {
            NameList names;
            GroupScope scope(*m_settings, resolved);
            for (const QStringList& found : {m_settings->childGroups(), m_settings->childKeys()})
                for (const QString& name : found)
                    AddName(names, name);
            listed = groups.insert(resolved, std::move(names));
        }
        const NameList& names = *listed;
        const auto known = names.constFind(segments[i].toCaseFolded());
        if (known == names.constEnd())
            break;
        resolved += (resolved.isEmpty() ? QString() : QStringLiteral("/")) + *known;
    }
    for (; i < segments.size(); ++i)
        resolved += (resolved.isEmpty() ? QString() : QStringLiteral("/")) + segments[i];
    return resolved;
}

void CHmSettingsImpl::NoteWritten(const QString& resolvedPath)
{
    const std::lock_guard<std::mutex> lock(g_namesMutex);
    const auto file = g_names.find(m_settings->fileName());
    if (file == g_names.end())
        return;
    QString group;
    for (const QString& segment : resolvedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const auto listed = file->find(group);
        if (listed != file->end())
            AddName(*listed, segment);
        group += (group.isEmpty() ? QString() : QStringLiteral("/")) + segment;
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
        return FindNoCase(m_settings->childGroups(), text) != nullptr;
    return HasChildGroup(text.left(last), text.mid(last + 1));
}

bool CHmSettingsImpl::HasChildGroup(const CHmString& group, const CHmString& name)
{
    if (!m_settings)
        return false;
    GroupScope scope(*m_settings, Resolve(group, CHmString()));
    return FindNoCase(m_settings->childGroups(), name.qstring()) != nullptr;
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
    if (m_settings)
        m_settings->remove(Resolve(group, key));
    ForgetNames();
}

void CHmSettingsImpl::RemoveGroup(const CHmString& group)
{
    if (!m_settings)
        return;
    {
        GroupScope scope(*m_settings, Resolve(group, CHmString()));
        m_settings->remove(QString());
    }
    ForgetNames();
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
