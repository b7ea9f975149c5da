// Compiled shape fonts: the three kinds of file read, their shapes drawn by
// the pen's codes, texts in a shape font's face measured and outlined from
// those shapes, and malformed files refused or cut short without a crash
// or work without end.

#include "render/CHmShapeFont.h"
#include "render/CHmTextShape.h"

#include "drawing/OdCodePage.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Definitions = std::vector<std::pair<uint16_t, QByteArray>>;

QByteArray word(int value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
    return bytes;
}

QByteArray longWord(uint32_t value)
{
    return word(int(value & 0xffff)) + word(int(value >> 16));
}

QByteArray bytesOf(std::initializer_list<int> codes)
{
    QByteArray bytes;
    for (int code : codes)
        bytes.append(char(uint8_t(code)));
    return bytes;
}

// A definition: an empty name and the codes.
QByteArray shape(std::initializer_list<int> codes)
{
    return QByteArray(1, '\0') + bytesOf(codes);
}

QByteArray info(const char* name, int above, int below)
{
    return QByteArray(name) + QByteArray(1, '\0') + bytesOf({above, below, 0, 0});
}

// A one-byte shape font: header, first, last and count, the index of
// numbers and lengths, then the definitions in order.
QByteArray shapesFile(const Definitions& definitions, const char* header = "TESTFONT shapes 1.0")
{
    QByteArray bytes = QByteArray(header) + "\r\n\x1a";
    bytes += word(0) + word(255) + word(int(definitions.size()));
    for (const auto& [number, definition] : definitions)
        bytes += word(number) + word(int(definition.size()));
    for (const auto& definition : definitions)
        bytes += definition.second;
    return bytes;
}

// The font the tests draw: capitals 10 units high, 2 below.
//   A  a box 10 by 10, the pen ending 12 along;
//   B  a cross drawn from its centre, each arm from a pushed position;
//   C  a full circle of radius 5 by an octant arc;
//   D  A as a subshape;
//   E  a half circle by a bulge arc, below its chord;
//   F  a line up meant for vertical text only, then a line across;
//   G  a quarter circle of radius 10 about the start, from 0 to 90 degrees,
//      by a fractional arc on octant boundaries;
//   H  a fractional arc of radius 3 from 55 to 95 degrees or so;
//   ?  a short upright line.
Definitions testShapes()
{
    return {
        {0, info("test", 10, 2)},
        {'A', shape({1, 0xA0, 0xA4, 0xA8, 0xAC, 2, 0xC0, 0})},
        {'B', shape({2, 8, 5, 5, 1, 5, 0x54, 6, 5, 0x5C, 6, 5, 0x50, 6, 0x58, 2, 8, 12, -5, 0})},
        {'C', shape({2, 8, 10, 5, 1, 10, 5, 0x00, 2, 8, 2, -5, 0})},
        {'D', shape({7, 'A', 0})},
        {'E', shape({1, 12, 10, 0, 127, 2, 0x20, 0})},
        {'F', shape({14, 0x84, 1, 0xA0, 0})},
        {'G', shape({2, 8, 10, 0, 1, 11, 0, 0, 0, 10, 0x03, 0})},
        {'H', shape({1, 11, 56, 28, 0, 3, 0x12, 0})},
        {'?', shape({2, 0x20, 1, 0x84, 2, 0x8C, 0x40, 0})},
        {' ', shape({2, 0x80, 0})},
    };
}

void expectBox(const QRectF& box, double left, double bottom, double right, double top, double tolerance = 1e-9)
{
    EXPECT_NEAR(box.left(), left, tolerance);
    EXPECT_NEAR(box.top(), bottom, tolerance);
    EXPECT_NEAR(box.right(), right, tolerance);
    EXPECT_NEAR(box.bottom(), top, tolerance);
}

