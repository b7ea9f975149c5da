/*
 * Checks the static helpers of CHmVersion: splitting a version into numbers and text, the
 * compiled-in product version, the default drawing extension and the refusal to activate OLE
 * objects. No fixture or running application is needed, and the larger cases are tables of input
 * and expected output.
 */
#include "app/CHmVersion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Version, NumbersAndTextOfAVersion)
{
    struct Case
    {
        const char* version;
        bool readable;
        int32_t major, minor, build;
        const char* text;
    };
    // A full year is cut to its last two digits, so 2013 becomes 13. The build is padded to three
    // digits, 5 giving "005", while 1234 stays whole. The fallback rows depend on the built-in
    // version and must follow it when it changes.
    const Case cases[] = {
        {"2013.4.82", true, 13, 4, 82, "13.4.082"},
        {"11.2.5", true, 11, 2, 5, "11.2.005"},
        {"0.1.0", true, 0, 1, 0, "0.1.000"},
        {"7.3.1234", true, 7, 3, 1234, "7.3.1234"},
        // Not three numbers: the built-in version, cut the same way.
        {"1.2", false, -1, -1, -1, "13.4.82"},
        {"1.2.3.4", false, -1, -1, -1, "13.4.82"},
        {"1.x.3", false, -1, -1, -1, "13.4.82"},
        {"", false, -1, -1, -1, "13.4.82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Preset to -1 so that the unreadable cases prove the outputs are left untouched.
        int32_t major = -1, minor = -1, build = -1;
        EXPECT_EQ(CHmVersion::ReadProductVersionNumbers(c.version, &major, &minor, &build),
                  c.readable);
        EXPECT_EQ(std::vector<int32_t>({major, minor, build}),
                  std::vector<int32_t>({c.major, c.minor, c.build}));
        EXPECT_EQ(CHmVersion::FormatProductVersion(c.version), QString::fromLatin1(c.text));
    }
    // Any out pointer may be left out.
    int32_t build = 0;
    EXPECT_TRUE(CHmVersion::ReadProductVersionNumbers("11.2.5", nullptr, nullptr, &build));
    EXPECT_EQ(build, 5);
}

TEST(Version, ProductVersionIsTheCompiledInOne)
{
    int32_t major = 0, minor = 0, build = 0;
    ASSERT_TRUE(CHmVersion::GetFileVersionString(&major, &minor, &build));
    EXPECT_EQ(CHmVersion::GetProductVersion(),
              CHmVersion::FormatProductVersion(QStringLiteral(ORLIX_VERSION)));
    // Builds the text again from the three numbers, padding the build to three digits with zeros,
    // so the numbers and the string cannot drift apart.
    EXPECT_EQ(CHmVersion::GetProductVersion(),
              QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build, 3, 10, QLatin1Char('0')));
}

TEST(Version, DefaultDrawingExtensionFollowsTheOpenFilter)
{
    struct Case
    {
        int index;
        bool showLegacy;
        const char* extension;
    };
    // Index 5 means the legacy filter only while legacy files are shown, and then gives the
    // extension passed in. Any index without a filter falls back to ".dwg".
    const Case cases[] = {
        {0, false, ".dwg"}, {1, false, ".dxf"}, {2, false, ".dwf"}, {3, false, ".dwt"},
        {4, false, ".shp"}, {5, true, ".hcd"},  {5, false, ".dwg"}, {6, true, ".dwg"},
        {-1, true, ".dwg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(CHmVersion::GetDefaultDrawingExtension(c.index, c.showLegacy, QStringLiteral(".hcd")),
                  QString::fromLatin1(c.extension));
    }
}

TEST(Version, OleActivationAnswersFalseAndSaysWhy)
{
    std::vector<QString> texts;
    EXPECT_FALSE(CHmVersion::ActivateOleObject(OdDbObjectId(),
                                               [&](const QString&, const QString& text) {
                                                   texts.push_back(text);
                                               }));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("OLE")));
    // The reporting callback is optional, and the answer stays false without it.
    EXPECT_FALSE(CHmVersion::ActivateOleObject(OdDbObjectId()));
}

} // namespace
