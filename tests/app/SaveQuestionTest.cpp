// Quitting and closing ask "Save changes to <name>?" for every changed
// drawing: in a message box when a user can see one, on the command line
// while a script plays. Yes saves, No lets the changes go, Cancel keeps
// everything open; nobody answering saves nothing. The message boxes are
// answered by a stand-in presenter; the e2e scenarios in tests/e2e/test_quit.py
// answer real ones.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/HmCommandExecution.h"

#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <utility>

namespace {

// Runs quit and close commands on changed drawings and judges them by the exit request, the
// drawings still open and the bytes on disk. A presenter installed in SetUp stands in for the
// message box: it records each question in asked and returns the next number from answers, one of
// these values. SavedThenChanged gives a drawing a file and then a change the file lacks, so
// comparing Contents before and after a command shows whether it saved. Script tests put the reply
// in the script instead, and asked then shows whether a box appeared all the same.
enum { kYes = 6, kNo = 7, kCancel = 2 };

// The helpers Run and DrawLine act on the manager's current document, while the inherited document
// stays the drawing opened by SetUp. The two differ once TwoChangedDrawings has created a second
// drawing.
class SaveQuestion : public AppTest::ServicesWithDocument
{
protected:
    SaveQuestion() : ServicesWithDocument(u"SAVEQUESTIONTESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        folder = OrlixTest::MakeFolder(QStringLiteral("save-question"));
        services->SetMessageBoxPresenter([this](const CHmMessageBoxRequest& request) {
            asked.push_back(request.text.qstring());
            // With no answer queued the box counts as cancelled, so an unexpected question neither
            // saves nor quits. The check must come before front(), which is undefined on an empty
            // deque.
            if (answers.empty())
                return int(kCancel);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        OpenNewDrawing();
    }

    // Draws a line in the active drawing, as a user types it.
    void DrawLine()
    {
        OdResBufPtr result;
        ExecuteCommandList(result, true, manager->GetCurrentDocument(), nullptr, OdResBuf::kRtString, u"_LINE",
                           OdResBuf::kRtString, u"0,0", OdResBuf::kRtString, u"10,20", OdResBuf::kRtString, u"",
                           OdResBuf::kRtNone);
        EXPECT_FALSE(HmIsErrorResult(result.get()));
    }

    // Counts entities of every kind, so tests compare two counts instead of expecting a fixed
    // number.
    static int EntityCount(CHmDocument* of)
    {
        OdDbDatabase* db = OdDbDatabase::cast(of->GetHmDatabase()).get();
        OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
        int count = 0;
        for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
            ++count;
        return count;
    }

    // Gives the active drawing a file of its own, then changes it.
    QString SavedThenChanged(const QString& name)
    {
        const QString path = folder + QLatin1Char('/') + name;
        // AScriptAnswersOnTheCommandLine passes the same name three times; with the old file gone,
        // SAVEAS finds nothing to replace.
        QFile::remove(path);
        EXPECT_TRUE(Run(u"_SAVEAS", path));
        // Drawn after the save, the line exists only in memory, and the file's bytes change only
        // if a later command saves it.
        DrawLine();
        return path;
    }

    // The first drawing and a second one opened after it, the active one,
    // each with a file of its own and changed since.
    std::pair<QString, QString> TwoChangedDrawings(const QString& first, const QString& second)
    {
        // The first drawing has to be saved and changed before the second is created, because
        // creating one makes it the current drawing and the helpers then work on that.
        const QString firstPath = SavedThenChanged(first);
        CHmString name;
        CHmString error;
        EXPECT_NE(manager->CreateNewDocument(CHmString(), 0, name, error), nullptr) << error.toStdString();
        return {firstPath, SavedThenChanged(second)};
    }

    bool Run(const char16_t* command, const QString& answer = QString())
    {
        OdResBufPtr result;
        CHmDocument* active = manager->GetCurrentDocument();
        // A null answer sends the command alone. An empty string that is not null would still be
        // sent as an answer.
        if (answer.isNull())
            ExecuteCommandList(result, true, active, nullptr, OdResBuf::kRtString, command, OdResBuf::kRtNone);
        else
            ExecuteCommandList(result, true, active, nullptr, OdResBuf::kRtString, command, OdResBuf::kRtString,
                               reinterpret_cast<const OdChar*>(answer.utf16()), OdResBuf::kRtNone);
        return !HmIsErrorResult(result.get());
    }

    void RunScript(const QString& lines)
    {
        const QString script = folder + QStringLiteral("/quit.scr");
        QFile file(script);
        // ASSERT returns from this helper only: the test records the failure but carries on after
        // the call.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.toUtf8());
        // Closing flushes the text to disk before the command reads the script.
        file.close();
        Run(u"_LOADSCRIPT", script);
    }

    // A file that cannot be opened gives an empty array, the same as an empty file, so two failed
    // reads compare as equal.
    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString Output() const { return frame->commandWindow.output; }

    QString folder;
    std::deque<int> answers;
    QStringList asked;
};

TEST_F(SaveQuestion, QuitAsksInABoxAndYesSavesNoDiscardsCancelStays)
{
    struct Case
    {
        int answer;
        bool quits;
        bool saved;
    };
    // Cancel comes first because it expects no exit request, and nothing in the loop takes back
    // the one that No and Yes leave behind.
    const Case cases[] = {{kCancel, false, false}, {kNo, true, false}, {kYes, true, true}};
    for (const Case& each : cases) {
        // The answer's number is part of the name, giving plan-2.dxf, plan-7.dxf and plan-6.dxf,
        // so each pass has its own file and its own question text.
        const QString path = SavedThenChanged(QStringLiteral("plan-%1.dxf").arg(each.answer));
        const QByteArray before = Contents(path);
        answers = {each.answer};
        asked.clear();
        Run(u"QUIT");
        EXPECT_EQ(asked, QStringList({QStringLiteral("Save changes to plan-%1.dxf?").arg(each.answer)}));
        EXPECT_EQ(services->IsExitRequested(), each.quits) << each.answer;
        EXPECT_EQ(Contents(path) != before, each.saved) << each.answer;
        EXPECT_TRUE(manager->IsOpen(document)) << "the run's teardown closes the drawings, not the question";
    }
}

TEST_F(SaveQuestion, AnUnchangedDrawingQuitsWithoutAQuestion)
{
    // The drawing from SetUp has no file yet but no changes either: lacking a name is not enough
    // to cause a question.
    Run(u"_EXIT");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(services->IsExitRequested());
}

TEST_F(SaveQuestion, EveryChangedDrawingIsAskedForTheActiveOneFirst)
{
    const auto [first, secondPath] = TwoChangedDrawings(QStringLiteral("first.dxf"), QStringLiteral("second.dxf"));
    const QByteArray firstBefore = Contents(first);
    const QByteArray secondBefore = Contents(secondPath);

    // The active drawing is asked about first.
    answers = {kNo, kYes};
    // No goes to second.dxf and Yes to first.dxf, so only the bytes of first.dxf may differ
    // afterwards.
    Run(u"_EXIT");
    EXPECT_EQ(asked, QStringList({QStringLiteral("Save changes to second.dxf?"),
                                  QStringLiteral("Save changes to first.dxf?")}));
    EXPECT_TRUE(services->IsExitRequested());
    EXPECT_EQ(Contents(secondPath), secondBefore);
    EXPECT_NE(Contents(first), firstBefore) << "Yes saved the drawing that is not the active one";
}

TEST_F(SaveQuestion, CancelAfterAYesStopsTheQuitWithEveryDrawingOpen)
{
    const auto [first, secondPath] =
        TwoChangedDrawings(QStringLiteral("kept-first.dxf"), QStringLiteral("kept-second.dxf"));
    const QByteArray firstBefore = Contents(first);
    const QByteArray secondBefore = Contents(secondPath);

    // Yes answers for kept-second.dxf, the active drawing, which is written before the next
    // question appears. The Cancel for kept-first.dxf stops the quit but does not take that save
    // back.
    answers = {kYes, kCancel};
    Run(u"QUIT");
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(services->IsExitRequested());
    EXPECT_EQ(manager->GetDocumentCount(), 2);
    EXPECT_NE(Contents(secondPath), secondBefore) << "the Yes before the Cancel saved";
    EXPECT_EQ(Contents(first), firstBefore);
}

TEST_F(SaveQuestion, YesForADrawingThatCannotBeSavedStopsTheQuit)
{
    // Never saved and no name given: the quick save writes nothing.
    DrawLine();
    answers = {kYes};
    Run(u"QUIT");
    // A single question shows that the failed save ends the quit instead of asking again.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(services->IsExitRequested());
    EXPECT_TRUE(Output().contains(QStringLiteral("Drawing has not been saved yet"))) << Output().toStdString();
}

TEST_F(SaveQuestion, AScriptAnswersOnTheCommandLine)
{
    struct Case
    {
        const char* answer;
        bool quits;
        bool saved;
    };
    // "C" ends the quit and the script goes on with its next line.
    const Case cases[] = {{"C\n_LINE\n0,0\n10,20\n\n", false, false}, {"N\n", true, false}, {"Y\n", true, true}};
    for (const Case& each : cases) {
        const QString path = SavedThenChanged(QStringLiteral("scripted.dxf"));
        const QByteArray before = Contents(path);
        // Counted after SavedThenChanged has drawn its own line, so the line drawn by the script
        // after "C" makes it exactly one more.
        const int lines = EntityCount(document);
        // The reply is simply the script's next line, for example "_QUIT" followed by "N".
        RunScript(QStringLiteral("_QUIT\n") + QString::fromLatin1(each.answer));
        EXPECT_TRUE(asked.isEmpty()) << "a script is asked on the command line";
        EXPECT_TRUE(Output().contains(QStringLiteral("Save changes to scripted.dxf?")))
            << Output().toStdString();
        EXPECT_EQ(services->IsExitRequested(), each.quits) << each.answer;
        EXPECT_EQ(Contents(path) != before, each.saved) << each.answer;
        if (!each.quits) {
            EXPECT_EQ(EntityCount(document), lines + 1) << "the script's line after the answer ran";
        }
    }
}

TEST_F(SaveQuestion, ABatchRunThatEndsWithoutAnAnswerSavesNothingAndSaysSo)
{
    // This flag is what separates this test from the next one, which runs the same script and gets
    // a message box.
    application.batchRun = true;
    const QString path = SavedThenChanged(QStringLiteral("batch.dxf"));
    const QByteArray before = Contents(path);
    RunScript(QStringLiteral("_QUIT\n"));
    EXPECT_TRUE(asked.isEmpty()) << "nobody is at the screen to answer a box";
    EXPECT_TRUE(services->IsExitRequested());
    EXPECT_EQ(Contents(path), before);
    EXPECT_TRUE(Output().contains(QStringLiteral("Nobody answered: the changes to batch.dxf were not saved.")))
        << Output().toStdString();
}

TEST_F(SaveQuestion, AScriptWithoutAnAnswerLeavesTheQuestionToTheUserAtTheScreen)
{
    const QString path = SavedThenChanged(QStringLiteral("watched.dxf"));
    const QByteArray before = Contents(path);
    answers = {kCancel};
    RunScript(QStringLiteral("_QUIT\n"));
    // An empty queue would also have returned Cancel, so it is the recorded question that proves
    // the box was shown.
    EXPECT_EQ(asked, QStringList({QStringLiteral("Save changes to watched.dxf?")}));
    EXPECT_FALSE(services->IsExitRequested());
    EXPECT_EQ(Contents(path), before);
}

TEST_F(SaveQuestion, WithoutAWindowNobodyAnswers)
{
    application.askInWindow = false;
    const QString path = SavedThenChanged(QStringLiteral("unseen.dxf"));
    const QByteArray before = Contents(path);

    // Closing keeps the drawing open; quitting goes on without saving.
    Run(u"_CLOSE");
    EXPECT_TRUE(manager->IsOpen(document));
    EXPECT_TRUE(Output().contains(QStringLiteral("Nobody answered: unseen.dxf stays open with its changes.")))
        << Output().toStdString();
    // The refused close left the change unsaved, so QUIT meets the same drawing in the same state
    // and, unlike _CLOSE, goes ahead.
    Run(u"QUIT");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(services->IsExitRequested());
    EXPECT_EQ(Contents(path), before);
}

TEST_F(SaveQuestion, CloseAsksForItsOwnDrawing)
{
    const QString path = SavedThenChanged(QStringLiteral("closed.dxf"));
    const QByteArray before = Contents(path);
    // The first _CLOSE takes Cancel and leaves the drawing open; the second takes Yes, saves and
    // closes it.
    answers = {kCancel, kYes};
    Run(u"_CLOSE");
    EXPECT_TRUE(manager->IsOpen(document));
    Run(u"_CLOSE");
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(manager->IsOpen(document));
    // The drawing is closed, so the fixture must not carry a pointer to it into the teardown.
    document = nullptr;
    EXPECT_NE(Contents(path), before);
    // Closing the only drawing this fixture opened does not count as quitting.
    EXPECT_FALSE(services->IsExitRequested());
}

} // namespace
