/*
 * Checks the drawing library's UTF-16 string and its eight-bit companion: conversion to and from
 * QString, UTF-8 and code pages, then comparing, searching, editing, formatting and use as a
 * container key. Plain narrow literals are read as UTF-8 throughout, and lengths and indexes count
 * UTF-16 units, not characters. Most tests build the expected value as a second string, so they
 * lean on construction and equality, which the round trips at the top exercise first.
 */
#include "drawing/OdString.h"

#include <gtest/gtest.h>

#include <QHash>

#include <map>
#include <unordered_set>

namespace {

struct Sample
{
    const char* label;
    const char* utf8;
    // Counts units, so "A", one emoji and "B" give 1 + 2 + 1 = 4.
    int utf16Units;
};

// Texts that leave the Basic Multilingual Plane or the Latin alphabet.
const Sample kSamples[] = {
    {"German", "Grüße aus Köln, Straße", 22},
    {"Cyrillic", "Привет, мир", 11},
    {"CJK", "図面を保存", 5},
    {"Emoji", "A\xF0\x9F\x93\x90" "B", 4}, // U+1F4D0 needs a surrogate pair
};

// Each sample goes out through one form and comes back, and must equal the string it started from.
TEST(OdStringTest, NonAsciiTextSurvivesQStringUtf8AndCStr)
{
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.label);
        const OdString text(s.utf8);
        EXPECT_EQ(text.getLength(), s.utf16Units);

        const QString q = text;
        EXPECT_EQ(q, QString::fromUtf8(s.utf8));
        EXPECT_EQ(OdString(q), text);

        EXPECT_EQ(text.toUtf8(), QByteArray(s.utf8));
        EXPECT_EQ(OdString(text.toAnsiString(CP_UTF_8)), text);

        // c_str is the UTF-16 buffer, terminated, and rebuilds the string.
        const OdChar* units = text.c_str();
        // The unit just past the text is zero. The constructor below gets no length and finds the
        // end by it.
        EXPECT_EQ(units[s.utf16Units], 0);
        EXPECT_EQ(OdString(units), text);
    }
}

TEST(OdStringTest, EmojiIsOneSurrogatePair)
{
    const OdString text("A\xF0\x9F\x93\x90" "B");
    // 0x1F4D0 - 0x10000 = 0xF4D0. Its upper bits, 0x3D, are added to 0xD800 and its lower ten
    // bits, 0xD0, to 0xDC00.
    EXPECT_EQ(text.getAt(1), 0xD83D);
    EXPECT_EQ(text.getAt(2), 0xDCD0);
    OdString reversed = text;
    reversed.makeReverse();
    // Reversed by code point: the pair keeps its order.
    EXPECT_EQ(reversed, OdString("B\xF0\x9F\x93\x90" "A"));
}

TEST(OdStringTest, WideAndUtf16LiteralsAgree)
{
    EXPECT_EQ(OdString(L"Grüße 図面"), OdString(u"Grüße 図面"));
    // Where wchar_t has four bytes this literal is a single unit, yet it must still become a
    // surrogate pair.
    EXPECT_EQ(OdString(L"\U0001F4D0").getLength(), 2);
}

TEST(OdStringTest, NamedCodePagesConvertBothWays)
{
    struct Case
    {
        OdCodePageId codePage;
        const char* utf8;
        // Given in hex because the legacy encodings differ from the UTF-8 bytes the source
        // literals hold.
        QByteArray encoded;
    };
    const Case cases[] = {
        {CP_ANSI_1251, "Привет", QByteArray::fromHex("cff0e8e2e5f2")},
        {CP_ANSI_1252, "Grüße", QByteArray::fromHex("4772fcdf65")},
        {CP_8859_1, "Grüße", QByteArray::fromHex("4772fcdf65")},
        {CP_ANSI_932, "図面", QByteArray::fromHex("907d96ca")},
        {CP_UTF_8, "Grüße", QByteArray("Grüße")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.codePage));
        // Stops here for a page without a converter, as the comparisons below would say nothing
        // useful.
        ASSERT_TRUE(OdCodePage::isSupported(c.codePage));
        const OdString text(c.utf8);
        EXPECT_EQ(text.toAnsiString(c.codePage).bytes(), c.encoded);
        EXPECT_EQ(OdString(c.encoded.constData(), c.codePage), text);
        // The form with a length must agree with the one above, which stops at the terminating
        // zero.
        EXPECT_EQ(OdString(c.encoded.constData(), c.encoded.size(), c.codePage), text);
    }
}

TEST(OdStringTest, CodePage45IsTheSystemEightBitForm)
{
    EXPECT_EQ(OdString("Grüße 図面", OdCodePageId(45)), OdString(u"Grüße 図面"));
}

