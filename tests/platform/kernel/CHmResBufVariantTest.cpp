/*
 * Tests a variant that holds one result buffer value, mostly through a shared table of rows. Each
 * row builds a value, names the type code it must carry and checks the typed conversion. The same
 * table goes through a result buffer in one test and through a filer backed by a file on disk in
 * another, so a row added once is covered by both. The other tests pin down conversions between
 * unlike kinds, wrapped buffers, refused input and text forms. Filer reads must follow the order
 * of the writes, because one stream position moves through all the records.
 */
#include "kernel/CHmResBufVariant.h"
#include "kernel/CHmUtils.h"

#include "KernelTestPrinters.h"
#include "TestEnvironment.h"

#include "drawing/OdDbFiler.h"
#include "drawing/OdError.h"
#include "drawing/OdFileBuf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Stands in for the drawing library's lineweight enumeration.
enum TestLineWeight : int32_t { kLnWtByLayer = -1, kLnWt211 = 211, kLnWtHuge = 100000 };

// Gives the raw 64 bits of a double, so comparisons see what == hides: 0.0 and -0.0 differ here,
// and a NaN equals itself when its bits match.
uint64_t Bits(double value)
{
    uint64_t bits;
    // memcpy reads the representation without the aliasing trouble a pointer cast would bring.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Compares coordinates by their bits, so the -0.0 in the 3-D point row must come back with its
// sign. With == a plain 0.0 would pass.
bool SamePoint(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

// Holds each byte value once, 0 included, so a path that stopped at a zero byte or altered high
// bytes would be caught.
OdBinaryData AllBytes()
{
    OdBinaryData bytes;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never reach 256.
    for (int i = 0; i < 256; ++i)
        bytes.append(OdUInt8(i));
    return bytes;
}

// A low surrogate with no high one before it, which is invalid UTF-16. The closing 0 ends the
// text, as no length is passed along with it.
const char16_t kLoneSurrogate[] = {u'x', char16_t(0xDC00), 0};

// One row: a value made by a typed constructor, the type code it must carry,
// and a check that the typed conversion gives the value back.
struct Row
{
    // Labels the row in failure messages.
    const char* name;
    // A factory and not a stored value, so each call gives a freshly built variant.
    std::function<CHmResBufVariant()> make;
    // Expected on the variant and on its buffer alike. Rows may share a code: bool, int16 and
    // lineweight all carry 5003.
    int restype;
    // Runs more than once per row: on the fresh value, on one rebuilt from its buffer and on one
    // read from a file.
    std::function<void(const CHmResBufVariant&)> check;
};

// Builds the table anew on each call. Many rows sit at the edge of a type, such as the smallest
// integer, negative zero, NaN, empty text or a null id, where a narrowing or lossy step would show
// first.
std::vector<Row> Rows()
{
    // Mixes Latin, CJK and a character that takes two UTF-16 code units. The lambdas capture it by
    // value because they outlive this function.
    const OdString mixed(u"Gr\u00FC\u00DF \u56FE \U0001F600");
    return {
        {"no value", [] { return CHmResBufVariant(); }, 5000,
         [](const CHmResBufVariant& v) { EXPECT_TRUE(v.IsNone()); }},
        {"bool true", [] { return CHmResBufVariant(true); }, 5003,
         [](const CHmResBufVariant& v) {
             EXPECT_TRUE(bool(v));
             EXPECT_EQ(OdInt16(v), 1) << "reads as a 16-bit flag too";
         }},
        {"bool false", [] { return CHmResBufVariant(false); }, 5003,
         [](const CHmResBufVariant& v) { EXPECT_FALSE(bool(v)); }},
        {"int8 min", [] { return CHmResBufVariant(static_cast<signed char>(-128)); }, 280,
         [](const CHmResBufVariant& v) { EXPECT_EQ(static_cast<signed char>(v), -128); }},
        {"int8 max", [] { return CHmResBufVariant(static_cast<signed char>(127)); }, 280,
         [](const CHmResBufVariant& v) { EXPECT_EQ(static_cast<signed char>(v), 127); }},
        {"int16 min", [] { return CHmResBufVariant(OdInt16(-32768)); }, 5003,
         [](const CHmResBufVariant& v) { EXPECT_EQ(OdInt16(v), -32768); }},
        {"int16 max", [] { return CHmResBufVariant(OdInt16(32767)); }, 5003,
         [](const CHmResBufVariant& v) { EXPECT_EQ(OdInt16(v), 32767); }},
        {"int32 min", [] { return CHmResBufVariant(std::numeric_limits<OdInt32>::min()); }, 5010,
         [](const CHmResBufVariant& v) { EXPECT_EQ(OdInt32(v), std::numeric_limits<OdInt32>::min()); }},
        {"uint32 max", [] { return CHmResBufVariant(OdUInt32(0xFFFFFFFFu)); }, 5010,
         [](const CHmResBufVariant& v) { EXPECT_EQ(OdUInt32(v), 0xFFFFFFFFu); }},
        {"int64 min", [] { return CHmResBufVariant(std::numeric_limits<OdInt64>::min()); }, 160,
         [](const CHmResBufVariant& v) { EXPECT_EQ(OdInt64(v), std::numeric_limits<OdInt64>::min()); }},
        {"real", [] { return CHmResBufVariant(0.1); }, 5001,
         [](const CHmResBufVariant& v) { EXPECT_EQ(Bits(double(v)), Bits(0.1)); }},
        {"negative zero", [] { return CHmResBufVariant(-0.0); }, 5001,
         [](const CHmResBufVariant& v) { EXPECT_TRUE(std::signbit(double(v))); }},
        // A NaN is kept bit for bit: a variable set to NaN undoes to NaN.
        {"NaN", [] { return CHmResBufVariant(std::numeric_limits<double>::quiet_NaN()); }, 5001,
         [](const CHmResBufVariant& v) {
             // A NaN never compares equal with ==, so the bits are compared.
             EXPECT_EQ(Bits(double(v)), Bits(std::numeric_limits<double>::quiet_NaN()));
         }},
        {"infinity", [] { return CHmResBufVariant(-std::numeric_limits<double>::infinity()); }, 5001,
         [](const CHmResBufVariant& v) { EXPECT_EQ(double(v), -std::numeric_limits<double>::infinity()); }},
        {"empty string", [] { return CHmResBufVariant(OdString()); }, 5005,
         [](const CHmResBufVariant& v) { EXPECT_TRUE(OdString(v).isEmpty()); }},
        {"non-ASCII string", [mixed] { return CHmResBufVariant(mixed); }, 5005,
         [mixed](const CHmResBufVariant& v) { EXPECT_EQ(OdString(v), mixed); }},
        {"kernel string", [mixed] { return CHmResBufVariant(CHmString(mixed)); }, 5005,
         [mixed](const CHmResBufVariant& v) { EXPECT_EQ(v.GetString(), mixed); }},
        {"lone surrogate", [] { return CHmResBufVariant(kLoneSurrogate); }, 5005,
         [](const CHmResBufVariant& v) { EXPECT_EQ(OdString(v), OdString(kLoneSurrogate)); }},
        {"2-D point", [] { return CHmResBufVariant(OdGePoint2d(-1.5, 1e-300)); }, 5002,
         [](const CHmResBufVariant& v) {
             // Initialising with = works only while the conversion is implicit, so this line
             // guards that too.
             const OdGePoint2d p = v;
             EXPECT_TRUE(p.x == -1.5 && p.y == 1e-300);
         }},
        {"3-D point", [] { return CHmResBufVariant(OdGePoint3d(1e308, -0.0, 3.25)); }, 5009,
         [](const CHmResBufVariant& v) {
             EXPECT_TRUE(SamePoint(OdGePoint3d(v), OdGePoint3d(1e308, -0.0, 3.25)));
         }},
        {"3-D vector", [] { return CHmResBufVariant(OdGeVector3d(0.0, -1.0, 1e-9)); }, 5009,
         [](const CHmResBufVariant& v) {
             const OdGeVector3d d = v;
             EXPECT_TRUE(d.x == 0.0 && d.y == -1.0 && d.z == 1e-9);
         }},
        {"object id", [] { return CHmResBufVariant(OdDbObjectId::fromOldId(0xABCDEF)); }, 5006,
         [](const CHmResBufVariant& v) { EXPECT_EQ(OdDbObjectId(v), OdDbObjectId::fromOldId(0xABCDEF)); }},
        {"null id", [] { return CHmResBufVariant(OdDbObjectId()); }, 5006,
         [](const CHmResBufVariant& v) { EXPECT_TRUE(OdDbObjectId(v).isNull()); }},
        {"handle", [] { return CHmResBufVariant(OdDbHandle(0xFFFFFFFFFFFFFFFFull)); }, 5,
         [](const CHmResBufVariant& v) { EXPECT_EQ(OdDbHandle(v).value(), 0xFFFFFFFFFFFFFFFFull); }},
        {"bytes", [] { return CHmResBufVariant(AllBytes()); }, 310,
         [](const CHmResBufVariant& v) {
             // Both sides go through the same helper, so the comparison covers the length as well
             // as the content.
             EXPECT_EQ(CHmUtils::ConvertToByteArray(v.GetBinaryData()),
                       CHmUtils::ConvertToByteArray(AllBytes()));
         }},
        {"no bytes", [] { return CHmResBufVariant(OdBinaryData()); }, 310,
         [](const CHmResBufVariant& v) { EXPECT_TRUE(v.GetBinaryData().isEmpty()); }},
        {"code page", [] { return CHmResBufVariant(CP_ANSI_1252); }, 5005,
         [](const CHmResBufVariant& v) {
             // A code page travels as its name and not as its number: it carries 5005 like the
             // string rows, and it also reads as text.
             EXPECT_EQ(OdCodePageId(v), CP_ANSI_1252);
             EXPECT_EQ(OdString(v), "ANSI_1252");
         }},
        {"lineweight", [] { return CHmResBufVariant(kLnWtByLayer); }, 5003,
         [](const CHmResBufVariant& v) { EXPECT_EQ(TestLineWeight(v), kLnWtByLayer); }},
        {"wide enumeration", [] { return CHmResBufVariant(kLnWtHuge); }, 5010,
         [](const CHmResBufVariant& v) { EXPECT_EQ(TestLineWeight(v), kLnWtHuge); }},
    };
}

// Checks each row twice, first on the variant as built and then on a second one made from its
// result buffer. A failure in the second check alone points at the trip through the buffer.
TEST(CHmResBufVariant, EveryTypeSurvivesAResultBuffer)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        const CHmResBufVariant made = row.make();
        EXPECT_EQ(made.GetResType(), row.restype);
        row.check(made);
        // What a variable's getter hands out and its setter takes back.
        OdResBufPtr buffer = made.GetResBuf();
        EXPECT_EQ(buffer->restype(), row.restype);
        // The buffer must stand alone, since a further link would make the single value look like
        // a list.
        EXPECT_TRUE(buffer->next().isNull());
        row.check(CHmResBufVariant(buffer, nullptr));
    }
}

