// The attributes that change how a dialog looks and answers: sizes fixed by
// a tile or by its cluster, alignment, bold text, hidden typing, Enter that
// ends the dialog only where allowed, list columns at tab stops, image
// proportions; values of the wrong kind refused with their line; slides
// drawn into image tiles; the tile of the running action asked for.
#include "dcl/CHmDclAttributes.h"
#include "dcl/CHmDclDialog.h"
#include "dcl/CHmDclEngine.h"
#include "dcl/CHmDclSlide.h"

#include "ModalAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The dialog text here is written to a temporary folder and loaded into the shared engine for each
// fixture test. Tests that look at widgets parse the file themselves and build a window outside
// the engine. Tests of behaviour take a handle from NewDialog, set actions or fill images, and
// then call StartDialog while a ModalAnswer plays the user. A separate table feeds single
// attributes to the parser and compares its messages. The tests find tiles by caption, row text,
// pixmap size or order, so changing this text can break several of them.
const char* const kDialog = R"DCL(
look : dialog {
  label = "Look";
  : row { key = "cluster"; children_fixed_width = true; children_fixed_height = true; children_alignment = right;
    : button { key = "inherits"; label = "Inherits"; }
    : button { key = "own"; label = "Own"; fixed_width = false; fixed_height = false; alignment = left; }
  }
  : button { key = "tall"; label = "Tall"; fixed_height = true; }
  : button { key = "plain"; label = "Plain"; }
  : text { key = "bold"; label = "Bold"; is_bold = true; }
  : text { key = "thin"; label = "Thin"; }
  : edit_box { key = "secret"; label = "Secret:"; password_char = "*"; }
  : edit_box { key = "quick"; label = "Quick:"; allow_accept = true; }
  : edit_box { key = "slow"; label = "Slow:"; }
  : list_box { key = "table"; tabs = "12"; list = "i\tW\nWWWWW\tW"; width = 40; }
  : popup_list { key = "menu"; tabs = "8 16"; list = "a\tb"; }
  : list_box { key = "pick"; allow_accept = true; list = "one\ntwo"; }
  : image { key = "wide"; width = 20; aspect_ratio = 2; }
  : image { key = "high"; height = 4; aspect_ratio = 0.5; }
  : image_button { key = "go"; width = 4; height = 2; allow_accept = true; }
  : image_button { key = "stay"; width = 4; height = 2; }
  ok_cancel;
}
)DCL";

// The engine is one instance for the whole process, so whatever a test leaves loaded or open is
// still there for the next one.
CHmDclEngine& Engine()
{
    return CHmDclEngine::Instance();
}

class DclAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a dialog
        // file that was not loaded.
        ASSERT_TRUE(m_folder.isValid());
        m_path = Write(QStringLiteral("look.dcl"), kDialog);
        ASSERT_EQ(Engine().LoadDialog(m_path, m_file), CHmDclEngine::kOk);
    }
    // Runs even when SetUp stopped early, in which case m_file may still hold its initial 0.
    void TearDown() override { Engine().UnloadDialog(m_file); }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = QDir(m_folder.path()).filePath(name);
        QFile file(path);
        // ASSERT cannot be used in a function that returns a value, so a failed open is recorded
        // and the function goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The QFile closes as it leaves scope, so the text is on disk before the caller opens the
        // path.
        return path;
    }

    // The dialog as widgets, outside the engine, to look at.
    std::unique_ptr<CHmDclDialog> Build()
    {
        // Reads the file a second time, apart from the copy the engine loaded, so the window takes
        // no part in the engine's dialogs and is destroyed with the returned pointer.
        CHmDclFile file;
        CHmDclError error;
        EXPECT_TRUE(HmDcl::ReadFile(m_path, file, error)) << error.Text().toStdString();
        auto window = std::make_unique<CHmDclDialog>(file.definitions.value(QStringLiteral("look")), 1, nullptr);
        return window;
    }

    // Gives the handle of a new dialog that is not running yet. Actions and images are set between
    // this call and StartDialog, and each test that opens a dialog also runs it to its end.
    int Open()
    {
        int dialog = 0;
        EXPECT_EQ(Engine().NewDialog(QStringLiteral("look"), m_file, nullptr, nullptr, dialog), CHmDclEngine::kOk);
        return dialog;
    }

    // GoogleTest makes a new fixture object for each test, so each has its own folder, removed
    // with the object.
    QTemporaryDir m_folder;
    QString m_path;
    // Set by LoadDialog, then needed by NewDialog to find the definition and by UnloadDialog to
    // release it.
    int m_file = 0;
};