TEST(OdStringTest, UnrepresentableCharactersAreSubstituted)
{
    const QByteArray bytes = OdString("Ж and x").toAnsiString(CP_ANSI_1252).bytes();
    // The one Cyrillic letter becomes a single substitute byte: 1 + 6 = 7. Which byte is used is
    // left open, only the rest of the text is fixed.
    EXPECT_EQ(bytes.size(), 7);
    EXPECT_NE(bytes.at(0), 'x');
    EXPECT_EQ(bytes.mid(1), QByteArray(" and x"));
}

TEST(OdStringTest, CodePageDescriptions)
{
    EXPECT_EQ(OdCodePage::description(CP_ANSI_1252), QStringLiteral("ANSI_1252"));
    // Descriptions are looked up without regard to case, and an unknown one gives CP_UNDEFINED
    // instead of an error.
    EXPECT_EQ(OdCodePage::fromDescription(QStringLiteral("ansi_1251")), CP_ANSI_1251);
    EXPECT_EQ(OdCodePage::fromDescription(QStringLiteral("ANSI_932")), CP_ANSI_932);
    EXPECT_EQ(OdCodePage::fromDescription(QStringLiteral("no such page")), CP_UNDEFINED);
}

TEST(OdStringTest, CompareIsByCodeUnitAndICompareFoldsCase)
{
    // The second letter decides: 'x' is 0x78 and 'X' is 0x58.
    EXPECT_GT(OdString("Ext.tx").compare(OdString("EXT.tx")), 0);
    EXPECT_EQ(OdString("Ext.tx").iCompare(OdString("EXT.TX")), 0);
    EXPECT_EQ(OdString("Привет").iCompare(OdString("ПРИВЕТ")), 0);
    EXPECT_LT(OdString("A").compare(OdString("a")), 0);
    EXPECT_GT(OdString("b").compare(OdString("a")), 0);
    // A code unit above the surrogates sorts after the surrogate pair's lead.
    EXPECT_LT(OdString(u"\U0001F4D0").compare(OdString(u"\uFF21")), 0);
}

TEST(OdStringTest, SubstringsAndSearch)
{
    const OdString s("Hello, World");
    EXPECT_EQ(s.left(5), OdString("Hello"));
    EXPECT_EQ(s.right(5), OdString("World"));
    EXPECT_EQ(s.mid(7), OdString("World"));
    EXPECT_EQ(s.mid(7, 3), OdString("Wor"));
    // A start past the end or a negative count gives an empty string, not an error.
    EXPECT_EQ(s.mid(50), OdString());
    EXPECT_EQ(s.left(-1), OdString());
    EXPECT_EQ(s.find(u'o'), 4);
    // The start index is included in the search, which skips the match at 4 and finds the one at
    // 8.
    EXPECT_EQ(s.find(u'o', 5), 8);
    EXPECT_EQ(s.find(u'z'), -1);
    EXPECT_EQ(s.find(OdString("World")), 7);
    EXPECT_EQ(s.reverseFind(u'o'), 8);
    // The result is the earliest position of any listed character: the comma at 5 comes before the
    // W at 7.
    EXPECT_EQ(s.findOneOf(OdString(",W")), 5);
}

TEST(OdStringTest, EditingOperations)
{
    OdString s("AUDIT found 2 errors in AcDbCircle");
    // The result is the number of replacements, and an empty replacement deletes the match.
    EXPECT_EQ(s.replace(OdString("AcDb"), OdString()), 1);
    EXPECT_EQ(s.replace(OdString("AUDIT"), OdString("CHECK")), 1);
    EXPECT_EQ(s, OdString("CHECK found 2 errors in Circle"));
    EXPECT_EQ(s.replace(u'e', u'E'), 2);
    // Three, because the two letters just raised to 'E' join the one already in "CHECK".
    EXPECT_EQ(s.remove(u'E'), 3);
    EXPECT_EQ(s, OdString("CHCK found 2 rrors in Circl"));

    OdString t("  \tpadded \n");
    t.trimLeft();
    EXPECT_EQ(t, OdString("padded \n"));
    t.trimRight();
    EXPECT_EQ(t, OdString("padded"));
    OdString u("xxabcxx");
    // Trimming changes the string in place and returns it, which is what lets the calls be
    // chained.
    u.trimLeft(u'x').trimRight(OdString("x"));
    EXPECT_EQ(u, OdString("abc"));

    OdString v("grüße");
    // Upper case turns "ß" into "SS", so the string grows from 5 units to 6, and lower case cannot
    // bring the "ß" back.
    EXPECT_EQ(v.makeUpper(), OdString("GRÜSSE"));
    EXPECT_EQ(v.makeLower(), OdString("grüsse"));

    OdString w("ac");
    EXPECT_EQ(w.insert(1, u'b'), 3);
    // An index past the end appends. Insert and delete return the new length: 3, then 3 + 2 = 5,
    // then 5 - 2 = 3.
    EXPECT_EQ(w.insert(99, OdString("de")), 5);
    EXPECT_EQ(w.deleteChars(0, 2), 3);
    EXPECT_EQ(w, OdString("cde"));
}