// Whether a path passes through (x, y): one of its points or its lines
// goes within a hair of it.
bool passesThrough(const QPainterPath& path, double x, double y)
{
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element to = path.elementAt(i);
        if (!to.isLineTo())
            continue;
        const QPainterPath::Element from = path.elementAt(i - 1);
        const QPointF d(to.x - from.x, to.y - from.y);
        const double length2 = d.x() * d.x() + d.y() * d.y();
        const double t = length2 > 0.0 ? std::clamp(((x - from.x) * d.x() + (y - from.y) * d.y()) / length2, 0.0, 1.0)
                                        : 0.0;
        if (std::hypot(from.x + t * d.x() - x, from.y + t * d.y() - y) < 1e-6)
            return true;
    }
    return false;
}

} // namespace

TEST(ShapeFont, AShapeFontsCodesDrawItsShapes)
{
    const auto font = CHmShapeFont::Read(shapesFile(testShapes()));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->kind(), CHmShapeFont::Kind::kShapes);
    EXPECT_EQ(font->Name(), QStringLiteral("test"));
    EXPECT_EQ(font->Above(), 10);
    EXPECT_EQ(font->Below(), 2);
    EXPECT_FALSE(font->Has(0)) << "shape 0 describes the font";
    EXPECT_FALSE(font->Draw('Z').found);

    const CHmShapeFont::Shape box = font->Draw('A');
    ASSERT_TRUE(box.found);
    expectBox(box.strokes.boundingRect(), 0, 0, 10, 10);
    EXPECT_EQ(box.end, QPointF(12, 0));
    for (const QPointF corner : {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)})
        EXPECT_TRUE(passesThrough(box.strokes, corner.x(), corner.y()));
    EXPECT_FALSE(passesThrough(box.strokes, 5, 5)) << "the pen was up from the start of the move away";
    EXPECT_FALSE(passesThrough(box.strokes, 11, 0)) << "the pen was up for the advance";

    // Each arm starts again from the centre, popped.
    const CHmShapeFont::Shape cross = font->Draw('B');
    expectBox(cross.strokes.boundingRect(), 0, 0, 10, 10);
    EXPECT_EQ(cross.end, QPointF(12, 0));
    for (const QPointF arm : {QPointF(5, 10), QPointF(5, 0), QPointF(10, 5), QPointF(0, 5), QPointF(5, 5)})
        EXPECT_TRUE(passesThrough(cross.strokes, arm.x(), arm.y())) << arm.x() << "," << arm.y();
    EXPECT_FALSE(passesThrough(cross.strokes, 2.5, 2.5));

    // The circle about (5, 5) comes back to where it started.
    const CHmShapeFont::Shape circle = font->Draw('C');
    expectBox(circle.strokes.boundingRect(), 0, 0, 10, 10, 0.05);
    EXPECT_NEAR(circle.end.x(), 12, 1e-9);
    EXPECT_NEAR(circle.end.y(), 0, 1e-9);
    for (int i = 0; i < circle.strokes.elementCount(); ++i) {
        const QPainterPath::Element e = circle.strokes.elementAt(i);
        EXPECT_NEAR(std::hypot(e.x - 5, e.y - 5), 5, 1e-9);
    }

    const CHmShapeFont::Shape called = font->Draw('D');
    EXPECT_EQ(called.strokes, box.strokes);
    EXPECT_EQ(called.end, box.end);

    // A positive bulge of 127 is a half circle right of the chord.
    const CHmShapeFont::Shape half = font->Draw('E');
    expectBox(half.strokes.boundingRect(), 0, -5, 10, 0, 0.05);
    EXPECT_NEAR(half.end.x(), 12, 1e-9);

    const CHmShapeFont::Shape across = font->Draw('F');
    expectBox(across.strokes.boundingRect(), 0, 0, 10, 0);

    // Fractional arcs: offsets in 256ths of an octant from the first and
    // the last octant the arc touches.
    const CHmShapeFont::Shape quarter = font->Draw('G');
    expectBox(quarter.strokes.boundingRect(), 0, 0, 10, 10, 0.05);
    EXPECT_NEAR(quarter.end.x(), 0, 1e-9);
    EXPECT_NEAR(quarter.end.y(), 10, 1e-9);
    const double from = (45.0 + 56.0 * 45.0 / 256.0) * M_PI / 180.0;
    const double to = (90.0 + 28.0 * 45.0 / 256.0) * M_PI / 180.0;
    const CHmShapeFont::Shape fraction = font->Draw('H');
    EXPECT_NEAR(fraction.end.x(), 3 * (std::cos(to) - std::cos(from)), 1e-9);
    EXPECT_NEAR(fraction.end.y(), 3 * (std::sin(to) - std::sin(from)), 1e-9);
}

