// The recovery copies of changed drawings after a fatal error: their names,
// what is written, what is left alone, and when the user is asked.

#include "AppTestSupport.h"

#include "app/CHmApplication.h"
#include "app/CHmCrashManager.h"
#include "app/CHmCrashRecovery.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbHostAppServices.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemFiles.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <thread>

namespace {

using AppTest::FakeMainFrame;
using AppTest::StartedServices;

// The date in the form the recovery names use, such as 2026-03-09.
QString Today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// Occupies a name with known content, so a test can tell whether the file was overwritten. It
// returns nothing because ASSERT_TRUE can only be used in a void function.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("taken");
}

// An unreadable file gives an empty array, which never equals the 32 bytes of a real digest, so a
// file that vanished shows up as changed.
QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// ---- names ------------------------------------------------------------------------------------

TEST(CrashRecoveryName, TakesTheFirstFreeNameBesideTheDrawing)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("recovery-names"));
    // A fixed date keeps the expected names constant and shows that month and day are padded to
    // two digits.
    const QDate date(2026, 3, 9);
    const QString drawing = folder + QStringLiteral("/plan.dxf");
    struct Case
    {
        QStringList existing;
        QString expected;
    };
    // The names are tried in the order no number, 0, 1, so the first copy carries no number and
    // the second carries 0.
    const Case cases[] = {
        {{}, QStringLiteral("plan_recover_2026-03-09.dxf")},
        {{QStringLiteral("plan_recover_2026-03-09.dxf")}, QStringLiteral("plan_recover_0_2026-03-09.dxf")},
        {{QStringLiteral("plan_recover_2026-03-09.dxf"), QStringLiteral("plan_recover_0_2026-03-09.dxf")},
         QStringLiteral("plan_recover_1_2026-03-09.dxf")},
        // Only the names in the order count: a later free number is not looked for.
        {{QStringLiteral("plan_recover_2026-03-09.dxf"), QStringLiteral("plan_recover_1_2026-03-09.dxf")},
         QStringLiteral("plan_recover_0_2026-03-09.dxf")},
    };
    for (const Case& test : cases) {
        QDir dir(folder);
        // The cases share one folder. It is emptied first, as files left by the case before would
        // occupy names and shift the expected number.
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
        for (const QString& name : test.existing)
            Touch(folder + QLatin1Char('/') + name);
        EXPECT_EQ(CHmCrashRecovery::RecoveryFileName(drawing, QStringLiteral("Drawing1.dxf"), QString(), date),
                  folder + QLatin1Char('/') + test.expected)
            << test.existing.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CrashRecoveryName, FolderAndSuffixWhenTheDrawingsOwnCannotServe)
{
    const QString fallback = OrlixTest::MakeFolder(QStringLiteral("recovery-fallback"));
    // Only this folder has to exist for a copy to be placed in it; the drawings named below are
    // never created, as just the name is worked out.
    const QString own = OrlixTest::MakeFolder(QStringLiteral("recovery-own"));
    const QDate date(2026, 12, 1);
    struct Case
    {
        QString fileName;
        QString expected;
    };
    // Only the last suffix is split off: site.v2.dxf keeps "site.v2" as its base name, and the
    // date goes between that and ".dxf".
    const Case cases[] = {
        // Never saved: its automatic name, in the first drawings folder.
        {QString(), fallback + QStringLiteral("/Drawing4_recover_2026-12-01.dxf")},
        // Its folder is gone.
        {QStringLiteral("/no/such/folder/plan.dxf"), fallback + QStringLiteral("/plan_recover_2026-12-01.dxf")},
        // Letter case of the suffix is kept; another format is recovered as DXF.
        {own + QStringLiteral("/Plan.DXF"), own + QStringLiteral("/Plan_recover_2026-12-01.DXF")},
        {own + QStringLiteral("/site.dwg"), own + QStringLiteral("/site_recover_2026-12-01.dxf")},
        {own + QStringLiteral("/site.v2.dxf"), own + QStringLiteral("/site.v2_recover_2026-12-01.dxf")},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CHmCrashRecovery::RecoveryFileName(test.fileName, QStringLiteral("Drawing4.dxf"), fallback, date),
                  test.expected)
            << test.fileName.toStdString();
}

