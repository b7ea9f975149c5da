// Action records and the macro file: what each record replays as, the ".am"
// format written and read back, values kept without loss or refused, and
// macro names that stay inside the macro folder.

#include "command/actions/CHmActionRecordsImpl.h"
#include "command/actions/HmActionMacroFile.h"

#include "TestEnvironment.h"

#include "drawing/OdError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace {

// Builds trees of action records with the small helpers below and checks them in two ways: as the
// replay chain that BuildReplayInput makes, turned into text by Describe, and as a macro file
// saved and loaded again. The record classes are registered before each test and unregistered
// after it, so records are made, cast and cloned only in between.
class ActionRecords : public ::testing::Test
{
protected:
    void SetUp() override { HmRegisterActionRecordClasses(); }
    void TearDown() override { HmUnregisterActionRecordClasses(); }
};

// A replay chain as text: "type:value" per item.
std::string Describe(OdResBufPtr item)
{
    std::string text;
    // Follows the chain to its end. An empty chain gives an empty text, which is how a record that
    // replays nothing shows up.
    for (; !item.isNull(); item = item->next()) {
        if (!text.empty())
            text += " ";
        text += std::to_string(item->restype());
        // A kind without a case adds its type number alone, and so a cancel appears as plain
        // "-5002".
        switch (item->valueKind()) {
        case OdResBuf::kString:
            text += ":'" + item->getString().qString().toStdString() + "'";
            break;
        // Z is left out, so two chains that differ only in the Z of a point read the same here.
        case OdResBuf::kPoint3d: {
            const OdGePoint3d p = item->getPoint3d();
            text += ":(" + QString::number(p.x).toStdString() + "," + QString::number(p.y).toStdString() + ")";
            break;
        }
        case OdResBuf::kDouble:
            text += ":" + QString::number(item->getDouble()).toStdString();
            break;
        // Both widths are read as 32 bits. Only the type number in front tells them apart.
        case OdResBuf::kInt16:
        case OdResBuf::kInt32:
            text += ":" + std::to_string(item->getInt32());
            break;
        case OdResBuf::kHandle:
            text += ":#" + item->getHandle().ascii().qString().toStdString();
            break;
        default:
            break;
        }
    }
    return text;
}

// Makes the record of one answered prompt. Without a result and raw text it holds just the status,
// which is enough for a cancelled or failed prompt.
OdSmartPtr<CHmUserInteractionImpl> Input(int kind, int status, OdResBufPtr result = OdResBufPtr(),
                                         const char* raw = "")
{
    // Attaching takes over the reference a new object is born with. Adding another one instead
    // would keep the record from ever being freed.
    OdSmartPtr<CHmUserInteractionImpl> record(new CHmUserInteractionImpl(kind), kOdRxObjAttach);
    record->SetReturnStatus(status);
    record->SetResult(result);
    record->SetRawInput(CHmString(raw));
    return record;
}

OdResBufPtr Point(double x, double y)
{
    return OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(x, y, 0.0));
}

// An empty list is allowed and stands for a selection step that has no points, such as "all".
OdArray<OdGePoint3d> Points(std::initializer_list<OdGePoint3d> points)
{
    OdArray<OdGePoint3d> array;
    for (const OdGePoint3d& p : points)
        array.append(p);
    return array;
}

// Starts without any interaction. The tests add these in the order in which they should replay.
OdSmartPtr<CHmUserSelectionImpl> Selection(int status)
{
    OdSmartPtr<CHmUserSelectionImpl> record(new CHmUserSelectionImpl(CHmUserSelection::kSelectionSet),
                                            kOdRxObjAttach);
    record->SetReturnStatus(status);
    return record;
}

// The one name fills both name arguments. The flag marks the command as the run of a recorded
// macro, which replays differently.
OdSmartPtr<CHmUserCommandImpl> Command(const char* name, bool actionMacro = false)
{
    return OdSmartPtr<CHmUserCommandImpl>(new CHmUserCommandImpl(CHmString(name), CHmString(name), actionMacro),
                                          kOdRxObjAttach);
}