TEST(ShapeFont, UnicodeAndBigFontsAreRead)
{
    // A unicode font: a count, the font's description, then each shape's
    // code, length and definition; subshapes by two-byte codes.
    QByteArray unicode = QByteArray("TESTFONT unifont 1.0\r\n\x1a") + longWord(3);
    const QByteArray description = QByteArray("uni") + QByteArray(1, '\0') + bytesOf({8, 2, 0, 0, 0, 0});
    unicode += word(int(description.size())) + description;
    const QByteArray line = shape({1, 0x84, 2, 0x8C, 0x40, 0});
    unicode += word(0x4E00) + word(int(line.size())) + line;
    const QByteArray call = shape({7, 0x4E, 0x00, 0});
    unicode += word(0x4E01) + word(int(call.size())) + call;
    const auto font = CHmShapeFont::Read(unicode);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->kind(), CHmShapeFont::Kind::kUnicode);
    EXPECT_EQ(font->Above(), 8);
    EXPECT_EQ(font->Name(), QStringLiteral("uni"));
    expectBox(font->Draw(0x4E00).strokes.boundingRect(), 0, 0, 0, 8);
    EXPECT_EQ(font->Draw(0x4E01).strokes, font->Draw(0x4E00).strokes);
    EXPECT_EQ(font->Draw(0x4E01).end, QPointF(4, 0));

    // A big font: counts, its escape ranges, then an index of codes,
    // lengths and where in the file each definition is.
    QByteArray big = QByteArray("TESTFONT bigfont 1.0\r\n\x1a");
    const QByteArray bigInfo = info("big", 12, 0);
    const QByteArray glyph = shape({1, 0xC0, 0});
    big += word(2) + word(0) + word(1) + word(0x81) + word(0x9F);
    const int definitions = int(big.size()) + 2 * 8;
    big += word(0) + word(int(bigInfo.size())) + longWord(uint32_t(definitions));
    big += word(0x8140) + word(int(glyph.size())) + longWord(uint32_t(definitions + bigInfo.size()));
    big += bigInfo + glyph;
    const auto bigFont = CHmShapeFont::Read(big);
    ASSERT_TRUE(bigFont);
    EXPECT_EQ(bigFont->kind(), CHmShapeFont::Kind::kBig);
    EXPECT_EQ(bigFont->Above(), 12);
    ASSERT_EQ(bigFont->EscapeRanges().size(), 1u);
    EXPECT_EQ(bigFont->EscapeRanges()[0], std::make_pair(uint16_t(0x81), uint16_t(0x9F)));
    EXPECT_EQ(bigFont->Draw(0x8140).end, QPointF(12, 0));
}

