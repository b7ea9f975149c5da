// The document's life: attaching and detaching drawings, numbering, the
// command-line text, the command history file written at close, the walk
// over open documents while they come and go, and the working selection set.

#include "DocumentTestSupport.h"

#include "document/CHmDatabaseHistoryImpl.h"
#include "document/CHmDocumentIteratorImpl.h"
#include "document/CHmHistoryStacks.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"
#include "settings/CHmSettingsImpl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextCursor>

using namespace DocumentTest;

namespace {

// Unlike a fixture with a ready document, this one leaves opening to the tests, so each decides
// when a drawing is attached and when the log is cleared. Documents still listed at the end are
// closed by the destructor; those closed through Close() have left the list and are not closed
// twice.
class DocumentFixture : public ::testing::Test
{
protected:
    OdStaticRxObject<OdDbHostAppServices> hostServices;
    RecordingFactory factory;
    CHmDocumentPartsFactoryRegistration registration{factory};
    Services services;
    ListManager manager;
    DbmodStore dbmod;

    DocumentFixture() { services.manager = &manager; }

    // A listed, activated document, as the manager makes them.
    CHmDocumentImplPtr Open(OdDbDatabase* database = nullptr)
    {
        CHmDocumentImplPtr document = CHmDocumentImpl::Create();
        // Chosen before listing, so the new document's own number is not taken as used.
        document->SetHmNumber(HmSmallestFreeDocumentNumber(manager));
        manager.Add(document.get());
        document->Activate();
        // Without a drawing the document is listed and active but has no selection sets and no
        // display device.
        if (database)
            document->AttachDatabase(database);
        return document;
    }

    void Close(CHmDocumentImpl* document)
    {
        // Closing comes before removal because the document must still be listed while its drawing
        // goes. The binding notifier hears of listed documents only, so removing first would lose
        // the last "detached".
        document->Close();
        manager.Remove(document);
    }

    OdDbObjectId AddLine(OdDbDatabase* db)
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(1, 0, 0));
        // An attached document hears this append as "api:Event 4", which tests use to find out
        // whether it still listens to the drawing.
        return ms->appendOdDbEntity(line);
    }

    ~DocumentFixture() override
    {
        for (const CHmDocumentPtr& document : manager.documents)
            if (CHmDocumentImpl* impl = CHmDocumentImpl::From(document.get()))
                impl->Close();
    }
};

// A file that cannot be opened gives one marker line, so a failed comparison tells it from an
// empty file. Empty parts are skipped, which drops the one after the final line break.
QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("<missing>")};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// ---- attach and detach ----------------------------------------------------------------------

TEST_F(DocumentFixture, AttachingASecondDrawingLetsTheFirstGoCompletely)
{
    OdDbDatabasePtr first = oddbCreateDatabase();
    OdDbDatabasePtr second = oddbCreateDatabase();
    // Taken before the document exists, these counts are the baseline: an attached drawing must
    // have exactly one reference more, a released one none.
    const OdUInt32 firstRefs = first->numRefs();
    const OdUInt32 secondRefs = second->numRefs();
    CHmDocumentImplPtr document = Open(first.get());
    EXPECT_EQ(first->numRefs(), firstRefs + 1);
    const OdDbObjectId picked = AddLine(first.get());
    // Puts an id of the first drawing into the selection, to see that it is not carried over to
    // the second.
    document->GetMainSelectionSet()->Append(picked, false);

    document->AttachDatabase(second.get());

    EXPECT_EQ(document->GetDatabase(), second.get());
    EXPECT_EQ(first->numRefs(), firstRefs);
    EXPECT_EQ(second->numRefs(), secondRefs + 1);
    // The device of the first drawing is gone, and just the second's is left.
    EXPECT_EQ(factory.devicesAlive, 1);
    ASSERT_NE(document->GetMainSelectionSet(), nullptr);
    EXPECT_FALSE(document->GetMainSelectionSet()->IsMember(picked));
    EXPECT_NE(document->GetWorkingSelectionSet(), nullptr);
    // The log still reaches back to the opening of the document, so the engine was attached with
    // the first drawing and not again with the second.
    EXPECT_EQ(factory.log.Count(QStringLiteral("lisp:AttachEngine")), 1);

    // The first drawing no longer reaches the document.
    factory.log.Clear();
    AddLine(first.get());
    EXPECT_EQ(factory.log.Count(QStringLiteral("api:Event 4")), 0);
    AddLine(second.get());
    EXPECT_EQ(factory.log.Count(QStringLiteral("api:Event 4")), 1);
}

