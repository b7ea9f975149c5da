// The file-name request of a document shown in a visible main window: the
// file dialog (FILEDIA 1) unless a name is queued with the command, the
// command line otherwise, where "~" shows the dialog; the dialog's folder
// and filter come from the request's kind. The dialog itself is the system
// services' stand-in presenter: it records what it was asked and answers.

#include "InputTestSupport.h"
#include "TestEnvironment.h"

#include "command/HmFileNameRequest.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using InputTest::InteractiveDocument;

// Each typed "askfile" runs Ask(), which calls getFilePath with the fixture's options and proposed
// name and leaves what came of it in answer and outcome. When the request turns to a dialog, the
// presenter lambda logs it in asked and replies from chosen and chosenFilter. A test therefore
// sets these fields before it types the command and reads the results afterwards. The answer and
// outcome start afresh with every run, while asked grows until a test clears it. The last test
// needs no document and checks the functions that build and recognise dialog requests directly.
class FileNameRequest : public InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        AddCommand(u"_ASKFILE", u"ASKFILE", [this] { Ask(); });
        // The request is copied into asked before filterIndex is written, so the log keeps what
        // the caller sent. An empty chosen gives back an empty list, which the request takes as a
        // cancelled dialog.
        services->SetFileDialogPresenter([this](CHmFileDialogRequest& request, bool) {
            asked.push_back(request);
            request.filterIndex = chosenFilter;
            return chosen.isEmpty() ? QStringList() : QStringList{chosen};
        });
        SetFileDia(1);
    }

    void SetFileDia(int value) { services->GetAppVariables()->SetInt("FILEDIA", value); }

    void Ask()
    {
        // Cleared first, so a run that never reaches the request cannot pass on the results of the
        // run before.
        answer.clear();
        outcome.clear();
        // The exceptions end here as words the tests can compare; a cancel has its own handler,
        // which keeps it apart from other errors.
        try {
            OdEdUserIO& request = *io;
            answer = request
                         .getFilePath(OdString(u"Enter a file: "), options, OdString(u"Pick a File"), OdString(u"dxf"),
                                      OdString(proposed), OdString(u"Drawings|*.dxf|All files (*)|*"))
                         .qString();
            outcome = QStringLiteral("value");
        } catch (const OdEdCancel&) {
            outcome = QStringLiteral("cancel");
        } catch (const OdError&) {
            outcome = QStringLiteral("error");
        }
    }

    int options = OdEd::kFilePathForOpen;
    QString proposed;
    QString chosen;
    int chosenFilter = 0;
    std::vector<CHmFileDialogRequest> asked;
    QString answer;
    QString outcome;
};

TEST_F(FileNameRequest, TheDialogAnswersUnlessANameComesWithTheCommand)
{
    chosen = QStringLiteral("/drawings/chosen.dxf");
    Type(QStringLiteral("askfile"));
    EXPECT_EQ(outcome, QStringLiteral("value"));
    EXPECT_EQ(answer, chosen);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title.qstring(), QStringLiteral("Pick a File"));
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(asked[0].folderKind, int(CHmSystemServices::kDialogOpen));
    // The description "Drawings" gains its pattern in brackets, while "All files (*)" already
    // carries one and stays as it is.
    EXPECT_EQ(asked[0].filter.qstring(), QStringLiteral("Drawings (*.dxf);;All files (*)"));
    EXPECT_EQ(asked[0].defaultSuffix.qstring(), QStringLiteral("dxf"));
    EXPECT_EQ(waits, 0) << "the dialog is no wait on the command line";

    // Typed ahead on the same line, a name with blanks answers as it stands.
    Type(QStringLiteral("askfile /drawings/typed plan.dxf"));
    EXPECT_EQ(answer, QStringLiteral("/drawings/typed plan.dxf"));
    EXPECT_EQ(asked.size(), 1u);

    // The dialog cancelled cancels the request.
    chosen.clear();
    Type(QStringLiteral("askfile"));
    EXPECT_EQ(outcome, QStringLiteral("cancel"));
    // The count rises from 1 to 2, so the cancel came from a dialog that was shown, not from a
    // request that failed before it.
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(FileNameRequest, WithFileDiaOffTheCommandLineAsksAndATildeShowsTheDialog)
{
    SetFileDia(0);
    chosen = QStringLiteral("/drawings/chosen.dxf");
    // The reply is queued before the command is typed, because the request asks for it while Type
    // is still running the command.
    ThenType(QStringLiteral("/drawings/typed.dxf"));
    Type(QStringLiteral("askfile"));
    EXPECT_EQ(answer, QStringLiteral("/drawings/typed.dxf"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(waits, 1);

    ThenType(QStringLiteral("~"));
    Type(QStringLiteral("askfile"));
    EXPECT_EQ(answer, chosen);
    EXPECT_EQ(asked.size(), 1u);

    // Enter takes the name proposed.
    proposed = QStringLiteral("/drawings/proposed.dxf");
    ThenType(QString());
    Type(QStringLiteral("askfile"));
    EXPECT_EQ(answer, proposed);
    EXPECT_EQ(stuck, 0);
}

TEST_F(FileNameRequest, NoDialogWhileAScriptFeedsTheDocument)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("file-name-script"));
    const QString script = folder + QStringLiteral("/ask.scr");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script ends right after the command name, so it holds no answer for the file request.
    file.write("askfile\n");
    // Closing writes the buffered text out before the script is loaded.
    file.close();
    // FILEDIA is still 1 from SetUp and a name stands ready, so a dialog would have answered with
    // "value" instead of "cancel".
    chosen = QStringLiteral("/drawings/chosen.dxf");
    OdResBufPtr result;
    // The arguments go in pairs of type and value, ended by kRtNone. The script path is passed as
    // a pointer into the QString's own buffer, so script must stay alive and unchanged during the
    // call.
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, u"_LOADSCRIPT", OdResBuf::kRtString,
                       reinterpret_cast<const OdChar*>(script.utf16()), OdResBuf::kRtNone);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(outcome, QStringLiteral("cancel"));
}

