// Paragraph texts laid out: inline codes read (shown characters, heights,
// colours, fonts, lines), unknown codes dropped, words wrapped to the box, lines
// placed by the attachment point.

#include "render/CHmMTextLayout.h"
#include "render/CHmTextShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

QString shown(const std::vector<CHmMTextLayout::Run>& runs)
{
    QString text;
    for (const CHmMTextLayout::Run& run : runs)
        text += run.text;
    return text;
}

size_t lineCount(const std::vector<CHmMTextLayout::Run>& runs)
{
    std::set<double> baselines;
    for (const CHmMTextLayout::Run& run : runs)
        if (!run.text.isEmpty())
            baselines.insert(run.y);
    return baselines.size();
}

} // namespace

TEST(MTextLayout, CodesAreReadAndUnknownOnesNeverShown)
{
    struct Case
    {
        const char* contents;
        const char16_t* characters;
    };
    const Case cases[] = {
        {"plain", u"plain"},
        {"a\\Pb", u"ab"},
        {"{\\fArial|b1;bold} \\H2x;big", u"boldbig"},
        {"\\C1;red\\c255;blue", u"redblue"},
        {"\\Lunder\\l \\Oover\\o", u"underover"},
        {"90%%d %%p1 %%c5 100%%%", u"90\u00B0\u00B11\u23005100%"},
        {"\\U+00E9t\\U+00E9", u"\u00E9t\u00E9"},
        {"a\\Zb\\Y{}c\\\\d\\{e\\}", u"abc\\d{e}"},
        {"\\A1;\\Q10;\\W2;\\T1.1;\\pxi1;x", u"x"},
        {"1\\S1/2;", u"112"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        EXPECT_EQ(shown(CHmMTextLayout::Layout(QString::fromUtf8(c.contents), 1.0, 0.0, 1, 1.0)),
                  QString::fromUtf16(c.characters));
    }
}

TEST(MTextLayout, LooksFollowTheCodesAndGroupsEnd)
{
    const auto runs = CHmMTextLayout::Layout(QStringLiteral("a{\\H3;\\C1;\\Lb}c"), 2.0, 0.0, 1, 1.0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_DOUBLE_EQ(runs[0].height, 2.0);
    EXPECT_DOUBLE_EQ(runs[1].height, 3.0);
    EXPECT_EQ(runs[1].colour, 1);
    EXPECT_TRUE(runs[1].underline);
    EXPECT_DOUBLE_EQ(runs[2].height, 2.0);
    EXPECT_EQ(runs[2].colour, -1);
    EXPECT_FALSE(runs[2].underline);
    // Each run starts where the one before ends.
    EXPECT_NEAR(runs[1].x, runs[0].x + runs[0].width, 1e-9);
}

TEST(MTextLayout, FontCodesMakeRunsBoldOrItalicUntilTheirGroupEnds)
{
    struct Case
    {
        const char* contents;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"a{\\fArial|b1|i0|c0|p34;b}c", true, false},
        {"a{\\fArial|b0|i1|c0|p34;b}c", false, true},
        {"a{\\fArial|b1|i1;b}c", true, true},
        {"a{\\fArial;b}c", false, false},
        {"a{\\fArial|i1|b1|c0|p34;b}c", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        const auto runs = CHmMTextLayout::Layout(QString::fromLatin1(c.contents), 2.0, 0.0, 1, 1.0);
        EXPECT_EQ(shown(runs), QStringLiteral("abc"));
        bool sawMiddle = false;
        for (const CHmMTextLayout::Run& run : runs) {
            const bool middle = run.text == QStringLiteral("b");
            sawMiddle = sawMiddle || middle;
            EXPECT_EQ(run.bold, middle && c.bold) << run.text.toStdString();
            EXPECT_EQ(run.italic, middle && c.italic) << run.text.toStdString();
        }
        EXPECT_TRUE(sawMiddle || (!c.bold && !c.italic));
    }
}

// A font code's family and its bold and italic make the run's face, which
// the run is measured in; a code without a family keeps the text's own
// face made bold; a group's end goes back to the face before it.
TEST(MTextLayout, FontCodesSetTheirRunsInTheFacesTheyName)
{
    const uint16_t styleFace = CHmTextShape::FaceOfFile(QStringLiteral("DejaVuSerif.ttf"));
    const auto runs = CHmMTextLayout::Layout(
        QStringLiteral("a{\\fDejaVu Sans Mono|b0|i0;mono}{\\f|b1;bold}{\\fDejaVu Sans|b0|i1;slant}c"), 2.0, 0.0, 1,
        1.0, nullptr, nullptr, nullptr, styleFace);
    ASSERT_EQ(shown(runs), QStringLiteral("amonoboldslantc"));
    for (const CHmMTextLayout::Run& run : runs) {
        SCOPED_TRACE(run.text.toStdString());
        if (run.text == QStringLiteral("mono"))
            EXPECT_EQ(CHmTextShape::FamilyOf(run.face), QStringLiteral("DejaVu Sans Mono"));
        else if (run.text == QStringLiteral("bold"))
            EXPECT_TRUE(CHmTextShape::IsBold(run.face) && CHmTextShape::FamilyOf(run.face) == QStringLiteral("DejaVu Serif"));
        else if (run.text == QStringLiteral("slant"))
            EXPECT_EQ(run.face, CHmTextShape::FaceOfFamily(QStringLiteral("DejaVu Sans"), false, true));
        else
            EXPECT_EQ(run.face, styleFace);
        EXPECT_DOUBLE_EQ(run.width, CHmTextShape::Advance(run.text, run.face) * 2.0);
    }
}

TEST(MTextLayout, WordsWrapToTheBoxAndParagraphsBreak)
{
    const double word = CHmTextShape::Advance(QStringLiteral("HHHH")) * 5.0;
    const QString five = QStringLiteral("HHHH HHHH HHHH HHHH HHHH");
    struct Case
    {
        double width;
        size_t lines;
    };
    const Case cases[] = {
        {0.0, 1},               // no box: one line
        {word * 1.5, 5},        // one word a line
        {word * 2.6, 3},        // two words a line
        {word * 0.5, 5},        // a word wider than the box stands alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CHmMTextLayout::Box box;
        const auto runs = CHmMTextLayout::Layout(five, 5.0, c.width, 1, 1.0, &box);
        EXPECT_EQ(lineCount(runs), c.lines);
        if (c.width > word) {
            EXPECT_LE(box.right - box.left, c.width + 1e-9);
        }
    }
    EXPECT_EQ(lineCount(CHmMTextLayout::Layout(QStringLiteral("a\\Pb\\Pc"), 1.0, 0.0, 1, 1.0)), 3u);
}

TEST(MTextLayout, TheAttachmentPointPlacesTheLines)
{
    // Where the box lies around the attachment point for each of the nine.
    for (int attachment = 1; attachment <= 9; ++attachment) {
        SCOPED_TRACE(attachment);
        CHmMTextLayout::Box box;
        CHmMTextLayout::Layout(QStringLiteral("HH\\PHH"), 2.0, 0.0, attachment, 1.0, &box);
        const int column = (attachment - 1) % 3;
        const int row = (attachment - 1) / 3;
        const double x = column == 0 ? box.left : column == 1 ? (box.left + box.right) / 2.0 : box.right;
        const double y = row == 0 ? box.top : row == 1 ? (box.top + box.bottom) / 2.0 : box.bottom;
        EXPECT_NEAR(x, 0.0, 1e-9);
        EXPECT_NEAR(y, 0.0, 1e-9);
        EXPECT_GT(box.right, box.left);
        EXPECT_GT(box.top, box.bottom);
    }
}

TEST(MTextLayout, StacksStandAsTallAsTheirTextAndTheLineMakesRoomForThem)
{
    // Over each other: the lower part on the baseline, the upper above it,
    // both as tall as the text; the first line hangs lower by the stack.
    const auto over = CHmMTextLayout::Layout(QStringLiteral("H\\S1/2;"), 2.0, 0.0, 1, 1.0);
    ASSERT_GE(over.size(), 3u);
    const double baseline = over[0].y;
    EXPECT_GT(-baseline, 2.0 * 2.0);
    for (const CHmMTextLayout::Run& run : over) {
        if (run.text.isEmpty())
            continue;
        EXPECT_DOUBLE_EQ(run.height, 2.0) << run.text.toStdString();
        if (run.text == QStringLiteral("2")) {
            EXPECT_DOUBLE_EQ(run.y, baseline);
        }
        if (run.text == QStringLiteral("1")) {
            EXPECT_GT(run.y, baseline + 2.0);
        }
    }
    // Side by side: the upper part raised, the lower on the baseline to its
    // right, and a slash from one to the other.
    const auto diagonal = CHmMTextLayout::Layout(QStringLiteral("\\S3#4;"), 2.0, 0.0, 1, 1.0);
    const CHmMTextLayout::Run* upper = nullptr;
    const CHmMTextLayout::Run* lower = nullptr;
    const CHmMTextLayout::Run* slash = nullptr;
    for (const CHmMTextLayout::Run& run : diagonal) {
        if (run.text == QStringLiteral("3"))
            upper = &run;
        else if (run.text == QStringLiteral("4"))
            lower = &run;
        else if (run.slash)
            slash = &run;
    }
    ASSERT_TRUE(upper && lower && slash);
    EXPECT_GT(upper->y, lower->y);
    EXPECT_GE(lower->x, upper->x + upper->width - 1e-9);
    EXPECT_LT(slash->x, lower->x);
    EXPECT_GT(slash->x + slash->width, lower->x);
    EXPECT_GT(slash->height, 0.0);
}

namespace {

// The left and right ends of the line whose baseline is nearest y.
std::pair<double, double> lineEnds(const std::vector<CHmMTextLayout::Run>& runs, double y)
{
    double best = 1e300;
    for (const CHmMTextLayout::Run& run : runs)
        if (!run.text.isEmpty() && std::abs(run.y - y) < std::abs(best - y))
            best = run.y;
    double left = 1e300, right = -1e300;
    for (const CHmMTextLayout::Run& run : runs)
        if (!run.text.isEmpty() && run.y == best) {
            left = std::min(left, run.x);
            right = std::max(right, run.x + run.width);
        }
    return {left, right};
}

} // namespace

TEST(MTextLayout, ParagraphCodesAlignAndIndentTheirParagraphs)
{
    // A box 40 wide at a top-left attachment point: x runs from 0 to 40.
    const double box = 40.0;
    struct Case
    {
        const char* contents;
        double left;  // where the line starts; < 0: not looked at
        double right; // where it ends; < 0: not looked at
    };
    const double word = CHmTextShape::Advance(QStringLiteral("word"));
    const Case cases[] = {
        {"word", 0.0, word},
        {"\\pxqc;word", (box - word) / 2.0, (box + word) / 2.0},
        {"\\pxqr;word", box - word, box},
        {"\\pxql,i2,l1;word", 3.0, 3.0 + word},
        {"\\pxqr,r2;word", box - 2.0 - word, box - 2.0},
        {"\\pqc;word", (box - word) / 2.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        const auto runs = CHmMTextLayout::Layout(QString::fromLatin1(c.contents), 1.0, box, 1, 1.0);
        const auto [left, right] = lineEnds(runs, -1.0);
        if (c.left >= 0.0) {
            EXPECT_NEAR(left, c.left, 1e-9);
        }
        if (c.right >= 0.0) {
            EXPECT_NEAR(right, c.right, 1e-9);
        }
    }
    // Settings hold for the paragraphs after, until others replace them.
    const auto runs = CHmMTextLayout::Layout(QStringLiteral("\\pxqr;a\\Pword\\P\\pxql;word"), 1.0, box, 1, 1.0);
    EXPECT_NEAR(lineEnds(runs, -1.0).second, box, 1e-9);
    EXPECT_NEAR(lineEnds(runs, -1.0 - 5.0 / 3.0).second, box, 1e-9);
    EXPECT_NEAR(lineEnds(runs, -1.0 - 10.0 / 3.0).first, 0.0, 1e-9);
}

TEST(MTextLayout, JustifiedLinesFillTheBoxButTheParagraphsLast)
{
    QString words;
    for (int k = 0; k < 30; ++k)
        words += QStringLiteral("w%1 ").arg(k);
    const auto runs = CHmMTextLayout::Layout(QStringLiteral("\\pxqj;") + words.trimmed(), 1.0, 20.0, 1, 1.0);
    ASSERT_GT(lineCount(runs), 2u);
    std::set<double> baselines;
    for (const CHmMTextLayout::Run& run : runs)
        baselines.insert(run.y);
    const double last = *baselines.begin();
    for (double y : baselines) {
        const auto [left, right] = lineEnds(runs, y);
        EXPECT_NEAR(left, 0.0, 1e-9);
        if (y == last)
            EXPECT_LT(right, 20.0 - 1e-6) << "the last line is stretched";
        else
            EXPECT_NEAR(right, 20.0, 1e-9) << "a line at " << y << " does not reach the right side";
    }
}

TEST(MTextLayout, TextFlowsDownItsColumnsAndBreaksIntoTheNext)
{
    CHmMTextLayout::Columns columns;
    columns.count = 3;
    columns.width = 10.0;
    columns.gutter = 2.0;
    // Column breaks: each part in its own column, side by side.
    std::vector<CHmMTextLayout::Box> boxes;
    auto runs = CHmMTextLayout::Layout(QStringLiteral("a\\Nb\\Nc"), 1.0, 10.0, 1, 1.0, nullptr, &columns, &boxes);
    ASSERT_EQ(runs.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(runs[k].x, 12.0 * double(k), 1e-9) << runs[k].text.toStdString();
        EXPECT_NEAR(runs[k].y, -1.0, 1e-9) << runs[k].text.toStdString();
    }
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[2].left, 24.0, 1e-9);
    EXPECT_NEAR(boxes[2].right, 34.0, 1e-9);
    // A height of 4: two lines (1 and 1 + 5/3 deep) fit a column, the
    // third goes on at the next one's top; the last column takes the rest.
    columns.heights = {4.0};
    runs = CHmMTextLayout::Layout(QStringLiteral("1\\P2\\P3\\P4\\P5\\P6\\P7"), 1.0, 10.0, 1, 1.0, nullptr, &columns);
    ASSERT_EQ(runs.size(), 7u);
    const double xs[] = {0, 0, 12, 12, 24, 24, 24};
    for (size_t k = 0; k < runs.size(); ++k)
        EXPECT_NEAR(runs[k].x, xs[k], 1e-9) << runs[k].text.toStdString();
    EXPECT_NEAR(runs[2].y, -1.0, 1e-9);
    // Centred on the attachment point: the columns' whole width is.
    runs = CHmMTextLayout::Layout(QStringLiteral("a\\Nb\\Nc"), 1.0, 10.0, 2, 1.0, nullptr, &columns, &boxes);
    EXPECT_NEAR(boxes.front().left, -17.0, 1e-9);
    EXPECT_NEAR(boxes.back().right, 17.0, 1e-9);
}

TEST(MTextLayout, TabsRunOnToTheParagraphsStopsOrEveryFourHeights)
{
    struct Case
    {
        const char* contents;
        double second; // where the word after the tab starts
    };
    const Case cases[] = {
        {"a\tb", 4.0},
        {"\tb", 4.0},
        {"\\pxt6,9;a\tb\tc", 6.0},
        {"\\pxl1,t6;a\tb", 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        const auto runs = CHmMTextLayout::Layout(QString::fromLatin1(c.contents), 1.0, 0.0, 1, 1.0);
        const CHmMTextLayout::Run* b = nullptr;
        for (const CHmMTextLayout::Run& run : runs)
            if (run.text == QStringLiteral("b"))
                b = &run;
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->x, c.second, 1e-9);
    }
    const auto runs = CHmMTextLayout::Layout(QStringLiteral("\\pxt6,9;a\tb\tc"), 1.0, 0.0, 1, 1.0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NEAR(runs[2].x, 9.0, 1e-9);
}
