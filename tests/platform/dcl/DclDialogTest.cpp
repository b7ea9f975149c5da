/*
 * Writes a small dialog definition to disk, loads it into the shared engine, and checks how the
 * dialogs opened from it behave. Open returns a handle, the engine calls read or change tiles
 * through that handle, and StartDialog runs the dialog and ends the life of the handle. The engine
 * is a single instance that outlives a test, so a test that opens a dialog also brings it to its
 * end, and the fixture unloads the file afterwards. Where a user is needed, a ModalAnswer is set
 * up before StartDialog and acts on the window while that call is still running.
 */
#include "dcl/CHmDclEngine.h"

#include "ModalAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The raw string keeps the backslash and n of the lists as two characters, so it is the reader
// that turns them into line breaks: "one\ntwo\nthree" becomes three items. The tests rely on
// details here, such as "left" being chosen at the start and "items" having no value.
const char* const kDialogs = R"DCL(
form : dialog {
  label = "Form";
  : edit_box { key = "name"; label = "Name:"; edit_width = 20; value = "none"; }
  : list_box { key = "items"; list = "one\ntwo\nthree"; }
  : popup_list { key = "size"; list = "small\nlarge"; }
  : toggle { key = "keep"; label = "Keep"; }
  : radio_row { key = "side";
    : radio_button { key = "left"; label = "Left"; value = "1"; }
    : radio_button { key = "right"; label = "Right"; }
  }
  : slider { key = "level"; min_value = 0; max_value = 50; value = 5; }
  : image { key = "swatch"; width = 10; height = 3; }
  : text { key = "note"; label = "Note"; }
  : button { key = "more"; label = "More"; action = "(more)"; }
  ok_cancel;
}
)DCL";

// Gives a test a loaded form.dcl in a folder of its own; the folder is removed when the fixture is
// destroyed.
class DclDialogTest : public ::testing::Test
{
protected:
    // The assertions are fatal, so a test body does not run without a loaded file.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = QDir(m_folder.path()).filePath(QStringLiteral("form.dcl"));
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDialogs);
        // Closing flushes the buffered text to disk; LoadDialog opens the file by its path and
        // could otherwise find it empty.
        file.close();
        ASSERT_EQ(Engine().LoadDialog(m_path, m_file), CHmDclEngine::kOk);
    }
    // Runs even when SetUp failed; m_file is then whatever LoadDialog left, or 0 if it was not
    // reached.
    void TearDown() override { Engine().UnloadDialog(m_file); }

    static CHmDclEngine& Engine() { return CHmDclEngine::Instance(); }

    // Opens "form" without running it and returns its handle. The optional callback receives the
    // action text written in the definition together with the event. A failure is recorded with
    // EXPECT because the ASSERT macros can't be used in a function that returns a value; the test
    // then goes on with whatever handle it got.
    int Open(std::function<void(const QString&, const CHmDclEvent&)> texts = nullptr)
    {
        int dialog = 0;
        EXPECT_EQ(Engine().NewDialog(QStringLiteral("form"), m_file, nullptr, std::move(texts), dialog), CHmDclEngine::kOk);
        return dialog;
    }

    // Reads a tile's current value as text and names the key if the engine refuses, since many
    // calls share this one check.
    QString Tile(int dialog, const char* key)
    {
        QString value;
        EXPECT_EQ(Engine().GetTile(dialog, QString::fromLatin1(key), value), CHmDclEngine::kOk) << key;
        return value;
    }

    QTemporaryDir m_folder;
    QString m_path;
    int m_file = 0;
};

