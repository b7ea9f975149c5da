// The text an entity shows and the texts of the drawing's header spell their
// control characters as caret pairs and their carets as "^ " in a DXF file:
// both read back as the characters, and a saved copy reads back the same.
// Names keep their carets as they stand.

#include "DbTestSupport.h"

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDxfParallelSection.h"
#include "drawing/OdResBuf.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Each value as ezdxf writes it (the file's spelling) and as it reads.
struct Case
{
    const char* written;
    QString read;
};

const Case kCases[] = {
    {"A\tB", QStringLiteral("A\tB")},
    {"A^IB", QStringLiteral("A\tB")},
    {"A^ B", QStringLiteral("A^B")},
    {"^ ", QStringLiteral("^")},
    {"x^ J", QStringLiteral("x^J")},
    {"x^J", QStringLiteral("x\n")},
    {"lower^a, ^~", QStringLiteral("lower^a, ^~")},
};

const char* const kCaretTextScript = R"PY(
import sys, ezdxf
doc = ezdxf.new("R2018")
doc.layers.add("L^J")
msp = doc.modelspace()
cases = ["A\tB", "A^IB", "A^ B", "^ ", "x^ J", "x^J", "lower^a, ^~"]
for i, text in enumerate(cases):
    msp.add_text(text, dxfattribs={"insert": (0, i), "layer": "L^J"})
msp.add_mtext("M^IN^ O" + "y" * 300)
msp.add_attdef("TAG", (0, -1), text="D^ E^I")
block = doc.blocks.new("LABEL")
block.add_attdef("NAME", (0, 0))
msp.add_blockref("LABEL", (5, 5)).add_attrib("NAME", "V^ W^J", (5, 5))
doc.saveas(sys.argv[1])
)PY";

// Every text of the drawing's model space by kind, in order.
std::map<std::string, QStringList> textsOf(OdDbDatabase* db, QStringList* layers = nullptr)
{
    std::map<std::string, QStringList> texts;
    for (const OdDbObjectId& id : DbTest::modelSpace(db)) {
        OdDbEntityPtr entity = id.safeOpenObject();
        if (const auto* mtext = dynamic_cast<const OdDbMText*>(entity.get())) {
            texts["MTEXT"] << mtext->contents().qString();
        } else if (const auto* definition = dynamic_cast<const OdDbAttributeDefinition*>(entity.get())) {
            texts["ATTDEF"] << definition->textString().qString();
        } else if (const auto* text = dynamic_cast<const OdDbText*>(entity.get())) {
            texts["TEXT"] << text->textString().qString();
            if (layers)
                *layers << entity->layer().qString();
        } else if (const auto* reference = dynamic_cast<const OdDbBlockReference*>(entity.get())) {
            for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
                OdDbAttributePtr attribute = it->objectId().safeOpenObject();
                texts["ATTRIB"] << attribute->textString().qString();
            }
        }
    }
    return texts;
}

// What the drawing kCaretTextScript writes shows, by kind.
std::map<std::string, QStringList> caretTextsShown()
{
    QStringList expected;
    for (const Case& c : kCases)
        expected << c.read;
    return {
        {"TEXT", expected},
        {"MTEXT", {QStringLiteral("M\tN^O") + QString(300, QLatin1Char('y'))}},
        {"ATTDEF", {QStringLiteral("D^E\t")}},
        {"ATTRIB", {QStringLiteral("V^W\n")}},
    };
}

// Sets the size of the pieces sections are read in for the life of the guard.
class PieceBytes
{
public:
    explicit PieceBytes(std::size_t bytes) { OdDxfParallelSection::setPieceBytesForTests(bytes); }
    ~PieceBytes() { OdDxfParallelSection::setPieceBytesForTests(0); }
};

} // namespace

