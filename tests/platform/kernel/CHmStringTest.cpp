#include "kernel/CHmString.h"
#include "kernel/CHmUtils.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Greek, a CJK ideograph and a character outside the basic plane (two UTF-16
// code units).
const char* const kMixedUtf8 = "Gr\xC3\xBC\xC3\x9F \xCE\xB1\xCE\xB2 \xE5\x9B\xBE \xF0\x9F\x98\x80";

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
    EXPECT_EQ(CHmString::fromEncoded(QByteArray("\xE9t\xE9"), "ISO-8859-1"), CHmString(u"\u00E9t\u00E9"));
}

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
    EXPECT_EQ(ordered.begin()->first, "B");

    const QString q = QStringLiteral("same");
    const CHmString h("same");
    EXPECT_TRUE(h == q);
    EXPECT_TRUE(q == h);
    EXPECT_TRUE(h == "same");
}

TEST(CHmString, PiecesSearchAndReplace)
{
    const CHmString text("AcDbLine AUDIT AcDbLine");
    EXPECT_EQ(text.left(4), "AcDb");
    EXPECT_EQ(text.right(4), "Line");
    EXPECT_EQ(text.mid(9, 5), "AUDIT");
    EXPECT_EQ(text.mid(20), "ine");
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
    EXPECT_EQ(message.replace("AcDb", ""), 2);
    EXPECT_EQ(message.replace("AUDIT", "CHECK"), 1);
    EXPECT_EQ(message, "Line CHECK Line");
    EXPECT_EQ(message.replace("", "x"), 0);

    CHmString upper(u"stra\u00DFe");
    EXPECT_EQ(upper.makeUpper(), CHmString(u"STRASSE"));
    EXPECT_EQ(CHmString("MiXeD").makeLower(), "mixed");
}

TEST(CHmString, TrimAndSplit)
{
    CHmString padded(" \t value \n");
    EXPECT_EQ(CHmString(padded).trimLeft(), "value \n");
    EXPECT_EQ(CHmString(padded).trimRight(), " \t value");
    EXPECT_EQ(padded.trim(), "value");
    EXPECT_EQ(CHmString("--x--").trimLeft("-"), "x--");

    const auto words = CHmString("  line   circle arc ").SplitW();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], "line");
    EXPECT_EQ(words[2], "arc");
    EXPECT_TRUE(CHmString("   ").SplitW().empty());
}

TEST(CHmString, FormatTakesStringsAtTheWidthOfTheFormat)
{
    const std::wstring wide = CHmString(kMixedUtf8).toStdWString();
    struct Case
    {
        CHmString result;
        CHmString expected;
    };
    const Case cases[] = {
        {CHmString::formatted("Unknown message (code: %d)", 838), "Unknown message (code: 838)"},
        {CHmString().format(L"Unknown message (code: %d)", -1), "Unknown message (code: -1)"},
        {CHmString().format("[%s]", kMixedUtf8), CHmString("[") + kMixedUtf8 + "]"},
        {CHmString().format(L"[%s]", wide.c_str()), CHmString("[") + kMixedUtf8 + "]"},
        {CHmString().format("[%ls|%hs]", wide.c_str(), "n"), CHmString("[") + kMixedUtf8 + "|n]"},
        {CHmString().format(L"[%hs]", kMixedUtf8), CHmString("[") + kMixedUtf8 + "]"},
        {CHmString().format("%5.2f|%-4d|%04x|%lld|%%", 3.14159, 7, 255, -9000000000LL),
         " 3.14|7   |00ff|-9000000000|%"},
        {CHmString().format("%-6s|%6s|%.2s", "ab", "cd", "xyz"), "ab    |    cd|xy"},
        {CHmString().format(L"%c%lc", 'A', 0x1F600), CHmString(u"A\U0001F600")},
        {CHmString().format("%I64d %hd", 1234567890123LL, 70000), "1234567890123 4464"},
        {CHmString().format("%s", static_cast<const char*>(nullptr)), "(null)"},
        {CHmString().format("100%"), "100%"},
        {CHmString().format("%y"), "%y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.result.toStdString();
}

TEST(CHmUtils, PathListsAndQuoting)
{
    const QStringList paths{QStringLiteral("/a/b"), QStringLiteral("/c d/e")};
    const CHmString joined = CHmUtils::ConvertFromArray(paths);
    EXPECT_EQ(joined, "/a/b;/c d/e");
    EXPECT_EQ(CHmUtils::ConvertToArray(joined), paths);
    EXPECT_EQ(CHmUtils::ConvertToArray(";;/a/b;"), QStringList{QStringLiteral("/a/b")});
    EXPECT_TRUE(CHmUtils::ConvertToArray("").isEmpty());

    EXPECT_EQ(CHmUtils::quoteString("Cancel"), "*Cancel*");
    EXPECT_EQ(CHmUtils::quoteString("a<b", true), "*a&lt;b*");
}

TEST(CHmUtils, EnvironmentTellsAnEmptyValueFromAMissingOne)
{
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
