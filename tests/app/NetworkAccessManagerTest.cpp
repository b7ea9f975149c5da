/*
 * Runs a CHmNetworkAccessManagerImpl against loopback servers and checks what reaches the wire,
 * which proxy it holds afterwards and what it asks or tells the user. The fixture starts without a
 * proxy and with a short watchdog, so a request to a server that never answers ends as cancelled.
 * The recording classes take the place of dialogs and receivers, and the tests read their vectors
 * once a request is over. The Qt application proxy and the http_proxy variable belong to the whole
 * process, so both are cleared when the fixture or the SystemProxy object goes.
 */
#include "NetworkTestServer.h"

#include "app/CHmNetworkAccessManagerImpl.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkReply>

#include <memory>

namespace {

// Points the operating system's proxy at a server for the life of the object.
class SystemProxy
{
public:
    explicit SystemProxy(quint16 port)
    {
        qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    }
    // Clearing the variable in a destructor also covers a test left early by a failed ASSERT, so
    // later tests in the process do not retry through a dead port.
    ~SystemProxy() { qunsetenv("http_proxy"); }
};

class RecordingReceiver : public CHmNetworkReply
{
public:
    void ReplyFinished(QNetworkReply* reply) override
    {
        // Both vectors grow together, so errors[i] and bodies[i] belong to the same reply. The
        // body is read here because readAll drains the reply.
        errors.push_back(reply->error());
        bodies.push_back(reply->readAll());
    }
    void DownloadProgress(qint64, qint64) override {}
    std::vector<QNetworkReply::NetworkError> errors;
    std::vector<QByteArray> bodies;
};

class RecordingPrompts : public CHmNetworkPrompts
{
public:
    // The details go in both directions: they arrive filled with what the dialog would show and
    // are overwritten only when the prompt is accepted.
    bool AskProxyDetails(const QString& title, const QString& description, Details& details) override
    {
        asked.push_back({title, description});
        // The copy has to be taken before the answer is assigned below, or the tests would see
        // their own answer instead of the values offered.
        shown.push_back(details);
        if (!accept)
            return false;
        details = answer;
        return true;
    }
    void ShowWarning(const QString& title, const QString& text) override
    {
        warnings.push_back({title, text});
    }

    bool accept = true;
    Details answer;
    std::vector<std::pair<QString, QString>> asked;
    std::vector<Details> shown;
    std::vector<std::pair<QString, QString>> warnings;
};

class NetworkAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // server that has no port.
        ASSERT_TRUE(server.IsListening());
        manager.SetProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        manager.SetWatchdogInterval(300);
    }
    // SetProxy reaches the application-wide proxy too, so without this reset the next test's
    // sockets could still go through a server that is gone.
    void TearDown() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // A GET that waits; the reply is the caller's.
    std::unique_ptr<QNetworkReply> WaitingGet(const QUrl& url)
    {
        CHmNetworkRequestData data;
        data.request.setUrl(url);
        data.wait = true;
        return std::unique_ptr<QNetworkReply>(manager.Get(data));
    }

    // The server as an HTTP proxy that wants "pu"/"pp" from its clients.
    void ServeAsProxyWithPassword()
    {
        // Basic authentication sends the user and password joined by a colon in base64, so
        // comparing the whole header checks both at once.
        const QByteArray expected = "Basic " + QByteArray("pu:pp").toBase64();
        server.SetHandler([expected](const NetworkTestServer::Request& request) {
            if (request.Header("Proxy-Authorization") == expected)
                return NetworkTestServer::Response{200, {}, "via proxy " + request.target};
            // The challenge header names the scheme. A client needs it with the 407 to know how to
            // answer.
            return NetworkTestServer::Response{
                407, {{"Proxy-Authenticate", "Basic realm=\"proxy\""}}, ""};
        });
    }
    QNetworkProxy LoopbackProxy(const QString& user = {}, const QString& password = {}) const
    {
        return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.Port(),
                             user, password);
    }

    void HangOn(const QByteArray& target)
    {
        NetworkTestServer::Response hang;
        // The server still records a hanging request but writes nothing and keeps the connection
        // open, so the client has to end the wait.
        hang.hang = true;
        server.Route(target, hang);
    }

    NetworkTestServer server;
    RecordingPrompts prompts;
    // Declared last and so destroyed first, while the prompts it points to and the server still
    // exist.
    CHmNetworkAccessManagerImpl manager{&prompts};
};

