/*
 * Checks the conversion of file names between raw bytes and QString, in which a byte outside valid
 * UTF-8 becomes a lone low surrogate. The tests decode bytes, encode the result and expect the
 * same bytes back. They also fix the form for display and the refusal to encode a surrogate that
 * stands for no byte.
 */
#include "drawing/HmFileName.h"

#include <gtest/gtest.h>

namespace {

// The name of the bytes as UTF-16 units, each byte that is not UTF-8 as its
// lone surrogate.
QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text += QChar(unit);
    return text;
}

TEST(HmFileName, DecodesValidUtf8AndKeepsEveryOtherByte)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString name;
    };
    // The expected unit is 0xDC00 plus the byte, so E9 gives DCE9. A malformed sequence is kept
    // byte by byte: E2 82 before z gives DCE2 and DC82, and z is decoded as usual.
    const Case cases[] = {
        {"ASCII", "plan.dxf", QStringLiteral("plan.dxf")},
        {"two-byte letter", "caf\xc3\xa9.dxf", QStringLiteral("caf\u00e9.dxf")},
        {"three-byte letter", "\xe2\x82\xac", QStringLiteral("\u20ac")},
        {"four-byte letter", "\xf0\x9f\x98\x80", QStringLiteral("\U0001F600")},
        {"lone Latin-1 byte", "caf\xe9.dxf", Units({u'c', u'a', u'f', 0xDCE9, u'.', u'd', u'x', u'f'})},
        {"continuation byte alone", "\x80", Units({0xDC80})},
        {"sequence cut by the end", "a\xe2\x82", Units({u'a', 0xDCE2, 0xDC82})},
        {"sequence cut by ASCII", "\xe2\x82z", Units({0xDCE2, 0xDC82, u'z'})},
        {"overlong slash", "\xc0\xaf", Units({0xDCC0, 0xDCAF})},
        {"overlong three bytes", "\xe0\x80\xaf", Units({0xDCE0, 0xDC80, 0xDCAF})},
        {"overlong four bytes", "\xf0\x80\x80\xaf", Units({0xDCF0, 0xDC80, 0xDC80, 0xDCAF})},
        {"encoded surrogate", "\xed\xa0\x80", Units({0xDCED, 0xDCA0, 0xDC80})},
        {"past U+10FFFF", "\xf4\x90\x80\x80", Units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"byte never in UTF-8", "\xff\xfe", Units({0xDCFF, 0xDCFE})},
        {"valid after invalid", "\xe9\xc3\xa9", Units({0xDCE9, 0x00E9})},
    };
    for (const Case& c : cases) {
        const QString name = HmFileName::Decode(c.bytes);
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(HmFileName::Encode(name), c.bytes) << c.what;
        // toUtf8() cannot give back the byte behind a lone surrogate, so its output differs from
        // the input just where a byte was left undecoded.
        EXPECT_EQ(HmFileName::HasUndecodedBytes(name), c.name.toUtf8() != c.bytes) << c.what;
    }
}

TEST(HmFileName, EveryByteBeyondAsciiRoundTrips)
{
    // The counter is an int because an unsigned 8-bit one could never exceed 0xFF and end the
    // loop.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // Alone, between ASCII, and after a letter that is UTF-8.
        for (const QByteArray& bytes :
             {QByteArray(1, char(byte)), QByteArray("a") + char(byte) + "b", QByteArray("\xc3\xa9") + char(byte)}) {
            const QString name = HmFileName::Decode(bytes);
            EXPECT_EQ(HmFileName::Encode(name), bytes) << byte;
            EXPECT_TRUE(HmFileName::HasUndecodedBytes(name)) << byte;
            EXPECT_TRUE(HmFileName::Shown(name).contains(QChar(QChar::ReplacementCharacter))) << byte;
        }
    }
}

TEST(HmFileName, ShowsTheReplacementCharacterAndRefusesSurrogatesThatAreNoByte)
{
    const QString name = HmFileName::Decode(QByteArray("/tmp/caf\xe9 \xc3\xa9\xf0\x9f\x98\x80.dxf"));
    EXPECT_EQ(HmFileName::Shown(name), QStringLiteral("/tmp/caf\uFFFD \u00e9\U0001F600.dxf"));
    // A real U+FFFD in a name is an ordinary character and does not count as an undecoded byte.
    EXPECT_FALSE(HmFileName::HasUndecodedBytes(QStringLiteral("/tmp/caf\u00e9\uFFFD.dxf")));
    // A lone surrogate below U+DC80 or a high one stands for no byte.
    EXPECT_TRUE(HmFileName::Encode(Units({u'a', 0xDC41})).isEmpty());
    // An empty result is the refusal: the whole name is given up, not just the unit that has no
    // byte.
    EXPECT_TRUE(HmFileName::Encode(Units({u'a', 0xD83D, u'b'})).isEmpty());
    EXPECT_EQ(HmFileName::Shown(Units({u'a', 0xD83D})), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(HmFileName::Decode(static_cast<const char*>(nullptr)), QString());
}

} // namespace
