#pragma once

// Password encryption of drawings. The library does not encrypt by itself: the
// host registers a crypt service in the service dictionary under
// ODRX_CRYPT_SERVICE, a run-time class whose instances implement OdCrypt, and
// the library creates one instance per use through that class.

#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#define ODRX_CRYPT_SERVICE u"OdCrypt"

// How a drawing is protected: the password and the cryptographic provider,
// cipher and key length that encrypt it, and the options of a digital
// signature. Identifiers and provider names are those of the Windows
// cryptographic interface, since drawings carry them.
struct OdSecurityParams
{
    // Algorithm identifiers that drawings use.
    enum : OdUInt32
    {
        kAlgorithmRc4 = 0x6801,
        kAlgorithmMd5 = 0x8003
    };

    OdUInt32 flags = 0;
    OdString password;
    OdUInt32 providerType = 0;
    OdString providerName;
    OdUInt32 algorithmId = kAlgorithmRc4;
    // In bits.
    OdUInt32 keyLength = 40;
    OdString certSubject;
    OdString certIssuer;
    OdString certSerialNumber;
    OdString comment;
    OdString timeServer;
};

// One encryption context. The three operations come in this order after those
// of OdRxObject.
class OdCrypt : public OdRxObject
{
public:
    // The class is registered on first use and stays registered.
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdCrypt> cast(const OdRxObject* object);

    // Derives the key from the parameters; false when the provider, cipher or
    // key length cannot be had. Any key of an earlier call is dropped first.
    virtual bool initialize(const OdSecurityParams& params) = 0;
    // Encrypt or decrypt the buffer in place, each call as one whole message;
    // false without a key.
    virtual bool encryptData(OdUInt8* buffer, OdUInt32 size) = 0;
    virtual bool decryptData(OdUInt8* buffer, OdUInt32 size) = 0;
};
typedef OdSmartPtr<OdCrypt> OdCryptPtr;
