#pragma once

// Code pages of 8-bit text. The identifiers 38 to 41 are those the big-font
// registrations use; 45 is the 8-bit form in which this system hands text to
// the drawing library, which on this platform is UTF-8. The other numbers are
// this library's own and only have to agree between reader and writer.

#include <QByteArray>
#include <QString>

enum OdCodePageId {
    CP_UNDEFINED = 0,
    CP_ASCII = 1,
    CP_8859_1 = 2,
    CP_8859_2 = 3,
    CP_8859_3 = 4,
    CP_8859_4 = 5,
    CP_8859_5 = 6,
    CP_8859_6 = 7,
    CP_8859_7 = 8,
    CP_8859_8 = 9,
    CP_8859_9 = 10,
    CP_DOS437 = 11,
    CP_DOS850 = 12,
    CP_DOS852 = 13,
    CP_DOS855 = 14,
    CP_DOS857 = 15,
    CP_DOS860 = 16,
    CP_DOS861 = 17,
    CP_DOS863 = 18,
    CP_DOS864 = 19,
    CP_DOS865 = 20,
    CP_DOS869 = 21,
    CP_DOS932 = 22,
    CP_MACINTOSH = 23,
    CP_BIG5 = 24,
    CP_KSC5601 = 25,
    CP_JOHAB = 26,
    CP_DOS866 = 27,
    CP_ANSI_1250 = 28,
    CP_ANSI_1251 = 29,
    CP_ANSI_1252 = 30,
    CP_GB2312 = 31,
    CP_ANSI_1253 = 32,
    CP_ANSI_1254 = 33,
    CP_ANSI_1255 = 34,
    CP_ANSI_1256 = 35,
    CP_ANSI_1257 = 36,
    CP_ANSI_874 = 37,
    CP_ANSI_932 = 38,
    CP_ANSI_936 = 39,
    CP_ANSI_949 = 40,
    CP_ANSI_950 = 41,
    CP_ANSI_1361 = 42,
    CP_ANSI_1200 = 43,
    CP_ANSI_1258 = 44,
    CP_UTF_8 = 45,
    CP_CNT
};

namespace OdCodePage {

// The name a drawing file uses for the code page ("ANSI_1252"), empty for an
// identifier outside the table.
QString description(OdCodePageId id);

// The identifier for a drawing file's name of a code page, compared without
// regard to case; CP_UNDEFINED when the name is unknown.
OdCodePageId fromDescription(const QString& description);

// Text to and from the code page. CP_UNDEFINED and CP_UTF_8 are UTF-8, and so
// is a code page this system cannot convert (see isSupported). Characters the
// code page cannot hold become its substitute character.
QString decode(const char* bytes, qsizetype length, OdCodePageId id);
QByteArray encode(const QString& text, OdCodePageId id);

// Whether text in this code page can be converted on this system.
bool isSupported(OdCodePageId id);

// The name under which the string converters know the code page ("UTF-8"
// for CP_UNDEFINED and identifiers outside the table).
QByteArray converterName(OdCodePageId id);

} // namespace OdCodePage
