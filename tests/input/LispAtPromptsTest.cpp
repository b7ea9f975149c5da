// A LISP expression given at a prompt answers it with its value: a list of
// numbers is a point, an entity name selects the entity, nil is no answer
// and the prompt asks again. A pick that the expression asks for offers its
// own keywords, not those of the prompt it answers; away from any prompt the
// value is only printed.

#include "InputTestSupport.h"

#include "drawing/OdEdCommandStack.h"
#include "lisp/HmLispModule.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

class LispAtPrompts : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        // The engine is loaded with the command processing, before the drawing opens.
        RegisterHmLispModule();
        InteractiveDocument::SetUp();
        target = AddLine(OdGePoint3d(-40, 20, 0), OdGePoint3d(-10, 20, 0));
        AddSelectCommand();
    }
    void TearDown() override
    {
        InteractiveDocument::TearDown();
        odrxUnregisterModule(OdString(HM_LISP_MODULE_NAME));
    }

    // The line LINE drew (the one that is not the target).
    OdDbLinePtr Drawn() const
    {
        for (const OdDbLinePtr& line : Lines())
            if (line->objectId() != target)
                return line;
        return OdDbLinePtr();
    }

    OdDbObjectId target;
};

TEST_F(LispAtPrompts, AnExpressionAtAPointPromptGivesItsValueAndNilAsksAgain)
{
    struct Case
    {
        const char* title;
        std::initializer_list<const char*> answers;
        OdGePoint3d start;
        OdGePoint3d end;
    };
    const Case cases[] = {
        {"a list of two numbers is a point", {"(list 1 2)", "5,5", ""}, OdGePoint3d(1, 2, 0), OdGePoint3d(5, 5, 0)},
        {"of three, a point in space", {"3,4", "(list 7 8 9)", ""}, OdGePoint3d(3, 4, 0), OdGePoint3d(7, 8, 9)},
        {"nil is no answer", {"(princ)", "(setq a nil)", "3,4", "7,8", ""}, OdGePoint3d(3, 4, 0),
         OdGePoint3d(7, 8, 0)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        for (const char* answer : test.answers)
            ThenType(QString::fromUtf8(answer) + QLatin1Char('\n'));
        Type(QStringLiteral("_LINE\n"));
        OdDbLinePtr line = Drawn();
        ASSERT_FALSE(line.isNull()) << Output().toStdString();
        EXPECT_TRUE(InputTest::Near(line->startPoint(), test.start));
        EXPECT_TRUE(InputTest::Near(line->endPoint(), test.end));
        OdDbLinePtr erase = line->objectId().safeOpenObject(OdDb::kForWrite);
        erase->erase();
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(LispAtPrompts, AnEntityNameAtSelectObjectsSelectsItAndThePickShowsOnlyItsOwnKeywords)
{
    QStringList keywordsOfThePick;
    QStringList keywordsAfter;
    // Typed from the event loop, not from the step: the pick it asks for
    // waits in a loop of its own, which the next step answers.
    ThenDo([this] { QTimer::singleShot(0, [this] { TypeNow(QStringLiteral("(car (entsel))\n")); }); });
    ThenDo([&] {
        keywordsOfThePick = io->GetKeywordsResolver().GetKeywords();
        MoveTo(OdGePoint3d(-25, 20, 0));
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(OdGePoint3d(-25, 20, 0)).toPoint());
    });
    ThenDo([&] {
        keywordsAfter = io->GetKeywordsResolver().GetKeywords();
        TypeNow(QStringLiteral("\n"));
    });
    Type(QStringLiteral("SEL\n"));
    EXPECT_EQ(selected, std::set<OdDbStub*>{target.stub()}) << Output().toStdString();
    EXPECT_TRUE(keywordsOfThePick.isEmpty()) << keywordsOfThePick.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(keywordsAfter.contains(QStringLiteral("_Window"), Qt::CaseInsensitive))
        << keywordsAfter.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(LispAtPrompts, AValueThatIsNotFiniteIsRefusedAsTypedAndThePromptAsksAgain)
{
    // Not a number, then infinity, at LINE's first point; then the user's point.
    for (const char* answer : {"(list (- (expt 10.0 400) (expt 10.0 400)) 0)", "(list 1 (expt 10.0 400))", "3,4",
                               "7,8", ""})
        ThenType(QString::fromUtf8(answer) + QLatin1Char('\n'));
    Type(QStringLiteral("_LINE\n"));
    OdDbLinePtr line = Drawn();
    ASSERT_FALSE(line.isNull()) << Output().toStdString();
    EXPECT_TRUE(InputTest::Near(line->startPoint(), OdGePoint3d(3, 4, 0)));
    EXPECT_TRUE(InputTest::Near(line->endPoint(), OdGePoint3d(7, 8, 0)));
    EXPECT_EQ(Output().count(QStringLiteral("Invalid point.")), 2) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(LispAtPrompts, ACommandCallOfTheExpressionAnswersThePromptBeforeTheRestOfTheLine)
{
    // The expression's call hands over 7,7; the rest of the typed line (9,9)
    // answers the prompt after it.
    for (const char* answer : {"0,0", "(command \"7,7\") 9,9", ""})
        ThenType(QString::fromUtf8(answer) + QLatin1Char('\n'));
    Type(QStringLiteral("_LINE\n"));
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> drawn;
    for (const OdDbLinePtr& line : Lines())
        if (line->objectId() != target)
            drawn.emplace_back(line->startPoint(), line->endPoint());
    ASSERT_EQ(drawn.size(), 2u) << Output().toStdString();
    EXPECT_TRUE(InputTest::Near(drawn[0].first, OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(InputTest::Near(drawn[0].second, OdGePoint3d(7, 7, 0)));
    EXPECT_TRUE(InputTest::Near(drawn[1].second, OdGePoint3d(9, 9, 0)));
    EXPECT_EQ(stuck, 0);
}

TEST_F(LispAtPrompts, ACommandTheCommandFunctionLeftWaitingIsActiveAfterTheExpressionEnds)
{
    // CIRCLE waits at its radius once the first expression has ended; the
    // expressions after it read the variables there (answering nothing:
    // USERI2 is 1 when CMDNAMES names CIRCLE) and 5 is the radius.
    Type(QStringLiteral("(command \"_CIRCLE\" \"20,20\")"
                        " (progn (setvar \"USERI2\" (if (= (getvar \"CMDNAMES\") \"CIRCLE\") 1 0)) nil)"
                        " (progn (setvar \"USERI1\" (getvar \"CMDACTIVE\")) nil) 5\n"));
    OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    EXPECT_EQ(db->getSysVar(OdString(u"USERI2"))->getInt16(), 1) << Output().toStdString();
    EXPECT_EQ(db->getSysVar(OdString(u"USERI1"))->getInt16(), 1) << Output().toStdString();
    EXPECT_TRUE(Output().contains(QStringLiteral("Specify radius"))) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(LispAtPrompts, AwayFromAPromptTheValueIsPrinted)
{
    Type(QStringLiteral("(+ 40 2)\n"));
    EXPECT_TRUE(Output().contains(QStringLiteral("42"))) << Output().toStdString();
    EXPECT_EQ(waits, 0);
}

} // namespace
