// The layout tabs of a document window as the user meets them: the tabs in
// tab order, the requests choosing and the menu send, the rename dialog that
// renames the sheet itself (saved, read back by the other program's reader,
// undone), the move or copy dialog, the in-place editor and the password
// dialog.

#include "MainWindowTestSupport.h"
#include "SavedSheets.h"
#include "TestEnvironment.h"

#include "drawing/OdDbLayout.h"
#include "kernel/HmCommandExecution.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/dialogs/CHmDlgLayoutMoveCopy.h"
#include "ui/dialogs/CHmDlgLayoutRename.h"
#include "ui/dialogs/CHmDlgPassword.h"
#include "ui/layouttabs/CHmTabBar.h"
#include "ui/layouttabs/HmSheetControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "ModalAnswer.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetNames, ANewSheetTakesTheNumberAfterTheHighestLayoutOrSheet)
{
    // The highest number decides both the number and the word: Layout1 with Sheet4 gives Sheet5,
    // and at the tie of Layout5 with Sheet5 the word Sheet wins. A name without digits counts as
    // 0, so Sheet alone gives Sheet1, while no names at all give Sheet0. Text after the digits and
    // a blank before them are ignored (Layout 7x gives Layout8), and Plan takes no part. The last
    // case goes one past the largest 32-bit signed integer, so the number must be held in
    // something wider.
    const struct
    {
        QStringList names;
        const char* next;
    } cases[] = {
        {{"Sheet1", "Sheet2"}, "Sheet3"},
        {{"Layout1", "Layout2"}, "Layout3"},
        {{"Layout1", "Sheet4"}, "Sheet5"},
        {{"Layout5", "Sheet5"}, "Sheet6"},
        {{}, "Sheet0"},
        {{"Sheet"}, "Sheet1"},
        {{"Layout 7x", "Plan"}, "Layout8"},
        {{"Layout2147483647"}, "Layout2147483648"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(HmSheetControl::NextLayoutName(each.names), QString::fromLatin1(each.next)) << each.next;
}

TEST(SheetNames, TabTextsAreCutAndMadeUnique)
{
    // The lengths stand on both sides of the limit: 30 characters stay whole, while 31 already get
    // the dots although nothing is cut off them.
    const QString forty(40, QLatin1Char('a'));
    const QString thirtyOne(31, QLatin1Char('b'));
    const QString thirty(30, QLatin1Char('c'));
    // The first, fourth and fifth names share their first 31 characters and so would be cut to the
    // same text. Later ones get trailing blanks until they differ, one for the second and two for
    // the third, so the order of the list matters.
    const QStringList texts = HmSheetControl::TabTexts({forty, thirtyOne, thirty, forty + "x", forty + "y"});
    EXPECT_EQ(texts[0], forty.left(31) + "...");
    EXPECT_EQ(texts[1], thirtyOne + "...");
    EXPECT_EQ(texts[2], thirty);
    EXPECT_EQ(texts[3], forty.left(31) + "... ");
    EXPECT_EQ(texts[4], forty.left(31) + "...  ");
}

TEST(SheetNames, TheRenameDialogRefusesWhatASheetCannotBeCalled)
{
    const QString invalid = QStringLiteral("Invalid name.");
    const QString characters = QStringLiteral("The following characters are not valid in Sheet names: <>/\\\":;?*|,=`");
    const QString taken = QStringLiteral("Name already exists.");
    // The length limit is tested on both sides, 255 accepted and 256 refused. A blank in front of
    // a name is accepted, but a name of blanks alone counts as empty.
    const struct
    {
        QString typed;
        bool takenByAnother;
        // An empty text means that the name is accepted.
        QString refusal;
    } cases[] = {
        {QString(), false, invalid},
        {QStringLiteral("   "), false, invalid},
        {QString(256, QLatin1Char('x')), false, invalid},
        {QString(255, QLatin1Char('x')), false, QString()},
        {QStringLiteral(" Sheet 7"), false, QString()},
        {QStringLiteral("A:B"), false, characters},
        {QStringLiteral("A`B"), false, characters},
        {QStringLiteral("A<B"), false, characters},
        {QStringLiteral("Layout2"), true, taken},
        {QStringLiteral("Layout1"), true, QString()},
    };
    // The sheet's present name is Layout1 in every case. That is why the last case passes although
    // the name is reported as taken: keeping the present name is no clash.
    for (const auto& each : cases)
        EXPECT_EQ(CHmDlgLayoutRename::CheckName(each.typed, QStringLiteral("Layout1"), each.takenByAnother), each.refusal)
            << each.typed.toStdString();
}

// Keeps the sheet-control requests (as their texts, with the drawing they were
// sent to) and runs every other request.
class SheetRequests : public CHmCommandExecutor
{
public:
    // Takes the place of the current executor for the lifetime of the object and the destructor
    // puts the former one back, so a request counts as recorded only while a local SheetRequests
    // is in scope.
    SheetRequests() : m_next(GetHmCommandExecutor()) { SetHmCommandExecutor(this); }
    ~SheetRequests() override { SetHmCommandExecutor(m_next); }

    // Sorts the request's chain into cancels and texts. A sheet-control request is recorded and
    // ends here with a null result; other requests go on to the former executor, so creating a
    // document and similar work still run.
    OdResBufPtr ExecuteResBufList(bool commandParser, CHmDocument* document,
                                  const CHmSystemServices::CHmExpressionParserData* options, OdResBuf* request) override
    {
        QStringList texts;
        int cancels = 0;
        for (OdResBuf* item = request; item; item = item->next()) {
            if (item->restype() == OdResBuf::kRtCancel)
                ++cancels;
            else
                texts << item->getString().qString();
        }
        // The cancels are counted apart from the texts, so the command name is the first text even
        // though cancels stand in the same chain. Their position is not checked, only that there
        // are two.
        if (!texts.isEmpty() && texts.first() == QLatin1String("_.SHEET_CONTROL")) {
            EXPECT_EQ(cancels, 2);
            EXPECT_TRUE(options && options->ignoreWhiteSpace);
            // The command name is dropped, so a record starts with the option, as in _DELETE,
            // Layout1.
            sent.push_back({document, texts.mid(1)});
            return OdResBufPtr();
        }
        return m_next ? m_next->ExecuteResBufList(commandParser, document, options, request) : OdResBufPtr();
    }

    // In the order of sending; the document is the one the request was addressed to, which need
    // not be the active one.
    std::vector<std::pair<CHmDocument*, QStringList>> sent;

private:
    // Borrowed, not owned, and possibly null, in which case forwarded requests give a null result.
    CHmCommandExecutor* m_next;
};

class LayoutTabs : public UiTest::MainWindowWithDrawing
{
protected:
    // The main window can hold several bars once a second drawing is open, so the bar is picked by
    // its document and not by which window is active. Gives null when no bar belongs to the
    // document.
    CHmTabBar* BarOf(CHmDocument* of) const
    {
        for (CHmTabBar* bar : mainWindow->findChildren<CHmTabBar*>())
            if (bar->GetDocument() == of)
                return bar;
        return nullptr;
    }
    CHmTabBar* Bar() const { return BarOf(document); }
    QStringList Texts() const
    {
        QStringList texts;
        for (int i = 0; i < Bar()->count(); ++i)
            texts << Bar()->tabText(i);
        return texts;
    }
    // Gives a null pointer for a name no layout has; the rename test relies on that to see that
    // the old name is gone. A layout opened for writing is held as long as the returned pointer
    // lives.
    OdDbLayoutPtr Layout(const char* name, OdDb::OpenMode mode = OdDb::kForRead) const
    {
        return OdDbLayout::cast(database->findLayoutNamed(OdString(QString::fromLatin1(name))).openObject(mode));
    }
    // Writes straight to the layout without a request, so nothing appears among the recorded ones.
    // The pointer is a temporary and lets go of the layout at the end of the statement.
    void SetTabOrder(const char* name, int order) { Layout(name, OdDb::kForWrite)->setTabOrder(order); }
    // The window's own refresh, as after a command.
    void Refresh() { dynamic_cast<CHmDocumentWindowImpl*>(Bar()->parentWidget())->UpdateTitle(); }
    void RightClick(int tab)
    {
        // A negative tab stands for a click beside the tabs: a point five pixels left of the bar,
        // which lies in no tab.
        const QPoint at = tab < 0 ? QPoint(-5, 2) : Bar()->tabRect(tab).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Bar()->mapToGlobal(at));
        // Delivered at once and not queued, so the menu can be read as soon as this returns.
        QCoreApplication::sendEvent(Bar(), &event);
    }
    // Matches the whole text, dots included. Null means that the menu has no such entry, which is
    // a different result from a disabled entry.
    static QAction* Item(QMenu* menu, const char* text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(text))
                return action;
        return nullptr;
    }
    // Answers the next modal window with its default or given button and keeps its text.
    void Answer(QMessageBox::StandardButton button = QMessageBox::Ok)
    {
        // Must be set up before the step that opens the box, because that step does not return
        // until the box is closed. It is kept in a member so that it outlives this function and is
        // still there when the box appears.
        answer = std::make_unique<OrlixTest::ModalAnswer<QMessageBox>>([this, button](QMessageBox& box) {
            answered << box.text();
            box.button(button)->click();
        });
    }

    // The texts of the boxes in the order they were shown.
    QStringList answered;
    std::unique_ptr<OrlixTest::ModalAnswer<QMessageBox>> answer;
};

