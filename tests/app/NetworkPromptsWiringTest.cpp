// The running program's network access asks through dialogs: its warnings
// reach the user as message boxes, and on a platform without a screen the
// sign-in questions are answered as cancelled instead of waiting for ever.

#include "AppTestSupport.h"

#include "app/CHmDialogNetworkPrompts.h"
#include "app/CHmNetworkAccessManagerImpl.h"

#include <gtest/gtest.h>

namespace {

using NetworkPromptsWiring = AppTest::StartedServices;

TEST_F(NetworkPromptsWiring, TheProgramsNetworkAccessWarnsInAMessageBoxAndCancelsWithoutAScreen)
{
    CHmNetworkAccessManagerImpl* network = services->GetNetworkAccessManager();
    ASSERT_NE(network, nullptr);
    auto* prompts = dynamic_cast<CHmDialogNetworkPrompts*>(network->GetPrompts());
    ASSERT_NE(prompts, nullptr) << "the program installs its dialogs";

    prompts->ShowWarning(QStringLiteral("Network"), QStringLiteral("The connection failed."));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text.qstring(), QStringLiteral("The connection failed."));
    EXPECT_EQ(messages.requests[0].caption.qstring(), QStringLiteral("Network"));

    CHmNetworkPrompts::Details details;
    EXPECT_FALSE(prompts->AskSiteCredentials(QStringLiteral("Sign in"), QStringLiteral("example.org"), details));
    EXPECT_FALSE(prompts->AskProxyDetails(QStringLiteral("Proxy"), QStringLiteral("proxy"), details));
}

} // namespace