// Works on a dialog that is open but not yet run: values can be read and set before StartDialog.
TEST_F(DclDialogTest, TilesTakeAndGiveTheirValuesAsText)
{
    const int dialog = Open();
    struct Case
    {
        const char* key;
        const char* initial;
        const char* set;
    };
    // A list box without a value reads as empty, while the popup list starts at "0", its first
    // entry. A radio row's value is the key of its chosen button, so "side" starts as "left"
    // because that button has value "1". A text tile gives its label.
    const Case cases[] = {
        {"name", "none", "Ada"}, {"items", "", "2"},   {"size", "0", "1"},     {"keep", "0", "1"},
        {"side", "left", "right"}, {"right", "0", "1"}, {"level", "5", "42"}, {"note", "Note", "Changed"},
    };
    // The initial values are all read before the first one is set, because setting one tile can
    // change another, as "side" does with "right".
    for (const Case& c : cases)
        EXPECT_EQ(Tile(dialog, c.key), QString::fromLatin1(c.initial)) << c.key;
    for (const Case& c : cases) {
        // "right" follows from its radio row's value.
        if (QLatin1String(c.key) != QLatin1String("right")) {
            EXPECT_EQ(Engine().SetTile(dialog, QString::fromLatin1(c.key), QString::fromLatin1(c.set)), CHmDclEngine::kOk);
        }
    }
    // Setting "side" to "right" must also have turned the button "right" from "0" to "1", although
    // that tile was not set itself.
    for (const Case& c : cases)
        EXPECT_EQ(Tile(dialog, c.key), QString::fromLatin1(c.set)) << c.key;

    QString value;
    // GetAttr answers from the definition, and gives numbers as text too.
    EXPECT_EQ(Engine().GetAttr(dialog, QStringLiteral("name"), QStringLiteral("edit_width"), value), CHmDclEngine::kOk);
    EXPECT_EQ(value, QStringLiteral("20"));
    // An unknown key and an unknown handle give an error code that the caller can test.
    EXPECT_EQ(Engine().GetTile(dialog, QStringLiteral("nothing"), value), CHmDclEngine::kError);
    EXPECT_EQ(Engine().SetTile(dialog + 1000, QStringLiteral("name"), QStringLiteral("x")), CHmDclEngine::kError);
    // Ends the dialog before it runs, so StartDialog returns without waiting for a user. Status
    // starts at -1 to show that the 0 was really written by the call.
    Engine().TermDialog();
    int status = -1;
    EXPECT_EQ(Engine().StartDialog(dialog, status), CHmDclEngine::kOk);
    EXPECT_EQ(status, 0);
}

// The third argument of StartList picks the operation: 3 starts a new list, 2 appends, 1 replaces
// the item at the index in the fourth argument. AddList and EndList name no tile; they work on the
// list opened last.
TEST_F(DclDialogTest, ListsAreFilledAnewAppendedToAndChangedInPlace)
{
    const int dialog = Open();
    const QString items = QStringLiteral("items");
    // Drops "one", "two" and "three" from the definition; the list is then red, green.
    ASSERT_EQ(Engine().StartList(dialog, items, 3, 0), CHmDclEngine::kOk);
    Engine().AddList(QStringLiteral("red"));
    Engine().AddList(QStringLiteral("green"));
    Engine().EndList();
    // Appending leaves the two items in place: red, green, blue.
    ASSERT_EQ(Engine().StartList(dialog, items, 2, 0), CHmDclEngine::kOk);
    Engine().AddList(QStringLiteral("blue"));
    Engine().EndList();
    // Index 1 counts from zero, so "lime" takes the place of "green" and the length stays at
    // three.
    ASSERT_EQ(Engine().StartList(dialog, items, 1, 1), CHmDclEngine::kOk);
    Engine().AddList(QStringLiteral("lime"));
    Engine().EndList();
    QStringList seen;
    QString item;
    // The loop has no count to go by; it ends when GetListString refuses the index after the last
    // item, here 3.
    for (int i = 0; Engine().GetListString(dialog, items, i, item) == CHmDclEngine::kOk; ++i)
        seen << item;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("red"), QStringLiteral("lime"), QStringLiteral("blue")}));
    // A change past the end, an unknown operation or a tile without a list is refused.
    EXPECT_EQ(Engine().StartList(dialog, items, 1, 3), CHmDclEngine::kError);
    EXPECT_EQ(Engine().StartList(dialog, items, 7, 0), CHmDclEngine::kError);
    EXPECT_EQ(Engine().StartList(dialog, QStringLiteral("keep"), 3, 0), CHmDclEngine::kError);
    // EndList closed the last list and the refused StartList calls opened none, so there is
    // nothing to add to.
    EXPECT_EQ(Engine().AddList(QStringLiteral("lost")), CHmDclEngine::kError);

    int width = 0;
    int height = 0;
    // The definition says width = 10 and height = 3 in character units. The size returned is the
    // one used for drawing, so both numbers must be larger.
    ASSERT_EQ(Engine().DimensionsTile(dialog, QStringLiteral("swatch"), width, height), CHmDclEngine::kOk);
    EXPECT_GT(width, 10);
    EXPECT_GT(height, 3);
    // Drawing follows the same pattern as the lists: StartImage chooses the tile, the drawing
    // calls go to it, and after EndImage they are refused.
    ASSERT_EQ(Engine().StartImage(dialog, QStringLiteral("swatch")), CHmDclEngine::kOk);
    EXPECT_EQ(Engine().FillImage(0, 0, width, height, 1), CHmDclEngine::kOk);
    EXPECT_EQ(Engine().VectorImage(0, 0, width, height, 5), CHmDclEngine::kOk);
    EXPECT_EQ(Engine().EndImage(), CHmDclEngine::kOk);
    EXPECT_EQ(Engine().FillImage(0, 0, 1, 1, 1), CHmDclEngine::kError);
    // "name" is an edit box, and only an image can be drawn on here.
    EXPECT_EQ(Engine().StartImage(dialog, QStringLiteral("name")), CHmDclEngine::kError);
    // The dialog was not shown to a user, so it is ended and run once to release it from the
    // shared engine.
    Engine().TermDialog();
    int status = -1;
    Engine().StartDialog(dialog, status);
}

