// The dialog-language operations that ask about the tile of the running
// action and draw slides, as a module calls them through the table: the
// key and an attribute in both forms, buffers cut to their size, an error
// outside an action, and slides drawn or refused.
#include "AddOnTestSupport.h"

#include "dcl/CHmDclDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// The button's key has five characters and its label eight, both longer than the narrow buffers in
// Asked can hold, so the same dialog serves the full reads and the cut ones. The image tile is
// there for the slide calls.
const char* const kFile = R"DCL(
probe : dialog {
  label = "Probe";
  : image { key = "picture"; width = 10; height = 3; }
  : button { key = "probe"; label = "Probe it"; }
}
)DCL";

QString Q(const zeb_wchar* text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
}

// What the action asked, in both forms.
struct Asked
{
    const ZebAddOnTable* table = nullptr;
    ZebApi api = nullptr;
    QString key;
    QString label;
    char cutKey[4] = {};
    char cutLabel[6] = {};
    int negative = 0;
} g_asked;

// Runs inside the button's click, the moment at which the key and attribute queries have a tile to
// answer for. A plain function pointer carries no state, so the table and handle come from
// g_asked, and the answers go back there for the test to check once the run is over.
void OnProbe(int dialog, const zeb_wchar*, const zeb_wchar*, int, int)
{
    zeb_wchar text[32];
    const std::u16string label = u"label";
    g_asked.table->GetTileKeyW(g_asked.api, dialog, text, 32);
    g_asked.key = Q(text);
    g_asked.table->GetAttrStringW(g_asked.api, dialog, reinterpret_cast<const zeb_wchar*>(label.c_str()), text, 32);
    g_asked.label = Q(text);
    g_asked.table->GetTileKeyA(g_asked.api, dialog, g_asked.cutKey, sizeof g_asked.cutKey);
    g_asked.table->GetAttrStringA(g_asked.api, dialog, "label", g_asked.cutLabel, sizeof g_asked.cutLabel);
    // The refused call gets the buffer that was just filled. The test later expects "pro" in it,
    // so a negative size must also leave the buffer as it was.
    g_asked.negative = g_asked.table->GetTileKeyA(g_asked.api, dialog, g_asked.cutKey, -1);
    // The 6 given here is the status that StartDialog hands back to the test.
    g_asked.table->DoneDialog(g_asked.api, dialog, 6);
}

class AddOnDialogQueries : public AddOnTest::Interface
{
protected:
    AddOnDialogQueries() : Interface(u"ADDON_DCL_QUERIES") {}
    void SetUp() override
    {
        Interface::SetUp();
        ASSERT_TRUE(folder.isValid());
        path = QDir(folder.path()).filePath(QStringLiteral("probe.dcl"));
        // The file object is local, so it closes and flushes when SetUp returns, before a test
        // loads the dialog from that path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kFile);
    }
    QTemporaryDir folder;
    QString path;
};

TEST_F(AddOnDialogQueries, TheActionIsToldItsOwnTileAndSlidesAreDrawnOrRefused)
{
    int file = 0;
    ASSERT_EQ(t.LoadDialogA(api, path.toStdString().c_str(), &file), ZEB_RTNORM);
    int dialog = 0;
    ASSERT_EQ(t.NewDialogA(api, "probe", file, nullptr, &dialog), ZEB_RTNORM);
    char outside[8] = "x";
    EXPECT_EQ(t.GetTileKeyA(api, dialog, outside, 8), ZEB_RTERROR) << "no action runs";
    EXPECT_STREQ(outside, "");

    const QString slide = QDir(folder.path()).filePath(QStringLiteral("dot.sld"));
    QFile text(slide);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The fill lists the four corners of a square from 0,0 to 2,2, which covers the whole 2 by 2
    // size. The file is closed before the table reads it.
    text.write("ORLIX-SLIDE 1\nsize 2 2\ncolour 1\nfill 0 0 2 0 2 2 0 2\n");
    text.close();
    EXPECT_EQ(t.SlideImageA(api, 0, 0, 4, 4, slide.toStdString().c_str()), ZEB_RTERROR) << "no image is being filled";
    ASSERT_EQ(t.StartImageA(api, dialog, "picture"), ZEB_RTNORM);
    EXPECT_EQ(t.SlideImageA(api, 0, 0, 4, 4, slide.toStdString().c_str()), ZEB_RTNORM);
    // A slide that cannot be found and a null name are both errors, yet they leave the image open:
    // EndImage still succeeds after them.
    EXPECT_EQ(t.SlideImageA(api, 0, 0, 4, 4, "no-such-slide"), ZEB_RTERROR);
    EXPECT_EQ(t.SlideImageW(api, 0, 0, 4, 4, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.EndImage(api), ZEB_RTNORM);

    g_asked = Asked();
    g_asked.table = &t;
    g_asked.api = api;
    // A null action is accepted, and it does not block the registration that follows: the click
    // below reaches OnProbe.
    ASSERT_EQ(t.ActionTileA(api, dialog, "probe", nullptr), ZEB_RTNORM);
    ASSERT_EQ(t.ActionTileW(api, dialog, reinterpret_cast<const zeb_wchar*>(u"probe"), &OnProbe), ZEB_RTNORM);
    // Pressed before the run: the test has no screen to run it on, and a
    // dialog its action ended needs none.
    CHmDclDialog* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Other top-level widgets may exist in the test program, so the window is picked by its
        // class and by the handle NewDialogA returned.
        if (auto* candidate = qobject_cast<CHmDclDialog*>(widget); candidate && candidate->Handle() == dialog)
            window = candidate;
    }
    ASSERT_NE(window, nullptr);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Probe it"))
            button->click();
    }
    int status = -1;
    ASSERT_EQ(t.StartDialog(api, dialog, &status), ZEB_RTNORM);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(g_asked.key, QStringLiteral("probe"));
    EXPECT_EQ(g_asked.label, QStringLiteral("Probe it"));
    EXPECT_STREQ(g_asked.cutKey, "pro");
    // Six bytes leave room for five characters and the terminator, so "Probe it" is cut to
    // "Probe"; in the same way four bytes cut the key to "pro".
    EXPECT_STREQ(g_asked.cutLabel, "Probe");
    EXPECT_EQ(g_asked.negative, ZEB_RTERROR);
    t.UnloadDialog(api, file);
}

} // namespace
