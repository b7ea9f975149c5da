// Saving a drawing through a temporary file with a backup copy: what stands
// on disk afterwards, what the reactors and the user are told, the claims and
// the read-only mark, and every way the old file must survive a failure.

#include "SaveFixture.h"

#include "host/CHmHostAppServicesImpl.h"

#include "drawing/OdDbDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace SaveTest;

namespace {

// Each test here gets a folder, claims, reactors and message boxes from the base fixture. This
// class adds what a save with a backup needs on top: a probe that runs when the title is set, a
// listing of the folder, and a writer that fails on demand. A test passes `options` to the save,
// so it changes that object to alter the save's behaviour.
class SaveWithBackup : public SaveFixture
{
protected:
    SaveWithBackup() : SaveFixture("save-") {}

    // The callback captures this and reads recorder and path() only when a save calls it, so it
    // sees the state at that moment and not the state during set-up.
    void SetUp() override
    {
        SaveFixture::SetUp();
        options.markTitled = [this] {
            ++titled;
            // Titled comes after the file is in place and before the reactors hear of it.
            titledWithTemporaryGone = !QFileInfo::exists(SaveTemporaryName(CHmString(path("plan.dxf"))).qstring());
            // Storing the count of events gives the order without a second log: 1 means that the
            // begin had been reported and the completion had not.
            eventsWhenTitled = recorder->events.size();
        };
    }

    // Sorted by name, so a test can compare the whole folder with a fixed list, and an unexpected
    // leftover makes the comparison fail. Folders are listed too, which the backup obstacle test
    // relies on. Hidden entries are left out because QDir::Hidden is not asked for.
    QStringList entries() const { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }

    // Makes the save write its temporary file through a writer that runs out
    // of room halfway.
    OdSmartPtr<FailingFileBuf> FailWritingHalfway()
    {
        // The lambda holds its own smart pointer, so the writer lives as long as options keeps the
        // lambda, even when a caller drops the returned one. Callers that keep it can ask the
        // writer afterwards how far it got. The failing writer stays in force for later saves
        // until openTemporaryFile is set to something else.
        OdSmartPtr<FailingFileBuf> failing = OdRxObjectImpl<FailingFileBuf>::createObject();
        options.openTemporaryFile = [failing](const OdString& name) {
            failing->open(name, Oda::kShareDenyNo, Oda::kFileWrite, Oda::kCreateAlways);
            return OdStreamBufPtr(failing.get());
        };
        return failing;
    }

    int titled = 0;
    bool titledWithTemporaryGone = false;
    size_t eventsWhenTitled = 0;
};

} // namespace

TEST_F(SaveWithBackup, AnEzdxfDrawingChangedAndSavedLeavesTheNewOneInPlaceAndTheOldOneAsBackup)
{
    // A missing tool counts as a failure and ends the test here, so the check against an
    // independent DXF reader cannot be skipped unnoticed.
    if (!HaveEzdxf())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString plan = path("plan.dxf");
    ASSERT_EQ(EzdxfWriteLines(plan, 2), QStringLiteral("ok"));
    OdDbDatabasePtr db = ReadDrawing(plan);
    CHmFileData facts = DxfFacts(plan, db->originalFileVersion());
    // The claim is put straight into the set and leaves no entry in claims.log, so the log
    // compared below holds just what the save itself did.
    claims.held.insert(plan);
    AddCircle(db.get(), 5);

    const CHmSaveResult result = SaveDatabaseWithBackup(*db, facts, nullptr, options);

    ASSERT_TRUE(result.Saved()) << result.message.qstring().toStdString();
    EXPECT_TRUE(result.message.isEmpty());
    // The summary gives the version, the lines and the circles. Two lines were written and one
    // circle added, so the new file reads 2 1, while the backup still reads 2 0 from before the
    // change.
    EXPECT_EQ(EzdxfSummary(plan), QStringLiteral("AC1027 2 1"));
    EXPECT_EQ(EzdxfSummary(path("plan.bak")), QStringLiteral("AC1027 2 0"));
    EXPECT_EQ(entries(), (QStringList{"plan.bak", "plan.dxf"}));
    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + plan, "complete " + plan}));
    EXPECT_EQ(titled, 1);
    EXPECT_TRUE(titledWithTemporaryGone);
    // One event, the begin, had been recorded when the title was set, so the completion came after
    // it.
    EXPECT_EQ(eventsWhenTitled, 1u);
    // Own claim given up for the write, the target held meanwhile, the own file claimed again.
    EXPECT_EQ(claims.log, (std::vector<QString>{"-" + plan, "+" + plan, "-" + plan, "+" + plan}));
    EXPECT_TRUE(services.boxes.empty());
}