// Follows one full run: the user's input reaches the actions, and the "accept" action decides the
// status that StartDialog returns.
TEST_F(DclDialogTest, TheUserTypesPicksAndPressesOkAndTheActionsSeeWhatWasPicked)
{
    // Both callbacks below append to this list by reference, so it is declared before the dialog
    // opens and still exists when the run ends.
    QStringList told;
    const int dialog = Open([&](const QString& text, const CHmDclEvent& event) {
        told << QStringLiteral("%1 %2").arg(text, event.key);
    });
    QString typed;
    QString picked;
    // An action set by ActionTile gets the event itself. Clicking the second row gives value "1"
    // and reason 1, recorded as "items 1 1".
    Engine().ActionTile(dialog, QStringLiteral("items"), [&](const CHmDclEvent& event) {
        told << QStringLiteral("items %1 %2").arg(event.value).arg(event.reason);
    });
    // The tiles must be read here, while the dialog is still open; once StartDialog has returned,
    // the handle is no longer valid. With an action on "accept", the status is the 7 passed to
    // DoneDialog and not the 1 that OK gives by itself.
    Engine().ActionTile(dialog, QStringLiteral("accept"), [&](const CHmDclEvent& event) {
        Engine().GetTile(event.dialog, QStringLiteral("name"), typed);
        Engine().GetTile(event.dialog, QStringLiteral("items"), picked);
        Engine().DoneDialog(event.dialog, 7);
    });
    // Must exist before StartDialog, which does not return until the dialog has ended.
    OrlixTest::ModalAnswer<CHmDclDialog> answer([](CHmDclDialog& window) {
        auto* edit = window.findChild<QLineEdit*>();
        // Selects the initial "none" so that typing replaces it; otherwise the old text would stay
        // beside "Grace".
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Grace"));
        auto* list = window.findChild<QListWidget*>();
        // visualItemRect is in viewport coordinates, and the viewport is the widget that takes the
        // list's mouse clicks, so the click is sent there.
        const QRect row = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        // "More" is pressed before "OK", because the action behind OK ends the dialog.
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("More"))
                button->click();
        }
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("OK"))
                button->click();
        }
    });
    int status = -1;
    ASSERT_EQ(Engine().StartDialog(dialog, status), CHmDclEngine::kOk);
    EXPECT_TRUE(answer.Shown());
    EXPECT_EQ(status, 7);
    EXPECT_EQ(typed, QStringLiteral("Grace"));
    EXPECT_EQ(picked, QStringLiteral("1"));
    EXPECT_TRUE(told.contains(QStringLiteral("items 1 1"))) << told.join(QLatin1Char('|')).toStdString();
    // "more" has no ActionTile callback, so its action text from the definition went to the
    // callback given to Open, along with the key.
    EXPECT_TRUE(told.contains(QStringLiteral("(more) more"))) << told.join(QLatin1Char('|')).toStdString();
    // The run ended the dialog: its handle is gone.
    QString value;
    EXPECT_EQ(Engine().GetTile(dialog, QStringLiteral("name"), value), CHmDclEngine::kError);
}

