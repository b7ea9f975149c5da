#pragma once

// The kernel's string: UTF-16 text held in a QString, converted to and from
// QString and the drawing library's OdString at the borders. 8-bit text is
// UTF-8 throughout (there is no other code page here).
//
// Callers written against the kernel use both the capitalised operations
// (IsEmpty, Find, MakeUpper) and the lower-case ones of the drawing library's
// style (find, makeUpper, equalNoCase); both spellings are offered and behave
// alike.

#include "drawing/OdString.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <cstdarg>
#include <string>
#include <vector>

class CHmString
{
public:
    CHmString() = default;
    CHmString(const QString& text) : m_text(text) {}
    CHmString(QString&& text) : m_text(std::move(text)) {}
    CHmString(QLatin1String text) : m_text(text) {}
    // UTF-8.
    CHmString(const char* text) : m_text(QString::fromUtf8(text)) {}
    CHmString(const char16_t* text) : m_text(QString::fromUtf16(text)) {}
    CHmString(const wchar_t* text) : m_text(text ? QString::fromWCharArray(text) : QString()) {}
    CHmString(const std::string& utf8) : m_text(QString::fromStdString(utf8)) {}
    CHmString(const std::wstring& text) : m_text(QString::fromStdWString(text)) {}
    explicit CHmString(QChar ch, int count = 1) : m_text(count, ch) {}
    CHmString(const OdString& text) : m_text(text.qString()) {}

    // Conversions at the borders.
    operator QString() const { return m_text; }
    operator OdString() const { return OdString(m_text); }
    const QString& qstring() const { return m_text; }
    QString& qstring() { return m_text; }
    OdString toOdString() const { return OdString(m_text); }
    std::wstring toStdWString() const { return m_text.toStdWString(); }
    // The UTF-16 buffer, zero-terminated; valid until the string changes.
    const OdChar* utf16() const { return reinterpret_cast<const OdChar*>(m_text.utf16()); }

    // 8-bit forms. The returned bytes end with a zero and convert to const char*.
    QByteArray toUtf8() const { return m_text.toUtf8(); }
    QByteArray ansi_str() const { return m_text.toUtf8(); }
    std::string toStdString() const { return m_text.toStdString(); }
    static CHmString fromUtf8(const char* text, int length = -1) { return QString::fromUtf8(text, length); }
    static CHmString fromUtf8(const QByteArray& text) { return QString::fromUtf8(text); }
    static CHmString fromAnsi(const char* text, int length = -1) { return fromUtf8(text, length); }
    // Text in a named encoding ("UTF-8", "ISO-8859-1", "UTF-16LE", ...); an
    // unknown encoding decodes as UTF-8.
    static CHmString fromEncoded(const QByteArray& bytes, const char* encoding);
    QByteArray toEncoded(const char* encoding) const;

    // Size and characters.
    bool isEmpty() const { return m_text.isEmpty(); }
    bool IsEmpty() const { return isEmpty(); }
    int getLength() const { return int(m_text.size()); }
    int GetLength() const { return getLength(); }
    CHmString& empty() { m_text.clear(); return *this; }
    void Empty() { m_text.clear(); }
    QChar getAt(int index) const { return m_text.at(index); }
    QChar GetAt(int index) const { return getAt(index); }
    void setAt(int index, QChar ch) { m_text[index] = ch; }
    void SetAt(int index, QChar ch) { setAt(index, ch); }
    QChar operator[](int index) const { return m_text.at(index); }

    // Ordinal comparison of UTF-16 code units: <0, 0 or >0.
    int compare(const CHmString& other) const;
    int Compare(const CHmString& other) const { return compare(other); }
    // Comparison with case folded.
    int compareNoCase(const CHmString& other) const;
    int CompareNoCase(const CHmString& other) const { return compareNoCase(other); }
    int iCompare(const CHmString& other) const { return compareNoCase(other); }
    bool equalNoCase(const CHmString& other) const { return compareNoCase(other) == 0; }
    bool EqualNoCase(const CHmString& other) const { return equalNoCase(other); }

    // Index of the first occurrence at or after start, or -1.
    int find(const CHmString& what, int start = 0) const;
    int find(QChar ch, int start = 0) const;
    int Find(const CHmString& what, int start = 0) const { return find(what, start); }
    int Find(QChar ch, int start = 0) const { return find(ch, start); }
    int reverseFind(QChar ch) const { return int(m_text.lastIndexOf(ch)); }
    int ReverseFind(QChar ch) const { return reverseFind(ch); }
    int findOneOf(const CHmString& chars) const;
    int FindOneOf(const CHmString& chars) const { return findOneOf(chars); }
    bool contains(const CHmString& what) const { return m_text.contains(what.m_text); }

    // Replace every occurrence; returns how many were replaced. An empty
    // pattern replaces nothing.
    int replace(const CHmString& from, const CHmString& to);
    int replace(QChar from, QChar to);
    int Replace(const CHmString& from, const CHmString& to) { return replace(from, to); }
    int Replace(QChar from, QChar to) { return replace(from, to); }
    // Removes every occurrence of the character; returns how many.
    int remove(QChar ch);
    int Remove(QChar ch) { return remove(ch); }
    CHmString& insert(int index, const CHmString& text);
    int Insert(int index, const CHmString& text) { insert(index, text); return getLength(); }
    CHmString& deleteChars(int index, int count = 1);
    int Delete(int index, int count = 1) { deleteChars(index, count); return getLength(); }

