#include "render/CHmShapeFont.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The header's text ends within this many bytes, with CR LF and ^Z.
constexpr int kLongestHeader = 64;
// Past these the pen's scale is taken for a fault and the shape is cut.
constexpr double kLargestScale = 1.0e6;
constexpr double kSmallestScale = 1.0e-6;
// Arcs are drawn in steps of at most this angle.
constexpr double kArcStep = M_PI / 16.0;
constexpr double kOctant = M_PI / 4.0;

// A vector code's sixteen directions: the first of every four along an
// axis, the others leaning by half and whole steps.
constexpr double kDirections[16][2] = {{1.0, 0.0},   {1.0, 0.5},   {1.0, 1.0},   {0.5, 1.0},
                                       {0.0, 1.0},   {-0.5, 1.0},  {-1.0, 1.0},  {-1.0, 0.5},
                                       {-1.0, 0.0},  {-1.0, -0.5}, {-1.0, -1.0}, {-0.5, -1.0},
                                       {0.0, -1.0},  {0.5, -1.0},  {1.0, -1.0},  {1.0, -0.5}};

int word(const QByteArray& bytes, qsizetype at)
{
    return uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8);
}

uint32_t longWord(const QByteArray& bytes, qsizetype at)
{
    return uint32_t(word(bytes, at)) | (uint32_t(word(bytes, at + 2)) << 16);
}

int8_t signedByte(int value)
{
    return int8_t(uint8_t(value));
}

} // namespace

struct CHmShapeFont::Pen
{
    QPainterPath path;
    double x = 0.0;
    double y = 0.0;
    double scale = 1.0;
    bool down = true;
    // Whether the path's last point is where the pen stands.
    bool joined = false;
    std::vector<QPointF> positions;
    int steps = 0;
    int moves = 0;
    // A fault was met: nothing more is drawn.
    bool cut = false;
    // The path's elements kept; past them the pen goes on without drawing,
    // so that it ends where the shape leaves it, and the shape is its box.
    int mostElements = CHmShapeFont::kMostMoves;
    bool boxed = false;
    // The box round the lines drawn, while inked.
    bool inked = false;
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;

    void Reach(double atX, double atY)
    {
        if (!inked) {
            left = right = atX;
            bottom = top = atY;
            inked = true;
            return;
        }
        left = std::min(left, atX);
        right = std::max(right, atX);
        bottom = std::min(bottom, atY);
        top = std::max(top, atY);
    }

    void To(double toX, double toY)
    {
        if (!std::isfinite(toX) || !std::isfinite(toY) || ++moves > CHmShapeFont::kMostMoves) {
            cut = true;
            return;
        }
        if (down) {
            Reach(x, y);
            Reach(toX, toY);
            if (!boxed && path.elementCount() + (joined ? 1 : 2) > mostElements) {
                boxed = true;
                path = QPainterPath();
            }
            if (!boxed) {
                if (!joined)
                    path.moveTo(x, y);
                path.lineTo(toX, toY);
            }
            joined = true;
        } else {
            joined = false;
        }
        x = toX;
        y = toY;
    }

    void Move(double dx, double dy) { To(x + dx * scale, y + dy * scale); }

    // An arc about (cx, cy) of radius r from angle `from` turning by `sweep`
    // (counterclockwise when positive).
    void Arc(double cx, double cy, double r, double from, double sweep)
    {
        const int steps = std::clamp(int(std::ceil(std::abs(sweep) / kArcStep)), 1, 64);
        for (int i = 1; i <= steps && !cut; ++i) {
            const double angle = from + sweep * i / steps;
            To(cx + r * std::cos(angle), cy + r * std::sin(angle));
        }
    }