TEST_F(DocumentFixture, DetachWithoutDrawingChangesNothing)
{
    CHmDocumentImplPtr document = Open();
    factory.log.Clear();
    document->DetachDatabase();
    EXPECT_TRUE(factory.log.calls.isEmpty()) << factory.log.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(document->GetMainSelectionSet(), nullptr);
    EXPECT_EQ(document->GetHmDisplayDevice(), nullptr);
    // Detaching is not closing: the document stays open and can take another drawing.
    EXPECT_TRUE(document->IsNotClosed());
}

TEST_F(DocumentFixture, DetachUndoesTheAttach)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    const OdUInt32 refs = db->numRefs();
    CHmDocumentImplPtr document = Open(db.get());
    factory.log.Clear();

    document->DetachDatabase();

    EXPECT_EQ(db->numRefs(), refs);
    EXPECT_EQ(document->GetHmDatabase(), nullptr);
    EXPECT_EQ(factory.devicesAlive, 0);
    EXPECT_EQ(document->GetMainSelectionSet(), nullptr);
    EXPECT_EQ(document->GetWorkingSelectionSet(), nullptr);
    // The order counts here: the add-on interface is unbound first, then the layout is destroyed,
    // then the input point manager is released. The list has no LISP call, because the engine
    // stays with the document until that is destroyed.
    EXPECT_EQ(factory.log.calls,
              QStringList({QStringLiteral("api:Unbind"), QStringLiteral("device:DestroyLayout"),
                           QStringLiteral("io:ReleaseInputPointManager")}));
    // The test's own pointer keeps the drawing alive, so it can still send events that the
    // document must no longer hear.
    AddLine(db.get());
    EXPECT_EQ(factory.log.Count(QStringLiteral("api:Event 4")), 0);
}

TEST_F(DocumentFixture, AFreshlyAttachedDrawingIsNotModified)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    // Presets the bits 1, 4 and 8 (1 + 4 + 8 = 13), so that the 0 below can only come from the
    // attach.
    dbmod.values[db.get()] = 13;
    CHmDocumentImplPtr document = Open(db.get());
    EXPECT_EQ(dbmod.Of(db.get()), 0);
}

TEST_F(DocumentFixture, OnlyDrawingsWithoutValidExtentsGetAFirstView)
{
    struct Case
    {
        const char* name;
        OdGePoint3d minimum, maximum;
        bool prepared;
    };
    // Extents are valid when the minimum does not exceed the maximum on any axis. Equal corners
    // pass, so a single point needs no first view, while z running from 1 to 0 is enough to fail
    // even though x and y are in order.
    const Case cases[] = {
        {"never computed", OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20), true},
        {"a point", OdGePoint3d(1, 2, 3), OdGePoint3d(1, 2, 3), false},
        {"a box", OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0), false},
        {"inverted in z only", OdGePoint3d(0, 0, 1), OdGePoint3d(5, 5, 0), true},
    };
    for (const Case& c : cases) {
        OdDbDatabasePtr db = oddbCreateDatabase();
        db->setEXTMIN(c.minimum);
        db->setEXTMAX(c.maximum);
        factory.log.Clear();
        CHmDocumentImplPtr document = Open(db.get());
        EXPECT_EQ(factory.log.Count(QStringLiteral("device:PrepareEmptyExtents")), c.prepared ? 1 : 0) << c.name;
        // Closing in each round empties the list again, so every case opens its document under the
        // same conditions.
        Close(document.get());
    }
}

