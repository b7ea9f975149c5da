/*
 * Drives the layout manager through one freshly created drawing per test and checks both the
 * resulting state and the exact sequence of reactor events. The fixture registers a Recorder with
 * the manager, the manager's calls turn into text lines in a shared log, and the tests compare
 * that log as a whole, so a missing, extra or reordered event fails. Events caused by a test's own
 * preparation have to be cleared from the log before the step being examined. Refused operations
 * are expected to throw OdError and to leave log, names, count and current layout as they were.
 */
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLayoutManager.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string text(const OdString& s)
{
    return s.qString().toStdString();
}

// Writes every event into a shared log, with the database's current layout
// at the moment it was told.
class Recorder : public OdDbLayoutManagerReactor
{
public:
    // Keeps a reference to the log and a plain pointer to the database, so both must outlive the
    // recorder.
    Recorder(std::string tag, OdDbDatabase* db, std::vector<std::string>& log)
        : m_tag(std::move(tag)), m_db(db), m_log(log)
    {
    }

    // Runs once, on the next event, after it is logged.
    std::function<void()> onNext;

    void layoutCreated(const OdString& name, const OdDbObjectId& id) override { add("created " + text(name), id); }
    void layoutToBeRemoved(const OdString& name, const OdDbObjectId& id) override
    {
        add("toBeRemoved " + text(name), id);
    }
    void layoutRemoved(const OdString& name, const OdDbObjectId& id) override { add("removed " + text(name), id); }
    void abortLayoutRemoved(const OdDbObjectId& id) override { add("abortRemoved", id); }
    void layoutToBeCopied(const OdString& name, const OdDbObjectId& id) override
    {
        add("toBeCopied " + text(name), id);
    }
    void layoutCopied(const OdString& oldName, const OdDbObjectId& oldId, const OdString& newName,
                      const OdDbObjectId& newId) override
    {
        // Only the new id goes on to add(), which checks its database; the old id is checked here
        // just for being a different object.
        EXPECT_NE(oldId, newId);
        add("copied " + text(oldName) + " " + text(newName), newId);
    }
    void layoutToBeRenamed(const OdString& oldName, const OdString& newName, const OdDbObjectId& id) override
    {
        add("toBeRenamed " + text(oldName) + " " + text(newName), id);
    }
    void layoutRenamed(const OdString& oldName, const OdString& newName, const OdDbObjectId& id) override
    {
        add("renamed " + text(oldName) + " " + text(newName), id);
    }
    void abortLayoutRename(const OdDbObjectId& id) override { add("abortRename", id); }
    void layoutToBeSwitched(const OdString& name, const OdDbObjectId& id) override
    {
        // The current name is read while the event is being delivered, so "from Model" in the log
        // proves the switch had not yet taken effect when the reactor was told.
        add("toBeSwitched " + text(name) + " from " + currentName(), id);
    }
    void layoutSwitched(const OdString& name, const OdDbObjectId& id) override
    {
        // Read at delivery as well: "now Layout2" shows that the database had already changed when
        // this event arrived.
        add("switched " + text(name) + " now " + currentName(), id);
    }

private:
    // Asks the database rather than the manager, so the log shows the stored state. A current id
    // that does not open as a layout gives "-" instead of a null dereference.
    std::string currentName() const
    {
        OdDbLayoutPtr layout = OdDbLayout::cast(m_db->currentLayoutId().openObject());
        return layout.isNull() ? std::string("-") : text(layout->getLayoutName());
    }

    // All events end here. The line is logged before onNext runs, so whatever the callback
    // triggers comes later in the log than the event that set it off.
    void add(const std::string& event, const OdDbObjectId& id)
    {
        EXPECT_EQ(id.database(), m_db) << event;
        m_log.push_back(m_tag.empty() ? event : m_tag + ": " + event);
        if (onNext) {
            // The callback is moved out and the member emptied before the call. Without that, an
            // event raised from inside the callback would run it again; the explicit nullptr is
            // needed because a moved-from std::function has an unspecified state.
            auto once = std::move(onNext);
            onNext = nullptr;
            once();
        }
    }

