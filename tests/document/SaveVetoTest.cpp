// The application editor's save veto and the database hook's saving marks:
// a reactor that vetoes when a save begins stops it before anything is
// written, a veto outside the editor's window counts for nothing, and the
// hook says a save runs, and under which name, only while the drawing
// library writes, however the write ends.

#include "SaveFixture.h"

#include "host/CHmDbExtensionImpl.h"
#include "kernel/CHmEditor.h"

#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdRxDictionary.h"

#include <QDir>

#include <stdexcept>

using namespace SaveTest;

namespace {

// An editor reactor that logs the save events it hears and vetoes where its
// test asks it to.
class VetoingReactor : public CHmEditorReactor
{
public:
    // The two notifications of a starting save in which a reactor can veto; the tests try both.
    enum class VetoIn
    {
        kNowhere,
        kBeginSave,
        kBeginSaveEx
    };
    VetoIn vetoIn = VetoIn::kNowhere;
    bool throwInBeginSaveEx = false;
    std::vector<QString> events;
    OdDbDatabase* heardDatabase = nullptr;

    // Logs before vetoing, so the log shows that the event was heard whatever follows.
    void beginSave(OdDbDatabase*, const OdString&) override
    {
        events.push_back(QStringLiteral("begin"));
        if (vetoIn == VetoIn::kBeginSave)
            veto();
    }
    // Logs first, then vetoes, then throws, so both a veto and an exception leave the event in the
    // log.
    void beginSaveEx(OdDbDatabase* database, const OdString& fileName, int fileType, int version) override
    {
        heardDatabase = database;
        events.push_back(QStringLiteral("beginEx %1 %2 %3").arg(fileName.qString()).arg(fileType).arg(version));
        if (vetoIn == VetoIn::kBeginSaveEx)
            veto();
        if (throwInBeginSaveEx)
            throw std::runtime_error("reactor failed");
    }
    void saveComplete(OdDbDatabase*, const OdString&) override { events.push_back(QStringLiteral("complete")); }
    void abortSave(OdDbDatabase*) override { events.push_back(QStringLiteral("abort")); }
};

// The application's editor in the library editor's place, as the program
// runs, and the application's database hook installed.
class SaveVeto : public SaveFixture
{
protected:
    SaveVeto() : SaveFixture("veto-") {}

    // The base set-up must run first: it initializes the library's editor and adds the recorder to
    // it. CopyFrom then carries the recorder over, which is why it also hears the saves made
    // through the application's editor.
    void SetUp() override
    {
        SaveFixture::SetUp();
        // Registers the class only if nobody has yet and remembers doing so, so that TearDown
        // undoes just what this fixture did.
        if (!CHmEditorReactor::desc()) {
            CHmEditorReactor::rxInit();
            m_registeredReactor = true;
        }
        if (!CHmEditor::desc()) {
            CHmEditor::rxInit();
            m_registeredEditor = true;
        }
        // Kept so that the library's own editor can go back into the registry afterwards.
        m_library = OdEditorImpl::cast(odedEditor().get());
        editor = CHmEditor::createObject();
        editor->CopyFrom(m_library.get());
        PutEditor(editor.get());
        first = OdRxObjectImpl<VetoingReactor>::createObject();
        second = OdRxObjectImpl<VetoingReactor>::createObject();
        // The order of adding matters: first is notified before second, which the throwing case
        // further down relies on.
        editor->addReactor(first.get());
        editor->addReactor(second.get());

        m_previousHook = GetHmDbExtension();
        SetHmDbExtension(&hook);
    }
    // The library's editor must be back in the registry before the base TearDown, which removes
    // the recorder through odedEditor(). The fixture lets go of its editor before the classes are
    // unregistered.
    void TearDown() override
    {
        SetHmDbExtension(m_previousHook);
        editor->Clear();
        PutEditor(m_library.get());
        editor = CHmEditorPtr();
        if (m_registeredEditor)
            CHmEditor::rxUninit();
        if (m_registeredReactor)
            CHmEditorReactor::rxUninit();
        SaveFixture::TearDown();
    }

