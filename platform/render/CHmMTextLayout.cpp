#include "render/CHmMTextLayout.h"

#include "render/CHmTextShape.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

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
};

enum AtomKind { kWord, kSpace, kBreak, kStack };

struct Atom
{
    AtomKind kind = kWord;
    QString text;
    QString lower; // a stack's lower part
    QChar stacking; // '/', '#' or '^'
    Style style;
};

// Lines are this many heights apart at spacing 1.
constexpr double kPitch = 5.0 / 3.0;
// A stack's parts against the text's height.
constexpr double kStackHeight = 0.7;

class Parser
{
public:
    Parser(const QString& contents, double height) : m_s(contents)
    {
        m_style.height = height;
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
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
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
        case 'N':
            Push(kBreak);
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
            // A font by name with its bold (b1) and italic (i1) settings;
            // the one face draws it, made heavier or slanted as they ask.
            const QStringList parts = Argument(i + 2, next).split(QLatin1Char('|'));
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
            return next;
        }
        case 'F':
        case 'A':
        case 'T':
        case 'Q':
        case 'W':
        case 'p':
        case 'X':
            // Font, alignment, tracking, slant, width and paragraph settings:
            // their arguments are read and left, the one face draws it all.
            Argument(i + 2, next);
            return next;
        default:
            // Not a code this reader knows: dropped, never shown.
            return next;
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
        m_atoms.push_back(atom);
        m_word = false;
    }

    bool Same(const Style& other) const
    {
        return other.height == m_style.height && other.colour == m_style.colour
            && other.trueColour == m_style.trueColour && other.underline == m_style.underline
            && other.overline == m_style.overline && other.bold == m_style.bold && other.italic == m_style.italic;
    }

    const QString& m_s;
    Style m_style;
    std::vector<Style> m_saved;
    std::vector<Atom> m_atoms;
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
    run.width = CHmTextShape::Advance(text) * height;
    return run;
}

struct Line
{
    std::vector<CHmMTextLayout::Run> runs; // x from the line's start, y 0
    double width = 0.0;
    double height = 0.0;
};

// The width of a word (atoms between spaces) from atom i; next: the atom
// after it.
double wordWidth(const std::vector<Atom>& atoms, size_t i, size_t& next)
{
    double width = 0.0;
    for (next = i; next < atoms.size() && (atoms[next].kind == kWord || atoms[next].kind == kStack); ++next) {
        const Atom& atom = atoms[next];
        if (atom.kind == kWord)
            width += CHmTextShape::Advance(atom.text) * atom.style.height;
        else if (atom.stacking == QLatin1Char('#'))
            width += (CHmTextShape::Advance(atom.text) + CHmTextShape::Advance(atom.lower)) * atom.style.height
                    * kStackHeight
                + CHmTextShape::Advance(QStringLiteral("/")) * atom.style.height;
        else
            width += std::max(CHmTextShape::Advance(atom.text), CHmTextShape::Advance(atom.lower)) * atom.style.height
                * kStackHeight;
    }
    return width;
}

} // namespace

std::vector<CHmMTextLayout::Run> CHmMTextLayout::Layout(const QString& contents, double height, double boxWidth,
                                                         int attachment, double spacing, Box* box)
{
    const std::vector<Atom> atoms = Parser(contents, height).Atoms();
    std::vector<Line> lines(1);
    double pendingSpace = 0.0;
    for (size_t i = 0; i < atoms.size();) {
        const Atom& atom = atoms[i];
        Line& line = lines.back();
        if (atom.kind == kBreak) {
            lines.emplace_back();
            pendingSpace = 0.0;
            ++i;
            continue;
        }
        if (atom.kind == kSpace) {
            pendingSpace += CHmTextShape::Advance(QStringLiteral(" ")) * atom.style.height;
            ++i;
            continue;
        }
        size_t next = i;
        const double width = wordWidth(atoms, i, next);
        // A word that does not fit starts a new line, unless it is the
        // line's first.
        if (boxWidth > 0.0 && !line.runs.empty() && line.width + pendingSpace + width > boxWidth * (1.0 + 1e-9)) {
            lines.emplace_back();
            pendingSpace = 0.0;
        }
        Line& target = lines.back();
        double x = target.runs.empty() ? 0.0 : target.width + pendingSpace;
        pendingSpace = 0.0;
        for (size_t k = i; k < next; ++k) {
            const Atom& part = atoms[k];
            target.height = std::max(target.height, part.style.height);
            if (part.kind == kWord) {
                Run run = runOf(part.text, part.style, x, 0.0, part.style.height);
                x += run.width;
                target.runs.push_back(run);
                continue;
            }
            const double h = part.style.height * kStackHeight;
            if (part.stacking == QLatin1Char('#')) {
                // A diagonal fraction: the upper part high on the left, a
                // slash as tall as the text, the lower part on the baseline
                // to the right.
                Run upper = runOf(part.text, part.style, x, part.style.height - h, h);
                Run slash = runOf(QStringLiteral("/"), part.style, x + upper.width, 0.0, part.style.height);
                Run lower = runOf(part.lower, part.style, slash.x + slash.width, 0.0, h);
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
            Run upper = runOf(part.text, part.style, x, part.style.height * 0.55, h);
            Run lower = runOf(part.lower, part.style, x, -part.style.height * 0.3, h);
            const double width = std::max(upper.width, lower.width);
            upper.x += (width - upper.width) / 2.0;
            lower.x += (width - lower.width) / 2.0;
            upper.underline = upper.overline = lower.underline = lower.overline = false;
            target.runs.push_back(upper);
            if (!part.stacking.isNull()) {
                target.runs.push_back(lower);
                if (part.stacking != QLatin1Char('^')) {
                    // The bar: a run of no characters, underlined.
                    Run bar = runOf(QString(), part.style, x, part.style.height * 0.45 + 0.2 * h, h);
                    bar.width = width;
                    bar.underline = true;
                    bar.overline = false;
                    target.runs.push_back(bar);
                }
            }
            x += width;
        }
        target.width = x;
        i = next;
    }
    // Lines stand below each other from the top; an empty line keeps the
    // text's height.
    std::vector<Run> runs;
    double baseline = 0.0;
    double lastBaseline = 0.0;
    double widest = 0.0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const double h = lines[l].height > 0.0 ? lines[l].height : height;
        baseline = l == 0 ? -h : baseline - h * kPitch * std::max(0.25, spacing);
        lastBaseline = baseline;
        widest = std::max(widest, lines[l].width);
    }
    const int point = attachment >= 1 && attachment <= 9 ? attachment : 1;
    const int column = (point - 1) % 3; // 0 left, 1 centre, 2 right
    const int row = (point - 1) / 3;    // 0 top, 1 middle, 2 bottom
    const double total = -lastBaseline;
    const double shiftY = row == 1 ? total / 2.0 : row == 2 ? total : 0.0;
    baseline = 0.0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const double h = lines[l].height > 0.0 ? lines[l].height : height;
        baseline = l == 0 ? -h : baseline - h * kPitch * std::max(0.25, spacing);
        const double shiftX = column == 1 ? -lines[l].width / 2.0 : column == 2 ? -lines[l].width : 0.0;
        for (Run run : lines[l].runs) {
            run.x += shiftX;
            run.y += baseline + shiftY;
            runs.push_back(run);
        }
    }
    if (box) {
        const double left = column == 1 ? -widest / 2.0 : column == 2 ? -widest : 0.0;
        box->left = left;
        box->right = left + widest;
        box->top = shiftY;
        box->bottom = shiftY - total;
    }
    return runs;
}
