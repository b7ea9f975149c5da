// The status bar as the user meets it: the coordinates in the drawing's
// units, the drafting toggles that show and set their variables (and echo),
// follow changes made by commands, their context menus, the model and sheet
// buttons, progress and the message area.

#include "MainWindowTestSupport.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/HmCommandExecution.h"
#include "render/CHmViewWidget.h"
#include "ui/statusbar/HmCoordinateText.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using UiTest::MainWindowWithDrawing;

// A table of points run through HmCoordinateText, with no window or drawing. A non-null reference
// is subtracted and marked with "@": (4, 5, 0) minus (1, 1, 0) gives "@3.0000, 4.0000, 0.0000". A
// null reference shows the point as it is.
TEST(CoordinateText, ShowsThePointOrThePointMinusTheReferenceInTheDrawingsUnits)
{
    const OdGePoint3d reference(1, 1, 0);
    const struct
    {
        OdGePoint3d point;
        const OdGePoint3d* reference;
        // Unit type first, then precision. Type 2 counts decimal places, and 1.25 at one place
        // must round up to 1.3. Type 5 writes fractions reduced to lowest terms, so 1.5 gives "1
        // 1/2". The pair {9, 99} lies outside what the formatter takes as given and must still
        // yield decimals, with eight places.
        HmLinearUnits units;
        const char* shown;
    } cases[] = {
        {OdGePoint3d(4, 5, 0), nullptr, {2, 4}, "4.0000, 5.0000, 0.0000"},
        {OdGePoint3d(4, 5, 0), &reference, {2, 4}, "@3.0000, 4.0000, 0.0000"},
        {OdGePoint3d(0, 0, 0), &reference, {2, 2}, "@-1.00, -1.00, 0.00"},
        {OdGePoint3d(1.25, 2, 0), nullptr, {2, 1}, "1.3, 2.0, 0.0"},
        {OdGePoint3d(1.5, 0, 0), nullptr, {5, 2}, "1 1/2, 0, 0"},
        {OdGePoint3d(4, 5, 0), nullptr, {9, 99}, "4.00000000, 5.00000000, 0.00000000"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(HmCoordinateText(each.point, each.reference, each.units), QString::fromUtf8(each.shown)) << each.shown;
}

// Helpers over two separate stores: App and SetApp work on the application's variables, such as
// OSMODE or DYNASNAP, while Drawing reads those kept in the open drawing's database, such as
// SNAPMODE or ORTHOMODE. A test has to ask the store that holds the variable.
class StatusBar : public MainWindowWithDrawing
{
protected:
    CHmAppVariables* Variables() const { return services->GetAppVariables(); }
    int App(const char16_t* name) const { return Variables()->GetInt(OdString(name)); }
    void SetApp(const char16_t* name, int value) { Variables()->SetInt(OdString(name), value); }
    int Drawing(const char16_t* name) const
    {
        // A variable may come back as a 16-bit integer or as a boolean; both become an int, so one
        // table can compare switches of either kind with 0 and 1.
        OdResBufPtr value = database->getSysVar(OdString(name));
        return value->restype() == OdResBuf::kRtInt16 ? value->getInt16() : (value->getBool() ? 1 : 0);
    }
    QToolButton* Button(const char* name) const { return statusBar->Button(name); }
    // The text must bring its own newline, as "GRIDMODE 1\n" does, to end the value as Enter
    // would.
    void Type(const QString& text)
    {
        OdResBufPtr result;
        services->ExecuteString(result, CHmString(text), nullptr);
        Settle();
    }
    // The menu the widget's right click opens; its actions by text.
    QMenu* MenuOf(QWidget* widget)
    {
        // Emitting the signal by hand runs the connected slot at once, with no real mouse event.
        // The menu is then read back from the status bar, so a later call for another widget gives
        // a different menu.
        emit widget->customContextMenuRequested(QPoint(1, 1));
        return statusBar->GetLastContextMenu();
    }
    // Matches the whole text, the dots of "Settings..." included, and gives nullptr when no action
    // has it.
    static QAction* Item(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(StatusBar, TheTogglesShowWhileADrawingIsOpen)
{
    // isHidden tells whether the widget itself was hidden, so it works while the main window is
    // not shown; isVisible would be false for every button here.
    EXPECT_FALSE(Button("SNAP")->isHidden());
    EXPECT_FALSE(statusBar->GetCoordinatesLabel()->isHidden());
    // Names are case-sensitive: "MODEL" is the single toggle, while "Model" and "Sheet" are the
    // pair that can replace it.
    for (const char* name : {"SNAP", "GRID", "ORTHO", "POLAR", "ESNAP", "ETRACK", "LWT", "MODEL", "Model", "Sheet"})
        EXPECT_TRUE(Button(name)->isCheckable()) << name;
    // Dynamic input has a slot, called directly in a test below, but no button.
    EXPECT_EQ(statusBar->findChild<QToolButton*>(QStringLiteral("DYN")), nullptr);
    manager->CloseAllDocuments();
    Settle();
    EXPECT_TRUE(Button("SNAP")->isHidden());
    EXPECT_TRUE(statusBar->GetCoordinatesLabel()->isHidden());
}

TEST_F(StatusBar, ClickingADrawingToggleSetsItsVariableAndEchoes)
{
    const struct
    {
        const char* button;
        const char16_t* variable;
        const char* echoOn;
    } toggles[] = {{"SNAP", u"SNAPMODE", "<Snap On>"},
                   {"GRID", u"GRIDMODE", "<Grid On>"},
                   {"ORTHO", u"ORTHOMODE", "<Ortho On>"},
                   {"LWT", u"LWDISPLAY", nullptr}};
    for (const auto& toggle : toggles) {
        // Each toggle must start at 0, or the first click would turn it off and the checks after
        // it would be reversed.
        ASSERT_EQ(Drawing(toggle.variable), 0) << toggle.button;
        Button(toggle.button)->click();
        EXPECT_EQ(Drawing(toggle.variable), 1) << toggle.button;
        EXPECT_TRUE(Button(toggle.button)->isChecked()) << toggle.button;
        // A null echoOn means that no echo is checked for that button.
        if (toggle.echoOn) {
            EXPECT_TRUE(History()->toPlainText().contains(QString::fromUtf8(toggle.echoOn)))
                << History()->toPlainText().toStdString();
        }
        Button(toggle.button)->click();
        EXPECT_EQ(Drawing(toggle.variable), 0) << toggle.button;
    }
}

TEST_F(StatusBar, ChangesMadeByCommandsShowOnTheButtons)
{
    // The rows run in order on one drawing, so later rows build on earlier ones: ORTHO goes on and
    // then off again. POLAR follows the 8 in DYNASNAP: 16 lacks it and 24 (16 + 8) has it.
    const struct
    {
        const char* typed;
        const char* button;
        bool checked;
    } cases[] = {{"GRIDMODE 1\n", "GRID", true},  {"SNAPMODE 1\n", "SNAP", true}, {"ORTHOMODE 1\n", "ORTHO", true},
                 {"LWDISPLAY 1\n", "LWT", true}, {"ORTHOMODE 0\n", "ORTHO", false}, {"OSMODE 0\n", "ESNAP", false}, {"OSMODE 37\n", "ESNAP", true},
                 {"DYNASNAP 16\n", "POLAR", false}, {"DYNASNAP 24\n", "POLAR", true}, {"GRIDMODE 0\n", "GRID", false}};
    for (const auto& each : cases) {
        Type(QString::fromUtf8(each.typed));
        EXPECT_EQ(Button(each.button)->isChecked(), each.checked) << each.typed;
    }
    // An update sets the button without running its slot: nothing echoes.
    EXPECT_FALSE(History()->toPlainText().contains(QStringLiteral("<Grid")));
}

TEST_F(StatusBar, ObjectSnapToggleKeepsTheChosenSnaps)
{
    const struct
    {
        int osmode;
        // The state the button is set to, not whether it is clicked.
        bool click;
        int after;
        bool checkedAfter;
    } cases[] = {
        {37, false, 37 | CHmStatusBarImpl::kOsmodeSuppressed, false},
        {37 | CHmStatusBarImpl::kOsmodeSuppressed, true, 37, true},
        {0, true, 0, false},
        {CHmStatusBarImpl::kOsmodeSuppressed, true, CHmStatusBarImpl::kOsmodeSuppressed, false},
    };
    for (const auto& each : cases) {
        SetApp(u"OSMODE", each.osmode);
        // The button has to take up the new OSMODE first. setChecked signals only a real change,
        // and every row asks for the opposite of the state its OSMODE gives.
        Settle();
        Button("ESNAP")->setChecked(each.click);
        EXPECT_EQ(App(u"OSMODE"), each.after) << each.osmode;
        EXPECT_EQ(Button("ESNAP")->isChecked(), each.checkedAfter) << each.osmode;
    }
}

TEST_F(StatusBar, TrackingTogglesSetTheirBitsAndDynamicInputKeepsItsMode)
{
    // 24 is 8 + 16. Polar off clears the 8 and leaves 16; entity tracking off clears the 16 and
    // leaves 8. The value is set back to 24 in between so that each slot starts with both bits.
    SetApp(u"DYNASNAP", 24);
    statusBar->OnPOLARButton(false);
    EXPECT_EQ(App(u"DYNASNAP"), 16);
    SetApp(u"DYNASNAP", 24);
    statusBar->OnENTTRACKButton(false);
    EXPECT_EQ(App(u"DYNASNAP"), 8);

    const struct
    {
        int before;
        bool on;
        int after;
    } dyn[] = {{0, true, 3}, {-2, true, 2}, {2, false, -2}, {-2, false, -2}};
    for (const auto& each : dyn) {
        SetApp(u"DYNMODE", each.before);
        statusBar->OnDYNButton(each.on);
        EXPECT_EQ(App(u"DYNMODE"), each.after) << each.before;
    }
}

TEST_F(StatusBar, ContextMenusEnableWhatTheStateAllows)
{
    SetApp(u"SNAPTYPE", 0);
    // Snap starts off, so this click turns it on as grid snap (SNAPTYPE 0). The menu then disables
    // the choice already in force and offers the other two.
    Button("SNAP")->click();
    QMenu* snap = MenuOf(Button("SNAP"));
    ASSERT_NE(snap, nullptr);
    EXPECT_FALSE(Item(snap, QStringLiteral("Grid Snap On"))->isEnabled());
    EXPECT_TRUE(Item(snap, QStringLiteral("Polar Snap On"))->isEnabled());
    EXPECT_TRUE(Item(snap, QStringLiteral("Off"))->isEnabled());

    QMenu* ortho = MenuOf(Button("ORTHO"));
    EXPECT_FALSE(Item(ortho, QStringLiteral("Settings..."))->isEnabled());
    EXPECT_TRUE(Item(ortho, QStringLiteral("On"))->isEnabled());
    EXPECT_FALSE(Item(ortho, QStringLiteral("Off"))->isEnabled());
    // Choosing "On" turns the toggle on.
    Item(ortho, QStringLiteral("On"))->trigger();
    EXPECT_EQ(Drawing(u"ORTHOMODE"), 1);

    SetApp(u"COORDS", 2);
    QMenu* coords = MenuOf(statusBar->GetCoordinatesLabel());
    EXPECT_FALSE(Item(coords, QStringLiteral("Relative"))->isEnabled());
    EXPECT_FALSE(Item(coords, QStringLiteral("Absolute"))->isEnabled());
    EXPECT_TRUE(Item(coords, QStringLiteral("Off"))->isEnabled());
    Item(coords, QStringLiteral("Off"))->trigger();
    EXPECT_EQ(App(u"COORDS"), 0);
    // The menu is opened again because its enabled items must reflect COORDS 0, set by the trigger
    // just above.
    coords = MenuOf(statusBar->GetCoordinatesLabel());
    EXPECT_TRUE(Item(coords, QStringLiteral("Absolute"))->isEnabled());
    EXPECT_FALSE(Item(coords, QStringLiteral("Off"))->isEnabled());
}

TEST_F(StatusBar, SnapMenuChoosesTheSnapTypeAndTurnsSnapOn)
{
    SetApp(u"SNAPTYPE", 0);
    QMenu* snap = MenuOf(Button("SNAP"));
    // One choice has to change both stores: SNAPMODE in the drawing and SNAPTYPE in the
    // application.
    Item(snap, QStringLiteral("Polar Snap On"))->trigger();
    EXPECT_EQ(Drawing(u"SNAPMODE"), 1);
    EXPECT_EQ(App(u"SNAPTYPE"), 1);
    EXPECT_TRUE(History()->toPlainText().contains(QStringLiteral("<Snap On>")));
}

TEST_F(StatusBar, TheModelButtonSwitchesToASheet)
{
    // TILEMODE is true in model space and false on a sheet, so the test needs a drawing that opens
    // in model space.
    ASSERT_TRUE(database->getTILEMODE());
    EXPECT_EQ(Button("MODEL")->text(), QStringLiteral("MODEL"));
    Button("MODEL")->click();
    Settle();
    EXPECT_FALSE(database->getTILEMODE()) << History()->toPlainText().toStdString();
    EXPECT_EQ(Button("MODEL")->text(), QStringLiteral("SHEET"));
    EXPECT_TRUE(Button("MODEL")->isChecked());
}

TEST_F(StatusBar, ModelAndSheetButtonsShowTheCurrentSideAndListTheSheets)
{
    statusBar->ShowLayoutButtons(true);
    EXPECT_TRUE(Button("MODEL")->isHidden());
    EXPECT_TRUE(Button("Model")->isChecked());
    EXPECT_FALSE(Button("Sheet")->isChecked());
    QMenu* sheets = Button("Sheet")->menu();
    ASSERT_NE(sheets, nullptr);
    ASSERT_FALSE(sheets->actions().isEmpty());
    for (QAction* action : sheets->actions())
        EXPECT_NE(action->text().compare(QStringLiteral("Model"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(Button("Sheet")->toolTip(), sheets->actions().first()->text());

    Type(QStringLiteral("TILEMODE 0\n"));
    statusBar->UpdateLayoutButton();
    EXPECT_FALSE(Button("Model")->isChecked());
    EXPECT_TRUE(Button("Sheet")->isChecked());
    // The menu is fetched afresh rather than through the earlier pointer, so the check holds even
    // if the update replaced it.
    EXPECT_TRUE(Button("Sheet")->menu()->actions().first()->isChecked());

    statusBar->ShowLayoutButtons(false);
    EXPECT_FALSE(Button("MODEL")->isHidden());
}

TEST_F(StatusBar, CoordinatesFollowTheCursorOverTheDrawing)
{
    auto* view = qobject_cast<CHmViewWidget*>(document->GetWidget());
    ASSERT_NE(view, nullptr);
    mainWindow->show();
    view->resize(400, 300);
    // Two decimal places from here on; the expected texts below depend on it.
    OdResBufPtr precision = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(2));
    database->setSysVar(OdString(u"LUPREC"), precision.get());
    const QPoint at(100, 120);
    QTest::mouseMove(view, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the coordinates can be read on the next lines
    // without waiting.
    QCoreApplication::sendEvent(view, &move);
    // The expected point comes from the view's own transform, so the test does not depend on the
    // zoom or origin.
    const OdGePoint3d world = view->View().DeviceToWorld(QPointF(at));
    EXPECT_EQ(statusBar->GetText(false).qstring(), HmCoordinateText(world, nullptr, HmLinearUnits{2, 2}));

    statusBar->ShowCoordinates(OdGePoint3d(4, 5, 0), true, nullptr);
    EXPECT_EQ(statusBar->GetText(false).qstring(), QStringLiteral("4.00, 5.00, 0.00"));
    // The reference counts only with COORDS at 2: (4, 5) less (1, 1) shows as "@3.00, 4.00". At 1
    // the same call shows the plain point.
    SetApp(u"COORDS", 2);
    const OdGePoint3d reference(1, 1, 0);
    statusBar->ShowCoordinates(OdGePoint3d(4, 5, 0), true, &reference);
    EXPECT_EQ(statusBar->GetText(false).qstring(), QStringLiteral("@3.00, 4.00, 0.00"));
    SetApp(u"COORDS", 1);
    statusBar->ShowCoordinates(OdGePoint3d(4, 5, 0), true, &reference);
    EXPECT_EQ(statusBar->GetText(false).qstring(), QStringLiteral("4.00, 5.00, 0.00"));
}

TEST_F(StatusBar, ProgressAndTheMessageArea)
{
    statusBar->StartProgress(CHmString("Loading"));
    EXPECT_FALSE(statusBar->GetProgressBar()->isHidden());
    EXPECT_TRUE(statusBar->GetCoordinatesLabel()->isHidden());
    // GetText(true) reads the message area and GetText(false) the coordinates.
    EXPECT_EQ(statusBar->GetText(true).qstring(), QStringLiteral("Loading"));
    statusBar->SetProgress(42.9);
    // The fraction is cut off, not rounded: 42.9 shows as 42.
    EXPECT_EQ(statusBar->GetProgressBar()->value(), 42);
    statusBar->StopProgress();
    EXPECT_TRUE(statusBar->GetProgressBar()->isHidden());
    // Both areas are left with a single space rather than an empty text.
    EXPECT_EQ(statusBar->GetText(true).qstring(), QStringLiteral(" "));
    EXPECT_EQ(statusBar->GetText(false).qstring(), QStringLiteral(" "));

    // A mode macro comes back when the message area is cleared.
    Variables()->SetString(OdString(u"MODEMACRO"), CHmString("layer $(getvar,clayer)"));
    Settle();
    // An empty message hands the area back to the macro, whose getvar yields the current layer,
    // "0" in this drawing.
    statusBar->SetText(CHmString(), true);
    EXPECT_EQ(statusBar->GetText(true).qstring(), QStringLiteral("layer 0"));

    // A wider coordinate text widens the display; a narrower one leaves it.
    const int before = statusBar->GetCoordinatesLabel()->minimumWidth();
    statusBar->SetText(CHmString(QString(80, QLatin1Char('8'))), false);
    const int widened = statusBar->GetCoordinatesLabel()->minimumWidth();
    EXPECT_GT(widened, before);
    statusBar->SetText(CHmString("1"), false);
    EXPECT_EQ(statusBar->GetCoordinatesLabel()->minimumWidth(), widened);
}

} // namespace
