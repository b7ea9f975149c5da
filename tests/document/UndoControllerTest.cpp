// The application's undo store: pop order, the byte budget with its dropping
// from the oldest end, refused blocks, the walk over held blocks, and a real
// drawing undoing and redoing through it.

#include "document/CHmUndoControllerImpl.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include "PrintingServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

const QString kTruncated = QStringLiteral("Undo truncated");
const QString kTooLarge = QStringLiteral("This change is too large for the undo memory: it cannot be undone.");
constexpr OdUInt32 kOverhead = CHmUndoControllerImpl::kStoreOverhead;
constexpr OdUInt32 kPerBlock = CHmUndoControllerImpl::kBlockOverhead;

OdResult codeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

// Pushes size bytes of the given fill, read from the middle of a stream so
// that the controller must start at the stream's position.
void push(CHmUndoControllerImpl& store, OdUInt32 size, char fill, OdUInt8 flags)
{
    QByteArray bytes = QByteArray("xyz") + QByteArray(qsizetype(size), fill) + QByteArray("tail");
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createNew(bytes);
    stream->seek(3, OdDb::kSeekFromStart);
    store.pushData(stream.get(), size, flags);
}

std::pair<OdUInt8, QByteArray> pop(CHmUndoControllerImpl& store)
{
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createNew();
    const OdUInt8 flags = store.popData(stream.get());
    return {flags, stream->bytes()};
}

std::vector<OdUInt32> walk(CHmUndoControllerImpl& store)
{
    std::vector<OdUInt32> flags;
    for (OdRxIteratorPtr it = store.newIterator(); !it->done(); it->next())
        flags.push_back(OdDbUndoControllerRecordPtr(OdDbUndoControllerRecord::cast(it->object().get()))->flags());
    return flags;
}

// Room for exactly three blocks of 99 data bytes (100 with the flag).
constexpr OdUInt32 kThreeBlocks = kOverhead + 3 * (100 + kPerBlock);

// A stream that takes a popped block whole, as the undo engine does.
class Taker : public OdStreamBuf, public OdDbUndoBlockTaker
{
public:
    QByteArray block;
    qsizetype begin = -1;

    void takeBlock(const QByteArray& taken, qsizetype from) override
    {
        block = taken;
        begin = from;
    }
    QByteArray bytes() const { return block.mid(begin); }
    OdUInt64 tell() override { return 0; }
    OdUInt64 seek(OdInt64, OdDb::FilerSeekType) override { return 0; }
    OdUInt64 length() override { return 0; }
    void getBytes(void*, OdUInt32) override { throw OdError(eNotApplicable); }
    void putBytes(const void*, OdUInt32) override { throw OdError(eNotApplicable); }
};

} // namespace

TEST(UndoController, PopsNewestFirstAndWalksTheSameWay)
{
    OdStaticRxObject<CHmUndoControllerImpl> store;
    EXPECT_FALSE(store.hasData());
    EXPECT_TRUE(store.newIterator()->done());
    EXPECT_EQ(codeOf([&] { store.newIterator()->object(); }), eIteratorDone);
    EXPECT_EQ(codeOf([&] { pop(store); }), eUnexpectedEndOfFile);

    push(store, 3, 'a', 0);
    push(store, 0, 'b', 1);
    push(store, 5, 'c', 200);
    EXPECT_EQ(store.GetUsedBytes(), kOverhead + (4 + 1 + 6) + 3 * kPerBlock);
    EXPECT_EQ(walk(store), (std::vector<OdUInt32>{200, 1, 0}));

    OdRxIteratorPtr it = store.newIterator();
    EXPECT_TRUE(it->next());
    EXPECT_TRUE(it->next());
    EXPECT_FALSE(it->next());
    EXPECT_TRUE(it->done());
    EXPECT_FALSE(it->next());
    it.release();

    EXPECT_EQ(pop(store), std::make_pair(OdUInt8(200), QByteArray("ccccc")));
    EXPECT_EQ(pop(store), std::make_pair(OdUInt8(1), QByteArray()));
    EXPECT_EQ(pop(store), std::make_pair(OdUInt8(0), QByteArray("aaa")));
    EXPECT_FALSE(store.hasData());
    EXPECT_EQ(store.GetUsedBytes(), kOverhead);
    EXPECT_EQ(codeOf([&] { pop(store); }), eUnexpectedEndOfFile);
}

