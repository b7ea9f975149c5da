// The form the standard dialogs of modules are made of: how its fields read
// numbers and find names, and OK refusing what does not read (or what the
// dialog's own check refuses) with the dialog left open. Runs offscreen.
#include "ui/dialogs/CHmDlgStdForm.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

TEST(AddOnStdDialogForm, NumbersReadAsTyped)
{
    const struct
    {
        const char* text;
        bool reads;
        double value;
    } reals[] = {{"2.5", true, 2.5}, {" -3 ", true, -3.0}, {"1e3", true, 1000.0}, {"2,5", false, 0.0},
                 {"", false, 0.0},   {"abc", false, 0.0}, {"inf", false, 0.0}, {"nan", false, 0.0}};
    for (const auto& c : reals) {
        double value = 0.0;
        EXPECT_EQ(CHmDlgStdForm::ReadReal(QString::fromLatin1(c.text), value), c.reads) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int whole = 0;
    EXPECT_TRUE(CHmDlgStdForm::ReadInteger(QStringLiteral("8"), 0, 8, whole));
    EXPECT_EQ(whole, 8);
    EXPECT_FALSE(CHmDlgStdForm::ReadInteger(QStringLiteral("9"), 0, 8, whole));
    EXPECT_FALSE(CHmDlgStdForm::ReadInteger(QStringLiteral("2.5"), 0, 8, whole));
    EXPECT_FALSE(CHmDlgStdForm::ReadInteger(QStringLiteral("99999999999"), INT_MIN, INT_MAX, whole));
    EXPECT_EQ(whole, 8);
    EXPECT_EQ(CHmDlgStdForm::Shown(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(CHmDlgStdForm::Shown(30.0), QStringLiteral("30"));
    EXPECT_EQ(CHmDlgStdForm::Shown(-0.0), QStringLiteral("0"));
}

TEST(AddOnStdDialogForm, TheNamedEntryIsSelectedInAnyCase)
{
    CHmDlgStdForm form(QStringLiteral("Select Layer"), nullptr);
    const QStringList names{QStringLiteral("0"), QStringLiteral("Walls"), QStringLiteral("Doors")};
    EXPECT_EQ(CHmDlgStdForm::Selected(form.AddNames(QStringLiteral("Layers:"), names, QStringLiteral("DOORS"))),
              QStringLiteral("Doors"));
    // A name the list lacks selects the first.
    EXPECT_EQ(CHmDlgStdForm::Selected(form.AddNames(QStringLiteral("Layers:"), names, QStringLiteral("Roof"))),
              QStringLiteral("0"));
    EXPECT_EQ(CHmDlgStdForm::Selected(form.AddNames(QStringLiteral("Layers:"), {}, QString())), QString());
}

TEST(AddOnStdDialogForm, OkKeepsTheDialogOpenUntilEveryFieldReadsAndTheCheckAgrees)
{
    CHmDlgStdForm form(QStringLiteral("Drawing Limits"), nullptr);
    QLineEdit* precision = form.AddInteger(QStringLiteral("Precision:"), 4, 0, 8);
    QLineEdit* right = form.AddReal(QStringLiteral("Upper right X:"), 420.0);
    form.SetCheck([&] { return form.Real(right) > 10.0 ? QString() : QStringLiteral("Too small."); });
    bool accepted = false;
    QObject::connect(&form, &QDialog::accepted, [&] { accepted = true; });
    form.show();
    precision->setText(QStringLiteral("12"));
    form.accept();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(form.LastMessage(), QStringLiteral("Precision must be a whole number from 0 to 8."));
    precision->setText(QStringLiteral("2"));
    right->setText(QStringLiteral("5"));
    form.accept();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(form.LastMessage(), QStringLiteral("Too small."));
    right->setText(QStringLiteral("500"));
    QTest::keyClick(right, Qt::Key_Return);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(form.Integer(precision), 2);
    EXPECT_EQ(form.Real(right), 500.0);
}