TEST_F(SaveWithBackup, OnlyOneBackupGenerationIsKept)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QByteArray first = FileBytes(plan);
    OdDbDatabasePtr db = ReadDrawing(plan);

    AddCircle(db.get(), 7);
    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    // Taken between the two saves, because these bytes are what the second save must move into the
    // backup.
    const QByteArray second = FileBytes(plan);
    EXPECT_EQ(FileBytes(path("plan.bak")), first);

    AddCircle(db.get(), 8);
    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    EXPECT_EQ(FileBytes(path("plan.bak")), second);
    // The drawing starts with one circle and each round adds one: the first file has 1, the second
    // 2 and the last 3. After the second save the backup holds the 2, and the file with 1 is gone
    // from the folder.
    EXPECT_EQ(CountCircles(second), 2);
    EXPECT_EQ(CountCircles(FileBytes(plan)), 3);
    EXPECT_EQ(entries(), (QStringList{"plan.bak", "plan.dxf"}));
}

TEST_F(SaveWithBackup, SkippingTheBackupReplacesTheFileAlone)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    OdDbDatabasePtr db = ReadDrawing(plan);
    AddCircle(db.get(), 3);
    // The one circle from the start plus the added one must be in the file, so the count of 2
    // below shows that the save took place and did not merely leave the folder alone.
    options.skipBackup = true;
    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    EXPECT_EQ(entries(), QStringList{"plan.dxf"});
    EXPECT_EQ(CountCircles(FileBytes(plan)), 2);
}

TEST_F(SaveWithBackup, SavingUnderANewNameMakesNoBackupAndTheDrawingTakesTheName)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QByteArray original = FileBytes(plan);
    OdDbDatabasePtr db = ReadDrawing(plan);
    claims.held.insert(plan);
    const QString copy = path("copy.dxf");

    // No file stands under the new name, so there is nothing to back up. On success the save
    // updates facts in place, and the claim moves along: the old name is given up and only the new
    // one is held.
    const CHmSaveResult result = SaveDatabaseAs(*db, facts, CHmString(copy), options);

    ASSERT_TRUE(result.Saved());
    EXPECT_EQ(entries(), (QStringList{"copy.dxf", "plan.dxf"}));
    EXPECT_EQ(FileBytes(plan), original);
    EXPECT_EQ(facts.GetFileName().qString(), copy);
    EXPECT_EQ(facts.GetFileType(), int(CHmFileData::kDxf));
    EXPECT_FALSE(facts.IsReadOnly());
    EXPECT_EQ(claims.held, std::set<QString>{copy});
}

TEST_F(SaveWithBackup, AStaleTemporaryFileIsRemovedBeforeTheSaveBegins)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 2);
    OdDbDatabasePtr db = ReadDrawing(plan);
    const QString temporary = plan + QStringLiteral(".tmp");
    // Contents that are easy to recognise: if the save wrote over the old temporary file without
    // emptying it first, a tail of x could end up in the drawing, and the search for "xxxx" below
    // would find it.
    WriteBytes(temporary, QByteArray(100000, 'x'));
    bool staleGoneAtBegin = false;
    // Looks at the disk from inside beginSave, since checking after the save could not tell an
    // early removal from the temporary file simply having been moved into place.
    class Watcher : public OdEditorReactor
    {
    public:
        QString temporary;
        bool* gone = nullptr;
        void beginSave(OdDbDatabase*, const OdString&) override { *gone = !QFileInfo::exists(temporary); }
    };
    OdSmartPtr<Watcher> watcher = OdRxObjectImpl<Watcher>::createObject();
    watcher->temporary = temporary;
    watcher->gone = &staleGoneAtBegin;
    odedEditor()->addReactor(watcher.get());

    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    odedEditor()->removeReactor(watcher.get());

    EXPECT_TRUE(staleGoneAtBegin);
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_FALSE(FileBytes(plan).contains("xxxx"));
}

