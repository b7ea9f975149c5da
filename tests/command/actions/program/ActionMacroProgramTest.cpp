// Action recording and macros in the program's own services: commands and
// typed answers recorded while the recorder runs, ACTSTOP keeping them as a
// macro file, the macro played as a command in another drawing in one undo
// group, the manager's operations on names and files, and what happens
// when playback or saving goes wrong.

#include "AppTestSupport.h"

#include "command/CHmCommandParser.h"
#include "command/actions/CHmActionMacroImpl.h"
#include "command/actions/CHmActionMacroManagerImpl.h"
#include "command/actions/CHmActionRecorderImpl.h"
#include "command/actions/HmActionMacroFile.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbHostAppServices.h"
#include "host/CHmHostAppServicesImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "kernel/CHmActionMacro.h"
#include "kernel/HmCommandExecution.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <string>
#include <vector>

namespace {

// Runs the recorder, the macro manager and the command line together. Lines go in through Type,
// the active drawing's recorder turns them into records, ACTSTOP hands these to the manager under
// a name, and typing that name plays them. Results are read back as text from model space, from
// the command window or from the .am files. Other tests call the recorder, the manager or a parser
// directly to reach states that typing does not produce. The fixture empties a folder and sets it
// as ACTPATH, so the files of one test do not reach another.
class ActionMacros : public AppTest::ServicesWithDocument
{
protected:
    ActionMacros() : ServicesWithDocument(u"ACTIONMACROTESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
        macros = dynamic_cast<CHmActionMacroManagerImpl*>(GetHmActionMacroManager());
        ASSERT_NE(macros, nullptr);
        // Each test has a macro folder of its own.
        const QString test = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder = OrlixTest::MakeFolder(QStringLiteral("actions-") + test);
        // Emptied first, because a file left by an earlier run would be picked up by
        // LoadActionMacros and would count as a name in use when NewMacroName looks for a free
        // one.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        auto* host = dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices());
        ASSERT_NE(host, nullptr);
        // The manager takes its folder from ACTPATH. The check after it stops the test before any
        // macro could be written to some other folder.
        host->setACTPATH(OdString(folder));
        ASSERT_EQ(CHmActionMacroManagerImpl::ActionFolder().qstring(), folder);
    }

    void TearDown() override
    {
        // The question is a static of CHmActionMacroImpl and outlives the fixture, so one set by a
        // test would still be called in the next.
        CHmActionMacroImpl::SetErrorQuestion(nullptr);
        ServicesWithDocument::TearDown();
    }

    OdResBufPtr Type(const char* line)
    {
        OdResBufPtr result;
        // utf16() points into this string, so it has to live until the call returns.
        const QString text = QString::fromUtf8(line);
        ExecuteCommandList(result, true, HmActiveDocument(), nullptr, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(text.utf16()), OdResBuf::kRtNone);
        return result;
    }

    // Each document has a recorder of its own. Without an argument the active document is looked
    // up at every call, so after OpenNewDrawing this gives the new drawing's recorder; pass the
    // document or keep the pointer to reach the earlier one. The result is null without a
    // document.
    CHmActionRecorderImpl* Recorder(CHmDocument* of = nullptr) const
    {
        CHmDocument* target = of ? of : HmActiveDocument();
        return dynamic_cast<CHmActionRecorderImpl*>(target ? target->GetHmActionRecorder() : nullptr);
    }

    // The entities of the active drawing's model space, as text.
    std::vector<std::string> Entities() const
    {
        std::vector<std::string> found;
        auto* drawing = dynamic_cast<OdDbDatabase*>(HmActiveDocument()->GetHmDatabase());
        OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            // Entities other than lines and circles are passed over, so an empty list means that
            // there are none of these two kinds. QString::arg writes a double with up to six
            // significant digits and no trailing zeros: 10.0 reads "10".
            OdDbEntityPtr entity = it->entity();
            if (OdDbLinePtr line = OdDbLine::cast(entity.get()))
                found.push_back(QStringLiteral("LINE %1,%2 %3,%4")
                                    .arg(line->startPoint().x)
                                    .arg(line->startPoint().y)
                                    .arg(line->endPoint().x)
                                    .arg(line->endPoint().y)
                                    .toStdString());
            else if (OdDbCirclePtr circle = OdDbCircle::cast(entity.get()))
                found.push_back(QStringLiteral("CIRCLE %1,%2 %3")
                                    .arg(circle->center().x)
                                    .arg(circle->center().y)
                                    .arg(circle->radius())
                                    .toStdString());
        }
        return found;
    }

    QString Output() const { return frame->commandWindow.output; }

    // Records what the lines typed do and keeps it as a macro of that name.
    void RecordMacro(const char* name, const char* lines)
    {
        // The commands really run while they are recorded, so their entities are in the active
        // drawing afterwards. The name follows ACTSTOP in the same request, as the answer to its
        // question. A failed ASSERT leaves this helper and not the test that called it.
        Type("ACTRECORD\n");
        Type(lines);
        Type((QByteArray("ACTSTOP\n") + name + "\n").constData());
        ASSERT_NE(macros->FindMacro(CHmString(name)), nullptr) << Output().toStdString();
    }

    CHmActionMacroManagerImpl* macros = nullptr;
    QString folder;
};

