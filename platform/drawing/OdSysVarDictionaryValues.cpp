/*
 * Converts between typed variable values and result buffers. The toRb overloads wrap a value in a
 * new buffer, folding several types into one buffer type; the fromRb overloads check the kind and
 * range of a buffer and report by their result whether it fits. They read the buffer at once, so
 * it must not be null. Some write the output before the last check, so it counts only when the
 * result is true.
 */
#include "drawing/OdSysVarDictionaryValues.h"

#include <cmath>
#include <limits>

namespace OdSysVarValue {

namespace {

// Booleans count as integers here, so they also pass wherever a number is wanted.
bool isInteger(const OdResBuf* rb)
{
    switch (rb->valueKind()) {
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
    case OdResBuf::kInt64:
        return true;
    default:
        return false;
    }
}

template <class T>
bool integerIn(const OdResBuf* rb, T& out)
{
    if (!isInteger(rb))
        return false;
    // Comparing in 64 bits lets one test serve signed and unsigned targets: 200 is refused for
    // OdInt8, whose maximum is 127, instead of wrapping to -56. A refused value leaves the output
    // untouched.
    const OdInt64 v = rb->getInt64();
    if (v < OdInt64(std::numeric_limits<T>::min()) || v > OdInt64(std::numeric_limits<T>::max()))
        return false;
    out = T(v);
    return true;
}

bool isPoint(const OdResBuf* rb)
{
    const OdResBuf::Kind k = rb->valueKind();
    return k == OdResBuf::kPoint2d || k == OdResBuf::kPoint3d || k == OdResBuf::kVector3d;
}

bool finite(const OdGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Only the listed weights pass, not a range: 9 and 13 are accepted, 10 is not.
bool validLineWeight(int v)
{
    static const int kWeights[] = {0,  5,  9,  13,  15,  18,  20,  25,  30,  35,  40,  50, 53, 60,
                                   70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
    for (int w : kWeights)
        if (w == v)
            return true;
    return false;
}

} // namespace

OdResBufPtr toRb(bool value)
{
    return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value ? 1 : 0));
}

OdResBufPtr toRb(OdInt8 value)
{
    return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value));
}

OdResBufPtr toRb(OdInt16 value)
{
    return OdResBuf::newRb(OdResBuf::kRtInt16, value);
}

OdResBufPtr toRb(OdInt32 value)
{
    return OdResBuf::newRb(OdResBuf::kRtInt32, value);
}

OdResBufPtr toRb(OdUInt32 value)
{
    // 2147483647 is the last value sent as a plain 32-bit one; 2147483648 would turn negative in
    // the cast.
    if (value <= OdUInt32(std::numeric_limits<OdInt32>::max()))
        return OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value));
    // Above 2^31 the value is carried as a 64-bit one, so that it survives.
    OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtInt32);
    // The unsigned fromRb reads through getInt64, so it takes this form back as well.
    rb->setInt64(OdInt64(value));
    return rb;
}

OdResBufPtr toRb(double value)
{
    return OdResBuf::newRb(OdResBuf::kRtDouble, value);
}

OdResBufPtr toRb(const OdString& value)
{
    return OdResBuf::newRb(OdResBuf::kRtString, value);
}

OdResBufPtr toRb(OdDb::LineWeight value)
{
    return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value));
}

OdResBufPtr toRb(OdDb::ProxyImage value)
{
    return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value));
}

OdResBufPtr toRb(const OdGePoint2d& value)
{
    OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtPoint2d);
    rb->setPoint2d(value);
    return rb;
}

OdResBufPtr toRb(const OdGePoint3d& value)
{
    return OdResBuf::newRb(OdResBuf::kRtPoint3d, value);
}

OdResBufPtr toRb(const OdGeVector3d& value)
{
    OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtPoint3d);
    rb->setVector3d(value);
    return rb;
}

OdResBufPtr toRb(const OdDbObjectId& value)
{
    return OdResBuf::newRb(OdResBuf::kRtEntName, value);
}