TEST_F(DocumentFixture, AttachSizesAndShowsTheCurrentLayout)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    CHmDocumentImplPtr document = Open();
    // Activation came first and logged its own calls. Clearing them here makes the counts below
    // those of the attach alone.
    factory.log.Clear();
    document->AttachDatabase(db.get());
    // A reference to the live log, not a copy, so it shows the calls made by the attach above.
    const QStringList& calls = factory.log.calls;
    // The device takes the window's size once, before the layout is set up
    // and drawn: the first picture is of the window's size.
    EXPECT_EQ(factory.log.Count(QStringLiteral("device:OnSize 640x480")), 1) << calls.join(u' ').toStdString();
    const qsizetype sized = calls.indexOf(QStringLiteral("device:OnSize 640x480"));
    const qsizetype layout = calls.indexOf(QStringLiteral("device:InitializeLayout"));
    const qsizetype drawn = calls.indexOf(QStringLiteral("device:Update 1"));
    ASSERT_GE(sized, 0);
    // indexOf gives -1 for a missing call. As the first index is known to be at least 0, each
    // "greater than" also proves that the later call was made.
    ASSERT_GT(layout, sized) << calls.join(u' ').toStdString();
    ASSERT_GT(drawn, layout) << calls.join(u' ').toStdString();
    // The window's title names the drawing, and the drawing has its LISP
    // engine from the start.
    EXPECT_EQ(factory.log.Count(QStringLiteral("window:UpdateTitle")), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("lisp:AttachEngine")), 1);
}

TEST_F(DocumentFixture, TheManagerHearsOfDrawingsOfItsListedDocumentsOnly)
{
    QStringList heard;
    // The notifier is static and outlives the test, while the lambda refers to the local list. It
    // has to be reset before this scope ends and before the fixture closes what is left.
    CHmDocumentImpl::SetDatabaseBindingNotifier([&](CHmDocument* document, bool attached) {
        heard << QStringLiteral("%1:%2").arg(document->GetHmNumber()).arg(attached ? "attached" : "detached");
    });
    OdDbDatabasePtr db = oddbCreateDatabase();
    CHmDocumentImplPtr listed = Open(db.get());
    CHmDocumentImplPtr unlisted = CHmDocumentImpl::Create();
    // A number no listed document has here, so a wrongly reported event would show up as "7:".
    unlisted->SetHmNumber(7);
    unlisted->AttachDatabase(oddbCreateDatabase().get());
    unlisted->DetachDatabase();
    listed->AttachDatabase(oddbCreateDatabase().get());
    Close(listed.get());
    CHmDocumentImpl::SetDatabaseBindingNotifier(nullptr);
    // Opening gives the first "attached", replacing the drawing gives "detached" and then
    // "attached", and closing gives the last "detached".
    EXPECT_EQ(heard, QStringList({QStringLiteral("0:attached"), QStringLiteral("0:detached"),
                                  QStringLiteral("0:attached"), QStringLiteral("0:detached")}));
}