TEST_F(ActionMacros, ARecordedLineAndCircleReplayInANewDrawingAsOneUndoGroup)
{
    // The space separates answers as Enter does. @0,5 is relative to the last point, 10,0, and
    // gives 10,5; the empty line ends LINE, and CIRCLE follows in the same request. That makes two
    // lines and a circle.
    RecordMacro("DRAWTWO", "LINE 0,0 10,0\n@0,5\n\nCIRCLE 20,20 4\n");
    const std::vector<std::string> drawn = Entities();
    ASSERT_EQ(drawn, (std::vector<std::string>{"LINE 0,0 10,0", "LINE 10,0 10,5", "CIRCLE 20,20 4"}));

    // The file holds the two commands with their typed points.
    QFile file(QDir(folder).filePath(QStringLiteral("DRAWTWO.am")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument xml;
    ASSERT_TRUE(xml.setContent(&file));
    const QDomElement root = xml.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("macro"));
    EXPECT_EQ(root.attribute(QStringLiteral("name")), QStringLiteral("DRAWTWO"));
    QStringList commands;
    for (QDomElement action = root.firstChildElement(QStringLiteral("action")); !action.isNull();
         action = action.nextSiblingElement(QStringLiteral("action")))
        commands << action.attribute(QStringLiteral("name"));
    // Commands are stored by their global names, with the underscore, though LINE and CIRCLE were
    // typed. ACTRECORD and ACTSTOP, which frame the recording, are not among them.
    EXPECT_EQ(commands, QStringList({QStringLiteral("_LINE"), QStringLiteral("_CIRCLE")}));
    // The first child of the first action is the first answer given to LINE. Its raw_input keeps
    // the text as it was typed, beside the point that was made of it.
    EXPECT_EQ(root.firstChildElement().firstChildElement().attribute(QStringLiteral("raw_input")),
              QStringLiteral("0,0"));

    OpenNewDrawing();
    ASSERT_TRUE(Entities().empty());
    Type("DRAWTWO\n");
    EXPECT_EQ(Entities(), drawn) << Output().toStdString();
    EXPECT_TRUE(Output().contains(QStringLiteral("** Play of \"DRAWTWO\" macro completed. **")));
    EXPECT_FALSE(Recorder()->IsPlaying());
    // One undo takes the whole play back.
    Type("U\n");
    EXPECT_TRUE(Entities().empty()) << Output().toStdString();
}

TEST_F(ActionMacros, AMacroSavedInOneRunPlaysInTheNext)
{
    RecordMacro("KEPT", "CIRCLE 1,2 3\n");
    std::vector<CHmString> problems;
    // Saving also empties the manager, as the count of 0 shows, so what LoadActionMacros brings
    // back can come from the files alone. This stands for the end of one run and the start of the
    // next.
    macros->SaveActionMacros(&problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(macros->GetMacroCount(), 0);
    macros->LoadActionMacros(&problems);
    ASSERT_TRUE(problems.empty()) << problems.front().toStdString();
    // The macro was stored as KEPT: names are looked up without regard to case.
    ASSERT_NE(macros->FindMacro(CHmString("kept")), nullptr);
    OpenNewDrawing();
    Type("KEPT\n");
    EXPECT_EQ(Entities(), std::vector<std::string>{"CIRCLE 1,2 3"});
}

TEST_F(ActionMacros, ACommandsNameIsRefusedAndAskedForAgain)
{
    Type("ACTRECORD\n");
    Type("CIRCLE 1,2 3\n");
    // LINE and the global _CIRCLE are refused, and the name asked for again.
    Type("ACTSTOP\nLINE\ncircle\nROUND\n");
    EXPECT_TRUE(Output().contains(
        QStringLiteral("\"LINE\" is the name of a command: give the action macro another name.")))
        << Output().toStdString();
    EXPECT_TRUE(Output().contains(QStringLiteral("\"circle\" is the name of a command")));
    EXPECT_EQ(macros->FindMacro(CHmString("LINE")), nullptr);
    ASSERT_NE(macros->FindMacro(CHmString("ROUND")), nullptr);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("LINE.am"))));

    // Neither a copy nor a new name may take one.
    CHmString problem;
    for (const char* name : {"LINE", "ERASE", "SETVAR"}) {
        EXPECT_FALSE(macros->CopyMacro(CHmString("ROUND"), CHmString(name), problem)) << name;
        EXPECT_TRUE(problem.qstring().contains(QStringLiteral("is the name of a command"))) << name;
        EXPECT_FALSE(macros->RenameMacro(CHmString("ROUND"), CHmString(name), problem)) << name;
    }

    // A file left under a command's name by an earlier run is not taken up.
    std::vector<CHmString> problems;
    // After saving, ROUND.am is on disk and the manager is empty, so the load further down starts
    // from the files.
    macros->SaveActionMacros(&problems);
    QFile::copy(QDir(folder).filePath(QStringLiteral("ROUND.am")), QDir(folder).filePath(QStringLiteral("LINE.am")));
    QFile stored(QDir(folder).filePath(QStringLiteral("LINE.am")));
    ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
    // A macro is named by the attribute inside its file, not by the file's name. Without this
    // change the copy would be a second ROUND and not a macro called LINE.
    QByteArray text = stored.readAll().replace("name=\"ROUND\"", "name=\"LINE\"");
    // The new text is shorter than the old one. Written over it without emptying the file, it
    // would leave the end of the old text behind and the XML would be broken.
    stored.resize(0);
    stored.write(text);
    stored.close();
    macros->LoadActionMacros(&problems);
    EXPECT_EQ(macros->FindMacro(CHmString("LINE")), nullptr);
    ASSERT_FALSE(problems.empty());
    OpenNewDrawing();
    // Had the file been taken up, typing LINE could reach the macro and draw the recorded circle
    // instead of this line.
    Type("LINE 0,0 5,0\n\n");
    EXPECT_EQ(Entities(), std::vector<std::string>{"LINE 0,0 5,0"});
}

TEST_F(ActionMacros, TheRecorderStateVariableTellsRecordingFromPlaying)
{
    auto* host = dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices());
    std::vector<int> seen;
    // The command runs twice: once while RecordMacro records it, when the variable reads 1, and
    // once when PEEKING plays it, when it reads 2. Before, between and after, it reads 0.
    AddCommand(u"_PEEKSTATE", u"PEEKSTATE", [&] { seen.push_back(host->getACTRECORDERSTATE()); });
    EXPECT_EQ(host->getACTRECORDERSTATE(), 0);
    RecordMacro("PEEKING", "PEEKSTATE\n");
    EXPECT_EQ(host->getACTRECORDERSTATE(), 0);
    Type("PEEKING\n");
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(host->getACTRECORDERSTATE(), 0);
}

TEST_F(ActionMacros, AKeywordAtAPromptIsRecordedAndReplayed)
{
    RecordMacro("BYDIAMETER", "CIRCLE 0,0 Diameter 4\n");
    const auto* macro = dynamic_cast<CHmActionMacroImpl*>(macros->FindMacro(CHmString("BYDIAMETER")));
    ASSERT_NE(macro, nullptr);
    const auto* circle = dynamic_cast<const CHmUserCommand*>(macro->GetRecordAt(0).get());
    ASSERT_NE(circle, nullptr);
    // The children are the three answers in the order they were given: the centre 0,0, the
    // keyword, and the 4. The keyword is therefore at index 1.
    ASSERT_EQ(circle->GetChildren().size(), 3u);
    const auto* keyword = dynamic_cast<const CHmUserInteraction*>(circle->GetChildren()[1].get());
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(keyword->GetReturnStatus(), OdResBuf::kRtKeyword);
    // Kept by its global name, so that it replays in any language.
    EXPECT_EQ(keyword->GetResult()->getString().qString(), QStringLiteral("_Diameter"));
    OpenNewDrawing();
    Type("BYDIAMETER\n");
    // The 4 is replayed as a diameter, so the radius is 2. Without the keyword the same number
    // would give a circle of radius 4.
    EXPECT_EQ(Entities(), std::vector<std::string>{"CIRCLE 0,0 2"}) << Output().toStdString();
}

