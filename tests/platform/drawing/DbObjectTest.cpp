// The object model of the drawing database: open modes, erase, containers,
// reactors, extended data and the result-buffer form.

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens model space for writing, fills a line and appends it. The block and line pointers are
// locals, so both objects are closed on return and callers work through the id alone, reopening
// the line in the mode they need.
OdDbObjectId addLine(OdDbDatabase* db, const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr line = OdDbLine::createObject();
    // The points are set before the append, while the line belongs to no database, so database
    // reactors hear of the append and not of these two changes.
    line->setStartPoint(a);
    line->setEndPoint(b);
    return ms->appendOdDbEntity(line);
}

// Collects ids in block order. skipErased has to go both to newIterator, which settles the first
// entity, and to each step. With a erased and b live, true gives {b} and false gives {a, b}.
std::vector<OdDbObjectId> iterate(const OdDbBlockTableRecord* block, bool skipErased)
{
    std::vector<OdDbObjectId> ids;
    for (OdDbObjectIteratorPtr it = block->newIterator(true, skipErased); !it->done(); it->step(true, skipErased))
        ids.push_back(it->objectId());
    return ids;
}

// Runs the call and turns a thrown OdError into its code, or gives eOk if nothing was thrown. A
// value the call returns is dropped, so methods that report by returning an OdResult, such as
// erase(), are compared directly instead. Exceptions of other types pass through.
OdResult codeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

} // namespace

// Runs once per measurement system. The second argument, true, asks for the standard content; the
// last test in the file passes false and gets no model space.
TEST(DbObjectTest, NewDrawingHasTheStandardContent)
{
    for (OdDb::MeasurementValue m : {OdDb::kEnglish, OdDb::kMetric}) {
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true, m);
        EXPECT_FALSE(db->getLayerZeroId().isNull());
        EXPECT_FALSE(db->getLinetypeByBlockId().isNull());
        EXPECT_FALSE(db->getLinetypeByLayerId().isNull());
        EXPECT_FALSE(db->getLinetypeContinuousId().isNull());
        EXPECT_FALSE(db->getTextStyleStandardId().isNull());
        EXPECT_FALSE(db->getDimStyleStandardId().isNull());
        EXPECT_FALSE(db->getRegAppStandardId().isNull());
        OdDbViewportTablePtr vports = db->getViewportTableId().safeOpenObject();
        EXPECT_FALSE(vports->getActiveViewportId().isNull());

        EXPECT_EQ(db->getCLAYER(), db->getLayerZeroId());
        EXPECT_EQ(db->getTEXTSTYLE(), db->getTextStyleStandardId());
        EXPECT_EQ(db->getMEASUREMENT(), m);
        // The default text height follows the measurement: 2.5 for metric, 0.2 for English.
        EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), m == OdDb::kMetric ? 2.5 : 0.2);
        EXPECT_TRUE(db->getTILEMODE());

        const OdDbObjectId layout1 = db->findLayoutNamed(OdString("Layout1"));
        // Asked for in lower case on purpose: layout names are found whatever their case.
        const OdDbObjectId layout2 = db->findLayoutNamed(OdString("layout2"));
        ASSERT_FALSE(layout1.isNull());
        ASSERT_FALSE(layout2.isNull());
        // Model counts as a layout too, next to Layout1 and Layout2.
        EXPECT_EQ(db->countLayouts(), 3);
        OdDbLayoutPtr second = layout2.safeOpenObject();
        OdDbBlockTableRecordPtr secondBlock = second->getBlockTableRecordId().safeOpenObject();
        // The plain name "*Paper_Space" is kept for the active paper layout, so the second
        // layout's block carries a number.
        EXPECT_EQ(secondBlock->getName(), OdString("*Paper_Space0"));
        EXPECT_EQ(secondBlock->getLayoutId(), layout2);
        EXPECT_TRUE(secondBlock->isLayout());
        // The name starts with an asterisk, yet a layout's block does not count as anonymous.
        EXPECT_FALSE(secondBlock->isAnonymous());

        OdDbLayoutPtr model = db->currentLayoutId().safeOpenObject();
        EXPECT_EQ(model->getLayoutName(), OdString("Model"));
        EXPECT_TRUE(model->modelType());
        // With TILEMODE on, the active layout's block is model space.
        EXPECT_EQ(db->getActiveLayoutBTRId(), db->getModelSpaceId());

        // Every object's handle is below the seed.
        EXPECT_GT(db->handseed().value(), db->getModelSpaceId().getHandle().value());
        EXPECT_EQ(db->getHANDSEED(), db->handseed());
    }
}