// A file that cannot be opened reads as an empty text, so a comparison with known content also
// fails when the file is missing.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces what the file held before. The file is closed on return, so the content can be loaded
// at once. A failed ASSERT leaves only this helper and not the test that called it.
void WriteAll(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST_F(ActionRecords, EachKindReplaysAsTheInputThatRepeatsIt)
{
    struct Case
    {
        const char* title;
        CHmActionRecordPtr record;
        std::string replay;
    };
    // Mode 2 replays as its keyword, its points and then an empty text that ends the selection,
    // because the status is 5100.
    auto window = Selection(5100);
    window->AddInteraction(2, Points({OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)}));
    // Mode 1 takes the same two corners, but its expected chain has no empty text at the end.
    auto box = Selection(5100);
    box->AddInteraction(1, Points({OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0)}));
    // Mode 0 is a plain pick and replays as its point without a keyword. Mode 7 is a keyword
    // without points. Since a keyword ended this selection, that keyword follows the picks in
    // place of an empty text.
    auto picks = Selection(-5005);
    picks->AddInteraction(0, Points({OdGePoint3d(3, 4, 0)}));
    picks->AddInteraction(7, Points({}));
    picks->SetResult(OdResBuf::newRb(OdResBuf::kRtString, OdString(u"Undo")));
    auto line = Command("_LINE");
    line->GetChildren().append(Input(CHmUserInteraction::kPoint, 5100, Point(0, 0)));
    // A property change between two points adds nothing to the replay of its command.
    line->GetChildren().append(CHmActionRecordPtr(new CHmPropertyChangedImpl(), kOdRxObjAttach));
    line->GetChildren().append(Input(CHmUserInteraction::kPoint, 5100, Point(3, 4)));
    line->GetChildren().append(Input(CHmUserInteraction::kPoint, -5002));
    // A macro that ran as a command replays only its children, so MYMACRO itself does not appear
    // in the chain.
    auto macro = Command("MYMACRO", true);
    macro->GetChildren().append(Command("_REGEN"));

    // The two angle rows have the same value 0.5. Where the user typed "30d" that text is
    // replayed, and only without it the number. A failed selection replays nothing, while a
    // cancelled one replays its cancel.
    const std::vector<Case> cases = {
        {"cancelled prompt", Input(CHmUserInteraction::kPoint, -5002), "-5002"},
        {"prompt ended by an error", Input(CHmUserInteraction::kDistance, -5001), "-5001"},
        {"angle typed as text", Input(CHmUserInteraction::kAngle, 5100, OdResBuf::newRb(5004, 0.5), "30d"),
         "5005:'30d'"},
        {"angle picked", Input(CHmUserInteraction::kAngle, 5100, OdResBuf::newRb(5004, 0.5)), "5004:0.5"},
        {"keyword", Input(CHmUserInteraction::kKeyword, -5005, OdResBuf::newRb(5005, OdString(u"Close"))),
         "5005:'Close'"},
        {"selection cancelled", Selection(-5002), "-5002"},
        {"selection failed", Selection(-5001), ""},
        {"window", window, "5005:'_WINDOW' 5009:(0,0) 5009:(5,5) 5005:''"},
        {"box", box, "5005:'_BOX' 5009:(1,1) 5009:(2,2)"},
        {"pick, then all, then a keyword", picks, "5009:(3,4) 5005:'_ALL' 5005:'Undo'"},
        {"command with two points and a cancel", line, "5005:'_LINE' 5009:(0,0) 5009:(3,4) -5002"},
        {"recorded macro run as a command", macro, "5005:'_REGEN'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.record->BuildReplayInput()), c.replay) << c.title;

    auto broken = Selection(5100);
    // A pick needs its point. Without one the replay throws and does not leave the step out
    // silently.
    broken->AddInteraction(0, Points({}));
    EXPECT_THROW(broken->BuildReplayInput(), OdError_InvalidIndex);
    // The window selection holds a single interaction, so index 1 is already past the end.
    EXPECT_THROW(window->GetInteractionMode(1), OdError_InvalidIndex);
    EXPECT_EQ(window->GetInteractionKeyword(0), "_WINDOW");
    // Case does not matter to the check, but the leading underscore does.
    EXPECT_TRUE(IsSelectionModeKeyword(CHmString("_cpolygon")));
    EXPECT_FALSE(IsSelectionModeKeyword(CHmString("WINDOW")));

    // A clone takes the command's name and leaves its children behind. Copying a whole tree is the
    // work of HmCopyActionRecords.
    const CHmUserCommandPtr copy = CHmUserCommand::cast(line->clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_TRUE(copy->GetChildren().isEmpty());
    EXPECT_EQ(Describe(copy->GetGlobalName()), "5005:'_LINE'");
}

namespace {

// A record of a kind that is neither saved nor copied (an object change).
class UnsavedRecord : public CHmActionRecord
{
public:
    bool IsInteractive() const override { return false; }
    // Replays nothing, so leaving such a record out of a copy or a file does not change the
    // replay. The comparisons of replay texts below depend on this.
    OdResBufPtr BuildReplayInput() const override { return OdResBufPtr(); }
};

CHmActionRecordPtr Unsaved()
{
    // OdRxObjectImpl adds the reference counting that the class above lacks, and attaching takes
    // over the first reference.
    return CHmActionRecordPtr(new OdRxObjectImpl<UnsavedRecord>(), kOdRxObjAttach);
}

} // namespace

TEST_F(ActionRecords, ACopyOfATreeHoldsItsSaveablePartAtEveryDepth)
{
    // Places an unsaved record at each of three levels: in the list, in the outer command and in
    // the inner one. What should remain is the outer command with its point and the inner command,
    // which keeps its own point.
    auto inner = Command("_MOVE");
    inner->GetChildren().append(Unsaved());
    inner->GetChildren().append(Input(CHmUserInteraction::kPoint, 5100, Point(1, 1)));
    auto outer = Command("_LINE");
    outer->GetChildren().append(Input(CHmUserInteraction::kPoint, 5100, Point(0, 0)));
    outer->GetChildren().append(Unsaved());
    outer->GetChildren().append(inner);
    CHmActionRecordArray records;
    records.append(Unsaved());
    records.append(outer);

    const CHmActionRecordArray copy = HmCopyActionRecords(records);
    ASSERT_EQ(copy.size(), 1u);
    // The copy must be a new object. A shared one would pass the counts of a tree without unsaved
    // records and still change along with its source.
    ASSERT_NE(copy[0].get(), outer.get());
    const CHmUserCommandPtr copiedOuter = CHmUserCommand::cast(copy[0]);
    // Of three children the unsaved one is gone, so the inner command moves from index 2 to index
    // 1.
    ASSERT_EQ(copiedOuter->GetChildren().size(), 2u);
    const CHmUserCommandPtr copiedInner = CHmUserCommand::cast(copiedOuter->GetChildren()[1]);
    ASSERT_FALSE(copiedInner.isNull());
    ASSERT_NE(copiedInner.get(), inner.get());
    EXPECT_EQ(copiedInner->GetChildren().size(), 1u);
    EXPECT_EQ(Describe(copy[0]->BuildReplayInput()), Describe(outer->BuildReplayInput()));

    // The copy is the copy's own: changing the source leaves it alone.
    inner->GetChildren().append(Input(CHmUserInteraction::kPoint, -5002));
    // Still one child, although the source's inner command has just received a third.
    EXPECT_EQ(copiedInner->GetChildren().size(), 1u);
}

TEST_F(ActionRecords, AMacroFileReadsBackAsTheSameTree)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("macros"));
    // Gathers values that a text format loses easily: a fraction, a negative number, letters
    // outside ASCII, an empty text, and a cancel that has no value.
    auto line = Command("_LINE");
    line->SetRestoreSelection(true);
    line->GetChildren().append(Input(CHmUserInteraction::kPoint, 5100, Point(1.5, -2)));
    line->GetChildren().append(
        Input(CHmUserInteraction::kKeyword, -5005, OdResBuf::newRb(5005, OdString(u"Schlie\u00dfen \u7ebf"))));
    // An empty text is an answer of its own and has to come back as one, not as a missing result.
    line->GetChildren().append(Input(CHmUserInteraction::kString, 5100, OdResBuf::newRb(5005, OdString(u""))));
    line->GetChildren().append(Input(CHmUserInteraction::kPoint, -5002));
    line->GetChildren().append(Input(CHmUserInteraction::kInteger, 5100, OdResBuf::newRb(5003, OdInt16(-7))));
    auto selection = Selection(5100);
    selection->AddInteraction(0, Points({OdGePoint3d(1, 2, 3)}));
    // Mode 5 takes a list of points, here three, so the file has to keep both their number and
    // their order.
    selection->AddInteraction(5, Points({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)}));
    auto erase = Command("_ERASE");
    erase->GetChildren().append(selection);
    auto nested = Command("MYMACRO", true);
    // An unsaved record inside a nested command has to be dropped as well, which makes the erase
    // command child 0 after loading.
    nested->GetChildren().append(Unsaved());
    nested->GetChildren().append(erase);

    // Four records go in and three come back, so the nested macro is read as number 1 and the
    // property change as number 2.
    CHmActionRecordArray records;
    records.append(line);
    records.append(Unsaved());
    records.append(nested);
    records.append(CHmActionRecordPtr(
        new CHmPropertyChangedImpl(nullptr, CHmString("General"), CHmString("Color"), CHmVariant(3), CHmVariant()),
        kOdRxObjAttach));

    CHmString path;
    // Builds the path from folder and macro name. As the folder listing below shows, the file is
    // the name with ".am" added.
    ASSERT_TRUE(HmActionMacroFilePath(CHmString(folder), CHmString("DrawLine"), path));
    CHmString problem;
    ASSERT_TRUE(HmSaveActionMacroFile(path, CHmString("DrawLine"), records, problem)) << problem.toStdString();

    const QString text = ReadAll(path.qstring());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<macro name=\"DrawLine\">")))
        << text.toStdString();
    // The XML declaration must appear only once.
    EXPECT_EQ(text.count(QStringLiteral("<?xml")), 1);
    // Each level is indented by four more spaces, which keeps the file readable for someone who
    // edits it by hand.
    EXPECT_TRUE(text.contains(QStringLiteral("\n    <action ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n        <action ")));
    EXPECT_TRUE(text.contains(QStringLiteral("restore_selection=\"1\"")));
    // None of these inputs has raw text, and the attribute is then left out instead of being
    // written empty.
    EXPECT_FALSE(text.contains(QStringLiteral("raw_input")));
    // The macro must be the only file in the folder, so a save may not leave a helper file behind.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files) == QStringList{QStringLiteral("DrawLine.am")});

    CHmString name;
    CHmActionRecordArray read;
    ASSERT_TRUE(HmLoadActionMacroFile(path, name, read, problem)) << problem.toStdString();
    EXPECT_EQ(name, "DrawLine");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(Describe(read[0]->BuildReplayInput()), Describe(line->BuildReplayInput()));
    // Also compared with a fixed text, since the comparison above would not notice a value that
    // both sides replay wrongly in the same way.
    EXPECT_EQ(Describe(read[0]->BuildReplayInput()),
              "5005:'_LINE' 5009:(1.5,-2) 5005:'Schlie\u00dfen \u7ebf' 5005:'' -5002 5003:-7");
    EXPECT_EQ(Describe(read[1]->BuildReplayInput()), Describe(nested->BuildReplayInput()));
    // The two flags are read from the implementation class, so the loaded record is cast to that
    // and not to its interface.
    const auto* readLine = dynamic_cast<CHmUserCommandImpl*>(read[0].get());
    ASSERT_NE(readLine, nullptr);
    EXPECT_TRUE(readLine->GetRestoreSelection());
    EXPECT_FALSE(readLine->IsActionMacro());
    const auto* readMacro = dynamic_cast<CHmUserCommandImpl*>(read[1].get());
    ASSERT_NE(readMacro, nullptr);
    EXPECT_TRUE(readMacro->IsActionMacro());
    const CHmUserCommandPtr readErase = CHmUserCommand::cast(readMacro->GetChildren()[0]);
    ASSERT_FALSE(readErase.isNull());
    const CHmUserSelectionPtr readSelection = CHmUserSelection::cast(readErase->GetChildren()[0]);
    ASSERT_FALSE(readSelection.isNull());
    ASSERT_EQ(readSelection->GetInteractionCount(), 2);
    // Points are counted per interaction, which would show if the pick and the three-point step
    // had been run together.
    EXPECT_EQ(readSelection->GetInteractionPoints(0).size(), 1u);
    EXPECT_EQ(readSelection->GetInteractionPoints(1).size(), 3u);
    EXPECT_EQ(readSelection->GetInteractionMode(1), 5);
    const CHmPropertyChangedPtr property = CHmPropertyChanged::cast(read[2]);
    ASSERT_FALSE(property.isNull());
    EXPECT_EQ(property->GetName(), "Color");
    EXPECT_EQ(property->GetCategory(), "General");
    // The value must return as the number 3 and not as a text.
    EXPECT_EQ(property->GetValue(nullptr), CHmVariant(3));
}

