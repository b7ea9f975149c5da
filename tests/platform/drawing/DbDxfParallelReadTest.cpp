// Sections of entities read on several threads: the drawing, its order, the
// lines its groups came from, the repairs and the faults named are those of a
// reading on one thread, whatever size the pieces are cut to.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDxfParallelSection.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

// Sets how sections are read for the life of the guard.
class PieceBytes
{
public:
    // The size is a static setting of the reader and not of one database, so it holds for every
    // reading made while the guard lives.
    explicit PieceBytes(std::size_t bytes) { OdDxfParallelSection::setPieceBytesForTests(bytes); }
    // Passes 0 and not the size that was set before, so guards must not be nested: the inner one
    // would undo the outer.
    ~PieceBytes() { OdDxfParallelSection::setPieceBytesForTests(0); }
};

// No section can be longer than this, so none is cut.
constexpr std::size_t kOneThread = SIZE_MAX;
// Pieces of about one object, of a few, and of many.
const std::size_t kPieceSizes[] = {40, 700, 16000};

// Everything a reading decides: every object in the order made, with its
// handle, class and groups with their lines, then the repairs reported; or
// the fault that stopped the reading.
std::string readingOf(const QByteArray& dxf, std::size_t pieceBytes, bool recover = false)
{
    // Made before the reading and undone by its destructor, also when readDxf throws, so the size
    // does not leak into the next reading.
    const PieceBytes pieces(pieceBytes);
    QString text;
    try {
        OdDbDatabasePtr db = readDxf(dxf, recover);
        for (const OdDbStub& stub : OdDbDatabaseImpl::get(db)->m_stubs) {
            text += QStringLiteral("%1 ").arg(stub.m_handle, 0, 16);
            // A handle may have a stub without an object; it is listed all the same, so that
            // readings which differ only in such stubs do not pass as equal.
            if (!stub.hasObject()) {
                text += QStringLiteral("(none)\n");
                continue;
            }
            text += stub.object()->isA()->name().qString() + QLatin1Char('\n');
            for (const OdDxfGroup& g : stub.object()->groups())
                text += QStringLiteral("  ") + describe(g) + QLatin1Char('\n');
        }
        text += oddbReadRepairs(db).join(QLatin1Char('\n'));
    } catch (const OdError& e) {
        // When readDxf throws, nothing has been added to the text yet, so two faulty readings are
        // equal only if their descriptions agree word for word.
        text += QStringLiteral("fault: ") + e.description().qString();
    }
    return text.toStdString();
}

// The first line where two readings differ, with the lines before it.
std::string firstDifference(const std::string& expected, const std::string& actual)
{
    const QStringList a = QString::fromStdString(expected).split(QLatin1Char('\n'));
    const QStringList b = QString::fromStdString(actual).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Past the end of the shorter reading "(end)" stands in. For "a, b" against "a", one item
        // a line, the second round compares "b" with "(end)" and reports them as coming after "a".
        const QString x = a.value(i, QStringLiteral("(end)"));
        const QString y = b.value(i, QStringLiteral("(end)"));
        // The three texts are put in by one call of arg, so a percent sign in a drawing's own text
        // is not taken for a place marker. At the first line value(-1) gives an empty string.
        if (x != y)
            return QStringLiteral("after \"%1\": one thread \"%2\", several \"%3\"")
                .arg(a.value(i - 1), x, y)
                .toStdString();
    }
    return std::string();
}

void expectSameReading(const QByteArray& dxf, bool recover = false)
{
    // Read once and used as the measure for all piece sizes.
    const std::string alone = readingOf(dxf, kOneThread, recover);
    for (const std::size_t bytes : kPieceSizes) {
        SCOPED_TRACE(bytes);
        const std::string parallel = readingOf(dxf, bytes, recover);
        // Compared outside the macro, so a failure prints the first differing line and not two
        // whole readings.
        EXPECT_TRUE(parallel == alone) << firstDifference(alone, parallel);
    }
}