TEST_F(NetworkAccess, PostSendsPercentEncodedFormFields)
{
    server.Route("/form", {200, {}, "thanks"});
    CHmNetworkRequestData data;
    data.request.setUrl(server.Url("/form"));
    data.formFields = {{CHmString("name"), QByteArray("a&b=c")},
                       {CHmString("city"), QStringLiteral("São Paulo").toUtf8()},
                       {CHmString(QStringLiteral("ü k")), QByteArray("x+y%")}};
    data.wait = true;

    std::unique_ptr<QNetworkReply> reply(manager.Post(data));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->readAll(), "thanks");
    ASSERT_EQ(server.Requests().size(), 1u);
    const NetworkTestServer::Request& request = server.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    // Keys and values are encoded alike, byte by byte in UTF-8: "ã" gives %C3%A3 and "ü" gives
    // %C3%BC. A space becomes %20, not "+", and a literal "+" becomes %2B, so the two stay
    // distinct.
    EXPECT_EQ(request.body, "name=a%26b%3Dc&city=S%C3%A3o%20Paulo&%C3%BC%20k=x%2By%25");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(NetworkAccess, ProxyCredentialsComeFromTheStoredProxyOrThePrompt)
{
    ServeAsProxyWithPassword();
    // The host need not resolve, since an HTTP proxy is handed the full address and the client
    // connects to the proxy alone.
    const QUrl address(QStringLiteral("http://far.away.test/page"));

    // Stored credentials answer without a prompt.
    manager.SetProxy(LoopbackProxy(QStringLiteral("pu"), QStringLiteral("pp")));
    auto reply = WaitingGet(address);
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->readAll(), "via proxy http://far.away.test/page");
    EXPECT_TRUE(prompts.asked.empty());

    // Without them the user is asked, and the answer becomes the proxy.
    CHmNetworkAccessManagerImpl asking(&prompts);
    // A second manager is used so that credentials the first one already sent cannot answer the
    // challenge.
    asking.SetProxy(LoopbackProxy());
    prompts.answer = {QStringLiteral("127.0.0.1"), server.Port(), QStringLiteral("pu"),
                      QStringLiteral("pp"), 2};
    CHmNetworkRequestData data;
    data.request.setUrl(address);
    data.wait = true;
    std::unique_ptr<QNetworkReply> prompted(asking.Get(data));
    EXPECT_EQ(prompted->error(), QNetworkReply::NoError) << prompted->errorString().toStdString();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].first, QStringLiteral("Proxy Authentication Required"));
    EXPECT_EQ(prompts.asked[0].second, QStringLiteral("Connect to proxy server"));
    EXPECT_EQ(prompts.shown[0].host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(prompts.shown[0].port, server.Port());
    // The dialog counts types in its own way, not by QNetworkProxy::ProxyType, where HttpProxy is
    // 3. In these tests 1 goes with Socks5, 2 with HTTP and 3 with HTTP caching.
    EXPECT_EQ(prompts.shown[0].dialogType, 2);
    EXPECT_EQ(asking.GetProxy().user(), QStringLiteral("pu"));
    EXPECT_EQ(asking.GetProxy().type(), QNetworkProxy::HttpProxy);
    EXPECT_FALSE(asking.IsProxyPromptCancelled());
}

TEST_F(NetworkAccess, FailedRequestIsRetriedOnceThroughTheSystemProxy)
{
    HangOn("/slow");
    NetworkTestServer proxy;
    proxy.SetHandler([](const NetworkTestServer::Request& request) {
        return NetworkTestServer::Response{200, {}, "via proxy " + request.target};
    });
    // Set before the request, so that the retry finds this proxy once the direct attempt has timed
    // out.
    SystemProxy systemProxy(proxy.Port());

    auto reply = WaitingGet(server.Url("/slow"));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    // The full address as target shows that the answer came by way of the proxy, since a direct
    // request would name only "/slow".
    EXPECT_EQ(reply->readAll(), "via proxy " + server.Url("/slow").toEncoded());
    EXPECT_EQ(manager.GetProxy().port(), proxy.Port());
    EXPECT_TRUE(prompts.warnings.empty());

    // A receiver hears only of the retry.
    manager.SetProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // The proxy was cleared again because the successful retry had stayed in the manager, and the
    // next request would have gone straight to it without failing first.
    RecordingReceiver receiver;
    CHmNetworkRequestData data;
    data.receiver = &receiver;
    data.request.setUrl(server.Url("/slow"));
    manager.Get(data);
    // Without the wait flag Get returns early, and client and server share this thread, so the
    // events must be pumped until the receiver is called.
    QEventLoop loop;
    while (receiver.errors.empty())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    // Comparing the whole vector proves a single call: the cancelled first attempt is not
    // reported.
    EXPECT_EQ(receiver.errors, std::vector<QNetworkReply::NetworkError>{QNetworkReply::NoError});
    EXPECT_EQ(receiver.bodies[0], "via proxy " + server.Url("/slow").toEncoded());
}

