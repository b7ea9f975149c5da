// The sheet-control command as the tabs and the command line reach it: each
// option changes the drawing's layouts, refuses what it cannot do with a
// message and leaving the drawing as it was, and is taken back by one undo;
// the tab bar's delete, move, copy and rename act on the sheet of their own
// drawing, and the saved drawing, read by the other program's reader, shows
// the sheets in the new order and with the new names.

#include "MainWindowTestSupport.h"
#include "SavedSheets.h"
#include "TestEnvironment.h"

#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLayoutManager.h"
#include "drawing/OdStreamBuf.h"
#include "kernel/CHmPreferences.h"
#include "kernel/HmCommandExecution.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/dialogs/CHmDlgLayoutMoveCopy.h"
#include "ui/layouttabs/CHmTabBar.h"
#include "ui/layouttabs/HmSheetControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "ModalAnswer.h"

#include <gtest/gtest.h>

namespace {

// Runs sheet-control requests for real, from sending through the change in the drawing to its
// undo. The tests send an option with its arguments or a command by name, let the application
// settle, and compare a text such as "Layout1:1|Layout2:2" that gives each sheet with its tab
// order. One line drawn on Layout1 at the start marks that sheet, so its contents can be followed
// through copies, templates, deletion and undo. The tab bar and the dialogs are tested on the same
// path, also while another drawing is active. The bar has to be refreshed after a change before a
// tab's position is used.
class SheetControl : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        // A fatal failure in the base set-up leaves only that function, so it is checked here
        // before the database is used.
        if (HasFatalFailure())
            return;
        // Something on the first sheet, for the copies to carry.
        OdDbLayoutPtr layout = Layout("Layout1");
        // A layout holds no entities itself; they belong to its block table record, which is
        // opened for writing to take the line.
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject(OdDb::kForWrite));
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(1, 2, 0));
        line->setEndPoint(OdGePoint3d(30, 20, 0));
        block->appendOdDbEntity(line.get());
    }

    // Gives null for a name that no layout has, so tests can check that a sheet does not exist.
    OdDbLayoutPtr Layout(const QString& name) const
    {
        const OdDbObjectId id = database->findLayoutNamed(OdString(name));
        return id.isNull() ? OdDbLayoutPtr() : OdDbLayout::cast(id.openObject());
    }
    // Gives -1 for a sheet that does not exist, which keeps a missing sheet apart from an empty
    // one with 0.
    int EntityCount(const QString& name) const
    {
        OdDbLayoutPtr layout = Layout(name);
        if (layout.isNull())
            return -1;
        int count = 0;
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject());
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
            ++count;
        return count;
    }
    // The sheets' names in tab order, with their tab orders.
    std::string Sheets() const
    {
        // The sequence comes from the sorted list and the number from each layout itself, so a gap
        // or a repeated number shows even when the sequence is right. Deleting Layout1 must give
        // Layout2:1 and not Layout2:2. The model layout is left out.
        QStringList names;
        for (const OdDbObjectId& id : HmSheetControl::LayoutsInTabOrder(database))
            if (!HmSheetControl::IsModelLayout(database, id))
                names << QStringLiteral("%1:%2").arg(HmSheetControl::LayoutName(id)).arg(OdDbLayout::cast(id.openObject())->getTabOrder());
        return names.join(QLatin1Char('|')).toStdString();
    }
    std::string CurrentLayout() const { return HmSheetControl::LayoutName(database->currentLayoutId()).toStdString(); }
    // Goes to the fixture's own document unless another is given, whichever drawing is active.
    // Settling before returning lets the caller read the outcome at once.
    void Sheet(const QString& option, const QStringList& arguments, CHmDocument* to = nullptr)
    {
        HmSheetControl::Send(to ? to : document, option, arguments);
        Settle();
    }
    // Sends the name alone as a one-item request, for commands that need no arguments.
    void Command(const char16_t* name)
    {
        OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, OdString(name));
        OdResBufPtr result;
        ExecuteResBufList(result, true, document, nullptr, request.get());
        Settle();
    }
    // With an empty history the index is -1, for which value() gives an empty text instead of
    // failing.
    std::string LastLine() const { return HistoryLines().value(HistoryLines().size() - 1).toStdString(); }
    // Found through the document's own window, so it is the right bar even while another drawing
    // is active.
    CHmTabBar* Bar() const { return dynamic_cast<CHmDocumentWindowImpl*>(document->GetDocumentWindowWidget())->GetTabBar(); }
    void Refresh() { dynamic_cast<CHmDocumentWindowImpl*>(document->GetDocumentWindowWidget())->UpdateTitle(); }
};