TEST_F(FileNameRequest, TheSaveDialogProposesTheNameAndTellsTheFilterChosen)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("file-name-save"));
    options = OdEd::kFilePathForSave;
    proposed = folder + QStringLiteral("/plan.dxf");
    chosen = folder + QStringLiteral("/copy.dxf");
    chosenFilter = 1;
    Type(QStringLiteral("askfile"));
    EXPECT_EQ(answer, chosen);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].folderKind, int(CHmSystemServices::kDialogSave));
    EXPECT_EQ(asked[0].fileName.qstring(), proposed);
    EXPECT_EQ(asked[0].folder.qstring(), folder) << "a drawing saved before: the dialog opens in its folder";
    // The index travels back from the presenter's request.filterIndex to the io object.
    EXPECT_EQ(io->GetChosenFileFilter(), 1);
    EXPECT_EQ(services->GetAppVariables()->GetString("SAVENAME").qstring(), chosen);

    // A name given with the command chose no filter.
    Type(QStringLiteral("askfile ") + chosen);
    // The 1 left by the dialog before must not linger; -1 stands for no choice.
    EXPECT_EQ(io->GetChosenFileFilter(), -1);
}

TEST_F(FileNameRequest, EachKindOfDialogOpensInTheFolderLastUsedForIt)
{
    const QString root = OrlixTest::MakeFolder(QStringLiteral("file-name-folders"));
    struct Case
    {
        int options;
        int kind;
        QString folder;
    };
    const std::vector<Case> cases = {
        {OdEd::kFilePathForOpen, CHmSystemServices::kDialogOpen, root + QStringLiteral("/drawings")},
        {OdEd::kFilePathInsert, CHmSystemServices::kDialogInsert, root + QStringLiteral("/blocks")},
        {OdEd::kFilePathScript, CHmSystemServices::kDialogScript, root + QStringLiteral("/scripts")},
        {OdEd::kFilePathLisp, CHmSystemServices::kDialogLisp, root + QStringLiteral("/lisp")},
    };
    for (const Case& each : cases) {
        options = each.options;
        // Only the folder of this name matters to the check, not the file.
        chosen = each.folder + QStringLiteral("/first.any");
        Type(QStringLiteral("askfile"));
        // The first run answers with a file in the case's folder; the second shows whether its
        // dialog opens there, which is why asked[1] is the one compared.
        Type(QStringLiteral("askfile"));
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].folderKind, each.kind);
        EXPECT_EQ(QDir::cleanPath(asked[1].folder.qstring()), each.folder) << each.kind;
        // Emptied so that indexes 0 and 1 and the count of 2 hold for the next case too.
        asked.clear();
    }
}

TEST(FileDialogRequest, FiltersAndKindsFromTheRequestArguments)
{
    struct Case
    {
        const char* pairs;
        const char* filter;
    };
    // Patterns parted by semicolons come out parted by blanks, a description that already shows
    // its pattern is not given it twice, and an empty description is replaced by the pattern. Text
    // without a bar makes no pair and gives an empty filter.
    const Case filters[] = {
        {"Drawings|*.dxf;*.dwg|All files|*", "Drawings (*.dxf *.dwg);;All files (*)"},
        {"DXF ASCII (*.dxf)|*.dxf|DXF binary (*.dxf)|*.dxf", "DXF ASCII (*.dxf);;DXF binary (*.dxf)"},
        {"|*.scr", "*.scr (*.scr)"},
        {"", ""},
        {"no pattern", ""},
    };
    for (const Case& each : filters)
        EXPECT_EQ(HmQtFileFilter(QString::fromUtf8(each.pairs)), QString::fromUtf8(each.filter)) << each.pairs;

    // Both flags are set at once to see which decides the folder. The untidy arguments show the
    // clean-up: ".dxf" loses its dot, " plan.dxf " its blanks, and the empty title is filled in.
    const CHmFileDialogRequest save =
        HmFileDialogRequestOf(OdEd::kFilePathForSave | OdEd::kFilePathScript, QString(), QStringLiteral(".dxf"),
                              QStringLiteral(" plan.dxf "), QString());
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.folderKind, int(CHmSystemServices::kDialogSave)) << "saving drawings wins over the kind";
    EXPECT_EQ(save.defaultSuffix.qstring(), QStringLiteral("dxf"));
    EXPECT_EQ(save.fileName.qstring(), QStringLiteral("plan.dxf"));
    EXPECT_FALSE(save.title.isEmpty());
    EXPECT_EQ(save.filter.qstring(), QStringLiteral("DXF files (*.dxf)")) << "no filter: the default extension's";

    // Blanks around the tilde are ignored, but it must be the whole answer: "~/plan.dxf" is taken
    // as a path.
    EXPECT_TRUE(HmAsksForFileDialog(QStringLiteral(" ~ ")));
    EXPECT_FALSE(HmAsksForFileDialog(QStringLiteral("~/plan.dxf")));
}

} // namespace
