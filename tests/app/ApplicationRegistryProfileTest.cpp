#include "app/CHmApplicationRegistry.h"

#include "settings/CHmProfileManagerImpl.h"
#include "tests/settings/ProfileManagerTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace ProfileManagerTest;

namespace {

// One run of the program as far as the registry is concerned: the profile
// manager starts with the registry among its reactors and saves every
// profile when it ends.
struct ProgramRun
{
    explicit ProgramRun(QStringList& log) : settingsHost(manager, log)
    {
        manager.AddReactor(&registry);
        manager.Initialize();
    }
    ~ProgramRun()
    {
        manager.Uninitialize();
        manager.RemoveReactor(&registry);
    }

    CHmProfileManagerImpl manager;
    RecordingHost settingsHost;
    CHmApplicationsImpl registry;
};

using Record = std::tuple<QString, int, int, QString>;

Record Describe(const CHmAppInfo& app)
{
    return Record(app.GetFileName().qstring(), app.GetType(), app.GetReasons(), app.GetDescription().qstring());
}

TEST(ApplicationRegistryProfile, RegisteredApplicationsSurviveARestartWithAllTheirReasons)
{
    Installation installation(QStringLiteral("3.0.0"));
    FreshUserDataBase();
    QStringList log;

    std::vector<Record> saved;
    QString profileFile;
    {
        ProgramRun first(log);
        const auto add = [&](const QString& path, int reasons, const QString& description = QString()) {
            CHmAppInfoImpl* app = first.registry.RegisterApplication(path);
            app->SetReasons(reasons);
            app->SetDescription(description);
            if (reasons != CHmAppInfo::kReasonCommand)
                saved.push_back(Describe(*app));
        };
        add("/l/both.lsp", CHmAppInfo::kReasonStartup | CHmAppInfo::kReasonCommand, "started and typed");
        add("/l/typed.lsp", CHmAppInfo::kReasonCommand);
        add("/mods/geo.tx", CHmAppInfo::kReasonStartup);
        add("/x/addon.dll", CHmAppInfo::kReasonProxy | CHmAppInfo::kReasonLoad | CHmAppInfo::kReasonTransparent);
        // Enough items that their numbers do not sort as text.
        for (int i = 1; i <= 9; ++i)
            add(QStringLiteral("/l/n%1.lsp").arg(i), CHmAppInfo::kReasonLoad);
        profileFile = static_cast<CHmSettingsImpl*>(first.manager.GetActiveProfile()->GetSettings())->GetFilePath();
    }

    // Applications typed in are not kept; the others are numbered without gaps.
    EXPECT_EQ(ReadSetting(profileFile, "Applications/Item1/Reasons"), "STARTUP|COMMAND");
    EXPECT_EQ(ReadSetting(profileFile, "Applications/Item2/Name"), "/mods/geo.tx");
    EXPECT_EQ(ReadSetting(profileFile, "Applications/Item12/File"), "/l/n9.lsp");
    EXPECT_EQ(ReadSetting(profileFile, "Applications/Item13/File"), "<absent>");

    ProgramRun second(log);
    std::vector<Record> loaded;
    for (int i = 0; i < second.registry.GetCount(); ++i)
        loaded.push_back(Describe(*second.registry.GetAt(i)));
    EXPECT_EQ(loaded, saved);
}

} // namespace
