// Drawing objects as DXF-coded lists through the add-on table: reading,
// changing and making objects, complex sequences, variables by name,
// application names and messages. Each test calls through the table handed
// to modules, on the interface of a new drawing.
#include "AddOnTestSupport.h"

#include "api/CZEBEntityMaker.h"
#include "api/CZEBWrapper.h"
#include "api/ZebMemory.h"
#include "api/ZebNames.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmDatabase.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <vector>

namespace {

// Drives the add-on function table with chains of result buffers and then checks the drawing
// database directly, so each test compares what a module is told with what the drawing holds. A
// list is built or read through the table, handed on to the functions that make, change or copy
// objects, and the outcome is read back through object ids. Chains passed to Keep collect in one
// vector that TearDown releases through the same table. Some tests depend on call order, because
// the maker remembers an open polyline, insert or block between one call and the next until its
// closing list arrives.
class AddOnEntities : public AddOnTest::Interface
{
protected:
    AddOnEntities() : Interface(u"ADDON_ENTITY_TESTS") {}
    void TearDown() override
    {
        // Releasing uses t and api, which come from the base fixture, so it has to happen before
        // the base TearDown runs. A test that leaves early on a failed ASSERT still gets its
        // chains released here.
        for (zeb_resbufW* list : lists)
            t.RelRbW(api, list);
        Interface::TearDown();
    }

    // A list freed at the end of the test.
    zeb_resbufW* Keep(zeb_resbufW* list)
    {
        // Takes the head of a chain, once per chain: keeping a node that already hangs on a kept
        // chain would release it twice. Nothing is filtered, so a null result is recorded and
        // handed to RelRbW as well.
        lists.push_back(list);
        return list;
    }
    std::u16string Text(const char* text) const
    {
        // The input is read as UTF-8 and the result is a copy in UTF-16, so it does not depend on
        // the temporary QString. The cast only changes the name of a 16-bit character type.
        const QString wide = QString::fromUtf8(text);
        return std::u16string(reinterpret_cast<const char16_t*>(wide.utf16()), size_t(wide.size()));
    }
    // The pointer is borrowed from the string, so the string must stay alive and unchanged for as
    // long as the list or call uses it.
    const zeb_wchar* W(const std::u16string& text) const { return reinterpret_cast<const zeb_wchar*>(text.c_str()); }
    static QString TextOf(const zeb_resbufW* rb)
    {
        // Reads up to the terminating zero. Neither the pointer nor the buffer type is checked, so
        // callers must pass a node that exists and carries a string.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(rb->resval.rstring));
    }
    static const zeb_resbufW* Find(const zeb_resbufW* list, int code, int occurrence = 0)
    {
        // The occurrence counts from zero and goes down only when the code matches, since && stops
        // before the decrement otherwise. With points 10, 10, 10 in a list, Find(list, 10, 2)
        // passes two matches at 2 and 1 and returns the third at 0.
        for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext)
            if (rb->restype == code && occurrence-- == 0)
                return rb;
        return nullptr;
    }
    OdDbObjectId AppendLine(double x0, double y0, double x1, double y1)
    {
        // The line and the model space are held by local smart pointers that let go on return.
        // Callers get just the id and open the line again in whatever mode they need.
        OdDbLinePtr line = OdDbLine::createObject();
        line->setDatabaseDefaults(database);
        line->setStartPoint(OdGePoint3d(x0, y0, 0));
        line->setEndPoint(OdGePoint3d(x1, y1, 0));
        OdDbBlockTableRecordPtr space =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        return space->appendOdDbEntity(line.get());
    }
    void RegisterApp(const char* name)
    {
        // The result of the registration is dropped, so a name that could not be registered shows
        // up only in the checks that follow.
        const std::u16string app = Text(name);
        t.RegAppW(api, W(app));
    }
    // A list made from (code, value) pairs as a module builds it.
    zeb_resbufW* Line(double x0, double y0, double x1, double y1)
    {
        // Points go into the variable argument list as pointers to three doubles. Group 0 is
        // written as ZEB_RTDXF0 because a plain 0 ends the arguments.
        const double from[3] = {x0, y0, 0}, to[3] = {x1, y1, 0};
        static const std::u16string type = u"LINE", layer = u"0";
        return Keep(t.BuildListW(api, ZEB_RTDXF0, W(type), 8, W(layer), 10, from, 11, to, 0));
    }
    int Count(const char* dxfName) const
    {
        // Looks in model space alone. Lines inside a block definition are not counted, which the
        // block test relies on.
        int count = 0;
        OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject().get());
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            count += it->objectId().openObject()->dxfName() == OdString(dxfName) ? 1 : 0;
        return count;
    }
    // The groups of an object apart from its handle and owner.
    static OdDxfGroupList Content(const OdDbObject* object)
    {
        // Leaves out every 330, not just the owner, and also the 102 strings that bracket groups
        // such as reactors, since a copy cannot share those with its source. What remains keeps
        // its order, so two objects can be compared list against list.
        OdDxfGroupList groups;
        for (const OdDxfGroup& g : object->groupsInClassLayout())
            if (g.code() != 5 && g.code() != 330 && g.code() != 102)
                groups.push_back(g);
        return groups;
    }

    // Heads of the chains waiting for TearDown, each held once.
    std::vector<zeb_resbufW*> lists;
};

