// The drawing's tables through the add-on table: walks record by record in
// each table's list shape, the one cursor all tables share, searches that
// move it, entity names of records, and reading that changes nothing.
#include "AddOnTestSupport.h"

#include "api/ZebNames.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <string>
#include <vector>

namespace {

// Reads the drawing's tables as an add-on does, in a drawing with the layers 0, B, C and DARK, the
// last switched off. Next() and Described() turn each returned record into a short text and free
// it, so tests compare plain strings and an empty one means no record. The position of a walk is
// kept behind the table calls, not in the fixture, so the order of calls within a test matters:
// rewind 1 starts a table over, 0 goes on from where the cursor stands.
class AddOnTables : public AddOnTest::Interface
{
protected:
    void SetUp() override
    {
        // Must come first: AddLayer() works on the database that the base class provides.
        Interface::SetUp();
        for (const char* name : {"B", "C"})
            AddLayer(name, false);
        AddLayer("DARK", true);
    }
    void AddLayer(const char* name, bool off)
    {
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(name));
        // The same colour for every added layer, so an off layer can differ only by its sign.
        layer->setColorIndex(3);
        layer->setIsOff(off);
        // Opened for writing, as a record cannot be added to a table opened for reading.
        OdDbSymbolTablePtr table = OdDbSymbolTable::cast(database->getLayerTableId().openObject(OdDb::kForWrite).get());
        table->add(layer.get());
    }
    // The converted text is kept in the fixture, so the pointer stays good for the whole test,
    // also when one call takes several texts.
    const zeb_wchar* W(const char* text)
    {
        texts.push_back(QString::fromUtf8(text).toStdU16String());
        return reinterpret_cast<const zeb_wchar*>(texts.back().c_str());
    }
    // "name|codes" of a record list, which is freed; empty for none.
    QString Described(zeb_resbufW* list)
    {
        if (!list)
            return QString();
        QString name;
        QStringList codes;
        for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext) {
            codes << QString::number(rb->restype);
            // The text is read only for code 2, the name, and only the first one counts.
            if (rb->restype == 2 && name.isEmpty())
                name = QString::fromUtf16(reinterpret_cast<const char16_t*>(rb->resval.rstring));
        }
        // The list is the caller's to free, and through the table. The name was copied out before,
        // so nothing points into it afterwards.
        t.RelRbW(api, list);
        return name + QLatin1Char('|') + codes.join(QLatin1Char(' '));
    }
    QString Next(const char* table, int rewind) { return Described(t.TblNextW(api, W(table), rewind)); }
    QString Name(const char* table, int rewind) { return Next(table, rewind).section(QLatin1Char('|'), 0, 0); }

    // A deque: the texts handed out stay where they are.
    std::deque<std::u16string> texts;
};

TEST_F(AddOnTables, AWalkGivesEveryLayerOnceInItsShapeAndThenNothing)
{
    QStringList names;
    // The walk starts with "layer" and goes on with "LAYER": table names count in any case, and a
    // change of case must not start the walk again.
    for (QString record = Next("layer", 1); !record.isEmpty(); record = Next("LAYER", 0)) {
        EXPECT_TRUE(record.endsWith(QLatin1String("|0 2 70 62 6"))) << record.toStdString();
        names << record.section(QLatin1Char('|'), 0, 0);
    }
    EXPECT_EQ(names, QStringList({"0", "B", "C", "DARK"}));
}

TEST_F(AddOnTables, ALayerThatIsOffShowsItsColourNegated)
{
    for (const char* name : {"B", "DARK"}) {
        zeb_resbufW* list = t.TblSearchW(api, W("LAYER"), W(name), 0);
        ASSERT_NE(list, nullptr) << name;
        // Matches neither 3 nor -3, so a record without a colour fails for both layers.
        short colour = 0;
        for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext)
            if (rb->restype == 62)
                colour = rb->resval.rint;
        t.RelRbW(api, list);
        EXPECT_EQ(colour, QByteArray(name) == "DARK" ? -3 : 3) << name;
    }
}