TEST(DbObjectTest, WritingNeedsAnObjectOpenForWrite)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    const OdDbObjectId id = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));

    OdDbLinePtr line = id.safeOpenObject(OdDb::kForRead);
    EXPECT_EQ(line->openMode(), OdDb::kForRead);
    // The setter throws before it touches the data, so the end point checked next is still (1, 1,
    // 0).
    EXPECT_EQ(codeOf([&] { line->setEndPoint(OdGePoint3d(5, 5, 0)); }), eNotOpenedForWrite);
    EXPECT_EQ(line->endPoint(), OdGePoint3d(1, 1, 0));
    // Turns the open held by this same pointer from read to write; no second open is needed.
    line->upgradeOpen();
    line->setEndPoint(OdGePoint3d(5, 5, 0));
    EXPECT_TRUE(line->isModified());
    // Dropping the pointer closes the object. The change is kept, while the modified and new flags
    // describe one open only and are clear at the next.
    line.release();

    // Closed: not open at all until someone opens it again.
    OdDbLinePtr again = id.safeOpenObject();
    EXPECT_EQ(again->endPoint(), OdGePoint3d(5, 5, 0));
    EXPECT_FALSE(again->isModified());
    EXPECT_FALSE(again->isNewObject());
}

TEST(DbObjectTest, ErasedObjectsStayButContainersSkipThem)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    const OdDbObjectId a = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    const OdDbObjectId b = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));

    // The temporary pointer dies at the end of the statement, so the line is closed again before
    // the checks below open it.
    EXPECT_EQ(a.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    EXPECT_TRUE(a.isErased());
    // The two ways to open differ on an erased object: openObject gives a null pointer,
    // safeOpenObject throws eObjectWasErased.
    EXPECT_TRUE(a.openObject().isNull());
    EXPECT_EQ(codeOf([&] { a.safeOpenObject(); }), eObjectWasErased);

    // Model space stays open for reading while line a is unerased further down. Each iterate()
    // call makes a new iterator, so the same pointer then shows the line back in its old place,
    // before b.
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    EXPECT_EQ(iterate(ms, true), std::vector<OdDbObjectId>({b}));
    EXPECT_EQ(iterate(ms, false), std::vector<OdDbObjectId>({a, b}));

    // Unerase (as undoing the erase would).
    EXPECT_EQ(a.safeOpenObject(OdDb::kForWrite, true)->erase(false), eOk);
    EXPECT_EQ(iterate(ms, true), std::vector<OdDbObjectId>({a, b}));

    // Records and dictionary entries behave alike.
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr walls = OdDbLayerTableRecord::createObject();
    walls->setName(OdString("Walls"));
    const OdDbObjectId wallsId = layers->add(walls);
    walls.release();
    // "WALLS" clashes with "Walls" because record names are compared without regard to case. The
    // refused record goes away with its pointer when the exception leaves the lambda.
    EXPECT_EQ(codeOf([&] {
                  OdDbLayerTableRecordPtr dup = OdDbLayerTableRecord::createObject();
                  dup->setName(OdString("WALLS"));
                  layers->add(dup);
              }),
              eDuplicateRecordName);
    EXPECT_EQ(wallsId.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    // has() passes over erased records, while getAt() with true as its second argument still finds
    // them.
    EXPECT_FALSE(layers->has(OdString("walls")));
    EXPECT_EQ(layers->getAt(OdString("Walls"), true), wallsId);
    // Layer 0 cannot go.
    EXPECT_EQ(db->getLayerZeroId().safeOpenObject(OdDb::kForWrite)->erase(), eObjectCantBeErased);

    OdDbDictionaryPtr groups = db->getGroupDictionaryId(true).safeOpenObject(OdDb::kForWrite);
    OdDbXrecordPtr record = OdDbXrecord::createObject();
    const OdDbObjectId recordId = groups->setAt(OdString("Kept"), record);
    record.release();
    // numEntries counts live entries only: 1 now, 0 once the record is erased, and getAt then
    // gives a null id.
    EXPECT_EQ(groups->numEntries(), 1u);
    recordId.safeOpenObject(OdDb::kForWrite)->erase();
    EXPECT_EQ(groups->numEntries(), 0u);
    EXPECT_TRUE(groups->getAt(OdString("Kept")).isNull());
}

namespace {

// One log for the database reactors and the object reactor, so that the order between the two
// kinds shows. It is a global and keeps its content, so it has to be cleared before each step that
// is checked.
std::vector<std::string> g_log;

// Writes "name:event" for each notification. The object events are filtered to lines; the header
// variable events are not filtered. With leaveOnModified set, the reactor takes itself off the
// database in the middle of a notification round.
class LoggingReactor : public OdDbDatabaseReactor
{
public:
    LoggingReactor(std::string name, OdDbDatabase* db, bool leaveOnModified)
        : m_name(std::move(name)), m_db(db), m_leave(leaveOnModified)
    {
    }
    // Only lines: the block records they go into change too.
    void objectAppended(const OdDbDatabase*, const OdDbObject* object) override
    {
        if (object->isKindOf(OdDbLine::desc()))
            g_log.push_back(m_name + ":appended");
    }
    void objectOpenedForModify(const OdDbDatabase*, const OdDbObject* object) override
    {
        if (object->isKindOf(OdDbLine::desc()))
            g_log.push_back(m_name + ":openedForModify");
    }
    void objectModified(const OdDbDatabase*, const OdDbObject* object) override
    {
        if (!object->isKindOf(OdDbLine::desc()))
            return;
        // Logged before leaving, so the reactor's last message is its own "modified".
        g_log.push_back(m_name + ":modified");
        if (m_leave)
            m_db->removeReactor(this);
    }
    // One callback serves both directions: erased is false when an erase is taken back.
    void objectErased(const OdDbDatabase*, const OdDbObject* object, bool erased) override
    {
        if (object->isKindOf(OdDbLine::desc()))
            g_log.push_back(m_name + (erased ? ":erased" : ":unerased"));
    }
    void headerSysVarWillChange(const OdDbDatabase*, const OdString& name) override
    {
        g_log.push_back(m_name + ":will:" + name.toStdString());
    }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override
    {
        g_log.push_back(m_name + ":changed:" + name.toStdString());
    }
    // Variables such as TILEMODE also have callbacks of their own, which come in addition to the
    // general ones that pass the name.
    void headerSysVar_TILEMODE_WillChange(const OdDbDatabase*) override { g_log.push_back(m_name + ":tilemode-will"); }
    void headerSysVar_TILEMODE_Changed(const OdDbDatabase*) override { g_log.push_back(m_name + ":tilemode-changed"); }

private:
    std::string m_name;
    // Borrowed, not owned: the database has to outlive this reactor's last notification.
    OdDbDatabase* m_db;
    bool m_leave;
};

// Attached to a single object instead of the database, so it needs neither a name nor a filter by
// class.
class LoggingObjectReactor : public OdDbObjectReactor
{
public:
    void openedForModify(const OdDbObject*) override { g_log.push_back("object:openedForModify"); }
    void modified(const OdDbObject*) override { g_log.push_back("object:modified"); }
    void erased(const OdDbObject*, bool erasing) override { g_log.push_back(erasing ? "object:erased" : "object:unerased"); }
};

} // namespace

TEST(DbObjectTest, ReactorsHearInOrderAndMayLeaveWhileTold)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    // These reactors live on the stack and the database does not own them. They are declared after
    // db and so die before it, which is why those still registered are removed at the end of the
    // test.
    OdStaticRxObject<LoggingReactor> first("a", db, false);
    OdStaticRxObject<LoggingReactor> leaving("b", db, true);
    OdStaticRxObject<LoggingReactor> last("c", db, false);
    // The order of adding is the order of being told: a, b, c.
    db->addReactor(&first);
    db->addReactor(&leaving);
    db->addReactor(&last);
    g_log.clear();

    const OdDbObjectId id = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:appended", "b:appended", "c:appended"}));

    OdStaticRxObject<LoggingObjectReactor> objectReactor;
    g_log.clear();
    {
        // The "modified" messages come when the object is closed, so the inner block has to end
        // before the log is checked.
        OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
        // Added after the open and before the first change, yet it hears openedForModify: that
        // message is sent by the first setter, not by opening for write.
        line->addReactor(&objectReactor);
        EXPECT_EQ(OdDbObjectReactor::findReactor(line, OdDbObjectReactor::desc()), &objectReactor);
        line->setStartPoint(OdGePoint3d(0, 1, 0));
        line->setEndPoint(OdGePoint3d(0, 2, 0)); // told once per open
    }
    // The object's own reactor hears ahead of the database's reactors at each event. b is still in
    // the last round, since it leaves only while being told of it, and c is not skipped because of
    // that.
    EXPECT_EQ(g_log, (std::vector<std::string>{"object:openedForModify", "a:openedForModify", "b:openedForModify",
                                               "c:openedForModify", "object:modified", "a:modified", "b:modified",
                                               "c:modified"}));

    g_log.clear();
    {
        OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
        line->erase();
        // Removed after the erase but before the close, so the object reactor hears "erased" and
        // no "modified" in the log below. b is missing throughout, having left in the round
        // before.
        line->removeReactor(&objectReactor);
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"object:openedForModify", "a:openedForModify", "c:openedForModify",
                                               "object:erased", "a:erased", "c:erased", "a:modified",
                                               "c:modified"}));

    g_log.clear();
    // A new drawing starts with TILEMODE on, so this is a real change.
    db->setTILEMODE(false);
    // Each reactor gets the general message and then the TILEMODE one before the next reactor is
    // told. All of the "will" messages come before the first "changed".
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:will:TILEMODE", "a:tilemode-will", "c:will:TILEMODE",
                                               "c:tilemode-will", "a:changed:TILEMODE", "a:tilemode-changed",
                                               "c:changed:TILEMODE", "c:tilemode-changed"}));
    // An equal value changes nothing and tells nobody.
    g_log.clear();
    db->setTILEMODE(false);
    EXPECT_TRUE(g_log.empty());
    // b took itself off when it was first told of a modification, so only a and c are left to
    // remove.
    db->removeReactor(&first);
    db->removeReactor(&last);
}