TEST_F(AddOnEntities, EntGetWStartsWithTheNameAndEndsBeforeExtendedDataWhichEntGetXWKeeps)
{
    // Extended data refers to its application by name through group 1001, so the name is
    // registered before any data is attached.
    RegisterApp("ALPHA");
    const OdDbObjectId id = AppendLine(0, 0, 10, 0);
    OdResBufPtr xdata = OdResBuf::newRb(1001, OdString("ALPHA"));
    xdata->setNext(OdResBuf::newRb(1000, OdString("kept")).get());
    id.openObject(OdDb::kForWrite)->setXData(xdata.get());
    const ZebName name = ZebNames::ForObject(id);

    const zeb_resbufW* list = Keep(t.EntGetW(api, &name));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->restype, -1);
    // The first node carries the name itself rather than a pointer to text, so it is compared byte
    // for byte with the one passed in.
    EXPECT_EQ(std::memcmp(&list->resval.rlname, &name, sizeof(name)), 0);
    EXPECT_EQ(TextOf(Find(list, 0)), QStringLiteral("LINE"));
    // -3 marks where extended data begins. Checking 1001 as well shows that the data was left out
    // and not merely its marker.
    EXPECT_EQ(Find(list, -3), nullptr);
    EXPECT_EQ(Find(list, 1001), nullptr);
    ASSERT_NE(Find(list, 11), nullptr);
    EXPECT_EQ(Find(list, 11)->resval.rpoint[0], 10.0);

    // A null application list asks for the extended data of all applications.
    const zeb_resbufW* all = Keep(t.EntGetXW(api, &name, nullptr));
    ASSERT_NE(Find(all, -3), nullptr);
    EXPECT_EQ(TextOf(Find(all, 1000)), QStringLiteral("kept"));
    // The lower-case pattern has to find ALPHA, so this covers both the wildcard and the disregard
    // of letter case.
    const std::u16string pattern = u"al*";
    zeb_resbufW* apps = Keep(t.BuildListW(api, ZEB_RTSTR, W(pattern), 0));
    EXPECT_NE(Find(Keep(t.EntGetXW(api, &name, apps)), 1001), nullptr);
    const std::u16string other = u"BETA";
    zeb_resbufW* none = Keep(t.BuildListW(api, ZEB_RTSTR, W(other), 0));
    EXPECT_EQ(Find(Keep(t.EntGetXW(api, &name, none)), -3), nullptr) << "no application stays: no -3 either";
}

TEST_F(AddOnEntities, EntModWMovesALineAndReplacesOnlyTheExtendedDataOfTheApplicationsItNames)
{
    RegisterApp("ALPHA");
    RegisterApp("BETA");
    const OdDbObjectId id = AppendLine(0, 0, 10, 0);
    // Each pass attaches the data of one application with a separate setXData call, and the checks
    // below need both sets to be present: ALPHA with "alpha" and BETA with "beta".
    for (const char* app : {"ALPHA", "BETA"}) {
        OdResBufPtr xdata = OdResBuf::newRb(1001, OdString(app));
        xdata->setNext(OdResBuf::newRb(1000, OdString(QString::fromLatin1(app).toLower())).get());
        id.openObject(OdDb::kForWrite)->setXData(xdata.get());
    }
    const ZebName name = ZebNames::ForObject(id);
    zeb_resbufW* list = Keep(t.EntGetW(api, &name));
    // Find returns a const node, but the chain belongs to this test, so the point is edited in
    // place: the start goes from (0, 0) to (0, 5) while the other groups stay as they were read.
    zeb_resbufW* start = const_cast<zeb_resbufW*>(Find(list, 10));
    start->resval.rpoint[1] = 5.0;
    // Extended data of one application, named in another letter case.
    zeb_resbufW* tail = list;
    // EntGetW leaves extended data out, so the walk ends at the last ordinary group and the -3
    // section can be hung on behind it.
    while (tail->rbnext)
        tail = tail->rbnext;
    const std::u16string app = u"beta", changed = u"changed";
    // The new chain becomes part of the kept list and is released with it, which is why it is not
    // passed to Keep itself. The marker -3 takes no value, so the next argument is already the
    // code 1001.
    tail->rbnext = t.BuildListW(api, -3, 1001, W(app), 1000, W(changed), 0);
    ASSERT_NE(tail->rbnext, nullptr);

    EXPECT_EQ(t.EntModW(api, list), ZEB_RTNORM);
    OdDbLinePtr line = OdDbLine::cast(id.openObject().get());
    EXPECT_EQ(line->startPoint(), OdGePoint3d(0, 5, 0));
    EXPECT_EQ(line->endPoint(), OdGePoint3d(10, 0, 0));
    // ALPHA was not named in the list and keeps its data. BETA was named as "beta" and has its
    // string replaced.
    EXPECT_EQ(line->xData(OdString("ALPHA"))->next()->getString(), OdString("alpha"));
    EXPECT_EQ(line->xData(OdString("BETA"))->next()->getString(), OdString("changed"));

    // A list the line cannot take (extended data without its application) changes nothing.
    const std::u16string type = u"LINE", orphan = u"orphan";
    zeb_resbufW* refused = Keep(t.BuildListW(api, -1, &name, ZEB_RTDXF0, W(type), -3, 1000, W(orphan), 0));
    ASSERT_NE(refused, nullptr);
    // All groups are compared, not only the extended data, so a change applied halfway before the
    // error would show as well.
    const OdDxfGroupList before = line->groups();
    // Lets go of the line before EntModW has to work on the same object.
    line = OdDbLinePtr();
    EXPECT_EQ(t.EntModW(api, refused), ZEB_RTERROR);
    EXPECT_EQ(id.openObject()->groups(), before);
}

