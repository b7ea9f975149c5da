// The palette in the program's main window: fed from the active drawing's
// pick-first set when it refreshes, and editing that drawing.

#include "MainWindowTestSupport.h"

#include "drawing/OdDbCircle.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmUIServices.h"
#include "ui/properties/CHmPropertiesWindow.h"
#include "ui/properties/CHmVertexMarkerOverlay.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QPixmap>
#include <QToolButton>

namespace {

// The fixture drives the properties palette inside a real main window. A test changes the
// pick-first set, lets Settle deliver the pending events, and then compares the palette's shown
// ids and editors with the objects in the database. Checks made before Settle would see the old
// state. Editors belong to the rows of the current selection, so they are looked up again after it
// changes.
class PropertiesPaletteTest : public UiTest::MainWindowWithDrawing
{
protected:
    // The block and the circle are open for writing just until the return, when their smart
    // pointers close them. The palette and Radius can then open the circle by its id.
    OdDbObjectId AddCircle(double radius)
    {
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(radius);
        return space->appendOdDbEntity(circle.get());
    }
    // Opens the circle afresh on each call, so the result is the value stored in the drawing and
    // not the text of an editor.
    double Radius(const OdDbObjectId& id) const { return OdDbCircle::cast(id.openObject().get())->radius(); }
    // Returns null when the window has no palette, which is why callers assert the result before
    // using it.
    CHmPropertiesWindow* ShowPalette()
    {
        auto* palette = mainWindow->findChild<CHmPropertiesWindow*>();
        mainWindow->show();
        mainWindow->SetWindowShown(true);
        Settle();
        return palette;
    }
    // The event queue takes ownership of the posted event and deletes it after delivery, which
    // happens while Settle runs.
    void Refresh(CHmPropertiesWindow* palette)
    {
        QCoreApplication::postEvent(palette, new CHmPropertiesUpdateEvent);
        Settle();
    }
};

TEST_F(PropertiesPaletteTest, TheMainWindowDocksThePaletteAndItFollowsThePickFirstSet)
{
    auto* palette = mainWindow->findChild<CHmPropertiesWindow*>();
    ASSERT_NE(palette, nullptr);
    // The dock is looked up by the palette's parent widget, since that is what it holds.
    EXPECT_NE(mainWindow->FindDockWidget(palette->parentWidget()), nullptr);
    mainWindow->show();
    mainWindow->SetWindowShown(true);
    Settle();

    const OdDbObjectId a = AddCircle(2.0);
    const OdDbObjectId b = AddCircle(3.0);
    SetPickFirst(OdDbObjectIdArray{a, b});
    QCoreApplication::postEvent(palette, new CHmPropertiesUpdateEvent);
    Settle();
    ASSERT_TRUE(palette->isVisible());
    ASSERT_EQ(HmUI::ActiveDocument(), document);
    // The inner parentheses keep the macro from splitting its arguments at the comma between the
    // braces.
    ASSERT_EQ(palette->GetShownIds(), (OdDbObjectIdArray{a, b}));
    auto* radius = qobject_cast<QLineEdit*>(palette->FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->text(), QStringLiteral("*VARIES*"));

    radius->setText(QStringLiteral("4"));
    // Setting the text from code does not emit this signal, so it is emitted by hand to commit the
    // value.
    emit radius->editingFinished();
    EXPECT_EQ(Radius(a), 4.0);
    EXPECT_EQ(Radius(b), 4.0);
    // A single undo has to bring back both radii, 2 and 3, so the edit of two circles must be one
    // undo step.
    database->undo();
    EXPECT_EQ(Radius(a), 2.0);
    EXPECT_EQ(Radius(b), 3.0);

    // A smaller pick-first set replaces the rows: no editor of the old ones
    // remains to change the circle that left it.
    SetPickFirst(OdDbObjectIdArray{b});
    QCoreApplication::postEvent(palette, new CHmPropertiesUpdateEvent);
    Settle();
    ASSERT_EQ(palette->GetShownIds(), OdDbObjectIdArray{b});
    // The earlier pointer belonged to the replaced rows and must not be used any more. The new
    // editor shows the one radius left, restored to 3 by the undo.
    radius = qobject_cast<QLineEdit*>(palette->FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->text(), QStringLiteral("3.0000"));
}

TEST_F(PropertiesPaletteTest, EnterInAnEditorSetsTheValueAndRepeatsNoCommand)
{
    CHmPropertiesWindow* palette = ShowPalette();
    ASSERT_TRUE(palette);
    // A command to repeat: an Enter passed on to the command line would.
    Input()->setFocus();
    QTest::keyClicks(Input(), QStringLiteral("REGEN"));
    QTest::keyClick(Input(), Qt::Key_Return);
    Settle();
    const auto regens = [this] { return History()->toPlainText().count(QStringLiteral("REGEN")); };
    // The count of 1 is the baseline: a repeated command would add a second REGEN to the history.
    ASSERT_EQ(regens(), 1) << History()->toPlainText().toStdString();

    const OdDbObjectId circle = AddCircle(2.0);
    SetPickFirst(OdDbObjectIdArray{circle});
    Refresh(palette);
    int value = 5;
    // Qt reports the main Enter key and the one on the keypad as different keys, so both are
    // tried. The radius goes from 2 to 5 and then to 6, so the second pass cannot succeed on the
    // first one's value.
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::KeypadModifier}) {
        auto* radius = qobject_cast<QLineEdit*>(palette->FindEditor(QStringLiteral("Radius")));
        ASSERT_TRUE(radius);
        radius->setFocus();
        // With the old text selected, the typed digit replaces it instead of being added to it.
        radius->selectAll();
        QTest::keyClicks(radius, QString::number(value));
        QTest::keyClick(radius, modifier == Qt::NoModifier ? Qt::Key_Return : Qt::Key_Enter, modifier);
        Settle();
        EXPECT_EQ(Radius(circle), value);
        EXPECT_EQ(regens(), 1) << History()->toPlainText().toStdString();
        ++value;
    }
}