TEST_F(NetworkAccess, RetryThatFailsRestoresTheProxyAndWarns)
{
    HangOn("/slow");
    NetworkTestServer proxy;
    proxy.SetHandler([](const NetworkTestServer::Request&) {
        NetworkTestServer::Response hang;
        hang.hang = true;
        return hang;
    });
    SystemProxy systemProxy(proxy.Port());

    auto reply = WaitingGet(server.Url("/slow"));
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    // One request at the proxy means that the failed retry is not itself retried.
    EXPECT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(manager.GetProxy().type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(prompts.warnings.size(), 1u);
}

TEST_F(NetworkAccess, CancelledProxyPromptEndsTheRetriesForTheRun)
{
    ServeAsProxyWithPassword();
    manager.SetProxy(LoopbackProxy());
    prompts.accept = false;

    auto refused = WaitingGet(QUrl(QStringLiteral("http://far.away.test/page")));
    EXPECT_NE(refused->error(), QNetworkReply::NoError);
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(manager.IsProxyPromptCancelled());

    // The fixture's server now has a handler, which takes precedence over routes, so the hanging
    // target needs a server of its own.
    NetworkTestServer direct;
    NetworkTestServer::Response hang;
    hang.hang = true;
    direct.Route("/slow", hang);
    NetworkTestServer systemProxyServer;
    SystemProxy systemProxy(systemProxyServer.Port());
    manager.SetProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    auto reply = WaitingGet(direct.Url("/slow"));
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    // The direct attempt timed out as in the retry tests, yet the earlier cancelled prompt kept
    // the manager from trying the system proxy.
    EXPECT_TRUE(systemProxyServer.Requests().empty());
}

TEST_F(NetworkAccess, CheckConnectionAsksTheWebAddressAndWarnsWhenItFails)
{
    server.Route("/", {200, {}, "home"});
    manager.SetWebAddress(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    EXPECT_TRUE(manager.CheckConnection());
    EXPECT_TRUE(prompts.warnings.empty());
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].Header("User-Agent").startsWith("Orlix/"));

    // An answer did arrive this time, but a 503 still counts as a failed check.
    server.Route("/", {503, {}, "down"});
    EXPECT_FALSE(manager.CheckConnection());
    ASSERT_EQ(prompts.warnings.size(), 1u);
    EXPECT_EQ(prompts.warnings[0].first, QStringLiteral("Network Access Manager"));
    EXPECT_EQ(prompts.warnings[0].second,
              QStringLiteral("Warning: Unable to send requests to the web. This can be caused by a "
                             "proxy server or your firewall. If you are using some proxy server you "
                             "can set up the details in Options -> System Options -> General -> "
                             "Proxy server settings."));
    EXPECT_EQ(manager.GetProxy().type(), QNetworkProxy::NoProxy);
}

TEST_F(NetworkAccess, EditProxySettingsAppliesOnlyAnAcceptedDialog)
{
    manager.SetProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("socks.test"), 1080,
                                   QStringLiteral("me"), QStringLiteral("hidden")));
    prompts.accept = false;
    // A refused dialog returns -5002 and leaves the proxy alone, while an accepted one returns
    // 5100 and replaces type, host, port, user and password.
    EXPECT_EQ(manager.EditProxySettings(), -5002);
    EXPECT_EQ(manager.GetProxy().hostName(), QStringLiteral("socks.test"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].dialogType, 1);
    EXPECT_EQ(prompts.shown[0].user, QStringLiteral("me"));
    EXPECT_TRUE(prompts.shown[0].password.isEmpty()) << "the password is never shown";

    prompts.accept = true;
    prompts.answer = {QStringLiteral("cache.test"), 3128, QStringLiteral("you"),
                      QStringLiteral("pw"), 3};
    EXPECT_EQ(manager.EditProxySettings(), 5100);
    const QNetworkProxy proxy = manager.GetProxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpCachingProxy);
    EXPECT_EQ(proxy.hostName(), QStringLiteral("cache.test"));
    EXPECT_EQ(proxy.port(), 3128);
    EXPECT_EQ(proxy.user(), QStringLiteral("you"));
    EXPECT_EQ(proxy.password(), QStringLiteral("pw"));
    // The accepted proxy also becomes the application-wide one, which is why TearDown resets it.
    EXPECT_EQ(QNetworkProxy::applicationProxy(), proxy);
}

} // namespace
