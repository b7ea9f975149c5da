#include "render/CHmMTextLayout.h"

#include "render/CHmTextShape.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Style
{
    double height = 0.0;
    int colour = -1;
    uint32_t trueColour = 0;
    bool underline = false;
    bool overline = false;
    bool bold = false;
    bool italic = false;
    // The face the characters are shaped in, and the family or the file
    // (fromFile) a font code named it by (empty: the text's own face).
    uint16_t face = 0;
    QString font;
    bool fromFile = false;
};

// kBreak ends a paragraph, kColumn a paragraph and its column (in a text
// without columns, a paragraph only), kEnd the text.
enum AtomKind { kWord, kSpace, kBreak, kStack, kColumn, kEnd, kTab };

// A paragraph's settings (\p): its alignment ('l', 'c', 'r', 'j' or 'd';
// 0: as the attachment point says), and its indents in text heights: the
// first line's from the left indent, the left and the right one.
struct Paragraph
{
    char align = 0;
    double first = 0.0;
    double left = 0.0;
    double right = 0.0;
    std::vector<double> tabs; // tab stops from the column's left edge, in text heights
};

struct Atom
{
    AtomKind kind = kWord;
    QString text;
    QString lower; // a stack's lower part
    QChar stacking; // '/', '#' or '^'
    Style style;
    Paragraph paragraph; // at a break: the settings of the paragraph it ends
};

// Lines are this many heights apart at spacing 1.
constexpr double kPitch = 5.0 / 3.0;
// A stack's parts are as tall as the text around them: a writer that wants
// them smaller says so with a height code around the stack ("{\H0.7x;\S1/2;}").
// Over each other, the upper part stands on this many heights above the
// baseline, over the bar, and the stack is as tall as the last.
constexpr double kStackUpper = 1.2;
constexpr double kStackBar = 1.1;
constexpr double kStackTop = 2.2;
// Side by side (a diagonal fraction), the upper part stands this high, the
// slash reaches from just over the baseline to the top.
constexpr double kDiagonalUpper = 1.0;
constexpr double kDiagonalTop = 2.0;

class Parser
{
public:
    Parser(const QString& contents, double height, uint16_t face) : m_s(contents), m_face(face)
    {
        m_style.height = height;
        m_style.face = face;
    }

    std::vector<Atom> Atoms()
    {
        const int n = int(m_s.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_s.at(i);
            if (c == QLatin1Char('\\') && i + 1 < n) {
                i = Code(i);
                continue;
            }
            if (c == QLatin1Char('{')) {
                m_saved.push_back(m_style);
                ++i;
                continue;
            }
            if (c == QLatin1Char('}')) {
                if (!m_saved.empty()) {
                    m_style = m_saved.back();
                    m_saved.pop_back();
                }
                ++i;
                continue;
            }
            if (c == QLatin1Char('%') && i + 2 < n && m_s.at(i + 1) == QLatin1Char('%')) {
                const QChar what = m_s.at(i + 2).toLower();
                const QChar special = what == QLatin1Char('d') ? QChar(0x00B0)
                    : what == QLatin1Char('p')                 ? QChar(0x00B1)
                    : what == QLatin1Char('c')                 ? QChar(0x2300)
                    : what == QLatin1Char('%')                 ? QChar(QLatin1Char('%'))
                                                               : QChar();
                if (!special.isNull()) {
                    Character(special);
                    i += 3;
                    continue;
                }
            }
            if (c == QLatin1Char('\t')) {
                Push(kTab);
                ++i;
                continue;
            }
            if (c == QLatin1Char(' ')) {
                Push(kSpace);
                ++i;
                continue;
            }
            if (c == QLatin1Char('\n')) {
                Push(kBreak);
                ++i;
                continue;
            }
            Character(c);
            ++i;
        }
        Push(kEnd);
        return std::move(m_atoms);
    }

private:
    // The argument of a code up to its ';' (or the end), from at.
    QString Argument(int at, int& next) const
    {
        const int end = int(m_s.indexOf(QLatin1Char(';'), at));
        next = end < 0 ? int(m_s.size()) : end + 1;
        return m_s.mid(at, (end < 0 ? int(m_s.size()) : end) - at);
    }

    // The number of a colour code from at: its digits, then its ';' when
    // the text has one there (writers leave it out before plain text).
    QString Digits(int at, int& next) const
    {
        int end = at;
        while (end < int(m_s.size()) && m_s.at(end).isDigit())
            ++end;
        next = end < int(m_s.size()) && m_s.at(end) == QLatin1Char(';') ? end + 1 : end;
        return m_s.mid(at, end - at);
    }

