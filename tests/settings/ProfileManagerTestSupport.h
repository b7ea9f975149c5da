#pragma once

// Shared by the profile-manager and upgrade tests: a settings host bound to
// the manager under test that writes down every save and load of the
// application variables, reactors that write down what they hear into the
// same log, a stand-in installation with shipped files, and settings files
// written and read without a store.

#include "settings/CHmPreferencesProfileSections.h"
#include "settings/CHmProfileManagerSettingsHost.h"
#include "settings/CHmUserFolders.h"
#include "settings/CHmXmlSettingsFormat.h"

#include "kernel/HmKernel.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace ProfileManagerTest {

using Values = std::map<QString, QVariant>;

inline void WriteSettings(const QString& path, const Values& values)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings::SettingsMap map;
    for (const auto& [key, value] : values)
        map.insert(key, value);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        WriteXmlSettingsFile(file, map);
}

// The whole file, keys in lower case so that tests need not care how a
// writer spelled them.
inline Values ReadSettings(const QString& path)
{
    QSettings::SettingsMap map;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ReadXmlSettingsFile(file, map);
    Values values;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        values[it.key().toLower()] = it.value();
    return values;
}

inline QString ReadSetting(const QString& path, const QString& key)
{
    const Values values = ReadSettings(path);
    const auto found = values.find(key.toLower());
    return found == values.end() ? QStringLiteral("<absent>") : found->second.toString();
}

inline void WriteText(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

inline QByteArray ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder "<root>/bin" with the shipped files in
// "<root>/Default Files", for the life of the object.
class Installation
{
public:
    explicit Installation(const QString& version)
        : m_root(OrlixTest::MakeFolder(QStringLiteral("installation")))
    {
        QDir().mkpath(m_root + QStringLiteral("/bin"));
        SetApplicationDirPath(m_root + QStringLiteral("/bin"));
        if (!version.isEmpty())
            WriteSettings(Shipped(QStringLiteral("version.xml")),
                          {{QStringLiteral("Product/version"), version}});
    }
    ~Installation() { SetApplicationDirPath(CHmString()); }

    QString Shipped(const QString& relative) const
    {
        return m_root + QStringLiteral("/Default Files/") + relative;
    }

private:
    QString m_root;
};

// The per-user data folder that holds one folder per version, emptied.
inline QString FreshUserDataBase()
{
    const QString base = GetUserDataFolder(false, true, false).qstring();
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    return base;
}

// The last folder of the file a store is open on: the profile's folder name.
inline QString StoreFolder(CHmSettings* settings)
{
    auto* store = dynamic_cast<CHmSettingsImpl*>(settings);
    if (!store)
        return QStringLiteral("<none>");
    return QFileInfo(store->GetFilePath()).absoluteDir().dirName();
}

class RecordingHost final : public CHmProfileManagerSettingsHost
{
public:
    RecordingHost(CHmProfileManagerImpl& manager, QStringList& log)
        : CHmProfileManagerSettingsHost(manager), m_log(log)
    {
        SetSettingsHost(this);
    }
    ~RecordingHost() override { SetSettingsHost(nullptr); }

    void LoadAppSysVars(CHmSettingsImpl& settings) override
    {
        m_log << QStringLiteral("LoadAppSysVars ") + StoreFolder(&settings);
    }
    void SaveAppSysVars(CHmSettingsImpl& settings) override
    {
        m_log << QStringLiteral("SaveAppSysVars ") + StoreFolder(&settings);
    }
    std::unique_ptr<CHmProfileSections> CreateProfileSections(bool fixedProfile) override
    {
        return std::make_unique<CHmPreferencesProfileSections>(fixedProfile);
    }
    void ReportSettingsFileProblem(const CHmString& message) override
    {
        m_log << QStringLiteral("problem ") + message.qstring();
    }

private:
    QStringList& m_log;
};

// Writes "<tag> <notification> <name>" for every notification; a test may
// act inside one through onNotify.
class RecordingReactor final : public CHmProfileManagerReactor
{
public:
    RecordingReactor(QString tag, QStringList& log) : m_tag(std::move(tag)), m_log(log) {}

    std::function<void(const QString& notification)> onNotify;

    void ProfileDeactivating(const CHmString& n) override { Note("ProfileDeactivating", n); }
    void ProfileBecameCurrent(const CHmString& n) override { Note("ProfileBecameCurrent", n); }
    void CurrentProfilePreReset(const CHmString& n) override { Note("CurrentProfilePreReset", n); }
    void CurrentProfileReset(const CHmString& n) override { Note("CurrentProfileReset", n); }
    void CurrentProfileSaved(const CHmString& n, CHmSettings* s) override
    {
        Note("CurrentProfileSaved", n, s);
    }
    void CurrentProfileLoaded(const CHmString& n, CHmSettings* s) override
    {
        Note("CurrentProfileLoaded", n, s);
    }
    void CurrentProfileSaveEnded(const CHmString& n) override
    {
        Note("CurrentProfileSaveEnded", n);
    }
    void CurrentProfileLoadEnded(const CHmString& n) override
    {
        Note("CurrentProfileLoadEnded", n);
    }
    void ProfilePreReset(const CHmString& n) override { Note("ProfilePreReset", n); }
    void ProfileReset(const CHmString& n) override { Note("ProfileReset", n); }
    void ProfileSaved(const CHmString& n, CHmSettings* s) override { Note("ProfileSaved", n, s); }
    void ProfileLoaded(const CHmString& n, CHmSettings* s) override { Note("ProfileLoaded", n, s); }
    void ProfileSaveEnded(const CHmString& n) override { Note("ProfileSaveEnded", n); }
    void ProfileLoadEnded(const CHmString& n) override { Note("ProfileLoadEnded", n); }

private:
    // A store is noted by its folder when it is not the named profile's own.
    void Note(const char* notification, const CHmString& name, CHmSettings* settings = nullptr)
    {
        QString line = m_tag + QLatin1Char(' ') + QLatin1String(notification) + QLatin1Char(' ')
                       + name.qstring();
        if (settings && StoreFolder(settings) != name.qstring())
            line += QStringLiteral(" [store of ") + StoreFolder(settings) + QLatin1Char(']');
        m_log << line;
        if (onNotify)
            onNotify(QLatin1String(notification));
    }

    QString m_tag;
    QStringList& m_log;
};

} // namespace ProfileManagerTest
