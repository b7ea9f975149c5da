// The host-application services and the drawing-library hooks live exactly
// as long as a run, and the application variables set in one run come back
// in the next through the profile.

#include "AppTestSupport.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "host/CHmDbExtensionImplHooks.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmProfileManager.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmSettingsImpl.h"
#include "drawing/CHmHookInterfaces.h"

#include <QCoreApplication>

#include <gtest/gtest.h>


namespace {

TEST(HostServicesStartup, TheRunOwnsTheHostServicesAndHooksAndItsVariablesOutliveIt)
{
    RegisterHmCommandModules();
    // The version names the per-user folder the profiles are kept in.
    struct VersionScope
    {
        QString saved = QCoreApplication::applicationVersion();
        VersionScope() { QCoreApplication::setApplicationVersion(QStringLiteral("7.2.0")); }
        ~VersionScope() { QCoreApplication::setApplicationVersion(saved); }
    } version;
    AppTest::FakeApplication application;
    AppTest::MessageRecorder messages;
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        EXPECT_EQ(services.GetHostAppServices(), nullptr);
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        ASSERT_FALSE(services.IsExitRequested());

        CHmHostAppServicesImpl* host = services.GetHostAppServices();
        ASSERT_NE(host, nullptr);
        // The library answers with them, and new drawings are theirs.
        EXPECT_EQ(oddbCurrentHostAppServices(), host);
        EXPECT_NE(GetHmDbExtension(), nullptr);
        EXPECT_NE(GetHmDbExtensionImpl(), nullptr);
        CHmString fileName;
        CHmString error;
        CHmDocument* document =
            services.GetDocumentManager()->CreateNewDocument(CHmString(), 0, fileName, error);
        ASSERT_NE(document, nullptr) << error.toStdString();
        EXPECT_FALSE(OdDbDatabase::cast(document->GetHmDatabase()).isNull());

        // The settings layer reads its variables from them.
        host->setLANGUAGE(3);
        EXPECT_EQ(GetSettingsHost().GetLanguage(), 3);
        host->setLANGUAGE(0);

        // Not the default, so only the profile can bring it back.
        ASSERT_EQ(host->getAPERTURE(), 10);
        host->setAPERTURE(27);

        // Each profile keeps its own values: a switch saves the one left and
        // loads the one entered.
        CHmProfileManager* profiles = services.GetProfileManager();
        CHmString first;
        services.GetActiveProfile()->GetName(first);
        ASSERT_EQ(profiles->CopyProfile(CHmString("Second"), first, CHmString()), eOk);
        ASSERT_EQ(profiles->SetActiveProfile(CHmString("Second")), eOk);
        host->setAPERTURE(33);
        ASSERT_EQ(profiles->SetActiveProfile(first), eOk);
        EXPECT_EQ(host->getAPERTURE(), 27);
        ASSERT_EQ(profiles->SetActiveProfile(CHmString("Second")), eOk);
        EXPECT_EQ(host->getAPERTURE(), 33);
        ASSERT_EQ(profiles->SetActiveProfile(first), eOk);

        services.UninitializeDrawingLibrary();
        EXPECT_EQ(services.GetHostAppServices(), nullptr);
        EXPECT_NE(oddbCurrentHostAppServices(), nullptr);
        EXPECT_EQ(GetHmDbExtension(), nullptr);
        EXPECT_EQ(GetHmDbExtensionImpl(), nullptr);
    }
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        ASSERT_NE(services.GetHostAppServices(), nullptr);
        EXPECT_EQ(services.GetHostAppServices()->getAPERTURE(), 27);
        auto* settings = dynamic_cast<CHmSettingsImpl*>(services.GetCurrentProfileSettings());
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetIntValue(CHmString("variables"), CHmString("APERTURE")), 27);
        services.UninitializeDrawingLibrary();
    }
    EXPECT_TRUE(messages.requests.empty());
}

} // namespace