TEST_F(AddOnEntities, EntModWWithSomeGroupsChangesOnlyThoseAndKeepsTheRest)
{
    // A line: a new end and a colour it had none of; its start and layer stay.
    const OdDbObjectId id = AppendLine(1, 2, 10, 0);
    const ZebName name = ZebNames::ForObject(id);
    const double end[3] = {7, 8, 0};
    // Only the name, the end point and the colour are given. A group that is absent means "leave
    // as it is", not "reset to the default".
    EXPECT_EQ(t.EntModW(api, Keep(t.BuildListW(api, -1, &name, 11, end, 62, short(1), 0))), ZEB_RTNORM);
    OdDbLinePtr line = OdDbLine::cast(id.openObject().get());
    EXPECT_EQ(line->startPoint(), OdGePoint3d(1, 2, 0));
    EXPECT_EQ(line->endPoint(), OdGePoint3d(7, 8, 0));
    EXPECT_EQ(line->colorIndex(), 1);
    line = OdDbLinePtr();

    // A light-weight polyline keeps its vertices when only its colour is named.
    const std::u16string type = u"LWPOLYLINE", marker = u"AcDbPolyline";
    const double a[3] = {0, 0, 0}, b[3] = {5, 0, 0}, c[3] = {5, 5, 0};
    // Group 90 announces three vertices and three groups 10 follow. Vertices repeat one code, so
    // their order in the list is what tells them apart.
    ASSERT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(type), 100, W(marker), 90, 3, 10, a, 10, b,
                                                   10, c, 0))),
              ZEB_RTNORM);
    ZebName polyline;
    // EntMakeW hands back no name, so the polyline is fetched as the last entity of the drawing.
    ASSERT_EQ(t.EntLast(api, &polyline), ZEB_RTNORM);
    EXPECT_EQ(t.EntModW(api, Keep(t.BuildListW(api, -1, &polyline, 62, short(3), 0))), ZEB_RTNORM);
    const zeb_resbufW* after = Keep(t.EntGetW(api, &polyline));
    // Occurrence 2 is the third vertex, (5, 5). Finding it shows that a list without any group 10
    // did not empty the vertex list.
    ASSERT_NE(Find(after, 10, 2), nullptr);
    EXPECT_EQ(Find(after, 10, 2)->resval.rpoint[1], 5.0);
    ASSERT_NE(Find(after, 62), nullptr);
    EXPECT_EQ(Find(after, 62)->resval.rint, 3);
}

TEST_F(AddOnEntities, SixtyFourBitAndBinaryGroupsSurviveAListRoundTrip)
{
    OdDbXrecordPtr record = OdDbXrecord::createObject();
    // 2 to the power 40 is 1099511627776, so the value is 1099511627781 and does not fit in 32
    // bits. A cut to 32 bits would leave 5.
    const qint64 big = (qint64(1) << 40) + 5;
    // The length is given because the third byte is zero and would otherwise end the data after
    // two bytes.
    const QByteArray bytes("\x01\x02\x00\xff\x10", 5);
    record->setGroups({OdDxfGroup::fromString(100, QStringLiteral("AcDbXrecord")), OdDxfGroup::fromInt8(280, 1),
                       OdDxfGroup::fromInt64(160, big), OdDxfGroup::fromBinary(310, bytes),
                       OdDxfGroup::fromInt64(161, -7)});
    const OdDbObjectId id = database->addOdDbObject(record.get());
    record = OdDbXrecordPtr();
    const OdDxfGroupList before = id.openObject()->groups();
    const ZebName name = ZebNames::ForObject(id);

    const zeb_resbufW* list = Keep(t.EntGetW(api, &name));
    ASSERT_NE(Find(list, 160), nullptr);
    // A 64-bit group travels as decimal text in the string member of the node.
    EXPECT_EQ(TextOf(Find(list, 160)), QStringLiteral("1099511627781"));
    ASSERT_NE(Find(list, 310), nullptr);
    // The bytes are rebuilt from the buffer and its length, never from a terminator, because of
    // the zero inside.
    EXPECT_EQ(QByteArray(Find(list, 310)->resval.rbinary.buf, Find(list, 310)->resval.rbinary.clen), bytes);
    zeb_resbufW* copy = nullptr;
    // The copy comes back through the last argument and is a chain of its own, to be released
    // separately. Passing the copy to EntModW, not the original, also tests that text and binary
    // values were carried over.
    ASSERT_EQ(t.CopyListW(api, list, &copy), ZEB_RTNORM);
    Keep(copy);
    EXPECT_EQ(t.EntModW(api, copy), ZEB_RTNORM);
    // Equal groups show that the large number, the negative one and the bytes were all converted
    // back to their own types.
    EXPECT_EQ(id.openObject()->groups(), before);
}