    // An arc from the pen by (dx, dy) bulging by a share of half its chord:
    // 127 a half circle, to the right of the chord when positive.
    void Bulge(int dx, int dy, int bulge)
    {
        const double vx = dx * scale;
        const double vy = dy * scale;
        const double chord = std::hypot(vx, vy);
        const double share = std::clamp(bulge / 127.0, -1.0, 1.0);
        if (share == 0.0 || !(chord > 0.0)) {
            To(x + vx, y + vy);
            return;
        }
        const double sweep = 4.0 * std::atan(share);
        const double toCentre = chord / 2.0 / std::tan(sweep / 2.0);
        const double cx = x + vx / 2.0 - vy / chord * toCentre;
        const double cy = y + vy / 2.0 + vx / chord * toCentre;
        const double r = std::hypot(x - cx, y - cy);
        const double endX = x + vx;
        const double endY = y + vy;
        Arc(cx, cy, r, std::atan2(y - cy, x - cx), sweep);
        if (!cut)
            To(endX, endY);
    }

    // An arc of whole octants (fractional: with offsets): the byte's sign
    // turns it clockwise, bits 4 to 6 are the octant it starts in, bits 0
    // to 2 how many it spans (0 all eight). A fractional arc's offsets are
    // 256ths of an octant from the start of its first and of its last
    // octant.
    void Octants(double r, int octants, bool fractional, int startOffset, int endOffset)
    {
        const double turn = (octants & 0x80) ? -1.0 : 1.0;
        const int first = (octants >> 4) & 7;
        int count = octants & 7;
        if (count == 0)
            count = 8;
        const double from = first * kOctant + startOffset * kOctant / 256.0;
        double sweep = turn * count * kOctant;
        if (fractional) {
            const int last = ((first + int(turn) * (count - 1)) % 8 + 8) % 8;
            const double to = last * kOctant + endOffset * kOctant / 256.0;
            sweep = std::fmod(turn * (to - from) + 4.0 * M_PI, 2.0 * M_PI);
            if (sweep <= 0.0)
                sweep += 2.0 * M_PI;
            sweep *= turn;
        }
        if (!(r > 0.0))
            return;
        Arc(x - r * std::cos(from), y - r * std::sin(from), r, from, sweep);
    }
};

std::shared_ptr<const CHmShapeFont> CHmShapeFont::ReadFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kLargestFile || !file.open(QIODevice::ReadOnly))
        return nullptr;
    return Read(file.read(kLargestFile));
}

