/*
 * Checks how proxy settings are turned into a small XML text and back, with user and password
 * enciphered under a key, and how that text is kept in a file. ToText and FromText are tried first
 * without a file, then through the manager's and the config's own reading and writing. The key
 * must be the same on both sides; under another key the host, type and port can still be read but
 * the credentials cannot. Reading is lenient field by field, and writing leaves a file alone when
 * it already holds the same settings.
 */
#include "TestEnvironment.h"

#include "app/CHmNetworkAccessManagerImpl.h"
#include "app/CHmNetworkProxyConfig.h"
#include "settings/CHmSettingsImpl.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

const QByteArray kKey = CHmNetworkProxyConfig::DefaultCredentialKey();

// The values are picked to break careless writing: the host holds XML's special characters, the
// user is not ASCII and the password contains its own closing tag.
QNetworkProxy SampleProxy()
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy<&>\"corp'.test"), 8080,
                         QStringLiteral("jörg"), QStringLiteral("p&ss</password>"));
}

// Compares field by field, so that a failure names the field that differs.
void ExpectSameProxy(const QNetworkProxy& actual, const QNetworkProxy& expected)
{
    EXPECT_EQ(actual.type(), expected.type());
    EXPECT_EQ(actual.hostName(), expected.hostName());
    EXPECT_EQ(actual.port(), expected.port());
    EXPECT_EQ(actual.user(), expected.user());
    EXPECT_EQ(actual.password(), expected.password());
}

TEST(ProxyConfigFile, WritesItsThirteenLinesAndReadsThemBack)
{
    const QString text = CHmNetworkProxyConfig::ToText(SampleProxy(), kKey);
    ASSERT_TRUE(text.endsWith(QLatin1Char('\n')));
    // The final line break is cut off first, as split would otherwise return an empty fourteenth
    // entry.
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 13);
    const QStringList fixed = {
        QStringLiteral("<proxy_config>"),
        QStringLiteral("  <!-- type = 0 - Proxy is determined based on the application proxy set "
                       "using setApplicationProxy() -->"),
        QStringLiteral("  <!-- type = 1 - Socks5 proxying is used -->"),
        QStringLiteral("  <!-- type = 2 - No proxying is used -->"),
        QStringLiteral("  <!-- type = 3 - HTTP transparent proxying is used -->"),
        QStringLiteral("  <!-- type = 4 - Proxying for HTTP requests only -->"),
        QStringLiteral("  <!-- type = 5 - Proxying for FTP requests only -->"),
        QStringLiteral("  <type>3</type>"),
        QStringLiteral("  <host>proxy&lt;&amp;&gt;&quot;corp'.test</host>"),
        QStringLiteral("  <port>8080</port>"),
    };
    for (int i = 0; i < fixed.size(); ++i)
        EXPECT_EQ(lines[i], fixed[i]) << "line " << i + 1;
    // Only the start of the two credential lines can be compared, since enciphering the same value
    // again gives different text.
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("  <user>")));
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("  <password>")));
    EXPECT_FALSE(text.contains(QStringLiteral("jörg"))) << "credentials are enciphered";
    EXPECT_FALSE(text.contains(QStringLiteral("p&ss")));
    EXPECT_EQ(lines[12], QStringLiteral("</proxy_config>"));

    ExpectSameProxy(CHmNetworkProxyConfig::FromText(text.toUtf8(), kKey), SampleProxy());
}

TEST(ProxyConfigFile, ReadsWhatItCanAndChecksRanges)
{
    struct Case
    {
        const char* name;
        const char* text;
        QNetworkProxy expected;
    };
    using P = QNetworkProxy;
    // A field that cannot be used falls back alone: type 7 lies beyond the last proxy type, 5, and
    // becomes NoProxy while the host "h" is kept, and port 70000 exceeds 65535 and becomes 0. A
    // document that is not well formed loses everything, even the type and host read before the
    // break. Of two type elements the first in document order counts, so the nested 5 wins over
    // the later 1.
    const Case cases[] = {
        {"only a type", "<x><type>3</type></x>", P(P::HttpProxy)},
        {"type out of range", "<proxy_config><type>7</type><host>h</host></proxy_config>",
         P(P::NoProxy, "h")},
        {"type that is no number", "<c><type>http</type></c>", P(P::NoProxy)},
        {"empty elements count as absent", "<c><type>1</type><user></user><host/></c>",
         P(P::Socks5Proxy)},
        {"broken document", "<proxy_config><type>3</type><host>h</host>", P(P::NoProxy)},
        {"credentials not enciphered", "<c><user>alice</user><password>se cret</password></c>",
         P(P::NoProxy, "", 0, "alice", "se cret")},
        {"any order, any root, escaped host",
         "<cfg><port>3128</port><!-- note --><type>4</type><host>s&amp;h</host></cfg>",
         P(P::HttpCachingProxy, "s&h", 3128)},
        {"port out of range", "<c><port>70000</port></c>", P(P::NoProxy)},
        {"first element anywhere", "<c><n><type>5</type></n><type>1</type></c>",
         P(P::FtpCachingProxy)},
    };
    for (const Case& c : cases) {
        // Adds the case name to failures reported inside ExpectSameProxy, which would otherwise
        // all point to the same lines.
        SCOPED_TRACE(c.name);
        ExpectSameProxy(CHmNetworkProxyConfig::FromText(c.text, kKey), c.expected);
    }
}

