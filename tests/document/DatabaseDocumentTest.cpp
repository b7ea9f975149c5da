// What a drawing takes from the document that holds it: the command
// variables, the editing time and user timer of the active drawing, and the
// current-layer rule with its message on the active command line.

#include "DatabaseTestFixture.h"
#include "PrintingServices.h"

#include "kernel/CHmFileData.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmCommandToken.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"

#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

// Stands in for the document's command stack: one active command by name.
class FakeCommandContext : public CHmCommandContext
{
public:
    CHmString command;
    void SetArbitraryObject(OdRxObject*) override {}
    OdRxObjectPtr GetArbitraryObject() const override { return OdRxObjectPtr(); }
    CHmString GetCurrentCommandName() const override { return command; }
    bool IsIdle() const override { return command.qstring().isEmpty(); }
    bool IsCommandOutputSuppressed() const override { return false; }
    int GetCommandDepth() const override { return IsIdle() ? 0 : 1; }
    // The pointer refers to the member below, which is rebuilt on each call, so a token got
    // earlier takes on the new command. Index 0 is the running command; any other index, or an
    // idle context, gives null.
    const CHmCommandToken* GetCommandAt(int index) const override
    {
        token = CHmCommandToken(command, nullptr);
        return index == 0 && !IsIdle() ? &token : nullptr;
    }
    // Mutable because the const lookup above has to store the token somewhere that outlives the
    // call.
    mutable CHmCommandToken token;
};

class FakeDatabaseDocument : public CHmDocument
{
public:
    OdRxObject* database = nullptr;
    FakeCommandContext context;
    int GetHmNumber() const override { return 0; }
    OdRxObject* GetHmDatabase() override { return database; }
    CHmString GetFileName() const override { return CHmString(); }
    CHmScriptEngine* GetHmScriptEngine() override { return nullptr; }
    CHmCommandContext* GetHmCommandContext() override { return &context; }
    QWidget* GetWidget() override { return nullptr; }
    QWidget* GetDocumentWindowWidget() override { return nullptr; }
};

// Knows the documents the test opens; one of them (or none) is current.
class FakeDocumentManager : public CHmDocumentManager
{
public:
    // Being listed and being current are separate: a drawing can have a document without being the
    // active one, and the tests change the two independently.
    std::vector<CHmDocument*> documents;
    CHmDocument* current = nullptr;

    CHmDocument* GetCurrentDocument() override { return current; }
    uint16_t GetDocumentCount() override { return uint16_t(documents.size()); }
    CHmDocument* GetDocumentAt(uint16_t index) override
    {
        return index < documents.size() ? documents[index] : nullptr;
    }
    // Null when no listed document holds the drawing, which is how a drawing without a document
    // looks to the code under test.
    CHmDocument* FindDocumentByDatabase(const OdRxObject* database) override
    {
        for (CHmDocument* document : documents)
            if (document->GetHmDatabase() == database)
                return document;
        return nullptr;
    }
    CHmDocument* FindDocumentByNumber(int) override { return nullptr; }
    bool IsOpen(const CHmDocument* document) override
    {
        return std::find(documents.begin(), documents.end(), document) != documents.end();
    }
    void ActivateDocument(CHmDocument* document) override { current = document; }
    CHmDocument* OpenDocumentFile(const CHmString&, const CHmString&, const CHmOpenDocumentOptions&,
                                  CHmString&) override
    {
        return nullptr;
    }
    CHmDocument* CreateNewDocument(const CHmString&, int, CHmString&, CHmString&) override { return nullptr; }
    void CloseDocument(CHmDocument*) override {}
    void CloseAllDocuments() override {}
    void OnIdle() override {}
    void AddReactor(CHmDocumentManagerReactor*) override {}
    void RemoveReactor(CHmDocumentManagerReactor*) override {}
};

class DocumentServices : public PrintingServices
{
public:
    FakeDocumentManager manager;
    CHmDocumentManager* GetDocumentManager() override { return &manager; }
};

class DatabaseDocument : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the database whose address the document is
        // given here.
        DatabaseTest::SetUp();
        document.database = db.get();
        services.manager.documents.push_back(&document);
        services.manager.current = &document;
    }

    // A layer of that name, frozen as asked.
    OdDbObjectId AddLayer(const char16_t* name, bool frozen)
    {
        // The table and the new record are held by smart pointers that let go on return, so the
        // caller can open the layer again by its id.
        OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(name));
        layer->setIsFrozen(frozen);
        return layers->add(layer);
    }

    static bool IsFrozen(const OdDbObjectId& id)
    {
        OdDbLayerTableRecordPtr layer = id.safeOpenObject();
        return layer->isFrozen();
    }

    // OdStaticRxObject lets a reference-counted class live as a plain member: releasing the last
    // reference does not delete it.
    OdStaticRxObject<FakeDatabaseDocument> document;
    DocumentServices services;
};

} // namespace

