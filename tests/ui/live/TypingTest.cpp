// Typing as a user does in the real main window: at a prompt that takes
// blanks the command line keeps them until Return, and a temporary override
// key typed with the drawing view focused is a letter unless a prompt waits
// and the key is held.

#include "LiveWindowTestSupport.h"

#include "drawing/OdDbText.h"
#include "input/HmInputVariables.h"
#include "ui/CHmUIServices.h"
#include "ui/live/CHmTempOverrideKeys.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Plays keystrokes into a live main window and checks where each one ends up: in the command line,
// in the running command, or with a temporary override key. Answers are queued with Then and
// ThenType in the order of the command's prompts, and have to be queued before the command is
// started. The queued functions run while the command is under way and leave what they saw in
// captured locals, which are compared after Run returns. Those locals start with values other than
// the expected ones, so a step that never ran fails the test.
class Typing : public UiTest::InACommand<UiTest::LiveMainWindow>
{
protected:
    void SetUp() override
    {
        InACommand::SetUp();
        // The shipped keys, as the window's rebuild makes them.
        HmLiveUI::CreateTempOverrideKeys(*ui, mainWindow.get());
        // These tests count on exactly this set of keys: another key would make one more capital
        // something other than a plain letter.
        ASSERT_EQ(mainWindow->findChildren<CHmTempOverrideKey*>().size(), 2);
    }
    // Types into the command line as the user does and lets the window send
    // what is complete.
    void TypeInCommandLine(const QString& text)
    {
        // Because of the Settle at the end, a test whose keys must come faster than the window
        // sends them has to call QTest directly.
        Input()->setFocus();
        QTest::keyClicks(Input(), text);
        Settle();
    }
    // ORTHOMODE belongs to the drawing, 0 for off and 1 for on, and is what holding Shift+L
    // switches. OSMODE is read from the application instead.
    int Ortho() const { return HmInputDrawingInt(database, u"ORTHOMODE"); }
    QString Typed() const { return Input()->GetInputText().qstring(); }
    std::vector<OdDbTextPtr> Texts() const
    {
        // The cast gives null for anything that is not a text, so other entities in model space
        // are passed over.
        std::vector<OdDbTextPtr> found;
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            if (OdDbTextPtr text = OdDbText::cast(it->entity().get()))
                found.push_back(text);
        return found;
    }
};

TEST_F(Typing, AtATextPromptBlanksAreKeptUntilReturnAndTheHeightGivenStays)
{
    QString typedBeforeReturn;
    size_t textsBeforeReturn = 99;
    // The answers follow the prompts of TEXT: start point 0,0, height 50, rotation 0. The text
    // itself comes in the next step.
    ThenType(QStringLiteral("0,0\n"));
    ThenType(QStringLiteral("50\n"));
    ThenType(QStringLiteral("0\n"));
    Then([&] {
        TypeInCommandLine(QStringLiteral("two words here"));
        // A blank ended nothing: the text waits for Return.
        typedBeforeReturn = Typed();
        textsBeforeReturn = Texts().size();
        QTest::keyClick(Input(), Qt::Key_Return);
        Settle();
    });
    Run(QStringLiteral("TEXT\n"));

    EXPECT_EQ(typedBeforeReturn, QStringLiteral("two words here"));
    EXPECT_EQ(textsBeforeReturn, 0u);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u) << History()->toPlainText().toStdString();
    EXPECT_EQ(texts[0]->textString().qString(), QStringLiteral("two words here"));
    EXPECT_DOUBLE_EQ(texts[0]->height(), 50.0);
    // The height given is the default of the next text.
    EXPECT_DOUBLE_EQ(database->getTEXTSIZE(), 50.0);
    // Had a blank cut the text, the words left over would have been taken for commands and
    // reported here.
    EXPECT_FALSE(History()->toPlainText().contains(QStringLiteral("Unrecognized")));
}

