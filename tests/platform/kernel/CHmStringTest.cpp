/*
 * Checks that the kernel string keeps text unchanged between its UTF-8, UTF-16, wide and Qt forms
 * and OdString, and pins down its comparison, search, trimming and formatting rules. One mixed
 * sample serves the encoding tests, because a step that took bytes or code units for characters
 * would alter it. The last tests cover helpers for path lists, quoting and the environment. The
 * environment test sets up its own variables, so its calls depend on their order.
 */
#include "kernel/CHmString.h"
#include "kernel/CHmUtils.h"

#include "KernelTestPrinters.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Greek, a CJK ideograph and a character outside the basic plane (two UTF-16
// code units).
const char* const kMixedUtf8 = "Gr\xC3\xBC\xC3\x9F \xCE\xB1\xCE\xB2 \xE5\x9B\xBE \xF0\x9F\x98\x80";

// Compares each form with the same starting text, so a failing line names the form that lost
// something. Lengths count UTF-16 code units, so the last character counts as two.
TEST(CHmString, NonAsciiTextSurvivesQStringUtf8AndWideForms)
{
    const QString original = QString::fromUtf8(kMixedUtf8);
    const CHmString text(original);
    EXPECT_EQ(QString(text), original);
    EXPECT_EQ(text.getLength(), original.size());
    EXPECT_EQ(text.toUtf8(), QByteArray(kMixedUtf8));
    EXPECT_EQ(text.ansi_str(), QByteArray(kMixedUtf8)) << "the 8-bit form is UTF-8";
    EXPECT_EQ(CHmString(kMixedUtf8), text);
    EXPECT_EQ(CHmString(text.toStdWString()), text);
    EXPECT_EQ(CHmString(text.utf16()), text);
    EXPECT_EQ(CHmString::fromEncoded(text.toEncoded("UTF-16LE"), "UTF-16LE"), text);
    // Byte E9 is a whole letter in ISO-8859-1 but opens a longer sequence in UTF-8, so this passes
    // only if the named encoding is used.
    EXPECT_EQ(CHmString::fromEncoded(QByteArray("\xE9t\xE9"), "ISO-8859-1"), CHmString(u"\u00E9t\u00E9"));
}

// compare goes by code unit values: A is 65 and a is 97, so "ABC" comes before "abc". Ignoring
// case takes a separate call, which also folds letters beyond ASCII.
TEST(CHmString, ComparisonsAreOrdinalAndCaseFoldingIsSeparate)
{
    EXPECT_EQ(CHmString("abc").compare("abc"), 0);
    EXPECT_LT(CHmString("ABC").compare("abc"), 0);
    EXPECT_NE(CHmString("Line").compare("LINE"), 0);
    EXPECT_EQ(CHmString("Line").compareNoCase("LINE"), 0);
    EXPECT_TRUE(CHmString(u"\u00FCber").equalNoCase(CHmString(u"\u00DCBER")));
    EXPECT_FALSE(CHmString(" abc").equalNoCase("abc")) << "no trimming";

    // Maps ordered by the kernel string use the ordinal order.
    std::map<CHmString, int> ordered{{"b", 1}, {"B", 2}, {"a", 3}};
    // B is 66, ahead of a at 97 and b at 98. An order that ignored case would put a first and
    // merge b with B.
    EXPECT_EQ(ordered.begin()->first, "B");

    const QString q = QStringLiteral("same");
    const CHmString h("same");
    EXPECT_TRUE(h == q);
    EXPECT_TRUE(q == h);
    EXPECT_TRUE(h == "same");
}

// Positions count from 0: the first AcDb is at 0, the spaces are at 8 and 14, AUDIT is at 9 and
// the second AcDb at 15.
TEST(CHmString, PiecesSearchAndReplace)
{
    const CHmString text("AcDbLine AUDIT AcDbLine");
    EXPECT_EQ(text.left(4), "AcDb");
    EXPECT_EQ(text.right(4), "Line");
    EXPECT_EQ(text.mid(9, 5), "AUDIT");
    EXPECT_EQ(text.mid(20), "ine");
    // Arguments out of range are clamped: a count too large gives the whole text, and a start past
    // the end or a negative count gives an empty one.
    EXPECT_EQ(text.left(100), text);
    EXPECT_EQ(text.mid(100), "");
    EXPECT_EQ(text.left(-1), "");

    EXPECT_EQ(text.find("AcDb"), 0);
    EXPECT_EQ(text.find("AcDb", 1), 15);
    EXPECT_EQ(text.find("acdb"), -1) << "search keeps case";
    EXPECT_EQ(text.find(QLatin1Char(' ')), 8);
    EXPECT_EQ(text.reverseFind(QLatin1Char(' ')), 14);
    EXPECT_EQ(text.find("x", 1000), -1);

    CHmString message = text;
    // replace changes the string in place and returns the number of matches replaced, so the next
    // call works on the shortened text.
    EXPECT_EQ(message.replace("AcDb", ""), 2);
    EXPECT_EQ(message.replace("AUDIT", "CHECK"), 1);
    EXPECT_EQ(message, "Line CHECK Line");
    // An empty search text matches nothing, so the string stays as it is.
    EXPECT_EQ(message.replace("", "x"), 0);

    CHmString upper(u"stra\u00DFe");
    // Upper-casing can lengthen text: the sharp s becomes SS, so six letters turn into seven.
    EXPECT_EQ(upper.makeUpper(), CHmString(u"STRASSE"));
    EXPECT_EQ(CHmString("MiXeD").makeLower(), "mixed");
}

