// Binary DXF in the token layer: both forms of group codes, every kind of
// value, and files cut off anywhere.

#include "drawing/OdDxfSniff.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdDxfTokenWriter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>
#include <vector>

namespace {

using Format = OdDxfTokenWriter::Format;

// One group of each kind the file stores differently, with values at the
// edges of their ranges.
std::vector<OdDxfGroup> SampleGroups()
{
    // The order matters as well as the values: the list opens a section and ends with EOF, so the
    // same groups also pass as a whole file in the cut-off test. 1.0000000000000002 is the next
    // double above 1 and needs all 17 digits as text. The smallest 32-bit integer is written as a
    // subtraction because 2147483648 does not fit an int. The 255-byte chunk is the longest that a
    // single length byte can announce.
    return {
        OdDxfGroup::fromString(0, QStringLiteral("SECTION")),
        OdDxfGroup::fromString(2, QStringLiteral("ENTITIES")),
        OdDxfGroup::fromString(0, QStringLiteral("LINE")),
        OdDxfGroup::fromHandle(5, 0x2F),
        OdDxfGroup::fromHandle(330, 0x1F),
        OdDxfGroup::fromString(100, QStringLiteral("AcDbEntity")),
        OdDxfGroup::fromString(8, QStringLiteral("W\u00e4nde")),
        OdDxfGroup::fromString(1, QString()),
        OdDxfGroup::fromInteger(62, OdDxfGroup::Kind::Int16, -32768),
        OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 32767),
        OdDxfGroup::fromInteger(90, OdDxfGroup::Kind::Int32, -2147483647 - 1),
        OdDxfGroup::fromInteger(160, OdDxfGroup::Kind::Int64, int64_t(1) << 40),
        OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, 255),
        OdDxfGroup::fromInteger(290, OdDxfGroup::Kind::Bool, 1),
        OdDxfGroup::fromInteger(370, OdDxfGroup::Kind::Int16, -3),
        OdDxfGroup::fromPoint(10, 1.0000000000000002, -0.0, 1e-300),
        OdDxfGroup::fromPoint2d(11, 1e16, -1e-5),
        OdDxfGroup::fromDouble(40, 0.1),
        OdDxfGroup::fromDouble(50, -123456789.125),
        OdDxfGroup::fromBinary(310, QByteArray("\x00\x01\xFF\x7F", 4)),
        OdDxfGroup::fromBinary(311, QByteArray(255, '\xAB')),
        OdDxfGroup::fromString(1001, QStringLiteral("ORLIX")),
        OdDxfGroup::fromString(1000, QStringLiteral("hello")),
        OdDxfGroup::fromInteger(1070, OdDxfGroup::Kind::Int16, 7),
        OdDxfGroup::fromInteger(1071, OdDxfGroup::Kind::Int32, 100000),
        OdDxfGroup::fromPoint(1010, 1, 2, 3),
        OdDxfGroup::fromBinary(1004, QByteArray("\x10\x20", 2)),
        OdDxfGroup::fromHandle(1005, 0xABCDEF),
        OdDxfGroup::fromString(0, QStringLiteral("ENDSEC")),
        OdDxfGroup::fromString(0, QStringLiteral("EOF")),
    };
}

// Gives the bytes of the groups in the order passed, with what the format itself adds, such as the
// sentinel in front of binary data. A comment group (999) does not survive either binary format,
// so a list holding one does not come back equal from Read.
QByteArray Write(const std::vector<OdDxfGroup>& groups, Format format)
{
    OdDxfTokenWriter writer;
    // Set before the first group, because the format decides how wide each group code is.
    writer.setFormat(format);
    for (const OdDxfGroup& group : groups)
        writer.write(group);
    return writer.takeData();
}

// Collects groups until the reader reports the end, the EOF group included, so the result can be
// compared directly with the list given to Write. A syntax error is not caught here and fails the
// calling test.
std::vector<OdDxfGroup> Read(const QByteArray& data)
{
    std::vector<OdDxfGroup> groups;
    OdDxfTokenReader reader(data);
    OdDxfGroup group;
    while (reader.next(group))
        groups.push_back(group);
    return groups;
}

// Reads the data to its end object by object and returns the message of the syntax error that
// stopped it, or an empty string when there was none.
QString ErrorOf(const QByteArray& data)
{
    try {
        // Built inside the try block so that a bad sentinel is caught whether it shows here or at
        // the first read.
        OdDxfTokenReader reader(data);
        std::vector<OdDxfGroup> object;
        while (reader.readObject(object)) {
        }
    } catch (const OdDxfSyntaxError& error) {
        // Binary data has no lines, so the error must give its position as a byte offset.
        EXPECT_TRUE(error.isOffset()) << error.what();
        return QString::fromUtf8(error.what());
    }
    return QString();
}

} // namespace

TEST(DxfBinary, BothFormsHoldEveryKindOfValueAsAnAsciiFileDoes)
{
    const std::vector<OdDxfGroup> groups = SampleGroups();
    const std::vector<OdDxfGroup> fromAscii = Read(Write(groups, Format::Ascii));
    // The ASCII round trip must hold first, as it is the yardstick for both binary forms.
    ASSERT_EQ(fromAscii, groups);
    for (const Format format : {Format::BinaryRelease12, Format::Binary}) {
        SCOPED_TRACE(int(format));
        const QByteArray data = Write(groups, format);
        EXPECT_TRUE(data.startsWith(QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22)));
        // The first 256 bytes are enough to tell the kind of file.
        EXPECT_EQ(odDxfSniff(data.left(256)).kind, OdDxfContentKind::DxfBinary);
        EXPECT_EQ(Read(data), groups);

        OdDxfTokenReader reader(data);
        EXPECT_TRUE(reader.isBinary());
        // A group's position is the offset of its code: the first stands
        // right after the sentinel.
        OdDxfGroup first;
        ASSERT_TRUE(reader.next(first));
        EXPECT_EQ(reader.line(), 22);
    }
}

