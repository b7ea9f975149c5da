// The text an entity shows spells its control characters as caret pairs and
// its carets as "^ " in a DXF file: both read back as the characters, and a
// saved copy reads back the same. Names keep their carets as they stand.

#include "DbTestSupport.h"

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDxfParallelSection.h"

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