TEST_F(DocumentFixture, ReferenceEditingIsReadFromTheDrawingsHistory)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    CHmDatabaseHistoryImpl history(db.get());
    CHmDocumentDatabaseAccess access;
    access.getHistory = [&](const OdDbDatabase& database) -> CHmDatabaseHistory* {
        // Only this drawing has a history; for others the answer is null.
        return &database == db.get() ? &history : nullptr;
    };
    SetHmDocumentDatabaseAccess(access);
    CHmDocumentImplPtr document = Open(db.get());
    EXPECT_FALSE(document->IsInRefEdit());
    auto* refEdit = dynamic_cast<CHmRefEditHistory*>(history.GetHistory(CHmString(u"REFEDIT")));
    ASSERT_NE(refEdit, nullptr);
    refEdit->SetString(OdString(u"DOOR"));
    // The answer is read from the history on each call, so it changes as soon as the name is set,
    // without any event to the document.
    EXPECT_TRUE(document->IsInRefEdit());
    document->DetachDatabase();
    // The history still holds the name. The answer is false because the document has no drawing
    // left to look it up for.
    EXPECT_FALSE(document->IsInRefEdit());
    // The installed functions refer to local variables, so they are replaced before those go out
    // of scope.
    SetHmDocumentDatabaseAccess(CHmDocumentDatabaseAccess());
}

// ---- numbering, class, command line --------------------------------------------------------

TEST_F(DocumentFixture, ANewDocumentTakesTheSmallestFreeNumber)
{
    struct Case
    {
        std::vector<uint16_t> open;
        uint16_t next;
    };
    // The first gap counts, not the highest number plus one: {0, 2} gives 1 and {1, 2} gives 0.
    // The order of the list does not matter, as {3, 1, 0} still gives 2.
    const Case cases[] = {{{}, 0}, {{0}, 1}, {{0, 2}, 1}, {{2, 0}, 1}, {{1, 2}, 0}, {{0, 1, 2}, 3}, {{3, 1, 0}, 2}};
    for (const Case& c : cases) {
        // A manager for each round, so numbers of earlier cases do not count.
        ListManager open;
        std::vector<CHmDocumentImplPtr> kept;
        for (uint16_t number : c.open) {
            kept.push_back(CHmDocumentImpl::Create());
            kept.back()->SetHmNumber(number);
            open.Add(kept.back().get());
        }
        EXPECT_EQ(HmSmallestFreeDocumentNumber(open), c.next) << ::testing::PrintToString(c.open);
    }
}

TEST_F(DocumentFixture, TheDocumentClassIsRegisteredByName)
{
    CHmDocumentImpl::CreateDocumentClass();
    CHmDocumentImplPtr document = CHmDocumentImpl::Create();
    ASSERT_NE(document->isA(), nullptr);
    EXPECT_EQ(document->isA()->name(), OdString(u"CHmDocumentImpl"));
    OdRxObjectPtr asReactor = static_cast<CHmDocument*>(document.get())->queryX(OdDbDatabaseReactor::desc());
    // The document inherits from the reactor class as one of several bases. The query has to
    // return that part of the same object, which the cast computes for comparison.
    EXPECT_EQ(asReactor.get(), static_cast<OdDbDatabaseReactor*>(document.get()));
    // A reference the query added is one more on the one shared count.
    EXPECT_EQ(document->numRefs(), 2u);
    // Releases the queried reference before the class description is destroyed.
    asReactor = OdRxObjectPtr();
    CHmDocumentImpl::DestroyDocumentClass();
    EXPECT_EQ(CHmDocumentImpl::desc(), nullptr);
}

TEST_F(DocumentFixture, TheCommandLineKeepsItsLastHundredLines)
{
    CHmDocumentImplPtr document = Open();
    QTextCursor cursor(document->GetCommandLineDocument());
    for (int i = 0; i < 150; ++i) {
        // Old lines are dropped from the front while new ones come in, so the cursor is moved to
        // the end each time.
        cursor.movePosition(QTextCursor::End);
        // An empty text document already has one block. Starting a new one for the first line
        // would leave an empty line on top.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("line %1").arg(i));
    }
    const QStringList lines = document->GetCommandLineText().qstring().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), CHmDocumentImpl::kCommandLineLines);
    EXPECT_EQ(lines.first(), QStringLiteral("line 50"));
    EXPECT_EQ(lines.last(), QStringLiteral("line 149"));
}

// ---- close and the history file ------------------------------------------------------------

