// Typing as a user does in the real main window: at a prompt that takes
// blanks the command line keeps them until Return, and a temporary override
// key typed with the drawing view focused is a letter unless it is held.

#include "LiveWindowTestSupport.h"

#include "drawing/OdDbText.h"
#include "input/HmInputVariables.h"
#include "ui/CHmUIServices.h"
#include "ui/live/CHmTempOverrideKeys.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class Typing : public UiTest::InACommand<UiTest::LiveMainWindow>
{
protected:
    void SetUp() override
    {
        InACommand::SetUp();
        // The shipped keys, as the window's rebuild makes them.
        HmLiveUI::CreateTempOverrideKeys(*ui, mainWindow.get());
        ASSERT_EQ(mainWindow->findChildren<CHmTempOverrideKey*>().size(), 2);
    }
    // Types into the command line as the user does and lets the window send
    // what is complete.
    void TypeInCommandLine(const QString& text)
    {
        Input()->setFocus();
        QTest::keyClicks(Input(), text);
        Settle();
    }
    int Ortho() const { return HmInputDrawingInt(database, u"ORTHOMODE"); }
    QString Typed() const { return Input()->GetInputText().qstring(); }
    std::vector<OdDbTextPtr> Texts() const
    {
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
    EXPECT_FALSE(History()->toPlainText().contains(QStringLiteral("Unrecognized")));
}

TEST_F(Typing, AStringVariableTakesBlanksAndTheNextPromptIsCutAtBlanksAgain)
{
    ThenType(QStringLiteral("PROJECTNAME\n"));
    Then([&] {
        TypeInCommandLine(QStringLiteral("North  wing, level 2"));
        QTest::keyClick(Input(), Qt::Key_Return);
        Settle();
    });
    Run(QStringLiteral("SETVAR\n"));
    EXPECT_EQ(database->getSysVar(OdString(u"PROJECTNAME"))->getString().qString(),
              QStringLiteral("North  wing, level 2"));

    // A point prompt: a blank sends what was typed again.
    ThenType(QStringLiteral("\n"));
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
        QTest::keyClicks(Input(), QStringLiteral("5,5"));
        QTest::keyClick(Input(), Qt::Key_Return);
        QTest::keyClick(Input(), Qt::Key_Return);
    });
    Run(QStringLiteral("LINE\n"));
    const auto lines = ModelSpaceLines();
    ASSERT_EQ(lines.size(), 1u) << History()->toPlainText().toStdString();
    EXPECT_EQ(lines[0].second, OdGePoint3d(5, 5, 0));
    EXPECT_TRUE(HmUI::IsIdle(document));
    EXPECT_EQ(stuck, 0);
}

TEST_F(Typing, ACapitalTypedInTheViewIsTypedUnlessTheOverrideKeyIsHeld)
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
        {"the next key pressed before it is let go",
         [](QWidget* at) {
             QTest::keyPress(at, 'L', Qt::ShiftModifier);
             QTest::keyClick(at, 'I', Qt::ShiftModifier);
             QTest::keyRelease(at, 'L', Qt::ShiftModifier);
         },
         "LI"},
        {"the other override key typed the same way",
         [](QWidget* at) {
             QTest::keyClick(at, 'A', Qt::ShiftModifier);
             QTest::keyClick(at, 'R', Qt::ShiftModifier);
         },
         "AR"},
    };
    const int osmode = HmInputAppInt(u"OSMODE", 0);
    for (const auto& each : cases) {
        Input()->SetInputText(CHmString(), true);
        view->setFocus();
        each.keys(view);
        Settle();
        EXPECT_EQ(Typed(), QString::fromLatin1(each.typed)) << each.story;
        EXPECT_EQ(Ortho(), 0) << each.story;
        EXPECT_EQ(HmInputAppInt(u"OSMODE", 0), osmode) << each.story;
    }
    // Held: the override acts while the key is down, and nothing is typed.
    Input()->SetInputText(CHmString(), true);
    view->setFocus();
    QTest::keyPress(view, 'L', Qt::ShiftModifier);
    QTest::qWait(CHmTempOverrideKey::kHoldMilliseconds + 300);
    Settle();
    EXPECT_EQ(Ortho(), 1);
    QTest::keyRelease(view, 'L', Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Ortho(), 0);
    EXPECT_EQ(Typed(), QString());
}

TEST_F(Typing, InTheCommandLineTheCapitalIsTypedAtOnce)
{
    Input()->setFocus();
    QTest::keyClick(Input(), 'L', Qt::ShiftModifier);
    EXPECT_EQ(Typed(), QStringLiteral("L"));
    QTest::qWait(CHmTempOverrideKey::kHoldMilliseconds + 100);
    EXPECT_EQ(Ortho(), 0);
}

} // namespace
