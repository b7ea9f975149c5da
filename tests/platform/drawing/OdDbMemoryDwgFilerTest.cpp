/*
 * Writes values to a binary filer in memory and reads them back, directly, through a temporary
 * file and from hand-made damaged bytes. Writing and reading share one position, so a test seeks
 * back to the start before it reads what it wrote. The bytes carry no type marks, so reads must
 * follow the order and widths of the writes; WriteEverything and ReadEverything mirror each other
 * and have to change together.
 */
#include "TestEnvironment.h"

#include "drawing/OdDbFiler.h"
#include "drawing/OdError.h"
#include "drawing/OdFileBuf.h"
#include "drawing/OdRxClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A high surrogate without its low half is not valid UTF-16, so a string store that converted the
// text on the way could replace it. Spelled as an array, it needs its own closing 0.
const char16_t kLoneSurrogate[] = {u'a', char16_t(0xD800), u'b', 0};
// Only the address matters: it is written and compared as a plain value.
const int kSomeObject = 0;

// Compares doubles by their bits, because == calls -0.0 and 0.0 equal and a NaN unequal even to
// itself.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Writes one value of every kind, limits and awkward values included.
void WriteEverything(OdDbDwgFiler& filer)
{
    filer.wrBool(true);
    filer.wrBool(false);
    filer.wrInt8(-128);
    filer.wrUInt8(255);
    filer.wrInt16(-32768);
    filer.wrInt16(32767);
    filer.wrInt32(std::numeric_limits<OdInt32>::min());
    filer.wrInt64(std::numeric_limits<OdInt64>::max());
    filer.wrDouble(-0.0);
    filer.wrDouble(std::numeric_limits<double>::quiet_NaN());
    filer.wrDouble(std::numeric_limits<double>::denorm_min());
    filer.wrString(OdString());
    filer.wrString(OdString(u"Gr\u00FC\u00DF \u56FE \U0001F600"));
    filer.wrString(OdString(kLoneSurrogate));
    // Zeros at both ends show that the given size decides how much is written, not a terminator.
    const OdUInt8 bytes[] = {0, 1, 0xFE, 0xFF, 0};
    filer.wrBytes(bytes, sizeof bytes);
    filer.wrPoint2d(OdGePoint2d(1.5, -2.5));
    filer.wrPoint3d(OdGePoint3d(1e308, -1e-308, 0.0));
    filer.wrVector2d(OdGeVector2d(0.0, -1.0));
    filer.wrVector3d(OdGeVector3d(0.0, 0.0, 1.0));
    filer.wrAddress(&kSomeObject);
    filer.wrHandle(OdDbHandle(std::numeric_limits<OdUInt64>::max()));
    // The largest time within a day: 24 * 60 * 60 * 1000 - 1 milliseconds.
    filer.wrDate(OdDbDate(2451545, 86399999));
    filer.wrDate(OdDbDate());
    filer.wrHardPointerId(OdDbObjectId::fromOldId(0x7F00AA));
    filer.wrSoftPointerId(OdDbObjectId());
    filer.wrHardOwnershipId(OdDbObjectId::fromOldId(0x10));
    filer.wrSoftOwnershipId(OdDbObjectId::fromOldId(0x20));
}