// ---- the save ---------------------------------------------------------------------------------

class CrashRecovery : public StartedServices
{
protected:
    // The base class comes first, because the profile changed below belongs to the services it
    // starts. The answer is Yes from the outset, so a test that shows the window gets its copies
    // unless it asks for No.
    void SetUp() override
    {
        StartedServices::SetUp();
        // The counter is raised here and only read on the next line, so both folders of a test
        // carry the same number and no two tests of a run share one.
        folder = OrlixTest::MakeFolder(QStringLiteral("recovery-") + QString::number(++s_run));
        drawings = OrlixTest::MakeFolder(QStringLiteral("recovery-drawings-") + QString::number(s_run));
        services->GetActiveProfile()->GetSystemFiles()->SetDrawingsPaths({CHmString(drawings + QLatin1Char('/'))});
        messages.answer = CHmSystemServices::kIdYes;
    }
    // The documents are closed while the services and the window still exist. The application's
    // pointer to the frame is cleared before the base class shuts down, so nothing reaches the
    // destroyed frame. The checks cover a start that failed before there were services.
    void TearDown() override
    {
        if (services && services->GetDocumentManager())
            services->GetDocumentManager()->CloseAllDocuments();
        frame.reset();
        application.frame = nullptr;
        StartedServices::TearDown();
    }

    // A drawing file of the name, opened as a document.
    CHmDocument* Open(const QString& name)
    {
        const QString path = folder + QLatin1Char('/') + name;
        // The file is written from a new metric drawing without lines of its own, so any line
        // found in a copy later comes from Change.
        OdDbDatabasePtr db = oddbCurrentHostAppServices()->createDatabase(true, OdDb::kMetric);
        db->writeFile(OdString(path), OdDb::kDxf);
        CHmString error;
        CHmDocument* document = services->GetDocumentManager()->OpenDocumentFile(
            CHmString(path), CHmString(), CHmOpenDocumentOptions(), error);
        // Reports the failure without leaving the function, which ASSERT_NE could not do here
        // because a value is returned. Callers have to check for null before they use the
        // document.
        EXPECT_NE(document, nullptr) << error.toUtf8().constData();
        return document;
    }

    // Draws a line into the document's drawing and marks it changed.
    static void Change(CHmDocument* document)
    {
        // The database stays with the document; this is only a borrowed pointer to it.
        OdDbDatabase* db = OdDbDatabase::cast(document->GetHmDatabase()).get();
        ASSERT_NE(db, nullptr);
        OdDbBlockTableRecordPtr modelSpace =
            OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(1, 2, 0));
        line->setEndPoint(OdGePoint3d(30, 40, 0));
        modelSpace->appendOdDbEntity(line);
        // The line and the model space are let go before the function returns, so that neither is
        // still held for writing when the recovery save goes through the drawing.
        line.release();
        modelSpace.release();
        db->assertWriteEnabled();
    }

    // The window the user sees, so that the save asks.
    void ShowMainWindow()
    {
        // The fixture owns the frame and the application gets a plain pointer, so the frame has to
        // live until TearDown clears that pointer.
        frame = std::make_unique<FakeMainFrame>();
        application.frame = frame.get();
        frame->show();
    }

    // The window shown, every question answered No, and a changed drawing
    // of the name open; false when it could not be opened.
    bool ShownAndDeclined(const QString& name)
    {
        ShowMainWindow();
        messages.answer = CHmSystemServices::kIdNo;
        CHmDocument* document = Open(name);
        // A drawing that could not be opened has already been reported by Open; here it only has
        // to be kept away from Change, which would follow the null pointer.
        if (document)
            Change(document);
        return document != nullptr;
    }

    // The bare names of the copies beside the test's drawings, sorted by name. Copies that went to
    // the drawings folder or a temporary folder are not seen here.
    QStringList Recovered() const
    {
        return QDir(folder).entryList({QStringLiteral("*_recover_*")}, QDir::Files, QDir::Name);
    }

    // Shared by all tests of the process, so the number goes on rising while each test gets a
    // fresh fixture object.
    static inline int s_run = 0;
    // Where Open puts its drawing files, and so where their copies are expected.
    QString folder;
    // The only drawings folder of the profile, used for copies of drawings that have no file yet.
    QString drawings;
    // Empty until ShowMainWindow; a test that leaves it so runs the save as a program without a
    // window, which asks nothing.
    std::unique_ptr<FakeMainFrame> frame;
};

