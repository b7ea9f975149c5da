// Table records changed through the add-on table (modify, make current,
// rename, purge), dictionaries walked and edited by entry name, and curve
// queries answered from the curve's geometry.
#include "AddOnTestSupport.h"

#include "api/ZebNames.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <deque>
#include <string>

namespace {

// A record's group code with its value, for the codes whose value type is
// fixed (names, points, reals, whole numbers); others by their code alone.
QString Described(const zeb_resbufW* rb)
{
    // The code decides which member of the value union is read, so each range has to match what
    // the list was filled with: 62 holding 3 becomes "62 3" and 2 holding "A" becomes "2 A". A
    // code outside the ranges, such as -1, leaves the value empty and gives the number and a
    // trailing space, so two lists that differ only in such a value compare as equal.
    const int code = rb->restype;
    QString value;
    if (code >= 1 && code <= 9)
        value = QString::fromUtf16(reinterpret_cast<const char16_t*>(rb->resval.rstring));
    else if (code >= 10 && code <= 39)
        value = QStringLiteral("%1,%2,%3").arg(rb->resval.rpoint[0]).arg(rb->resval.rpoint[1]).arg(rb->resval.rpoint[2]);
    else if (code >= 40 && code <= 59)
        value = QString::number(rb->resval.rreal);
    else if (code >= 60 && code <= 79)
        value = QString::number(rb->resval.rint);
    else if (code >= 90 && code <= 99)
        value = QString::number(rb->resval.rlong);
    return QString::number(code) + QLatin1Char(' ') + value;
}

// Each test starts from layers A and SPARE, both in colour 3, and calls the operations through the
// inherited t and api. The helpers bridge the two sides: W makes the wide text the operations
// take, Append, Dictionary and Loose file new objects and return the names the operations know
// them by, and Layer reads a record straight from the drawing, so results are checked without
// relying on the operations under test.
class AddOnRecords : public AddOnTest::Interface
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the layer table below is reached through what it
        // prepares.
        Interface::SetUp();
        OdDbSymbolTablePtr table = OdDbSymbolTable::cast(database->getLayerTableId().openObject(OdDb::kForWrite).get());
        for (const char* name : {"A", "SPARE"}) {
            OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
            layer->setName(OdString(name));
            // Colour 3 is the known starting value: the modification test moves it to 5, and the
            // refused modifications must leave it at 3.
            layer->setColorIndex(3);
            // The record has its name before it is added, because a symbol table files its records
            // by name.
            table->add(layer.get());
        }
    }
    const zeb_wchar* W(const char* text)
    {
        // The text is stored before its address is taken, so the pointer stays good after this
        // call. One argument list can hold several W results at once.
        texts.push_back(QString::fromUtf8(text).toStdU16String());
        return reinterpret_cast<const zeb_wchar*>(texts.back().c_str());
    }
    OdDbLayerTableRecordPtr Layer(const char* name)
    {
        OdDbSymbolTablePtr table = OdDbSymbolTable::cast(database->getLayerTableId().openObject().get());
        // A name the table does not hold ends as a null pointer, which is how the tests see that a
        // layer was renamed away or purged. The record is opened for reading only.
        return OdDbLayerTableRecord::cast(table->getAt(OdString(name)).openObject().get());
    }
    // ZebNames works from an object id, so the entity has to be in the drawing before it can be
    // named.
    ZebName Append(OdDbEntity* entity) { return ZebNames::ForObject(AppendToModelSpace(entity)); }
    // A new dictionary filed in the named-objects dictionary, with xrecords
    // under the given entry names.
    ZebName Dictionary(std::initializer_list<const char*> entries)
    {
        OdDbDictionaryPtr named =
            OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite).get());
        OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
        // Filing the new dictionary makes it part of the database and yields its id. That comes
        // before the entries, so the xrecords go into a dictionary that already belongs to the
        // drawing.
        const OdDbObjectId id = named->setAt(OdString("ZEB_TEST"), dictionary.get());
        for (const char* entry : entries)
            dictionary->setAt(OdString(entry), OdDbXrecord::createObject().get());
        return ZebNames::ForObject(id);
    }
    // An xrecord that is in the database but in no dictionary, which is what DictAddW needs to
    // file it under a name.
    ZebName Loose()
    {
        OdDbXrecordPtr record = OdDbXrecord::createObject();
        return ZebNames::ForObject(database->addOdDbObject(record.get()));
    }
    // The entry name a DXF list of a dictionary entry's object stands under.
    QString EntryOf(zeb_resbufW* list, const ZebName& dictionary)
    {
        // An operation that found nothing hands over no list. The empty name then fails the
        // comparison in the test instead of reading through a null pointer.
        if (!list)
            return QString();
        OdDbObjectId id;
        // The object's name is expected at the head of the list, as group -1. It lives inside the
        // list, so the id must be taken from it before the list is released.
        if (list->restype == -1)
            id = ZebNames::ObjectOf(list->resval.rlname);
        // The list ends its life here, which lets a test pass the result of DictNextW or
        // DictSearchW straight in without keeping it.
        t.RelRbW(api, list);
        OdDbDictionaryPtr d = OdDbDictionary::cast(ZebNames::ObjectOf(dictionary).openObject().get());
        return d->nameAt(id).qString();
    }
    // The list followed by (-3) (1000 "x"): extended data that names no application.
    zeb_resbufW* WithStrayExtendedData(zeb_resbufW* list)
    {
        // The walk stops at the last node, not past it, because the new groups are hung on that
        // node. With a null list tail stays null and the list is returned as it came.
        zeb_resbufW* tail = list;
        while (tail && tail->rbnext)
            tail = tail->rbnext;
        if (tail) {
            // The two pieces become part of the caller's list, so a single RelRbW on its head
            // releases them too. Extended data should open with group 1001 and the application's
            // name; here 1000 follows -3 directly.
            tail->rbnext = t.NewRbW(api, -3);
            tail->rbnext->rbnext = t.BuildListW(api, 1000, W("x"), 0);
        }
        return list;
    }
    // A deque does not move its elements when it grows at the end. In a vector, growth would move
    // the strings, and the short ones that keep their characters inside the object would leave
    // earlier W pointers dangling.
    std::deque<std::u16string> texts;
};