TEST_F(ActionMacros, EnterThatTookADefaultAsksWhatToRecord)
{
    // The prompt offers this point as its default. Its address goes to getPoint while the command
    // runs, so it is a local of the test and not of the command.
    const OdGePoint3d fallback(7, 8, 0);
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                  OdString(u"ACTIONMACROTESTS"), OdString(u"_WHERE"), OdString(u"WHERE"), 0,
                                  [&](OdEdCommandContext* context) {
                                      // As the wait for input reports an Enter.
                                      Recorder()->SetLastReturnStatus(OdResBuf::kRtString);
                                      auto* io = dynamic_cast<OdDbUserIO*>(context->userIO());
                                      io->getPoint(OdString(u"Where: "), 0, &fallback);
                                  })
                                  .get());
    // Both answers to the question are tried. With no, the Enter itself is recorded, as an empty
    // string, and a play would take whatever default is offered then. With yes, the point 7,8 is
    // recorded in its place.
    for (const bool keep : {false, true}) {
        int asked = 0;
        // The function is static and holds references to asked and keep, which end with this pass
        // of the loop. It is therefore cleared again below, before they go.
        CHmActionRecorderImpl::SetEnterQuestion([&](CHmDocument*) {
            ++asked;
            return keep;
        });
        Recorder()->Start(false, 0);
        // The first newline runs WHERE, the second is the Enter at its prompt. One prompt was
        // answered, so the question must have been put exactly once.
        Type("WHERE\n\n");
        CHmActionRecordArray records;
        Recorder()->Stop(records);
        CHmActionRecorderImpl::SetEnterQuestion(nullptr);
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(records.size(), 1u);
        const auto* where = dynamic_cast<const CHmUserCommand*>(records[0].get());
        ASSERT_EQ(where->GetChildren().size(), 1u);
        const auto* answer = dynamic_cast<const CHmUserInteraction*>(where->GetChildren()[0].get());
        ASSERT_NE(answer, nullptr);
        const OdResBufPtr result = answer->GetResult();
        if (keep) {
            ASSERT_EQ(result->restype(), OdResBuf::kRtPoint3d) << keep;
            EXPECT_EQ(result->getPoint3d().x, 7.0);
        } else {
            ASSERT_EQ(result->restype(), OdResBuf::kRtString) << keep;
            EXPECT_TRUE(result->getString().isEmpty());
        }
    }
}

TEST_F(ActionMacros, APropertyChangedInAPaletteBecomesTheCommandThatMakesIt)
{
    OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get());
    auto* drawing = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    Recorder()->Start(false, 0);
    // Not a property the recorder knows: nothing.
    editor->FireModelessOperationWillStart(OdString(u"PROPERTY_VALUE"));
    editor->FireModelessOperationEnded(OdString(u"PROPERTY_VALUE"));
    // The change of the variable has to fall between the start and the end notice of the same
    // operation. Out of the pair comes one command, CECOLOR, with the new value as its single
    // answer, as if the user had typed it.
    editor->FireModelessOperationWillStart(OdString(u"COLOR_VALUE"));
    drawing->setSysVar(OdString(u"CECOLOR"), OdResBuf::newRb(OdResBuf::kRtString, OdString(u"3")).get());
    editor->FireModelessOperationEnded(OdString(u"COLOR_VALUE"));
    CHmActionRecordArray records;
    Recorder()->Stop(records);
    ASSERT_EQ(records.size(), 1u);
    const auto* command = dynamic_cast<const CHmUserCommandImpl*>(records[0].get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetGlobalName()->getString().qString(), QStringLiteral("CECOLOR"));
    EXPECT_FALSE(command->GetRestoreSelection());
    ASSERT_EQ(command->GetChildren().size(), 1u);
    const auto* value = dynamic_cast<const CHmUserInteraction*>(command->GetChildren()[0].get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetReturnStatus(), 5100);
    ASSERT_FALSE(value->GetResult().isNull());
    // The colour as a colour, not as the text the variable reads.
    EXPECT_EQ(value->GetResult()->restype(), OdResBuf::kRtColor);
    // The variable was set with the text "3", and the answer carries the index 3 as a number.
    EXPECT_EQ(value->GetResult()->getInt32(), 3);
}

TEST_F(ActionMacros, ALayerSwitchedOutsideAnyCommandIsRecordedAsTheLayerCommand)
{
    Recorder()->Start(false, 0);
    // Begin and End enclose the switch and together make one command record. The layer comes first
    // in this call and the option second, while the recorded answers follow the prompts: option,
    // layer, and then an empty one that closes the command.
    Recorder()->BeginLayerCommand(CHmString("WALLS"), CHmString("_FREEZE"));
    Recorder()->EndLayerCommand();
    CHmActionRecordArray records;
    Recorder()->Stop(records);
    ASSERT_EQ(records.size(), 1u);
    const auto* command = dynamic_cast<const CHmUserCommandImpl*>(records[0].get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetGlobalName()->getString().qString(), QStringLiteral("_-LAYER"));
    std::vector<std::pair<int, QString>> answers;
    for (const CHmActionRecordPtr& child : command->GetChildren()) {
        const auto* input = dynamic_cast<const CHmUserInteraction*>(child.get());
        ASSERT_NE(input, nullptr);
        answers.emplace_back(input->GetReturnStatus(), input->GetResult()->getString().qString());
    }
    const std::vector<std::pair<int, QString>> expected = {
        {5100, QStringLiteral("_FREEZE")}, {5100, QStringLiteral("WALLS")}, {-5005, QString()}};
    EXPECT_EQ(answers, expected);
    // Not recording: nothing.
    Recorder()->BeginLayerCommand(CHmString("WALLS"), CHmString("_THAW"));
    Recorder()->EndLayerCommand();
    Recorder()->Start(false, 0);
    // Stop replaces what the array held: it still has the layer command from above and must come
    // back empty. It also shows that the pair sent while nothing was recorded was not kept for the
    // next recording.
    Recorder()->Stop(records);
    EXPECT_TRUE(records.empty());
}

TEST_F(ActionMacros, SelectionsReplayWithTheirModes)
{
    Type("CIRCLE 0,0 1\nCIRCLE 10,10 1\n");
    // The window from -2,-2 to 2,2 encloses the circle at 0,0 with radius 1 and not the one at
    // 10,10. The empty line ends the selection, and 0,0 5,0 moves it by 5. ERASE ALL then takes
    // both circles, so the drawing is empty after the recording.
    RecordMacro("SELECTING", "MOVE W -2,-2 2,2\n\n0,0 5,0\nERASE ALL\n\n");
    ASSERT_TRUE(Entities().empty());
    OpenNewDrawing();
    // The third circle has no counterpart in the drawing the macro was recorded in. It is erased
    // too only if ALL is replayed as a way of selecting, not as the list of objects it found then.
    Type("CIRCLE 0,0 1\nCIRCLE 10,10 1\nCIRCLE 20,20 1\n");
    // The window moves the first circle; the erasing of all takes them all
    // and reads nothing past the macro.
    Type("SELECTING\nCIRCLE 3,3 3\n");
    EXPECT_EQ(Entities(), std::vector<std::string>{"CIRCLE 3,3 3"}) << Output().toStdString();
}

TEST_F(ActionMacros, ADrawingClosedWhileItRecordsTakesItsRecorderWithIt)
{
    CHmDocument* first = document;
    Recorder(first)->Start(true, 0);
    Type("CIRCLE 0,0 1\n");
    OpenNewDrawing();
    // Work in another drawing is not the recording drawing's.
    Type("CIRCLE 5,5 1\n");
    // The reference is held to the end of the test, so the document object outlives its closing
    // and the commands typed after it.
    CHmDocumentPtr kept(first);
    manager->CloseDocument(first);
    EXPECT_TRUE(Recorder()->GetDocument() == document);
    // The remaining drawing must go on working after the recording one is gone: a recorder still
    // registered for command events there would be called by this command.
    Type("CIRCLE 9,9 1\n");
    EXPECT_EQ(Entities(), (std::vector<std::string>{"CIRCLE 5,5 1", "CIRCLE 9,9 1"}));
}