TEST_F(CrashRecovery, WritesAChangedDrawingBesideItsFileAndLeavesTheRestAlone)
{
    CHmDocument* changed = Open(QStringLiteral("changed.dxf"));
    CHmDocument* untouched = Open(QStringLiteral("untouched.dxf"));
    ASSERT_TRUE(changed && untouched);
    const QString original = folder + QStringLiteral("/changed.dxf");
    // Taken after the file was written and before the save, so the later comparison shows that the
    // original was not touched.
    const QByteArray before = Digest(original);
    Change(changed);

    const std::vector<QString> saved = services->CrashRecoverySave();

    const QString expected = folder + QStringLiteral("/changed_recover_") + Today() + QStringLiteral(".dxf");
    // Comparing the whole list also shows that the unchanged drawing was skipped: exactly one path
    // may come back.
    EXPECT_EQ(saved, std::vector<QString>{expected});
    EXPECT_EQ(Recovered(), QStringList{QFileInfo(expected).fileName()});
    EXPECT_EQ(Digest(original), before);
    // Nobody to ask: no window is shown.
    EXPECT_TRUE(messages.requests.empty());
    // The documents stay open as they were.
    EXPECT_EQ(services->GetDocumentManager()->GetDocumentCount(), 2);
    // Writing the copy does not count as saving the drawing, so its changed mark has to remain.
    EXPECT_TRUE(CHmCrashRecovery::IsDrawingModified(changed->GetHmDatabase()));

    // The copy is a drawing that this program reads back with the change.
    OdDbDatabasePtr copy = oddbCurrentHostAppServices()->createDatabase(false);
    copy->readFile(OdString(expected));
    OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::cast(copy->getModelSpaceId().openObject().get());
    int lines = 0;
    // Counts only the lines. The drawing was opened without any, so the one found is the line that
    // Change added.
    for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
        lines += OdDbLine::cast(it->entity().get()).isNull() ? 0 : 1;
    EXPECT_EQ(lines, 1);
}

TEST_F(CrashRecovery, AnotherReaderAuditsTheCopyClean)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    // A missing Python module is a failure rather than a skip, so this check cannot drop out of a
    // run unnoticed.
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    CHmDocument* document = Open(QStringLiteral("audited.dxf"));
    ASSERT_NE(document, nullptr);
    Change(document);
    const std::vector<QString> saved = services->CrashRecoverySave();
    ASSERT_EQ(saved.size(), 1u);

    // Prints a line of text for each audit error, each repair and each LINE entity. A copy in good
    // order therefore gives one line of output, and anything more points to a problem.
    const char* script = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors: print("error", e.message)
for e in auditor.fixes: print("fix", e.message)
for line in doc.modelspace().query("LINE"):
    print("line %g %g %g %g" % (line.dxf.start.x, line.dxf.start.y, line.dxf.end.x, line.dxf.end.y))
)";
    QProcess process;
    // Error output goes into the same text, so a Python traceback appears in the failure message
    // and a stray warning breaks the exact comparison below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), saved.front()});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    // %g drops needless decimals, so 1.0 is printed as 1. The exact match covers three things at
    // once: no error, no repair and a single line with the right ends.
    EXPECT_EQ(output.trimmed(), QStringLiteral("line 1 2 30 40")) << output.toStdString();
}