// Guards the ownership of windows: Qt deletes a widget's children with it, so a new dialog
// parented to the one that just ended would disappear with it.
TEST_F(DclDialogTest, ADialogOpenedAgainRightAfterTheLastRunOutlivesTheEndedDialog)
{
    // The dialog that just ended can still be the active window when a
    // program opens the next one (a loop showing a dialog again): it is
    // held active here, as the window system may leave it for a while.
    const auto newest = [](CHmDclDialog* besides) -> CHmDclDialog* {
        // Searches the application's widgets, hidden ones included, because a dialog that was
        // opened but not run need not be visible. Finished dialogs and the one passed in are
        // skipped.
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* dialog = qobject_cast<CHmDclDialog*>(widget); dialog && dialog != besides && !dialog->Finished())
                return dialog;
        return nullptr;
    };
    const int first = Open();
    // A QPointer turns null when its object is deleted, which lets the checks below ask whether
    // each window still exists.
    QPointer<CHmDclDialog> ended = newest(nullptr);
    ASSERT_TRUE(ended);
    ended->show();
    ASSERT_EQ(Engine().DoneDialog(first, 0), CHmDclEngine::kOk);
    // Shown again after DoneDialog so that it can be made the active window when the next dialog
    // opens.
    ended->show();
    QApplication::setActiveWindow(ended);
    const int next = Open();
    QPointer<CHmDclDialog> again = newest(ended);
    ASSERT_TRUE(again);
    int status = -1;
    // Completes the first dialog while the second is already open.
    Engine().StartDialog(first, status);
    // deleteLater waits for an event loop, and none is running here; sending the deferred
    // deletions directly makes the outcome certain before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ended);
    ASSERT_TRUE(again) << "the next dialog went with the one that ended";
    EXPECT_EQ(Engine().DoneDialog(next, 0), CHmDclEngine::kOk);
    Engine().StartDialog(next, status);
}

// Opens a new dialog for each round, since a run uses up its handle. Escape must give 0 and the
// default button 1.
TEST_F(DclDialogTest, EscapeAndOkWithoutActionsEndTheRunWithZeroAndOne)
{
    for (const bool ok : {false, true}) {
        const int dialog = Open();
        OrlixTest::ModalAnswer<CHmDclDialog> answer([ok](CHmDclDialog& window) {
            // Enter in the list reaches the default button (an edit box
            // keeps it unless its tile has allow_accept).
            // The list takes the keyboard first: a button that held it
            // would take Enter for itself.
            if (ok) {
                QListWidget* list = window.findChild<QListWidget*>();
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Return);
            }
            else {
                QTest::keyClick(&window, Qt::Key_Escape);
            }
        });
        int status = -1;
        ASSERT_EQ(Engine().StartDialog(dialog, status), CHmDclEngine::kOk);
        EXPECT_EQ(status, ok ? 1 : 0);
    }
}

// Each call has one wrong argument beside valid ones: "absent" is looked up in the file that is
// loaded, and "form" exists but is asked for under a file handle that was not given out.
TEST_F(DclDialogTest, UnknownNamesAndHandlesAreRefused)
{
    int dialog = 0;
    EXPECT_EQ(Engine().NewDialog(QStringLiteral("absent"), m_file, nullptr, nullptr, dialog), CHmDclEngine::kError);
    // ok_cancel is a tile, not a dialog.
    EXPECT_EQ(Engine().NewDialog(QStringLiteral("ok_cancel"), m_file, nullptr, nullptr, dialog), CHmDclEngine::kError);
    EXPECT_EQ(Engine().NewDialog(QStringLiteral("form"), m_file + 99, nullptr, nullptr, dialog), CHmDclEngine::kError);
    int status = 0;
    EXPECT_EQ(Engine().StartDialog(12345, status), CHmDclEngine::kError);
    EXPECT_EQ(Engine().DoneDialog(12345, 1), CHmDclEngine::kError);
    EXPECT_EQ(Engine().UnloadDialog(m_file + 99), CHmDclEngine::kError);
}

} // namespace
