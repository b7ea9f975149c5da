/*
 * Downloads go through HTTPServices::Download to a server owned by the fixture, and each test then
 * reads the target file and the server's request log. The target starts out with old content, so a
 * test can tell a replaced file from one left alone. Recording fakes stand in for the progress
 * display and the credential prompt, which lets the tests check what the user would have seen.
 * Redirect resolution is also tested on its own at the end, with no network involved.
 */
#include "NetworkTestServer.h"
#include "TestEnvironment.h"

#include "app/CHmHttpDownload.h"
#include "app/CHmNetworkAccessManagerImpl.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class RecordingProgress : public CHmDownloadProgress
{
public:
    void StartProgress(const QString& caption) override { captions.push_back(caption); }
    void StopProgress() override { ++stops; }
    std::vector<QString> captions;
    int stops = 0;
};

class AcceptingPrompts : public CHmNetworkPrompts
{
public:
    bool AskSiteCredentials(const QString& title, const QString& description,
                            Details& details) override
    {
        // The texts are recorded before the answer is given, so a refused prompt is logged like an
        // accepted one.
        titles.push_back(title);
        descriptions.push_back(description);
        details.user = QStringLiteral("ann");
        details.password = QStringLiteral("s3cret");
        // The details are filled in whatever the answer, so the return value alone tells the
        // caller whether the user agreed.
        return accept;
    }
    bool accept = true;
    std::vector<QString> titles;
    std::vector<QString> descriptions;
};

class Download : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        // With NoProxy set, the proxy settings of the machine cannot divert requests meant for the
        // test server.
        manager.SetProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // Short, so a hanging reply ends the test quickly.
        manager.SetWatchdogInterval(300);
        target = OrlixTest::MakeFolder(QStringLiteral("download")) + QStringLiteral("/file.bin");
        WriteTarget("previous content");
    }

    void WriteTarget(const QByteArray& content)
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray ReadTarget() const
    {
        QFile file(target);
        // The marker keeps a target that cannot be opened apart from one that is empty; both would
        // otherwise read as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    int32_t Fetch(const QString& address)
    {
        // Each call gets new HTTPServices, while the manager and the recorded progress are shared
        // by all calls of a test.
        HTTPServices services(manager, &progress);
        return services.Download(address, target);
    }
    // This overload takes a path on the test server and puts the server's address in front; the
    // QString overload uses the address exactly as given.
    int32_t Fetch(const char* path) { return Fetch(server.Url(QString::fromLatin1(path)).toString()); }

    NetworkTestServer server;
    AcceptingPrompts prompts;
    // The manager is given a pointer to prompts, so it is declared after them: members are
    // destroyed in reverse order, and the prompts outlive it.
    CHmNetworkAccessManagerImpl manager{&prompts};
    RecordingProgress progress;
    QString target;
};

TEST_F(Download, OkWritesTheBodyAndShowsProgress)
{
    // The length is passed explicitly because the body contains a NUL: 6 + 1 + 4 + 2 + 15 = 28
    // bytes. Without it the array would end after "binary", and the test would no longer show that
    // binary content survives.
    const QByteArray body("binary\0body\r\nwith everything", 28);
    server.Route("/file", {200, {}, body});

    EXPECT_EQ(Fetch("/file"), 0);
    EXPECT_EQ(ReadTarget(), body);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].Header("User-Agent").startsWith("Orlix/"));
    EXPECT_EQ(progress.captions,
              std::vector<QString>{QStringLiteral("Downloading file: ") + server.Url("/file").toString()});
    EXPECT_EQ(progress.stops, 1);
}

TEST_F(Download, RedirectReachesItsTarget)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray location;
    };
    const Case cases[] = {
        {"302, relative", 302, "/final"},
        {"302, relative to the folder", 302, "final"},
        {"301, absolute", 301, server.Url("/final").toEncoded()},
        {"307", 307, "/final"},
    };
    server.Route("/final", {200, {}, "the payload"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target and the captions carry over from one case to the next, so both are reset;
        // otherwise the payload left by the previous case would satisfy the check.
        WriteTarget("previous content");
        progress.captions.clear();
        server.Route("/start", NetworkTestServer::Redirect(c.status, c.location));

        EXPECT_EQ(Fetch("/start"), 0);
        EXPECT_EQ(ReadTarget(), "the payload");
        // One caption is shown for each address requested: first /start, then the address the
        // redirect led to. A relative "final" resolves against the folder of /start and so also
        // ends at /final.
        ASSERT_EQ(progress.captions.size(), 2u);
        EXPECT_EQ(progress.captions[1], QStringLiteral("Downloading file: ") + server.Url("/final").toString());
    }
}