TEST_F(AddOnTables, OneCursorServesEveryTableAndAMovingSearchSetsIt)
{
    EXPECT_EQ(Name("LAYER", 1), QStringLiteral("0"));
    EXPECT_EQ(Name("LAYER", 0), QStringLiteral("B"));
    EXPECT_FALSE(Name("LTYPE", 1).isEmpty());
    // The cursor lies in the linetypes now: the layers start again.
    EXPECT_EQ(Name("LAYER", 0), QStringLiteral("0"));
    // The search leaves the cursor on C, so the next step gives the layer after it, DARK.
    EXPECT_NE(Described(t.TblSearchW(api, W("LAYER"), W("C"), 1)), QString());
    EXPECT_EQ(Name("LAYER", 0), QStringLiteral("DARK"));
    // A search that does not move leaves the walk where it was.
    EXPECT_NE(Described(t.TblSearchW(api, W("LAYER"), W("B"), 0)), QString());
    // DARK was the last layer, so nothing follows. Had the search for B moved the cursor, C would
    // come here.
    EXPECT_EQ(Name("LAYER", 0), QString());
}

TEST_F(AddOnTables, BlocksNeverIncludeTheLayoutBlocksAndUnknownTablesGiveNothing)
{
    for (QString record = Next("BLOCK", 1); !record.isEmpty(); record = Next("BLOCK", 0))
        EXPECT_FALSE(record.startsWith(QLatin1Char('*'))) << record.toStdString();
    EXPECT_EQ(Next("NOSUCHTABLE", 1), QString());
    // A layout block cannot be had by its exact name either, so the search hides the same blocks
    // as the walk.
    EXPECT_EQ(Described(t.TblSearchW(api, W("BLOCK"), W("*Model_Space"), 0)), QString());
}

TEST_F(AddOnTables, RecordsHaveEntityNamesAndMissingOnesDoNot)
{
    ZebName name{{0, 0}};
    ASSERT_EQ(t.TblObjNameW(api, W("Layer"), W("B"), &name), ZEB_RTNORM);
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(database->getLayerTableId().openObject().get());
    // The entity name has to lead back to the very record the table holds under "B".
    EXPECT_EQ(ZebNames::ObjectOf(name), layers->getAt(OdString("B")));
    EXPECT_EQ(t.TblObjNameW(api, W("LAYER"), W("NONE"), &name), ZEB_RTERROR);
    // The name still held B's value from before, so this shows that a failed lookup clears it.
    EXPECT_EQ(name.words[0] | name.words[1], 0u);
}

TEST_F(AddOnTables, ReadingTheDictionaryTablesCreatesNoDictionary)
{
    OdDbDictionaryPtr named = OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObject().get());
    ASSERT_FALSE(named.isNull());
    // Noted beforehand and compared afterwards, so the test holds whether or not a new drawing has
    // this dictionary.
    const bool hadAppData = named->has(OdString("APPDATA"));
    for (const char* table : {"APPDATA", "GROUP", "LAYOUT"})
        Next(table, 1);
    EXPECT_EQ(named->has(OdString("APPDATA")), hadAppData);
}

TEST_F(AddOnTables, OnlyARecordNothingNeedsCanBePurged)
{
    OdDbObjectId layerB;
    {
        // The inner block lets go of the layer table before the drawing is changed below.
        OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(database->getLayerTableId().openObject().get());
        layerB = layers->getAt(OdString("B"));
    }
    OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database);
    line->setLayer(layerB);
    // The line has to be in the drawing for its layer to count as used, which makes B differ from
    // C.
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get())
        ->appendOdDbEntity(line.get());
    // ZEB_RTNOTHING is the answer for a record that can go, here only the unused layer C.
    // ZEB_RTNORM means it is still needed: layer 0, B because of the line, and the linetype
    // Continuous. A name not found gives ZEB_RTERROR, and so does the viewport table.
    const struct
    {
        const char* table;
        const char* name;
        int result;
    } cases[] = {
        {"LAYER", "0", ZEB_RTNORM},      {"LAYER", "B", ZEB_RTNORM},     {"layer", "C", ZEB_RTNOTHING},
        {"LTYPE", "Continuous", ZEB_RTNORM}, {"LAYER", "NONE", ZEB_RTERROR}, {"VPORT", "*Active", ZEB_RTERROR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.TblCanPurgeW(api, W(c.table), W(c.name)), c.result) << c.table << " " << c.name;
}

} // namespace