// Writes all rows back to back, copies the stream to a file and reads them in the same order
// through a second filer. The address and identifier before each value act as markers: a value
// read one byte short or long upsets them for the next row.
TEST(CHmResBufVariant, EveryTypeSurvivesTheFilerAndATemporaryFile)
{
    // Written as undo records are: a class address, an identifier, the value.
    const int kClass = 0;
    const auto rows = Rows();
    OdDbMemoryDwgFilerPtr writer = OdDbMemoryDwgFiler::createObject();
    // Counts up per row, so a record skipped or read twice shows as a wrong number.
    OdInt16 id = 4131;
    for (const Row& row : rows) {
        // Only the address of the local matters, not its 0. It can be compared after reading
        // because the same process does both steps while the local is alive.
        writer->wrAddress(&kClass);
        writer->wrInt16(id++);
        EXPECT_TRUE(row.make().Write(writer)) << row.name;
    }

    const OdString path = OrlixTest::MakeFolder("resbuf") + "/undo.tmp";
    {
        // The inner block ends the life of this pointer before the same path is opened for
        // reading.
        OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
        file->open(path);
        // Copies from offset 0 to the full length, wherever the last write left the position.
        writer->stream()->copyDataTo(file, 0, writer->stream()->length());
    }
    OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
    file->open(path);
    OdDbMemoryDwgFilerPtr reader = OdDbMemoryDwgFiler::createObject();
    reader->setStream(file);

    // Must restart at the number used for writing, or the markers no longer match.
    id = 4131;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reader->rdAddress(), static_cast<const void*>(&kClass));
        EXPECT_EQ(reader->rdInt16(), id++);
        // Starts as a plain 0, so a Read that changed nothing would fail the checks below.
        CHmResBufVariant value(0);
        // Fatal on failure, because the records after a failed read can no longer be lined up.
        ASSERT_TRUE(value.Read(reader));
        EXPECT_EQ(value.GetResType(), row.restype);
        // The type code alone does not tell how the value is stored, so the kind is compared with
        // that of a fresh value too.
        EXPECT_EQ(value.GetResBuf()->valueKind(), row.make().GetResBuf()->valueKind());
        row.check(value);
    }
    // Reaching the end shows that the reads used up all the bytes written.
    EXPECT_TRUE(file->isEof());
}