TEST_F(LayoutTabs, TheWindowShowsTheSheetsInTabOrderWithTheCurrentOneChosenAndSendsNothing)
{
    // In place before the refresh, so that a request sent merely by filling the bar or choosing
    // its current tab would be caught.
    SheetRequests requests;
    // The two sheets swap places, so an order taken from the names or from creation would give a
    // different row.
    SetTabOrder("Layout1", 2);
    SetTabOrder("Layout2", 1);
    database->setCurrentLayout(OdString(u"Layout1"));
    Refresh();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Texts(), (QStringList{"Model", "Layout2", "Layout1"}));
    EXPECT_EQ(Bar()->currentIndex(), 2);
    EXPECT_TRUE(requests.sent.empty());
}

TEST_F(LayoutTabs, ChoosingATabActivatesItsSheetAndRemembersThePreviousSheet)
{
    Refresh();
    SheetRequests requests;
    Bar()->setCurrentIndex(1);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].second, (QStringList{"_ACTIVATE", "Layout1"}));
    EXPECT_TRUE(Bar()->GetPreviousLayout().isNull()) << "leaving the model layout keeps the previous sheet";
    // The request above was only recorded, so the database still has the model as its current
    // layout. Layout1 is made current by hand, and the next choice then leaves a real sheet.
    database->setCurrentLayout(OdString(u"Layout1"));
    Bar()->setCurrentIndex(2);
    EXPECT_EQ(HmSheetControl::LayoutName(Bar()->GetPreviousLayout()), QStringLiteral("Layout1"));
}