    // The value of a height code from at: a number, an 'x' for a relative
    // one, then the ';' when the text has one there.
    QString Height(int at, int& next) const
    {
        const int n = int(m_s.size());
        int end = at;
        if (end < n && (m_s.at(end) == QLatin1Char('+') || m_s.at(end) == QLatin1Char('-')))
            ++end;
        while (end < n && (m_s.at(end).isDigit() || m_s.at(end) == QLatin1Char('.')))
            ++end;
        if (end + 1 < n && (m_s.at(end) == QLatin1Char('e') || m_s.at(end) == QLatin1Char('E'))
            && (m_s.at(end + 1).isDigit() || m_s.at(end + 1) == QLatin1Char('-') || m_s.at(end + 1) == QLatin1Char('+'))) {
            end += 2;
            while (end < n && m_s.at(end).isDigit())
                ++end;
        }
        if (end < n && (m_s.at(end) == QLatin1Char('x') || m_s.at(end) == QLatin1Char('X')))
            ++end;
        next = end < n && m_s.at(end) == QLatin1Char(';') ? end + 1 : end;
        return m_s.mid(at, end - at);
    }

    // Reads the code at i (a backslash); returns where reading goes on.
    int Code(int i)
    {
        const QChar code = m_s.at(i + 1);
        int next = i + 2;
        switch (code.unicode()) {
        case 'P':
            Push(kBreak);
            return next;
        case 'N':
            Push(kColumn);
            return next;
        case '~':
            Character(QChar(0x00A0));
            return next;
        case '\\':
        case '{':
        case '}':
            Character(code);
            return next;
        case 'L':
        case 'l':
            m_style.underline = code == QLatin1Char('L');
            return next;
        case 'O':
        case 'o':
            m_style.overline = code == QLatin1Char('O');
            return next;
        case 'H': {
            QString value = Height(i + 2, next);
            const bool relative = value.endsWith(QLatin1Char('x'), Qt::CaseInsensitive);
            if (relative)
                value.chop(1);
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (ok && number > 0.0 && std::isfinite(number))
                m_style.height = relative ? m_style.height * number : number;
            return next;
        }
        case 'C': {
            bool ok = false;
            const int index = Digits(i + 2, next).toInt(&ok);
            if (ok && index >= 0 && index <= 257) {
                m_style.colour = index;
                m_style.trueColour = 0;
            }
            return next;
        }
        case 'c': {
            bool ok = false;
            const uint32_t rgb = Digits(i + 2, next).toUInt(&ok);
            if (ok)
                m_style.trueColour = 0x80000000u | (rgb & 0xFFFFFFu);
            return next;
        }
        case 'S': {
            const QString stack = Argument(i + 2, next);
            Atom atom;
            atom.kind = kStack;
            atom.style = m_style;
            int split = -1;
            for (int k = 0; k < int(stack.size()); ++k) {
                const QChar c = stack.at(k);
                if (c == QLatin1Char('\\')) {
                    ++k;
                    continue;
                }
                if (c == QLatin1Char('/') || c == QLatin1Char('#') || c == QLatin1Char('^')) {
                    split = k;
                    break;
                }
            }
            if (split < 0) {
                atom.text = stack;
            } else {
                atom.text = stack.left(split);
                atom.lower = stack.mid(split + 1);
                atom.stacking = stack.at(split);
            }
            m_word = false;
            m_atoms.push_back(atom);
            m_word = false;
            return next;
        }
        case 'U':
            if (i + 6 < int(m_s.size()) && m_s.at(i + 2) == QLatin1Char('+')) {
                bool ok = false;
                const uint value = m_s.mid(i + 3, 4).toUInt(&ok, 16);
                if (ok) {
                    Character(QChar(char16_t(value)));
                    return i + 7;
                }
            }
            return next;
        case 'f': {
            // A TrueType family by name with its bold (b1) and italic (i1)
            // settings: the face of that family, bold and italic as asked.
            const QStringList parts = Argument(i + 2, next).split(QLatin1Char('|'));
            m_style.font = parts.value(0).trimmed();
            m_style.fromFile = false;
            m_style.bold = false;
            m_style.italic = false;
            for (int k = 1; k < int(parts.size()); ++k) {
                const QString part = parts.at(k).trimmed();
                if (part.size() < 2)
                    continue;
                const bool on = part.mid(1) != QLatin1String("0");
                if (part.at(0) == QLatin1Char('b'))
                    m_style.bold = on;
                else if (part.at(0) == QLatin1Char('i'))
                    m_style.italic = on;
            }
            Reface();
            return next;
        }
        case 'F': {
            // A font by its file (a shape font, or a TrueType file).
            const QStringList parts = Argument(i + 2, next).split(QLatin1Char('|'));
            m_style.font = parts.value(0).trimmed();
            m_style.fromFile = true;
            m_style.bold = false;
            m_style.italic = false;
            Reface();
            return next;
        }
        case 'p':
            ParagraphCode(Argument(i + 2, next));
            return next;
        case 'A':
        case 'T':
        case 'Q':
        case 'W':
        case 'X':
            // Alignment, tracking, slant, width and paragraph settings: their
            // arguments are read and left.
            Argument(i + 2, next);
            return next;
        default:
            // Not a code this reader knows: dropped, never shown.
            return next;
        }
    }