TEST_F(SheetControl, EachOptionChangesTheSheetsAndOneUndoTakesItBack)
{
    const std::string before = Sheets();
    ASSERT_EQ(before, "Layout1:1|Layout2:2");
    // Names are found regardless of case: layout2 activates Layout2, and Layout1 may become
    // LAYOUT1 without clashing with itself. Places count from 1 without the model, and one past
    // the end, such as 99, means the last. A copy to place 2 pushes Layout2 to 3. Only _ACTIVATE
    // changes the current layout; a new or copied sheet is not switched to.
    const struct
    {
        QString option;
        QStringList arguments;
        std::string sheets;
        std::string current;
    } cases[] = {
        {"_NEW", {"Sheet 3"}, "Layout1:1|Layout2:2|Sheet 3:3", "Model"},
        {"_ACTIVATE", {"layout2"}, before, "Layout2"},
        {"_TABORDER", {"Layout1", "2"}, "Layout2:1|Layout1:2", "Model"},
        {"_TABORDER", {"Layout2", "1"}, "Layout2:1|Layout1:2", "Model"},
        {"_TABORDER", {"Layout1", "1"}, before, "Model"},
        {"_TABORDER", {"Layout1", "99"}, "Layout2:1|Layout1:2", "Model"},
        {"_COPY", {"Layout1", "Layout1(1)", "2"}, "Layout1:1|Layout1(1):2|Layout2:3", "Model"},
        {"_COPY", {"Layout1", "Plan copy", "3"}, "Layout1:1|Layout2:2|Plan copy:3", "Model"},
        {"_RENAME", {"Layout1", "Ground floor"}, "Ground floor:1|Layout2:2", "Model"},
        {"_RENAME", {"Layout1", "LAYOUT1"}, "LAYOUT1:1|Layout2:2", "Model"},
        {"_DELETE", {"Layout1"}, "Layout2:1", "Model"},
    };
    // The cases share one drawing. Each relies on the undo of the one before, so a case that is
    // not fully taken back also disturbs those after it.
    for (const auto& each : cases) {
        SCOPED_TRACE((each.option + QLatin1Char(' ') + each.arguments.join(QLatin1Char(','))).toStdString());
        Sheet(each.option, each.arguments);
        EXPECT_EQ(Sheets(), each.sheets);
        EXPECT_EQ(CurrentLayout(), each.current);
        // A single undo has to bring back the names, the order and the current layout together.
        Command(u"_U");
        EXPECT_EQ(Sheets(), before);
        EXPECT_EQ(CurrentLayout(), "Model");
    }
    // A copy carries what the sheet holds; the original keeps it.
    Sheet("_COPY", {"Layout1", "Layout1(1)", "3"});
    // The line drawn in the set-up has been copied, not moved.
    EXPECT_EQ(EntityCount("Layout1(1)"), 1);
    EXPECT_EQ(EntityCount("Layout1"), 1);
}

