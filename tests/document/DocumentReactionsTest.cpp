// How a document follows changes of its drawing: the modified bits, the
// add-on hook events, the views, the status-bar toggles and messages, and
// layout events that concern only the document of the drawing they happen in.

#include "DocumentTestSupport.h"

#include "document/CHmDocumentIteratorImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmSheetPlotSettings.h"

#include <gtest/gtest.h>

using namespace DocumentTest;

namespace {

// Every test starts with one listed, activated document that has a fresh drawing attached. The
// constructor then clears the log and sets the drawing's modified bits to 0, so what a test reads
// afterwards comes from its own steps. Tests either change the drawing and let the events arrive,
// or call a reactor method such as objectModified directly when side effects of a real change
// would blur the result.
class ReactionsFixture : public ::testing::Test
{
protected:
    OdStaticRxObject<OdDbHostAppServices> hostServices;
    RecordingFactory factory;
    // Registered before the constructor opens a document and, as a later member than the factory
    // it refers to, destroyed before it.
    CHmDocumentPartsFactoryRegistration registration{factory};
    // The status bar writes into the factory's log, so its calls stand in one ordered list with
    // those of the device, window and input parts. The order tests below depend on that.
    RecordingStatusBar statusBar{factory.log};
    StatusBarFrame frame{statusBar};
    Services services;
    ListManager manager;
    DbmodStore dbmod;
    OdDbDatabasePtr db = oddbCreateDatabase();
    CHmDocumentImplPtr document;

    ReactionsFixture()
    {
        services.manager = &manager;
        services.frame = &frame;
        document = Open(db.get());
        // Opening logs calls of its own, so the log may be cleared only after it.
        factory.log.Clear();
        dbmod.values[db.get()] = 0;
    }
    ~ReactionsFixture() override
    {
        // The destructor body runs while all members still exist, so the documents close with the
        // manager, factory and drawings in place. The loop relies on Close() leaving
        // manager.documents as it is.
        for (const CHmDocumentPtr& open : manager.documents)
            CHmDocumentImpl::From(open.get())->Close();
    }

    CHmDocumentImplPtr Open(OdDbDatabase* database)
    {
        CHmDocumentImplPtr opened = CHmDocumentImpl::Create();
        // The number is chosen before the document is listed, so the document cannot count itself
        // among the numbers in use.
        opened->SetHmNumber(HmSmallestFreeDocumentNumber(manager));
        manager.Add(opened.get());
        opened->Activate();
        opened->AttachDatabase(database);
        return opened;
    }

    OdDbObjectId AddLine(OdDbDatabase* database)
    {
        OdDbBlockTableRecordPtr ms = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(1, 0, 0));
        return ms->appendOdDbEntity(line);
    }

    void MoveLine(const OdDbObjectId& id, double x)
    {
        // Write access ends when the smart pointer goes out of scope, so the events of the change
        // have been sent by the time a caller looks at the log. Callers pass an x other than the 1
        // that AddLine sets.
        OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(x, 0, 0));
    }

    QString Calls() const { return factory.log.calls.join(QLatin1Char(',')); }
};

// Installs itself as the plot settings when built and uninstalls itself when destroyed, so a test
// only has to keep it in scope. The table is filled and read directly, and saves counts how often
// the code under test stored it.
class PlotSettingsTable : public CHmSheetPlotSettings
{
public:
    QMap<QString, QString> table;
    int saves = 0;
    PlotSettingsTable() { SetHmSheetPlotSettings(this); }
    ~PlotSettingsTable() override { SetHmSheetPlotSettings(nullptr); }
    QMap<QString, QString>& GetTable() override { return table; }
    void Update() override {}
    void Save() override { ++saves; }
};

} // namespace

// ---- objects ------------------------------------------------------------------------------

TEST_F(ReactionsFixture, AppendingAnEntityFiresItsHookEventAndLeavesTheDrawingUnmodified)
{
    // The append itself; the block record that takes the entity is modified
    // and marks the drawing on its own account.
    OdDbLinePtr line = OdDbLine::createObject();
    // The line belongs to no block and the reactor method is called by hand, so no block record is
    // opened for writing and the bits can only come from the document's own answer.
    document->objectAppended(db.get(), line.get());
    EXPECT_EQ(factory.log.calls, QStringList(QStringLiteral("api:Event 4")));
    EXPECT_EQ(dbmod.Of(db.get()), 0);
    // Other objects fire nothing.
    OdSmartPtr<OdDbObject> layer = db->getLayerZeroId().safeOpenObject();
    document->objectAppended(db.get(), layer.get());
    // The log was not cleared in between: the one call is still that of the line.
    EXPECT_EQ(factory.log.calls.size(), 1);
}

TEST_F(ReactionsFixture, ModifyingMarksTheDrawingAndTellsTheAddOns)
{
    const OdDbObjectId line = AddLine(db.get());
    // Drops the events of the append, leaving those of the move to be counted.
    factory.log.Clear();
    MoveLine(line, 5);
    EXPECT_EQ(dbmod.Of(db.get()), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("api:Event 1")), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("api:Notify 9")), 1);
    auto* wrapper = static_cast<RecordingWrapper*>(document->GetHmAPI());
    // The wrapper now remembers the modified line. The erase test below starts from this state to
    // see the id dropped again.
    EXPECT_EQ(wrapper->watched, line);
}