// Searches children at any depth for the exact caption and gives the first match, or null.
QPushButton* Button(QWidget& window, const char* text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String(text))
            return button;
    }
    return nullptr;
}

// Finds a tile by its caption. A caption with a buddy leads to that buddy, so "Secret:" gives the
// edit field, while a plain text tile such as "Bold" gives the label itself.
QWidget* Labelled(QWidget& window, const char* caption)
{
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == QLatin1String(caption))
            return label->buddy() ? label->buddy() : label;
    }
    return nullptr;
}

TEST_F(DclAttributesTest, SizesAndAlignmentComeFromTheTileOrItsCluster)
{
    auto window = Build();
    struct Case
    {
        const char* button;
        QSizePolicy::Policy horizontal;
        QSizePolicy::Policy vertical;
        Qt::Alignment alignment;
    };
    // A fresh QPushButton shows what a button has when the file fixes nothing, so the table below
    // does not repeat Qt's defaults.
    const QSizePolicy::Policy free = QPushButton().sizePolicy().horizontalPolicy();
    const QSizePolicy::Policy freeHigh = QPushButton().sizePolicy().verticalPolicy();
    // "Inherits" takes all three settings from its cluster, "Own" overrides each of them, "Tall"
    // fixes its height alone and "Plain" sets nothing. An empty alignment means that the layout
    // item carries no flags.
    const Case cases[] = {
        {"Inherits", QSizePolicy::Fixed, QSizePolicy::Fixed, Qt::AlignRight},
        {"Own", free, freeHigh, Qt::AlignLeft},
        {"Tall", free, QSizePolicy::Fixed, {}},
        {"Plain", free, freeHigh, {}},
    };
    for (const Case& c : cases) {
        QPushButton* button = Button(*window, c.button);
        ASSERT_TRUE(button) << c.button;
        EXPECT_EQ(button->sizePolicy().horizontalPolicy(), c.horizontal) << c.button;
        EXPECT_EQ(button->sizePolicy().verticalPolicy(), c.vertical) << c.button;
        auto* layout = button->parentWidget()->layout();
        const int at = layout->indexOf(button);
        // indexOf answers -1 for a widget that is not directly in this layout, and itemAt would
        // then give null.
        ASSERT_GE(at, 0) << c.button;
        // Alignment belongs to the layout item, not to the button, so it is read there.
        EXPECT_EQ(layout->itemAt(at)->alignment(), c.alignment) << c.button;
    }
}

TEST_F(DclAttributesTest, BoldTextHiddenTypingAndImageProportions)
{
    auto window = Build();
    EXPECT_TRUE(Labelled(*window, "Bold")->font().bold());
    EXPECT_FALSE(Labelled(*window, "Thin")->font().bold());

    auto* secret = qobject_cast<QLineEdit*>(Labelled(*window, "Secret:"));
    auto* slow = qobject_cast<QLineEdit*>(Labelled(*window, "Slow:"));
    ASSERT_TRUE(secret && slow);
    QTest::keyClicks(secret, QStringLiteral("hush"));
    QTest::keyClicks(slow, QStringLiteral("open"));
    // text() keeps what was typed and displayText() holds what is drawn: "hush" stays "hush" but
    // shows as four stars. The field without password_char shows its text unchanged.
    EXPECT_EQ(secret->text(), QStringLiteral("hush"));
    EXPECT_EQ(secret->displayText(), QStringLiteral("****"));
    EXPECT_EQ(slow->displayText(), QStringLiteral("open"));

    // width / height is the ratio, whichever side the file gives.
    const int charWidth = window->fontMetrics().averageCharWidth();
    // Widths in the file count average character widths and heights count line spacings, both in
    // the window's font.
    const int lineHeight = window->fontMetrics().lineSpacing();
    struct Case
    {
        const char* key;
        int width;
        int height;
    };
    // The missing side is worked out in pixels, so it comes in the unit of the given one. "wide"
    // has 20 characters at ratio 2, so its height is 20 / 2 = 10 character widths; "high" has 4
    // lines at ratio 0.5, so its width is 4 * 0.5 = 2 line heights.
    const Case cases[] = {
        {"wide", 20 * charWidth, 10 * charWidth},
        {"high", 2 * lineHeight, 4 * lineHeight},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        ASSERT_TRUE(window->Dimensions(QString::fromLatin1(c.key), width, height)) << c.key;
        // One pixel of slack allows for rounding to whole pixels.
        EXPECT_NEAR(width, c.width, 1) << c.key;
        EXPECT_NEAR(height, c.height, 1) << c.key;
    }
}