TEST_F(SaveWithBackup, AWriterFailingHalfwayLeavesTheOriginalAndSaysWhichTemporaryFileItWas)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QByteArray original = FileBytes(plan);
    OdDbDatabasePtr db = ReadDrawing(plan);
    AddCircle(db.get(), 9);
    claims.held.insert(plan);
    OdSmartPtr<FailingFileBuf> failing = FailWritingHalfway();

    const CHmSaveResult result = SaveDatabaseWithBackup(*db, facts, nullptr, options);

    const QString temporary = plan + QStringLiteral(".tmp");
    EXPECT_EQ(result.status, CHmSaveStatus::kWriteFailed);
    // The size recorded at the moment of failure equals the writer's limit, which proves that a
    // partial file really was on disk. Without this, the clean folder checked below could also
    // mean that nothing had ever been written.
    EXPECT_EQ(failing->sizeOnDiskWhenFailed, qint64(failing->limit)) << "the temporary file was half written";
    EXPECT_EQ(FileBytes(plan), original);
    EXPECT_EQ(entries(), QStringList{"plan.dxf"});
    // The temporary file is still named in the result and in the message although it has been
    // removed; temporaryFileKept is what tells a caller whether it can be found on disk.
    EXPECT_EQ(result.temporaryFile.qstring(), temporary);
    EXPECT_FALSE(result.temporaryFileKept);
    EXPECT_TRUE(result.message.qstring().contains(temporary)) << result.message.qstring().toStdString();
    EXPECT_TRUE(result.message.qstring().contains(QStringLiteral("No space left on device")));
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text, result.message.qstring());
    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + plan, "abort"}));
    EXPECT_EQ(titled, 0);
    EXPECT_EQ(claims.held, std::set<QString>{plan});
}

TEST_F(SaveWithBackup, BinaryDxfIsWrittenAndStaysBinaryUnderAnotherDxfName)
{
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);
    // The length is given explicitly because the mark ends in a zero byte, which a plain C string
    // would lose: 18 characters of text and 4 control bytes make 22.
    const QByteArray sentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
    // A file that cannot be opened yields an empty array, so a missing file fails the comparison
    // with the sentinel instead of passing quietly.
    const auto head = [&](const char* name) {
        QFile file(path(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.read(22) : QByteArray();
    };

    // The third argument carries the wanted name and kind, while facts describes the drawing as it
    // is now. After a successful save facts has taken over both from the target.
    CHmFileData target = facts;
    target.SetFileName(OdString(path("binary.dxf")));
    target.SetFileType(CHmFileData::kDxb);
    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, &target, options).Saved());
    EXPECT_EQ(head("binary.dxf"), sentinel);
    EXPECT_EQ(facts.GetFileType(), int(CHmFileData::kDxb));
    // The drawing it holds reads back.
    EXPECT_FALSE(ReadDrawing(path("binary.dxf")).isNull());

    // Going by the suffix alone, copy.dxf would be a text DXF. The drawing is already a binary one
    // and the new name is also a DXF name, so the binary kind is kept.
    ASSERT_TRUE(SaveDatabaseAs(*db, facts, CHmString(path("copy.dxf")), options).Saved());
    EXPECT_EQ(head("copy.dxf"), sentinel);
    EXPECT_EQ(facts.GetFileType(), int(CHmFileData::kDxb));
}