TEST(UndoController, ABlockPoppedWholeIsSharedAndItsRoomTakesTheNextBlockThatFitsOnceNobodySharesIt)
{
    OdStaticRxObject<CHmUndoControllerImpl> store;
    constexpr OdUInt32 kLarge = 3u << 20;
    push(store, kLarge, 'a', 7);
    OdSmartPtr<Taker> taker = OdRxObjectImpl<Taker>::createObject();
    ASSERT_EQ(store.popData(taker.get()), 7);
    EXPECT_EQ(taker->bytes(), QByteArray(kLarge, 'a'));
    EXPECT_FALSE(store.hasData());
    EXPECT_EQ(store.GetUsedBytes(), kOverhead);
    EXPECT_GE(store.GetSpareBytes(), qsizetype(kLarge));

    // Still shared: the next block goes elsewhere, and what the taker holds
    // stays as it was.
    push(store, kLarge, 'b', 1);
    EXPECT_EQ(taker->bytes(), QByteArray(kLarge, 'a'));
    EXPECT_EQ(pop(store), std::make_pair(OdUInt8(1), QByteArray(kLarge, 'b')));
    EXPECT_EQ(store.GetSpareBytes(), 0);

    // Let go: a block of the same size lands in its room.
    push(store, kLarge, 'c', 2);
    ASSERT_EQ(store.popData(taker.get()), 2);
    const char* const room = taker->block.constData();
    taker->block = QByteArray();
    push(store, kLarge - 100, 'd', 3);
    EXPECT_EQ(store.GetSpareBytes(), 0);
    EXPECT_EQ(store.GetUsedBytes(), kOverhead + kLarge - 100 + 1 + kPerBlock);
    ASSERT_EQ(store.popData(taker.get()), 3);
    EXPECT_EQ(taker->block.constData(), room);
    EXPECT_EQ(taker->bytes(), QByteArray(kLarge - 100, 'd'));
    taker->block = QByteArray();
    push(store, kLarge - 200, 'e', 4);
    ASSERT_EQ(store.popData(taker.get()), 4);
    EXPECT_EQ(taker->block.constData(), room);
    EXPECT_EQ(taker->bytes(), QByteArray(kLarge - 200, 'e'));
    taker->block = QByteArray();

    // A block of less than half the room, or more than it, takes room of
    // its own; clearing the store lets the room go.
    push(store, 1000, 'f', 5);
    EXPECT_GE(store.GetSpareBytes(), qsizetype(kLarge - 200));
    push(store, 2 * kLarge, 'g', 6);
    EXPECT_GE(store.GetSpareBytes(), qsizetype(kLarge - 200));
    EXPECT_EQ(pop(store), std::make_pair(OdUInt8(6), QByteArray(2 * kLarge, 'g')));
    EXPECT_EQ(store.GetSpareBytes(), 0);
    EXPECT_EQ(pop(store), std::make_pair(OdUInt8(5), QByteArray(1000, 'f')));
    push(store, 2000, 'h', 8);
    ASSERT_EQ(store.popData(taker.get()), 8);
    taker->block = QByteArray();
    EXPECT_GT(store.GetSpareBytes(), 0);
    store.clearData();
    EXPECT_EQ(store.GetSpareBytes(), 0);
}

TEST(UndoController, BlocksBeyondTheBudgetDropFromTheOldestEndOneMessageEach)
{
    PrintingServices services;
    OdStaticRxObject<CHmUndoControllerImpl> store(kThreeBlocks);
    push(store, 99, '1', 1);
    push(store, 99, '2', 2);
    push(store, 99, '3', 3);
    EXPECT_TRUE(services.lines.isEmpty());
    EXPECT_EQ(store.GetUsedBytes(), kThreeBlocks);

    // One block more: the oldest goes.
    push(store, 99, '4', 4);
    EXPECT_EQ(services.lines, QStringList{kTruncated});
    EXPECT_EQ(walk(store), (std::vector<OdUInt32>{4, 3, 2}));

    // A block the size of two: the two oldest go, one line each.
    services.lines.clear();
    push(store, 100 + kPerBlock + 99, '5', 5);
    EXPECT_EQ(services.lines, (QStringList{kTruncated, kTruncated}));
    EXPECT_EQ(walk(store), (std::vector<OdUInt32>{5, 4}));
    EXPECT_LE(store.GetUsedBytes(), kThreeBlocks);

    EXPECT_EQ(pop(store).second, QByteArray(qsizetype(100 + kPerBlock + 99), '5'));
    EXPECT_EQ(pop(store).second, QByteArray(99, '4'));
    EXPECT_FALSE(store.hasData());
}