TEST_F(ActionMacros, APaletteColourChangeBetweenTwoLinesReplaysAfterASaveAndLoad)
{
    OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get());
    Type("ACTRECORD\n");
    Type("LINE 0,0 1,0\n\n");
    // The colour changes after the first line has ended and before the second begins. It has to
    // keep that place in the macro, because it decides which of the two lines gets colour 3.
    editor->FireModelessOperationWillStart(OdString(u"COLOR_VALUE"));
    dynamic_cast<OdDbDatabase*>(document->GetHmDatabase())
        ->setSysVar(OdString(u"CECOLOR"), OdResBuf::newRb(OdResBuf::kRtString, OdString(u"3")).get());
    editor->FireModelessOperationEnded(OdString(u"COLOR_VALUE"));
    Type("LINE 0,1 1,1\n\n");
    Type("ACTSTOP\nCOLOURED\n");
    std::vector<CHmString> problems;
    // Saving empties the manager and loading fills it from the file, so the play below uses the
    // colour step as the file stores it.
    macros->SaveActionMacros(&problems);
    macros->LoadActionMacros(&problems);
    ASSERT_TRUE(problems.empty()) << problems.front().toStdString();

    OpenNewDrawing();
    // Fetched after OpenNewDrawing, because document now stands for the new drawing. The pointer
    // used for the palette change belonged to the recorded one.
    auto* drawing = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    Type("COLOURED\n");
    std::vector<int> colours;
    OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        colours.push_back(it->entity()->color().colorIndex());
    // The first line is drawn before the colour step and keeps the index a new drawing starts
    // with, 256. The second gets 3. Two times 256 would mean a lost step, two times 3 a step
    // played too early.
    EXPECT_EQ(colours, (std::vector<int>{256, 3})) << Output().toStdString();
}

TEST_F(ActionMacros, StartingTwiceRecordsEachCommandOnce)
{
    CHmActionRecorderImpl* recorder = Recorder();
    // The number is kept as the recording's target. Neither ACTRECORD nor the second Start with 8
    // may replace it while the recording runs, so it stays 7, and Stop sets it back to 0.
    recorder->Start(true, 7);
    Type("ACTRECORD\n");
    EXPECT_TRUE(Output().contains(QStringLiteral("recording already"))) << Output().toStdString();
    recorder->Start(true, 8);
    EXPECT_EQ(recorder->GetTarget(), 7);
    Type("LINE 0,0 1,1\n\n");
    CHmActionRecordArray records;
    recorder->Stop(records);
    // A recorder that signed up for command events a second time would hear LINE twice and file
    // two records.
    ASSERT_EQ(records.size(), 1u);
    auto* line = dynamic_cast<CHmUserCommandImpl*>(records[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetGlobalName()->getString().qString(), QStringLiteral("_LINE"));
    // Two points and the Enter that ended the command; the drawing's own
    // changes are filed beside them.
    int inputs = 0;
    for (CHmActionRecordArray::size_type i = 0; i < line->GetChildren().size(); ++i)
        if (dynamic_cast<CHmUserInteraction*>(line->GetChildren()[i].get()))
            ++inputs;
    EXPECT_EQ(inputs, 3);
    EXPECT_EQ(recorder->GetTarget(), 0);
}

TEST_F(ActionMacros, StopAndStartLeaveNothingOpenFromBefore)
{
    CHmActionRecorderImpl* recorder = Recorder();
    recorder->Start(true, 0);
    // A command and a prompt that never ended, and an object opened for
    // change whose modification was never reported.
    auto* drawing = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    Type("CIRCLE 0,0 1\n");
    OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().safeOpenObject();
    OdDbObjectIteratorPtr it = space->newIterator();
    ASSERT_FALSE(it->done());
    OdDbEntityPtr circle = it->entity();
    // Opening an object for change makes the recorder keep a snapshot of it until the modification
    // is reported, when the two states can be compared. No report follows here, so the one
    // snapshot stays pending.
    recorder->ObjectOpenedForModify(drawing, circle.get());
    // The starting notices are sent by hand and their ends never follow. This leaves a command, a
    // point prompt and a selection open at the same time.
    recorder->CommandWillStart(OdEdCommandStackPtr(odedRegCmds())->lookupCmd(OdString(u"_LINE")).get(), nullptr);
    recorder->BeginGetPoint(nullptr);
    recorder->BeginSSGet(nullptr);
    EXPECT_EQ(recorder->GetPendingSnapshotCount(), 1);

    CHmActionRecordArray records;
    // Stop has to clear all four kinds of open state. A command left on the stack would become the
    // parent of the next recording's commands, and a left snapshot would be compared with a much
    // later state.
    recorder->Stop(records);
    EXPECT_EQ(recorder->GetOpenCommandCount(), 0);
    EXPECT_EQ(recorder->GetPendingInputCount(), 0);
    EXPECT_EQ(recorder->GetPendingSelectionCount(), 0);
    EXPECT_EQ(recorder->GetPendingSnapshotCount(), 0);

    // The next recording files its first command at the top level, not
    // under the one left open.
    recorder->Start(true, 0);
    Type("CIRCLE 5,5 1\n");
    recorder->Stop(records);
    ASSERT_GE(records.size(), 1u);
    auto* first = dynamic_cast<CHmUserCommandImpl*>(records[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGlobalName()->getString().qString(), QStringLiteral("_CIRCLE"));
}

TEST_F(ActionMacros, ChangesOfAnObjectAreRecordedAsItsChangedProperties)
{
    // Drawn before Start, so that MOVE is the one command recorded and the circle is an object
    // modified, not one added.
    Type("CIRCLE 0,0 1\n");
    CHmActionRecorderImpl* recorder = Recorder();
    recorder->Start(true, 0);
    // L selects the last object drawn, the empty line ends the selection, and 0,0 3,0 moves the
    // centre from x = 0 to x = 3.
    Type("MOVE L\n\n0,0 3,0\n");
    CHmActionRecordArray records;
    recorder->Stop(records);
    ASSERT_EQ(records.size(), 1u) << Output().toStdString();
    const auto* move = dynamic_cast<CHmUserCommandImpl*>(records[0].get());
    ASSERT_NE(move, nullptr);
    const CHmObjectModified* modified = nullptr;
    // The change of the object is filed among the children of the command that made it, beside the
    // command's inputs, so the inputs have to be passed over.
    for (CHmActionRecordArray::size_type i = 0; i < move->GetChildren().size(); ++i)
        if (const auto* found = dynamic_cast<const CHmObjectModified*>(move->GetChildren()[i].get()))
            modified = found;
    ASSERT_NE(modified, nullptr) << "no object change recorded";
    // Only the centre moved.
    ASSERT_EQ(modified->GetChanges().size(), 1u);
    const auto* centre = dynamic_cast<const CHmPropertyChanged*>(modified->GetChanges()[0].get());
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->GetName().qstring(), QStringLiteral("10"));
    EXPECT_EQ(centre->GetValue(document).GetPoint3d().x, 3.0);
    // The snapshot taken when the circle was opened was used for the comparison and dropped. One
    // still pending would be a change the recorder never finished.
    EXPECT_EQ(recorder->GetPendingSnapshotCount(), 0);
}

TEST_F(ActionMacros, AVariableChangeOfAnotherDrawingIsNotRecorded)
{
    CHmDocument* first = document;
    Recorder(first)->Start(true, 0);
    Type("USERI1 5\n");
    OpenNewDrawing();
    ASSERT_NE(document, first);
    auto* other = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    // The first drawing's recorder is told of a variable with the same name as one it did record,
    // but in the other drawing's database. Taken up, it would show in the check of the value,
    // since USERI1 is 5 in the first drawing alone.
    Recorder(first)->SysVarChanged(other, OdString(u"USERI1"));
    CHmActionRecordArray records;
    Recorder(first)->Stop(records);
    int variables = 0;
    // A std::function and not auto, because the function calls itself. It goes down into the
    // children, since a variable change may be filed under the command that made it.
    std::function<void(const CHmActionRecordArray&)> count = [&](const CHmActionRecordArray& list) {
        for (CHmActionRecordArray::size_type i = 0; i < list.size(); ++i) {
            if (const auto* changed = dynamic_cast<const CHmSysVarChanged*>(list[i].get())) {
                ++variables;
                EXPECT_EQ(changed->GetName().qstring(), QStringLiteral("USERI1"));
                EXPECT_EQ(changed->GetValue()->getInt32(), 5);
            }
            if (const auto* command = dynamic_cast<const CHmUserCommand*>(list[i].get()))
                count(command->GetChildren());
        }
    };
    count(records);
    EXPECT_GE(variables, 1);
    const int own = variables;
    variables = 0;
    count(records);
    EXPECT_EQ(variables, own);
}

TEST_F(ActionMacros, ADrawingVariableHeardFromTheDrawingAndFromTheEditorIsRecordedOnce)
{
    Recorder()->Start(true, 0);
    // A change of this variable is announced twice, by the drawing and by the editor. The recorder
    // must file it once for each real change: 1 and 0, where filing every notice would give 1, 1,
    // 0, 0.
    Type("ORTHOMODE 1\n");
    Type("ORTHOMODE 0\n");
    CHmActionRecordArray records;
    Recorder()->Stop(records);
    std::vector<int> values;
    // Walks the records in order and goes into the children of commands, so the values come out in
    // the order they were set.
    std::function<void(const CHmActionRecordArray&)> collect = [&](const CHmActionRecordArray& list) {
        for (CHmActionRecordArray::size_type i = 0; i < list.size(); ++i) {
            if (const auto* changed = dynamic_cast<const CHmSysVarChanged*>(list[i].get()))
                if (changed->GetName().qstring() == QStringLiteral("ORTHOMODE"))
                    values.push_back(changed->GetValue()->getInt32());
            if (const auto* command = dynamic_cast<const CHmUserCommand*>(list[i].get()))
                collect(command->GetChildren());
        }
    };
    collect(records);
    EXPECT_EQ(values, (std::vector<int>{1, 0}));
}

TEST_F(ActionMacros, CommandsThatFailOrAreMarkedLeaveNoRecord)
{
    AddCommand(u"_BROKEN", u"BROKEN", [] { throw OdError(eInvalidInput); });
    // Registered with kNoActionRecord, the flag that keeps a command out of recordings. QUIET runs
    // normally and leaves nothing behind.
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"ACTIONMACROTESTS"), OdString(u"_QUIET"),
                                                                OdString(u"QUIET"), OdEdCommand::kNoActionRecord,
                                                                [](OdEdCommandContext*) {})
                                  .get());
    CHmActionRecorderImpl* recorder = Recorder();
    recorder->Start(false, 0);
    // The three stand in one request. The error of BROKEN ends that command alone: QUIET and
    // CIRCLE still run, and CIRCLE leaves the only record.
    Type("BROKEN\nQUIET\nCIRCLE 0,0 1\n");
    CHmActionRecordArray records;
    recorder->Stop(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(dynamic_cast<CHmUserCommandImpl*>(records[0].get())->GetGlobalName()->getString().qString(),
              QStringLiteral("_CIRCLE"));
}