// ---- records ----

TEST_F(AddOnRecords, AModificationKeepsWhatItsListDoesNotGiveWhereverItsNameStands)
{
    // The colour alone, the name after it and the type last.
    const short colour = 5;
    // The closing 0 ends the arguments of BuildListW, so the type group, whose code is 0 in DXF,
    // has to be written as ZEB_RTDXF0. Both "a" and "layer" are in lower case on purpose: they
    // must still find layer A.
    zeb_resbufW* list = t.BuildListW(api, 62, colour, 2, W("a"), ZEB_RTDXF0, W("layer"), 0);
    ASSERT_NE(list, nullptr);
    // Read before the change, to be compared with the linetype the record has afterwards, as the
    // list does not mention it.
    const OdDbObjectId linetype = Layer("A")->linetypeObjectId();
    EXPECT_EQ(t.TblModW(api, list), ZEB_RTNORM);
    t.RelRbW(api, list);
    // The record is opened afresh so that the values come from the drawing after the modification.
    OdDbLayerTableRecordPtr layer = Layer("A");
    ASSERT_FALSE(layer.isNull());
    EXPECT_EQ(layer->colorIndex(), 5);
    // The list said "a". The record was found by it but not renamed to it.
    EXPECT_EQ(layer->getName().qString(), QStringLiteral("A"));
    EXPECT_EQ(layer->linetypeObjectId(), linetype);
    // Without this the comparison above could pass with two null ids and prove nothing.
    EXPECT_FALSE(linetype.isNull());
}

