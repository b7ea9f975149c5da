// Partial-undo records that applications write through the undo filer, and
// the undo store kept by the host's undo controller: replay order, records
// whose reader leaves data unread, routing by object and class, marks and
// undoing a block of groups.

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbFiler.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbUndoEngine.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A database of an application with records of its own: 1 carries a text,
// 2 two numbers of which its reader takes only the first. Applying a record
// logs it and writes the record that takes it back again.
class ScriptedDatabase : public OdDbDatabase
{
public:
    // What was replayed, in the order of replay. Texts also note whether isUndoing() held at that
    // moment; numbers do not.
    std::vector<std::string> log;

    // A record is the class, then the kind, then the data. The class is taken off by the replay
    // and handed over as objectClass, so applyPartialUndo starts reading at the kind. Reader and
    // writer must agree on this order.
    void writeText(const std::string& text)
    {
        assertWriteEnabled(false, true);
        // There is no filer while recording is off, and then nothing is written.
        if (OdDbDwgFiler* filer = undoFiler()) {
            filer->wrAddress(OdDbDatabase::desc());
            filer->wrInt16(1);
            filer->wrString(OdString(QString::fromStdString(text)));
        }
    }

    // The second number is there to be left unread: the reader stops after the first, and the
    // records around this one must still replay correctly.
    void writeNumbers(OdInt32 first, OdInt32 second)
    {
        assertWriteEnabled(false, true);
        if (OdDbDwgFiler* filer = undoFiler()) {
            filer->wrAddress(OdDbDatabase::desc());
            filer->wrInt16(2);
            filer->wrInt32(first);
            filer->wrInt32(second);
        }
    }

    // Replays one record. Writing the same kind of record again while replaying is what fills the
    // opposite direction: an undo leaves records for redo, and a redo leaves them for the next
    // undo.
    void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* objectClass) override
    {
        // Only records written under the database's own class have the layout read below; those of
        // other classes go to the library with nothing read from them yet.
        if (objectClass != OdDbDatabase::desc()) {
            OdDbDatabase::applyPartialUndo(filer, objectClass);
            return;
        }
        switch (filer->rdInt16()) {
        case 1: {
            const std::string text = filer->rdString().qString().toStdString();
            log.push_back(text + (isUndoing() ? " (undoing)" : ""));
            writeText(text);
            break;
        }
        case 2: {
            // Only four of the eight bytes are taken. The record written back holds (first, -1),
            // so a later replay logs the same first number.
            const OdInt32 first = filer->rdInt32();
            log.push_back(std::to_string(first));
            writeNumbers(first, -1);
            break;
        }
        default:
            OdDbDatabase::applyPartialUndo(filer, objectClass);
        }
    }
};
typedef OdSmartPtr<ScriptedDatabase> ScriptedDatabasePtr;

ScriptedDatabasePtr newScriptedDatabase()
{
    // Attaching takes over the reference that new already holds; adding another would keep the
    // database alive for good.
    ScriptedDatabasePtr db(new ScriptedDatabase, kOdRxObjAttach);
    db->initialize();
    return db;
}

// The end at x = 1 is the state the controller test expects once everything is undone. The callers
// add the line before their first startUndoRecord, so undoing their groups leaves the line in
// place.
OdDbObjectId addLine(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    return ms->appendOdDbEntity(line);
}

// Turns a thrown OdError into its code so that a table can hold the expected result. Other
// exceptions pass through and fail the test.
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