TEST_F(ReactionsFixture, ModifyingAViewportAddsTheViewportBit)
{
    OdSmartPtr<OdDbViewport> viewport = OdDbViewport::createObject();
    document->objectModified(db.get(), viewport.get());
    // A modified object gives 1 and a viewport adds 8, so 0 becomes 9. Starting from 4 below, the
    // same call gives 4 + 9 = 13.
    EXPECT_EQ(dbmod.Of(db.get()), 9);
    // Bits only ever add up.
    dbmod.values[db.get()] = 4;
    document->objectModified(db.get(), viewport.get());
    EXPECT_EQ(dbmod.Of(db.get()), 13);
}

TEST_F(ReactionsFixture, ModifyingAnErasedObjectChangesNothing)
{
    const OdDbObjectId id = AddLine(db.get());
    {
        OdDbObjectPtr line = id.safeOpenObject(OdDb::kForWrite);
        line->erase(true);
    }
    // The real erase above marked the drawing and logged calls, so both records are reset before
    // the call under test.
    dbmod.values[db.get()] = 0;
    factory.log.Clear();
    // The last argument allows erased objects to be opened; without it there would be no object to
    // pass on.
    OdDbObjectPtr erased = id.openObject(OdDb::kForRead, true);
    ASSERT_FALSE(erased.isNull());
    document->objectModified(db.get(), erased.get());
    EXPECT_EQ(dbmod.Of(db.get()), 0);
    EXPECT_TRUE(factory.log.calls.isEmpty()) << Calls().toStdString();
}

TEST_F(ReactionsFixture, ErasingDropsTheEntityFromThePickFirstSetAndTheWatchedId)
{
    const OdDbObjectId id = AddLine(db.get());
    // Moving the line makes it the watched id, which the erase then has to clear.
    MoveLine(id, 2);
    document->GetMainSelectionSet()->Append(id, false);
    dbmod.values[db.get()] = 0;
    factory.log.Clear();
    {
        OdDbObjectPtr line = id.safeOpenObject(OdDb::kForWrite);
        line->erase(true);
    }
    // Only bit 1 is tested, since a real erase runs here and other bits are not this test's
    // concern.
    EXPECT_EQ(dbmod.Of(db.get()) & 1, 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("api:Event 2")), 1);
    EXPECT_FALSE(document->GetMainSelectionSet()->IsMember(id));
    EXPECT_TRUE(static_cast<RecordingWrapper*>(document->GetHmAPI())->watched.isNull());

    // Unerasing marks the drawing too, but fires no hook event.
    dbmod.values[db.get()] = 0;
    factory.log.Clear();
    OdDbObjectPtr line = id.openObject(OdDb::kForRead, true);
    // The false says that the object was unerased. The call is made by hand, so the bits can be
    // compared with exactly 1.
    document->objectErased(db.get(), line.get(), false);
    EXPECT_EQ(dbmod.Of(db.get()), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("api:Event 2")), 0);
}

// ---- header variables -----------------------------------------------------------------------

TEST_F(ReactionsFixture, LinetypeScaleRebuildsOrOnlyQueuesByRegenMode)
{
    db->setREGENMODE(false);
    // Changing REGENMODE is itself a header change, so its calls are dropped before LTSCALE is
    // set.
    factory.log.Clear();
    db->setLTSCALE(2.0);
    EXPECT_EQ(services.printed, QStringList(QStringLiteral("Rebuild queued.")));
    EXPECT_EQ(factory.log.Count(QStringLiteral("device:InvalidateAllViewports")), 0);
    EXPECT_EQ(dbmod.Of(db.get()), 4);

    db->setREGENMODE(true);
    services.printed.clear();
    db->setLTSCALE(3.0);
    EXPECT_EQ(services.printed, QStringList(QStringLiteral("Rebuilding model.")));
    // The log has been kept since the first LTSCALE change, so this one call covers both: the
    // queued rebuild added none.
    EXPECT_EQ(factory.log.Count(QStringLiteral("device:InvalidateAllViewports")), 1);
}

TEST_F(ReactionsFixture, AViewportChangeRefreshesTheStatusBarViewAndInputInOrder)
{
    document->headerSysVarChanged(db.get(), OdString(u"CVPORT"));
    const QStringList expected = {QStringLiteral("status:OnActiveLayoutChanged"),
                                  QStringLiteral("device:Invalidate"),
                                  QStringLiteral("io:End"),
                                  QStringLiteral("io:Begin"),
                                  // The document's own answer to the begin.
                                  QStringLiteral("window:UpdateTitle"),
                                  QStringLiteral("status:OnActiveLayoutChanged"),
                                  QStringLiteral("io:ResetInputContexts")};
    // The whole list is compared, so an extra, missing or reordered call fails. The active layout
    // is reported twice: once for the change itself and once within the document's answer to
    // io:Begin.
    EXPECT_EQ(factory.log.calls, expected);
    EXPECT_EQ(dbmod.Of(db.get()), 4);
}

