#pragma once

// Enciphers short secrets that are kept in the user's files (the proxy
// credentials) under a key kept elsewhere (a setting). A result is a fresh
// random salt, the data XORed with a key stream of SHA-256 blocks, and an
// authentication tag, so that deciphering under a wrong key, or text that was
// never enciphered, is recognised rather than turned into noise.

#include <QByteArray>

class CHmCryptLib
{
public:
    static QByteArray Encrypt(const QByteArray& data, const QByteArray& key);
    // False, with data left empty, when the bytes were not enciphered under
    // this key or were changed since.
    static bool Decrypt(const QByteArray& enciphered, const QByteArray& key, QByteArray& data);
};