    std::string m_tag;
    OdDbDatabase* m_db;
    // A reference, so that several recorders can write into one log and their relative order
    // becomes visible.
    std::vector<std::string>& m_log;
};

// Members are destroyed in reverse order of declaration, so the recorder goes before the log and
// the database it points to.
class DbLayoutManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new drawing: Model (current), Layout1, Layout2.
        db = oddbCreateDatabase();
        // The manager is not tied to this drawing: each call names the database it works on, and
        // the same manager serves the following tests.
        manager = oddbCurrentHostAppServices()->layoutManager();
        // The empty tag leaves the log lines without a prefix. Registration comes after the
        // drawing is made, so the log starts empty whatever events its creation raised.
        recorder = std::make_unique<OdStaticRxObject<Recorder>>("", db.get(), log);
        manager->addReactor(recorder.get());
    }
    // The manager outlives the test, so it must let go of the recorder before the fixture destroys
    // it.
    void TearDown() override { manager->removeReactor(recorder.get()); }

    // The argument true lets Model count as an answer; with false the manager gives a paper layout
    // even while Model is current.
    std::string current() { return text(manager->getActiveLayoutName(db.get(), true)); }

    // Probes a fixed list and returns the hits in the list's order and spelling, not the
    // drawing's. A layout with a name outside the list goes unnoticed, which is why tests compare
    // countLayouts() as well.
    std::vector<std::string> names()
    {
        std::vector<std::string> found;
        for (const char* name : {"Model", "Layout1", "Layout2", "Sheet", "Plan", "Plan copy"})
            if (!manager->findLayoutNamed(db.get(), OdString(name)).isNull())
                found.push_back(name);
        return found;
    }

    OdDbDatabasePtr db;
    OdDbLayoutManager* manager = nullptr;
    std::vector<std::string> log;
    std::unique_ptr<OdStaticRxObject<Recorder>> recorder;
};

using Log = std::vector<std::string>;

TEST_F(DbLayoutManagerTest, TheHostServicesHandOutTheOneManager)
{
    EXPECT_EQ(manager, odDbLayoutManager());
    // A second services object, separate from the current one, must still give the same manager.
    OdStaticRxObject<OdDbHostAppServices> services;
    EXPECT_EQ(services.layoutManager(), odDbLayoutManager());
}

TEST_F(DbLayoutManagerTest, SwitchingIsToldBeforeAndAfterWhicheverWayItIsDone)
{
    ASSERT_EQ(current(), "Model");
    // The lower-case name finds Layout2, and the events carry the stored spelling rather than the
    // one passed in.
    manager->setCurrentLayout(db.get(), OdString("layout2"));
    EXPECT_EQ(log, (Log{"toBeSwitched Layout2 from Model", "switched Layout2 now Layout2"}));
    EXPECT_FALSE(db->getTILEMODE());

    // Making the current layout current again is no switch.
    log.clear();
    manager->setCurrentLayout(db.get(), OdString("Layout2"));
    EXPECT_EQ(log, Log{});

    // Through the database's variable and directly.
    db->setSysVar(OdString("CTAB"), OdResBuf::newRb(OdResBuf::kRtEntName, db->findLayoutNamed(OdString("Model"))));
    // The log is not cleared between the CTAB change and this call, so the four expected lines
    // cover both: Layout2 to Model, then Model to Layout1.
    db->setCurrentLayout(db->findLayoutNamed(OdString("Layout1")));
    EXPECT_EQ(log, (Log{"toBeSwitched Model from Layout2", "switched Model now Model",
                        "toBeSwitched Layout1 from Model", "switched Layout1 now Layout1"}));

    log.clear();
    try {
        manager->setCurrentLayout(db.get(), OdString("Nowhere"));
        ADD_FAILURE() << "an unknown layout became current";
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eKeyNotFound);
    }
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(current(), "Layout1");
}

TEST_F(DbLayoutManagerTest, ActiveLayoutNameWithoutModelIsThePaperLayoutCurrentLast)
{
    // No paper layout has been made current yet, so this pins the starting value of a new drawing.
    EXPECT_EQ(text(manager->getActiveLayoutName(db.get(), false)), "Layout1");
    manager->setCurrentLayout(db.get(), OdString("Layout2"));
    manager->setCurrentLayout(db.get(), OdString("Model"));
    EXPECT_EQ(text(manager->getActiveLayoutName(db.get(), true)), "Model");
    EXPECT_EQ(text(manager->getActiveLayoutName(db.get(), false)), "Layout2");
}

