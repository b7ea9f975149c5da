// The combo boxes of the live tool bars, in the program's own start-up of
// the shipped customization: what they show and set with and without a
// pick-first selection, and where they are made at all; and the sub-menus
// of live menus that are marked disabled.

#include "MainWindowTestSupport.h"
#include "ShippedCustomization.h"

#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmActionMacro.h"
#include "kernel/HmCommandExecution.h"
#include "ui/CHmUIServices.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/controls/CHmQtComboBoxes.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Puts the shipped customization into a main window with one drawing and compares the tool bars'
// combo boxes with the drawing's variables, its selection and the current document. The fixture's
// own CHmUIImpl is loaded, put into drawing mode and used to rebuild the window; tests then look
// combos up by object name. A choice made through Choose is expected in the drawing at once, while
// a change made in the drawing is compared after Settle, HmComboControls::SyncNow or a wait. Some
// tests put combos on a bare QToolBar instead. A second fixture builds menu models by hand and
// checks the sub-menus made from them.
class ToolbarCombosTest : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        ui.Initialize(LiveTest::ShippedFiles());
        // Mode 1 goes with an open drawing and 0 with none. It is chosen before the rebuild, which
        // works from the model as it then stands.
        ui.SetMode(1);
        // PropertiesToolBar uses the main group without a check. A fatal failure in SetUp makes
        // gtest skip the test body, so no test gets that far without a group.
        ASSERT_NE(ui.GetMainGroup(), nullptr);
        HmLiveUI::RebuildAll(ui, *mainWindow);
        Settle();
    }

    // The object name is the main group's id followed by a fixed suffix, so the lookup works
    // whatever id the shipped file gives its group. Null when the window has no such bar.
    CHmToolBarImpl* PropertiesToolBar() const
    {
        return mainWindow->findChild<CHmToolBarImpl*>(ui.GetMainGroup()->GetId()
                                                      + QStringLiteral("_ID_TbProperties"));
    }
    // Null when either the bar or the combo is missing, so callers assert the result first.
    // findChild compares names exactly, letter case included.
    QComboBox* Combo(const char* id) const
    {
        CHmToolBarImpl* bar = PropertiesToolBar();
        return bar ? bar->findChild<QComboBox*>(QLatin1String(id)) : nullptr;
    }
    // Stands in for a user's choice. The entry is found by its stored value, not its text: the
    // colour combo takes "1" for the entry that reads Red. A missing value fails the test, but
    // ASSERT leaves just this function, so the caller's next lines still run.
    static void Choose(QComboBox* combo, const QString& value)
    {
        // MatchFixedString compares as strings and ignores case, so a value stored as a number is
        // found by its digits.
        const int index = combo->findData(value, CHmQtComboBox::kValueRole, Qt::MatchFixedString);
        ASSERT_GE(index, 0) << value.toStdString();
        combo->setCurrentIndex(index);
        // Qt sends activated for a user's choice and not for setCurrentIndex, so it is emitted by
        // hand, after the index is already the new one.
        emit combo->activated(index);
    }
    // For variables that hold a string; a numeric one such as CELWEIGHT is read with getInt64
    // where it is needed.
    QString Variable(const char16_t* name) const
    {
        OdResBufPtr value = database->getSysVar(OdString(name));
        return value->getString().qString();
    }
    void AddLayer(const char* name, int color = 7)
    {
        OdDbSymbolTablePtr layers = database->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(QString::fromLatin1(name)));
        layer->setColorIndex(OdInt16(color));
        layers->add(layer);
    }
    // Just the colour matters, so the line gets no end points. The id is returned instead of the
    // object, and tests open the line by it each time they need the colour.
    OdDbObjectId AddLine(int color)
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setColorIndex(OdInt16(color));
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        const OdDbObjectId id = space->appendOdDbEntity(line.get());
        line.release();
        return id;
    }
    // Opens the entity anew on each call, so the result follows a choice or an undo made since the
    // last one.
    static int ColorOf(const OdDbObjectId& id) { return OdDbEntity::cast(id.openObject())->color().colorIndex(); }
    // Tests change this set directly, so a SyncNow or a wait has to follow before a combo is read.
    CHmMainSelectionSet* Selection() const { return CHmDocumentImpl::From(document)->GetMainSelectionSet(); }

    CHmUIImpl ui;
};

