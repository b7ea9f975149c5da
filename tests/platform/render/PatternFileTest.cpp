// Patterns read from a user's pattern file: the named section's families
// with their angles, bases, offsets (shift along, spacing across) and
// dashes; comments, other sections and lines that are not numbers passed
// over; then placed at a hatch's angle and scale.

#include "render/CHmPatternFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* const kFile = "; the user's patterns\n"
                          "*FIRST, one family\n"
                          "0, 0,0, 0,5\n"
                          "*Second ,two families, dashed\n"
                          "45, 1,2, 0,3, 4,-2 ; a comment\n"
                          "not, a, line, of, numbers\n"
                          "90, 0,0, 1,6\n"
                          "*THIRD\n"
                          "0, 0,0, 0,9\n";

} // namespace

TEST(PatternFile, ReadsTheNamedSectionOnly)
{
    struct Case
    {
        const char* name;
        size_t families;
    };
    const Case cases[] = {{"FIRST", 1}, {"first", 1}, {"SECOND", 2}, {"Third", 1}, {"MISSING", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CHmPatternFile::Read(QString::fromLatin1(kFile), QString::fromLatin1(c.name)).size(), c.families);
    }
}

TEST(PatternFile, FamiliesTakeTheirAnglesOffsetsAndDashes)
{
    const auto families = CHmPatternFile::Read(QString::fromLatin1(kFile), QStringLiteral("SECOND"));
    ASSERT_EQ(families.size(), 2u);
    const auto& slanted = families[0];
    EXPECT_NEAR(slanted.angle, M_PI / 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(slanted.base.x, 1.0);
    EXPECT_DOUBLE_EQ(slanted.base.y, 2.0);
    // Spacing 3 across lines at 45 degrees.
    EXPECT_NEAR(slanted.offset.x, -3.0 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(slanted.offset.y, 3.0 / std::sqrt(2.0), 1e-12);
    ASSERT_EQ(slanted.dashes.size(), 2u);
    EXPECT_DOUBLE_EQ(slanted.dashes[0], 4.0);
    EXPECT_DOUBLE_EQ(slanted.dashes[1], -2.0);
    // Shift 1 along upright lines, spacing 6 across them.
    EXPECT_NEAR(families[1].offset.x, -6.0, 1e-12);
    EXPECT_NEAR(families[1].offset.y, 1.0, 1e-12);
    EXPECT_TRUE(families[1].dashes.empty());
}

TEST(PatternFile, PlacedTurnsAndScalesEverything)
{
    auto families = CHmPatternFile::Read(QString::fromLatin1(kFile), QStringLiteral("SECOND"));
    const auto placed = CHmPatternFile::Placed(families, M_PI / 2.0, 2.0);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NEAR(placed[0].angle, 3.0 * M_PI / 4.0, 1e-12);
    EXPECT_NEAR(placed[0].base.x, -4.0, 1e-12);
    EXPECT_NEAR(placed[0].base.y, 2.0, 1e-12);
    EXPECT_NEAR(std::hypot(placed[0].offset.x, placed[0].offset.y), 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(placed[0].dashes[0], 8.0);
    // A scale that is no scale leaves the size.
    EXPECT_NEAR(CHmPatternFile::Placed(families, 0.0, -1.0)[0].dashes[0], 4.0, 1e-12);
}