TEST_F(LayoutTabs, TheMenuActsOnTheSheetItWasOpenedOnEvenWhenTheTabsChangeMeanwhile)
{
    Refresh();
    SheetRequests requests;
    // A click that hits no tab is taken as one on tab 0, the model tab.
    RightClick(-1);
    EXPECT_EQ(Bar()->GetClickedTab(), 0);
    RightClick(0);
    ASSERT_NE(Bar()->GetLastContextMenu(), nullptr);
    EXPECT_FALSE(Item(Bar()->GetLastContextMenu(), "Delete")->isEnabled());
    EXPECT_FALSE(Item(Bar()->GetLastContextMenu(), "Rename")->isEnabled());
    EXPECT_EQ(Item(Bar()->GetLastContextMenu(), "Activate Model Tab"), nullptr);
    Bar()->GetLastContextMenu()->close();

    // Tab 1 is Layout1 while the model is still the current tab, so the entries that work on the
    // current sheet are off.
    RightClick(1);
    QMenu* menu = Bar()->GetLastContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Item(menu, "Delete")->isEnabled());
    EXPECT_FALSE(Item(menu, "Print Preview...")->isEnabled()) << "not the current tab";
    EXPECT_FALSE(Item(menu, "Print...")->isEnabled()) << "not the current tab";
    EXPECT_FALSE(Item(menu, "Page Layout Manager...")->isEnabled()) << "not the current tab";
    EXPECT_EQ(Item(menu, "Print Configuration Manager..."), nullptr) << "nothing here keeps print configurations";
    // A command reorders the sheets while the menu is up.
    SetTabOrder("Layout1", 2);
    // Tab 1 is now Layout2. A menu that remembered the index of its tab would delete Layout2 from
    // here on; the request expected below still names Layout1.
    SetTabOrder("Layout2", 1);
    Refresh();
    ASSERT_EQ(Texts()[1], QStringLiteral("Layout2"));
    // The entries run once the menu is done with the click: the queued call
    // to the bar.
    const auto pick = [&] {
        // Triggering only queues the work. The question and the request come when the queued call
        // is delivered, and here just the calls waiting for the bar are delivered.
        Item(menu, "Delete")->trigger();
        EXPECT_TRUE(requests.sent.empty()) << "sent while the menu handles the click";
        QCoreApplication::sendPostedEvents(Bar(), QEvent::MetaCall);
    };
    Answer(QMessageBox::Cancel);
    pick();
    EXPECT_TRUE(requests.sent.empty()) << "Cancel sends nothing";
    Answer(QMessageBox::Ok);
    pick();
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].second, (QStringList{"_DELETE", "Layout1"}));
    EXPECT_EQ(answered.last(), QStringLiteral("This action will permanently delete sheet: Layout1. Do you want to continue?"));
    menu->close();

    // The deletion was recorded but not run, so Layout1 and Layout2 both still exist and the next
    // free name is Layout3.
    Bar()->OnNewLayout();
    EXPECT_EQ(requests.sent.back().second, (QStringList{"_NEW", "Layout3"}));
}