TEST(ProxyConfigFile, CredentialsNeedTheKeyTheyWereWrittenWith)
{
    const QByteArray otherKey = "{00000000-1111-2222-3333-444444444444}";
    const QString text = CHmNetworkProxyConfig::ToText(SampleProxy(), otherKey);

    const QNetworkProxy underDefault = CHmNetworkProxyConfig::FromText(text.toUtf8(), kKey);
    EXPECT_NE(underDefault.user(), SampleProxy().user());
    // What does not decipher is returned as the raw text of the element, the same rule that lets
    // plain names typed by hand be read.
    EXPECT_TRUE(text.contains(underDefault.user())) << "taken as written";
    ExpectSameProxy(CHmNetworkProxyConfig::FromText(text.toUtf8(), otherKey), SampleProxy());

    const QString settingsPath =
        OrlixTest::MakeFolder(QStringLiteral("proxykey")) + QStringLiteral("/settings.xml");
    CHmSettingsImpl settings(1, settingsPath, false);
    // Without an entry in the settings the default key applies; once the entry is set, it replaces
    // the default.
    EXPECT_EQ(CHmNetworkProxyConfig::CredentialKeyFromSettings(settings), kKey);
    settings.SetStringValue("network", "proxy_credential_key", QString::fromLatin1(otherKey));
    EXPECT_EQ(CHmNetworkProxyConfig::CredentialKeyFromSettings(settings), otherKey);
}

TEST(ProxyConfigFile, ManagerKeepsItsProxyAcrossARestart)
{
    const QString path =
        OrlixTest::MakeFolder(QStringLiteral("proxyfile")) + QStringLiteral("/ProxyServerConfig.xml");
    {
        CHmNetworkAccessManagerImpl first;
        first.SetProxyConfigPath(path);
        // The inner scope ends the first manager before the second one reads, so the proxy can
        // only come from the file.
        first.ReadProxyConfig(); // no file yet: the proxy stays as it was
        EXPECT_EQ(first.GetProxy().type(), QNetworkProxy::DefaultProxy);
        first.SetProxy(SampleProxy());
        first.WriteProxyConfig();
    }
    CHmNetworkAccessManagerImpl second;
    second.SetProxyConfigPath(path);
    second.ReadProxyConfig();
    ExpectSameProxy(second.GetProxy(), SampleProxy());
    // These tests have no fixture to clean up, and SetProxy changed the proxy of the whole
    // process.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

TEST(ProxyConfigFile, SettingsAlreadyHeldAreNotWrittenAgain)
{
    const QString path =
        OrlixTest::MakeFolder(QStringLiteral("proxyunchanged")) + QStringLiteral("/ProxyServerConfig.xml");
    const auto bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto write = [&](const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };

    ASSERT_TRUE(CHmNetworkProxyConfig::Write(path, SampleProxy(), kKey));
    const QByteArray first = bytes();
    ASSERT_TRUE(CHmNetworkProxyConfig::Write(path, SampleProxy(), kKey));
    // Equal bytes prove that the second Write left the file alone, yet it still reports success.
    EXPECT_EQ(bytes(), first) << "the same settings, enciphered afresh, would differ";

    QNetworkProxy changed = SampleProxy();
    changed.setPassword(QStringLiteral("other"));
    ASSERT_TRUE(CHmNetworkProxyConfig::Write(path, changed, kKey));
    EXPECT_NE(bytes(), first);
    QNetworkProxy read;
    // Read fills its last argument and reports success separately, so the same variable serves for
    // each check that follows.
    ASSERT_TRUE(CHmNetworkProxyConfig::Read(path, kKey, read));
    ExpectSameProxy(read, changed);

    // Names typed into the file by hand are enciphered by the next write.
    write("<proxy_config><type>3</type><host>h</host><port>1</port><user>bob</user>"
          "<password>secret</password></proxy_config>\n");
    const QNetworkProxy typed(QNetworkProxy::HttpProxy, QStringLiteral("h"), 1, QStringLiteral("bob"),
                              QStringLiteral("secret"));
    // The settings match what the file already says, but its credentials are in plain text, so
    // Write must not take the file as unchanged.
    ASSERT_TRUE(CHmNetworkProxyConfig::Write(path, typed, kKey));
    EXPECT_FALSE(bytes().contains("secret"));
    ASSERT_TRUE(CHmNetworkProxyConfig::Read(path, kKey, read));
    ExpectSameProxy(read, typed);

    // Written under another key, the file is written again under this one.
    const QByteArray otherKey = "{00000000-1111-2222-3333-444444444444}";
    // Under the other key the stored credentials do not decipher to "bob" and "secret", so the
    // comparison finds a difference and the file is written anew.
    ASSERT_TRUE(CHmNetworkProxyConfig::Write(path, typed, otherKey));
    ASSERT_TRUE(CHmNetworkProxyConfig::Read(path, otherKey, read));
    ExpectSameProxy(read, typed);
}

} // namespace