// One read too many, too few or of another width would shift everything after it, so a single
// mistake here makes many later expectations fail.
void ReadEverything(OdDbDwgFiler& filer)
{
    EXPECT_TRUE(filer.rdBool());
    EXPECT_FALSE(filer.rdBool());
    EXPECT_EQ(filer.rdInt8(), -128);
    EXPECT_EQ(filer.rdUInt8(), 255);
    EXPECT_EQ(filer.rdInt16(), -32768);
    EXPECT_EQ(filer.rdInt16(), 32767);
    EXPECT_EQ(filer.rdInt32(), std::numeric_limits<OdInt32>::min());
    EXPECT_EQ(filer.rdInt64(), std::numeric_limits<OdInt64>::max());
    EXPECT_EQ(Bits(filer.rdDouble()), Bits(-0.0));
    EXPECT_EQ(Bits(filer.rdDouble()), Bits(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(filer.rdDouble(), std::numeric_limits<double>::denorm_min());
    EXPECT_TRUE(filer.rdString().isEmpty());
    EXPECT_EQ(filer.rdString(), OdString(u"Gr\u00FC\u00DF \u56FE \U0001F600"));
    EXPECT_EQ(filer.rdString(), OdString(kLoneSurrogate));
    // Filled with 9, which the expected bytes do not contain, so a place that rdBytes left
    // untouched would be noticed.
    OdUInt8 bytes[5] = {9, 9, 9, 9, 9};
    filer.rdBytes(bytes, sizeof bytes);
    const OdUInt8 expected[] = {0, 1, 0xFE, 0xFF, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    const OdGePoint2d p2 = filer.rdPoint2d();
    EXPECT_TRUE(p2.x == 1.5 && p2.y == -2.5);
    const OdGePoint3d p3 = filer.rdPoint3d();
    EXPECT_TRUE(p3.x == 1e308 && p3.y == -1e-308 && p3.z == 0.0);
    const OdGeVector2d v2 = filer.rdVector2d();
    EXPECT_TRUE(v2.x == 0.0 && v2.y == -1.0);
    const OdGeVector3d v3 = filer.rdVector3d();
    EXPECT_TRUE(v3.x == 0.0 && v3.y == 0.0 && v3.z == 1.0);
    EXPECT_EQ(filer.rdAddress(), static_cast<const void*>(&kSomeObject));
    EXPECT_EQ(filer.rdHandle(), OdDbHandle(std::numeric_limits<OdUInt64>::max()));
    const OdDbDate date = filer.rdDate();
    EXPECT_EQ(date.julianDay(), 2451545);
    EXPECT_EQ(date.msecsPastMidnight(), 86399999);
    EXPECT_TRUE(filer.rdDate().isZero());
    // The kind of reference is the writer's business: a hard pointer reads
    // back through the soft pointer read, and so on.
    EXPECT_EQ(filer.rdSoftPointerId(), OdDbObjectId::fromOldId(0x7F00AA));
    EXPECT_TRUE(filer.rdHardPointerId().isNull());
    EXPECT_EQ(filer.rdSoftOwnershipId(), OdDbObjectId::fromOldId(0x10));
    EXPECT_EQ(filer.rdHardOwnershipId(), OdDbObjectId::fromOldId(0x20));
}

TEST(OdDbMemoryDwgFiler, EveryValueReadsBackAsWritten)
{
    OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::createObject();
    WriteEverything(*filer);
    // Taken before the rewind. Reaching the same position after ReadEverything proves that the
    // reads used up exactly the bytes written, and one more byte must then raise.
    const OdUInt64 end = filer->tell();
    filer->seek(0, OdDb::kSeekFromStart);
    ReadEverything(*filer);
    EXPECT_EQ(filer->tell(), end);
    EXPECT_THROW(filer->rdUInt8(), OdError);
}

TEST(OdDbMemoryDwgFiler, DataSurvivesATemporaryFileWithinTheRun)
{
    OdDbMemoryDwgFilerPtr writer = OdDbMemoryDwgFiler::createObject();
    WriteEverything(*writer);
    const OdString path = OrlixTest::MakeFolder("filer") + "/undo.tmp";
    {
        OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
        file->open(path);
        // The range is given from 0 to the length, since after WriteEverything the writer's
        // position stands at the end.
        writer->stream()->copyDataTo(file, 0, writer->stream()->length());
    }
    OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
    file->open(path);
    OdDbMemoryDwgFilerPtr reader = OdDbMemoryDwgFiler::createObject();
    // The freshly opened file stands at its start, so no seek is needed. The address written for
    // kSomeObject still matches because the same process reads it.
    reader->setStream(file);
    ReadEverything(*reader);
}

TEST(OdDbMemoryDwgFiler, LayoutIsLittleEndianWithCountedUtf16Strings)
{
    OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::createObject();
    filer->wrInt16(0x0102);
    filer->wrInt32(0x03040506);
    filer->wrString(OdString(u"A\u00E9"));
    filer->wrDouble(1.0);
    // Piece by piece: 0x0102 gives 02 01, the 32-bit value follows lowest byte first, then comes
    // the count 2 in four bytes, the units 0041 and 00E9 with their bytes swapped, and 1.0, which
    // is 3FF0000000000000 in IEEE form. The count is of UTF-16 units, not bytes, and no terminator
    // follows the text.
    EXPECT_EQ(filer->bytes().toHex(),
              QByteArray("0201" "06050403" "02000000" "4100e900" "000000000000f03f"));
    // Reading all bytes leaves the position alone.
    EXPECT_EQ(filer->tell(), OdUInt64(filer->bytes().size()));
}

TEST(OdDbMemoryDwgFiler, ARecordCanBePeekedAtAndHandedOn)
{
    // An undo reader notes the position, reads an identifier and, when the
    // record is not its own, seeks back for the next reader.
    OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::createObject();
    filer->wrAddress(&kSomeObject);
    filer->wrInt16(4097);
    filer->wrString("LINE");
    filer->seek(0, OdDb::kSeekFromStart);
    EXPECT_EQ(filer->rdAddress(), static_cast<const void*>(&kSomeObject));
    // Marks the place after the address, so going back repeats the identifier but not the address.
    const OdUInt64 mark = filer->tell();
    EXPECT_EQ(filer->rdInt16(), 4097);
    filer->seek(OdInt64(mark), OdDb::kSeekFromStart);
    EXPECT_EQ(filer->rdInt16(), 4097);
    EXPECT_EQ(filer->rdString(), "LINE");
    // From the end: the identifier, the count and four UTF-16 units.
    filer->seek(-(2 + 4 + 2 * 4), OdDb::kSeekFromEnd);
    EXPECT_EQ(filer->rdInt16(), 4097);
}

TEST(OdDbMemoryDwgFiler, DamagedDataRaisesInsteadOfReadingGarbage)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        OdResult expected;
    };
    // The first count is 0x7FFFFFFF with only two bytes behind it. The second is -2 and is told
    // apart as invalid input, not as missing data. The third has two of its four count bytes, and
    // the last promises one unit but holds only half of it.
    const Case cases[] = {
        {"count beyond the data", QByteArray::fromHex("ffffff7f4100"), eUnexpectedEndOfFile},
        {"negative count", QByteArray::fromHex("feffffff"), eInvalidInput},
        {"half a count", QByteArray::fromHex("0100"), eUnexpectedEndOfFile},
        {"odd unit", QByteArray::fromHex("0100000041"), eUnexpectedEndOfFile},
    };
    for (const Case& c : cases) {
        // A fresh filer for each case, so the position left by a failed read cannot affect the
        // next one.
        OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::createObject();
        filer->setStream(OdMemoryStream::createNew(c.bytes));
        try {
            filer->rdString();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const OdError& error) {
            EXPECT_EQ(error.code(), c.expected) << c.name;
        }
    }
}

TEST(OdDbMemoryDwgFiler, IsARunTimeClassOfTheFilerFamily)
{
    // Made by class name, so this also shows that the class is registered for creation at run
    // time.
    OdRxObjectPtr made = odrxCreateObject("OdDbMemoryDwgFiler");
    ASSERT_FALSE(made.isNull());
    OdDbDwgFilerPtr dwg = OdDbDwgFiler::cast(made);
    ASSERT_FALSE(dwg.isNull());
    EXPECT_TRUE(made->isKindOf(OdDbFiler::desc()));
    // Asked through the base class pointer, isA() must still answer with the class of the object
    // itself.
    EXPECT_TRUE(OdDbFiler::cast(made)->isA()->isDerivedFrom(OdDbDwgFiler::desc()));

    // The pointers made, dwg and filer refer to one object, so the type and version set through
    // filer below must show through dwg.
    OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::cast(made);
    EXPECT_EQ(filer->filerType(), OdDbFiler::kFileFiler);
    EXPECT_EQ(filer->dwgVersion(), OdDb::kDHL_CURRENT);
    EXPECT_EQ(filer->database(), nullptr);
    filer->setFilerType(OdDbFiler::kUndoFiler);
    filer->setDwgVersion(OdDb::vAC1015);
    EXPECT_EQ(dwg->filerType(), OdDbFiler::kUndoFiler);
    EXPECT_EQ(dwg->dwgVersion(), OdDb::vAC1015);
}

} // namespace