// The list a search returns must be good input for a modification. Each record is searched,
// written back with its own list and searched again, and the two lists are compared group by group
// as text.
TEST_F(AddOnRecords, ARecordListAsASearchGivesItModifiesTheRecordToItself)
{
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString("PART"));
    OdDbSymbolTable::cast(database->getBlockTableId().openObject(OdDb::kForWrite).get())->add(block.get());
    // The pointer still holds the new record open for writing. Letting go of it closes the record,
    // so that the operations below can open it themselves.
    block.release();
    for (const char* table : {"BLOCK", "LAYER"}) {
        // The first letter of the table name picks the record: "BLOCK" goes with PART, "LAYER"
        // with A from the set-up.
        const char* name = table[0] == 'B' ? "PART" : "A";
        zeb_resbufW* before = t.TblSearchW(api, W(table), W(name), 0);
        ASSERT_NE(before, nullptr) << table;
        EXPECT_EQ(t.TblModW(api, before), ZEB_RTNORM) << table;
        // This result is not asserted: a null list would leave the second text list empty, and the
        // comparison would fail on its own.
        zeb_resbufW* after = t.TblSearchW(api, W(table), W(name), 0);
        QStringList was, is;
        for (const zeb_resbufW* rb = before; rb; rb = rb->rbnext)
            was << Described(rb);
        for (const zeb_resbufW* rb = after; rb; rb = rb->rbnext)
            is << Described(rb);
        EXPECT_EQ(is, was) << table;
        // Makes sure the equality above compared real contents: the list must hold the name group,
        // "2 PART" or "2 A".
        EXPECT_TRUE(was.contains(QStringLiteral("2 ") + QLatin1String(name))) << table;
        // Released only now, since both lists were still being read while their texts were
        // gathered.
        t.RelRbW(api, before);
        t.RelRbW(api, after);
    }
}

// Every list asks for colour 1 while layer A has colour 3, so a change applied before the fault
// was noticed would show. Each case breaks one thing: the record, the table, the name group or the
// extended data.
TEST_F(AddOnRecords, AModificationThatCannotBeReadIsReportedAndChangesNothing)
{
    struct Case
    {
        const char* what;
        zeb_resbufW* list;
    };
    // The lists are all built here, before the first call, and the loop releases each one after
    // its use. A refused modification leaves the list with the caller just as a successful one
    // does.
    const Case cases[] = {
        {"no such record", t.BuildListW(api, ZEB_RTDXF0, W("LAYER"), 2, W("NONE"), 62, short(1), 0)},
        {"no table", t.BuildListW(api, ZEB_RTDXF0, W("NOTABLE"), 2, W("A"), 62, short(1), 0)},
        {"no name", t.BuildListW(api, ZEB_RTDXF0, W("LAYER"), 62, short(1), 0)},
        {"extended data without its application", WithStrayExtendedData(
             t.BuildListW(api, ZEB_RTDXF0, W("LAYER"), 2, W("A"), 62, short(1), 0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.TblModW(api, c.list), ZEB_RTERROR) << c.what;
        t.RelRbW(api, c.list);
        EXPECT_EQ(Layer("A")->colorIndex(), 3) << c.what;
    }
}

// The order matters: the refusals on layer A come first and must leave it in place, then the
// rename to B succeeds, and last the purges run. After the rename no layer A exists any more.
TEST_F(AddOnRecords, RenamingAndPurgingRefuseTheKeptTablesInAnyCaseAndNamesAlreadyTaken)
{
    EXPECT_EQ(t.TblRenameW(api, W("appid"), W("ACAD"), W("X")), ZEB_RTERROR);
    EXPECT_EQ(t.TblRenameW(api, W("vport"), W("*ACTIVE"), W("X")), ZEB_RTERROR);
    EXPECT_EQ(t.TblPurgeW(api, W("Layout"), W("Layout1")), ZEB_RTERROR);
    // Names are compared without regard to case, so "spare" collides with the SPARE of the set-up.
    EXPECT_EQ(t.TblRenameW(api, W("layer"), W("A"), W("spare")), ZEB_RTERROR);
    // The character < is not allowed in a symbol name.
    EXPECT_EQ(t.TblRenameW(api, W("layer"), W("A"), W("a<b")), ZEB_RTERROR);
    // Layer 0, linetype Continuous and the model space block are fixed parts of a drawing. Their
    // tables do allow renaming, so here the refusal comes from the record and not from the table.
    EXPECT_EQ(t.TblRenameW(api, W("layer"), W("0"), W("ZERO")), ZEB_RTERROR);
    EXPECT_EQ(t.TblRenameW(api, W("ltype"), W("Continuous"), W("SOLID")), ZEB_RTERROR);
    EXPECT_EQ(t.TblRenameW(api, W("block"), W("*Model_Space"), W("MODEL")), ZEB_RTERROR);
    EXPECT_FALSE(Layer("A").isNull());
    EXPECT_EQ(t.TblRenameW(api, W("layer"), W("A"), W("B")), ZEB_RTNORM);
    EXPECT_TRUE(Layer("A").isNull());
    EXPECT_FALSE(Layer("B").isNull());
    // Layer 0 cannot be purged either, while SPARE below can, as nothing in the drawing uses it.
    EXPECT_EQ(t.TblPurgeW(api, W("LAYER"), W("0")), ZEB_RTERROR);
    EXPECT_EQ(t.TblPurgeW(api, W("LAYER"), W("SPARE")), ZEB_RTNORM);
    EXPECT_TRUE(Layer("SPARE").isNull());
    EXPECT_EQ(t.TblStubW(api, W("LAYER"), 0), ZEB_RTERROR);
}

// Setting the current record and reading CLAYER must meet in the same place. The layer is given as
// "a", and the variable answers with the record's own spelling, "A".
TEST_F(AddOnRecords, ARecordMadeCurrentIsTheDrawingsCurrentLayer)
{
    EXPECT_EQ(t.TblSetCurrentW(api, W("layer"), W("a")), ZEB_RTNORM);
    zeb_resbufW value{};
    ASSERT_EQ(t.GetVarW(api, W("CLAYER"), &value), ZEB_RTNORM);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(value.resval.rstring)), QStringLiteral("A"));
    // The string in the result belongs to the caller, so it is freed here, after the comparison
    // has read it.
    t.FreeStringW(api, value.resval.rstring);
    // Application ids have no current record, so the table itself is refused; the next line has a
    // proper table but no such layer.
    EXPECT_EQ(t.TblSetCurrentW(api, W("APPID"), W("ACAD")), ZEB_RTERROR);
    EXPECT_EQ(t.TblSetCurrentW(api, W("LAYER"), W("NONE")), ZEB_RTERROR);
}