TEST_F(SaveWithBackup, DrawingsAreNotWrittenAsDwgNorUnderADwgName)
{
    struct Case
    {
        const char* name;
        int fileType;
    };
    // Name and kind are each enough for a refusal: plan.dwg is refused even with the DXF kind, and
    // plan.dxf even with the DWG kind. The suffix is compared without regard to case, as plan.DWT
    // shows.
    const Case cases[] = {
        {"plan.dwg", CHmFileData::kDwg},
        {"plan.dwg", CHmFileData::kDxf},
        {"plan.DWT", CHmFileData::kDxf},
        {"plan.dxf", CHmFileData::kDwg},
        {"plan.dxf", 5},  // written as DWG
        {"plan.xyz", 42}, // no such kind
    };
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);
    const QStringList before = entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.fileType));
        // Boxes and events pile up over the loop, so both are emptied to let the counts below
        // speak for this case alone.
        services.boxes.clear();
        recorder->events.clear();
        CHmFileData target = facts;
        target.SetFileName(OdString(path(QString::fromLatin1(c.name))));
        target.SetFileType(c.fileType);

        const CHmSaveResult result = SaveDatabaseWithBackup(*db, facts, &target, options);

        EXPECT_EQ(result.status, CHmSaveStatus::kFormatRefused);
        // An empty name shows that the refusal comes before a temporary file has been chosen, so
        // there is nothing to clean up.
        EXPECT_TRUE(result.temporaryFile.isEmpty());
        EXPECT_EQ(entries(), before);
        EXPECT_TRUE(recorder->events.empty());
        ASSERT_EQ(services.boxes.size(), 1u);
        EXPECT_TRUE(services.boxes[0].text.contains(path(QString::fromLatin1(c.name))));
        EXPECT_EQ(facts.GetFileName().qString(), own);
    }
    // Save As by name picks the kind from the suffix: a DWG name is refused too.
    const CHmSaveResult byName = SaveDatabaseAs(*db, facts, CHmString(path("other.dwg")), options);
    EXPECT_EQ(byName.status, CHmSaveStatus::kFormatRefused);
    EXPECT_TRUE(byName.message.qstring().contains(QStringLiteral("DXF")));
    EXPECT_EQ(entries(), before);
    // Covers the six cases and the save by name together: a refused format leaves the claims
    // untouched, not even giving one up and taking it back.
    EXPECT_TRUE(claims.log.empty());
}

TEST_F(SaveWithBackup, ABackupThatCannotBeMadeStopsTheSaveAndKeepsTheNewDrawingAside)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QByteArray original = FileBytes(plan);
    OdDbDatabasePtr db = ReadDrawing(plan);
    AddCircle(db.get(), 4);
    // Something that is not a file stands where the backup goes.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("plan.bak/inside")));

    const CHmSaveResult result = SaveDatabaseWithBackup(*db, facts, nullptr, options);

    const QString temporary = plan + QStringLiteral(".tmp");
    EXPECT_EQ(result.status, CHmSaveStatus::kBackupFailed);
    EXPECT_EQ(FileBytes(plan), original);
    EXPECT_TRUE(QFileInfo(path("plan.bak")).isDir());
    // Unlike a half-written file, which is removed, this one is complete and holds the only copy
    // of the changes on disk. It therefore stays, and the message tells the user where it is.
    EXPECT_TRUE(result.temporaryFileKept);
    EXPECT_EQ(result.temporaryFile.qstring(), temporary);
    EXPECT_TRUE(result.message.qstring().contains(temporary));
    EXPECT_TRUE(result.message.qstring().contains(QDir::toNativeSeparators(path("plan.bak"))));
    // The temporary file holds the whole new drawing.
    EXPECT_EQ(CountCircles(FileBytes(temporary)), 2);
    EXPECT_EQ(CountCircles(original), 1);
    EXPECT_EQ(entries(), (QStringList{"plan.bak", "plan.dxf", "plan.dxf.tmp"}));
    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + plan, "abort"}));
    EXPECT_EQ(titled, 0);
    ASSERT_EQ(services.boxes.size(), 1u);

    // Once the obstacle is gone the next save goes through and clears the leftover.
    ASSERT_TRUE(QDir(path("plan.bak")).removeRecursively());
    // The leftover plan.dxf.tmp is cleared as any stale temporary file is. The backup now receives
    // the original bytes, since the stopped save never replaced plan.dxf.
    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    EXPECT_EQ(FileBytes(path("plan.bak")), original);
    EXPECT_EQ(entries(), (QStringList{"plan.bak", "plan.dxf"}));
}

