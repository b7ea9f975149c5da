/*
 * Turns a proxy into the text of the settings file and back, and carries that text to and from
 * disk. ToText and FromText match only under the same key, since the credentials pass through
 * Encipher and Decipher. FromText skips what it cannot use and reports nothing, so Read checks the
 * document itself before handing it over. Write goes through the reading side first, to learn
 * whether the disk already holds what it would store.
 */
#include "app/CHmNetworkProxyConfig.h"

#include "app/CHmCryptLib.h"
#include "settings/CHmSettingsImpl.h"

#include "drawing/HmUserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

const char kCredentialKeyGroup[] = "network";
const char kCredentialKeyName[] = "proxy_credential_key";

// The highest QNetworkProxy::ProxyType, FtpCachingProxy; a larger number in the file is not cast
// to the enum.
constexpr int kLastProxyType = 5;

// The file holds a few short lines.
constexpr qint64 kMaxFileBytes = 64 * 1024;

QString Encipher(const QString& value, const QByteArray& key)
{
    // Base64 yields only letters, digits, "+", "/" and "=", so the result needs no XML escaping,
    // unlike the host.
    return QString::fromLatin1(CHmCryptLib::Encrypt(value.toUtf8(), key).toBase64());
}

// The deciphered text up to its first zero byte; the stored text itself when
// it was not enciphered under this key.
QString Decipher(const QString& stored, const QByteArray& key)
{
    // Strict decoding turns away a typed name with a character outside the alphabet: "j.doe" fails
    // at the dot and is returned as it stands. "user" happens to be valid Base64, so there the
    // answer of Decrypt decides.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QByteArray plain;
    if (!decoded || !CHmCryptLib::Decrypt(decoded.decoded, key, plain))
        return stored;
    const qsizetype zero = plain.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? plain : plain.left(zero));
}

// The text of the first element of each wanted name; nothing at all when the
// document does not parse.
QHash<QString, QString> ReadElements(const QByteArray& text, const QStringList& names)
{
    QHash<QString, QString> found;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        if (!names.contains(name) || found.contains(name))
            continue;
        // Text of nested elements is joined in rather than raised as an error. The reader moves on
        // to the element's end, so a wanted name nested inside another wanted one is not seen.
        const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        // An empty element is not recorded, so a later one of the same name that has text is still
        // taken.
        if (!value.isEmpty())
            found.insert(name, value);
    }
    // An error late in the document also discards what was read before it: a file cut short does
    // not give half a proxy.
    if (reader.hasError())
        found.clear();
    return found;
}

// Whether text holds proxy's settings with its user and password enciphered
// under key (a name typed into the file by hand is not).
bool HoldsEnciphered(const QByteArray& text, const QNetworkProxy& proxy, const QByteArray& key)
{
    const QHash<QString, QString> values =
        ReadElements(text, {QStringLiteral("user"), QStringLiteral("password")});
    const QNetworkProxy stored = CHmNetworkProxyConfig::FromText(text, key);
    const auto enciphered = [&](const QString& name, const QString& plain) {
        // Decipher hands back text it cannot decipher, so a typed "guest" reads as user "guest"
        // and would pass the comparison below. Stored text equal to the plain name gives it away,
        // and Write then saves the file anew.
        return plain.isEmpty() || (values.contains(name) && values.value(name) != plain);
    };
    return stored.type() == proxy.type() && stored.hostName() == proxy.hostName() && stored.port() == proxy.port()
           && stored.user() == proxy.user() && stored.password() == proxy.password()
           && enciphered(QStringLiteral("user"), proxy.user())
           && enciphered(QStringLiteral("password"), proxy.password());
}

} // namespace

QByteArray CHmNetworkProxyConfig::DefaultCredentialKey()
{
    return QByteArrayLiteral("{6F2A9C41-3B7E-4D15-9A08-C2E5B17D4F93}");
}

QByteArray CHmNetworkProxyConfig::CredentialKeyFromSettings(CHmSettingsImpl& settings)
{
    const QString key = settings.GetStringValue(kCredentialKeyGroup, kCredentialKeyName);
    return key.isEmpty() ? DefaultCredentialKey() : key.toUtf8();
}

