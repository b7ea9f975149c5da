/*
 * Encrypt lays its result out as salt, enciphered body and tag, and Decrypt takes the same layout
 * apart, checking the tag before it deciphers anything. Both derive their working keys through
 * SubKey and share XorStream, which undoes itself when run again with the same key and salt.
 */
#include "app/CHmCryptLib.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

constexpr int kSaltSize = 16;
constexpr int kTagSize = 16;

// Separate keys for the stream and the tag, both derived from the caller's.
QByteArray SubKey(const QByteArray& key, const char* purpose)
{
    // The label is hashed before the key, so changing either label makes existing results
    // undecipherable.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(purpose));
    hash.addData(key);
    return hash.result();
}

QByteArray XorStream(const QByteArray& data, const QByteArray& key, const QByteArray& salt)
{
    const QByteArray streamKey = SubKey(key, "stream");
    QByteArray result = data;
    QByteArray block;
    for (qsizetype offset = 0; offset < result.size(); ++offset) {
        // Each 32-byte block hashes its own counter: offset 70 uses byte 6 of block 2.
        const qsizetype index = offset % 32;
        if (index == 0) {
            const quint32 counter = quint32(offset / 32);
            const char counterBytes[4] = {char(counter >> 24), char(counter >> 16),
                                          char(counter >> 8), char(counter)};
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(streamKey);
            hash.addData(salt);
            hash.addData(QByteArrayView(counterBytes, 4));
            block = hash.result();
        }
        result[offset] = char(result[offset] ^ block[index]);
    }
    return result;
}

QByteArray Tag(const QByteArray& key, const QByteArray& saltAndBody)
{
    return QMessageAuthenticationCode::hash(saltAndBody, SubKey(key, "tag"),
                                            QCryptographicHash::Sha256)
        .left(kTagSize);
}

} // namespace

QByteArray CHmCryptLib::Encrypt(const QByteArray& data, const QByteArray& key)
{
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    QByteArray result = salt + XorStream(data, key, salt);
    // The tag is computed before it is appended, so it covers salt and body; empty data still
    // gives 32 bytes.
    result += Tag(key, result);
    return result;
}

bool CHmCryptLib::Decrypt(const QByteArray& enciphered, const QByteArray& key, QByteArray& data)
{
    // Cleared before enciphered is read, so the two must not be the same object.
    data.clear();
    if (enciphered.size() < kSaltSize + kTagSize)
        return false;
    const QByteArray signedPart = enciphered.left(enciphered.size() - kTagSize);
    // Compared in full, not stopping at the first difference.
    const QByteArray expected = Tag(key, signedPart);
    const QByteArray tag = enciphered.right(kTagSize);
    // Gathers every differing bit; it stays zero only when all 16 bytes match.
    char difference = 0;
    for (int i = 0; i < kTagSize; ++i)
        difference = char(difference | (expected[i] ^ tag[i]));
    if (difference != 0)
        return false;
    const QByteArray salt = signedPart.left(kSaltSize);
    data = XorStream(signedPart.mid(kSaltSize), key, salt);
    return true;
}
