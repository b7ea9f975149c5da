#pragma once

// A compiled shape font read from its file: the shapes of a shape font or a
// shape file (one byte per character), of a unicode font (the character's
// code point) or of a big font (two-byte codes whose first byte falls in
// the font's escape ranges). A shape is drawn by a pen that moves through
// its byte codes; its strokes come out as a path of lines in font units,
// y up, from the pen's start at (0, 0), and where the pen ends is where the
// next character starts.
// Files are untrusted: a file cut short keeps the shapes it holds whole,
// and a shape whose codes run past its end, call themselves, pile up
// positions or scale without bound is drawn as far as it is sound, never
// further; no shape takes more than a bounded number of steps, and a shape
// of more lines than its caller keeps comes back as the box round them.
// Reading takes time in proportion to the file, whatever it holds.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtGui/QPainterPath>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CHmShapeFont
{
public:
    enum class Kind { kShapes, kUnicode, kBig };

    // Files larger than this are not read as shape fonts.
    static constexpr qint64 kLargestFile = 32 * 1024 * 1024;
    // Subshapes within subshapes deeper than this are left out.
    static constexpr int kDeepestSubshape = 8;
    // Positions kept at once; pushes past them are ignored.
    static constexpr int kMostPositions = 16;
    // Codes a shape (its subshapes included) may take before it is cut.
    static constexpr int kMostSteps = 20000;
    // Moves of the pen a shape may make before it is cut (far more than a
    // character drawn by hand makes), and so the most lines it can draw.
    static constexpr int kMostMoves = 50000;

    // The font the bytes hold; null where they are not a compiled shape
    // font of a kind this reads.
    static std::shared_ptr<const CHmShapeFont> Read(const QByteArray& bytes);
    // The font in the file; null where it cannot be read or is no font.
    static std::shared_ptr<const CHmShapeFont> ReadFile(const QString& path);

    Kind kind() const { return m_kind; }
    // The name shape 0 gives the font; empty without shape 0.
    const QString& Name() const { return m_name; }
    // How far capitals reach above the baseline and descenders below it, in
    // font units; 0 where the file does not say.
    int Above() const { return m_above; }
    int Below() const { return m_below; }
    // 0 horizontal only, 2 horizontal and vertical.
    int Modes() const { return m_modes; }
    // A big font's ranges of first bytes that start a two-byte code.
    const std::vector<std::pair<uint16_t, uint16_t>>& EscapeRanges() const { return m_escapes; }

    bool Has(uint32_t code) const { return code != 0 && m_shapes.contains(code); }

    struct Shape
    {
        bool found = false;
        // Lines where the pen was down, in font units, y up.
        QPainterPath strokes;
        // Where the pen ends.
        QPointF end;
        // The lines were more than asked for: strokes is the box round
        // them (nothing when even the box is more).
        bool boxed = false;
    };
    // The shape of a code, drawn horizontally, in at most mostElements path
    // elements; not found for a code the font lacks (and for shape 0, which
    // holds no drawing). The pen's end is where the whole shape leaves it,
    // boxed or not.
    Shape Draw(uint32_t code, int mostElements = kMostMoves) const;

private:
    struct Pen;
    void Run(uint32_t code, Pen& pen, int depth) const;
    void Step(const uint8_t* codes, int length, int& at, Pen& pen, int depth, bool skip) const;

    Kind m_kind = Kind::kShapes;
    QByteArray m_bytes;
    // Each shape's codes (after its name): where they start and how long.
    QHash<uint32_t, std::pair<int, int>> m_shapes;
    QString m_name;
    int m_above = 0;
    int m_below = 0;
    int m_modes = 0;
    std::vector<std::pair<uint16_t, uint16_t>> m_escapes;
};
