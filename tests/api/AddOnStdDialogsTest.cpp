// The program's dialogs as a module opens them through the table: the
// colour picker (its texts, an index or a true colour accepted, a cancel
// that answers -5002 and leaves the module's variable alone, a wrong text
// that keeps the dialog open), and bitmaps read from files through Qt's
// image readers. The dialogs run offscreen and are answered by keys.
#include "AddOnTestSupport.h"

#include "ui/dialogs/CHmQtColorPicker.h"
#include "api/ZebBitmaps.h"
#include "api/ZebImageTrackers.h"
#include "api/ZebStdDialogTable.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include <functional>
#include <string>

namespace {

// Calls the program's dialogs as a module does and answers them with keys. A table call does not
// return until its dialog closes, so the answer is queued first and runs inside the dialog's own
// event loop. Tests that answer a dialog therefore call WithoutMainWindow(), queue Type(),
// Cancel() or AnswerPicker(), and only then make the call. The colour parser is tested directly,
// and bitmaps and image trackers through the numbers they are given out by: valid once created,
// refused after release.
class AddOnStdDialogs : public AddOnTest::Interface
{
protected:
    AddOnStdDialogs() : Interface(u"ADDON_STD_DIALOGS_TESTS") {}

    // Once the picker is up, runs answer on it (typing, Return, Escape).
    static void AnswerPicker(std::function<void(CHmQtColorPicker&)> answer)
    {
        // A zero timer fires once an event loop runs, here the one the dialog starts. The answer
        // is captured by copy because this function has returned by then.
        QTimer::singleShot(0, [answer] {
            // Null while no modal widget is up, and also when the one that is up is not the
            // picker.
            auto* picker = dynamic_cast<CHmQtColorPicker*>(QApplication::activeModalWidget());
            if (!picker) {
                // Not up yet: look again.
                AnswerPicker(answer);
                return;
            }
            answer(*picker);
        });
    }
    static void Type(const QString& typed)
    {
        AnswerPicker([typed](CHmQtColorPicker& picker) {
            QLineEdit* edit = picker.ColorEdit();
            // The picker may open with a colour in its field; selecting it lets the typed keys
            // replace it. Otherwise a 2 typed beside a shown 5 would make a two-digit text.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    static void Cancel()
    {
        // Escape is sent to the field, as a user would press it there, and has to reach the dialog
        // and reject it.
        AnswerPicker([](CHmQtColorPicker& picker) { QTest::keyClick(picker.ColorEdit(), Qt::Key_Escape); });
    }
    // The dialogs are answered here, where no main window is shown: as in a
    // tool without one, they are shown all the same.
    void WithoutMainWindow() { application.frame = nullptr; }
    static std::u16string W(const QString& text) { return text.toStdU16String(); }
    // Points into the given string and is good only as long as that lives. Z(W(path)) inside a
    // call is fine, as the temporary lasts until the call is done; a pointer kept longer would
    // dangle. The cast relies on zeb_wchar being as wide as char16_t.
    static const zeb_wchar* Z(const std::u16string& text) { return reinterpret_cast<const zeb_wchar*>(text.c_str()); }
};

TEST(ColorPickerText, ReadsIndexesLogicalColoursAndTrueColoursWhereOffered)
{
    // As digits only 1 to 255 read. 0 and 256 are refused, although ByBlock and ByLayer give just
    // these indexes, so those two are reached by their words alone. Three numbers read only where
    // true colours are offered, each from 0 to 255, and still carry an index: 255,0,0 gives 1 and
    // 0,0,255 gives 5.
    const struct
    {
        const char* text;
        bool offerTrueColor;
        bool read;
        int index;
        bool trueColor;
    } cases[] = {
        {"ByLayer", false, true, 256, false}, {" bylayer ", false, true, 256, false},
        {"BYBLOCK", false, true, 0, false},   {"7", false, true, 7, false},
        {"255", false, true, 255, false},     {"0", false, false, 0, false},
        {"256", false, false, 0, false},      {"1000", false, false, 0, false},
        {"red", false, false, 0, false},      {"", false, false, 0, false},
        {"255,0,0", false, false, 0, false},  {"255,0,0", true, true, 1, true},
        {"0, 0 ,255", true, true, 5, true},   {"256,0,0", true, false, 0, false},
        {"1,2", true, false, 0, false},
    };
    for (const auto& c : cases) {
        CHmQtColorPicker::Choice choice;
        ASSERT_EQ(CHmQtColorPicker::Parse(QString::fromLatin1(c.text), c.offerTrueColor, choice), c.read) << c.text;
        if (!c.read)
            continue;
        EXPECT_EQ(choice.index, c.index) << c.text;
        EXPECT_EQ(choice.trueColor, c.trueColor) << c.text;
        CHmQtColorPicker::Choice again;
        // Text written by TextOf() must read back to the same index, or a colour shown in the
        // field and accepted untouched would change.
        EXPECT_TRUE(CHmQtColorPicker::Parse(CHmQtColorPicker::TextOf(choice), c.offerTrueColor, again)) << c.text;
        EXPECT_EQ(again.index, choice.index) << c.text;
    }
}

TEST_F(AddOnStdDialogs, TheColourDialogAnswersTheChosenIndexAndACancelWithMinus5001)
{
    WithoutMainWindow();
    const struct
    {
        const char* typed; // null: Escape
        int flags;
        int result;
        int index; // the module's variable afterwards, preset to -1
    } cases[] = {
        {"3", 0, ZEB_RTNORM, 3},
        {"ByLayer", 0, ZEB_RTNORM, 256},
        {"byblock", 0, ZEB_RTNORM, 0},
        // A true colour is accepted but has no index: the variable stays.
        {"255,0,0", 1, ZEB_RTNORM, -1},
        {"0,0,250", 1, ZEB_RTNORM, -1},
        {nullptr, 0, ZEB_RTERROR, -1},
        {nullptr, 1, ZEB_RTERROR, -1},
    };
    // The answer is queued before the call, since nothing after the call runs until the dialog has
    // closed.
    for (const auto& c : cases) {
        if (c.typed)
            Type(QString::fromLatin1(c.typed));
        else
            Cancel();
        // Not a colour index, so finding it again proves the call wrote nothing. Zero would not
        // do, because ByBlock answers 0.
        int index = -1;
        EXPECT_EQ(t.GetColorDialog(api, 0, 7, c.flags, &index), c.result) << (c.typed ? c.typed : "Escape");
        EXPECT_EQ(index, c.index) << (c.typed ? c.typed : "Escape");
    }
    // No answer is queued here: a missing variable must be refused before any dialog opens, or the
    // test would wait on it for good.
    EXPECT_EQ(t.GetColorDialog(api, 0, 7, 0, nullptr), ZEB_RTERROR);
}

TEST_F(AddOnStdDialogs, AColourTextThatNamesNoColourKeepsTheDialogOpenWithAMessage)
{
    WithoutMainWindow();
    // One queued answer holds the whole exchange, a refused text and then a good one, because each
    // key is handled before keyClick returns.
    AnswerPicker([](CHmQtColorPicker& picker) {
        // Typed without selecting first, yet the field must then read 300 alone, so a text the
        // picker opens with has to be selected already.
        QTest::keyClicks(picker.ColorEdit(), QStringLiteral("300"));
        QTest::keyClick(picker.ColorEdit(), Qt::Key_Return);
        // Still open, the text as typed, and told why.
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(picker.ColorEdit()->text(), QStringLiteral("300"));
        EXPECT_TRUE(picker.MessageLabel()->text().contains(QStringLiteral("1 to 255")));
        // A readable colour has to follow, as only closing the dialog lets the waiting call below
        // return.
        picker.ColorEdit()->setText(QStringLiteral("4"));
        QTest::keyClick(picker.ColorEdit(), Qt::Key_Return);
    });
    int index = -1;
    EXPECT_EQ(t.GetColorDialog(api, 0, 1, 0, &index), ZEB_RTNORM);
    EXPECT_EQ(index, 4);
}

TEST_F(AddOnStdDialogs, StandardDialogSixShowsTheModulesColourAndGivesTheChoiceBack)
{
    WithoutMainWindow();
    // Accepted as shown: the module's own colour comes back.
    AnswerPicker([](CHmQtColorPicker& picker) {
        EXPECT_EQ(picker.ColorEdit()->text(), QStringLiteral("5"));
        QTest::keyClick(picker.ColorEdit(), Qt::Key_Return);
    });
    // The variable goes both ways: its 5 is what the picker shows, and the choice is written back
    // into it.
    int colour = 5;
    EXPECT_EQ(t.DialogServiceOp6(api, &colour), ZEB_RTNORM);
    EXPECT_EQ(colour, 5);
    Type(QStringLiteral("2"));
    EXPECT_EQ(t.DialogServiceOp6(api, &colour), ZEB_RTNORM);
    EXPECT_EQ(colour, 2);
    Cancel();
    // A cancel has its own code here, where GetColorDialog answers ZEB_RTERROR, and the 2 chosen
    // before stays.
    EXPECT_EQ(t.DialogServiceOp6(api, &colour), ZEB_RTCAN);
    EXPECT_EQ(colour, 2);
    // Refused without a dialog, as no answer is waiting for one.
    EXPECT_EQ(t.DialogServiceOp6(api, nullptr), ZEB_RTERROR);
}

TEST_F(AddOnStdDialogs, ADialogNobodyCanAnswerEndsAsCancelledAndSaysSo)
{
    // The main window is not shown (and there is no screen): no dialog waits.
    int index = -1;
    // WithoutMainWindow() is left out on purpose: a main window that exists but is not shown is
    // what makes the dialogs end by themselves. Nothing is queued, so a dialog that opened would
    // hang the test.
    EXPECT_EQ(t.GetColorDialog(api, 0, 7, 0, &index), ZEB_RTERROR);
    EXPECT_EQ(index, -1);
    int colour = 3;
    EXPECT_EQ(t.DialogServiceOp6(api, &colour), ZEB_RTCAN);
    EXPECT_EQ(colour, 3);
    // Filled beforehand so that the clearing shows: a cancelled name dialog empties the text,
    // while the two colour calls leave their variables alone.
    zeb_wchar name[64] = {'k', 0};
    EXPECT_EQ(t.DialogServiceOp23(api, 0, Z(u"Pick"), name, 64), ZEB_RTCAN);
    EXPECT_EQ(name[0], 0);
    // Once for each of the three calls above, so none of them ends silently.
    EXPECT_EQ(frame->commandWindow.output.count(
                  QStringLiteral("The dialog cannot be shown without the program's window; it ends as cancelled.")),
              3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AddOnStdDialogs, BitmapsAreReadFromPngAndBmpFilesAndMissingOrBrokenOnesAreRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One colour throughout, so stretching the picture cannot change the pixels looked at below.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 10, 30));
    // The last row is PNG data under a .bmp name: the format has to be told from the content, not
    // from the file's ending.
    const struct
    {
        const char* name;
        const char* format;
    } readable[] = {{"red.png", "PNG"}, {"red.bmp", "BMP"}, {"named-wrongly.bmp", "PNG"}};
    for (const auto& r : readable) {
        const QString path = folder.filePath(QString::fromLatin1(r.name));
        ASSERT_TRUE(picture.save(path, r.format));
        uint64_t handle = 0;
        EXPECT_EQ(t.LoadBitmapW(api, Z(W(path)), &handle), ZEB_RTNORM) << r.name;
        // Stops the test on failure, since all that follows in this round works on the handle.
        ASSERT_NE(handle, 0u) << r.name;
        const QImage loaded = ZebBitmaps::Find(handle);
        EXPECT_EQ(loaded.size(), QSize(6, 4)) << r.name;
        EXPECT_EQ(QColor(loaded.pixel(2, 2)), QColor(200, 10, 30)) << r.name;
        // Painted stretched into pixels of another size, rows apart by the stride.
        std::vector<uint32_t> pixels(5 * 3, 0xFF000000u);
        // Four pixels wide and three high, in rows that lie five apart, so the fifth pixel of each
        // row is outside the picture.
        EXPECT_EQ(t.DrawBitmap(api, handle, pixels.data(), 4, 3, 5), ZEB_RTNORM) << r.name;
        // Row 1, column 2. The colour 200, 10, 30 is C8, 0A, 1E in hexadecimal, below a full alpha
        // byte.
        EXPECT_EQ(pixels[1 * 5 + 2], 0xFFC80A1Eu) << r.name;
        // Column 4 is the gap behind the four painted columns and keeps the value set beforehand;
        // a painter that ignored the stride would overwrite it.
        EXPECT_EQ(pixels[1 * 5 + 4], 0xFF000000u) << r.name;
        // A stride of 3 is shorter than the width of 4, so the rows would run into each other.
        EXPECT_EQ(t.DrawBitmap(api, handle, pixels.data(), 4, 3, 3), ZEB_RTERROR) << r.name;
        EXPECT_EQ(t.DrawBitmap(api, handle, nullptr, 4, 3, 5), ZEB_RTERROR) << r.name;
        // From here on the handle is dead: it finds no image, and releasing it again or drawing
        // with it is refused.
        EXPECT_EQ(t.ReleaseBitmap(api, handle), ZEB_RTNORM);
        EXPECT_TRUE(ZebBitmaps::Find(handle).isNull());
        EXPECT_EQ(t.ReleaseBitmap(api, handle), ZEB_RTERROR);
        EXPECT_EQ(t.DrawBitmap(api, handle, pixels.data(), 4, 3, 5), ZEB_RTERROR) << r.name;
    }
    uint64_t handle = 0;
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("narrow.png")), "PNG"));
    // The narrow variant takes the path as UTF-8, which matters as soon as the folder's name is
    // not plain ASCII.
    EXPECT_EQ(t.LoadBitmapA(api, folder.filePath(QStringLiteral("narrow.png")).toUtf8().constData(), &handle),
              ZEB_RTNORM);
    EXPECT_NE(handle, 0u);