TEST(DxfCaretText, CaretPairsOfShownTextReadAsCharactersAndSaveBackTheSame)
{
    std::string why;
    const QByteArray dxf = DbTest::ezdxfDrawing(kCaretTextScript, QStringLiteral("caret-text"), why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    const std::map<std::string, QStringList> want = caretTextsShown();

    OdDbDatabasePtr db = DbTest::readDxf(dxf);
    QStringList layers;
    EXPECT_EQ(textsOf(db, &layers), want);
    // A name keeps its caret pair as it stands.
    EXPECT_EQ(layers, QStringList(int(std::size(kCases)), QStringLiteral("L^J")));

    const QByteArray saved = DbTest::writeDxf(db);
    EXPECT_TRUE(saved.contains("\n  1\nx^ J\n")) << "a caret of a text is written as \"^ \"";
    EXPECT_TRUE(saved.contains("\n  8\nL^J\n")) << "a layer name keeps its caret";
    OdDbDatabasePtr copy = DbTest::readDxf(saved);
    layers.clear();
    EXPECT_EQ(textsOf(copy, &layers), want);
    EXPECT_EQ(layers, QStringList(int(std::size(kCases)), QStringLiteral("L^J")));
}

// The reading threads decode the caret pairs of the entities they take
// (a text with none among them stays as it is, not decoded twice).
TEST(DxfCaretText, CaretPairsReadTheSameWhereSeveralThreadsReadTheEntities)
{
    std::string why;
    const QByteArray dxf = DbTest::ezdxfDrawing(kCaretTextScript, QStringLiteral("caret-text"), why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    for (const std::size_t bytes : {std::size_t(40), std::size_t(700), std::size_t(16000)}) {
        SCOPED_TRACE(bytes);
        const PieceBytes pieces(bytes);
        OdDbDatabasePtr db = DbTest::readDxf(dxf);
        EXPECT_EQ(textsOf(db), caretTextsShown());
    }
}

namespace {

// A text of the header as set, and as the file spells it.
struct HeaderCase
{
    const char* name;
    QString value;
    const char* written;
};

const HeaderCase kHeaderCases[] = {
    {"USERS1", QStringLiteral("two\nlines"), "two^Jlines"},
    {"USERS2", QStringLiteral("tab\tstays\t"), "tab\tstays\t"},
    {"USERS3", QStringLiteral("typed ^J"), "typed ^ J"},
    {"USERS4", QStringLiteral("^ and ^^, last ^"), "^  and ^ ^ , last ^ "},
    {"USERS5", QStringLiteral("\r\n\x1b\x1f\x01^@"), "^M^J^[^_^A^ @"},
    {"PROJECTNAME", QStringLiteral("x^2 ^a \u00e9"), "x^ 2 ^ a \u00e9"},
    {"HYPERLINKBASE", QStringLiteral("https://example.org/^J/"), "https://example.org/^ J/"},
    {"DIMPOST", QStringLiteral("<>\u00a0mm^"), "<>\u00a0mm^ "},
    {"STYLESHEET", QStringLiteral("a\nb.stb"), "a^Jb.stb"},
};

// As UTF-8, which a failure shows with its control characters escaped.
std::string headerText(const OdDbDatabase* db, const char* name)
{
    return db->getHeaderVar(OdString(name))->getString().qString().toStdString();
}

OdDbDatabasePtr readDxb(const QByteArray& data)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdMemoryStream::createNew(data), false, nullptr);
    return db;
}

QByteArray writeDxb(OdDbDatabase* db)
{
    OdMemoryStreamPtr out = OdMemoryStream::createNew();
    db->writeFile(out, OdDb::kDxb, OdDb::kDHL_Unknown, false, 16);
    return out->bytes();
}

} // namespace