QString CHmNetworkProxyConfig::ToText(const QNetworkProxy& proxy, const QByteArray& key)
{
    // The type number is QNetworkProxy's own, not the dialogType of CHmNetworkPrompts: no proxy is
    // 2 here and 0 there.
    const QStringList lines = {
        QStringLiteral("<proxy_config>"),
        QStringLiteral("  <!-- type = 0 - Proxy is determined based on the application proxy set using "
                       "setApplicationProxy() -->"),
        QStringLiteral("  <!-- type = 1 - Socks5 proxying is used -->"),
        QStringLiteral("  <!-- type = 2 - No proxying is used -->"),
        QStringLiteral("  <!-- type = 3 - HTTP transparent proxying is used -->"),
        QStringLiteral("  <!-- type = 4 - Proxying for HTTP requests only -->"),
        QStringLiteral("  <!-- type = 5 - Proxying for FTP requests only -->"),
        QStringLiteral("  <type>%1</type>").arg(int(proxy.type())),
        QStringLiteral("  <host>%1</host>").arg(proxy.hostName().toHtmlEscaped()),
        QStringLiteral("  <port>%1</port>").arg(proxy.port()),
        QStringLiteral("  <user>%1</user>").arg(Encipher(proxy.user(), key)),
        QStringLiteral("  <password>%1</password>").arg(Encipher(proxy.password(), key)),
        QStringLiteral("</proxy_config>"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QNetworkProxy CHmNetworkProxyConfig::FromText(const QByteArray& text, const QByteArray& key)
{
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    const QHash<QString, QString> values =
        ReadElements(text, {QStringLiteral("type"), QStringLiteral("host"), QStringLiteral("port"),
                            QStringLiteral("user"), QStringLiteral("password")});

    bool ok = false;
    const int type = values.value(QStringLiteral("type")).toInt(&ok);
    if (ok && type >= 0 && type <= kLastProxyType)
        proxy.setType(QNetworkProxy::ProxyType(type));
    if (values.contains(QStringLiteral("host")))
        proxy.setHostName(values.value(QStringLiteral("host")));
    // toUShort does the range check: "70000" fails, ok turns false and the port stays 0.
    const quint16 port = values.value(QStringLiteral("port")).toUShort(&ok);
    if (ok)
        proxy.setPort(port);
    if (values.contains(QStringLiteral("user")))
        proxy.setUser(Decipher(values.value(QStringLiteral("user")), key));
    if (values.contains(QStringLiteral("password")))
        proxy.setPassword(Decipher(values.value(QStringLiteral("password")), key));
    return proxy;
}

bool CHmNetworkProxyConfig::Write(const QString& path, const QNetworkProxy& proxy,
                                  const QByteArray& key, QString* problem)
{
    if (path.isEmpty())
        return false;
    // Names are enciphered afresh on every write, so the text differs each
    // time even when nothing changed: a file that already holds these settings,
    // enciphered under this key, is left as it is rather than rewritten (and
    // synced) at every quit.
    QByteArray previous;
    if (HmUserFile::Read(path, kMaxFileBytes, previous) && HoldsEnciphered(previous, proxy, key)) {
        if (problem)
            problem->clear();
        return true;
    }
    return HmUserFile::Save(path, ToText(proxy, key).toUtf8(), problem) != HmUserFile::Saved::kRefused;
}

bool CHmNetworkProxyConfig::Read(const QString& path, const QByteArray& key, QNetworkProxy& proxy,
                                 QString* problem)
{
    if (problem)
        problem->clear();
    if (path.isEmpty())
        return false;
    QByteArray text;
    bool exists = false;
    if (!HmUserFile::Read(path, kMaxFileBytes, text, problem, &exists)) {
        // A missing file also answers false; clearing its reason lets a caller tell it from one
        // that exists but cannot be read.
        if (!exists && problem)
            problem->clear();
        return false;
    }
    // This pass only looks for errors. FromText answers a broken document with the same proxy as a
    // file that asks for none, so without it the two could not be told apart.
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        if (problem)
            *problem = QCoreApplication::translate("CHmNetworkProxyConfig",
                                                   "The proxy settings file %1 cannot be read (%2, line %3).")
                           .arg(QDir::toNativeSeparators(path), reader.errorString())
                           .arg(reader.lineNumber());
        return false;
    }
    proxy = FromText(text, key);
    return true;
}
