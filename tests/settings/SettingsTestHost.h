/*
 * Stands in for the surroundings of the settings code, so that tests can steer and observe it.
 * TestSettingsHost registers itself when built, answers from public fields and hands out
 * FakeSections, which move single values between a store and their own fields. FakeInstallation
 * redirects the program folder in the same scoped way. Both destructors clear their registration
 * instead of restoring an earlier one, so objects of the same type should not overlap in life.
 */
#pragma once

// A settings host for tests: the answers a test sets, and a record of what
// the settings code asked for. Installed for the life of the object.

#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"

#include "kernel/HmKernel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <vector>

// Carries one value per stored section, enough to see whether a load or save reached the right
// store. Tests read and set the fields directly.
class FakeSections : public CHmProfileSections
{
public:
    CHmPreferences* GetPreferences() override { return nullptr; }
    CHmRecentFiles* GetRecentFiles() override { return nullptr; }
    void LoadPreferences(CHmSettingsImpl& settings) override
    {
        // Counted so that a test can tell a repeated load from a single one, even when the value
        // stays the same.
        ++preferenceLoads;
        additionalSupportPaths = settings.GetStringValue("preferences_system", "AdditionalSupportPaths");
    }
    void SavePreferences(CHmSettingsImpl& settings) override
    {
        settings.SetStringValue("preferences_system", "AdditionalSupportPaths", additionalSupportPaths);
    }
    void LoadRecentFiles(CHmSettingsImpl& settings) override
    {
        recentFile = settings.GetStringValue("Recent Files", "File 1");
    }
    void SaveRecentFiles(CHmSettingsImpl& settings) override
    {
        // Written even when recentFile is empty, and only for the first position.
        settings.SetStringValue("Recent Files", "File 1", recentFile);
    }
    CHmString GetAdditionalSupportPaths() override { return additionalSupportPaths; }
    CHmString GetHelpFileName() override { return helpFileName; }

    int preferenceLoads = 0;
    QString additionalSupportPaths;
    QString recentFile;
    QString helpFileName;
};

class TestSettingsHost : public CHmSettingsHost
{
public:
    TestSettingsHost() { SetSettingsHost(this); }
    ~TestSettingsHost() override { SetSettingsHost(nullptr); }

    int GetLanguage() override { return language; }
    int GetDefaultPlotSettingsStorageType() override { return plotStorageType; }
    CHmProfileImpl* GetActiveProfile() override { return activeProfile; }
    CHmProfileImpl* GetFixedProfile() override { return fixedProfile; }
    CHmString FindFile(const CHmString& name, int hint) override
    {
        // Name and hint must both match: an entry for {"a.txt", 1} is not found when asked with
        // hint 2, and the answer is then an empty string.
        const auto found = foundFiles.find({name.qstring(), hint});
        return found == foundFiles.end() ? CHmString() : CHmString(found->second);
    }
    void CreateTempLockFile(const CHmString& folder) override { lockFolders.push_back(folder.qstring()); }
    // Resets the step count, so progressDone belongs to the latest run and can be compared with
    // progressSteps.
    void BeginProgress(int steps) override { progressSteps = steps; progressDone = 0; }
    void StepProgress() override { ++progressDone; }
    void ReportSettingsFileProblem(const CHmString& message) override
    {
        reports.push_back(message.qstring());
    }
    // Ignores the flag: fixed and user profiles get the same kind of sections, owned by the
    // caller.
    std::unique_ptr<CHmProfileSections> CreateProfileSections(bool) override
    {
        return std::make_unique<FakeSections>();
    }

    int language = 2;
    int plotStorageType = 0;
    // Not owned: the test must keep both profiles alive while the settings code may ask for them.
    CHmProfileImpl* activeProfile = nullptr;
    CHmProfileImpl* fixedProfile = nullptr;
    std::map<std::pair<QString, int>, QString> foundFiles;
    std::vector<QString> lockFolders;
    std::vector<QString> reports;
    int progressSteps = 0;
    int progressDone = 0;
};

inline void WriteTextFile(const QString& path, const QByteArray& content)
{
    // Opening a file does not create its folders, so they are made first. A failed open is silent
    // and shows up only as missing content.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

inline QByteArray ReadTextFile(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both give empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the program folder at a stand-in installation for the life of the
// object: "<root>/bin" with the shipped files in "<root>/Default Files".
class FakeInstallation
{
public:
    explicit FakeInstallation(const QString& root) : m_root(root)
    {
        // Only "bin" is created here; "Default Files" appears once a test writes to a Shipped path
        // with WriteTextFile.
        QDir().mkpath(root + QStringLiteral("/bin"));
        SetApplicationDirPath(root + QStringLiteral("/bin"));
    }
    ~FakeInstallation() { SetApplicationDirPath(CHmString()); }

    QString Shipped(const QString& relative) const
    {
        return m_root + QStringLiteral("/Default Files/") + relative;
    }
    QString Root() const { return m_root; }

private:
    QString m_root;
};