// A folder of the target's name is no file to replace: the save refuses it
// before anything is written.
TEST_F(SaveWithBackup, AFolderInTheTargetsPlaceIsRefusedBeforeAnythingIsWritten)
{
    const QString plan = path("plan.dxf");
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("plan.dxf/inside")));
    const QString own = path("own.dxf");
    // The drawing lives under another name, so the folder is met purely as a target. The subfolder
    // in it lets the test see that its contents were left alone.
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);

    const CHmSaveResult result = SaveDatabaseAs(*db, facts, CHmString(plan), options);

    EXPECT_EQ(result.status, CHmSaveStatus::kTargetRefused);
    EXPECT_TRUE(QFileInfo(plan + QStringLiteral("/inside")).isDir());
    EXPECT_FALSE(result.temporaryFileKept);
    EXPECT_FALSE(QFileInfo::exists(plan + QStringLiteral(".tmp")));
    EXPECT_TRUE(result.message.qstring().contains(QStringLiteral("is a folder"))) << result.message.toStdString();
    EXPECT_EQ(facts.GetFileName().qString(), own);
}

TEST_F(SaveWithBackup, AReadOnlyDrawingIsNotSavedUnderItsOwnNameInAnySpelling)
{
    // The last spelling goes through sub and back out, so that folder has to exist for the path to
    // resolve to the same file on disk.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("sub")));
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QByteArray original = FileBytes(plan);
    OdDbDatabasePtr db = ReadDrawing(plan);
    AddCircle(db.get(), 2);
    facts.SetReadOnly(true);

    EXPECT_EQ(SaveDatabaseWithBackup(*db, facts, nullptr, options).status, CHmSaveStatus::kReadOnly);
    for (const QString& spelling : {plan, folder + QStringLiteral("/./plan.dxf"),
                                    folder + QStringLiteral("//sub/../plan.dxf")}) {
        SCOPED_TRACE(spelling.toStdString());
        const CHmSaveResult result = SaveDatabaseAs(*db, facts, CHmString(spelling), options);
        EXPECT_EQ(result.status, CHmSaveStatus::kReadOnly);
        // This refusal is silent: no message and no box. The caller learns of it from the status
        // alone.
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_TRUE(facts.IsReadOnly());
    }
    EXPECT_EQ(FileBytes(plan), original);
    EXPECT_EQ(entries(), (QStringList{"plan.dxf", "sub"}));
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(services.boxes.empty());
    EXPECT_TRUE(claims.log.empty());
}

TEST_F(SaveWithBackup, AFailedSaveAsOfAReadOnlyDrawingPutsTheMarkBack)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    OdDbDatabasePtr db = ReadDrawing(plan);
    facts.SetReadOnly(true);

    // Refused kind, target in use elsewhere, writer failure: each leaves the mark set.
    EXPECT_EQ(SaveDatabaseAs(*db, facts, CHmString(path("a.dwg")), options).status, CHmSaveStatus::kFormatRefused);
    EXPECT_TRUE(facts.IsReadOnly());

    claims.elsewhere.insert(path("b.dxf"));
    EXPECT_EQ(SaveDatabaseAs(*db, facts, CHmString(path("b.dxf")), options).status, CHmSaveStatus::kInUseElsewhere);
    EXPECT_TRUE(facts.IsReadOnly());

    // The returned pointer is not needed here; the lambda in options keeps the writer alive.
    FailWritingHalfway();
    EXPECT_EQ(SaveDatabaseAs(*db, facts, CHmString(path("c.dxf")), options).status, CHmSaveStatus::kWriteFailed);
    EXPECT_TRUE(facts.IsReadOnly());
    EXPECT_EQ(facts.GetFileName().qString(), plan);
    // A read-only drawing holds no claim, and a failed save does not give it one.
    EXPECT_TRUE(claims.held.empty());

    // Saved elsewhere, the drawing is writable there.
    options.openTemporaryFile = nullptr;
    ASSERT_TRUE(SaveDatabaseAs(*db, facts, CHmString(path("d.dxf")), options).Saved());
    EXPECT_FALSE(facts.IsReadOnly());
    EXPECT_EQ(facts.GetFileName().qString(), path("d.dxf"));
    // No claim was held before this save, so the one held now was taken for the new file, which is
    // open for writing from here on.
    EXPECT_EQ(claims.held, std::set<QString>{path("d.dxf")});
}