    // A paragraph code's settings, comma separated: x (none), i, l and r
    // indents, q with the alignment, t with the tab stops (the numbers after
    // it, each a stop).
    void ParagraphCode(const QString& argument)
    {
        bool tabs = false;
        // "xqc" and the like: the x leads the settings it holds.
        const QString settings = argument.startsWith(QLatin1Char('x'), Qt::CaseInsensitive) ? argument.mid(1) : argument;
        for (const QString& item : settings.split(QLatin1Char(','))) {
            const QString part = item.trimmed();
            if (part.isEmpty())
                continue;
            bool bare = false;
            const double stop = part.toDouble(&bare);
            if (bare) {
                if (tabs && std::isfinite(stop) && stop > 0.0)
                    m_paragraph.tabs.push_back(stop);
                continue;
            }
            tabs = false;
            const QChar key = part.at(0).toLower();
            bool ok = false;
            const double value = part.mid(1).toDouble(&ok);
            const bool number = ok && std::isfinite(value);
            if (key == QLatin1Char('t')) {
                tabs = true;
                m_paragraph.tabs.clear();
                if (number && value > 0.0)
                    m_paragraph.tabs.push_back(value);
            } else if (key == QLatin1Char('q') && part.size() > 1) {
                const char align = char(part.at(1).toLower().toLatin1());
                if (align == 'l' || align == 'c' || align == 'r' || align == 'j' || align == 'd')
                    m_paragraph.align = align;
                else if (align == '*')
                    m_paragraph.align = 0;
            } else if (key == QLatin1Char('i') && number) {
                m_paragraph.first = value;
            } else if (key == QLatin1Char('l') && number) {
                m_paragraph.left = value;
            } else if (key == QLatin1Char('r') && number) {
                m_paragraph.right = value;
            }
        }
    }

    void Character(QChar c)
    {
        if (m_word && !m_atoms.empty() && m_atoms.back().kind == kWord && Same(m_atoms.back().style)) {
            m_atoms.back().text += c;
            return;
        }
        Atom atom;
        atom.kind = kWord;
        atom.text = QString(c);
        atom.style = m_style;
        m_atoms.push_back(atom);
        m_word = true;
    }

    void Push(AtomKind kind)
    {
        Atom atom;
        atom.kind = kind;
        atom.style = m_style;
        atom.paragraph = m_paragraph;
        m_atoms.push_back(atom);
        m_word = false;
    }

    // The face of the font the style names; a font code without a name
    // keeps the text's own face, made bold or italic as asked (a shape
    // font's face stays itself: it has no bold or italic).
    void Reface()
    {
        if (m_style.font.isEmpty())
            m_style.face = (m_style.bold || m_style.italic) && !CHmTextShape::IsStroked(m_face)
                ? CHmTextShape::FaceOfFamily(CHmTextShape::FamilyOf(m_face), m_style.bold, m_style.italic)
                : m_face;
        else if (m_style.fromFile)
            m_style.face = CHmTextShape::FaceOfFile(m_style.font, m_style.bold, m_style.italic);
        else
            m_style.face = CHmTextShape::FaceOfFamily(m_style.font, m_style.bold, m_style.italic);
    }

    bool Same(const Style& other) const
    {
        return other.height == m_style.height && other.colour == m_style.colour
            && other.trueColour == m_style.trueColour && other.underline == m_style.underline
            && other.overline == m_style.overline && other.bold == m_style.bold && other.italic == m_style.italic
            && other.face == m_style.face;
    }