TEST_F(ActionMacros, AFailedRecordAnsweredNoStopsThePlayWithAnError)
{
    // Works while it is recorded, fails when it is played.
    bool failing = false;
    // The command holds a reference to the flag, so setting it later changes what the same
    // registered command does. It has to succeed at first, because a failing command would not be
    // recorded at all.
    AddCommand(u"_BROKEN", u"BROKEN", [&failing] {
        if (failing)
            throw OdError(eInvalidInput);
    });
    RecordMacro("FAILS", "CIRCLE 0,0 1\nBROKEN\nCIRCLE 5,5 1\n");
    failing = true;
    OpenNewDrawing();
    // This is how the question about the failed action is answered. No ends the play, so the
    // circle at 5,5 is never drawn.
    messages.answer = CHmSystemServices::kIdNo;
    OdResBufPtr result = Type("FAILS\n");
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.contains(QStringLiteral("'FAILS' action during playing")));
    // Stopping does not take back what was already played: the circle drawn before the failure
    // stays.
    EXPECT_EQ(Entities(), std::vector<std::string>{"CIRCLE 0,0 1"});
    EXPECT_FALSE(Output().contains(QStringLiteral("macro completed")));
    EXPECT_FALSE(Recorder()->IsPlaying());

    // Answered Yes, the play goes on past the failure.
    messages.answer = CHmSystemServices::kIdYes;
    OpenNewDrawing();
    Type("FAILS\n");
    // The failed command is skipped and the last one is played, so both circles are there.
    EXPECT_EQ(Entities(), (std::vector<std::string>{"CIRCLE 0,0 1", "CIRCLE 5,5 1"}));
}

TEST_F(ActionMacros, APlayThatRaisesAnErrorClearsThePlayingFlag)
{
    // A single pick without its point cannot be replayed.
    CHmActionRecordArray records;
    OdSmartPtr<CHmUserSelectionImpl> pick(new CHmUserSelectionImpl(CHmUserSelection::kSinglePick), kOdRxObjAttach);
    // The list of points is empty, so the record holds a pick but no place to pick at.
    pick->AddInteraction(0, OdArray<OdGePoint3d>());
    records.append(CHmActionRecordPtr(pick.get()));
    CHmString problem;
    ASSERT_TRUE(macros->AddMacro(records, CHmString("BADPICK"), false, problem));
    auto* macro = dynamic_cast<CHmActionMacroImpl*>(macros->FindMacro(CHmString("BADPICK")));
    ASSERT_NE(macro, nullptr);
    auto* drawing = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    // The macro is played by a direct call and not by typing its name, so that the error reaches
    // the test itself.
    EXPECT_THROW(macro->PlayActionMacro(nullptr), OdError);
    EXPECT_FALSE(Recorder()->IsPlaying());
    // A play runs inside one undo group. It has to be closed on the way out of the error as well,
    // or later commands would fall into it and be undone together with the play.
    EXPECT_FALSE(drawing->isUndoBlockStarted());
}