TEST_F(SaveWithBackup, AFileOpenElsewhereIsNotReplaced)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QByteArray original = FileBytes(plan);
    OdDbDatabasePtr db = ReadDrawing(plan);
    const QString other = path("other.dxf");
    MakeOwnDxf(other, 3);
    const QByteArray otherBytes = FileBytes(other);
    // The two sets stand for the two sides: held is what this session has claimed, elsewhere is
    // what someone else has open. The save must be turned away by the second without losing the
    // first.
    claims.held.insert(plan);
    claims.elsewhere.insert(other);

    const CHmSaveResult result = SaveDatabaseAs(*db, facts, CHmString(other), options);

    EXPECT_EQ(result.status, CHmSaveStatus::kInUseElsewhere);
    const QString expected = other
        + QStringLiteral(" exists and is open\nfor editing in another session or by another user\nand cannot be replaced.");
    EXPECT_EQ(result.message.qstring(), expected);
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text, expected);
    EXPECT_EQ(services.boxes[0].type, 0x40);
    EXPECT_EQ(FileBytes(other), otherBytes);
    EXPECT_EQ(FileBytes(plan), original);
    EXPECT_EQ(entries(), (QStringList{"other.dxf", "plan.dxf"}));
    EXPECT_TRUE(recorder->events.empty());
    // The drawing's own claim is as before the call.
    EXPECT_EQ(claims.held, std::set<QString>{plan});
    EXPECT_EQ(facts.GetFileName().qString(), plan);
}

TEST_F(SaveWithBackup, AVetoAtTheBeginningWritesNothing)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QByteArray original = FileBytes(plan);
    OdDbDatabasePtr db = ReadDrawing(plan);
    WriteBytes(plan + QStringLiteral(".tmp"), "left from before");
    claims.held.insert(plan);
    std::vector<QString> asked;
    options.vetoSave = [&](const OdString& name, int fileType, int version) {
        asked.push_back(QStringLiteral("%1 %2 %3").arg(name.qString()).arg(fileType).arg(version));
        return true;
    };

    const CHmSaveResult result = SaveDatabaseWithBackup(*db, facts, nullptr, options);

    EXPECT_EQ(result.status, CHmSaveStatus::kVetoed);
    // The veto is asked exactly once and is given the target's name, the file type and the
    // version, in that order.
    EXPECT_EQ(asked, std::vector<QString>{plan + QStringLiteral(" 1 31")});
    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + plan, "abort"}));
    EXPECT_EQ(FileBytes(plan), original);
    // The temporary file left from before is gone as well, even though the vetoed save wrote
    // nothing of its own.
    EXPECT_EQ(entries(), QStringList{"plan.dxf"});
    EXPECT_EQ(claims.held, std::set<QString>{plan});
    EXPECT_EQ(titled, 0);
    EXPECT_TRUE(services.boxes.empty());

    // Not vetoed, the same save goes through.
    options.vetoSave = [](const OdString&, int, int) { return false; };
    EXPECT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
}

TEST_F(SaveWithBackup, ReactorsHearOfTheSaveWhenTheDrawingCarriesItsNewName)
{
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);
    // Reads the name through a pointer to the caller's facts during each notice, because after the
    // save only the final name could be seen.
    class Reader : public OdEditorReactor
    {
    public:
        const CHmFileData* facts = nullptr;
        QString nameAtBegin;
        QString nameAtComplete;
        void beginSave(OdDbDatabase*, const OdString&) override { nameAtBegin = facts->GetFileName().qString(); }
        void saveComplete(OdDbDatabase*, const OdString&) override
        {
            nameAtComplete = facts->GetFileName().qString();
        }
    };
    OdSmartPtr<Reader> reader = OdRxObjectImpl<Reader>::createObject();
    reader->facts = &facts;
    odedEditor()->addReactor(reader.get());
    // The result is kept and the reactor removed before anything is asserted: a failing ASSERT
    // leaves the test at once, and a reactor still registered would go on pointing at the local
    // facts.
    const bool saved = SaveDatabaseAs(*db, facts, CHmString(path("new.dxf")), options).Saved();
    odedEditor()->removeReactor(reader.get());

    ASSERT_TRUE(saved);
    EXPECT_EQ(reader->nameAtBegin, own);
    EXPECT_EQ(reader->nameAtComplete, path("new.dxf"));
}