OdResBufPtr toRb(const OdDbDate& value)
{
    // A zero date travels as 0.0 and is not asked for its Julian fraction; the date overload of
    // fromRb turns 0.0 back into a default date.
    return OdResBuf::newRb(OdResBuf::kRtDouble, value.isZero() ? 0.0 : value.julianFraction());
}

// Code pages travel as their description text, which fromRb looks up again.
OdResBufPtr toRb(OdCodePageId value)
{
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(OdCodePage::description(value)));
}

bool fromRb(const OdResBuf* rb, bool& out)
{
    if (!isInteger(rb))
        return false;
    const OdInt64 v = rb->getInt64();
    out = v != 0;
    // Only 0 and 1 are accepted; for 2 the output already holds true, yet the result is false.
    return v == 0 || v == 1;
}

bool fromRb(const OdResBuf* rb, OdInt8& out)
{
    return integerIn(rb, out);
}

bool fromRb(const OdResBuf* rb, OdInt16& out)
{
    return integerIn(rb, out);
}

bool fromRb(const OdResBuf* rb, OdInt32& out)
{
    return integerIn(rb, out);
}

bool fromRb(const OdResBuf* rb, OdUInt32& out)
{
    return integerIn(rb, out);
}

bool fromRb(const OdResBuf* rb, double& out)
{
    // Integers are accepted for a real, but strings and points are not. NaN and infinity fail in
    // the last step.
    if (rb->valueKind() != OdResBuf::kDouble && !isInteger(rb))
        return false;
    out = rb->getDouble();
    return std::isfinite(out);
}

bool fromRb(const OdResBuf* rb, OdString& out)
{
    if (rb->valueKind() != OdResBuf::kString)
        return false;
    out = rb->getString();
    return true;
}

bool fromRb(const OdResBuf* rb, OdDb::LineWeight& out)
{
    OdInt16 v = 0;
    if (!integerIn(rb, v) || !validLineWeight(v))
        return false;
    out = OdDb::LineWeight(v);
    return true;
}

bool fromRb(const OdResBuf* rb, OdDb::ProxyImage& out)
{
    OdInt16 v = 0;
    // A plain range test, which relies on the enumerators running without gaps between these two.
    if (!integerIn(rb, v) || v < OdDb::kProxyNotShow || v > OdDb::kProxyBoundingBox)
        return false;
    out = OdDb::ProxyImage(v);
    return true;
}

bool fromRb(const OdResBuf* rb, OdGePoint2d& out)
{
    // Any of the three point kinds will do, so a 3D point can set a 2D variable such as SNAPBASE.
    if (!isPoint(rb))
        return false;
    out = rb->getPoint2d();
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool fromRb(const OdResBuf* rb, OdGePoint3d& out)
{
    if (!isPoint(rb))
        return false;
    out = rb->getPoint3d();
    return finite(out);
}

bool fromRb(const OdResBuf* rb, OdGeVector3d& out)
{
    if (!isPoint(rb))
        return false;
    out = rb->getVector3d();
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

bool fromRb(const OdResBuf* rb, OdDbObjectId& out)
{
    // A buffer without a value passes too, so a caller that needs a real object must test for null
    // itself, as setCTAB does.
    if (rb->valueKind() != OdResBuf::kObjectId && rb->valueKind() != OdResBuf::kNoValue)
        return false;
    out = rb->getObjectId();
    return true;
}

bool fromRb(const OdResBuf* rb, OdDbDate& out)
{
    double v = 0.0;
    // Goes through the real overload, so whole numbers are accepted and non-finite ones refused;
    // negative dates fail here, before the output is touched.
    if (!fromRb(rb, v) || v < 0.0)
        return false;
    out = OdDbDate();
    if (v != 0.0)
        out.setJulianFraction(v);
    return true;
}

bool fromRb(const OdResBuf* rb, OdCodePageId& out)
{
    if (rb->valueKind() != OdResBuf::kString)
        return false;
    out = OdCodePage::fromDescription(rb->getString().qString());
    // An unknown description comes back as CP_UNDEFINED, which is the failure signal.
    return out != CP_UNDEFINED;
}

} // namespace OdSysVarValue