    // Pieces; counts and positions outside the text are clamped.
    CHmString left(int count) const;
    CHmString right(int count) const;
    CHmString mid(int start, int count = -1) const;
    CHmString Left(int count) const { return left(count); }
    CHmString Right(int count) const { return right(count); }
    CHmString Mid(int start, int count = -1) const { return mid(start, count); }
    // Split at the separator; runs of separators give no empty pieces.
    std::vector<CHmString> SplitW(QChar separator = QLatin1Char(' ')) const;

    CHmString& makeUpper() { m_text = m_text.toUpper(); return *this; }
    CHmString& makeLower() { m_text = m_text.toLower(); return *this; }
    CHmString& MakeUpper() { return makeUpper(); }
    CHmString& MakeLower() { return makeLower(); }
    CHmString& makeReverse();
    CHmString& MakeReverse() { return makeReverse(); }

    // White space (or the given characters) removed at one or both ends.
    CHmString& trimLeft();
    CHmString& trimRight();
    CHmString& trimLeft(const CHmString& chars);
    CHmString& trimRight(const CHmString& chars);
    CHmString& trim() { return trimRight().trimLeft(); }
    CHmString& TrimLeft() { return trimLeft(); }
    CHmString& TrimRight() { return trimRight(); }
    CHmString& TrimLeft(const CHmString& chars) { return trimLeft(chars); }
    CHmString& TrimRight(const CHmString& chars) { return trimRight(chars); }
    CHmString& Trim() { return trim(); }

    // printf-style formatting with the drawing library's rules (OdString.h):
    // %s and %hs take UTF-8 char*, %ls and %S take const OdChar* (pass
    // utf16() or OdString::c_str()), whatever the width of the format.
    CHmString& format(const char* fmt, ...);
    CHmString& format(const wchar_t* fmt, ...);
    CHmString& format(const OdChar* fmt, ...);
    CHmString& vformat(const char* fmt, va_list args);
    CHmString& vformat(const wchar_t* fmt, va_list args);
    CHmString& vformat(const OdChar* fmt, va_list args);
    CHmString& Format(const char* fmt, ...);
    CHmString& Format(const wchar_t* fmt, ...);
    static CHmString formatted(const char* fmt, ...);

    CHmString& operator+=(const CHmString& other) { m_text += other.m_text; return *this; }
    CHmString& operator+=(const QString& other) { m_text += other; return *this; }
    CHmString& operator+=(const char* other) { m_text += QString::fromUtf8(other); return *this; }
    CHmString& operator+=(const OdString& other) { m_text += other.qString(); return *this; }
    CHmString& operator+=(QChar ch) { m_text += ch; return *this; }

    friend CHmString operator+(const CHmString& a, const CHmString& b) { return CHmString(a.m_text + b.m_text); }
    friend CHmString operator+(const CHmString& a, const QString& b) { return CHmString(a.m_text + b); }
    friend CHmString operator+(const QString& a, const CHmString& b) { return CHmString(a + b.m_text); }
    friend CHmString operator+(const CHmString& a, const char* b) { return CHmString(a.m_text + QString::fromUtf8(b)); }
    friend CHmString operator+(const char* a, const CHmString& b) { return CHmString(QString::fromUtf8(a) + b.m_text); }
    friend CHmString operator+(const CHmString& a, QChar b) { return CHmString(a.m_text + b); }

    friend bool operator==(const CHmString& a, const CHmString& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const CHmString& a, const CHmString& b) { return a.m_text != b.m_text; }
    friend bool operator==(const CHmString& a, const QString& b) { return a.m_text == b; }
    friend bool operator!=(const CHmString& a, const QString& b) { return a.m_text != b; }
    friend bool operator==(const QString& a, const CHmString& b) { return a == b.m_text; }
    friend bool operator!=(const QString& a, const CHmString& b) { return a != b.m_text; }
    friend bool operator==(const CHmString& a, const char* b) { return a.m_text == QString::fromUtf8(b); }
    friend bool operator!=(const CHmString& a, const char* b) { return !(a == b); }
    friend bool operator==(const char* a, const CHmString& b) { return b == a; }
    friend bool operator!=(const char* a, const CHmString& b) { return !(b == a); }
    // Both strings convert to each other; these keep mixed uses unambiguous.
    friend bool operator==(const CHmString& a, const OdString& b) { return a.m_text == b.qString(); }
    friend bool operator!=(const CHmString& a, const OdString& b) { return a.m_text != b.qString(); }
    friend bool operator==(const OdString& a, const CHmString& b) { return a.qString() == b.m_text; }
    friend bool operator!=(const OdString& a, const CHmString& b) { return a.qString() != b.m_text; }
    friend CHmString operator+(const CHmString& a, const OdString& b) { return CHmString(a.m_text + b.qString()); }
    friend CHmString operator+(const OdString& a, const CHmString& b) { return CHmString(a.qString() + b.m_text); }
    friend bool operator<(const CHmString& a, const CHmString& b) { return a.compare(b) < 0; }
    friend bool operator>(const CHmString& a, const CHmString& b) { return a.compare(b) > 0; }
    friend bool operator<=(const CHmString& a, const CHmString& b) { return a.compare(b) <= 0; }
    friend bool operator>=(const CHmString& a, const CHmString& b) { return a.compare(b) >= 0; }

private:
    QString m_text;
};

inline size_t qHash(const CHmString& text, size_t seed = 0) noexcept
{
    return qHash(text.qstring(), seed);
}

namespace std {
template <>
struct hash<CHmString>
{
    size_t operator()(const CHmString& text) const noexcept { return qHash(text.qstring()); }
};
} // namespace std