    // Sorted by name so that the list can be compared as a whole.
    QStringList entries() const { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }

    CHmEditorPtr editor;
    OdSmartPtr<VetoingReactor> first;
    OdSmartPtr<VetoingReactor> second;
    // A member of the fixture, installed by raw pointer, so TearDown has to put the previous hook
    // back before this one is destroyed.
    CHmDbExtensionImpl hook;

private:
    // One object goes under both names, so that code asking for the editor and code asking for the
    // event source reach the same reactors.
    static void PutEditor(OdRxObject* editor)
    {
        odrxSysRegistry()->putAt(OdString(u"OdEditor"), editor);
        odrxSysRegistry()->putAt(OdString(u"OdRxEvent"), editor);
    }

    OdEditorImplPtr m_library;
    CHmDbExtension* m_previousHook = nullptr;
    bool m_registeredEditor = false;
    bool m_registeredReactor = false;
};

} // namespace

TEST_F(SaveVeto, AReactorVetoWhileTheSaveBeginsStopsItBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        VetoingReactor::VetoIn vetoIn;
        bool vetoedBeforeTheSave;  // veto() called while no save asks for one
        bool saved;
    };
    const Case cases[] = {
        {"nobody vetoes", VetoingReactor::VetoIn::kNowhere, false, true},
        {"veto in beginSaveEx", VetoingReactor::VetoIn::kBeginSaveEx, false, false},
        {"veto in beginSave", VetoingReactor::VetoIn::kBeginSave, false, false},
        {"veto before the save", VetoingReactor::VetoIn::kNowhere, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString plan = path(QStringLiteral("plan.dxf"));
        // Each case starts from an empty folder; otherwise files of the case before would upset
        // the comparison of entries.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        CHmFileData facts = MakeOwnDxf(plan, 1);
        const QByteArray original = FileBytes(plan);
        OdDbDatabasePtr db = ReadDrawing(plan);
        AddCircle(db.get(), 4);
        // A leftover next to the drawing: after every case, saved or vetoed, the folder must hold
        // plan.dxf alone.
        WriteBytes(plan + QStringLiteral(".tmp"), "left from before");
        // Cleared after the preparation, so the logs hold nothing but the events of the save under
        // test.
        first->events.clear();
        second->events.clear();
        recorder->events.clear();
        second->vetoIn = c.vetoIn;
        if (c.vetoedBeforeTheSave)
            second->veto();
        // A backup would be one more file in the folder and break the check of its entries.
        options.skipBackup = true;
        ConnectEditorVeto(options, db.get());

        const CHmSaveResult result = SaveDatabaseWithBackup(*db, facts, nullptr, options);

        // The 1 and the 31 are the file type and version as the reactor receives them, here for
        // the kDxf and vAC1027 set in the drawing's file facts.
        const QString heard = QStringLiteral("beginEx %1 1 31").arg(plan);
        const std::vector<QString> reactorEvents{QStringLiteral("begin"), heard,
                                                 QString::fromLatin1(c.saved ? "complete" : "abort")};
        // Every reactor hears the begin-save, the vetoing one and the other.
        EXPECT_EQ(first->events, reactorEvents);
        EXPECT_EQ(second->events, reactorEvents);
        EXPECT_EQ(first->heardDatabase, db.get());
        // The recorder hears the plain begin and end events, so its log has two entries where the
        // vetoing reactors have three.
        EXPECT_EQ(recorder->events,
                  (std::vector<QString>{"begin " + plan, c.saved ? "complete " + plan : QStringLiteral("abort")}));
        EXPECT_EQ(entries(), QStringList{"plan.dxf"});
        if (c.saved) {
            EXPECT_TRUE(result.Saved()) << result.message.qstring().toStdString();
            // One circle from MakeOwnDxf and the one of radius 4 added after reading make two, so
            // the new contents did reach the file.
            EXPECT_EQ(CountCircles(FileBytes(plan)), 2);
        } else {
            EXPECT_EQ(result.status, CHmSaveStatus::kVetoed);
            EXPECT_EQ(FileBytes(plan), original);
            // A veto is an answer, not an error: the status tells of it and no message box is
            // shown.
            EXPECT_TRUE(services.boxes.empty());
        }
        // The editor remembers the veto after the save has ended, while the reactor's own state is
        // already back to 0.
        EXPECT_EQ(editor->IsVeto(), !c.saved);
        EXPECT_EQ(second->VetoState(), 0);
    }
}

