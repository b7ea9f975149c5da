// In-place note editing and nested picks, through the document's own input:
// the editor over a text answers the wait (Enter, a click beside the text,
// Escape), _TEXTEDIT edits texts with undo, and a nested pick finds the
// entity inside a block reference with the reference's transform.

#include "InputTestSupport.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbText.h"
#include "drawing/OdEdCommandStack.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmDocumentParts.h"
#include "lisp/HmLispModule.h"
#include "render/CHmNoteEditorTracker.h"
#include "render/CHmSelectionSet.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Fixture for editing a note inside the drawing. Answers are queued first with ThenDo, ThenPick or
// ThenType, then the command is typed, and the queued steps run in order whenever that command
// waits for input.
class NoteEditing : public InputTest::InteractiveDocument
{
protected:
    OdDbDatabase* Db() const { return OdDbDatabase::cast(document->GetHmDatabase()).get(); }

    // The space record is held only by a local pointer, so it is closed again on return. Callers
    // keep the id and reopen the entity through it.
    OdDbObjectId Append(const OdDbEntityPtr& entity)
    {
        OdDbBlockTableRecordPtr space = Db()->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return space->appendOdDbEntity(entity.get());
    }
    OdDbObjectId AddText(const OdGePoint3d& at, const char16_t* text)
    {
        OdDbTextPtr note = OdDbText::createObject();
        note->setPosition(at);
        note->setHeight(5.0);
        note->setTextString(OdString(text));
        return Append(note);
    }
    // Reads the stored string by reopening the object, so a test sees what the edit left in the
    // drawing and not what the field showed. Multi-line notes come back with their raw \P
    // paragraph codes, and any other entity gives an empty string.
    QString TextOf(const OdDbObjectId& id) const
    {
        OdDbObjectPtr object = id.openObject();
        if (auto* text = OdDbText::cast(object).get())
            return text->textString().qString();
        if (auto* mtext = OdDbMText::cast(object).get())
            return mtext->contents().qString();
        return QString();
    }
    // The field of the open editor.
    QWidget* Field() const
    {
        // Looked up afresh on each call, as the field comes and goes with the editor. Null
        // therefore also tells a test that no editor is open.
        return drawing ? drawing->findChild<QWidget*>(QStringLiteral("NoteEditorField")) : nullptr;
    }
    // Edits a note as a command would, with the editor's answer given by the step.
    int Edit(const OdDbObjectId& id, std::function<void()> step)
    {
        int code = 0;
        // The command captures this function's locals by reference, so it may run only while Edit
        // is on the stack; it is removed again before the return.
        odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                      OdString(u"INPUTTESTS"), OdString(u"_PROBE"), OdString(u"PROBE"), 0,
                                      [&](OdEdCommandContext*) {
                                          OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
                                          code = io->EditNoteInPlace(entity.get(), 0, 0, 0, nullptr, 0, false);
                                      })
                                      .get());
        // Queued before the command is typed, because EditNoteInPlace waits inside Type and
        // nothing after that line runs until the wait is answered.
        ThenDo(std::move(step));
        Type(QStringLiteral("PROBE\n"));
        // Frees the name for the next call, since a test may call Edit several times, and drops
        // the references into this frame.
        odedRegCmds()->removeCmd(OdString(u"INPUTTESTS"), OdString(u"_PROBE"));
        return code;
    }
    void Retype(const QString& text, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* field = Field();
        // A failed assertion leaves only this helper, not the test that called it. The edit then
        // goes unanswered by this step.
        ASSERT_NE(field, nullptr);
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            // Selecting everything first makes the typed keys replace the old text instead of
            // adding to it.
            line->selectAll();
            QTest::keyClicks(line, text);
        } else if (auto* block = qobject_cast<QPlainTextEdit*>(field)) {
            block->selectAll();
            QTest::keyClicks(block->viewport(), text);
            block->setPlainText(text);
        }
        // A block field takes its keys through its viewport, a line field takes them directly. The
        // closing key decides the outcome: Return keeps the edit, Escape drops it.
        QTest::keyClick(qobject_cast<QPlainTextEdit*>(field) ? qobject_cast<QPlainTextEdit*>(field)->viewport()
                                                               : field,
                        key, modifiers);
    }
};

