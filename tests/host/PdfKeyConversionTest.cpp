// The page conversion on hand-made buffers: padding, transparency, lightness
// inversion, colour adjustment and buffers too small for the size asked.

#include "host/CHmPDFKey.h"

#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes3 = std::array<OdUInt8, 3>;
using Bytes4 = std::array<OdUInt8, 4>;

// The conversion uses no state of the key, so any instance serves.
struct Key : OdStaticRxObject<CHmPDFKey>
{
};

// Rows of 3-byte pixels, each row padded to a multiple of 4 bytes with a
// filler the conversion must skip, and the rest of width × height × 4 bytes
// filled with another.
OdUInt8Array paddedBuffer(const std::vector<Bytes3>& pixels, OdUInt32 width, OdUInt32 height)
{
    // Rounds the three bytes per pixel up to a multiple of 4: width 1 gives 4, width 4 gives 12
    // with no filler, width 5 gives 16.
    const OdUInt32 stride = (width * 3 + 3) / 4 * 4;
    OdUInt8Array buffer;
    // Sized for the four bytes per pixel of the result rather than the three of the input. The
    // padded rows still fit, because the stride is at most width × 4: for width 3 both are 12, for
    // width 5 they are 16 and 20.
    buffer.resize(width * height * 4, 0xCD);
    for (OdUInt32 row = 0; row < height; ++row) {
        for (OdUInt32 byte = width * 3; byte < stride; ++byte)
            buffer[row * stride + byte] = 0xEE;
        for (OdUInt32 column = 0; column < width; ++column) {
            const Bytes3& pixel = pixels[row * width + column];
            for (int i = 0; i < 3; ++i)
                buffer[row * stride + column * 3 + i] = pixel[i];
        }
    }
    return buffer;
}

// Reads the pixels as one unbroken run of four-byte groups, which holds only while a scan line is
// exactly width × 4 bytes long. The first test checks that size before it calls this.
std::vector<Bytes4> imagePixels(const OdGiRasterImage& image)
{
    std::vector<Bytes4> out;
    const OdUInt8* bytes = image.scanLines();
    for (OdUInt32 i = 0; i < image.pixelWidth() * image.pixelHeight(); ++i)
        out.push_back({bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]});
    return out;
}

// One pixel converted against a background with the given display bytes.
Bytes4 convertOne(Bytes3 pixel, OdUInt32 background, std::array<OdUInt8, 4> settings)
{
    Key key;
    // A 1 × 1 page is three colour bytes and one filler byte, so the buffer has exactly the four
    // bytes the result needs.
    OdUInt8Array buffer = paddedBuffer({pixel}, 1, 1);
    OdGiRasterImagePtr image;
    EXPECT_EQ(key.convertPageToImage(buffer, 1, 1, background, image, settings.data()), eOk);
    // The ASSERT macros need a function returning void, so this check is what keeps the
    // dereference below from running on a null pointer.
    if (image.isNull())
        return {};
    return imagePixels(*image).at(0);
}

const OdUInt32 kBlack = 0x000000;
const OdUInt32 kWhite = 0xFFFFFF;
// Contrast, fade and monochrome are off; only the last byte, the adjustment for dark backgrounds,
// is on.
const std::array<OdUInt8, 4> kInvert = {0, 0, 0, 1};

} // namespace