TEST_F(DbLayoutManagerTest, CreateRenameCopyAndDeleteAreToldInOrder)
{
    // Later counts are relative to this one: creating Sheet and copying it give before + 2, the
    // rename adds nothing, and the deletion brings it to before + 1.
    const int before = manager->countLayouts(db.get());
    // The id is kept to show that renaming keeps the same object: "Plan" is later found under this
    // id, and it is this id that ends up erased.
    const OdDbObjectId sheet = manager->createLayout(db.get(), OdString("Sheet"));
    manager->renameLayout(db.get(), OdString("SHEET"), OdString("Plan"));
    manager->copyLayout(db.get(), OdString("Plan"), OdString("Plan copy"));
    EXPECT_EQ(manager->countLayouts(db.get()), before + 2);
    EXPECT_EQ(manager->findLayoutNamed(db.get(), OdString("Plan")), sheet);
    EXPECT_EQ(names(), (Log{"Model", "Layout1", "Layout2", "Plan", "Plan copy"}));

    manager->deleteLayout(db.get(), OdString("Plan"));
    // A copy also reports a creation, nested between toBeCopied and copied, so a reactor hears of
    // the new layout twice.
    EXPECT_EQ(log, (Log{"created Sheet", "toBeRenamed Sheet Plan", "renamed Sheet Plan", "toBeCopied Plan",
                        "created Plan copy", "copied Plan Plan copy", "toBeRemoved Plan", "removed Plan"}));
    EXPECT_EQ(names(), (Log{"Model", "Layout1", "Layout2", "Plan copy"}));
    EXPECT_EQ(manager->countLayouts(db.get()), before + 1);
    EXPECT_TRUE(sheet.isErased());
}

TEST_F(DbLayoutManagerTest, CopyTakesThePlotSettings)
{
    {
        // The inner scope ends the life of this pointer, opened for writing, before the manager
        // copies the layout.
        OdDbLayoutPtr source = OdDbLayout::cast(db->findLayoutNamed(OdString("Layout1")).openObject(OdDb::kForWrite));
        source->setCanonicalMediaName(OdString("ISO_A3_(420.00_x_297.00_MM)"));
        source->setPlotRotation(OdDbPlotSettings::k90degrees);
        source->setPlotFlag(OdDbPlotSettings::kPlotHidden, true);
        source->setLimits(OdGePoint2d(-1.0, -2.0), OdGePoint2d(40.0, 30.0));
    }
    manager->copyLayout(db.get(), OdString("Layout1"), OdString("Plan"));
    OdDbLayoutPtr copy = OdDbLayout::cast(db->findLayoutNamed(OdString("Plan")).openObject());
    ASSERT_TRUE(copy.get());
    EXPECT_EQ(text(copy->getCanonicalMediaName()), "ISO_A3_(420.00_x_297.00_MM)");
    EXPECT_EQ(copy->plotRotation(), OdDbPlotSettings::k90degrees);
    EXPECT_TRUE(copy->plotFlag(OdDbPlotSettings::kPlotHidden));
    OdGePoint2d minPoint, maxPoint;
    copy->getLimits(minPoint, maxPoint);
    // One coordinate from each corner is enough to notice swapped or missing limits: x of the
    // maximum, y of the minimum.
    EXPECT_EQ(maxPoint.x, 40.0);
    EXPECT_EQ(minPoint.y, -2.0);
    // The copy must have a paper space block of its own; sharing the source's would tie the
    // contents of the two layouts together.
    EXPECT_NE(copy->getBlockTableRecordId(),
              OdDbLayout::cast(db->findLayoutNamed(OdString("Layout1")).openObject())->getBlockTableRecordId());
}

