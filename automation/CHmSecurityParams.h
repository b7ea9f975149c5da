#pragma once

// The SecurityParams object a client creates to say how a drawing is to be
// protected when the Document's SaveAs writes it: action flags, password,
// cryptographic provider, algorithm and key length, and the options of a
// digital signature. It is the client's own record: it reads and changes no
// drawing, so what one client sets never lands in another drawing. A new
// object holds the strongest defaults the crypt service offers; a save that
// takes the record takes the password with it.

#include "dispatch/CHmDispatch.h"
#include "drawing/OdCrypt.h"

// The action flags (CadSecurityParamsType).
constexpr int32_t kHmSecurityEncryptData = 1;
constexpr int32_t kHmSecurityEncryptProps = 2;
constexpr int32_t kHmSecuritySignData = 16;
constexpr int32_t kHmSecurityAddTimestamp = 32;

class CHmSecurityParams : public CHmDispatch
{
public:
    CHmSecurityParams();
    ~CHmSecurityParams() override;

    const CHmMemberTable& Members() const override;

    // The record for a save; the object forgets its password.
    OdSecurityParams TakeRecord();
    OdSecurityParams& Record() { return m_record; }

private:
    OdSecurityParams m_record;
};

// The LayerStateManager object: declared by the interface, built no
// further; every member answers E_NOTIMPL.
class CHmLayerStateManager : public CHmDispatch
{
public:
    const CHmMemberTable& Members() const override;
};