class HistoryFileTest : public DocumentFixture
{
protected:
    // Owned here, while the services only hold a plain pointer to it.
    std::unique_ptr<CHmSettingsImpl> profile;

    // Builds a profile whose only set value is the log folder and makes it the current settings. A
    // second call replaces the profile and points the services at the new one, so a test can try
    // several folders in turn.
    void UseLogFolder(const QString& value)
    {
        const QString file = OrlixTest::MakeFolder(QStringLiteral("profile")) + QStringLiteral("/profile.xml");
        profile = std::make_unique<CHmSettingsImpl>(1, CHmString(file), false);
        profile->SetValue(CHmString(u"files"), CHmString(u"log_file_path"),
                          OdResBuf::newRb(OdResBuf::kRtString, OdString(value)));
        services.settings = profile.get();
    }
    // Runs before the base destructor, which closes the remaining documents. By then the profile
    // is gone, so the services must no longer point to it.
    ~HistoryFileTest() override { services.settings = nullptr; }
};

TEST_F(HistoryFileTest, ClosingADocumentWritesItsOwnHistoryNotTheActiveOnes)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("logs"));
    UseLogFolder(folder);
    CHmDocumentImplPtr background = Open(oddbCreateDatabase().get());
    CHmDocumentImplPtr active = Open(oddbCreateDatabase().get());
    // The test only means something if the document being closed is not the current one.
    ASSERT_EQ(manager.GetCurrentDocument(), active.get());
    background->GetCommandsHistory()->AddCommand(CHmString(u"LINE"));
    background->GetCommandsHistory()->AddCommand(CHmString(u"ERASE"));
    active->GetCommandsHistory()->AddCommand(CHmString(u"CIRCLE"));

    Close(background.get());

    EXPECT_EQ(ReadLines(folder + QStringLiteral("/history.txt")),
              QStringList({QStringLiteral("LINE"), QStringLiteral("ERASE")}));
    // The closed document's list is emptied once it has been written, while the active document
    // keeps its command.
    EXPECT_TRUE(background->GetCommandsHistory()->GetCommands().empty());
    EXPECT_EQ(active->GetCommandsHistory()->GetLastCommand(), CHmString(u"CIRCLE"));
    EXPECT_FALSE(background->IsNotClosed());
    EXPECT_EQ(background->GetHmDatabase(), nullptr);
}

TEST_F(HistoryFileTest, TheLogFolderEndsInOneSeparatorWhateverTheSettingEndsIn)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("logs2"));
    // None, one or several separators of either kind must lead to the same path: a folder ending
    // in "//\" gives the folder, one separator and the file name.
    for (const QString& suffix : {QString(), QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("//\\")}) {
        UseLogFolder(folder + suffix);
        EXPECT_EQ(CHmDocumentImpl::CommandHistoryFilePath().qstring(),
                  QDir::toNativeSeparators(folder + QStringLiteral("/history.txt")))
            << suffix.toStdString();
    }
}

TEST_F(HistoryFileTest, WithoutALogFolderTheFileGoesToThePerUserFolderNotTheWorkingFolder)
{
    UseLogFolder(QString());
    const QString working = OrlixTest::MakeFolder(QStringLiteral("working"));
    const QString before = QDir::currentPath();
    // A relative path would now end in this folder, where the last check looks for a stray file.
    QDir::setCurrent(working);
    CHmDocumentImplPtr document = Open(oddbCreateDatabase().get());
    document->GetCommandsHistory()->AddCommand(CHmString(u"PLINE"));
    Close(document.get());
    // The current folder belongs to the whole process, so it is put back before the checks and
    // before other tests run.
    QDir::setCurrent(before);

    const QString path = CHmDocumentImpl::CommandHistoryFilePath().qstring();
    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    EXPECT_TRUE(path.startsWith(OrlixTest::HomeFolder())) << path.toStdString();
    EXPECT_EQ(ReadLines(path), QStringList(QStringLiteral("PLINE")));
    EXPECT_FALSE(QFile::exists(working + QStringLiteral("/history.txt")));
}

