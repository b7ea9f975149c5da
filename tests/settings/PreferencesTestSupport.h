#pragma once

// Shared by the preference and recent-files tests: a settings store over a
// file of the test's own, reopened to read back what reached the file, and an
// environment that records what the pages ask of the windows.

#include "TestEnvironment.h"
#include "kernel/CHmPreferences.h"
#include "settings/CHmSettingsImpl.h"
#include "settings/CHmXmlSettingsFormat.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace PreferencesTest {

class StoreFile
{
public:
    explicit StoreFile(const QString& folderName)
        : m_path(OrlixTest::MakeFolder(folderName) + QStringLiteral("/profile.xml"))
    {
        RegisterXmlSettingsFormat();
    }

    // Closing the previous store writes its changes to the file.
    CHmSettingsImpl& Reopen()
    {
        m_store.reset();
        m_store = std::make_unique<CHmSettingsImpl>(1, CHmString(m_path), false);
        return *m_store;
    }
    CHmSettingsImpl& Store() { return m_store ? *m_store : Reopen(); }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<CHmSettingsImpl> m_store;
};

// Documents, a main window and a current layout as a test sets them up; every
// call on a window is written down in order.
class RecordingEnvironment final : public CHmPreferencesEnvironment
{
public:
    int documents = 0;
    bool mainWindow = true;
    LayoutSpace layout = LayoutSpace::NoDrawing;
    // Closes the last document when this many windows have been changed.
    int closeAfterCalls = -1;
    QStringList calls;

    int GetDocumentCount() const override { return documents; }
    void SetDocumentScrollBarsVisible(int index, bool visible) override
    {
        Record(QStringLiteral("scroll bars %1 %2").arg(index).arg(Shown(visible)));
    }
    void SetDocumentLayoutTabsVisible(int index, bool visible) override
    {
        Record(QStringLiteral("layout tabs %1 %2").arg(index).arg(Shown(visible)));
    }
    bool HasMainWindow() const override { return mainWindow; }
    void ApplyCommandWindowDisplaySettings() override { Record(QStringLiteral("command window")); }
    void SetModelLayoutButtonVisible(bool visible) override
    {
        Record(QStringLiteral("model/layout button %1").arg(Shown(visible)));
    }
    void RefreshToolbars() override { Record(QStringLiteral("tool bars")); }
    LayoutSpace GetCurrentLayoutSpace() const override { return layout; }

private:
    static QString Shown(bool visible) { return visible ? QStringLiteral("shown") : QStringLiteral("hidden"); }
    void Record(const QString& call)
    {
        calls << call;
        if (calls.size() == closeAfterCalls && documents > 0)
            --documents;
    }
};

inline std::string Plain(const CHmString& text) { return text.toStdString(); }
inline std::string Plain(const QString& text) { return text.toStdString(); }
template <class T>
T Plain(const T& value) { return value; }

} // namespace PreferencesTest