// Numbers convert to one another with truncation and clamping, points gain or lose a coordinate,
// and mismatched kinds raise an error. Text is not parsed as a number: "3" raises, while 40000
// becomes 32767.
TEST(CHmResBufVariant, ConversionsBetweenKindsConvertOrRaise)
{
    EXPECT_EQ(OdInt16(CHmResBufVariant(OdInt32(40000))), 32767) << "narrowing saturates";
    EXPECT_EQ(OdInt16(CHmResBufVariant(OdInt32(-40000))), -32768);
    // Truncation goes towards zero, so -2.9 gives -2 where rounding down would give -3.
    EXPECT_EQ(OdInt32(CHmResBufVariant(2.9)), 2);
    EXPECT_EQ(OdInt32(CHmResBufVariant(-2.9)), -2);
    // Casting a NaN or 1e300 straight to an integer is undefined in C++, so both need a fixed
    // answer: 0 for the NaN, the largest integer for 1e300.
    EXPECT_EQ(OdInt32(CHmResBufVariant(std::numeric_limits<double>::quiet_NaN())), 0);
    EXPECT_EQ(OdInt32(CHmResBufVariant(1e300)), std::numeric_limits<OdInt32>::max());
    // Clamps at the lower end: -5 gives 0 and not the wrapped 4294967291.
    EXPECT_EQ(OdUInt32(CHmResBufVariant(OdInt64(-5))), 0u);
    EXPECT_DOUBLE_EQ(double(CHmResBufVariant(OdInt16(-7))), -7.0);
    EXPECT_TRUE(bool(CHmResBufVariant(OdInt32(2))));
    // Going from 3-D to 2-D drops z, here 3. The way back fills it with 0.0.
    const OdGePoint2d flat = CHmResBufVariant(OdGePoint3d(1, 2, 3));
    EXPECT_TRUE(flat.x == 1 && flat.y == 2);
    const OdGePoint3d raised = CHmResBufVariant(OdGePoint2d(1, 2));
    EXPECT_EQ(raised.z, 0.0);
    EXPECT_EQ(OdCodePageId(CHmResBufVariant(OdInt16(CP_UTF_8))), CP_UTF_8);
    // An unknown name gives CP_UNDEFINED and does not raise, unlike the mismatched kinds below.
    EXPECT_EQ(OdCodePageId(CHmResBufVariant("no such code page")), CP_UNDEFINED);

    // True only for an OdError that carries eInvalidResBuf. No error, or an OdError with another
    // code, gives false, and an exception of another type passes through and fails the test.
    const auto raises = [](const std::function<void()>& convert) {
        try {
            convert();
        } catch (const OdError& error) {
            return error.code() == eInvalidResBuf;
        }
        return false;
    };
    // The conversion runs for its error alone, and the void cast marks the result as unused on
    // purpose.
    EXPECT_TRUE(raises([] { (void)OdInt16(CHmResBufVariant("3")); }));
    EXPECT_TRUE(raises([] { (void)OdString(CHmResBufVariant(OdInt16(3))); }));
    EXPECT_TRUE(raises([] { (void)double(CHmResBufVariant(OdGePoint3d(1, 2, 3))); }));
    EXPECT_TRUE(raises([] { (void)OdGePoint3d(CHmResBufVariant(1.0)); }));
    // A handle is not turned into an object id, though both identify objects.
    EXPECT_TRUE(raises([] { (void)OdDbObjectId(CHmResBufVariant(OdDbHandle(5))); }));
}

