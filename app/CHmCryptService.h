#pragma once

// The crypt service that the drawing library uses for password-protected
// drawings. The key is the MD5 hash of the password's UTF-16 (little-endian)
// code units, cut to the key length without salt, and the cipher is RC4; each
// encrypt or decrypt call starts the key stream afresh, as the drawing format
// expects of a cipher called with its final-block flag.
//
// Only the providers that drawings name are known (OdWinNTCrypt::FindProvider);
// any other provider, a provider type that does not match its name, another
// cipher or a key length the provider does not offer makes initialize fail.

#include "drawing/OdCrypt.h"

#include <array>

class OdWinNTCrypt : public OdCrypt
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdWinNTCrypt> cast(const OdRxObject* object);

    // A provider that drawings may name: the RC4 key lengths (bits) it offers.
    struct Provider
    {
        const char16_t* name;
        OdUInt32 type;
        OdUInt32 maxKeyLength;
        OdUInt32 defaultKeyLength;
    };
    // The provider of that name and type; an empty name is the type's default
    // provider. Names compare without regard to case. Null when unknown.
    static const Provider* FindProvider(const OdString& name, OdUInt32 type);

    bool initialize(const OdSecurityParams& params) override;
    bool encryptData(OdUInt8* buffer, OdUInt32 size) override;
    bool decryptData(OdUInt8* buffer, OdUInt32 size) override;

    // Whether a key is held (after a successful initialize).
    bool hasKey() const { return m_keyLength != 0; }

private:
    bool Apply(OdUInt8* buffer, OdUInt32 size) const;

    std::array<OdUInt8, 16> m_key{};
    int m_keyLength = 0; // bytes; 0: no key
};

// The pseudo-constructor of the run-time class "OdWinNTCrypt".
OdRxObjectPtr CreateWinNTCrypt();

// Registers the class (OdError 313 when it is registered already) and enters it
// in the service dictionary under "OdCrypt", replacing an earlier entry.
void RegisterWinNTCryptService();
// Removes the "OdCrypt" entry and the class (OdError 254 when the class is not
// registered).
void UnregisterWinNTCryptService();
