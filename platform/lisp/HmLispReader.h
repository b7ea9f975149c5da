#pragma once

// The reader: LISP source text to values, one expression at a time.
//
// Integers (32 bits; a larger one reads as a real), reals (1.5 .5 5. 1e3),
// strings in double quotes with the escapes \\ \" \n \r \t \e and \nnn
// (octal), symbols (read in upper case), 'x for (QUOTE x), lists and dotted
// pairs, and comments: ";" to the end of the line, ";| ... |;" and
// "#| ... |#" across lines. A syntax error raises HmLisp::Error.

#include "lisp/HmLispValue.h"

namespace HmLisp {

class Interpreter;

class Reader
{
public:
    Reader(Interpreter& lisp, const QString& text) : m_lisp(lisp), m_text(text) {}
    // The next expression; false at the end of the text.
    bool Next(Value& form);

private:
    void SkipBlanks();
    Value Read(int depth);
    Value ReadList(int depth);
    Value ReadString();
    Value ReadAtom();
    QChar Peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }
    bool AtEnd() const { return m_pos >= m_text.size(); }

    Interpreter& m_lisp;
    const QString m_text;
    int m_pos = 0;
};

} // namespace HmLisp
