/*
 * Derives an RC4 key from a drawing's password and runs the cipher over buffers in place.
 * initialize finds the requested provider in a fixed table, checks the cipher and key length
 * against it and stores the key; encryptData and decryptData both go through Apply, which refuses
 * to work until a key is held. desc and isA read one pointer shared by all instances, which is
 * null until the run-time class is registered.
 */
#include "app/CHmCryptService.h"

#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxDictionary.h"
#include "drawing/OdRxObjectImpl.h"

#include <QCryptographicHash>

#include <algorithm>
#include <utility>

namespace {

OdRxClass* g_winNTCryptClass = nullptr;

// Provider type numbers of the Windows cryptographic interface.
constexpr OdUInt32 kRsaFull = 1;
constexpr OdUInt32 kDssDh = 13;
constexpr OdUInt32 kRsaAes = 24;

// The first provider of each type is that type's default.
const OdWinNTCrypt::Provider kProviders[] = {
    {u"Microsoft Base Cryptographic Provider v1.0", kRsaFull, 56, 40},
    {u"Microsoft Enhanced Cryptographic Provider v1.0", kRsaFull, 128, 128},
    {u"Microsoft Strong Cryptographic Provider", kRsaFull, 128, 128},
    {u"Microsoft Base DSS and Diffie-Hellman Cryptographic Provider", kDssDh, 56, 40},
    {u"Microsoft Enhanced DSS and Diffie-Hellman Cryptographic Provider", kDssDh, 128, 128},
    {u"Microsoft Enhanced RSA and AES Cryptographic Provider", kRsaAes, 128, 128},
};

// RC4: the key schedule, then the key stream XORed onto the data.
void Rc4(const OdUInt8* key, int keyLength, OdUInt8* data, OdUInt32 size)
{
    OdUInt8 state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = OdUInt8(i);
    // A short key is repeated: with 5 bytes, i = 5 uses key[0] again. keyLength must not be zero
    // here, which Apply ensures through hasKey.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + key[i % keyLength]) & 0xFF;
        std::swap(state[i], state[j]);
    }
    int i = 0;
    int j = 0;
    // The state is local to the call, so a second call with the same key XORs the same stream and
    // restores the data.
    for (OdUInt32 n = 0; n < size; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        data[n] ^= state[(state[i] + state[j]) & 0xFF];
    }
}

} // namespace

OdRxClass* OdWinNTCrypt::desc()
{
    return g_winNTCryptClass;
}

OdRxClass* OdWinNTCrypt::isA() const
{
    return g_winNTCryptClass;
}

OdSmartPtr<OdWinNTCrypt> OdWinNTCrypt::cast(const OdRxObject* object)
{
    return odrxCastTo<OdWinNTCrypt>(object);
}

const OdWinNTCrypt::Provider* OdWinNTCrypt::FindProvider(const OdString& name, OdUInt32 type)
{
    for (const Provider& provider : kProviders) {
        if (provider.type != type)
            continue;
        if (name.isEmpty() || name.iCompare(OdString(provider.name)) == 0)
            return &provider;
    }
    return nullptr;
}

bool OdWinNTCrypt::initialize(const OdSecurityParams& params)
{
    // The old key goes first, so a refused initialize leaves the object without a key rather than
    // with that of an earlier password.
    m_key.fill(0);
    m_keyLength = 0;

    const Provider* provider = FindProvider(params.providerName, params.providerType);
    if (!provider || params.algorithmId != OdSecurityParams::kAlgorithmRc4)
        return false;
    // Zero asks for the provider's default: type 1 with an empty name finds the first table row,
    // which gives 40 bits, a key of 5 bytes.
    const OdUInt32 bits = params.keyLength ? params.keyLength : provider->defaultKeyLength;
    // No table row goes above 128 bits, so the key fits both the 16-byte MD5 hash and m_key. The
    // length is stored in whole bytes, hence the multiple of 8.
    if (bits < 40 || bits > provider->maxKeyLength || bits % 8 != 0)
        return false;

    // The password's code units in little-endian order, whatever this
    // machine's byte order, so a drawing opens on any of them.
    const QString& password = params.password.qString();
    QByteArray units;
    units.reserve(password.size() * 2);
    for (const QChar ch : password) {
        units.append(char(ch.unicode() & 0xFF));
        units.append(char(ch.unicode() >> 8));
    }
    const QByteArray hash = QCryptographicHash::hash(units, QCryptographicHash::Md5);

    m_keyLength = int(bits / 8);
    std::copy_n(reinterpret_cast<const OdUInt8*>(hash.constData()), m_keyLength, m_key.begin());
    return true;
}

bool OdWinNTCrypt::Apply(OdUInt8* buffer, OdUInt32 size) const
{
    // A null buffer passes only with size 0, where no byte is touched.
    if (!hasKey() || (!buffer && size))
        return false;
    Rc4(m_key.data(), m_keyLength, buffer, size);
    return true;
}

bool OdWinNTCrypt::encryptData(OdUInt8* buffer, OdUInt32 size)
{
    return Apply(buffer, size);
}

bool OdWinNTCrypt::decryptData(OdUInt8* buffer, OdUInt32 size)
{
    return Apply(buffer, size);
}

OdRxObjectPtr CreateWinNTCrypt()
{
    return OdRxObjectImpl<OdWinNTCrypt, OdCrypt>::createObject();
}

void RegisterWinNTCryptService()
{
    OdRxClass* created = newOdRxClass(OdString(u"OdWinNTCrypt"), OdCrypt::desc(), &CreateWinNTCrypt);
    g_winNTCryptClass = created;
    odrxServiceDictionary()->putAt(OdString(ODRX_CRYPT_SERVICE), created);
}

void UnregisterWinNTCryptService()
{
    // The dictionary entry goes before the class it refers to, and the pointer is cleared last so
    // that desc does not return a deleted class.
    odrxServiceDictionary()->remove(OdString(ODRX_CRYPT_SERVICE));
    OdRxClass* registered = odrxFindClass(OdString(u"OdWinNTCrypt"));
    deleteOdRxClass(registered);
    g_winNTCryptClass = nullptr;
}