TEST_F(AddOnEntities, EveryEntityKindMadeFromItsOwnListWritesTheSameGroupsApartFromHandleAndOwner)
{
    // The classes have to be registered before their descriptions are asked for and used to create
    // objects.
    OdDbClasses::ensure();
    std::vector<OdRxClass*> classes;
// The list macro expands once per entity class, and the kind, turned into text, is compared when
// the test runs. Only kinds spelled Creatable are collected, but the description must compile for
// each class in the list.
#define ZEB_TEST_CLASS(ClassName, ParentName, Kind, DxfName, AppName)                                     \
    if (QLatin1String(#Kind) == QLatin1String("Creatable"))                                                    \
        classes.push_back(ODDB_CLASS_DESC(ClassName));
    ODDB_ENTITY_CLASS_LIST(ZEB_TEST_CLASS)
#undef ZEB_TEST_CLASS
    const QStringList sequences = {QStringLiteral("VERTEX"), QStringLiteral("SEQEND"), QStringLiteral("POLYLINE"),
                                   QStringLiteral("INSERT"), QStringLiteral("ATTRIB")};
    int tried = 0;
    for (OdRxClass* type : classes) {
        OdDbEntityPtr entity = OdDbEntity::cast(type->create().get());
        ASSERT_FALSE(entity.isNull());
        // These kinds take part in sequences of several lists, so one list alone cannot be
        // expected to give a finished object.
        if (sequences.contains(entity->dxfName().qString()))
            continue;
        entity->setDatabaseDefaults(database);
        // Made bare, a circle or arc has no size and a text no height, which
        // the maker refuses: they get some.
        if (auto* circle = OdDbCircle::cast(entity).get())
            circle->setRadius(2.0);
        // The raw pointer stays valid after the temporary from the cast has gone, since entity
        // still holds the object.
        if (auto* arc = OdDbArc::cast(entity).get())
            arc->setRadius(2.0);
        // Written as "not greater than zero" so that a height that is not a number would be
        // replaced too.
        if (auto* text = OdDbText::cast(entity).get(); text && !(text->height() > 0.0))
            text->setHeight(2.5);
        OdDbBlockTableRecordPtr space =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        const OdDbObjectId id = space->appendOdDbEntity(entity.get());
        // Both pointers are given up before the table opens the same entity and adds to the same
        // space.
        entity = OdDbEntityPtr();
        space = OdDbBlockTableRecordPtr();
        const ZebName name = ZebNames::ForObject(id);
        zeb_resbufW* list = Keep(t.EntGetW(api, &name));
        ASSERT_NE(list, nullptr) << type->name().qString().toStdString();
        ZebName made{{0, 0}};
        // The list goes back exactly as read, with the name and handle of its source still in it.
        // The maker must give a new object and must not take these as an instruction to reuse the
        // old one.
        ASSERT_EQ(t.EntMakeXW(api, list, &made), ZEB_RTNORM) << type->name().qString().toStdString();
        OdDbObjectPtr copy = ZebNames::ObjectOf(made).openObject();
        ASSERT_FALSE(copy.isNull());
        // The exact class is compared because several classes can share one DXF name, as the
        // dimension kinds do. Matching the name alone would miss a copy of the wrong kind.
        EXPECT_EQ(copy->isA(), type) << type->name().qString().toStdString();
        EXPECT_TRUE(Content(copy.get()) == Content(id.openObject().get())) << type->name().qString().toStdString();
        ++tried;
    }
    // Keeps the test from passing on an empty or nearly empty class list: at least 21 kinds must
    // have gone through.
    EXPECT_GT(tried, 20);
}

TEST_F(AddOnEntities, AFailedListLeavesTheDrawingAsItWasAndAFailureDoesNotDisableTheMaker)
{
    // The seed moves on when an object gets a handle, so an unchanged seed also rules out an
    // object that was added and then erased.
    const OdDbHandle seed = database->handseed();
    const std::u16string line = u"LINE";
    // A group code no object has.
    zeb_resbufW* bad = Keep(t.BuildListW(api, ZEB_RTDXF0, W(line), 62, 1, 0));
    // The second node is the colour group. Its code is changed only after the list has been built,
    // because BuildListW needs a code it knows to read the value that follows.
    bad->rbnext->restype = 2500;
    EXPECT_EQ(t.EntMakeW(api, bad), ZEB_RTERROR);
    EXPECT_EQ(Count("LINE"), 0);
    EXPECT_EQ(database->handseed(), seed) << "nothing was added, not even erased";
    const std::u16string nothing = u"NO_SUCH_TYPE";
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(nothing), 0))), ZEB_RTERROR);
    // The same interface then makes a good line, so neither failure left the maker stuck in a
    // broken state.
    EXPECT_EQ(t.EntMakeW(api, Line(0, 0, 1, 1)), ZEB_RTNORM);
    EXPECT_EQ(Count("LINE"), 1);
}

TEST_F(AddOnEntities, ListsWithCoordinatesOrSizesThatAreNotFiniteMakeAndChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::u16string circle = u"CIRCLE";
    const double centre[3] = {1, 1, 0};
    const double bad[3] = {0, inf, 0};
    // Each list is paired with a description that goes into the failure message, as the loop below
    // would not otherwise say which one failed.
    const struct
    {
        const char* what;
        zeb_resbufW* list;
    } made[] = {
        {"a line from NaN", Line(nan, 0, 1, 1)},
        {"a line to infinity", Line(0, 0, -inf, 1)},
        {"a circle of infinite radius", Keep(t.BuildListW(api, ZEB_RTDXF0, W(circle), 10, centre, 40, inf, 0))},
        {"a circle about a point at infinity", Keep(t.BuildListW(api, ZEB_RTDXF0, W(circle), 10, bad, 40, 2.0, 0))},
    };
    for (const auto& m : made) {
        EXPECT_EQ(t.EntMakeW(api, m.list), ZEB_RTERROR) << m.what;
        // The return value is the same for many failures. The error number shows that these lists
        // were refused for the value itself.
        EXPECT_EQ(Errno(), 33) << m.what;
    }
    EXPECT_EQ(Count("LINE") + Count("CIRCLE"), 0);

    const OdDbObjectId id = AppendLine(0, 0, 10, 0);
    const ZebName name = ZebNames::ForObject(id);
    zeb_resbufW* list = Keep(t.EntGetW(api, &name));
    // A single coordinate is spoiled in a list that is otherwise just as the line gave it, so
    // nothing else can be the cause of the refusal.
    const_cast<zeb_resbufW*>(Find(list, 11))->resval.rpoint[0] = nan;
    const OdDxfGroupList before = id.openObject()->groups();
    EXPECT_EQ(t.EntModW(api, list), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 33);
    EXPECT_EQ(id.openObject()->groups(), before);
}

