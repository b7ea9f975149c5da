// Object-snap keywords of modules read into the interface's bit set.

#include "api/ZebOsnap.h"

#include <gtest/gtest.h>

namespace {

// The keywords' bits are joined, so "_end,_mid" gives 1 | 2 = 3. "_from" and "_none" override the
// others: "_from,_end" gives 2048 without the 1. Empty text is accepted with no bits, but an empty
// item between or after commas is refused.
TEST(AddOnOsnapModes, KeywordListsReadIntoBitsAndAnythingElseIsRefused)
{
    const struct
    {
        const char* text;
        int code;
        int bits;
    } cases[] = {
        {"_end,_mid", 5100, 3},  {"END,MID", 5100, 3},      {"end, mid", -5001, 0}, {"_from,_end", 5100, 2048},
        {"_none,_end", 5100, 4096}, {"_cen,", -5001, 0},     {" _int", 5100, 32},    {"", 5100, 0},
        {"center", 5100, 4},     {"endpoint", 5100, 1},     {"app", -5001, 0},      {"appint", 5100, 1024},
        {"pnt,nxt,imp", 5100, 8 | 512 | 1024}, {"qua,tan,per,ins,nod,nea", 5100, 16 | 256 | 128 | 64 | 8 | 512},
        {",_end", -5001, 0},     {"_xyz", -5001, 0},
    };
    for (const auto& test : cases) {
        // Starts at -1, so the 0 expected after a refusal shows that the call clears the bits.
        int16_t bits = -1;
        EXPECT_EQ(ZebOsnap::ParseModes(QString::fromLatin1(test.text), bits), test.code) << test.text;
        EXPECT_EQ(bits, test.bits) << test.text;
    }
    int16_t bits = -1;
    EXPECT_EQ(ZebOsnap::ParseModes(QStringLiteral("_end") + QString(300, QLatin1Char('x')), bits), -5001);
}

TEST(AddOnOsnapModes, ApparentIntersectionTakesItsOwnBitOfTheProgramsModes)
{
    EXPECT_EQ(ZebOsnap::ToOsmode(3), 3);
    // Bit 1024 becomes 2048 and the 1 stays, which makes 2049. An incoming 2048 means something
    // else and gives 0.
    EXPECT_EQ(ZebOsnap::ToOsmode(1024 | 1), 2049);
    EXPECT_EQ(ZebOsnap::ToOsmode(2048), 0);
    EXPECT_EQ(ZebOsnap::ToOsmode(4096), 0);
}

} // namespace