    const QString& m_s;
    const uint16_t m_face;
    Style m_style;
    std::vector<Style> m_saved;
    std::vector<Atom> m_atoms;
    // Paragraph settings hold from where they are given to the next that
    // changes them, whatever groups close between.
    Paragraph m_paragraph;
    bool m_word = false;
};

CHmMTextLayout::Run runOf(const QString& text, const Style& style, double x, double y, double height)
{
    CHmMTextLayout::Run run;
    run.text = text;
    run.x = x;
    run.y = y;
    run.height = height;
    run.colour = style.colour;
    run.trueColour = style.trueColour;
    run.underline = style.underline;
    run.overline = style.overline;
    run.bold = style.bold;
    run.italic = style.italic;
    run.face = style.face;
    run.width = CHmTextShape::Advance(text, style.face) * height;
    return run;
}

struct Line
{
    std::vector<CHmMTextLayout::Run> runs; // x from the line's start, y 0
    std::vector<int> gaps; // for each run, the spaces before it on the line
    double width = 0.0;
    double height = 0.0;
    double indent = 0.0;    // from the column's left edge
    double room = 0.0;      // the width the line may fill (0: unbounded)
    Paragraph paragraph;
    bool last = false;      // the last line of its paragraph
    bool columnBreak = false; // the text goes on in the next column
};

// The width of a word (atoms between spaces) from atom i; next: the atom
// after it.
double wordWidth(const std::vector<Atom>& atoms, size_t i, size_t& next)
{
    double width = 0.0;
    for (next = i; next < atoms.size() && (atoms[next].kind == kWord || atoms[next].kind == kStack); ++next) {
        const Atom& atom = atoms[next];
        if (atom.kind == kWord)
            width += CHmTextShape::Advance(atom.text, atom.style.face) * atom.style.height;
        else if (atom.stacking == QLatin1Char('#'))
            width += (CHmTextShape::Advance(atom.text, atom.style.face)
                      + CHmTextShape::Advance(atom.lower, atom.style.face))
                   * atom.style.height;
        else
            width += std::max(CHmTextShape::Advance(atom.text, atom.style.face),
                              CHmTextShape::Advance(atom.lower, atom.style.face))
                   * atom.style.height;
    }
    return width;
}

} // namespace