namespace {

// A reactor that logs each modified object it hears of and may change the
// database's reactors as it is told.
class ChangingReactor : public OdDbDatabaseReactor
{
public:
    // Used by make_unique and for the late reactor. name and log have to be set before the first
    // notification, as objectModified writes through log without a check.
    ChangingReactor() = default;
    ChangingReactor(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void objectModified(const OdDbDatabase*, const OdDbObject*) override
    {
        // Logged before the action runs, so a reactor that removes itself still shows in that
        // round.
        log->push_back(name);
        if (onTold) {
            // Moved into a local and cleared before the call: the action runs once, even if it
            // were to set off another notification, and the function object stays alive while it
            // runs. The explicit nullptr is needed because a moved-from std::function need not be
            // empty.
            auto action = std::move(onTold);
            onTold = nullptr; // once
            action();
        }
    }

    std::string name;
    std::vector<std::string>* log = nullptr;
    // Empty means the reactor only logs.
    std::function<void()> onTold;
};

} // namespace

// Registers the case's reactors on a database of its own, lets arrange() give one of them an
// action, then changes the same line twice. The first log shows how the action affects the round
// it runs in, the second shows the list it leaves behind.
TEST(DbObjectTest, ReactorsAddedOrRemovedWhileToldHearAsTheListStandsAtEachNotification)
{
    // Each case: how many reactors, what one of them does while told of the
    // first change, and whom the first and the second change reach. A
    // reactor added while told hears from the next change on; one removed
    // before its turn hears no more; one removed and added again before its
    // turn still hears. Past sixteen reactors the snapshot is another path.
    struct Case
    {
        const char* name;
        int count;
        // Called once all the reactors are registered. The actions it sets capture the reactor
        // list and the late reactor by reference, so both have to live until the changes are done.
        std::function<void(OdDbDatabase*, std::vector<std::unique_ptr<OdStaticRxObject<ChangingReactor>>>&,
                           OdStaticRxObject<ChangingReactor>& late)>
            arrange;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    using Reactors = std::vector<std::unique_ptr<OdStaticRxObject<ChangingReactor>>>;
    const Case cases[] = {
        {"nothing changes", 3, [](OdDbDatabase*, Reactors&, OdStaticRxObject<ChangingReactor>&) {},
         {"r0", "r1", "r2"}, {"r0", "r1", "r2"}},
        {"the first removes the last", 3,
         [](OdDbDatabase* db, Reactors& r, OdStaticRxObject<ChangingReactor>&) {
             r[0]->onTold = [db, &r] { db->removeReactor(r[2].get()); };
         },
         {"r0", "r1"}, {"r0", "r1"}},
        {"the middle one removes itself and adds another", 3,
         [](OdDbDatabase* db, Reactors& r, OdStaticRxObject<ChangingReactor>& late) {
             // r1 is already being told when it removes itself, so it stays in the first log. late
             // joins during the round and is first heard in the second, after r2, because
             // additions go to the end.
             r[1]->onTold = [db, &r, &late] {
                 db->removeReactor(r[1].get());
                 db->addReactor(&late);
             };
         },
         {"r0", "r1", "r2"}, {"r0", "r2", "late"}},
        {"the first removes the last and adds it again", 3,
         [](OdDbDatabase* db, Reactors& r, OdStaticRxObject<ChangingReactor>&) {
             // Being registered again by the time its turn comes is enough for r2 to hear the
             // first change. It was last before and is added at the end, so the order stays the
             // same.
             r[0]->onTold = [db, &r] {
                 db->removeReactor(r[2].get());
                 db->addReactor(r[2].get());
             };
         },
         {"r0", "r1", "r2"}, {"r0", "r1", "r2"}},
        {"the last removes the first", 3,
         [](OdDbDatabase* db, Reactors& r, OdStaticRxObject<ChangingReactor>&) {
             // r0 has had its turn before r2 acts, so its removal shows only in the second log.
             r[2]->onTold = [db, &r] { db->removeReactor(r[0].get()); };
         },
         {"r0", "r1", "r2"}, {"r1", "r2"}},
        {"many: the first removes the twentieth and adds another", 20,
         [](OdDbDatabase* db, Reactors& r, OdStaticRxObject<ChangingReactor>& late) {
             // r19 is the twentieth reactor and loses its turn. The expected lists are left empty
             // here and filled in by the loop below.
             r[0]->onTold = [db, &r, &late] {
                 db->removeReactor(r[19].get());
                 db->addReactor(&late);
             };
         },
         {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        OdDbDatabasePtr db = oddbCreateDatabase();
        // Added before the reactors register, so that only the two later changes are under test.
        const OdDbObjectId id = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
        std::vector<std::string> log;
        Reactors reactors;
        for (int i = 0; i < test.count; ++i) {
            // Held by pointer because the database keeps each reactor's address, which must not
            // move when the vector grows.
            reactors.push_back(std::make_unique<OdStaticRxObject<ChangingReactor>>());
            reactors.back()->name = "r" + std::to_string(i);
            reactors.back()->log = &log;
            db->addReactor(reactors.back().get());
        }
        OdStaticRxObject<ChangingReactor> late;
        late.name = "late";
        late.log = &log;
        test.arrange(db, reactors, late);
        std::vector<std::string> first = test.first;
        std::vector<std::string> second = test.second;
        // Builds the lists for the long case: r0 to r18, 19 names, for the first change, and the
        // same names followed by late for the second.
        if (test.count == 20) {
            first.clear();
            for (int i = 0; i < 19; ++i)
                first.push_back("r" + std::to_string(i));
            second = first;
            second.push_back("late");
        }
        // The line pointer is dropped when the lambda returns. That closes the line and sends
        // objectModified, so the log can be compared straight after the call. The two calls pass
        // different values, so each one is a real change.
        const auto change = [&](double y) {
            OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
            line->setEndPoint(OdGePoint3d(1, y, 0));
        };
        change(1);
        EXPECT_EQ(log, first);
        log.clear();
        change(2);
        EXPECT_EQ(log, second);
        // The database outlives the reactors declared after it, so none may stay registered. Some
        // of them are no longer on the list, and in several cases late never was.
        for (auto& reactor : reactors)
            db->removeReactor(reactor.get());
        db->removeReactor(&late);
    }
}

TEST(DbObjectTest, HeaderVariablesByNameAndRefusedValues)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    db->setTEXTSIZE(3.5);
    // Variables are found by name whatever the case, and the value is the one the typed setter
    // stored.
    EXPECT_DOUBLE_EQ(db->getSysVar(OdString("textsize"))->getDouble(), 3.5);

    db->setSysVar(OdString("LUNITS"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(4)));
    EXPECT_EQ(db->getLUNITS(), 4);

    struct Refused
    {
        const char* name;
        OdResBufPtr value;
    };
    // One entry for each kind of refusal: a number out of range, a negative size, a value of the
    // wrong type, a layer name the drawing lacks, and a switch given something other than 0 or 1.
    const Refused refused[] = {
        {"LUNITS", OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(9))},
        {"TEXTSIZE", OdResBuf::newRb(OdResBuf::kRtDouble, -1.0)},
        {"TEXTSIZE", OdResBuf::newRb(OdResBuf::kRtString, OdString("big"))},
        {"CLAYER", OdResBuf::newRb(OdResBuf::kRtString, OdString("NoSuchLayer"))},
        {"ORTHOMODE", OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(2))},
    };
    for (const Refused& r : refused) {
        bool thrown = false;
        // Caught here instead of through codeOf because the exception also carries the name of the
        // refused variable, which is checked too.
        try {
            db->setSysVar(OdString(r.name), r.value);
        } catch (const OdError_InvalidSysvarValue& e) {
            thrown = true;
            EXPECT_EQ(e.name(), OdString(r.name));
        }
        EXPECT_TRUE(thrown) << r.name;
    }
    // The refused 9 left the earlier 4 in place.
    EXPECT_EQ(db->getLUNITS(), 4);
    // An unknown name and a read-only variable are told apart: eKeyNotFound here,
    // eIsWriteProtected for the write to TDCREATE below.
    EXPECT_EQ(codeOf([&] { db->getSysVar(OdString("NOSUCHVAR")); }), eKeyNotFound);
    EXPECT_EQ(codeOf([&] { db->setSysVar(OdString("TDCREATE"), OdResBuf::newRb(OdResBuf::kRtDouble, 1.0)); }),
              eIsWriteProtected);

    // Read-only variables have their free setter.
    OdDbDate date;
    date.setJulianFraction(2451545.5);
    odDbSetTDUCREATE(db, date);
    EXPECT_EQ(db->getTDUCREATE(), date);

    // Names in the file, ids in code.
    EXPECT_EQ(db->getSysVar(OdString("CLAYER"))->getString(), OdString("0"));
    // DIMFIT is the older single variable and is stored as two: 4 becomes DIMATFIT 3 with DIMTMOVE
    // 1, and dimfit() works the 4 back out from that pair.
    db->setDimfit(4);
    EXPECT_EQ(db->getDIMATFIT(), 3);
    EXPECT_EQ(db->getDIMTMOVE(), 1);
    EXPECT_EQ(db->dimfit(), 4);
}

TEST(DbObjectTest, LayoutsSwitchAndTileModeFollows)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    const OdDbObjectId layout2 = db->findLayoutNamed(OdString("Layout2"));
    // Read before the switch, to show that the layout keeps its block: the same id becomes the
    // paper space block once Layout2 is active.
    const OdDbObjectId block2 = OdDbLayoutPtr(layout2.safeOpenObject())->getBlockTableRecordId();
    // Switching to a paper layout also turns TILEMODE off, and going back to Model turns it on
    // again.
    db->setCurrentLayout(OdString("Layout2"));
    EXPECT_FALSE(db->getTILEMODE());
    EXPECT_EQ(db->currentLayoutId(), layout2);
    // The active paper layout's block is "*Paper_Space".
    EXPECT_EQ(db->getPaperSpaceId(), block2);
    EXPECT_EQ(db->getActiveLayoutBTRId(), block2);
    db->setCurrentLayout(OdString("Model"));
    EXPECT_TRUE(db->getTILEMODE());
    EXPECT_EQ(codeOf([&] { db->setCurrentLayout(OdString("Nowhere")); }), eKeyNotFound);
}

