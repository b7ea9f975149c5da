// The dialogs of the standard dialogs modules open, and the form they are
// made of: how fields read numbers and find names, OK refusing what does not
// read (or what a dialog's own check refuses) with the dialog left open, and
// the finding and replacing of texts. Runs offscreen.
#include "ui/dialogs/CHmDlgDrawingLimits.h"
#include "ui/dialogs/CHmDlgFindReplace.h"
#include "ui/dialogs/CHmDlgLayerProperties.h"
#include "ui/dialogs/CHmDlgRenameRecord.h"
#include "ui/dialogs/CHmDlgStdForm.h"
#include "ui/dialogs/CHmDlgTextStyleProperties.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

// Checks the shared dialog form at two levels: static helpers that turn a text into a value or a
// refusal, called without any window, and whole dialogs that are filled and accepted from code. No
// modal loop is entered; the outcome is read from the accepted signal or result(), and the reason
// from LastMessage(). A refusal is a text, and an empty text means there is nothing to refuse.
// Messages are compared word for word, so rewording one in a dialog means changing it here too.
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
        // Starts at zero for each row, and the refused rows expect zero, so a refused text must
        // not leave a stray number behind.
        double value = 0.0;
        EXPECT_EQ(CHmDlgStdForm::ReadReal(QString::fromLatin1(c.text), value), c.reads) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int whole = 0;
    // The upper bound belongs to the range: with 0 to 8, 8 reads and 9 does not.
    EXPECT_TRUE(CHmDlgStdForm::ReadInteger(QStringLiteral("8"), 0, 8, whole));
    EXPECT_EQ(whole, 8);
    EXPECT_FALSE(CHmDlgStdForm::ReadInteger(QStringLiteral("9"), 0, 8, whole));
    EXPECT_FALSE(CHmDlgStdForm::ReadInteger(QStringLiteral("2.5"), 0, 8, whole));
    // The range allows the whole of int, yet 99999999999 lies beyond 2147483647; it must be
    // refused and not wrap round to some number that fits.
    EXPECT_FALSE(CHmDlgStdForm::ReadInteger(QStringLiteral("99999999999"), INT_MIN, INT_MAX, whole));
    // Still the 8 read first: three refusals in a row have left the caller's variable alone.
    EXPECT_EQ(whole, 8);
    EXPECT_EQ(CHmDlgStdForm::Shown(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(CHmDlgStdForm::Shown(30.0), QStringLiteral("30"));
    // Negative zero equals zero but is commonly printed with its sign; a field must show plain
    // "0".
    EXPECT_EQ(CHmDlgStdForm::Shown(-0.0), QStringLiteral("0"));
}

TEST(AddOnStdDialogForm, TheNamedEntryIsSelectedInAnyCase)
{
    CHmDlgStdForm form(QStringLiteral("Select Layer"), nullptr);
    const QStringList names{QStringLiteral("0"), QStringLiteral("Walls"), QStringLiteral("Doors")};
    // Each AddNames() puts a further list on the same form and returns it, so each expectation
    // looks only at the list it has just made. The answer is the list's spelling, "Doors", not the
    // "DOORS" asked for.
    EXPECT_EQ(CHmDlgStdForm::Selected(form.AddNames(QStringLiteral("Layers:"), names, QStringLiteral("DOORS"))),
              QStringLiteral("Doors"));
    // A name the list lacks selects the first.
    EXPECT_EQ(CHmDlgStdForm::Selected(form.AddNames(QStringLiteral("Layers:"), names, QStringLiteral("Roof"))),
              QStringLiteral("0"));
    // With no names there is no first entry to fall back on, and the answer is an empty text.
    EXPECT_EQ(CHmDlgStdForm::Selected(form.AddNames(QStringLiteral("Layers:"), {}, QString())), QString());
}

TEST(AddOnStdDialogForm, OkKeepsTheDialogOpenUntilEveryFieldReadsAndTheCheckAgrees)
{
    CHmDlgStdForm form(QStringLiteral("Drawing Limits"), nullptr);
    QLineEdit* precision = form.AddInteger(QStringLiteral("Precision:"), 4, 0, 8);
    QLineEdit* right = form.AddReal(QStringLiteral("Upper right X:"), 420.0);
    // The check reads the field anew at each OK, through references, so form and field must
    // outlive it. Its text is the refusal: 5 gives "Too small.", 500 gives an empty text and lets
    // OK through.
    form.SetCheck([&] { return form.Real(right) > 10.0 ? QString() : QStringLiteral("Too small."); });
    bool accepted = false;
    // QDialog emits accepted only when the accept goes through, so a flag still false means OK was
    // refused.
    QObject::connect(&form, &QDialog::accepted, [&] { accepted = true; });
    form.show();
    // 12 breaks the range 0 to 8 while the other field still holds 420, which the check would
    // pass, so this refusal comes from the field alone.
    precision->setText(QStringLiteral("12"));
    form.accept();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(form.LastMessage(), QStringLiteral("Precision must be a whole number from 0 to 8."));
    // Both fields read now, which leaves the form's own check as the only thing that can refuse.
    precision->setText(QStringLiteral("2"));
    right->setText(QStringLiteral("5"));
    form.accept();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(form.LastMessage(), QStringLiteral("Too small."));
    right->setText(QStringLiteral("500"));
    // Return typed in a field must take the same way as OK, and this time nothing objects.
    QTest::keyClick(right, Qt::Key_Return);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(form.Integer(precision), 2);
    EXPECT_EQ(form.Real(right), 500.0);
}

TEST(AddOnStdDialogForm, FindAndReplaceTakesCaseWordsAndTheReplacementAsTheyStand)
{
    // "old" occurs twice in the first text, as "Old" and inside "older". Matching case drops the
    // first, whole words the second, so each leaves one. "a.b" must not hit "a+b", so the dot is
    // no wildcard, and \1\P goes in as typed. An empty search text replaces nothing.
    const struct
    {
        const char* text;
        const char* find;
        const char* replace;
        int options;
        int count;
        const char* after;
    } cases[] = {
        {"Old window, older frame", "old", "new", 0, 2, "new window, newer frame"},
        {"Old window, older frame", "old", "new", CHmDlgFindReplace::kMatchCase, 1, "Old window, newer frame"},
        {"Old window, older frame", "old", "new", CHmDlgFindReplace::kWholeWords, 1, "new window, older frame"},
        {"a.b a+b", "a.b", "\\1\\P", 0, 1, "\\1\\P a+b"},
        {"nothing here", "", "x", 0, 0, "nothing here"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        // The text is changed in place and the number of replacements returned, so both are
        // compared.
        EXPECT_EQ(CHmDlgFindReplace::ReplaceIn(text, QString::fromLatin1(c.find), QString::fromLatin1(c.replace),
                                               c.options),
                  c.count)
            << c.text << " / " << c.find;
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.text << " / " << c.find;
    }
}

TEST(AddOnStdDialogForm, NamesAndStylesAreRefusedWithTheirReason)
{
    const QStringList layers{QStringLiteral("0"), QStringLiteral("Walls"), QStringLiteral("Doors")};
    // The record's present name is also in the list of taken names, so the check has to pass over
    // it when it looks for a clash.
    const QString doors = QStringLiteral("Doors");
    EXPECT_EQ(CHmDlgRenameRecord::Refusal(QStringLiteral("Openings"), doors, layers), QString());
    // Its own name in another case is no clash.
    EXPECT_EQ(CHmDlgRenameRecord::Refusal(QStringLiteral("DOORS"), doors, layers), QString());
    // Names clash in any letter case, and the message quotes the name as it was typed.
    EXPECT_EQ(CHmDlgRenameRecord::Refusal(QStringLiteral("walls"), doors, layers),
              QStringLiteral("\"walls\" is the name of another."));
    EXPECT_EQ(CHmDlgRenameRecord::Refusal(QStringLiteral("a<b"), doors, layers),
              QStringLiteral("\"a<b\" holds characters a name cannot hold."));
    EXPECT_EQ(CHmDlgRenameRecord::Refusal(QString(), doors, layers), QStringLiteral("The new name is empty."));
    CHmDlgTextStyleProperties::Values style;
    // Default values must pass, so each refusal below comes from the one value changed.
    EXPECT_EQ(CHmDlgTextStyleProperties::Refusal(style), QString());
    style.width = 0.0;
    EXPECT_EQ(CHmDlgTextStyleProperties::Refusal(style), QStringLiteral("The width factor must be above zero."));
    // Put back in order first, so that only the angle, one degree past the limit, can be refused.
    style.width = 1.0;
    style.oblique = -86.0;
    EXPECT_EQ(CHmDlgTextStyleProperties::Refusal(style),
              QStringLiteral("The oblique angle lies between -85 and 85 degrees."));
}

TEST(AddOnStdDialogForm, TheCurrentLayerStaysThawedAndLimitsKeepTheirCornersApart)
{
    CHmDlgLayerProperties::Values values;
    values.frozen = true;
    // Both dialogs get the same frozen values; only the third argument, whether the layer is the
    // current one, differs and decides.
    CHmDlgLayerProperties current(QStringLiteral("0"), values, true, nullptr);
    current.accept();
    // A new QDialog already has the result Rejected, so it is the message below that proves OK was
    // tried and refused.
    EXPECT_EQ(current.result(), QDialog::Rejected);
    EXPECT_EQ(current.LastMessage(), QStringLiteral("The current layer cannot be frozen."));
    CHmDlgLayerProperties other(QStringLiteral("Walls"), values, false, nullptr);
    other.accept();
    EXPECT_EQ(other.result(), QDialog::Accepted);
    EXPECT_TRUE(other.Chosen().frozen);
    CHmDlgDrawingLimits::Values limits;
    // Only the left edge is moved, which puts the lower left corner out of order with the
    // untouched upper right one.
    limits.left = 500.0;
    CHmDlgDrawingLimits refused(limits, nullptr);
    refused.accept();
    EXPECT_EQ(refused.result(), QDialog::Rejected);
    EXPECT_EQ(refused.LastMessage(),
              QStringLiteral("The upper right corner must lie above and right of the lower left."));
}
