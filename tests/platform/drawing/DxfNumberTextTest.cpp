// Reals and integers of DXF value lines read by the quick reading give what
// the library's reading gives, bit for bit, accepted or refused alike; code
// lines, plain texts and pooled names read as they always did.

#include "drawing/OdDxfNumberText.h"
#include "drawing/OdDxfStringPool.h"
#include "drawing/OdDxfTextCodec.h"
#include "drawing/OdDxfTokenReader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

uint64_t bitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The quick reading against the library's: the same answer, the same bits.
void expectSameReal(const std::string& text)
{
    double quick = 12345.0;
    double library = 12345.0;
    const bool quickRead = OdDxfNumberText::parseReal(text, quick);
    const bool libraryRead = OdDxfNumberText::parseRealByLibrary(text, library);
    ASSERT_EQ(quickRead, libraryRead) << '"' << text << '"';
    if (libraryRead) {
        ASSERT_EQ(bitsOf(quick), bitsOf(library)) << '"' << text << "\" read as " << quick << " instead of " << library;
    }
}

void expectSameInteger(const std::string& text)
{
    int64_t quick = 12345;
    int64_t library = 12345;
    const bool quickRead = OdDxfNumberText::parseInteger(text, quick);
    const bool libraryRead = OdDxfNumberText::parseIntegerByLibrary(text, library);
    ASSERT_EQ(quickRead, libraryRead) << '"' << text << '"';
    if (libraryRead) {
        ASSERT_EQ(quick, library) << '"' << text << '"';
    }
}

} // namespace

TEST(DxfNumberTextTest, EveryFormOfARealReadsAsTheLibraryReadsIt)
{
    const char* const kForms[] = {
        // As files write them.
        "0", "0.0", "-0.0", "-0", "1", "1.0", "-1.5", "2.5", "5464.950290744644", "-36497.685812359094",
        "0.1", "0.30000000000000004", "1.0000000000000002", "123456789.125", "-359.99999999999994",
        "1e-300", "1e+300", "1e+20", "1e-05", "1E5", "1e5", "1.5E+05", "1.5e-5", "4.9406564584124654e-324",
        "5e-324", "2.2250738585072014e-308", "2.225073858507201e-308", "1.7976931348623157e+308",
        "1.7976931348623159e+308", "1e400", "-1e400", "1e-400", "0e400", "0.0e-999",
        // Leading '+', blanks about, a carriage return.
        "+1.5", "+0.0", "++1", "+-1", "-+1", "--1", " 1.5", "1.5 ", "\t-2.25\t", "1.5\r", "1.5\r\r", " +3 ",
        "1 5", "1.5x", "x1.5",
        // Points, exponents and digits in odd places.
        ".5", "-.5", "+.5", "5.", "-5.", "5.e3", ".e3", "e3", "1e", "1e+", "1e-", "1e+-3", "1.2.3", ".", "-", "+",
        "", " ", "1e0003", "1e-0003", "0.000000000000000000000000000000001", "000000000000000000000012.5",
        "1.50000000000000000000000000000", "12345678901234567890", "1234567890123456789",
        "9223372036854775807", "9223372036854775808", "18446744073709551615", "18446744073709551616",
        "0.1234567890123456789", "0.12345678901234567891", "99999999999999999999e-20",
        // Halfway between two doubles: ties go to the even one.
        "9007199254740993", "9007199254740995", "9007199254740993.0", "-9007199254740993",
        "18014398509481986", "18014398509481990", "9007199254740993e5", "1e23", "8.589973e9",
        "4503599627370497.5", "2.5e-1",
        // Not numbers, or not in this form.
        "inf", "-inf", "infinity", "nan", "NaN", "nan(1)", "0x10", "0x1p3", "1,5", "١",
    };
    for (const char* form : kForms)
        expectSameReal(form);
}

TEST(DxfNumberTextTest, TheShortestTextOfRandomDoublesReadsBackExactly)
{
    std::mt19937_64 random(51);
    char text[64];
    for (int i = 0; i < 300000; ++i) {
        // Coordinates of a drawing, and doubles of any exponent.
        double value;
        switch (i % 3) {
        case 0:
            value = std::uniform_real_distribution<double>(-1e5, 1e5)(random);
            break;
        case 1:
            value = std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(random), int(random() % 200) - 100);
            break;
        default: {
            const uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                value = 1.0;
            break;
        }
        }
        const auto written = std::to_chars(text, text + sizeof text, value);
        const std::string shortest(text, written.ptr);
        double read = 0.0;
        ASSERT_TRUE(OdDxfNumberText::parseReal(shortest, read)) << shortest;
        ASSERT_EQ(bitsOf(read), bitsOf(value)) << shortest;
        expectSameReal(shortest);
        // Fixed with seventeen significant digits, as other writers write.
        const auto fixed = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
        expectSameReal(std::string(text, fixed.ptr));
    }
}

TEST(DxfNumberTextTest, RandomDecimalsReadAsTheLibraryReadsThem)
{
    std::mt19937_64 random(1051);
    for (int i = 0; i < 400000; ++i) {
        std::string text;
        if (random() % 4 == 0)
            text += '-';
        const int digits = 1 + int(random() % 24);
        const int point = int(random() % (digits + 2)) - 1;  // -1: no point
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            // Runs of zeros and nines, where rounding is decided.
            const unsigned kind = unsigned(random() % 8);
            text += kind == 0 ? '0' : kind == 1 ? '9' : char('0' + random() % 10);
        }
        if (random() % 3 == 0) {
            text += random() % 2 ? 'e' : 'E';
            const unsigned sign = unsigned(random() % 3);
            if (sign == 1)
                text += '-';
            else if (sign == 2)
                text += '+';
            text += std::to_string(random() % 40);
        }
        expectSameReal(text);
    }
}