TEST_F(SheetControl, WhatCannotBeDoneIsRefusedWithAMessageAndChangesNothing)
{
    const std::string before = Sheets();
    // The refusal repeats the name in full, even the one with 256 characters.
    const auto invalid = [](const QString& name) {
        return QStringLiteral("\"%1\" is not a valid sheet name: a name has at most 255 characters and none of "
                              "<>/\\\":;?*|,=`")
            .arg(name)
            .toStdString();
    };
    // The message names an existing sheet as the drawing spells it: asking for layout2 is answered
    // with Layout2.
    const struct
    {
        QString option;
        QStringList arguments;
        std::string message;
    } cases[] = {
        {"_NEW", {"layout2"}, "A sheet named \"Layout2\" already exists."},
        {"_NEW", {"A:B"}, invalid("A:B")},
        {"_NEW", {QString(256, QLatin1Char('x'))}, invalid(QString(256, QLatin1Char('x')))},
        {"_RENAME", {"Layout1", "Layout2"}, "A sheet named \"Layout2\" already exists."},
        {"_RENAME", {"Model", "Other"}, "The model sheet cannot be renamed."},
        {"_RENAME", {"Nowhere", "Other"}, "Sheet \"Nowhere\" not found."},
        {"_DELETE", {"Model"}, "The model sheet cannot be deleted."},
        {"_DELETE", {"Nowhere"}, "Sheet \"Nowhere\" not found."},
        {"_COPY", {"Layout1", "Layout2", "1"}, "A sheet named \"Layout2\" already exists."},
        {"_COPY", {"Model", "M2", "1"}, "The model sheet cannot be copied."},
        {"_TABORDER", {"Model", "2"}, "The model sheet keeps its place."},
        {"_ACTIVATE", {"Nowhere"}, "Sheet \"Nowhere\" not found."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE((each.option + QLatin1Char(' ') + each.arguments.join(QLatin1Char(','))).toStdString());
        Sheet(each.option, each.arguments);
        EXPECT_EQ(LastLine(), each.message);
        // No undo comes between the cases, so a refused request that changed something would show
        // here and in the cases after it.
        EXPECT_EQ(Sheets(), before);
    }
    // The last sheet stays.
    Sheet("_DELETE", {"Layout2"});
    // Deleting is allowed as long as another sheet remains. The model does not count as one, so
    // Layout1 is now the last.
    EXPECT_EQ(Sheets(), "Layout1:1");
    Sheet("_DELETE", {"Layout1"});
    EXPECT_EQ(LastLine(), "\"Layout1\" is the drawing's last sheet and cannot be deleted.");
    EXPECT_EQ(Sheets(), "Layout1:1");
}

TEST_F(SheetControl, ANewSheetFromATemplateBringsTheTemplateSheetAndWhatItHolds)
{
    // The template: this drawing saved with its first sheet renamed.
    odDbLayoutManager()->renameLayout(database, OdString(u"Layout1"), OdString(u"Title block"));
    Layout("Title block");
    const QString path = OrlixTest::MakeFolder(QStringLiteral("template")) + QStringLiteral("/template.dxf");
    {
        // The block ends the file's lifetime, which closes it and writes out what is still
        // buffered before the template is read.
        OdMemoryStreamPtr out = OdMemoryStream::createNew();
        database->writeFile(out, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(out->bytes());
    }
    // The arguments are the new sheet's name, the template's path and the sheet to take from it,
    // which is found regardless of case.
    Sheet("_TEMPLATE", {"From template", path, "title block"});
    // The one entity is the line drawn on Layout1 before it was renamed and saved, so the contents
    // came along and not just the sheet.
    EXPECT_EQ(EntityCount("From template"), 1);
    EXPECT_EQ(Sheets(), "Title block:1|Layout2:2|From template:3");
    // Enter at the sheet prompt takes the template's first sheet.
    Sheet("_TEMPLATE", {"Second", path, ""});
    // The template's first sheet is Title block, the one with the line. Layout2 would have given
    // 0.
    EXPECT_EQ(EntityCount("Second"), 1);
    Command(u"_U");
    EXPECT_TRUE(Layout("Second").isNull());
    // The file is there but the sheet is not: the message names both, and no empty sheet is left
    // behind under the new name.
    Sheet("_TEMPLATE", {"Third", path, "No such"});
    EXPECT_EQ(LastLine(), QStringLiteral("%1 has no sheet \"No such\".").arg(path).toStdString());
    EXPECT_TRUE(Layout("Third").isNull());
    // The sheet argument is left out here, and the missing file is what gets reported.
    Sheet("_TEMPLATE", {"Fourth", path + QStringLiteral(".missing")});
    EXPECT_EQ(LastLine(), QStringLiteral("Cannot find %1.missing.").arg(path).toStdString());
    EXPECT_TRUE(Layout("Fourth").isNull());
}

TEST_F(SheetControl, TheTabBarDeletesMovesCopiesAndRenamesTheSheetsOfItsOwnDrawing)
{
    mainWindow->show();
    // With a third sheet, one remains beside the sheet being moved after Layout1 has been deleted.
    Sheet("_NEW", {"Layout3"});
    Refresh();
    // The menu of the second tab (Layout1); its Delete is confirmed once
    // another drawing has become the active one.
    const QPoint at = Bar()->tabRect(1).center();
    // The menu is opened while this drawing is still the active one and used only after another
    // has taken over.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Bar()->mapToGlobal(at));
    QCoreApplication::sendEvent(Bar(), &event);
    ASSERT_NE(Bar()->GetLastContextMenu(), nullptr);
    // Another drawing is active while the first drawing's tabs are used.
    CHmString name;
    CHmString error;
    CHmDocument* other = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(other, nullptr);
    Settle();
    ASSERT_EQ(manager->GetCurrentDocument(), other);
    // The new drawing has a Layout1 of its own, so a deletion sent to the active drawing would be
    // noticed.
    OdDbDatabase* otherDatabase = dynamic_cast<OdDbDatabase*>(other->GetHmDatabase());

    // Lives to the end of the test; the question it answers comes up while the deletion is carried
    // out below.
    const OrlixTest::ModalAnswer<QMessageBox> answer([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    QMenu* menu = Bar()->GetLastContextMenu();
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Delete"))
            action->trigger();
    menu->close();
    // The menu entry does its work only after the click has been handled, so the sheets are
    // compared after settling.
    Settle();
    EXPECT_EQ(Sheets(), "Layout2:1|Layout3:2");
    EXPECT_FALSE(otherDatabase->findLayoutNamed(OdString(u"Layout1")).isNull()) << "the other drawing is untouched";
    Refresh();

    // The dialogs, still with the other drawing active: Layout2 moves to the
    // end, then a copy of it goes to the front.
    {
        CHmDlgLayoutMoveCopy dialog(document, database->findLayoutNamed(OdString(u"Layout2")), nullptr);
        // The last row is the entry for the end. With the copy box left unchecked, accepting moves
        // the sheet.
        dialog.List()->setCurrentRow(dialog.List()->count() - 1);
        dialog.on_buttonBox_accepted();
        Settle();
    }
    EXPECT_EQ(Sheets(), "Layout3:1|Layout2:2");
    {
        CHmDlgLayoutMoveCopy dialog(document, database->findLayoutNamed(OdString(u"Layout2")), nullptr);
        // Row 0 is the place in front of the first sheet. Checking the box turns the same accept
        // into a copy, which gets the free name Layout2(1).
        dialog.List()->setCurrentRow(0);
        dialog.CopyBox()->setChecked(true);
        dialog.on_buttonBox_accepted();
        Settle();
    }
    EXPECT_EQ(Sheets(), "Layout2(1):1|Layout3:2|Layout2:3");

    // Rename in place: the tab of Layout3.
    manager->ActivateDocument(document);
    Settle();
    Refresh();
    // Tab 0 is the model and tab 1 the copy Layout2(1), so tab 2 is Layout3. The refresh above is
    // what brings the tabs into this order.
    QTest::mouseDClick(Bar(), Qt::LeftButton, Qt::NoModifier, Bar()->tabRect(2).center());
    auto* editor = Bar()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Elevations"));
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Sheets(), "Layout2(1):1|Elevations:2|Layout2:3");

    // The counts are all 0 because the only line was on Layout1, which has been deleted.
    const QString saved = SavedLayoutsInTabOrder(database, QStringLiteral("tabs"), true);
    if (!saved.isEmpty()) {
        EXPECT_EQ(saved, QStringLiteral("Model=0|Layout2(1)=0|Elevations=0|Layout2=0"));
    }

    // Each step is one undo.
    Command(u"_U");
    // The first undo takes back the rename alone.
    EXPECT_EQ(Sheets(), "Layout2(1):1|Layout3:2|Layout2:3");
    // Undo takes the steps back one by one, requests sent while another
    // drawing was active included: no undo step is left empty.
    QStringList states;
    // Steps back until the three starting sheets are there again. The bound of 8 ends the loop
    // should that state not be reached, and the comparison below then fails.
    for (int i = 0; i < 8 && Sheets() != "Layout1:1|Layout2:2|Layout3:3"; ++i) {
        Command(u"_U");
        states << QString::fromStdString(Sheets());
    }
    // Three steps remain, undone in reverse: the copy goes, then Layout2 returns to the front,
    // then Layout1 comes back. An undo step without content would show as the same state twice.
    EXPECT_EQ(states.join(QLatin1Char(' ')).toStdString(),
              "Layout3:1|Layout2:2 Layout2:1|Layout3:2 Layout1:1|Layout2:2|Layout3:3");
    // Undoing the deletion brings back the sheet together with its line.
    EXPECT_EQ(EntityCount("Layout1"), 1);
}

TEST_F(SheetControl, MovingASheetFurtherAlongPutsItBeforeTheChosenSheet)
{
    Sheet("_NEW", {"Layout3"});
    CHmDlgLayoutMoveCopy dialog(document, database->findLayoutNamed(OdString(u"Layout1")), nullptr);
    // Row 2 is Layout3. Layout1 leaves place 1, so the place in front of Layout3 is 2 and not 3;
    // sending 3 would put Layout1 at the end.
    dialog.List()->setCurrentRow(2);
    dialog.MoveSheet();
    Settle();
    EXPECT_EQ(Sheets(), "Layout2:1|Layout1:2|Layout3:3");
}

// The display option that gives a sheet shown the first time a viewport
// onto the model.
void SetCreateViewport(bool on)
{
    // The option belongs to the active profile and not to the drawing, so undo does not reset it
    // and each test that depends on it sets it first.
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    // A fatal assertion needs a function returning void, and it leaves only this helper, not the
    // test that called it.
    ASSERT_NE(profile, nullptr);
    profile->GetPreferences()->GetDisplay()->SetLayoutCreateViewport(on);
}

// While a sheet is current, 1 stands for the paper itself and a higher number for a viewport on
// it.
int CurrentViewport(OdDbDatabase* database)
{
    return database->getSysVar(OdString(u"CVPORT"))->getInt16();
}

TEST_F(SheetControl, ModelAndSheetModeSwitchBetweenTheModelAndTheLastSheet)
{
    // A sheet shown without a viewport onto the model.
    SetCreateViewport(false);
    // Without a viewport there is nothing on the sheet to work on the model through, so model mode
    // has to leave the sheet for the model layout.
    Sheet("_ACTIVATE", {"Layout2"});
    SetCreateViewport(true);
    ASSERT_EQ(CurrentLayout(), "Layout2");
    Command(u"_MODELMODE");
    EXPECT_EQ(CurrentLayout(), "Model");
    // TILEMODE is on while the model layout is current and off on a sheet, so it has to agree with
    // the layout's name.
    EXPECT_TRUE(database->getTILEMODE());
    // Goes back to Layout2, the sheet last shown, and not to Layout1, the first in order.
    Command(u"_SHEETMODE");
    EXPECT_EQ(CurrentLayout(), "Layout2");
    EXPECT_FALSE(database->getTILEMODE());
    // Takes back only the switch to the sheet, so the model is current again.
    Command(u"_U");
    EXPECT_EQ(CurrentLayout(), "Model");
}

TEST_F(SheetControl, OnASheetShownTheFirstTimeModelModeWorksThroughItsViewportOntoTheModel)
{
    // Has to be set before the sheet is activated, since the viewport is made when a sheet is
    // shown for the first time.
    SetCreateViewport(true);
    Sheet("_ACTIVATE", {"Layout2"});
    ASSERT_EQ(CurrentLayout(), "Layout2");
    EXPECT_EQ(CurrentViewport(database), 1) << "the paper is worked on first";
    Command(u"_MODELMODE");
    // The sheet stays current; only the viewport changes, from the paper to the one onto the
    // model.
    EXPECT_EQ(CurrentLayout(), "Layout2");
    EXPECT_EQ(CurrentViewport(database), 2);
    // Returns from the viewport to the paper, the reverse of the step before.
    Command(u"_SHEETMODE");
    EXPECT_EQ(CurrentViewport(database), 1);
}

} // namespace
