// How texts are shaped and which of them a view draws: a text's outline is
// its characters' outlines side by side, and a view leaves out exactly the
// texts under a pixel high, whatever their width, slant or turn.

#include "RenderTestDrawing.h"
#include "RenderTestPictures.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmTextShape.h"
#include "render/CHmView.h"

#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The characters of the text (a surrogate pair as one).
QStringList characters(const QString& text)
{
    QStringList list;
    for (int i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        list << text.mid(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
    }
    return list;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

} // namespace

// The outline of a text is the outline of each of its characters alone,
// moved along by the advances of the characters before it: the very
// points, element for element.
TEST(TextShape, AnOutlineIsItsCharactersOutlinesSideBySide)
{
    const QString texts[] = {QStringLiteral("T12345"), QStringLiteral("Room 1024"), QStringLiteral(" lead and trail "),
                             QStringLiteral("ii"), QString::fromUtf8("\xC3\x9C" "ber \xE2\x82\xAC 5"),
                             QString::fromUtf8("clef \xF0\x9D\x84\x9E here"), QStringLiteral("W")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QPainterPath expected;
        expected.setFillRule(Qt::WindingFill);
        double along = 0.0;
        for (const QString& character : characters(text)) {
            const QPainterPath glyph = CHmTextShape::Outline(character);
            if (!glyph.isEmpty())
                expected.addPath(glyph.translated(along, 0.0));
            along += CHmTextShape::Advance(character);
        }
        const QPainterPath outline = CHmTextShape::Outline(text);
        EXPECT_EQ(outline.fillRule(), Qt::WindingFill);
        ASSERT_EQ(outline.elementCount(), expected.elementCount());
        EXPECT_GT(outline.elementCount(), 0);
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element got = outline.elementAt(i);
            const QPainterPath::Element want = expected.elementAt(i);
            ASSERT_EQ(got.type, want.type) << "element " << i;
            ASSERT_TRUE(sameBits(got.x, want.x) && sameBits(got.y, want.y))
                << "element " << i << ": " << got.x << ", " << got.y << " for " << want.x << ", " << want.y;
        }
    }
}

// A text's advance is the sum of its characters' advances, each measured
// alone first (a character past the common ones is measured by the face
// once and kept: alone, nothing but itself is measured), and its ink the
// reach of the highest and lowest of them; measured at once, a text has the
// advance and ink that Advance and InkHeight give it, to the bit.
TEST(TextShape, ATextMeasuredAtOnceIsItsCharactersSideBySide)
{
    const QString texts[] = {QString(), QStringLiteral("T"), QStringLiteral("Room 1024"),
                             QStringLiteral(" lead and trail "), QString::fromUtf8("\xC3\x9C" "ber \xE2\x82\xAC 5"),
                             QString::fromUtf8("clef \xF0\x9D\x84\x9E here \xF0\x9D\x84\xA2"),
                             QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87 gj"), QString(QChar(0xD834)) + QStringLiteral("x"),
                             QStringLiteral("x") + QChar(0xDD1E)};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        double along = 0.0;
        double lowest = 0.0;
        double highest = 0.0;
        for (const QString& character : characters(text)) {
            along += CHmTextShape::Advance(character);
            double low = 1.0;
            double high = -1.0;
            CHmTextShape::InkHeight(character, low, high);
            EXPECT_LE(low, 0.0);
            EXPECT_GE(high, 0.0);
            lowest = std::min(lowest, low);
            highest = std::max(highest, high);
        }
        const double advance = CHmTextShape::Advance(text);
        double low = 1.0;
        double high = -1.0;
        CHmTextShape::InkHeight(text, low, high);
        EXPECT_TRUE(sameBits(advance, along)) << advance << " for " << along;
        EXPECT_TRUE(sameBits(low, lowest)) << low << " for " << lowest;
        EXPECT_TRUE(sameBits(high, highest)) << high << " for " << highest;
        double measured = -1.0;
        double measuredLow = 1.0;
        double measuredHigh = -1.0;
        CHmTextShape::Measure(text, measured, measuredLow, measuredHigh);
        EXPECT_TRUE(sameBits(measured, advance)) << measured << " for " << advance;
        EXPECT_TRUE(sameBits(measuredLow, low)) << measuredLow << " for " << low;
        EXPECT_TRUE(sameBits(measuredHigh, high)) << measuredHigh << " for " << high;
        if (!text.isEmpty()) {
            EXPECT_GT(advance, 0.0);
        }
    }
}