TEST(PdfKeyConversion, RowsLoseTheirPaddingAndOnlyPaperBecomesTransparent)
{
    // Widths 1 to 5 give 1, 2, 3, 0 and 1 bytes of padding, so each possible remainder is met, and
    // one comes round again.
    for (OdUInt32 width = 1; width <= 5; ++width) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const OdUInt32 height = 3;
        // The components encode the position, so a pixel read from the wrong row or column shows
        // up: row 2, column 3 is {35, 103, 202}.
        std::vector<Bytes3> input;
        for (OdUInt32 row = 0; row < height; ++row)
            for (OdUInt32 column = 0; column < width; ++column)
                input.push_back({OdUInt8(16 * row + column), OdUInt8(100 + column),
                                 OdUInt8(200 + row)});
        // Only the first pixel is exact paper, 254 in each component. The last misses it by one in
        // a single component and the middle one is full white; both must stay opaque. Even at
        // width 1, with three pixels, the places are 0, 1 and 2 and do not overlap.
        input.front() = {254, 254, 254};
        input.back() = {254, 254, 253};
        input[input.size() / 2] = {255, 255, 255};

        OdUInt8Array buffer = paddedBuffer(input, width, height);
        const OdUInt8Array heldElsewhere = buffer;
        Key key;
        OdGiRasterImagePtr image;
        // With all settings off the colour bytes must come through unchanged, and the conversion
        // adds nothing but alpha.
        const OdUInt8 neutral[4] = {0, 0, 0, 0};
        ASSERT_EQ(key.convertPageToImage(buffer, width, height, kWhite, image, neutral), eOk);

        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image->pixelWidth(), width);
        EXPECT_EQ(image->pixelHeight(), height);
        EXPECT_EQ(image->pixelFormat(), OdGiRasterImage::kBGRA32);
        EXPECT_EQ(image->scanLineSize(), width * 4);
        const std::vector<Bytes4> output = imagePixels(*image);
        ASSERT_EQ(output.size(), input.size());
        for (size_t i = 0; i < input.size(); ++i) {
            const OdUInt8 alpha = i == 0 ? 0 : 255;
            const Bytes4 expected = {input[i][0], input[i][1], input[i][2], alpha};
            EXPECT_EQ(output[i], expected) << "pixel " << i;
        }
        // The conversion rewrote its own copy, not storage shared with another array.
        EXPECT_EQ(heldElsewhere, paddedBuffer(input, width, height));
    }
}