// The columns of the rows of a list begin at the same place: the last inked
// pixel of each row, a "W" after a tab, lies at the same x.
TEST_F(DclAttributesTest, TabsLineUpTheColumnsOfAList)
{
    auto window = Build();
    // Showing the window lays it out, so the rows have their final places before they are measured
    // and grabbed.
    window->show();
    QListWidget* list = nullptr;
    for (QListWidget* candidate : window->findChildren<QListWidget*>()) {
        // "table" and "pick" both have two rows, but only the first has tabs in them.
        if (candidate->count() == 2 && candidate->item(0)->text().contains(QLatin1Char('\t')))
            list = candidate;
    }
    ASSERT_TRUE(list);
    EXPECT_TRUE(dynamic_cast<CHmDclTabDelegate*>(list->itemDelegate()));
    auto* combo = window->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    // The open list of a combo box is drawn by a view of its own, so the delegate is looked up on
    // that view.
    EXPECT_TRUE(dynamic_cast<CHmDclTabDelegate*>(combo->view()->itemDelegate()));

    const QImage shot = list->viewport()->grab().toImage();
    // Sampled near the lower right corner, away from the text, which begins at the left.
    const QColor background = shot.pixelColor(shot.width() - 2, shot.height() - 2);
    QList<int> ends;
    for (int row = 0; row < 2; ++row) {
        const QRect area = list->visualItemRect(list->item(row));
        // A row without ink keeps -1 and fails the comparison with the tab stop below.
        int last = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // Lightness runs from 0 to 255; a gap above 80 counts as ink, so faint smoothed
                // edges are passed over.
                if (qAbs(pixel.lightness() - background.lightness()) > 80)
                    last = qMax(last, x);
            }
        }
        ends << last;
    }
    const int stop = 12 * list->fontMetrics().averageCharWidth();
    // The last "W" begins at the stop of 12 characters, so its ink ends to the right of it. The
    // texts before the tab, "i" and "WWWWW", differ in width, so without a fixed stop the two ends
    // would lie apart.
    EXPECT_GT(ends[0], stop);
    EXPECT_NEAR(ends[0], ends[1], 1);
}

TEST_F(DclAttributesTest, EnterInAnEditBoxEndsTheDialogOnlyWhereTheTileAllowsIt)
{
    struct Case
    {
        const char* edit;
        bool ends;
    };
    for (const Case c : {Case{"Slow:", false}, Case{"Quick:", true}}) {
        // Each case needs a new dialog, since the one before has already ended.
        const int dialog = Open();
        bool stillOpen = false;
        // The answer has to be in place before StartDialog, which hands back its status once the
        // dialog has ended.
        OrlixTest::ModalAnswer<CHmDclDialog> answer([&](CHmDclDialog& window) {
            QTest::keyClick(Labelled(window, c.edit), Qt::Key_Return);
            stillOpen = !window.Finished();
            // Where Enter left the dialog open, Cancel ends it; otherwise StartDialog would go on
            // waiting.
            if (stillOpen)
                Button(window, "Cancel")->click();
        });
        int status = -1;
        ASSERT_EQ(Engine().StartDialog(dialog, status), CHmDclEngine::kOk);
        EXPECT_EQ(stillOpen, !c.ends) << c.edit;
        // 1 is the status of an accepted dialog and 0 that of a cancelled one; the initial -1 is
        // neither.
        EXPECT_EQ(status, c.ends ? 1 : 0) << c.edit;
    }
}

// The image buttons of the dialog, which have no text, in the file's order.
QList<QPushButton*> ImageButtons(QWidget& window)
{
    QList<QPushButton*> found;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        // "go" and "stay" have no label, so they come out as index 0 and 1, the numbers used by
        // the test below. Another button without a label placed before them would shift these.
        if (button->text().isEmpty())
            found << button;
    }
    return found;
}