TEST(UndoController, ABlockThatCouldNeverFitIsRefusedWithoutTouchingTheStoreAndTheUserIsTold)
{
    PrintingServices services;
    OdStaticRxObject<CHmUndoControllerImpl> store(kThreeBlocks);
    push(store, 99, '1', 1);
    push(store, 99, '2', 2);

    // Largest block an empty store takes, one byte more, and far beyond.
    const OdUInt32 largest = kThreeBlocks - kOverhead - kPerBlock - 1;
    for (OdUInt32 size : {largest + 1, kThreeBlocks, 4 * kThreeBlocks}) {
        SCOPED_TRACE(size);
        services.lines.clear();
        push(store, size, 'x', 9);
        // The user is told that the change cannot be undone.
        EXPECT_EQ(services.lines, QStringList{kTooLarge});
        EXPECT_EQ(walk(store), (std::vector<OdUInt32>{2, 1}));
        EXPECT_EQ(store.GetUsedBytes(), kOverhead + 2 * (100 + kPerBlock));
    }

    // The largest block that fits takes the whole budget.
    services.lines.clear();
    push(store, largest, 'x', 9);
    EXPECT_EQ(services.lines, (QStringList{kTruncated, kTruncated}));
    EXPECT_EQ(walk(store), std::vector<OdUInt32>{9});
    EXPECT_EQ(store.GetUsedBytes(), kThreeBlocks);

    store.clearData();
    EXPECT_FALSE(store.hasData());
    EXPECT_EQ(store.GetUsedBytes(), kOverhead);
    EXPECT_TRUE(store.newIterator()->done());
}

TEST(UndoController, TheBudgetIsAnEighthOfTheMachinesMemoryWithinTheAccountingsBounds)
{
    constexpr OdUInt64 kMiB = OdUInt64(1) << 20;
    constexpr OdUInt64 kGiB = OdUInt64(1) << 30;
    const struct
    {
        OdUInt64 physical;
        OdUInt32 budget;
    } cases[] = {
        {0, CHmUndoControllerImpl::kDefaultByteLimit},        // not known
        {512 * kMiB, CHmUndoControllerImpl::kDefaultByteLimit}, // never below 96 MiB
        {kGiB, OdUInt32(128 * kMiB)},
        {2 * kGiB, OdUInt32(256 * kMiB)},
        {24 * kGiB, OdUInt32(3 * kGiB)},
        {64 * kGiB, CHmUndoControllerImpl::kLargestByteLimit}, // the 32-bit accounting's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.physical);
        EXPECT_EQ(CHmUndoControllerImpl::ByteLimitFor(c.physical), c.budget);
    }
    // A controller the host makes takes this machine's budget.
    OdStaticRxObject<CHmUndoControllerImpl> store;
    EXPECT_EQ(store.GetByteLimit(), CHmUndoControllerImpl::MachineByteLimit());
    EXPECT_GE(store.GetByteLimit(), CHmUndoControllerImpl::kDefaultByteLimit);
}

TEST(UndoController, WithoutSystemServicesDroppingPrintsNothingAndStillWorks)
{
    ASSERT_EQ(GetHmSystemServices(), nullptr);
    OdStaticRxObject<CHmUndoControllerImpl> store(kThreeBlocks);
    for (char c = '1'; c <= '5'; ++c)
        push(store, 99, c, OdUInt8(c));
    EXPECT_EQ(walk(store), (std::vector<OdUInt32>{'5', '4', '3'}));
}

TEST(UndoController, TheRunTimeClassMakesControllersAndRegistersOnce)
{
    CHmUndoControllerImpl::rxInit();
    OdRxObjectPtr made = odrxCreateObject(OdString(u"CHmUndoControllerImpl"));
    EXPECT_TRUE(CHmUndoControllerImpl::cast(made.get()).get());
    EXPECT_EQ(codeOf([] { CHmUndoControllerImpl::rxInit(); }), eExtendedError);
    CHmUndoControllerImpl::rxUninit();
}