TEST_F(DbLayoutManagerTest, RefusalsChangeNothingAndTellNobody)
{
    struct Case
    {
        const char* what;
        std::function<void(OdDbLayoutManager*, OdDbDatabase*)> run;
        OdResult expected;
    };
    // The helpers only build the call; it runs later in the loop. The names are captured as
    // pointers, which works because they are string literals.
    auto rename = [](const char* from, const char* to) {
        return [=](OdDbLayoutManager* m, OdDbDatabase* d) { m->renameLayout(d, OdString(from), OdString(to)); };
    };
    auto remove = [](const char* name) {
        return [=](OdDbLayoutManager* m, OdDbDatabase* d) { m->deleteLayout(d, OdString(name)); };
    };
    auto copy = [](const char* from, const char* to) {
        return [=](OdDbLayoutManager* m, OdDbDatabase* d) { m->copyLayout(d, OdString(from), OdString(to)); };
    };
    auto create = [](const char* name) {
        return [=](OdDbLayoutManager* m, OdDbDatabase* d) { m->createLayout(d, OdString(name)); };
    };
    const std::vector<Case> cases = {
        {"rename model", rename("Model", "Plan"), eModelTabCantBeRenamed},
        {"rename to a name in use, other case", rename("Layout1", "LAYOUT2"), eSheetAlreadyExists},
        {"rename to the model's name", rename("Layout1", "model"), eSheetAlreadyExists},
        {"rename a missing layout", rename("Sheet", "Plan"), eCannotRenameNonExisting},
        {"rename to an invalid name", rename("Layout1", "a:b"), eCannotRenameInvalidName},
        {"rename to nothing", rename("Layout1", ""), eCannotRenameInvalidName},
        {"delete model", remove("MODEL"), eModelTabCantBeDeleted},
        {"delete a missing layout", remove("Sheet"), eUnableToFindToDelete},
        {"copy model", copy("Model", "Plan"), eCannotCopyModelSpace},
        {"copy a missing layout", copy("Sheet", "Plan"), eCopyFailedNoObject},
        {"copy onto a name in use", copy("Layout1", "layout2"), eCopyFailedNameExists},
        {"copy to an invalid name", copy("Layout1", "a*b"), eCopyFailedInvalidName},
        {"create with an invalid name", create("a|b"), eCreateInvalidName},
        {"create with a name in use", create("Layout1"), eDuplicateKey},
    };
    // Taken once before the loop: as every case must leave the drawing unchanged, one drawing
    // serves them all.
    const int count = manager->countLayouts(db.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run(manager, db.get());
            ADD_FAILURE() << "not refused";
        } catch (const OdError& e) {
            EXPECT_EQ(e.code(), c.expected);
        }
        // The log is not cleared between cases, so an event told by one case fails the later ones
        // too; the first failing trace is the one to look at.
        EXPECT_EQ(log, Log{});
        EXPECT_EQ(names(), (Log{"Model", "Layout1", "Layout2"}));
        EXPECT_EQ(manager->countLayouts(db.get()), count);
        EXPECT_EQ(current(), "Model");
    }
}

TEST_F(DbLayoutManagerTest, RenamingChangesOnlyTheCaseOrNothing)
{
    manager->renameLayout(db.get(), OdString("Layout1"), OdString("Layout1"));
    EXPECT_EQ(log, Log{});
    // A name differing only in case matches the layout itself, which must not count as a name in
    // use, unlike renaming Layout1 to "LAYOUT2".
    manager->renameLayout(db.get(), OdString("Layout1"), OdString("LAYOUT1"));
    EXPECT_EQ(log, (Log{"toBeRenamed Layout1 LAYOUT1", "renamed Layout1 LAYOUT1"}));
    OdDbLayoutPtr layout = OdDbLayout::cast(db->findLayoutNamed(OdString("layout1")).openObject());
    ASSERT_TRUE(layout.get());
    EXPECT_EQ(text(layout->getLayoutName()), "LAYOUT1");
}

