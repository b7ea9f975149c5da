/*
 * Feeds broken DXF text to the token reader and checks that the syntax error names the right line
 * and says what was wrong. Most cases run through one table and a helper that reads object by
 * object until the reader stops or throws. Further tests show that malformed handles are passed on
 * as strings, that peeking and raw reading report faults at the same lines, and that unprintable
 * bytes are escaped in messages.
 */
#include "DxfTokenTestSupport.h"

#include "drawing/OdDxfTokenReader.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

struct BrokenCase
{
    const char* name;
    QByteArray text;
    int64_t line;
    const char* says;  // a part of the message
};

// Reads the text to its end and returns the error it gives, if any.
bool ReadUntilError(const QByteArray& text, OdDxfSyntaxError& error)
{
    // The reader is built inside the try block too, so an error from its constructor is caught the
    // same way.
    try {
        OdDxfTokenReader reader(text);
        std::vector<OdDxfGroup> object;
        while (reader.readObject(object)) {
        }
    } catch (const OdDxfSyntaxError& e) {
        // The exception ends with its handler, so the caller gets a copy.
        error = e;
        return true;
    }
    return false;
}

const char kStart[] = "  0\nSECTION\n  2\nENTITIES\n";  // four lines

} // namespace

TEST(DxfTokenErrors, EachBrokenFileNamesItsLine)
{
    const QByteArray start(kStart);
    const BrokenCase cases[] = {
        {"text where a code belongs", start + "abc\nLINE\n  0\nEOF\n", 5, "a group code was expected, found \"abc\""},
        {"empty code line", start + "\n  0\nEOF\n", 5, "empty line"},
        {"code with a fraction", start + "1.5\nx\n  0\nEOF\n", 5, "group code"},
        {"code beyond 16 bits", start + "70000\nx\n  0\nEOF\n", 5, "group code 70000 is out of range"},
        {"word for a real", start + "  0\nLINE\n 40\nabc\n  0\nEOF\n", 8, "group code 40 needs a real value, found \"abc\""},
        {"real with a comma", start + " 40\n1,5\n  0\nEOF\n", 6, "real"},
        {"real beyond double", start + " 40\n1e400\n  0\nEOF\n", 6, "real"},
        {"16-bit value too big", start + " 70\n70000\n  0\nEOF\n", 6,
         "value 70000 is out of range for group code 70 (16-bit integer)"},
        {"8-bit value too big", start + "280\n300\n  0\nEOF\n", 6, "8-bit integer"},
        {"32-bit value too big", start + "1071\n99999999999\n  0\nEOF\n", 6, "32-bit integer"},
        {"64-bit value too big", start + "160\n9223372036854775808\n  0\nEOF\n", 6, "group code 160 needs an integer"},
        {"real for an integer", start + " 70\n1.0\n  0\nEOF\n", 6, "integer"},
        {"word for a flag", start + "290\nyes\n  0\nEOF\n", 6, "integer"},
        {"odd binary chunk", start + "310\nABC\n  0\nEOF\n", 6, "hexadecimal binary"},
        {"bad Y of a point", start + " 10\n1.0\n 20\ny\n  0\nEOF\n", 8, "group code 20 needs a real"},
        {"bad Z of a point", start + " 10\n1.0\n 20\n2.0\n 30\nz\n  0\nEOF\n", 10, "group code 30"},
        {"file ends after a code line", start + "  0\nENDSEC\n  0\n", 7, "group code 0 has no value"},
        {"file ends after a point's code", start + " 10\n1.0\n 20\n", 7, "group code 20 has no value"},
        {"no EOF", start + "  0\nENDSEC\n", 6, "ends without an EOF group"},
        {"no EOF, no last line end", start + "  0\nENDSEC", 6, "ends without an EOF group"},
        {"empty file", QByteArray(), 1, "ends without an EOF group"},
        {"binary junk", QByteArray::fromHex("00ff13fe0a0b0c0d0e"), 1, "group code"},
        {"DWG drawing", QByteArray("AC1015\0\0\0\0\0\x01\x02\x03", 14), 1, "DWG drawing (AC1015)"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        OdDxfSyntaxError error(0, QString());
        ASSERT_TRUE(ReadUntilError(c.text, error)) << "no error";
        EXPECT_EQ(error.line(), c.line) << error.what();
        EXPECT_TRUE(error.message().contains(QLatin1String(c.says))) << error.what();
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The line number belongs to what(), while message() leaves it out.
        EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error.what();
    }
}

TEST(DxfTokenErrors, HandleCodesHoldingTextStayText)
{
    // Whether such a value is a fault depends on the object: the reader above
    // judges (a DIMSTYLE's group 5 of old files is a block name).
    struct Case
    {
        const char* text;
        int code;
        const char* value;
    };
    // G is not a hex digit, an empty value has no digits, and a 1 with sixteen zeros is 2^64, one
    // more than a 64-bit handle can hold. Each keeps its text instead of raising an error.
    const Case cases[] = {
        {"  5\n12G\n", 5, "12G"},
        {"  5\n\n", 5, ""},
        {"330\n10000000000000000\n", 330, "10000000000000000"},
        {"340\nStandard\n", 340, "Standard"},
    };
    for (const Case& c : cases) {
        OdDxfTokenReader reader(QByteArray(kStart) + c.text + "  0\nEOF\n");
        OdDxfGroup g;
        // The first two groups are SECTION and ENTITIES from kStart; the third is the one under
        // test.
        ASSERT_TRUE(reader.next(g));
        ASSERT_TRUE(reader.next(g));
        ASSERT_TRUE(reader.next(g));
        EXPECT_EQ(g.code(), c.code);
        EXPECT_EQ(g.kind(), OdDxfGroup::Kind::String) << c.text;
        EXPECT_EQ(g.toString(), QLatin1String(c.value));
    }
    OdDxfTokenReader reader(QByteArray(kStart) + "  5\n1F\n  0\nEOF\n");
    OdDxfGroup g;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(reader.next(g));
    EXPECT_EQ(g.kind(), OdDxfGroup::Kind::Handle);
    EXPECT_EQ(g.toHandle(), 0x1Fu);
}

TEST(DxfTokenErrors, PeekAndRawReadingReportTheSameFaults)
{
    OdDxfTokenReader peeking(QByteArray(" 70\n12\n 70\nx\n  0\nEOF\n"));
    ASSERT_NE(peeking.peek(), nullptr);
    OdDxfGroup group;
    ASSERT_TRUE(peeking.next(group));
    try {
        peeking.peek();
        FAIL() << "no error";
    } catch (const OdDxfSyntaxError& e) {
        EXPECT_EQ(e.line(), 4);
    }

    // Raw reading does not parse values, so words after code 40 pass, but a code line must still
    // be a number.
    OdDxfTokenReader raw(QByteArray(" 40\nanything goes\nnot a code\n"));
    OdDxfTokenReader::RawPair pair;
    ASSERT_TRUE(raw.nextRaw(pair));
    try {
        raw.nextRaw(pair);
        FAIL() << "no error";
    } catch (const OdDxfSyntaxError& e) {
        EXPECT_EQ(e.line(), 3);
    }
}

TEST(DxfTokenErrors, UnprintableBytesAreSpelledOutInMessages)
{
    OdDxfSyntaxError error(0, QString());
    ASSERT_TRUE(ReadUntilError(QByteArray("\x01\xff\n", 3), error));
    // The source doubles the backslashes: the message holds the visible characters \x01\xff, not
    // the two bytes.
    EXPECT_EQ(error.message(), QStringLiteral("a group code was expected, found \"\\x01\\xff\""));
}
