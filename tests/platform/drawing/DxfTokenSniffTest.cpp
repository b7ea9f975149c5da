/*
 * Feeds the opening bytes of drawing files to odDxfSniff and checks the kind and the DWG version
 * it reports. One table drives one loop, so a further format needs just a new row. The verdict has
 * to follow from the structure of the content: a version tag in prose or in a DXF comment does not
 * make a DWG.
 */
#include "drawing/OdDxfSniff.h"

#include <gtest/gtest.h>

#include <QByteArray>

TEST(DxfTokenSniff, ContentTellsWhatAFileIs)
{
    using K = OdDxfContentKind;
    struct Case
    {
        const char* name;
        QByteArray head;
        K kind;
        const char* dwgVersion;
    };
    // Rows with zero bytes pass an explicit length, because a QByteArray built from a plain
    // literal stops at the first zero: the DWG 2000 head is 6 + 5 + 4 = 15 bytes. The BOM is a
    // literal of its own, as the 0 after it would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"DXF", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n", K::DxfAscii, ""},
        {"DXF after comments", "999\nmade by a script\n999\nAC1015\n  0\nSECTION\n  2\nENTITIES\n", K::DxfAscii, ""},
        {"DXF with BOM, CR LF and bare codes", "\xEF\xBB\xBF" "0\r\nSECTION\r\n2\r\nCLASSES\r\n", K::DxfAscii, ""},
        {"DXF starting with its objects", "  0\nSECTION\n  2\nOBJECTS\n", K::DxfAscii, ""},
        {"empty DXF", "  0\nEOF\n", K::DxfAscii, ""},
        {"unknown section", "  0\nSECTION\n  2\nPICTURES\n", K::Unknown, ""},
        {"text that mentions a version", "Notes on AC1015 files: 0 SECTION 2 HEADER\n", K::Unknown, ""},
        {"text that starts with a version", "AC1015 was released in 1999.\nSecond line.\n", K::Unknown, ""},
        {"cut off in a comment", "999\na comment that goes on and on", K::Unknown, ""},
        {"cut off before the section name", "  0\nSECTION\n  2\n", K::Unknown, ""},
        {"nothing", "", K::Unknown, ""},
        {"DWG 2000", QByteArray("AC1015\0\0\0\0\0\x0F\x01\x02\x03", 15), K::Dwg, "AC1015"},
        {"DWG 2018", QByteArray("AC1032\0\0\0\0\0\x01\x1f\x80", 14), K::Dwg, "AC1032"},
        {"DWG 2.10", QByteArray("AC2.10\x01\x00\x00", 9), K::Dwg, "AC2.10"},
        {"binary DXF", QByteArray("Drafter Binary DXF\r\n\x1a\0", 22), K::DxfBinary, ""},
    };
    for (const Case& c : cases) {
        const OdDxfSniffResult result = odDxfSniff(c.head);
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(result.dwgVersion, QByteArray(c.dwgVersion)) << c.name;
    }
}
