/*
 * Runs the real main window on started services and works it as a user would, through menu
 * actions, close boxes, drops, keys and posted events. The fixture registers a small command that
 * stores the answer to its prompt in a list, which is how the cases see that a drop, a script or a
 * request list got through to a command. Much of the work is queued, so cases send posted events
 * or turn the event loop before they check. Drawings, the main window and the services are taken
 * down in that order, with deferred deletes sent in between.
 */
#include "../app/AppTestSupport.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "kernel/CHmCustomEvent.h"
#include "render/CHmViewWidget.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmDocumentWindowManager.h"
#include "ui/CHmMainWindow.h"
#include "ui/commandwindow/CHmCommandLine.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmWorkspaceImpl.h"

#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTabBar>

#include <map>

namespace {

class MainWindowTest : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        // The window comes after the services because it becomes their main frame.
        window = std::make_unique<CHmMainWindowImpl>();
        window->resize(1000, 700);
        window->show();
        window->SetWindowShown(true);
        manager = services->GetDocumentManager();
        odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                      OdString(u"UITESTS"), OdString(u"_-INSERTBLOCK"), OdString(u"-INSERTBLOCK"), 0,
                                      [this](OdEdCommandContext* context) {
                                          // Arbitrary text lets the answer contain spaces, so a
                                          // dropped file's path arrives whole even if a folder
                                          // name has a space in it.
                                          inserted.push_back(context->userIO()
                                                                 ->getString(OdString(u"Block: "), OdEd::kInpArbitraryText)
                                                                 .qString());
                                      })
                                      .get());
    }
    void TearDown() override
    {
        // The command's function holds a pointer to this fixture, so it must leave the command
        // stack before the fixture goes.
        odedRegCmds()->removeGroup(OdString(u"UITESTS"));
        manager->CloseAllDocuments();
        // The first round removes the closed drawings' windows while the main window is alive, the
        // second what the main window leaves behind. A case may already have reset the window, and
        // a second reset does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StartedServices::TearDown();
    }

    CHmDocument* NewDrawing()
    {
        CHmString name;
        CHmString error;
        CHmDocument* document = manager->CreateNewDocument(CHmString(), 0, name, error);
        // An ASSERT can't be used in a function that returns a value, so a failure is recorded
        // here and the caller receives null.
        EXPECT_NE(document, nullptr) << error.toStdString();
        return document;
    }
    static CHmDocumentWindowImpl* WindowOf(CHmDocument* document)
    {
        // Null in gives null out, so a failed NewDrawing ends at the caller's own check and not in
        // a crash here.
        return document ? qobject_cast<CHmDocumentWindowImpl*>(document->GetDocumentWindowWidget()) : nullptr;
    }
    QMdiArea* Workspace() { return window->GetWorkspace(); }
    void Trigger(const char* name)
    {
        // The menu is not really opened, so the signal that comes before opening is sent by hand
        // to let it bring its entries up to date.
        emit window->GetWindowMenu()->aboutToShow();
        auto* action = window->GetWindowMenu()->findChild<QAction*>(QString::fromLatin1(name));
        // This returns from the helper alone. The calling case is marked as failed but carries on
        // with its next step.
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        // Gives the command behind the action the chance to run before the caller looks at the
        // result.
        QCoreApplication::processEvents();
    }
    static void Drop(QWidget* target, const QList<QUrl>& urls, QPoint at = QPoint(5, 5))
    {
        // The application hands a drop to the widget that took the drag's entry.
        QMimeData data;
        // The data lives on this stack, which is enough because sendEvent returns only after the
        // target has handled the event.
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    std::unique_ptr<CHmMainWindowImpl> window;
    CHmDocumentManager* manager = nullptr;
    QStringList inserted;
};

} // namespace