TEST(DxfBinary, GroupCodesTakeOneOrTwoBytesByForm)
{
    const std::vector<OdDxfGroup> groups = {OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 1),
                                            OdDxfGroup::fromString(1000, QStringLiteral("x")),
                                            OdDxfGroup::fromInteger(290, OdDxfGroup::Kind::Bool, 1),
                                            OdDxfGroup::fromString(999, QStringLiteral("no comments")),
                                            OdDxfGroup::fromString(0, QStringLiteral("EOF"))};
    // Release 12: 70 in one byte; 1000 and 290 behind 255; the comment is
    // left out: binary DXF has none.
    EXPECT_EQ(Write(groups, Format::BinaryRelease12).mid(22),
              QByteArray("\x46\x01\x00" "\xFF\xE8\x03x\0" "\xFF\x22\x01\x01" "\x00" "EOF\0", 17));
    // Codes are two bytes, low byte first: 290 is 0x0122, stored as 22 01. Both forms come to 17
    // bytes, since Release 12 saves a byte on each of 70 and 0 and spends one on each of 1000 and
    // 290. The literal is split before EOF because E would otherwise be taken as a further hex
    // digit of the escape.
    EXPECT_EQ(Write(groups, Format::Binary).mid(22),
              QByteArray("\x46\x00\x01\x00" "\xE8\x03x\0" "\x22\x01\x01" "\x00\x00" "EOF\0", 17));
}

TEST(DxfBinary, ACutOffFileNamesTheOffsetAndTheCause)
{
    const QByteArray whole = Write(SampleGroups(), Format::Binary);
    // The uncut file must read without error, or the refusals below would prove nothing about
    // cutting.
    ASSERT_TRUE(ErrorOf(whole).isEmpty());
    // Cut anywhere after the sentinel, the file is refused, never read short.
    for (qsizetype size = 22; size < whole.size(); ++size) {
        const QString error = ErrorOf(whole.left(size));
        // A cut between two groups is caught too, through the absent EOF group. The longest cut
        // lacks only the NUL byte after EOF.
        ASSERT_TRUE(error.contains(QRegularExpression(QStringLiteral("^offset [0-9]+: the file ends "))))
            << size << ": " << error.toStdString();
    }

    struct Case
    {
        const char* name;
        QByteArray data;
        const char* error;
    };
    // The length is passed explicitly because the sentinel's last byte is a NUL.
    const QByteArray sentinel(kBinaryDxfSentinel, 22);
    // Offsets count from the start of the file. The SECTION group takes 2 + 7 + 1 bytes after the
    // 22 of the sentinel, so the next group code stands at 32, and errors inside a value name that
    // code's offset. The out-of-range value is reported at its own place instead, 24, just past
    // its code; 2C 01 is 300, which shows that an 8-bit group is stored in two bytes.
    const Case cases[] = {
        {"no groups", sentinel, "offset 22: the file ends without an EOF group"},
        {"half a code", sentinel + QByteArray("\x0A", 1), "offset 22: the file ends inside a group code"},
        {"text without its NUL", sentinel + QByteArray("\x00\x00SECTION", 9),
         "offset 22: the file ends inside the text of group code 0: its NUL byte is missing"},
        {"real cut short", sentinel + QByteArray("\x00\x00SECTION\0\x28\x00\x01\x02\x03", 15),
         "offset 32: the file ends inside a real of group code 40: 8 bytes needed, 3 left"},
        {"chunk longer than the file", sentinel + QByteArray("\x00\x00SECTION\0\x36\x01\x05\x01", 14),
         "offset 32: the file ends inside a byte chunk of group code 310: 5 bytes needed, 1 left"},
        {"8-bit value out of range", sentinel + QByteArray("\x18\x01\x2C\x01", 4),
         "offset 24: value 300 is out of range for group code 280 (8-bit integer)"},
        {"sentinel without its NUL", QByteArray("AutoCAD Binary DXF\r\n\x1a", 21),
         "offset 21: the binary DXF sentinel does not end with a NUL byte"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.data).toStdString(), c.error) << c.name;
}

// Raw reading turns binary values into text: numbers in decimal, byte chunks as upper-case hex, so
// 0F A0 becomes 0FA0.
TEST(DxfBinary, RawPairsGiveNumbersAsText)
{
    OdDxfTokenReader reader(Write({OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, -5),
                                   OdDxfGroup::fromDouble(40, 2.5), OdDxfGroup::fromBinary(310, QByteArray("\x0F\xA0", 2)),
                                   OdDxfGroup::fromString(0, QStringLiteral("EOF"))},
                                  Format::Binary));
    std::vector<std::string> values;
    OdDxfTokenReader::RawPair pair;
    while (reader.nextRaw(pair))
        values.emplace_back(pair.value);
    EXPECT_EQ(values, (std::vector<std::string>{"-5", "2.5", "0FA0", "EOF"}));
}