TEST_F(DclAttributesTest, ADoubleClickInAListOrOnAnImageButtonEndsTheDialogOnlyWhereTheTileAllowsIt)
{
    struct Case
    {
        const char* key;
        const char* row; // the text of the row double-clicked; null for an image button
        int image;       // which image button
        bool ends;
    };
    const Case cases[] = {
        {"table", "i\tW", 0, false},
        {"pick", "two", 0, true},
        {"go", nullptr, 0, true},
        {"stay", nullptr, 1, false},
    };
    for (const Case& c : cases) {
        const int dialog = Open();
        // Collects each call of the action as "value:reason ". The action refers to this string,
        // so it has to outlive the run of the dialog.
        QString heard;
        Engine().ActionTile(dialog, QString::fromLatin1(c.key), [&](const CHmDclEvent& event) {
            heard += QStringLiteral("%1:%2 ").arg(event.value).arg(event.reason);
        });
        bool stillOpen = false;
        OrlixTest::ModalAnswer<CHmDclDialog> answer([&](CHmDclDialog& window) {
            if (!c.row) {
                // value() gives null instead of failing when the index is out of range.
                QPushButton* button = ImageButtons(window).value(c.image);
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
                QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(3, 3));
            }
            for (QListWidget* list : window.findChildren<QListWidget*>()) {
                if (!c.row)
                    break;
                const QList<QListWidgetItem*> rows = list->findItems(QString::fromLatin1(c.row), Qt::MatchExactly);
                // Each row text occurs in one list only, so the other list is skipped and the
                // double click reaches the tile named by the key.
                if (rows.isEmpty())
                    continue;
                const QPoint at = list->visualItemRect(rows[0]).center();
                // The press before the double click picks the row, as a real one does.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            }
            // Read before Cancel is clicked, because that click ends the dialog too.
            stillOpen = !window.Finished();
            if (stillOpen)
                Button(window, "Cancel")->click();
        });
        int status = -1;
        ASSERT_EQ(Engine().StartDialog(dialog, status), CHmDclEngine::kOk);
        EXPECT_EQ(stillOpen, !c.ends) << c.key;
        EXPECT_EQ(status, c.ends ? 1 : 0) << c.key;
        // Reason 4 is the double click. The action has to hear of it in all four cases, also where
        // the dialog stays open.
        EXPECT_TRUE(heard.contains(QStringLiteral(":4"))) << c.key << ": " << heard.toStdString();
    }
}