TEST_F(LayoutTabs, RenamingFromTheDialogRenamesTheSheetOnceClearingItsPrintConfigurationFirst)
{
    Refresh();
    // Without a named print configuration there would be nothing for the check box to keep or
    // clear.
    Layout("Layout1", OdDb::kForWrite)->setPlotSettingsName(OdString(u"Plotter A"));
    {
        CHmDlgLayoutRename dialog(document, database->findLayoutNamed(OdString(u"Layout1")), nullptr);
        EXPECT_FALSE(dialog.CopyPrintConfiguration()->isHidden());
        dialog.SetName(QStringLiteral("Layout2"));
        // The box is modal, so its answer has to be ready before the name is confirmed on the next
        // line.
        Answer();
        dialog.on_buttonBox_accepted();
        EXPECT_EQ(answered.value(0), QStringLiteral("Name already exists."));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetName(), QStringLiteral("Layout2")) << "the text stays as typed";

        // Unchecked, the rename also empties the sheet's print configuration name.
        dialog.CopyPrintConfiguration()->setChecked(false);
        // The blank in front is typed on purpose: the sheet is found below as Sheet 7, without it.
        dialog.SetName(QStringLiteral(" Sheet 7"));
        dialog.on_buttonBox_accepted();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    ASSERT_FALSE(Layout("Sheet 7").isNull());
    EXPECT_TRUE(Layout("Layout1").isNull());
    EXPECT_TRUE(Layout("Sheet 7")->getPlotSettingsName().isEmpty());
    Refresh();
    // The renamed sheet keeps its place in front of Layout2.
    EXPECT_EQ(Texts(), (QStringList{"Model", "Sheet 7", "Layout2"}));

    // The other program's reader sees the new name in the saved drawing.
    const QString saved = SavedLayoutsInTabOrder(database, QStringLiteral("renamed"));
    // An empty result means that no reader is installed; the comparison is then left out and the
    // test goes on.
    if (!saved.isEmpty()) {
        EXPECT_EQ(saved, QStringLiteral("Model|Sheet 7|Layout2"));
    }

    // One undo step takes back the name and the configuration.
    database->undo();
    ASSERT_FALSE(Layout("Layout1").isNull());
    EXPECT_EQ(Layout("Layout1")->getPlotSettingsName().qString(), QStringLiteral("Plotter A"));
}

