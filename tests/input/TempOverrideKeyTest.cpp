// A temporary override key held during a point prompt: its "macrodown" runs
// inside the prompt (a transparent macro), its "macroup" when the key goes
// up, and the prompt goes on to take its point.

#include "InputTestSupport.h"

#include "command/diesel/HmDiesel.h"
#include "input/HmInputVariables.h"
#include "ui/customization/CHmUIItems.h"
#include "ui/live/CHmTempOverrideKeys.h"

#include <gtest/gtest.h>

namespace {

class TempOverrideKeys : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        RegisterHmDieselEvaluator();
        InteractiveDocument::SetUp();
    }
    int Ortho() const { return HmInputDrawingInt(OdDbDatabase::cast(document->GetHmDatabase()).get(), u"ORTHOMODE"); }
};

TEST_F(TempOverrideKeys, HeldDuringAPointPromptTheKeyOverridesAndLettingGoRestores)
{
    auto item = std::make_shared<CHmUITempOverrideKeyImpl>();
    const QString toggle = QStringLiteral("$M=$(if,$(=,$(getvar,orthomode),0),'_ORTHOMODE 1 ,'_ORTHOMODE 0 )");
    item->macroDown = toggle;
    item->macroUp = toggle;
    CHmTempOverrideKey key(item, QKeySequence(QStringLiteral("Shift+L")), frame.get());
    ASSERT_EQ(Ortho(), 0);

    int whileHeld = -1;
    int afterRelease = -1;
    ThenPick(OdGePoint3d(0, 0, 0));
    // The key goes down at the second point's prompt; the override runs
    // inside it, and the prompt asks again.
    ThenDo([&] { QTest::keyPress(drawing, Qt::Key_L, Qt::ShiftModifier); });
    ThenDo([&] {
        whileHeld = Ortho();
        // Held keys repeat: the macro ran once.
        QTest::keyPress(drawing, Qt::Key_L, Qt::ShiftModifier, -1);
        QTest::keyRelease(drawing, Qt::Key_L, Qt::NoModifier);
    });
    ThenDo([&] {
        afterRelease = Ortho();
        const OdGePoint3d to(20, 10, 0);
        MoveTo(to);
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(to).toPoint());
    });
    ThenType(QString());
    Type(QStringLiteral("_LINE\n"));
    EXPECT_EQ(whileHeld, 1) << Output().toStdString();
    EXPECT_EQ(afterRelease, 0);
    EXPECT_FALSE(key.IsHeld());
    ASSERT_EQ(Lines().size(), 1u) << "the prompt took its point after the override";
    EXPECT_TRUE(InputTest::Near(Lines()[0]->endPoint(), OdGePoint3d(20, 10, 0)));
    EXPECT_EQ(stuck, 0);
}

} // namespace