TEST(DxfNumberTextTest, LargeOddIntegersAndTheirScalesReadAsTheLibraryReadsThem)
{
    // Beyond 2^53 every second integer lies halfway between two doubles.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t digits = (uint64_t(1) << 53) + (random() % (uint64_t(1) << 62));
        const std::string text = std::to_string(digits | 1);
        expectSameReal(text);
        expectSameReal(text + "e" + std::to_string(int(random() % 55) - 27));
        expectSameReal(text.substr(0, 3) + "." + text.substr(3));
    }
}

TEST(DxfNumberTextTest, EveryFormOfAnIntegerReadsAsTheLibraryReadsIt)
{
    const char* const kForms[] = {
        "0", "-0", "+0", "7", "-7", "+5", "++5", "+-5", "-+5", "--5", " 12 ", "\t-7\r", "12\r", "007", "-007",
        "123456789012345678", "-123456789012345678", "1234567890123456789", "-1234567890123456789",
        "9223372036854775807", "-9223372036854775807", "-9223372036854775808", "9223372036854775808",
        "-9223372036854775809", "99999999999999999999", "", " ", "-", "+", "1.0", "1e3", "0x1F", "1 2", "12a",
        "a12", "٣",
    };
    for (const char* form : kForms)
        expectSameInteger(form);
    std::mt19937_64 random(3);
    for (int i = 0; i < 100000; ++i) {
        const int64_t value = int64_t(random()) >> (random() % 64);
        expectSameInteger(std::to_string(value));
    }
}

TEST(DxfNumberTextTest, CodeLinesOfEveryFormGiveTheirCode)
{
    struct Case
    {
        const char* line;  // the code line, its end included
        int code;  // the code read, or INT32_MIN for a fault
    };
    const Case cases[] = {
        {"  0\n", 0}, {"  5\n", 5}, {" 10\n", 10}, {"330\n", 330}, {"1001\n", 1001}, {"0\n", 0}, {"5\n", 5},
        {"  0\r\n", 0}, {"330\r\n", 330}, {"  -5\n", -5}, {"-5\n", -5}, {" 5 \n", 5}, {"\t5\n", 5},
        {"05\n", 5}, {"00330\n", 330}, {"32767\n", 32767}, {"-32768\n", -32768}, {"    10   \r\n", 10},
        {"32768\n", INT32_MIN}, {"100000\n", INT32_MIN}, {"3 0\n", INT32_MIN}, {" 1a\n", INT32_MIN},
        {"a 1\n", INT32_MIN}, {"- 5\n", INT32_MIN}, {"+5\n", INT32_MIN}, {"\n", INT32_MIN}, {"   \n", INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray text = QByteArray(c.line) + "x\n  0\nEOF\n";
        OdDxfTokenReader reader(text);
        OdDxfTokenReader::RawPair pair;
        if (c.code == INT32_MIN) {
            EXPECT_THROW(reader.nextRaw(pair), OdDxfSyntaxError);
            continue;
        }
        ASSERT_TRUE(reader.nextRaw(pair));
        EXPECT_EQ(pair.code, c.code);
        EXPECT_EQ(pair.value, "x");
        EXPECT_EQ(pair.line, 1);
        ASSERT_TRUE(reader.nextRaw(pair));
        EXPECT_EQ(pair.code, 0);
        EXPECT_EQ(pair.line, 3);
    }
}

TEST(DxfNumberTextTest, PlainAsciiIsToldAtEveryPlaceOfALine)
{
    // A byte that needs decoding at each place of lines of up to 40 bytes,
    // where whole words and the last bytes are looked at apart.
    for (std::size_t size = 1; size <= 40; ++size) {
        const std::string plain(size, 'a');
        EXPECT_TRUE(OdDxfTextCodec::isPlainAscii(plain)) << size;
        for (std::size_t at = 0; at < size; ++at) {
            for (const char odd : {'\\', char(0x80), char(0xE9), char(0xFF)}) {
                std::string line = plain;
                line[at] = odd;
                EXPECT_FALSE(OdDxfTextCodec::isPlainAscii(line)) << size << " " << at << " " << int(odd);
            }
            // Bytes next to a backslash or a high byte in value are plain.
            for (const char near : {'[', ']', '\x7F', '\x01', '|'}) {
                std::string line = plain;
                line[at] = near;
                EXPECT_TRUE(OdDxfTextCodec::isPlainAscii(line)) << size << " " << at << " " << int(near);
            }
        }
    }
    EXPECT_TRUE(OdDxfTextCodec::isPlainAscii(std::string_view()));
}

TEST(DxfNumberTextTest, PooledNamesAreOneCopyEachWhateverTheirNumber)
{
    OdDxfStringPool pool;
    // More names than the pool keeps at hand, asked for again and again in
    // turns, alike in their first and last bytes.
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back("LAYER-" + std::to_string(i) + "-of-the-drawing-" + std::to_string(i % 7));
    names.push_back("A");
    names.push_back("AB");
    names.push_back("ABCDEFGH");
    names.push_back("ABCDEFGHI");
    std::vector<QString> first;
    for (const std::string& name : names)
        first.push_back(pool.internAscii(name));
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const QString again = pool.internAscii(names[i]);
            ASSERT_EQ(again, QString::fromLatin1(names[i].c_str())) << names[i];
            ASSERT_EQ(again.constData(), first[i].constData()) << names[i];
        }
    }
    EXPECT_EQ(pool.size(), names.size());
    EXPECT_TRUE(pool.internAscii(std::string_view()).isEmpty());
    pool.clear();
    EXPECT_EQ(pool.size(), 0u);
    const QString afresh = pool.internAscii(names.front());
    EXPECT_EQ(afresh, QString::fromLatin1(names.front().c_str()));
}