TEST(DbObjectTest, ExtendedDataAndExtensionDictionary)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    const OdDbObjectId id = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);

    // Extended data starts with a 1001 item naming its application. That name has to be registered
    // in the drawing, or the whole chain is refused with eInvalidRegApp.
    OdResBufPtr data = OdResBuf::newRb(1001, OdString("UNREGISTERED"));
    data->setNext(OdResBuf::newRb(1000, OdString("x")));
    EXPECT_EQ(codeOf([&] { line->setXData(data); }), eInvalidRegApp);

    OdResBufPtr standardApp = OdResBuf::newRb(1001, OdString("ACAD"));
    // setNext returns the item just attached, so the calls run on down the chain: 1001, 1070,
    // 1040.
    standardApp->setNext(OdResBuf::newRb(1070, OdInt16(7)))->setNext(OdResBuf::newRb(1040, 2.5));
    line->setXData(standardApp);
    // The chain comes back with its leading 1001 item, which is why it equals the one passed in.
    // An application with no data on the line gives null.
    OdResBufPtr back = line->xData(OdString("ACAD"));
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(OdResBuf::isEqualChain(back, standardApp));
    EXPECT_TRUE(line->xData(OdString("OTHER")).isNull());

    line->createExtensionDictionary();
    const OdDbObjectId dictId = line->extensionDictionary();
    ASSERT_FALSE(dictId.isNull());
    OdDbDictionaryPtr dict = dictId.safeOpenObject();
    // The line owns its extension dictionary and is also listed as its persistent reactor.
    EXPECT_EQ(dict->ownerId(), id);
    EXPECT_TRUE(dict->hasPersistentReactor(id));
    // The extension block sits before the subclass data, xdata stays last.
    const OdDxfGroupList& groups = line->groups();
    // 1040 was the last item of the extended data set above, so adding the dictionary did not put
    // anything after it. The start point is read again to show that the geometry is still found.
    EXPECT_EQ(groups.back().code(), 1040);
    EXPECT_EQ(line->startPoint(), OdGePoint3d(0, 0, 0));
}