std::shared_ptr<const CHmShapeFont> CHmShapeFont::Read(const QByteArray& bytes)
{
    const qsizetype headerEnd = bytes.left(kLongestHeader).indexOf("\r\n\x1a");
    if (headerEnd < 0)
        return nullptr;
    const QByteArray header = bytes.left(headerEnd);
    auto font = std::make_shared<CHmShapeFont>();
    if (header.endsWith(" shapes 1.0") || header.endsWith(" shapes 1.1"))
        font->m_kind = Kind::kShapes;
    else if (header.endsWith(" unifont 1.0"))
        font->m_kind = Kind::kUnicode;
    else if (header.endsWith(" bigfont 1.0"))
        font->m_kind = Kind::kBig;
    else
        return nullptr;
    font->m_bytes = bytes;
    const qsizetype size = bytes.size();
    qsizetype at = headerEnd + 3;

    // A definition is the shape's name, ended by a zero, and its codes;
    // shape 0 describes the font instead.
    const auto define = [&](uint32_t code, qsizetype from, qsizetype length) {
        if (length <= 0 || from < 0 || from + length > size)
            return;
        // Looked for within the definition only: a file of names without
        // their ends would otherwise be searched to its end once a shape.
        const char* start = bytes.constData() + from;
        const void* zero = std::memchr(start, 0, size_t(length));
        if (!zero)
            return;
        const qsizetype nameEnd = from + (static_cast<const char*>(zero) - start);
        const qsizetype codes = nameEnd + 1;
        const qsizetype count = from + length - codes;
        if (code == 0) {
            if (!font->m_name.isEmpty() || font->m_above > 0)
                return;
            font->m_name = QString::fromLatin1(bytes.mid(from, nameEnd - from));
            if (count >= 1)
                font->m_above = uint8_t(bytes[codes]);
            if (count >= 2)
                font->m_below = uint8_t(bytes[codes + 1]);
            if (count >= 3)
                font->m_modes = uint8_t(bytes[codes + 2]);
            return;
        }
        if (count > 0 && !font->m_shapes.contains(code))
            font->m_shapes.insert(code, {int(codes), int(count)});
    };

    switch (font->m_kind) {
    case Kind::kShapes: {
        if (at + 6 > size)
            return nullptr;
        const qsizetype count = word(bytes, at + 4);
        at += 6;
        if (at + count * 4 > size)
            return nullptr;
        qsizetype definition = at + count * 4;
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype length = word(bytes, at + i * 4 + 2);
            if (definition + length > size)
                break; // cut short: the shapes before stay
            define(uint32_t(word(bytes, at + i * 4)), definition, length);
            definition += length;
        }
        break;
    }
    case Kind::kUnicode: {
        if (at + 6 > size)
            return nullptr;
        const uint32_t count = longWord(bytes, at);
        const qsizetype infoLength = word(bytes, at + 4);
        at += 6;
        if (at + infoLength > size)
            return nullptr;
        define(0, at, infoLength);
        at += infoLength;
        for (uint32_t i = 1; i < count && at + 4 <= size; ++i) {
            const qsizetype length = word(bytes, at + 2);
            if (at + 4 + length > size)
                break;
            define(uint32_t(word(bytes, at)), at + 4, length);
            at += 4 + length;
        }
        break;
    }
    case Kind::kBig: {
        if (at + 6 > size)
            return nullptr;
        const qsizetype count = word(bytes, at);
        const qsizetype ranges = word(bytes, at + 4);
        at += 6;
        if (at + ranges * 4 + count * 8 > size)
            return nullptr;
        for (qsizetype i = 0; i < ranges; ++i)
            font->m_escapes.emplace_back(uint16_t(word(bytes, at + i * 4)), uint16_t(word(bytes, at + i * 4 + 2)));
        at += ranges * 4;
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype entry = at + i * 8;
            define(uint32_t(word(bytes, entry)), qsizetype(longWord(bytes, entry + 4)), word(bytes, entry + 2));
        }
        break;
    }
    }
    return font;
}

CHmShapeFont::Shape CHmShapeFont::Draw(uint32_t code, int mostElements) const
{
    Shape shape;
    if (!Has(code))
        return shape;
    Pen pen;
    pen.mostElements = std::max(0, mostElements);
    Run(code, pen, 0);
    shape.found = true;
    shape.end = QPointF(pen.x, pen.y);
    shape.boxed = pen.boxed;
    if (!pen.boxed) {
        shape.strokes = std::move(pen.path);
    } else {
        QPainterPath box;
        box.addRect(QRectF(QPointF(pen.left, pen.bottom), QPointF(pen.right, pen.top)));
        if (box.elementCount() <= pen.mostElements)
            shape.strokes = box;
    }
    return shape;
}

void CHmShapeFont::Run(uint32_t code, Pen& pen, int depth) const
{
    const auto found = m_shapes.constFind(code);
    if (found == m_shapes.constEnd() || depth > kDeepestSubshape)
        return;
    const uint8_t* codes = reinterpret_cast<const uint8_t*>(m_bytes.constData()) + found->first;
    const int length = found->second;
    int at = 0;
    while (at < length && !pen.cut) {
        if (codes[at] == 0)
            break;
        Step(codes, length, at, pen, depth, false);
    }
}