// ---- dictionaries ----

TEST_F(AddOnRecords, ADictionaryWalksInNameOrderAndASearchMovesTheWalk)
{
    // Filed out of order, so that the walk's A, b, c can only come from sorting the names.
    const ZebName dictionary = Dictionary({"b", "A", "c"});
    EXPECT_EQ(t.DictNextW(api, &dictionary, 0), nullptr) << "no walk before a rewind";
    // The last argument 1 rewinds the walk and gives the first entry; 0 goes on from where the
    // walk stands.
    EXPECT_EQ(EntryOf(t.DictNextW(api, &dictionary, 1), dictionary), QStringLiteral("A"));
    EXPECT_EQ(EntryOf(t.DictNextW(api, &dictionary, 0), dictionary), QStringLiteral("b"));
    EXPECT_EQ(EntryOf(t.DictNextW(api, &dictionary, 0), dictionary), QStringLiteral("c"));
    // The walk has passed "c", and its end is a null result, the same answer as for a walk never
    // started.
    EXPECT_EQ(t.DictNextW(api, &dictionary, 0), nullptr);
    // With 1 as last argument the search also moves the walk to the entry found. The walk had
    // ended, yet the next step gives "b", the entry after "A".
    EXPECT_EQ(EntryOf(t.DictSearchW(api, &dictionary, W("A"), 1), dictionary), QStringLiteral("A"));
    EXPECT_EQ(EntryOf(t.DictNextW(api, &dictionary, 0), dictionary), QStringLiteral("b"));
}