TEST_F(SaveVeto, AVetoStopsOnlyTheSaveItWasGivenIn)
{
    const QString plan = path(QStringLiteral("plan.dxf"));
    CHmFileData facts = MakeOwnDxf(plan, 1);
    OdDbDatabasePtr db = ReadDrawing(plan);
    AddCircle(db.get(), 4);
    // Connected once for both saves: the window has to be opened afresh by each save, not by this
    // call.
    ConnectEditorVeto(options, db.get());

    first->vetoIn = VetoingReactor::VetoIn::kBeginSaveEx;
    EXPECT_EQ(SaveDatabaseWithBackup(*db, facts, nullptr, options).status, CHmSaveStatus::kVetoed);
    EXPECT_TRUE(editor->IsVeto());

    first->vetoIn = VetoingReactor::VetoIn::kNowhere;
    EXPECT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    EXPECT_FALSE(editor->IsVeto());
    // The vetoed save left the drawing in memory as it was, so the second one still writes the
    // added circle.
    EXPECT_EQ(CountCircles(FileBytes(plan)), 2);
}

TEST_F(SaveVeto, WithoutTheApplicationsEditorNothingCanVeto)
{
    // Puts a plain library editor in the registry. ConnectEditorVeto finds no application editor
    // there and must leave both callbacks empty.
    editor->Clear();
    odrxSysRegistry()->putAt(OdString(u"OdEditor"), OdEditorImpl::createObject().get());
    CHmSaveOptions connected;
    ConnectEditorVeto(connected, nullptr);
    EXPECT_FALSE(connected.allowVeto);
    EXPECT_FALSE(connected.vetoSave);
}

TEST_F(SaveVeto, TheEditorTakesAVetoOnlyBetweenAllowVetoAndTheEndOfTheBeginSave)
{
    // Without AllowVeto first, a veto in beginSaveEx counts for nothing.
    first->vetoIn = VetoingReactor::VetoIn::kBeginSaveEx;
    // Fired directly, without a save. The null database is fine here because the reactors just
    // store the pointer.
    editor->fire_beginSaveEx(nullptr, OdString(u"a.dxf"), 1, 31);
    EXPECT_FALSE(editor->IsVeto());
    EXPECT_EQ(first->VetoState(), 0);

    editor->AllowVeto();
    // AllowVeto reaches the reactors: each one's state opens, and a veto counts only while it is
    // open.
    EXPECT_EQ(first->VetoState(), CHmEditorReactor::kVetoAllowed);
    editor->fire_beginSaveEx(nullptr, OdString(u"a.dxf"), 1, 31);
    EXPECT_TRUE(editor->IsVeto());
    // The window is closed: a late veto is ignored and the next save starts clean.
    first->veto();
    EXPECT_EQ(first->VetoState(), 0);
    first->vetoIn = VetoingReactor::VetoIn::kNowhere;
    // Opening a new window also drops the veto remembered from the last one, before any event is
    // fired.
    editor->AllowVeto();
    EXPECT_FALSE(editor->IsVeto());
    editor->fire_beginSaveEx(nullptr, OdString(u"a.dxf"), 1, 31);
    EXPECT_FALSE(editor->IsVeto());

    // A reactor that throws still closes the window; one that vetoed first
    // is remembered.
    first->vetoIn = VetoingReactor::VetoIn::kBeginSaveEx;
    // The veto of first is given before second throws, so the editor must still pick it up while
    // the exception passes through to the caller.
    second->throwInBeginSaveEx = true;
    editor->AllowVeto();
    EXPECT_THROW(editor->fire_beginSaveEx(nullptr, OdString(u"a.dxf"), 1, 31), std::runtime_error);
    EXPECT_TRUE(editor->IsVeto());
    // Both states are closed although the notification was cut short, so the late veto below has
    // no effect.
    EXPECT_EQ(first->VetoState(), 0);
    EXPECT_EQ(second->VetoState(), 0);
    second->veto();
    EXPECT_EQ(second->VetoState(), 0);
}

