/*
 * Checks that DXF groups survive reading and writing, and fixes the exact text the writer
 * produces. Canonical text must come back byte for byte, looser text must settle into the
 * canonical form, and values must be equal after a second reading. Further tests cover how the
 * reader is stepped: peeking, pushing back, whole objects, raw pairs and line numbers. The writer
 * tests cover number formatting, code padding, output to a device and values larger than its
 * buffer.
 */
#include "DxfTokenTestSupport.h"

#include "drawing/OdDxfGroup.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdDxfTokenWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <limits>
#include <stdexcept>

using DxfTokenTest::ReadAll;
using DxfTokenTest::WriteAll;
using Kind = OdDxfGroup::Kind;

namespace {

struct Snippet
{
    const char* name;
    const char* text;
};

// Text as the writer writes it: reading and writing it again gives the same
// bytes.
const Snippet kCanonical[] = {
    {"header", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  9\n$HANDSEED\n  5\nFFFFFFFFFFFFFFFF\n"
               "  9\n$EXTMIN\n 10\n-1.5\n 20\n0.0\n 30\n1e+20\n  0\nENDSEC\n  0\nEOF\n"},
    {"line entity", "  0\nLINE\n  5\n2F\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n1.0\n 20\n2.0\n"
                    " 30\n0.0\n 11\n3.25\n 21\n4.0\n 31\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  0\nEOF\n"},
    {"2-D vertices", "  0\nLWPOLYLINE\n 90\n2\n 70\n1\n 10\n0.0\n 20\n0.0\n 42\n0.5\n 10\n10.0\n 20\n-0.0\n"
                     "  0\nEOF\n"},
    {"empty and blank strings", "  0\nTEXT\n  1\n\n  3\n   \n  1\n  two spaces both sides  \n  7\n^ITab\n"
                                "  0\nEOF\n"},
    {"reals", " 40\n1e-300\n 40\n-0.0\n 40\n1.0000000000000002\n 40\n1e+300\n 40\n5e-324\n"
              " 40\n123456789.125\n 40\n0.1\n 50\n-359.99999999999994\n 40\n1.7976931348623157e+308\n"
              "  0\nEOF\n"},
    {"integers", " 70\n-32768\n 70\n32767\n 90\n-2147483648\n 90\n4294967295\n160\n-9223372036854775808\n"
                 "160\n9223372036854775807\n280\n255\n280\n-128\n290\n0\n290\n1\n370\n-3\n1071\n7\n"
                 "  0\nEOF\n"},
    {"handles and chunks", "330\n0\n340\nABCDEF0123456789\n105\n7\n310\n00FF10AB\n310\n\n1004\n0102\n"
                           "  0\nEOF\n"},
    {"extended data", "1001\nACAD\n1002\n{\n1000\nvalue\n1010\n1.0\n1020\n2.0\n1030\n3.0\n1011\n4.0\n"
                      "1021\n5.0\n1031\n6.0\n1040\n2.5\n1070\n-1\n1071\n100000\n1005\n1A\n1002\n}\n  0\nEOF\n"},
    {"runs that are not points", " 10\n1.0\n 40\n2.0\n 10\n3.0\n 30\n5.0\n 20\n4.0\n 38\n1.5\n 19\n7.0\n"
                                 "  0\nEOF\n"},
    {"escapes", "999\nwritten by hand\n  1\nline^Jbreak^ Jx^2^\n  0\nEOF\n"},
    {"codes with no known kind", " 80\nanything\n150\n1.5 not a real\n -5\nstill text\n  0\nEOF\n"},
};

} // namespace

TEST(DxfTokenRoundTrip, CanonicalTextComesBackByteForByte)
{
    // The snippets mark the edges of the format. The vertices keep -0.0, blank strings keep their
    // spaces, and the reals reach from the smallest denormal to the largest double. A coordinate
    // joins a point only when the code 10 higher follows at once: 10 then 40 stays a plain real,
    // and so does 10 followed by 30.
    for (const Snippet& snippet : kCanonical) {
        SCOPED_TRACE(snippet.name);
        const QByteArray text(snippet.text);
        EXPECT_EQ(WriteAll(ReadAll(text)).toStdString(), text.toStdString());

        // The same text with CR LF ends must also survive, and the reader needs no setting for it;
        // only the writer is told which line end to use.
        QByteArray crlf = text;
        crlf.replace("\n", "\r\n");
        EXPECT_EQ(WriteAll(ReadAll(crlf), OdDxfTokenWriter::LineEnding::CrLf).toStdString(), crlf.toStdString());
    }
}