TEST_F(PropertiesPaletteTest, LettersTypedOverThePaletteReachTheCommandLineOnce)
{
    CHmPropertiesWindow* palette = ShowPalette();
    ASSERT_TRUE(palette);
    // Typed where the palette has the keyboard, outside its editors, each
    // letter goes to the command line, once.
    palette->setFocus();
    QTest::keyClicks(palette, QStringLiteral("LINE"));
    Settle();
    // The whole text is compared, prompt included, so a letter delivered twice or lost fails the
    // test.
    EXPECT_EQ(Input()->toPlainText(), QStringLiteral(": LINE"));
}

TEST_F(PropertiesPaletteTest, ThePaletteFollowsTheSelectionAsItChanges)
{
    CHmPropertiesWindow* palette = ShowPalette();
    ASSERT_TRUE(palette && palette->isVisible());
    const OdDbObjectId a = AddCircle(2.0);
    const OdDbObjectId b = AddCircle(3.0);

    // Nobody asks the palette to look: the selection tells it.
    SetPickFirst(OdDbObjectIdArray{a});
    // Settle alone is enough here: no update event is posted by the test, so the change must come
    // from the selection's own notice.
    Settle();
    EXPECT_EQ(palette->GetShownIds(), OdDbObjectIdArray{a});
    SetPickFirst(OdDbObjectIdArray{a, b});
    Settle();
    EXPECT_EQ(palette->GetShownIds(), (OdDbObjectIdArray{a, b}));
    SetPickFirst(OdDbObjectIdArray());
    Settle();
    // With nothing selected the palette falls back to the active viewport, so its list holds one
    // id and is not empty.
    EXPECT_EQ(palette->GetShownIds(), OdDbObjectIdArray{database->activeViewportId()}) << "the viewport's rows";

    // A change of the set of a drawing that is not the active one waits.
    CHmString name;
    CHmString error;
    CHmDocument* other = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(other, nullptr) << error.toStdString();
    // Makes the first drawing active again, whatever creating the second one did, before its
    // selection is changed.
    manager->ActivateDocument(document);
    Settle();
    ASSERT_EQ(HmUI::ActiveDocument(), document);
    SetPickFirst(OdDbObjectIdArray{b});
    Settle();
    EXPECT_EQ(palette->GetShownIds(), OdDbObjectIdArray{b});

    // The drawing shown closes: the palette shows the one left.
    manager->ActivateDocument(other);
    Settle();
    auto* otherDatabase = dynamic_cast<OdDbDatabase*>(other->GetHmDatabase());
    // The second drawing has no selection of its own, so its own viewport is shown and not the
    // circle selected in the first.
    ASSERT_EQ(palette->GetShownIds(), OdDbObjectIdArray{otherDatabase->activeViewportId()});
    manager->CloseDocument(other);
    Settle();
    ASSERT_EQ(HmUI::ActiveDocument(), document);
    // The first drawing kept its pick-first set while the other was active, so its circle comes
    // back without being selected again.
    EXPECT_EQ(palette->GetShownIds(), OdDbObjectIdArray{b});
}

