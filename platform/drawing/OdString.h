#pragma once

// The drawing library's strings: OdString (UTF-16, shared with QString) and
// OdAnsiString (8-bit).
//
// OdString converts implicitly from and to QString, from UTF-16 (const OdChar*),
// from wchar_t text and from UTF-8 (const char*). 8-bit text in another code page
// is converted with the constructor that takes an OdCodePageId.
//
// format() follows printf on wide strings with these rules for text arguments:
// %ls and %S take a const OdChar* (pass OdString::c_str()), %s and %hs take a
// const char* in UTF-8. Integer lengths follow this platform (long is 64 bits).

#include "drawing/OdCodePage.h"
#include "drawing/OdTypes.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <cstdarg>
#include <functional>
#include <ostream>
#include <string>

class OdAnsiString;

class OdString
{
public:
    static const OdString kEmpty;

    OdString() = default;
    OdString(const OdString&) = default;
    OdString(OdString&&) noexcept = default;
    OdString(const QString& text) : m_str(text) {}
    OdString(QString&& text) noexcept : m_str(std::move(text)) {}
    OdString(const OdChar* text);
    OdString(const OdChar* text, int length);
    OdString(const wchar_t* text);
    OdString(const char* utf8);
    OdString(const char* text, OdCodePageId codePage);
    OdString(const char* text, int length, OdCodePageId codePage);
    OdString(const OdAnsiString& text);
    explicit OdString(OdChar ch, int repeat = 1);

    OdString& operator=(const OdString&) = default;
    OdString& operator=(OdString&&) noexcept = default;
    OdString& operator=(const QString& text) { m_str = text; return *this; }
    OdString& operator=(const OdChar* text) { return *this = OdString(text); }
    OdString& operator=(const wchar_t* text) { return *this = OdString(text); }
    OdString& operator=(const char* utf8) { return *this = OdString(utf8); }

    // Qt side.
    operator QString() const { return m_str; }
    const QString& qString() const { return m_str; }
    QString toQString() const { return m_str; }

    // The UTF-16 buffer, terminated by a zero unit; valid until the string changes.
    const OdChar* c_str() const { return reinterpret_cast<const OdChar*>(m_str.utf16()); }

    int getLength() const { return int(m_str.size()); }
    bool isEmpty() const { return m_str.isEmpty(); }
    OdString& empty() { m_str.clear(); return *this; }

    OdChar getAt(int index) const;
    void setAt(int index, OdChar ch);
    OdChar operator[](int index) const { return getAt(index); }

    // Comparison by UTF-16 code units: negative, zero or positive.
    int compare(const OdString& other) const;
    // Comparison ignoring case (full case folding).
    int iCompare(const OdString& other) const;

    OdString mid(int first) const;
    OdString mid(int first, int count) const;
    OdString left(int count) const;
    OdString right(int count) const;

    // Index of the first match at or after start, -1 when there is none.
    int find(OdChar ch, int start = 0) const;
    int find(const OdString& text, int start = 0) const;
    int reverseFind(OdChar ch) const;
    int findOneOf(const OdString& characters) const;

    // Each returns the number of replacements or removals made.
    int replace(OdChar oldChar, OdChar newChar);
    int replace(const OdString& oldText, const OdString& newText);
    int remove(OdChar ch);

    // Each returns the new length.
    int insert(int index, OdChar ch);
    int insert(int index, const OdString& text);
    int deleteChars(int index, int count = 1);

    OdString& makeUpper();
    OdString& makeLower();
    OdString& makeReverse();
    OdString& trimLeft();
    OdString& trimLeft(OdChar ch);
    OdString& trimLeft(const OdString& characters);
    OdString& trimRight();
    OdString& trimRight(OdChar ch);
    OdString& trimRight(const OdString& characters);

    // printf-style; replaces the content and returns this string.
    OdString& format(const OdChar* formatText, ...);
    OdString& format(const wchar_t* formatText, ...);
    OdString& format(const char* formatText, ...);
    OdString& formatV(const OdChar* formatText, va_list args);
    OdString& formatV(const char* formatText, va_list args);

    // 8-bit forms.
    QByteArray toUtf8() const { return m_str.toUtf8(); }
    std::string toStdString() const { return m_str.toStdString(); }
    OdAnsiString toAnsiString(OdCodePageId codePage = CP_UTF_8) const;

    OdString& operator+=(const OdString& text) { m_str += text.m_str; return *this; }
    OdString& operator+=(const OdChar* text) { return *this += OdString(text); }
    OdString& operator+=(const wchar_t* text) { return *this += OdString(text); }
    OdString& operator+=(const char* utf8) { return *this += OdString(utf8); }
    OdString& operator+=(const QString& text) { m_str += text; return *this; }
    OdString& operator+=(OdChar ch) { m_str += QChar(ch); return *this; }

    size_t hash() const { return qHash(m_str); }

private:
    QString m_str;
};

