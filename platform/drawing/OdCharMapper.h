#pragma once

// Conversions between the code pages of 8-bit and multi-byte text and
// Unicode, the code pages' Windows numbers, and the code pages of big fonts.
//
// The double-byte code pages (932 Japanese, 936 simplified Chinese, 949
// Korean, 950 traditional Chinese, 1361 Korean Johab) write a character as
// one byte, or as a lead byte and a trail byte; a big font's shape numbers
// are those two bytes as one 16-bit number, lead byte high.
//
// The conversions are Qt's string converters. Which converters exist depends
// on how Qt was built: without ICU only the UTF and Latin-1 converters are
// there. A code page that cannot be converted on this system is reported as
// such (isSupported false, eNotImplementedYet from the conversions); nothing
// is converted in its place. A character the code page cannot hold, or bytes
// that are not text of the code page, give eInvalidInput.
//
// Big fonts are registered by file name (folder left out, compared without
// regard to case) with the code page their shape numbers are in. The
// registrations live for the whole process; a later registration of the same
// name replaces the earlier one. GUI thread only.

#include "drawing/OdCodePage.h"
#include "drawing/OdResult.h"
#include "drawing/OdString.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class OdCharMapper
{
public:
    OdCharMapper() = delete;

    // ---- Windows code-page numbers ----
    // The identifier of a Windows code page (1252, 932, 65001), the ANSI
    // kind for the double-byte ones; CP_UNDEFINED for a number without one.
    static OdCodePageId ansiCpToDrawingCp(uint32_t ansiCodePage);
    // The Windows number of an identifier; eInvalidInput (number unchanged)
    // for CP_UNDEFINED and identifiers outside the table.
    static OdResult codepageIdToWindowsCodepage(OdCodePageId id, uint32_t& windowsCodePage);
    // The name a drawing file gives the code page ("ANSI_1252", "DOS437"),
    // and back (compared without regard to case). eInvalidInput, the out
    // argument unchanged, for an identifier or a name outside the table.
    static OdResult codepageIdToDesc(OdCodePageId id, OdString& description);
    static OdResult codepageDescToId(const OdString& description, OdCodePageId& id);

    // ---- conversions ----
    static bool isSupported(OdCodePageId id);
    // Whether the code page writes some characters with two bytes.
    static bool isDoubleByte(OdCodePageId id);
    // Whether the byte starts a two-byte character of the code page; always
    // false for a code page that is not double-byte.
    static bool isLeadByte(OdCodePageId id, uint8_t byte);

    // Text of the code page to Unicode. eOk, eNotImplementedYet (no
    // converter), eInvalidInput (bytes that are no text of the code page;
    // out then holds the text with replacement characters). out is set in
    // every case but eNotImplementedYet.
    static OdResult toUnicode(OdCodePageId id, const QByteArray& bytes, QString& out);
    // Unicode to text of the code page. eOk, eNotImplementedYet, or
    // eInvalidInput when a character has no place in the code page (out then
    // holds the converter's substitute for it).
    static OdResult fromUnicode(OdCodePageId id, const QString& text, QByteArray& out);

    // One character: a code of one byte (below 0x100) or of a lead and a
    // trail byte (lead byte high) to its Unicode code point, and back.
    static OdResult codepageToUnicode(uint32_t code, OdCodePageId id, char32_t& unicode);
    static OdResult unicodeToCodepage(char32_t unicode, OdCodePageId id, uint32_t& code);

    // ---- big fonts ----
    static void addBigFontWithCodepage(const OdString& bigFontFileName, OdCodePageId id);
    // eOk with the code page of the big font, eKeyNotFound when it is not
    // registered (id unchanged).
    static OdResult getCpByBigFont(const OdString& bigFontFileName, OdCodePageId& id);
    // Forgets every registration (for a shutdown that starts over).
    static void removeAllBigFonts();
};