TEST_F(CrashRecovery, NeverReplacesAnExistingFileAndRunsOnce)
{
    CHmDocument* document = Open(QStringLiteral("plan.dxf"));
    ASSERT_NE(document, nullptr);
    Change(document);
    const QString first = folder + QStringLiteral("/plan_recover_") + Today() + QStringLiteral(".dxf");
    // Occupies the name the save would try first, which forces it on to the one with 0.
    Touch(first);
    const QByteArray taken = Digest(first);

    EXPECT_EQ(services->CrashRecoverySave(),
              std::vector<QString>{folder + QStringLiteral("/plan_recover_0_") + Today() + QStringLiteral(".dxf")});
    EXPECT_EQ(Digest(first), taken);

    // A second fatal error in the same run writes nothing.
    CHmDocument* later = Open(QStringLiteral("later.dxf"));
    ASSERT_NE(later, nullptr);
    Change(later);
    EXPECT_TRUE(services->CrashRecoverySave().empty());
    // The two are the occupied file and the one copy of plan.dxf; a copy of later.dxf would make
    // it three.
    EXPECT_EQ(Recovered().size(), 2);
}

TEST_F(CrashRecovery, ANeverSavedDrawingGoesToTheDrawingsFolder)
{
    CHmString name;
    CHmString error;
    CHmDocument* document = services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(document, nullptr);
    Change(document);
    // The document has no file but still answers an automatic name. Its base name goes into the
    // copy's name, and the folder is the one SetUp put into the profile.
    const QString expected = QDir::toNativeSeparators(drawings + QLatin1Char('/'))
        + QFileInfo(document->GetFileName().qstring()).completeBaseName() + QStringLiteral("_recover_") + Today()
        + QStringLiteral(".dxf");
    EXPECT_EQ(services->CrashRecoverySave(), std::vector<QString>{expected});
    EXPECT_TRUE(QFileInfo(expected).isFile());
}

TEST_F(CrashRecovery, ANeverSavedDrawingWithoutADrawingsFolderGoesWhereAFileCanBeWritten)
{
    CHmSystemFiles* files = services->GetActiveProfile()->GetSystemFiles();
    // Points the profile to a folder that does not exist, so neither the drawing nor the profile
    // offers a place for the copy.
    files->SetDrawingsPaths({CHmString(drawings + QStringLiteral("/missing/"))});
    CHmString name;
    CHmString error;
    CHmDocument* document = services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(document, nullptr);
    Change(document);
    const QString autoSave = files->GetAutoSavePath().qstring();
    // The order the save is expected to follow: the folder for automatic saves if it exists,
    // otherwise the system's temporary folder. This local name hides the fixture's folder for the
    // rest of the test.
    const QString folder = QFileInfo(autoSave).isDir() ? autoSave : QDir::tempPath();
    const std::vector<QString> saved = services->CrashRecoverySave();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(QFileInfo(saved.front()).absolutePath(), QDir(folder).absolutePath()) << saved.front().toStdString();
    // Only the start of the name is compared. The folder is not the test's own, so a copy from an
    // earlier run may be there and bring a number into the name.
    EXPECT_TRUE(QFileInfo(saved.front()).fileName().startsWith(
        QFileInfo(document->GetFileName().qstring()).completeBaseName() + QStringLiteral("_recover_")));
    EXPECT_TRUE(QFileInfo(saved.front()).isFile());
    // The copy lies outside the test folders, so it is removed here; otherwise it would stay
    // behind and occupy a name for later runs.
    QFile::remove(saved.front());
}

