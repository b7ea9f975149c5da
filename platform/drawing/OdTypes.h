#pragma once

// Fixed-width integer names and the character type of the drawing library.
//
// OdChar is one UTF-16 code unit (char16_t), so that an OdString's buffer is
// the same sequence of units as a QString's and c_str() needs no copy.
// wchar_t is 32 bits on this platform; text given as wchar_t is converted.

#include <cstddef>
#include <cstdint>

typedef char16_t OdChar;

typedef int8_t OdInt8;
typedef uint8_t OdUInt8;
typedef int16_t OdInt16;
typedef uint16_t OdUInt16;
typedef int32_t OdInt32;
typedef uint32_t OdUInt32;
typedef int64_t OdInt64;
typedef uint64_t OdUInt64;

namespace OdRx {

// Result of comparing two objects with OdRxObject::comparedTo.
enum Ordering {
    kLessThan = -1,
    kEqual = 0,
    kGreaterThan = 1,
    kNotOrderable = 2
};

// How an OdRxDictionary iterator walks its entries.
enum DictIterType {
    kDictCollated = 0, // in the order the entries were added
    kDictSorted = 1    // by key
};

} // namespace OdRx

// Passed to OdSmartPtr to take over a reference that the caller already holds
// instead of adding one.
enum OdRxObjMod { kOdRxObjAttach };