TEST_F(SaveWithBackup, AReactorThrowingAtTheBeginningAbandonsTheSave)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QByteArray original = FileBytes(plan);
    OdDbDatabasePtr db = ReadDrawing(plan);
    claims.held.insert(plan);
    class Thrower : public OdEditorReactor
    {
    public:
        void beginSave(OdDbDatabase*, const OdString&) override { throw OdError(eInvalidInput); }
    };
    OdSmartPtr<Thrower> thrower = OdRxObjectImpl<Thrower>::createObject();
    odedEditor()->addReactor(thrower.get());
    // EXPECT and not ASSERT, so that the reactor is removed even when nothing is thrown. The
    // exception reaches the caller, but first the begin is matched by an abort and the claim is
    // restored.
    EXPECT_THROW(SaveDatabaseWithBackup(*db, facts, nullptr, options), OdError);
    odedEditor()->removeReactor(thrower.get());

    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + plan, "abort"}));
    EXPECT_EQ(FileBytes(plan), original);
    EXPECT_EQ(entries(), QStringList{"plan.dxf"});
    EXPECT_EQ(claims.held, std::set<QString>{plan});
    EXPECT_EQ(titled, 0);
}

TEST_F(SaveWithBackup, VersionsBeforeRelease12AreWrittenAsRelease12AndTheOthersStay)
{
    // A drawing of no known version is written as 2013.
    struct Case
    {
        OdDb::DwgVersion version;
        const char* written;
    };
    const Case cases[] = {
        {OdDb::kDHL_Unknown, "AC1027"},
        {OdDb::vAC1004, "AC1009"},
        {OdDb::vAC1006, "AC1009"},
        {OdDb::vAC1009, "AC1009"},
        {OdDb::vAC1015, "AC1015"},
    };
    const QString plan = path("plan.dxf");
    MakeOwnDxf(plan, 1);
    OdDbDatabasePtr db = ReadDrawing(plan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // The version to write comes from facts, not from the database: the same drawing is saved
        // in every round, and only the version in facts differs.
        CHmFileData facts = DxfFacts(plan, c.version);
        ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
        // In a DXF header the variable's name is followed by a line with the group code and then
        // by the value, so this matches the version in its proper place and not a stray
        // occurrence.
        EXPECT_TRUE(FileBytes(plan).contains(QByteArray("$ACADVER\n  1\n") + c.written))
            << FileBytes(plan).left(200).toStdString();
    }
}

TEST_F(SaveWithBackup, RealsAreWrittenWithTheDxfPrecisionOfTheApplication)
{
    OdStaticRxObject<CHmHostAppServicesImpl> host;
    host.setDXFPREC(4);
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 0);
    OdDbDatabasePtr db = ReadDrawing(plan);
    // Four significant digits round 1.23456789 to 1.235, whereas four decimals would give 1.2346.
    // Six significant digits would give 1.23457, which the search for 1.2345 below catches.
    AddCircle(db.get(), 1.23456789);

    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    const QByteArray written = FileBytes(plan);
    EXPECT_TRUE(written.contains("\n1.235\n")) << "radius with four significant digits";
    EXPECT_FALSE(written.contains("1.2345"));
}

TEST_F(SaveWithBackup, AFolderThatDoesNotExistIsAWriteFailure)
{
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);
    const QString target = path("missing/plan.dxf");

    const CHmSaveResult result = SaveDatabaseAs(*db, facts, CHmString(target), options);

    // The missing folder is not created for the user. The failure shows only when the temporary
    // file is opened, after the reactors have heard the begin, so they must hear an abort too.
    EXPECT_EQ(result.status, CHmSaveStatus::kWriteFailed);
    EXPECT_TRUE(result.message.qstring().contains(target + QStringLiteral(".tmp")));
    EXPECT_EQ(entries(), QStringList{"own.dxf"});
    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + target, "abort"}));
    EXPECT_EQ(facts.GetFileName().qString(), own);
}

