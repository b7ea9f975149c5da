#pragma once

// What the binary form of DXF shares between reading and writing: how a
// value is stored by the kind of its group code, and little-endian numbers.

#include "drawing/OdDxfGroup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace OdDxfBinary {

// How a value is stored: reals as 8-byte doubles, integers of 16 bits (also
// the 8-bit codes 280-289), 32 and 64 bits, booleans (290-299) as one byte,
// byte chunks (310-319, 1004) as a length byte and the bytes, everything
// else (text, handles, codes of unknown kind) as text ending in a NUL byte.
enum class Stored { Text, Int16, Int32, Int64, Real, Byte, Chunk };

inline Stored storedAs(OdDxfGroup::Kind kind)
{
    switch (kind) {
    case OdDxfGroup::Kind::Double:
        return Stored::Real;
    case OdDxfGroup::Kind::Int8:
    case OdDxfGroup::Kind::Int16:
        return Stored::Int16;
    case OdDxfGroup::Kind::Int32:
        return Stored::Int32;
    case OdDxfGroup::Kind::Int64:
        return Stored::Int64;
    case OdDxfGroup::Kind::Bool:
        return Stored::Byte;
    case OdDxfGroup::Kind::Binary:
        return Stored::Chunk;
    default:
        return Stored::Text;
    }
}

inline Stored storedAs(int code)
{
    return storedAs(OdDxfGroup::kindForCode(code));
}

template <typename T>
T fromLittleEndian(const char* bytes)
{
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= Unsigned(static_cast<unsigned char>(bytes[i])) << (8 * i);
    T result;
    std::memcpy(&result, &value, sizeof(T));
    return result;
}

template <typename T>
void toLittleEndian(T value, char* bytes)
{
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned bits;
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = char((bits >> (8 * i)) & 0xFF);
}

inline double realFromLittleEndian(const char* bytes)
{
    const uint64_t bits = fromLittleEndian<uint64_t>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

inline void realToLittleEndian(double value, char* bytes)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    toLittleEndian(bits, bytes);
}

} // namespace OdDxfBinary