TEST_F(AddOnEntities, APolylineSequenceMakesOnePolylineNamedOnlyAtItsEnd)
{
    const std::u16string polyline = u"POLYLINE", vertex = u"VERTEX", seqend = u"SEQEND";
    const double a[3] = {0, 0, 0}, b[3] = {5, 5, 0};
    // Starts with words that are not zero, so the zeros checked next prove that EntMakeXW cleared
    // the name and did not merely leave it alone.
    ZebName name{{1, 1}};
    EXPECT_EQ(t.EntMakeXW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(polyline), 66, 1, 70, 0, 0)), &name), ZEB_RTNORM);
    // The two words joined by OR give zero only when both are zero, which means "accepted, but
    // nothing to name yet".
    EXPECT_EQ(name.words[0] | name.words[1], 0u);
    EXPECT_EQ(t.EntMakeXW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(vertex), 10, a, 0)), &name), ZEB_RTNORM);
    EXPECT_EQ(t.EntMakeXW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(vertex), 10, b, 0)), &name), ZEB_RTNORM);
    EXPECT_EQ(name.words[0] | name.words[1], 0u);
    EXPECT_EQ(Count("POLYLINE"), 0) << "nothing reaches the drawing before SEQEND";
    // SEQEND closes the sequence, and the name it returns is that of the polyline, not of the
    // sequence end.
    EXPECT_EQ(t.EntMakeXW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(seqend), 0)), &name), ZEB_RTNORM);
    OdDb2dPolylinePtr made = OdDb2dPolyline::cast(ZebNames::ObjectOf(name).openObject().get());
    ASSERT_FALSE(made.isNull());
    // Only the two vertices count as subentities here; the sequence end is not among them.
    EXPECT_EQ(made->subentityIds().size(), 2u);
    EXPECT_EQ(Count("POLYLINE"), 1);

    // Without vertices, or broken by a list of another kind, no polyline stays.
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(polyline), 70, 0, 0))), ZEB_RTNORM);
    // A header without vertices is accepted at first, so the error can come only now, when the
    // sequence is closed.
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(seqend), 0))), ZEB_RTERROR);
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(polyline), 70, 0, 0))), ZEB_RTNORM);
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(vertex), 10, a, 0))), ZEB_RTNORM);
    // A list of another kind in mid-sequence fails and also drops the open polyline. The line
    // itself is not made, and the SEQEND after it finds nothing to close.
    EXPECT_EQ(t.EntMakeW(api, Line(0, 0, 1, 1)), ZEB_RTERROR);
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(seqend), 0))), ZEB_RTERROR);
    EXPECT_EQ(Count("POLYLINE"), 1);
    EXPECT_EQ(Count("LINE"), 0);
    // Parts and closing lists need a header before them. The earlier sequences have all ended or
    // been dropped, so each of the four fails.
    for (const std::u16string& part : {vertex, std::u16string(u"ATTRIB"), seqend, std::u16string(u"ENDBLK")})
        EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(part), 0))), ZEB_RTERROR) << "nothing open";
}

TEST_F(AddOnEntities, ComplexEntitiesCopyThroughTheListsOfTheirWalk)
{
    const std::u16string polyline = u"POLYLINE", vertex = u"VERTEX", seqend = u"SEQEND";
    const double a[3] = {0, 0, 0}, b[3] = {5, 5, 0}, c[3] = {9, 0, 0};
    // In DXF, flag 8 makes this a 3D polyline, and flag 32 marks the vertices that belong to one.
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(polyline), 66, 1, 70, 8, 0))), ZEB_RTNORM);
    for (const double* p : {a, b, c})
        EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(vertex), 10, p, 70, 32, 0))), ZEB_RTNORM);
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(seqend), 0))), ZEB_RTNORM);
    std::vector<ZebName> walk;
    ZebName at{{0, 0}};
    // A null name starts the walk, and the last name found continues it. Names are collected
    // before anything is copied, so the copies made below are not walked themselves.
    for (int step = t.EntNext(api, nullptr, &at); step == ZEB_RTNORM; step = t.EntNext(api, &walk.back(), &at))
        walk.push_back(at);
    // EntNext steps into the polyline: one header, three vertices and one sequence end make five.
    ASSERT_EQ(walk.size(), 5u) << "the polyline, its three vertices and its sequence end";
    for (const ZebName& name : walk) {
        zeb_resbufW* list = Keep(t.EntGetW(api, &name));
        // Feeding the lists in walk order replays a whole sequence, so the header opens, the
        // vertices join and SEQEND completes the second polyline.
        EXPECT_EQ(t.EntMakeW(api, list), ZEB_RTNORM) << TextOf(Find(list, 0)).toStdString();
    }
    EXPECT_EQ(Count("POLYLINE"), 2);
}

