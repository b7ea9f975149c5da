#pragma once

// The proxy settings file "ProxyServerConfig.xml" in the per-user data folder
// of the profile version. One element per line, no XML declaration:
//
//   <proxy_config>
//     six comment lines naming the proxy types 0 to 5
//     <type>N</type> <host>...</host> <port>N</port>
//     <user>...</user> <password>...</password>
//   </proxy_config>
//
// The host is XML-escaped. User name and password are enciphered
// (CHmCryptLib) under the credential key and written in Base64; the key is a
// setting, with a default that every installation shares. Reading takes the
// first element of each name anywhere in the document, so order, comments and
// the root's name do not matter; an empty element counts as absent.

#include <QByteArray>
#include <QNetworkProxy>
#include <QString>

class CHmSettingsImpl;

class CHmNetworkProxyConfig
{
public:
    static QString FileName() { return QStringLiteral("ProxyServerConfig.xml"); }

    // The key that a store without its own answers.
    static QByteArray DefaultCredentialKey();
    // The key under group "network", key "proxy_credential_key" of the store,
    // or the default when the store holds none.
    static QByteArray CredentialKeyFromSettings(CHmSettingsImpl& settings);

    // The file's text for a proxy.
    static QString ToText(const QNetworkProxy& proxy, const QByteArray& key);
    // The proxy a file's text describes, starting from no proxy without host,
    // port or credentials. A text that does not parse gives that start; a type
    // outside 0 to 5 or a port outside 0 to 65535 is ignored; a user name or
    // password that does not decipher under the key is taken as it stands.
    static QNetworkProxy FromText(const QByteArray& text, const QByteArray& key);

    // Writes the file atomically: a failed write leaves the old file whole; a
    // target that is no regular file is refused, with the reason in problem.
    static bool Write(const QString& path, const QNetworkProxy& proxy, const QByteArray& key,
                      QString* problem = nullptr);
    // False when the file is missing or cannot be read: a named pipe or a
    // device, one too large for its kind, one that does not parse. The reason
    // is in problem then (empty for a missing file); proxy is untouched.
    static bool Read(const QString& path, const QByteArray& key, QNetworkProxy& proxy,
                     QString* problem = nullptr);
};