TEST_F(LayoutTabs, TheMoveOrCopyDialogSendsToItsOwnDrawingWhicheverIsActive)
{
    Refresh();
    const OdDbObjectId layout1 = database->findLayoutNamed(OdString(u"Layout1"));
    // Takes the first copy name, so the copies below have to be called Layout1(2).
    database->createLayout(OdString(u"Layout1(1)"));
    CHmString name;
    CHmString error;
    CHmDocument* other = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(other, nullptr);
    Settle();
    ASSERT_EQ(manager->GetCurrentDocument(), other);
    SheetRequests requests;
    CHmDlgLayoutMoveCopy dialog(document, layout1, nullptr);
    // Three sheets and the entry for the end; the model layout is not offered.
    ASSERT_EQ(dialog.List()->count(), 4);
    EXPECT_EQ(dialog.List()->item(3)->text(), QStringLiteral("(move to end)"));
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    // A row r stands for place r + 1. Moving Layout1 from place 1 shifts the sheets behind it
    // forward, so a later target loses one: row 2 gives 3 - 1 = 2 and row 3 gives 4 - 1 = 3. A
    // copy leaves no gap, so row 3 stays 4.
    const struct
    {
        int row;
        bool copy;
        QStringList sent;
    } cases[] = {
        {0, false, {"_TABORDER", "Layout1", "1"}},
        // Before Layout3, once Layout1 has left its place: the second place.
        {2, false, {"_TABORDER", "Layout1", "2"}},
        {3, false, {"_TABORDER", "Layout1", "3"}},
        {3, true, {"_COPY", "Layout1", "Layout1(2)", "4"}},
        {0, true, {"_COPY", "Layout1", "Layout1(2)", "1"}},
    };
    // The requests are only recorded, so each case starts from the same order and one dialog can
    // serve them all.
    for (const auto& each : cases) {
        dialog.List()->setCurrentRow(each.row);
        each.copy ? dialog.CopySheet() : dialog.MoveSheet();
        ASSERT_FALSE(requests.sent.empty());
        EXPECT_EQ(requests.sent.back().first, document);
        EXPECT_EQ(requests.sent.back().second, each.sent) << each.row;
    }
}

TEST_F(LayoutTabs, TheInPlaceEditorAsksToRenameTheSheetOfItsOwnDrawing)
{
    Refresh();
    // The editor is driven by real mouse and key events, for which the window is shown first.
    mainWindow->show();
    SheetRequests requests;
    QTest::mouseDClick(Bar(), Qt::LeftButton, Qt::NoModifier, Bar()->tabRect(0).center());
    EXPECT_EQ(Bar()->findChild<QLineEdit*>(), nullptr) << "the model tab is not renamed";
    QTest::mouseDClick(Bar(), Qt::LeftButton, Qt::NoModifier, Bar()->tabRect(1).center());
    auto* editor = Bar()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The test selects nothing beforehand, yet the old name is gone afterwards: the first key
    // typed replaces it.
    QTest::keyClicks(editor, QString(35, QLatin1Char('n')));
    EXPECT_EQ(Bar()->tabText(1), QString(30, QLatin1Char('n'))) << "the tab follows up to 30 characters";
    QTest::keyClick(editor, Qt::Key_Return);
    // The request carries all 35 characters; the limit of 30 concerns only the text on the tab.
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].second, (QStringList{"_RENAME", "Layout1", QString(35, QLatin1Char('n'))}));
}

TEST(PasswordDialog, GivesTheTypedPasswordOnceAndKeepsItNowhere)
{
    CHmDlgPassword dialog(QStringLiteral("/tmp/secret.dxf"), nullptr);
    EXPECT_EQ(dialog.DrawingNameLabel()->text(), QStringLiteral("/tmp/secret.dxf"));
    EXPECT_EQ(dialog.PasswordField()->echoMode(), QLineEdit::Password);
    dialog.PasswordField()->setText(QStringLiteral("MiXed"));
    // Taking the password keeps its upper and lower case and empties the field, so a second call
    // would find nothing.
    EXPECT_EQ(dialog.TakePassword(), QStringLiteral("MiXed"));
    EXPECT_TRUE(dialog.PasswordField()->text().isEmpty());

    // Both ways of closing, with the same text typed. The caller's string is replaced only on
    // accepting; after a rejection it still holds what it had before.
    for (const bool ok : {true, false}) {
        QString password = QStringLiteral("before");
        const OrlixTest::ModalAnswer<CHmDlgPassword> answer([ok](CHmDlgPassword& shown) {
            shown.PasswordField()->setText(QStringLiteral("typed"));
            ok ? shown.accept() : shown.reject();
        });
        EXPECT_EQ(HmAskDrawingPassword(QStringLiteral("a.dxf"), nullptr, password), ok);
        EXPECT_EQ(password, ok ? QStringLiteral("typed") : QStringLiteral("before"));
    }
}

} // namespace
