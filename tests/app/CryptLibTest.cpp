/*
 * Round-trips bytes through Encrypt and Decrypt under one key, then checks that altered,
 * shortened, foreign and empty input, and another key, are refused. The same enciphered bytes
 * serve the round trip and the refusals.
 */
#include "app/CHmCryptLib.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kKey = "{6F2A9C41-3B7E-4D15-9A08-C2E5B17D4F93}";

TEST(CryptLib, DeciphersOnlyUnderItsKeyAndUnchanged)
{
    // The explicit length keeps what follows the zero byte: 5 bytes, the zero and 10 more make 16.
    const QByteArray plain("j\xc3\xb6" "rg\0after zero", 16);
    const QByteArray first = CHmCryptLib::Encrypt(plain, kKey);
    const QByteArray second = CHmCryptLib::Encrypt(plain, kKey);
    EXPECT_NE(first, second) << "each result carries a salt of its own";
    // A short piece may turn up in random bytes by chance; a ten-byte one will not.
    EXPECT_FALSE(first.contains("after zero"));

    QByteArray out;
    ASSERT_TRUE(CHmCryptLib::Decrypt(first, kKey, out));
    EXPECT_EQ(out, plain);
    ASSERT_TRUE(CHmCryptLib::Decrypt(CHmCryptLib::Encrypt(QByteArray(), kKey), kKey, out));
    EXPECT_TRUE(out.isEmpty());

    QByteArray changed = first;
    // One flipped bit must be enough for refusal.
    changed[20] = char(changed[20] ^ 1);
    const QByteArray refused[] = {changed, first.left(first.size() - 1), QByteArray("alice"),
                                  QByteArray()};
    for (const QByteArray& bytes : refused) {
        EXPECT_FALSE(CHmCryptLib::Decrypt(bytes, kKey, out));
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_FALSE(CHmCryptLib::Decrypt(first, "another key", out));
}

} // namespace