// Takes the command at `at` and moves past it; `skip` only moves past it
// (a command meant for vertical text only).
void CHmShapeFont::Step(const uint8_t* codes, int length, int& at, Pen& pen, int depth, bool skip) const
{
    if (++pen.steps > kMostSteps) {
        pen.cut = true;
        return;
    }
    // A command running past the shape's end cuts the shape there.
    const auto next = [&]() -> int {
        if (at >= length) {
            pen.cut = true;
            return 0;
        }
        return codes[at++];
    };
    const int command = next();
    if (pen.cut)
        return;
    if (command >= 0x10) {
        if (!skip) {
            const double* direction = kDirections[command & 0x0f];
            pen.Move(direction[0] * (command >> 4), direction[1] * (command >> 4));
        }
        return;
    }
    switch (command) {
    case 0:
        at = length;
        break;
    case 1:
    case 2:
        if (!skip) {
            pen.down = command == 1;
            pen.joined = false;
        }
        break;
    case 3:
    case 4: {
        const int factor = next();
        if (skip || pen.cut || factor == 0)
            break;
        pen.scale = command == 3 ? pen.scale / factor : pen.scale * factor;
        if (pen.scale > kLargestScale || pen.scale < kSmallestScale)
            pen.cut = true;
        break;
    }
    case 5:
        if (!skip && int(pen.positions.size()) < kMostPositions)
            pen.positions.emplace_back(pen.x, pen.y);
        break;
    case 6:
        if (!skip && !pen.positions.empty()) {
            pen.x = pen.positions.back().x();
            pen.y = pen.positions.back().y();
            pen.positions.pop_back();
            pen.joined = false;
        }
        break;
    case 7: {
        uint32_t subshape = uint32_t(next());
        if (m_kind == Kind::kUnicode) {
            subshape = (subshape << 8) | uint32_t(next());
        } else if (m_kind == Kind::kBig && subshape == 0) {
            // A two-byte code, then where it stands and how large: the
            // shape is drawn where the pen is.
            subshape = uint32_t(next()) << 8;
            subshape |= uint32_t(next());
            for (int i = 0; i < 4; ++i)
                next();
        }
        if (!skip && !pen.cut)
            Run(subshape, pen, depth + 1);
        break;
    }
    case 8: {
        const int dx = signedByte(next());
        const int dy = signedByte(next());
        if (!skip && !pen.cut)
            pen.Move(dx, dy);
        break;
    }
    case 9:
        while (!pen.cut) {
            const int dx = signedByte(next());
            const int dy = signedByte(next());
            if (pen.cut || (dx == 0 && dy == 0))
                break;
            if (!skip)
                pen.Move(dx, dy);
            if (++pen.steps > kMostSteps)
                pen.cut = true;
        }
        break;
    case 10: {
        const int radius = next();
        const int octants = next();
        if (!skip && !pen.cut)
            pen.Octants(radius * pen.scale, octants, false, 0, 0);
        break;
    }
    case 11: {
        const int startOffset = next();
        const int endOffset = next();
        const int high = next();
        const int low = next();
        const int octants = next();
        if (!skip && !pen.cut)
            pen.Octants(((high << 8) | low) * pen.scale, octants, true, startOffset, endOffset);
        break;
    }
    case 12: {
        const int dx = signedByte(next());
        const int dy = signedByte(next());
        const int bulge = signedByte(next());
        if (!skip && !pen.cut)
            pen.Bulge(dx, dy, bulge);
        break;
    }
    case 13:
        while (!pen.cut) {
            const int dx = signedByte(next());
            const int dy = signedByte(next());
            if (pen.cut || (dx == 0 && dy == 0))
                break;
            const int bulge = signedByte(next());
            if (!skip && !pen.cut)
                pen.Bulge(dx, dy, bulge);
            if (++pen.steps > kMostSteps)
                pen.cut = true;
        }
        break;
    case 14:
        // The next command is for vertical text: texts here run across.
        // (A flag skipped is only itself.)
        if (!skip && at < length)
            Step(codes, length, at, pen, depth, true);
        break;
    default:
        break;
    }
}