TEST_F(Typing, AStringVariableTakesBlanksAndTheNextPromptIsCutAtBlanksAgain)
{
    // SETVAR asks for the variable's name first and for its value next; only the value may contain
    // blanks.
    ThenType(QStringLiteral("PROJECTNAME\n"));
    Then([&] {
        // The doubled blank tells text kept as typed from text that was split and joined again.
        TypeInCommandLine(QStringLiteral("North  wing, level 2"));
        QTest::keyClick(Input(), Qt::Key_Return);
        Settle();
    });
    Run(QStringLiteral("SETVAR\n"));
    EXPECT_EQ(database->getSysVar(OdString(u"PROJECTNAME"))->getString().qString(),
              QStringLiteral("North  wing, level 2"));

    // A point prompt: a blank sends what was typed again.
    ThenType(QStringLiteral("\n"));
    // Here each blank ends an answer: the first starts LINE, the second sends 0,0 and the last
    // sends 5,5. The queued Enter then ends the command.
    TypeInCommandLine(QStringLiteral("LINE 0,0 5,5 "));
    const auto lines = ModelSpaceLines();
    ASSERT_EQ(lines.size(), 1u) << History()->toPlainText().toStdString();
    EXPECT_EQ(lines[0].second, OdGePoint3d(5, 5, 0));
}

TEST_F(Typing, AnEnterTypedRightAfterAnAnswerIsAnEnterOfItsOwn)
{
    ThenType(QStringLiteral("0,0\n"));
    Then([&] {
        // Faster than the window sends: the second Enter ends LINE.
        Input()->setFocus();
        // TypeInCommandLine would settle after the text and let the window send 5,5 too early, so
        // the keys go in without a pause.
        QTest::keyClicks(Input(), QStringLiteral("5,5"));
        QTest::keyClick(Input(), Qt::Key_Return);
        QTest::keyClick(Input(), Qt::Key_Return);
    });
    Run(QStringLiteral("LINE\n"));
    const auto lines = ModelSpaceLines();
    ASSERT_EQ(lines.size(), 1u) << History()->toPlainText().toStdString();
    EXPECT_EQ(lines[0].second, OdGePoint3d(5, 5, 0));
    // The one line alone does not prove that the second Enter counted: with it lost, LINE would
    // still be asking for a point.
    EXPECT_TRUE(HmUI::IsIdle(document));
    EXPECT_EQ(stuck, 0);
}

TEST_F(Typing, ACapitalTypedInTheViewWhileNoPromptWaitsIsTyped)
{
    const struct
    {
        const char* story;
        std::function<void(QWidget*)> keys;
        const char* typed;
    } cases[] = {
        {"a tap", [](QWidget* at) { QTest::keyClick(at, 'L', Qt::ShiftModifier); }, "L"},
        {"a tap, then the rest of the word",
         [](QWidget* at) {
             QTest::keyClick(at, 'L', Qt::ShiftModifier);
             QTest::keyClicks(at, QStringLiteral("INE"), Qt::ShiftModifier);
         },
         "LINE"},
        {"held long",
         [](QWidget* at) {
             QTest::keyPress(at, 'L', Qt::ShiftModifier);
             // The extra 200 ms carry the press well past the hold time, so the override would
             // have acted by now if it were going to.
             QTest::qWait(CHmTempOverrideKey::kHoldMilliseconds + 200);
             QTest::keyRelease(at, 'L', Qt::ShiftModifier);
         },
         "L"},
        {"the other override key",
         [](QWidget* at) {
             QTest::keyClick(at, 'A', Qt::ShiftModifier);
             QTest::keyClick(at, 'R', Qt::ShiftModifier);
         },
         "AR"},
    };
    // OSMODE may start with any value, so it is compared with the one read here, while ORTHOMODE
    // is expected to be 0.
    const int osmode = HmInputAppInt(u"OSMODE", 0);
    for (const auto& each : cases) {
        // The letters of the row before are still in the line unsent, so it is emptied for each
        // row.
        Input()->SetInputText(CHmString(), true);
        // The view has to have the focus, since there a capital may be an override key; in the
        // command line it is typed directly.
        view->setFocus();
        each.keys(view);
        Settle();
        EXPECT_EQ(Typed(), QString::fromLatin1(each.typed)) << each.story;
        EXPECT_EQ(Ortho(), 0) << each.story;
        EXPECT_EQ(HmInputAppInt(u"OSMODE", 0), osmode) << each.story;
    }
}