// The calls build on one another: the xrecord refused as "A" is then filed as "N", renamed to
// "NEW" and removed, so a reordered line would change the answers of those after it.
TEST_F(AddOnRecords, EntriesAreAddedRenamedAndRemovedOnlyWhereTheirNamesAllow)
{
    const ZebName dictionary = Dictionary({"A", "B"});
    const ZebName loose = Loose();
    ZebName line{{0, 0}};
    {
        // The inner block ends the smart pointer's life, so the line is closed again before the
        // operations meet it by name.
        OdDbLinePtr l = OdDbLine::createObject();
        line = Append(l.get());
    }
    EXPECT_EQ(t.DictAddW(api, &dictionary, W("A"), &loose), ZEB_RTERROR) << "name taken";
    EXPECT_EQ(t.DictAddW(api, &dictionary, W("L"), &line), ZEB_RTERROR) << "an entity belongs to its block";
    EXPECT_EQ(t.DictAddW(api, &dictionary, W("N"), &loose), ZEB_RTNORM);
    // An object has one owner. The xrecord was filed as "N" a line ago, so a second entry for it
    // is refused even though "M" is free.
    EXPECT_EQ(t.DictAddW(api, &dictionary, W("M"), &loose), ZEB_RTERROR) << "filed already";
    // Two different refusals: here the new name is taken, in the next line there is no entry with
    // the old name.
    EXPECT_EQ(t.DictRenameW(api, &dictionary, W("A"), W("B")), ZEB_RTERROR);
    EXPECT_EQ(t.DictRenameW(api, &dictionary, W("Z"), W("Y")), ZEB_RTERROR);
    EXPECT_EQ(t.DictRenameW(api, &dictionary, W("N"), W("NEW")), ZEB_RTNORM);
    ZebName removed{{0, 0}};
    EXPECT_EQ(t.DictRemoveW(api, &dictionary, W("NEW"), &removed), ZEB_RTNORM);
    // Removing takes away the entry and reports the object that stood under it, here the xrecord
    // filed above.
    EXPECT_EQ(ZebNames::ObjectOf(removed), ZebNames::ObjectOf(loose));
    EXPECT_EQ(t.DictSearchW(api, &dictionary, W("NEW"), 0), nullptr);
    EXPECT_EQ(t.DictRemoveW(api, &dictionary, W("NEW"), &removed), ZEB_RTERROR);
    // Not a dictionary: refused everywhere, the line untouched.
    EXPECT_EQ(t.DictAddW(api, &line, W("X"), &loose), ZEB_RTERROR);
    // Even a rewind, which would start a walk on a dictionary, gives nothing for a line.
    EXPECT_EQ(t.DictNextW(api, &line, 1), nullptr);
    EXPECT_EQ(t.DictRenameW(api, &line, W("A"), W("C")), ZEB_RTERROR);
}

TEST_F(AddOnRecords, TheNamedObjectsDictionaryHoldsTheDrawingsDictionaries)
{
    ZebName named{{0, 0}};
    ASSERT_EQ(t.NamedObjDict(api, &named), ZEB_RTNORM);
    EXPECT_EQ(ZebNames::ObjectOf(named), database->getNamedObjectsDictionaryId());
    // The key is stored in capitals as ACAD_GROUP, so this also shows that the search ignores
    // case.
    zeb_resbufW* list = t.DictSearchW(api, &named, W("acad_group"), 0);
    EXPECT_NE(list, nullptr);
    t.RelRbW(api, list);
}

// ---- curves ----