TEST_F(NoteEditing, TheEditorEndsWithEnterABesideClickOrEscapeAndAppliesOnlyAKeptEdit)
{
    struct Case
    {
        const char* name;
        std::function<void()> answer;
        int code;
        const char16_t* text;
    } cases[] = {
        {"Enter keeps the edit", [this] { Retype(QStringLiteral("World")); }, CHmUserIOImpl::kNormal,
         u"World"},
        {"a click beside keeps it",
         [this] {
             // Sets the text without pressing any key in the field, so the click on the drawing is
             // the only thing that can end the edit. It reports kNone, unlike Enter, yet the text
             // is kept.
             QLineEdit* line = qobject_cast<QLineEdit*>(Field());
             ASSERT_NE(line, nullptr);
             line->setText(QStringLiteral("Beside"));
             const QPoint far = view->WorldToDevice(OdGePoint3d(-80, -60, 0)).toPoint();
             QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, far);
         },
         CHmUserIOImpl::kNone, u"Beside"},
        {"Escape drops it", [this] { Retype(QStringLiteral("Dropped"), Qt::Key_Escape); },
         CHmUserIOImpl::kCancel, u"Hello"},
    };
    // Every round adds its own "Hello" note at the same place. Earlier notes stay in the drawing,
    // so the checks go by id.
    for (const Case& test : cases) {
        const OdDbObjectId id = AddText(OdGePoint3d(10, 10, 0), u"Hello");
        EXPECT_EQ(Edit(id, test.answer), test.code) << test.name;
        EXPECT_EQ(TextOf(id), QString::fromUtf16(test.text)) << test.name;
        EXPECT_EQ(Field(), nullptr) << test.name << ": the field goes with the editor";
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(NoteEditing, AnAnswerOfAnotherKindDoesNotEndTheEdit)
{
    const OdDbObjectId id = AddText(OdGePoint3d(10, 10, 0), u"Hello");
    // This step runs while the editor is waiting. It finishes the innermost event loop with a
    // string result, which is not an answer the editor accepts.
    int code = Edit(id, [this] {
        // A program hands the wait a keyword: the editor waits again.
        CHmEventFilter::Instance()->Loops().back()->Finish(OdResBuf::newRb(OdResBuf::kRtString, "KEY"));
        // Queued from inside the step so that it answers the second wait. Had the keyword ended
        // the edit, the text would still be "Hello".
        ThenDo([this] { Retype(QStringLiteral("After")); });
    });
    EXPECT_EQ(code, CHmUserIOImpl::kNormal);
    EXPECT_EQ(TextOf(id), QStringLiteral("After"));
    EXPECT_EQ(stuck, 0);
}

TEST_F(NoteEditing, AMultiLineNoteEndsWithCtrlEnterAndKeepsItsParagraphs)
{
    OdDbMTextPtr note = OdDbMText::createObject();
    note->setLocation(OdGePoint3d(0, 0, 0));
    note->setTextHeight(4.0);
    // The stored string is First\PSecond, where \P is the paragraph mark; the editor shows it as a
    // line break and turns line breaks back into \P when it saves.
    note->setContents(OdString(u"First\\PSecond"));
    const OdDbObjectId id = Append(note);
    // Lets go of the test's own pointer, so the note is no longer held open when the edit opens it
    // by id.
    note.release();
    const int code = Edit(id, [this] {
        auto* block = qobject_cast<QPlainTextEdit*>(Field());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->toPlainText(), QStringLiteral("First\nSecond"));
        block->setPlainText(QStringLiteral("One\nTwo\nThree"));
        // Enter alone is a new line; Ctrl+Enter ends.
        QTest::keyClick(block->viewport(), Qt::Key_Return);
        EXPECT_NE(Field(), nullptr);
        // The Enter just pressed added a line break to the field. Setting the text again brings it
        // back to three paragraphs, which the final comparison expects.
        block->setPlainText(QStringLiteral("One\nTwo\nThree"));
        QTest::keyClick(block->viewport(), Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(code, CHmUserIOImpl::kNormal);
    EXPECT_EQ(TextOf(id), QStringLiteral("One\\PTwo\\PThree"));
}

TEST_F(NoteEditing, TextEditEditsPickedTextsUntilEnterAndUndoRestoresThem)
{
    const OdDbObjectId id = AddText(OdGePoint3d(10, 10, 0), u"Hello");
    // Three answers for one command: the pick on the text, the new wording, and an empty answer
    // that ends the repeated prompt.
    ThenPick(OdGePoint3d(12, 11, 0));
    ThenDo([this] { Retype(QStringLiteral("Edited")); });
    ThenType(QString());
    Type(QStringLiteral("_TEXTEDIT\n"));
    EXPECT_EQ(TextOf(id), QStringLiteral("Edited"));
    // A single undo must bring "Hello" back, so the whole edit has to count as one step.
    Type(QStringLiteral("_U\n"));
    EXPECT_EQ(TextOf(id), QStringLiteral("Hello"));

    // Anything but a text is refused and asked again.
    AddLine(OdGePoint3d(50, -50, 0), OdGePoint3d(90, -50, 0));
    ThenPick(OdGePoint3d(70, -50, 0));
    ThenType(QString());
    Type(QStringLiteral("_TEXTEDIT\n"));
    EXPECT_TRUE(Output().contains(QStringLiteral("The object is not a text."))) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

// Adds a block holding one line, a scaled reference to it, and a separate line directly in model
// space, so nested and plain picks can be compared.
class NestedPicks : public NoteEditing
{
protected:
    void SetUp() override
    {
        RegisterHmLispModule();
        NoteEditing::SetUp();
        OdDbBlockTablePtr table = Db()->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString(u"DOOR"));
        // The block joins the table before it gets its line, so blockId and innerId both name
        // objects that already belong to the database.
        blockId = table->add(block);
        OdDbLinePtr inner = OdDbLine::createObject();
        inner->setStartPoint(OdGePoint3d(0, 0, 0));
        inner->setEndPoint(OdGePoint3d(10, 0, 0));
        innerId = block->appendOdDbEntity(inner.get());
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(blockId);
        reference->setPosition(OdGePoint3d(20, 20, 0));
        // With scale 2 and position (20,20), the inner point (10,0) lands at (10*2+20, 0*2+20) =
        // (40,20) in the world.
        reference->setScaleFactors(OdGeScale3d(2, 2, 2));
        referenceId = Append(reference);
        topLineId = AddLine(OdGePoint3d(-60, -40, 0), OdGePoint3d(-20, -40, 0));
    }

    // Hands the pick point over in advance, so NEntSel has no need to ask. Passing points = 2
    // repeats the same point to provoke the error for more than one.
    int Pick(const OdGePoint3d& at, OdDbObjectId& picked, OdGeMatrix3d& transform, OdDbObjectIdArray& containers,
             int points = 1)
    {
        // A new engine for each call keeps an earlier pick from showing up as this one's result;
        // if it stays empty, picked becomes a null id.
        std::unique_ptr<CHmSelectionSetImplPrivate> engine = io->CreateSelectionEngine();
        OdArray<OdGePoint3d> given;
        for (int i = 0; i < points; ++i)
            given.push_back(at);
        bool wasPicked = false;
        const int code = io->NEntSel(QStringLiteral("\nSelect object: "), *engine, nullptr, given, wasPicked,
                                     transform, containers, 0, 0, nullptr);
        picked = engine->GetLength() ? engine->GetId(0) : OdDbObjectId();
        return code;
    }

    OdDbObjectId blockId, innerId, referenceId, topLineId;
};

TEST_F(NestedPicks, APickInsideAReferenceGivesTheInnerEntityTheReferenceAndItsTransform)
{
    OdDbObjectId picked;
    OdGeMatrix3d transform;
    OdDbObjectIdArray containers;
    // The inner line runs from (20,20) to (40,20) in the world.
    ASSERT_EQ(Pick(OdGePoint3d(30, 20.2, 0), picked, transform, containers), CHmUserIOImpl::kNormal);
    EXPECT_EQ(picked, innerId);
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0], referenceId);
    // The inner line's end in block coordinates. Mapping it to (40,20) shows that the transform
    // leads from the block to the world and not the other way.
    OdGePoint3d end(10, 0, 0);
    end.transformBy(transform);
    EXPECT_TRUE(InputTest::Near(end, OdGePoint3d(40, 20, 0))) << end.x << " " << end.y;

    // A top-level entity: no containers and the identity.
    ASSERT_EQ(Pick(OdGePoint3d(-40, -40, 0), picked, transform, containers), CHmUserIOImpl::kNormal);
    EXPECT_EQ(picked, topLineId);
    EXPECT_TRUE(containers.empty());
    EXPECT_TRUE(transform.isEqualTo(OdGeMatrix3d::kIdentity));

    // Nothing there, or more than one given point: an error without asking.
    EXPECT_EQ(Pick(OdGePoint3d(90, 90, 0), picked, transform, containers), CHmUserIOImpl::kError);
    // The point itself lies on the inner line, so only the second given point can cause this
    // error.
    EXPECT_EQ(Pick(OdGePoint3d(30, 20, 0), picked, transform, containers, 2), CHmUserIOImpl::kError);
    EXPECT_EQ(waits, 0);
}

TEST_F(NestedPicks, LispPicksTheNestedEntityThroughTheDocumentsInput)
{
    // Nested: entity, point, transform and containers; plain: entity and point.
    ThenPick(OdGePoint3d(30, 20, 0));
    // The drawing's integer variables carry each list length out of Lisp, where the test can read
    // it back.
    Type(QStringLiteral("(setvar \"USERI1\" (length (nentsel \"Pick: \")))\n"));
    ThenPick(OdGePoint3d(30, 20, 0));
    Type(QStringLiteral("(setvar \"USERI2\" (length (entsel)))\n"));
    // Here nentsel meets a line outside any block, so its list shrinks to two items, just as
    // entsel gives two even for a point inside the reference.
    ThenPick(OdGePoint3d(-40, -40, 0));
    Type(QStringLiteral("(setvar \"USERI3\" (length (nentsel)))\n"));
    EXPECT_EQ(HmInputDrawingInt(Db(), u"USERI1"), 4);
    EXPECT_EQ(HmInputDrawingInt(Db(), u"USERI2"), 2);
    EXPECT_EQ(HmInputDrawingInt(Db(), u"USERI3"), 2);
    EXPECT_TRUE(Output().contains(QStringLiteral("Pick: "))) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

} // namespace
