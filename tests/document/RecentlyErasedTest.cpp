// The recently erased objects of a drawing, gathered while erasing commands
// run and kept or discarded by how they end.

#include "document/CHmRecentlyErasedImpl.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

OdDbObjectId addLine(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    return ms->appendOdDbEntity(OdDbLine::createObject());
}

// Opens erased objects too, which restoring needs: with erasing false the call brings back an
// object that a normal open would refuse.
void erase(const OdDbObjectId& id, bool erasing = true)
{
    id.safeOpenObject(OdDb::kForWrite, true)->erase(erasing);
}

enum class Ending { Normal, Cancelled, Failed };

class RecentlyErased : public ::testing::Test
{
protected:
    // The editor is initialized before the collector is attached, and TearDown goes the other way,
    // so the collector is detached while the editor still exists.
    void SetUp() override
    {
        odedInitialize();
        erased.Attach(db.get());
    }
    void TearDown() override
    {
        erased.Attach(nullptr);
        odedUninitialize();
    }

    // Runs a command of that global name doing the work, ended as asked.
    void run(const char16_t* name, const std::function<void()>& work, Ending ending = Ending::Normal)
    {
        // The lambda holds references to locals of this function, which is fine because the
        // command is executed before run returns.
        OdEdCommandPtr command = OdEdFunctionCommand::createObject(
            OdString(u"TEST"), OdString(name), OdString(name), 0, [&](OdEdCommandContext*) {
                // The work comes before the throw, so a cancelled or failed command has already
                // erased its objects when it ends.
                work();
                if (ending == Ending::Cancelled)
                    throw OdEdCancel();
                if (ending == Ending::Failed)
                    throw OdError(eInvalidInput);
            });
        // Swallows the exception that ends the command, so the test can go on to look at the set.
        try {
            odedRegCmds()->executeCommand(command.get(), nullptr);
        } catch (...) {
        }
    }

    OdDbDatabasePtr db = oddbCreateDatabase();
    OdDbDatabasePtr other = oddbCreateDatabase();
    CHmRecentlyErasedImpl erased;
};

} // namespace

TEST_F(RecentlyErased, AnErasingCommandKeepsWhatItErasedInOrder)
{
    const OdDbObjectId a = addLine(db), b = addLine(db), c = addLine(db), d = addLine(db);
    const OdDbObjectId elsewhere = addLine(other);
    // Erased before the command and restored inside it, d must not appear in the set. The line of
    // the other drawing is left out as well.
    erase(d);
    run(u"_DELETE", [&] {
        erase(c);
        erase(a);
        erase(elsewhere);
        erase(d, false);
        erase(b);
    });
    // The order is that of erasing, c, a, b, not that of creation.
    EXPECT_EQ(erased.GetErasedObjects(), OdDbObjectIdArray({c, a, b}));
    EXPECT_FALSE(erased.IsCollecting());

    // Erased by another command: not gathered.
    const OdDbObjectId e = addLine(db);
    run(u"_ERASEALL", [&] { erase(e); });
    EXPECT_EQ(erased.GetErasedObjects(), OdDbObjectIdArray({c, a, b}));
}

TEST_F(RecentlyErased, ACancelledOrFailedEraseKeepsThePreviousSet)
{
    const OdDbObjectId a = addLine(db), b = addLine(db);
    run(u"_DELETE", [&] { erase(a); });
    for (Ending ending : {Ending::Cancelled, Ending::Failed}) {
        run(u"_MAKEBLOCK", [&] { erase(b); }, ending);
        EXPECT_EQ(erased.GetErasedObjects(), OdDbObjectIdArray({a}));
        // Puts b back so that the next round can erase it again.
        erase(b, false);
    }
    // A normal end replaces the set even when nothing was erased, so a is forgotten.
    run(u"_DELETE", [] {});
    EXPECT_TRUE(erased.GetErasedObjects().isEmpty());
}

TEST_F(RecentlyErased, RestoringCommandsForgetTheSetAtTheirEndHoweverTheyEnd)
{
    const OdDbObjectId a = addLine(db);
    for (Ending ending : {Ending::Normal, Ending::Cancelled, Ending::Failed}) {
        for (const char16_t* name : {u"_UNDELETE", u"_CLOSECOMPONENT", u"_SAVECOMPONENT"}) {
            // Each of the nine rounds, three endings for three names, starts with a in the drawing
            // and then erases it to fill the set.
            erase(a, false);
            run(u"_DELETE", [&] { erase(a); });
            // Set inside the command, so it shows both that the work ran and that the set was
            // still whole then.
            bool keptAtStart = false;
            run(name, [&] {
                keptAtStart = erased.GetErasedObjects().size() == 1;
                erase(a, false);
            }, ending);
            EXPECT_TRUE(keptAtStart);
            EXPECT_TRUE(erased.GetErasedObjects().isEmpty());
        }
    }
}

TEST_F(RecentlyErased, ANestedEraseEndsTheGathering)
{
    const OdDbObjectId a = addLine(db), b = addLine(db), c = addLine(db);
    run(u"_-EXPORTDRAWING", [&] {
        erase(a);
        // The inner command takes over: its end leaves just b, so a is lost. Gathering does not
        // resume for the outer command, so c is not kept, and the outer end leaves the set empty.
        run(u"_DELETE", [&] { erase(b); });
        EXPECT_EQ(erased.GetErasedObjects(), OdDbObjectIdArray({b}));
        erase(c);
    });
    EXPECT_TRUE(erased.GetErasedObjects().isEmpty());
}