TEST_F(AddOnRecords, CurveAnswersAgreeWithTheGeometryOfEachKind)
{
    // A 3-4-5 triangle makes the length come out as exactly 5.
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(3, 4, 0));
    OdDbCirclePtr circle = OdDbCircle::createObject();
    // The centre stays at its default, the origin, so the circle starts at angle 0 in the point
    // (2, 0, 0) and is 4π long.
    circle->setRadius(2);
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setRadius(1);
    arc->setStartAngle(0);
    arc->setEndAngle(M_PI / 2);
    // Two straight pieces of length 2 give 4 in all. The vertices form an open corner, so the
    // curve is not closed.
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(2, 0));
    polyline->addVertexAt(2, OdGePoint2d(2, 2));
    struct Case
    {
        const char* what;
        ZebName name;
        double length;
        double start[3];
        int closed;
    };
    const Case cases[] = {
        {"line", Append(line.get()), 5.0, {0, 0, 0}, 0},
        {"circle", Append(circle.get()), 4 * M_PI, {2, 0, 0}, 1},
        {"arc", Append(arc.get()), M_PI / 2, {1, 0, 0}, 0},
        {"polyline", Append(polyline.get()), 4.0, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // Start values that none of the curves has as its answer, so an operation that reported
        // success without writing its output would be noticed.
        double start = -1, end = -1, length = -1, point[3] = {9, 9, 9};
        int32_t closed = -1;
        ASSERT_EQ(t.CurveGetStartParam(api, &c.name, &start), ZEB_RTNORM) << c.what;
        ASSERT_EQ(t.CurveGetEndParam(api, &c.name, &end), ZEB_RTNORM) << c.what;
        // The distance at the end parameter is the length of the whole curve. This way the
        // parameters need not be known: a circle, an arc and a polyline each count theirs
        // differently.
        ASSERT_EQ(t.CurveGetDistAtParam(api, &c.name, end, &length), ZEB_RTNORM) << c.what;
        EXPECT_NEAR(length, c.length, 1e-9) << c.what;
        ASSERT_EQ(t.CurveGetPointAtParam(api, &c.name, start, point), ZEB_RTNORM) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(point[i], c.start[i], 1e-9) << c.what;
        // The start point asked for directly must agree with the point at the start parameter
        // above.
        ASSERT_EQ(t.CurveGetStartPoint(api, &c.name, point), ZEB_RTNORM) << c.what;
        EXPECT_NEAR(point[0], c.start[0], 1e-9) << c.what;
        ASSERT_EQ(t.CurveIsClosed(api, &c.name, &closed), ZEB_RTNORM) << c.what;
        EXPECT_EQ(closed, c.closed) << c.what;
        // Beyond the curve: refused, the output as it was.
        double kept = 42;
        // For the line this asks for distance 15 on a curve 5 long.
        EXPECT_EQ(t.CurveGetParamAtDist(api, &c.name, c.length + 10, &kept), ZEB_RTERROR) << c.what;
        EXPECT_EQ(kept, 42) << c.what;
    }
}

TEST_F(AddOnRecords, TheClosestPointOfALineLiesOnItsExtensionOnlyWhenAsked)
{
    OdDbLinePtr l = OdDbLine::createObject();
    l->setEndPoint(OdGePoint3d(10, 0, 0));
    const ZebName line = Append(l.get());
    // The line runs from the origin to (10, 0, 0). The nearest point on it is its end, x = 10; on
    // its extension it is the foot of the perpendicular, (15, 0, 0).
    const double beyond[3] = {15, 3, 0};
    double point[3] = {0, 0, 0};
    ASSERT_EQ(t.CurveGetClosestPointTo(api, &line, beyond, 0, point), ZEB_RTNORM);
    EXPECT_NEAR(point[0], 10, 1e-9);
    ASSERT_EQ(t.CurveGetClosestPointTo(api, &line, beyond, 1, point), ZEB_RTNORM);
    EXPECT_NEAR(point[0], 15, 1e-9);
    EXPECT_NEAR(point[1], 0, 1e-9);
}

TEST_F(AddOnRecords, AnEntityThatIsNoCurveAndAMissingOutputAreRefusedWithTheOutputUntouched)
{
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OdString("no curve"));
    const ZebName name = Append(text.get());
    // Recognisable values that must still be there after the refusals. The third coordinate is the
    // one checked, so writing only part of the point would not be caught by its first two.
    double value = 7, point[3] = {1, 2, 3};
    int32_t flag = 7;
    EXPECT_EQ(t.CurveGetEndParam(api, &name, &value), ZEB_RTERROR);
    EXPECT_EQ(t.CurveGetStartPoint(api, &name, point), ZEB_RTERROR);
    EXPECT_EQ(t.CurveIsClosed(api, &name, &flag), ZEB_RTERROR);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(point[2], 3);
    EXPECT_EQ(flag, 7);
    OdDbLinePtr l = OdDbLine::createObject();
    const ZebName line = Append(l.get());
    // Here the entity is a proper curve, so the null pointers alone cause the refusal: first a
    // missing output, then a missing point to measure from.
    EXPECT_EQ(t.CurveGetEndParam(api, &line, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.CurveGetClosestPointTo(api, &line, nullptr, 0, point), ZEB_RTERROR);
}

} // namespace