TEST_F(SaveWithBackup, TheNewFileKeepsTheOldOnesPermissions)
{
    const QString plan = path("plan.dxf");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    const QFile::Permissions narrow = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(plan, narrow));
    OdDbDatabasePtr db = ReadDrawing(plan);
    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    // Qt also reports what the current user may do, in the User flags, next to the Owner flags
    // that were set. They are masked out so that only the permissions stored with the file are
    // compared.
    EXPECT_EQ(QFileInfo(plan).permissions() & ~(QFile::ReadUser | QFile::WriteUser), narrow);
}

TEST_F(SaveWithBackup, SavingThroughALinkReplacesWhatItPointsTo)
{
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("real")));
    const QString real = path("real/plan.dxf");
    CHmFileData facts = MakeOwnDxf(real, 1);
    const QByteArray original = FileBytes(real);
    const QString link = path("plan.dxf");
    ASSERT_TRUE(QFile::link(real, link));
    facts.SetFileName(OdString(link));
    OdDbDatabasePtr db = ReadDrawing(link);
    AddCircle(db.get(), 6);

    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());

    // Putting the new file in the place of the link would turn the link into a plain file and
    // leave the real drawing old. The link must survive, and the backup must appear beside the
    // real file, not beside the link.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(CountCircles(FileBytes(real)), 2);
    EXPECT_EQ(FileBytes(path("real/plan.bak")), original);
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files, QDir::Name), (QStringList{"plan.bak", "plan.dxf"}));
}

TEST_F(SaveWithBackup, AFileNamedLikeItsBackupIsSavedWithoutOne)
{
    const QString plan = path("plan.bak");
    CHmFileData facts = MakeOwnDxf(plan, 1);
    OdDbDatabasePtr db = ReadDrawing(plan);
    AddCircle(db.get(), 2);
    // For plan.bak the backup would have the drawing's own name, so no backup is made and the file
    // is simply replaced.
    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, nullptr, options).Saved());
    EXPECT_EQ(entries(), QStringList{"plan.bak"});
    EXPECT_EQ(CountCircles(FileBytes(plan)), 2);
}

TEST(SaveNames, TemporaryAndBackupNamesFollowTheTarget)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("save-names"));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/real"), folder + QStringLiteral("/linked")));
    // Resolved in full because the test folder may itself lie below a link, in which case the
    // plain path would not match the backup name.
    const QString canonicalReal = QFileInfo(folder + QStringLiteral("/real")).canonicalFilePath();
    struct Case
    {
        QString target;
        QString temporary;
        QString backup;
    };
    const Case cases[] = {
        {"/a/b.c.dwg", "/a/b.c.dwg.tmp", "/a/b.c.bak"},
        {"/a/plan", "/a/plan.tmp", "/a/plan.bak"},
        {folder + "/linked/site.plan.dxf", folder + "/linked/site.plan.dxf.tmp", canonicalReal + "/site.plan.bak"},
    };
    // The temporary name adds .tmp to the whole target as it was spelled, while the backup name
    // replaces the last suffix and follows links: b.c.dwg gives b.c.dwg.tmp and b.c.bak.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        EXPECT_EQ(SaveTemporaryName(CHmString(c.target)).qstring(), c.temporary);
        EXPECT_EQ(SaveBackupName(CHmString(c.target)).qstring(), QDir::toNativeSeparators(c.backup));
    }
}

TEST(SaveNames, TheFileTypeComesFromTheSuffix)
{
    struct Case
    {
        const char* name;
        int type;
    };
    // Case does not matter, and a template counts as the same type as a DWG. The 3 passed along is
    // the fallback that comes back for an unknown suffix or none, as with a.qdx and a.
    const Case cases[] = {{"a.DWG", 0}, {"a.dwt", 0}, {"a.Dxf", 1}, {"a.dxb", 2},
                          {"a.dwf", 4}, {"a.shp", 6}, {"a.qdx", 3}, {"a", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(SaveFileTypeOfName(CHmString(c.name), 3), c.type) << c.name;
}
