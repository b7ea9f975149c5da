#pragma once

// Numbers as a DXF file's value lines write them, read into values. A real is
// read as std::from_chars reads it (the double nearest the decimal, ties to
// even), and a text it refuses is refused here: most reals a file holds
// (up to nineteen digits, a power of ten within 27) are worked out exactly
// from their digits without it, the rest go to it. Blanks (space, tab,
// carriage return) may stand about a number, and a single leading '+'.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace OdDxfNumberText {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

inline std::string_view trimmed(std::string_view s)
{
    std::size_t from = 0;
    std::size_t to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.substr(from, to - from);
}

// The text without blanks about it and a single leading '+' (a sign after it
// is refused); false when nothing is left to read.
inline bool numberPart(std::string_view text, std::string_view& s)
{
    s = trimmed(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+')
            return false;
    }
    return true;
}

// The whole reading by std::from_chars: what every real and integer read
// gives, however it is reached.
inline bool parseRealByLibrary(std::string_view text, double& value)
{
    std::string_view s;
    if (!numberPart(text, s))
        return false;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

inline bool parseIntegerByLibrary(std::string_view text, int64_t& value)
{
    std::string_view s;
    if (!numberPart(text, s))
        return false;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

namespace detail {

// Powers of ten that doubles hold exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Powers of ten that an x87 extended real (64 bits of significand) holds
// exactly: 5^27 < 2^63.
constexpr bool kExtendedReals = std::numeric_limits<long double>::digits == 64;
constexpr long double kExtendedPowers[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// The double nearest digits * 10^exponent, when it can be had exactly
// without the library.
inline bool exactReal(uint64_t digits, int64_t exponent, double& value)
{
    // One rounding of two exact doubles is the nearest double.
    if (digits <= (uint64_t(1) << 53) && exponent >= -22 && exponent <= 22) {
        const double d = double(digits);
        value = exponent < 0 ? d / kExactPowers[-exponent] : d * kExactPowers[exponent];
        return true;
    }
    if constexpr (kExtendedReals) {
        if (exponent >= -27 && exponent <= 27) {
            // Both exact in an extended real: one rounding to 64 bits of
            // significand, then one to 53. The second gives the nearest
            // double unless the first landed exactly halfway between two
            // doubles (the 11 bits it drops are 10000000000): the exact value
            // may lie on either side, and the library decides.
            const long double d = static_cast<long double>(digits);
            const long double extended = exponent < 0 ? d / kExtendedPowers[-exponent] : d * kExtendedPowers[exponent];
            uint64_t significand;
            std::memcpy(&significand, &extended, sizeof significand);
            if ((significand & 0x7FF) == 0x400)
                return false;
            value = static_cast<double>(extended);
            return true;
        }
    }
    return false;
}

} // namespace detail

// Whether the eight bytes at p are all digits.
inline bool eightDigits(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (((word & 0xF0F0F0F0F0F0F0F0ull) | (((word + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4))
            == 0x3333333333333333ull);
}

// The number the eight digits at p write, the first the most significant.
inline uint64_t eightDigitsValue(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word -= 0x3030303030303030ull;
    word = (word * 10) + (word >> 8);
    return (((word & 0x000000FF000000FFull) * (100 + (1000000ull << 32)))
            + (((word >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))))
        >> 32;
}

// Digits from p on into digits (which may wrap once more than nineteen
// are read: count says), p left after them.
inline void readDigits(const char*& p, const char* end, uint64_t& digits, int64_t& count)
{
    while (end - p >= 8 && eightDigits(p)) {
        digits = digits * 100000000 + eightDigitsValue(p);
        p += 8;
        count += 8;
    }
    for (; p != end; ++p) {
        const unsigned digit = unsigned(*p - '0');
        if (digit > 9)
            break;
        digits = digits * 10 + digit;
        ++count;
    }
}

// A real of text: as parseRealByLibrary reads it.
inline bool parseReal(std::string_view text, double& value)
{
    // The form files write: an optional '-', digits with an optional point,
    // an optional exponent, nothing about them but a line's carriage return.
    // Up to nineteen digits, leading naughts among them, fit the integer.
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    uint64_t digits = 0;
    int64_t count = 0;
    readDigits(p, end, digits, count);
    int64_t exponent = 0;  // of ten: wide enough for a line of any length
    if (p != end && *p == '.') {
        ++p;
        const int64_t before = count;
        readDigits(p, end, digits, count);
        exponent = before - count;
    }
    if (count == 0 || count > 19)
        return parseRealByLibrary(text, value);
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        int power = 0;
        const char* const from = p;
        for (; p != end && unsigned(*p - '0') <= 9; ++p) {
            if (power >= 1000)
                return parseRealByLibrary(text, value);
            power = power * 10 + int(*p - '0');
        }
        if (p == from)
            return parseRealByLibrary(text, value);
        exponent += down ? -power : power;
    }
    if (p != end && !(*p == '\r' && p + 1 == end))
        return parseRealByLibrary(text, value);
    double magnitude = 0.0;
    if (digits != 0 && !detail::exactReal(digits, exponent, magnitude))
        return parseRealByLibrary(text, value);
    value = negative ? -magnitude : magnitude;
    return true;
}

// An integer of text: as parseIntegerByLibrary reads it.
inline bool parseInteger(std::string_view text, int64_t& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    const char* const from = p;
    uint64_t magnitude = 0;
    // Eighteen digits cannot overflow.
    for (; p != end && p - from < 18; ++p) {
        const unsigned digit = unsigned(*p - '0');
        if (digit > 9)
            break;
        magnitude = magnitude * 10 + digit;
    }
    if (p == from || (p != end && !(*p == '\r' && p + 1 == end)))
        return parseIntegerByLibrary(text, value);
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

} // namespace OdDxfNumberText
