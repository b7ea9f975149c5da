/*
 * Compares the registered OdCrypt service with a second RC4 and key derivation built here, so the
 * expected bytes do not come from the code under test. A published vector first anchors that
 * reference cipher. The service tests obtain a crypt object through the service dictionary,
 * initialize it with password, provider, type and key length, and then encipher a buffer in place.
 * Parameters that are refused must leave the object unable to encipher.
 */
#include "app/CHmCryptService.h"

#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxDictionary.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <functional>
#include <vector>

namespace {

// The reference cipher, written from the published description of RC4.
QByteArray ReferenceRc4(const QByteArray& key, const QByteArray& data)
{
    std::vector<int> s(256);
    for (int i = 0; i < 256; ++i)
        s[i] = i;
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        // The cast keeps key bytes from 0x80 up positive; as negative values they could drive j
        // below zero and index outside the table. The key must not be empty, because its size is
        // the divisor.
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) % 256;
        std::swap(s[i], s[j]);
    }
    QByteArray out = data;
    int a = 0;
    int b = 0;
    for (qsizetype n = 0; n < out.size(); ++n) {
        a = (a + 1) % 256;
        b = (b + s[a]) % 256;
        std::swap(s[a], s[b]);
        out[n] = char(static_cast<unsigned char>(out[n]) ^ s[(s[a] + s[b]) % 256]);
    }
    return out;
}

// MD5 of the password's UTF-16 code units, least significant byte first, cut
// to the key length.
QByteArray ReferenceKey(const QString& password, int bits)
{
    QByteArray units;
    for (QChar ch : password) {
        // The byte order is fixed by arithmetic, whatever the machine's own: U+2713 gives 0x13,
        // then 0x27.
        units.append(char(ch.unicode() % 256));
        units.append(char(ch.unicode() / 256));
    }
    // MD5 yields 16 bytes, so 40 bits keep the first 5 and 128 bits keep them all.
    return QCryptographicHash::hash(units, QCryptographicHash::Md5).left(bits / 8);
}

OdSecurityParams Params(const QString& password, const char16_t* provider, OdUInt32 type,
                        OdUInt32 bits)
{
    OdSecurityParams params;
    params.password = password;
    params.providerName = OdString(provider);
    params.providerType = type;
    params.keyLength = bits;
    return params;
}

// Turns a thrown OdError into its code so that it can be compared; eOk means nothing was thrown.
// Other exceptions pass through.
OdResult CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

const char16_t kBaseDss[] = u"Microsoft Base DSS and Diffie-Hellman Cryptographic Provider";
const char16_t kEnhancedAes[] = u"Microsoft Enhanced RSA and AES Cryptographic Provider";

// Registering twice and removing twice both throw, so a test must end with the service registered
// or TearDown fails.
class CryptService : public ::testing::Test
{
protected:
    void SetUp() override { RegisterWinNTCryptService(); }
    void TearDown() override { UnregisterWinNTCryptService(); }

    // A crypt object made the way the drawing library makes one.
    static OdCryptPtr MakeCrypt()
    {
        OdRxClassPtr service = OdRxClass::cast(odrxServiceDictionary()->getAt(u"OdCrypt"));
        if (service.isNull())
            return OdCryptPtr();
        return OdCrypt::cast(service->create());
    }
};

TEST(CryptReference, Rc4MatchesThePublishedVector)
{
    EXPECT_EQ(ReferenceRc4("Key", "Plaintext").toHex(), "bbf316e8d940af0ad3");
}

TEST_F(CryptService, IsRegisteredUnderOdCryptOnceAndRemovedAgain)
{
    OdRxClassPtr service = OdRxClass::cast(odrxServiceDictionary()->getAt(u"OdCrypt"));
    ASSERT_FALSE(service.isNull());
    EXPECT_EQ(service->name(), OdString("OdWinNTCrypt"));
    EXPECT_EQ(service->myParent(), OdCrypt::desc());
    EXPECT_FALSE(MakeCrypt().isNull());

    EXPECT_EQ(CodeOf(RegisterWinNTCryptService), eExtendedError);

    // One removal must clear both the dictionary entry and the class, even after the refused
    // second registration.
    UnregisterWinNTCryptService();
    EXPECT_FALSE(odrxServiceDictionary()->has(u"OdCrypt"));
    EXPECT_EQ(odrxFindClass("OdWinNTCrypt"), nullptr);
    EXPECT_EQ(CodeOf(UnregisterWinNTCryptService), eNotInitializedYet);
    RegisterWinNTCryptService(); // for TearDown
}