TEST_F(DocumentFixture, CloseStopsTheTrackerTheRepeatAndTheLayoutListening)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    CHmDocumentImplPtr document = Open(db.get());
    document->GetCommandContext()->SetRepeatFlag(true);
    Close(document.get());
    EXPECT_FALSE(document->GetCommandContext()->GetRepeatFlag());
    // The log runs from the opening to the close: the tracker is switched on once and off once.
    EXPECT_EQ(factory.log.Count(QStringLiteral("io:MainTracker 1")), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("io:MainTracker 0")), 1);

    // The drawing lives on elsewhere; its layout events reach no closed document.
    factory.log.Clear();
    db->setCurrentLayout(OdString(u"Layout1"));
    EXPECT_TRUE(factory.log.calls.isEmpty()) << factory.log.calls.join(QLatin1Char(',')).toStdString();
}

TEST_F(DocumentFixture, DestroyingADocumentLetsItsWindowAndEngineGo)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    const OdUInt32 refs = db->numRefs();
    {
        // This document is not listed, so the local pointer is its only owner in the test. Leaving
        // the scope destroys it without Close(), and the destructor has to do the releasing.
        CHmDocumentImplPtr document = CHmDocumentImpl::Create();
        document->Activate();
        document->AttachDatabase(db.get());
        // Cleared inside the scope, so that the log holds what the destruction does and nothing of
        // the attach.
        factory.log.Clear();
    }
    EXPECT_EQ(db->numRefs(), refs);
    EXPECT_EQ(factory.log.Count(QStringLiteral("lisp:DetachEngine")), 1);
    EXPECT_EQ(factory.log.Count(QStringLiteral("window:DeleteLater")), 1);
    EXPECT_EQ(factory.devicesAlive, 0);
    // Never closed, yet no longer a layout listener.
    factory.log.Clear();
    db->setCurrentLayout(OdString(u"Layout1"));
    EXPECT_TRUE(factory.log.calls.isEmpty());
}

// ---- iterator -----------------------------------------------------------------------------

namespace {

std::vector<int> Walk(CHmDocumentIterator& it)
{
    std::vector<int> numbers;
    // Goes back to the beginning first, so an iterator that has already moved can be walked again.
    for (it.Start(); !it.Done(); it.Next())
        numbers.push_back(it.GetHmDocument()->GetHmNumber());
    return numbers;
}

} // namespace

TEST_F(DocumentFixture, AnIteratorOverNoDocumentsIsDoneAtOnce)
{
    CHmDocumentIteratorPtr it = CHmDocumentIteratorImpl::Create(manager);
    EXPECT_TRUE(it->Done());
    EXPECT_EQ(it->GetHmDocument(), nullptr);
    CHmDocumentImplPtr elsewhere = CHmDocumentImpl::Create();
    // Seeking a document that is not in the list leaves the walk at its end.
    it->Seek(elsewhere.get());
    EXPECT_TRUE(it->Done());
}

TEST_F(DocumentFixture, TheWalkSurvivesDocumentsClosedAndOpenedDuringIt)
{
    CHmDocumentImplPtr a = Open(), b = Open(), c = Open();
    CHmDocumentIteratorPtr it = CHmDocumentIteratorImpl::Create(manager);
    // Numbers are given in opening order, so for a, b and c they match the order of the list.
    EXPECT_EQ(Walk(*it), std::vector<int>({0, 1, 2}));

    it->Start();
    ASSERT_EQ(it->GetHmDocument(), a.get());
    it->Next();
    ASSERT_EQ(it->GetHmDocument(), b.get());
    // The current document closes: the walk goes on with the next one, and
    // a document opened meanwhile is met at the end.
    Close(b.get());
    // The new document reuses number 1 from the closed one but is listed last. The walk follows
    // the list, now a, c, d, and not the numbers.
    CHmDocumentImplPtr d = Open();
    ASSERT_EQ(d->GetHmNumber(), 1);
    EXPECT_EQ(it->GetHmDocument(), c.get());
    it->Next();
    EXPECT_EQ(it->GetHmDocument(), d.get());
    it->Next();
    EXPECT_TRUE(it->Done());
    // Going on past the end is allowed and changes nothing.
    it->Next();
    EXPECT_TRUE(it->Done());
}