    QFile broken(folder.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The bytes open with the PNG signature, so the file is taken for a PNG and fails only when
    // its content is read.
    broken.write("\x89PNG\r\n\x1a\n but then nothing of an image");
    broken.close();
    // A missing file, a broken one, a folder and an empty path are all refused in the same way.
    const QString refused[] = {folder.filePath(QStringLiteral("missing.png")), broken.fileName(), folder.path(),
                               QString()};
    for (const QString& path : refused) {
        // Preset so that a refusal which touched the caller's handle would show.
        uint64_t kept = 77;
        EXPECT_EQ(t.LoadBitmapW(api, Z(W(path)), &kept), ZEB_RTERROR) << path.toStdString();
        EXPECT_EQ(kept, 77u) << path.toStdString();
        // The text searched for ends at the colon, as the reason after it differs from case to
        // case.
        EXPECT_TRUE(frame->commandWindow.output.contains(QStringLiteral("The image \"%1\" cannot be loaded: ").arg(path)))
            << path.toStdString();
    }
    // The file itself is readable; only the missing place for the handle is refused.
    EXPECT_EQ(t.LoadBitmapW(api, Z(W(folder.filePath(QStringLiteral("narrow.png")))), nullptr), ZEB_RTERROR);
}

TEST_F(AddOnStdDialogs, ImageTrackersAreGivenOutByNumberAndRemovedOnce)
{
    // Paints nothing, because these calls only need a callback that is not null. Without one no
    // tracker is made and the number is 0.
    const ZebImageCallback paint = [](uint32_t*, int, int, int, double, double, double, double, int32_t) {};
    EXPECT_EQ(t.CreateImageTracker(api, 0, 0, 10, 10, 0, nullptr, 1), 0u);
    const uint64_t first = t.CreateImageTracker(api, 0, 0, 10, 10, 0, paint, 1);
    const uint64_t second = t.CreateImageTracker(api, 5, 5, 20, 20, 0, paint, 2);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(t.RemoveImageTracker(api, first), ZEB_RTNORM);
    EXPECT_EQ(t.RemoveImageTracker(api, first), ZEB_RTERROR);
    // A number that was never given out and needs more than 32 bits; cut down to 32 it would
    // become 0, so it has to be compared in full.
    EXPECT_EQ(t.RemoveImageTracker(api, uint64_t(1) << 40), ZEB_RTERROR);
    // Those the program itself made go only when removed.
    ZebImageTrackers::ForgetModule(nullptr);
    EXPECT_EQ(t.RemoveImageTracker(api, second), ZEB_RTNORM);
}

} // namespace