TEST(DclAttributeKinds, AValueOfTheWrongKindIsToldWithItsFileLineAndCause)
{
    struct Case
    {
        const char* attribute;
        const char* cause; // empty: the value is taken
    };
    // Quoted and bare values look alike in the messages, so x is refused for its missing quotes
    // although the message shows "x". True and false are taken in quotes and capitals too, tab
    // stops must rise, and an attribute the parser does not know, such as my_own, is taken as it
    // stands.
    const Case cases[] = {
        {"fixed_height = true;", ""},
        {"fixed_height = \"FALSE\";", ""},
        {"fixed_height = yes;", "the attribute \"fixed_height\" must be true or false, not \"yes\""},
        {"children_fixed_width = 1;", "the attribute \"children_fixed_width\" must be true or false, not \"1\""},
        {"allow_accept = maybe;", "the attribute \"allow_accept\" must be true or false, not \"maybe\""},
        {"is_bold = \"\";", "the attribute \"is_bold\" must be true or false, not \"\""},
        {"width = 12.5;", ""},
        {"width = wide;", "the attribute \"width\" must be a number from 0 to 1000, not \"wide\""},
        {"height = 100000;", "the attribute \"height\" must be a number from 0 to 1000, not \"100000\""},
        {"edit_width = -3;", "the attribute \"edit_width\" must be a number from 0 to 1000, not \"-3\""},
        {"aspect_ratio = 1.5.2;", "the attribute \"aspect_ratio\" must be a number from 0 to 100, not \"1.5.2\""},
        {"edit_limit = 2.5;", "the attribute \"edit_limit\" must be a whole number from -32767 to 32767, not \"2.5\""},
        {"children_alignment = middle;",
         "the attribute \"children_alignment\" must be left, right, centered, top or bottom, not \"middle\""},
        {"alignment = centered;", ""},
        {"layout = diagonal;", "the attribute \"layout\" must be horizontal or vertical, not \"diagonal\""},
        {"password_char = \"#\";", ""},
        {"password_char = \"**\";", "the attribute \"password_char\" must be one character in quotes, not \"**\""},
        {"password_char = x;", "the attribute \"password_char\" must be one character in quotes, not \"x\""},
        {"tabs = \"4 12 20\";", ""},
        {"tabs = \"12 4\";", "the attribute \"tabs\" must be rising numbers from 0 to 1000 in quotes, not \"12 4\""},
        {"tabs = \"4 x\";", "the attribute \"tabs\" must be rising numbers from 0 to 1000 in quotes, not \"4 x\""},
        {"color = dialog_line;", ""},
        {"color = 300;", "the attribute \"color\" must be a colour number from -15 to 256 or a colour name, not \"300\""},
        {"my_own = anything;", ""},
    };
    for (const Case& c : cases) {
        const QString text = QStringLiteral("d : dialog {\n  label = \"D\";\n  : edit_box { key = \"e\";\n    %1\n  }\n}\n")
                                 .arg(QString::fromLatin1(c.attribute));
        CHmDclFile file;
        CHmDclError error;
        const bool read = HmDcl::ReadText(text, QStringLiteral("kinds.dcl"), file, error);
        // An empty cause marks a value that must be read without an error, so there is no message
        // to compare.
        if (!*c.cause) {
            EXPECT_TRUE(read) << c.attribute << ": " << error.Text().toStdString();
            continue;
        }
        ASSERT_FALSE(read) << c.attribute;
        EXPECT_EQ(error.Text(), QStringLiteral("Dialog file \"kinds.dcl\", line 4: %1").arg(QString::fromLatin1(c.cause)))
            << c.attribute;
    }
}