TEST_F(CryptService, EnciphersAsMd5KeyedRc4AndDeciphersBack)
{
    struct Case
    {
        QString password;
        const char16_t* provider;
        OdUInt32 type;
        OdUInt32 bits;
        // The key length the service must really use. A request of 0 takes a default: 128 for the
        // strong provider, 40 for an empty name with type 13.
        int expectedBits;
    };
    const Case cases[] = {
        {QStringLiteral("secret"), kBaseDss, 13, 40, 40},
        {QString(), kEnhancedAes, 24, 128, 128}, // an empty password hashes zero bytes
        {QStringLiteral("Pässwörd ✓ 密码"), u"Microsoft Enhanced Cryptographic Provider v1.0", 1,
         56, 56},
        {QStringLiteral("x"), u"microsoft strong cryptographic provider", 1, 0, 128},
        {QStringLiteral("default"), u"", 13, 0, 40},
    };
    QByteArray plain;
    // 300 bytes run past the cipher's 256-entry table, so its index wraps, and as 7 is odd every
    // byte value occurs.
    for (int i = 0; i < 300; ++i)
        plain.append(char(i * 7));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString() + " / " + QString::fromUtf16(c.provider).toStdString());
        OdCryptPtr crypt = MakeCrypt();
        ASSERT_TRUE(crypt->initialize(Params(c.password, c.provider, c.type, c.bits)));

        QByteArray buffer = plain;
        ASSERT_TRUE(crypt->encryptData(reinterpret_cast<OdUInt8*>(buffer.data()), OdUInt32(buffer.size())));
        EXPECT_EQ(buffer.toHex(), ReferenceRc4(ReferenceKey(c.password, c.expectedBits), plain).toHex());

        // Every call is a message of its own: the key stream starts afresh.
        QByteArray again = plain;
        crypt->encryptData(reinterpret_cast<OdUInt8*>(again.data()), OdUInt32(again.size()));
        EXPECT_EQ(again, buffer);

        ASSERT_TRUE(crypt->decryptData(reinterpret_cast<OdUInt8*>(buffer.data()), OdUInt32(buffer.size())));
        EXPECT_EQ(buffer, plain);
    }
}

TEST_F(CryptService, RefusesWhatNoKnownProviderOffers)
{
    struct Case
    {
        const char* name;
        OdSecurityParams params;
    };
    OdSecurityParams rc2 = Params("pw", kBaseDss, 13, 40);
    // The rest equals the set accepted in the loop below, so the cipher id alone must cause the
    // refusal.
    rc2.algorithmId = 0x6602;
    const Case cases[] = {
        {"unknown provider", Params("pw", u"Acme Crypto Provider", 13, 40)},
        {"provider of another type", Params("pw", kBaseDss, 1, 40)},
        {"no provider type", Params("pw", u"", 0, 40)},
        {"another cipher", rc2},
        {"key too short", Params("pw", kEnhancedAes, 24, 32)},
        {"key longer than the base provider's", Params("pw", kBaseDss, 13, 64)},
        {"key longer than the hash", Params("pw", kEnhancedAes, 24, 136)},
        {"key not in whole bytes", Params("pw", kEnhancedAes, 24, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdCryptPtr crypt = MakeCrypt();
        // A refused initialisation also drops the key of an earlier one.
        ASSERT_TRUE(crypt->initialize(Params("pw", kBaseDss, 13, 40)));
        EXPECT_FALSE(crypt->initialize(c.params));
        // Enciphering works in place, so a refused call must also leave the caller's byte as it
        // was.
        OdUInt8 byte = 0x41;
        EXPECT_FALSE(crypt->encryptData(&byte, 1));
        EXPECT_EQ(byte, 0x41);
    }
}

} // namespace