TEST(OdStringTest, FormatConversions)
{
    const OdString name("Köln");
    struct Case
    {
        OdString result;
        const char* expected;
    };
    // %s takes narrow UTF-8 text and %ls takes UTF-16. %hd keeps 16 bits, so 70000 - 65536 = 4464,
    // and %*d reads its width from the arguments. A %c above 0xFFFF writes a surrogate pair, a
    // null string prints as "(null)", and an unknown conversion is copied unchanged.
    const Case cases[] = {
        {OdString().format(u"Sheet %d", 3), "Sheet 3"},
        {OdString().format(u"%ls - \"%ls\"", name.c_str(), OdString("図").c_str()), "Köln - \"図\""},
        {OdString().format("%s|%5s|%-5s|%.2s", "ü", "ab", "ab", "abc"), "ü|   ab|ab   |ab"},
        {OdString().format(u"%08X %#x %X", 0xBEEFu, 255u, 0xABCDEF01u), "0000BEEF 0xff ABCDEF01"},
        {OdString().format(u"%g %f %.3f", 0.5, 1.25, 2.0), "0.5 1.250000 2.000"},
        {OdString().format(u"%5d|%-5d|%+d|%05d", 42, 42, 42, -42), "   42|42   |+42|-0042"},
        {OdString().format(u"%lld %ld %hd", 123456789012LL, -5L, 70000), "123456789012 -5 4464"},
        {OdString().format(u"%I64d %u", 9000000000LL, 4000000000u), "9000000000 4000000000"},
        {OdString().format(u"%c%c", int(u'Ж'), 0x1F4D0), "Ж\xF0\x9F\x93\x90"},
        {OdString().format(u"100%% %*d", 4, 7), "100%    7"},
        {OdString().format(u"Unknown message (code: %d)", 838), "Unknown message (code: 838)"},
        {OdString().format(L"%ls!", OdString("wide").c_str()), "wide!"},
        {OdString().format(u"%ls", static_cast<const OdChar*>(nullptr)), "(null)"},
        {OdString().format(u"%y stays"), "%y stays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, OdString(c.expected)) << c.expected;
}

TEST(OdStringTest, MixedOperatorsWithQStringAndLiterals)
{
    const OdString od("abc");
    const QString q = QStringLiteral("abc");
    EXPECT_TRUE(od == q);
    EXPECT_TRUE(q == od);
    EXPECT_TRUE(od == "abc");
    EXPECT_TRUE("abc" == od);
    EXPECT_TRUE(od == u"abc");
    EXPECT_TRUE(od == L"abc");
    EXPECT_TRUE(od != "abd");
    EXPECT_TRUE(od < "abd");
    EXPECT_EQ(od + "d", OdString("abcd"));
    // With a literal on the left a member operator cannot serve, so a free one has to take it.
    EXPECT_EQ("x" + od, OdString("xabc"));
    EXPECT_EQ(od + q, OdString("abcabc"));
    EXPECT_EQ(od + u'!', OdString("abc!"));
    OdString acc;
    acc += "a";
    acc += u"b";
    acc += L"c";
    acc += q;
    EXPECT_EQ(acc, OdString("abcabc"));
}

TEST(OdStringTest, UsableAsHashAndMapKey)
{
    std::unordered_set<OdString> set{OdString("Köln"), OdString("köln"), OdString("Köln")};
    // The repeated "Köln" is dropped, while "köln" stays apart because equality respects case.
    EXPECT_EQ(set.size(), 2u);
    QHash<OdString, int> hash;
    hash.insert(OdString("図面"), 1);
    // The key was stored from UTF-8 and is looked up from UTF-16, so the hash must depend on the
    // text alone.
    EXPECT_EQ(hash.value(OdString(u"図面")), 1);
    std::map<OdString, int> ordered{{OdString("b"), 2}, {OdString("a"), 1}};
    EXPECT_EQ(ordered.begin()->first, OdString("a"));
}

TEST(OdStringTest, AnsiStringBasics)
{
    OdAnsiString a("Layer");
    a += '0';
    EXPECT_EQ(a, "Layer0");
    EXPECT_EQ(a.getLength(), 6);
    EXPECT_EQ(OdAnsiString("abc").iCompare(OdAnsiString("ABC")), 0);
    EXPECT_EQ(OdAnsiString().format("%s-%03d", "x", 7), "x-007");
    EXPECT_EQ(a.mid(1, 3), "aye");
    EXPECT_EQ(a.find("er"), 3);
    // The eight-bit string carries UTF-8 bytes here, and the conversion must read them as such.
    EXPECT_EQ(OdAnsiString("Grüße").toOdString(), OdString("Grüße"));
}

} // namespace