TEST_F(Typing, AtAPromptTheOverrideActsWhileHeldAndATapIsTyped)
{
    int whileHeld = -1;
    bool buttonWhileHeld = false;
    int afterRelease = -1;
    QString typedByHolding = QStringLiteral("?");
    QString typedByTaps;
    ThenType(QStringLiteral("0,0\n"));
    Then([&] {
        view->setFocus();
        QTest::keyPress(view, 'L', Qt::ShiftModifier);
        QTest::qWait(CHmTempOverrideKey::kHoldMilliseconds + 300);
        // Read before the key is let go; the release has to bring the value back from 1 to 0.
        whileHeld = Ortho();
        const auto* button = statusBar->findChild<QAbstractButton*>(QStringLiteral("ORTHO"));
        buttonWhileHeld = button && button->isChecked();
        QTest::keyRelease(view, 'L', Qt::ShiftModifier);
    });
    // Looks at the effect of the release in a step of its own, after the first one has returned.
    Then([&] {
        afterRelease = Ortho();
        typedByHolding = Typed();
        view->setFocus();
        // A tap, and a press that the next key follows before it is let go.
        QTest::keyClick(view, 'L', Qt::ShiftModifier);
        view->setFocus();
        QTest::keyPress(view, 'L', Qt::ShiftModifier);
        QTest::keyClick(view, 'I', Qt::ShiftModifier);
        QTest::keyRelease(view, 'L', Qt::ShiftModifier);
        typedByTaps = Typed();
        // Takes the letters out again so that they do not mix with the point sent next.
        Input()->SetInputText(CHmString(), true);
        Run(QStringLiteral("5,5\n"));
    });
    ThenType(QStringLiteral("\n"));
    Run(QStringLiteral("LINE\n"));
    EXPECT_EQ(whileHeld, 1);
    EXPECT_TRUE(buttonWhileHeld) << "the Ortho button shows the override at once";
    EXPECT_EQ(afterRelease, 0);
    EXPECT_EQ(typedByHolding, QString());
    EXPECT_EQ(typedByTaps, QStringLiteral("LLI"));
    const auto lines = ModelSpaceLines();
    ASSERT_EQ(lines.size(), 1u) << History()->toPlainText().toStdString();
    EXPECT_EQ(lines[0].second, OdGePoint3d(5, 5, 0));
    EXPECT_EQ(stuck, 0);
}

TEST_F(Typing, AShiftLetterHeldIsTextWhileTheLineHoldsTextOrThePromptTakesAString)
{
    // Held long, so that only being text keeps the override from acting.
    const auto holdShiftL = [this] {
        view->setFocus();
        QTest::keyPress(view, 'L', Qt::ShiftModifier);
        QTest::qWait(CHmTempOverrideKey::kHoldMilliseconds + 200);
        QTest::keyRelease(view, 'L', Qt::ShiftModifier);
    };
    QString typedAfterText;
    int orthoAfterText = -1;
    ThenType(QStringLiteral("0,0\n"));
    Then([&] {
        // The 5 in the line makes the capital that follows plain text however long it is held,
        // which gives 5L.
        TypeInCommandLine(QStringLiteral("5"));
        holdShiftL();
        typedAfterText = Typed();
        orthoAfterText = Ortho();
        Input()->SetInputText(CHmString(), true);
        Run(QStringLiteral("5,5\n"));
    });
    ThenType(QStringLiteral("\n"));
    Run(QStringLiteral("LINE\n"));
    EXPECT_EQ(typedAfterText, QStringLiteral("5L"));
    EXPECT_EQ(orthoAfterText, 0);

    QString typedAtString = QStringLiteral("?");
    int orthoAtString = -1;
    ThenType(QStringLiteral("PROJECTNAME\n"));
    Then([&] {
        // The line is empty this time, so it is the string prompt alone that makes the held
        // capital text.
        holdShiftL();
        typedAtString = Typed();
        orthoAtString = Ortho();
        // Sends the L as the value, which is why PROJECTNAME is expected to be L below.
        QTest::keyClick(Input(), Qt::Key_Return);
        Settle();
    });
    Run(QStringLiteral("SETVAR\n"));
    EXPECT_EQ(typedAtString, QStringLiteral("L"));
    EXPECT_EQ(orthoAtString, 0);
    EXPECT_EQ(database->getSysVar(OdString(u"PROJECTNAME"))->getString().qString(), QStringLiteral("L"));
    EXPECT_EQ(stuck, 0);
}

TEST_F(Typing, InTheCommandLineTheCapitalIsTypedAtOnce)
{
    Input()->setFocus();
    QTest::keyClick(Input(), 'L', Qt::ShiftModifier);
    EXPECT_EQ(Typed(), QStringLiteral("L"));
    // Waits past the hold time to catch an override that would act late; the letter was already
    // checked without any wait.
    QTest::qWait(CHmTempOverrideKey::kHoldMilliseconds + 100);
    EXPECT_EQ(Ortho(), 0);
}

} // namespace