// Files that are no shape fonts are refused; faults inside one are cut
// where they start, and every shape of what is read draws in bounded work.
TEST(ShapeFont, MalformedFilesAreRefusedOrCutSafely)
{
    const QByteArray good = shapesFile(testShapes());
    QByteArray manyVectors = QByteArray(1, '\0') + QByteArray(60000, char(0x11));
    manyVectors.append('\0');
    QByteArray manyFlags = QByteArray(1, '\0') + QByteArray(60000, char(14));
    manyFlags.append('\0');
    QByteArray overrunIndex = good;
    overrunIndex[qsizetype(QByteArray("TESTFONT shapes 1.0\r\n\x1a").size()) + 4] = char(0xff);
    QByteArray hugeUnicodeCount = QByteArray("TESTFONT unifont 1.0\r\n\x1a") + longWord(0xffffffffu) + word(8)
        + QByteArray("u") + QByteArray(1, '\0') + bytesOf({8, 2, 0, 0, 0, 0}) + word('A') + word(3)
        + shape({0x84, 0});
    QByteArray bigOutside = QByteArray("TESTFONT bigfont 1.0\r\n\x1a") + word(1) + word(0) + word(0) + word(0x8140)
        + word(40) + longWord(0x7ffffff0u);

    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool read;
    };
    const Case cases[] = {
        {"nothing", QByteArray(), false},
        {"a text file", QByteArray("*65,4,A\n014,010,01C,0\n"), false},
        {"another tail", shapesFile(testShapes(), "TESTFONT shapes 2.0"), false},
        {"a header without its end", QByteArray("TESTFONT shapes 1.0") + QByteArray(100, 'x'), false},
        {"cut in the header's counts", QByteArray("TESTFONT shapes 1.0\r\n\x1a") + word(0), false},
        {"an index past the end", overrunIndex, false},
        {"cut in the definitions", good.left(good.size() - 12), true},
        {"a shape calling itself", shapesFile({{0, info("t", 10, 2)}, {'A', shape({7, 'A', 0x10, 0})}}), true},
        {"shapes calling each other",
         shapesFile({{0, info("t", 10, 2)}, {'A', shape({7, 'B', 0})}, {'B', shape({0x10, 7, 'A', 0})}}), true},
        {"pushes without end", shapesFile({{0, info("t", 10, 2)}, {'A', QByteArray(1, '\0') + QByteArray(500, 5)}}),
         true},
        {"pops without pushes",
         shapesFile({{0, info("t", 10, 2)}, {'A', QByteArray(1, '\0') + QByteArray(500, 6) + bytesOf({0x10, 0})}}),
         true},
        {"a scale without bound",
         shapesFile({{0, info("t", 10, 2)}, {'A', shape({4, 255, 4, 255, 4, 255, 4, 255, 0xF0, 0})}}), true},
        {"an arc of a huge radius and a bulge past a half circle",
         shapesFile(
             {{0, info("t", 10, 2)}, {'A', shape({4, 255, 4, 255, 11, 9, 9, 255, 255, 0x80, 12, 1, 1, -128, 0})}}),
         true},
        {"a divisor of zero", shapesFile({{0, info("t", 10, 2)}, {'A', shape({3, 0, 0x10, 0})}}), true},
        {"displacements without their end", shapesFile({{0, info("t", 10, 2)}, {'A', shape({9, 1, 1, 2, 2})}}),
         true},
        {"a command cut short", shapesFile({{0, info("t", 10, 2)}, {'A', shape({12, 5})}}), true},
        {"a definition without its name's end", shapesFile({{0, info("t", 10, 2)}, {'A', bytesOf({0x10, 0x10})}}),
         true},
        {"more vectors than a shape may take", shapesFile({{0, info("t", 10, 2)}, {'A', manyVectors}}), true},
        {"a run of vertical-only flags", shapesFile({{0, info("t", 10, 2)}, {'A', manyFlags}}), true},
        {"a unicode count far past its shapes", hugeUnicodeCount, true},
        {"a big font's definition outside the file", bigOutside, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto font = CHmShapeFont::Read(c.bytes);
        EXPECT_EQ(bool(font), c.read);
        if (!font)
            continue;
        for (uint32_t code = 0; code < 0x10000; code = code < 300 ? code + 1 : code + 0x101) {
            const CHmShapeFont::Shape drawn = font->Draw(code);
            const QRectF box = drawn.strokes.boundingRect();
            EXPECT_TRUE(std::isfinite(box.width()) && std::isfinite(box.height()) && std::isfinite(drawn.end.x()));
            EXPECT_LE(drawn.strokes.elementCount(), 2 * CHmShapeFont::kMostSteps + 2);
        }
    }
    // What stands before a fault is kept: the shapes before the cut, the
    // strokes a self-calling shape drew before it called itself too deep.
    const auto cut = CHmShapeFont::Read(good.left(good.size() - 12));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->Has('A'));
    EXPECT_FALSE(cut->Has(' '));
    const auto itself = CHmShapeFont::Read(shapesFile({{0, info("t", 10, 2)}, {'A', shape({7, 'A', 0x10, 0})}}));
    ASSERT_TRUE(itself);
    EXPECT_NEAR(itself->Draw('A').end.x(), CHmShapeFont::kDeepestSubshape + 1, 1e-9);
    const auto vectors = CHmShapeFont::Read(shapesFile({{0, info("t", 10, 2)}, {'A', manyVectors}}));
    EXPECT_NEAR(vectors->Draw('A').end.x(), CHmShapeFont::kMostSteps, 1.0);
}