TEST_F(ActionMacros, DefaultNamesSkipNamesInUse)
{
    CHmString problem;
    // Three things take a name out of use, one for each number: a macro takes 001, a file in the
    // folder 002 and a registered command 003. The first free name is therefore ActionMacro004.
    ASSERT_TRUE(macros->AddMacro(CHmActionRecordArray(), CHmString("ActionMacro001"), false, problem));
    QFile taken(QDir(folder).filePath(QStringLiteral("ActionMacro002.am")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    // The file stays empty. That it exists is enough to keep its name from being given out, since
    // a macro saved under that name would overwrite it.
    taken.close();
    AddCommand(u"ActionMacro003", u"ActionMacro003", [] {});
    EXPECT_EQ(macros->NewMacroName().qstring(), QStringLiteral("ActionMacro004"));
    // No macro was made as ActionMacro004, yet the next call goes on to 005: a name once offered
    // is not offered again.
    EXPECT_EQ(macros->NewMacroName().qstring(), QStringLiteral("ActionMacro005"));
    QFile::remove(taken.fileName());
}

TEST_F(ActionMacros, NamesThatLeaveTheFolderOrClashAreRefused)
{
    // Refused are the empty name, both kinds of path separator, the parent folder and a control
    // character. In the last one the hex escape ends before the y, which is no hex digit, so the
    // name is x, the character 1, and y.
    const char* const refused[] = {"", "../x", "a/b", "a\\b", "..", "x\x01y"};
    for (const char* name : refused) {
        // Declared inside the loop, so a message left by the name before cannot pass for this
        // one's.
        CHmString problem;
        EXPECT_FALSE(macros->AddMacro(CHmActionRecordArray(), CHmString(name), true, problem)) << name;
        EXPECT_FALSE(problem.isEmpty()) << name;
    }
    EXPECT_EQ(macros->GetMacroCount(), 0);
    EXPECT_TRUE(QDir(folder).entryList(QStringList(QStringLiteral("*.am")), QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("../x.am"))));

    CHmString problem;
    ASSERT_TRUE(macros->AddMacro(CHmActionRecordArray(), CHmString("Twice"), false, problem));
    // Twice and TWICE are one name to the manager.
    EXPECT_FALSE(macros->AddMacro(CHmActionRecordArray(), CHmString("TWICE"), false, problem));
    EXPECT_FALSE(macros->RenameMacro(CHmString("Twice"), CHmString("../up"), problem));
    // A refused rename must leave the macro as it was, still found under its old name.
    EXPECT_NE(macros->FindMacro(CHmString("Twice")), nullptr);
}

TEST_F(ActionMacros, RenameCopyAndRemoveWorkOnTheStoredNameAndTheirFiles)
{
    RecordMacro("MixedCase", "CIRCLE 0,0 2\n");
    const QDir actions(folder);
    ASSERT_TRUE(QFileInfo::exists(actions.filePath(QStringLiteral("MixedCase.am"))));

    CHmString problem;
    // Renamed by a name in other letters, the file follows, named inside too.
    ASSERT_TRUE(macros->RenameMacro(CHmString("mixedcase"), CHmString("Renamed"), problem)) << problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(actions.filePath(QStringLiteral("MixedCase.am"))));
    CHmString read;
    CHmActionRecordArray records;
    // Read back from the file instead of asked of the manager: it is the name written inside the
    // file that has to follow the rename.
    ASSERT_TRUE(HmLoadActionMacroFile(CHmString(actions.filePath(QStringLiteral("Renamed.am"))), read, records,
                                      problem));
    EXPECT_EQ(read.qstring(), QStringLiteral("Renamed"));
    // A macro is also registered as a command so that it can be typed. The rename has to take the
    // old command away and register the new one; a command left behind would still answer to the
    // old name.
    EXPECT_EQ(OdEdCommandStackPtr(odedRegCmds())->lookupCmd(OdString(u"MixedCase")).get(), nullptr);
    EXPECT_NE(OdEdCommandStackPtr(odedRegCmds())->lookupCmd(OdString(u"Renamed")).get(), nullptr);

    // A copy is a macro and a file of its own name.
    ASSERT_TRUE(macros->CopyMacro(CHmString("RENAMED"), CHmString("Copied"), problem)) << problem.toStdString();
    ASSERT_TRUE(HmLoadActionMacroFile(CHmString(actions.filePath(QStringLiteral("Copied.am"))), read, records,
                                      problem));
    EXPECT_EQ(read.qstring(), QStringLiteral("Copied"));
    // The source is looked up before anything is written, so a copy of a macro that does not exist
    // leaves no file.
    EXPECT_FALSE(macros->CopyMacro(CHmString("Missing"), CHmString("Other"), problem));
    EXPECT_FALSE(QFileInfo::exists(actions.filePath(QStringLiteral("Other.am"))));
    EXPECT_FALSE(macros->RenameMacro(CHmString("Missing"), CHmString("Other"), problem));

    // Removed by a name in other letters, the stored name's file goes.
    ASSERT_TRUE(macros->RemoveMacro(CHmString("renamed"), problem)) << problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(actions.filePath(QStringLiteral("Renamed.am"))));
    EXPECT_EQ(OdEdCommandStackPtr(odedRegCmds())->lookupCmd(OdString(u"Renamed")).get(), nullptr);
    EXPECT_FALSE(macros->RemoveMacro(CHmString("renamed"), problem));
    // MixedCase became Renamed, was copied to Copied, and Renamed was removed. Copied is the one
    // left.
    EXPECT_EQ(macros->GetMacroCount(), 1);
}

TEST_F(ActionMacros, AMacroFileThatCannotBeRewrittenKeepsItsOldContents)
{
    // A name so long that the file fits the file system but the temporary
    // file written beside it does not: every write of it fails.
    const QString name(250, QLatin1Char('L'));
    // With the extension the name has 253 characters. File systems commonly allow 255 bytes, so a
    // temporary name made by adding more than two characters to it is too long.
    const QString path = QDir(folder).filePath(name + QStringLiteral(".am"));
    const QByteArray old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<macro name=\"" + name.toUtf8() + "\"/>\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    CHmActionRecordArray records;
    records.append(CHmActionRecordPtr(new CHmUserCommandImpl(CHmString("_CIRCLE"), CHmString("CIRCLE"), false),
                                      kOdRxObjAttach));
    CHmString problem;
    // Added and playable, but reported as not saved.
    EXPECT_FALSE(macros->AddMacro(records, CHmString(name), true, problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_NE(macros->FindMacro(CHmString(name)), nullptr);

    std::vector<CHmString> problems;
    // Saving tries the write again and reports it once more. As the new text goes to a temporary
    // file first, a failure there never touches the old file, which must read back byte for byte.
    macros->SaveActionMacros(&problems);
    EXPECT_EQ(problems.size(), 1u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    file.close();
    QFile::remove(path);
}

TEST_F(ActionMacros, AFileNamingItsMacroOutsideTheFolderIsNotLoaded)
{
    const QString path = QDir(folder).filePath(QStringLiteral("evil.am"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file lies in the folder under a plain name, and only the name inside it points
        // outside. Names read from a file must therefore pass the same check as typed ones, or a
        // later save would write one folder up.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<macro name=\"../x\">"
                   "<action type=\"command\" name=\"_CIRCLE\"/></macro>\n");
    }
    std::vector<CHmString> problems;
    macros->LoadActionMacros(&problems);
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(macros->GetMacroCount(), 0);
    macros->SaveActionMacros(&problems);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("../x.am"))));
    QFile::remove(path);
}

