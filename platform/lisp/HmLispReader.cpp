/*
 * Turns LISP source into values by recursive descent over one string and one forward-moving
 * position, m_pos. Next skips blanks and hands over to Read, which picks a branch by the first
 * character; ReadList and the quote branch call Read again for what is nested inside them. Reading
 * methods leave m_pos just past the text they consumed, so repeated calls to Next walk the whole
 * source. Syntax errors leave through Fail.
 */
#include "lisp/HmLispReader.h"

#include "lisp/HmLispInterpreter.h"

#include <cmath>

namespace HmLisp {

namespace {

// The characters that end an atom. The dot and "#" are not among them, so 1.5 and a#b stay whole
// tokens.
bool IsDelimiter(QChar c)
{
    return c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\'')
           || c == QLatin1Char('"') || c == QLatin1Char(';');
}

// A number in the reader's forms, or false.
bool ParseNumber(const QString& token, Value& value)
{
    int i = 0;
    const int n = int(token.size());
    if (i < n && (token[i] == QLatin1Char('+') || token[i] == QLatin1Char('-')))
        ++i;
    int digits = 0, fraction = 0;
    bool dot = false, exponent = false;
    for (; i < n && token[i].isDigit(); ++i)
        ++digits;
    if (i < n && token[i] == QLatin1Char('.')) {
        dot = true;
        for (++i; i < n && token[i].isDigit(); ++i)
            ++fraction;
    }
    // Without a digit before the exponent the token is no number, which keeps "+", "-" and "."
    // readable as symbols.
    if (digits + fraction == 0)
        return false;
    if (i < n && (token[i] == QLatin1Char('e') || token[i] == QLatin1Char('E'))) {
        exponent = true;
        ++i;
        if (i < n && (token[i] == QLatin1Char('+') || token[i] == QLatin1Char('-')))
            ++i;
        int expDigits = 0;
        for (; i < n && token[i].isDigit(); ++i)
            ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // Leftover characters make it a symbol: "1+" stops after the 1 and is refused.
    if (i != n)
        return false;
    if (!dot && !exponent) {
        bool ok = false;
        const qlonglong whole = token.toLongLong(&ok);
        // 2147483648 fits a qlonglong but not 32 bits, so it falls through and is read as a real.
        if (ok && whole >= INT32_MIN && whole <= INT32_MAX) {
            value = MakeInt(int32_t(whole));
            return true;
        }
    }
    bool ok = false;
    const double real = token.toDouble(&ok);
    if (!ok && !std::isinf(real))
        return false;
    value = MakeReal(real);
    return true;
}

// The end of a block comment that begins at open (";|" or "#|"); -1 when unended.
int BlockCommentEnd(const QString& text, int open)
{
    // The search starts after both opening characters, so the bar in ";|;" is not taken for part
    // of the closing mark.
    const QString close = text.at(open) == QLatin1Char(';') ? QStringLiteral("|;") : QStringLiteral("|#");
    const int end = int(text.indexOf(close, open + 2));
    return end < 0 ? -1 : end + 2;
}

} // namespace

void Reader::SkipBlanks()
{
    while (!AtEnd()) {
        const QChar c = Peek();
        if (c.isSpace()) {
            ++m_pos;
        } else if ((c == QLatin1Char(';') || c == QLatin1Char('#')) && m_pos + 1 < m_text.size()
                   && m_text.at(m_pos + 1) == QLatin1Char('|')) {
            const int end = BlockCommentEnd(m_text, m_pos);
            // An unended block comment swallows the rest of the text, and Next then reports the
            // end instead of an error.
            m_pos = end < 0 ? int(m_text.size()) : end;
        } else if (c == QLatin1Char(';')) {
            while (!AtEnd() && Peek() != QLatin1Char('\n'))
                ++m_pos;
        } else {
            return;
        }
    }
}

bool Reader::Next(Value& form)
{
    SkipBlanks();
    if (AtEnd())
        return false;
    form = Read(0);
    return true;
}

Value Reader::Read(int depth)
{
    // Depth grows by one for each nested list or quote, which bounds the recursion on hostile or
    // broken nesting.
    if (depth > Interpreter::kMaxDepth)
        Fail(Tr("malformed list on input"));
    SkipBlanks();
    if (AtEnd())
        Fail(Tr("malformed list on input"));
    const QChar c = Peek();
    if (c == QLatin1Char('(')) {
        ++m_pos;
        return ReadList(depth + 1);
    }
    if (c == QLatin1Char(')')) {
        ++m_pos;
        Fail(Tr("extra right paren on input"));
    }
    if (c == QLatin1Char('\'')) {
        ++m_pos;
        SkipBlanks();
        if (AtEnd())
            Fail(Tr("malformed list on input"));
        // 'x becomes the two-item list (QUOTE x); ''x nests one such list in another.
        return List({m_lisp.Sym(QStringLiteral("QUOTE")), Read(depth + 1)});
    }
    if (c == QLatin1Char('"'))
        return ReadString();
    return ReadAtom();
}

Value Reader::ReadList(int depth)
{
    Args items;
    Value tail;
    for (;;) {
        SkipBlanks();
        if (AtEnd())
            Fail(Tr("malformed list on input"));
        if (Peek() == QLatin1Char(')')) {
            ++m_pos;
            break;
        }
        // A lone "." between the last item and the end makes a dotted pair.
        if (Peek() == QLatin1Char('.') && !items.empty()
            && (m_pos + 1 >= m_text.size() || IsDelimiter(m_text.at(m_pos + 1)))) {
            // The delimiter test above keeps (1 .5) a list of two numbers, while (1 . 5) is a
            // pair. One form may follow the dot, then the closing paren must come.
            ++m_pos;
            tail = Read(depth);
            SkipBlanks();
            if (AtEnd() || Peek() != QLatin1Char(')'))
                Fail(Tr("bad dotted pair on input"));
            ++m_pos;
            break;
        }
        items.push_back(Read(depth));
    }
    // Built from the back so that each cell gets its finished tail: (1 2 . 3) becomes Cons(1,
    // Cons(2, 3)). With no items and no tail the result is null, so () reads as nil.
    Value list = tail;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        list = Cons(*it, list);
    return list;
}

Value Reader::ReadString()
{
    ++m_pos; // the opening quote
    QString text;
    while (!AtEnd()) {
        QChar c = m_text.at(m_pos++);
        if (c == QLatin1Char('"'))
            return MakeString(text);
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (AtEnd())
            break;
        c = m_text.at(m_pos++);
        switch (c.unicode()) {
        case 'n': text += QLatin1Char('\n'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'e': text += QChar(27); break;
        default:
            if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
                int code = c.unicode() - '0';
                // At most two more octal digits join the first: \101 gives 1, then 8, then 65, the
                // letter A.
                for (int k = 0; k < 2 && !AtEnd() && Peek() >= QLatin1Char('0') && Peek() <= QLatin1Char('7'); ++k)
                    code = code * 8 + (m_text.at(m_pos++).unicode() - '0');
                text += QChar(code);
            } else {
                text += c; // \\ \" and any other character stand for themselves
            }
        }
    }
    Fail(Tr("malformed string on input"));
}

Value Reader::ReadAtom()
{
    // Read has already dealt with blanks, parens, quotes and comments, so at least one character
    // is consumed here and the reader moves forward.
    const int start = m_pos;
    while (!AtEnd() && !IsDelimiter(Peek()))
        ++m_pos;
    const QString token = m_text.mid(start, m_pos - start);
    Value number;
    if (ParseNumber(token, number))
        return number;
    // Numbers are tried first, then case is folded, so foo and FOO give one symbol. NIL becomes
    // the null value and never reaches the symbol table from here.
    const QString name = token.toUpper();
    if (name == QLatin1String("NIL"))
        return Value();
    return m_lisp.Sym(name);
}

} // namespace HmLisp