TEST(DbObjectTest, ResultBufferFormRoundTrips)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    const OdDbObjectId id = addLine(db, OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
    OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
    // The chain opens with the object's id under code -1, followed by the class's DXF name under
    // code 0.
    OdResBufPtr chain = line->dxfOutToResBuf();
    ASSERT_FALSE(chain.isNull());
    EXPECT_EQ(chain->restype(), -1);
    EXPECT_EQ(chain->getObjectId(), id);
    EXPECT_EQ(chain->next()->getString(), OdString("LINE"));

    // The old form, without subclass markers, lands in the class's layout.
    OdResBufPtr old = OdResBuf::newRb(0, OdString("LINE"));
    old->setNext(OdResBuf::newRb(10, OdGePoint3d(7, 7, 0)))->setNext(OdResBuf::newRb(11, OdGePoint3d(8, 8, 0)));
    line->dxfInFromResBuf(old);
    EXPECT_EQ(line->startPoint(), OdGePoint3d(7, 7, 0));
    EXPECT_EQ(line->endPoint(), OdGePoint3d(8, 8, 0));
    // The short chain names neither a layer nor an owner; the line still has layer 0 and model
    // space after reading it.
    EXPECT_EQ(line->layer(), OdString("0"));
    EXPECT_EQ(line->ownerId(), db->getModelSpaceId());

    OdResBufPtr bad = OdResBuf::newRb(10, OdString("not a point"));
    // A string under a point code refuses the chain, and the line keeps the (7, 7, 0) it had
    // before the call.
    EXPECT_EQ(codeOf([&] { line->dxfInFromResBuf(bad); }), eInvalidResBuf);
    EXPECT_EQ(line->startPoint(), OdGePoint3d(7, 7, 0));

    // The full chain from the start, its -1 item included, can be read back in and restores the
    // original points.
    line->dxfInFromResBuf(chain);
    EXPECT_EQ(line->startPoint(), OdGePoint3d(1, 2, 3));
}