TEST(DxfTokenRoundTrip, ValuesAreReadExactly)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<OdDxfGroup> expected;
    };
    // Unsigned values fit beside signed ones, so 4294967295 is accepted for code 90 and 255 for
    // code 280, and both keep their positive value. In the points row, 10, 20 and 30 merge into
    // one group with a Z, 11 and 21 into one without, and the lone 10 before a 40 stays a real.
    const Case cases[] = {
        {"reals",
         " 40\n1e-300\n 40\n-0.0\n 40\n1.0000000000000002\n 40\n4.9406564584124654e-324\n 50\n1.7976931348623157e+308\n",
         {OdDxfGroup::fromDouble(40, 1e-300), OdDxfGroup::fromDouble(40, -0.0),
          OdDxfGroup::fromDouble(40, 1.0 + std::numeric_limits<double>::epsilon()),
          OdDxfGroup::fromDouble(40, std::numeric_limits<double>::denorm_min()),
          OdDxfGroup::fromDouble(50, std::numeric_limits<double>::max())}},
        {"integers",
         " 70\n-32768\n 90\n4294967295\n160\n-9223372036854775808\n160\n9223372036854775807\n280\n255\n290\n1\n1071\n-7\n",
         {OdDxfGroup::fromInt16(70, -32768), OdDxfGroup::fromInteger(90, Kind::Int32, 4294967295LL),
          OdDxfGroup::fromInt64(160, std::numeric_limits<int64_t>::min()),
          OdDxfGroup::fromInt64(160, std::numeric_limits<int64_t>::max()),
          OdDxfGroup::fromInteger(280, Kind::Int8, 255), OdDxfGroup::fromBool(290, true),
          OdDxfGroup::fromInt32(1071, -7)}},
        {"handles and chunks", "  5\nffffffffffffffff\n330\n0\n310\n00FF10ab\n1004\n\n",
         {OdDxfGroup::fromHandle(5, 0xFFFFFFFFFFFFFFFFULL), OdDxfGroup::fromHandle(330, 0),
          OdDxfGroup::fromBinary(310, QByteArray::fromHex("00ff10ab")), OdDxfGroup::fromBinary(1004, QByteArray())}},
        {"strings", "  1\n  a b  \n  1\n\n  3\nA^ B^JC\tD\n",
         {OdDxfGroup::fromString(1, QStringLiteral("  a b  ")), OdDxfGroup::fromString(1, QString()),
          OdDxfGroup::fromString(3, QStringLiteral("A^ B^JC\tD"))}},
        {"points", " 10\n1.0\n 20\n2.0\n 30\n3.0\n 11\n4.0\n 21\n5.0\n 40\n6.0\n 10\n7.0\n 40\n8.0\n",
         {OdDxfGroup::fromPoint(10, 1.0, 2.0, 3.0), OdDxfGroup::fromPoint2d(11, 4.0, 5.0),
          OdDxfGroup::fromDouble(40, 6.0), OdDxfGroup::fromDouble(10, 7.0), OdDxfGroup::fromDouble(40, 8.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OdDxfGroup> expected = c.expected;
        expected.push_back(OdDxfGroup::fromString(0, QStringLiteral("EOF")));
        const std::vector<OdDxfGroup> read = ReadAll(QByteArray(c.text) + "  0\nEOF\n");
        // The expected groups were built by hand and carry no line from a file, so equality here
        // is about code and value and not about where a group was read.
        EXPECT_EQ(read, expected);
        // And the written form reads back as the same values.
        EXPECT_EQ(ReadAll(WriteAll(read)), expected);
    }
    // -0.0 and 0.0 compare equal as doubles, so the sign has to be tested by itself.
    const std::vector<OdDxfGroup> zero = ReadAll(" 40\n-0.0\n  0\nEOF\n");
    EXPECT_TRUE(std::signbit(zero[0].toDouble()));
}

TEST(DxfTokenRoundTrip, LooseTextIsWrittenInTheUsualForm)
{
    struct Case
    {
        const char* name;
        QByteArray input;
        const char* written;
    };
    // Codes are padded to three places, reals get a decimal point, and handles lose their leading
    // zeros, as 00ab turns into AB. Binary data keeps every digit and only changes case. The first
    // EOF group ends the reading even with blanks around it, so bytes after it are never parsed
    // and cannot cause an error.
    const Case cases[] = {
        {"byte order mark and CR LF",
         QByteArray("\xEF\xBB\xBF  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"),
         "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n"},
        {"codes padded either side, no final line end", QByteArray("0\nLINE\n8  \nWalls\n   10\n1\n20 \n2\n\t30\n3\n0\nEOF"),
         "  0\nLINE\n  8\nWalls\n 10\n1.0\n 20\n2.0\n 30\n3.0\n  0\nEOF\n"},
        {"padded and signed numbers",
         QByteArray(" 70\n     0\n 90\n  +12 \n 40\n  1.50  \n 40\n1E5\n 40\n.5\n 40\n-7.\n 40\n+0.25\n  0\nEOF\n"),
         " 70\n0\n 90\n12\n 40\n1.5\n 40\n100000.0\n 40\n0.5\n 40\n-7.0\n 40\n0.25\n  0\nEOF\n"},
        {"lower-case hexadecimal", QByteArray("  5\n00ab\n310\nabcdef\n  0\nEOF\n"), "  5\nAB\n310\nABCDEF\n  0\nEOF\n"},
        {"blanks after EOF and what follows it", QByteArray("  0\nEOF  \ntrailing\n\x01\x02"), "  0\nEOF\n"},
        {"blanks before EOF", QByteArray("  0\n EOF\n  0\nLINE\n"), "  0\nEOF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<OdDxfGroup> read = ReadAll(c.input);
        const QByteArray written = WriteAll(read);
        EXPECT_EQ(written.toStdString(), std::string(c.written));
        // Normalising the text must not change the values it stands for.
        EXPECT_EQ(ReadAll(written), read);
    }

    // A carriage return inside a value cannot be written as it stands; it
    // becomes the caret form, which is read as text.
    EXPECT_EQ(WriteAll(ReadAll("  1\na\rb\tc\r\n  0\nEOF\n")).toStdString(), "  1\na^Mb\tc\n  0\nEOF\n");
}

TEST(DxfTokenRoundTrip, GroupsKnowTheirLines)
{
    const std::vector<OdDxfGroup> groups =
        ReadAll("999\nnote\n  0\nLWPOLYLINE\n 10\n1.0\n 20\n2.0\n 10\n3.0\n 20\n4.0\n 30\n5.0\n 40\n1.0\n  0\nEOF\n");
    ASSERT_EQ(groups.size(), 6u);
    const uint32_t lines[] = {1, 3, 5, 9, 15, 17};
    for (std::size_t i = 0; i < groups.size(); ++i)
        EXPECT_EQ(groups[i].line(), lines[i]) << i;
    // Only the second vertex has a code 30, and hasZ() is what tells a 2-D point from one whose Z
    // is zero.
    EXPECT_FALSE(groups[2].hasZ());
    EXPECT_TRUE(groups[3].hasZ());
}

TEST(DxfTokenRoundTrip, ObjectsArrivePeekedAndPushedBack)
{
    OdDxfTokenReader reader(QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nA\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                       "  0\nPOINT\n  8\nB\n  0\nENDSEC\n  0\nEOF\n"));
    std::vector<OdDxfGroup> object;
    // An object is a group with code 0 and all that follow it up to the next code 0, which is left
    // for the next call. SECTION therefore arrives with its name and without the LINE after it.
    ASSERT_TRUE(reader.readObject(object));
    ASSERT_EQ(object.size(), 2u);
    EXPECT_EQ(object[1].toString(), QStringLiteral("ENTITIES"));

    // Peeking does not use the group up: the next readObject() still begins with LINE.
    const OdDxfGroup* next = reader.peek();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->toString(), QStringLiteral("LINE"));
    ASSERT_TRUE(reader.readObject(object));
    ASSERT_EQ(object.size(), 3u);
    EXPECT_EQ(object[2].kind(), Kind::Point);
    EXPECT_EQ(reader.line(), 9);

    OdDxfGroup group;
    ASSERT_TRUE(reader.next(group));
    EXPECT_EQ(group.toString(), QStringLiteral("POINT"));
    EXPECT_EQ(reader.line(), 15);
    // There is room for one group only. A second push before the first is read again is a caller's
    // mistake and throws, and the group already held is not lost.
    reader.pushBack(group);
    EXPECT_THROW(reader.pushBack(group), std::logic_error);
    ASSERT_TRUE(reader.readObject(object));
    ASSERT_EQ(object.size(), 2u);
    EXPECT_EQ(object[1].toString(), QStringLiteral("B"));

    // ENDSEC comes as an object of its own, and the second call then replaces it with EOF.
    ASSERT_TRUE(reader.readObject(object));
    ASSERT_TRUE(reader.readObject(object));
    ASSERT_EQ(object.size(), 1u);
    EXPECT_EQ(object[0].toString(), QStringLiteral("EOF"));
    EXPECT_TRUE(reader.atEof());
    // EOF itself was delivered as a normal object. Only after that do the reading calls report the
    // end, and they do so without throwing.
    EXPECT_FALSE(reader.readObject(object));
    EXPECT_EQ(reader.peek(), nullptr);
    EXPECT_FALSE(reader.next(group));
}

TEST(DxfTokenRoundTrip, RawPairsKeepTheValueText)
{
    // The line ends are mixed on purpose: the carriage return is taken off with the line feed,
    // while blanks around a value are kept.
    OdDxfTokenReader reader(QByteArray("  0\nSECTION\r\n 40\n 1.50 \n  0\nEOF\n"));
    OdDxfTokenReader::RawPair pair;
    ASSERT_TRUE(reader.nextRaw(pair));
    EXPECT_EQ(pair.value, "SECTION");
    ASSERT_TRUE(reader.nextRaw(pair));
    EXPECT_EQ(pair.code, 40);
    EXPECT_EQ(pair.value, " 1.50 ");
    // The pair is numbered by its code line, as parsed groups are.
    EXPECT_EQ(pair.line, 3);
    ASSERT_TRUE(reader.nextRaw(pair));
    // The pair before this one was EOF, which is returned like the others; only the call after it
    // reports the end.
    EXPECT_FALSE(reader.nextRaw(pair));
}

TEST(DxfTokenWriter, RealsHonourThePrecision)
{
    struct Case
    {
        double value;
        int precision;
        const char* text;
    };
    // Precision 16 gives the shortest text that reads back as the same double, which can take 17
    // digits, as in 1.0000000000000002. Lower values round to that many significant digits:
    // 1234.5678 at 6 gives 1234.57. The exponent form starts below 0.0001 and once the exponent
    // reaches the precision, so 1e15 is written out at 16 but 1e16 is not, and 123456.789 at 3
    // turns into 1.23e+05. Whole numbers get a .0, but inf and nan stay bare.
    const Case cases[] = {
        {1.0, 16, "1.0"},
        {-0.0, 16, "-0.0"},
        {0.1, 16, "0.1"},
        {1.0 + std::numeric_limits<double>::epsilon(), 16, "1.0000000000000002"},
        {1e-300, 16, "1e-300"},
        {1e16, 16, "1e+16"},
        {1e15, 16, "1000000000000000.0"},
        {100000.0, 16, "100000.0"},
        {-1234.5, 16, "-1234.5"},
        {0.0001, 16, "0.0001"},
        {-0.00012345, 16, "-0.00012345"},
        {0.00001, 16, "1e-05"},
        {12.0, 16, "12.0"},
        {-3.0, 16, "-3.0"},
        {999999999999999.0, 16, "999999999999999.0"},
        {999999999999999.5, 16, "999999999999999.5"},
        {-0.0001, 16, "-0.0001"},
        {0.00009999999999999999, 16, "9.999999999999999e-05"},
        {4503599627370495.5, 16, "4503599627370495.5"},
        {123456789012345678.0, 16, "1.2345678901234568e+17"},
        {1.0 / 3.0, 6, "0.333333"},
        {1234.5678, 6, "1234.57"},
        {123456.789, 3, "1.23e+05"},
        {2.0, 1, "2.0"},
        {0.1, 15, "0.1"},
        {std::numeric_limits<double>::infinity(), 16, "inf"},
        {std::nan(""), 16, "nan"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        const std::size_t n = OdDxfTokenWriter::formatDouble(c.value, c.precision, buffer);
        // The text is taken by the returned length, so nothing here depends on a terminating zero
        // in the buffer.
        EXPECT_EQ(std::string(buffer, n), c.text) << c.value << " at " << c.precision;
    }

    OdDxfTokenWriter writer;
    // Settings outside 1 to 16 are pulled to the nearest end instead of being refused.
    writer.setPrecision(0);
    EXPECT_EQ(writer.precision(), 1);
    writer.setPrecision(40);
    EXPECT_EQ(writer.precision(), 16);
    writer.setPrecision(4);
    // Four significant digits turn 2/3 into 0.6667 and 1/7 into 0.1429. The precision applies to
    // point coordinates as well as to single reals.
    writer.writeDouble(40, 2.0 / 3.0);
    writer.writePoint2d(10, 1.0 / 7.0, 100.0);
    EXPECT_EQ(writer.takeData().toStdString(), " 40\n0.6667\n 10\n0.1429\n 20\n100.0\n");
}

TEST(DxfTokenWriter, WritesEachKindAndCodeWidth)
{
    OdDxfTokenWriter writer;
    writer.writeString(0, u"LINE");
    writer.writeHandle(5, 0x2F);
    writer.writeInt(1071, -5);
    writer.writeBool(290, true);
    writer.writeBinary(310, QByteArray::fromHex("0aff"));
    // The Y and Z codes are derived by adding 10 and 20, which holds for extended data too: 1010,
    // 1020, 1030.
    writer.writePoint(1010, 1.0, 2.0, 3.0);
    // Codes are right-aligned in three places, so -1 gets one blank, while four-digit codes simply
    // run wider.
    writer.writeRaw(-1, "raw");
    // A default group is code 0 with an empty string and still takes up two lines.
    writer.write(OdDxfGroup());
    // The count includes bytes still held in memory, since this writer has no device to hand them
    // to.
    const int64_t counted = writer.bytesWritten();
    const QByteArray data = writer.takeData();
    EXPECT_EQ(counted, data.size());
    EXPECT_EQ(data.toStdString(),
              "  0\nLINE\n  5\n2F\n1071\n-5\n290\n1\n310\n0AFF\n1010\n1.0\n1020\n2.0\n1030\n3.0\n -1\nraw\n  0\n\n");
}

TEST(DxfTokenWriter, DeviceGetsTheSameBytesAndReportsRefusal)
{
    OdDxfTokenWriter memory;
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    {
        // The device writer has its own scope, so it is gone before its output is compared.
        OdDxfTokenWriter device(&buffer);
        // Enough to pass the point where the writer hands its buffer over.
        for (int i = 0; i < 200000; ++i) {
            // Both writers get the same calls. A turn adds at least 18 bytes, so each ends up with
            // more than 3.6 million.
            for (OdDxfTokenWriter* writer : {&memory, &device}) {
                writer->writeString(8, u"Layer");
                writer->writeDouble(40, i * 0.25);
            }
        }
        // Hands over what is still buffered. The result tells whether the device took it, so a
        // caller has to look at it before relying on the file.
        EXPECT_TRUE(device.flush());
        EXPECT_FALSE(device.hasError());
    }
    EXPECT_EQ(buffer.data(), memory.takeData());

    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    // The device is open for reading only, so it cannot take the data. The write call returns no
    // result, and the refusal is checked through flush() and the error state.
    OdDxfTokenWriter refused(&readOnly);
    refused.writeString(0, u"EOF");
    EXPECT_FALSE(refused.flush());
    EXPECT_TRUE(refused.hasError());
    EXPECT_FALSE(refused.errorString().isEmpty());
}

TEST(DxfTokenWriter, ValuesLargerThanTheBufferComeOutWhole)
{
    // Plain text is copied as it stands; text with characters to encode or
    // escape goes through the codec, here to UTF-8 with ^J for a line feed.
    const QString plain(300000, QLatin1Char('x'));
    // Each 0xFC character takes two bytes in UTF-8, so these 300001 characters give 450002 bytes:
    // 300000, then 2 for ^J, then 150000 backslashes. Space reckoned from the character count
    // would fall short.
    const QString special = QString(150000, QChar(0xFC)) + QStringLiteral("\n") + QString(150000, QLatin1Char('\\'));
    const QByteArray specialBytes = QString(150000, QChar(0xFC)).toUtf8() + "^J" + QByteArray(150000, '\\');
    // Every byte becomes two hex digits, so this chunk is written as 400000 characters on one
    // line.
    const QByteArray chunk(200000, '\x5A');
    const QByteArray expected = "  1\n" + plain.toLatin1() + "\n  1\n" + specialBytes + "\n310\n"
        + chunk.toHex().toUpper() + "\n  0\nEOF\n";

    // One function feeds both writers, so a difference can only come from where the bytes go.
    auto writeAll = [&](OdDxfTokenWriter& writer) {
        writer.writeString(1, plain);
        writer.writeString(1, special);
        writer.writeBinary(310, chunk);
        writer.writeString(0, u"EOF");
    };
    OdDxfTokenWriter memory;
    writeAll(memory);
    EXPECT_EQ(memory.bytesWritten(), expected.size());
    // Compared inside EXPECT_TRUE so that a failure does not print more than a million bytes.
    EXPECT_TRUE(memory.takeData() == expected);

    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    {
        OdDxfTokenWriter device(&buffer);
        writeAll(device);
        // Flushing comes before the comparison, as the end of the output may still be in the
        // writer's own buffer.
        EXPECT_TRUE(device.flush());
    }
    EXPECT_TRUE(buffer.data() == expected);
}
