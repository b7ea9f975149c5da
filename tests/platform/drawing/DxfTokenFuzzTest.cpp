/*
 * Damages a small valid DXF file at random, thousands of times, and runs each result through the
 * reader and the writer. A round must either read to its end or throw a syntax error whose line
 * lies within the text. The random seed is fixed, so a failing round number can be reproduced.
 */
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdDxfTokenWriter.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <random>
#include <vector>

namespace {

// A small file with every kind of value, so that damage lands on each parser.
const char kSeedFile[] =
    "999\nseed\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"
    "  9\n$HANDSEED\n  5\n2A\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  5\n20\n330\n1F\n"
    "100\nAcDbEntity\n  8\nWalls\n 62\n-7\n370\n-3\n100\nAcDbPolyline\n 90\n2\n 70\n1\n 10\n0.0\n 20\n0.0\n"
    " 42\n0.5\n 10\n1e-300\n 20\n-0.0\n  0\nTEXT\n  5\n21\n  1\n caf\xE9 ^J\\U+4E2D \n 10\n1.0\n 20\n2.0\n"
    " 30\n3.0\n 40\n2.5\n160\n-9223372036854775808\n290\n1\n280\n255\n310\n00FF10AB\n1001\nACAD\n"
    "1002\n{\n1010\n1.0\n1020\n2.0\n1030\n3.0\n1071\n4294967295\n1005\n1A\n1002\n}\n  0\nENDSEC\n  0\nEOF\n";

// Counts one more than the line feeds, to include a last line without an end. Empty text gives 1,
// the line the reader names for an empty file.
int64_t CountLines(const QByteArray& text)
{
    return text.count('\n') + 1;
}

} // namespace

// Damaged input must end in a syntax error naming a line of the file, or read
// through; never anything else.
TEST(DxfTokenFuzz, DamagedFilesReadOrFailCleanly)
{
    const QByteArray seed(kSeedFile);
    // The standard fixes the output of mt19937 for a given seed. Taking remainders instead of
    // using a library distribution keeps the damage the same on every platform.
    std::mt19937 random(20240531u);
    int failures = 0;
    int successes = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray text = seed;
        const int damage = 1 + int(random() % 4);
        for (int d = 0; d < damage; ++d) {
            // The position runs from 0 to the size inclusive, so bytes can also be added at the
            // very end; overwriting has to exclude that position.
            const qsizetype at = qsizetype(random() % std::size_t(text.size() + 1));
            switch (random() % 5) {
            case 0:
                if (at < text.size())
                    text[at] = char(random() & 0xFF);
                break;
            case 1:
                text.truncate(at);
                break;
            case 2:
                text.insert(at, char(random() & 0xFF));
                break;
            case 3:
                // Removes 0 to 7 bytes; a count reaching past the end is cut short by QByteArray.
                text.remove(at, qsizetype(random() % 8));
                break;
            default:
                // An extra line end shifts codes into the place of values and the other way round.
                text.insert(at, at % 2 ? "\n" : "\r\n");
                break;
            }
            // Stops further damage, but the empty text is still read below and has to fail like
            // other broken input.
            if (text.isEmpty())
                break;
        }

        // Only syntax errors are caught. Another exception type would leave the test body and be
        // reported by the test framework as a failure.
        try {
            OdDxfTokenReader reader(text);
            reader.setTextEncoding("AC1015", "ANSI_1252");
            OdDxfTokenWriter writer;
            std::vector<OdDxfGroup> object;
            while (reader.readObject(object)) {
                // Writing puts the odd but accepted values through the writer too; the output
                // itself is not checked.
                for (const OdDxfGroup& group : object)
                    writer.write(group);
            }
            ++successes;
        } catch (const OdDxfSyntaxError& error) {
            ++failures;
            ASSERT_GE(error.line(), 1) << round << ": " << error.what();
            ASSERT_LE(error.line(), CountLines(text)) << round << ": " << error.what();
        }
    }
    // Both outcomes occur, so the loop tests what it claims to.
    EXPECT_GT(failures, 100);
    EXPECT_GT(successes, 100);
}