TEST_F(AddOnEntities, BlocksAreDefinedReplacedAndReferencedWithAttributes)
{
    const std::u16string block = u"BLOCK", endblk = u"ENDBLK", insert = u"INSERT", attrib = u"ATTRIB",
                         seqend = u"SEQEND", boxName = u"BOX", tag = u"TAG", value = u"V1";
    const double origin[3] = {0, 0, 0};
    // Runs one full definition from BLOCK to ENDBLK. Lines made in between go into the block,
    // because the maker has it open.
    auto defineBox = [&](int lines) {
        EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(block), 2, W(boxName), 70, 0, 10, origin, 0))), ZEB_RTNORM);
        for (int i = 0; i < lines; ++i)
            EXPECT_EQ(t.EntMakeW(api, Line(0, i, 1, i)), ZEB_RTNORM);
        EXPECT_EQ(Count("LINE"), 0) << "block contents are not in model space";
        ZebName name{{0, 0}};
        // A finished block is answered with ZEB_RTKWORD, not ZEB_RTNORM, so a caller that accepts
        // only the normal code would take success for failure.
        EXPECT_EQ(t.EntMakeXW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(endblk), 0)), &name), ZEB_RTKWORD);
    };
    defineBox(2);
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(database->getBlockTableId().openObject().get());
    ASSERT_TRUE(blocks->has(OdString("BOX")));
    auto boxEntities = [&] {
        // The record is looked up by name on each call, so the count is taken from the definition
        // in force after a replacement.
        OdDbBlockTableRecordPtr box = OdDbBlockTableRecord::cast(blocks->getAt(OdString("BOX")).openObject().get());
        size_t count = 0;
        for (OdDbObjectIteratorPtr it = box->newIterator(); !it->done(); it->step())
            ++count;
        return count;
    };
    EXPECT_EQ(boxEntities(), 2u);
    // Defining BOX again gives three entities. Adding to the old contents would have given five.
    defineBox(3);
    EXPECT_EQ(boxEntities(), 3u) << "the old contents were replaced";

    // A nested block abandons the definition.
    const std::u16string inner = u"INNER";
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(block), 2, W(inner), 10, origin, 0))), ZEB_RTNORM);
    // The second BLOCK fails and takes the open one with it, so ENDBLK has nothing to close and
    // INNER never appears in the table.
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(block), 2, W(inner), 10, origin, 0))), ZEB_RTERROR);
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(endblk), 0))), ZEB_RTERROR);
    EXPECT_FALSE(blocks->has(OdString("INNER")));

    ZebName reference{{0, 0}};
    // Group 66 set to 1 says that attributes follow, so the insert stays open until SEQEND, and
    // only then is its name asked of reference.
    EXPECT_EQ(t.EntMakeXW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(insert), 2, W(boxName), 66, 1, 10, origin, 0)), &reference),
              ZEB_RTNORM);
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(attrib), 10, origin, 40, 1.0, 1, W(value), 2, W(tag), 70, 0, 0))),
              ZEB_RTNORM);
    EXPECT_EQ(t.EntMakeXW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(seqend), 0)), &reference), ZEB_RTNORM);
    OdDbBlockReferencePtr made = OdDbBlockReference::cast(ZebNames::ObjectOf(reference).openObject().get());
    ASSERT_FALSE(made.isNull());
    // The attribute is the one subentity; as with the polyline, the sequence end is not counted.
    EXPECT_EQ(made->subentityIds().size(), 1u);
    const std::u16string missing = u"NO_SUCH_BLOCK";
    // The block must exist beforehand. The failed insert leaves the count at the single reference
    // made above.
    EXPECT_EQ(t.EntMakeW(api, Keep(t.BuildListW(api, ZEB_RTDXF0, W(insert), 2, W(missing), 10, origin, 0))), ZEB_RTERROR);
    EXPECT_EQ(Count("INSERT"), 1);
}

TEST_F(AddOnEntities, TableRecordsAreMadeOnceAndApplicationNamesRegisteredOnce)
{
    const std::u16string layer = u"LAYER", name = u"WALLS", line = u"CONTINUOUS";
    zeb_resbufW* list = Keep(t.BuildListW(api, ZEB_RTDXF0, W(layer), 2, W(name), 70, 0, 62, 3, 6, W(line), 0));
    EXPECT_EQ(t.TblMakeW(api, list), ZEB_RTNORM);
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(database->getLayerTableId().openObject().get());
    EXPECT_TRUE(layers->has(OdString("WALLS")));
    // The same list a second time fails with error 77 and does not replace the layer, unlike
    // BLOCK, which redefines.
    EXPECT_EQ(t.TblMakeW(api, list), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 77);
    EXPECT_EQ(t.TblMakeW(api, Line(0, 0, 1, 1)), ZEB_RTERROR) << "a table record only";

    EXPECT_EQ(t.RegAppA(api, "myApp"), ZEB_RTNORM);
    OdDbSymbolTablePtr apps = OdDbSymbolTable::cast(database->getRegAppTableId().openObject().get());
    // Registered as "myApp" and found as "MYAPP": letter case makes no difference, and so the
    // second registration fails as a duplicate.
    EXPECT_TRUE(apps->getAt(OdString("MYAPP")).openObject().get() != nullptr);
    EXPECT_EQ(t.RegAppA(api, "MYAPP"), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 35);
}