TEST_F(DatabaseDocument, TheCommandVariablesComeFromTheDocument)
{
    EXPECT_EQ(db->getCMDACTIVE(), 0);
    const OdString group(u"DBDOCTESTS");
    // The command registry is shared by the whole process, so the command goes into a group of its
    // own that can be removed as one.
    odedRegCmds()->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_LINE"), OdString(u"LINE"), 0, [](OdEdCommandContext*) {})
            .get());
    // A destructor does the removal, so the group also goes when an assertion or an exception
    // leaves the test early.
    struct Removal
    {
        OdString group;
        ~Removal() { odedRegCmds()->removeGroup(group); }
    } removal {group};
    document.context.command = CHmString("LINE");
    EXPECT_EQ(Text(db->getCMDNAMES()), "LINE");
    // Looks at the ordinary-command bit alone and leaves the other bits open.
    EXPECT_EQ(db->getCMDACTIVE() & 1, 1);

    db->GetHmFileData()->SetFileType(CHmFileData::kQdx);
    db->GetHmFileData()->SetQdxVersion(7);
    db->GetHmFileData()->SetFileVersion(OdDb::vAC1024);
    // Both versions are stored beforehand, so the file type alone decides which one is reported: 7
    // for a QDX file, the drawing version for a DWG file.
    EXPECT_EQ(db->getOPENFORMATVERSION(), 7);
    db->GetHmFileData()->SetFileType(CHmFileData::kDwg);
    EXPECT_EQ(db->getOPENFORMATVERSION(), OdInt16(OdDb::vAC1024));
}

TEST_F(DatabaseDocument, AModalWindowCountsAsACommandInProgress)
{
    EXPECT_EQ(db->getCMDACTIVE(), 0);
    QWindow dialog;
    dialog.setModality(Qt::ApplicationModal);
    dialog.show();
    // Makes sure that Qt really counts the window as modal. Otherwise a wrong value below could be
    // the platform's doing.
    ASSERT_EQ(QGuiApplication::modalWindow(), &dialog);
    // With no command running, the window alone makes up the value, so it can be compared exactly
    // and not by bit.
    EXPECT_EQ(db->getCMDACTIVE(), 8);
    dialog.hide();
    EXPECT_EQ(db->getCMDACTIVE(), 0);
    // A drawing of no document has no command state at all.
    services.manager.documents.clear();
    dialog.show();
    EXPECT_EQ(db->getCMDACTIVE(), 0);
    dialog.hide();
}

TEST_F(DatabaseDocument, TheActiveDrawingCountsTheCurrentStretchOfEditing)
{
    // One hour as a duration: day 0 and 60 * 60 * 1000 = 3600000 milliseconds.
    const OdDbDate stored(0, 60 * 60 * 1000);
    odDbSetTDINDWG(db.get(), stored);
    // The stretch counts from the later of the last save and the user
    // timer's start, both long ago here.
    const OdDbDate longAgo(2440000, 0);
    ASSERT_TRUE(db->setTDUSRTIMER(longAgo));
    odDbSetTDUUPDATE(db.get(), longAgo);
    // The stretch counts from Julian day 2440000, so more than 20000 days means that the clock
    // stands past Julian day 2460000. The stored hour alone would give day 0.
    EXPECT_GT(db->getTDINDWG().julianDay(), 20000);
    // A save since then counts from the save.
    odDbSetTDUUPDATE(db.get(), OdDbDate(OdDbDate::kInitUniversalTime));
    // With the save set to the present moment, little more than the stored hour remains, far below
    // two days. The user timer's start is still long ago, so this shows that the later of the two
    // dates counts.
    EXPECT_LT(db->getTDINDWG().julianDay(), 2);
    services.manager.current = nullptr;
    // Without a current document the running stretch is left out and the stored value comes back
    // exactly.
    EXPECT_EQ(db->getTDINDWG(), stored);
}

TEST_F(DatabaseDocument, OnlyTheActiveDrawingsUserTimerIsRestarted)
{
    const OdDbDate longAgo(2440000, 0);
    // Set through the library's function, which leaves the timer's own start alone, so the restart
    // below is what moves the date.
    odDbSetTDUSRTIMER(db.get(), longAgo);
    services.manager.current = nullptr;
    db->RestartUserTimer();
    // The document still holds the drawing but is not the current one, and that is enough to make
    // the restart do nothing.
    EXPECT_EQ(db->getTDUSRTIMER(), longAgo);
    services.manager.current = &document;
    db->RestartUserTimer();
    EXPECT_GT(db->getTDUSRTIMER(), longAgo);
}

// ---- the current-layer rule ----