TEST_F(ActionRecords, ARewrittenMacroKeepsWhatTheUserAddedToItsFile)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("macros-kept"));
    CHmString path;
    ASSERT_TRUE(HmActionMacroFilePath(CHmString(folder), CHmString("Draw"), path));
    CHmActionRecordArray records;
    records.append(Command("_LINE"));
    CHmString problem;
    ASSERT_TRUE(HmSaveActionMacroFile(path, CHmString("Draw"), records, problem)) << problem.toStdString();
    // The user adds a comment, an element and an attribute of their own.
    QString text = ReadAll(path.qstring());
    // Edits the saved text in the way a user would, with one addition of each sort that an XML
    // element can carry.
    text.replace(QStringLiteral("<macro name=\"Draw\">"),
                 QStringLiteral("<macro name=\"Draw\" owner=\"me\">\n    <!-- draws the frame -->\n"
                                "    <notes>by hand</notes>"));
    {
        // The inner block closes the file before the next save opens it, so the edit is on disk by
        // then.
        QFile file(path.qstring());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    // The program changes the macro: a second command.
    records.append(Command("_CIRCLE"));
    // Saving over an existing file has to take in what stands there. Writing the tree afresh would
    // lose the user's additions.
    ASSERT_TRUE(HmSaveActionMacroFile(path, CHmString("Draw"), records, problem)) << problem.toStdString();
    const QString written = ReadAll(path.qstring());
    // The additions keep their place and their line breaks, and the actions follow after them.
    EXPECT_TRUE(written.contains(QStringLiteral("<macro name=\"Draw\" owner=\"me\">\n    <!-- draws the frame -->\n"
                                                "    <notes>by hand</notes>\n    <action ")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("_CIRCLE"))) << written.toStdString();
    CHmString name;
    CHmActionRecordArray read;
    ASSERT_TRUE(HmLoadActionMacroFile(path, name, read, problem)) << problem.toStdString();
    // Two and not three: the old actions are replaced by the current records, so the first command
    // does not turn up twice.
    EXPECT_EQ(read.size(), 2u);
}