TEST_F(AddOnEntities, EntDelTogglesAndTheWalkFindsTheEntities)
{
    ZebName first{{0, 0}}, second{{0, 0}}, last{{0, 0}};
    EXPECT_EQ(t.EntNext(api, nullptr, &first), ZEB_RTERROR) << "an empty drawing";
    const OdDbObjectId a = AppendLine(0, 0, 1, 0);
    const OdDbObjectId b = AppendLine(0, 1, 1, 1);
    EXPECT_EQ(t.EntNext(api, nullptr, &first), ZEB_RTNORM);
    EXPECT_EQ(ZebNames::ObjectOf(first), a);
    EXPECT_EQ(t.EntNext(api, &first, &second), ZEB_RTNORM);
    EXPECT_EQ(ZebNames::ObjectOf(second), b);
    // The end of the walk gives the same code as an empty drawing, so a loop over EntNext stops on
    // anything but ZEB_RTNORM.
    EXPECT_EQ(t.EntNext(api, &second, &last), ZEB_RTERROR);
    EXPECT_EQ(t.EntLast(api, &last), ZEB_RTNORM);
    EXPECT_EQ(ZebNames::ObjectOf(last), b);
    // The name must go on referring to the erased line, because the second call with it brings the
    // line back.
    EXPECT_EQ(t.EntDel(api, &second), ZEB_RTNORM);
    EXPECT_TRUE(b.isErased());
    EXPECT_EQ(t.EntDel(api, &second), ZEB_RTNORM);
    EXPECT_FALSE(b.isErased());

    ZebName found{{0, 0}};
    // The byte array is kept in a variable so that the text pointer stays valid for the call.
    const QByteArray handle = b.getHandle().ascii().qString().toUtf8();
    EXPECT_EQ(t.HandEntA(api, handle.constData(), &found), ZEB_RTNORM);
    EXPECT_EQ(ZebNames::ObjectOf(found), b);
    const OdDbHandle seed = database->handseed();
    // Looking up a handle not in use must only fail. The seed check shows that the search does not
    // push up the next handle to be given out.
    EXPECT_EQ(t.HandEntA(api, "FFFFF", &found), ZEB_RTERROR);
    EXPECT_EQ(database->handseed(), seed);
}

TEST_F(AddOnEntities, HandEntWLooksInTheDrawingTheInterfaceIsBoundToWhicheverIsActive)
{
    const OdDbObjectId line = AppendLine(0, 0, 3, 3);
    const QByteArray handle = line.getHandle().ascii().qString().toUtf8();
    CHmString name, error;
    CHmDocument* other = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(other, nullptr);
    // From here on the active document and the one behind api differ, so a lookup that went by the
    // active document would miss the line.
    manager->ActivateDocument(other);
    ASSERT_EQ(manager->GetCurrentDocument(), other);
    ZebName found{{0, 0}};
    EXPECT_EQ(t.HandEntA(api, handle.constData(), &found), ZEB_RTNORM);
    EXPECT_EQ(ZebNames::ObjectOf(found), line);
    // Each document has its own interface. Its handle, passed in place of api, directs the same
    // table function at the other drawing.
    const ZebApi otherApi = dynamic_cast<CZEBWrapper*>(CHmDocumentImpl::From(other)->GetHmAPI())->Handle();
    zeb_resbufW* list = Keep(t.EntGetW(api, &found));
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(t.EntMakeW(otherApi, list), ZEB_RTNORM) << "the list makes a line in the other drawing";
    // Count looks in the first drawing, so the one line found is the original.
    EXPECT_EQ(Count("LINE"), 1) << "not in this one";
}

