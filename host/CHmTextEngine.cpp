#include "host/CHmTextEngine.h"

#include "host/CHmTTFDatabase.h"

#include "drawing/OdGiCommonDraw.h"
#include "drawing/OdGiConveyorGeometry.h"
#include "drawing/OdGiTextStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <vector>

namespace {

const uint32_t kStyleBits = (1u << 24) | (1u << 25) | 0xFFu;

// Outlines are taken at this many pixels to the em: large enough that Qt's
// curve flattening stays finer than any text is looked at.
const int kDesignPixelSize = 1024;

const char16_t kDegree = 0x00B0;
const char16_t kPlusMinus = 0x00B1;
const char16_t kDiameter = 0x2300;

int32_t TextLength(const OdChar* text, int32_t length)
{
    if (!text)
        return 0;
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    return length;
}

std::vector<char32_t> Characters(const OdChar* text, int32_t length)
{
    std::vector<char32_t> characters;
    const QString string = QString::fromUtf16(text, TextLength(text, length));
    for (uint c : string.toUcs4())
        characters.push_back(char32_t(c));
    return characters;
}

// The family Qt knows a face by. A face read from a file Qt does not know
// is registered with Qt once; a face no one knows leaves Qt's default.
QString QtFamily(const OdGiTextStyle& style)
{
    const OdTtfDescriptor& descriptor = style.ttfDescriptor();
    if (descriptor.typeface().isEmpty() && descriptor.fileName().isEmpty())
        return QString();
    CHmTTFDatabase* database = CHmTTFDatabase::instance();
    const CHmTTFStyle* face = database ? database->findByDescriptor(descriptor, false) : nullptr;
    if (!face)
        return descriptor.typeface().qString();
    if (face->fontFilePath.isEmpty())
        return face->family;
    // Resolved once per font file: asking Qt for its families is far too
    // slow for every text drawn.
    static QHash<QString, QString> resolved;
    auto known = resolved.constFind(face->fontFilePath);
    if (known == resolved.constEnd()) {
        QString family = face->family;
        if (!QFontDatabase::families().contains(face->family, Qt::CaseInsensitive)) {
            const QStringList families =
                QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(face->fontFilePath));
            if (!families.isEmpty())
                family = families.first();
        }
        known = resolved.insert(face->fontFilePath, family);
    }
    return known.value();
}