TEST_F(ActionRecords, AnObjectIsSavedAsItsHandleAndAValueWithoutAFormIsRefused)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("lossless"));
    CHmString path;
    ASSERT_TRUE(HmActionMacroFilePath(CHmString(folder), CHmString("Pick"), path));

    OdResBufPtr object = OdResBuf::newRb(OdResBuf::kRtEntName);
    // The object is named by its handle, hexadecimal 2A, which replays as "#2A". Unlike an object
    // id, a handle stays the same when a drawing is saved and opened again.
    object->setHandle(OdDbHandle(OdUInt64(0x2A)));
    CHmActionRecordArray records;
    records.append(Input(CHmUserInteraction::kColor, 5100, OdResBuf::newRb(OdResBuf::kRtColor, OdInt32(5))));
    records.append(Input(CHmUserInteraction::kString, 5100, object));
    CHmString problem;
    ASSERT_TRUE(HmSaveActionMacroFile(path, CHmString("Pick"), records, problem)) << problem.toStdString();
    // The last good content, against which the file is compared after each refused save.
    const QString saved = ReadAll(path.qstring());

    CHmString name;
    CHmActionRecordArray read;
    ASSERT_TRUE(HmLoadActionMacroFile(path, name, read, problem));
    ASSERT_EQ(read.size(), 2u);
    // The colour comes back a colour; played, it is typed as its number.
    const auto* colour = dynamic_cast<const CHmUserInteraction*>(read[0].get());
    ASSERT_NE(colour, nullptr);
    // The stored result keeps its own type 5011, while the replay on the next line turns the same
    // value into the text '5'.
    EXPECT_EQ(Describe(colour->GetResult()), "5011:5");
    EXPECT_EQ(Describe(read[0]->BuildReplayInput()), "5005:'5'");
    EXPECT_EQ(Describe(read[1]->BuildReplayInput()), "5006:#2A");

    // A 2-D point has no form in the file: the save is refused and the file
    // keeps its last good content.
    OdResBufPtr flat = OdResBuf::newRb(OdResBuf::kRtPoint2d);
    flat->setPoint2d(OdGePoint2d(1, 2));
    records.append(Input(CHmUserInteraction::kPoint, 5100, flat));
    // The first two records could be saved. One value without a form is enough to refuse the whole
    // list, so no half macro is written.
    EXPECT_FALSE(HmSaveActionMacroFile(path, CHmString("Pick"), records, problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(ReadAll(path.qstring()), saved);

    // A property value that refers to an object by its id in this run.
    CHmActionRecordArray property;
    property.append(CHmActionRecordPtr(new CHmPropertyChangedImpl(nullptr, CHmString("General"),
                                                                  CHmString("Layer"),
                                                                  CHmVariant(OdDbObjectId()), CHmVariant()),
                                       kOdRxObjAttach));
    // The id is a null one, so the refusal goes by the type of the value and not by the object it
    // points to.
    EXPECT_FALSE(HmSaveActionMacroFile(path, CHmString("Pick"), property, problem));
    EXPECT_EQ(ReadAll(path.qstring()), saved);
}

TEST_F(ActionRecords, FlagsReadAsTheFileWritesThem)
{
    const QString path = OrlixTest::MakeFolder(QStringLiteral("flags")) + QStringLiteral("/Flags.am");
    // Written by hand, since it needs values that differ from what a save was seen to write above:
    // a "0" in both flags, a "2", an unknown type, a foreign element and a mode that is no number.
    WriteAll(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<macro name=\"Flags\">\n"
                   "    <action type=\"command\" name=\"A\" action_macro=\"0\" restore_selection=\"0\"/>\n"
                   "    <action type=\"unknown\" name=\"B\"/>\n"
                   "    <action type=\"command\" name=\"C\" restore_selection=\"2\"/>\n"
                   "    <other type=\"command\" name=\"D\"/>\n"
                   "    <action type=\"input\" mode=\"x\"/>\n"
                   "</macro>\n");
    CHmString name;
    CHmActionRecordArray read;
    CHmString problem;
    ASSERT_TRUE(HmLoadActionMacroFile(CHmString(path), name, read, problem)) << problem.toStdString();
    // Of five elements the unknown type and the foreign element are passed over without failing
    // the load, so C becomes number 1 and the input number 2.
    ASSERT_EQ(read.size(), 3u);
    const auto* a = dynamic_cast<CHmUserCommandImpl*>(read[0].get());
    const auto* c = dynamic_cast<CHmUserCommandImpl*>(read[1].get());
    ASSERT_TRUE(a && c);
    // The file says action_macro="0" and the flag still reads as set, so writing a 0 by hand does
    // not turn it off. The other flag goes by its number: "0" is off, and "2" is on just like "1".
    EXPECT_TRUE(a->IsActionMacro());
    EXPECT_FALSE(a->GetRestoreSelection());
    EXPECT_TRUE(c->GetRestoreSelection());
    // A mode that does not read as a number becomes kind 0, and the record is kept.
    EXPECT_EQ(CHmUserInteraction::cast(read[2])->GetInputKind(), 0);
}

TEST_F(ActionRecords, MacroNamesStayInsideTheFolder)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("confined"));
    // Refused are an empty name, two dots in a row even inside a word, both kinds of slash, and
    // control characters. A single dot is fine, as "a.b" shows below.
    for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "x..y", "tab\there", "bell\x07"}) {
        EXPECT_FALSE(HmIsValidActionMacroName(CHmString(bad))) << bad;
        CHmString path;
        EXPECT_FALSE(HmActionMacroFilePath(CHmString(folder), CHmString(bad), path)) << bad;
        CHmString problem;
        // The path given here is a good one, so it must be the save itself that refuses the name,
        // not only the function that builds paths.
        EXPECT_FALSE(HmSaveActionMacroFile(CHmString(folder + QStringLiteral("/x.am")), CHmString(bad),
                                           CHmActionRecordArray(), problem));
    }
    for (const char* good : {"DrawLine", "Linie zeichnen", "a.b", "\u7ebf"}) {
        CHmString path;
        EXPECT_TRUE(HmActionMacroFilePath(CHmString(folder), CHmString(good), path)) << good;
        // The file must lie directly in the folder. cleanPath brings the folder into the same form
        // as absolutePath, so that the two texts can be compared.
        EXPECT_EQ(QFileInfo(path.qstring()).absolutePath(), QDir::cleanPath(folder));
    }

    const QString file = folder + QStringLiteral("/Evil.am");
    // The file's own name is harmless, but the name written inside it leads out of the folder.
    // Loading has to check that one as well.
    WriteAll(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<macro name=\"../x\"/>\n");
    CHmString name;
    CHmActionRecordArray read;
    CHmString problem;
    EXPECT_FALSE(HmLoadActionMacroFile(CHmString(file), name, read, problem));
    EXPECT_TRUE(problem.contains(CHmString("../x")));
    // A refused load hands out no name, so a caller cannot go on to use it by mistake.
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).absolutePath() + QStringLiteral("/x.am")));

    // XML that breaks off in the middle of a tag is refused as a whole.
    WriteAll(file, "<macro name=\"Broken\"><action type=\"command\"");
    EXPECT_FALSE(HmLoadActionMacroFile(CHmString(file), name, read, problem));

    // 200 commands, one inside the other. Every tag is closed and the name is valid, so the load
    // can only be refused for its depth, which keeps a file from driving the reader ever deeper.
    QByteArray deep = "<macro name=\"Deep\">";
    for (int i = 0; i < 200; ++i)
        deep += "<action type=\"command\" name=\"X\">";
    for (int i = 0; i < 200; ++i)
        deep += "</action>";
    deep += "</macro>";
    WriteAll(file, deep);
    EXPECT_FALSE(HmLoadActionMacroFile(CHmString(file), name, read, problem));
}

TEST_F(ActionRecords, AFolderThatCannotBeMadeWritesNothing)
{
    const QString base = OrlixTest::MakeFolder(QStringLiteral("blocked"));
    // A plain file stands where the path below needs a folder, so "file/sub" cannot be created.
    WriteAll(base + QStringLiteral("/file"), "not a folder");
    CHmString problem;
    // Name and records are acceptable here, an empty list included, which leaves the folder as the
    // reason for the failure.
    EXPECT_FALSE(HmSaveActionMacroFile(CHmString(base + QStringLiteral("/file/sub/M.am")), CHmString("M"),
                                       CHmActionRecordArray(), problem));
    EXPECT_FALSE(problem.isEmpty());
    // The file in the way must keep its content and not be replaced by a folder.
    EXPECT_EQ(ReadAll(base + QStringLiteral("/file")), QStringLiteral("not a folder"));
}