QByteArray fixture(const char* name)
{
    return readAll(dataPath(QStringLiteral("dxf/") + QLatin1String(name)));
}

// Puts text in place of the first occurrence of what after the ENTITIES mark.
QByteArray replacedInEntities(QByteArray dxf, const QByteArray& what, const QByteArray& text)
{
    const qsizetype at = dxf.indexOf(what, dxf.indexOf("\nENTITIES\n"));
    // Empty when the text is not found, which lets the caller notice a case that no longer fits
    // its drawing.
    return at < 0 ? QByteArray() : dxf.replace(at, what.size(), text);
}

// A drawing of many entities of many kinds, with text values that are "0",
// look like group codes or name sections.
QByteArray manyKinds()
{
    QByteArray entities;
    const char* const values[] = {"0", "  0", "ENDSEC", "LINE", "10", "-5", "SECTION", "EOF", ""};
    int handle = 0x100;
    auto next = [&handle] { return QByteArray::number(handle++, 16).toUpper(); };
    for (int i = 0; i < 60; ++i) {
        const QByteArray v = values[i % (sizeof(values) / sizeof(values[0]))];
        entities += "  0\nTEXT\n  5\n" + next() + "\n  8\n0\n 10\n" + QByteArray::number(i) + "\n 20\n0\n 30\n0\n 40\n1\n  1\n"
            + v + "\n";
        entities += "  0\nLINE\n  5\n" + next() + "\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n" + QByteArray::number(i)
            + "\n 21\n1\n 31\n0\n";
        // A polyline with its vertices and SEQEND is far longer than the smallest piece size of 40
        // bytes, yet has to be read as one object with its parts.
        entities += "  0\nPOLYLINE\n  5\n" + next() + "\n  8\n0\n 66\n1\n 10\n0\n 20\n0\n 30\n0\n";
        for (int k = 0; k < 3; ++k)
            entities += "  0\nVERTEX\n  5\n" + next() + "\n  8\n0\n 10\n" + QByteArray::number(k) + "\n 20\n0\n 30\n0\n";
        entities += "  0\nSEQEND\n  5\n" + next() + "\n  8\n0\n";
        // The circles carry no handle, so the reader has to supply one. Their radius runs from 1
        // to 60, which makes " 40" followed by 7 unique to the seventh round.
        entities += "  0\nCIRCLE\n  8\n0\n 10\n1\n 20\n2\n 30\n0\n 40\n" + QByteArray::number(i + 1) + "\n";
        entities += "  0\nUNKNOWN_THING\n  5\n" + next() + "\n  8\n0\n  1\n" + v + "\n";
    }
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + entities
        + "  0\nENDSEC\n  0\nEOF\n";
}

} // namespace