TEST_F(CrashRecovery, AVisibleProgramAsksForEachDrawingAndConfirms)
{
    ShowMainWindow();
    CHmDocument* first = Open(QStringLiteral("first.dxf"));
    CHmDocument* second = Open(QStringLiteral("second.dxf"));
    ASSERT_TRUE(first && second);
    Change(first);
    Change(second);

    const std::vector<QString> saved = services->CrashRecoverySave();
    EXPECT_EQ(saved.size(), 2u);
    // Two changed drawings give three messages: a question for each, then one confirmation at the
    // end.
    ASSERT_EQ(messages.requests.size(), 3u);
    // The questions come in the order in which the drawings were opened, so the first one names
    // the copy of first.dxf, in a paragraph of its own.
    const QString target = folder + QStringLiteral("/first_recover_") + Today() + QStringLiteral(".dxf");
    EXPECT_EQ(messages.requests[0].type, CHmSystemServices::kMbYesNo | CHmSystemServices::kMbIconCritical);
    EXPECT_TRUE(messages.requests[0].text.qstring().contains(QStringLiteral("\n\n") + target + QStringLiteral("\n\n")))
        << messages.requests[0].text.toUtf8().constData();
    EXPECT_TRUE(messages.requests[0].caption.qstring().endsWith(QStringLiteral(" Alert")));
    EXPECT_EQ(messages.requests[2].type, CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
    EXPECT_TRUE(messages.requests[2].text.qstring().startsWith(QStringLiteral("Saving Completed. ")));
    EXPECT_EQ(messages.requests[2].caption, messages.requests[0].caption);
}

TEST_F(CrashRecovery, AnsweringNoSavesNothingAndConfirmsNothing)
{
    ASSERT_TRUE(ShownAndDeclined(QStringLiteral("declined.dxf")));
    EXPECT_TRUE(services->CrashRecoverySave().empty());
    // One message only: the question. A confirmation after a No would make it two.
    EXPECT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(Recovered().isEmpty());
}

// The whole path: a fatal signal in a program with a changed drawing, the
// crash manager's handler on its own small stack, the application's crash
// callback, the copy, and the report that lists it.
using CrashRecoveryDeathTest = CrashRecovery;

TEST_F(CrashRecoveryDeathTest, AFatalSignalLeavesTheCopyAndTheReportNamesIt)
{
    CHmDocument* document = Open(QStringLiteral("crashed.dxf"));
    ASSERT_NE(document, nullptr);
    Change(document);
    // The report gets a folder apart from the drawings, so the two kinds of output cannot be mixed
    // up.
    const QString reports = OrlixTest::MakeFolder(QStringLiteral("recovery-report"));
    // The drawing is opened and changed in front of this, so the child starts with it in memory
    // and its handler can save it. The parent's own documents are not affected and are closed by
    // TearDown as usual.
    const auto crash = [&] {
        const int options[4] = {1, 2, 3, 0};
        CHmCrashManager::Instance().Install("Orlix", "9.9", &CHmApplication::CrashCallback, QString(), QString(),
                                            QString(), options, 0, QString(), QString(), QString(), QString(),
                                            reports);
        std::raise(SIGSEGV);
    };
    EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "");

    const QString copy = folder + QStringLiteral("/crashed_recover_") + Today() + QStringLiteral(".dxf");
    EXPECT_TRUE(QFileInfo(copy).isFile());
    QFile report(reports + QStringLiteral("/crash-report.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    // The path saved by the callback must reach the report with its description, in the same form
    // as the prepared files.
    EXPECT_TRUE(text.contains(QStringLiteral("file: %1 (Recovered drawing)\n").arg(copy))) << text.toStdString();
}

// At a crash nobody can answer: a shown window is not asked (an answer of
// No would save nothing), and a crash off the main thread, which goes on
// with the drawings, leaves them alone.
TEST_F(CrashRecoveryDeathTest, ACrashSavesWithoutAskingAndOnlyWhenItHoldsTheMainThread)
{
    ASSERT_TRUE(ShownAndDeclined(QStringLiteral("unasked.dxf")));
    const QString reports = OrlixTest::MakeFolder(QStringLiteral("recovery-unasked-report"));
    const QString copy = folder + QStringLiteral("/unasked_recover_") + Today() + QStringLiteral(".dxf");
    // The crash on the other thread has to come first. It must leave no copy, and the copy written
    // by the main thread's crash would still be there if the order were turned round.
    for (const bool onMainThread : {false, true}) {
        const auto crash = [&] {
            const int options[4] = {1, 2, 3, 0};
            CHmCrashManager::Instance().Install("Orlix", "9.9", &CHmApplication::CrashCallback, QString(), QString(),
                                                QString(), options, 0, QString(), QString(), QString(), QString(),
                                                reports);
            if (onMainThread)
                std::raise(SIGSEGV);
            // The signal goes to the new thread, and the main thread is only waiting in join, so
            // the crash does not hold it. join does not come back, as the process ends by the
            // signal.
            std::thread([] { std::raise(SIGSEGV); }).join();
        };
        EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "");
        // The same check serves both rounds: false demands that there is no copy, true that there
        // is one.
        EXPECT_EQ(QFileInfo(copy).isFile(), onMainThread) << (onMainThread ? "main thread" : "other thread");
    }
}

} // namespace