// 70 is none of the codes the table expects from the typed constructors, yet the variant must
// report it unchanged and still read the 16-bit 12.
TEST(CHmResBufVariant, WrapsAResultBufferOfAnyCode)
{
    // A setter by name gets whatever its caller built; the variant reads it.
    OdResBufPtr list = OdResBuf::newRb(70, OdInt16(12));
    // Gives the wrapping something to cut off. Without a second link the check on next() would
    // prove nothing.
    list->setNext(OdResBuf::newRb(5005, "rest of the list"));
    const CHmResBufVariant value(list, nullptr);
    EXPECT_EQ(value.GetResType(), 70);
    EXPECT_EQ(OdInt16(value), 12);
    EXPECT_TRUE(value.GetResBuf()->next().isNull()) << "only the first link is the value";
    // The cast states which pointer type is meant. A null buffer gives the variant without a value
    // and not an error.
    const CHmResBufVariant none(static_cast<const OdResBuf*>(nullptr));
    EXPECT_TRUE(none.IsNone());
}

// Builds three bad records by hand in the written layout: a 16-bit type code, an 8-bit kind, then
// the value. The first two are refused with false, while running out of data raises an OdError.
// The variant still holds its 77 afterwards.
TEST(CHmResBufVariant, ReadRefusesWhatIsNotAWrittenVariant)
{
    OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::createObject();
    filer->wrInt16(5003);
    // This record ends at the kind byte, so the next Read starts at 5005 only if nothing more is
    // consumed.
    filer->wrUInt8(200); // no such kind of value
    filer->wrInt16(5005);
    filer->wrUInt8(OdUInt8(OdResBuf::kBinaryChunk));
    // Taken as unsigned, -1 would ask for 4294967295 bytes, so it must be refused before it is
    // used as a size.
    filer->wrInt32(-1); // negative length
    filer->wrInt16(5001);
    filer->wrUInt8(OdUInt8(OdResBuf::kDouble)); // and then the data ends
    // Writing leaves the position at the end, so it goes back to the start before reading.
    filer->seek(0, OdDb::kSeekFromStart);

    CHmResBufVariant value(OdInt16(77));
    EXPECT_FALSE(value.Read(filer));
    EXPECT_FALSE(value.Read(filer));
    EXPECT_EQ(OdInt16(value), 77) << "a refused read leaves the value";
    EXPECT_THROW(value.Read(filer), OdError);
    EXPECT_EQ(OdInt16(value), 77);
}