TEST_F(DatabaseDocument, AFrozenLayerIsRefusedWhileTheDrawingHasACurrentOne)
{
    const OdDbObjectId current = db->getCLAYER();
    const OdDbObjectId frozen = AddLayer(u"F", true);
    // The name of the running command decides what happens to a frozen layer. The next test
    // differs from this one in that name and gets the opposite result.
    document.context.command = CHmString("_LAYER");
    db->SetCurrentLayer(frozen);
    EXPECT_EQ(db->getCLAYER(), current);
    EXPECT_TRUE(IsFrozen(frozen));
    // Comparing the whole list checks that the refusal is reported exactly once.
    EXPECT_EQ(services.lines, QStringList{QStringLiteral("Cannot set CLAYER to that value.")});
}

TEST_F(DatabaseDocument, UnisolatingThawsTheFrozenLayerAndMakesItCurrent)
{
    const OdDbObjectId frozen = AddLayer(u"F", true);
    document.context.command = CHmString("_UNISOLATELAYER");
    db->SetCurrentLayer(frozen);
    EXPECT_EQ(db->getCLAYER(), frozen);
    EXPECT_FALSE(IsFrozen(frozen));
    // Thawing the layer is part of this command's work, so it happens without a message.
    EXPECT_TRUE(services.lines.isEmpty());
}

TEST_F(DatabaseDocument, AThawedLayerBecomesCurrentWhateverRuns)
{
    const OdDbObjectId thawed = AddLayer(u"T", false);
    // The same command that is refused a frozen layer, so it is the layer's state and not the
    // command that lets this one through.
    document.context.command = CHmString("_LAYER");
    db->SetCurrentLayer(thawed);
    EXPECT_EQ(db->getCLAYER(), thawed);
}

TEST_F(DatabaseDocument, AnObjectThatIsNoLayerIsAnErrorBeforeAnythingChanges)
{
    const OdDbObjectId current = db->getCLAYER();
    // The model space id is valid but names a block table record, so the type check is what fails
    // here, not the lookup.
    EXPECT_THROW(db->SetCurrentLayer(db->getModelSpaceId()), OdError_NotThatKindOfClass);
    EXPECT_EQ(db->getCLAYER(), current);
}

TEST_F(DatabaseDocument, WithoutACurrentLayerAUsableOneIsPicked)
{
    const OdDbObjectId zero = db->getLayerZeroId();
    const OdDbObjectId a = AddLayer(u"A", true);
    const OdDbObjectId b = AddLayer(u"B", false);
    {
        OdDbLayerTableRecordPtr layer = zero.safeOpenObject(OdDb::kForWrite);
        layer->setIsFrozen(true);
    }
    // The library's function clears the current layer directly. SetCurrentLayer could not be used
    // for that, since it answers a null id by picking a layer.
    odDbSetCLAYER(db.get(), OdDbObjectId());
    ASSERT_TRUE(db->getCLAYER().isNull());
    db->SetCurrentLayer(OdDbObjectId());
    // Layer 0 and A are frozen, so the search has to pass over both and stop at B.
    EXPECT_EQ(db->getCLAYER(), b);

    // Every layer frozen: the first one is thawed.
    {
        // The scope closes the layer before the rule runs and needs to open it itself.
        OdDbLayerTableRecordPtr layer = b.safeOpenObject(OdDb::kForWrite);
        layer->setIsFrozen(true);
    }
    odDbSetCLAYER(db.get(), OdDbObjectId());
    db->SetCurrentLayer(OdDbObjectId());
    // Layer 0 comes first in the table, so it is the one thawed. A staying frozen shows that the
    // rule thaws one layer and not all of them.
    EXPECT_EQ(db->getCLAYER(), zero);
    EXPECT_FALSE(IsFrozen(zero));
    EXPECT_TRUE(IsFrozen(a));
}

TEST_F(DatabaseDocument, WithoutACurrentLayerAFrozenOneIsThawedWhateverRuns)
{
    const OdDbObjectId frozen = AddLayer(u"F", true);
    odDbSetCLAYER(db.get(), OdDbObjectId());
    // The command that is refused a frozen layer while another is current. Here there is no
    // current layer to fall back on, so the frozen one is thawed and taken.
    document.context.command = CHmString("_LAYER");
    db->SetCurrentLayer(frozen);
    EXPECT_EQ(db->getCLAYER(), frozen);
    EXPECT_FALSE(IsFrozen(frozen));
    EXPECT_TRUE(services.lines.isEmpty());
}

TEST_F(DatabaseDocument, WithoutAnActiveDocumentAFrozenLayerIsNotThawed)
{
    const OdDbObjectId frozen = AddLayer(u"F", true);
    // The document stays listed and still holds the drawing. What is missing is an active one, so
    // there is no running command to allow thawing and no command line for a message.
    services.manager.current = nullptr;
    try {
        db->SetCurrentLayer(frozen);
    } catch (const OdError&) {
        // The library may refuse a frozen layer; the rule only hands it on.
    }
    EXPECT_TRUE(IsFrozen(frozen));
    EXPECT_TRUE(services.lines.isEmpty());
}
