#pragma once

// The transparency of an entity: by layer (the file carries no group 440), by
// block, or an alpha from 0 (clear) to 255 (solid). In a file the value is
// one 32-bit integer: the method in the top byte (1 by block, 2 by alpha)
// and the alpha in the low byte.

#include "drawing/OdTypes.h"

class OdCmTransparency
{
public:
    enum transparencyMethod : OdUInt8 { kByLayer = 0, kByBlock = 1, kByAlpha = 2, kErrorValue = 3 };

    OdCmTransparency() = default;
    explicit OdCmTransparency(transparencyMethod method) : m_method(method) {}
    explicit OdCmTransparency(OdUInt8 alpha) : m_method(kByAlpha), m_alpha(alpha) {}

    transparencyMethod method() const { return m_method; }
    void setMethod(transparencyMethod method) { m_method = method; }
    bool isByLayer() const { return m_method == kByLayer; }
    bool isByBlock() const { return m_method == kByBlock; }
    bool isByAlpha() const { return m_method == kByAlpha; }
    bool isInvalid() const { return m_method == kErrorValue; }
    bool isClear() const { return isByAlpha() && m_alpha == 0; }
    bool isSolid() const { return isByAlpha() && m_alpha == 255; }

    OdUInt8 alpha() const { return m_alpha; }
    void setAlpha(OdUInt8 alpha)
    {
        m_method = kByAlpha;
        m_alpha = alpha;
    }
    // 0.0 clear to 1.0 solid.
    double alphaPercent() const { return m_alpha / 255.0; }
    // Truncates as the files of other programs do (50 % gives 127).
    void setAlphaPercent(double percent)
    {
        const double clamped = percent < 0.0 ? 0.0 : percent > 1.0 ? 1.0 : percent;
        setAlpha(OdUInt8(clamped * 255.0));
    }

    // The value of group 440 (the alpha byte only by alpha); meaningless for
    // by layer, which has no group.
    OdUInt32 serializeOut() const { return (OdUInt32(m_method) << 24) | (isByAlpha() ? m_alpha : 0u); }
    // A method byte other than 1 or 2 is an error value: shown as by layer
    // by callers, and kept in the file until it is set anew.
    static OdCmTransparency serializeIn(OdUInt32 value)
    {
        OdCmTransparency result;
        switch (value >> 24) {
        case kByBlock:
            result.m_method = kByBlock;
            break;
        case kByAlpha:
            result.setAlpha(OdUInt8(value & 0xFF));
            break;
        default:
            result.m_method = kErrorValue;
            break;
        }
        return result;
    }

    bool operator==(const OdCmTransparency& other) const
    {
        return m_method == other.m_method && (m_method != kByAlpha || m_alpha == other.m_alpha);
    }
    bool operator!=(const OdCmTransparency& other) const { return !(*this == other); }

private:
    transparencyMethod m_method = kByLayer;
    OdUInt8 m_alpha = 255;
};