TEST(DbDxfParallelReadTest, ObjectStartsAreFoundWhereAGroupZeroBegins)
{
    struct Case
    {
        const char* name;
        QByteArray data;
        std::size_t from;
        // In the first case the search starts inside the first code line, so LINE is passed over.
        // The "0" at byte 13 is a layer name, and the code line of CIRCLE starts at 15.
        std::size_t expected;  // SIZE_MAX: the data's size
    };
    const Case cases[] = {
        {"next object", "  0\nLINE\n  8\n0\n  0\nCIRCLE\n", 1, 15},
        {"a value 0 before a code", "  8\n0\n 10\n1.0\n  0\nARC\n", 0, 14},
        {"CRLF line ends", "  8\r\n0\r\n  0\r\nARC\r\n", 0, 8},
        {"a 0 followed by a negative code", "  0\n-1\n  0\nX\n", 0, 7},
        {"nothing after", "  8\n0\n 10\n1\n", 0, SIZE_MAX},
        {"a 0 line at the very end", "  8\nA\n  0\n", 0, SIZE_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where no object start follows, the answer is the end of the data.
        const std::size_t expected = c.expected == SIZE_MAX ? std::size_t(c.data.size()) : c.expected;
        EXPECT_EQ(OdDxfParallelSection::objectStartAfter(c.data.constData(), std::size_t(c.data.size()), c.from),
                  expected);
    }
    // Each repeat holds three line ends in six bytes, an empty line among them, so 700 repeats and
    // the tail give 2101.
    const QByteArray lines = QByteArray("a\nbb\n\n").repeated(700) + "tail\n";
    EXPECT_EQ(OdDxfParallelSection::countLines(lines.constData(), lines.constData() + lines.size()), 3 * 700 + 1);
    // Starts and stops in mid-line: bytes 1 to 6 are a line end, "bb", two line ends and an "a",
    // so three are counted.
    EXPECT_EQ(OdDxfParallelSection::countLines(lines.constData() + 1, lines.constData() + 7), 3);
}

TEST(DbDxfParallelReadTest, FixturesReadAsOnOneThread)
{
    for (const char* name : {"rich_2013.dxf", "rich_2000.dxf", "r12_no_handles.dxf", "unknown_classes.dxf"}) {
        SCOPED_TRACE(name);
        const QByteArray dxf = fixture(name);
        ASSERT_FALSE(dxf.isEmpty());
        expectSameReading(dxf);
        QByteArray crlf = dxf;
        // Line ends are first brought to a bare LF, so a file that already has CRLF does not end
        // up with two carriage returns. The longer lines also shift the places where pieces are
        // cut.
        expectSameReading(crlf.replace("\r\n", "\n").replace("\n", "\r\n"));
    }
    expectSameReading(manyKinds());
}

TEST(DbDxfParallelReadTest, RepairsAndFaultsAreThoseOfOneThread)
{
    const QByteArray rich = fixture("rich_2013.dxf");
    const QByteArray many = manyKinds();
    struct Case
    {
        const char* name;
        QByteArray dxf;
        bool recover;
    };
    // Handle 104 is the second vertex of the first polyline; changed to 100 it collides with the
    // first TEXT. The ENDSEC taken out is the real one, since the text values of that name follow
    // a code 1 and not a 0.
    const Case cases[] = {
        {"colour out of range", replacedInEntities(rich, "\n 62\n", "\n 62\n999\n 62\n"), false},
        {"handle used twice", replacedInEntities(many, "\n  5\n104\n", "\n  5\n100\n"), false},
        {"no valid handle", replacedInEntities(many, "\n  5\n104\n", "\n  5\n0\n"), false},
        {"vertex outside a polyline", replacedInEntities(many, "  0\nLINE\n", "  0\nVERTEX\n"), true},
        {"bad number", replacedInEntities(many, "\n 40\n7\n", "\n 40\n7x\n"), false},
        {"no code", replacedInEntities(many, "\n 40\n7\n", "\nXY\n7\n"), false},
        {"cut short", many.left(many.size() / 2), false},
        {"no ENDSEC", replacedInEntities(many, "  0\nENDSEC\n", ""), false},
        {"a table among entities", replacedInEntities(many, "  0\nCIRCLE\n", "  0\nTABLE\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Catches a replacement that found nothing to replace; two readings of empty data could
        // agree and prove nothing.
        ASSERT_FALSE(c.dxf.isEmpty());
        expectSameReading(c.dxf, c.recover);
    }
}

TEST(DbDxfParallelReadTest, EveryDrawingEzdxfWritesReadsAsOnOneThread)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    std::string why;
    const QString folder = makeEzdxfCorpus(python, QStringLiteral("dxf-parallel-corpus"), why);
    ASSERT_FALSE(folder.isEmpty()) << why;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.dxf")}, QDir::Files, QDir::Name);
    // Keeps the test from passing on a folder that is almost empty.
    ASSERT_GE(files.size(), 60);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray dxf = readAll(folder + QLatin1Char('/') + name);
        const std::string alone = readingOf(dxf, kOneThread);
        // Only one piece size is tried here, so each drawing is read twice, where
        // expectSameReading would read it four times.
        const std::string parallel = readingOf(dxf, 300);
        EXPECT_TRUE(parallel == alone) << firstDifference(alone, parallel);
    }
}
