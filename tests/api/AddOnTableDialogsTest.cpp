// The dialogs behind the standard dialogs over the drawing's named things:
// the name list selects the current name in any letter case, numbers out of
// their range and names a checker refuses keep the dialog open with the
// reason, Tab walks the list, the fields, then OK; the layer manager names
// new layers, keeps layer 0's name, refuses duplicate names and a frozen
// current layer, and changes nothing until OK.
#include "ui/dialogs/CHmDlgLayerManager.h"
#include "ui/dialogs/CHmDlgNamedItems.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

QLineEdit* Field(QWidget& dialog, int field)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("field%1").arg(field));
}

// The next widget Tab reaches.
QWidget* Next(QWidget* widget)
{
    QWidget* next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

TEST(TableDialogs, TheNameListSelectsTheCurrentNameInAnyLetterCase)
{
    CHmDlgNamedItems dialog(QStringLiteral("Select Layer"), nullptr);
    dialog.SetNames(QStringLiteral("Names:"), {QStringLiteral("0"), QStringLiteral("Walls"), QStringLiteral("Doors")},
                    QStringLiteral("walls"));
    EXPECT_EQ(dialog.Chosen(), QStringLiteral("Walls"));
    // A name the table does not have starts on the first.
    dialog.SetNames(QStringLiteral("Names:"), {QStringLiteral("0"), QStringLiteral("Walls")}, QStringLiteral("None"));
    EXPECT_EQ(dialog.Chosen(), QStringLiteral("0"));
    // Several may be chosen; only the one named is chosen at first.
    dialog.SetNames(QStringLiteral("Names:"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B"), true);
    EXPECT_EQ(dialog.ChosenNames(), QStringList{QStringLiteral("B")});
    dialog.SetNames(QStringLiteral("Names:"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("C"), true);
    EXPECT_TRUE(dialog.ChosenNames().isEmpty());
}

TEST(TableDialogs, NumbersOutsideTheirRangeAreRefused)
{
    struct Case
    {
        const char* text;
        double low, high;
        bool whole, fine;
    };
    const Case cases[] = {
        {"2.5", 0, 10, false, true},  {" 10 ", 0, 10, false, true}, {"10.5", 0, 10, false, false},
        {"-1", 0, 10, false, false},  {"abc", 0, 10, false, false}, {"", 0, 10, false, false},
        {"nan", -1e9, 1e9, false, false}, {"2.5", 0, 8, true, false}, {"8", 0, 8, true, true},
        {"1e3", 0, 1e6, false, true},
    };
    for (const Case& c : cases) {
        const QString refusal = CHmDlgNamedItems::CheckNumber(QStringLiteral("&Height:"), QString::fromLatin1(c.text),
                                                              c.low, c.high, c.whole);
        EXPECT_EQ(refusal.isEmpty(), c.fine) << c.text << " " << refusal.toStdString();
        if (!c.fine) {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("Height takes a number from"))) << refusal.toStdString();
        }
    }
}

TEST(TableDialogs, OkKeepsTheDialogOpenWithTheReasonUntilTheFieldsAreFine)
{
    CHmDlgNamedItems dialog(QStringLiteral("Text Style"), nullptr);
    dialog.SetNames(QStringLiteral("Styles:"), {QStringLiteral("Standard"), QStringLiteral("Notes")},
                    QStringLiteral("Notes"));
    const int width = dialog.AddReal(QStringLiteral("&Width factor:"), 1.0, 0.01, 100.0);
    QString taken;
    dialog.SetCheck([&] { return taken; });
    dialog.setResult(QDialog::Rejected);
    Field(dialog, width)->setText(QStringLiteral("0"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.Refusal().startsWith(QStringLiteral("Width factor takes a number from 0.01 to 100")));
    Field(dialog, width)->setText(QStringLiteral("0.8"));
    taken = QStringLiteral("refused by the checker");
    dialog.accept();
    EXPECT_EQ(dialog.Refusal(), taken);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    taken.clear();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.Real(width), 0.8);
}

TEST(TableDialogs, TabWalksTheListTheFieldsThenOk)
{
    CHmDlgNamedItems dialog(QStringLiteral("Dimension Style"), nullptr);
    dialog.SetNames(QStringLiteral("Styles:"), {QStringLiteral("Standard")}, QStringLiteral("Standard"));
    const int first = dialog.AddReal(QStringLiteral("Scale:"), 1.0, 0, 10);
    const int second = dialog.AddInt(QStringLiteral("Decimals:"), 4, 0, 8);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("names"));
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(Next(list), Field(dialog, first));
    EXPECT_EQ(Next(Field(dialog, first)), Field(dialog, second));
    EXPECT_EQ(Next(Field(dialog, second)), ok);
}

TEST(TableDialogs, TheLayerManagerChecksNamesAndTheCurrentLayer)
{
    using Layer = CHmDlgLayerManager::Layer;
    const Layer zero{QStringLiteral("0"), QStringLiteral("0")};
    const Layer walls{QStringLiteral("Walls"), QStringLiteral("Walls")};
    Layer frozen = walls;
    frozen.frozen = true;
    Layer twin{QStringLiteral("WALLS"), QString()};
    Layer bad{QStringLiteral("a<b"), QString()};
    Layer grey = walls;
    grey.colour = 256;
    EXPECT_TRUE(CHmDlgLayerManager::Check({zero, walls}, 1).isEmpty());
    EXPECT_TRUE(CHmDlgLayerManager::Check({zero, frozen}, 0).isEmpty());
    EXPECT_EQ(CHmDlgLayerManager::Check({zero, frozen}, 1),
              QStringLiteral("The current layer \"Walls\" cannot be frozen."));
    EXPECT_EQ(CHmDlgLayerManager::Check({zero, walls, twin}, 0),
              QStringLiteral("Two layers cannot both be called \"WALLS\"."));
    // Names are not swapped: a layer's old name stays its own until OK.
    Layer renamed{QStringLiteral("Doors"), QStringLiteral("Walls")};
    Layer doors{QStringLiteral("Walls"), QStringLiteral("Doors")};
    EXPECT_FALSE(CHmDlgLayerManager::Check({zero, renamed, doors}, 0).isEmpty());
    // A layer of an attached drawing keeps its name, which no user could type.
    const Layer attached{QStringLiteral("site|Walls"), QStringLiteral("site|Walls")};
    EXPECT_TRUE(CHmDlgLayerManager::Check({zero, attached}, 0).isEmpty());
    EXPECT_TRUE(CHmDlgLayerManager::KeepsItsName(attached.original));
    EXPECT_EQ(CHmDlgLayerManager::Check({zero, bad}, 0), QStringLiteral("\"a<b\" cannot name a layer."));
    EXPECT_FALSE(CHmDlgLayerManager::Check({zero, grey}, 0).isEmpty());
    EXPECT_EQ(CHmDlgLayerManager::FreeName({zero, Layer{QStringLiteral("layer1"), QString()}}),
              QStringLiteral("Layer2"));
}

TEST(TableDialogs, TheLayerManagerMakesANewLayerCurrentOnlyInItsList)
{
    const std::vector<CHmDlgLayerManager::Layer> layers = {{QStringLiteral("0"), QStringLiteral("0")},
                                                           {QStringLiteral("Walls"), QStringLiteral("Walls")}};
    CHmDlgLayerManager dialog(layers, QStringLiteral("walls"), nullptr);
    EXPECT_EQ(dialog.Current(), QStringLiteral("Walls"));
    dialog.NewLayer();
    dialog.MakeCurrent();
    ASSERT_EQ(dialog.Layers().size(), 3u);
    EXPECT_EQ(dialog.Layers()[2].name, QStringLiteral("Layer1"));
    EXPECT_TRUE(dialog.Layers()[2].original.isEmpty());
    EXPECT_EQ(dialog.Current(), QStringLiteral("Layer1"));
    // Layer 0 keeps its name: its name field cannot be edited.
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("layers"));
    list->setCurrentRow(0);
    auto* name = dialog.findChildren<QLineEdit*>().first();
    EXPECT_FALSE(name->isEnabled());
}

} // namespace