TEST_F(ReactionsFixture, EachVariableTakesItsOwnRowsOnly)
{
    struct Case
    {
        const char16_t* name;
        QStringList calls;
    };
    const Case cases[] = {
        {u"GRIDMODE", {QStringLiteral("status:Grid=0"), QStringLiteral("device:Invalidate")}},
        {u"SNAPMODE", {QStringLiteral("status:Snap=0")}},
        {u"LWDISPLAY", {QStringLiteral("status:Lwt=0"), QStringLiteral("device:InvalidateAllViewports")}},
        {u"LWDISPSCALE", {QStringLiteral("device:InvalidateAllViewports")}},
        {u"UCS", {QStringLiteral("io:ResetInputContexts")}},
        {u"SNAPISOPAIR", {QStringLiteral("io:ResetInputContexts")}},
        {u"PDFFRAME", {QStringLiteral("device:RegenPdfUnderlays")}},
        // Names are compared exactly.
        {u"gridmode", {}},
        {u"TEXTSIZE", {}},
    };
    for (const Case& c : cases) {
        factory.log.Clear();
        // Starting at 1 shows that the old bit survives: 1 + 4 = 5. Names with an empty call list
        // expect 5 as well, so a variable without any reaction still marks the drawing.
        dbmod.values[db.get()] = 1;
        // No variable is really changed here, so the zeros in the expected calls are the values a
        // new drawing holds.
        document->headerSysVarChanged(db.get(), OdString(c.name));
        EXPECT_EQ(factory.log.calls, c.calls) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(dbmod.Of(db.get()), 5) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST_F(ReactionsFixture, TheGridButtonFollowsTheDrawingsView)
{
    db->setSysVar(OdString(u"GRIDMODE"), OdResBuf::newRb(290, true).get());
    factory.log.Clear();
    document->headerSysVarChanged(db.get(), OdString(u"GRIDMODE"));
    // value(0) gives an empty string for an empty log, so a missing call fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(factory.log.calls.value(0), QStringLiteral("status:Grid=1"));
}

// ---- layouts ------------------------------------------------------------------------------

TEST_F(ReactionsFixture, SwitchingALayoutConcernsOnlyTheDocumentOfThatDrawing)
{
    OdDbDatabasePtr otherDb = oddbCreateDatabase();
    // Opened last, this is the current document when the other drawing switches its layout. Acting
    // on the current document would leave the picked line selected.
    CHmDocumentImplPtr other = Open(otherDb.get());
    const OdDbObjectId picked = AddLine(db.get());
    document->GetMainSelectionSet()->Append(picked, false);
    factory.log.Clear();

    db->setCurrentLayout(OdString(u"Layout1"));

    EXPECT_FALSE(document->GetMainSelectionSet()->IsMember(picked));
    // Two documents are open, so a count of one in these checks means that only one of them
    // reacted.
    EXPECT_EQ(factory.log.Count(QStringLiteral("device:DestroyLayout")), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("device:InitializeLayout")), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("io:ResetCurrentInputContext")), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("device:Update 0")), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("status:Paper=1")), 1);
}

TEST_F(ReactionsFixture, RenamingALayoutMovesItsPlotSettingsOnce)
{
    PlotSettingsTable plot;
    OdDbDatabasePtr otherDb = oddbCreateDatabase();
    CHmDocumentImplPtr other = Open(otherDb.get());
    plot.table.insert(QStringLiteral("Layout1"), QStringLiteral("P"));

    // Both documents hear the rename; only the drawing's own may act, or the
    // second move would find nothing and blank the entry.
    odDbLayoutManager()->renameLayout(db.get(), OdString(u"Layout1"), OdString(u"Sheet A"));
    EXPECT_EQ(plot.table, (QMap<QString, QString>{{QStringLiteral("Sheet A"), QStringLiteral("P")}}));
    EXPECT_EQ(plot.saves, 1);

    odDbLayoutManager()->renameLayout(db.get(), OdString(u"Layout2"), OdString(u"Sheet B"));
    // Layout2 had no settings, so the rename leaves an empty entry under the new name. The
    // fallback text tells an empty entry from a missing one.
    EXPECT_EQ(plot.table.value(QStringLiteral("Sheet B"), QStringLiteral("<none>")), QString());
    EXPECT_FALSE(plot.table.contains(QStringLiteral("Layout2")));
}

TEST_F(ReactionsFixture, LayoutEventsWithoutADrawingAreIgnored)
{
    document->DetachDatabase();
    // Detaching logs calls too. The fixture keeps the drawing alive, so it can still switch its
    // layout without the document.
    factory.log.Clear();
    db->setCurrentLayout(OdString(u"Layout1"));
    EXPECT_TRUE(factory.log.calls.isEmpty()) << Calls().toStdString();
}