TEST(DxfCaretText, TextsOfTheHeaderKeepControlCharactersAndCaretsThroughASave)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    for (const HeaderCase& c : kHeaderCases)
        db->setHeaderVar(OdString(c.name), OdResBuf::newRb(OdResBuf::kRtString, OdString(c.value)));
    // The name of a block stands as the block table writes it.
    db->setDIMBLK(OdString("ARR^OW"));

    const QByteArray saved = DbTest::writeDxf(db);
    for (const HeaderCase& c : kHeaderCases)
        EXPECT_TRUE(saved.contains(QStringLiteral("\n  9\n$%1\n  1\n%2\n")
                                       .arg(QLatin1String(c.name), QString::fromUtf8(c.written))
                                       .toUtf8()))
            << c.name << " is not written as " << c.written;
    EXPECT_TRUE(saved.contains("\n  9\n$DIMBLK\n  1\nARR^OW\n"));

    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        OdDbDatabasePtr copy = binary ? readDxb(writeDxb(db)) : DbTest::readDxf(saved);
        for (const HeaderCase& c : kHeaderCases)
            EXPECT_EQ(headerText(copy, c.name), c.value.toStdString()) << c.name;
        EXPECT_EQ(headerText(copy, "DIMBLK"), "ARR^OW");
        // Read and saved again, the file is the same.
        const QByteArray again = DbTest::savedText(copy);
        EXPECT_EQ(DbTest::savedText(DbTest::readDxf(again)), again);
    }
}

namespace {

// ezdxf writes header strings as they stand: a tab as a tab, a caret as a
// caret (a line break would end the value's line).
const char* const kHeaderTextScript = R"PY(
import sys, ezdxf
doc = ezdxf.new("R2018")
doc.layers.add("L^J")
doc.header["$CLAYER"] = "L^J"
doc.header["$PROJECTNAME"] = "A\tB^IC^ D^JE"
doc.header["$HYPERLINKBASE"] = "lower^a, ^~, x^2 and last^"
doc.header["$DIMPOST"] = "^@^_^^"
doc.header["$DIMBLK"] = "ARR^OW"
doc.saveas(sys.argv[1])
)PY";

} // namespace

TEST(DxfCaretText, TextsOfTheHeaderAnotherProgramWroteReadByTheCaretRule)
{
    std::string why;
    QByteArray dxf = DbTest::ezdxfDrawing(kHeaderTextScript, QStringLiteral("caret-header"), why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    // A variable this program does not know keeps its value as it stands.
    const QByteArray marker("  9\n$USERR5\n");
    ASSERT_TRUE(dxf.contains(marker));
    dxf.replace(marker, "  9\n$FUTURENOTE\n  1\nx^J\n" + marker);

    const std::map<std::string, std::string> want = {
        {"PROJECTNAME", "A\tB\tC^D\nE"},
        {"HYPERLINKBASE", "lower^a, ^~, x^2 and last^"},
        {"DIMPOST", std::string("\0\x1f\x1e", 3)},
        {"DIMBLK", "ARR^OW"},
    };
    auto expectWanted = [&](const OdDbDatabase* db) {
        for (const auto& [name, value] : want)
            EXPECT_EQ(headerText(db, name.c_str()), value) << name;
        OdDbLayerTableRecordPtr layer = db->getCLAYER().safeOpenObject();
        EXPECT_EQ(layer->getName().qString(), QStringLiteral("L^J"));
    };
    OdDbDatabasePtr db = DbTest::readDxf(dxf);
    expectWanted(db);

    const QByteArray saved = DbTest::writeDxf(db);
    EXPECT_TRUE(saved.contains("\n  9\n$PROJECTNAME\n  1\nA\tB\tC^ D^JE\n"));
    EXPECT_TRUE(saved.contains("\n  9\n$HYPERLINKBASE\n  1\nlower^ a, ^ ~, x^ 2 and last^ \n"));
    EXPECT_TRUE(saved.contains("\n  9\n$FUTURENOTE\n  1\nx^J\n"));
    EXPECT_TRUE(saved.contains("\n  9\n$CLAYER\n  8\nL^J\n"));
    expectWanted(DbTest::readDxf(saved));
}