TEST_F(DocumentFixture, ADocumentMadeWhereAClosedOneWasIsNotTakenForIt)
{
    CHmDocumentImplPtr a = Open();
    CHmDocumentIteratorPtr it = CHmDocumentIteratorImpl::Create(manager);
    // No Start() is needed: a new iterator already stands on the first document, and one step
    // takes it past a.
    it->Next();
    EXPECT_TRUE(it->Done());
    Close(a.get());
    // Gives up the test's own reference, so the memory of the closed document may be used again
    // for the next one.
    a = CHmDocumentImplPtr();
    // Whatever address the new document gets, the walk has not passed it.
    CHmDocumentImplPtr b = Open();
    // The end is not final. Done() turns false again once the list has a document the walk has not
    // met.
    EXPECT_FALSE(it->Done());
    EXPECT_EQ(it->GetHmDocument(), b.get());
}

TEST_F(DocumentFixture, SeekFindsADocumentFromTheStart)
{
    CHmDocumentImplPtr a = Open(), b = Open(), c = Open();
    CHmDocumentIteratorPtr it = CHmDocumentIteratorImpl::Create(manager);
    it->Seek(c.get());
    EXPECT_EQ(it->GetHmDocument(), c.get());
    // The target lies before the current position, so the search has to begin at the start of the
    // list.
    it->Seek(a.get());
    EXPECT_EQ(it->GetHmDocument(), a.get());
    it->Next();
    EXPECT_EQ(it->GetHmDocument(), b.get());
    Close(b.get());
    // The document still exists through the local pointer but is no longer listed, so the walk
    // ends instead of staying on its old position.
    it->Seek(b.get());
    EXPECT_TRUE(it->Done());
}

// ---- working selection set ------------------------------------------------------------------

TEST_F(DocumentFixture, AppendingToTheWorkingSetBracketsOnlyWhenNoSelectionRuns)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    CHmDocumentImplPtr document = Open(db.get());
    const OdDbObjectId first = AddLine(db.get());
    const OdDbObjectId second = AddLine(db.get());
    CHmWorkingSelectionSet& set = *document->GetWorkingSelectionSet();
    EXPECT_FALSE(set.IsHighlighted());
    EXPECT_TRUE(document->GetMainSelectionSet()->IsHighlighted());

    EXPECT_TRUE(set.Append(first, false));
    // With no selection running, Append starts and ends one of its own: the count goes from 0 to 1
    // and nothing is left in progress.
    EXPECT_EQ(set.GetSelectionsStarted(), 1);
    EXPECT_FALSE(set.IsSelectionInProgress());

    set.OnSelectionStarted();
    EXPECT_TRUE(set.Append(second, true));
    // The second start is the explicit one above. Append joined it, or the count would be 3, and
    // left it open for the caller to end.
    EXPECT_EQ(set.GetSelectionsStarted(), 2);
    EXPECT_TRUE(set.IsSelectionInProgress());
    set.OnSelectionEnded();

    // Already a member: still true, still once.
    EXPECT_TRUE(set.Append(first, false));
    // Members keep the order in which they were added, and the repeated append neither doubles nor
    // moves the first.
    EXPECT_EQ(set.GetIds(), std::vector<OdDbObjectId>({first, second}));
}