// Inversion replaces lightness L by 1 − L and keeps the hue. Grey 128 has L = 128/255 and becomes
// 127; pure red has L = 0.5 and stays as it is. A background counts as dark only while each of its
// three components is below 128: 0x7F7F7F still inverts, while a single 0x80 prevents it.
TEST(PdfKeyConversion, LightnessIsInvertedOnlyOnDarkBackgroundsWhenAsked)
{
    struct Case
    {
        const char* what;
        OdUInt32 background;
        OdUInt8 adjustForDark;
        Bytes3 in;
        Bytes4 out;
    };
    const Case cases[] = {
        {"black to white", kBlack, 1, {0, 0, 0}, {255, 255, 255, 255}},
        {"white to black", kBlack, 1, {255, 255, 255}, {0, 0, 0, 255}},
        {"grey 128", kBlack, 1, {128, 128, 128}, {127, 127, 127, 255}},
        {"grey 1", kBlack, 1, {1, 1, 1}, {254, 254, 254, 255}},
        // Inverted lightness times 255 falls just below 1 and is truncated;
        // paper is inverted too and stays transparent.
        {"paper", kBlack, 1, {254, 254, 254}, {0, 0, 0, 0}},
        {"pure colour keeps lightness 0.5", kBlack, 1, {255, 0, 0}, {255, 0, 0, 255}},
        {"in any component", kBlack, 1, {0, 0, 255}, {0, 0, 255, 255}},
        {"dark grey background", 0x7F7F7F, 1, {0, 0, 0}, {255, 255, 255, 255}},
        {"bits above the colour ignored", 0xFF000000, 1, {0, 0, 0}, {255, 255, 255, 255}},
        {"not asked", kBlack, 0, {0, 0, 0}, {0, 0, 0, 255}},
        {"white background", kWhite, 1, {0, 0, 0}, {0, 0, 0, 255}},
        {"one bright component", 0x000080, 1, {0, 0, 0}, {0, 0, 0, 255}},
        {"another bright component", 0x008000, 1, {0, 0, 0}, {0, 0, 0, 255}},
        {"the third bright component", 0x800000, 1, {0, 0, 0}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(convertOne(c.in, c.background, {0, 0, 0, c.adjustForDark}), c.out);
    }
}

// The expected numbers follow from simple formulas. Contrast scales the distance from 127.5 by 1 +
// contrast/100: at 50, 64 gives 127.5 − 63.5 × 1.5 = 32.25, so 32. At 100, 200 gives 272.5 and is
// held at 255, while 120 gives 112.5 and rounds to 113. Fade moves a component towards 255 by its
// percentage: at 50, 100 gives 177.5, so 178. Full red in grey is 255 × 0.299 = 76.
TEST(PdfKeyConversion, ColourAdjustmentReadsByteTwoAsRedAndFollowsTheInversion)
{
    struct Case
    {
        const char* what;
        OdUInt32 background;
        std::array<OdUInt8, 4> settings; // contrast, fade, monochrome, adjust for dark
        Bytes3 in;
        Bytes4 out;
    };
    const Case cases[] = {
        // Luma weighs red 0.299 and blue 0.114: byte 2 is red, byte 0 blue.
        {"monochrome red", kWhite, {0, 0, 1, 0}, {0, 0, 255}, {76, 76, 76, 255}},
        {"monochrome blue", kWhite, {0, 0, 1, 0}, {255, 0, 0}, {29, 29, 29, 255}},
        {"contrast 50", kWhite, {50, 0, 0, 0}, {64, 200, 128}, {32, 236, 128, 255}},
        {"contrast beyond 100 counts as 100", kWhite, {255, 0, 0, 0}, {32, 200, 120},
         {0, 255, 113, 255}},
        {"fade 50", kWhite, {0, 50, 0, 0}, {0, 100, 255}, {128, 178, 255, 255}},
        {"transparent paper is adjusted too", kWhite, {0, 100, 0, 0}, {254, 254, 254},
         {255, 255, 255, 0}},
        // Red keeps its lightness under inversion, then turns grey: 76. Grey
        // first and inverted after would give 179.
        {"inversion before monochrome", kBlack, {0, 0, 1, 1}, {0, 0, 255}, {76, 76, 76, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(convertOne(c.in, c.background, c.settings), c.out);
    }
}

// The buffer has 64 bytes, just enough for 4 × 4 pixels of four bytes; 1 × 17 needs 68. The large
// sizes have products that would look small after wrapping: 0x40000001 × 4 leaves 4 in 32 bits,
// which would pass a plain comparison with 64.
TEST(PdfKeyConversion, SizesBeyondTheBufferAreRefusedWithoutWriting)
{
    struct Case
    {
        const char* what;
        OdUInt32 width;
        OdUInt32 height;
        OdResult expected;
    };
    const Case cases[] = {
        {"fits exactly", 4, 4, eOk},
        {"one row too many", 4, 5, eBufferTooSmall},
        {"one column too many", 5, 4, eBufferTooSmall},
        {"a tall strip", 1, 17, eBufferTooSmall},
        {"times 4 wraps 32 bits to 0", 0x40000000, 1, eBufferTooSmall},
        {"times 4 wraps 32 bits to 4", 0x40000001, 1, eBufferTooSmall},
        {"times 4 wraps 64 bits to 0", 0x80000000, 0x80000000, eBufferTooSmall},
        {"largest factors", 0xFFFFFFFF, 0xFFFFFFFF, eBufferTooSmall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdUInt8Array buffer;
        buffer.resize(64, 0x5A);
        const OdUInt8Array before = buffer;
        Key key;
        // Starts as a real image, so the null check below proves that a refusal clears the
        // caller's pointer and does not merely leave it alone.
        OdGiRasterImagePtr image = OdGiPixelRasterImage::createObject();
        const OdResult result = key.convertPageToImage(buffer, c.width, c.height, kBlack, image,
                                                       kInvert.data());
        EXPECT_EQ(result, c.expected);
        // The remaining checks describe a refusal; a successful conversion does hand out an image.
        if (c.expected == eOk)
            continue;
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(buffer, before);
    }
}