namespace {

class Services : public OdDbHostAppServices
{
public:
    std::vector<CHmUndoControllerImplPtr> made;
    OdDbUndoControllerPtr newUndoController() override
    {
        CHmUndoControllerImplPtr controller = OdRxObjectImpl<CHmUndoControllerImpl>::createObject();
        made.push_back(controller);
        return OdDbUndoControllerPtr(controller.get());
    }
};

} // namespace

TEST(UndoController, ADrawingUndoesAndRedoesThroughIt)
{
    OdStaticRxObject<Services> services;
    OdDbDatabasePtr db = oddbCreateDatabase();
    OdDbObjectId lineId;
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(1, 0, 0));
        lineId = ms->appendOdDbEntity(line);
    }
    auto setEnd = [&](double x) {
        OdDbLinePtr line = lineId.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(x, 0, 0));
    };
    auto endX = [&] { return OdDbLinePtr(lineId.safeOpenObject())->endPoint().x; };

    db->startUndoRecord();
    setEnd(2);
    db->startUndoRecord();
    setEnd(3);
    db->startUndoRecord();
    ASSERT_EQ(services.made.size(), 1u);
    CHmUndoControllerImpl& store = *services.made.front();
    EXPECT_EQ(walk(store).size(), 2u);

    db->undo();
    EXPECT_DOUBLE_EQ(endX(), 2.0);
    db->undo();
    EXPECT_DOUBLE_EQ(endX(), 1.0);
    EXPECT_FALSE(store.hasData());
    db->redo();
    EXPECT_DOUBLE_EQ(endX(), 2.0);
    db->redo();
    EXPECT_DOUBLE_EQ(endX(), 3.0);
    EXPECT_TRUE(store.hasData());
}

// A step on thousands of lines makes blocks of megabytes: U takes the
// step's block shared, REDO writes its block into that block's room, and
// every round gives each state back exactly.
TEST(UndoController, RoundsOfUAndRedoOfAStepOnThousandsOfLinesGiveEachStateBackThroughTheRoomOfTheBlockTaken)
{
    OdStaticRxObject<Services> services;
    OdDbDatabasePtr db = oddbCreateDatabase();
    constexpr int kLines = 20000;
    std::vector<OdDbObjectId> ids;
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < kLines; ++i) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(i, 0, 0));
            line->setEndPoint(OdGePoint3d(i, 1, 0));
            ids.push_back(ms->appendOdDbEntity(line));
        }
    }
    const auto moveAll = [&](double dx) {
        for (const OdDbObjectId& id : ids) {
            OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
            line->setStartPoint(line->startPoint() + OdGeVector3d(dx, 0, 0));
            line->setEndPoint(line->endPoint() + OdGeVector3d(dx, 0, 0));
        }
    };
    // Lines whose start lies off by something other than dx from where it
    // began.
    const auto offBy = [&](double dx) {
        int wrong = 0;
        for (int i = 0; i < kLines; ++i) {
            const OdDbLinePtr line = ids[size_t(i)].safeOpenObject();
            if (line->startPoint() != OdGePoint3d(i + dx, 0, 0) || line->endPoint() != OdGePoint3d(i + dx, 1, 0))
                ++wrong;
        }
        return wrong;
    };

    db->startUndoRecord();
    moveAll(10);
    db->startUndoRecord();
    moveAll(5);
    db->startUndoRecord();
    ASSERT_EQ(services.made.size(), 1u);
    CHmUndoControllerImpl& store = *services.made.front();
    ASSERT_GT(store.GetUsedBytes(), OdUInt64(1) << 20);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        db->undo();
        EXPECT_EQ(offBy(10), 0);
        EXPECT_GT(store.GetSpareBytes(), qsizetype(1) << 20);
        db->undo();
        EXPECT_EQ(offBy(0), 0);
        EXPECT_FALSE(store.hasData());
        db->redo();
        EXPECT_EQ(offBy(10), 0);
        // The block of the step redone lies in the room of the block U took.
        EXPECT_EQ(store.GetSpareBytes(), 0);
        db->redo();
        EXPECT_EQ(offBy(15), 0);
        EXPECT_EQ(walk(store).size(), 2u);
    }
}