TEST(DbObjectTest, EntityPropertiesAndDefaults)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr walls = OdDbLayerTableRecord::createObject();
    walls->setName(OdString("Walls"));
    const OdDbObjectId wallsId = layers->add(walls);
    // Current layer and current colour are what setDatabaseDefaults hands to the new line below.
    db->setCLAYER(wallsId);
    OdCmColor red;
    red.setColorIndex(1);
    db->setCECOLOR(red);

    OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(db);
    // The line is not in the database yet, but its layer can already be read by name.
    EXPECT_EQ(line->layer(), OdString("Walls"));
    EXPECT_EQ(line->colorIndex(), 1);
    OdCmColor rgb;
    rgb.setRGB(10, 20, 30);
    line->setColor(rgb);
    EXPECT_TRUE(line->color().isByColor());
    EXPECT_EQ(line->color().blue(), 30);
    line->setLineWeight(OdDb::kLnWt050);
    EXPECT_EQ(line->lineWeight(), OdDb::kLnWt050);
    EXPECT_EQ(line->plotStyleName(), OdString("ByLayer"));

    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    ms->appendOdDbEntity(line);
    // After the append the layer name resolves to the id of the record in this database. From then
    // on a name the layer table lacks is refused with eInvalidLayer.
    EXPECT_EQ(line->layerId(), wallsId);
    EXPECT_EQ(codeOf([&] { line->setLayer(OdString("Missing")); }), eInvalidLayer);
    line->setPlotStyleName(OdString("Normal"));
    EXPECT_EQ(line->plotStyleName(), OdString("Normal"));

    // The layer in use cannot be erased.
    EXPECT_EQ(wallsId.safeOpenObject(OdDb::kForWrite)->erase(), eObjectCantBeErased);
}