TEST(UndoRecordsTest, RecordsReplayNewestFirstAndUnreadDataDisturbsNothing)
{
    ScriptedDatabasePtr db = newScriptedDatabase();
    db->startUndoRecord();
    db->writeText("first");
    db->writeNumbers(7, 99);
    db->writeText("third");

    db->undo();
    // Newest first. The 99 left unread after 7 does not shift the reading of "first".
    EXPECT_EQ(db->log, (std::vector<std::string>{"third (undoing)", "7", "first (undoing)"}));

    // The records the replay wrote come back in the order of the changes.
    db->log.clear();
    db->redo();
    // The undo wrote its records as third, 7, first; replaying those newest first gives the
    // original order. isUndoing() holds during a redo too, hence the same suffix.
    EXPECT_EQ(db->log, (std::vector<std::string>{"first (undoing)", "7", "third (undoing)"}));

    db->log.clear();
    db->undo();
    EXPECT_EQ(db->log, (std::vector<std::string>{"third (undoing)", "7", "first (undoing)"}));
}

// The tested record lies between two plain ones, so a failure in the middle shows whether the
// replay goes on to the older record.
TEST(UndoRecordsTest, RecordsGoToTheirObjectAndClass)
{
    struct Case
    {
        const char* name;
        bool onLine;          // else on the database
        OdRxClass* (*objectClass)();
        // The code undo() ends with: eOk, or that of the error it throws.
        OdResult expected;
    };
    const Case cases[] = {
        {"the database's own class", false, &OdDbDatabase::desc, eOk},
        {"a class the database leaves to the library", false, &OdDbObject::desc, eNotApplicable},
        {"the line's class, which replays nothing", true, &OdDbLine::desc, eNotApplicable},
        {"a class the line is not of", true, &OdDbDatabase::desc, eWrongObjectType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDatabasePtr db = newScriptedDatabase();
        const OdDbObjectId lineId = addLine(db);
        db->startUndoRecord();
        db->writeText("older");
        {
            OdDbObjectPtr target = c.onLine ? lineId.safeOpenObject(OdDb::kForWrite) : OdDbObjectPtr(db.get());
            // The filer below is the database's in both cases, so this call on the target is what
            // ties the record to the line or to the database.
            target->assertWriteEnabled(false, true);
            OdDbDwgFiler* filer = db->undoFiler();
            ASSERT_NE(filer, nullptr);
            filer->wrAddress(c.objectClass());
            // The same layout as writeText, so a record that does reach ScriptedDatabase under its
            // own class is logged as "tested (undoing)".
            filer->wrInt16(1);
            filer->wrString(OdString("tested"));
        }
        db->writeText("newer");

        // The error surfaces from undo() only after the remaining records were applied, as the log
        // shows.
        EXPECT_EQ(codeOf([&] { db->undo(); }), c.expected);
        // A failing record does not keep the others from being applied.
        const std::vector<std::string> applied = c.expected == eOk
            ? std::vector<std::string>{"newer (undoing)", "tested (undoing)", "older (undoing)"}
            : std::vector<std::string>{"newer (undoing)", "older (undoing)"};
        EXPECT_EQ(db->log, applied);
        // The group counts as undone even when one of its records failed: it moves to the redo
        // side and cannot be undone a second time.
        EXPECT_FALSE(db->hasUndo());
        EXPECT_TRUE(db->hasRedo());
    }
}

TEST(UndoRecordsTest, NoRecordIsWrittenWhileRecordingIsOff)
{
    ScriptedDatabasePtr db = newScriptedDatabase();
    db->startUndoRecord();
    db->writeText("kept");
    // The switch works in the middle of a group: what was written before it stays, and the group
    // is still there to undo afterwards.
    db->disableUndoRecording(true);
    db->writeText("not kept");
    db->disableUndoRecording(false);

    db->undo();
    EXPECT_EQ(db->log, std::vector<std::string>{"kept (undoing)"});
}

namespace {

// The host's store: keeps the blocks and says what it was asked.
class HostController : public OdDbUndoController
{
public:
    // Not owned. It points into HostServices and is used unchecked by pushData and popData, so
    // newUndoController sets it before handing the controller out.
    std::vector<std::string>* calls = nullptr;
    // A stack with the newest block at the back, each with the flags it was pushed with.
    std::vector<std::pair<OdUInt8, QByteArray>> blocks;

    // The bytes are copied out of the stream, so a block does not depend on the stream after the
    // call.
    void pushData(OdStreamBuf* stream, OdUInt32 size, OdUInt8 flags) override
    {
        QByteArray data(qsizetype(size), '\0');
        stream->getBytes(data.data(), size);
        blocks.emplace_back(flags, data);
        calls->push_back("push " + std::to_string(flags));
    }
    bool hasData() const override { return !blocks.empty(); }
    OdUInt8 popData(OdStreamBuf* stream) override
    {
        if (blocks.empty())
            throw OdError(eUnexpectedEndOfFile);
        // The pair is copied, not referenced, because pop_back destroys the element while its data
        // and flags are still needed.
        const auto [flags, data] = blocks.back();
        blocks.pop_back();
        stream->putBytes(data.constData(), OdUInt32(data.size()));
        calls->push_back("pop " + std::to_string(flags));
        return flags;
    }
    // Walks from the newest block to the oldest over a copy of the flags, so pushing or popping
    // during the walk does not disturb it.
    OdRxIteratorPtr newIterator() override
    {
        class Record : public OdDbUndoControllerRecord
        {
        public:
            explicit Record(OdUInt8 f) : m_flags(f) {}
            OdUInt32 flags() const override { return m_flags; }
            OdUInt8 m_flags;
        };
        class Iterator : public OdRxIterator
        {
        public:
            std::vector<OdUInt8> flags;
            size_t at = 0;
            bool done() const override { return at >= flags.size(); }
            // Steps past the last entry and then says false. With two blocks the first call moves
            // to 1 and gives true, the second moves to 2, gives false and leaves done() true.
            bool next() override { return !done() && ++at < flags.size(); }
            OdRxObjectPtr object() const override { return OdRxObjectImpl<Record>::createObject(flags[at]); }
        };
        OdSmartPtr<Iterator> it = OdRxObjectImpl<Iterator>::createObject();
        for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
            it->flags.push_back(b->first);
        // The new pointer takes its own reference before the local one lets go.
        return OdRxIteratorPtr(it.get());
    }
    void clearData() override { blocks.clear(); }
};

class HostServices : public OdDbHostAppServices
{
public:
    std::vector<std::string> calls;
    OdDbUndoControllerPtr newUndoController() override
    {
        OdSmartPtr<HostController> controller = OdRxObjectImpl<HostController>::createObject();
        controller->calls = &calls;
        calls.push_back("new controller");
        return OdDbUndoControllerPtr(controller.get());
    }
};

// Notes, for every object modified by a replay, whether the database was
// undoing a block of groups then.
class BlockWatcher : public OdDbDatabaseReactor
{
public:
    // One entry for each notice of a modified object, so a replay that touches only a header
    // variable adds none.
    std::vector<bool> undoingBlock;
    void objectModified(const OdDbDatabase* db, const OdDbObject*) override
    {
        undoingBlock.push_back(db->isUndoingBlock());
    }
};

} // namespace

TEST(UndoRecordsTest, TheHostsControllerKeepsTheGroupsAndUndoBackStopsAtTheMark)
{
    // Declared before the database and so destroyed after it, since the controller writes into the
    // calls kept here.
    OdStaticRxObject<HostServices> services;
    OdDbDatabasePtr db = oddbCreateDatabase();
    const OdDbObjectId lineId = addLine(db);
    // The line is opened and let go within each call, so each change falls into the group current
    // at that time.
    auto setEnd = [&](double x) {
        OdDbLinePtr line = lineId.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(x, 0, 0));
    };
    auto endX = [&] { return OdDbLinePtr(lineId.safeOpenObject())->endPoint().x; };

    db->startUndoRecord();
    setEnd(2);
    db->setUndoMark();
    setEnd(3);
    db->startUndoRecord();
    db->setTEXTSIZE(9.0);
    db->startUndoRecord();
    setEnd(4);
    // Three groups were closed: x = 2 without a mark, x = 3 with it (flag 1), then the text size.
    // The change to x = 4 is still in the open group and has not been pushed.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"new controller", "push 0", "push 1", "push 0"}));
    EXPECT_TRUE(db->hasUndoMark());

    OdStaticRxObject<BlockWatcher> watcher;
    db->addReactor(&watcher);
    services.calls.clear();
    db->undoBack();
    // The open group is pushed first, then groups are popped down to and including the marked one:
    // x = 4, the text size, x = 3. Only two of the three modify the line, hence two notices below.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"push 0", "pop 0", "pop 0", "pop 1"}));
    EXPECT_EQ(watcher.undoingBlock, (std::vector<bool>{true, true}));
    EXPECT_FALSE(db->isUndoingBlock());
    EXPECT_DOUBLE_EQ(endX(), 2.0);
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 0.2);
    EXPECT_FALSE(db->hasUndoMark());

    // Redo goes back into the host's store with the mark.
    services.calls.clear();
    watcher.undoingBlock.clear();
    db->redo();
    // One redo brings back just the marked group, the last one popped, and its flag goes with it.
    EXPECT_EQ(services.calls, std::vector<std::string>{"push 1"});
    EXPECT_TRUE(db->hasUndoMark());
    EXPECT_DOUBLE_EQ(endX(), 3.0);
    db->undo();
    // One notice from the redo and one from the undo; neither replays a block of groups.
    EXPECT_EQ(watcher.undoingBlock, (std::vector<bool>{false, false}));
    db->removeReactor(&watcher);

    // Back past the last mark: everything.
    db->undoBack();
    // With no mark left, undoBack takes the remaining group too, which returns the line from x = 2
    // to its first end.
    EXPECT_DOUBLE_EQ(endX(), 1.0);
    EXPECT_FALSE(db->hasUndo());

    db->clearUndo();
    EXPECT_FALSE(db->hasRedo());
}

