// LISP programs drive dialog-language dialogs: the values the user types and
// picks are read back in actions, actions see $key, $value and $reason, and
// a faulty file is reported with its line.
#include "dcl/CHmDclEngine.h"
#include "lisp/HmLispInterpreter.h"

#include "ModalAnswer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives a test its own interpreter and folder, and collects what the interpreter prints so that
// error messages can be checked.
class LispDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_lisp.SetOutput([this](const QString& text) { m_output += text; });
    }

    // Returns the full path for use in a program. The file is closed when the function returns, so
    // load_dialog sees the whole text.
    QString Write(const char* name, const char* text)
    {
        const QString path = QDir(m_folder.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Returns the result of the program in its printed form, with strings in quotes, so a whole
    // list can be compared with one text. The evaluation status is not looked at; errors show up
    // in m_output.
    QString Run(const QString& program)
    {
        HmLisp::Value value;
        m_lisp.EvaluateText(program, value);
        return HmLisp::Prin1(value);
    }

    QTemporaryDir m_folder;
    HmLisp::Interpreter m_lisp;
    QString m_output;
};

// The action of "bad" fails on purpose: car needs a list and is given a number.
const char* const kForm = R"DCL(
form : dialog {
  label = "Form";
  : edit_box { key = "name"; label = "Name:"; }
  : list_box { key = "items"; }
  : button { key = "bad"; label = "Bad"; action = "(car 1)"; }
  ok_cancel;
}
)DCL";

// Runs the whole round trip: the program prepares the tiles, start_dialog waits while the callback
// plays the user, and the actions store what they saw in variables that the program returns at the
// end.
TEST_F(LispDialogTest, AProgramFillsTheListSetsATileAndReadsBackWhatTheUserTypedAndPicked)
{
    const QString path = Write("form.dcl", kForm);
    OrlixTest::ModalAnswer<CHmDclDialog> answer([](CHmDclDialog& window) {
        auto* edit = window.findChild<QLineEdit*>();
        // Shows that a set_tile made before start_dialog has reached the window.
        EXPECT_EQ(edit->text(), QStringLiteral("preset"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Typed here"));
        auto* list = window.findChild<QListWidget*>();
        // Row 2 is "blue", the third item the program added; tiles report the index, so both
        // $value and get_tile give "2".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            // An error in an action is reported and leaves the dialog open.
            if (button->text() == QLatin1String("Bad"))
                button->click();
        }
        // OK is pressed after "Bad", and it can work only if the failed action left the dialog
        // running.
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("OK"))
                button->click();
        }
    });
    // The path can stand in a LISP string as it is, because QDir joins with forward slashes and no
    // backslash needs escaping.
    const QString program = QStringLiteral(R"LSP(
(setq id (load_dialog "%1"))
(new_dialog "form" id)
(start_list "items") (add_list "red") (add_list "green") (add_list "blue") (end_list)
(set_tile "name" "preset")
(action_tile "items" "(setq heard (list $key $value $reason))")
(action_tile "accept" "(setq typed (get_tile \"name\") picked (get_tile \"items\")) (done_dialog 3)")
(setq status (start_dialog))
(unload_dialog id)
(list status typed picked heard (get_tile "name"))
)LSP").arg(path);
    // In order: the 3 given to done_dialog, the typed text, the picked index, the key, value and
    // reason of the list action, and nil because get_tile was called after the dialog had ended.
    EXPECT_EQ(Run(program), QStringLiteral("(3 \"Typed here\" \"2\" (\"items\" \"2\" 1) nil)"));
    EXPECT_TRUE(answer.Shown());
    EXPECT_TRUE(m_output.contains(QStringLiteral("; error: "))) << m_output.toStdString();
}

TEST_F(LispDialogTest, AFaultyFileIsReportedWithItsLineAndLoadDialogAnswersMinusOne)
{
    const QString bad = Write("bad.dcl", "d : dialog {\n  : edit_box {\n    key = \"a\"\n  }\n}\n");
    EXPECT_EQ(Run(QStringLiteral("(load_dialog \"%1\")").arg(bad)), QStringLiteral("-1"));
    EXPECT_TRUE(m_output.contains(QStringLiteral("bad.dcl\", line 3: \";\" was expected after the value of \"key\"")))
        << m_output.toStdString();
    // Cleared so that the next check can't be met by the message of the first load.
    m_output.clear();
    EXPECT_EQ(Run(QStringLiteral("(load_dialog \"%1\")").arg(QDir(m_folder.path()).filePath(QStringLiteral("none")))),
              QStringLiteral("-1"));
    EXPECT_TRUE(m_output.contains(QStringLiteral("not found"))) << m_output.toStdString();
    // Without an open dialog the tile functions answer nil.
    EXPECT_EQ(Run(QStringLiteral("(list (get_tile \"a\") (set_tile \"a\" \"b\") (new_dialog \"d\" 999))")),
              QStringLiteral("(nil nil nil)"));
}

// Engine dialogs can hold actions that call back into the interpreter that opened them, so they
// must not outlive it.
TEST_F(LispDialogTest, DialogsAnInterpreterOpenedEndWithItAndCallNothingLater)
{
    const QString path = Write("form.dcl", kForm);
    // Remembered instead of assuming a fixed number, since the engine is shared with other tests.
    const int before = CHmDclEngine::Instance().CurrentDialog();
    {
        // The inner block destroys this interpreter while its dialog is still open: start_dialog
        // and done_dialog are not called.
        HmLisp::Interpreter other;
        HmLisp::Value value;
        ASSERT_EQ(other.EvaluateText(QStringLiteral("(new_dialog \"form\" (load_dialog \"%1\"))").arg(path), value),
                  HmLisp::Interpreter::Status::Ok);
        ASSERT_TRUE(value);
        // Makes sure that a dialog was really open, or the last check would pass without proving
        // anything.
        EXPECT_NE(CHmDclEngine::Instance().CurrentDialog(), before);
    }
    EXPECT_EQ(CHmDclEngine::Instance().CurrentDialog(), before);
}

} // namespace