TEST_F(DbLayoutManagerTest, DeletingTheCurrentLayoutSwitchesToItsNeighbour)
{
    manager->setCurrentLayout(db.get(), OdString("Layout1"));
    // The ids are taken beforehand, since the layout can no longer be looked up by name once it is
    // deleted.
    const OdDbObjectId layout1 = db->findLayoutNamed(OdString("Layout1"));
    const OdDbObjectId block = OdDbLayout::cast(layout1.openObject())->getBlockTableRecordId();
    OdDbObjectId line;
    {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject(OdDb::kForWrite));
        // An entity in the layout's block, to show that deletion erases the contents along with
        // the layout and the block.
        line = record->appendOdDbEntity(OdDbLine::createObject().get());
    }
    log.clear();

    manager->deleteLayout(db.get(), OdString("Layout1"));
    // The switch happens inside the deletion: Layout1 is still current and readable at
    // toBeSwitched, and removed is told only after Layout2 has taken over.
    EXPECT_EQ(log, (Log{"toBeRemoved Layout1", "toBeSwitched Layout2 from Layout1", "switched Layout2 now Layout2",
                        "removed Layout1"}));
    EXPECT_EQ(current(), "Layout2");
    EXPECT_TRUE(layout1.isErased());
    EXPECT_TRUE(block.isErased());
    EXPECT_TRUE(line.isErased());
    // The paper space block stays with the current paper layout.
    EXPECT_EQ(db->getActiveLayoutBTRId(),
              OdDbLayout::cast(db->currentLayoutId().openObject())->getBlockTableRecordId());

    // The last paper layout stays.
    log.clear();
    try {
        manager->deleteLayout(db.get(), OdString("Layout2"));
        ADD_FAILURE() << "the last paper layout was deleted";
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eLastSheetCantBeDeleted);
    }
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(current(), "Layout2");
}

TEST_F(DbLayoutManagerTest, DeletingThePaperLayoutCurrentLastWhileInModelSwitchesNothing)
{
    // The new drawing's last paper layout is Layout1; the previous tab takes
    // over when there is no next one.
    manager->setCurrentLayout(db.get(), OdString("Layout2"));
    // Passing through Layout2 and back to Model makes Layout2 the remembered paper layout without
    // being current, which is the state to delete it in.
    manager->setCurrentLayout(db.get(), OdString("Model"));
    log.clear();
    manager->deleteLayout(db.get(), OdString("Layout2"));
    EXPECT_EQ(log, (Log{"toBeRemoved Layout2", "removed Layout2"}));
    EXPECT_TRUE(db->getTILEMODE());
    // The remembered paper layout has moved from the deleted Layout2 to Layout1, although no
    // switch was told.
    EXPECT_EQ(text(manager->getActiveLayoutName(db.get(), false)), "Layout1");
    EXPECT_FALSE(db->getPaperSpaceId().isNull());

    // And the remaining layout still becomes current as usual.
    manager->setCurrentLayout(db.get(), OdString("Layout1"));
    EXPECT_EQ(current(), "Layout1");
}

TEST_F(DbLayoutManagerTest, AReactorMayRemoveItselfAndOthersWhileTold)
{
    // The fixture's own recorder stays registered but writes to its own log, so only the three
    // local recorders show up here.
    Log shared;
    OdStaticRxObject<Recorder> first("first", db.get(), shared);
    OdStaticRxObject<Recorder> second("second", db.get(), shared);
    OdStaticRxObject<Recorder> third("third", db.get(), shared);
    manager->addReactor(&first);
    manager->addReactor(&second);
    manager->addReactor(&second); // once only
    manager->addReactor(&third);
    // Runs during second's toBeSwitched, while the manager is still going through its reactors.
    // Third is removed before its turn and so logs nothing at all, and the later switched event
    // reaches only first.
    second.onNext = [&] {
        manager->removeReactor(&second);
        manager->removeReactor(&third);
    };

    manager->setCurrentLayout(db.get(), OdString("Layout1"));
    EXPECT_EQ(shared, (Log{"first: toBeSwitched Layout1 from Model", "second: toBeSwitched Layout1 from Model",
                           "first: switched Layout1 now Layout1"}));
    manager->removeReactor(&second); // not there any more: nothing
    // The recorders live on the stack, so the last one still registered has to be taken out before
    // the test returns.
    manager->removeReactor(&first);
    shared.clear();
    manager->setCurrentLayout(db.get(), OdString("Model"));
    EXPECT_EQ(shared, Log{});
}

} // namespace
