#pragma once

// The 64-bit handle of a drawing object, written in files as upper-case
// hexadecimal without leading zeros ("0" for the null handle).

#include "drawing/OdString.h"
#include "drawing/OdTypes.h"

#include <functional>

class OdDbHandle
{
public:
    OdDbHandle() = default;
    OdDbHandle(OdUInt64 value) : m_value(value) {}
    // From hexadecimal text; text that is not a hexadecimal number of at most
    // 16 digits gives the null handle.
    explicit OdDbHandle(const OdString& hexText);
    explicit OdDbHandle(const char* hexText);

    OdDbHandle& operator=(OdUInt64 value)
    {
        m_value = value;
        return *this;
    }

    bool isNull() const { return m_value == 0; }
    OdUInt64 value() const { return m_value; }
    operator OdUInt64() const { return m_value; }

    OdString ascii() const;
    // Whether the text is a handle this class reads.
    static bool isValidText(const OdString& hexText);

    OdDbHandle& operator++()
    {
        ++m_value;
        return *this;
    }
    OdDbHandle operator++(int)
    {
        OdDbHandle old = *this;
        ++m_value;
        return old;
    }
    OdDbHandle operator+(OdUInt64 n) const { return OdDbHandle(m_value + n); }

    bool operator==(const OdDbHandle& other) const { return m_value == other.m_value; }
    bool operator!=(const OdDbHandle& other) const { return m_value != other.m_value; }
    bool operator<(const OdDbHandle& other) const { return m_value < other.m_value; }
    bool operator>(const OdDbHandle& other) const { return m_value > other.m_value; }
    bool operator<=(const OdDbHandle& other) const { return m_value <= other.m_value; }
    bool operator>=(const OdDbHandle& other) const { return m_value >= other.m_value; }

private:
    OdUInt64 m_value = 0;
};

inline size_t qHash(const OdDbHandle& h, size_t seed = 0) noexcept
{
    return qHash(quint64(h.value()), seed);
}

namespace std {
template <>
struct hash<OdDbHandle>
{
    size_t operator()(const OdDbHandle& h) const noexcept { return std::hash<OdUInt64>()(h.value()); }
};
} // namespace std