// A group's records lie in chunks that start small and grow with the group
// (a command that changes a little takes no huge page); records of every
// size, from none to more than a large chunk, come back whole and in order,
// joined and through the stream a store copies from.
TEST(UndoRecordsTest, RecordsOfEverySizeComeBackWholeFromChunksThatGrowWithTheGroup)
{
    OdDbUndoEngine::Bytes bytes;
    // The sizes mix empty and tiny records with ones of several megabytes. With its five bytes of
    // header, the 65531 byte record makes a frame of exactly 65536.
    const size_t sizes[] = {0, 1, 100, 70000, 200000, size_t(5) << 20, 3, 300000, size_t(1) << 20, 17, 65531};
    std::string expected;
    for (size_t k = 0; k < std::size(sizes); ++k) {
        std::string body(sizes[k], char('a' + k));
        // A changing byte every 4093 places, such as 77 at 4093, makes a shifted or swapped piece
        // show up inside a body of otherwise equal letters.
        for (size_t i = 0; i < body.size(); i += 4093)
            body[i] = char(i % 251);
        bytes.appendFrame(OdUInt8(k + 1), body.data(), body.size());
        // The frame built by hand: one byte of kind, four of length in the machine's own byte
        // order, then the body. An empty body still takes five bytes.
        expected.push_back(char(k + 1));
        const OdUInt32 length = OdUInt32(body.size());
        expected.append(reinterpret_cast<const char*>(&length), sizeof length);
        expected += body;
    }
    ASSERT_EQ(bytes.size(), qsizetype(expected.size()));
    const QByteArray joined = bytes.joined();
    // Checked with ASSERT so that the memcmp below cannot run past a shorter array.
    ASSERT_EQ(size_t(joined.size()), expected.size());
    EXPECT_EQ(std::memcmp(joined.constData(), expected.data(), expected.size()), 0);
    const OdStreamBufPtr reader = bytes.reader();
    std::string read(expected.size(), '\0');
    // A single read over the whole length has to cross the chunk ends by itself.
    reader->getBytes(read.data(), OdUInt32(read.size()));
    EXPECT_TRUE(read == expected);
}