TEST_F(ActionMacros, MacrosNamedAfterCommandsAreRefusedAtLoadRenameAndCopy)
{
    // Writes a small macro file whose file name and macro name are chosen apart, so several macros
    // with a command's name can lie side by side in one folder.
    const auto write = [this](const char* file, const char* name) {
        QFile out(QDir(folder).filePath(QString::fromUtf8(file)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<macro name=\"") + name
                  + "\"><action type=\"command\" name=\"_CIRCLE\"/></macro>\n");
    };
    // The command's name in the forms a user can type it: plain, with the underscore of the global
    // name, and with a dot and in small letters. The check has to see through prefix and case,
    // since .line also reaches LINE.
    const char* const taken[] = {"LINE", "_LINE", ".line", "_SAVEAS"};
    int n = 0;
    for (const char* name : taken)
        write(QByteArray("taken" + QByteArray::number(n++) + ".am").constData(), name);
    write("own.am", "OwnMacro");
    std::vector<CHmString> problems;
    macros->LoadActionMacros(&problems);
    // Four files are refused, each with its own message, and the load goes on past them: OwnMacro
    // is the one macro taken.
    ASSERT_EQ(problems.size(), std::size(taken));
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_TRUE(problems[i].qstring().contains(QStringLiteral("is the name of a command")))
            << problems[i].qstring().toStdString();
    ASSERT_EQ(macros->GetMacroCount(), 1);
    // LINE still reaches the drawing command.
    ASSERT_FALSE(odedRegCmds()->lookupCmd(OdString(u"LINE")).isNull());
    // A macro's command is registered in the macro group. Another group here shows that no macro
    // has taken the place of the drawing command.
    EXPECT_NE(odedRegCmds()->lookupCmd(OdString(u"LINE"))->groupName(), CHmActionMacro::GroupName());

    for (const char* name : taken) {
        CHmString problem;
        EXPECT_FALSE(macros->RenameMacro(CHmString("OwnMacro"), CHmString(name), problem)) << name;
        EXPECT_TRUE(problem.qstring().contains(QStringLiteral("is the name of a command"))) << name;
        EXPECT_FALSE(macros->CopyMacro(CHmString("OwnMacro"), CHmString(name), problem)) << name;
    }
    EXPECT_NE(macros->FindMacro(CHmString("OwnMacro")), nullptr);
    // Its own name in another case is no clash with itself.
    CHmString problem;
    // OwnMacro is itself a registered command, so the check for clashes has to leave out the macro
    // being renamed. Otherwise a change of case alone would be refused.
    EXPECT_TRUE(macros->RenameMacro(CHmString("OwnMacro"), CHmString("OWNMACRO"), problem)) << problem.qstring().toStdString();
}

TEST_F(ActionMacros, AnUnchangedMacroIsNotWrittenAndAChangedOneGoesBackToItsOwnFile)
{
    const QString foo = QDir(folder).filePath(QStringLiteral("FOO.am"));
    // The macro BAR lies in FOO.am, and the file holds things a rewrite from the records could
    // lose: a comment, an unknown attribute, the text of an action and an action type of its own.
    const QByteArray kept = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- mine -->\n<macro name=\"BAR\">\n"
                            "    <action type=\"command\" name=\"_CIRCLE\" unknown=\"kept\">round one</action>\n"
                            "    <action type=\"future\" name=\"_MAGIC\"/>\n</macro>\n";
    {
        QFile file(foo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    std::vector<CHmString> problems;
    macros->LoadActionMacros(&problems);
    ASSERT_TRUE(problems.empty());
    ASSERT_NE(macros->FindMacro(CHmString("BAR")), nullptr);
    // Nothing was changed since loading, so the file must stay as it is, byte for byte. Writing by
    // macro name would also have made a BAR.am beside it.
    macros->SaveActionMacros(&problems);
    EXPECT_TRUE(problems.empty());
    // A file that cannot be opened gives an empty array, which equals none of the texts expected
    // here, so a missing file fails the comparison.
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(contents(foo), kept);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("BAR.am"))));

    // Renamed, it is written under its new name and its old file goes.
    macros->LoadActionMacros(&problems);
    CHmString problem;
    ASSERT_TRUE(macros->RenameMacro(CHmString("BAR"), CHmString("BAZ"), problem)) << problem.qstring().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("BAZ.am"))));
    EXPECT_FALSE(QFileInfo::exists(foo));
    // The new file keeps what the user added to the old one.
    QByteArray renamed = kept;
    // The name attribute is the single difference allowed between the old file and the new one.
    // The comment, the unknown attribute and the future action must come through the rename
    // unchanged.
    renamed.replace("name=\"BAR\"", "name=\"BAZ\"");
    EXPECT_EQ(contents(QDir(folder).filePath(QStringLiteral("BAZ.am"))).toStdString(), renamed.toStdString());
    macros->SaveActionMacros(&problems);
    macros->LoadActionMacros(&problems);
    // A second macro here would mean that the old file had survived the rename or that the save
    // had written a file twice.
    EXPECT_EQ(macros->GetMacroCount(), 1);
    EXPECT_NE(macros->FindMacro(CHmString("BAZ")), nullptr);
    macros->SaveActionMacros(&problems);
}

TEST_F(ActionMacros, AMacroFileNestedDeepIsRefusedAtOnceNamingIt)
{
    const QString path = QDir(folder).filePath(QStringLiteral("deep.am"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const int depth = 100000;
        // Each action is opened inside the one before it, 100000 deep, and the closing tags follow
        // in the same number. The XML is well formed, so it is the depth that must be refused. A
        // reader that called itself for every level could run out of stack.
        file.write("<macro name=\"Deep\">" + QByteArray("<action type=\"command\" name=\"_CIRCLE\">").repeated(depth)
                   + QByteArray("</action>").repeated(depth) + "</macro>");
    }
    QElapsedTimer timer;
    timer.start();
    std::vector<CHmString> problems;
    macros->LoadActionMacros(&problems);
    // The limit is five seconds. It catches a reader that works through the whole nesting, at a
    // cost growing with the depth, before it refuses the file.
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].qstring().contains(QStringLiteral("deep.am"))) << problems[0].qstring().toStdString();
    EXPECT_EQ(macros->GetMacroCount(), 0);
}

TEST_F(ActionMacros, ManagerCommandsListRenameCopyAndDelete)
{
    RecordMacro("First", "CIRCLE 0,0 1\n");
    // The option and the names are given as answers on the same line. First is copied to Second,
    // Second is renamed Third, and First is deleted, which leaves Third with the one CIRCLE it was
    // recorded with.
    Type("-ACTMANAGER Copy First Second\n");
    Type("-ACTMANAGER Rename Second Third\n");
    Type("-ACTMANAGER Delete First\n");
    Type("-ACTMANAGER\n\n");
    EXPECT_EQ(macros->GetMacroCount(), 1) << Output().toStdString();
    EXPECT_NE(macros->FindMacro(CHmString("Third")), nullptr);
    EXPECT_TRUE(Output().contains(QStringLiteral("Third (1 actions)"))) << Output().toStdString();
}

} // namespace