TEST(CHmString, TrimAndSplit)
{
    CHmString padded(" \t value \n");
    // The one-sided trims run on copies, so padded keeps both its ends for the full trim below.
    EXPECT_EQ(CHmString(padded).trimLeft(), "value \n");
    EXPECT_EQ(CHmString(padded).trimRight(), " \t value");
    EXPECT_EQ(padded.trim(), "value");
    // An argument names the characters to strip in place of white space.
    EXPECT_EQ(CHmString("--x--").trimLeft("-"), "x--");

    // A run of spaces counts as one separator, and spaces at the ends make no empty words.
    const auto words = CHmString("  line   circle arc ").SplitW();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], "line");
    EXPECT_EQ(words[2], "arc");
    EXPECT_TRUE(CHmString("   ").SplitW().empty());
}

// Passes the same text as UTF-8 and as UTF-16 in one call, so mixing up the two would garble one
// side. Where wchar_t has 32 bits, the standard meaning of %ls would not fit these 16-bit units.
TEST(CHmString, FormatFollowsTheDrawingLibrarysRulesForEveryFormatWidth)
{
    // %s takes UTF-8 and %ls the drawing library's UTF-16, in narrow, wide and
    // UTF-16 formats alike, exactly as OdString::format does.
    const CHmString mixed(kMixedUtf8);
    const CHmString expected = CHmString("[") + kMixedUtf8 + "|" + kMixedUtf8 + "] 42";
    EXPECT_EQ(CHmString().format("[%s|%ls] %d", kMixedUtf8, mixed.utf16(), 42), expected);
    EXPECT_EQ(CHmString().format(L"[%s|%ls] %d", kMixedUtf8, mixed.utf16(), 42), expected);
    EXPECT_EQ(CHmString().format(u"[%s|%ls] %d", kMixedUtf8, mixed.utf16(), 42), expected);
    EXPECT_EQ(CHmString::formatted("Unknown message (code: %d)", 838), "Unknown message (code: 838)");
    // Compared with OdString itself and not with a fixed text, so the two must agree on width,
    // precision and left alignment.
    EXPECT_EQ(CHmString().format(u"%5.2f|%-3d|", 3.14159, 7),
              OdString().format(u"%5.2f|%-3d|", 3.14159, 7));
}

TEST(CHmString, OdStringAndQStringCarryTheSameCodeUnits)
{
    const CHmString text(kMixedUtf8);
    const OdString od = text;
    EXPECT_EQ(od.getLength(), text.getLength());
    EXPECT_EQ(od.qString(), text.qstring());
    EXPECT_TRUE(od == text);
    EXPECT_TRUE(text == od);
    const CHmString back = od;
    EXPECT_EQ(back, text);
    const QString viaQt = CHmString(OdString(QString(text)));
    EXPECT_EQ(viaQt, QString::fromUtf8(kMixedUtf8));
    // The UTF-16 buffer can be handed to the drawing library directly.
    EXPECT_EQ(OdString(text.utf16()), od);
    EXPECT_EQ((text + od).getLength(), 2 * text.getLength());

    // A lone surrogate is not valid UTF-16 but must still pass through.
    const QString broken = QString(QChar(0xD800)) + QLatin1Char('x');
    // UTF-8 has no valid form for a lone surrogate, so the text has to cross as UTF-16 code units.
    EXPECT_EQ(CHmString(OdString(CHmString(broken))).qstring(), broken);
}

// Paths are joined with semicolons, so a space inside one needs no quoting. Splitting drops empty
// parts: ";;/a/b;" gives one path.
TEST(CHmUtils, PathListsAndQuoting)
{
    const QStringList paths{QStringLiteral("/a/b"), QStringLiteral("/c d/e")};
    const CHmString joined = CHmUtils::ConvertFromArray(paths);
    EXPECT_EQ(joined, "/a/b;/c d/e");
    EXPECT_EQ(CHmUtils::ConvertToArray(joined), paths);
    EXPECT_EQ(CHmUtils::ConvertToArray(";;/a/b;"), QStringList{QStringLiteral("/a/b")});
    EXPECT_TRUE(CHmUtils::ConvertToArray("").isEmpty());

    EXPECT_EQ(CHmUtils::quoteString("Cancel"), "*Cancel*");
    // The second argument turns on escaping, so the less-than sign comes out as an entity between
    // the asterisks.
    EXPECT_EQ(CHmUtils::quoteString("a<b", true), "*a&lt;b*");
}

// An empty and a missing variable both give an empty string, so only the return value tells them
// apart.
TEST(CHmUtils, EnvironmentTellsAnEmptyValueFromAMissingOne)
{
    // Puts both variables into a known state, since a process inherits its environment.
    qputenv("ORLIX_KERNEL_TEST_EMPTY", "");
    qunsetenv("ORLIX_KERNEL_TEST_MISSING");
    CHmString value("stale");
    EXPECT_TRUE(CHmUtilsBase::getenv("ORLIX_KERNEL_TEST_EMPTY", value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_FALSE(CHmUtilsBase::getenv("ORLIX_KERNEL_TEST_MISSING", value));
    EXPECT_TRUE(value.isEmpty());
    qputenv("ORLIX_KERNEL_TEST_EMPTY", kMixedUtf8);
    EXPECT_EQ(CHmUtilsBase::getenv("ORLIX_KERNEL_TEST_EMPTY"), kMixedUtf8);
    EXPECT_FALSE(CHmUtilsBase::getUserName().isEmpty());
}

} // namespace
