// The dialog-language operations as a module calls them through the table:
// loading a file, opening a dialog, tiles and lists in both forms, buffers
// cut to their size, actions called back with the tile, and ERRNO left alone.
#include "AddOnTestSupport.h"

#include "dcl/CHmDclDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char* const kFile = R"DCL(
ask : dialog {
  label = "Ask";
  : edit_box { key = "name"; label = "Name:"; value = "start"; }
  : popup_list { key = "size"; }
  ok_cancel;
}
)DCL";

std::u16string W(const char* text)
{
    return QString::fromUtf8(text).toStdU16String();
}
const zeb_wchar* Z(const std::u16string& text)
{
    return reinterpret_cast<const zeb_wchar*>(text.c_str());
}
QString Q(const zeb_wchar* text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
}

// What the module's action heard, and the table it answers through.
struct Heard
{
    const ZebAddOnTable* table = nullptr;
    ZebApi api = nullptr;
    QString key;
    QString value;
    int reason = 0;
    int data = 0;
} g_heard;

void OnAccept(int dialog, const zeb_wchar* key, const zeb_wchar* value, int reason, int data)
{
    g_heard.key = Q(key);
    g_heard.value = Q(value);
    g_heard.reason = reason;
    g_heard.data = data;
    zeb_wchar typed[64];
    g_heard.table->GetTileW(g_heard.api, dialog, Z(W("name")), typed, 64);
    g_heard.value = Q(typed);
    g_heard.table->DoneDialog(g_heard.api, dialog, 5);
}

class AddOnDialogLanguage : public AddOnTest::Interface
{
protected:
    AddOnDialogLanguage() : Interface(u"ADDON_DCL_TESTS") {}
    void SetUp() override
    {
        Interface::SetUp();
        ASSERT_TRUE(folder.isValid());
        path = QDir(folder.path()).filePath(QStringLiteral("ask.dcl"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kFile);
    }
    QTemporaryDir folder;
    QString path;
};

TEST_F(AddOnDialogLanguage, TilesListsAndBuffersInBothFormsAndErrnoLeftAlone)
{
    int file = 0;
    const std::string narrowPath = path.toStdString();
    ASSERT_EQ(t.LoadDialogA(api, narrowPath.c_str(), &file), ZEB_RTNORM);
    database->setERRNO(7);
    int dialog = 0;
    // A name the file does not define is the engine's error.
    EXPECT_EQ(t.NewDialogW(api, Z(W("absent")), file, nullptr, &dialog), ZEB_RTERROR);
    ASSERT_EQ(t.NewDialogW(api, Z(W("ask")), file, nullptr, &dialog), ZEB_RTNORM);
    EXPECT_EQ(Errno(), 7);

    EXPECT_EQ(t.SetTileW(api, dialog, Z(W("name")), Z(W("Grace Hopper"))), ZEB_RTNORM);
    char cut[6];
    std::memset(cut, 'x', sizeof cut);
    EXPECT_EQ(t.GetTileA(api, dialog, "name", cut, 6), ZEB_RTNORM);
    EXPECT_STREQ(cut, "Grace");
    EXPECT_EQ(t.GetTileA(api, dialog, "name", cut, -1), ZEB_RTERROR);

    ASSERT_EQ(t.StartListA(api, dialog, "size", 3, 0), ZEB_RTNORM);
    EXPECT_EQ(t.AddListA(api, "small"), ZEB_RTNORM);
    EXPECT_EQ(t.AddListA(api, nullptr), ZEB_RTNORM);
    EXPECT_EQ(t.EndList(api), ZEB_RTNORM);
    zeb_wchar item[16];
    ASSERT_EQ(t.GetListStringW(api, dialog, Z(W("size")), item, 16, 0), ZEB_RTNORM);
    EXPECT_EQ(Q(item), QStringLiteral("small"));
    ASSERT_EQ(t.GetListStringW(api, dialog, Z(W("size")), item, 16, 1), ZEB_RTNORM);
    EXPECT_EQ(Q(item), QString());
    EXPECT_EQ(t.GetListStringW(api, dialog, Z(W("size")), item, 16, 2), ZEB_RTERROR);

    zeb_wchar attribute[16];
    ASSERT_EQ(t.GetAttrW(api, dialog, Z(W("name")), Z(W("label")), attribute, 16), ZEB_RTNORM);
    EXPECT_EQ(Q(attribute), QStringLiteral("Name:"));
    EXPECT_EQ(t.ModeTileA(api, dialog, "name", 1), ZEB_RTNORM);
    EXPECT_EQ(t.ModeTileA(api, dialog, "nothing", 1), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 7);

    // The program's window is not on the screen: nobody could answer the
    // dialog, so it ends unshown instead of waiting for ever.
    int status = -1;
    EXPECT_EQ(t.StartDialog(api, dialog, &status), ZEB_RTERROR);
    EXPECT_EQ(t.GetTileA(api, dialog, "name", cut, 6), ZEB_RTERROR);
    EXPECT_EQ(t.UnloadDialog(api, file), ZEB_RTNORM);
    EXPECT_EQ(t.UnloadDialog(api, file), ZEB_RTERROR);
}

TEST_F(AddOnDialogLanguage, TheModulesActionHearsTheTileAndEndsTheRunWithItsStatus)
{
    int file = 0;
    ASSERT_EQ(t.LoadDialogW(api, Z(path.toStdU16String()), &file), ZEB_RTNORM);
    int dialog = 0;
    ASSERT_EQ(t.NewDialogW(api, Z(W("ask")), file, nullptr, &dialog), ZEB_RTNORM);
    g_heard = Heard();
    g_heard.table = &t;
    g_heard.api = api;
    ASSERT_EQ(t.ActionTileW(api, dialog, Z(W("accept")), &OnAccept), ZEB_RTNORM);
    ASSERT_EQ(t.ClientDataTileW(api, dialog, Z(W("accept")), 42), ZEB_RTNORM);
    // Worked before the run: the test has no screen to run it on, and a
    // dialog its action ended needs none.
    CHmDclDialog* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<CHmDclDialog*>(widget); candidate && candidate->Handle() == dialog)
            window = candidate;
    }
    ASSERT_NE(window, nullptr);
    auto* edit = window->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Typed"));
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK"))
            button->click();
    }
    int status = -1;
    ASSERT_EQ(t.StartDialog(api, dialog, &status), ZEB_RTNORM);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(g_heard.key, QStringLiteral("accept"));
    EXPECT_EQ(g_heard.value, QStringLiteral("Typed"));
    EXPECT_EQ(g_heard.reason, 1);
    EXPECT_EQ(g_heard.data, 42);
    t.UnloadDialog(api, file);
}

} // namespace