TEST_F(ToolbarCombosTest, LayerComboFollowsAndSetsTheCurrentLayer)
{
    AddLayer("Walls", 1);
    Settle(); // the new layer is offered once the program has looked again
    QComboBox* layer = Combo("control_Layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isEnabled());
    EXPECT_EQ(layer->currentText(), QStringLiteral("0"));
    const int walls = layer->findText(QStringLiteral("Walls"));
    ASSERT_GE(walls, 0);
    // Colour index 1, given to AddLayer above, has to come out as a pure red swatch.
    EXPECT_EQ(layer->itemData(walls, CHmQtComboBox::kSwatchRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(layer->itemIcon(walls).isNull());

    // The record starts after the layer was added, so the undo takes back CLAYER and leaves Walls
    // in the table, where the later setSysVar needs it.
    database->startUndoRecord();
    Choose(layer, QStringLiteral("Walls"));
    EXPECT_EQ(Variable(u"CLAYER"), QStringLiteral("Walls"));
    EXPECT_EQ(layer->currentText(), QStringLiteral("Walls"));

    // Undone, and set another way: the combo shows what the drawing says.
    database->undo();
    // This change is picked up by an explicit SyncNow and the next one by Settle, so both ways of
    // refreshing are covered.
    HmComboControls::SyncNow();
    EXPECT_EQ(Variable(u"CLAYER"), QStringLiteral("0"));
    EXPECT_EQ(layer->currentText(), QStringLiteral("0"));
    database->setSysVar(OdString(u"CLAYER"), OdResBuf::newRb(OdResBuf::kRtString, OdString(u"Walls")).get());
    Settle();
    EXPECT_EQ(layer->currentText(), QStringLiteral("Walls"));
}

TEST_F(ToolbarCombosTest, ColourComboShowsTheSelectionsCommonColourAndSetsItAsOneUndoStep)
{
    const OdDbObjectId yellow = AddLine(2);
    const OdDbObjectId green = AddLine(3);
    // Started after both lines exist, so that undo gives them back colours 2 and 3 and does not
    // remove the lines.
    database->startUndoRecord();
    QComboBox* color = Combo("control_OPTColor");
    ASSERT_NE(color, nullptr);
    HmComboControls::SyncNow();
    EXPECT_EQ(color->currentText(), QStringLiteral("ByLayer")) << "nothing selected: CECOLOR";

    Selection()->Append(yellow, false);
    Selection()->Append(green, false);
    HmComboControls::SyncNow();
    // Colours 2 and 3 have no common value, so no entry is current: index -1 and a blank text.
    EXPECT_EQ(color->currentIndex(), -1);
    EXPECT_EQ(color->currentText(), QString());

    // With objects selected the choice goes to them and not to CECOLOR, the colour for new
    // objects.
    Choose(color, QStringLiteral("1"));
    EXPECT_EQ(ColorOf(yellow), 1);
    EXPECT_EQ(ColorOf(green), 1);
    EXPECT_EQ(color->currentText(), QStringLiteral("Red"));
    EXPECT_EQ(Variable(u"CECOLOR"), QStringLiteral("BYLAYER")) << "the current colour is left alone";

    // A single undo has to restore both lines; had each line been a step of its own, one of them
    // would still be red.
    database->undo();
    EXPECT_EQ(ColorOf(yellow), 2);
    EXPECT_EQ(ColorOf(green), 3);

    // One object selected: its own colour, seen when the program next goes
    // idle (the pick-first set tells nobody of the change).
    Selection()->Remove(green);
    // qWaitFor runs the event loop until the text fits or 2000 ms have passed, which gives the
    // idle pass its chance without a fixed delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return color->currentText() == QStringLiteral("Yellow"); }, 2000))
        << color->currentText().toStdString();
    // The colour shown chosen again sets nothing and leaves no undo step.
    database->clearUndo();
    // With the history just emptied, hasUndo can turn true only through the choice below. The one
    // line still selected already has colour 2.
    database->startUndoRecord();
    Choose(color, QStringLiteral("2"));
    EXPECT_FALSE(database->hasUndo());
}

TEST_F(ToolbarCombosTest, LayerComboFollowsTheActiveDrawing)
{
    AddLayer("Walls");
    database->setSysVar(OdString(u"CLAYER"), OdResBuf::newRb(OdResBuf::kRtString, OdString(u"Walls")).get());
    // Kept so that the test can come back to this drawing once the new one is current.
    CHmDocument* first = document;
    CHmString name;
    CHmString error;
    ASSERT_NE(manager->CreateNewDocument(CHmString(), 0, name, error), nullptr);
    Settle();
    // The pointer is used again after the switch back, so changing the current drawing must
    // refresh this combo and not replace it.
    QComboBox* layer = Combo("control_Layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->currentText(), QStringLiteral("0"));
    EXPECT_EQ(layer->findText(QStringLiteral("Walls")), -1) << "the new drawing has no such layer";

    manager->ActivateDocument(first);
    Settle();
    ASSERT_EQ(manager->GetCurrentDocument(), first);
    EXPECT_EQ(layer->currentText(), QStringLiteral("Walls"));
}

TEST_F(ToolbarCombosTest, EachDrawingComboShowsItsVariableAndOffersTheDrawingsNames)
{
    // A row holds the combo's id, the text expected from a new drawing's settings, and one entry
    // the list has to offer.
    const struct
    {
        const char* id;
        const char* shown;
        const char* offered;
    } cases[] = {
        {"control_OPTColor", "ByLayer", "Red"},
        {"control_Linetype", "ByLayer", "Continuous"},
        {"control_LineWeight", "ByLayer", "0.25 mm"},
        {"control_Layer", "0", "0"},
        {"control_TextStyle", "Standard", "Standard"},
        {"control_DimStyle", "Standard", "Standard"},
        {"control_RlStyle", "Standard", "Standard"},
        {"control_Plotstyle", "ByLayer", "ByBlock"},
    };
    // The Properties bar has four combos, too few for these eight rows, so they are made on a bar
    // of the test's own, which deletes them with itself.
    QToolBar bar;
    for (const auto& c : cases)
        HmCreateComboControl(QLatin1String(c.id), &bar);
    // One sync after all eight are made has to reach them, though their bar is not in the main
    // window.
    HmComboControls::SyncNow();
    for (const auto& c : cases) {
        auto* combo = bar.findChild<QComboBox*>(QLatin1String(c.id));
        ASSERT_NE(combo, nullptr) << c.id;
        EXPECT_EQ(combo->currentText(), QLatin1String(c.shown)) << c.id;
        EXPECT_GE(combo->findText(QLatin1String(c.offered)), 0) << c.id;
        EXPECT_TRUE(combo->isEnabled()) << c.id;
    }
}

// Two macros, and the names asked to play.
class FakeMacros : public CHmActionMacroManager
{
public:
    // Carries a name and no records, so no index is valid for GetRecordAt and it throws for each.
    struct Macro : CHmActionMacro
    {
        explicit Macro(const char* n) : name(QLatin1String(n)) {}
        CHmString GetName() const override { return CHmString(name); }
        int GetRecordCount() const override { return 0; }
        const CHmActionRecordPtr& GetRecordAt(int) const override { throw OdError(eInvalidIndex); }
        QString name;
    };
    CHmString NewMacroName() override { return CHmString(); }
    // This count, the bound in GetMacroAt and the size of the macros array have to change
    // together.
    int GetMacroCount() const override { return 2; }
    CHmActionMacro* FindMacro(const CHmString&) const override { return nullptr; }
    CHmActionMacro* GetMacroAt(int index) const override
    {
        // The interface asks a const method for a mutable macro, hence the cast. Indices other
        // than 0 and 1 give null.
        return index >= 0 && index < 2 ? const_cast<Macro*>(&macros[index]) : nullptr;
    }
    bool AddMacro(const CHmActionRecordArray&, const CHmString&, bool, CHmString&) override { return false; }
    bool RemoveMacro(const CHmString&, CHmString&) override { return false; }
    bool RenameMacro(const CHmString&, const CHmString&, CHmString&) override { return false; }
    bool CopyMacro(const CHmString&, const CHmString&, CHmString&) override { return false; }
    // Plays nothing: it notes the name for the test to compare and reports success.
    bool PlayMacro(const CHmString& name) override
    {
        played << name.qstring();
        return true;
    }
    Macro macros[2] {Macro("Hatch walls"), Macro("Doors")};
    QStringList played;
};

TEST_F(ToolbarCombosTest, MacroComboListsTheActionMacrosAndPlaysTheChosenOne)
{
    FakeMacros macros;
    // Installs the fake for the length of the test and puts the former manager back, also when an
    // ASSERT returns early. Locals are destroyed in reverse order, so the bar with its combo goes
    // first, then this guard, and the fake last.
    struct Installed
    {
        // Member initializers run before the constructor's body, so this still reads the manager
        // that the fake is about to replace.
        CHmActionMacroManager* previous = GetHmActionMacroManager();
        explicit Installed(CHmActionMacroManager* manager) { SetHmActionMacroManager(manager); }
        ~Installed() { SetHmActionMacroManager(previous); }
    } installed(&macros);
    QToolBar bar;
    QComboBox* combo = HmCreateComboControl(QStringLiteral("control_Macro"), &bar);
    ASSERT_NE(combo, nullptr);
    HmComboControls::SyncNow();
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    // The order is that of GetMacroAt, index 0 first, and not alphabetical.
    EXPECT_EQ(names, (QStringList {QStringLiteral("Hatch walls"), QStringLiteral("Doors")}));
    Choose(combo, QStringLiteral("Hatch walls"));
    EXPECT_EQ(macros.played, QStringList {QStringLiteral("Hatch walls")});
    EXPECT_EQ(combo->currentIndex(), -1) << "a played macro is not kept as a choice";
}

TEST_F(ToolbarCombosTest, CombosAreDisabledWhileACommandRuns)
{
    QComboBox* layer = Combo("control_Layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isEnabled());
    mainWindow->show(); // so that the prompt waits for an answer
    // Starts as true so that the test fails if the timer's function never gets to run.
    bool enabledAtPrompt = true;
    // The LINE call below does not return while its prompt waits, so the look at the combo is
    // scheduled beforehand and runs from inside that prompt.
    QTimer::singleShot(20, [&] {
        Settle();
        enabledAtPrompt = layer->isEnabled();
        OdResBufPtr result;
        // An empty answer ends LINE and lets the outer call return.
        ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText, u"\n", OdResBuf::kRtNone);
    });
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText, u"LINE\n", OdResBuf::kRtNone);
    EXPECT_FALSE(enabledAtPrompt);
    Settle();
    EXPECT_TRUE(HmUI::IsIdle(document));
    EXPECT_TRUE(layer->isEnabled());
}

TEST_F(ToolbarCombosTest, CombosAreMadeInHorizontalToolBarsOnly)
{
    CHmToolBarImpl* bar = PropertiesToolBar();
    ASSERT_NE(bar, nullptr);
    // Counts afresh on each call. No combo pointer is kept, because the combos go and come back as
    // the bar is moved.
    const auto combos = [bar] { return bar->findChildren<QComboBox*>().size(); };
    EXPECT_EQ(combos(), 4);

    // For a bar already in the window addToolBar is a move, and the left area turns it vertical.
    // The count is taken after Settle.
    mainWindow->addToolBar(Qt::LeftToolBarArea, bar);
    ASSERT_EQ(bar->orientation(), Qt::Vertical);
    Settle();
    EXPECT_EQ(combos(), 0);

    mainWindow->addToolBar(Qt::TopToolBarArea, bar);
    Settle();
    EXPECT_EQ(combos(), 4);
}

TEST_F(ToolbarCombosTest, ComboIdsGiveTheirCombosSetUpForToolBars)
{
    // CONTROL_LAYER in capitals checks that ids are matched without regard to case. Rows with no
    // class name must give no combo, even where the id starts with control_.
    const struct
    {
        const char* id;
        const char* className;
    } cases[] = {
        {"control_OPTColor", "CHmQtStandardColorComboBox"},
        {"control_Linetype", "CHmQtLineTypeComboBox"},
        {"control_LineWeight", "CHmQtStandardLineWeightCombobox"},
        {"CONTROL_LAYER", "CHmQtDetailedLayerComboBox"},
        {"control_Plotstyle", "CHmQtPlotStylePropertiesComboBox"},
        {"control_TextStyle", "CHmQtTextStyleCombobox"},
        {"control_DimStyle", "CHmQtDimStyleCombobox"},
        {"control_RlStyle", "CHmQtRichLineStyleCombobox"},
        {"control_TableStyle", "CHmQtTableStyleCombobox"},
        {"control_Macro", "CHmQtMacroComboBox"},
        {"control_Unknown", nullptr},
        {"ID_LINE", nullptr},
        {"", nullptr},
    };
    QToolBar bar;
    for (const auto& c : cases) {
        QComboBox* combo = HmCreateComboControl(QLatin1String(c.id), &bar);
        if (!c.className) {
            EXPECT_EQ(combo, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(combo, nullptr) << c.id;
        EXPECT_STREQ(combo->metaObject()->className(), c.className);
        EXPECT_EQ(combo->parent(), &bar);
        EXPECT_EQ(combo->minimumContentsLength(), 15);
        // With NoFocus, a click on the combo leaves the keyboard focus where it was.
        EXPECT_EQ(combo->focusPolicy(), Qt::NoFocus);
        auto* control = qobject_cast<CHmQtComboBox*>(combo);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->IsDisabledOnCommand());
        EXPECT_EQ(control->GetVARIESString(), QString());
    }
    HmComboControls::SyncNow();
    auto* styles = bar.findChild<QComboBox*>(QStringLiteral("control_TextStyle"));
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->currentText(), Variable(u"TEXTSTYLE"));
    auto* weights = bar.findChild<QComboBox*>(QStringLiteral("control_LineWeight"));
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->currentText(), QStringLiteral("ByLayer"));
    Choose(weights, QStringLiteral("0.25 mm"));
    // CELWEIGHT counts hundredths of a millimetre, so the entry 0.25 mm gives 25.
    EXPECT_EQ(database->getSysVar(OdString(u"CELWEIGHT"))->getInt64(), 25);

    // No drawing: nothing to show or set.
    manager->CloseAllDocuments();
    // The combo outlives the drawing, so this sync runs with no current document to read from.
    HmComboControls::SyncNow();
    EXPECT_FALSE(weights->isEnabled());
}

// The live menu of a model built here: the shipped menus nest no sub-menus.
class DisabledSubMenusTest : public UiTest::MainWindowWithDrawing
{
protected:
    // Each id serves both as the entry's name and as the id of its definition. The item belongs to
    // no menu until the caller appends it to a root.
    std::shared_ptr<CHmUIMenuItemImpl> SubMenu(const QString& name, const QStringList& ids)
    {
        auto sub = ui.NewMenuItem();
        sub->SetName(name);
        for (const QString& id : ids) {
            auto entry = ui.NewMenuItem();
            entry->SetName(id);
            entry->SetDefinition(ui.NewDefinition(id));
            sub->GetSubItems().Append(entry);
        }
        return sub;
    }
    // Only makes items and definitions here; no customization file is loaded into it.
    CHmUIImpl ui;
};

TEST_F(DisabledSubMenusTest, DisabledSubMenusHideWithADrawingAndStayUsableWithoutOneWhileAnEntryIs)
{
    // The tilde marks a sub-menu as disabled. With a drawing ~More is hidden. Without one it is
    // visible, and enabled only if an entry can be used then: ID_LINE alone leaves it disabled,
    // adding ID_OPEN enables it. A plain More is visible and enabled either way.
    const struct
    {
        bool drawing;
        const char* name;
        QStringList ids;
        bool visible;
        bool enabled;
    } cases[] = {
        {true, "~More", {"ID_LINE"}, false, true},
        {true, "More", {"ID_LINE"}, true, true},
        {false, "~More", {"ID_LINE"}, true, false},
        {false, "~More", {"ID_LINE", "ID_OPEN"}, true, true},
        {false, "More", {"ID_LINE"}, true, true},
    };
    for (const auto& c : cases) {
        // The drawing is not opened again, so rows that need one have to stand before the first
        // row without.
        if (!c.drawing)
            manager->CloseAllDocuments();
        auto root = ui.NewMenuItem();
        root->GetSubItems().Append(SubMenu(QLatin1String(c.name), c.ids));
        CHmMenuImpl menu(root, nullptr);
        // Sent by hand in place of opening a popup; the live sub-menu is looked for after it.
        emit menu.aboutToShow();
        auto* sub = menu.findChild<CHmMenuImpl*>();
        ASSERT_NE(sub, nullptr) << c.name;
        // ~More and More both give the title More: the mark is not shown.
        EXPECT_EQ(sub->title(), QStringLiteral("More"));
        // A sub-menu appears in its parent through its menuAction, so hiding is read there. The
        // menu widget itself is not visible until it is opened.
        EXPECT_EQ(sub->menuAction()->isVisible(), c.visible) << c.name << " drawing " << c.drawing;
        EXPECT_EQ(sub->isEnabled(), c.enabled) << c.name << " drawing " << c.drawing;
    }
}

TEST_F(DisabledSubMenusTest, SubMenuShowsItsDefinitionsSmallIcon)
{
    auto sub = SubMenu(QStringLiteral("Lines"), {QStringLiteral("ID_LINE")});
    auto definition = ui.NewDefinition(QStringLiteral("ID_LINES"));
    definition->SetSmallIcon(LiveTest::kShipped + QStringLiteral("/Icons/line.svg"), QString());
    // The entry's own ID_LINE definition is given no icon, so the one expected below has to come
    // from this definition, set on the sub-menu item.
    sub->SetDefinition(definition);
    auto root = ui.NewMenuItem();
    root->GetSubItems().Append(sub);
    CHmMenuImpl menu(root, nullptr);
    emit menu.aboutToShow();
    auto* live = menu.findChild<CHmMenuImpl*>();
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(live->icon().isNull());
}

} // namespace