QFont FontFor(const OdGiTextStyle& style)
{
    QFont font;
    const QString family = QtFamily(style);
    if (!family.isEmpty())
        font.setFamily(family);
    font.setBold(style.isBold());
    font.setItalic(style.isItalic());
    font.setPixelSize(kDesignPixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Maps Qt's outline coordinates (pixels, y down, baseline at 0) into the
// drawing.
class Placement
{
public:
    Placement(const OdGePoint3d& position, const OdGeVector3d& direction, const OdGeVector3d& upVector,
              const OdGiTextStyle& style, double capHeight)
        : m_origin(position)
    {
        m_along = direction.isZeroLength() ? OdGeVector3d(1.0, 0.0, 0.0) : direction.normal();
        // An up that gives no plane with the direction stands square to it
        // in the x-y plane.
        m_up = upVector.isZeroLength() || upVector.isParallelTo(m_along)
                   ? OdGeVector3d(0.0, 0.0, 1.0).crossProduct(m_along)
                   : upVector.normal();
        if (m_up.isZeroLength())
            m_up = OdGeVector3d(0.0, 1.0, 0.0);
        m_normal = m_along.crossProduct(m_up).normal();
        m_scale = style.textSize() / capHeight;
        m_xScale = style.xScale() > 0.0 ? style.xScale() : 1.0;
        m_slant = std::tan(style.obliquingAngle());
    }

    OdGePoint3d map(const QPointF& point) const
    {
        const double v = -point.y() * m_scale;
        const double u = point.x() * m_scale * m_xScale + v * m_slant;
        return m_origin + m_along * u + m_up * v;
    }
    // How far the baseline moves for an advance in Qt's pixels.
    OdGeVector3d advance(double pixels) const { return m_along * (pixels * m_scale * m_xScale); }
    const OdGeVector3d& normal() const { return m_normal; }

private:
    OdGePoint3d m_origin;
    OdGeVector3d m_along;
    OdGeVector3d m_up;
    OdGeVector3d m_normal;
    double m_scale = 1.0;
    double m_xScale = 1.0;
    double m_slant = 0.0;
};

std::vector<OdGePoint3d> Mapped(const QPolygonF& polygon, const Placement& placement)
{
    std::vector<OdGePoint3d> points;
    points.reserve(size_t(polygon.size()) + 1);
    for (const QPointF& point : polygon)
        points.push_back(placement.map(point));
    return points;
}

// A stretch of drawn characters, [start, end) in UTF-16 units, under- or
// overlined.
struct LineRun
{
    bool over = false;
    qsizetype start = 0;
    qsizetype end = 0;
};

// Underlines lie this far below the baseline and overlines this far above
// the capitals, in text sizes: clear of the characters without drifting off.
const double kLineGap = 0.2;

// The written text with its control codes replaced; lines, when asked, gets
// the under- and overlined stretches. A toggle left open runs to the end.
QString Decode(const QString& written, std::vector<LineRun>* lines)
{
    QString drawn;
    drawn.reserve(written.size());
    qsizetype openUnder = -1;
    qsizetype openOver = -1;
    const auto toggle = [&drawn, lines](bool over, qsizetype& open) {
        if (open < 0) {
            open = drawn.size();
            return;
        }
        if (lines && drawn.size() > open)
            lines->push_back({over, open, drawn.size()});
        open = -1;
    };
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar c = written[i];
        if (c != QLatin1Char('%') || i + 2 >= written.size() || written[i + 1] != QLatin1Char('%')) {
            drawn += c;
            continue;
        }
        const QChar code = written[i + 2].toLower();
        if (code.isDigit()) {
            // Up to three digits give the character's code.
            qsizetype end = i + 2;
            while (end < written.size() && end < i + 5 && written[end].isDigit())
                ++end;
            if (const ushort character = written.mid(i + 2, end - i - 2).toUShort())
                drawn += QChar(character);
            i = end - 1;
            continue;
        }
        switch (code.unicode()) {
        case u'd':
            drawn += QChar(kDegree);
            break;
        case u'p':
            drawn += QChar(kPlusMinus);
            break;
        case u'c':
            drawn += QChar(kDiameter);
            break;
        case u'%':
            drawn += QLatin1Char('%');
            break;
        case u'u':
            toggle(false, openUnder);
            break;
        case u'o':
            toggle(true, openOver);
            break;
        default:
            // Not a code: drawn as written.
            drawn += written.mid(i, 3);
            break;
        }
        i += 2;
    }
    if (openUnder >= 0)
        toggle(false, openUnder);
    if (openOver >= 0)
        toggle(true, openOver);
    return drawn;
}

// Draws the characters, and the lines over the runs given; advance, when
// asked, gets how far the baseline moves past them in the drawing.
bool DrawCharacters(OdGiConveyorGeometry& geometry, const OdGePoint3d& position, const OdGeVector3d& direction,
                    const OdGeVector3d& upVector, const QString& characters, const std::vector<LineRun>& lines,
                    const OdGiTextStyle& style, const OdGeVector3d* extrusion, OdGeVector3d* advance)
{
    if (characters.isEmpty() || !(style.textSize() > 0.0) || !std::isfinite(style.textSize()))
        return true;
    const QFont font = FontFor(style);
    const QFontMetricsF metrics(font);
    // The text size is that of the capitals; a face that does not tell its
    // capital height is taken to have the usual seven tenths of its em.
    double capHeight = metrics.capHeight();
    if (!(capHeight > 0.0))
        capHeight = 0.7 * kDesignPixelSize;
    const Placement placement(position, direction, upVector, style, capHeight);
    QPainterPath path;
    path.addText(0.0, 0.0, font, characters);
    const OdGeVector3d normal = placement.normal();
    if (style.isFilled()) {
        for (const QPolygonF& polygon : path.toFillPolygons()) {
            std::vector<OdGePoint3d> points = Mapped(polygon, placement);
            // The area closes by itself; a repeated first point is noise.
            if (points.size() > 1 && polygon.isClosed())
                points.pop_back();
            if (points.size() >= 3)
                geometry.polygonProc(int32_t(points.size()), points.data(), &normal, extrusion);
        }
    } else {
        for (const QPolygonF& polygon : path.toSubpathPolygons()) {
            std::vector<OdGePoint3d> points = Mapped(polygon, placement);
            if (points.size() < 2)
                continue;
            if (!polygon.isClosed())
                points.push_back(points.front());
            geometry.polylineProc(int32_t(points.size()), points.data(), &normal, extrusion);
        }
    }
    for (const LineRun& run : lines) {
        // Qt's y points down: below the baseline is positive.
        const double y = run.over ? -(1.0 + kLineGap) * capHeight : kLineGap * capHeight;
        const OdGePoint3d ends[2] = {
            placement.map(QPointF(metrics.horizontalAdvance(characters.left(run.start)), y)),
            placement.map(QPointF(metrics.horizontalAdvance(characters.left(run.end)), y))};
        geometry.polylineProc(2, ends, &normal, extrusion);
    }
    if (advance)
        *advance = placement.advance(metrics.horizontalAdvance(characters));
    return true;
}

} // namespace