// Comparisons. The QString and 8-bit overloads are spelled out because both
// QString and OdString convert to each other; without them mixed comparisons
// would be ambiguous.
inline bool operator==(const OdString& a, const OdString& b) { return a.qString() == b.qString(); }
inline bool operator!=(const OdString& a, const OdString& b) { return !(a == b); }
inline bool operator<(const OdString& a, const OdString& b) { return a.compare(b) < 0; }
inline bool operator>(const OdString& a, const OdString& b) { return a.compare(b) > 0; }
inline bool operator<=(const OdString& a, const OdString& b) { return a.compare(b) <= 0; }
inline bool operator>=(const OdString& a, const OdString& b) { return a.compare(b) >= 0; }

#define OD_STRING_MIXED_COMPARISONS(Other)                                                         \
    inline bool operator==(const OdString& a, Other b) { return a == OdString(b); }                \
    inline bool operator==(Other a, const OdString& b) { return OdString(a) == b; }                \
    inline bool operator!=(const OdString& a, Other b) { return !(a == OdString(b)); }             \
    inline bool operator!=(Other a, const OdString& b) { return !(OdString(a) == b); }             \
    inline bool operator<(const OdString& a, Other b) { return a < OdString(b); }                  \
    inline bool operator<(Other a, const OdString& b) { return OdString(a) < b; }
OD_STRING_MIXED_COMPARISONS(const QString&)
OD_STRING_MIXED_COMPARISONS(const OdChar*)
OD_STRING_MIXED_COMPARISONS(const wchar_t*)
OD_STRING_MIXED_COMPARISONS(const char*)
#undef OD_STRING_MIXED_COMPARISONS

inline OdString operator+(const OdString& a, const OdString& b) { return OdString(a) += b; }
inline OdString operator+(const OdString& a, OdChar b) { return OdString(a) += b; }
inline OdString operator+(OdChar a, const OdString& b) { return OdString(a) += b; }
#define OD_STRING_MIXED_CONCATENATION(Other)                                                       \
    inline OdString operator+(const OdString& a, Other b) { return OdString(a) += OdString(b); }   \
    inline OdString operator+(Other a, const OdString& b) { return OdString(a) += b; }
OD_STRING_MIXED_CONCATENATION(const QString&)
OD_STRING_MIXED_CONCATENATION(const OdChar*)
OD_STRING_MIXED_CONCATENATION(const wchar_t*)
OD_STRING_MIXED_CONCATENATION(const char*)
#undef OD_STRING_MIXED_CONCATENATION

// For diagnostics and test output: the text in UTF-8.
inline std::ostream& operator<<(std::ostream& os, const OdString& s) { return os << s.toStdString(); }

inline size_t qHash(const OdString& s, size_t seed = 0) noexcept { return qHash(s.qString(), seed); }

namespace std {
template <>
struct hash<OdString>
{
    size_t operator()(const OdString& s) const noexcept { return s.hash(); }
};
} // namespace std

// 8-bit text. It does not remember a code page: conversions name one.
class OdAnsiString
{
public:
    OdAnsiString() = default;
    OdAnsiString(const char* text) : m_bytes(text) {}
    OdAnsiString(const char* text, int length) : m_bytes(text, length) {}
    OdAnsiString(const QByteArray& bytes) : m_bytes(bytes) {}
    OdAnsiString(const OdString& text, OdCodePageId codePage = CP_UTF_8);

    const char* c_str() const { return m_bytes.constData(); }
    const QByteArray& bytes() const { return m_bytes; }
    int getLength() const { return int(m_bytes.size()); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    OdAnsiString& empty() { m_bytes.clear(); return *this; }
    char getAt(int index) const;

    int compare(const OdAnsiString& other) const;
    // Ignores the case of ASCII letters only.
    int iCompare(const OdAnsiString& other) const;

    OdAnsiString mid(int first, int count = -1) const;
    OdAnsiString left(int count) const;
    OdAnsiString right(int count) const;
    int find(char ch, int start = 0) const;
    int find(const OdAnsiString& text, int start = 0) const;

    // ASCII letters only.
    OdAnsiString& makeUpper();
    OdAnsiString& makeLower();

    OdAnsiString& format(const char* formatText, ...);
    OdAnsiString& formatV(const char* formatText, va_list args);

    // The text read in the given code page.
    OdString toOdString(OdCodePageId codePage = CP_UTF_8) const;

    OdAnsiString& operator+=(const OdAnsiString& text) { m_bytes += text.m_bytes; return *this; }
    OdAnsiString& operator+=(char ch) { m_bytes += ch; return *this; }

private:
    QByteArray m_bytes;
};

inline bool operator==(const OdAnsiString& a, const OdAnsiString& b) { return a.bytes() == b.bytes(); }
inline bool operator!=(const OdAnsiString& a, const OdAnsiString& b) { return !(a == b); }
inline bool operator<(const OdAnsiString& a, const OdAnsiString& b) { return a.compare(b) < 0; }
inline bool operator==(const OdAnsiString& a, const char* b) { return a == OdAnsiString(b); }
inline bool operator!=(const OdAnsiString& a, const char* b) { return !(a == OdAnsiString(b)); }
inline OdAnsiString operator+(const OdAnsiString& a, const OdAnsiString& b) { return OdAnsiString(a) += b; }
inline std::ostream& operator<<(std::ostream& os, const OdAnsiString& s) { return os << s.c_str(); }
