#include "host/CHmDrawingRepairs.h"

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"
#include "drawing/OdStreamBuf.h"

#include "TestEnvironment.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Counts the undo records the database is asked for while recording is on,
// as the editor's undo engine would keep them.
class RecordingDatabase : public OdDbDatabase
{
public:
    int records = 0;
    void recordObjectForUndo(OdDbObject*) override { count(); }
    void recordHeaderVarForUndo(const OdString&, const OdDxfGroupList&) override { count(); }

private:
    void count()
    {
        if (!isUndoRecordingDisabled())
            ++records;
    }
};

QByteArray fixture(const QString& name)
{
    QFile file(OrlixTest::DataPath(QStringLiteral("repairs/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

OdDbDatabasePtr readInto(OdDbDatabasePtr db, const QByteArray& dxf)
{
    db->readFile(OdMemoryStream::createNew(dxf));
    return db;
}

OdDbDatabasePtr read(const QString& name)
{
    return readInto(oddbCreateDatabase(nullptr, false), fixture(name));
}

OdDbObjectPtr objectAt(const OdDbDatabasePtr& db, OdUInt64 handle)
{
    return db->getOdDbObjectId(OdDbHandle(handle)).safeOpenObject();
}

// The first group of the code before the extended data; null when none.
const OdDxfGroup* groupOf(const OdDbObjectPtr& object, int code)
{
    for (const OdDxfGroup& g : object->groups()) {
        if (g.code() >= 1000)
            break;
        if (g.code() == code)
            return &g;
    }
    return nullptr;
}

int intOf(const OdDbObjectPtr& object, int code)
{
    const OdDxfGroup* g = groupOf(object, code);
    return g ? int(g->toInt()) : -1;
}

// The table-style class is the entity classes' to register; where it is not
// registered yet, a stand-in that keeps its data as groups takes its place.
class TableStyleClass
{
public:
    TableStyleClass()
    {
        if (odrxFindClass(OdString("OdDbTableStyle")))
            return;
        m_standIn = newOdRxClass(OdString("OdDbTableStyle"), OdDbObject::desc(), [] {
            OdDbProxyObjectPtr style = OdDbProxyObject::createObject();
            style->setOriginalDxfName(QStringLiteral("TABLESTYLE"));
            return OdRxObjectPtr(style.get());
        });
    }
    ~TableStyleClass()
    {
        if (m_standIn)
            deleteOdRxClass(m_standIn);
    }
    // Takes the class away for a test of the unregistered case; false when
    // the real class is registered (it is not ours to take).
    bool remove()
    {
        if (!m_standIn)
            return false;
        deleteOdRxClass(m_standIn);
        m_standIn = nullptr;
        return true;
    }

private:
    OdRxClass* m_standIn = nullptr;
};

const OdUInt64 kHelloText = 0x91, kWidthDefinition = 0x97, kWidthAttribute = 0x9B, kAnonymousText = 0xF2;
const OdUInt64 kActiveViewport = 0x23;

} // namespace

TEST(DrawingRepairsTest, TextAlignmentAgreesWithJustificationOutsideAnonymousBlocks)
{
    OdDbDatabasePtr db = read(QStringLiteral("repairs.dxf"));
    EXPECT_EQ(CHmDrawingRepairs::RecomputeTextAlignment(db), 3);

    // Centred without its point: justified at its position.
    OdDbObjectPtr hello = objectAt(db, kHelloText);
    EXPECT_EQ(intOf(hello, 72), 1);
    const OdDxfGroup* point = groupOf(hello, 11);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->x(), 1.0);
    EXPECT_EQ(point->y(), 1.0);
    // Out of range: left.
    EXPECT_EQ(intOf(objectAt(db, kWidthDefinition), 72), 0);
    // Middle has no vertical mode; its own point stays.
    OdDbObjectPtr attribute = objectAt(db, kWidthAttribute);
    EXPECT_EQ(intOf(attribute, 72), 4);
    EXPECT_EQ(intOf(attribute, 74), 0);
    EXPECT_EQ(groupOf(attribute, 11)->x(), 20.0);
    // Inside an anonymous block nothing is touched.
    OdDbObjectPtr inside = objectAt(db, kAnonymousText);
    EXPECT_EQ(intOf(inside, 72), 1);
    EXPECT_EQ(groupOf(inside, 11), nullptr);

    EXPECT_EQ(CHmDrawingRepairs::RecomputeTextAlignment(db), 0);
}

// Many texts, enough to be looked at on several threads: every thousandth
// lacks its point, has a justification out of range or a vertical mode that
// middle has not; the rest agree. A few justified texts without their point
// stand in the anonymous block, where nothing is touched.
QByteArray manyTexts(int count, OdUInt64 firstHandle)
{
    QByteArray dxf = fixture(QStringLiteral("repairs.dxf"));
    const auto text = [](OdUInt64 handle, const char* owner, int i, const QByteArray& justification) {
        return QByteArray("  0\nTEXT\n  5\n") + QByteArray::number(handle, 16).toUpper() + "\n330\n" + owner
               + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n" + QByteArray::number(i) + ".0\n 20\n2.0\n 30\n0.0\n"
               + " 40\n0.5\n  1\nT" + QByteArray::number(i) + "\n" + justification + "100\nAcDbText\n";
    };
    QByteArray model, anonymous;
    for (int i = 0; i < count; ++i) {
        const char* const kinds[] = {" 72\n1\n", " 72\n9\n", " 72\n4\n 73\n2\n", " 72\n2\n 11\n1.0\n 21\n1.0\n 31\n0.0\n", ""};
        model += text(firstHandle + OdUInt64(i), "17", i, kinds[i % 1000 < 3 ? i % 1000 : 3 + i % 2]);
    }
    for (int i = 0; i < 5; ++i)
        anonymous += text(firstHandle + OdUInt64(count + i), "F0", i, " 72\n1\n");
    const QByteArray entities = "  2\nENTITIES\n";
    const QByteArray blockEnd = "  0\nENDBLK\n  5\nF3\n";
    const QByteArray seed = "$HANDSEED\n  5\nF4\n";
    EXPECT_EQ(dxf.count(entities), 1);
    EXPECT_EQ(dxf.count(blockEnd), 1);
    EXPECT_EQ(dxf.count(seed), 1);
    dxf.replace(entities, entities + model);
    dxf.replace(blockEnd, anonymous + blockEnd);
    dxf.replace(seed, "$HANDSEED\n  5\n" + QByteArray::number(firstHandle + OdUInt64(count) + 5, 16).toUpper() + "\n");
    return dxf;
}

TEST(DrawingRepairsTest, ManyTextsRealignedAsOneByOne)
{
    const int count = 20000;
    const OdUInt64 first = 0x1000;
    const QByteArray dxf = manyTexts(count, first);
    // The texts the read listed, and a walk of the blocks with that list
    // taken away beforehand: the same texts change, in the same way.
    OdDbDatabasePtr listed = readInto(oddbCreateDatabase(nullptr, false), dxf);
    OdDbDatabasePtr walked = readInto(oddbCreateDatabase(nullptr, false), dxf);
    std::vector<OdDbObjectId> taken;
    ASSERT_TRUE(oddbTakeTextsRead(walked.get(), taken));
    EXPECT_GE(taken.size(), size_t(count));
    const int expected = 3 + 3 * (count / 1000);
    EXPECT_EQ(CHmDrawingRepairs::RecomputeTextAlignment(listed), expected);
    EXPECT_EQ(CHmDrawingRepairs::RecomputeTextAlignment(walked), expected);

    for (int i = 0; i < count + 5; ++i) {
        const OdDbObjectPtr a = objectAt(listed, first + OdUInt64(i));
        const OdDbObjectPtr b = objectAt(walked, first + OdUInt64(i));
        ASSERT_EQ(a->groups().size(), b->groups().size()) << i;
        for (size_t g = 0; g < a->groups().size(); ++g)
            ASSERT_EQ(a->groups()[g].toString(), b->groups()[g].toString()) << i << " " << g;
        if (i >= count) {
            EXPECT_EQ(groupOf(a, 11), nullptr) << "anonymous " << i;
            continue;
        }
        switch (i % 1000) {
        case 0:
            EXPECT_EQ(intOf(a, 72), 1) << i;
            ASSERT_NE(groupOf(a, 11), nullptr) << i;
            EXPECT_EQ(groupOf(a, 11)->x(), double(i)) << i;
            break;
        case 1:
            EXPECT_EQ(intOf(a, 72), 0) << i;
            break;
        case 2:
            EXPECT_EQ(intOf(a, 72), 4) << i;
            EXPECT_EQ(intOf(a, 73), 0) << i;
            break;
        default:
            EXPECT_EQ(groupOf(a, 11) != nullptr, i % 2 == 0) << i;
            break;
        }
    }
    EXPECT_EQ(CHmDrawingRepairs::RecomputeTextAlignment(listed), 0);
}

// Texts whose groups say nothing of a justification are passed over as the
// read packed them; one whose object was made and given a justification
// since is looked at as it is now.
TEST(DrawingRepairsTest, ATextChangedSinceTheReadIsLookedAtAsItIsNow)
{
    const int count = 20000;
    const OdUInt64 first = 0x1000;
    OdDbDatabasePtr db = readInto(oddbCreateDatabase(nullptr, false), manyTexts(count, first));
    // Texts 5 and 7 were read without a justification.
    for (const OdUInt64 changed : {first + 5, first + 7}) {
        ASSERT_EQ(groupOf(objectAt(db, changed), 72), nullptr);
        OdDbObjectPtr text = db->getOdDbObjectId(OdDbHandle(changed)).safeOpenObject(OdDb::kForWrite);
        OdDxfGroupList& groups = text->groupsForWrite();
        const auto at = std::find_if(groups.begin(), groups.end(), [](const OdDxfGroup& g) { return g.code() == 1; });
        ASSERT_NE(at, groups.end());
        groups.insert(at + 1, OdDxfGroup::fromInt16(72, 2));
    }
    EXPECT_EQ(CHmDrawingRepairs::RecomputeTextAlignment(db), 3 + 3 * (count / 1000) + 2);
    for (const OdUInt64 changed : {first + 5, first + 7}) {
        const OdDbObjectPtr text = objectAt(db, changed);
        EXPECT_EQ(intOf(text, 72), 2);
        ASSERT_NE(groupOf(text, 11), nullptr) << "justified at its position";
        EXPECT_EQ(groupOf(text, 11)->x(), double(changed - first));
    }
    // The others without a justification were left as they were read.
    EXPECT_EQ(groupOf(objectAt(db, first + 9), 72), nullptr);
    EXPECT_EQ(groupOf(objectAt(db, first + 9), 11), nullptr);
}

// Whether a text as read holds none of some codes is told from its packed
// groups, ahead of its extended data; a text whose object was made since
// tells nothing.
TEST(DrawingRepairsTest, ATextAsReadTellsWhichCodesItLacks)
{
    const OdUInt64 first = 0x1000;
    OdDbDatabasePtr db = readInto(oddbCreateDatabase(nullptr, false), manyTexts(20000, first));
    const OdDbObjectPtr opened = objectAt(db, first + 7);
    struct Case
    {
        OdUInt64 handle;
        bool lacks72;
        bool lacks73;
        bool lacksAll;
    };
    const Case cases[] = {
        {first + 5, true, true, true},    // no justification
        {first + 1000, false, true, false}, // 72 alone
        {first + 1002, false, false, false}, // 72 and 73
        {first + 4, false, true, false},  // 72 and its point
        {first + 7, false, false, false}, // made since the read: nothing told
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.handle);
        const OdDbStub* stub = db->getOdDbObjectId(OdDbHandle(c.handle)).stub();
        ASSERT_NE(stub, nullptr);
        EXPECT_EQ(oddbReadWithoutCodes(stub, {72}), c.lacks72);
        EXPECT_EQ(oddbReadWithoutCodes(stub, {73}), c.lacks73);
        EXPECT_EQ(oddbReadWithoutCodes(stub, {72, 73, 74}), c.lacksAll);
    }
    EXPECT_FALSE(oddbReadWithoutCodes(nullptr, {72}));
}

TEST(DrawingRepairsTest, LayoutNamesCompareExactly)
{
    struct Case
    {
        const char* file;
        bool valid;
    };
    for (const Case& c : {Case{"repairs.dxf", true}, Case{"repairs_duplicate_layouts.dxf", false}}) {
        OdDbDatabasePtr db = read(QString::fromLatin1(c.file));
        EXPECT_EQ(CHmDrawingRepairs::CheckLayoutDictionary(db), c.valid) << c.file;
    }

    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    OdDbDictionaryPtr layouts = db->getLayoutDictionaryId().safeOpenObject(OdDb::kForWrite);
    layouts->setAt(OdString("Stray"), OdDbXrecord::createObject().get());
    layouts.release();
    EXPECT_THROW(CHmDrawingRepairs::CheckLayoutDictionary(db), OdError_NotThatKindOfClass);
}

TEST(DrawingRepairsTest, StandardTableStyleMadeCurrentWithoutUndo)
{
    TableStyleClass tableStyle;
    for (const bool hasEntry : {false, true}) {
        OdSmartPtr<RecordingDatabase> db(new RecordingDatabase, kOdRxObjAttach);
        readInto(OdDbDatabasePtr(db), fixture(QStringLiteral("repairs.dxf")));
        OdDbObjectId existing;
        if (hasEntry) {
            OdDbDictionaryPtr styles = db->getTableStyleDictionaryId().safeOpenObject(OdDb::kForWrite);
            existing = styles->setAt(OdString("Standard"), OdDbXrecord::createObject().get());
        }
        db->records = 0;
        ASSERT_TRUE(db->getCTABLESTYLE().isNull());

        bool created = false;
        EXPECT_TRUE(CHmDrawingRepairs::EnsureStandardTableStyle(OdDbDatabasePtr(db), &created));
        EXPECT_EQ(created, !hasEntry);
        OdDbDictionaryPtr styles = db->getTableStyleDictionaryId().safeOpenObject();
        const OdDbObjectId standard = styles->getAt(OdString("Standard"));
        EXPECT_FALSE(standard.isNull());
        EXPECT_EQ(db->getCTABLESTYLE(), standard);
        if (hasEntry) {
            EXPECT_EQ(standard, existing);
        }
        EXPECT_EQ(db->records, 0);

        // Recording is on again: the next change is recorded.
        EXPECT_FALSE(db->isUndoRecordingDisabled());
        db->setLTSCALE(2.0);
        EXPECT_EQ(db->records, 1);

        // With a style current, nothing is done.
        EXPECT_FALSE(CHmDrawingRepairs::EnsureStandardTableStyle(OdDbDatabasePtr(db), &created));
        EXPECT_FALSE(created);
    }
}

TEST(DrawingRepairsTest, UndoRecordingComesBackWhenTheTableStyleCannotBeMade)
{
    TableStyleClass tableStyle;
    if (!tableStyle.remove())
        GTEST_SKIP() << "the table-style class is registered for good";
    OdDbDatabasePtr db = read(QStringLiteral("repairs.dxf"));
    try {
        CHmDrawingRepairs::EnsureStandardTableStyle(db);
        ADD_FAILURE() << "no error without the table-style class";
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
    EXPECT_FALSE(db->isUndoRecordingDisabled());
    EXPECT_TRUE(db->getCTABLESTYLE().isNull());

    // Recording switched off by the caller stays off.
    db->disableUndoRecording(true);
    EXPECT_THROW(CHmDrawingRepairs::EnsureStandardTableStyle(db), OdError);
    EXPECT_TRUE(db->isUndoRecordingDisabled());
}

TEST(DrawingRepairsTest, ModelTabViewportCoversTheWindow)
{
    OdDbDatabasePtr db = read(QStringLiteral("repairs.dxf"));
    EXPECT_TRUE(CHmDrawingRepairs::ActivateLayoutAfterLoad(db));
    OdDbViewportTableRecordPtr active = objectAt(db, kActiveViewport);
    EXPECT_EQ(active->lowerLeftCorner(), OdGePoint2d(0.0, 0.0));
    EXPECT_EQ(active->upperRightCorner(), OdGePoint2d(1.0, 1.0));
    EXPECT_EQ(active->renderMode(), OdDbAbstractViewTableRecord::k2DOptimized);
    active.release();
    EXPECT_FALSE(CHmDrawingRepairs::ActivateLayoutAfterLoad(db));
}

TEST(DrawingRepairsTest, TiledModelViewportsAreKept)
{
    // A second "*Active" record: the model tab is split in two.
    QByteArray dxf = fixture(QStringLiteral("repairs.dxf"));
    const QByteArray first = "  0\nVPORT\n  5\n23\n330\n8\n100\nAcDbSymbolTableRecord\n100\nAcDbViewportTableRecord\n"
                             "  2\n*Active\n 70\n0\n 10\n0.0\n 20\n0.0\n 11\n0.5\n 21\n1.0\n";
    const QByteArray second = "  0\nVPORT\n  5\nF8\n330\n8\n100\nAcDbSymbolTableRecord\n100\nAcDbViewportTableRecord\n"
                              "  2\n*Active\n 70\n0\n 10\n0.5\n 20\n0.0\n 11\n1.0\n 21\n1.0\n";
    ASSERT_EQ(dxf.count(first), 1);
    dxf.replace(first, second + first);
    OdDbDatabasePtr db = readInto(oddbCreateDatabase(nullptr, false), dxf);

    EXPECT_FALSE(CHmDrawingRepairs::ActivateLayoutAfterLoad(db));
    OdDbViewportTableRecordPtr left = objectAt(db, kActiveViewport);
    EXPECT_EQ(left->upperRightCorner(), OdGePoint2d(0.5, 1.0));
    OdDbViewportTableRecordPtr right = objectAt(db, 0xF8);
    EXPECT_EQ(right->lowerLeftCorner(), OdGePoint2d(0.5, 0.0));
}

TEST(DrawingRepairsTest, LayoutTabHandsTheLayoutToTheFix)
{
    OdDbDatabasePtr db = read(QStringLiteral("repairs.dxf"));
    db->setCurrentLayout(OdString("Layout1"));
    QStringList fixed;
    const auto fix = [&](OdDbDatabase* fixedDb, const OdString& name) {
        EXPECT_EQ(fixedDb, db.get());
        fixed << name.qString();
    };
    EXPECT_TRUE(CHmDrawingRepairs::ActivateLayoutAfterLoad(db, fix));
    EXPECT_EQ(fixed, QStringList{QStringLiteral("Layout1")});
    // The model tab's viewport is not the layout tab's business.
    EXPECT_EQ(OdDbViewportTableRecordPtr(objectAt(db, kActiveViewport))->upperRightCorner(), OdGePoint2d(0.5, 1.0));
}

TEST(DrawingRepairsTest, EveryReadIsRepairedRecoveredOrNot)
{
    TableStyleClass tableStyle;
    struct Case
    {
        const char* file;
        bool recover;
    };
    for (const Case& c : {Case{"repairs.dxf", false}, Case{"repairs_damaged.dxf", true}}) {
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        OdDbAuditInfo info;
        info.setFixErrors(true);
        db->readFile(OdMemoryStream::createNew(fixture(QString::fromLatin1(c.file))), c.recover, &info);
        EXPECT_EQ(info.numErrors() > 0, c.recover) << c.file;

        const CHmDrawingRepairs::Outcome outcome = CHmDrawingRepairs::RepairAfterRead(db, true);
        EXPECT_EQ(outcome.textsRealigned, 3) << c.file;
        EXPECT_TRUE(outcome.layoutDictionaryValid) << c.file;
        EXPECT_TRUE(outcome.tableStyleMadeCurrent) << c.file;
        EXPECT_TRUE(outcome.tableStyleCreated) << c.file;
        EXPECT_FALSE(db->getCTABLESTYLE().isNull()) << c.file;
        EXPECT_TRUE(outcome.activeViewportReset) << c.file;
        EXPECT_FALSE(outcome.paperLayoutFixed) << c.file;
    }
}

TEST(DrawingRepairsTest, DamagedLayoutDictionaryStopsTheRepairs)
{
    TableStyleClass tableStyle;
    OdDbDatabasePtr db = read(QStringLiteral("repairs_duplicate_layouts.dxf"));
    const CHmDrawingRepairs::Outcome outcome = CHmDrawingRepairs::RepairAfterRead(db, true);
    EXPECT_FALSE(outcome.layoutDictionaryValid);
    EXPECT_EQ(outcome.textsRealigned, 3);
    EXPECT_FALSE(outcome.tableStyleMadeCurrent);
    EXPECT_TRUE(db->getCTABLESTYLE().isNull());
    EXPECT_FALSE(outcome.activeViewportReset);
}