TEST_F(MainWindowTest, EveryDrawingHasItsWindowInTheWorkspaceAndTheMenuTilesSwitchesAndCloses)
{
    EXPECT_EQ(services->GetMainFrame(), window.get());
    ASSERT_NE(qobject_cast<CHmWorkspaceImpl*>(Workspace()), nullptr);
    CHmDocument* first = NewDrawing();
    CHmDocument* second = NewDrawing();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(Workspace()->subWindowList().size(), 2);
    for (CHmDocument* document : {first, second}) {
        CHmDocumentWindowImpl* documentWindow = WindowOf(document);
        ASSERT_NE(documentWindow, nullptr);
        EXPECT_NE(qobject_cast<CHmViewWidget*>(documentWindow->GetDrawingWidget()), nullptr)
            << "the window shows the drawing's view";
        EXPECT_FALSE(Workspace()->subWindowList().at(0)->systemMenu()->actions().isEmpty());
    }
    EXPECT_EQ(manager->GetCurrentDocument(), second);

    Trigger("WindowTile");
    // The parent is the frame in the workspace. The document window's own position is relative to
    // that frame and would look alike for both drawings.
    const QRect a = WindowOf(first)->parentWidget()->geometry();
    const QRect b = WindowOf(second)->parentWidget()->geometry();
    EXPECT_FALSE(a.intersects(b)) << "tiled windows lie side by side";

    Trigger("WindowCascade");
    EXPECT_NE(WindowOf(first)->parentWidget()->pos(), WindowOf(second)->parentWidget()->pos());

    // Entries are named by document number, so a drawing numbered 1 is found as "WindowDocument1".
    // The temporary byte array lives until the call is over.
    Trigger(QStringLiteral("WindowDocument%1").arg(first->GetHmNumber()).toLatin1().constData());
    EXPECT_EQ(manager->GetCurrentDocument(), first) << "the menu switches through _SETACTIVEDOCUMENT";

    Trigger("WindowClose");
    EXPECT_EQ(manager->GetDocumentCount(), 1);
    EXPECT_EQ(manager->GetCurrentDocument(), second);
    // The closed drawing's frame is deleted later, so the workspace may still list it until these
    // events are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Workspace()->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, TheCloseBoxOfAWindowClosesItsOwnDrawingAndLeavesTheActiveOneAlone)
{
    CHmDocument* first = NewDrawing();
    CHmDocument* second = NewDrawing();
    CHmDocument* third = NewDrawing();
    // The newest drawing is the current one, which makes the first an inactive window for the step
    // below.
    ASSERT_EQ(manager->GetCurrentDocument(), third);
    // An inactive window's close box runs "_CLOSE" in its own drawing; an
    // unchanged drawing closes and the active one stays active.
    WindowOf(first)->close();
    EXPECT_EQ(manager->GetDocumentCount(), 2);
    EXPECT_FALSE(manager->IsOpen(first));
    EXPECT_EQ(manager->GetCurrentDocument(), third);
    // So does the active one's, through the frame's close box.
    WindowOf(third)->parentWidget()->close();
    EXPECT_EQ(manager->GetDocumentCount(), 1);
    EXPECT_FALSE(manager->IsOpen(third));
    EXPECT_EQ(manager->GetCurrentDocument(), second);
}

TEST_F(MainWindowTest, CustomEventsRunRequestsOpenAndCloseDrawingsAndIgnoreClosedOnes)
{
    QCoreApplication::postEvent(window.get(), new QEvent(QEvent::Type(kHmEventOpenStartupDrawing)));
    // The startup event carries no document, and the fake application records the request instead
    // of opening a file.
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_EQ(application.startupDrawings.size(), 1u);

    CHmDocument* document = NewDrawing();
    CHmDocument* other = NewDrawing();
    ASSERT_TRUE(document && other);
    // Two requests posted while the list is empty post one event; it runs the first.
    services->PostRequestList(OdResBuf::kRtString, u"_-INSERTBLOCK", OdResBuf::kRtString, u"one", OdResBuf::kRtNone);
    services->PostRequestList(OdResBuf::kRtString, u"_-INSERTBLOCK", OdResBuf::kRtString, u"two", OdResBuf::kRtNone);
    QCoreApplication::sendPostedEvents(window.get());
    ASSERT_FALSE(inserted.isEmpty());
    EXPECT_EQ(inserted.first(), QStringLiteral("one"));

    // Closed through 1283; a second 1283 for it finds it gone and does nothing.
    QCoreApplication::postEvent(window.get(), new CHmCustomEvent(document, kHmEventCloseDocument));
    QCoreApplication::postEvent(window.get(), new CHmCustomEvent(document, kHmEventCloseDocument));
    // All three events are queued before the first is handled. When this one arrives its document
    // is already closed, so the window has to check that a document is open before it uses the
    // pointer.
    QCoreApplication::postEvent(window.get(), new CHmCustomEvent(document, kHmEventOrthoModeChanged));
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_FALSE(manager->IsOpen(document));
    EXPECT_TRUE(manager->IsOpen(other));

    // A drawing handed over by a second start opens in this instance.
    const QString sample = AppTest::PrivateSample(QStringLiteral("handed-over"));
    QCoreApplication::postEvent(window.get(),
                                new CHmCustomEvent(other, kHmEventOpenHandedOverFile, QVariant(sample)));
    QCoreApplication::sendPostedEvents(window.get());
    ASSERT_EQ(manager->GetDocumentCount(), 2);
    // Both sides are made canonical, so a link somewhere in the temporary folder's path does not
    // make equal files look different.
    EXPECT_EQ(QFileInfo(manager->GetCurrentDocument()->GetFileName().qstring()).canonicalFilePath(),
              QFileInfo(sample).canonicalFilePath());

    // A list of files with an empty set opens nothing.
    QCoreApplication::postEvent(window.get(), new CHmCustomEvent(nullptr, kHmEventOpenFileList, QVariantList({0})));
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_EQ(manager->GetDocumentCount(), 2);
}

TEST_F(MainWindowTest, TheCloseBoxAsksForExitAndTheWindowStays)
{
    NewDrawing();
    // The window refuses the close and posts an exit event instead. The break is set at once,
    // while the exit request shows up only after that event is delivered.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(services->UserBreak()) << "the click breaks what runs";
    EXPECT_FALSE(services->IsExitRequested());
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_TRUE(services->IsExitRequested()) << "the exit event ran \"_EXIT\"";
    // Running the exit command records the request and leaves the window open.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, DroppedDrawingsOpenOnTheMainWindowAndInsertOnADocumentWindow)
{
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    const QString sample = AppTest::PrivateSample(QStringLiteral("dropped"));
    Drop(WindowOf(document), {QUrl::fromLocalFile(sample)});
    // The dropped path becomes the answer to the command's prompt, as an absolute path. The
    // drawing count stays at 1 because the file is inserted, not opened.
    EXPECT_EQ(inserted, QStringList({QFileInfo(sample).absoluteFilePath()}));
    EXPECT_EQ(manager->GetDocumentCount(), 1);

    // Two files on a document window: nothing happens.
    Drop(WindowOf(document), {QUrl::fromLocalFile(sample), QUrl::fromLocalFile(sample)});
    EXPECT_EQ(inserted.size(), 1);

    // Over the menu bar, outside every document window: the drawing opens.
    Drop(window.get(), {QUrl::fromLocalFile(sample)}, window->menuBar()->geometry().center());
    EXPECT_EQ(manager->GetDocumentCount(), 2);
}

TEST_F(MainWindowTest, ADroppedScriptRunsOnlyAfterTheUserAgreed)
{
    CHmDocument* document = NewDrawing();
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("script-drop"));
    const QString path = folder + QStringLiteral("/insert.scr");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The space ends the command name and the line break ends the prompt's answer, so the command
    // should receive "fromscript".
    file.write("_-INSERTBLOCK fromscript\n");
    // Closing writes the text out, so the file is complete before it is dropped.
    file.close();

    // The answer is set before the drop because the question is answered while the drop is being
    // handled.
    messages.answer = CHmSystemServices::kIdNo;
    Drop(WindowOf(document), {QUrl::fromLocalFile(path)});
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(inserted.isEmpty());

    messages.answer = CHmSystemServices::kIdYes;
    Drop(WindowOf(document), {QUrl::fromLocalFile(path)});
    // One step of a script may queue the next, so the loop turns several times to let it finish.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The second drop asks again, so the earlier refusal was not remembered.
    EXPECT_EQ(messages.requests.size(), 2u);
    EXPECT_EQ(inserted, QStringList({QStringLiteral("fromscript")}));
}

TEST_F(MainWindowTest, APaletteAddedTwiceUnderOneNameIsOneShell)
{
    auto* first = new QWidget;
    auto* second = new QWidget;
    // The name "PropertyWindow" identifies the palette. The third call below uses it again with
    // another title and other contents, and must refit this shell instead of making a new one.
    QWidget* shell = window->AddDockWidget(first, Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
                                           CHmString(QStringLiteral("Properties")),
                                           CHmString(QStringLiteral("PropertyWindow")), 174, 142, -1, -1, -1, -1, false);
    QWidget* other = window->AddDockWidget(new QWidget, Qt::LeftDockWidgetArea, Qt::LeftDockWidgetArea,
                                           CHmString(QStringLiteral("Tools")), CHmString(QStringLiteral("ToolPalette")),
                                           -1, -1, -1, -1, 300, -1, true);
    QWidget* again = window->AddDockWidget(second, Qt::RightDockWidgetArea, Qt::RightDockWidgetArea,
                                           CHmString(QStringLiteral("Properties 2")),
                                           CHmString(QStringLiteral("PropertyWindow")), -1, -1, -1, -1, -1, -1, false);
    EXPECT_EQ(again, shell);
    EXPECT_EQ(shell->windowTitle(), QStringLiteral("Properties 2"));
    EXPECT_EQ(qobject_cast<QDockWidget*>(shell)->widget(), second);
    QList<CHmDockWidgetImpl*> palettes;
    window->GetDockWidgets(palettes);
    // The command window's palette is the first of every main window, the
    // options tool bar's the second.
    EXPECT_EQ(palettes.size(), 4);
    EXPECT_EQ(window->GetCommandWindowPalette()->property("index").toInt(), 0);
    EXPECT_EQ(shell->property("index").toInt(), 2);
    EXPECT_EQ(other->property("index").toInt(), 3);
    EXPECT_TRUE(other->isVisible()) << "a new palette that is to appear does";
    // Removal goes by the shell that AddDockWidget returned. A contents widget is not a shell, so
    // the next call is refused.
    EXPECT_TRUE(window->RemoveDockWidget(other));
    EXPECT_FALSE(window->RemoveDockWidget(first));
    // A removed shell is left to the caller, and so are the contents that were replaced.
    delete other;
    delete first;
}

// Without a saved place, the command window opens tall enough for its line
// and three lines of history, not at its least size.
TEST_F(MainWindowTest, ANewCommandWindowShowsThreeLinesOfHistory)
{
    NewDrawing();
    // The layout may need several rounds of events before the command window has its final height.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    auto* commandWindow = dynamic_cast<CHmCommandWindowImpl*>(window->GetCommandWindow());
    ASSERT_NE(commandWindow, nullptr);
    ASSERT_TRUE(window->GetCommandWindowPalette()->isVisible());
    // At least that many lines, since fonts and styles may leave room for more.
    EXPECT_GE(commandWindow->GetOutputWidget()->VisibleLineCount(), CHmCommandWindowImpl::kShownHistoryLines);
    EXPECT_GT(commandWindow->GetCommandLineWidget()->height(), 0);
}

TEST_F(MainWindowTest, TheWindowIsGrabbedWithTheDrawingsLinesOnIt)
{
    CHmString error;
    CHmDocument* document = manager->OpenDocumentFile(CHmString(AppTest::PrivateSample(QStringLiteral("grab"))),
                                                      CHmString(), CHmOpenDocumentOptions(), error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    QCoreApplication::processEvents();
    auto* view = qobject_cast<CHmViewWidget*>(WindowOf(document)->GetDrawingWidget());
    ASSERT_NE(view, nullptr);
    // Makes sure the view is large enough for the pixel count below to mean something.
    ASSERT_GT(view->width(), 100);
    const QImage image = window->grab().toImage();
    // The view's rectangle is brought into the window's coordinates, which match the image's
    // pixels at a device pixel ratio of 1.
    const QRect area(view->mapTo(window.get(), QPoint(0, 0)), view->size());
    std::map<QRgb, int> colours;
    // Every second pixel in both directions is enough. A view of 400 by 300 gives 200 by 150, or
    // 30000 samples.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            ++colours[image.pixel(x, y)];
    int background = 0;
    int all = 0;
    for (const auto& [colour, count] : colours) {
        // The commonest colour is taken as the background, so the case need not know which colour
        // it is. With 29500 of 30000 samples in it, 500 would remain, well over the limit of 200.
        background = std::max(background, count);
        all += count;
    }
    EXPECT_GT(all - background, 200) << "the drawing's lines are drawn in the grabbed window";
}

TEST_F(MainWindowTest, TheDocumentWindowLaysOutTabsAndScrollBarsAtAnySize)
{
    CHmDocument* document = NewDrawing();
    CHmDocumentWindowImpl* documentWindow = WindowOf(document);
    ASSERT_NE(documentWindow, nullptr);
    // A maximized frame would not keep the size given to it below.
    documentWindow->parentWidget()->showNormal();
    documentWindow->ShowLayoutTabs(true);
    documentWindow->ShowScrollBars(true);
    // The difference between frame and contents is the border, and adding it gives the contents
    // exactly 900 by 600. A frame of 510 by 430 around contents of 500 by 400 would become 910 by
    // 630.
    documentWindow->parentWidget()->resize(documentWindow->parentWidget()->size() + QSize(900, 600)
                                           - documentWindow->size());
    ASSERT_EQ(documentWindow->width(), 900);
    // The tabs get at most two thirds of the width, 600 of 900, and the horizontal scroll bar
    // begins there.
    EXPECT_LE(documentWindow->GetTabBar()->width(), 600);
    EXPECT_EQ(documentWindow->GetHorizontalScrollBar()->x(), 600);
    // The right edge of a QRect is its left plus its width less one, so a bar flush with a 900
    // wide window ends at 899.
    EXPECT_EQ(documentWindow->GetVerticalScrollBar()->geometry().right(), 899);
    EXPECT_LE(documentWindow->GetDrawingWidget()->geometry().bottom(), documentWindow->GetTabBar()->y());

    // A window squeezed to nothing lays out without dividing by zero.
    const int pageStep = documentWindow->GetHorizontalScrollBar()->pageStep();
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(30, 30), QSize(5, 400)}) {
        documentWindow->resize(size);
        // Called directly as well, so the layout is tried at this size even if the resize alone
        // did not cause it.
        documentWindow->LayoutTabBar();
        EXPECT_GE(documentWindow->GetHorizontalScrollBar()->pageStep(), 1) << size.width();
    }
    EXPECT_GT(pageStep, 0);

    // The scroll bars move the view about the drawing's extents, the middle centring it.
    auto* view = qobject_cast<CHmViewWidget*>(documentWindow->GetDrawingWidget());
    ASSERT_NE(view, nullptr);
    // Back to a usable size before scrolling, because the loop leaves the window 5 pixels wide.
    documentWindow->resize(900, 600);
    OdDbDatabase* db = OdDbDatabase::cast(document->GetHmDatabase()).get();
    OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(100, 50, 0));
    modelSpace->appendOdDbEntity(line);
    // The line was added behind the view's back, so the cache is refreshed before the scroll bars
    // depend on the drawing's extents.
    view->View().Cache()->Refresh();
    // The line spans 0 to 100 by 0 to 50, so (50, 25) is its middle. A higher centre after
    // scrolling therefore means the view went up.
    ASSERT_TRUE(view->View().SetView(OdGePoint2d(50, 25), 200.0));
    documentWindow->GetVerticalScrollBar()->setValue(0);
    const double raised = view->View().Center().y;
    EXPECT_GT(raised, 25.0) << "the top of the bar raises the view";
    documentWindow->GetVerticalScrollBar()->setValue(500);
    EXPECT_DOUBLE_EQ(view->View().Center().y, raised) << "after the end the bar only recentres";
    EXPECT_EQ(documentWindow->GetVerticalScrollBar()->value(), 500);
}