// Texts are drawn from a pixel high on and left out below it, measured by
// their height alone: a text stretched wide, squeezed, slanted or turned is
// no taller for it. Each text is wide enough not to be drawn as a dot.
TEST(TextShape, AViewDrawsTextsFromAPixelHighOnAndNoneBelow)
{
    const struct
    {
        const char* name;
        double widthFactor;
        double oblique;
        double rotation;
    } shapes[] = {
        {"plain", 1.0, 0.0, 0.0},
        {"wide", 4.0, 0.0, 0.0},
        {"narrow", 0.5, 0.0, 0.0},
        {"slanted", 1.0, 0.5, 0.0},
        {"turned", 1.0, 0.0, 0.7},
        {"wide and turned", 3.0, 0.3, 2.0},
    };
    const double scale = 4.0; // pixels a unit
    for (const auto& shape : shapes)
        for (const double pixels : {0.8, 0.97, 1.03, 1.6, 2.5, 4.0}) {
            SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(pixels));
            RenderTest::Drawing drawing;
            OdDbTextPtr text = OdDbText::createObject();
            text->setPosition(OdGePoint3d(-10.0, 0.0, 0.0));
            text->setHeight(pixels / scale);
            text->setWidthFactor(shape.widthFactor);
            text->setOblique(shape.oblique);
            text->setRotation(shape.rotation);
            text->setTextString(OdString("WWWWWWWWWW"));
            drawing.Append(text.get(), 7);
            CHmView view(std::make_shared<CHmDrawingCache>(drawing.db.get()));
            view.SetBackground(Qt::black);
            view.SetDeviceSize(QSize(160, 96));
            ASSERT_TRUE(view.SetView(OdGePoint2d(0.0, 0.0), 96.0 / scale));
            const int inked = RenderTest::Inked(view.Image(), qRgb(0, 0, 0));
            if (pixels < 1.0)
                EXPECT_EQ(inked, 0);
            else
                EXPECT_GT(inked, 0);
        }
}

// Faces named by file and by family: each the face named, bold and italic
// the face's own, one number for one name; a shape font and an empty name
// are the program's own face, a file the machine lacks its family's
// substitute. Texts are measured in the face they are drawn in.
TEST(TextShape, FacesAreTheOnesTheirFilesAndFamiliesName)
{
    const uint16_t serif = CHmTextShape::FaceOfFile(QStringLiteral("DejaVuSerif.ttf"));
    const uint16_t mono = CHmTextShape::FaceOfFamily(QStringLiteral("DejaVu Sans Mono"));
    const uint16_t boldFile = CHmTextShape::FaceOfFile(QStringLiteral("DEJAVUSANS-BOLD.TTF"));
    const uint16_t boldFamily = CHmTextShape::FaceOfFamily(QStringLiteral("DejaVu Sans"), true, false);
    const uint16_t italic = CHmTextShape::FaceOfFamily(QStringLiteral("DejaVu Serif"), false, true);
    EXPECT_NE(serif, 0);
    EXPECT_EQ(CHmTextShape::FaceOfFile(QStringLiteral("dejavuserif.ttf")), serif) << "one name, one face";
    EXPECT_EQ(CHmTextShape::FamilyOf(serif), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(CHmTextShape::FamilyOf(mono), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(CHmTextShape::IsBold(boldFile)) << "a bold file is a bold face";
    EXPECT_EQ(CHmTextShape::FamilyOf(boldFile), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(CHmTextShape::IsBold(boldFamily));
    EXPECT_FALSE(CHmTextShape::IsBold(serif));
    EXPECT_FALSE(CHmTextShape::IsBold(0));
    for (const char* shape : {"txt", "romans.shx", ""})
        EXPECT_EQ(CHmTextShape::FaceOfFile(QString::fromLatin1(shape)), 0) << shape;
    EXPECT_FALSE(CHmTextShape::FamilyOf(CHmTextShape::FaceOfFile(QStringLiteral("nosuchface.ttf"))).isEmpty());

    // Monospaced: every character as wide; the others are not, and each
    // face sets a text to a width of its own.
    EXPECT_DOUBLE_EQ(CHmTextShape::Advance(QStringLiteral("iiii"), mono),
                     CHmTextShape::Advance(QStringLiteral("WWWW"), mono));
    EXPECT_LT(CHmTextShape::Advance(QStringLiteral("iiii"), 0), CHmTextShape::Advance(QStringLiteral("WWWW"), 0));
    const QString word = QStringLiteral("Hamburgefonts");
    const QPainterPath own = CHmTextShape::Outline(word, 0);
    for (const uint16_t face : {serif, mono, boldFile, italic})
        EXPECT_FALSE(CHmTextShape::Outline(word, face) == own) << "face " << face << " shapes as the own face";
    // The outline is the face's: as wide as it measures the text.
    for (const uint16_t face : {uint16_t(0), serif, mono, boldFile, italic}) {
        const QRectF ink = CHmTextShape::Outline(word, face).boundingRect();
        EXPECT_NEAR(ink.width(), CHmTextShape::Advance(word, face), 0.15 * CHmTextShape::Advance(word, face)) << face;
        double low = 0.0, high = 0.0, advance = 0.0;
        CHmTextShape::Measure(word, advance, low, high, face);
        EXPECT_DOUBLE_EQ(advance, CHmTextShape::Advance(word, face));
        EXPECT_NEAR(high, 1.0, 0.35) << "capitals one unit high in face " << face;
    }
}