TEST_F(PropertiesPaletteTest, TheButtonsShowTheirImagesAndPropertiesHidesAndShowsThePalette)
{
    CHmPropertiesWindow* palette = ShowPalette();
    ASSERT_TRUE(palette);
    for (const char* button : {"tbSelect", "tbSmartSelect", "tbPICKADD"}) {
        auto* tool = palette->findChild<QToolButton*>(QLatin1String(button));
        ASSERT_TRUE(tool) << button;
        // A pixmap from an icon without a usable image is null, so this catches a picture missing
        // from the resources.
        EXPECT_FALSE(tool->icon().pixmap(16).isNull()) << button;
    }
    for (const char* image : {"QSELECT", "Select_Entities", "PICKADD_Single", "PICKADD_Multi"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/images/%1.png").arg(QLatin1String(image))).isNull()) << image;

    OdEdCommandPtr properties = odedRegCmds()->lookupCmd(OdString(u"PROPERTIES"));
    ASSERT_FALSE(properties.isNull());
    EXPECT_TRUE(properties->flags() & OdEdCommand::kTransparent) << "Ctrl+1 works at a prompt too";
    // The command hides and shows the dock's widget around the palette, so visibility is read
    // there.
    QWidget* shell = mainWindow->FindDockWidget(palette->parentWidget())->GetWidget();
    const bool shown = shell->isVisible();
    // The command is run twice and compared with the state found at the start, so the test holds
    // whether the palette began shown or hidden.
    properties->execute(nullptr);
    Settle();
    EXPECT_NE(shell->isVisible(), shown);
    properties->execute(nullptr);
    Settle();
    EXPECT_EQ(shell->isVisible(), shown);
}

TEST_F(PropertiesPaletteTest, TheChosenVertexIsMarkedInTheDrawingUntilTheSelectionChanges)
{
    CHmPropertiesWindow* palette = ShowPalette();
    ASSERT_TRUE(palette);
    OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(10, 0));
    polyline->addVertexAt(2, OdGePoint2d(10, 5));
    const OdDbObjectId p = space->appendOdDbEntity(polyline.get());
    OdDbSplinePtr spline = OdDbSpline::createObject();
    OdGePoint3dArray fit;
    for (const OdGePoint3d& point : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 2, 0)})
        fit.append(point);
    // The spline is given by three fit points, degree 3 and no tolerance. The one at index 1, (1,
    // 2, 0), is the marker expected below.
    spline->setFitData(fit, 3, 0.0, OdGeVector3d(), OdGeVector3d());
    const OdDbObjectId s = space->appendOdDbEntity(spline.get());
    // The polyline, the spline and the block are still open for writing. They are closed here so
    // that the palette can open them when they are selected.
    polyline.release();
    spline.release();
    space.release();
    EXPECT_FALSE(CHmVertexMarkerOverlay::Marker(document));

    SetPickFirst(OdDbObjectIdArray{p});
    Refresh(palette);
    // The editor is found by the property's identifier, not by a label as with the radius.
    auto* vertices = qobject_cast<QComboBox*>(palette->FindEditor(CHmPropertyType::kVertexGUID.qstring()));
    ASSERT_TRUE(vertices);
    // Changing the index sends the combo box's signal, as a user's choice would. Index 2 is the
    // third vertex, (10, 5), which the marker gives as a point with z 0.
    vertices->setCurrentIndex(2);
    std::optional<OdGePoint3d> marker = CHmVertexMarkerOverlay::Marker(document);
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->isEqualTo(OdGePoint3d(10, 5, 0)));
    EXPECT_TRUE(mainWindow->findChild<CHmVertexMarkerOverlay*>()) << "drawn over the drawing view";

    // Another selection takes the marker away; a fit point puts it back, a
    // control point does not move it.
    SetPickFirst(OdDbObjectIdArray{s});
    Refresh(palette);
    EXPECT_FALSE(CHmVertexMarkerOverlay::Marker(document));
    auto* fits = qobject_cast<QComboBox*>(palette->FindEditor(CHmPropertyType::kSplineFitPointGUID.qstring()));
    auto* controls = qobject_cast<QComboBox*>(palette->FindEditor(CHmPropertyType::kSplineControlPointGUID.qstring()));
    ASSERT_TRUE(fits && controls);
    fits->setCurrentIndex(1);
    marker = CHmVertexMarkerOverlay::Marker(document);
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->isEqualTo(OdGePoint3d(1, 2, 0)));
    // Takes the last control point, however many the spline has. The marker must still be at the
    // fit point chosen before.
    controls->setCurrentIndex(controls->count() - 1);
    marker = CHmVertexMarkerOverlay::Marker(document);
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->isEqualTo(OdGePoint3d(1, 2, 0)));

    SetPickFirst(OdDbObjectIdArray());
    Refresh(palette);
    EXPECT_FALSE(CHmVertexMarkerOverlay::Marker(document)) << "the palette emptied";
}

} // namespace