// Slides: a picture drawn scaled and centred; faulty or missing slides
// answer an error with a message and leave the image alone.
TEST_F(DclAttributesTest, ASlideIsDrawnIntoTheImageAndAFaultySlideIsToldAndDrawsNothing)
{
    // The slide opens with a "#" line ahead of its header and is still taken, so comments may come
    // first.
    Write(QStringLiteral("flag.sld"), "# a red square on the left half, a blue line\nORLIX-SLIDE 1\nsize 20 10\n"
                                      "colour 1\nfill 0 0 10 0 10 10 0 10\ncolour 5\nline 10 5 20 5\n");
    struct Bad
    {
        const char* name;
        const char* text; // null: no such file
        const char* message;
    };
    // %1 stands for the temporary folder. A fault in one record is told with its line, while a
    // missing "size" belongs to no line and is told for the file alone. "nan" is refused although
    // many number readers would accept it.
    const Bad bad[] = {
        {"absent", nullptr, "Slide \"%1/absent\" not found."},
        {"plain.sld", "size 2 2\n", "Slide file \"%1/plain.sld\", line 1: the file is not a slide: it must begin with \"ORLIX-SLIDE 1\"."},
        {"short.sld", "ORLIX-SLIDE 1\nsize 2 2\nline 0 0 1\n", "Slide file \"%1/short.sld\", line 3: \"line\" takes two points, as x and y."},
        {"nosize.sld", "ORLIX-SLIDE 1\nline 0 0 1 1\n", "Slide file \"%1/nosize.sld\": the slide has no \"size\" line."},
        {"odd.sld", "ORLIX-SLIDE 1\nsize 2 2\ncircle 1 1 1\n", "Slide file \"%1/odd.sld\", line 3: unknown record \"circle\"."},
        {"nan.sld", "ORLIX-SLIDE 1\nsize nan 2\n", "Slide file \"%1/nan.sld\", line 2: \"size\" must be followed by numbers."},
    };
    for (const Bad& b : bad) {
        if (b.text)
            Write(QString::fromLatin1(b.name), b.text);
    }
    const int dialog = Open();
    int width = 0;
    int height = 0;
    ASSERT_EQ(Engine().DimensionsTile(dialog, QStringLiteral("wide"), width, height), CHmDclEngine::kOk);
    QString error;
    // StartImage has not been called yet, so there is no image to draw into and an error with a
    // message is due.
    EXPECT_EQ(Engine().SlideImage(0, 0, width, height, QStringLiteral("x"), &error), CHmDclEngine::kError);
    EXPECT_FALSE(error.isEmpty()) << "no image is being filled";
    // Drawing calls belong between StartImage and EndImage. The faulty slides and the good one
    // share this one pair, so the pixels checked at the end also show that the faulty ones left
    // the image usable.
    ASSERT_EQ(Engine().StartImage(dialog, QStringLiteral("wide")), CHmDclEngine::kOk);
    const QString folder = m_folder.path();
    for (const Bad& b : bad) {
        // Emptied each time, so a message from the slide before cannot pass for this one's.
        error.clear();
        EXPECT_EQ(Engine().SlideImage(0, 0, width, height, QDir(folder).filePath(QString::fromLatin1(b.name)), &error),
                  CHmDclEngine::kError)
            << b.name;
        EXPECT_EQ(error, QString::fromLatin1(b.message).arg(folder)) << b.name;
    }
    // ".sld" may be left out.
    EXPECT_EQ(Engine().SlideImage(0, 0, width, height, QDir(folder).filePath(QStringLiteral("flag"))), CHmDclEngine::kOk);
    EXPECT_EQ(Engine().EndImage(), CHmDclEngine::kOk);

    CHmDclDialog* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The engine hands out only a number, so the window is found among the top level widgets
        // by its handle.
        if (auto* found = qobject_cast<CHmDclDialog*>(top); found && found->Handle() == dialog)
            window = found;
    }
    ASSERT_TRUE(window);
    QLabel* picture = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // The pixmap size tells "wide" from the other image, which is higher than it is wide.
        if (label->pixmap().width() == width && label->pixmap().height() == height)
            picture = label;
    }
    ASSERT_TRUE(picture);
    const QImage image = picture->pixmap().toImage();
    // The slide is as wide as the image (20 by 10 into 2 by 1): its left
    // half red, the line blue across the middle of the right half.
    EXPECT_EQ(image.pixelColor(width / 4, height / 2), QColor(Qt::red));
    // Three quarters across is x = 15 of the slide's 20, on the line from (10,5) to (20,5). At a
    // quarter of the height the same column lies above that line and must not be blue.
    EXPECT_EQ(image.pixelColor(width * 3 / 4, height / 2), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(width * 3 / 4, height / 4), QColor(Qt::blue));
    // Nobody answers this dialog, so it is ended before StartDialog, whose status does not matter
    // here.
    Engine().TermDialog();
    int status = -1;
    Engine().StartDialog(dialog, status);
}

TEST_F(DclAttributesTest, TheRunningActionsTileIsToldByKeyAndAttributes)
{
    const int dialog = Open();
    QString key;
    QString tabs;
    // Starts with a text so that the empty result at the end shows GetAttrString cleared it for an
    // attribute the tile does not have.
    QString missing = QStringLiteral("unset");
    EXPECT_EQ(Engine().GetTileKey(dialog, key), CHmDclEngine::kError) << "outside an action";
    // The tile is known only while its action runs, so key and attributes are asked for in here
    // and compared after the dialog has ended.
    Engine().ActionTile(dialog, QStringLiteral("table"), [&](const CHmDclEvent& event) {
        Engine().GetTileKey(event.dialog, key);
        Engine().GetAttrString(event.dialog, QStringLiteral("tabs"), tabs);
        Engine().GetAttrString(event.dialog, QStringLiteral("no_such"), missing);
        Engine().DoneDialog(event.dialog, 3);
    });
    OrlixTest::ModalAnswer<CHmDclDialog> answer([](CHmDclDialog& window) {
        for (QListWidget* list : window.findChildren<QListWidget*>()) {
            // Clicking the second row of "table" sets off the action, which ends the dialog
            // itself; no button is needed.
            if (list->count() == 2 && list->item(0)->text().contains(QLatin1Char('\t')))
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        }
    });
    int status = -1;
    ASSERT_EQ(Engine().StartDialog(dialog, status), CHmDclEngine::kOk);
    // The number given to DoneDialog comes back as the status; 3 cannot be mistaken for accept or
    // cancel.
    EXPECT_EQ(status, 3);
    EXPECT_EQ(key, QStringLiteral("table"));
    EXPECT_EQ(tabs, QStringLiteral("12"));
    EXPECT_EQ(missing, QString());
}

} // namespace