std::vector<CHmMTextLayout::Run> CHmMTextLayout::Layout(const QString& contents, double height, double boxWidth,
                                                         int attachment, double spacing, Box* box,
                                                         const Columns* columns, std::vector<Box>* columnBoxes,
                                                         uint16_t face)
{
    const std::vector<Atom> atoms = Parser(contents, height, face).Atoms();
    const bool columned = columns && (columns->count > 1 || (columns->count == 0 && !columns->heights.empty()))
                        && columns->width > 0.0 && std::isfinite(columns->width);
    // The width lines wrap to: a column's, else the text's.
    const double wrap = columned ? columns->width : boxWidth > 0.0 && std::isfinite(boxWidth) ? boxWidth : 0.0;
    // Each atom's paragraph settings: those its paragraph ends with.
    std::vector<Paragraph> settings(atoms.size());
    {
        size_t from = 0;
        for (size_t i = 0; i < atoms.size(); ++i)
            if (atoms[i].kind == kBreak || atoms[i].kind == kColumn || atoms[i].kind == kEnd) {
                for (size_t k = from; k <= i; ++k)
                    settings[k] = atoms[i].paragraph;
                from = i + 1;
            }
    }
    std::vector<Line> lines;
    const auto newLine = [&](size_t atom, bool firstOfParagraph) {
        Line line;
        line.paragraph = atom < settings.size() ? settings[atom] : Paragraph();
        const Paragraph& p = line.paragraph;
        line.indent = (p.left + (firstOfParagraph ? p.first : 0.0)) * height;
        if (wrap > 0.0)
            line.room = std::max(wrap - line.indent - p.right * height, 0.0);
        lines.push_back(line);
    };
    newLine(0, true);
    double pendingSpace = 0.0;
    bool tabbed = false; // the space pending is a tab's
    int gaps = 0;
    for (size_t i = 0; i < atoms.size();) {
        const Atom& atom = atoms[i];
        if (atom.kind == kEnd) {
            lines.back().last = true;
            break;
        }
        if (atom.kind == kBreak || atom.kind == kColumn) {
            lines.back().last = true;
            lines.back().columnBreak = atom.kind == kColumn && columned;
            newLine(i + 1, true);
            pendingSpace = 0.0;
            tabbed = false;
            gaps = 0;
            ++i;
            continue;
        }
        if (atom.kind == kSpace) {
            pendingSpace += CHmTextShape::Advance(QStringLiteral(" "), atom.style.face) * atom.style.height;
            ++i;
            continue;
        }
        if (atom.kind == kTab) {
            // On to the next tab stop after where the line has come to: the
            // paragraph's own, then one every four heights.
            const Line& line = lines.back();
            const double from = line.indent + line.width + pendingSpace;
            const std::vector<double>& stops = settings[i].tabs;
            double to = 0.0;
            for (double stop : stops)
                if (stop * height > from + 1e-9) {
                    to = stop * height;
                    break;
                }
            if (to <= 0.0)
                to = (std::floor(from / (4.0 * height) + 1e-9) + 1.0) * 4.0 * height;
            pendingSpace = to - line.indent - line.width;
            tabbed = true;
            ++i;
            continue;
        }
        size_t next = i;
        const double width = wordWidth(atoms, i, next);
        // A word that does not fit starts a new line, unless it is the
        // line's first.
        if (lines.back().room > 0.0 && !lines.back().runs.empty()
            && lines.back().width + pendingSpace + width > lines.back().room * (1.0 + 1e-9)) {
            newLine(i, false);
            pendingSpace = 0.0;
            tabbed = false;
            gaps = 0;
        }
        Line& target = lines.back();
        if (!target.runs.empty() && pendingSpace > 0.0)
            ++gaps;
        // Spaces before a line's first word go (where it wraps); a tab
        // stays.
        double x = target.runs.empty() && !tabbed ? 0.0 : target.width + pendingSpace;
        pendingSpace = 0.0;
        tabbed = false;
        for (size_t k = i; k < next; ++k) {
            const Atom& part = atoms[k];
            const double h = part.style.height;
            const bool stacked = part.kind == kStack && !part.stacking.isNull();
            const bool diagonal = stacked && part.stacking == QLatin1Char('#');
            target.height = std::max(target.height, h * (!stacked ? 1.0 : diagonal ? kDiagonalTop : kStackTop));
            if (!stacked) {
                // A word, or a stack with nothing to stack it at.
                Run run = runOf(part.text, part.style, x, 0.0, h);
                x += run.width;
                target.runs.push_back(run);
                continue;
            }
            if (diagonal) {
                // A diagonal fraction: the upper part high on the left, the
                // lower part on the baseline to its right, a thin slash
                // across both.
                Run upper = runOf(part.text, part.style, x, h * kDiagonalUpper, h);
                Run lower = runOf(part.lower, part.style, x + upper.width, 0.0, h);
                Run slash = runOf(QString(), part.style, x, h * 0.2, h * (kDiagonalTop - 0.55));
                slash.width = upper.width + lower.width;
                slash.slash = true;
                upper.underline = upper.overline = slash.underline = slash.overline = false;
                lower.underline = lower.overline = false;
                x = lower.x + lower.width;
                target.runs.push_back(upper);
                target.runs.push_back(slash);
                target.runs.push_back(lower);
                continue;
            }
            // A stack: its upper part over its lower, a bar between them for
            // a fraction.
            Run upper = runOf(part.text, part.style, x, h * kStackUpper, h);
            Run lower = runOf(part.lower, part.style, x, 0.0, h);
            const double width = std::max(upper.width, lower.width);
            upper.x += (width - upper.width) / 2.0;
            lower.x += (width - lower.width) / 2.0;
            upper.underline = upper.overline = lower.underline = lower.overline = false;
            target.runs.push_back(upper);
            target.runs.push_back(lower);
            if (part.stacking != QLatin1Char('^')) {
                // The bar: a run of no characters, underlined (a fifth of
                // its height under its baseline).
                Run bar = runOf(QString(), part.style, x, h * (kStackBar + 0.2), h);
                bar.width = width;
                bar.underline = true;
                bar.overline = false;
                target.runs.push_back(bar);
            }
            x += width;
        }
        target.gaps.resize(target.runs.size(), gaps);
        target.width = x;
        i = next;
    }

    // The lines flowed down the columns: each line's column and baseline
    // (from the column's top); an empty line keeps the text's height.
    // As many columns as the text fills where their count is open.
    const bool open = columned && columns->count == 0;
    const int first = columned ? std::clamp(columns->first, 0, 4095) : 0;
    int count = !columned ? 1 : open ? int(std::min<size_t>(lines.size() + size_t(first), 4096)) : columns->count;
    const auto columnHeight = [&](int c) {
        if (!columned || columns->heights.empty())
            return 0.0;
        const double h = columns->heights[std::min(size_t(c), columns->heights.size() - 1)];
        return h > 0.0 && std::isfinite(h) ? h : 0.0;
    };
    std::vector<int> columnOf(lines.size(), 0);
    std::vector<double> baselineOf(lines.size(), 0.0);
    std::vector<double> depth(size_t(count), 0.0);
    {
        int c = std::min(first, count - 1);
        bool top = true;
        double baseline = 0.0;
        for (size_t l = 0; l < lines.size(); ++l) {
            const double h = lines[l].height > 0.0 ? lines[l].height : height;
            double next = top ? -h : baseline - h * kPitch * std::max(0.25, spacing);
            // A line below the column's height goes on in the next column.
            const double limit = columnHeight(c);
            if (!top && limit > 0.0 && -next > limit * (1.0 + 1e-9) && c + 1 < count) {
                ++c;
                next = -h;
            }
            columnOf[l] = c;
            baselineOf[l] = next;
            baseline = next;
            top = false;
            depth[size_t(c)] = std::max(depth[size_t(c)], -next);
            if (lines[l].columnBreak && c + 1 < count) {
                ++c;
                top = true;
            }
        }
    }
    if (open) {
        while (count > 1 && depth[size_t(count - 1)] == 0.0)
            --count;
        depth.resize(size_t(count));
    }
    double widest = 0.0;
    for (const Line& line : lines)
        widest = std::max(widest, line.indent + line.width + line.paragraph.right * height);
    const double columnWidth = columned ? columns->width : wrap > 0.0 ? wrap : widest;
    const double pitch = columned ? columns->width + std::max(columns->gutter, 0.0) : 0.0;
    const double totalWidth = columnWidth + pitch * (count - 1);
    const double total = *std::max_element(depth.begin(), depth.end());

    const int point = attachment >= 1 && attachment <= 9 ? attachment : 1;
    const int column = (point - 1) % 3; // 0 left, 1 centre, 2 right
    const int row = (point - 1) / 3;    // 0 top, 1 middle, 2 bottom
    const double shiftY = row == 1 ? total / 2.0 : row == 2 ? total : 0.0;
    const double left = column == 1 ? -totalWidth / 2.0 : column == 2 ? -totalWidth : 0.0;
    const char byAttachment = column == 1 ? 'c' : column == 2 ? 'r' : 'l';
    std::vector<Run> runs;
    double inkLeft = std::numeric_limits<double>::infinity();
    double inkRight = -std::numeric_limits<double>::infinity();
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const char align = line.paragraph.align ? line.paragraph.align : byAttachment;
        const double room = line.room > 0.0 ? line.room : columnWidth - line.indent - line.paragraph.right * height;
        const double spare = std::max(room - line.width, 0.0);
        double shiftX = left + pitch * columnOf[l] + line.indent;
        double stretch = 0.0;
        if (align == 'c')
            shiftX += spare / 2.0;
        else if (align == 'r')
            shiftX += spare;
        else if ((align == 'j' || align == 'd') && !line.last && !line.gaps.empty() && line.gaps.back() > 0)
            stretch = spare / line.gaps.back();
        for (size_t k = 0; k < line.runs.size(); ++k) {
            Run run = line.runs[k];
            run.x += shiftX + stretch * line.gaps[k];
            run.y += baselineOf[l] + shiftY;
            runs.push_back(run);
        }
        if (!line.runs.empty()) {
            inkLeft = std::min(inkLeft, shiftX);
            inkRight = std::max(inkRight, shiftX + line.width + (stretch > 0.0 ? spare : 0.0));
        }
    }
    if (box) {
        if (!(inkLeft <= inkRight)) {
            inkLeft = left;
            inkRight = left;
        }
        box->left = columned ? left : inkLeft;
        box->right = columned ? left + totalWidth : inkRight;
        box->top = shiftY;
        box->bottom = shiftY - total;
    }
    if (columnBoxes) {
        columnBoxes->clear();
        for (int c = 0; c < count; ++c) {
            Box b;
            b.left = left + pitch * c;
            b.right = b.left + columnWidth;
            b.top = shiftY;
            const double fixed = columnHeight(c);
            b.bottom = shiftY - (fixed > 0.0 ? std::max(fixed, depth[size_t(c)]) : depth[size_t(c)]);
            columnBoxes->push_back(b);
        }
    }
    return runs;
}