TEST_F(MainWindowTest, CtrlTabAndCtrlF4InTheWorkspaceGoThroughCommands)
{
    CHmDocument* first = NewDrawing();
    CHmDocument* second = NewDrawing();
    auto* workspace = qobject_cast<CHmWorkspaceImpl*>(Workspace());
    ASSERT_NE(workspace, nullptr);
    // Qt's own translation is looked up, so the comparison holds in whatever language the program
    // runs.
    const QString stayOnTop = QCoreApplication::translate("QMdiSubWindow", "Stay on &Top");
    for (QMdiSubWindow* frame : workspace->subWindowList()) {
        EXPECT_FALSE(frame->systemMenu()->actions().isEmpty());
        for (QAction* action : frame->systemMenu()->actions())
            EXPECT_NE(action->text(), stayOnTop);
    }
    // The filter is given an object that is not the workspace, which shows that the keys work
    // wherever the focus is. A result of true means the key was taken and goes no further.
    QObject elsewhere;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(workspace->eventFilter(&elsewhere, &press));
    EXPECT_EQ(manager->GetCurrentDocument(), first) << "the next drawing after the last is the first";
    // The release is taken too but must not switch a second time. With two drawings, that would
    // lead back to the second.
    EXPECT_TRUE(workspace->eventFilter(&elsewhere, &release));
    EXPECT_EQ(manager->GetCurrentDocument(), first);
    // Qt reports Shift with Tab as Key_Backtab, so going backwards is a key of its own. From the
    // first drawing it wraps round to the last.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(workspace->eventFilter(&elsewhere, &back));
    EXPECT_EQ(manager->GetCurrentDocument(), second);
    QKeyEvent closing(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
    // The second drawing is current at this point, so it is the one that closes and the first
    // remains.
    EXPECT_TRUE(workspace->eventFilter(&elsewhere, &closing));
    EXPECT_EQ(manager->GetDocumentCount(), 1);
    EXPECT_TRUE(manager->IsOpen(first));
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // An ordinary key is passed on, or typing would stop working all over the program.
    EXPECT_FALSE(workspace->eventFilter(&elsewhere, &plain));
}

namespace {

// Keeps in plain fields what the tool bar code reads and writes, so a case can set a place
// beforehand and read back what was stored.
struct FakeToolBarItem : public CHmToolBarItem
{
    int GetOrientation() const override { return orientation; }
    void SetOrientation(int value) override { orientation = value; }
    int GetDefaultX() const override { return x; }
    int GetDefaultY() const override { return y; }
    void SetDefaultX(int value) override { x = value; }
    void SetDefaultY(int value) override { y = value; }
    int GetDockRow() const override { return row; }
    int GetDockColumn() const override { return column; }
    void SetDockRow(int value) override { row = value; }
    void SetDockColumn(int value) override { column = value; }
    void SetShown(bool value) override { shown = value; }

    // The value of Qt::TopToolBarArea, so an item left as it is docks at the top.
    int orientation = 4;
    int x = 0;
    int y = 0;
    int row = 0;
    int column = 0;
    bool shown = true;
};

} // namespace

TEST_F(MainWindowTest, ToolBarsTakeTheirRowAndColumnAndFloatWhereTheyWereLeft)
{
    FakeToolBarItem items[4];
    std::vector<CHmToolBarImpl*> bars;
    for (FakeToolBarItem& item : items) {
        bars.push_back(new CHmToolBarImpl(window.get(), &item));
        bars.back()->setWindowTitle(QStringLiteral("Bar%1").arg(bars.size()));
    }
    window->PlaceToolBar(bars[0]);
    items[1].column = 1;
    window->PlaceToolBar(bars[1]);
    // The break starts a second row in front of this bar, while its item still says row 0, column
    // 1. The items catch up when the bars are rearranged.
    window->insertToolBarBreak(bars[1]);
    bars[0]->show();
    bars[1]->show();
    // The same place as the first bar's item. The newcomer goes in front and pushes the first bar
    // along.
    items[2].row = 0;
    items[2].column = 0;
    window->PlaceToolBar(bars[2]);
    bars[2]->show();
    EXPECT_EQ(window->ToolBarsIn(Qt::TopToolBarArea).first(), bars[2]) << "row 0, column 0 goes first";
    // Writes the real layout back to the items. The top row is bar 2, then bar 0, and bar 1 starts
    // the next row, which gives the places (0, 0), (0, 1) and (1, 0).
    window->RearrangeToolBars(Qt::TopToolBarArea);
    EXPECT_EQ(items[2].row, 0);
    EXPECT_EQ(items[2].column, 0);
    EXPECT_EQ(items[0].column, 1);
    EXPECT_EQ(items[1].row, 1) << "the first tool bar of the second row";
    EXPECT_EQ(items[1].column, 0);

    // With this orientation the bar does not dock but becomes a frameless window at the item's
    // default x and y.
    items[3].orientation = 16;
    items[3].x = 200;
    items[3].y = 150;
    window->PlaceToolBar(bars[3]);
    EXPECT_TRUE(bars[3]->isWindow());
    EXPECT_TRUE(bars[3]->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(bars[3]->pos(), QPoint(200, 150));

    // Closing a tool bar writes its shown state back.
    bars[0]->close();
    EXPECT_FALSE(items[0].shown);
}

TEST_F(MainWindowTest, TheToolBarMenuListsPalettesInTheirOrderAndTheLocks)
{
    EXPECT_EQ(window->createPopupMenu(), nullptr) << "no drawing, no menu";
    NewDrawing();
    // The titles run against the alphabet on purpose of the check: "B" before "A" in the menu
    // shows that the order of adding decides, not sorting.
    window->AddDockWidget(new QWidget, Qt::RightDockWidgetArea, Qt::RightDockWidgetArea, CHmString(QStringLiteral("B")),
                          CHmString(QStringLiteral("Second")), -1, -1, -1, -1, -1, -1, false);
    window->AddDockWidget(new QWidget, Qt::RightDockWidgetArea, Qt::RightDockWidgetArea, CHmString(QStringLiteral("A")),
                          CHmString(QStringLiteral("Third")), -1, -1, -1, -1, -1, -1, false);
    // The caller owns the menu it gets, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(window->createPopupMenu());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->menu() ? action->menu()->title() : action->text());
    // Stops here if the menu is too short, before its first five entries are compared. The later
    // entries are looked for without regard to their place.
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(0, 5), QStringList({QStringLiteral("Command window"), QStringLiteral("Options Toolbar"),
                                            QStringLiteral("Properties window"), QStringLiteral("B"),
                                            QStringLiteral("A")}));
    EXPECT_TRUE(texts.contains(QStringLiteral("Lock Location")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Customize Interface...")));
}

TEST_F(MainWindowTest, ADrawingOutlivingTheMainWindowKeepsItsWindowUntilItCloses)
{
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    // A QPointer turns null when its widget is destroyed, so it can tell whether the window is
    // alive without touching it.
    QPointer<QWidget> documentWindow = document->GetDocumentWindowWidget();
    // Destroys the main window while the drawing is open. The drawing's window would go too if it
    // were still a child at that moment.
    window.reset();
    ASSERT_FALSE(documentWindow.isNull()) << "the main window does not take the drawing's window with it";
    manager->CloseAllDocuments();
    // The drawing's window is deleted later, so the pointer is sure to be null only after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(documentWindow.isNull());
}