TEST_F(Download, FailureLeavesTheTargetUntouched)
{
    // 201 and 204 are successes in HTTP, yet they count as failures here just like 404 and 500.
    const int statuses[] = {404, 204, 500, 304, 201};
    for (int status : statuses) {
        SCOPED_TRACE(status);
        // HTTP allows no body with 204 and 304, so those two are routed with an empty one.
        server.Route("/gone", {status, {}, status == 204 || status == 304 ? "" : "error page"});
        EXPECT_EQ(Fetch("/gone"), HTTPServices::kFail);
        EXPECT_EQ(ReadTarget(), "previous content");
    }
}

TEST_F(Download, RedirectLoopEndsInFailure)
{
    server.Route("/loop", NetworkTestServer::Redirect(302, "/loop"));

    EXPECT_EQ(Fetch("/loop"), HTTPServices::kFail);
    // The first request comes on top of the redirects followed, hence the + 1: a limit of 3 would
    // give 4 requests.
    EXPECT_EQ(server.Requests().size(), size_t(HTTPServices::kMaxRedirects + 1));
    EXPECT_EQ(ReadTarget(), "previous content");
}

TEST_F(Download, HangingReplyIsCutByTheWatchdog)
{
    NetworkTestServer::Response hang;
    hang.hang = true;
    server.Route("/hang", hang);

    EXPECT_EQ(Fetch("/hang"), HTTPServices::kFail);
    // A logged request shows that the server was reached, so the failure comes from the wait and
    // not from a connection that was never made.
    EXPECT_FALSE(server.Requests().empty());
    EXPECT_EQ(ReadTarget(), "previous content");
}

TEST_F(Download, AddressesThatAreNoWebAddressSendNothing)
{
    const char* addresses[] = {"", "not an address", "file:///etc/hostname", "ftp://127.0.0.1/x",
                               "http://"};
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        // The conversion to QString picks the overload that leaves the address alone; passing the
        // char pointer would turn each entry into a path on the test server.
        EXPECT_EQ(Fetch(QString::fromLatin1(address)), HTTPServices::kFail);
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(ReadTarget(), "previous content");
}

TEST_F(Download, SiteCredentialsAreAskedFor)
{
    const QByteArray expected = "Basic " + QByteArray("ann:s3cret").toBase64();
    // The handler answers 401 with a Basic challenge until the expected header arrives, so the
    // download succeeds only after the prompt's answer has been sent back.
    server.SetHandler([&](const NetworkTestServer::Request& request) {
        if (request.Header("Authorization") == expected)
            return NetworkTestServer::Response{200, {}, "members only"};
        return NetworkTestServer::Response{401, {{"WWW-Authenticate", "Basic realm=\"orlix\""}}, ""};
    });

    EXPECT_EQ(Fetch("/secret"), 0);
    EXPECT_EQ(ReadTarget(), "members only");
    ASSERT_EQ(prompts.titles.size(), 1u);
    EXPECT_EQ(prompts.titles[0], QStringLiteral("Authentication Required"));
    EXPECT_EQ(prompts.descriptions[0], QStringLiteral("Specify username and password for \"%1\".")
                                           .arg(server.Url("/secret").toString()));

    // A cancelled prompt leaves the refusal standing.
    CHmNetworkAccessManagerImpl other(&prompts);
    // A second manager is used because the first has already obtained the credentials and could
    // succeed without asking.
    other.SetProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    prompts.accept = false;
    WriteTarget("previous content");
    HTTPServices services(other);
    EXPECT_EQ(services.Download(server.Url("/secret").toString(), target), HTTPServices::kFail);
    EXPECT_EQ(ReadTarget(), "previous content");
}

TEST(DownloadRedirects, TargetsAreResolvedAndNeverLessSafe)
{
    struct Case
    {
        const char* from;
        const char* location;
        const char* expected; // empty: not followed
    };
    // A location is resolved as a link on the page would be: "../up" from /dir/file starts in
    // /dir/ and climbs to /up, and "//b.test/y" takes over the https of its origin. Going from
    // http to https is allowed; going from https to http is not, even on the same host.
    const Case cases[] = {
        {"http://a.test/dir/file", "/other", "http://a.test/other"},
        {"http://a.test/dir/file", "next", "http://a.test/dir/next"},
        {"http://a.test/dir/file", "../up", "http://a.test/up"},
        {"https://a.test/x", "//b.test/y", "https://b.test/y"},
        {"http://a.test/x", "https://b.test/y", "https://b.test/y"},
        {"https://a.test/x", "https://b.test/y", "https://b.test/y"},
        {"https://a.test/x", "http://b.test/y", ""},
        {"https://a.test/x", "http://a.test/x", ""},
        {"http://a.test/x", "ftp://a.test/y", ""},
        {"http://a.test/x", "file:///etc/passwd", ""},
        {"http://a.test/x", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.location);
        const QUrl target = HTTPServices::RedirectTarget(QUrl(QString::fromLatin1(c.from)),
                                                         QUrl(QString::fromLatin1(c.location)));
        // An empty QUrl converts to an empty string, so a refused redirect matches the empty
        // expectation.
        EXPECT_EQ(target.toString(), QString::fromLatin1(c.expected));
    }
}

} // namespace
