#pragma once

// The text encoding of DXF string values. Files of AC1021 and later are UTF-8;
// older ones use the 8-bit code page named by $DWGCODEPAGE and spell characters
// outside it as \U+XXXX.
//
// Control characters cannot stand in a value line, so they are written as a
// caret and a letter (^J for a line feed, ^M for a carriage return); tabs stay.
// In the text an entity shows (see caretText) and in the texts of the drawing's
// header (OdDbHv::holdsText) a caret and a character from "@" to "_" reads as
// the control character, and "^ " as a caret, so a caret of those texts is
// written as "^ "; any other caret stays. Names and every other value keep
// their carets as they stand: other writers write them raw there.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <string_view>

class OdDxfTextCodec
{
public:
    // UTF-8.
    OdDxfTextCodec();

    // The 8-bit code page of a $DWGCODEPAGE value ("ANSI_1252", "DOS850", ...).
    // A name this build cannot convert falls back to windows-1252.
    static OdDxfTextCodec forCodePage(QByteArrayView dwgCodePage);
    // The encoding a file of that $ACADVER and $DWGCODEPAGE uses.
    static OdDxfTextCodec forFile(QByteArrayView dxfVersionName, QByteArrayView dwgCodePage);
    // The $DWGCODEPAGE value that 8-bit files naming none are read in (empty:
    // windows-1252). GUI thread; the readers of one file take it as they start.
    static void setUnnamedCodePage(const QByteArray& dwgCodePage);
    static QByteArray unnamedCodePage();
    // True for AC1021 and later, and for a version that cannot be read.
    static bool versionUsesUtf8(QByteArrayView dxfVersionName);
    // The converter name for a $DWGCODEPAGE value, empty when there is none.
    static QByteArray converterName(QByteArrayView dwgCodePage);

    bool isUtf8() const { return !m_page; }
    // "UTF-8" or the converter name of the code page.
    QByteArray name() const;

    // Value-line bytes to text, undoing \U+XXXX escapes in an 8-bit file.
    QString decode(std::string_view bytes) const;
    // Value-line bytes to text with \U+XXXX left as it stands. Bytes that are
    // not UTF-8 in a UTF-8 file are read as windows-1252, never dropped.
    QString decodeRaw(std::string_view bytes) const;
    // Text to value-line bytes, appended to out: the reverse of decode. In an
    // 8-bit file a backslash that would read as an escape is escaped itself.
    void encode(QStringView text, QByteArray& out) const;
    // The reverse of decodeRaw: escapes in the text are written as they are.
    void encodeRaw(QStringView text, QByteArray& out) const;

    // Which string groups of an entity type hold the text it shows, whose
    // carets are pairs: group 1 of TEXT, ATTRIB and ATTDEF, groups 1 and 3 of
    // MTEXT.
    enum class CaretText : uint8_t { None, Value, Contents };
    static CaretText caretText(QStringView dxfType);
    static bool isCaretTextGroup(CaretText kind, int code)
    {
        return (kind != CaretText::None && code == 1) || (kind == CaretText::Contents && code == 3);
    }
    // Caret pairs to what they stand for; any other caret stays. False when
    // the text has no caret.
    static bool decodeCarets(QString& text);
    // A caret as "^ ": the reverse of decodeCarets for text whose control
    // characters the encoder writes as pairs.
    static QString escapeCarets(QStringView text);

    // True when the bytes need no decoding beyond ASCII: no byte of 0x80 or
    // above and no backslash.
    static bool isPlainAscii(std::string_view bytes);

private:
    struct CodePage;
    explicit OdDxfTextCodec(std::shared_ptr<CodePage> page);

    QString unescape(const QString& text) const;
    void encodeText(QStringView text, bool escapeBackslashes, QByteArray& out) const;
    void encodeChar(char32_t c, QByteArray& out) const;

    // Null for UTF-8. Converters are shared by copies of the codec; they keep no
    // state between calls, but they are not safe to use from two threads.
    std::shared_ptr<CodePage> m_page;
};