QString CHmTextEngine::textToDraw(const OdChar* text, int32_t length, bool raw)
{
    const QString written = QString::fromUtf16(text, TextLength(text, length));
    return raw ? written : Decode(written, nullptr);
}

bool CHmTextEngine::drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                             const OdGeVector3d& direction, const OdGeVector3d& upVector, const OdChar* text,
                             int32_t length, bool raw, const OdGiTextStyle* style, const OdGeVector3d* extrusion)
{
    if (!geometry)
        return false;
    const OdGiTextStyle plain;
    const QString written = QString::fromUtf16(text, TextLength(text, length));
    std::vector<LineRun> lines;
    const QString characters = raw ? written : Decode(written, &lines);
    return DrawCharacters(*geometry, position, direction, upVector, characters, lines, style ? *style : plain,
                          extrusion, nullptr);
}

bool CHmTextEngine::drawText(OdGiCommonDraw* draw, OdGePoint3d& position, const OdChar* text, int32_t length,
                             const OdGiTextStyle* style, uint32_t flags)
{
    OdGiConveyorGeometry* geometry = draw ? draw->geometry() : nullptr;
    if (!geometry)
        return false;
    const OdGiTextStyle plain;
    OdGeVector3d advance;
    const QString written = QString::fromUtf16(text, TextLength(text, length));
    std::vector<LineRun> lines;
    const QString characters = (flags & kRawText) != 0 ? written : Decode(written, &lines);
    const bool drawn = DrawCharacters(*geometry, position, draw->textDirection(), draw->textUpVector(), characters,
                                      lines, style ? *style : plain, nullptr, &advance);
    position += advance;
    return drawn;
}

CHmTextEngine& CHmTextEngine::Instance()
{
    static CHmTextEngine engine;
    return engine;
}

bool CHmTextEngine::getFallbackFont(const OdTtfDescriptor& font, const OdChar* text, int32_t length,
                                    OdTtfDescriptor& fallback)
{
    CHmTTFDatabase* database = CHmTTFDatabase::instance();
    std::vector<char32_t> missing = Characters(text, length);
    if (!database || missing.empty())
        return false;
    // Only what the font lacks needs another face; a font not known lacks
    // everything.
    if (const CHmTTFStyle* own = database->findByDescriptor(font, false)) {
        std::vector<char32_t> lacking;
        for (char32_t c : missing)
            if (!own->supportsCharacter(c))
                lacking.push_back(c);
        missing.swap(lacking);
        if (missing.empty())
            return false;
    }
    const std::vector<CHmTTFStyle>& faces = database->faces();
    const CHmTTFStyle* found = nullptr;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (const CHmTTFStyle& face : faces) {
            const bool sameStyle = face.bold == font.isBold() && face.italic == font.isItalic();
            if ((pass == 0) != sameStyle)
                continue;
            if (face.supportsCharacters(missing)) {
                found = &face;
                break;
            }
        }
    }
    if (!found)
        return false;
    OdTtfDescriptor result(OdString(found->family), OdString(found->fileNameForDescriptor()),
                           (font.flags() & ~kStyleBits) | found->pitchAndFamily);
    result.setBold(found->bold);
    result.setItalic(found->italic);
    fallback = result;
    return true;
}