// Checks each class through the runtime class registry: found by name, with the right DXF name and
// parent, and able to make an object that reports that very class.
TEST(DbObjectTest, ClassesAreMadeByNameAndByDxfName)
{
    struct Class
    {
        const char* name;
        const char* dxfName;
        const char* parent;
    };
    const Class classes[] = {
        {"OdDbLine", "LINE", "OdDbCurve"},
        {"OdDbBlockBegin", "BLOCK", "OdDbEntity"},
        {"OdDbBlockEnd", "ENDBLK", "OdDbEntity"},
        {"OdDbSequenceEnd", "SEQEND", "OdDbEntity"},
        {"OdDbLayerTableRecord", "LAYER", "OdDbSymbolTableRecord"},
        {"OdDbViewportTableRecord", "VPORT", "OdDbAbstractViewTableRecord"},
        {"OdDbBlockTableRecord", "BLOCK_RECORD", "OdDbSymbolTableRecord"},
        {"OdDbDictionary", "DICTIONARY", "OdDbObject"},
        {"OdDbDictionaryWithDefault", "ACDBDICTIONARYWDFLT", "OdDbDictionary"},
        {"OdDbXrecord", "XRECORD", "OdDbObject"},
        {"OdDbPlaceHolder", "ACDBPLACEHOLDER", "OdDbObject"},
        {"OdDbLayout", "LAYOUT", "OdDbPlotSettings"},
        {"OdDbPlotSettings", "PLOTSETTINGS", "OdDbObject"},
    };
    for (const Class& c : classes) {
        OdRxClass* cls = odrxFindClass(OdString(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->dxfName(), OdString(c.dxfName)) << c.name;
        EXPECT_EQ(cls->myParent()->name(), OdString(c.parent)) << c.name;
        OdDbObjectPtr object = OdDbObject::cast(odrxCreateObject(OdString(c.name)));
        ASSERT_FALSE(object.isNull()) << c.name;
        EXPECT_EQ(object->isA(), cls) << c.name;
        EXPECT_EQ(object->dxfName(), OdString(c.dxfName)) << c.name;
        // A new object's data is its class's layout: its marker is there.
        bool marked = false;
        // Group code 100 is the subclass marker; one anywhere in the new object's data is enough.
        for (const OdDxfGroup& g : object->groups())
            marked = marked || g.code() == 100;
        // OdDbPlaceHolder is let through without a marker.
        EXPECT_TRUE(marked || QLatin1String(c.name) == QLatin1String("OdDbPlaceHolder")) << c.name;
    }
    // Abstract classes have no pseudo-constructor.
    EXPECT_TRUE(odrxCreateObject(OdString("OdDbEntity")).isNull());
    // A database may be made of a class derived from OdDbDatabase only.
    EXPECT_THROW(oddbCreateDatabase(OdDbLine::desc()), OdError_NotThatKindOfClass);
    // With false as the second argument the database starts without the standard content, so even
    // the model space id is null.
    OdDbDatabasePtr db = oddbCreateDatabase(OdDbDatabase::desc(), false);
    EXPECT_TRUE(db->getModelSpaceId().isNull());
}
