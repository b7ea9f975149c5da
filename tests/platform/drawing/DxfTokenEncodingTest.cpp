/*
 * Pins down how DXF text crosses between file bytes and QString, first on the codec alone and then
 * through the token reader and writer. The file version and code page name pick a codec. The
 * reader decodes each string group with it, and the writer encodes with its own, so both must be
 * told the encoding. The last test covers the string pool, which lets recurring names share one
 * buffer.
 */
#include "DxfTokenTestSupport.h"

#include "drawing/OdDxfStringPool.h"
#include "drawing/OdDxfTextCodec.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdDxfTokenWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QString Decode(const OdDxfTextCodec& codec, const QByteArray& bytes)
{
    return codec.decode(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

QByteArray Encode(const OdDxfTextCodec& codec, const QString& text)
{
    QByteArray out;
    codec.encode(text, out);
    return out;
}

} // namespace

// The version decides first: AC1021 and AC1032 give UTF-8 whatever the code page says, and so does
// an empty version. Older versions, AC1.50 included, follow the code page name, which is matched
// without regard to case. An empty or unknown name falls back to windows-1252 there, although
// converterName() itself answers with an empty name.
TEST(DxfTokenEncoding, VersionAndCodePageChooseTheEncoding)
{
    struct Case
    {
        const char* version;
        const char* codePage;
        const char* name;
    };
    const Case cases[] = {
        {"AC1015", "ANSI_1252", "windows-1252"},
        {"AC1018", "ANSI_1251", "windows-1251"},
        {"AC1009", "DOS850", "IBM850"},
        {"AC1015", "ISO8859-2", "ISO-8859-2"},
        {"AC1015", "ansi_932", "windows-31j"},
        {"AC1015", "ANSI_936", "GBK"},
        {"AC1015", "", "windows-1252"},
        {"AC1015", "NO_SUCH_PAGE", "windows-1252"},
        {"AC1.50", "ANSI_1250", "windows-1250"},
        {"AC1021", "ANSI_1252", "UTF-8"},
        {"AC1032", "ANSI_1251", "UTF-8"},
        {"", "ANSI_1252", "UTF-8"},
    };
    for (const Case& c : cases) {
        const OdDxfTextCodec codec = OdDxfTextCodec::forFile(c.version, c.codePage);
        EXPECT_EQ(codec.name(), QByteArray(c.name)) << c.version << " " << c.codePage;
    }
    EXPECT_TRUE(OdDxfTextCodec::converterName("NO_SUCH_PAGE").isEmpty());
}

TEST(DxfTokenEncoding, TextDecodesAndEncodesBothWays)
{
    const OdDxfTextCodec utf8;
    const OdDxfTextCodec cp1252 = OdDxfTextCodec::forCodePage("ANSI_1252");
    const OdDxfTextCodec shiftJis = OdDxfTextCodec::forCodePage("ANSI_932");
    const QString omega = QStringLiteral("\u03A9");
    const QString han = QStringLiteral("\u4E2D");
    const QString hyo = QStringLiteral("\u8868");  // 0x95 0x5C in Shift-JIS: its second byte is a backslash
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // The cases hold their codec by reference, so the codecs above must outlive the table.
    struct Case
    {
        const char* name;
        const OdDxfTextCodec& codec;
        QString text;
        QByteArray bytes;
    };
    // Each row is checked in both directions. On a code page, a backslash that would start an
    // escape is itself written as \U+005C, so the literal text \U+0041 does not come back as the
    // letter A, while the backslash of \x needs no such care. U+1F600 becomes two escapes, one for
    // each UTF-16 surrogate, D83D and DE00. In the Shift-JIS rows the byte 0x5C is half of a
    // character and must not be taken for the start of an escape.
    const Case cases[] = {
        {"ASCII", utf8, QStringLiteral("Walls"), "Walls"},
        {"UTF-8", utf8, QStringLiteral("Gr\u00F6\u00DFe ") + han + smile, "Gr\xC3\xB6\xC3\x9F" "e \xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"UTF-8 keeps a backslash", utf8, QStringLiteral("\\U+0041"), "\\U+0041"},
        {"code page", cp1252, QStringLiteral("Gr\u00F6\u00DFe \u20AC"), "Gr\xF6\xDF" "e \x80"},
        {"outside the code page", cp1252, omega + han, "\\U+03A9\\U+4E2D"},
        {"beyond 16 bits", cp1252, smile, "\\U+D83D\\U+DE00"},
        {"a literal escape stays literal", cp1252, QStringLiteral("\\U+0041 and \\x"), "\\U+005CU+0041 and \\x"},
        {"double-byte page", shiftJis, hyo + QStringLiteral("U+0041"), "\x95\x5CU+0041"},
        {"double-byte page escapes", shiftJis, hyo + omega + QStringLiteral("\u00E9"), "\x95\x5C\x83\xB6\\U+00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as hex so that a failure shows the exact bytes, whatever encoding the console
        // uses.
        EXPECT_EQ(Encode(c.codec, c.text).toHex(' '), c.bytes.toHex(' '));
        EXPECT_EQ(Decode(c.codec, c.bytes), c.text);
    }
    // A character the page lacks leaves the next one unharmed.
    EXPECT_EQ(Encode(cp1252, han + QStringLiteral("\u00E9")), QByteArray("\\U+4E2D\xE9"));
    // A fresh call after the failed conversion also starts clean; the codec is shared between
    // calls, so no state may leak from one to the next.
    EXPECT_EQ(Encode(cp1252, QStringLiteral("\u00E9")), QByteArray("\xE9"));
}

TEST(DxfTokenEncoding, ControlCharactersBecomeCaretsAndCaretsStay)
{
    const OdDxfTextCodec utf8;
    // A control character turns into a caret and the character 0x40 higher: line feed 0x0A becomes
    // ^J, carriage return 0x0D becomes ^M and NUL becomes ^@. A tab is left alone. Since decoding
    // does not undo carets, this step is one-way, but it keeps a line break in a value from
    // splitting the group.
    EXPECT_EQ(Encode(utf8, QStringLiteral("a\nb\rc\td^ J") + QChar(0)), QByteArray("a^Jb^Mc\td^ J^@"));
    EXPECT_EQ(Decode(utf8, "a^Jb^ c"), QStringLiteral("a^Jb^ c"));
}

TEST(DxfTokenEncoding, EscapesAreReadInEitherCaseAndBadUtf8IsKept)
{
    const OdDxfTextCodec cp1252 = OdDxfTextCodec::forCodePage("ANSI_1252");
    // An escape needs four hex digits; \U+12 has two and therefore stays as text.
    EXPECT_EQ(Decode(cp1252, "\\u+00e9\\U+12"), QStringLiteral("\u00E9\\U+12"));
    // A file that claims UTF-8 but holds 8-bit text keeps its characters.
    EXPECT_EQ(Decode(OdDxfTextCodec(), "caf\xE9 \x80"), QStringLiteral("caf\u00E9 \u20AC"));
}

TEST(DxfTokenEncoding, ReaderFollowsTheHeaderAndKeepsRawTextWhenAsked)
{
    const QByteArray file("  1\nZ\xFC" "rich\n  1\nZ\xFC" "rich \\U+4E2D^J\n  0\nEOF\n");
    OdDxfTokenReader reader(file);
    OdDxfGroup group;
    ASSERT_TRUE(reader.next(group));
    // Read as UTF-8 until told otherwise, yet nothing is dropped.
    EXPECT_EQ(group.toString(), QStringLiteral("Z\u00FCrich"));
    // The encoding may change in the middle of a file and takes effect from the next group read,
    // which the header needs because it names its own code page.
    reader.setTextEncoding("AC1015", "ANSI_1252");
    ASSERT_TRUE(reader.next(group));
    EXPECT_EQ(group.toString(), QStringLiteral("Z\u00FCrich \u4E2D^J"));

    OdDxfTokenReader raw(file);
    raw.setTextEncoding("AC1015", "ANSI_1252");
    raw.setKeepRawStrings(true);
    ASSERT_TRUE(raw.next(group));
    ASSERT_TRUE(raw.next(group));
    // Raw mode still decodes the bytes, so 0xFC is a u with two dots, but it leaves the \U+4E2D
    // escape as seven characters.
    EXPECT_EQ(group.toString(), QStringLiteral("Z\u00FCrich \\U+4E2D^J"));

    // Written back raw, the escape stays exactly as it was read.
    OdDxfTokenWriter writer;
    writer.setTextEncoding("AC1015", "ANSI_1252");
    writer.setKeepRawStrings(true);
    // The omega is not in windows-1252, so it is escaped even in raw mode; only the backslash
    // already in the text is spared from becoming \U+005C.
    writer.writeString(1, group.toString() + QStringLiteral("\u03A9"));
    EXPECT_EQ(writer.takeData(), QByteArray("  1\nZ\xFCrich \\U+4E2D^J\\U+03A9\n"));
}

TEST(DxfTokenEncoding, WriterUsesTheFileEncoding)
{
    OdDxfTokenWriter legacy;
    legacy.setTextEncoding("AC1015", "ANSI_1252");
    legacy.writeString(1, QStringLiteral("\u00E9\u4E2D"));
    EXPECT_EQ(legacy.takeData(), QByteArray("  1\n\xE9\\U+4E2D\n"));

    OdDxfTokenWriter current;
    // The code page is given but has no effect, because AC1027 is a UTF-8 version.
    current.setTextEncoding("AC1027", "ANSI_1252");
    current.writeString(1, QStringLiteral("\u00E9\u4E2D"));
    EXPECT_EQ(current.takeData(), QByteArray("  1\n\xC3\xA9\xE4\xB8\xAD\n"));
}

TEST(DxfTokenEncoding, RecurringNamesShareOneCopy)
{
    auto pool = std::make_shared<OdDxfStringPool>();
    const QByteArray file("  8\nWalls\n  8\nWalls\n  1\nWalls\n  1\nWalls\n  8\nM\xC3\xBC" "ll\n  8\nM\xC3\xBC" "ll\n  0\nEOF\n");
    OdDxfTokenReader reader(file);
    reader.setStringPool(pool);
    // The groups are kept alive together, because the checks below compare buffer addresses, not
    // text. An address says nothing once its owner is gone.
    const std::vector<OdDxfGroup> groups = [&] {
        std::vector<OdDxfGroup> all;
        OdDxfGroup group;
        while (reader.next(group))
            all.push_back(group);
        return all;
    }();
    ASSERT_EQ(groups.size(), 7u);
    // Layer names share their characters; free text does not.
    EXPECT_EQ(groups[0].toString().constData(), groups[1].toString().constData());
    EXPECT_NE(groups[2].toString().constData(), groups[3].toString().constData());
    EXPECT_EQ(groups[4].toString().constData(), groups[5].toString().constData());
    EXPECT_EQ(groups[4].toString(), QStringLiteral("M\u00FCll"));
    // Texts interned by the database later share the same copies.
    EXPECT_EQ(pool->intern(u"Walls").constData(), groups[0].toString().constData());
    // The name was decoded from two UTF-8 bytes for its second letter, yet the pool finds it by
    // its decoded text.
    EXPECT_EQ(pool->intern(QStringLiteral("M\u00FCll")).constData(), groups[4].toString().constData());
    EXPECT_EQ(pool->size(), 2u);  // Walls, Müll (EOF is a name of the reader's own)
}