TEST_F(DocumentFixture, TheMainSetTellsOfChangesOnceUntilShownAndKeepsItsOrder)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    CHmDocumentImplPtr document = Open(db.get());
    std::vector<OdDbObjectId> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back(AddLine(db.get()));
    // A set of the test's own on the same document, apart from the one the document keeps, so only
    // the calls below change it.
    CHmMainSelectionSet set(document.get());
    int told = 0;
    set.SetChangedCallback([&told] { ++told; });

    // Many changes, one word until the members are shown.
    for (const OdDbObjectId& id : lines)
        set.Append(id, false);
    set.Remove(lines[1]);
    // Four appends and one removal are five changes but one call. MarkShown() then allows the next
    // one.
    EXPECT_EQ(told, 1);
    set.MarkShown();
    const uint64_t revision = set.GetRevision();

    // What changes nothing tells nothing.
    set.Append(lines[0], false);
    set.Remove(lines[1]);
    // A null id is not added and does not count as a change, just like adding a member or removing
    // a stranger.
    set.Append(OdDbObjectId(), false);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(set.GetRevision(), revision);

    // A selection step tells once, at its end.
    set.OnSelectionStarted();
    set.Append(lines[1], false);
    // The set was marked as shown, so this append would be told at once if no step were running.
    EXPECT_EQ(told, 1);
    set.OnSelectionEnded();
    EXPECT_EQ(told, 2);

    // Removed and added again: listed once, at the end.
    set.Remove(lines[0]);
    set.Remove(lines[2]);
    set.Append(lines[0], false);
    // The set held 0, 2, 3 and gained 1 in the step. Removing 0 and 2 leaves 3, 1, and adding 0
    // again puts it last.
    EXPECT_EQ(set.GetIds(), std::vector<OdDbObjectId>({lines[3], lines[1], lines[0]}));
    EXPECT_FALSE(set.IsMember(lines[2]));

    set.MarkShown();
    set.Clear();
    // The removals above told nothing, as the change told at the end of the step had not been
    // shown. Hence clearing after MarkShown() makes it 3 and not more.
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(set.GetIds().empty());
    set.MarkShown();
    set.Clear();
    EXPECT_EQ(told, 3) << "an empty set cleared does not change";
}

TEST_F(DocumentFixture, WatchersOfThePickFirstSetsHearEveryChangeOnceAStepHasEnded)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    CHmDocumentImplPtr document = Open(db.get());
    const OdDbObjectId a = AddLine(db.get());
    const OdDbObjectId b = AddLine(db.get());
    CHmMainSelectionSet set(document.get());
    CHmWorkingSelectionSet working(document.get());
    std::vector<size_t> heard;
    // Watchers are registered for the class and not for one set, so the changed set is passed
    // along and checked. The lambda refers to local variables, so it has to be removed before the
    // test ends.
    const int token = CHmMainSelectionSet::AddWatcher([&](const CHmMainSelectionSet& changed) {
        EXPECT_EQ(&changed, &set);
        heard.push_back(changed.GetIds().size());
    });

    // Unlike the changed callback, nothing is held back until shown; a
    // selection step is heard once, at its end, with all its members.
    set.Append(a, false);
    set.Append(a, false);
    set.OnSelectionStarted();
    set.Append(b, false);
    EXPECT_EQ(heard, std::vector<size_t>({1}));
    set.OnSelectionEnded();
    set.Remove(a);
    set.Clear();
    set.Clear();
    // The first append gives 1 and its repeat nothing. The step gives 2 at its end, removing a
    // gives 1, and clearing gives 0. Clearing the empty set is not heard.
    EXPECT_EQ(heard, std::vector<size_t>({1, 2, 1, 0}));

    // The working set is nobody's selection; a removed watcher hears nothing.
    working.Append(a, false);
    CHmMainSelectionSet::RemoveWatcher(token);
    set.Append(a, false);
    // Still the four entries from above: neither the working set's append nor the one after the
    // removal added a fifth.
    EXPECT_EQ(heard.size(), 4u);
}