// Write returns false for a selection set but still puts down its type code and a kind without a
// value. The reader therefore gets a whole record, and the 5 written next is found in its place.
TEST(CHmResBufVariant, ASelectionSetIsNotWrittenButKeepsTheStreamInStep)
{
    OdResBufPtr pick = OdResBuf::newRb(OdResBuf::kRtPickSet);
    pick->setPickSet(OdResBuf::newRb(5003, OdInt16(1)));
    OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::createObject();
    EXPECT_FALSE(CHmResBufVariant(pick, nullptr).Write(filer));
    EXPECT_TRUE(CHmResBufVariant(OdInt16(5)).Write(filer));
    filer->seek(0, OdDb::kSeekFromStart);
    CHmResBufVariant value(0);
    ASSERT_TRUE(value.Read(filer));
    EXPECT_EQ(value.GetResType(), OdResBuf::kRtPickSet);
    EXPECT_EQ(value.GetResBuf()->valueKind(), OdResBuf::kNoValue);
    ASSERT_TRUE(value.Read(filer));
    EXPECT_EQ(OdInt16(value), 5);
}

// Compares the text of each value with the expected form and turns reals back into doubles. The
// digits must be enough to give the same value again: 1.0 / 3.0 needs sixteen 3s.
TEST(CHmUtils, TextFormsOfResultBuffers)
{
    struct Case
    {
        CHmResBufVariant value;
        // The return value expected from ConvertToString. It tells an empty string, which has
        // text, from no value, which has none, as both leave the output empty.
        bool hasText;
        const char* text;
    };
    // 1e-310 is a subnormal double and -0 keeps its sign, so both try the edges of the real
    // format. Handles and bytes come out as upper-case hexadecimal, with two digits per byte: 01
    // and AB give 01AB.
    const Case cases[] = {
        {CHmResBufVariant(0.1), true, "0.1"},
        {CHmResBufVariant(1.0 / 3.0), true, "0.3333333333333333"},
        {CHmResBufVariant(-0.0), true, "-0"},
        {CHmResBufVariant(1e-310), true, "1e-310"},
        {CHmResBufVariant(-std::numeric_limits<double>::infinity()), true, "-inf"},
        {CHmResBufVariant(OdInt16(-12)), true, "-12"},
        {CHmResBufVariant(true), true, "1"},
        {CHmResBufVariant(std::numeric_limits<OdInt64>::max()), true, "9223372036854775807"},
        {CHmResBufVariant("text"), true, "text"},
        {CHmResBufVariant(OdString()), true, ""},
        {CHmResBufVariant(OdGePoint2d(1, -2.5)), true, "1,-2.5"},
        {CHmResBufVariant(OdGePoint3d(1, 2, 3)), true, "1,2,3"},
        {CHmResBufVariant(OdDbHandle(0x2AF)), true, "2AF"},
        {CHmResBufVariant(CHmUtils::ConvertToBinaryData(QByteArray("\x01\xAB", 2))), true, "01AB"},
        {CHmResBufVariant(), false, ""},
    };
    for (const Case& c : cases) {
        // Old text in the output catches a call that returns false without clearing it.
        CHmString text("stale");
        EXPECT_EQ(CHmUtils::ConvertToString(text, c.value.GetResBuf()), c.hasText) << c.text;
        EXPECT_EQ(text, c.text);
        // Reals read back to the very same value.
        if (c.value.GetResType() == OdResBuf::kRtDouble) {
            // Compares bits so that "-0" must read back with its sign.
            EXPECT_EQ(Bits(text.qstring().toDouble()), Bits(double(c.value)));
        }
    }
    CHmString text;
    // A null buffer and a selection set both count as having no text, and neither raises.
    EXPECT_FALSE(CHmUtils::ConvertToString(text, nullptr));
    OdResBufPtr pick = OdResBuf::newRb(OdResBuf::kRtPickSet);
    pick->setPickSet(OdResBuf::newRb());
    EXPECT_FALSE(CHmUtils::ConvertToString(text, pick));
}

} // namespace
