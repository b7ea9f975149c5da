// Code pages between multi-byte text and Unicode, their Windows numbers, the
// lead bytes of the double-byte ones and the big-font registrations. A code
// page without a converter on this system must say so, never convert.

#include "drawing/OdCharMapper.h"

#include <gtest/gtest.h>

namespace {

// Each known number must survive the trip to an identifier and back. Unknown numbers, zero among
// them, become CP_UNDEFINED, and that has no number to return to.
TEST(CharMapper, WindowsNumbersMapToIdentifiers)
{
    const struct
    {
        uint32_t windows;
        OdCodePageId id;
    } cases[] = {
        {1252, CP_ANSI_1252}, {932, CP_ANSI_932}, {936, CP_ANSI_936},   {949, CP_ANSI_949},
        {950, CP_ANSI_950},   {1361, CP_ANSI_1361}, {65001, CP_UTF_8}, {437, CP_DOS437},
        {28591, CP_8859_1},   {0, CP_UNDEFINED},  {12345, CP_UNDEFINED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(OdCharMapper::ansiCpToDrawingCp(c.windows), c.id);
        // The preset 7 shows that a refused conversion leaves the caller's variable alone.
        uint32_t back = 7;
        if (c.id == CP_UNDEFINED) {
            EXPECT_EQ(OdCharMapper::codepageIdToWindowsCodepage(c.id, back), eInvalidInput);
            EXPECT_EQ(back, 7u);
        } else {
            ASSERT_EQ(OdCharMapper::codepageIdToWindowsCodepage(c.id, back), eOk);
            EXPECT_EQ(back, c.windows);
        }
    }
    // National identifiers that share a number with an ANSI one.
    uint32_t number = 0;
    // The way back is not unique: 950 maps to CP_ANSI_950 in the table above, so CP_BIG5 does not
    // survive a round trip through its number.
    ASSERT_EQ(OdCharMapper::codepageIdToWindowsCodepage(CP_BIG5, number), eOk);
    EXPECT_EQ(number, 950u);
}

TEST(CharMapper, LeadBytesOfTheDoubleByteCodePages)
{
    // The rows sit at the edges of the lead byte ranges. In code page 932 these are 0x81 to 0x9F
    // and 0xE0 to 0xFC, so 0xA0 and 0xFD fall just outside. The UTF-8 row starts a two-byte
    // sequence, yet it is no lead byte here because UTF-8 is not a double-byte code page.
    const struct
    {
        OdCodePageId id;
        uint8_t byte;
        bool lead;
    } cases[] = {
        {CP_ANSI_932, 0x81, true},  {CP_ANSI_932, 0x9F, true},  {CP_ANSI_932, 0xA0, false},
        {CP_ANSI_932, 0xE0, true},  {CP_ANSI_932, 0xFD, false}, {CP_ANSI_936, 0x80, false},
        {CP_ANSI_936, 0xFE, true},  {CP_ANSI_949, 0x81, true},  {CP_ANSI_950, 0xFF, false},
        {CP_ANSI_1361, 0xD4, false}, {CP_ANSI_1361, 0xD8, true}, {CP_ANSI_1252, 0x81, false},
        {CP_UTF_8, 0xC3, false},
    };
    for (const auto& c : cases) {
        // The byte is widened to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(::testing::Message() << c.id << " " << int(c.byte));
        EXPECT_EQ(OdCharMapper::isLeadByte(c.id, c.byte), c.lead);
    }
    for (OdCodePageId id : {CP_ANSI_932, CP_ANSI_936, CP_ANSI_949, CP_ANSI_950, CP_ANSI_1361})
        EXPECT_TRUE(OdCharMapper::isDoubleByte(id)) << id;
    EXPECT_FALSE(OdCharMapper::isDoubleByte(CP_ANSI_1252));
}

// One character each way, for every code page a big font can name.
TEST(CharMapper, CharactersOfTheBigFontCodePages)
{
    const struct
    {
        OdCodePageId id;
        char32_t unicode;
        // A two-byte code holds the lead byte in its upper half: 0x93FA stands for the bytes 0x93,
        // 0xFA. A one-byte character is the plain byte value, as with 0xB1.
        uint32_t code;
    } cases[] = {
        {CP_ANSI_932, U'\u65E5', 0x93FA},  // 日
        {CP_ANSI_932, U'\uFF71', 0xB1},    // half-width katakana: one byte
        {CP_ANSI_936, U'\u4E2D', 0xD6D0},  // 中
        {CP_ANSI_949, U'\uD55C', 0xC7D1},  // 한
        {CP_ANSI_950, U'\u4E2D', 0xA4A4},  // 中
        {CP_ANSI_1361, U'\uAC00', 0x8861}, // 가
        {CP_ANSI_1252, U'\u20AC', 0x80},   // €
        {CP_ANSI_932, U'A', 0x41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << std::hex << c.code);
        char32_t unicode = 0;
        uint32_t code = 0;
        // Which converters exist depends on the system, so both outcomes are accepted, but each is
        // checked in full.
        if (!OdCharMapper::isSupported(c.id)) {
            // No converter here: said plainly, nothing made up.
            EXPECT_EQ(OdCharMapper::codepageToUnicode(c.code, c.id, unicode), eNotImplementedYet);
            EXPECT_EQ(OdCharMapper::unicodeToCodepage(c.unicode, c.id, code), eNotImplementedYet);
            // Text that is already there must survive the refusal, so a caller cannot mistake an
            // emptied string for a converted one.
            QString text = QStringLiteral("untouched");
            EXPECT_EQ(OdCharMapper::toUnicode(c.id, QByteArray("A"), text), eNotImplementedYet);
            EXPECT_EQ(text, QStringLiteral("untouched"));
            continue;
        }
        ASSERT_EQ(OdCharMapper::codepageToUnicode(c.code, c.id, unicode), eOk);
        EXPECT_EQ(unicode, c.unicode);
        ASSERT_EQ(OdCharMapper::unicodeToCodepage(c.unicode, c.id, code), eOk);
        EXPECT_EQ(code, c.code);
    }
}

TEST(CharMapper, TextThatIsNoTextOfTheCodePageIsRefused)
{
    // The checks below need real conversions, so a system without this converter fails here
    // instead of skipping them.
    ASSERT_TRUE(OdCharMapper::isSupported(CP_ANSI_932));
    char32_t unicode = 0;
    uint32_t code = 0;
    // Half a character, a code past two bytes, a trail byte under a byte
    // that is no lead byte.
    EXPECT_EQ(OdCharMapper::codepageToUnicode(0x93, CP_ANSI_932, unicode), eInvalidInput);
    EXPECT_EQ(OdCharMapper::codepageToUnicode(0x1093FA, CP_ANSI_932, unicode), eInvalidInput);
    EXPECT_EQ(OdCharMapper::codepageToUnicode(0x41FA, CP_ANSI_932, unicode), eInvalidInput);
    // A character the code page has no place for.
    EXPECT_EQ(OdCharMapper::unicodeToCodepage(U'\uD55C', CP_ANSI_932, code), eInvalidInput);
    // 0xD800 is half of a surrogate pair and no character by itself. It is written as a cast
    // because a character literal may not name a surrogate.
    EXPECT_EQ(OdCharMapper::unicodeToCodepage(char32_t(0xD800), CP_ANSI_932, code), eInvalidInput);

    QString text;
    // The text ends in a lead byte without its partner. The call fails, but the part converted
    // before the fault, the A, stays in the output.
    EXPECT_EQ(OdCharMapper::toUnicode(CP_ANSI_932, QByteArray("A\x93"), text), eInvalidInput);
    EXPECT_TRUE(text.startsWith(QLatin1Char('A')));
    // Four bytes make two characters, and the way back below must give the same four.
    ASSERT_EQ(OdCharMapper::toUnicode(CP_ANSI_932, QByteArray("\x93\xFA\x96\x7B"), text), eOk);
    EXPECT_EQ(text, QString::fromUtf8("日本"));
    QByteArray bytes;
    ASSERT_EQ(OdCharMapper::fromUnicode(CP_ANSI_932, text, bytes), eOk);
    EXPECT_EQ(bytes, QByteArray("\x93\xFA\x96\x7B"));
    // Outside the table nothing is converted.
    EXPECT_EQ(OdCharMapper::toUnicode(OdCodePageId(CP_CNT + 3), bytes, text), eNotImplementedYet);
}

TEST(CharMapper, BigFontsAreFoundByFileNameInAnyCase)
{
    // Registrations are kept by the class, not by an object, so whatever an earlier test left is
    // cleared first.
    OdCharMapper::removeAllBigFonts();
    OdCharMapper::addBigFontWithCodepage(OdString("kanji-j1.shx"), CP_ANSI_932);
    OdCharMapper::addBigFontWithCodepage(OdString("@ivextfont2.shx"), CP_ANSI_932);
    OdCharMapper::addBigFontWithCodepage(OdString("fssim.shx"), CP_ANSI_936);

    // Folders and letter case do not matter, but the rest of the name has to match: the leading @
    // belongs to it, and so does the extension.
    const struct
    {
        const char* asked;
        OdResult result;
        OdCodePageId id;
    } cases[] = {
        {"kanji-j1.shx", eOk, CP_ANSI_932},
        {"/usr/share/fonts/KANJI-J1.SHX", eOk, CP_ANSI_932},
        {"@IVEXTFONT2.shx", eOk, CP_ANSI_932},
        {"ivextfont2.shx", eKeyNotFound, CP_UNDEFINED},
        {"kanji-j1", eKeyNotFound, CP_UNDEFINED},
        {"", eKeyNotFound, CP_UNDEFINED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // Set anew for each row, so a failed lookup cannot show the identifier found by the row
        // before.
        OdCodePageId id = CP_UNDEFINED;
        EXPECT_EQ(OdCharMapper::getCpByBigFont(OdString(c.asked), id), c.result);
        EXPECT_EQ(id, c.id);
    }

    // A later registration replaces the earlier one.
    OdCharMapper::addBigFontWithCodepage(OdString("FSSIM.SHX"), CP_ANSI_950);
    OdCodePageId id = CP_UNDEFINED;
    ASSERT_EQ(OdCharMapper::getCpByBigFont(OdString("fssim.shx"), id), eOk);
    EXPECT_EQ(id, CP_ANSI_950);
    // Leaves the shared table empty for later tests and shows that a cleared name is no longer
    // found.
    OdCharMapper::removeAllBigFonts();
    EXPECT_EQ(OdCharMapper::getCpByBigFont(OdString("fssim.shx"), id), eKeyNotFound);
}

} // namespace