// Every variable reads as GETVAR reads it, colours by their method.
TEST_F(AddOnEntities, GetVarWReadsEveryRegisteredVariableAsGetvarDoesAndSetVarWTakesItBack)
{
    OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
    int read = 0;
    for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next()) {
        const QString name = it->getKey().qString();
        OdSysVarInfoPtr info = oddbSysVarInfo(OdString(name));
        OdResBufPtr expected;
        try {
            // The raw value is turned into the form shown to the user by the variable's own
            // mapping, if it has one. GetVarW is expected to answer in that form.
            expected = database->getSysVar(OdString(name));
            if (!expected.isNull() && info->m_mapFunc)
                info->m_mapFunc(database, expected.get(), OdSysVarInfo::kToUser);
        } catch (const OdError&) {
            // A variable that cannot be read is treated like one without a value, and GetVarW must
            // fail for it too.
            expected = OdResBufPtr();
        }
        // Dictionary keys are lowered first, so each variable is also a test that letter case does
        // not matter.
        const std::u16string lower = Text(name.toLower().toUtf8().constData());
        zeb_resbufW value;
        std::memset(&value, 0, sizeof(value));
        const int result = t.GetVarW(api, W(lower), &value);
        if (expected.isNull()) {
            EXPECT_EQ(result, ZEB_RTERROR) << name.toStdString();
            continue;
        }
        // Counts variables the database can read, including the few that the interface cannot
        // carry.
        ++read;
        if (result != ZEB_RTNORM) {
            // Only values the interface cannot carry: names, and colours
            // neither by layer, by block, by index nor true.
            OdCmColor colour;
            const bool otherColour = expected->valueKind() == OdResBuf::kString && (!colour.fromString(expected->getString())
                || (!colour.isByLayer() && !colour.isByBlock() && !colour.isByACI() && !colour.isByColor()));
            EXPECT_TRUE(otherColour || expected->restype() == OdResBuf::kRtEntName || expected->restype() == OdResBuf::kRtPickSet)
                << name.toStdString() << " " << expected->restype();
            continue;
        }
        // Set back as read: SETVAR's answer for a value it has already, nothing changed.
        const int setBack = t.SetVarW(api, W(lower), &value);
        // A read-only variable answers 5019 even when the value offered equals the one it has.
        EXPECT_EQ(setBack, info->isReadOnly() ? 5019 : ZEB_RTNORM) << name.toStdString();
        OdResBufPtr after = database->getSysVar(OdString(name));
        if (!after.isNull() && info->m_mapFunc)
            info->m_mapFunc(database, after.get(), OdSysVarInfo::kToUser);
        // Clocks and the process's memory move on by themselves: their kind
        // is what stays.
        if (QStringList{"CDATE", "DATE", "TDINDWG", "TDUSRTIMER", "MEMORYSIZE"}.contains(name)) {
            EXPECT_TRUE(!after.isNull() && after->restype() == expected->restype()) << name.toStdString();
            // This branch leaves the loop before the string is released below, so none of these
            // variables may come back as a string.
            EXPECT_NE(value.restype, ZEB_RTSTR) << name.toStdString();
            continue;
        }
        EXPECT_TRUE(!after.isNull() && *after == *expected) << name.toStdString();
        switch (value.restype) {
        case ZEB_RTSTR:
            // A value of type 330 is an object reference. The interface gives it as text, which
            // has no string on the expected side to be compared with.
            if (expected->restype() != 330) {
                EXPECT_EQ(TextOf(&value), expected->getString().qString()) << name.toStdString();
            }
            // The caller owns the string that GetVarW returns. It is released only now, because
            // SetVarW and the comparison still needed it.
            t.FreeStringW(api, value.resval.rstring);
            break;
        case ZEB_RTREAL: EXPECT_EQ(value.resval.rreal, expected->getDouble()) << name.toStdString(); break;
        // A colour read by its method where GETVAR gives its text.
        case ZEB_RTSHORT:
            if (expected->valueKind() != OdResBuf::kString) {
                EXPECT_EQ(value.resval.rint, expected->getInt16()) << name.toStdString();
            }
            break;
        case ZEB_RTLONG:
            if (expected->valueKind() != OdResBuf::kString) {
                EXPECT_EQ(value.resval.rlong, expected->getInt32()) << name.toStdString();
            }
            break;
        case ZEB_RTPOINT:
        case ZEB_RT3DPOINT: {
            // Only x and y are compared, for the 2D and the 3D type alike.
            const OdGePoint3d p = expected->getPoint3d();
            EXPECT_EQ(value.resval.rpoint[0], p.x) << name.toStdString();
            EXPECT_EQ(value.resval.rpoint[1], p.y) << name.toStdString();
            break;
        }
        // Any type not handled above counts as a failure, so a new kind of value cannot slip
        // through unchecked.
        default: ADD_FAILURE() << name.toStdString() << " type " << value.restype;
        }
    }
    // Without this the loop would pass on an empty dictionary.
    EXPECT_GT(read, 200);

    struct Colour
    {
        const char* set;
        int type;
        int value;
    };
    // By layer reads as 256 and by block as 0, while "3" reads as index 3, all of them as short
    // integers although the variable holds text.
    const Colour colours[] = {{"BYLAYER", ZEB_RTSHORT, 256}, {"BYBLOCK", ZEB_RTSHORT, 0}, {"3", ZEB_RTSHORT, 3}};
    for (const Colour& c : colours) {
        database->setSysVar(OdString("CECOLOR"), OdResBuf::newRb(OdResBuf::kRtString, OdString(c.set)).get());
        zeb_resbufW value;
        std::memset(&value, 0, sizeof(value));
        // The wide buffer is passed to the narrow function through a cast, which relies on both
        // buffer types placing the type and the number alike.
        ASSERT_EQ(t.GetVarA(api, "cecolor", reinterpret_cast<zeb_resbufA*>(&value)), ZEB_RTNORM) << c.set;
        EXPECT_EQ(value.restype, c.type) << c.set;
        EXPECT_EQ(value.resval.rint, c.value) << c.set;
    }
}

TEST_F(AddOnEntities, SetVarWSetsInAnyCaseRefusesReadOnlyVariablesAndOpensNoUndoForAnEqualValue)
{
    zeb_resbufW value;
    std::memset(&value, 0, sizeof(value));
    value.restype = ZEB_RTSHORT;
    value.resval.rint = 37;
    const std::u16string osmode = u"osmode";
    EXPECT_EQ(t.SetVarW(api, W(osmode), &value), ZEB_RTNORM);
    zeb_resbufW read;
    std::memset(&read, 0, sizeof(read));
    ASSERT_EQ(t.GetVarA(api, "OSMODE", reinterpret_cast<zeb_resbufA*>(&read)), ZEB_RTNORM);
    EXPECT_EQ(read.resval.rint, 37);

    database->startUndoRecord();
    // The state is noted right after a new record starts. OSMODE already holds 37, so setting 37
    // again must leave the group as it was.
    const bool emptyBefore = database->isUndoGroupEmpty();
    EXPECT_EQ(t.SetVarW(api, W(osmode), &value), ZEB_RTNORM);
    EXPECT_EQ(database->isUndoGroupEmpty(), emptyBefore) << "an equal value changes nothing";

    const std::u16string readOnly = u"dwgname";
    const std::u16string text = u"other.dxf";
    zeb_resbufW name;
    std::memset(&name, 0, sizeof(name));
    name.restype = ZEB_RTSTR;
    // The cast is needed because the buffer member is not const. The text still belongs to the
    // local string and is not released through the table.
    name.resval.rstring = const_cast<zeb_wchar*>(W(text));
    EXPECT_EQ(t.SetVarW(api, W(readOnly), &name), 5019);
    const std::u16string unknown = u"NO_SUCH_VARIABLE";
    // An unknown name gives the general error, which a caller can tell apart from the 5019 for a
    // read-only variable.
    EXPECT_EQ(t.SetVarW(api, W(unknown), &value), ZEB_RTERROR);
}

TEST_F(AddOnEntities, AnApplicationMessageWithoutModulesIsAnsweredNormally)
{
    const std::u16string text = u"hello";
    // With no module to receive it, the message still counts as delivered, whether it carries text
    // or a number.
    EXPECT_EQ(t.NotifyApps(api, 42, W(text)), ZEB_RTNORM);
    EXPECT_EQ(t.NotifyAppsInt(api, 42, 7), ZEB_RTNORM);
}

} // namespace