namespace {

// Runs the program on a script and a drawing; its output.
QString RunScript(const QString& script, const QString& drawing)
{
    // The program's path is a macro set by the build. It has to expand to a string literal, since
    // QStringLiteral takes nothing else.
    return OrlixTest::RunScript(QStringLiteral(ORLIX_EXECUTABLE), script, drawing);
}

// Opening with WriteOnly empties a file that is already there. The file is closed when the
// function returns, before the program is started on it.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(ActionMacroScripts, AMacroRecordedInOneRunPlaysInANewDrawingOfTheNext)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    // Without the package the test fails and is not skipped, so a machine that is not set up for
    // it cannot pass unnoticed.
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("action-macro-runs"));
    const QString drawing = folder + QStringLiteral("/start.dxf");
    // The starting drawing and both results are deleted first. The checks that they exist then
    // prove that this run wrote them.
    QFile::remove(drawing);
    {
        // An empty drawing of another writer to start from.
        QProcess make;
        make.start(python, {QStringLiteral("-c"), QStringLiteral("import sys, ezdxf; ezdxf.new('R2010').saveas(sys.argv[1])"),
                            drawing});
        ASSERT_TRUE(make.waitForFinished(120000));
        ASSERT_TRUE(QFile::exists(drawing));
    }
    const QString recorded = folder + QStringLiteral("/recorded.dxf");
    const QString played = folder + QStringLiteral("/played.dxf");
    QFile::remove(recorded);
    QFile::remove(played);

    // ACTSTOP and its name are the only steps here that concern keeping the macro. The process
    // then ends, so whatever the second run knows of SCRIPTMACRO it has read from disk.
    WriteFile(folder + QStringLiteral("/record.scr"), "ACTRECORD\n"
                                                     "LINE 0,0 10,0\n@0,5\n\n"
                                                     "CIRCLE 20,20 4\n"
                                                     "ACTSTOP\nSCRIPTMACRO\n"
                                                     "_SAVEAS " + recorded.toUtf8() + "\n"
                                                     "_EXIT\n");
    QString output = RunScript(folder + QStringLiteral("/record.scr"), drawing);
    ASSERT_TRUE(QFile::exists(recorded)) << output.toStdString();

    // The macro is played in a drawing made by _NEW, not in the one given on the command line. The
    // file saved therefore holds what the macro drew and nothing else.
    WriteFile(folder + QStringLiteral("/play.scr"), "_NEW\n\n"
                                                   "SCRIPTMACRO\n"
                                                   "_SAVEAS " + played.toUtf8() + "\n"
                                                   "_EXIT\n");
    output = RunScript(folder + QStringLiteral("/play.scr"), drawing);
    ASSERT_TRUE(QFile::exists(played)) << output.toStdString();

    // Prints a line for each LINE and CIRCLE in the form Entities uses, and "--" after each file.
    // A failed assert on the audit ends the script with a non-zero exit code, which is checked
    // below.
    const char* reader = R"(
import sys, ezdxf
for name in sys.argv[1:]:
    doc = ezdxf.readfile(name)
    assert len(doc.audit().errors) == 0
    for e in doc.modelspace():
        if e.dxftype() == "LINE":
            print("LINE %g,%g %g,%g" % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
        elif e.dxftype() == "CIRCLE":
            print("CIRCLE %g,%g %g" % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
    print("--")
)";
    QProcess python3;
    // With error output merged in, a Python traceback becomes part of read and so appears in the
    // failure message.
    python3.setProcessChannelMode(QProcess::MergedChannels);
    python3.start(python, {QStringLiteral("-c"), QString::fromLatin1(reader), recorded, played});
    ASSERT_TRUE(python3.waitForFinished(120000));
    const QString read = QString::fromUtf8(python3.readAll());
    EXPECT_EQ(python3.exitCode(), 0) << read.toStdString();
    const QStringList drawn = {QStringLiteral("LINE 0,0 10,0"), QStringLiteral("LINE 10,0 10,5"),
                               QStringLiteral("CIRCLE 20,20 4"), QStringLiteral("--")};
    // Both files must give the same four lines, the recorded one first, so the expected list is
    // taken twice. Trimming removes the last newline, which would otherwise add an empty ninth
    // entry.
    EXPECT_EQ(read.trimmed().split(QLatin1Char('\n')), drawn + drawn) << read.toStdString();
}

} // namespace

// A wait for input cancelled during a play (Escape) ends the play and drops
// what the parser still held of the cancelled command's recorded answers:
// none of it is left to run as typed commands.
TEST_F(ActionMacros, ACancelledWaitEndsThePlayAndDropsTheQueuedAnswers)
{
    // The text goes on past the points to a whole command. Left in the parser, ERASE L would run
    // as if typed and delete the user's last object.
    const QString rest = QStringLiteral("1,1\n2,2\n\nERASE L\n\n");
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtText, OdString(rest));
    CHmCommandParser parser(document, request.get());
    // The parser now holds input in two places: a token put back at the front and text not yet
    // read. The drain has to empty both.
    parser.PushFront(OdResBuf::newRb(OdResBuf::kRtString, OdString(u"0,0")).get());
    // The flag is set by hand, without a macro, to bring the recorder into the state it has when a
    // wait is cancelled during a play. The drain must also end that state.
    Recorder()->StartPlaying();
    document->GetHmActionRecorder()->DrainPlaybackInput(&parser);
    EXPECT_FALSE(Recorder()->IsPlaying());
    OdResBufPtr token;
    EXPECT_FALSE(parser.GetToken(token));
    EXPECT_TRUE(parser.IsEmpty());
    // Nothing was handed on to run later.
    EXPECT_TRUE(application.pending.Take().isNull());
}

// What the user chained behind the play (the rest of a menu macro whose ^C
// cancelled the wait) is not the play's: the drain leaves it queued.
TEST_F(ActionMacros, ACancelledWaitKeepsTheRequestTheUserQueuedBehindThePlay)
{
    OdResBufPtr answers = OdResBuf::newRb(OdResBuf::kRtText, OdString(u"1,1\n2,2\n"));
    CHmCommandParser parser(document, answers.get());
    OdResBufPtr macro = OdResBuf::newRb(OdResBuf::kRtText, OdString(u"_CIRCLE 5,5 2 "));
    // The play's remaining answers and the user's own request are in two linked parsers. That link
    // is how the drain can tell them apart: it empties the one it is given and leaves the next
    // alone.
    parser.SetNextParser(new CHmCommandParser(document, macro.get()));
    Recorder()->StartPlaying();
    document->GetHmActionRecorder()->DrainPlaybackInput(&parser);
    EXPECT_TRUE(parser.IsEmpty());
    ASSERT_NE(parser.GetNextParser(), nullptr);
    OdResBufPtr token;
    // The first token must still be _CIRCLE. Any other would mean that the drain had read on into
    // the user's request.
    ASSERT_TRUE(parser.GetNextParser()->GetToken(token));
    EXPECT_EQ(token->getString().qString(), QStringLiteral("_CIRCLE"));
}