// A text in a shape font's face: each character its shape, capitals one
// text height high, side by side by where the pen ends; a character the
// font lacks is its question mark. A file that is no shape font, or none
// at all, is the program's own face.
TEST(ShapeFont, TextsInAShapeFontsFaceAreItsStrokes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("boxes.shx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(shapesFile(testShapes()));
    file.close();
    const QString notAFont = folder.filePath(QStringLiteral("notes.shx"));
    QFile notes(notAFont);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("*65,4,A\n014,010,01C,0\n");
    notes.close();

    const uint16_t face = CHmTextShape::FaceOfFile(path);
    ASSERT_NE(face, 0);
    EXPECT_EQ(CHmTextShape::FaceOfFile(path, true, false), face) << "no bold of its own";
    EXPECT_TRUE(CHmTextShape::IsStroked(face));
    EXPECT_FALSE(CHmTextShape::IsStroked(0));
    EXPECT_EQ(CHmTextShape::FaceOfFile(notAFont), 0);
    EXPECT_EQ(CHmTextShape::FaceOfFile(folder.filePath(QStringLiteral("missing.shx"))), 0);

    EXPECT_DOUBLE_EQ(CHmTextShape::Advance(QStringLiteral("AB C"), face), 1.2 * 3 + 0.8);
    double advance = 0.0, low = 0.0, high = 0.0;
    CHmTextShape::Measure(QStringLiteral("AE"), advance, low, high, face);
    EXPECT_DOUBLE_EQ(advance, 2.4);
    EXPECT_NEAR(high, 1.0, 1e-9);
    EXPECT_NEAR(low, -0.5, 0.01);

    const QPainterPath ab = CHmTextShape::Outline(QStringLiteral("AB"), face);
    expectBox(ab.boundingRect(), 0, 0, 2.2, 1);
    EXPECT_TRUE(passesThrough(ab, 1.2 + 0.5, 0.5)) << "B's centre, moved along by A's advance";
    EXPECT_EQ(CHmTextShape::Outline(QStringLiteral("Z"), face), CHmTextShape::Outline(QStringLiteral("?"), face));
    EXPECT_DOUBLE_EQ(CHmTextShape::Advance(QStringLiteral("Z"), face),
                     CHmTextShape::Advance(QStringLiteral("?"), face));
    EXPECT_FALSE(CHmTextShape::Outline(QStringLiteral("?"), face).isEmpty());
}

// A style's big font draws the characters its code page writes with two
// bytes (a lead byte in the font's escape ranges), at its own height; the
// others stay the shape font's. A code page without two-byte characters,
// or a big font that cannot be read, leaves the face as it was.
TEST(ShapeFont, ABigFontDrawsTheTwoByteCharactersItHas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString shapes = write("boxes2.shx", shapesFile(testShapes()));
    // Hiragana A (0x82A0 in code page 932): a line up and across, 20 units
    // high, ending 24 along: one text height, 1.2 along.
    QByteArray big = QByteArray("TESTFONT bigfont 1.0\r\n\x1a");
    const QByteArray bigInfo = info("big", 20, 0);
    const QByteArray glyph = shape({1, 8, 20, 20, 2, 8, 4, -20, 0});
    big += word(2) + word(0) + word(1) + word(0x81) + word(0x9F);
    const int definitions = int(big.size()) + 2 * 8;
    big += word(0) + word(int(bigInfo.size())) + longWord(uint32_t(definitions));
    big += word(0x82A0) + word(int(glyph.size())) + longWord(uint32_t(definitions + bigInfo.size()));
    big += bigInfo + glyph;
    const QString bigFont = write("testbig.shx", big);

    const uint16_t face = CHmTextShape::FaceOfFile(shapes);
    ASSERT_NE(face, 0);
    const uint16_t both = CHmTextShape::FaceInCodePage(face, int(CP_ANSI_932), bigFont);
    ASSERT_NE(both, face);
    EXPECT_TRUE(CHmTextShape::IsStroked(both));
    const uint16_t latin = CHmTextShape::FaceInCodePage(face, int(CP_ANSI_1252), bigFont);
    EXPECT_EQ(CHmTextShape::Outline(QString::fromUtf8("\xE3\x81\x82"), latin),
              CHmTextShape::Outline(QStringLiteral("?"), face))
        << "a one-byte code page takes no big font";
    EXPECT_EQ(CHmTextShape::FaceInCodePage(face, int(CP_ANSI_932), shapes), face) << "no big font";
    EXPECT_EQ(CHmTextShape::FaceInCodePage(0, int(CP_ANSI_932), bigFont), 0);

    const QString hiragana = QString::fromUtf8("\xE3\x81\x82");
    EXPECT_DOUBLE_EQ(CHmTextShape::Advance(QStringLiteral("A") + hiragana, both), 1.2 + 1.2);
    const QPainterPath line = CHmTextShape::Outline(hiragana, both);
    expectBox(line.boundingRect(), 0, 0, 1, 1);
    EXPECT_TRUE(passesThrough(line, 0.5, 0.5));
    EXPECT_EQ(CHmTextShape::Outline(QStringLiteral("AB"), both), CHmTextShape::Outline(QStringLiteral("AB"), face));
    EXPECT_EQ(CHmTextShape::Outline(hiragana, face), CHmTextShape::Outline(QStringLiteral("?"), face))
        << "without the big font, a question mark";
}

// A font of one-byte codes numbers the characters past ASCII by their
// bytes in the texts' code page: in code page 1251 the Cyrillic capital A
// is byte 0xC0. Without a code page (or where the byte has no shape) it is
// the question mark.
TEST(ShapeFont, AOneByteFontsCharactersAreTheirBytesInTheCodePage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Definitions shapes = testShapes();
    shapes.emplace_back(0xC0, shape({1, 0x84, 2, 0x8C, 0x40, 0}));
    QFile file(folder.filePath(QStringLiteral("cyrillic.shx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(shapesFile(shapes));
    file.close();

    const uint16_t face = CHmTextShape::FaceOfFile(file.fileName());
    ASSERT_NE(face, 0);
    const uint16_t cyrillic = CHmTextShape::FaceInCodePage(face, int(CP_ANSI_1251));
    ASSERT_NE(cyrillic, face);
    const QString capitalA = QString(QChar(0x0410));
    const QPainterPath line = CHmTextShape::Outline(capitalA, cyrillic);
    expectBox(line.boundingRect(), 0, 0, 0, 0.8);
    EXPECT_DOUBLE_EQ(CHmTextShape::Advance(capitalA, cyrillic), 0.4);
    EXPECT_EQ(CHmTextShape::Outline(capitalA, face), CHmTextShape::Outline(QStringLiteral("?"), face));
    EXPECT_EQ(CHmTextShape::Outline(QString(QChar(0x0411)), cyrillic), CHmTextShape::Outline(QStringLiteral("?"), face))
        << "a byte the font has no shape for";
    EXPECT_EQ(CHmTextShape::Outline(QStringLiteral("AB"), cyrillic), CHmTextShape::Outline(QStringLiteral("AB"), face));
    EXPECT_EQ(CHmTextShape::FaceInCodePage(face, int(CP_UNDEFINED)), face);
}

namespace {

// B a whole circle of radius 4 whose rightmost point is the pen's (32
// lines), C a hundred of them, A a move 12 along then a hundred times C:
// far more lines than a shape may make, all within (4, -4) to (12, 4).
// D draws 590 circles, some 18 900 lines: under what one character keeps.
// L is a plain character of three strokes.
Definitions callingShapes(int above = 10)
{
    QByteArray circles = QByteArray(1, '\0');
    for (int i = 0; i < 100; ++i)
        circles += bytesOf({7, 'B'});
    circles += bytesOf({0});
    QByteArray calls = QByteArray(1, '\0') + bytesOf({2, 8, 12, 0, 1});
    for (int i = 0; i < 100; ++i)
        calls += bytesOf({7, 'C'});
    calls += bytesOf({0});
    QByteArray many = QByteArray(1, '\0') + bytesOf({2, 8, 12, 0, 1});
    for (int i = 0; i < 5; ++i)
        many += bytesOf({7, 'C'});
    for (int i = 0; i < 90; ++i)
        many += bytesOf({7, 'B'});
    many += bytesOf({0});
    return {
        {0, info("calls", above, 2)},
        {'A', calls},
        {'B', shape({1, 10, 4, 0x00, 0})},
        {'C', circles},
        {'D', many},
        {'L', shape({2, 0xA4, 1, 0xAC, 0x80, 2, 0x40, 0})},
    };
}

QString writeFont(const QTemporaryDir& folder, const char* name, const QByteArray& bytes)
{
    QFile file(folder.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace

// A shape of more lines than its caller keeps comes back as the box round
// them, or as nothing when even the box is more; the pen ends where the
// whole shape leaves it either way. A shape that calls others into more
// moves than any shape may make is cut there, in bounded work.
TEST(ShapeFont, AShapeOfMoreLinesThanKeptIsItsBox)
{
    const auto font = CHmShapeFont::Read(shapesFile(callingShapes()));
    ASSERT_TRUE(font);
    const CHmShapeFont::Shape whole = font->Draw('D');
    EXPECT_FALSE(whole.boxed);
    EXPECT_GT(whole.strokes.elementCount(), 18000);
    expectBox(whole.strokes.boundingRect(), 4, -4, 12, 4, 1e-6);

    const CHmShapeFont::Shape boxed = font->Draw('D', 1000);
    EXPECT_TRUE(boxed.boxed);
    EXPECT_EQ(boxed.strokes.elementCount(), 5);
    expectBox(boxed.strokes.boundingRect(), 4, -4, 12, 4, 1e-6);
    EXPECT_EQ(boxed.end, whole.end);
    EXPECT_NEAR(boxed.end.x(), 12, 1e-9);

    const CHmShapeFont::Shape none = font->Draw('D', 0);
    EXPECT_TRUE(none.found && none.boxed && none.strokes.isEmpty());
    EXPECT_EQ(none.end, whole.end);
    EXPECT_TRUE(font->Draw('L', 10).strokes.elementCount() <= 10 && !font->Draw('L', 10).boxed);

    const CHmShapeFont::Shape calls = font->Draw('A');
    EXPECT_LE(calls.strokes.elementCount(), CHmShapeFont::kMostMoves + 1);
    EXPECT_TRUE(font->Draw('A', 20000).boxed);
    expectBox(font->Draw('A', 20000).strokes.boundingRect(), 4, -4, 12, 4, 1e-6);
}

// A definition's name is looked for within the definition: a shape whose
// name never ends is no shape, and the shapes after it are read as ever,
// also when the file is tens of thousands of such shapes.
TEST(ShapeFont, NamesAreLookedForWithinTheirDefinitionsOnly)
{
    Definitions definitions = {{0, info("t", 10, 2)}, {1, QByteArray(40, 'x')}, {'A', shape({0x10, 0})}};
    const auto font = CHmShapeFont::Read(shapesFile(definitions));
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->Has(1));
    EXPECT_TRUE(font->Has('A'));
    EXPECT_NEAR(font->Draw('A').end.x(), 1, 1e-9);

    Definitions endless = {{0, info("t", 10, 2)}};
    for (uint16_t number = 1; number < 60000; ++number)
        endless.emplace_back(number, QByteArray(100, char(0x11)));
    const auto many = CHmShapeFont::Read(shapesFile(endless));
    ASSERT_TRUE(many);
    EXPECT_FALSE(many->Has(1));
    EXPECT_FALSE(many->Has(59999));
    EXPECT_EQ(many->Above(), 10);
}

// What one character, one face and one text keep is bounded: a character
// past its bound is its box, a face's characters past the face's bound are
// their boxes, and a text past its bound is one box from there to its end.
TEST(ShapeFont, TextsOfCharactersOfManyLinesKeepBoundedOutlines)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const uint16_t face = CHmTextShape::FaceOfFile(writeFont(folder, "calls.shx", shapesFile(callingShapes())));
    ASSERT_NE(face, 0);

    // A thousand characters of far too many lines (cut where the pen has
    // moved as far as a shape may): a thousand boxes side by side.
    const QPainterPath calls = CHmTextShape::Outline(QString(1000, QLatin1Char('A')), face);
    const double advance = CHmTextShape::Advance(QStringLiteral("A"), face);
    EXPECT_GT(advance, 0.0);
    EXPECT_EQ(calls.elementCount(), 5 * 1000);
    expectBox(calls.boundingRect(), 0.4, -0.4, 999 * advance + 1.2, 0.4, 1e-6);
    EXPECT_NEAR(CHmTextShape::Advance(QString(1000, QLatin1Char('A')), face), 1000 * advance, 1e-6);
    // The plain character keeps its strokes.
    const QPainterPath ell = CHmTextShape::Outline(QStringLiteral("L"), face);
    EXPECT_EQ(ell.elementCount(), 3);
    EXPECT_TRUE(passesThrough(ell, 0, 0.5));

    // Characters under their own bound, so many that the text is past its
    // own: those within it are drawn, the rest is one box to the end.
    const QString text(200, QLatin1Char('D'));
    const QPainterPath many = CHmTextShape::Outline(text, face);
    EXPECT_LE(many.elementCount(), 1000000 + 5);
    EXPECT_GT(many.elementCount(), 1000000 - 20000);
    const QRectF box = many.boundingRect();
    EXPECT_NEAR(box.right(), 200 * 1.2, 1e-6);
    EXPECT_NEAR(box.top(), -0.4, 1e-6);
    EXPECT_NEAR(box.bottom(), 1.0, 1e-6);
    EXPECT_EQ(CHmTextShape::Outline(text, face), many) << "kept";
}

// A font all of whose characters are just under the bound of one: the
// face keeps as many of them as its own bound holds, and draws those read
// after as their boxes.
TEST(ShapeFont, AFacesCharactersPastItsBoundAreTheirBoxes)
{
    Definitions definitions = callingShapes();
    const QByteArray many = definitions[4].second;
    for (int code = 0x21; code <= 0xFF; ++code)
        if (std::none_of(definitions.begin(), definitions.end(), [&](const auto& d) { return d.first == code; }))
            definitions.emplace_back(uint16_t(code), many);
    std::sort(definitions.begin(), definitions.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const uint16_t face = CHmTextShape::FaceOfFile(writeFont(folder, "heavy.shx", shapesFile(definitions)));
    ASSERT_NE(face, 0);
    // Some 219 characters of about 18 900 lines each, read in code order:
    // the first are kept whole, the last are boxes, each the box round its
    // lines with its own advance.
    const auto count = [&](int code) { return CHmTextShape::Outline(QString(QChar(code)), face).elementCount(); };
    EXPECT_GT(count(0x21), 18000);
    EXPECT_EQ(count(0xFF), 5);
    expectBox(CHmTextShape::Outline(QString(QChar(0xFF)), face).boundingRect(), 0.4, -0.4, 1.2, 0.4, 1e-6);
    EXPECT_DOUBLE_EQ(CHmTextShape::Advance(QString(QChar(0xFF)), face), 1.2);
    qint64 kept = 0;
    for (int code = 0x21; code <= 0xFF; ++code)
        kept += count(code);
    EXPECT_LE(kept, 4000000 + 5 * 256);
}