TEST_F(SaveVeto, TheHookSaysASaveRunsOnlyWhileTheLibraryWrites)
{
    // A failing write is reported in the save's result, while a foreign exception passes through
    // to the caller. The marks must be put back on both paths.
    enum class End
    {
        kWritten,
        kWriteFails,
        kThrows
    };
    struct Case
    {
        const char* name;
        End end;
        // The marks the hook carries before the save starts, and which it must carry again
        // afterwards.
        bool flagBefore;
        const char16_t* nameBefore;
    };
    const Case cases[] = {
        {"written", End::kWritten, false, u""},
        {"write fails", End::kWriteFails, false, u""},
        {"writer throws", End::kThrows, false, u""},
        // A save inside another keeps the outer marks.
        {"written inside another", End::kWritten, true, u"/outer/site.dxf"},
        {"throws inside another", End::kThrows, true, u"/outer/site.dxf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString plan = path(QStringLiteral("plan.dxf"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        CHmFileData facts = MakeOwnDxf(plan, 1);
        OdDbDatabasePtr db = ReadDrawing(plan);
        // Set once the starting file has been made and read, right before the save, as if an outer
        // save were running.
        hook.SavingFlag() = c.flagBefore;
        hook.SavingFileName() = OdString(c.nameBefore);

        // A copy, because the callbacks set below refer to locals of this pass and must not stay
        // in the fixture's options.
        CHmSaveOptions saving = options;
        if (c.end == End::kWriteFails) {
            OdSmartPtr<FailingFileBuf> failing = OdRxObjectImpl<FailingFileBuf>::createObject();
            // The stream passes on 10 bytes and throws a write error on the next, so the write
            // breaks off near its start.
            failing->limit = 10;
            // Captures the smart pointer by value, so the stream lives as long as the callback
            // does.
            saving.openTemporaryFile = [failing](const OdString& name) {
                failing->open(name, Oda::kShareDenyNo, Oda::kFileWrite, Oda::kCreateAlways);
                return OdStreamBufPtr(failing.get());
            };
        }
        // Starts as false, so the check after the save also fails if the callback was never
        // called.
        bool flagDuring = false;
        QString nameDuring;
        // Used as a probe: the save calls it while the marks are set, which makes it the place to
        // read them and, for kThrows, to break off.
        saving.freezeEditingTime = [&] {
            // The library reads them through the hook's interface.
            flagDuring = GetHmDbExtension()->GetSavingFlag();
            nameDuring = GetHmDbExtension()->GetSavingFileName().qString();
            if (c.end == End::kThrows)
                throw std::runtime_error("writer failed");
        };

        if (c.end == End::kThrows) {
            EXPECT_THROW(SaveDatabaseWithBackup(*db, facts, nullptr, saving), std::runtime_error);
        } else {
            const CHmSaveResult result = SaveDatabaseWithBackup(*db, facts, nullptr, saving);
            EXPECT_EQ(result.Saved(), c.end == End::kWritten);
        }

        EXPECT_TRUE(flagDuring);
        // Even inside another save the name is that of the inner file, not /outer/site.dxf; the
        // outer name returns only when the inner save is over.
        EXPECT_EQ(nameDuring, plan);
        EXPECT_EQ(hook.SavingFlag(), c.flagBefore);
        EXPECT_EQ(hook.SavingFileName().qString(), QString::fromUtf16(c.nameBefore));
    }
    // The last case leaves its outer marks set, so they are cleared before the hook is taken out.
    hook.SavingFlag() = false;
    hook.SavingFileName() = OdString();
}
